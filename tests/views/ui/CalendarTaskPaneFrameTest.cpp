// The calendar's task pane on the fixture data file (offscreen, real widgets,
// a fixed clock): the view kinds and options through its menus, the grid and
// the tree over one model, the commands and their keys, the completed check
// box, the edit commands and what survives the pane's re-creation. A test
// window stands in for the calendar page: it gives the shown days and the
// new-task action.

#include "CalendarTaskPaneFram.h"
#include "CalendarViewIntf.h"
#include "DataSet.h"
#include "DateTimeCore.h"
#include "DomainClipboard.h"
#include "EditInfoForm.h"
#include "FileOptions.h"
#include "ServedFileScope.h"
#include "FixtureDataFile.h"
#include "GeneralFileOptions.h"
#include "GlobalSearchResultFrm.h"
#include "InfoTreeModel.h"
#include "InfoViewController.h"
#include "KeyboardWalk.h"
#include "MultiUserTestSupport.h"
#include "RecordsRegistration.h"
#include "StandInInfoViewFrm.h"
#include "Task.h"
#include "UserRights.h"
#include "UserRightsRecord.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "XoDBFileTestSupport.h"
#include "XoUtils.h"
#include "qvConnection.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvCustomDrawDelegate.h"
#include "qvCxGrid.h"
#include "qvCxGridExtender.h"
#include "qvDBTreeList.h"
#include "qvDialogAnswers.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Today is Tuesday 10 March 2026 at noon; the calendar shows 9 to 15 March.
const TDateTime Today = EncodeDate(2026, 3, 10);
// Both bounds are midnight values, so LastDay marks the start of 15 March, not its end. A task due
// that day at 10:00 has a due time greater than LastDay and still counts as due on the last shown
// day.
const TDateTime FirstDay = EncodeDate(2026, 3, 9);
const TDateTime LastDay = EncodeDate(2026, 3, 15);

// A TDateTime counts days, so an hour is a twenty-fourth of one: At(Today, 12) adds 0.5. The
// divisor must stay 24.0, as an integer division would give 0 for each hour below 24.
TDateTime At(TDateTime ADay, int AHour)
{
    return ADay + AHour / 24.0;
}

// Stands in for the calendar page's actions. The empty overrides are there because the interface
// asks for them; the new-task action counts its calls, so a test can tell one call from none or
// two.
class TFakeCalendarViewAction : public ICalendarViewAction {
public:
    void NewEvent() override {}
    void NewWholeDayEvent() override {}
    void NewRecurrenceEvent() override {}
    void NewTask() override { ++NewTasks; }
    void NewDiary() override {}
    int NewTasks = 0;
};

// Records the editors opened and keeps the last new record's preparation.
class TRecordingOpener : public IEditInfoFormOpener {
public:
    // Opens no editor. A request for an existing record leaves its ID in Edited. A request for a
    // new one leaves the folder ID and the preparation procedure, which a test then runs on a task
    // of its own to see what the editor would have been given.
    void Open(const TEditInfoRequest& ARequest) override
    {
        if (!ARequest.New) {
            Edited << ARequest.InfoID;
            return;
        }
        NewFolderIDs << ARequest.FolderID;
        Init = ARequest.InitNewInfoObjectProc;
    }
    QList<int32_t> Edited;
    QList<int32_t> NewFolderIDs;
    // Overwritten by each new-record request, so a test that triggers several commands clears it
    // in between to be sure which command set it.
    TInitNewInfoObjectProc Init;
};

// What the pane needs of a test: the window that stands in for the calendar
// page, tasks made to measure and what the pane lists.
class TPaneHost {
public:
    // The pane gets this object's address. It is declared before Window and so is destroyed after
    // it, which keeps the address valid for a pane that is still a child of the window.
    TFakeCalendarViewAction CalendarAction;
    std::unique_ptr<QWidget> Window;
    QLineEdit* Scheduler = nullptr;
    // A plain pointer to a child of Window. FreePane deletes it and sets it to null; it has to run
    // before Window is reset, or the pointer would be left to a deleted pane.
    TCalendarTaskPaneFrame* Pane = nullptr;
    // Key to name of the tasks made through Task(). The fixture file's own records are not in it,
    // which is how Listed() leaves them out.
    QHash<int32_t, QString> Names;

