#pragma once

// What the main window obtains from the record views, which stand above the
// shell: the layer that makes the pages fills this registry from its
// registration function (RegisterViewUIUnits), which the program calls after
// the shell's. Holds only what the main window needs today.

#include <cstdint>
#include <functional>

class IWorkPageForm;

class TWorkPageFormRegistry {
public:
    TWorkPageFormRegistry() = delete;

    // Answers the page that does nothing (one instance, which its provider
    // keeps).
    using TNullWorkPageProvider = std::function<IWorkPageForm*()>;
    // An empty provider removes the one registered.
    static void SetNullWorkPageProvider(TNullWorkPageProvider AProvider);
    // The page the main window forwards to while it shows none. Raises
    // EInvalidOperation when no provider is registered.
    static IWorkPageForm* NullWorkPage();

    // Makes the record-list page of a record kind showing a group (NullID:
    // the kind's default group); the caller owns the page's widget. Answers
    // nullptr for a kind without a page.
    using TInfoWorkPageFactory = std::function<IWorkPageForm*(int32_t AInfoTypeID, int32_t AFolderID)>;
    // An empty factory removes the one registered.
    static void SetInfoWorkPageFactory(TInfoWorkPageFactory AFactory);
    // nullptr when no factory is registered or the kind has no page.
    static IWorkPageForm* CreateInfoWorkPage(int32_t AInfoTypeID, int32_t AFolderID);

    // Makes the global search page (the search over several record kinds);
    // the caller owns the page's widget.
    using TGlobalSearchPageFactory = std::function<IWorkPageForm*()>;
    // An empty factory removes the one registered.
    static void SetGlobalSearchPageFactory(TGlobalSearchPageFactory AFactory);
    // nullptr when no factory is registered.
    static IWorkPageForm* CreateGlobalSearchPage();
};
