// The main window's tray icon and minimising, and its ads area, on the
// offscreen platform with a fake notification-area icon, a recording editor
// opener, answered login dialogs and the user options in a private
// installation; data files with and without a password are real.

#include "AppInfo.h"
#include "DateTimeCore.h"
#include "EditInfoForm.h"
#include "InfoTypes.h"
#include "Local.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "MainMenus.h"
#include "Options.h"
#include "ProgramPicture.h"
#include "RecordsRegistration.h"
#include "TestSupport.h"
#include "ViewsUIRegistration.h"
#include "WorkPageBaseFrm.h"
#include "XoAdListener.h"
#include "XoDBFileMgrServices.h"
#include "XoDBFileTestSupport.h"
#include "XoMultiLang.h"
#include "XoUtils.h"
#include "qvAdCenter.h"
#include "qvAdControl.h"
#include "qvApplicationEvents.h"
#include "qvDialogAnswers.h"
#include "qvMultiLang.h"
#include "qvOfficeTheme.h"
#include "qvTrayIcon.h"
#include "qvTypes.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

// What the fake icon was asked.
struct TTrayLog {
    // Available and Messages are the answers a test chooses for the icon to give. The remaining
    // fields record what the main window did with it. Available is set before the window is made,
    // or between windows.
    bool Available = true;
    bool Messages = true;
    // This follows Show and Hide and is not reset when the icon goes, so a test that makes a
    // second window has to clear it by hand first.
    bool Shown = false;
    QString ToolTip;
    QStringList Menus;
    struct TBalloon {
        QString Title, Text;
        int Ms;
    };
    QList<TBalloon> Balloons;
    // A count of HideMessage calls, not a state: two hides in a row give 2.
    int Hidden = 0;
    QIcon Picture;
    // The fake icon now alive, or null. Tests send clicks to the main window by calling
    // OnButtonDown through it.
    IqvTrayIcon* Icon = nullptr;
};

// Keeps nothing itself but writes into the fixture's log, so the records can still be read after
// the main window has destroyed its icon. The log must outlive the icon, because the destructor
// writes to it too.
class TFakeTrayIcon : public IqvTrayIcon {
public:
    explicit TFakeTrayIcon(TTrayLog* ALog) : FLog(ALog) { FLog->Icon = this; }
    ~TFakeTrayIcon() override
    {
        // A newer icon may have entered itself in the log before this one is destroyed. Without
        // the comparison the older destructor would wipe the pointer to the newer icon.
        if (FLog->Icon == this)
            FLog->Icon = nullptr;
    }
    void Show() override { FLog->Shown = true; }
    void Hide() override { FLog->Shown = false; }
    bool Visible() const override { return FLog->Shown; }
    void SetIcon(const QIcon& AIcon) override { FLog->Picture = AIcon; }
    void SetToolTip(const QString& AText) override { FLog->ToolTip = AText; }
    QString ToolTip() const override { return FLog->ToolTip; }
    // The menu is noted by object name and not popped up, so nothing blocks and aboutToShow is not
    // emitted from here. A test that needs that signal emits it itself.
    void ShowContextMenu(QMenu* AMenu) override { FLog->Menus << AMenu->objectName(); }
    void ShowMessage(const QString& ATitle, const QString& AMessage, TqvBalloonHintIcon, int AMs) override
    {
        FLog->Balloons.append({ATitle, AMessage, AMs});
    }
    void HideMessage() override { ++FLog->Hidden; }
    bool TrayAvailable() const override { return FLog->Available; }
    bool SupportsMessages() const override { return FLog->Messages; }

private:
    TTrayLog* FLog;
};

// What the main window asks about files, users, login, reminders and online centres, answered from
// three settable fields and otherwise with fixed replies. LoginModule grants the login, both
// centres report that they are started, and the start methods do nothing.
class TFakeEnvironment : public IMainFormEnvironment {
public:
    // Not tied to a real data file: a test may set it with no file at all, and closing the file
    // does not take it back. OpenFile sets it together with a real file.
    bool Open = false;
    bool Network = false;
    int32_t Users = 1;
    bool FileOpen() override { return Open; }
    bool CloudFile() override { return false; }
    int32_t UserCount() override { return Users; }
    bool NetworkFile() override { return Network; }
    void GetStartupPage(TWorkPageKind& AKind, int32_t& AID) override
    {
        AKind = TWorkPageKind::wpkToday;
        AID = NullID;
    }
    bool LoginModule(TXoModuleKind, QWidget*) override { return true; }
    void SetRemindersActive(bool) override {}
    QWidget* VisibleReminderWindow() override { return nullptr; }
    QWidget* ShowTipOfTheDay(QWidget*) override { return nullptr; }
    bool NewsCenterStarted() override { return true; }
    void StartNewsCenter() override {}
    bool AdCenterStarted() override { return true; }
    void StartAdCenter() override {}
    void RunUsers(QWidget*) override {}
};

// The file manager's application with a data file named on the command line.
class TFakeApplication : public IXoDBFileMgrApplication {
public:
    void Terminate() override {}
    void UpdateAppTitle() override {}
    void ShowConnectToServerHelp() override {}
    void PostRunUserManager() override {}
    QString ToBeOpenedFilePathName() override { return File; }
    // Read anew at each question, so a test can register one application object and change the
    // path between its cases.
    QString File;
};

// Records the editors asked for instead of opening them.
class TRecordingOpener : public IEditInfoFormOpener {
public:
    // Requests that are not for a new record leave no trace, so an empty list says only that no
    // new record was asked for.
    void Open(const TEditInfoRequest& ARequest) override
    {
        if (ARequest.New)
            New << ARequest.InfoClass->InfoTypeID();
    }
    // The kinds' ids in the order asked. The list is not cleared between steps: after kind 2 and
    // then kind 1 it reads {2, 1}.
    QList<int32_t> New;
};

// A page whose pending input saves or fails.
class TEditingPage : public TWorkPageBaseForm {
public:
    using TWorkPageBaseForm::TWorkPageBaseForm;
    bool SaveSucceeds = true;
    int Saves = 0;
    bool Pending = true;
    // Every attempt is counted, but the pending input goes only when the save succeeds. A failed
    // save leaves Pending true, as a real page would keep what the user typed.
    bool SafeSaveData() override
    {
        ++Saves;
        if (SaveSucceeds)
            Pending = false;
        return SaveSucceeds;
    }
};

