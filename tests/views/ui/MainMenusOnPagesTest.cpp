// The main window's Edit and Actions menus over the real task and event pages,
// reached as the main window reaches them: the task page answers the task
// commands itself (state, % complete, Mark Complete), the event page offers
// its label and importance items but leaves the series commands to the
// calendar, and View Attachment lists the focused record's attachments, each
// of which opens its file.

#include "DateTimeCore.h"
#include "EditInfoForm.h"
#include "Event.h"
#include "EventViewFrm.h"
#include "InfoTypes.h"
#include "MainMenus.h"
#include "StandInInfoViewFrm.h"
#include "Task.h"
#include "TaskViewDataSet.h"
#include "TaskViewFrm.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormRegistry.h"
#include "qvDialogAnswers.h"
#include "qvShellUtils.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The main window as the menus see it: one record-list page shown.
class TPageHost : public IMainMenusHost {
public:
    // Not owned; the fixture's FPage owns the page. Null stands for a main window without a page.
    IWorkPageForm* Page = nullptr;
    IWorkPageForm* CurrPage() override { return Page; }
    TMainCommandPageKind CurrPageKind() override
    {
        return Page ? TMainCommandPageKind::mcpInfo : TMainCommandPageKind::mcpEmpty;
    }
    IInfoWorkPageForm* CurrInfoList() override { return TWorkPageFormRegistry::AsInfoWorkPage(Page); }
    IInfoNavigator* ActiveInfoNavigator() override { return nullptr; }
    int32_t CurrInfoTypeID() override
    {
        IInfoWorkPageForm* list = CurrInfoList();
        // Without a list page there is no kind, and NullID says so.
        return list ? list->InfoTypeID() : NullID;
    }
    TMainCommandConnection Connection() override
    {
        TMainCommandConnection connection;
        connection.FileOpen = true;
        return connection;
    }
    TGeneralFileOptions* GeneralFileOptions() override { return nullptr; }
    void SaveFileOptions() override {}
    void OptionsModified(TOptionsKinds) override {}
    QList<std::pair<int32_t, QString>> ActiveUsers() override { return {}; }
    void ApplyUserRights() override {}
    void ShowRecentlyVisitedRecords() override {}
    void RefreshEditors() override {}
    void RefreshActiveNavigator() override {}
};

// Takes the place of the edit form opener and writes down each request as text. A request to edit
// record 12 becomes "edit 12", or "edit 12 at a time" when it carries ExtData; requests for new
// records are not noted.
class TRecordingOpener : public IEditInfoFormOpener {
public:
    void Open(const TEditInfoRequest& ARequest) override
    {
        if (!ARequest.New)
            Calls << (ARequest.ExtData.isValid() ? QStringLiteral("edit %1 at a time") : QStringLiteral("edit %1"))
                         .arg(ARequest.InfoID);
    }
    QStringList Calls;
};

