// What the program does with an error raised where Qt's event loop called in:
// a command of the main window, of its tray icon's menu, of a page and of the
// navigation pane, a mouse handler of a page, and a timer, a queued call and
// a key handler that have no guard of their own (the application object is
// their last guard). A refusal
// (EAbort) stops with no message, any other error (the database's refusal
// too) shows its message once; nothing leaves the call and the windows stay.

#include "CalendarNavigatorFram.h"
#include "EditInfoForm.h"
#include "Exception.h"
#include "FixtureDataFile.h"
#include "MainFrm.h"
#include "NavBarPanels.h"
#include "Note.h"
#include "RecordsRegistration.h"
#include "StandInInfoViewFrm.h"
#include "TestSupport.h"
#include "TodayFrm.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormIntf.h"
#include "WorkPageFormRegistry.h"
#include "XoDBFileTestSupport.h"
#include "qvDialogAnswers.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs failing code from eight places where Qt calls into the program, each with three kinds of
// error, and checks that the error ends there. SetUp replaces the editor opener with one that
// fails and installs an answerer that records messages and can fail when a dialog opens. Run then
// builds the window the case needs and sets off its action, event, timer or queued call, which
// leads to Raise. Raise counts the call and throws the case's error. The test finally compares the
// count, the surviving window and the recorded messages.
enum class TFault { Refusal, Error, DatabaseRefusal };
enum class TEntry {
    MainWindowAction,
    TrayCommand,
    PageCommand,
    NavigatorCommand,
    PageMouseHandler,
    Timer,
    QueuedCall,
    KeyHandler
};

// One parameter set of the test. Name becomes the suffix of the test's name, so it must be unique
// and consist of letters and digits.
struct TEntryCase {
    const char* Name;
    TEntry Entry;
    TFault Fault;
};

const QString ErrorText = QStringLiteral("The record cannot be made now");
// Placed between single quotes in an SQL statement in SetUp, so it must not contain an apostrophe.
const QString RefusalText = QStringLiteral("The file refuses the change");

// Opening an editor runs the case's fault.
class TFaultyOpener : public IEditInfoFormOpener {
public:
    // The exception passes straight through to the code that asked for the editor. With no Fault
    // set, opening does nothing.
    void Open(const TEditInfoRequest&) override
    {
        if (Fault)
            Fault();
    }
    std::function<void()> Fault;
};

// The main window as the navigators see it: it makes their pages.
class TPageHost : public IWorkPageNavigatorListener {
public:
    // The pages are created without a parent, so the host deletes them. The list holds QPointers,
    // so a page that was already destroyed is null here and is skipped harmlessly.
    ~TPageHost() override { qDeleteAll(Pages); }
    IWorkPageForm* ShowWorkPageOfClass(TWorkPageFormClass APageClass) override
    {
        // Each call makes a new page and keeps the earlier ones until the host goes; Current
        // refers to the newest.
        Current = APageClass->CreateWorkPage(nullptr);
        Pages << Current->WorkPageWidget();
        return Current;
    }
    void WorkPageShown() override {}
    IWorkPageForm* CurrWorkPage() const override { return Current; }
    IWorkPageNavigator* GetActiveWorkPageNavigator() override { return nullptr; }
    // Reports the page's data as acceptable without looking at it.
    bool CheckCurrWorkPageData(QString&) override { return true; }
    void SaveCurrWorkPageData() override {}
    void SetCurrWorkPageCaption(const QString&) override {}

    QList<QPointer<QWidget>> Pages;
    IWorkPageForm* Current = nullptr;
};

// A window whose key handler runs the program's code with no guard.
class TKeyWindow : public QWidget {
public:
    // Must be set before a key event arrives, because calling an empty std::function throws an
    // error of its own.
    std::function<void()> OnKey;

protected:
    void keyPressEvent(QKeyEvent*) override { OnKey(); }
};

