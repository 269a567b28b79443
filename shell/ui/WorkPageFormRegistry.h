#pragma once

// What the main window obtains from the record views, which stand above the
// shell: the layer that makes the pages fills this registry from its
// registration function (RegisterViewUIUnits), which the program calls after
// the shell's. Holds only what the main window needs today.

#include "NavigatorIntf.h"

#include <cstdint>
#include <functional>

class IWorkPageForm;
class QWidget;
struct TNavBarPanelInfo;
enum class TCreateNavigatorKind;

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

    // ----- The navigation pane's pages and navigators

    // Registers the class of a page the main window asks for by name
    // ("TWorkPageBaseForm", "TTodayForm", "TCalendarForm"); nullptr removes it.
    static void RegisterWorkPageFormClass(const QString& AClassName, TWorkPageFormClass APageClass);
    // nullptr when none is registered.
    static TWorkPageFormClass GetWorkPageFormClass(const QString& AClassName);

    // Makes the navigator of a group: a widget (owned by AOwner) that
    // implements IWorkPageNavigator and IWorkPageShower, and IInfoNavigator for
    // a record kind's group. Answers nullptr for a group it does not serve.
    using TNavigatorCreator = std::function<QWidget*(const TNavBarPanelInfo& AInfo, QWidget* AOwner)>;
    static void SetNavigatorCreator(TNavigatorCreator ACreator);
    // The creator registered (empty when none), for a layer that serves some
    // groups itself and leaves the others to it.
    static TNavigatorCreator GetNavigatorCreator();
    static QWidget* CreateNavigator(const TNavBarPanelInfo& AInfo, QWidget* AOwner);
    // The navigator of every group of one kind (the diary, the search pane, the
    // recycle bin): asked before the creator above; an empty creator removes it.
    static void RegisterNavigatorCreator(TCreateNavigatorKind AKind, TNavigatorCreator ACreator);

    // The record-list operations of a page; nullptr for another page.
    using TInfoWorkPageAccess = std::function<IInfoWorkPageForm*(IWorkPageForm* APage)>;
    static void SetInfoWorkPageAccess(TInfoWorkPageAccess AAccess);
    static IInfoWorkPageForm* AsInfoWorkPage(IWorkPageForm* APage);
    // Makes the global search page (the search over several record kinds);
    // the caller owns the page's widget.
    using TGlobalSearchPageFactory = std::function<IWorkPageForm*()>;
    // An empty factory removes the one registered.
    static void SetGlobalSearchPageFactory(TGlobalSearchPageFactory AFactory);
    // nullptr when no factory is registered.
    static IWorkPageForm* CreateGlobalSearchPage();
};
