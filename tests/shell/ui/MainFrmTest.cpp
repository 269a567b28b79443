// The main window's frame and lifecycle on the offscreen platform: its parts
// and the options they follow, the first showing, closing and the end of the
// session, the date change, the interfaces it installs and the pages it
// obtains from the record views (the pages here are the views' own).

#include "AppInfo.h"
#include "Exception.h"
#include "KeyboardWalk.h"
#include "ExchangeFormRegistry.h"
#include "MainFrm.h"
#include "MainCommands.h"
#include "MainMenus.h"
#include "Options.h"
#include "TestSupport.h"
#include "ViewsUIRegistration.h"
#include "WorkPageBaseFrm.h"
#include "WorkPageFormRegistry.h"
#include "WorkPageIntf.h"
#include "XoDBFileMgrServices.h"
#include "XoMultiLang.h"
#include "XoStartupUtils.h"
#include "XoTimer.h"
#include "qvDialogAnswers.h"
#include "qvTypes.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolBox>

#include <gtest/gtest.h>

namespace {

// A page that tells what reached it, and may refuse a date change or closing.
class TProbePage : public TWorkPageBaseForm, public IInfoRecordNavigator {
public:
    using TWorkPageBaseForm::TWorkPageBaseForm;
    bool AcceptDate = true;
    bool NeedRefresh = true;
    bool MayClose = true;
    QStringList Calls;
    // set while the main window asks to close (outlives the page)
    bool* SawEndSession = nullptr;

    bool NeedRefreshViewWhenDateChanges() override { return NeedRefresh; }
    bool CanProcessDateChangedEventNow() override { return AcceptDate; }
    void DoBeforeRefreshView() override { Calls << QStringLiteral("DoBeforeRefreshView"); }
    void RefreshView() override { Calls << QStringLiteral("RefreshView"); }
    bool CloseQuery() override
    {
        Calls << QStringLiteral("CloseQuery");
        if (SawEndSession)
            *SawEndSession = TMainForm::Instance() && TMainForm::Instance()->EndSession();
        return MayClose;
    }

    // a record list of notes on the records 10, 20, 30
    int32_t GetInfoTypeID() override { return 5; }
    bool CanViewFirstRecord(int32_t ARecordID) override { return ARecordID != 10; }
    bool CanViewPriorRecord(int32_t ARecordID) override { return ARecordID != 10; }
    bool CanViewNextRecord(int32_t ARecordID) override { return ARecordID != 30; }
    bool CanViewLastRecord(int32_t ARecordID) override { return ARecordID != 30; }
    int32_t ViewFirstRecord(int32_t) override { return 10; }
    int32_t ViewPriorRecord(int32_t ARecordID) override { return ARecordID - 10; }
    int32_t ViewNextRecord(int32_t ARecordID) override { return ARecordID + 10; }
    int32_t ViewLastRecord(int32_t) override { return 30; }
    void AddOnChangedListener(const TMethod&) override {}
    void RemoveOnChangedListener(const TMethod&) override {}
};

// The file manager's application with a data file named on the command line.
class TFakeApplication : public IXoDBFileMgrApplication {
public:
    void Terminate() override {}
    void UpdateAppTitle() override {}
    void ShowConnectToServerHelp() override {}
    void PostRunUserManager() override {}
    QString ToBeOpenedFilePathName() override { return File; }
    QString File;
};

// Counts a signal's emissions.
struct TCounter {
    int Count = 0;
    template <class TSignal> TCounter(TMainForm* AMain, TSignal ASignal)
    {
        QObject::connect(AMain, ASignal, [this] { ++Count; });
    }
};

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // the record views fill the shell's page registry, as at start-up
        RegisterViewUIUnits();
        QFile::remove(TAppInfo::OptionsFile());
        // nothing in these tests waits for a person
        FAnswerer.OnMessageBox = [](const TqvMessageBoxRequest&, TModalResult& AResult) {
            AResult = mrCancel;
            return true;
        };
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            FDialogs << AForm.objectName();
            AResult = mrCancel;
            return true;
        };
        TqvDialogAnswers::SetAnswerer(&FAnswerer);
    }
    void TearDown() override
    {
        delete FMain.data();
        ProcessEventsAndDeletes();
        TqvDialogAnswers::SetAnswerer(nullptr);
        QFile::remove(TAppInfo::OptionsFile());
    }
    // A main window that does not open a file when it shows.
    TMainForm* MakeMain(bool AShowMainForm = false)
    {
        FMain = TqvBaseForm::Create<TMainForm>(AShowMainForm);
        return FMain;
    }
    static void WriteOptions(const QByteArray& AText)
    {
        QDir().mkpath(QFileInfo(TAppInfo::OptionsFile()).path());
        QFile file(TAppInfo::OptionsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(AText);
    }

    QPointer<TMainForm> FMain;
    TqvFunctionDialogAnswerer FAnswerer;
    QStringList FDialogs;
};

} // namespace

