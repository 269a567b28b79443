// The main window's tray icon, its Minimize and Restore commands, the login on
// restoring and the balloons of IAppStatusShower.
#include "InfoTypeIDs.h"

#include "MainFrm.h"

#include "AppInfo.h"
#include "AppParamInfo.h"
#include "EditInfoForm.h"
#include "Format.h"
#include "HelpCommands.h"
#include "InfoTypes.h"
#include "LockedAppWindows.h"
#include "LoginFrm.h"
#include "Options.h"
#include "ProgramPicture.h"
#include "WorkPageFormIntf.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "XoStartupUtils.h"
#include "qvApplicationEvents.h"
#include "qvErrorReport.h"
#include "qvStrUtils.h"
#include "qvTrayIcon.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {

// The record kinds the tray menu offers, in their order: contact, event,
// task, diary, note, sticky note, password.
constexpr int32_t TrayInfoTypeIDs[] = {1, 2, 3, 4, 5, 6, 7};
constexpr int FirstMinimizeBalloonMs = 10000;
constexpr int StatusBalloonMs = 30000;

// The shell as the data files see it: the module names of the navigation
// pane and whether the application is minimised.
class TMainFormShell : public IXoShell {
public:
    explicit TMainFormShell(TMainForm* AMain) : FMain(AMain) {}
    QString GetModuleName(TXoModuleKind AModule) override
    {
        const char* group = AModule == TXoModuleKind::mkDiary  ? "pnlDiary"
                            : AModule == TXoModuleKind::mkNotes ? "pnlNote"
                                                                : "pnlPassword";
        TqvNavBarGroup* found = FMain ? FMain->NavBarGroup(QLatin1String(group)) : nullptr;
        return found ? TStrUtils::StripHotkey(found->Caption()) : QString();
    }
    bool AppMinimized() override { return FMain && (FMain->AppMinimized() || FMain->Locked()); }

private:
    QPointer<TMainForm> FMain;
};

// The window's balloons, as long as the window exists.
class TMainFormStatusShower : public IAppStatusShower {
public:
    explicit TMainFormStatusShower(TMainForm* AMain) : FMain(AMain) {}
    void ShowStatus(const QString& AMsg) override
    {
        if (FMain)
            FMain->ShowStatus(AMsg);
    }
    void HideStatus() override
    {
        if (FMain)
            FMain->HideStatus();
    }

private:
    QPointer<TMainForm> FMain;
};

} // namespace

void TMainForm::BuildTrayIcon()
{
    FactViewMinimize = new QAction(QStringLiteral("&Minimize"), FalMain);
    FactViewMinimize->setObjectName(QStringLiteral("actViewMinimize"));
    TUIUtils::ConnectGuarded(FactViewMinimize, &QAction::triggered, this, &TMainForm::actViewMinimizeExecute);
    FactViewRestore = new QAction(QStringLiteral("&Restore"), FalMain);
    FactViewRestore->setObjectName(QStringLiteral("actViewRestore"));
    TUIUtils::ConnectGuarded(FactViewRestore, &QAction::triggered, this, &TMainForm::actViewRestoreExecute);
    FactTrayHelp = new QAction(QStringLiteral("&Help"), FalMain);
    FactTrayHelp->setObjectName(QStringLiteral("actTrayHelp"));
    TUIUtils::ConnectGuarded(FactTrayHelp, &QAction::triggered, this, [this] { THelpCommands::ShowDefaultHelp(this); });

    FpmTrayIcon = new QMenu(this);
    FpmTrayIcon->setObjectName(QStringLiteral("pmTrayIcon"));
    FTrayNewInfoEnd = FpmTrayIcon->addSeparator();
    FpmTrayIcon->addAction(FactViewMinimize);
    FpmTrayIcon->addAction(FactViewRestore);
    FpmTrayIcon->addSeparator();
    FpmTrayIcon->addAction(FactTrayHelp);
    FpmTrayIcon->addAction(FactFileExit);
    TUIUtils::ConnectGuarded(FpmTrayIcon, &QMenu::aboutToShow, this, &TMainForm::UpdateMinimizeRestoreActions);
    if (FsiView) {
        FsiView->addAction(FactViewMinimize);
        FsiView->addAction(FactViewRestore);
        TUIUtils::ConnectGuarded(FsiView, &QMenu::aboutToShow, this, &TMainForm::UpdateMinimizeRestoreActions);
    }
    BuildTrayNewInfoItems();

    FtiMain = TqvTrayIcon::Create(this);
    FtiMain->SetIcon(ProgramIcon());
    FtiMain->SetToolTip(AppTitle());
    FtiMain->OnButtonDown = [this](TqvTrayButton AButton) {
        try {
            TrayIconButtonDown(AButton == TqvTrayButton::tbRight);
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    };
    if (FtiMain->TrayAvailable())
        FtiMain->Show();
    FLockedWindows = new TLockedAppWindows(this, FpnlBackground);
    UpdateMinimizeRestoreActions();

    // the data files reach the window through these while it exists
    FXoShell = std::make_shared<TMainFormShell>(this);
    TXoDBFileServices::SetShell(FXoShell);
    FStatusShower = std::make_shared<TMainFormStatusShower>(this);
    TXoDBFileServices::SetStatusShower(FStatusShower);
}

void TMainForm::BuildTrayNewInfoItems()
{
    for (QAction* action : FTrayNewInfoActions) {
        FpmTrayIcon->removeAction(action);
        action->deleteLater();
    }
    FTrayNewInfoActions.clear();
    for (int32_t id : TrayInfoTypeIDs) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id);
        if (!infoClass)
            continue;
        const QString caption = TStrUtils::StripHotkey(
            Format(TXoRSStore::Sole()->InsertInfoCaptionFmt(), infoClass->InfoTypeName()));
        auto* action = new QAction(caption, FpmTrayIcon);
        action->setObjectName(QStringLiteral("tiNewInfo%1").arg(id));
        action->setData(id);
        TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this, id] { TrayNewInfo(id); });
        FpmTrayIcon->insertAction(FTrayNewSubmenu ? FTrayNewSubmenu.data() : FTrayNewInfoEnd, action);
        FTrayNewInfoActions << action;
    }
}