// Puts recording substitutes for dialogs, edit forms and the file launcher in place and fixes the
// clock before the menus are built. These are shared by the whole program, so TearDown has to put
// each of them back or later tests would inherit them.
class MainMenusOnPagesTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        // Both makers are saved before the units are registered, so TearDown can restore what was
        // there before.
        FEventLabels = TMainMenuServices::MenuManagerMaker(TMainMenuManagerKind::mmkEventLabel);
        FTaskLabels = TMainMenuServices::MenuManagerMaker(TMainMenuManagerKind::mmkTaskLabel);
        RegisterViewUIUnits();
        // Message boxes are answered with OK and modal forms with Cancel, and each leaves a line
        // in Dialogs, so no test waits for a user and a test can prove that nothing was asked.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Dialogs << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            Dialogs << AForm.windowTitle();
            AResult = mrCancel;
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        // SetOpener returns the opener it replaces, which is kept for TearDown.
        FPreviousOpener = TEditInfoForms::SetOpener(FOpener);
        // Keeps the arguments and reports success without starting a program.
        TShellUtils::SetLauncher([this](const QString&, const QStringList& AArguments, const QString&, int) {
            Opened << AArguments;
            return true;
        });
        // Date and time parts add up to 15:00 on 10 March 2026, so nothing depends on the day the
        // test runs.
        SetClock([] { return EncodeDate(2026, 3, 10) + EncodeTime(15, 0, 0, 0); });
        FOwner = std::make_unique<QWidget>();
        // The QObject passed first is a child of FOwner and goes with it. FMenus is a plain
        // pointer that the fixture does not delete.
        FMenus = new TMainMenus(new QObject(FOwner.get()), &FHost, FOwner.get());
        FMenus->FileOpened();
    }
    void TearDown() override
    {
        // The host lets go of the page first, then the menus' owner goes and the page last, so the
        // menus cannot reach a destroyed page.
        FHost.Page = nullptr;
        FOwner.reset();
        FPage.reset();
        SetClock({});
        TShellUtils::SetLauncher(nullptr);
        TEditInfoForms::SetOpener(FPreviousOpener);
        FScope.reset();
        TMainMenuServices::SetMenuManagerMaker(TMainMenuManagerKind::mmkEventLabel, FEventLabels);
        TMainMenuServices::SetMenuManagerMaker(TMainMenuManagerKind::mmkTaskLabel, FTaskLabels);
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
    }

    // The kind's page shown in the main window, the record focused.
    template <class TPage> TPage& Show(TInfoClass AInfoClass)
    {
        // Cleared before the old page is destroyed in the next line, so the host does not point at
        // a dead page in between.
        FHost.Page = nullptr;
        FPage.reset(dynamic_cast<TInfoViewBaseForm*>(CreateInfoWorkPage(AInfoClass->InfoTypeID(), NullID)));
        // EXPECT is used because fatal assertions need a function returning void, and this one
        // returns a reference.
        EXPECT_NE(FPage, nullptr);
        FPage->resize(900, 600);
        FPage->show();
        QApplication::processEvents();
        FHost.Page = FPage.get();
        auto* page = dynamic_cast<TPage*>(FPage.get());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    void Focus(int32_t AKey)
    {
        // A failed ASSERT leaves this helper but not the calling test, so the key is printed to
        // show which record was missing.
        ASSERT_TRUE(FPage->InfoViewDataSet()->LocateKey(AKey)) << AKey;
        // Lets the page take in the change of record before a menu asks about it.
        QApplication::processEvents();
    }
    QAction* A(const char* AName) const
    {
        // Looks the action up by name. An unknown name is reported as a failure and null is
        // returned.
        QAction* action = FMenus->Action(QLatin1String(AName));
        EXPECT_NE(action, nullptr) << AName;
        return action;
    }
    // "visible enabled" of the command as the menu shows it.
    QString State(const char* AName) const
    {
        QAction* action = A(AName);
        // "1 1" is visible and enabled, "1 0" visible but greyed out.
        return action ? QStringLiteral("%1 %2").arg(action->isVisible()).arg(action->isEnabled()) : QString();
    }
    // The menus bring their commands up to date on aboutToShow. Emitting it by hand does that
    // without a pop-up on the screen, and it has to be repeated after each change of record or
    // state.
    void OpenEditMenu() { emit FMenus->siEdit()->aboutToShow(); }
    void OpenActionsMenu() { emit FMenus->siAction()->aboutToShow(); }
    static QStringList Captions(QMenu* AMenu)
    {
        QStringList captions;
        for (QAction* item : AMenu->actions())
            if (!item->isSeparator())
                captions << item->text();
        return captions;
    }

    static int32_t TaskKind() { return TTask::InfoClass()->InfoTypeID(); }
    static int32_t EventKind() { return TEvent::InfoClass()->InfoTypeID(); }
    // Stores one record in the default group of its kind and returns its key. ASet runs before
    // Save, so its values go into the file in the same step. TRecord must be the class that
    // AInfoClass creates.
    template <class TRecord, class TSet> static int32_t Add(TInfoClass AInfoClass, const QString& AName, TSet ASet)
    {
        TDomainObjectPtr<> object = AInfoClass->DomainClass()->Create(NullID, false);
        auto* record = dynamic_cast<TRecord*>(object.get());
        record->EnsureEditMode();
        record->SetName(AName);
        record->Folders()->Clear();
        record->Folders()->Add(TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(AInfoClass->InfoTypeID())});
        ASet(*record);
        record->Save();
        return record->Key();
    }
    static int32_t NewTask(const QString& AName)
    {
        return Add<TTask>(TTask::InfoClass(), AName, [](TTask&) {});
    }
    static int32_t NewEvent(const QString& AName, bool ARecurring)
    {
        return Add<TEvent>(TEvent::InfoClass(), AName, [ARecurring](TEvent& AEvent) {
            // Both sorts of event run from 9:00 to 10:00 on 5 January 2026; the repeating one
            // starts its series that day and has no end date.
            AEvent.SetStartTime(EncodeDate(2026, 1, 5) + EncodeTime(9, 0, 0, 0));
            AEvent.SetEndTime(EncodeDate(2026, 1, 5) + EncodeTime(10, 0, 0, 0));
            if (!ARecurring)
                return;
            AEvent.SetRecurrenceStartDate(EncodeDate(2026, 1, 5));
            AEvent.SetRecurrenceFrequency(1);
            AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
            AEvent.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
            AEvent.SetWeeklyPattern(TDaysOfWeek{1});
        });
    }
    QVariant Stored(const char* ATable, const char* AColumn, int32_t AKey)
    {
        // Reads the column from the file itself, so a value held only by the page or an object
        // would not pass.
        return Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE C_ID = %3")
                          .arg(QLatin1String(AColumn), QLatin1String(ATable))
                          .arg(AKey));
    }

    TPageHost FHost;
    std::unique_ptr<QWidget> FOwner;
    TMainMenus* FMenus = nullptr;
    std::unique_ptr<TInfoViewBaseForm> FPage;
    std::shared_ptr<TRecordingOpener> FOpener = std::make_shared<TRecordingOpener>();
    std::shared_ptr<IEditInfoFormOpener> FPreviousOpener;
    TMainMenuServices::TMenuManagerMaker FEventLabels;
    TMainMenuServices::TMenuManagerMaker FTaskLabels;
    QStringList Dialogs;
    QList<QStringList> Opened;
    TqvFunctionDialogAnswerer FAnswerer;
    // Declared after FAnswerer, whose address it holds, so it is also destroyed before it.
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
};

} // namespace