class EventLoopErrorsTest : public TXoDBFileTest, public ::testing::WithParamInterface<TEntryCase> {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        const QString path = FilePath(QStringLiteral("Fixture.cvqw"));
        MakeFixtureDataFile(path);
        DBFile().Open(path, QString());
        RegisterViewUIUnits();
        // Defines a named exception inside the data file, so that the DatabaseRefusal cases can
        // have the server itself raise an error with a known text.
        Exec({QStringLiteral("CREATE EXCEPTION E_TestRefusal '%1'").arg(RefusalText)});
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        // When FaultInDialogs is set the error is thrown from here, and so reaches the code that
        // opened the dialog. Otherwise the dialog is cancelled.
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            Dialogs << AForm.objectName();
            if (FaultInDialogs)
                Raise();
            AResult = mrCancel;
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        FOpener->Fault = [this] { Raise(); };
        // SetOpener hands back the opener it replaces, which is kept so that TearDown can restore
        // it.
        FOldOpener = TEditInfoForms::SetOpener(FOpener);
    }
    void TearDown() override
    {
        // The windows go first, while the opener, the answerer and the data file they may use are
        // still there. The navigator goes before the host because it was given a bare pointer to
        // the host as its listener.
        delete FMain.data();
        FNavigator.reset();
        FHost.reset();
        FKeyWindow.reset();
        // Carries out deletions that were put off to the event loop before the services below are
        // taken away.
        ProcessEventsAndDeletes();
        TEditInfoForms::SetOpener(FOldOpener);
        FScope.reset();
        // Closed here just when it is still open at this point.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }

    // The case's error, as the program's code meets it.
    void Raise()
    {
        // Counted before anything is thrown, so the test can tell "the code was never reached"
        // from "the error was swallowed".
        ++Raised;
        switch (GetParam().Fault) {
        case TFault::Refusal:
            // Leaves by throwing EAbort, so control does not run on into the next case although
            // there is no break.
            Abort();
        case TFault::Error:
            throw Exception(ErrorText);
        case TFault::DatabaseRefusal:
            // The server raises the exception created in SetUp, so the error takes the real path
            // through the database layer.
            Exec({QStringLiteral("EXECUTE BLOCK AS BEGIN EXCEPTION E_TestRefusal; END")});
            break;
        }
    }
    // A static function without arguments, so its address can serve as a timer slot, a queued call
    // and a key handler alike. The request ends in TFaultyOpener and from there in Raise.
    static void OpenNewNote() { TEditInfoForms::Open(TEditInfoRequest::ForNew(TNote::InfoClass(), NullID)); }

    TMainForm* Main()
    {
        // Kept in a QPointer, which turns null if the window is destroyed early; TearDown's delete
        // then does nothing.
        FMain = TqvBaseForm::Create<TMainForm>(false);
        return FMain;
    }
    TCalendarsNavigatorFrame* Navigator(TCreateNavigatorKind AKind)
    {
        TNavBarPanelInfo info;
        info.CreateNavigatorKind = AKind;
        FNavigator.reset(TWorkPageFormRegistry::CreateNavigator(info, nullptr));
        auto* navigator = dynamic_cast<TCalendarsNavigatorFrame*>(FNavigator.get());
        EXPECT_NE(navigator, nullptr);
        FHost = std::make_unique<TPageHost>();
        // The listener must be set before ActivateWorkPage, which asks it for the page.
        // FHost->Current is null until that has happened, and the lines after it use it.
        navigator->SetListener(FHost.get());
        // Navigator and page are given a size and shown, because the test later expects them to be
        // visible and the mouse case needs a laid out label.
        FNavigator->resize(220, 500);
        FNavigator->show();
        navigator->ActivateWorkPage();
        FHost->Current->WorkPageWidget()->resize(900, 500);
        FHost->Current->WorkPageWidget()->show();
        QApplication::processEvents();
        return navigator;
    }
    // Runs the case's entry point and the event loop after it; answers the
    // window that must stay.
    QWidget* Run(TEntry AEntry)
    {
        switch (AEntry) {
        case TEntry::MainWindowAction: {
            // the options dialog fails
            FaultInDialogs = true;
            // This entry does not go through the editor opener: the fault comes from the options
            // dialog, by way of FaultInDialogs.
            TMainForm* main = Main();
            main->actToolsOptions()->trigger();
            return main;
        }
        case TEntry::TrayCommand: {
            // the tray menu's new task: its editor fails to open
            TMainForm* main = Main();
            // The command is found by object name among the main window's children and triggered
            // directly, without opening the tray menu.
            main->findChild<QAction*>(QStringLiteral("tiNewInfo3"))->trigger();
            return main;
        }
        case TEntry::PageCommand: {
            Navigator(TCreateNavigatorKind::cnkCalendars);
            QWidget* page = FHost->Current->WorkPageWidget();
            // The page's own action is triggered, so the error starts in the page and not in the
            // navigator that created it.
            page->findChild<QAction*>(QStringLiteral("actNewTask"))->trigger();
            return page;
        }
        case TEntry::NavigatorCommand:
            // Uses an action with the same name as the page case, but takes it from the navigation
            // pane's calendar frame; the pane is the window that must stay.
            Navigator(TCreateNavigatorKind::cnkToday)
                ->CalendarNavigatorFrame()
                ->Action(QStringLiteral("actNewTask"))
                ->trigger();
            return FNavigator.get();
        case TEntry::PageMouseHandler: {
            Navigator(TCreateNavigatorKind::cnkToday);
            auto* page = dynamic_cast<TTodayForm*>(FHost->Current);
            QLabel* link = page->lblNewEvent();
            // A click is a press followed by a release. The release reports no button as held, as
            // in a real event, since the left button has just gone up.
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, QPointF(2, 2), QPointF(link->mapToGlobal(QPoint(2, 2))), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                // Delivered through the application object, like real input, and handled before
                // the call returns.
                QApplication::sendEvent(link, &event);
            }
            return page;
        }
        case TEntry::Timer: {
            TMainForm* main = Main();
            // Owned by the main window and fired once, so a repeat cannot raise the count above
            // one.
            auto* timer = new QTimer(main);
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, main, &OpenNewNote);
            timer->start(0);
            // The timeout needs a running event loop, so events are processed until Raise has been
            // reached. The 30 second limit turns a timer that never fires into a failed count
            // instead of an endless loop.
            const QDeadlineTimer deadline(30000);
            while (Raised == 0 && !deadline.hasExpired())
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            return main;
        }
        case TEntry::QueuedCall: {
            TMainForm* main = Main();
            // Queued, so nothing runs here; the call is made when the events are processed on the
            // next line.
            QMetaObject::invokeMethod(main, &OpenNewNote, Qt::QueuedConnection);
            ProcessEventsAndDeletes();
            return main;
        }
        case TEntry::KeyHandler: {
            FKeyWindow = std::make_unique<TKeyWindow>();
            FKeyWindow->OnKey = &OpenNewNote;
            FKeyWindow->show();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
            // sendEvent passes the key through the application object, which is the guard this
            // case tests. Calling the handler directly would go round it.
            QApplication::sendEvent(FKeyWindow.get(), &press);
            return FKeyWindow.get();
        }
        }
        // Each listed entry returns from its own case; this covers a value outside the
        // enumeration.
        return nullptr;
    }

    QStringList Messages;
    QStringList Dialogs;
    int Raised = 0;
    bool FaultInDialogs = false;