void TMainForm::ApplyTrayIconOptions()
{
    FHideOnMinimize = TOptions::Sole()->MinimizeToSystemTray();
    if (FtiMain)
        FtiMain->SetToolTip(AppTitle());
}

bool TMainForm::LoginOnRestoreRequired() const
{
    TOptions* options = TOptions::Sole();
    if (!options->MinimizeToSystemTray() || !options->RequireLoginFromMinimum())
        return false;
    const TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    return file && file->Active() && !file->Password().isEmpty();
}

bool TMainForm::Locked() const
{
    return FLockedWindows && FLockedWindows->Locked();
}

void TMainForm::UpdateMinimizeRestoreActions()
{
    FactViewMinimize->setEnabled(!FAppMinimized);
    FactViewRestore->setEnabled(FAppMinimized || Locked());
}

void TMainForm::actViewMinimizeExecute()
{
    if (!FAppMinimized)
        showMinimized();
}

void TMainForm::actViewRestoreExecute()
{
    // 1. The login dialog already asking is only brought forward.
    if (TModalFormMonitor* monitor = TModalFormMonitor::Sole(false))
        if (auto* login = qobject_cast<TLoginForm*>(monitor->ShowingModalForm())) {
            login->raise();
            login->activateWindow();
            return;
        }
    // 2. A locked application comes back only after the login; without it
    // it stays (or goes back) minimised. (A file closed meanwhile has no
    // password to ask and shows no records.)
    if (Locked()) {
        if (LoginOnRestoreRequired()) {
            const QPointer<QWidget> previous = QApplication::activeWindow();
            activateWindow();
            if (!TLoginForm::ExecuteForReLogin(this)) {
                if (previous && previous != this)
                    previous->activateWindow();
                if (!FAppMinimized)
                    showMinimized();
                return;
            }
        }
        Unlock();
    }
    RestoreApp();
}

void TMainForm::Unlock()
{
    FLockedWindows->Unlock();
    UpdateMinimizeRestoreActions();
    // A window already back on screen now gets what restoring gives it.
    if (!FAppMinimized)
        AppRestoredHandler();
}

void TMainForm::AskLoginForRestoredWindow()
{
    if (FRestoreLoginPending)
        return;
    FRestoreLoginPending = true;
    QPointer<TMainForm> self(this);
    QTimer::singleShot(0, this, TUIUtils::Guarded([self] {
        if (!self)
            return;
        self->FRestoreLoginPending = false;
        if (self->FFinalized || self->FAppMinimized || !self->Locked())
            return;
        self->actViewRestoreExecute();
    }));
}

void TMainForm::RestoreApp()
{
    // back in the state it had: a maximised window comes back maximised
    ShowRestored();
    // a window whose states the window manager dropped while it was in the
    // tray comes back without a change of state: restored all the same
    if (FAppMinimized && isVisible() && !isMinimized()) {
        FAppMinimized = false;
        AppRestoredHandler();
    }
    raise();
    activateWindow();
}

void TMainForm::TrayIconButtonDown(bool ARightButton)
{
    if (Environment()->FileOpen()) {
        if (ARightButton) {
            UpdateMinimizeRestoreActions();
            FtiMain->ShowContextMenu(FpmTrayIcon);
        } else if (FAppMinimized)
            actViewRestoreExecute();
        else
            actViewMinimizeExecute();
        return;
    }
    // before any file is open the window (the start dialog's owner) only comes back
    if (FAppMinimized || isMinimized() || !isVisible())
        ShowRestored();
    raise();
    activateWindow();
}