TEST_F(MainFormTest, TheFrameHasItsPartsAndTakesTheDefaultsOfTheOptions)
{
    TMainForm* main = MakeMain();
    main->showNormal();
    main->resize(900, 600);
    ProcessEventsAndDeletes();
    for (const char* name : {"pnlBackground", "nbMain", "spltrNavbar", "pnlClient", "tbMainMenu", "tbToolbar", "sbMain",
                             "alMain", "actFileExit"})
        EXPECT_NE(main->findChild<QObject*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(main->windowTitle(), TAppInfo::ProductName());
    EXPECT_EQ(main->nbMain()->width(), 196);
    EXPECT_EQ(main->NavBarWidth(), 196);
    EXPECT_EQ(main->spltrNavbar()->handleWidth(), 4);
    EXPECT_TRUE(main->tbToolbar()->isVisible());
    EXPECT_TRUE(main->sbMain()->isVisible());
    EXPECT_EQ(main->sbMainPanel0()->text(), QStringLiteral("For help, press F1"));
    EXPECT_EQ(main->CurrWorkPage(), TNullWorkPageForm::Sole(true));
    // the pane keeps its width when the window grows
    main->resize(1100, 700);
    ProcessEventsAndDeletes();
    EXPECT_EQ(main->nbMain()->width(), 196);
    EXPECT_GE(main->pnlClient()->minimumWidth(), 50);
    // the File menu ends with Exit
    EXPECT_EQ(main->siFile()->actions().last(), main->actFileExit());
}

TEST_F(MainFormTest, TheFrameFollowsTheViewOptions)
{
    WriteOptions("[View]\nShowToolbar=0\nShowStatusBar=0\nNavBarWidth=250\n");
    TMainForm* main = MakeMain();
    main->showNormal();
    main->resize(900, 600);
    ProcessEventsAndDeletes();
    EXPECT_FALSE(main->tbToolbar()->isVisible());
    EXPECT_FALSE(main->sbMain()->isVisible());
    EXPECT_EQ(main->nbMain()->width(), 250);
}

TEST_F(MainFormTest, TheToolbarOffersTheInterfaceStylesOnlyOnTheFirstUse)
{
    for (const bool first : {true, false}) {
        WriteOptions(first ? "[General]\nFirstTimeToUse=1\n" : "[General]\nFirstTimeToUse=0\n");
        TMainForm* main = MakeMain();
        ASSERT_TRUE(main->MainMenus());
        QAction* styles = main->MainMenus()->siViewInterfaceStyle()->menuAction();
        EXPECT_EQ(main->tbToolbar()->actions().contains(styles), first) << first;
        delete FMain.data();
        ProcessEventsAndDeletes();
    }
}

TEST_F(MainFormTest, ClosingShutsDownOnceAndStoresTheWindowsSettings)
{
    TMainForm* main = MakeMain();
    TCounter shutDowns(main, &TMainForm::ShutDownDone);
    main->showNormal();
    main->resize(900, 600);
    ProcessEventsAndDeletes();
    main->spltrNavbar()->setSizes({222, 600});
    EXPECT_TRUE(TOptions::Sole()->FirstTimeToUse());
    EXPECT_TRUE(main->close());
    EXPECT_EQ(shutDowns.Count, 1);
    EXPECT_TRUE(main->Finalized());
    EXPECT_FALSE(TOptions::Sole()->FirstTimeToUse());
    EXPECT_EQ(TOptions::Sole()->NavBarWidth(), 222);
    ProcessEventsAndDeletes(); // the window frees itself after closing
    EXPECT_TRUE(FMain.isNull());
    EXPECT_EQ(GetWorkPageShower(), nullptr);
    EXPECT_EQ(GetInfoRecordNavigator(), nullptr);
}

// A start that never shows the window (a start in the tray ended from there)
// stores the navigation pane's width it was given, start after start.
TEST_F(MainFormTest, ThePanesWidthOfAWindowNeverShownIsStoredBackAsGiven)
{
    WriteOptions("[View]\nNavBarWidth=250\n");
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        TMainForm* main = MakeMain();
        EXPECT_EQ(main->NavBarWidth(), 250);
        EXPECT_TRUE(main->close());
        EXPECT_EQ(TOptions::Sole()->NavBarWidth(), 250);
        ProcessEventsAndDeletes();
        ASSERT_TRUE(FMain.isNull());
    }
}

