/*
 * Builds the main window and ties its navigation pane, the work page beside the pane, the commands
 * and the open data file together. A switch of group passes NavBarChanging, which may refuse it,
 * then NavBarChanged, which has the group's navigator open a page. As navigator listener the
 * window makes that page current in ShowWorkPageOfClass and puts it on screen in WorkPageShown.
 * Requests by page kind enter at ShowWorkPage and go through ActivateNavBarGroup to the same
 * navigator. FCurrWorkPage counts as valid while FCurrWorkPageWidget is set. ShutDown does its
 * work once, whether closeEvent or the destructor gets there first.
 */
#include "MainFrm.h"
#include "MainMenus.h"
#include "qvWaitCursor.h"

#include "MainCommands.h"

#include "EditInfoForm.h"
#include "GeneralFileOptions.h"
#include "ImagesFrm.h"
#include "InfoTypes.h"
#include "LoginFrm.h"
#include "NavigationPaneOptions.h"
#include "NavigationPaneOptionsFrm.h"
#include "MainCommandServices.h"
#include "NavigatorFactory.h"
#include "OptionsBaseFram.h"
#include "XoTips.h"
#include "XoUtils.h"
#include "qvNavBar.h"
#include "qvImageList.h"
#include "qvTipOfTheDayFrm.h"
#include "ExchangeFormRegistry.h"
#include "HookEditDxMenu.h"
#include "Options.h"
#include "OptionsFrm.h"
#include "ProgramPicture.h"
#include "OptionsForms.h"
#include "RecentlyVisitedRecordsFrm.h"
#include "ReminderManager.h"
#include "WorkPageFormIntf.h"
#include "WorkPageFormRegistry.h"
#include "XoDBFileBase.h"
#include "XoDBFileMgr.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "XoStartupUtils.h"
#include "AppInfo.h"
#include "Format.h"
#include "StateKeepers.h"
#include "qvDBUtils.h"
#include "qvDxBarUtils.h"
#include "qvErrorReport.h"
#include "qvGraphicsUtils.h"
#include "qvOfficeTheme.h"
#include "qvUIUtils.h"
#include "qvWindowMessages.h"
#include "qvAdCenter.h"
#include "qvTrayIcon.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The window made last. The destructor clears it just when it still points to the window being
// destroyed, so Instance() gives nullptr once that window has gone.
TMainForm* GInstance = nullptr;

// The designed client size.
constexpr int DesignedWidth = 590;
constexpr int DesignedHeight = 562;
constexpr int BackgroundBorder = 3;
// Used both as the handle's width and in the first size calculation of InitUserInterface, so the
// two agree.
constexpr int SplitterWidth = 4;
constexpr int ClientMinWidth = 50;
// Also the fallback kind: AfterOpenDBFile opens on it when the login for the start-up page's
// module is refused, and CurrInfoTypeID answers it when the page shown points to no other kind.
constexpr int ContactKindID = 1;
constexpr int EventKindID = 2;
constexpr int DiaryKindID = 4;
constexpr int NoteKindID = 5;
// First and last id of a closed range that IsPasswordKind tests: 7 and 11 belong to it, 6 and 12
// do not. A kind in the range needs the password manager's login before its page is shown.
constexpr int FirstPasswordKindID = 7;
constexpr int LastPasswordKindID = 11;
// The single-instance key, also the tray icon's identity.
const char* const SingleInstanceKey = "{C2571557-236D-4250-BD4F-5E44A7326A25}";

// The program itself.
class TProgramEnvironment : public IMainFormEnvironment {
public:
    // Two cases count as not open: no file object at all, and one that exists but is not active.
    bool FileOpen() override
    {
        const TXoDBFileBase* file = TXoDBFileBase::Sole(false);
        return file && file->Active();
    }
    // Looks at the file's mode alone, not at whether it is active. UpdateSynchronizeAction
    // therefore asks FileOpen first, and AfterOpenDBFile asks at a moment when the file has just
    // been opened.
    bool CloudFile() override
    {
        const TXoDBFileBase* file = TXoDBFileBase::Sole(false);
        return file && file->CloudMode();
    }
    int32_t UserCount() override { return TUserGateway::UserCount(); }
    bool NetworkFile() override
    {
        const TXoDBFileBase* file = TXoDBFileBase::Sole(false);
        return file && file->Active() && file->NetworkMode();
    }
    // Sets the Today page and no record kind before anything can return early, so the caller gets
    // a usable answer without file options. The page kind and the record kind are found
    // separately: when the stored GUID matches no known type, the stored page kind still stands
    // and the id stays NullID.
    void GetStartupPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID) override
    {
        AWorkPageKind = TWorkPageKind::wpkToday;
        AInfoTypeID = NullID;
        TGeneralFileOptions* fileOptions = TOptionsBaseFrame::GeneralFileOptions();
        if (!fileOptions)
            return;
        AWorkPageKind = fileOptions->StartupShowWorkPageKind();
        if (TInfoTypeMgr* types = TInfoTypeMgr::Sole(false))
            if (TInfoType* type = types->ItemByInfoTypeGUIDString(fileOptions->StartupShowInfoTypeGUIDString()))
                if (type->InfoClass())
                    AInfoTypeID = type->InfoClass()->InfoTypeID();
    }
    bool LoginModule(TXoModuleKind AModule, QWidget* AOwner) override
    {
        return TLoginModuleForm::Execute(AModule, AOwner);
    }
    // Passes AActive to Sole as well and accepts a null answer: when reminders are switched off
    // and there is no manager, there is nothing to switch off.
    void SetRemindersActive(bool AActive) override
    {
        if (TReminderManager* reminders = TReminderManager::Sole(AActive))
            reminders->SetActive(AActive);
    }
    // The getter is installed from outside through SetReminderWindowGetter and may be empty. A
    // window that exists but is hidden counts as none, so AfterOpenDBFile does not try to activate
    // it in place of the main window.
    QWidget* VisibleReminderWindow() override
    {
        QWidget* window = TMainForm::ReminderWindowGetter() ? TMainForm::ReminderWindowGetter()() : nullptr;
        return window && window->isVisible() ? window : nullptr;
    }
    QWidget* ShowTipOfTheDay(QWidget* AOwner) override
    {
        TTipOfTheDayForm::Execute(TOptions::Sole(), AOwner, &TXoTips::GetTips);
        return TTipOfTheDayForm::GetForm();
    }
    // An installed service answers for itself. Without one the answer is the flag that
    // StartNewsCenter sets, so the start is not asked for again as long as this environment object
    // is in use.
    bool NewsCenterStarted() override
    {
        const TMainForm::TOnlineServices& services = TMainForm::OnlineServices();
        return services.NewsCenterStarted ? services.NewsCenterStarted() : FNewsStarted;
    }
    void StartNewsCenter() override
    {
        FNewsStarted = true;
        if (const TMainForm::TOnlineServices& services = TMainForm::OnlineServices(); services.StartNewsCenter)
            services.StartNewsCenter();
    }
    bool AdCenterStarted() override { return TqvAdCenter::Sole()->HasStarted(); }
    void StartAdCenter() override { TqvAdCenter::Sole()->Start(); }
    void RunUsers(QWidget*) override {}

private:
    // without the online services starting the news centre only notes it
    bool FNewsStarted = false;
};

// A static inside the function is made at the first call, so the holder exists whenever it is
// used, whatever the order in which the program's globals are initialised. The second static makes
// KeepState run once for the holder, not at each call. The two holders below work the same way.
std::shared_ptr<IMainFormEnvironment>& EnvironmentHolder()
{
    static std::shared_ptr<IMainFormEnvironment> environment;
    [[maybe_unused]] static const bool kept = KeepState(environment);
    return environment;
}

TMainForm::TEditInfoFormsCreationSteps& EditInfoFormsCreationSteps()
{
    static TMainForm::TEditInfoFormsCreationSteps steps;
    [[maybe_unused]] static const bool kept = KeepState(steps);
    return steps;
}

std::function<QWidget*()>& ReminderWindowGetterHolder()
{
    static std::function<QWidget*()> getter;
    [[maybe_unused]] static const bool kept = KeepState(getter);
    return getter;
}

bool IsPasswordKind(int32_t AInfoTypeID)
{
    return AInfoTypeID >= FirstPasswordKindID && AInfoTypeID <= LastPasswordKindID;
}

} // namespace

// Makes the record editors ahead, one step per idle slice of the main thread,
// so the first editor opens at once; stopped before the window goes.
class TIdleStepRunner : public QObject {
public:
    // An interval of 0 makes the timer fire when the event loop has no pending window events, so
    // the steps run between the user's actions. An empty list leaves the timer stopped, and
    // Running() is false from the start.
    explicit TIdleStepRunner(QList<std::function<void()>> ASteps) : FSteps(std::move(ASteps))
    {
        FTimer.setInterval(0);
        TUIUtils::ConnectGuarded(&FTimer, &QTimer::timeout, this, [this] { RunStep(); });
        if (!FSteps.isEmpty())
            FTimer.start();
    }
    bool Running() const { return FTimer.isActive(); }
    void Stop() { FTimer.stop(); }

private:
    // Runs one step per timeout. The step leaves the list before it is called, so a step that
    // throws is reported and not tried again, and the next timeout goes on with the one after it.
    // The timer stops right after the last step: with two steps there are two timeouts, and
    // Running() is false once the second is done.
    void RunStep()
    {
        if (FSteps.isEmpty()) {
            FTimer.stop();
            return;
        }
        const std::function<void()> step = FSteps.takeFirst();
        try {
            if (step)
                step();
        } catch (...) {
            ReportHandledError(QStringLiteral("making a record editor ahead"));
        }
        if (FSteps.isEmpty())
            FTimer.stop();
    }
    QList<std::function<void()>> FSteps;
    QTimer FTimer;
};

// The order of the steps matters. BuildParts makes the menus, the toolbar and the action list that
// TMainCommands gets through IMainForm, and BuildNavBar fills the pane before the navigator
// factory is given it. InitUserInterface comes after the commands exist, because it builds the Go
// menu and updates the actions, and both reach into FMainCommands.
TMainForm::TMainForm(bool AShowMainForm, QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Window);
    // An accepted close also deletes the window, so it has to be created with new, and a caller
    // must not go on using it after close() has succeeded.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(ProgramIcon());
    GInstance = this;
    // The first window to come registers itself and a later one leaves that entry alone. The
    // destructor withdraws it under the matching condition.
    if (!TUIUtils::MainForm())
        TUIUtils::SetMainForm(this);
    BuildParts();
    BuildNavBar();
    FMainCommands = new TMainCommands(this);
    BuildMenus();
    Loaded();

    FFirstShow = AShowMainForm;
    FNavigatorFactory = std::make_unique<TNavigatorFactory>(FnbMain, this, this, FpmFolder2);
    FWorkPageFactory = std::make_unique<TWorkPageFactory>(this);
    FRecentFiles = new TXoRecentFiles(this);
    TUIUtils::ConnectGuarded(FRecentFiles, &TXoRecentFiles::Changed, this, &TMainForm::RebuildRecentFiles);
    FXoDBFileMgr = std::make_unique<TXoDBFileMgr>(this);
    // The pair of this and the address of FPostedMessages is what identifies the listener. The
    // destructor builds a second TMethod from the same pair, with an empty lambda, to take this
    // one off again, so the pair has to be changed in both places or in neither.
    TOptionsNotificationMgr::Sole()->AddOnOptionsModifiedEvent(TMethod::Make<void(TOptionsKinds)>(
        this, &FPostedMessages, [this](TOptionsKinds AKinds) { OptionsModified(AKinds); }));
    TXoTimer::RegisterListener(this);
    // the wheel over the navigator goes to the navigator
    qApp->installEventFilter(this);
    // From here on, program-wide requests for a page or for the next and previous record can reach
    // this window. That is why the factories above are made first.
    SetWorkPageShower(this);
    SetInfoRecordNavigator(this);
    SetAppTitleListener([this](const QString& ATitle) { setWindowTitle(ATitle); });
    TqvMultiLang::Sole()->RegisterAppLanguageChangedListener(this);
    InitUserInterface();
    RebuildRecentFiles();
}