void TMainForm::TrayNewInfo(int32_t AInfoTypeID)
{
    // A locked application opens nothing before the login on restoring.
    if (Locked()) {
        actViewRestoreExecute();
        if (Locked())
            return;
    }
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    if (!infoClass)
        return;
    const TXoModuleKind module = AInfoTypeID == DiaryInfoTypeID ? TXoModuleKind::mkDiary
                                 : AInfoTypeID == NoteInfoTypeID ? TXoModuleKind::mkNotes
                                                                 : TXoModuleKind::mkPasswordManager;
    if ((AInfoTypeID == DiaryInfoTypeID || AInfoTypeID == NoteInfoTypeID || AInfoTypeID == PasswordInfoTypeID) &&
        !Environment()->LoginModule(module, this))
        return;
    const TInfoTypeMgr* types = TInfoTypeMgr::Sole(false);
    TEditInfoForms::Open(TEditInfoRequest::ForNew(infoClass, types ? types->GetDefaultFolderID(AInfoTypeID) : NullID));
}

void TMainForm::changeEvent(QEvent* AEvent)
{
    TqvBaseForm::changeEvent(AEvent);
    if (AEvent->type() != QEvent::WindowStateChange || FFinalized)
        return;
    const bool minimized = isMinimized();
    // A window manager that withdraws the window hidden in the tray may say
    // it is no longer minimised (it drops its states): no restore, the window
    // stays in the tray until Restore brings it back in the state it had.
    if (!minimized && FAppMinimized && AEvent->spontaneous() && isHidden())
        return;
    if (minimized && !FAppMinimized) {
        FAppMinimized = true;
        AppMinimizedHandler();
    } else if (!minimized && FAppMinimized) {
        FAppMinimized = false;
        AppRestoredHandler();
    }
}

void TMainForm::AppMinimizedHandler()
{
    TOptions* options = TOptions::Sole();
    // 1. The page's pending input is saved; a failed save keeps the input
    // (the page told why) and the window still minimises.
    if (Environment()->FileOpen()) {
        try {
            CurrWorkPage()->SafeSaveData();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    }
    // 2. The first minimise to the icon tells where the program went, once.
    if (options->MinToTrayIconPrompt() &&
        (options->MinimizeToSystemTray() || TAppParamInfo::RequireMinimizeOnStartup())) {
        if (FtiMain->SupportsMessages())
            FtiMain->ShowMessage(Format(TXoRSStore::Sole()->MinToTrayIconTitleFmt(), TAppInfo::ProductName()),
                                 TXoRSStore::Sole()->MinToTrayIconMsg(), TqvBalloonHintIcon::bhiInfo,
                                 FirstMinimizeBalloonMs);
        options->SetMinToTrayIconPrompt(false);
        try {
            options->Save();
        } catch (...) {
            ReportHandledError(QStringLiteral("storing that the tray balloon was shown"));
        }
    }
    // 3. The application is locked now: its windows leave the screen and
    // editors stop navigating records.
    if (LoginOnRestoreRequired()) {
        FLockedWindows->Lock();
        NotifyInfoRecordListeners();
    }
    UpdateMinimizeRestoreActions();
    // Hiding the window hides its taskbar button; without a notification area
    // the window stays an ordinary minimised window, so it can come back.
    if (FHideOnMinimize && FtiMain->TrayAvailable()) {
        QPointer<TMainForm> self(this);
        QTimer::singleShot(0, this, TUIUtils::Guarded([self] {
            if (self && self->FAppMinimized && !self->FFinalized)
                self->hide();
        }));
    }
}

void TMainForm::AppRestoredHandler()
{
    // Back on screen while locked (from the taskbar, or anything but the
    // login): the content stays hidden and the login comes first.
    if (Locked()) {
        UpdateMinimizeRestoreActions();
        AskLoginForRestoredWindow();
        return;
    }
    if (Environment()->FileOpen()) {
        if (!isVisible())
            show();
        try {
            CurrWorkPage()->SetActiveControl();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    }
    if (LoginOnRestoreRequired())
        NotifyInfoRecordListeners();
    UpdateMinimizeRestoreActions();
}

void TMainForm::ShowStatus(const QString& AMsg)
{
    if (FtiMain && FtiMain->SupportsMessages())
        FtiMain->ShowMessage(TAppInfo::ProductName(), AMsg, TqvBalloonHintIcon::bhiInfo, StatusBalloonMs);
}

void TMainForm::HideStatus()
{
    if (FtiMain && FtiMain->SupportsMessages())
        FtiMain->HideMessage();
}