// Replaces the main window's surroundings with fakes on top of the real data files of the base
// fixture. A test first sets the options, FTray and FEnvironment, then calls MakeMain. For a
// further window in the same test the former one is deleted first, since FMain holds one at a
// time.
class MainFormTrayTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        // Kind 1 serves as the probe for whether the record kinds are registered in this process
        // already. Only if they were missing does this fixture register them, and then TearDown
        // takes them out again, so a registration made elsewhere is left alone.
        FRegisteredKinds = !TInfoTypeMgr::GetInfoClass(1);
        if (FRegisteredKinds)
            RegisterRecordUnits();
        RegisterViewUIUnits();
        // An empty maker removes an ad centre that an earlier test registered. Tests that need one
        // register it before they make the window.
        TqvAdCenter::RegisterSoleClass({});
        TMainForm::SetEnvironment(FEnvironment);
        // The factory points into this fixture through FTray, so TearDown has to clear it before
        // the fixture goes.
        TqvTrayIcon::SetFactory([this](QObject*) { return std::make_unique<TFakeTrayIcon>(&FTray); });
        FPreviousOpener = TEditInfoForms::SetOpener(FOpener);
        FAnswerer.OnMessageBox = [](const TqvMessageBoxRequest&, TModalResult& AResult) {
            AResult = mrCancel;
            return true;
        };
        // Stands in for a person at any modal form, not just the login. LoginAnswer is read when
        // the form comes up, so a test can change it between two dialogs.
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            Dialogs << AForm.objectName();
            AResult = LoginAnswer;
            return true;
        };
        TqvDialogAnswers::SetAnswerer(&FAnswerer);
    }
    void TearDown() override
    {
        // The window goes first, while the fakes it may still call are installed. If the window
        // has already freed itself the pointer is null and the delete does nothing.
        delete FMain.data();
        ProcessEventsAndDeletes();
        // Some tests end with their file open, and a failed ASSERT can leave one open too. It is
        // closed here so that the next test starts without a file.
        if (TXoDBFileBase* file = TXoDBFileBase::Sole(false); file && file->Active())
            file->Close({}, true, true);
        // The answerer and the icon factory point into this fixture and would dangle in the next
        // test if they stayed registered.
        TqvDialogAnswers::SetAnswerer(nullptr);
        TEditInfoForms::SetOpener(FPreviousOpener);
        TqvTrayIcon::SetFactory({});
        TMainForm::SetEnvironment(nullptr);
        if (FRegisteredKinds)
            UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }
    // Creates a window that does not open a file by itself and shows it in the normal state,
    // whatever state an earlier window stored. The events are run before it returns, so work
    // queued by the showing is done. The result is also held in FMain, which turns null if the
    // window frees itself.
    TMainForm* MakeMain()
    {
        FMain = TqvBaseForm::Create<TMainForm>(false);
        FMain->resize(900, 600);
        FMain->showNormal();
        ProcessEventsAndDeletes();
        return FMain;
    }
    // A data file is open (with that password, none when empty).
    void OpenFile(const QString& APassword)
    {
        // The counter gives each file of a test its own name, Tray1.cvqw, then Tray2.cvqw. The
        // environment is told separately, because the fake does not look at the data file.
        DBFile().New(FilePath(QStringLiteral("Tray%1.cvqw").arg(++FFiles)), APassword);
        FEnvironment->Open = true;
    }
    // Changes the options in memory. The tests let a window take them over with
    // ApplyTrayIconOptions before they minimise it.
    static void SetTrayOptions(bool ATray, bool ALogin)
    {
        TOptions::Sole()->SetMinimizeToSystemTray(ATray);
        TOptions::Sole()->SetRequireLoginFromMinimum(ALogin);
    }
    void Minimize()
    {
        // Goes through the program's own command rather than showMinimized, and then runs the
        // queued events, so what the command put off has happened when this returns.
        FMain->actViewMinimizeExecute();
        ProcessEventsAndDeletes();
    }
    static QString OptionsText()
    {
        // Reads the file on disk, not the options in memory, to prove that a value was really
        // saved. A file that cannot be opened gives an empty text, in which no setting is found.
        QFile file(TAppInfo::OptionsFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    bool FRegisteredKinds = false;
    int FFiles = 0;
    std::shared_ptr<TFakeEnvironment> FEnvironment = std::make_shared<TFakeEnvironment>();
    std::shared_ptr<TRecordingOpener> FOpener = std::make_shared<TRecordingOpener>();
    std::shared_ptr<IEditInfoFormOpener> FPreviousOpener;
    TTrayLog FTray;
    QPointer<TMainForm> FMain;
    TqvFunctionDialogAnswerer FAnswerer;
    QStringList Dialogs;
    // Refuses unless a test says otherwise, so a login that nobody expected does not let the
    // window come back.
    TModalResult LoginAnswer = mrCancel;
};

} // namespace