// The event filter and the listeners go first, so that nothing calls back into the window while it
// is taken apart. ShutDown does nothing if closeEvent has already run it. The page shower, the
// record navigator and the other comparisons below make sure that an entry set meanwhile by
// another object is left in place.
TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    if (TqvMultiLang* engine = TqvMultiLang::Sole(false))
        engine->UnRegisterAppLanguageChangedListener(this);
    if (TOptionsNotificationMgr* notifications = TOptionsNotificationMgr::Sole(false))
        notifications->RemoveOnOptionsModifiedEvent(
            TMethod::Make<void(TOptionsKinds)>(this, &FPostedMessages, [](TOptionsKinds) {}));
    TXoTimer::UnregisterListener(this);
    ShutDown(false, true);
    if (GetWorkPageShower() == this)
        SetWorkPageShower(nullptr);
    if (GetInfoRecordNavigator() == this)
        SetInfoRecordNavigator(nullptr);
    SetAppTitleListener({});
    if (TXoDBFileServices::Shell() == FXoShell.get())
        TXoDBFileServices::SetShell(nullptr);
    if (TXoDBFileServices::StatusShower() == FStatusShower.get())
        TXoDBFileServices::SetStatusShower(nullptr);
    if (TUIUtils::MainForm() == this)
        TUIUtils::SetMainForm(nullptr);
    if (GInstance == this)
        GInstance = nullptr;
}

TMainForm* TMainForm::Instance()
{
    return GInstance;
}

// ----- Building