    // The window and the scheduler field are made on the first call and used again by later ones,
    // so a test can free the pane, reopen the file and build a new pane in the same page. Call
    // FreePane first on such a second call: the old pointer is simply overwritten here.
    TCalendarTaskPaneFrame& MakePane()
    {
        if (!Window) {
            Window = std::make_unique<QWidget>();
            Window->setObjectName(QStringLiteral("CalendarPage"));
            auto* layout = new QHBoxLayout(Window.get());
            // A second widget that can take the focus, needed to show what the pane's commands do
            // while the focus is outside the pane.
            Scheduler = new QLineEdit(Window.get());
            Scheduler->setObjectName(QStringLiteral("scheduler"));
            layout->addWidget(Scheduler);
        }
        Pane = new TCalendarTaskPaneFrame(
            Window.get(),
            [](TDateTime& AFirst, TDateTime& ALast) {
                AFirst = FirstDay;
                ALast = LastDay;
            },
            &CalendarAction);
        Window->layout()->addWidget(Pane);
        Window->resize(700, 400);
        Window->show();
        // Lets the show and layout events run, so that cell rectangles measured by a test are
        // those of a laid-out window.
        QApplication::processEvents();
        return *Pane;
    }
    // May be called more than once: deleting null does nothing, so TearDown can call it after a
    // test that has already freed its pane.
    void FreePane()
    {
        delete Pane;
        Pane = nullptr;
    }
    // A task by the record model, then its state, due and completion time
    // written as given (NullDateTime: empty).
    int32_t Task(const QString& AName, bool ACompleted = false, TDateTime AEnd = NullDateTime,
                 TDateTime ACompletion = NullDateTime, int32_t AParentID = NullID)
    {
        // The task is first saved through the record model, which gives it its key. The values a
        // test wants exactly as given are then written by SQL, past the model, so that a completed
        // task can have a completion time weeks back or none at all.
        TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
        task->EnsureEditMode();
        task->FieldByName(QStringLiteral("C_Subject")).SetAsString(AName);
        if (AParentID != NullID)
            task->SetParentID(AParentID);
        task->Save();
        Names.insert(task->Key(), AName);
        // With no state or time to write, the task stays as the model saved it and no SQL runs.
        // Subtasks added while a pane is open take this way, so the pane learns of them through
        // the model.
        if (!ACompleted && AEnd == NullDateTime && ACompletion == NullDateTime)
            return task->Key();
        TqvConnectionBase* conn = GetConn();
        // The flag and the state are set together: 2 goes with a completed task, 0 with an open
        // one. The two times are filled in by one arg call, so text put in for %2 is not searched
        // for further place markers.
        conn->ExecuteNonQueryInTrans(
            QStringLiteral("UPDATE T_Task SET C_EndTime = %2, C_CompletionTime = %3, C_State = %4, "
                           "C_CompletedFlag = %5 WHERE C_ID = %1")
                .arg(task->Key())
                .arg(conn->DateTimeToSQL(AEnd), conn->DateTimeToSQL(ACompletion))
                .arg(ACompleted ? 2 : 0)
                .arg(conn->BoolToSQL(ACompleted)));
        Names.insert(task->Key(), AName);
        return task->Key();
    }
    // The names of the tasks made here that the pane lists, sorted and joined.
    QString Listed() const
    {
        // Sorting makes the result independent of the pane's own order. The names are joined
        // without a separator, so single-letter names read as one word: tasks A, B and H listed in
        // whatever order give "ABH".
        QStringList names;
        TDataSet* rows = Pane->TaskViewDataSet()->DataSet();
        const int key = rows->FindField(QStringLiteral("C_ID"))->Index();
        for (int r = 0; r < rows->RecordCount(); ++r) {
            const int32_t id = rows->RecordValue(r, key).toInt();
            if (Names.contains(id))
                names << Names.value(id);
        }
        names.sort();
        return names.join(QString());
    }
    // Asks the record model by key instead of reading the pane's row, so a test can tell a change
    // that was saved from one that merely shows in the list.
    static TTaskState StoredState(int32_t AKey) { return TTask::Create(AKey, false)->State(); }
    QAction* Action(const char* AName) const { return Pane->Action(QLatin1String(AName)); }
    // The Qt widget behind the grid's main view, needed for cell rectangles, focus and events. The
    // cast gives null if that widget is not a table view.
    QTableView* Table() const
    {
        return qobject_cast<QTableView*>(Pane->grdList()->ViewWidget(Pane->grdListMainView()));
    }
    // Gives the record's position in the data set, or -1 when the task is not listed. AlsoSelect
    // and ClickCheckBox use it as a row of the grid's model, so the two must be in the same order.
    int RowOf(int32_t AKey) const
    {
        TDataSet* rows = Pane->TaskViewDataSet()->DataSet();
        const int key = rows->FindField(QStringLiteral("C_ID"))->Index();
        for (int r = 0; r < rows->RecordCount(); ++r)
            if (rows->RecordValue(r, key).toInt() == AKey)
                return r;
        return -1;
    }
    // Adds the task's row or node to the selection.
    void AlsoSelect(int32_t AKey)
    {
        // The tree view works on the sorted model, so the node found in the tree model has to be
        // mapped before it can be selected.
        if (Pane->GetGridViewType() == TGridViewType::gvtTree) {
            const QModelIndex node = Pane->tlList()->SortModel()->mapFromSource(Pane->TreeModel()->NodeOfKey(AKey));
            Pane->tlList()->selectionModel()->select(node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        } else {
            TqvGridDataModel* model = Pane->grdListMainView()->DataController();
            // Select without Clear keeps the rows already selected, and a plain select call does
            // not move the current row. The focused task therefore stays the one that SelectRecord
            // chose.
            Pane->grdListMainView()->SelectionModel()->select(model->index(RowOf(AKey), 0),
                                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // A plain left click on the task's completed check box in the grid.
    void ClickCheckBox(int32_t AKey)
    {
        // The column is looked up by its field because a stored layout may move it. The grid has
        // to be the visible view and the task has to be listed, otherwise there is no cell to
        // click.
        TqvGridDataModel* model = Pane->grdListMainView()->DataController();
        const int column =
            model->ColumnOfItem(Pane->grdListMainView()->GetItemByFieldName(QStringLiteral("C_CompletedFlag")));
        const QPoint point = Table()->visualRect(model->index(RowOf(AKey), column)).center();
        // visualRect gives viewport coordinates, so the events go to the viewport and not to the
        // table itself.
        QWidget* viewport = Table()->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, point, viewport->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        // At the release the left button is the one that changed, but no button is held any more,
        // hence NoButton as the state; the press has the left button in both places.
        QMouseEvent release(QEvent::MouseButtonRelease, point, viewport->mapToGlobal(point), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
        // Work that the click has queued runs here, before the test reads the stored state.
        QApplication::processEvents();
    }
    // Makes the window active so that the focus is the application's.
    bool Activate()
    {
        // Activation arrives as an event some time later, so the loop handles events in steps of
        // at most 50 ms until the window is active or 30 seconds have passed. False means the time
        // ran out, and the caller asserts on it.
        Window->activateWindow();
        QElapsedTimer deadline;
        deadline.start();
        while (QApplication::activeWindow() != Window.get() && deadline.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return QApplication::activeWindow() == Window.get();
    }
    // Waits like Activate, but gives no result when the time runs out, so a test that depends on
    // the focus checks focusWidget() afterwards.
    void Focus(QWidget* AWidget)
    {
        AWidget->setFocus(Qt::OtherFocusReason);
        QElapsedTimer deadline;
        deadline.start();
        while (QApplication::focusWidget() != AWidget && deadline.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

// Asked for on each call instead of being kept, so no test holds a pointer to the options across a
// close and reopen of the file.
TGeneralFileOptions* General()
{
    return TFileOptions::Sole()->GeneralFileOptionsObj();
}

// Sets the state a pane is to start from and is called before MakePane. For example
// (ctpvkAllTasks, false, false, gvtTable) gives a grid that lists completed tasks but leaves out
// those with no due date.
void SetPaneOptions(TCalendarTaskPaneViewKind AKind, bool AHide, bool ANoDue, TGridViewType AType)
{
    General()->SetCalendarTaskPaneViewKind(AKind);
    General()->SetHideCompletedTaskInCalendarTaskPane(AHide);
    General()->SetShowNoEndTimeTaskInCalendarTaskPane(ANoDue);
    General()->SetCalendarTaskGridViewType(AType);
    TFileOptions::Sole()->Save();
}

// Runs the pane on a local copy of the fixture file. Messages gathers both the message boxes and
// the notices of the user rights, so a test can ask for silence or for a report in one place.
class CalendarTaskPaneTest : public TXoDBFileTest, public TPaneHost {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        FPath = FilePath(QStringLiteral("Fixture.cvqw"));
        MakeFixtureDataFile(FPath);
        DBFile().Open(FPath, QString());
        RegisterViewUIUnits();
        // Overdue, today and the next 7 or 30 days are all reckoned from the current time, so the
        // clock is fixed before a pane is made.
        SetClock([] { return At(Today, 12); });
        // Each message box is recorded and answered with Yes, so no modal box stops the run.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrYes;
            return true;
        };
        // The answerer is in force as long as this scope object lives. FAnswerer is declared
        // before FScope and so outlives it.
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        FOldShower = TUserRights::SetInfoShower([this](const QString& AMessage) { Messages << AMessage; });
    }
    void TearDown() override
    {
        // Order matters: the pane goes before the window that owns it, and both go before the file
        // they show. The answerer stays in force until the file is closed, so a box raised by
        // closing is still answered, and the units are unregistered last.
        FreePane();
        Window.reset();
        TUserRights::SetInfoShower(FOldShower);
        // A test may end with the file closed, for instance when a reopen fails, so closing
        // depends on its state.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        FScope.reset();
        SetClock({});
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }
    // Drops what the open file holds in memory, so that what is read afterwards comes from the
    // file itself. The tests free the pane first.
    void Reopen()
    {
        DBFile().Close({}, false, false);
        DBFile().Open(FPath, QString());
    }

    QString FPath;
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    // The shower that was set before, put back by TearDown because the replacement captures this
    // test object.
    TUserRightsInfoShower FOldShower;
    QStringList Messages;
};

} // namespace

// The pane's list menu and its view menu: no two commands of a menu take
// the same letter.
TEST_F(CalendarTaskPaneTest, NoTwoCommandsOfAMenuTakeTheSameLetter)
{
    MakePane();
    ShowActive(Window.get());
    // The walk returns its findings as a list, so an empty list is the pass.
    EXPECT_EQ(KeyboardWalk::WindowFaults(Window.get()), QStringList());
}

TEST_F(CalendarTaskPaneTest, TheViewMenuFiltersTheListStoresTheKindAndTheOptions)
{
    Task("A", false, At(Today - 3, 10)); // overdue before the shown days
    Task("B", false, At(Today, 15));     // due later today
    Task("C", false, At(Today + 5, 10)); // due on the last shown day
    Task("F");                           // open, no due date
    // Due today, inside the shown days, but completed on 18 February, long before them. J is the
    // opposite case: due on 20 March, after them, and completed on 9 March, the first of them.
    Task("H", true, At(Today, 9), At(Today - 20, 10));
    Task("J", true, At(Today + 10, 9), At(Today - 1, 10)); // completed on the first shown day
    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, false, TGridViewType::gvtTable);
    TCalendarTaskPaneFrame& pane = MakePane();
    // F alone is missing, because it has no due date and the option that includes such tasks is
    // off.
    EXPECT_EQ(Listed(), QStringLiteral("ABCHJ"));

    Action("actViewNext7Days")->trigger();
    EXPECT_EQ(General()->CalendarTaskPaneViewKind(), TCalendarTaskPaneViewKind::ctpvkTaskOfNext7Days);
    EXPECT_FALSE(pane.DependsOnSelectedDays());
    // Seven days from 10 March end on 17 March, so J, due on the 20th, drops out. A stays although
    // it was due on the 7th, and H stays because completed tasks are not hidden yet.
    EXPECT_EQ(Listed(), QStringLiteral("ABCH"));
    Action("actHideCompletedTasks")->trigger();
    EXPECT_TRUE(General()->HideCompletedTaskInCalendarTaskPane());
    EXPECT_EQ(Listed(), QStringLiteral("ABC")) << "the task overdue before today too";

    // This kind asks for completed tasks while the option still hides them, so the two conditions
    // leave nothing.
    Action("actViewCompletedOnSelectedDays")->trigger();
    EXPECT_TRUE(pane.DependsOnSelectedDays());
    EXPECT_EQ(Listed(), QString()) << "completed tasks are hidden";
    Action("actHideCompletedTasks")->trigger();
    // J was completed on a shown day. H is listed too although it was completed on 18 February;
    // its due date is the one that falls within the shown days.
    EXPECT_EQ(Listed(), QStringLiteral("HJ"));

    Action("actViewAll")->trigger();
    // The option was off, so triggering its action switches it on, and F comes into the list.
    Action("actShowNoEndTimeTask")->trigger();
    EXPECT_TRUE(General()->ShowNoEndTimeTaskInCalendarTaskPane());
    EXPECT_EQ(Listed(), QStringLiteral("ABCFHJ"));
    // With all tasks, completed ones shown and missing due dates allowed, no condition remains, so
    // the filter text itself must be empty and not merely match every row.
    EXPECT_EQ(pane.TaskViewDataSet()->BaseFilter(), QString()) << "no filter at all";

    // the options are in the file's row, not only in memory
    FreePane();
    // Without the reopen the checks below could pass on values that were set in memory but not
    // saved.
    Reopen();
    EXPECT_EQ(General()->CalendarTaskPaneViewKind(), TCalendarTaskPaneViewKind::ctpvkAllTasks);
    EXPECT_TRUE(General()->ShowNoEndTimeTaskInCalendarTaskPane());
    EXPECT_FALSE(General()->HideCompletedTaskInCalendarTaskPane());
}

TEST_F(CalendarTaskPaneTest, TheViewMenuChecksTheStoredKindAndHidesTheNoDueOptionForTheNoDueKind)
{
    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkOverdueTasks, false, true, TGridViewType::gvtTable);
    TCalendarTaskPaneFrame& pane = MakePane();
    // The menu is not popped up here, so the test brings its check marks and visibility up to date
    // itself.
    pane.UpdateViewMenu();
    // Gathers every checked action of the menu instead of asking for one, so a second kind left
    // checked would show up as well.
    QStringList checked;
    for (QAction* action : pane.siView()->actions())
        if (action->isChecked())
            checked << action->objectName();
    EXPECT_EQ(checked, QStringList({QStringLiteral("actViewOverdue"), QStringLiteral("actShowNoEndTimeTask")}));
    EXPECT_TRUE(Action("actShowNoEndTimeTask")->isVisible());
    QStringList order;
    for (QAction* action : pane.siView()->actions())
        order << (action->isSeparator() ? QStringLiteral("|") : action->text());
    // The ampersand marks the access letter. The nine letters are A, T, D, 7, 3, O, C, N and I,
    // all different; a new command needs one that is still free.
    EXPECT_EQ(order,
              QStringList({"&All Tasks", "&Today's Tasks", "Active Tasks for &Dates Displayed in the Calendar View",
                           "Tasks for Next &7 Days", "Tasks for Next &30 Days", "&Overdue Tasks",
                           "Tasks &Completed on Dates Displayed in the Calendar View", "Tasks With &No Due Date", "|",
                           "&Include Tasks With No Due Date"}));

    Action("actViewNoDueDate")->trigger();
    pane.UpdateViewMenu();
    EXPECT_TRUE(Action("actViewNoDueDate")->isChecked());
    EXPECT_FALSE(Action("actViewOverdue")->isChecked());
    // A kind that lists just the tasks with no due date leaves nothing for the option to include,
    // so its command is hidden, not unchecked.
    EXPECT_FALSE(Action("actShowNoEndTimeTask")->isVisible());
}

TEST_F(CalendarTaskPaneTest, MarkCompleteIsOffForOneCompletedTaskOnForTwoAndCompletesTheSelection)
{
    const int32_t open1 = Task("open 1");
    const int32_t open2 = Task("open 2");
    const int32_t done1 = Task("done 1", true, NullDateTime, At(Today, 8));
    const int32_t done2 = Task("done 2", true, NullDateTime, At(Today, 9));
    // None of the four tasks has a due date, so the option has to be on or the list would hold
    // none of them.
    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, true, TGridViewType::gvtTable);
    TCalendarTaskPaneFrame& pane = MakePane();

    ASSERT_TRUE(pane.SelectRecord(done1));
    pane.UpdateListMenu();
    EXPECT_FALSE(Action("actMarkComplete")->isEnabled());
    AlsoSelect(done2);
    pane.UpdateListMenu();
    EXPECT_TRUE(Action("actMarkComplete")->isEnabled()) << "two tasks, even both completed";
    // Selecting one record replaces the selection of the two completed tasks. The count of two
    // further down depends on that.
    ASSERT_TRUE(pane.SelectRecord(open1));
    pane.UpdateListMenu();
    EXPECT_TRUE(Action("actMarkComplete")->isEnabled());

    AlsoSelect(open2);
    Action("actMarkComplete")->trigger();
    EXPECT_EQ(StoredState(open1), TTaskState::tsCompleted);
    EXPECT_EQ(StoredState(open2), TTaskState::tsCompleted);
    // Completing changes rows that are on display, so both the selection and the focused task have
    // to be restored afterwards. The focus is on open1 because AlsoSelect adds open2 without
    // moving it.
    EXPECT_EQ(pane.GetSelectedRecordIDs().size(), 2) << "the selection comes back";
    EXPECT_EQ(pane.FocusedRecordID(), open1);
}

TEST_F(CalendarTaskPaneTest, TheCommandKeysActOnlyWithTheFocusInThePaneAndNothingElseTakesThem)
{
    const int32_t task = Task("keys");
    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, true, TGridViewType::gvtTable);
    TCalendarTaskPaneFrame& pane = MakePane();
    // Qt names a focus widget only for an active window, so the checks below mean nothing without
    // this.
    ASSERT_TRUE(Activate());
    // Before Qt tries its shortcuts it offers the key to the focused widget as a ShortcutOverride;
    // a widget that accepts it gets the key as an ordinary press and no shortcut fires. An event
    // starts out accepted, so it is ignored first, otherwise an untouched event would count as
    // taken.
    auto shortcutTaken = [](QWidget* AWidget, int AKey) {
        QKeyEvent event(QEvent::ShortcutOverride, AKey, Qt::ControlModifier);
        event.ignore();
        QApplication::sendEvent(AWidget, &event);
        return event.isAccepted();
    };
    // Sends the press straight to the widget, past the shortcut map. What happens is therefore the
    // work of the pane's own key handling.
    auto press = [](QWidget* AWidget, int AKey) {
        QKeyEvent event(QEvent::KeyPress, AKey, Qt::ControlModifier);
        QApplication::sendEvent(AWidget, &event);
    };

    Focus(Scheduler);
    ASSERT_EQ(QApplication::focusWidget(), Scheduler);
    EXPECT_FALSE(shortcutTaken(Scheduler, Qt::Key_N));
    press(Scheduler, Qt::Key_N);
    // The action is triggered directly as well, so the count of 0 covers two ways in: the key
    // pressed in the scheduler and the action itself, which must look at the focus.
    Action("actNewTask")->trigger();
    EXPECT_EQ(CalendarAction.NewTasks, 0) << "the focus is on the scheduler";

    Focus(Table());
    ASSERT_EQ(QApplication::focusWidget(), Table());
    ASSERT_TRUE(pane.SelectRecord(task));
    for (int key : {Qt::Key_N, Qt::Key_O, Qt::Key_D})
        EXPECT_TRUE(shortcutTaken(Table(), key)) << "no window action fires for Ctrl+" << char(key);
    // Ctrl+E belongs to none of the three commands, so it must stay free for the window's own
    // actions.
    EXPECT_FALSE(shortcutTaken(Table(), Qt::Key_E));
    press(Table(), Qt::Key_N);
    // Exactly 1: this press arrived once, and the two attempts from the scheduler added nothing.
    EXPECT_EQ(CalendarAction.NewTasks, 1);
    // With this context Qt fires the shortcut only while the widget the action belongs to has the
    // focus, not for the whole window.
    for (const char* name : {"actNewTask", "actEdit", "actDelete"})
        EXPECT_EQ(Action(name)->shortcutContext(), Qt::WidgetShortcut) << name;
    // A key press sent from here passes Qt's shortcut map, which keeps its
    // modifiers as the application's: a press without any gives them back.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_F35, Qt::NoModifier);
    QApplication::sendEvent(Scheduler, &plain);
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
}

TEST_F(CalendarTaskPaneTest, TheCheckBoxSwitchesTheClickedTaskNotTheSelectedOne)
{
    // The selected task and the clicked one start in different states, so a click applied to the
    // wrong task would change the first check on either of them.
    const int32_t selected = Task("selected");
    const int32_t clicked = Task("clicked", true, NullDateTime, At(Today, 8));
    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, true, TGridViewType::gvtTable);
    TCalendarTaskPaneFrame& pane = MakePane();
    ASSERT_TRUE(pane.SelectRecord(selected));

    ClickCheckBox(clicked);
    EXPECT_EQ(StoredState(clicked), TTaskState::tsNotStarted);
    EXPECT_EQ(StoredState(selected), TTaskState::tsNotStarted);
    // The second click proves the way back: the clicked task goes from completed to not started
    // and to completed again, while the selected one keeps its state both times.
    ClickCheckBox(clicked);
    EXPECT_EQ(StoredState(clicked), TTaskState::tsCompleted);
    EXPECT_EQ(StoredState(selected), TTaskState::tsNotStarted);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CalendarTaskPaneTest, ACheckBoxClickWhoseSaveFailsLeavesTheTaskAsItWas)
{
    const int32_t task = Task("refused by the file");
    // The refusal comes from the database itself: a trigger raises this exception whenever the one
    // task is updated. It is created after the task is saved, and updates of other tasks still
    // pass.
    DBFile().Conn()->ExecuteNonQueryInTrans(QStringLiteral("CREATE EXCEPTION E_PANE_TEST 'no changes here'"));
    DBFile().Conn()->ExecuteNonQueryInTrans(
        QStringLiteral("CREATE TRIGGER TR_PANE_TEST FOR T_Task BEFORE UPDATE AS BEGIN "
                       "IF (NEW.C_ID = %1) THEN EXCEPTION E_PANE_TEST; END")
            .arg(task));
    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, true, TGridViewType::gvtTable);
    TCalendarTaskPaneFrame& pane = MakePane();