// Compares the whole tray menu as one list of object names, with "-" for a separator, so a
// missing, doubled or misplaced item shows up at once. The check is repeated after a language
// switch and followed by a start without a notification area.
TEST_F(MainFormTrayTest, TheIconShowsWithTheTitleAndTheMenuInItsOrder)
{
    TMainForm* main = MakeMain();
    EXPECT_TRUE(FTray.Shown);
    EXPECT_EQ(FTray.ToolTip, TAppInfo::ProductName());
    QStringList names;
    for (QAction* action : main->pmTrayIcon()->actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    // Seven kinds stand directly in the tray menu. The submenu after them, at index 7, is the one
    // checked below for its 11 entries.
    const QStringList order = {"tiNewInfo1", "tiNewInfo2", "tiNewInfo3", "tiNewInfo4", "tiNewInfo5", "tiNewInfo6",
                               "tiNewInfo7", "siActionNew", "-", "actViewMinimize", "actViewRestore", "-",
                               "actTrayHelp", "actFileExit"};
    EXPECT_EQ(names, order);
    EXPECT_EQ(main->TrayNewInfoActions().first()->text(), QStringLiteral("New Contact"));
    // the New submenu is the Actions menu's, with every kind
    QAction* newSubmenu = main->pmTrayIcon()->actions().at(7);
    ASSERT_NE(newSubmenu->menu(), nullptr);
    EXPECT_EQ(newSubmenu->menu(), main->MainMenus()->siActionNew());
    EXPECT_EQ(newSubmenu->menu()->actions().size(), 11);
    // a language switch makes the kinds' items anew, above the submenu
    main->AppLanguageChanged();
    // Runs the deferred deletes before the menu is read again, so that items replaced by the
    // switch cannot still be counted.
    ProcessEventsAndDeletes();
    names.clear();
    for (QAction* action : main->pmTrayIcon()->actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(names, order);
    EXPECT_EQ(main->actViewMinimize()->text(), QStringLiteral("&Minimize"));
    EXPECT_EQ(main->actViewRestore()->text(), QStringLiteral("&Restore"));
    // no notification area: no icon shown
    FMain->close();
    // Closing may leave the window waiting for its deferred delete. It is deleted here at once, so
    // that the next one is made with the old one gone.
    delete FMain.data();
    FTray.Available = false;
    FTray.Shown = false;
    MakeMain();
    EXPECT_FALSE(FTray.Shown);
}

// The title bar and the notification area show the program's own picture,
// at every size a desktop asks for, not a generic one.
TEST_F(MainFormTrayTest, TheTitleBarAndTheTrayShowTheProgramsOwnPicture)
{
    const QIcon program = ProgramIcon();
    ASSERT_FALSE(program.isNull());
    TMainForm* main = MakeMain();
    ASSERT_FALSE(main->windowIcon().isNull());
    ASSERT_FALSE(FTray.Picture.isNull());
    for (const int size : {16, 22, 32, 48, 64}) {
        SCOPED_TRACE(size);
        const QImage expected = program.pixmap(size, size).toImage();
        // QIcon::pixmap may answer a smaller picture than asked for. The size is checked so that
        // two equal but undersized pictures do not pass.
        EXPECT_EQ(expected.size(), QSize(size, size));
        // Icons have no useful equality of their own, so what they draw at this size is compared
        // pixel by pixel.
        EXPECT_EQ(main->windowIcon().pixmap(size, size).toImage(), expected);
        EXPECT_EQ(FTray.Picture.pixmap(size, size).toImage(), expected);
    }
}

TEST_F(MainFormTrayTest, OpeningTheTrayMenuSetsTheViewStatesAsTheViewMenuDoes)
{
    TMainForm* main = MakeMain();
    ASSERT_TRUE(main->MainMenus());
    QAction* reminders = main->MainMenus()->Action(QStringLiteral("actViewReminder"));
    QAction* toolbar = main->MainMenus()->Action(QStringLiteral("actViewToolbar"));
    ASSERT_TRUE(reminders && toolbar);
    const bool shown = TOptions::Sole()->ShowToolbar();
    // Both ticks are set wrong on purpose: no reminder window is visible in the fake environment,
    // and the toolbar's tick is the opposite of the option. Opening the menu has to correct both.
    reminders->setChecked(true);
    toolbar->setChecked(!shown);
    emit main->pmTrayIcon()->aboutToShow();
    EXPECT_FALSE(reminders->isChecked());
    EXPECT_EQ(toolbar->isChecked(), shown) << "as the options keep the toolbar";
}

TEST_F(MainFormTrayTest, TheIconsClicksFollowTheOpenFileAndTheWindowState)
{
    struct TCase {
        // The first three fields set up the click and the last two are the expected result. Take
        // {true, false, false, true, false}: file open, window normal, left button, so the window
        // ends minimised and no menu is shown.
        bool FileOpen;
        bool MinimizedBefore;
        bool Right;
        bool MinimizedAfter;
        bool MenuShown;
    } cases[] = {
        {false, true, false, false, false}, // before any file: left click restores
        {false, false, false, false, false}, // and never minimises
        {false, true, true, false, false},   // right click without a file: no menu, restored
        {true, false, false, true, false},   // with a file the left click toggles
        {true, true, false, false, false},
        {true, false, true, false, true},    // right click: the menu
        {true, true, true, true, true},
    };
    // One window goes through all the cases. Each case puts it into its own starting state, so the
    // order of the rows does not matter.
    TMainForm* main = MakeMain();
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "file " << c.FileOpen << " minimised " << c.MinimizedBefore << " right "
                                        << c.Right);
        FEnvironment->Open = c.FileOpen;
        if (c.MinimizedBefore)
            main->showMinimized();
        else
            main->showNormal();
        ProcessEventsAndDeletes();
        // The window was minimised directly, not by the program's command. If the program's own
        // idea of its state had not followed, the result of the click would mean nothing.
        ASSERT_EQ(main->AppMinimized(), c.MinimizedBefore);
        FTray.Menus.clear();
        FTray.Icon->OnButtonDown(c.Right ? TqvTrayButton::tbRight : TqvTrayButton::tbLeft);
        ProcessEventsAndDeletes();
        EXPECT_EQ(main->AppMinimized(), c.MinimizedAfter);
        EXPECT_EQ(main->isMinimized(), c.MinimizedAfter);
        EXPECT_EQ(FTray.Menus, c.MenuShown ? QStringList({"pmTrayIcon"}) : QStringList());
        if (c.MenuShown) {
            // A right click that shows the menu leaves the window state alone, so the enabled
            // command is the one that leads out of the starting state: Restore when minimised,
            // Minimize when not.
            EXPECT_EQ(main->actViewMinimize()->isEnabled(), !c.MinimizedBefore);
            EXPECT_EQ(main->actViewRestore()->isEnabled(), c.MinimizedBefore);
        }
    }
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(MainFormTrayTest, RestoringAsksTheLoginOnlyForALockedFileAndAFailedLoginStaysMinimised)
{
    // The login is asked only when all three hold: minimising to the tray, the login option, and a
    // file with a password. The first two rows differ only in the answer, and the last three each
    // lack one of the conditions.
    struct TCase {
        bool Tray, Login;
        const char* Password;
        TModalResult Answer;
        bool Asked;
        bool Restored;
    } cases[] = {
        {true, true, "secret", mrCancel, true, false},
        {true, true, "secret", mrOk, true, true},
        {true, true, "", mrCancel, false, true},        // a file without a password asks nothing
        {false, true, "secret", mrCancel, false, true}, // not to the tray: no login
        {true, false, "secret", mrCancel, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Tray << c.Login << " '" << c.Password << "' " << int(c.Answer));
        OpenFile(QString::fromLatin1(c.Password));
        SetTrayOptions(c.Tray, c.Login);
        TMainForm* main = MakeMain();
        main->ApplyTrayIconOptions();
        Minimize();
        ASSERT_TRUE(main->AppMinimized());
        // Drops what came up before, so that the list holds just the dialogs of this restore.
        Dialogs.clear();
        LoginAnswer = c.Answer;
        main->actViewRestoreExecute();
        ProcessEventsAndDeletes();
        EXPECT_EQ(Dialogs, c.Asked ? QStringList({"LoginForm"}) : QStringList());
        EXPECT_EQ(main->AppMinimized(), !c.Restored);
        // A window in the tray is hidden and one on the taskbar is merely minimised, so being back
        // on screen takes both conditions.
        EXPECT_EQ(main->isVisible() && !main->isMinimized(), c.Restored);
        // a second program start asks the same way in this instance
        if (!c.Restored) {
            Dialogs.clear();
            LoginAnswer = mrOk;
            main->BringToFront();
            ProcessEventsAndDeletes();
            EXPECT_EQ(Dialogs, QStringList({"LoginForm"}));
            EXPECT_FALSE(main->AppMinimized());
        }
        // The window goes before the file it shows is closed, the same order as in TearDown.
        delete FMain.data();
        ProcessEventsAndDeletes();
        DBFile().Close({}, true, true);
    }
}

TEST_F(MainFormTrayTest, ALoginDialogAlreadyAskingIsOnlyBroughtForward)
{
    OpenFile(QStringLiteral("secret"));
    SetTrayOptions(true, true);
    TMainForm* main = MakeMain();
    Minimize();
    std::unique_ptr<TLoginForm> login(TqvBaseForm::Create<TLoginForm>(nullptr, QString()));
    // Entered in the monitor by hand, so the program sees a login form as showing without the test
    // having to run a modal loop.
    TModalFormMonitor::Sole()->AddShowingModalForm(login.get());
    main->actViewRestoreExecute();
    // Taken out again before the form is destroyed at the end of the test, so the monitor is not
    // left with a form that is gone.
    TModalFormMonitor::Sole()->RemoveShowingModalForm(login.get());
    // No second login form came up, and since nobody answered the first one the window has to stay
    // minimised.
    EXPECT_TRUE(Dialogs.isEmpty());
    EXPECT_TRUE(main->AppMinimized());
}

TEST_F(MainFormTrayTest, MinimisingALockedApplicationTellsTheRecordEditorsAndLocksTheTrayMenu)
{
    OpenFile(QStringLiteral("secret"));
    SetTrayOptions(true, true);
    TMainForm* main = MakeMain();
    int told = 0;
    // The same method value is used to add and to remove the listener. It refers to a local
    // counter, so it must be removed before the test returns: the window lives on until TearDown.
    const TMethod listener = TMethod::Make<void(TObject*)>(this, &told, [&told](TObject*) { ++told; });
    main->AddOnChangedListener(listener);
    EXPECT_FALSE(TXoUtils::AppLocked());
    Minimize();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(TXoUtils::AppLocked());
    // a new-record item of the locked tray asks the login and opens nothing when it fails
    LoginAnswer = mrCancel;
    // The item at index 1 stands for kind 2, as the opener's list shows once the login is given.
    main->TrayNewInfoActions().at(1)->trigger();
    ProcessEventsAndDeletes();
    EXPECT_EQ(Dialogs, QStringList({"LoginForm"}));
    EXPECT_TRUE(FOpener->New.isEmpty());
    EXPECT_TRUE(main->AppMinimized());
    // The refused login changed nothing, so the listeners are not told. The second call comes with
    // the restore that follows a given login.
    EXPECT_EQ(told, 1);
    // a given login restores (the editors are told again) and opens the editor
    LoginAnswer = mrOk;
    main->TrayNewInfoActions().at(1)->trigger();
    ProcessEventsAndDeletes();
    EXPECT_EQ(FOpener->New, QList<int32_t>({2}));
    EXPECT_FALSE(main->AppMinimized());
    EXPECT_FALSE(TXoUtils::AppLocked());
    EXPECT_EQ(told, 2);
    // not locked: no login
    Dialogs.clear();
    main->TrayNewInfoActions().at(0)->trigger();
    EXPECT_TRUE(Dialogs.isEmpty());
    EXPECT_EQ(FOpener->New, QList<int32_t>({2, 1}));
    main->RemoveOnChangedListener(listener);
}

// A locked application shows none of its windows: the record windows on
// screen when it locks (an editor with a change not yet saved, a note on the
// desktop) are hidden with the main window's content, and so is one that
// shows itself meanwhile (a reminder coming due). Every way back asks the
// login first, with or without a notification area; a refused login leaves
// everything as it was, a given one shows every window again as it was.
TEST_F(MainFormTrayTest, ALockedApplicationShowsNoWindowAndEveryWayBackAsksTheLoginFirst)
{
    struct TWay {
        // The name is used in the failure trace. The function does what the user or the system
        // would do to get the window back.
        const char* Name;
        std::function<void(TMainForm*)> Back;
    };
    const QList<TWay> ways = {
        {"the taskbar (or anything that restores the window)", [](TMainForm* AMain) { AMain->showNormal(); }},
        {"the tray icon", [this](TMainForm*) { FTray.Icon->OnButtonDown(TqvTrayButton::tbLeft); }},
        {"a second start", [](TMainForm* AMain) { AMain->BringToFront(); }},
    };
    SetTrayOptions(true, true);
    for (bool available : {true, false}) {
        for (const TWay& way : ways) {
            SCOPED_TRACE(testing::Message()
                         << way.Name << (available ? ", with" : ", without") << " a notification area");
            OpenFile(QStringLiteral("secret"));
            FTray.Available = available;
            TMainForm* main = MakeMain();
            main->ApplyTrayIconOptions();
            auto editor = std::make_unique<QDialog>();
            // Makes the dialog an ordinary top-level window with no parent, so it does not vanish
            // merely because the main window is hidden.
            editor->setWindowFlags(Qt::Window);
            auto* field = new QLineEdit(editor.get());
            field->setText(QStringLiteral("Draft"));
            editor->show();
            auto note = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
            note->show();
            ProcessEventsAndDeletes();

            Minimize();
            EXPECT_TRUE(TXoUtils::AppLocked());
            EXPECT_FALSE(editor->isVisible());
            EXPECT_FALSE(note->isVisible());
            // isHidden tells whether the panel itself was hidden. isVisible would be false for any
            // child of a window that is off screen and would prove nothing about the lock.
            EXPECT_TRUE(main->pnlBackground()->isHidden());
            auto reminder = std::make_unique<QDialog>();
            // Shown while the application is locked. The events are run so that the program can
            // notice the new window and hide it.
            reminder->show();
            ProcessEventsAndDeletes();
            EXPECT_FALSE(reminder->isVisible());

            // The way back with the login answered so; the login is asked.
            auto back = [&](TModalResult AAnswer) {
                Dialogs.clear();
                LoginAnswer = AAnswer;
                way.Back(main);
                ProcessEventsAndDeletes();
                EXPECT_EQ(Dialogs, QStringList({"LoginForm"}));
            };
            // The refusal comes first, on purpose: it must leave the lock whole, so that the same
            // way back asks again and succeeds with the second answer.
            back(mrCancel);
            EXPECT_TRUE(main->AppMinimized());
            EXPECT_TRUE(TXoUtils::AppLocked());
            for (QWidget* window : QList<QWidget*>{editor.get(), note.get(), reminder.get()})
                EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(main->pnlBackground()->isHidden());

            back(mrOk);
            EXPECT_FALSE(main->AppMinimized());
            EXPECT_FALSE(TXoUtils::AppLocked());
            EXPECT_TRUE(main->isVisible() && !main->isMinimized());
            EXPECT_FALSE(main->pnlBackground()->isHidden());
            // The reminder is in the list too: it has not been on screen yet, but having asked to
            // be shown during the lock it must appear now.
            for (QWidget* window : QList<QWidget*>{editor.get(), note.get(), reminder.get()})
                EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(field->text(), QStringLiteral("Draft"));
            delete FMain.data();
            ProcessEventsAndDeletes();
            DBFile().Close({}, true, true);
        }
    }
}

TEST_F(MainFormTrayTest, TheFirstMinimiseToTheTrayShowsItsBalloonOnceAndStoresThat)
{
    // Three situations: a balloon is possible, the icon cannot show messages, and minimising does
    // not go to the tray. In the second the prompt counts as done although nothing was shown,
    // while in the third it stays for a later minimise to the tray.
    struct TCase {
        bool Messages;
        bool Tray;
        int Balloons;
        bool Cleared;
    } cases[] = {{true, true, 1, true}, {false, true, 0, true}, {true, false, 0, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "messages " << c.Messages << " tray " << c.Tray);
        TOptions::Sole()->SetMinToTrayIconPrompt(true);
        // Saves the prompt as still due, so that a MinToTrayIconPrompt=0 written by the case
        // before does not decide this case's check of the file.
        TOptions::Sole()->Save();
        FTray.Messages = c.Messages;
        FTray.Balloons.clear();
        SetTrayOptions(c.Tray, false);
        TMainForm* main = MakeMain();
        main->ApplyTrayIconOptions();
        Minimize();
        // Must stop here on a mismatch, because the first balloon is read next.
        ASSERT_EQ(FTray.Balloons.size(), c.Balloons);
        if (c.Balloons) {
            EXPECT_EQ(FTray.Balloons[0].Title, TAppInfo::ProductName() + QStringLiteral(" is still running"));
            EXPECT_EQ(FTray.Balloons[0].Text, QStringLiteral("Left-click the icon to show the main window,\r\nor "
                                                             "right-click it to show the popup menu."));
            EXPECT_EQ(FTray.Balloons[0].Ms, 10000);
        }
        EXPECT_EQ(TOptions::Sole()->MinToTrayIconPrompt(), !c.Cleared);
        // The cleared prompt must be on disk straight away, without waiting for the window to
        // close. The line above looks at the value in memory.
        EXPECT_EQ(OptionsText().contains(QStringLiteral("MinToTrayIconPrompt=0")), c.Cleared);
        // the next minimise shows none
        main->showNormal();
        ProcessEventsAndDeletes();
        Minimize();
        EXPECT_EQ(FTray.Balloons.size(), c.Balloons);
        delete FMain.data();
        ProcessEventsAndDeletes();
    }
}

TEST_F(MainFormTrayTest, StatusBalloonsShowTheProductNameForThirtySeconds)
{
    TMainForm* main = MakeMain();
    ASSERT_EQ(TXoDBFileServices::StatusShower() != nullptr, true);
    // Asked through the service registry, not the window, to show that the data layer reaches the
    // icon this way.
    TXoDBFileServices::StatusShower()->ShowStatus(QStringLiteral("Saving..."));
    ASSERT_EQ(FTray.Balloons.size(), 1);
    EXPECT_EQ(FTray.Balloons[0].Title, TAppInfo::ProductName());
    EXPECT_EQ(FTray.Balloons[0].Text, QStringLiteral("Saving..."));
    EXPECT_EQ(FTray.Balloons[0].Ms, 30000);
    main->HideStatus();
    EXPECT_EQ(FTray.Hidden, 1);
    // Without message support neither call reaches the icon: the balloon list and the hide count
    // both stay at 1.
    FTray.Messages = false;
    main->ShowStatus(QStringLiteral("none"));
    main->HideStatus();
    EXPECT_EQ(FTray.Balloons.size(), 1);
    EXPECT_EQ(FTray.Hidden, 1);
    delete FMain.data();
    // The window must withdraw itself from the services when it is destroyed, or a later status
    // message would reach a dead object.
    EXPECT_EQ(TXoDBFileServices::StatusShower(), nullptr);
    EXPECT_EQ(TXoDBFileServices::Shell(), nullptr);
}

TEST_F(MainFormTrayTest, MinimisingSavesThePendingInputAndAFailedSaveKeepsItAndStillMinimises)
{
    FEnvironment->Open = true;
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        TMainForm* main = MakeMain();
        auto* page = TqvBaseForm::Create<TEditingPage>(main->pnlClient());
        page->SaveSucceeds = succeeds;
        main->SetCurrWorkPage(page);
        Minimize();
        // Exactly one attempt, even when it fails: minimising neither retries nor asks, and the
        // input stays pending in the page.
        EXPECT_EQ(page->Saves, 1);
        EXPECT_EQ(page->Pending, !succeeds);
        EXPECT_TRUE(main->AppMinimized());
        EXPECT_TRUE(main->isMinimized());
        delete FMain.data();
        ProcessEventsAndDeletes();
    }
}