void TMainForm::BuildParts()
{
    resize(DesignedWidth, DesignedHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FParts = new QMainWindow(this);
    FParts->setObjectName(QStringLiteral("MainWindowParts"));
    // A QMainWindow is a window of its own even when it has a parent. As a plain widget it fills
    // this form's layout and lends it its menu bar, toolbar, status bar and central area.
    FParts->setWindowFlags(Qt::Widget);
    layout->addWidget(FParts);

    // Parent and owner of the actions. They are looked up here by object name, so the names given
    // below are part of the contract with TMainCommands and with Action().
    FalMain = new QObject(this);
    FalMain->setObjectName(QStringLiteral("alMain"));
    FactFileExit = new QAction(QStringLiteral("E&xit"), FalMain);
    FactFileExit->setObjectName(QStringLiteral("actFileExit"));
    TUIUtils::ConnectGuarded(FactFileExit, &QAction::triggered, this, [this] { close(); });

    FactFileSynchronize = new QAction(QStringLiteral("Sync&hronize..."), FalMain);
    FactFileSynchronize->setObjectName(QStringLiteral("actFileSynchronize"));
    TUIUtils::ConnectGuarded(FactFileSynchronize, &QAction::triggered, this, &TMainForm::actFileSynchronizeExecute);

    FtbMainMenu = new QMenuBar(FParts);
    FtbMainMenu->setObjectName(QStringLiteral("tbMainMenu"));
    FParts->setMenuBar(FtbMainMenu);
    FsiFile = FtbMainMenu->addMenu(QStringLiteral("&File"));
    FsiFile->setObjectName(QStringLiteral("siFile"));
    FsiFile->menuAction()->setObjectName(QStringLiteral("siFile"));
    // Whether synchronising is possible depends on the number of users, which can change while the
    // file stays open, so the answer is worked out again when the menu opens.
    TUIUtils::ConnectGuarded(FsiFile, &QMenu::aboutToShow, this, &TMainForm::UpdateSynchronizeAction);
    FsiFile->addAction(FactFileSynchronize);
    FsiFile->addSeparator();
    // the recently used files stand above this separator
    FRecentFilesEnd = FsiFile->addSeparator();
    FsiFile->addAction(FactFileExit);

    FactToolsOptions = new QAction(QStringLiteral("&Options..."), FalMain);
    FactToolsOptions->setObjectName(QStringLiteral("actToolsOptions"));
    TUIUtils::ConnectGuarded(FactToolsOptions, &QAction::triggered, this, &TMainForm::actToolsOptionsExecute);
    FsiTools = FtbMainMenu->addMenu(QStringLiteral("&Tools"));
    FsiTools->setObjectName(QStringLiteral("siTools"));
    FsiTools->menuAction()->setObjectName(QStringLiteral("siTools"));
    FsiTools->addAction(FactToolsOptions);

    FtbToolbar = new QToolBar(FParts);
    FtbToolbar->setObjectName(QStringLiteral("tbToolbar"));
    FtbToolbar->setMovable(false);
    FtbToolbar->setFloatable(false);
    // QMainWindow offers this action in its own context menu. Hidden, it cannot switch the toolbar
    // off there, and the toolbar's visibility stays with the ShowToolbar option.
    FtbToolbar->toggleViewAction()->setVisible(false);
    FParts->addToolBar(Qt::TopToolBarArea, FtbToolbar);

    FsbMain = new QStatusBar(FParts);
    FsbMain->setObjectName(QStringLiteral("sbMain"));
    FStatusText = new QLabel(FsbMain);
    FStatusText->setObjectName(QStringLiteral("sbMainPanel0"));
    // Texts are shown as they are. With automatic detection a text that looks like markup would be
    // rendered as rich text.
    FStatusText->setTextFormat(Qt::PlainText);
    FsbMain->addWidget(FStatusText, 1);
    FParts->setStatusBar(FsbMain);
    CountOnlineServicesStart();
    BuildAdPanels();

    FpnlBackground = new QFrame(FParts);
    FpnlBackground->setObjectName(QStringLiteral("pnlBackground"));
    // The panel has to paint its own background, because SkinChanged gives it the splitter colour,
    // which then shows in the 3 pixel border around the splitter.
    FpnlBackground->setAutoFillBackground(true);
    auto* background = new QHBoxLayout(FpnlBackground);
    background->setContentsMargins(BackgroundBorder, BackgroundBorder, BackgroundBorder, BackgroundBorder);
    background->setSpacing(0);
    FspltrNavbar = new QSplitter(Qt::Horizontal, FpnlBackground);
    FspltrNavbar->setObjectName(QStringLiteral("spltrNavbar"));
    FspltrNavbar->setHandleWidth(SplitterWidth);
    FspltrNavbar->setChildrenCollapsible(true);
    FnbMain = new TqvNavBar(FspltrNavbar);
    FnbMain->setObjectName(QStringLiteral("nbMain"));
    FnbMain->setMinimumWidth(0);
    FpnlClient = new QWidget(FspltrNavbar);
    FpnlClient->setObjectName(QStringLiteral("pnlClient"));
    FpnlClient->setMinimumWidth(ClientMinWidth);
    // The work area has no layout. Its resize events arrive in eventFilter, and FitPagesToClient
    // stretches the pages from there.
    FpnlClient->installEventFilter(this);
    FspltrNavbar->addWidget(FnbMain);
    FspltrNavbar->addWidget(FpnlClient);
    // the work area takes every change of the window's width
    FspltrNavbar->setStretchFactor(0, 0);
    FspltrNavbar->setStretchFactor(1, 1);
    // Takes the work area out of the general permission to collapse given above. The pane alone
    // can be dragged shut, and the work area keeps at least ClientMinWidth.
    FspltrNavbar->setCollapsible(1, false);
    background->addWidget(FspltrNavbar);
    FParts->setCentralWidget(FpnlBackground);
    // AsInfoWorkPage gives null for a page that is not a record list. It is handed null when the
    // page's widget is gone, so a page pointer left over from a destroyed widget is not followed.
    // The same expression guards the other uses of the list page.
    TUIUtils::ConnectGuarded(FspltrNavbar, &QSplitter::splitterMoved, this, [this] {
        if (IInfoWorkPageForm* list =
                TWorkPageFormRegistry::AsInfoWorkPage(FCurrWorkPageWidget ? FCurrWorkPage : nullptr))
            list->UpdateGeneralViewSetting();
    });

    // The Minimize command, the View, Go and Help menus as far as they are built.
    FactFileMinimize = new QAction(QStringLiteral("Mi&nimize"), FalMain);
    FactFileMinimize->setObjectName(QStringLiteral("actFileMinimize"));
    TUIUtils::ConnectGuarded(FactFileMinimize, &QAction::triggered, this, [this] { showMinimized(); });
    FsiView = new QMenu(QStringLiteral("&View"), FtbMainMenu);
    FsiView->setObjectName(QStringLiteral("siView"));
    FsiView->menuAction()->setObjectName(QStringLiteral("siView"));
    // View and later Go are both inserted before Tools, and Help is appended at the end, which
    // gives the order File, View, Go, Tools, Help. Inserting Go before View would swap the two.
    FtbMainMenu->insertMenu(FsiTools->menuAction(), FsiView);
    FactViewRecentlyVisitedRecords = new QAction(QStringLiteral("Recently &Visited Records"), FalMain);
    FactViewRecentlyVisitedRecords->setObjectName(QStringLiteral("actViewRecentlyVisitedRecords"));
    FsiView->addAction(FactViewRecentlyVisitedRecords);
    TUIUtils::ConnectGuarded(FactViewRecentlyVisitedRecords, &QAction::triggered, this, [this] {
        try {
            if (TRecentlyVisitedRecordsForm* form = TRecentlyVisitedRecordsForm::GetForm(CurrInfoTypeID())) {
                form->show();
                form->raise();
                form->activateWindow();
            }
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
    FsiGoto = new QMenu(QStringLiteral("&Go"), FtbMainMenu);
    FsiGoto->setObjectName(QStringLiteral("siGoto"));
    FsiGoto->menuAction()->setObjectName(QStringLiteral("siGoto"));
    FtbMainMenu->insertMenu(FsiTools->menuAction(), FsiGoto);
    TUIUtils::ConnectGuarded(FsiGoto, &QMenu::aboutToShow, this, &TMainForm::UpdateGotoMenuChecks);
    FsiHelp = FtbMainMenu->addMenu(QStringLiteral("&Help"));
    FsiHelp->setObjectName(QStringLiteral("siHelp"));
    FsiHelp->menuAction()->setObjectName(QStringLiteral("siHelp"));
    // Made without a caption. UpdateVisitSoftwareWebsiteCaption puts the product name into the
    // text at start-up and again after a language switch.
    FactVisitSoftwareWebsite = new QAction(FalMain);
    FactVisitSoftwareWebsite->setObjectName(QStringLiteral("actHelpVisitSoftwareWebsite"));
    FsiHelp->addAction(FactVisitSoftwareWebsite);

    // The pop-up menus the pages and navigators are given.
    FpmFolder2 = new QMenu(this);
    // The navigator factory is given this menu, and so is its successor in RecreateFactories. It
    // belongs to the window and so outlives both factories, which ShutDown releases earlier.
    FpmFolder2->setObjectName(QStringLiteral("pmFolder2"));
    FpmInfoViewList2 = new QMenu(this);
    FpmInfoViewList2->setObjectName(QStringLiteral("pmInfoViewList2"));
    FpmInfoViewDetails2 = new QMenu(this);
    FpmInfoViewDetails2->setObjectName(QStringLiteral("pmInfoViewDetails2"));

    // The navigation pane's menu.
    FpmNavBar = new QMenu(this);
    FpmNavBar->setObjectName(QStringLiteral("pmNavBar"));
    FactNavBarShowMoreButtons = new QAction(QStringLiteral("Show &More Buttons"), FalMain);
    FactNavBarShowMoreButtons->setObjectName(QStringLiteral("actNavBarShowMoreButtons"));
    TUIUtils::ConnectGuarded(FactNavBarShowMoreButtons, &QAction::triggered, this, [this] { FnbMain->ShowMoreButtons(); });
    FactNavBarShowFewerButtons = new QAction(QStringLiteral("Show &Fewer Buttons"), FalMain);
    FactNavBarShowFewerButtons->setObjectName(QStringLiteral("actNavBarShowFewerButtons"));
    TUIUtils::ConnectGuarded(FactNavBarShowFewerButtons, &QAction::triggered, this, [this] { FnbMain->ShowFewerButtons(); });
    FactNavBarOptions = new QAction(QStringLiteral("Navigation Pane &Options..."), FalMain);
    FactNavBarOptions->setObjectName(QStringLiteral("actNavBarOptions"));
    TUIUtils::ConnectGuarded(FactNavBarOptions, &QAction::triggered, this, &TMainForm::actNavBarOptionsExecute);
    FpmNavBar->addAction(FactNavBarShowMoreButtons);
    FpmNavBar->addAction(FactNavBarShowFewerButtons);
    FpmNavBar->addSeparator();
    FpmNavBar->addAction(FactNavBarOptions);
    TUIUtils::ConnectGuarded(FpmNavBar, &QMenu::aboutToShow, this, [this] {
        FactNavBarShowMoreButtons->setEnabled(FnbMain->CanShowMoreButtons());
        FactNavBarShowFewerButtons->setEnabled(FnbMain->CanShowFewerButtons());
    });

    // The tray icon with its menu, Minimize and Restore.
    BuildTrayIcon();
}

// Makes one group per entry of the panel table. The name is what ShowWorkPage, NavBarChanging and
// NavBarChanged compare. The tag is the panel kind as a number, by which the layout code finds a
// group, and also the index of its picture.
void TMainForm::BuildNavBar()
{
    for (const TNavBarPanelInfo& info : NavBarPanelInfos())
        FnbMain->AddGroup(info.PanelName, info.Caption, info.Tag);
    // as designed: seven large buttons
    FnbMain->SetLargeButtonCount(7);
    // 2. The pane's context menu is the window's.
    FnbMain->OnContextMenu = [this](const QPoint& APos) { FpmNavBar->popup(APos); };
    // A false answer keeps the old group active. ActivateNavBarGroup and LoadNavBarLayout take
    // this handler and the next one out for a while and put them back, so code that replaces them
    // must expect that.
    FnbMain->OnActiveGroupChanging = [this](TqvNavBarGroup* AGroup) { return NavBarChanging(AGroup); };
    FnbMain->OnActiveGroupChanged = [this] { NavBarChanged(); };
    // the pictures of the groups, in the pane's order, from the shared picture form
    FnbMain->OnGetImage = [](int ATag, bool ALarge) {
        // Without the picture form the groups get empty icons. showEvent lays the pane out again,
        // which gives the pictures a second chance once the form exists.
        TImagesForm* images = TImagesForm::Instance();
        if (!images)
            return QIcon();
        return (ALarge ? images->ilNavBarImages() : images->ilNavBarSmallImages())->Icon(ATag);
    };
}

void TMainForm::Loaded()
{
    TOptionsForms::LoadFormBoundsByOptions(*TOptions::Sole(), this, true);
}

// Applies the stored options to the finished parts. The layout of the groups is loaded before the
// number of large buttons is set, because hidden groups lower the highest number allowed. A stored
// pane width of 0, left by a collapsed pane, becomes 1.
void TMainForm::InitUserInterface()
{
    TOptions* options = TOptions::Sole();
    UpdateAppTitle();
    setWindowTitle(AppTitle());
    SkinChanged();
    FtbToolbar->setVisible(options->ShowToolbar());
    FsbMain->setVisible(options->ShowStatusBar());
    // 3. The splitter keeps the pane's width through every resize (its stretch
    // is 0); the sizes only hold once the splitter has its own width, so they
    // are given again at its first resize.
    const int width = std::max(1, options->NavBarWidth());
    FnbMain->resize(width, FnbMain->height());
    // With a splitter 590 wide and a pane of 200 the work area gets 590 - 200 - 4 = 386. With a
    // splitter of 100, not laid out yet, the sum is -104 and the minimum of 50 is used instead.
    FspltrNavbar->setSizes({width, std::max(ClientMinWidth, FspltrNavbar->width() - width - SplitterWidth)});
    // Marks the width as given but not yet applied. While the property is valid, NavBarWidth
    // reports it instead of the splitter's sizes, and the event filter applies it at the first
    // resize that leaves room for it.
    FspltrNavbar->setProperty("pendingNavBarWidth", width);
    FspltrNavbar->installEventFilter(this);
    LoadNavBarLayout();
    const int largeButtons = options->NavBarSplitterPosition();
    // A stored number from -1 up to the count of visible groups is taken. With six visible groups
    // 6 is accepted and 8 is ignored, which leaves the number set in BuildNavBar.
    if (largeButtons >= -1 && largeButtons <= FnbMain->VisibleGroupCount())
        FnbMain->SetLargeButtonCount(largeButtons);
    BuildGotoMenu();
    UpdateVisitSoftwareWebsiteCaption();
    UpdateActionsForWorkPage();
}

void TMainForm::UpdateVisitSoftwareWebsiteCaption()
{
    FactVisitSoftwareWebsite->setText(Format(TXoRSStore::Sole()->VisitSoftwareWebsiteFmt(), TAppInfo::ProductName()));
}

int TMainForm::NavBarWidth() const
{
    // given, not yet laid out (a window never shown): the width given
    const QVariant pending = FspltrNavbar->property("pendingNavBarWidth");
    if (pending.isValid())
        return pending.toInt();
    // The pane was added to the splitter first, so its size is the first of the list. A collapsed
    // pane gives 0, and that is what ShutDown stores.
    const QList<int> sizes = FspltrNavbar->sizes();
    return sizes.isEmpty() ? FnbMain->width() : sizes.first();
}

void TMainForm::SkinChanged()
{
    // The colour goes into the Window role, which both widgets use as their background. This runs
    // at start-up and again whenever the skin message reaches event().
    const QColor splitter = TGraphicsUtils::ColorToQColor(TqvOfficeColors::GetSplitterColor());
    for (QWidget* widget : {static_cast<QWidget*>(FspltrNavbar), static_cast<QWidget*>(FpnlBackground)}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, splitter);
        widget->setPalette(palette);
    }
    SkinChangedAds();
}

// Rebuilds the numbered file entries of the File menu from scratch. An entry's own handler can
// lead here, when opening its file changes the list, so the old actions are taken out of the menu
// at once but deleted later, after their signal has returned.
void TMainForm::RebuildRecentFiles()
{
    for (QAction* action : FRecentFileActions) {
        FsiFile->removeAction(action);
        action->deleteLater();
    }
    FRecentFileActions.clear();
    for (int i = 0; i < FRecentFiles->Count(); ++i) {
        const QString entry = FRecentFiles->Item(i);
        QString caption = entry;
        // A single "&" in a menu caption marks the access key and is not displayed, so the ones in
        // the path are doubled. The second entry "R&D.dat" becomes "&2 R&&D.dat", with the key on
        // the 2. The number is filled in before the path, so percent signs in a path are not taken
        // for place markers.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption), FalMain);
        action->setObjectName(QStringLiteral("mruliRecentFiles%1").arg(i + 1));
        action->setData(entry);
        // The handler keeps its own copy of the path, because the list may have a different order
        // or content by the time the entry is chosen.
        TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this, entry] {
            try {
                if (FXoDBFileMgr)
                    FXoDBFileMgr->Open(entry);
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        });
        FsiFile->insertAction(FRecentFilesEnd, action);
        FRecentFileActions << action;
    }
    // Without recent files the separator would stand next to the fixed one above it.
    FRecentFilesEnd->setVisible(!FRecentFileActions.isEmpty());
}

// ----- Showing, closing

void TMainForm::showEvent(QShowEvent* AEvent)
{
    TqvBaseForm::showEvent(AEvent);
    // the shared pictures exist once the program made its picture form
    FnbMain->Relayout();
    // The property remembers that the call is posted, because showEvent can come again while
    // FFirstShow is still true. A window constructed with AShowMainForm false posts nothing, and
    // its file is opened through OpenLastFile instead.
    if (FFirstShow && !property("firstShowPosted").toBool()) {
        setProperty("firstShowPosted", true);
        // the window paints first, then opens the file
        QMetaObject::invokeMethod(this, TUIUtils::Guarded([this] { FirstShow(); }), Qt::QueuedConnection);
    }
}

void TMainForm::FirstShow()
{
    repaint();
    bool opened = false;
    try {
        opened = FXoDBFileMgr && FXoDBFileMgr->OpenLastFile(false);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
    // Cleared after the opening and not before: AfterOpenDBFile runs in between and reads the flag
    // to decide on the tip of the day and on making the record editors ahead.
    FFirstShow = false;
    if (!opened) {
        // the file manager has told what failed; the program ends
        close();
        return;
    }
    emit FirstPageShown();
}

// The start without a visible window: opens the last file and then goes to the tray. When the
// opening fails or throws, the window is closed and false returned, and the caller must not use
// the window any more. The work scope covers the opening alone and has ended before close() is
// called.
bool TMainForm::OpenLastFile()
{
    bool opened = false;
    try {
        // (the event loop does not run yet: an end of the session waits for it)
        const TqvBaseForm::TWorkScope work;
        opened = FXoDBFileMgr && FXoDBFileMgr->OpenLastFile(true);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
    if (!opened) {
        close();
        return false;
    }
    // the application sits minimised in the tray (an ordinary minimised
    // window where the desktop has no notification area)
    ApplyTrayIconOptions();
    actViewMinimizeExecute();
    return true;
}

// Decides in a fixed order. A window already shut down just accepts. A click on the close box may
// minimise instead, but not while the session ends, so this option does not hold up a log-off.
// Then the page and the editors are asked, and the shutdown follows when they agree.
void TMainForm::closeEvent(QCloseEvent* AEvent)
{
    if (FFinalized) {
        AEvent->accept();
        return;
    }
    const bool endSession = TqvBaseForm::InQueryEndSession();
    if (!endSession && AEvent->spontaneous() && TOptions::Sole()->MinimizeOnClose()) {
        // the window's close box minimises instead; Exit still closes
        AEvent->ignore();
        SystemCommandClose();
        return;
    }
    bool canClose = false;
    // FEndSession is set while the questions are asked and no longer. Exceptions are caught before
    // it is reset, so it cannot stay set. After an exception canClose is still false and the
    // window stays open.
    FEndSession = endSession;
    try {
        canClose = CanCloseDBFile();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
    FEndSession = false;
    if (!canClose) {
        AEvent->ignore();
        return;
    }
    ShutDown(endSession, true);
    AEvent->accept();
}

void TMainForm::keyPressEvent(QKeyEvent* AEvent)
{
    // Plain Escape is marked as not handled and kept from the base class. Escape together with a
    // modifier key goes to the base class like other keys.
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier) {
        AEvent->ignore();
        return;
    }
    TqvBaseForm::keyPressEvent(AEvent);
}

bool TMainForm::event(QEvent* AEvent)
{
    if (AEvent->type() == qvWindowMessages::SkinChanged)
        SkinChanged();
    return TqvBaseForm::event(AEvent);
}

// Installed on the application and also on the work area and the splitter. Application filters see
// the events of other objects too, so a resize of those two arrives here twice. Both reactions
// allow for that: fitting the pages again changes nothing, and the pending width is cleared once
// it is applied.
bool TMainForm::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::Wheel && AWatched->isWidgetType() &&
        RouteWheel(static_cast<QWidget*>(AWatched), static_cast<QWheelEvent*>(AEvent)))
        return true;
    if (AEvent->type() == QEvent::Resize) {
        if (AWatched == FpnlClient)
            FitPagesToClient();
        else if (AWatched == FspltrNavbar && FspltrNavbar->property("pendingNavBarWidth").isValid()) {
            // With a pending width of 200 and a splitter of 590 the sizes become 200 and 386. When
            // the splitter is still no wider than the pane and the handle together, the property
            // stays and the next resize tries again.
            const int width = FspltrNavbar->property("pendingNavBarWidth").toInt();
            const int total = FspltrNavbar->width() - FspltrNavbar->handleWidth();
            if (total > width) {
                FspltrNavbar->setSizes({width, total - width});
                FspltrNavbar->setProperty("pendingNavBarWidth", QVariant());
            }
        }
    }
    return TqvBaseForm::eventFilter(AWatched, AEvent);
}

void TMainForm::FitPagesToClient()
{
    // Covers the pages placed in the work area, and during a switch that can be the old and the
    // new one. Children that are not widgets are passed over.
    const QRect bounds(0, 0, FpnlClient->width(), FpnlClient->height());
    for (QObject* child : FpnlClient->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setGeometry(bounds);
}

// Takes the window's parts down from the outside in: background work, settings, editors, pages,
// factories and the data file last, since the parts before it work on its records. The flag is set
// first, so a second call returns at once and messages still queued by PostMessage are dropped.
// The steps have their own try blocks, so a failure to save the settings does not keep the file
// from being closed.
void TMainForm::ShutDown(bool AEndSession, bool ACloseFile)
{
    if (FFinalized)
        return;
    FFinalized = true;
    // 1. The editors made ahead stop before any form they work on goes; so
    // do the online services' threads.
    StopEditInfoFormsCreator();
    FEditInfoFormsCreatorThread.reset();
    StopOnlineServices();
    try {
        TOptions* options = TOptions::Sole();
        if (options->FirstTimeToUse())
            options->SetFirstTimeToUse(false);
        // Bounds, pane width, large buttons and group layout are read from live widgets, so this
        // has to happen before the window is destroyed. Save then writes them together.
        TOptionsForms::SaveFormBoundsToOptions(*options, this);
        options->SetNavBarWidth(NavBarWidth());
        options->SetNavBarSplitterPosition(FnbMain->ShownLargeButtonCount());
        SaveNavBarLayout();
        options->Save();
    } catch (...) {
        ReportHandledError(QStringLiteral("saving the main window's settings"));
    }
    try {
        TRecentlyVisitedRecordsForm::FreeForm();
        TEditInfoFormRegistry::Sole()->CloseAll();
        if (IInfoWorkPageForm* list =
                TWorkPageFormRegistry::AsInfoWorkPage(FCurrWorkPageWidget ? FCurrWorkPage : nullptr))
            list->CloseRichViewDialogs();
    } catch (...) {
        ReportHandledError(QStringLiteral("closing the editors"));
    }
    // 5. The desktop sticky notes come with the editors.
    ReleaseCurrWorkPage();
    FWorkPageFactory.reset();
    FNavigatorFactory.reset();
    try {
        FXoDBFileMgr.reset();
    } catch (...) {
        ReportHandledError(QStringLiteral("storing the recently used files"));
    }
    if (ACloseFile) {
        TXoDBFileBase* file = TXoDBFileBase::Sole(false);
        if (file && file->Active()) {
            try {
                file->Close({}, true, AEndSession);
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        }
    }
    emit ShutDownDone();
}

void TMainForm::BringToFront()
{
    // a locked application asks the login first; a failed one stays minimised
    if ((FAppMinimized || Locked()) && Environment()->FileOpen()) {
        actViewRestoreExecute();
        // The state is read again after the restore. If the application is still minimised or
        // locked, the login did not succeed, and the window must not be shown.
        if (FAppMinimized || Locked())
            return;
    }
    ShowRestored();
    raise();
    activateWindow();
    emit BroughtToFront();
}

// ----- Pages

IWorkPageForm* TMainForm::CurrWorkPage() const
{
    // Does not give null for a missing page but the registry's null page, which is why the callers
    // in this unit use the answer without a test.
    if (FCurrWorkPageWidget)
        return FCurrWorkPage;
    return TWorkPageFormRegistry::NullWorkPage();
}

void TMainForm::SetCurrWorkPage(IWorkPageForm* APage)
{
    // Replaces the current page by a finished one, or by none for null. The new page is shown on
    // top before the old one is hidden, so the bare work area does not flash. The current page is
    // switched before the old one is handed back, so code called on the way already sees the new
    // page. Setting the page already shown does nothing and tells nobody.
    QWidget* previous = FCurrWorkPageWidget;
    IWorkPageForm* previousPage = previous ? FCurrWorkPage : nullptr;
    QWidget* widget = APage ? APage->WorkPageWidget() : nullptr;
    if (widget == previous)
        return;
    if (widget) {
        widget->setParent(FpnlClient, Qt::Widget);
        widget->setGeometry(0, 0, FpnlClient->width(), FpnlClient->height());
        widget->raise();
        widget->show();
    }
    FCurrWorkPage = widget ? APage : nullptr;
    FCurrWorkPageWidget = widget;
    if (previousPage) {
        previous->hide();
        if (FWorkPageFactory)
            FWorkPageFactory->ReleaseWorkPage(previousPage);
        else
            previous->deleteLater();
    }
    UpdateActionsForWorkPage();
    NotifyInfoRecordListeners();
}

void TMainForm::ReleaseCurrWorkPage()
{
    // The widget can have been destroyed elsewhere. Then there is nothing to release, and just the
    // leftover page pointer is cleared.
    if (!FCurrWorkPageWidget) {
        FCurrWorkPage = nullptr;
        return;
    }
    IWorkPageForm* page = FCurrWorkPage;
    FCurrWorkPageWidget->hide();
    // Both pointers are cleared before the widget is deleted, so that code running during its
    // destruction finds the null page and not one half destroyed. A cached page is merely hidden,
    // as the factory still owns it.
    FCurrWorkPage = nullptr;
    QWidget* widget = FCurrWorkPageWidget;
    FCurrWorkPageWidget = nullptr;
    if (FWorkPageFactory && FWorkPageFactory->IsCached(page))
        return; // goes with the factory
    delete widget;
    FLastWorkPage = nullptr;
}

void TMainForm::actToolsOptionsExecute()
{
    TWorkPageKind kind = TWorkPageKind::wpkInfo;
    int32_t infoTypeID = NullID;
    GetCurrWorkPage(kind, infoTypeID);
    TOptionsForm::Execute(kind, infoTypeID, this);
}

// The common follow-up to a change of page: states of the commands, menus, status text and the
// Synchronize command. It also runs when the page has gone, as in BeforeCloseDBFile, and must cope
// with the null page.
void TMainForm::UpdateActionsForWorkPage()
{
    if (FMainCommands)
        FMainCommands->UpdateActionsForWorkPage();
    if (FMainMenus)
        FMainMenus->WorkPageChanged();
    UpdateStatusText();
    UpdateSynchronizeAction();
}

QAction* TMainForm::Action(const QString& AName) const
{
    return FMainCommands ? FMainCommands->Action(AName) : nullptr;
}

void TMainForm::UpdateSynchronizeAction()
{
    // a file of one user, not on the hosted server, and a dialog to show
    bool enabled = false;
    // The conditions are tested from left to right, so the users are counted only when a file is
    // open and not on the hosted server. If a test throws, the failure is reported and the command
    // stays disabled. With two users it is disabled as well.
    try {
        IMainFormEnvironment* environment = Environment();
        enabled = TExchangeFormRegistry::HasSynchronizeExecutor() && FXoDBFileMgr && environment->FileOpen() &&
                  !environment->CloudFile() && environment->UserCount() == 1;
    } catch (...) {
        ReportHandledError(QStringLiteral("checking whether the data file can be synchronised"));
    }
    FactFileSynchronize->setEnabled(enabled);
}

// Works the state out again before running, since it may be out of date since the last update.
// Unsaved data of the page is saved and the page and the editors must agree, because synchronising
// changes the records beneath them. A false answer from the dialog ends the command without
// refreshing anything.
void TMainForm::actFileSynchronizeExecute()
{
    try {
        UpdateSynchronizeAction();
        if (!FactFileSynchronize->isEnabled())
            return;
        IWorkPageForm* page = CurrWorkPage();
        if (!page->SafeSaveData() || !CanCloseDBFile() || !TEditInfoFormRegistry::Sole()->CloseAllQuery())
            return;
        if (!TExchangeFormRegistry::ExecuteSynchronize(FXoDBFileMgr.get(), this))
            return;
        // the records changed behind the pages and the reminders
        if (FCurrWorkPageWidget) {
            page->DoBeforeRefreshView();
            page->RefreshView();
        }
        RefreshCachedWorkPages();
        if (const auto& refreshDesktopNotes = TMainCommandServices::DesktopStickyNotesRefresher())
            refreshDesktopNotes();
        if (FNavigatorFactory)
            FNavigatorFactory->RefreshAllNavigators();
        if (TReminderManager* reminders = TReminderManager::Sole(false))
            reminders->Refresh();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

// An empty key list means every cached page, otherwise just the pages named. The page on screen is
// skipped, so a caller that wants it refreshed must do that itself. DoBeforeRefreshView comes
// before RefreshView, as it does for the current page.
void TMainForm::RefreshCachedWorkPages(const QStringList& AKeys)
{
    if (!FWorkPageFactory)
        return;
    for (const QString& key : FWorkPageFactory->CachedKeys()) {
        if (!AKeys.isEmpty() && !AKeys.contains(key))
            continue;
        IWorkPageForm* page = FWorkPageFactory->CachedPage(key);
        if (!page || (FCurrWorkPageWidget && page == FCurrWorkPage))
            continue;
        page->DoBeforeRefreshView();
        page->RefreshView();
    }
}

void TMainForm::UpdateStatusText()
{
    // A record list shows its number of records, and another page shows the hint for help. A
    // negative count, such as -1, is shown as 0.
    IInfoWorkPageForm* list = TWorkPageFormRegistry::AsInfoWorkPage(FCurrWorkPageWidget ? FCurrWorkPage : nullptr);
    if (!list) {
        FStatusText->setText(TXoRSStore::Sole()->NeedHelpPressF1());
        return;
    }
    FStatusText->setText(Format(TXoRSStore::Sole()->RecordCountInfoFmt(), std::max(0, list->RecordCount())));
}

// ----- IXoTimerListener

void TMainForm::DateChanged()
{
    // Cached pages were built for the old date. They are dropped and made again when next asked
    // for. The page on screen cannot be dropped, so it is asked whether it depends on the date and
    // refreshes itself.
    if (FWorkPageFactory)
        FWorkPageFactory->ReleaseCacheWorkPages();
    IWorkPageForm* page = CurrWorkPage();
    if (page->NeedRefreshViewWhenDateChanges())
        page->RefreshViewWhenDateChanges();
}

bool TMainForm::CanProcessDateChangedEventNow()
{
    return CurrWorkPage()->CanProcessDateChangedEventNow();
}

// ----- IWorkPageShower

void TMainForm::ShowWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID)
{
    // Translates the page kind, and for record pages the record kind, into the name of a group. A
    // panel with a single kind must match the id, and NullID does not match there. A panel with
    // several kinds is searched through its list, and the first match wins. If no name is found,
    // no group is found either, and the page shown stays as it is.
    QString groupName;
    switch (AWorkPageKind) {
    case TWorkPageKind::wpkInfo:
        if (AInfoTypeID == DiaryKindID)
            groupName = QStringLiteral("pnlDiary");
        else
            for (const TNavBarPanelInfo& info : NavBarPanelInfos()) {
                if ((info.CreateNavigatorKind != TCreateNavigatorKind::cnkMultiInfoTypes &&
                     info.InfoTypeID == AInfoTypeID && AInfoTypeID != NullID) ||
                    (info.CreateNavigatorKind == TCreateNavigatorKind::cnkMultiInfoTypes &&
                     info.InfoTypeIDs().contains(AInfoTypeID))) {
                    groupName = info.PanelName;
                    break;
                }
            }
        break;
    case TWorkPageKind::wpkToday:
        groupName = QStringLiteral("pnlToday");
        break;
    case TWorkPageKind::wpkCalendar:
        groupName = QStringLiteral("pnlCalendars");
        break;
    case TWorkPageKind::wpkAdvancedFind:
        groupName = QStringLiteral("pnlAdvancedFind");
        break;
    case TWorkPageKind::wpkRecycleBin:
        groupName = QStringLiteral("pnlRecycleBin");
        break;
    }
    TqvNavBarGroup* group = NavBarGroup(groupName);
    if (!group)
        return;
    ActivateNavBarGroup(group, AWorkPageKind, AInfoTypeID);
}

// Asks the navigator of the active group and not the page itself. The answer is a record page with
// NullID when there is no navigator or it does not know its page. During a switch of group the
// answer already belongs to the new group, which is why NavBarChanging notes the old kind
// beforehand.
void TMainForm::GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID)
{
    AWorkPageKind = TWorkPageKind::wpkInfo;
    AInfoTypeID = NullID;
    if (auto* shower = dynamic_cast<IWorkPageShower*>(GetActiveWorkPageNavigator()))
        shower->GetCurrWorkPage(AWorkPageKind, AInfoTypeID);
}

// ----- IInfoRecordNavigator

IInfoRecordNavigator* TMainForm::CurrInfoRecordNavigator() const
{
    // A list page has a record navigator of its own. Another page is used directly if it
    // implements the interface, and otherwise the answer is null, as it is without a page.
    if (!FCurrWorkPageWidget)
        return nullptr;
    if (IInfoWorkPageForm* list = TWorkPageFormRegistry::AsInfoWorkPage(FCurrWorkPage))
        return list->InfoRecordNavigator();
    return dynamic_cast<IInfoRecordNavigator*>(FCurrWorkPage);
}

int32_t TMainForm::GetInfoTypeID()
{
    IInfoRecordNavigator* list = CurrInfoRecordNavigator();
    return list ? list->GetInfoTypeID() : NullID;
}

// While the application is locked the list is treated as missing, so a record editor left open
// cannot step to other records. The next three questions work the same way.
bool TMainForm::CanViewFirstRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = TXoUtils::AppLocked() ? nullptr : CurrInfoRecordNavigator();
    return list && list->CanViewFirstRecord(ARecordID);
}

bool TMainForm::CanViewPriorRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = TXoUtils::AppLocked() ? nullptr : CurrInfoRecordNavigator();
    return list && list->CanViewPriorRecord(ARecordID);
}

bool TMainForm::CanViewNextRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = TXoUtils::AppLocked() ? nullptr : CurrInfoRecordNavigator();
    return list && list->CanViewNextRecord(ARecordID);
}

bool TMainForm::CanViewLastRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = TXoUtils::AppLocked() ? nullptr : CurrInfoRecordNavigator();
    return list && list->CanViewLastRecord(ARecordID);
}

