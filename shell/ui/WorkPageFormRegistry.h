#pragma once

// What the main window obtains from the record views, which stand above the
// shell: the layer that makes the pages fills this registry from its
// registration function (RegisterViewUIUnits), which the program calls after
// the shell's. Holds only what the main window needs today.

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
};