TEST_F(MainFormTrayTest, MinimisingToTheTrayHidesTheWindowOnlyWhereThereIsANotificationArea)
{
    struct TCase {
        bool Tray;
        bool Available;
        bool Hidden;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "tray " << c.Tray << " available " << c.Available);
        FTray.Available = c.Available;
        SetTrayOptions(c.Tray, false);
        TMainForm* main = MakeMain();
        main->ApplyTrayIconOptions();
        // The window keeps the user's wish apart from what the desktop offers. In the second row
        // it is true although there is no notification area, and the window then stays on the
        // taskbar.
        EXPECT_EQ(main->HideOnMinimize(), c.Tray);
        Minimize();
        EXPECT_TRUE(main->isMinimized());
        // Qt counts a window minimised on the taskbar as visible. Only one hidden in the tray
        // answers false.
        EXPECT_EQ(main->isVisible(), !c.Hidden);
        // the window always comes back
        main->actViewRestoreExecute();
        ProcessEventsAndDeletes();
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(main->isMinimized());
        delete FMain.data();
        ProcessEventsAndDeletes();
    }
}

TEST_F(MainFormTrayTest, RestoringBringsTheWindowBackInTheStateItHad)
{
    struct TCase {
        const char* Name;
        bool Tray;
        bool Maximized;
        // while the window was away the window manager dropped its maximised
        // state (a window manager may forget it for a withdrawn window)
        bool StateForgotten;
    } cases[] = {
        {"maximised, in the tray", true, true, false},
        {"maximised, on the taskbar", false, true, false},
        {"maximised, the state forgotten in the tray", true, true, true},
        {"normal, in the tray", true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetTrayOptions(c.Tray, false);
        TMainForm* main = MakeMain();
        main->ApplyTrayIconOptions();
        // (the window of an earlier case stored its state: it is set here)
        if (c.Maximized)
            main->showMaximized();
        else
            main->showNormal();
        ProcessEventsAndDeletes();
        ASSERT_EQ(main->isMaximized(), c.Maximized);
        Minimize();
        ASSERT_TRUE(main->AppMinimized());
        // Replaces the whole set of states, so the maximised flag is gone from the window. Restore
        // has to know from elsewhere that it was maximised.
        if (c.StateForgotten)
            main->setWindowState(Qt::WindowMinimized);
        main->actViewRestoreExecute();
        ProcessEventsAndDeletes();
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(main->isMinimized());
        EXPECT_FALSE(main->AppMinimized());
        EXPECT_EQ(main->isMaximized(), c.Maximized);
        // the icon's left click brings it back the same way
        Minimize();
        FTray.Icon->OnButtonDown(TqvTrayButton::tbLeft);
        ProcessEventsAndDeletes();
        EXPECT_FALSE(main->isMinimized());
        EXPECT_EQ(main->isMaximized(), c.Maximized);
        delete FMain.data();
        ProcessEventsAndDeletes();
    }
}

// A window manager that withdraws a window hidden in the tray may tell the
// program it is no longer minimised, in no state at all (it drops the
// window's states; whether the program hears of it first depends on timing).
// That is no restore: the window stays in the tray, and each Restore brings
// it back in the state it had, cycle after cycle.
TEST_F(MainFormTrayTest, AWindowManagerForgettingTheStateOfTheWindowInTheTrayRestoresNothing)
{
    for (const bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "maximised" : "normal");
        SetTrayOptions(true, false);
        OpenFile(QString());
        TMainForm* main = MakeMain();
        main->ApplyTrayIconOptions();
        if (maximized)
            main->showMaximized();
        else
            main->showNormal();
        ProcessEventsAndDeletes();
        // Repeated because a wrong state remembered in one cycle would show only in the restore of
        // the next.
        for (int cycle = 1; cycle <= 3; ++cycle) {
            SCOPED_TRACE(cycle);
            Minimize();
            ASSERT_TRUE(main->AppMinimized());
            ASSERT_FALSE(main->isVisible()) << "in the tray";
            // the window manager's word, as the platform passes it on
            main->windowHandle()->setWindowStates(Qt::WindowNoState);
            QElapsedTimer waited;
            waited.start();
            // Leaves as soon as the widget has lost its minimised flag, with ten seconds as the
            // limit. The assertion after it separates a message that did not arrive from a wrong
            // reaction to one that did.
            while (main->windowState().testFlag(Qt::WindowMinimized) && waited.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            ASSERT_FALSE(main->windowState().testFlag(Qt::WindowMinimized)) << "the platform's word arrived";
            ProcessEventsAndDeletes();
            EXPECT_FALSE(main->isVisible()) << "still in the tray";
            EXPECT_TRUE(main->AppMinimized());
            EXPECT_TRUE(main->actViewRestore()->isEnabled());
            main->actViewRestoreExecute();
            ProcessEventsAndDeletes();
            EXPECT_TRUE(main->isVisible());
            EXPECT_FALSE(main->AppMinimized());
            EXPECT_EQ(main->isMaximized(), maximized);
        }
        delete FMain.data();
        ProcessEventsAndDeletes();
    }
}

// A window manager may answer the tray's Minimize with a word on the way:
// the window in no state at all, then minimised (the program hears it or not,
// as timing goes). Restore brings the window back in the state it had, cycle
// after cycle, on the taskbar as in the tray.
TEST_F(MainFormTrayTest, RestoreBringsTheWindowBackInItsStateWhateverTheWindowManagerSaidOnTheWay)
{
    struct TCase {
        const char* Name;
        bool Tray;
        bool Maximized;
    } cases[] = {
        {"maximised, on the taskbar", false, true},
        {"maximised, in the tray", true, true},
        {"normal, on the taskbar", false, false},
    };
    // Plays one message of the window manager and waits until the widget agrees about being
    // minimised. If it agrees already, the loop ends at once. The ASSERT leaves only this lambda:
    // the failure is recorded, but the calling test goes on.
    const auto report = [](TMainForm* AMain, Qt::WindowStates AStates) {
        AMain->windowHandle()->setWindowStates(AStates);
        const bool minimized = AStates.testFlag(Qt::WindowMinimized);
        QElapsedTimer waited;
        waited.start();
        while (AMain->isMinimized() != minimized && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(AMain->isMinimized(), minimized) << "the platform's word arrived";
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetTrayOptions(c.Tray, false);
        OpenFile(QString());
        TMainForm* main = MakeMain();
        main->ApplyTrayIconOptions();
        if (c.Maximized)
            main->showMaximized();
        else
            main->showNormal();
        ProcessEventsAndDeletes();
        // The state the window had before it was minimised. It is added to the minimised flag
        // below, as a window manager reports both together for a maximised window.
        const Qt::WindowStates onScreen = c.Maximized ? Qt::WindowMaximized : Qt::WindowNoState;
        for (int cycle = 1; cycle <= 3; ++cycle) {
            SCOPED_TRACE(cycle);
            // (the word comes before the window goes to the tray)
            main->actViewMinimizeExecute();
            report(main, Qt::WindowNoState);
            report(main, Qt::WindowMinimized | onScreen);
            ProcessEventsAndDeletes();
            ASSERT_TRUE(main->AppMinimized());
            EXPECT_EQ(main->isVisible(), !c.Tray);
            main->actViewRestoreExecute();
            ProcessEventsAndDeletes();
            EXPECT_TRUE(main->isVisible());
            EXPECT_FALSE(main->isMinimized());
            EXPECT_FALSE(main->AppMinimized());
            EXPECT_EQ(main->isMaximized(), c.Maximized);
        }
        delete FMain.data();
        ProcessEventsAndDeletes();
    }
}

TEST_F(MainFormTrayTest, AHiddenStartOpensTheFileAndSitsMinimisedInTheTrayOrOnTheTaskbar)
{
    struct TCase {
        bool Available;
        bool Hidden;
    } cases[] = {{true, true}, {false, false}};
    SetTrayOptions(true, false);
    auto application = std::make_shared<TFakeApplication>();
    TXoDBFileMgrServices::SetApplication(application);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Available);
        FTray.Available = c.Available;
        application->File = MakeFile(QStringLiteral("Hidden%1.cvqw").arg(++FFiles));
        FEnvironment->Open = true;
        // Not made with MakeMain, which would show the window. Here opening the file is the first
        // thing that happens to it.
        FMain = TqvBaseForm::Create<TMainForm>(false);
        ASSERT_TRUE(FMain->OpenLastFile());
        ProcessEventsAndDeletes();
        EXPECT_TRUE(DBFile().Active());
        EXPECT_TRUE(FMain->AppMinimized());
        EXPECT_TRUE(FMain->HideOnMinimize());
        // Minimised in both cases. With a notification area the window is out of sight, without
        // one it must remain reachable on the taskbar.
        EXPECT_EQ(FMain->isVisible(), !c.Hidden);
        delete FMain.data();
        ProcessEventsAndDeletes();
        DBFile().Close({}, true, true);
    }
    TXoDBFileMgrServices::SetApplication(nullptr);
}