// Without a list, or while locked, the id passed in comes back unchanged, which tells the caller
// that it stays on its record. The three methods below keep the same rule.
int32_t TMainForm::ViewFirstRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = TXoUtils::AppLocked() ? nullptr : CurrInfoRecordNavigator();
    return list ? list->ViewFirstRecord(ARecordID) : ARecordID;
}

int32_t TMainForm::ViewPriorRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = TXoUtils::AppLocked() ? nullptr : CurrInfoRecordNavigator();
    return list ? list->ViewPriorRecord(ARecordID) : ARecordID;
}

int32_t TMainForm::ViewNextRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = TXoUtils::AppLocked() ? nullptr : CurrInfoRecordNavigator();
    return list ? list->ViewNextRecord(ARecordID) : ARecordID;
}

int32_t TMainForm::ViewLastRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = TXoUtils::AppLocked() ? nullptr : CurrInfoRecordNavigator();
    return list ? list->ViewLastRecord(ARecordID) : ARecordID;
}

// A listener added twice is kept once, so it is told once, and a single removal is enough.
void TMainForm::AddOnChangedListener(const TMethod& AListener)
{
    if (FInfoRecordOnChangedListeners.IndexOf(AListener) < 0)
        FInfoRecordOnChangedListeners.Add(AListener);
}