    ClickCheckBox(task);
    EXPECT_EQ(StoredState(task), TTaskState::tsNotStarted);
    EXPECT_FALSE(Messages.isEmpty()) << "the failure is told";
    // The stored state alone is not enough. The row on display must be back at 0 too, or the list
    // would show a completion that was not saved.
    ASSERT_TRUE(pane.TaskViewDataSet()->LocateKey(task));
    EXPECT_EQ(pane.TaskViewDataSet()->DataSet()->FieldByName(QStringLiteral("C_State")).AsInteger(), 0);
}

TEST_F(CalendarTaskPaneTest, TheTreeShowsSubtasksUnderTheirParentsOverTheGridsModel)
{
    const int32_t parent = Task("parent");
    const int32_t child = Task("child", false, NullDateTime, NullDateTime, parent);
    const int32_t other = Task("other");
    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, true, TGridViewType::gvtTree);
    TCalendarTaskPaneFrame& pane = MakePane();
    EXPECT_EQ(pane.GetGridViewType(), TGridViewType::gvtTree);
    TInfoTreeModel* tree = pane.TreeModel();
    // The tree has no rows of its own; it arranges those of the grid's controller by parent. A
    // change to that model therefore reaches both views.
    EXPECT_EQ(tree->SourceModel(), pane.grdListMainView()->DataController()) << "one model";
    const QModelIndex parentNode = tree->NodeOfKey(parent);
    ASSERT_TRUE(parentNode.isValid());
    // An invalid parent index is how a Qt model marks a top-level node.
    EXPECT_FALSE(tree->parent(parentNode).isValid());
    EXPECT_EQ(tree->parent(tree->NodeOfKey(child)), parentNode);
    EXPECT_EQ(tree->rowCount(parentNode), 1);
    EXPECT_FALSE(tree->parent(tree->NodeOfKey(other)).isValid());

    // task lists draw alike: the grid and the tree have the task drawing
    EXPECT_NE(dynamic_cast<TqvCustomDrawDelegate*>(pane.tlList()->itemDelegate()), nullptr);
    EXPECT_NE(dynamic_cast<TqvCustomDrawDelegate*>(Table()->itemDelegate()), nullptr);
    // the tree's check image switches the clicked task
    ASSERT_TRUE(pane.SelectRecord(other));
    ASSERT_TRUE(pane.tlList()->OnStateClick);
    // The handler is called directly with the child's key while another task is selected, so a
    // handler that used the selection would complete the wrong one.
    pane.tlList()->OnStateClick(pane.tlList(), child);
    QApplication::processEvents();
    EXPECT_EQ(StoredState(child), TTaskState::tsCompleted);
    EXPECT_EQ(StoredState(other), TTaskState::tsNotStarted);

    pane.UpdateListMenu();
    EXPECT_TRUE(Action("actExpandAll")->isVisible());
    // Card is a valid grid view type, but the pane does not offer it, and the request must leave
    // the current view as it is.
    pane.SetGridViewType(TGridViewType::gvtCard);
    EXPECT_EQ(pane.GetGridViewType(), TGridViewType::gvtTree) << "only table and tree";
    pane.SetGridViewType(TGridViewType::gvtTable);
    EXPECT_EQ(pane.GetGridViewType(), TGridViewType::gvtTable);
    // isVisibleTo asks whether the tree would show inside the pane, which does not depend on the
    // window being shown.
    EXPECT_FALSE(pane.tlList()->isVisibleTo(&pane));
    EXPECT_GE(RowOf(child), 0) << "the grid lists subtasks too";
    pane.UpdateListMenu();
    // Expanding has no meaning in a flat grid, so the command is visible with the tree and hidden
    // with the table.
    EXPECT_FALSE(Action("actExpandAll")->isVisible());
}

