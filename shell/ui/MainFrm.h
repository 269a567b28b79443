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

#include "WorkPageIntf.h"
#include "XoDBFileMgrIntf.h"
#include "XoTimer.h"
#include "qvBaseFrm.h"
#include "qvContnrs.h"
#include "qvMultiLang.h"

#include <QPointer>

#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolBox;
class IWorkPageForm;
class TXoDBFileMgr;

class TMainForm : public TqvBaseForm,
                  public IXoTimerListener,
                  public IWorkPageShower,
                  public IInfoRecordNavigator,
                  public IXoDBFileMgrClient,
                  public IAppLanguageChangedListener {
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
    IWorkPageForm* CurrWorkPage() const;
    // True only while the window answers the end of the session.
    bool EndSession() const { return FEndSession; }
    TXoDBFileMgr* XoDBFileMgr() const { return FXoDBFileMgr.get(); }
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
    void actFileSynchronizeExecute();

    // ----- Parts
    QFrame* pnlBackground() const { return FpnlBackground; }
    QToolBox* nbMain() const { return FnbMain; }
    QSplitter* spltrNavbar() const { return FspltrNavbar; }
    QWidget* pnlClient() const { return FpnlClient; }
    QMenuBar* tbMainMenu() const { return FtbMainMenu; }
    QToolBar* tbToolbar() const { return FtbToolbar; }
    QStatusBar* sbMain() const { return FsbMain; }
    QLabel* sbMainPanel0() const { return FStatusText; }
    QObject* alMain() const { return FalMain; }
    QMenu* siFile() const { return FsiFile; }
    QAction* actFileExit() const { return FactFileExit; }
    QMenu* siTools() const { return FsiTools; }
    // Opens the options dialog on the page of the current work page.
    QAction* actToolsOptions() const { return FactToolsOptions; }
    // "Sync&hronize...": the synchronise dialog (from TExchangeFormRegistry),
    // enabled for an open file of one user that is not on the hosted server.
    QAction* actFileSynchronize() const { return FactFileSynchronize; }
    // The recently used data files as they stand in the File menu.
    QList<QAction*> RecentFileActions() const { return FRecentFileActions; }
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
    QToolBox* GetNavBar() override { return FnbMain; }
    void FontChanged() override;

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
    QToolBox* FnbMain = nullptr;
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
};