void TMainForm::RemoveOnChangedListener(const TMethod& AListener)
{
    FInfoRecordOnChangedListeners.Remove(AListener);
}

void TMainForm::NotifyInfoRecordListeners()
{
    // a listener may remove itself
    for (int i = FInfoRecordOnChangedListeners.Count() - 1; i >= 0; --i) {
        // The loop runs backwards, so a listener that removes itself does not make another one be
        // skipped. It may remove more than itself: if the last of three removes two, the count is
        // 1, index 1 is passed over and index 0 is still told. The listener is copied first, so
        // its entry may vanish while it runs. An exception is reported and the others are still
        // told.
        if (i >= FInfoRecordOnChangedListeners.Count())
            continue;
        const TMethod listener = FInfoRecordOnChangedListeners.Get(i);
        try {
            listener.Invoke<void(TObject*)>(nullptr);
        } catch (...) {
            ReportHandledError(QStringLiteral("telling a record editor that the list changed"));
        }
    }
}

// ----- IXoDBFileMgrClient

bool TMainForm::CanCloseDBFile()
{
    // The page is asked first. If it refuses, the editors are not asked at all.
    return CurrWorkPage()->CloseQuery() && TEditInfoFormRegistry::Sole()->CloseAllQuery();
}

// Removes what shows records of the file before the file goes: the list of visited records, the
// editors, the page and then the factories with their cached pages and navigators. FLastWorkPage
// is cleared because it could point to a page that goes with the factory. At the end the actions
// are updated for the state without a page.
void TMainForm::BeforeCloseDBFile()
{
    TRecentlyVisitedRecordsForm::FreeForm();
    TEditInfoFormRegistry::Sole()->CloseAll();
    ReleaseCurrWorkPage();
    FLastWorkPage = nullptr;
    RecreateFactories();
    Environment()->SetRemindersActive(false);
    UpdateActionsForWorkPage();
    update();
}

// The old factories are released explicitly before new ones are made. A plain assignment would
// construct the new navigator factory while the old one still had its navigators on the same pane.
void TMainForm::RecreateFactories()
{
    // the pane shows no group while no navigator exists
    FWorkPageFactory.reset();
    FNavigatorFactory.reset();
    FNavigatorFactory = std::make_unique<TNavigatorFactory>(FnbMain, this, this, FpmFolder2);
    FWorkPageFactory = std::make_unique<TWorkPageFactory>(this);
}

void TMainForm::RebuildWorkPages()
{
    // Notes which page is shown, releases it together with the cached pages, and shows it again
    // from a new factory. The navigators stay, unlike in RecreateFactories, and they are needed
    // here because ShowWorkPage goes through them. SchemaChanged has to come before the new page
    // is built, so that the page meets the connection in its new state.
    TWorkPageKind kind = TWorkPageKind::wpkInfo;
    int32_t infoTypeID = NullID;
    GetCurrWorkPage(kind, infoTypeID);
    TEditInfoFormRegistry::Sole()->CloseAll();
    ReleaseCurrWorkPage();
    FLastWorkPage = nullptr;
    FWorkPageFactory.reset();
    FWorkPageFactory = std::make_unique<TWorkPageFactory>(this);
    if (TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false); dbFile && dbFile->Active())
        dbFile->Conn()->SchemaChanged();
    ShowWorkPage(kind, infoTypeID);
}