// As the user sees the pane's tree: a task with subtasks has an expander
// before its subject, its subtasks stand one step further in, and a task
// the user opened stays open when a new subtask comes into the list (the
// subtasks stood at their parent's indent with no expander).
TEST_F(CalendarTaskPaneTest, SubtasksStandIndentedUnderAnExpanderAndAnOpenedTaskStaysOpen)
{
    const int32_t parent = Task("Plan holiday trip");
    const int32_t ferry = Task("Book the ferry", false, NullDateTime, NullDateTime, parent);
    const int32_t garden = Task("Garden");
    // Garden gets a subtask so that it can be opened as well; otherwise finding it closed at the
    // end would prove nothing.
    Task("Mow the lawn", false, NullDateTime, NullDateTime, garden);
    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, true, TGridViewType::gvtTree);
    TCalendarTaskPaneFrame& pane = MakePane();
    TqvDBTreeList* tree = pane.tlList();
    ASSERT_TRUE(tree->isVisible());
    const int subject = tree->ColumnOfField(QStringLiteral("C_Subject"));
    ASSERT_GE(subject, 0);
    // Looks the cell up afresh on each call, because model indexes taken before a subtask is added
    // may no longer be valid afterwards.
    auto cell = [&](int32_t AKey) {
        return tree->SortModel()->mapFromSource(pane.TreeModel()->NodeOfKey(AKey)).siblingAtColumn(subject);
    };
    // A tree view keeps the expanded state on the index in column 0, so the subject's cell is
    // changed to that column before asking.
    EXPECT_FALSE(tree->isExpanded(cell(parent).siblingAtColumn(0))) << "the pane opens collapsed";
    // Measured while the tree is collapsed and used again after it is opened, as the position
    // against which the subtask's indent is compared.
    const QRect parentRect = tree->visualRect(cell(parent));
    EXPECT_EQ(tree->visualRect(cell(garden)).left(), parentRect.left()) << "top-level tasks align";
    // The expander is drawn in the indent step just before the item. Half a step left of the
    // item's edge hits its middle: with an edge at 40 and an indentation of 20, the click lands at
    // 30.
    const QPoint expander(parentRect.left() - tree->indentation() / 2, parentRect.center().y());
    // Whether a tree opens on the press or on the release depends on the style, so both are sent,
    // as a real click would do.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, expander, tree->viewport()->mapToGlobal(expander), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &event);
    }
    QApplication::processEvents();
    ASSERT_TRUE(tree->isExpanded(cell(parent).siblingAtColumn(0))) << "an expander stands before the task";
    // The difference must be exactly one indentation. A subtask drawn at its parent's indent would
    // give 0.
    EXPECT_EQ(tree->visualRect(cell(ferry)).left() - parentRect.left(), tree->indentation())
        << "the subtask one step in";

    // a new subtask comes into the list: the opened task stays open, the
    // other stays closed
    const int32_t maps = Task("Pack the maps", false, NullDateTime, NullDateTime, parent);
    // The pane takes the new task in while events are handled, so its node is looked for only
    // after this.
    QApplication::processEvents();
    ASSERT_TRUE(cell(maps).isValid()) << "the new subtask is listed";
    EXPECT_EQ(pane.TreeModel()->parent(pane.TreeModel()->NodeOfKey(maps)), pane.TreeModel()->NodeOfKey(parent));
    EXPECT_TRUE(tree->isExpanded(cell(parent).siblingAtColumn(0)));
    // Checking the closed task as well rules out that the update simply opened everything.
    EXPECT_FALSE(tree->isExpanded(cell(garden).siblingAtColumn(0)));
}