private:
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    std::shared_ptr<TFaultyOpener> FOpener = std::make_shared<TFaultyOpener>();
    std::shared_ptr<IEditInfoFormOpener> FOldOpener;
    QPointer<TMainForm> FMain;
    std::unique_ptr<QWidget> FNavigator;
    std::unique_ptr<TPageHost> FHost;
    std::unique_ptr<TKeyWindow> FKeyWindow;
};

TEST_P(EventLoopErrorsTest, TheErrorStopsAtTheEntryPointShowsItsMessageOnceAndTheWindowStays)
{
    const TEntryCase& c = GetParam();
    // Becomes null if the window is destroyed while events are processed, which is how a window
    // closed by the error would be noticed.
    QPointer<QWidget> window;
    // The event loop runs inside the guarded block as well, so an error that surfaces late still
    // fails the test.
    EXPECT_NO_THROW({
        window = Run(c.Entry);
        ProcessEventsAndDeletes();
    });
    // Exactly one: zero would mean the entry never reached the failing code, two that it was run
    // again after the error.
    EXPECT_EQ(Raised, 1) << "the entry point ran the failing code";
    ASSERT_FALSE(window.isNull()) << "the window stays";
    // The main window is never shown here, so visibility says nothing about it and its Finalized
    // state is checked instead.
    if (auto* main = dynamic_cast<TMainForm*>(window.data()))
        EXPECT_FALSE(main->Finalized()); // (not shown in these tests)
    else
        EXPECT_TRUE(window->isVisible());
    switch (c.Fault) {
    case TFault::Refusal:
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(" | ").toStdString();
        break;
    case TFault::Error:
        EXPECT_EQ(Messages, QStringList{ErrorText});
        break;
    case TFault::DatabaseRefusal:
        // The database layer may put more text around the server's message, so the text is
        // searched for and not compared whole. The size is asserted first because first() needs an
        // element.
        ASSERT_EQ(Messages.size(), 1) << Messages.join(" | ").toStdString();
        EXPECT_TRUE(Messages.first().contains(RefusalText)) << Messages.first().toStdString();
        break;
    }
}

