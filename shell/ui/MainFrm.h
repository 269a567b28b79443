#pragma once

// The program's one main window: the navigation pane on the left, the work
// area on the right with exactly one work page in it, the menu bar and the
// toolbar above and the status bar below, and the action list of the
// program's commands. It owns the file manager and reacts to data files being
// opened and closed, to the change of the date, to the language switch, to a
// later instance of the program and to the end of the session; it shuts the
// program down once, through whichever way it closes first.
//
// The window is a base form holding the parts of a QMainWindow; the commands,
// menus and the pages of the navigation pane join it through later units.

#include "MainFormIntf.h"
#include "NavigatorIntf.h"
#include "OptionsNotificationMgr.h"
#include "WorkPageIntf.h"
#include "XoDBFileMgrIntf.h"
#include "XoDBFileServices.h"
#include "XoTypes.h"
#include "XoTimer.h"
#include "qvBaseFrm.h"
#include "qvContnrs.h"
#include "qvMultiLang.h"
#include "qvNavBar.h"

#include <QPointer>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMainWindow;
class QMenu;
class TMainMenus;
class TLockedAppWindows;
class IMainMenusHost;
class QMenuBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class QWheelEvent;
class IWorkPageForm;
class QTimer;
class TIdleStepRunner;
class TMainCommands;
class TNavigatorFactory;
class TWorkPageFactory;
class TXoDBFileMgr;
class IqvTrayIcon;
class TqvAdControl;