TEST_F(CalendarTaskPaneTest, KindLayoutAndSelectionSurviveTheRecreationOfThePane)
{
    // Both layouts run in one test and on one file. The case name is part of the task names, so
    // the second pass does not mix its tasks with those of the first.
    const struct {
        const char* Name;
        TGridViewType Type;
    } cases[] = {{"table", TGridViewType::gvtTable}, {"tree", TGridViewType::gvtTree}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int32_t parent = Task(QStringLiteral("parent ") + QLatin1String(c.Name));
        const int32_t child =
            Task(QStringLiteral("child ") + QLatin1String(c.Name), false, NullDateTime, NullDateTime, parent);
        SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, false, c.Type);
        TCalendarTaskPaneFrame& pane = MakePane();
        // Switches on the option that was stored as off. The two kinds chosen next follow each
        // other, and the last one, no due date, is the one expected after the reopen; it also
        // lists the tasks made here, which have none.
        Action("actShowNoEndTimeTask")->trigger();
        Action("actViewNext30Days")->trigger();
        Action("actViewNoDueDate")->trigger();
        TqvGridItem* subject = pane.grdListMainView()->GetItemByFieldName(QStringLiteral("C_Subject"));
        {
            // The inner braces end the update object's life, so the update is finished before the
            // pane is used again.
            TqvGridViewUpdate update(pane.grdListMainView());
            subject->SetWidth(321);
        }
        if (c.Type == TGridViewType::gvtTree) {
            // the layout shown by the tree is the one kept
            pane.SetGridViewType(TGridViewType::gvtTable);
            pane.SetGridViewType(TGridViewType::gvtTree);
            // Opens the parent, so that the subtask selected next has a visible row in the tree.
            pane.tlList()->expandAll();
        }
        ASSERT_TRUE(pane.SelectRecord(child));
        // Both the pane and the open file are gone before the new pane is built, so the kind, the
        // width of 321 and the focused task can come back only from what was stored.
        FreePane();
        Reopen();

        TCalendarTaskPaneFrame& again = MakePane();
        EXPECT_EQ(General()->CalendarTaskPaneViewKind(), TCalendarTaskPaneViewKind::ctpvkNoDueDate);
        EXPECT_EQ(again.GetGridViewType(), c.Type);
        EXPECT_EQ(again.grdListMainView()->GetItemByFieldName(QStringLiteral("C_Subject"))->Width(), 321);
        EXPECT_EQ(again.FocusedRecordID(), child);
        // The width must also be in the layout text the pane gives out, not just in the column.
        EXPECT_TRUE(again.GetGridViewSetting().contains(QStringLiteral("321")));
        // Frees the second pane while the window stays, so that the next pass starts with an empty
        // place in it.
        FreePane();
    }
}