// ----- The ads area

TEST_F(MainFormTrayTest, TheAdsCheckIsDueWhenTheDateIsMissingOrReachedAndItsNextDateIsSavedAtOnce)
{
    const TDateTime today = QDateToDateTime(QDate(2026, 3, 10));
    // Noon of the fixed day, since a TDateTime counts days and its fraction is the time. A check
    // stored for today must be due even though the clock is past the start of the day.
    SetClock([today] { return today + 0.5; });
    struct TCase {
        const char* Stored; // empty: missing
        bool Check;
    } cases[] = {{"", true}, {"-1", true}, {"0", true}, {"1", false}, {"30", false}};
    TXoAdListener listener;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        // An empty text stores no date. Otherwise the number is an offset in days: "-1" stores 9
        // March and "0" 10 March, both due, while "1" stores 11 March, which is not yet.
        TOptions::Sole()->SetCheckForAdsNextDate(*c.Stored ? today + QByteArray(c.Stored).toInt() : NullDateTime);
        EXPECT_EQ(listener.CheckForAdsAtStartup(), c.Check);
    }
    listener.SetCheckForAdsNextDate(today + 7);
    // The file keeps the date as a whole number of days, hence the cast. It is read directly after
    // the setter, so the saving cannot have been put off.
    EXPECT_TRUE(OptionsText().contains(QStringLiteral("CheckForAdsNextDate=%1").arg(static_cast<int>(today) + 7)))
        << OptionsText().toStdString();
    SetClock({});
}