class TMainForm : public TqvBaseForm,
                  public IXoTimerListener,
                  public IWorkPageShower,
                  public IInfoRecordNavigator,
                  public IXoDBFileMgrClient,
                  public IAppLanguageChangedListener,
                  public IWorkPageNavigatorListener,
                  public IInfoViewFilterInfo,
                  public IFindInfoFoldersConditionInfo,
                  public IAppStatusShower,
                  public IMainForm {
    Q_OBJECT
public:
    // AShowMainForm: the window is to be shown and opens the last data file
    // the first time it shows (false on the hidden start, where the program
    // calls OpenLastFile itself).
    explicit TMainForm(bool AShowMainForm = true, QWidget* AOwner = nullptr);
    ~TMainForm() override;

    // The window the program made; nullptr before it exists or after it went.
    static TMainForm* Instance();

    // ----- Public operations
    // The hidden start: opens the data file of the command line or the last
    // one with remembered passwords allowed; closes the window when nothing
    // could be opened. True when a file was opened.
    bool OpenLastFile();
    // The current page, or the null page when none is shown (never nullptr;
    // the null page comes from TWorkPageFormRegistry).
    IWorkPageForm* CurrWorkPage() const override;
    // True only while the window answers the end of the session.
    bool EndSession() const { return FEndSession; }
    TXoDBFileMgr* XoDBFileMgr() const override { return FXoDBFileMgr.get(); }
    // Makes APage the current page: its widget docked into the work area with
    // its full bounds; the page shown before is released. nullptr shows no
    // page. The last step of every page switch.
    void SetCurrWorkPage(IWorkPageForm* APage);
    // Shuts the window down once: saves its bounds and the user options, lets
    // go of the pages and the file manager and, with ACloseFile, closes the
    // data file (without questions when AEndSession).
    void ShutDown(bool AEndSession, bool ACloseFile);
    bool Finalized() const { return FFinalized; }
    bool StartupFinished() const { return FStartupFinished; }
    // Another instance of the program asked this one to come to the front:
    // a minimised window is restored, then raised and activated.
    void BringToFront();
    // Panel 0 of the status bar: "For help, press F1" while no record list is shown.
    void UpdateStatusText();
    void UpdateActionsForWorkPage();
    void UpdateSynchronizeAction();
    // Saves the current page, runs the synchronise dialog when the page agrees
    // to close, and after a completed synchronisation refreshes the page and
    // the reminders.
    void actFileSynchronizeExecute() override;

    // ----- Parts
    QFrame* pnlBackground() const { return FpnlBackground; }
    TqvNavBar* nbMain() const { return FnbMain; }
    QSplitter* spltrNavbar() const { return FspltrNavbar; }
    QWidget* pnlClient() const override { return FpnlClient; }
    QMenuBar* tbMainMenu() const { return FtbMainMenu; }
    QToolBar* tbToolbar() const override { return FtbToolbar; }
    QStatusBar* sbMain() const { return FsbMain; }
    QLabel* sbMainPanel0() const { return FStatusText; }
    QObject* alMain() const override { return FalMain; }
    QMenu* siFile() const override { return FsiFile; }
    QAction* actFileExit() const { return FactFileExit; }
    QMenu* siTools() const override { return FsiTools; }
    QMenu* siHelp() const override { return FsiHelp; }
    // After the record kinds' fields changed: every editor closes without
    // asking, every page is made anew and the database is told of the new
    // schema; the page shown before comes back.
    void RebuildWorkPages() override;
    // After records changed behind the pages (an import, a synchronisation):
    // the kept pages that are not in front and whose keys (TWorkPageFactory::
    // PageKey) AKeys lists, every kept one when AKeys is empty, refresh, so
    // that they show the records when they come to the front.
    void RefreshCachedWorkPages(const QStringList& AKeys = {}) override;
    // Opens the options dialog on the page of the current work page.
    QAction* actToolsOptions() const override { return FactToolsOptions; }
    // "Sync&hronize...": the synchronise dialog (from TExchangeFormRegistry),
    // enabled for an open file of one user that is not on the hosted server.
    QAction* actFileSynchronize() const override { return FactFileSynchronize; }
    // The recently used data files as they stand in the File menu.
    QList<QAction*> RecentFileActions() const override { return FRecentFileActions; }
    // The navigation pane's width.
    int NavBarWidth() const;

    // ----- IXoTimerListener
    void DateChanged() override;
    bool CanProcessDateChangedEventNow() override;

    // ----- IWorkPageShower (the pages come with the navigation pane; until
    // then a record list shows its kind's default group, made through
    // TWorkPageFormRegistry, and other pages show nothing)
    void ShowWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID) override;
    void GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID) override;

    // ----- IInfoRecordNavigator: forwarded to the record list shown; without
    // one the kind is the null key and every other answer false.
    int32_t GetInfoTypeID() override;
    bool CanViewFirstRecord(int32_t ARecordID) override;
    bool CanViewPriorRecord(int32_t ARecordID) override;
    bool CanViewNextRecord(int32_t ARecordID) override;
    bool CanViewLastRecord(int32_t ARecordID) override;
    int32_t ViewFirstRecord(int32_t ARecordID) override;
    int32_t ViewPriorRecord(int32_t ARecordID) override;
    int32_t ViewNextRecord(int32_t ARecordID) override;
    int32_t ViewLastRecord(int32_t ARecordID) override;
    void AddOnChangedListener(const TMethod& AListener) override;
    void RemoveOnChangedListener(const TMethod& AListener) override;

    // ----- IXoDBFileMgrClient
    TXoRecentFiles* GetRecentFilesItem() override { return FRecentFiles; }
    bool CanCloseDBFile() override;
    void BeforeCloseDBFile() override;
    void AfterOpenDBFile() override;
    QObject* GetDialogOwner() override { return this; }

    // ----- IAppLanguageChangedListener
    void AppLanguageChanged() override;

    // ----- Base-form overrides
    bool AllowHookEdits() override { return false; }
    QWidget* GetBarManager() override;
    QWidget* GetNavBar() override;
    void FontChanged() override;
    void DpiChanged(int AOldPPI, int ANewPPI) override;
    void BeginLocalize() override;
    void EndLocalize() override;

    // ----- The navigation pane and the work pages

    // The program's environment; nullptr puts the real one back.
    static void SetEnvironment(std::shared_ptr<IMainFormEnvironment> AEnvironment);
    static IMainFormEnvironment* Environment();
    // ----- IMainForm
    QWidget* MainFormWidget() override { return this; }
    IMainFormEnvironment* ProgramEnvironment() const override { return Environment(); }

    TqvNavBarGroup* NavBarGroup(const QString& AName) const;
    TNavigatorFactory* NavigatorFactory() const { return FNavigatorFactory.get(); }
    TWorkPageFactory* WorkPageFactory() const { return FWorkPageFactory.get(); }
    // The record kind of the page shown: a record list's kind, TEvent's id on
    // the calendar and Today pages, TContact's otherwise.
    int32_t CurrInfoTypeID() override;
    // Shows the page of a work-page table entry.
    void ShowWorkPageByKindInfo(const TWorkPageKindInfo& AInfo);
    // Makes the group active (visible for the visit when hidden, without
    // changing the layout) and shows the page of that kind and id in it.
    void ActivateNavBarGroup(TqvNavBarGroup* AGroup, TWorkPageKind AWorkPageKind, int32_t AInfoTypeID);
    // The active group's navigator's filter and search-group answers, or nullptr.
    IInfoViewFilterInfo* ActiveInfoViewFilterInfo() override;
    IFindInfoFoldersConditionInfo* ActiveFindInfoFoldersConditionInfo() override;
    // The navigation-pane layout: from and to the navigation-pane options.
    void LoadNavBarLayout(bool ASwitchEventsOff = true);
    void SaveNavBarLayout();
    // "Navigation Pane &Options...": the layout is saved, the dialog opens and
    // its answer is applied.
    void actNavBarOptionsExecute();
    // The Go menu, rebuilt at start and after a language switch.
    void BuildGotoMenu();
    void UpdateGotoMenuChecks();
    // The methods the work-page factory hands to record-list pages.
    TMethod InfoRecordChangedMethod() override;
    TMethod SelectionChangedMethod() override;

    // The window messages, as queued calls: 4000 minimise, 4001 show a page,
    // 4002 restore, 4007 Users, 4010 pre-create the editors, 4011 the news
    // centre, 4012 the ad centre.
    void PostMessage(int AMessage, int AWParam = 0, int ALParam = 0);
    // The messages posted so far (diagnostics and tests).
    const QList<int>& PostedMessages() const { return FPostedMessages; }
    // Whether the editors are being made ahead in idle time.
    bool EditInfoFormsCreatorRunning() const;
    // The program's editors made ahead: a step per call, from the editors'
    // layer; an empty provider removes it.
    using TEditInfoFormsCreationSteps = std::function<QList<std::function<void()>>()>;
    static void SetEditInfoFormsCreationSteps(TEditInfoFormsCreationSteps ASteps);
    // The reminder window, from the layer that makes it (nullptr while none).
    static void SetReminderWindowGetter(std::function<QWidget*()> AGetter);
    static const std::function<QWidget*()>& ReminderWindowGetter();

    // ----- IWorkPageNavigatorListener
    IWorkPageForm* ShowWorkPageOfClass(TWorkPageFormClass APageClass) override;
    void WorkPageShown() override;
    IWorkPageNavigator* GetActiveWorkPageNavigator() override;
    bool CheckCurrWorkPageData(QString& AErrMsg) override;
    void SaveCurrWorkPageData() override;
    void SetCurrWorkPageCaption(const QString& ACaption) override;

    // ----- IInfoViewFilterInfo and IFindInfoFoldersConditionInfo: the
    // active navigator's, empty without them
    QString GetFilterInfo() override;
    void SetFilterInfo(const QString& AText) override;
    QString GetFilterAsSQL() override;
    QString GetFoldersCondition() override;
    TIntegerDynArray GetInfoTypeIDs() override;

    // ----- Parts of the navigation pane and the menus
    QMenu* pmNavBar() const { return FpmNavBar; }
    QAction* actNavBarOptions() const { return FactNavBarOptions; }
    QAction* actNavBarShowMoreButtons() const { return FactNavBarShowMoreButtons; }
    QAction* actNavBarShowFewerButtons() const { return FactNavBarShowFewerButtons; }
    QMenu* siGoto() const override { return FsiGoto; }
    QMenu* pmFolder2() const { return FpmFolder2; }
    QMenu* pmInfoViewList2() const override { return FpmInfoViewList2; }
    QMenu* pmInfoViewDetails2() const override { return FpmInfoViewDetails2; }
    QAction* actViewRecentlyVisitedRecords() const { return FactViewRecentlyVisitedRecords; }
    QAction* actVisitSoftwareWebsite() const override { return FactVisitSoftwareWebsite; }
    QAction* actFileMinimize() const { return FactFileMinimize; }
    // The default text of the find page's box.
    const QString& DefaultSearchText() const override { return FDefaultSearchText; }

    // The system's close command (the window's close box): with
    // "General"/"MinimizeOnClose" the window is minimised instead; Exit closes
    // without it.
    void SystemCommandClose();

    // ----- Options
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds);

    // ----- The tray icon and minimising
    // The notification-area icon (shown when the desktop has a notification
    // area); its menu pmTrayIcon: the new-record items, a bar, Minimize,
    // Restore, a bar, Help and Exit.
    IqvTrayIcon* tiMain() const { return FtiMain.get(); }
    QMenu* pmTrayIcon() const { return FpmTrayIcon; }
    QAction* actViewMinimize() const { return FactViewMinimize; }
    QAction* actViewRestore() const { return FactViewRestore; }
    QList<QAction*> TrayNewInfoActions() const { return FTrayNewInfoActions; }
    // Minimising hides the window to the icon when "MinimizeToSystemTray" is
    // set and the desktop has a notification area; else it stays an ordinary
    // minimised window.
    void ApplyTrayIconOptions();
    bool HideOnMinimize() const { return FHideOnMinimize; }
    // The application counts as minimised (minimised or hidden to the icon).
    bool AppMinimized() const { return FAppMinimized; }
    // The application is locked: it was minimised while the login on
    // restoring was required, and the login has not been given since. No
    // window of it shows records meanwhile, and every way back (the taskbar,
    // the icon, a second start) asks the login first.
    bool Locked() const;
    void actViewMinimizeExecute();
    // Asks the re-login first when it is required; a failed login leaves the
    // application minimised and gives the foreground back.
    void actViewRestoreExecute();
    // Minimize and Restore follow whether the application is minimised.
    void UpdateMinimizeRestoreActions();
    // "MinimizeToSystemTray", "RequireLoginFromMinimum" and an open file with a password.
    bool LoginOnRestoreRequired() const;
    // The icon's clicks.
    void TrayIconButtonDown(bool ARightButton);
    // A new record of the kind from the tray menu; while the application is
    // locked the restore (and its login) runs first.
    void TrayNewInfo(int32_t AInfoTypeID);
    // ----- IAppStatusShower: balloons of the icon
    void ShowStatus(const QString& AMsg) override;
    void HideStatus() override;

    // ----- The ads area of the status bar
    // Panel 1 holds AdCtrl1 (the downloaded ads), panel 2 AdCtrl2 (the
    // product link).
    TqvAdControl* AdCtrl1() const { return FAdCtrl1; }
    TqvAdControl* AdCtrl2() const { return FAdCtrl2; }
    QWidget* sbMainPanel1() const { return FAdPanel1; }
    QWidget* sbMainPanel2() const { return FAdPanel2; }
    // Panel 0 keeps its 250 pixels (while an ad shows) instead of taking the free width.
    bool sbMainPanel0Fixed() const { return FStatusTextFixed; }
    void AddAds(const QStringList& AdTexts, const QStringList& AdURLs, const QVector<int32_t>& AdDisplaySecondsArray);
    // ----- The online services above the shell (MainFrmNews.cpp): the
    // exchange layer's user-interface registration fills them. CountStart
    // counts the program's start for the news and ad centres (before the ads
    // are read); Stop aborts and joins the services' threads at shut-down.
    struct TOnlineServices {
        std::function<void()> CountStart;
        std::function<bool()> NewsCenterStarted;
        std::function<void()> StartNewsCenter;
        std::function<void()> Stop;
    };
    static void SetOnlineServices(TOnlineServices AServices);
    static const TOnlineServices& OnlineServices();
    // ----- The commands (MainCommands): the actions of alMain, the File menu
    // and the toolbar, and the rules put on them
    TMainCommands* MainCommands() const { return FMainCommands; }
    // The Edit, View and Actions menus and the pop-up menus (MainFrmMenus).
    TMainMenus* MainMenus() const { return FMainMenus; }
    // The command of that name in alMain; nullptr when there is none.
    QAction* Action(const QString& AName) const;
    // A page is shown (not only the null page answering).
    bool HasCurrWorkPage() const override { return FCurrWorkPageWidget != nullptr; }