void TMainForm::AfterOpenDBFile()
{
    IMainFormEnvironment* environment = Environment();
    TOptions* options = TOptions::Sole();
    {
        // The lock is limited to this block, so the window paints again before the tip or the
        // reminders come up.
        TqvUpdatesLock lock(this);
        if (options->FirstTimeToUse())
            ShowWorkPage(TWorkPageKind::wpkToday, NullID);
        else {
            TWorkPageKind kind = TWorkPageKind::wpkToday;
            int32_t infoTypeID = NullID;
            environment->GetStartupPage(kind, infoTypeID);
            // A refused login does not keep the file closed. If the start-up page holds passwords,
            // say kind 7, and the login is refused, the window opens on the contacts, kind 1,
            // which need no login.
            if (kind == TWorkPageKind::wpkInfo && !LoginModuleOfInfoType(infoTypeID))
                infoTypeID = ContactKindID;
            ShowWorkPage(kind, infoTypeID);
        }
    }
    QWidget* tipWindow = nullptr;
    // FFirstShow is still set while the first file is opened by FirstShow. Files opened later in
    // the session bring no tip.
    if (FFirstShow && options->ShowTipsAtStartup()) {
        try {
            tipWindow = environment->ShowTipOfTheDay(this);
        } catch (...) {
            ReportHandledError(QStringLiteral("showing the tip of the day"));
        }
    }
    // One window gets the focus, in the order reminder, tip, main window. A main window that is
    // not visible is not activated, so a start in the tray does not push itself forward.
    if (QWidget* reminders = environment->VisibleReminderWindow())
        reminders->activateWindow();
    else if (tipWindow)
        tipWindow->activateWindow();
    else if (isVisible()) {
        activateWindow();
        CurrWorkPage()->SetActiveControl();
    }
    environment->SetRemindersActive(true);
    if (FMainCommands)
        FMainCommands->FileOpened();
    if (FMainMenus)
        FMainMenus->FileOpened();
    UpdateSynchronizeAction();
    // 9. Only the first time.
    if (!FStartupFinished) {
        // From now on NavBarChanging accepts a user's switch of group. The page shown above got
        // through before this because ActivateNavBarGroup raises the flag for its own switch.
        FStartupFinished = true;
        ApplyTrayIconOptions();
        // Posted, not called, so the editors are made after the opening has finished.
        if (FFirstShow && !environment->CloudFile())
            PostMessage(4010);
    }
    // Two guards work together: the environment knows whether the service has started, and the
    // window's flag covers the time while the message is still queued. Opening another file
    // therefore does not start it a second time. The advertising service below is guarded
    // likewise.
    if (!FNewsCenterPosted && !environment->NewsCenterStarted()) {
        FNewsCenterPosted = true;
        PostMessage(4011);
    }
    if (!FAdCenterPosted && !environment->AdCenterStarted()) {
        FAdCenterPosted = true;
        PostMessage(4012);
    }
    // The order matters: the listener of the program title sets the bare title on the window, and
    // SetCurrWorkPageCaption then adds the page's caption. The other way round the caption would
    // be lost.
    UpdateAppTitle();
    SetCurrWorkPageCaption(CurrWorkPage()->WorkPageCaption());
    if (TXoDBFileBase* file = TXoDBFileBase::Sole(false))
        file->FreeCloudServerCache();
    UpdateStatusText();
}

// True means the kind may be shown. Kinds outside the diary, the notes and the password range have
// no module to unlock and are let through without a question.
bool TMainForm::LoginModuleOfInfoType(int32_t AInfoTypeID)
{
    if (AInfoTypeID == DiaryKindID)
        return Environment()->LoginModule(TXoModuleKind::mkDiary, this);
    if (AInfoTypeID == NoteKindID)
        return Environment()->LoginModule(TXoModuleKind::mkNotes, this);
    if (IsPasswordKind(AInfoTypeID))
        return Environment()->LoginModule(TXoModuleKind::mkPasswordManager, this);
    return true;
}

// ----- Language, fonts

void TMainForm::AppLanguageChanged()
{
    // 1. The current page is localised with the rest (it is a child of the window).
    UpdateAppTitle();
    UpdateVisitSoftwareWebsiteCaption();
    SetCurrWorkPageCaption(CurrWorkPage()->WorkPageCaption());
    UpdateStatusText();
    // The captions were copied into the menu's actions when it was built, so a new language needs
    // new actions.
    BuildGotoMenu();
    // the product link, the tray's new-record items and its hint
    UpdateProductLink();
    BuildTrayNewInfoItems();
    ApplyTrayIconOptions();
}

QWidget* TMainForm::GetBarManager()
{
    return FtbMainMenu;
}

void TMainForm::FontChanged()
{
    TqvBaseForm::FontChanged();
    TqvDxBarUtils::UpdateFont(FtbToolbar, font());
    UpdateEditMenuFont(font());
}

void TMainForm::DpiChanged(int AOldPPI, int ANewPPI)
{
    TqvBaseForm::DpiChanged(AOldPPI, ANewPPI);
    // The small overflow pictures are used up to 96 dots per inch. A screen at 120 turns them off.
    FnbMain->SetOverflowSmallImages(ANewPPI <= 96);
}

// The commands are told before the base class translates and, in EndLocalize, after it. The
// toolbar captions thus carry their "&" marks while the texts are exchanged.
void TMainForm::BeginLocalize()
{
    if (FMainCommands)
        FMainCommands->BeforeLanguageSwitch();
    TqvBaseForm::BeginLocalize();
}

void TMainForm::EndLocalize()
{
    TqvBaseForm::EndLocalize();
    // the language files lack this caption
    const TqvMultiLang* engine = TqvMultiLang::Sole(false);
    QString caption = QStringLiteral("Recently &Visited Records");
    if (engine && engine->CurrIsSimplChineseLanguage())
        caption = QString::fromUtf8("最近访问记录(&V)");
    else if (engine && engine->CurrIsTradChineseLanguage())
        caption = QString::fromUtf8("最近訪問記錄(&V)");
    FactViewRecentlyVisitedRecords->setText(caption);
    if (FMainCommands)
        FMainCommands->AfterLanguageSwitch();
    // The menus for new records are rebuilt in the new language and then fitted to the page shown,
    // in this order, because the update works on the entries just made.
    if (FMainMenus) {
        FMainMenus->BuildNewInfoMenus();
        FMainMenus->WorkPageChanged();
    }
}

QWidget* TMainForm::GetNavBar()
{
    return FnbMain;
}

// ----- The environment and the seams to higher layers

void TMainForm::SetEnvironment(std::shared_ptr<IMainFormEnvironment> AEnvironment)
{
    EnvironmentHolder() = std::move(AEnvironment);
}

// Makes the program's own environment on first use. Setting an empty pointer therefore brings the
// default back at the next call. The pointer returned stays valid until another environment is
// set, so it should not be kept for long.
IMainFormEnvironment* TMainForm::Environment()
{
    std::shared_ptr<IMainFormEnvironment>& environment = EnvironmentHolder();
    if (!environment)
        environment = std::make_shared<TProgramEnvironment>();
    return environment.get();
}

// The function is called once, when StartEditInfoFormsCreator makes the runner. Steps installed
// after that are not picked up while that runner exists.
void TMainForm::SetEditInfoFormsCreationSteps(TEditInfoFormsCreationSteps ASteps)
{
    EditInfoFormsCreationSteps() = std::move(ASteps);
}

void TMainForm::SetReminderWindowGetter(std::function<QWidget*()> AGetter)
{
    ReminderWindowGetterHolder() = std::move(AGetter);
}

const std::function<QWidget*()>& TMainForm::ReminderWindowGetter()
{
    return ReminderWindowGetterHolder();
}

// ----- Window messages

void TMainForm::PostMessage(int AMessage, int AWParam, int ALParam)
{
    // The list notes the numbers posted, and its address also serves as the identity of two
    // TMethod listeners. The message is handled in a later turn of the event loop, and it is
    // dropped when the window has been destroyed or shut down by then.
    FPostedMessages << AMessage;
    QPointer<TMainForm> self(this);
    QMetaObject::invokeMethod(
        this,
        TUIUtils::Guarded([self, AMessage, AWParam, ALParam] {
            if (self && !self->FFinalized)
                self->HandleMessage(AMessage, AWParam, ALParam);
        }),
        Qt::QueuedConnection);
}