TEST_F(MainFormTrayTest, TheAdPanelShowsOnlyWithAnAdAndTheStatusTextThenKeepsItsWidth)
{
    TMainForm* main = MakeMain();
    main->resize(1000, 600);
    ProcessEventsAndDeletes();
    // no ad: panel 1 hidden, panel 0 takes the free width
    EXPECT_FALSE(main->AdCtrl1()->HasAdToShow());
    EXPECT_FALSE(main->sbMainPanel1()->isVisible());
    EXPECT_FALSE(main->sbMainPanel0Fixed());
    EXPECT_GT(main->sbMainPanel0()->width(), 400);
    EXPECT_TRUE(main->sbMainPanel2()->isVisible());
    EXPECT_EQ(main->sbMainPanel2()->width(), main->AdCtrl2()->GetBestSize(QApplication::font("QMenu")));
    EXPECT_EQ(main->AdCtrl2()->text(), QStringLiteral("Visit CorvellanPIM Home Page"));
    // the skin's status-bar text colour, red under the mouse (colours stay TColor values)
    for (TqvAdControl* control : {main->AdCtrl1(), main->AdCtrl2()}) {
        EXPECT_EQ(control->NormalColor(), TqvLookAndFeel::Painter().FooterTextColor);
        EXPECT_EQ(control->HoverColor(), 255);
    }
    // an ad: panel 1 shows it, panel 0 is fixed at 250
    main->AddAds({QStringLiteral("<i>Offer of the week</i>")}, {QStringLiteral("https://example.com/offer")}, {30});
    ProcessEventsAndDeletes();
    EXPECT_TRUE(main->sbMainPanel1()->isVisible());
    EXPECT_TRUE(main->sbMainPanel0Fixed());
    EXPECT_EQ(main->sbMainPanel0()->width(), 250);
    // drawn without its markup tags
    EXPECT_EQ(main->AdCtrl1()->text(), QStringLiteral("Offer of the week"));
    EXPECT_GT(main->sbMainPanel1()->width(), 100);
}