TEST_F(CalendarTaskPaneTest, EditSitsFirstWhenEnabledElseJustBeforeDelete)
{
    const int32_t task = Task("menu");
    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, true, TGridViewType::gvtTable);
    TCalendarTaskPaneFrame& pane = MakePane();
    // Reads the order from the menu itself, since UpdateListMenu moves the edit command and does
    // not merely enable it.
    auto firstThree = [&] {
        QStringList names;
        for (QAction* action : pane.pmList()->actions().mid(0, 3))
            names << action->objectName();
        return names;
    };
    pane.grdListMainView()->SelectionModel()->clear();
    pane.UpdateListMenu();
    EXPECT_FALSE(Action("actEdit")->isEnabled());
    // With nothing selected the order is new, edit, delete. Once a task is selected, edit moves to
    // the front and the other two keep their order.
    EXPECT_EQ(firstThree(), QStringList({"actNewTask", "actEdit", "actDelete"}));
    ASSERT_TRUE(pane.SelectRecord(task));
    pane.UpdateListMenu();
    EXPECT_TRUE(Action("actEdit")->isEnabled());
    EXPECT_EQ(firstThree(), QStringList({"actEdit", "actNewTask", "actDelete"}));
}

TEST_F(CalendarTaskPaneTest, CopyAndPasteMakeANewTaskAndTheEditCommandsFollowTheSelection)
{
    const int32_t task = Task("copied");
    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, true, TGridViewType::gvtTable);
    TCalendarTaskPaneFrame& pane = MakePane();
    // The clipboard is one object for the whole process, so records left by an earlier test would
    // enable Paste here.
    TDomainClipboard::Sole()->ClearAll();
    // Each flag starts at the opposite of what is expected, so a flag that CanEdit forgot to write
    // would fail the check.
    bool cut = true, copy = true, paste = true, del = true, selectAll = false;
    pane.grdListMainView()->SelectionModel()->clear();
    pane.CanEdit(cut, copy, paste, del, selectAll);
    EXPECT_FALSE(cut || copy || paste || del);
    EXPECT_TRUE(selectAll);

    ASSERT_TRUE(pane.SelectRecord(task));
    pane.Copy();
    pane.CanEdit(cut, copy, paste, del, selectAll);
    EXPECT_TRUE(cut && copy && paste && del);
    // Counts every listed task, those of the fixture file included, so the later checks compare
    // with this number and not with a fixed one.
    const int rows = pane.TaskViewDataSet()->DataSet()->RecordCount();
    pane.Paste();
    EXPECT_EQ(pane.TaskViewDataSet()->DataSet()->RecordCount(), rows + 1);
    // Asks the table as well: the original and its copy make two rows with this subject, so the
    // paste was saved and not just added to the list.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Task WHERE C_Subject = 'copied'")).toInt(), 2);

    pane.SelectAll();
    EXPECT_EQ(pane.GetSelectedRecordIDs().size(), rows + 1);
    // Leaves the shared clipboard empty for the next test.
    TDomainClipboard::Sole()->ClearAll();
}