TEST_F(MainMenusOnPagesTest, TheTaskPageAnswersTheEditMenusTaskCommands)
{
    const int32_t key = NewTask(QStringLiteral("Write the report"));
    TTaskViewForm& page = Show<TTaskViewForm>(TTask::InfoClass());
    Focus(key);
    OpenEditMenu();
    for (const char* name : {"actEditTaskMarkComplete", "actEditTaskState", "actEditTaskCompletionPercent",
                             "actEditTaskLabel"})
        EXPECT_EQ(State(name), QStringLiteral("1 1")) << name;
    // a local file: nobody to assign the task to; not an event list
    EXPECT_FALSE(A("actEditInfoModifier")->isVisible());
    EXPECT_FALSE(A("actEditEventLabel")->isVisible());

    // the state submenu ticks the focused task's state and sets another
    QMenu* state = A("actEditTaskState")->menu();
    ASSERT_NE(state, nullptr);
    // The tick is set when the submenu is about to show, hence the second emit after the state has
    // changed.
    emit state->aboutToShow();
    EXPECT_TRUE(A("actEditTaskNotStarted")->isChecked());
    A("actEditTaskInProgress")->trigger();
    EXPECT_EQ(page.GetState(), TTaskState::tsInProgress);
    emit state->aboutToShow();
    EXPECT_TRUE(A("actEditTaskInProgress")->isChecked());

    QMenu* percent = A("actEditTaskCompletionPercent")->menu();
    ASSERT_NE(percent, nullptr);
    // The command works without its submenu having been opened; the tick is checked after the emit
    // that follows.
    A("actEditTaskCompletionPercent50")->trigger();
    EXPECT_EQ(page.GetCompletionPercent(), 50);
    emit percent->aboutToShow();
    EXPECT_TRUE(A("actEditTaskCompletionPercent50")->isChecked());

    // Mark Complete stores the task; afterwards there is nothing left to complete
    A("actEditTaskMarkComplete")->trigger();
    EXPECT_EQ(Stored("T_Task", "C_State", key).toInt(), static_cast<int>(TTaskState::tsCompleted));
    EXPECT_EQ(Stored("T_Task", "C_CompletionPercent", key).toInt(), 100);
    // The menu has to be opened again before the command turns grey; it stays visible.
    OpenEditMenu();
    EXPECT_EQ(State("actEditTaskMarkComplete"), QStringLiteral("1 0"));
}