TEST_F(MainFormTest, APageThatRefusesKeepsTheWindowOpenAndTheEndOfSessionIsTold)
{
    TMainForm* main = MakeMain();
    TCounter shutDowns(main, &TMainForm::ShutDownDone);
    main->show();
    auto* page = TqvBaseForm::Create<TProbePage>();
    main->SetCurrWorkPage(page);
    bool sawEndSession = true;
    page->SawEndSession = &sawEndSession;
    page->MayClose = false;
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(shutDowns.Count, 0);
    EXPECT_FALSE(sawEndSession);

    page->MayClose = true;
    EXPECT_TRUE(TqvBaseForm::QueryEndSession());
    EXPECT_TRUE(sawEndSession); // told while it answered
    EXPECT_EQ(shutDowns.Count, 1);
}

TEST_F(MainFormTest, EscapeDoesNotCloseTheMainWindow)
{
    TMainForm* main = MakeMain();
    main->show();
    main->activateWindow();
    QApplication::setActiveWindow(main);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(main, &escape);
    main->reject();
    ProcessEventsAndDeletes();
    ASSERT_FALSE(FMain.isNull());
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->Finalized());
}

TEST_F(MainFormTest, ADateChangeWaitsForThePageAndThenRefreshesIt)
{
    TMainForm* main = MakeMain();
    auto* page = TqvBaseForm::Create<TProbePage>();
    main->SetCurrWorkPage(page);
    const TDateTime today = EncodeDate(2024, 3, 2) + 0.5;
    SetClock([&today] { return today; });
    TXoTimer::Sole()->SetFileOpenedTime(today - 1);

    page->AcceptDate = false;
    TXoTimer::Sole()->DoTimer();
    EXPECT_TRUE(page->Calls.isEmpty());
    page->AcceptDate = true;
    TXoTimer::Sole()->DoTimer();
    EXPECT_EQ(page->Calls, (QStringList{QStringLiteral("DoBeforeRefreshView"), QStringLiteral("RefreshView")}));
    // a page that shows nothing of today is not refreshed
    page->Calls.clear();
    page->NeedRefresh = false;
    TXoTimer::Sole()->SetFileOpenedTime(today - 1);
    TXoTimer::Sole()->DoTimer();
    EXPECT_TRUE(page->Calls.isEmpty());
    TXoTimer::Sole()->SetFileOpenedTime(NullDateTime);
    SetClock(nullptr);
}

TEST_F(MainFormTest, RecordNavigationGoesToTheRecordListShown)
{
    TMainForm* main = MakeMain();
    EXPECT_EQ(GetInfoRecordNavigator(), main);
    EXPECT_EQ(GetWorkPageShower(), main);
    IInfoRecordNavigator* navigator = GetInfoRecordNavigator();
    // no record list: the null kind and every answer false
    EXPECT_EQ(navigator->GetInfoTypeID(), NullID);
    EXPECT_FALSE(navigator->CanViewNextRecord(20));
    EXPECT_EQ(navigator->ViewNextRecord(20), 20);

    int told = 0;
    const TMethod listener = TMethod::Make<void(TObject*)>(this, &told, [&told](TObject*) { ++told; });
    navigator->AddOnChangedListener(listener);
    auto* page = TqvBaseForm::Create<TProbePage>();
    main->SetCurrWorkPage(page);
    EXPECT_EQ(told, 1); // every page switch is told
    EXPECT_EQ(navigator->GetInfoTypeID(), 5);
    EXPECT_TRUE(navigator->CanViewNextRecord(20));
    EXPECT_FALSE(navigator->CanViewNextRecord(30));
    EXPECT_EQ(navigator->ViewNextRecord(20), 30);
    EXPECT_EQ(navigator->ViewFirstRecord(20), 10);
    navigator->RemoveOnChangedListener(listener);
    main->SetCurrWorkPage(nullptr);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(main->CurrWorkPage(), TNullWorkPageForm::Sole(true));
}

TEST_F(MainFormTest, ALastFileThatFailsToOpenClosesTheWindow)
{
    TTestDir dir;
    auto application = std::make_shared<TFakeApplication>();
    application->File = dir.WriteFile(QStringLiteral("Broken.cvqw"), QByteArray(4096, 'z'));
    TXoDBFileMgrServices::SetApplication(application);
    TMainForm* main = MakeMain(true);
    TCounter shown(main, &TMainForm::FirstPageShown);
    TCounter shutDowns(main, &TMainForm::ShutDownDone);
    main->show();
    ProcessEventsAndDeletes();
    EXPECT_EQ(shown.Count, 0);
    EXPECT_EQ(shutDowns.Count, 1);
    EXPECT_TRUE(FMain.isNull());
    TXoDBFileMgrServices::SetApplication(nullptr);
}