TEST_F(CalendarTaskPaneTest, ABarePaneGivesTheDefaultLayoutAndTheTreeTakesTheGridsCaptions)
{
    // Called before the test has made any pane, so the default layout must not depend on one being
    // open. The names looked for are the view's name followed by the field's.
    const QString layout = TCalendarTaskPaneFrame::GetDefaultGridViewSetting();
    for (const char* column : {"grdListMainViewC_CompletedFlag", "grdListMainViewC_Subject",
                               "grdListMainViewC_WholeDayFlag", "grdListMainViewC_Order"})
        EXPECT_TRUE(layout.contains(QLatin1String(column))) << column;

    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, true, TGridViewType::gvtTree);
    TCalendarTaskPaneFrame& pane = MakePane();
    EXPECT_FALSE(pane.TreeColumns()->GetItemByFieldName(QStringLiteral("C_CompletedFlag"))->Visible())
        << "the tree shows its own check box";
    EXPECT_TRUE(pane.TreeColumns()->FindItemByName(QStringLiteral("tlListC_WholeDayFlag")))
        << "named after the grid's column";
    // Changes a caption on the grid alone. The tree's columns must take it over when the pane is
    // told of a language change.
    pane.grdListMainView()->GetItemByFieldName(QStringLiteral("C_Subject"))->SetCaption(QStringLiteral("Aufgaben"));
    pane.AppLanguageChanged();
    EXPECT_EQ(pane.TreeColumns()->GetItemByFieldName(QStringLiteral("C_Subject"))->Caption(),
              QStringLiteral("Aufgaben"));
}

TEST_F(CalendarTaskPaneTest, ANewFileStoresTheDefaultLayoutsOfTheTaskPaneAndTheSearchResults)
{
    // The test needs a file made by New, not the fixture file that SetUp has opened, because the
    // default layouts are written when a file is created.
    DBFile().Close({}, false, false);
    const QString path = FilePath(QStringLiteral("New.cvqw"));
    DBFile().New(path, QString());
    const QString taskPane = TCalendarTaskPaneFrame::GetDefaultGridViewSetting();
    const QString searchResults = TGlobalSearchResultForm::GetDefaultGridViewSetting();
    EXPECT_TRUE(taskPane.contains(QStringLiteral("grdListMainViewC_Subject")));
    EXPECT_FALSE(searchResults.isEmpty());
    // Compares the stored text with the default in full, since a missing or shortened layout would
    // still leave a file that opens.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_CalendarTaskPaneGVSetting FROM T_FileOptions")).toString(), taskPane);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_GlobalSearchResultGVSetting FROM T_FileOptions")).toString(),
              searchResults);
    // the pane of the new file reads it back as the layout it has
    TFileOptions::Sole()->GeneralFileOptionsObj()->SetCalendarTaskGridViewType(TGridViewType::gvtTable);
    TCalendarTaskPaneFrame& pane = MakePane();
    // The layout makes a full round trip: written as text into the new file, read by the pane and
    // given out again without a difference.
    EXPECT_EQ(pane.GetGridViewSetting(), taskPane);
}

namespace {

// Runs the pane on a file with several users. SetUp opens no file: each test logs in as the user
// it needs. No dialog answerer is installed, so Messages holds just the notices of the user
// rights.
class CalendarTaskPaneRightsTest : public TMultiUserFileTest, public TPaneHost {
protected:
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        RegisterViewUIUnits();
        SetClock([] { return At(Today, 12); });
        FOldShower = TUserRights::SetInfoShower([this](const QString& AMessage) { Messages << AMessage; });
    }
    void TearDown() override
    {
        // The same order as in the single-user tests: pane, window, shower, file and then the
        // units.
        FreePane();
        Window.reset();
        TUserRights::SetInfoShower(FOldShower);
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        SetClock({});
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
    TUserRightsInfoShower FOldShower;
    QStringList Messages;
};

} // namespace

TEST_F(CalendarTaskPaneRightsTest, ARefusedCheckBoxClickLeavesTheTaskAsItWasAndTheEditingCommandsHide)
{
    LoginAs(QStringLiteral("ALICE"));
    // Made while the user may still edit; after the change of rights below, saving a task would be
    // refused.
    const int32_t task = Task("read only");
    DBFile().Close({}, false, false);
    // Starts from the default rights of a common user and takes away editing alone, so what the
    // pane hides can be traced to that one right.
    TUserRightsRecord rights(TUserRightsRecord::DefaultCommonUserRights());
    rights.SetCanEditData(false);
    // The row is addressed by its key, so the test relies on user 2 being the one who logs in.
    AdminExec(
        {QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = 2").arg(static_cast<int32_t>(rights.Value()))});
    // Logs in again after the change, so that the session works with the new rights.
    LoginAs(QStringLiteral("ALICE"));
    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, true, TGridViewType::gvtTable);
    TCalendarTaskPaneFrame& pane = MakePane();
    ASSERT_GE(RowOf(task), 0);

    ClickCheckBox(task);
    EXPECT_EQ(StoredState(task), TTaskState::tsNotStarted);
    // One click gives one notice; a second would mean that the refusal is reported twice on its
    // way up.
    EXPECT_EQ(Messages.size(), 1) << "the refusal is told";
    // These commands change data, so they are hidden and not merely disabled. Edit stays visible.
    for (const char* name : {"actNewTask", "actDelete", "actMarkComplete", "actNewSubtask", "actNewSiblingTask",
                             "actIndent", "actOutdent"})
        EXPECT_FALSE(Action(name)->isVisible()) << name;
    EXPECT_TRUE(Action("actEdit")->isVisible());
    EXPECT_NE(pane.TaskViewDataSet(), nullptr);
}

namespace {

// The fixture data file on a real Firebird server that the test starts,
// reached as a hosted file (over the internet).
class CalendarTaskPaneHostedTest : public TXoDBFileTest, public TPaneHost {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        FPath = FilePath(QStringLiteral("Hosted.cvqw"));
        MakeFixtureDataFile(FPath);
        DBFile().Open(FPath, QString());
        // The tasks and options are made while the file is still open locally. It is then closed,
        // so that the server can take it over.
        FParentID = Task(QStringLiteral("parent"));
        FChildID = Task(QStringLiteral("child"), false, NullDateTime, NullDateTime, FParentID);
        SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, true, TGridViewType::gvtTree);
        DBFile().Close({}, false, false);

        FServed = std::make_unique<TServedFileScope>(FPath);
        // A fatal failure inside a helper ends just that helper. The macro passes it on and stops
        // SetUp here, so no test goes on without a server.
        ASSERT_NO_FATAL_FAILURE(FServed->Start(FDir.FilePath(QStringLiteral("fbserver"))));
        ASSERT_NO_FATAL_FAILURE(FServed->OpenHosted());
        RegisterViewUIUnits();
        SetClock([] { return At(Today, 12); });
    }
    void TearDown() override
    {
        // The pane and the window go before the server, so that no view is left reading from a
        // file whose server has stopped.
        FreePane();
        Window.reset();
        FServed.reset();
        SetClock({});
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }

    QString FPath;
    int32_t FParentID = NullID;
    int32_t FChildID = NullID;
    std::unique_ptr<TServedFileScope> FServed;
};

} // namespace

