// The main window's Edit, View and Actions menus and its pop-up menus: what
// they are told of the window (the page shown, the active navigator, the open
#include "qvWaitCursor.h"
// file), and where they stand in the menu bar.

#include "MainFrm.h"

#include "EditInfoForm.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "MainCommands.h"
#include "MainMenus.h"
#include "Options.h"
#include "OptionsNotificationMgr.h"
#include "WorkPageFormIntf.h"
#include "WorkPageFormRegistry.h"
#include "XoDBFileBase.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Answers what TMainMenus asks about the window and carries out what the menus order, reading the
// form and the option, file and notification singletons afresh at each call and keeping no copy. A
// null pointer, mcpNone or an empty list stands for a state that does not exist at the moment,
// such as no page or no open file. FForm is not owned, so the form has to outlive this object.
class TMainFormMenusHost : public IMainMenusHost {
public:
    explicit TMainFormMenusHost(TMainForm* AForm) : FForm(AForm) {}

    IWorkPageForm* CurrPage() override { return FForm->HasCurrWorkPage() ? FForm->CurrWorkPage() : nullptr; }
    TMainCommandPageKind CurrPageKind() override
    {
        return FForm->MainCommands() ? FForm->MainCommands()->PageSnapshot().Kind : TMainCommandPageKind::mcpNone;
    }
    IInfoWorkPageForm* CurrInfoList() override
    {
        IWorkPageForm* page = CurrPage();
        return page ? TWorkPageFormRegistry::AsInfoWorkPage(page) : nullptr;
    }
    IInfoNavigator* ActiveInfoNavigator() override
    {
        // Null has two meanings here: no navigator is active, or the active one does not implement
        // IInfoNavigator.
        return dynamic_cast<IInfoNavigator*>(FForm->GetActiveWorkPageNavigator());
    }
    int32_t CurrInfoTypeID() override { return FForm->CurrInfoTypeID(); }
    TMainCommandConnection Connection() override
    {
        return FForm->MainCommands() ? FForm->MainCommands()->ConnectionSnapshot() : TMainCommandConnection();
    }
    TGeneralFileOptions* GeneralFileOptions() override
    {
        return TMainForm::Environment()->FileOpen() ? TFileOptions::LoadedGeneralOptions() : nullptr;
    }
    void SaveFileOptions() override
    {
        // Options that were not loaded are left unsaved, and the call then does nothing.
        if (TFileOptions* options = TFileOptions::Sole(false); options && options->Loaded())
            options->Save();
    }
    void OptionsModified(TOptionsKinds AKinds) override
    {
        if (TOptionsNotificationMgr* manager = TOptionsNotificationMgr::Sole(false))
            manager->OptionsModified(AKinds);
    }
    QList<std::pair<int32_t, QString>> ActiveUsers() override
    {
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
        // All three conditions must hold before the users are read; otherwise the caller gets an
        // empty list.
        if (!TMainForm::Environment()->FileOpen() || !dbFile || !dbFile->Active())
            return {};
        return TMainMenus::ReadActiveUsers();
    }
    void ApplyUserRights() override
    {
        if (FForm->MainCommands())
            FForm->MainCommands()->ApplyUserRights(true);
    }
    void ShowRecentlyVisitedRecords() override { FForm->actViewRecentlyVisitedRecords()->trigger(); }
    void RefreshEditors() override { TEditInfoFormRegistry::Sole()->Refresh(); }
    void RefreshActiveNavigator() override
    {
        if (auto* navigator = dynamic_cast<IWorkPageNavigatorRefreshable*>(FForm->GetActiveWorkPageNavigator()))
            navigator->Refresh();
    }
    void RunBusy(const std::function<void()>& AProc) override
    {
        // The cursor object has to be a named local: it lives until AProc has returned or thrown,
        // where an unnamed temporary would be gone before AProc started.
        const TWaitCursor busy;
        AProc();
    }
    void ShowReminderWindow() override
    {
        // Both the getter and the window it returns may be missing; either way nothing is shown.
        QWidget* window = TMainForm::ReminderWindowGetter() ? TMainForm::ReminderWindowGetter()() : nullptr;
        if (!window)
            return;
        TUIUtils::ShowForm(window);
        window->raise();
        window->activateWindow();
    }
    bool WindowPartShown(TMainWindowPart APart) override
    {
        // Each value other than mwpToolbar counts as the status bar, here and in
        // SetWindowPartShown, so a new window part needs its own branch in both.
        return APart == TMainWindowPart::mwpToolbar ? TOptions::Sole()->ShowToolbar()
                                                    : TOptions::Sole()->ShowStatusBar();
    }
    void SetWindowPartShown(TMainWindowPart APart, bool AShown) override
    {
        if (APart == TMainWindowPart::mwpToolbar) {
            TOptions::Sole()->SetShowToolbar(AShown);
            FForm->tbToolbar()->setVisible(AShown);
        } else {
            TOptions::Sole()->SetShowStatusBar(AShown);
            FForm->sbMain()->setVisible(AShown);
        }
    }

private:
    TMainForm* FForm;
};

} // namespace