TEST_F(MainFormTest, ThePageShownIsTheOneSetUntilItGoesThenTheNullPageOfTheRegistry)
{
    TMainForm* main = MakeMain();
    IWorkPageForm* nullPage = TNullWorkPageForm::Sole(true);
    EXPECT_EQ(main->CurrWorkPage(), nullPage);
    QPointer<TProbePage> page = TqvBaseForm::Create<TProbePage>();
    main->SetCurrWorkPage(page);
    EXPECT_EQ(main->CurrWorkPage(), static_cast<IWorkPageForm*>(page.data()));
    EXPECT_EQ(page->parentWidget(), main->pnlClient());
    EXPECT_EQ(page->geometry(), main->pnlClient()->rect());
    // a page that went without the main window is not answered any longer
    delete page.data();
    EXPECT_EQ(main->CurrWorkPage(), nullPage);
    EXPECT_EQ(GetInfoRecordNavigator()->GetInfoTypeID(), NullID);

    // the page before is released when another one is shown
    page = TqvBaseForm::Create<TProbePage>();
    main->SetCurrWorkPage(page);
    main->SetCurrWorkPage(TqvBaseForm::Create<TProbePage>());
    ProcessEventsAndDeletes();
    EXPECT_TRUE(page.isNull());
}

TEST_F(MainFormTest, WithoutTheNullPageOfTheRecordViewsTheMainWindowSaysWhatIsMissing)
{
    TWorkPageFormRegistry::SetNullWorkPageProvider({});
    TMainForm* main = MakeMain();
    try {
        main->CurrWorkPage();
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No null work page is registered"));
    }
    // a provider that answers nothing is no provider
    TWorkPageFormRegistry::SetNullWorkPageProvider([] { return nullptr; });
    EXPECT_THROW(main->CurrWorkPage(), EInvalidOperation);
    // a page shown needs no null page
    auto* page = TqvBaseForm::Create<TProbePage>();
    main->SetCurrWorkPage(page);
    EXPECT_EQ(main->CurrWorkPage(), static_cast<IWorkPageForm*>(page));
}

TEST_F(MainFormTest, ToolsOptionsOpensTheOptionsDialog)
{
    TMainForm* main = MakeMain();
    ASSERT_NE(main->siTools(), nullptr);
    EXPECT_TRUE(main->siTools()->actions().contains(main->actToolsOptions()));
    EXPECT_EQ(main->actToolsOptions()->objectName(), QStringLiteral("actToolsOptions"));
    main->actToolsOptions()->trigger();
    EXPECT_EQ(FDialogs, QStringList{"OptionsForm"});
}

TEST_F(MainFormTest, SynchronizeNeedsAnOpenFileAndTheDialogOfTheExchangeLayer)
{
    int runs = 0;
    TExchangeFormRegistry::SetSynchronizeExecutor([&](TXoDBFileMgr*, QWidget*) {
        ++runs;
        return true;
    });
    TMainForm* main = MakeMain();
    ASSERT_TRUE(main->actFileSynchronize());
    EXPECT_EQ(main->actFileSynchronize()->text(), QStringLiteral("Sync&hronize..."));
    EXPECT_TRUE(main->siFile()->actions().contains(main->actFileSynchronize()));
    // no data file is open
    main->UpdateSynchronizeAction();
    EXPECT_FALSE(main->actFileSynchronize()->isEnabled());
    main->actFileSynchronizeExecute();
    EXPECT_EQ(runs, 0);

    // without the exchange layer's dialog the registry says what is missing
    TExchangeFormRegistry::SetSynchronizeExecutor({});
    EXPECT_FALSE(TExchangeFormRegistry::HasSynchronizeExecutor());
    try {
        TExchangeFormRegistry::ExecuteSynchronize(nullptr, main);
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No synchronise dialog is registered"));
    }
}

// The main window shown and active as the user works it: no two commands of
// a menu share a letter (Tools: Export and Empty Recycle Bin), no two
// controls of the window take the same letter, each label's letter leads to
// its box.
TEST_F(MainFormTest, NoTwoCommandsOfAMenuAndNoTwoControlsShareALetter)
{
    TMainForm* main = MakeMain();
    main->showNormal();
    main->resize(900, 600);
    ShowActive(main);
    // the commands as a local file shows them
    main->MainCommands()->FileOpened();
    for (const char* name : {"actToolsExport", "actToolsEmptyAllDeletedInfos"})
        ASSERT_TRUE(main->Action(QLatin1String(name))->isVisible()) << name;
    EXPECT_EQ(KeyboardWalk::WindowFaults(main), QStringList());
}