TEST_F(MainFormTrayTest, AdsComeThroughTheListenerAndAreDroppedOnceTheWindowIsGone)
{
    // Supplies one ad without any download. It is registered before the window is made, because
    // the window already has this ad when MakeMain returns.
    class TOneAdCenter : public TqvAdCenter {
    public:
        void GetInlineAds(QStringList& ATexts, QStringList& AURLs, QVector<int32_t>& ASeconds) override
        {
            ATexts = {QStringLiteral("Inline")};
            AURLs = {QStringLiteral("https://example.com/inline")};
            ASeconds = {20};
        }
    };
    TqvAdCenter::RegisterSoleClass([] { return new TOneAdCenter(); });
    RegisterXoAdListener();
    TMainForm* main = MakeMain();
    EXPECT_TRUE(main->sbMainPanel1()->isVisible());
    EXPECT_EQ(main->AdCtrl1()->text(), QStringLiteral("Inline"));
    TqvAdListener* listener = TqvAdCenter::Sole()->Listener();
    ASSERT_NE(listener, nullptr);
    listener->AddAds({QStringLiteral("Downloaded")}, {QStringLiteral("https://example.com/d")}, {20});
    // The listener does not touch the window during the call. The ad arrives when the events run,
    // which makes the count 2.
    EXPECT_EQ(main->AdCtrl1()->AdCount(), 1); // queued
    ProcessEventsAndDeletes();
    EXPECT_EQ(main->AdCtrl1()->AdCount(), 2);
    // Moves the display on directly, so the test does not wait for the first ad's seconds to pass.
    main->AdCtrl1()->Tick(2);
    EXPECT_EQ(main->AdCtrl1()->text(), QStringLiteral("Downloaded"));
    // ads queued for a window that then goes, and ads after it went, are dropped
    listener->AddAds({QStringLiteral("Late")}, {QString()}, {20});
    delete FMain.data();
    ProcessEventsAndDeletes();
    listener->AddAds({QStringLiteral("Later")}, {QString()}, {20});
    ProcessEventsAndDeletes();
    EXPECT_EQ(TMainForm::Instance(), nullptr);
    QString url;
    // Needs no window: the address comes from the program's own settings.
    listener->GetAdInfoURL(url);
    EXPECT_EQ(url, TLocal::Sole()->AdInfoURL());
}