TEST_F(MainMenusOnPagesTest, TheEventPageOffersItsLabelsButLeavesTheSeriesCommandsToTheCalendar)
{
    // One repeating and one single event, because the page must treat both alike.
    const int32_t weekly = NewEvent(QStringLiteral("Weekly review"), true);
    const int32_t single = NewEvent(QStringLiteral("Dentist"), false);
    Show<TEventViewForm>(TEvent::InfoClass());
    struct TCase {
        const char* Name;
        int32_t Key;
    } cases[] = {{"a repeating event", weekly}, {"a one-time event", single}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Focus(c.Key);
        OpenEditMenu();
        // opening through Edit asks for the series or the occurrence
        EXPECT_EQ(State("actEditInfoEdit"), QStringLiteral("1 1"));
        EXPECT_FALSE(A("actEditEventEditSeries")->isVisible());
        EXPECT_FALSE(A("actEditEventEditThisOccurence")->isVisible());
        EXPECT_EQ(State("actEditEventLabel"), QStringLiteral("1 1"));
        EXPECT_EQ(State("actEditEventPriority"), QStringLiteral("1 1"));
        EXPECT_FALSE(A("actEditTaskState")->isVisible());
        // a hidden series command reached by other means opens nothing
        A("actEditEventEditSeries")->trigger();
        A("actEditEventEditThisOccurence")->trigger();
        EXPECT_TRUE(FOpener->Calls.isEmpty()) << FOpener->Calls.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(Dialogs.isEmpty());
    }

    // the label submenu gives the focused event the chosen label
    Focus(weekly);
    QMenu* labels = A("actEditEventLabel")->menu();
    ASSERT_NE(labels, nullptr);
    emit labels->aboutToShow();
    // Looks for the item by object name first and otherwise takes the item whose data is 2.
    QAction* second = labels->findChild<QAction*>(QStringLiteral("LabelItem2"));
    if (!second)
        for (QAction* item : labels->actions())
            if (item->data().toInt() == 2 && !item->isSeparator())
                second = item;
    ASSERT_NE(second, nullptr) << Captions(labels).join(QLatin1Char(',')).toStdString();
    second->trigger();
    EXPECT_EQ(Stored("T_Event", "C_LabelID", weekly).toInt(), 2);
    // The other event shows that the label went to the focused record alone.
    EXPECT_NE(Stored("T_Event", "C_LabelID", single).toInt(), 2);
}

TEST_F(MainMenusOnPagesTest, ViewAttachmentListsTheFocusedRecordsFilesAndOpensThem)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Neither file is created. The paths are enough, since the launcher only notes what it is
    // given.
    const QString agenda = QDir(folder.path()).filePath(QStringLiteral("agenda.pdf"));
    const QString minutes = QDir(folder.path()).filePath(QStringLiteral("minutes.txt"));
    const int32_t with = Add<TTask>(TTask::InfoClass(), QStringLiteral("With files"), [&](TTask& ATask) {
        // One path per line, each ended by CR LF. The closing line that starts with a question
        // mark is not a file and must not show up in the submenu.
        ATask.SetAttachments(agenda + QStringLiteral("\r\n") + minutes + QStringLiteral("\r\n?Keys=0,0\r\n"));
    });
    const int32_t without = NewTask(QStringLiteral("Without files"));
    Show<TTaskViewForm>(TTask::InfoClass());
    QMenu* submenu = FMenus->siActionInfoViewAttachment();
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(A("actActionInfoViewAttachment")->menu(), submenu);

    Focus(with);
    OpenActionsMenu();
    EXPECT_TRUE(A("actActionInfoViewAttachment")->isVisible());
    emit submenu->aboutToShow();
    // The submenu shows file names without their folder, in the stored order.
    ASSERT_EQ(Captions(submenu), QStringList({"agenda.pdf", "minutes.txt"}));
    for (int i = 0; i < 2; ++i)
        submenu->actions().at(i)->trigger();
    ASSERT_EQ(Opened.size(), 2);
    // The launcher gets the full path as its first argument, though the item shows just the name.
    EXPECT_EQ(Opened[0].value(0), agenda);
    EXPECT_EQ(Opened[1].value(0), minutes);

    // a record without attachments: the command is hidden and lists nothing
    Focus(without);
    OpenActionsMenu();
    EXPECT_FALSE(A("actActionInfoViewAttachment")->isVisible());
    // The submenu is filled anew on each showing, so the items of the record before must be gone.
    emit submenu->aboutToShow();
    EXPECT_TRUE(Captions(submenu).isEmpty());

    // the list's pop-up shows the same command and the same submenu
    Focus(with);
    emit FMenus->pmInfoViewList()->aboutToShow();
    EXPECT_TRUE(A("actActionInfoViewAttachment")->isVisible());
    EXPECT_TRUE(FMenus->pmInfoViewList()->actions().contains(A("actActionInfoViewAttachment")));
    emit submenu->aboutToShow();
    // Two items and not four: showing the submenu again replaces its items.
    EXPECT_EQ(Captions(submenu).size(), 2);

    // no page: nothing to list
    FHost.Page = nullptr;
    // Shown without a page, the submenu must drop the two items it still holds.
    emit submenu->aboutToShow();
    EXPECT_TRUE(Captions(submenu).isEmpty());
}