// Numbers without a case are ignored. Exceptions are shown here, since the poster has long
// returned and cannot catch them.
void TMainForm::HandleMessage(int AMessage, int AWParam, int ALParam)
{
    try {
        switch (AMessage) {
        case 4000:
            FactFileMinimize->trigger();
            break;
        case 4001:
            // The page kind is in the low byte of the first value, so 0x102 gives kind 2. The
            // second value is the record kind.
            ShowWorkPage(static_cast<TWorkPageKind>(AWParam & 0xFF), ALParam);
            break;
        case 4002:
            BringToFront();
            break;
        case 4007:
            Environment()->RunUsers(this);
            break;
        case 4010:
            StartEditInfoFormsCreator();
            break;
        case 4011:
            Environment()->StartNewsCenter();
            break;
        case 4012:
            Environment()->StartAdCenter();
            break;
        default:
            break;
        }
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

// The runner object stays after its last step, so a second message does not make the editors
// again. It is made even without any steps, and then it does not run.
void TMainForm::StartEditInfoFormsCreator()
{
    if (FEditInfoFormsCreatorThread || FFinalized)
        return;
    const TEditInfoFormsCreationSteps& steps = EditInfoFormsCreationSteps();
    FEditInfoFormsCreatorThread =
        std::make_unique<TIdleStepRunner>(steps ? steps() : QList<std::function<void()>>{});
    // and the editors' own creation of the heaviest editors, when installed
    TEditInfoForms::StartFormsCreator();
}

void TMainForm::StopEditInfoFormsCreator()
{
    TEditInfoForms::StopFormsCreator();
    if (FEditInfoFormsCreatorThread)
        FEditInfoFormsCreatorThread->Stop();
}

bool TMainForm::EditInfoFormsCreatorRunning() const
{
    return FEditInfoFormsCreatorThread && FEditInfoFormsCreatorThread->Running();
}

// Used by closeEvent in place of closing when the option is set. Without the option it calls
// close(), and closeEvent does not come back here, because it tests the same option. A window
// already minimised has the action disabled, and nothing happens.
void TMainForm::SystemCommandClose()
{
    if (!TOptions::Sole()->MinimizeOnClose()) {
        close();
        return;
    }
    FactFileMinimize->setEnabled(!isMinimized());
    if (FactFileMinimize->isEnabled())
        FactFileMinimize->trigger();
}

void TMainForm::OptionsModified(TOptionsKinds)
{
    ApplyTrayIconOptions();
}

// ----- The navigation pane

TqvNavBarGroup* TMainForm::NavBarGroup(const QString& AName) const
{
    return AName.isEmpty() ? nullptr : FnbMain->GroupByName(AName);
}

IWorkPageNavigator* TMainForm::GetActiveWorkPageNavigator()
{
    // Null without an active group or a factory, as between the two resets in RecreateFactories.
    // The two methods below ask the navigator found for a further interface and also give null
    // when it lacks it.
    TqvNavBarGroup* group = FnbMain->ActiveGroup();
    if (!group || !FNavigatorFactory)
        return nullptr;
    return FNavigatorFactory->GetWorkPageNavigator(group);
}

IInfoViewFilterInfo* TMainForm::ActiveInfoViewFilterInfo()
{
    return dynamic_cast<IInfoViewFilterInfo*>(GetActiveWorkPageNavigator());
}

IFindInfoFoldersConditionInfo* TMainForm::ActiveFindInfoFoldersConditionInfo()
{
    return dynamic_cast<IFindInfoFoldersConditionInfo*>(GetActiveWorkPageNavigator());
}

// These calls pass the page's question on to the active navigator. When that offers no filter or
// folder choice, the getters answer empty and the setter does nothing.
QString TMainForm::GetFilterInfo()
{
    IInfoViewFilterInfo* info = ActiveInfoViewFilterInfo();
    return info ? info->GetFilterInfo() : QString();
}

void TMainForm::SetFilterInfo(const QString& AText)
{
    if (IInfoViewFilterInfo* info = ActiveInfoViewFilterInfo())
        info->SetFilterInfo(AText);
}

QString TMainForm::GetFilterAsSQL()
{
    IInfoViewFilterInfo* info = ActiveInfoViewFilterInfo();
    return info ? info->GetFilterAsSQL() : QString();
}

QString TMainForm::GetFoldersCondition()
{
    IFindInfoFoldersConditionInfo* info = ActiveFindInfoFoldersConditionInfo();
    return info ? info->GetFoldersCondition() : QString();
}

TIntegerDynArray TMainForm::GetInfoTypeIDs()
{
    IFindInfoFoldersConditionInfo* info = ActiveFindInfoFoldersConditionInfo();
    return info ? info->GetInfoTypeIDs() : TIntegerDynArray{};
}

// The kind a new or visited record is taken to have. A list answers with its own kind, the
// calendar and the Today page count as events, and anything else as contacts, so the find page or
// the absence of a page gives kind 1.
int32_t TMainForm::CurrInfoTypeID()
{
    if (IInfoWorkPageForm* list = TWorkPageFormRegistry::AsInfoWorkPage(FCurrWorkPageWidget ? FCurrWorkPage : nullptr))
        return list->InfoTypeID();
    TWorkPageKind kind = TWorkPageKind::wpkInfo;
    int32_t infoTypeID = NullID;
    GetCurrWorkPage(kind, infoTypeID);
    if (FCurrWorkPageWidget && (kind == TWorkPageKind::wpkCalendar || kind == TWorkPageKind::wpkToday))
        return EventKindID;
    return ContactKindID;
}

void TMainForm::ShowWorkPageByKindInfo(const TWorkPageKindInfo& AInfo)
{
    ShowWorkPageByKindInfo(AInfo, CurrInfoTypeID());
}

void TMainForm::ShowWorkPageByKindInfo(const TWorkPageKindInfo& AInfo, int32_t ACurrInfoTypeID)
{
    // A page entry with a class of its own decides the kind, otherwise the kind passed in is used.
    // The request goes through the registered page shower, which need not be this window.
    const int32_t infoTypeID = AInfo.InfoClass ? AInfo.InfoClass->InfoTypeID() : ACurrInfoTypeID;
    if (IWorkPageShower* shower = GetWorkPageShower())
        shower->ShowWorkPage(AInfo.WorkPageKind, infoTypeID);
}

// Brings a group to the front and opens a given page in it. The "changed" handler is off during
// the switch, since NavBarChanged would first open the navigator's own choice of page. The
// "changing" handler stays on, so the old page and the module login can still refuse. For a group
// already active neither is asked, and the page is opened directly.
void TMainForm::ActivateNavBarGroup(TqvNavBarGroup* AGroup, TWorkPageKind AWorkPageKind, int32_t AInfoTypeID)
{
    if (!AGroup)
        return;
    auto changing = std::move(FnbMain->OnActiveGroupChanging);
    auto changed = std::move(FnbMain->OnActiveGroupChanged);
    // 1. A hidden group is shown for this visit only: the layout the options
    // keep does not change.
    if (!AGroup->Visible()) {
        TqvUpdatesLock lock(FnbMain);
        FnbMain->OnActiveGroupChanging = nullptr;
        FnbMain->OnActiveGroupChanged = nullptr;
        // The number of large buttons is noted and set again, because showing one more group may
        // alter it. Both handlers are off meanwhile, so that showing the group is not taken for a
        // visit.
        const int largeButtons = FnbMain->LargeButtonCount();
        AGroup->SetVisible(true);
        FnbMain->SetLargeButtonCount(largeButtons);
    }
    FnbMain->OnActiveGroupChanging = changing;
    FnbMain->OnActiveGroupChanged = nullptr;
    if (FnbMain->ActiveGroup() != AGroup) {
        // NavBarChanging refuses switches until start-up has finished, yet the first page is shown
        // before that. The flag is raised for this one switch and then put back.
        const bool startupFinished = FStartupFinished;
        FStartupFinished = true;
        FnbMain->SetActiveGroup(AGroup);
        FStartupFinished = startupFinished;
    }
    {
        // Puts the handler back when the block ends, also when opening the page throws. Without it
        // the pane would no longer react to the user.
        const TClosingCall heard(
            [this, &changed] {
                FnbMain->OnActiveGroupChanged = changed;
                FNavBarChangeLock.reset();
            },
            "hearing the changes of the navigation group again");
        // If the switch was refused, another group is still active, and the page must not be
        // opened in its navigator.
        if (FnbMain->ActiveGroup() == AGroup)
            if (auto* shower = dynamic_cast<IWorkPageShower*>(GetActiveWorkPageNavigator()))
                shower->ShowWorkPage(AWorkPageKind, AInfoTypeID);
    }
    FLockWindowSuccess = false;
}

// Returns false to refuse the switch. The cheap flags are tested first, then the page may object,
// and the password question comes last, so nobody is asked for a password for a switch that fails
// anyway. A change is also refused while NavBarChanged is still at work on the previous one.
bool TMainForm::NavBarChanging(TqvNavBarGroup* ANewGroup)
{
    if (!FStartupFinished || FInProcessingNavBarChangeEvent || !CurrWorkPage()->CloseQuery())
        return false;
    const QString name = ANewGroup->objectName();
    if (name == QLatin1String("pnlDiary") && !Environment()->LoginModule(TXoModuleKind::mkDiary, this))
        return false;
    if (name == QLatin1String("pnlNote") && !Environment()->LoginModule(TXoModuleKind::mkNotes, this))
        return false;
    if ((name == QLatin1String("pnlPassword") || name == QLatin1String("pnlFavorite")) &&
        !Environment()->LoginModule(TXoModuleKind::mkPasswordManager, this))
        return false;
    // The lock holds painting from here until NavBarChanged releases it, so the switch appears in
    // one step. It is taken only when a "changed" handler is set, since otherwise nothing would
    // follow to release it.
    if (FnbMain->OnActiveGroupChanged) {
        FNavBarChangeLock = std::make_unique<TqvUpdatesLock>(this);
        FLockWindowSuccess = FNavBarChangeLock->Locked();
    }
    // the page shown now, whose kind the Search and Recycle Bin groups open
    // on: once the group has changed, the navigator asked is the new one's
    FInfoTypeIDBeforeGroupChange = CurrInfoTypeID();
    if (FNavigatorFactory)
        FNavigatorFactory->GetNavigator(ANewGroup);
    return true;
}

void TMainForm::NavBarChanged()
{
    if (FInProcessingNavBarChangeEvent)
        return;
    FInProcessingNavBarChangeEvent = true;
    try {
        TqvNavBarGroup* group = FnbMain->ActiveGroup();
        const QString name = group ? group->objectName() : QString();
        // Read once and reset to NullID, so a later change cannot pick up an old value. When
        // nothing was noted, the current kind is used.
        const int32_t before = std::exchange(FInfoTypeIDBeforeGroupChange, NullID);
        const auto showOnKindBefore = [&](const TWorkPageKindInfo& AInfo) {
            ShowWorkPageByKindInfo(AInfo, before != NullID ? before : CurrInfoTypeID());
        };
        // The search and the recycle bin are opened through ShowWorkPage with the kind shown
        // before. That leads to ActivateNavBarGroup with the group already active, so no second
        // switch starts. Other groups let their navigator choose the page.
        if (name == QLatin1String("pnlAdvancedFind")) {
            FLocateOrFilterText = FDefaultSearchText;
            TWorkPageKindInfo info;
            GetAdvancedFindWorkPageKindInfo(info);
            showOnKindBefore(info);
        } else if (name == QLatin1String("pnlRecycleBin")) {
            TWorkPageKindInfo info;
            GetRecycleBinWorkPageKindInfo(info);
            showOnKindBefore(info);
        } else if (IWorkPageNavigator* navigator = GetActiveWorkPageNavigator())
            navigator->ActivateWorkPage();
    } catch (...) {
        // The flag and the lock are cleared before the error is shown. Otherwise the message would
        // appear over a window that does not paint, and further switches would be refused.
        FInProcessingNavBarChangeEvent = false;
        FNavBarChangeLock.reset();
        FLockWindowSuccess = false;
        TUIUtils::HandleException(std::current_exception());
        return;
    }
    FInProcessingNavBarChangeEvent = false;
    FNavBarChangeLock.reset();
    FLockWindowSuccess = false;
}

// ----- IWorkPageNavigatorListener

IWorkPageForm* TMainForm::ShowWorkPageOfClass(TWorkPageFormClass APageClass)
{
    // First half of a page change: the page becomes current, and commands and listeners are
    // updated, but it is not yet placed in the work area. WorkPageShown does that as the second
    // half. FLastWorkPage keeps the former page in between, so it can stay visible until the new
    // one is ready. If the factory has no such page, the current one remains.
    TWaitCursor busy;
    // 1. The empty page stands in the work area until the first page is there.
    FLastWorkPage = FCurrWorkPageWidget ? FCurrWorkPage : nullptr;
    IWorkPageForm* page = FWorkPageFactory ? FWorkPageFactory->GetWorkPage(APageClass) : nullptr;
    if (!page)
        return CurrWorkPage();
    FCurrWorkPage = page;
    FCurrWorkPageWidget = page->WorkPageWidget();
    UpdateActionsForWorkPage();
    NotifyInfoRecordListeners();
    return page;
}

void TMainForm::WorkPageShown()
{
    if (!FCurrWorkPageWidget)
        return;
    // Second half of a page change. The new page is placed and raised before the former one is
    // hidden and handed back to the factory. When the same page was asked for again, both pointers
    // are equal and it must not be hidden. The focus is set only in a visible window.
    QWidget* widget = FCurrWorkPageWidget;
    widget->setParent(FpnlClient, Qt::Widget);
    widget->setGeometry(0, 0, FpnlClient->width(), FpnlClient->height());
    widget->show();
    widget->raise();
    if (FLastWorkPage && FLastWorkPage != FCurrWorkPage) {
        FLastWorkPage->WorkPageWidget()->hide();
        if (FWorkPageFactory)
            FWorkPageFactory->ReleaseWorkPage(FLastWorkPage);
    }
    FLastWorkPage = nullptr;
    if (isVisible())
        FCurrWorkPage->SetActiveControl();
    UpdateStatusText();
}

bool TMainForm::CheckCurrWorkPageData(QString& AErrMsg)
{
    return CurrWorkPage()->CheckData(AErrMsg);
}

void TMainForm::SaveCurrWorkPageData()
{
    CurrWorkPage()->SaveData();
}

// A caption such as "&Contacts" gives a title ending in " - Contacts", since the access key mark
// means nothing there. Without a file path or with an empty caption the title is the program's
// alone.
void TMainForm::SetCurrWorkPageCaption(const QString& ACaption)
{
    if (FCurrWorkPageWidget)
        FCurrWorkPage->SetWorkPageCaption(ACaption);
    const TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    const bool hasFile = file && !file->FilePathName().isEmpty();
    if (hasFile && !ACaption.isEmpty())
        setWindowTitle(AppTitle() + QStringLiteral(" - ") + QString(ACaption).remove(QLatin1Char('&')));
    else
        setWindowTitle(AppTitle());
}

// For changes of the records: updates the status text and tells the registered listeners as well.
// SelectionChangedMethod is for a mere change of selection and does not tell them. The two use
// different member addresses as identity, so they can be told apart.
TMethod TMainForm::InfoRecordChangedMethod()
{
    return TMethod::Make<void(TObject*)>(this, &FInfoRecordOnChangedListeners, [this](TObject*) {
        UpdateStatusText();
        NotifyInfoRecordListeners();
    });
}

TMethod TMainForm::SelectionChangedMethod()
{
    return TMethod::Make<void(TObject*)>(this, &FPostedMessages, [this](TObject*) {
        UpdateStatusText();
        if (FMainMenus)
            FMainMenus->RebuildInfoActions();
    });
}

// ----- The Go menu

void TMainForm::BuildGotoMenu()
{
    // clear() deletes the old actions, because the menu is their parent. The actions and
    // FGotoInfos are rebuilt together, since the index stored in an action refers to that list.
    // The new actions bring their shortcuts along, so the owners of the shared keys are settled
    // again at the end.
    FsiGoto->clear();
    FillWorkPageKindInfos(FGotoInfos);
    for (int i = 0; i < FGotoInfos.size(); ++i) {
        const TWorkPageKindInfo& info = FGotoInfos[i];
        auto* action = new QAction(info.WorkPageCaption, FsiGoto);
        action->setObjectName(QStringLiteral("GotoItem%1").arg(i));
        action->setCheckable(true);
        action->setData(i);
        if (!info.GotoShortCut.isEmpty())
            action->setShortcut(QKeySequence(info.GotoShortCut));
        TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this, i] { GotoActionTriggered(i); });
        FsiGoto->addAction(action);
    }
    if (FMainCommands)
        FMainCommands->UpdateKeyOwners();
}