signals:
    // The first showing is over: the last data file is open and the window
    // shows its first page.
    void FirstPageShown();
    // ShutDown ran.
    void ShutDownDone();
    // BringToFront ran.
    void BroughtToFront();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    bool event(QEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    // Minimising and restoring are seen here (the window state).
    void changeEvent(QEvent* AEvent) override;

public slots:
    // A main window is not a dialog: Escape and reject do not close it.
    void reject() override {}

private:
    void BuildParts();
    void InitUserInterface();
    void Loaded();
    void FirstShow();
    void SkinChanged();
    void RebuildRecentFiles();
    void NotifyInfoRecordListeners();
    IInfoRecordNavigator* CurrInfoRecordNavigator() const;
    void FitPagesToClient();
    void actToolsOptionsExecute();

    QMainWindow* FParts = nullptr;
    QFrame* FpnlBackground = nullptr;
    TqvNavBar* FnbMain = nullptr;
    QSplitter* FspltrNavbar = nullptr;
    QWidget* FpnlClient = nullptr;
    QMenuBar* FtbMainMenu = nullptr;
    QToolBar* FtbToolbar = nullptr;
    QStatusBar* FsbMain = nullptr;
    QLabel* FStatusText = nullptr;
    QObject* FalMain = nullptr;
    QMenu* FsiFile = nullptr;
    QAction* FactFileExit = nullptr;
    QMenu* FsiTools = nullptr;
    QAction* FactToolsOptions = nullptr;
    QAction* FactFileSynchronize = nullptr;
    QAction* FRecentFilesEnd = nullptr;
    QList<QAction*> FRecentFileActions;
    TXoRecentFiles* FRecentFiles = nullptr;

    bool FStartupFinished = false;
    bool FFirstShow = false;
    bool FFinalized = false;
    bool FEndSession = false;
    // The current page and its widget, which tells whether the page still exists.
    IWorkPageForm* FCurrWorkPage = nullptr;
    QPointer<QWidget> FCurrWorkPageWidget;
    TWorkPageKind FCurrWorkPageKind = TWorkPageKind::wpkInfo;
    int32_t FCurrWorkPageInfoTypeID = NullID;
    std::unique_ptr<TXoDBFileMgr> FXoDBFileMgr;
    TMethodList FInfoRecordOnChangedListeners;

    // ----- The navigation pane and the work pages
    void BuildNavBar();
    bool NavBarChanging(TqvNavBarGroup* ANewGroup);
    void NavBarChanged();
    // As ShowWorkPageByKindInfo, with the kind to use when AInfo names none.
    void ShowWorkPageByKindInfo(const TWorkPageKindInfo& AInfo, int32_t ACurrInfoTypeID);
    bool LoginModuleOfInfoType(int32_t AInfoTypeID);
    void ReleaseCurrWorkPage();
    void RecreateFactories();
    void GotoActionTriggered(int AIndex);
    void HandleMessage(int AMessage, int AWParam, int ALParam);
    void StartEditInfoFormsCreator();
    void StopEditInfoFormsCreator();
    bool RouteWheel(QWidget* AReceiver, QWheelEvent* AEvent);
    void UpdateVisitSoftwareWebsiteCaption();
    void ApplyNavBarLayout();
    QString NavBarPanelCaption(TNavBarPanelKind APanel) const;

    std::unique_ptr<class TNavigationPaneOptions> FNavigationPaneOptions;
    std::unique_ptr<TNavigatorFactory> FNavigatorFactory;
    std::unique_ptr<TWorkPageFactory> FWorkPageFactory;
    IWorkPageForm* FLastWorkPage = nullptr;
    bool FLockWindowSuccess = false;
    bool FInProcessingNavBarChangeEvent = false;
    // The record kind of the page shown when the group change was asked for.
    int32_t FInfoTypeIDBeforeGroupChange = NullID;
    std::unique_ptr<class TqvUpdatesLock> FNavBarChangeLock;
    QString FLocateOrFilterText;
    QString FDefaultSearchText;
    QList<int> FPostedMessages;
    bool FNewsCenterPosted = false;
    bool FAdCenterPosted = false;
    std::unique_ptr<TIdleStepRunner> FEditInfoFormsCreatorThread;
    TWorkPageKindInfoDynArray FGotoInfos;
    QMenu* FpmNavBar = nullptr;
    QAction* FactNavBarOptions = nullptr;
    QAction* FactNavBarShowMoreButtons = nullptr;
    QAction* FactNavBarShowFewerButtons = nullptr;
    QMenu* FsiGoto = nullptr;
    QMenu* FpmFolder2 = nullptr;
    QMenu* FpmInfoViewList2 = nullptr;
    QMenu* FpmInfoViewDetails2 = nullptr;
    QAction* FactViewRecentlyVisitedRecords = nullptr;
    QAction* FactVisitSoftwareWebsite = nullptr;
    QAction* FactFileMinimize = nullptr;
    QMenu* FsiView = nullptr;
    QMenu* FsiHelp = nullptr;

    // ----- The tray icon and minimising, the ads area
    void BuildTrayIcon();
    void BuildTrayNewInfoItems();
    void AppMinimizedHandler();
    void AppRestoredHandler();
    void RestoreApp();
    // The login, asked after the window came back while locked (from the
    // taskbar): given, the application is unlocked; refused, it is minimised
    // again.
    void AskLoginForRestoredWindow();
    void Unlock();
    void BuildAdPanels();
    void CountOnlineServicesStart();
    void StopOnlineServices();
    void UpdateAdPanels();
    void UpdateProductLink();
    void SkinChangedAds();
    std::unique_ptr<IqvTrayIcon> FtiMain;
    std::shared_ptr<IXoShell> FXoShell;
    std::shared_ptr<IAppStatusShower> FStatusShower;
    QMenu* FpmTrayIcon = nullptr;
    QAction* FactViewMinimize = nullptr;
    QAction* FactViewRestore = nullptr;
    QAction* FTrayNewInfoEnd = nullptr;
    // The New submenu of the main menus, after the kinds' items in the tray menu.
    QPointer<QAction> FTrayNewSubmenu;
    QAction* FactTrayHelp = nullptr;
    QList<QAction*> FTrayNewInfoActions;
    bool FHideOnMinimize = false;
    bool FAppMinimized = false;
    TLockedAppWindows* FLockedWindows = nullptr;
    bool FRestoreLoginPending = false;
    TqvAdControl* FAdCtrl1 = nullptr;
    TqvAdControl* FAdCtrl2 = nullptr;
    QWidget* FAdPanel1 = nullptr;
    QWidget* FAdPanel2 = nullptr;
    bool FStatusTextFixed = false;
    TMainCommands* FMainCommands = nullptr;
    void BuildMenus();
    std::unique_ptr<class IMainMenusHost> FMainMenusHost;
    TMainMenus* FMainMenus = nullptr;
};