void TMainForm::BuildMenus()
{
    // Remembers the menus that exist before TMainMenus adds its own. The loop at the end compares
    // against this list and connects alMainUpdate to the new menus alone, so the snapshot must be
    // taken before FMainMenus is created.
    const QList<QMenu*> before = findChildren<QMenu*>();
    FMainMenusHost = std::make_unique<TMainFormMenusHost>(this);
    FMainMenus = new TMainMenus(FalMain, FMainMenusHost.get(), this);
    // insertMenu places a menu before the given action: Edit lands directly before View, and
    // Actions directly before Tools.
    FtbMainMenu->insertMenu(FsiView->menuAction(), FMainMenus->siEdit());
    FtbMainMenu->insertMenu(FsiTools->menuAction(), FMainMenus->siAction());
    FMainMenus->BuildViewMenu(FsiView);
    FMainMenus->SetLocateOrFilterBox(FMainCommands->cbiLocateOrFilterText());
    // the pages and navigators get the full pop-up menus
    delete FpmInfoViewList2;
    delete FpmFolder2;
    // From here both fields point to menus obtained from FMainMenus. The old menus were deleted
    // first, so a pointer to them fetched before this call must not be used any more.
    FpmInfoViewList2 = FMainMenus->pmInfoViewList();
    FpmFolder2 = FMainMenus->pmFolder();
    // the toolbar's New button drops down the new-record kinds
    if (auto* button = qobject_cast<QToolButton*>(
            FtbToolbar->widgetForAction(FMainCommands->Action(QStringLiteral("actActionNewInfo"))))) {
        button->setMenu(FMainMenus->pmActionInfoInsertToolbar());
        // With MenuButtonPopup a click on the button still runs actActionNewInfo; the arrow beside
        // it opens the menu.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    SetCalendarViewListener(FMainMenus);
    // on the very first use the toolbar offers the interface styles too
    if (TOptions::Sole()->FirstTimeToUse()) {
        FtbToolbar->addSeparator();
        FtbToolbar->addAction(FMainMenus->siViewInterfaceStyle()->menuAction());
        if (auto* button =
                qobject_cast<QToolButton*>(FtbToolbar->widgetForAction(FMainMenus->siViewInterfaceStyle()->menuAction())))
            button->setPopupMode(QToolButton::InstantPopup);
    }
    // the tray menu shows the view states as the View menu does, and offers
    // the New submenu after the kinds' own items
    if (FpmTrayIcon) {
        TUIUtils::ConnectGuarded(FpmTrayIcon, &QMenu::aboutToShow, FMainMenus, &TMainMenus::UpdateViewActions);
        FTrayNewSubmenu = FMainMenus->Action(QStringLiteral("siActionNew"));
        // The submenu goes before the separator that ends the new-record items.
        // BuildTrayNewInfoItems later inserts before FTrayNewSubmenu, so rebuilt items stay ahead
        // of it. This needs BuildTrayIcon to have run already; without a tray menu the step is
        // skipped.
        FpmTrayIcon->insertAction(FTrayNewInfoEnd, FTrayNewSubmenu);
    }
    // Clears the listener set above once FMainMenus is destroyed, so that no dangling pointer
    // remains registered.
    TUIUtils::ConnectGuarded(FMainMenus, &QObject::destroyed, this, [] { SetCalendarViewListener(nullptr); });
    // Refresh reloads the Assign To menu, the editors, the page and the navigator
    QAction* refresh = FMainCommands->Action(QStringLiteral("actViewRefresh"));
    // Drops every receiver connected to triggered so far, so that one click runs just the handler
    // below. A handler meant to stay must be connected after this line.
    QObject::disconnect(refresh, &QAction::triggered, nullptr, nullptr);
    TUIUtils::ConnectGuarded(refresh, &QAction::triggered, this, [this] {
        try {
            FMainMenus->Refresh();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
    // the commands' idle states come first when these menus open
    for (QMenu* menu : findChildren<QMenu*>())
        if (!before.contains(menu))
            TUIUtils::ConnectGuarded(menu, &QMenu::aboutToShow, FMainCommands, [this] { FMainCommands->alMainUpdate(); });
}