void TMainForm::UpdateGotoMenuChecks()
{
    TWorkPageKind kind = TWorkPageKind::wpkInfo;
    int32_t infoTypeID = NullID;
    GetCurrWorkPage(kind, infoTypeID);
    const QList<QAction*> actions = FsiGoto->actions();
    for (QAction* action : actions) {
        const int index = action->data().toInt();
        if (index < 0 || index >= FGotoInfos.size())
            continue;
        const TWorkPageKindInfo& info = FGotoInfos[index];
        // A record page must match in its record kind too, while for the other pages the page kind
        // is enough. Without a page no entry is checked.
        const bool down =
            FCurrWorkPageWidget && info.WorkPageKind == kind &&
            (kind != TWorkPageKind::wpkInfo || (info.InfoClass && info.InfoClass->InfoTypeID() == infoTypeID));
        action->setChecked(down);
    }
}

void TMainForm::GotoActionTriggered(int AIndex)
{
    // Choosing a checkable entry has already flipped its mark. Setting the marks from the page
    // shown corrects that at once, so they are also right when the login is refused, and they are
    // set again after the page has changed.
    UpdateGotoMenuChecks();
    if (AIndex < 0 || AIndex >= FGotoInfos.size())
        return;
    const TWorkPageKindInfo info = FGotoInfos[AIndex];
    try {
        if (info.InfoClass && !LoginModuleOfInfoType(info.InfoClass->InfoTypeID()))
            return;
        TqvUpdatesLock lock(this);
        // the Search command comes with the Tools menu; until then the find page
        ShowWorkPageByKindInfo(info);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
    UpdateGotoMenuChecks();
}

// ----- The mouse wheel over the navigator

bool TMainForm::RouteWheel(QWidget* AReceiver, QWheelEvent* AEvent)
{
    // Decides who gets a wheel event inside the active group; true means it was used up here.
    // Combo boxes are recognised by "Combo" in the class name of the receiver or of one of its
    // parents below the group's control. The control itself and anything outside the pane are left
    // alone.
    TqvNavBarGroup* group = FnbMain->ActiveGroup();
    if (!group || !AReceiver || !group->Control()->isAncestorOf(AReceiver))
        return false;
    // a combo box under the mouse takes the wheel
    for (QWidget* widget = AReceiver; widget && widget != group->Control(); widget = widget->parentWidget())
        if (QString::fromLatin1(widget->metaObject()->className()).contains(QLatin1String("Combo")))
            return false;
    // a focused control with a vertical scroll bar handles it itself
    for (QWidget* widget = AReceiver; widget && widget != group->Control(); widget = widget->parentWidget()) {
        // Plain scroll areas are left out of this test, because the navigator's own container is
        // one and is to be scrolled below.
        auto* area = qobject_cast<QAbstractScrollArea*>(widget);
        if (area && !qobject_cast<QScrollArea*>(widget) && area->hasFocus() && area->verticalScrollBar()->isVisible() &&
            area->verticalScrollBar()->maximum() > 0)
            return false;
    }
    // otherwise the navigator's container scrolls a line
    QScrollArea* container = group->Control()->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    if (!container)
        return false;
    QScrollBar* bar = container->verticalScrollBar();
    const int delta = AEvent->angleDelta().y();
    if (delta == 0)
        return false;
    // One single step per event whatever the size of the turn: -120 and -15 both scroll down by
    // one step. At the end of the range the value stays, and the event still counts as used. A
    // purely horizontal turn has a delta of 0 and is passed on above.
    bar->setValue(bar->value() + (delta < 0 ? bar->singleStep() : -bar->singleStep()));
    return true;
}

// ----- The navigation-pane layout

void TMainForm::ApplyNavBarLayout()
{
    // The options count the panels in the opposite direction to the pane. With nine panels, panel
    // index 0 goes to group index 8 and panel index 8 to group index 0. The order is set first and
    // the visibility after it, and kinds without a group are passed over.
    const TNavigationPaneOptions& options = *FNavigationPaneOptions;
    for (int panelIndex = 0; panelIndex < NavBarPanelKindCount; ++panelIndex) {
        TNavBarPanelKind kind;
        if (!options.GetNavBarPanelKindByPanelIndex(panelIndex, kind))
            continue;
        if (TqvNavBarGroup* group = FnbMain->GroupByTag(static_cast<int>(kind)))
            group->SetIndex(NavBarPanelKindCount - 1 - panelIndex);
    }
    for (TNavBarPanelKind kind : AllNavBarPanelKinds())
        if (TqvNavBarGroup* group = FnbMain->GroupByTag(static_cast<int>(kind)))
            group->SetVisible(options.GetNavBarPanelVisible(kind));
}

void TMainForm::LoadNavBarLayout(bool ASwitchEventsOff)
{
    // The options object is made in any case, because SaveNavBarLayout uses it later. With no
    // stored order the designed one stays.
    FNavigationPaneOptions = std::make_unique<TNavigationPaneOptions>();
    if (TOptions::Sole()->NavBarPanelIndexInfo().isEmpty())
        return;
    auto changing = FnbMain->OnActiveGroupChanging;
    auto changed = FnbMain->OnActiveGroupChanged;
    if (ASwitchEventsOff) {
        // Moving and hiding groups can change the active one. With the handlers off this is not
        // treated as a visit, so it asks for no password and opens no page.
        FnbMain->OnActiveGroupChanging = nullptr;
        FnbMain->OnActiveGroupChanged = nullptr;
    }
    {
        TqvUpdatesLock lock(FnbMain);
        ApplyNavBarLayout();
    }
    FnbMain->OnActiveGroupChanging = changing;
    FnbMain->OnActiveGroupChanged = changed;
}

void TMainForm::SaveNavBarLayout()
{
    if (!FNavigationPaneOptions)
        FNavigationPaneOptions = std::make_unique<TNavigationPaneOptions>();
    // The order is the pane's; the visibility is the options' own, which a
    // visit to a hidden group leaves alone (the group shown for it stays
    // hidden after a restart).
    for (int i = 0; i < FnbMain->GroupCount(); ++i) {
        TqvNavBarGroup* group = FnbMain->Group(i);
        const auto kind = static_cast<TNavBarPanelKind>(group->Tag());
        // The reverse of the calculation in ApplyNavBarLayout. With nine panels, group index 8 is
        // stored as panel index 0, so saving and loading give the same order. Both places must
        // change together.
        FNavigationPaneOptions->SetNavBarPanelIndex(kind, NavBarPanelKindCount - 1 - i);
    }
    FNavigationPaneOptions->Save();
}

QString TMainForm::NavBarPanelCaption(TNavBarPanelKind APanel) const
{
    TqvNavBarGroup* group = FnbMain->GroupByTag(static_cast<int>(APanel));
    return group ? group->Caption() : QString();
}

void TMainForm::actNavBarOptionsExecute()
{
    try {
        // Saved first, so the dialog starts from the order the pane has now. After it is confirmed
        // the options are read anew, because they were changed through the stored settings and not
        // through this object.
        SaveNavBarLayout();
        if (!TNavigationPaneOptionsForm::Execute(
                this, [this](TNavBarPanelKind APanel) { return NavBarPanelCaption(APanel); }))
            return;
        FNavigationPaneOptions = std::make_unique<TNavigationPaneOptions>();
        {
            TqvUpdatesLock lock(FnbMain);
            ApplyNavBarLayout();
        }
        // Hiding groups can leave fewer than the number of large buttons. With seven large buttons
        // and five groups still visible the number becomes 5. A negative number is replaced by the
        // count of visible groups, and a number that fits is kept.
        if (FnbMain->ShownLargeButtonCount() > FnbMain->VisibleGroupCount() || FnbMain->LargeButtonCount() < 0)
            FnbMain->SetLargeButtonCount(FnbMain->VisibleGroupCount());
        else
            FnbMain->SetLargeButtonCount(std::min(FnbMain->LargeButtonCount(), FnbMain->VisibleGroupCount()));
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

#include "moc_MainFrm.cpp"