// Every entry is paired with every fault, 8 × 3 = 24 cases. A new entry needs a row for each of
// the three faults and a case in Run.
const TEntryCase EntryCases[] = {
    {"MainWindowActionRefusal", TEntry::MainWindowAction, TFault::Refusal},
    {"MainWindowActionError", TEntry::MainWindowAction, TFault::Error},
    {"MainWindowActionDatabaseRefusal", TEntry::MainWindowAction, TFault::DatabaseRefusal},
    {"TrayCommandRefusal", TEntry::TrayCommand, TFault::Refusal},
    {"TrayCommandError", TEntry::TrayCommand, TFault::Error},
    {"TrayCommandDatabaseRefusal", TEntry::TrayCommand, TFault::DatabaseRefusal},
    {"PageCommandRefusal", TEntry::PageCommand, TFault::Refusal},
    {"PageCommandError", TEntry::PageCommand, TFault::Error},
    {"PageCommandDatabaseRefusal", TEntry::PageCommand, TFault::DatabaseRefusal},
    {"NavigatorCommandRefusal", TEntry::NavigatorCommand, TFault::Refusal},
    {"NavigatorCommandError", TEntry::NavigatorCommand, TFault::Error},
    {"NavigatorCommandDatabaseRefusal", TEntry::NavigatorCommand, TFault::DatabaseRefusal},
    {"PageMouseHandlerRefusal", TEntry::PageMouseHandler, TFault::Refusal},
    {"PageMouseHandlerError", TEntry::PageMouseHandler, TFault::Error},
    {"PageMouseHandlerDatabaseRefusal", TEntry::PageMouseHandler, TFault::DatabaseRefusal},
    {"TimerRefusal", TEntry::Timer, TFault::Refusal},
    {"TimerError", TEntry::Timer, TFault::Error},
    {"TimerDatabaseRefusal", TEntry::Timer, TFault::DatabaseRefusal},
    {"QueuedCallRefusal", TEntry::QueuedCall, TFault::Refusal},
    {"QueuedCallError", TEntry::QueuedCall, TFault::Error},
    {"QueuedCallDatabaseRefusal", TEntry::QueuedCall, TFault::DatabaseRefusal},
    {"KeyHandlerRefusal", TEntry::KeyHandler, TFault::Refusal},
    {"KeyHandlerError", TEntry::KeyHandler, TFault::Error},
    {"KeyHandlerDatabaseRefusal", TEntry::KeyHandler, TFault::DatabaseRefusal},
};

// Names each test after its row, for example "TimerError", where the default would be a bare
// index.
INSTANTIATE_TEST_SUITE_P(Entries, EventLoopErrorsTest, ::testing::ValuesIn(EntryCases),
                         [](const ::testing::TestParamInfo<TEntryCase>& AInfo) { return AInfo.param.Name; });

} // namespace