TEST_F(MainFormTrayTest, AfterALanguageSwitchTheProductLinkFollowsAndItsPanelIsResized)
{
    TMainForm* main = MakeMain();
    const int before = main->sbMainPanel2()->width();
    // A minimal language file in UTF-8 with its byte order mark. The product name replaces %s, and
    // the ampersand does not appear in the link's text.
    WriteProgramFile(QStringLiteral("Language/Test.lng"),
                     "\xEF\xBB\xBF[General]\r\nLanguageName=Test\r\nLangID=07\r\n[Strings]\r\n"
                     "VisitSoftwareWebsiteFmt=&Besuchen Sie die Startseite von %s im Internet\r\n");
    TqvMultiLang::Sole()->Localize(QStringLiteral("Test.lng"), true);
    ProcessEventsAndDeletes();
    EXPECT_EQ(main->AdCtrl2()->text(), QStringLiteral("Besuchen Sie die Startseite von CorvellanPIM im Internet"));
    EXPECT_EQ(main->sbMainPanel2()->width(), main->AdCtrl2()->GetBestSize(QApplication::font("QMenu")));
    // The German text is longer, so a panel that kept its old width would fail here even if the
    // text had changed.
    EXPECT_GT(main->sbMainPanel2()->width(), before);
}

TEST_F(MainFormTrayTest, CustomFieldsInAFileOthersHaveOpenSaySoInTheProgramsLanguage)
{
    TMainForm* main = MakeMain();
    // A network file with two users stands for somebody else having the file open.
    FEnvironment->Network = true;
    FEnvironment->Users = 2;
    WriteProgramFile(QStringLiteral("Language/Test.lng"),
                     "\xEF\xBB\xBF[General]\r\nLanguageName=Test\r\nLangID=07\r\n[Strings]\r\n"
                     "CannotSetCustomFieldsBecauseAnotherUserConnected=Andere Benutzer haben die Datei offen.\r\n");
    TqvMultiLang::Sole()->Localize(QStringLiteral("Test.lng"), true);
    QStringList messages;
    FAnswerer.OnMessageBox = [&messages](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        messages << ARequest.Text;
        AResult = mrOk;
        return true;
    };
    auto* command = main->findChild<QAction*>(QStringLiteral("actToolsCustomFields"));
    ASSERT_NE(command, nullptr);
    // QAction::trigger does nothing on a disabled action, so the command is enabled by hand to
    // reach its own check.
    command->setEnabled(true);
    command->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Andere Benutzer haben die Datei offen.")});
    EXPECT_TRUE(Dialogs.isEmpty()) << "no field manager while others have the file open";
    // The handler above writes to a local list. It is replaced before the test returns, because
    // the window is deleted later, in TearDown, and might still ask something.
    FAnswerer.OnMessageBox = [](const TqvMessageBoxRequest&, TModalResult& AResult) {
        AResult = mrCancel;
        return true;
    };
}

TEST_F(MainFormTrayTest, TheOnlineServicesCountTheStartBeforeTheAdsAreReadAndStopWithTheWindow)
{
    // Static because the methods of a local class cannot use the function's ordinary variables. It
    // is cleared first, since a static keeps its content if the test runs again in the same
    // process.
    static QStringList calls;
    calls.clear();
    class TStoppingAdCenter : public TqvAdCenter {
    public:
        void GetInlineAds(QStringList& ATexts, QStringList& AURLs, QVector<int32_t>& ASeconds) override
        {
            calls << QStringLiteral("inline ads");
            TqvAdCenter::GetInlineAds(ATexts, AURLs, ASeconds);
        }
        void Stop() override { calls << QStringLiteral("ads stop"); }
    };
    TqvAdCenter::RegisterSoleClass([] { return new TStoppingAdCenter(); });
    TMainForm::TOnlineServices services;
    services.CountStart = [] { calls << QStringLiteral("count"); };
    services.Stop = [] { calls << QStringLiteral("news stop"); };
    // Installed before the window is made, because the start is counted during MakeMain. The hooks
    // are static to the form, so they are cleared again at the end.
    TMainForm::SetOnlineServices(services);
    TMainForm* main = MakeMain();
    EXPECT_EQ(calls, QStringList({QStringLiteral("count"), QStringLiteral("inline ads")}));
    calls.clear();
    main->ShutDown(false, false);
    EXPECT_EQ(calls, QStringList({QStringLiteral("news stop"), QStringLiteral("ads stop")}));
    // A second shutdown must stop nothing twice, so the list stays at two entries.
    main->ShutDown(false, false);
    EXPECT_EQ(calls.size(), 2); // once
    TMainForm::SetOnlineServices({});
    TqvAdCenter::RegisterSoleClass({});
}