TEST_F(CalendarTaskPaneHostedTest, OverTheInternetThePaneIsAFlatGridOfTopLevelTasks)
{
    // The stored type is still tree, so the flat grid found below is the pane's own choice for a
    // hosted file and not the effect of an option.
    ASSERT_EQ(General()->CalendarTaskGridViewType(), TGridViewType::gvtTree);
    TCalendarTaskPaneFrame& pane = MakePane();
    EXPECT_EQ(pane.GetGridViewType(), TGridViewType::gvtTable);
    ASSERT_NE(pane.TaskViewDataSet(), nullptr);
    // The restriction to top-level tasks comes from the type of data set the pane opens, which is
    // why the child is missing from the grid altogether.
    EXPECT_NE(dynamic_cast<TNotSubtaskViewDataSet*>(pane.TaskViewDataSet()), nullptr);
    EXPECT_EQ(Listed(), QStringLiteral("parent"));
    // Compares the rows with the table's own count of undeleted tasks that have no parent, so the
    // fixture file's tasks are checked as well.
    EXPECT_EQ(
        pane.grdListMainView()->DataController()->rowCount(),
        Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Task WHERE C_ParentID IS NULL AND C_DeletedFlag = 0")).toInt());
}

TEST_F(CalendarTaskPaneTest, NewSubtaskAndSiblingOpenTheEditorUnderOrBesideTheSelectedTaskWithItsGroups)
{
    const int32_t parent = Task("parent");
    const int32_t child = Task("child", false, NullDateTime, NullDateTime, parent);
    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, true, TGridViewType::gvtTree);
    auto opener = std::make_shared<TRecordingOpener>();
    // Installed before the pane is made and put back at the end, after the pane is freed, because
    // the opener is shared by the whole program.
    std::shared_ptr<IEditInfoFormOpener> old = TEditInfoForms::SetOpener(opener);
    TCalendarTaskPaneFrame& pane = MakePane();
    pane.tlList()->expandAll();
    ASSERT_TRUE(pane.SelectRecord(child));
    const TIntegerDynArray groups = TTask::Create(child, false)->Folders()->IDs();
    // With the child selected, a subtask goes under the child itself, while a sibling goes beside
    // it and so under the child's own parent.
    const struct {
        const char* Action;
        int32_t Parent;
    } cases[] = {{"actNewSubtask", child}, {"actNewSiblingTask", parent}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Action);
        // Cleared on each pass; otherwise the procedure left by the first command would satisfy
        // the check for the second.
        opener->Init = nullptr;
        pane.UpdateListMenu();
        ASSERT_TRUE(Action(c.Action)->isEnabled());
        Action(c.Action)->trigger();
        ASSERT_TRUE(opener->Init);
        // The request names no folder. The groups come from the preparation procedure, which
        // copies them from the selected task.
        EXPECT_EQ(opener->NewFolderIDs.last(), NullID);
        // Plays the editor's part: a new, unsaved task in edit mode is handed to the procedure,
        // and its parent and groups are then compared.
        TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
        task->EnsureEditMode();
        opener->Init(task.get());
        EXPECT_EQ(task->ParentID(), c.Parent);
        EXPECT_EQ(task->Folders()->IDs(), groups);
    }
    FreePane();
    TEditInfoForms::SetOpener(old);
}

TEST_F(CalendarTaskPaneTest, AHeaderClickSortsTheListAndTheSortIsKeptInTheLayout)
{
    // Made out of order, so a list that merely kept the order of creation, b, a, c, would not
    // pass.
    Task("b");
    Task("a");
    Task("c");
    SetPaneOptions(TCalendarTaskPaneViewKind::ctpvkAllTasks, false, true, TGridViewType::gvtTable);
    TCalendarTaskPaneFrame& pane = MakePane();
    TqvGridDataModel* model = pane.grdListMainView()->DataController();
    const int subject = model->ColumnOfItem(pane.grdListMainView()->GetItemByFieldName(QStringLiteral("C_Subject")));
    // Emits the signal a click on the header gives, with the subject's section taken from the
    // model because the layout decides where the column stands.
    emit Table()->horizontalHeader()->sectionClicked(subject);
    EXPECT_TRUE(pane.TaskViewDataSet()->Sort().contains(QStringLiteral("C_Subject")))
        << pane.TaskViewDataSet()->Sort().toStdString();
    // The sort is in the stored layout at once, before the pane is freed, and holds one field, not
    // an addition to an earlier sort.
    EXPECT_EQ(TFileOptions::Sole()->CalendarTaskPaneGridViewSettingObj()->SortInfo()->FieldCount(), 1);
    QStringList order;
    TDataSet* rows = pane.TaskViewDataSet()->DataSet();
    // Here the rows are told apart by subject, and subjects that no test task has are skipped, so
    // the fixture file's tasks do not disturb the expected order.
    const int name = rows->FindField(QStringLiteral("C_Subject"))->Index();
    for (int r = 0; r < rows->RecordCount(); ++r)
        if (Names.values().contains(rows->RecordValue(r, name).toString()))
            order << rows->RecordValue(r, name).toString();
    EXPECT_EQ(order, QStringList({"a", "b", "c"}));

    FreePane();
    Reopen();
    // The new pane has had no header click, so its sort can come only from the layout kept in the
    // file.
    TCalendarTaskPaneFrame& again = MakePane();
    EXPECT_TRUE(again.TaskViewDataSet()->Sort().contains(QStringLiteral("C_Subject")));
}
