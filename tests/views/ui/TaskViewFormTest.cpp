// The task page: the state and percent commands on the focused task (the same
// state posts nothing, completing posts, another state stays pending in the
// row) and on a batch (each selected task stored, the busy window above 20),
// work times typed as text, the completed box saved at once (a failed save
// told, not thrown), a task-options change saving the pending row
// first (a row whose save fails stays in edit and nothing is read again),
// the columns' export widths and the tree of subtasks.

#include "DateTimeCore.h"
#include "EventTaskUtils.h"
#include "InfoTypes.h"
#include "Options.h"
#include "OptionsNotificationMgr.h"
#include "StandInInfoViewFrm.h"
#include "Task.h"
#include "TaskViewDataSet.h"
#include "TaskViewFrm.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "qvCxGrid.h"
#include "qvDBTreeList.h"
#include "qvDialogAnswers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the task page on a data file of its own. Focus, RowEditing and SelectAllRows work on
// FPage, so a test calls Page() before them. Tasks are normally made with NewTask() first, and the
// result is checked with Stored() or Scalar(), which ask the database and not the page.
class TaskPageTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterViewUIUnits();
        // Message boxes are answered with OK and their text is kept, so a failed save does not
        // stop the run at a modal box and its wording can be checked afterwards.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
    }
    void TearDown() override
    {
        // The page is destroyed while the dialog answerer and the base fixture are still in place;
        // the later steps take away things it may use while closing.
        FPage.reset();
        FScope.reset();
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
    }

    static int32_t TaskKind() { return TTask::InfoClass()->InfoTypeID(); }
    // Makes the task through the domain object, not by SQL, so an open page can hear of it. The
    // parent is set when AParentID is not NullID; otherwise the task is a top-level one.
    static int32_t NewTask(const QString& AName, int32_t AParentID = NullID)
    {
        TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
        // The cast holds because the object was created from TTask's own class type. The pointer
        // is borrowed: object keeps the task alive until the function returns.
        auto* task = static_cast<TTask*>(object.get());
        task->EnsureEditMode();
        task->SetName(AName);
        // The folder list is replaced rather than extended, so the task ends up in the default
        // folder of its kind and nowhere else.
        task->Folders()->Clear();
        task->Folders()->Add(TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(TaskKind())});
        if (AParentID != NullID)
            task->SetParentID(AParentID);
        task->Save();
        return task->Key();
    }
    // Each call makes a new page and then destroys the one before, because the argument of reset()
    // is evaluated first. A reference from an earlier call is dangling afterwards.
    TTaskViewForm& Page(TGridViewType AType = TGridViewType::gvtTable)
    {
        FPage.reset(dynamic_cast<TTaskViewForm*>(CreateInfoWorkPage(TaskKind(), NullID)));
        EXPECT_TRUE(FPage) << "the task kind has its own page";
        FPage->resize(900, 600);
        FPage->show();
        // The view type is set on the shown page; the events are then processed so that layout and
        // selection have settled before a test looks at them.
        FPage->SetViewType(AType);
        QApplication::processEvents();
        return *FPage;
    }
    // Moves the dataset's cursor to the task, and the grid or tree follows it. A key that is not
    // found is a fatal failure that ends this helper, not the test that called it.
    void Focus(int32_t AKey)
    {
        TTaskViewDataSet* dataSet = FPage->TaskViewDataSet();
        ASSERT_TRUE(dataSet->LocateKey(AKey));
        QApplication::processEvents();
    }
    // Reads the column by SQL, past the page's dataset, so an edit still pending in the row does
    // not show here. The column name goes into the statement as text, so pass plain column names.
    QVariant Stored(int32_t AKey, const QString& AColumn)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM T_Task WHERE C_ID = %2").arg(AColumn).arg(AKey));
    }
    // True while the row holds changes not yet posted, for a new record as well as for a changed
    // one.
    bool RowEditing() const
    {
        const TDataSetState state = FPage->TaskViewDataSet()->DataSet()->State();
        return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
    }
    void SelectAllRows()
    {
        FPage->grdList()->ViewWidget(FPage->grdListMainView())->selectAll();
        QApplication::processEvents();
    }

    QStringList Messages;
    TqvFunctionDialogAnswerer FAnswerer;
    // Declared after FAnswerer, which it points to: members are destroyed in reverse order, so the
    // scope ends before the answerer does.
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    std::unique_ptr<TTaskViewForm> FPage;
};

} // namespace

// One row goes through the whole sequence. The stored state is 0 at first, still 0 while In
// Progress is pending, and 2 with 100 percent once the task is completed. A percentage of 50 then
// opens the row for editing again.
TEST_F(TaskPageTest, TheFocusedTaskKeepsAnOpenStatePendingAndPostsCompletion)
{
    const int32_t key = NewTask(QStringLiteral("focused"));
    TTaskViewForm& page = Page();
    Focus(key);
    // The commands treat a single focused task differently from a batch, which stores at once.
    // Without this check the pending states below could fail for the wrong reason.
    ASSERT_TRUE(page.SelectedFocusedRecordOnly());

    page.SetState(TTaskState::tsNotStarted);
    EXPECT_FALSE(RowEditing()) << "the same state changes nothing";

    page.SetState(TTaskState::tsInProgress);
    EXPECT_TRUE(RowEditing()) << "pending in the row";
    // The database still has 0 while GetState() already answers In Progress, so the command's own
    // answer comes from the pending row.
    EXPECT_EQ(Stored(key, QStringLiteral("C_State")).toInt(), 0);
    EXPECT_EQ(page.GetState(), TTaskState::tsInProgress);

    page.SetState(TTaskState::tsCompleted);
    EXPECT_FALSE(RowEditing());
    EXPECT_EQ(Stored(key, QStringLiteral("C_State")).toInt(), 2);
    EXPECT_EQ(Stored(key, QStringLiteral("C_CompletionPercent")).toInt(), 100);

    page.SetCompletionPercent(50);
    EXPECT_TRUE(RowEditing());
    EXPECT_EQ(page.GetCompletionPercent(), 50);
}

// Runs the same commands on 20 and on 21 tasks, the two sides of the busy window's limit. Unlike
// the single focused task, a batch leaves nothing pending in the row.
TEST_F(TaskPageTest, ABatchStoresEverySelectedTaskAndShowsTheBusyWindowAboveTwenty)
{
    EXPECT_FALSE(TTaskViewForm::NeedsBusyWindow(20));
    EXPECT_TRUE(TTaskViewForm::NeedsBusyWindow(21));
    for (int count : {20, 21}) {
        SCOPED_TRACE(count);
        // Empties the table so that selecting all rows gives exactly count tasks. On the second
        // pass this also removes the 20 tasks of the first.
        Exec({QStringLiteral("DELETE FROM T_Task")});
        TIntegerDynArray keys;
        // The number is padded to two digits, so the names run from "batch 00" to "batch 19" or
        // "batch 20".
        for (int i = 0; i < count; ++i)
            keys << NewTask(QStringLiteral("batch %1").arg(i, 2, 10, QLatin1Char('0')));
        TTaskViewForm& page = Page();
        SelectAllRows();
        ASSERT_EQ(page.GetSelectedRecordCount(), count);
        // The counter belongs to the class and keeps running from page to page, so the test
        // compares the difference and not the value.
        const int busyBefore = TTaskViewForm::BusyWindowsShown();
        page.SetState(TTaskState::tsInProgress);
        // 20 tasks add no window and 21 add one, even though 21 tasks are stored by the same
        // single command.
        EXPECT_EQ(TTaskViewForm::BusyWindowsShown() - busyBefore, count > 20 ? 1 : 0);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Task WHERE C_State = 1")).toInt(), count);
        EXPECT_FALSE(RowEditing());
        // The second command works on the selection the first one left. A partial percentage is
        // stored here at once, while for the single focused task it stays pending.
        page.SetCompletionPercent(75);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Task WHERE C_CompletionPercent = 75")).toInt(),
                  count);
        EXPECT_EQ(page.GetSelectedRecordCount(), count) << "the selection stays";
    }
}

// Text goes into the field as minutes, and WorkTimeText() turns minutes back into text. The row
// stays in edit during the cases; the field is read from the dataset, not from the database.
TEST_F(TaskPageTest, WorkTimesAreTypedAsTextByTheOptionsWorkingDay)
{
    const int32_t key = NewTask(QStringLiteral("work"));
    TTaskViewForm& page = Page();
    Focus(key);
    TOptions* options = TOptions::Sole();
    // A "day" counts as the working day set in the options, not as 24 hours. With 480 working
    // minutes, "1 day 2 hours" would be 480 + 120 = 600.
    const int32_t minutesPerDay = options->TaskWorkingMinutesPerDay();
    struct TCase {
        const char* Text;
        // A null value stands for a field that is cleared.
        QVariant Minutes;
    };
    // The cases run in this order on the same row. "abc" follows 45, so it shows that text which
    // cannot be read clears the field instead of leaving the old value; "3 hours" shows that the
    // field takes a value again afterwards.
    const TCase cases[] = {
        {"1 day 2 hours", minutesPerDay + 120},
        {"45 min", 45},
        {"abc", QVariant()},
        {"", QVariant()},
        {"3 hours", 180},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        page.SetWorkTimeText(QStringLiteral("C_TotalWorkMinutes"), QString::fromLatin1(c.Text));
        const QVariant value = page.TaskViewDataSet()->DataSet()->FieldByName(QStringLiteral("C_TotalWorkMinutes")).Value();
        // Null is compared on its own, because toInt() turns a null value into 0 and would hide
        // the difference between cleared and zero.
        EXPECT_EQ(value.isNull(), c.Minutes.isNull());
        if (!c.Minutes.isNull()) {
            EXPECT_EQ(value.toInt(), c.Minutes.toInt());
        }
    }
    EXPECT_EQ(TTaskViewForm::WorkTimeText(QVariant()), QString());
    EXPECT_EQ(TTaskViewForm::WorkTimeText(180), TTaskUtils::GetWorkTimeInfo(180));
}

TEST_F(TaskPageTest, ATaskOptionsChangeSavesThePendingRowBeforeTheListIsReadAgain)
{
    const int32_t key = NewTask(QStringLiteral("pending"));
    TTaskViewForm& page = Page();
    Focus(key);
    page.SetState(TTaskState::tsInProgress);
    ASSERT_TRUE(RowEditing());
    // The database is read right after this call without processing events, so the page has to
    // save the row within the notification itself.
    TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds{TOptionsKind::okTask});
    EXPECT_EQ(Stored(key, QStringLiteral("C_State")).toInt(), 1) << "saved, not thrown away";
    EXPECT_FALSE(RowEditing());
    // The list was read again after the save, and the task must still be in it.
    EXPECT_TRUE(page.TaskViewDataSet()->LocateKey(key));
}

TEST_F(TaskPageTest, ATaskOptionsChangeWhoseSaveFailsKeepsTheRowInEditAndReadsNothingAgain)
{
    const int32_t key = NewTask(QStringLiteral("pending"));
    // This second task is the probe: it is renamed behind the page's back, and its old name in the
    // rows proves that nothing was read again.
    const int32_t other = NewTask(QStringLiteral("other"));
    TTaskViewForm& page = Page();
    Focus(key);
    page.SetState(TTaskState::tsInProgress);
    ASSERT_TRUE(RowEditing());
    // a task stored meanwhile would show after a reload
    Exec({QStringLiteral("UPDATE T_Task SET C_Subject = 'renamed' WHERE C_ID = %1").arg(other)});
    // The trigger refuses every update of the table, so it can be created only after the rename
    // above. Firebird runs triggers in ascending position, so 9 puts it behind those with lower
    // numbers.
    Exec({QStringLiteral("CREATE EXCEPTION E_TestKeepTask 'The task stays as it was.'"),
          QStringLiteral("CREATE TRIGGER TR_TestKeepTask FOR T_Task ACTIVE BEFORE UPDATE POSITION 9 AS BEGIN "
                         "EXCEPTION E_TestKeepTask; END")});

    // The notification goes out to listeners, so the page has to catch the failed save itself; an
    // exception here would reach whoever changed the options.
    EXPECT_NO_THROW(TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds{TOptionsKind::okTask}));
    ASSERT_FALSE(Messages.isEmpty()) << "the failed save is told";
    // The text of the database exception has to be part of the message, so the user learns the
    // reason for the refusal.
    EXPECT_TRUE(Messages.last().contains(QStringLiteral("The task stays as it was."))) << Messages.last().toStdString();
    EXPECT_TRUE(RowEditing()) << "the row keeps its edit";
    TDataSet* rows = page.TaskViewDataSet()->DataSet();
    // The cursor must still be on the edited task. Checking the state alone could pass on a
    // different row that happens to be in progress.
    EXPECT_EQ(rows->FieldByName(QStringLiteral("C_ID")).AsInteger(), key);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("C_State")).AsInteger(), 1) << "the typed state is kept";
    EXPECT_EQ(Stored(key, QStringLiteral("C_State")).toInt(), 0);
    // nothing was read again
    const QStringList subjects = [&] {
        QStringList result;
        // The column's index is looked up once and then used with each row number, which reads the
        // records without leaving the row in edit.
        const int subject = rows->FieldByName(QStringLiteral("C_Subject")).Index();
        for (int row = 0; row < rows->RecordCount(); ++row)
            result << rows->RecordValue(row, subject).toString();
        return result;
    }();
    EXPECT_FALSE(subjects.contains(QStringLiteral("renamed"))) << subjects.join(QLatin1Char(',')).toStdString();
}

TEST_F(TaskPageTest, TickingTheCompletedBoxSavesAtOnceAndAFailedSaveIsToldNotThrown)
{
    const int32_t done = NewTask(QStringLiteral("done"));
    const int32_t refused = NewTask(QStringLiteral("refused"));
    TTaskViewForm& page = Page();
    TqvGridView* view = page.grdListMainView();
    // The grid's items are named after their view followed by the field name, so the column is
    // found by that joined name.
    TqvGridItem* column = view->FindItemByName(view->Name() + QStringLiteral("C_CompletedFlag"));
    ASSERT_TRUE(column);
    TqvGridDataModel* model = view->DataController();
    // Ticks the box the way an item delegate does, by writing the check state to the model. An
    // exception from the save would come straight out of setData(), which is what EXPECT_NO_THROW
    // watches.
    auto tick = [&](int32_t AKey) {
        Focus(AKey);
        // RecNo() counts from 1 and model rows from 0, so record 3 is row 2.
        const QModelIndex cell =
            model->index(page.TaskViewDataSet()->DataSet()->RecNo() - 1, model->ColumnOfItem(column));
        ASSERT_TRUE(model->flags(cell) & Qt::ItemIsUserCheckable);
        EXPECT_NO_THROW(model->setData(cell, Qt::Checked, Qt::CheckStateRole));
    };

    tick(done);
    // Completing by the box is stored without a separate save, as completing by the command is.
    EXPECT_EQ(Stored(done, QStringLiteral("C_State")).toInt(), 2);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();

    // Created after the first tick, which has to succeed; from here on each update of a task is
    // refused.
    Exec({QStringLiteral("CREATE EXCEPTION E_TestKeepTask 'The task stays open.'"),
          QStringLiteral("CREATE TRIGGER TR_TestKeepTask FOR T_Task ACTIVE BEFORE UPDATE POSITION 9 AS BEGIN "
                         "EXCEPTION E_TestKeepTask; END")});
    tick(refused);
    ASSERT_FALSE(Messages.isEmpty()) << "the failed save is told";
    EXPECT_TRUE(Messages.last().contains(QStringLiteral("The task stays open."))) << Messages.last().toStdString();
    EXPECT_EQ(Stored(refused, QStringLiteral("C_State")).toInt(), 0);
}

TEST_F(TaskPageTest, SubtasksHangUnderTheirTaskInTheTree)
{
    const int32_t parent = NewTask(QStringLiteral("parent"));
    const int32_t child = NewTask(QStringLiteral("child"), parent);
    TTaskViewForm& page = Page(TGridViewType::gvtTree);
    page.ExpandAll();
    ASSERT_TRUE(page.TaskTreeListEventHandler()) << "made with the tree";
    QAbstractItemModel* model = page.GetTreeList()->model();
    // The record key is kept in the last column of a node under Qt::UserRole, so the lookup goes
    // from any cell to that sibling.
    auto keyOf = [model](const QModelIndex& ANode) {
        return ANode.siblingAtColumn(model->columnCount(ANode.parent()) - 1).data(Qt::UserRole).toInt();
    };
    bool found = false;
    for (const QModelIndex& node : page.TreeNodes())
        if (keyOf(node) == child) {
            found = true;
            EXPECT_EQ(keyOf(node.parent()), parent);
        }
    // Without this check the test would pass if the subtask were missing, since the loop would
    // then compare nothing.
    EXPECT_TRUE(found);
}

namespace {

// The record key of a tree node (its last column).
int32_t KeyOfNode(const QModelIndex& ANode)
{
    // The parent of a top-level node is an invalid index, which has no model to ask. It gives
    // NullID, the same value that stands for a task without a parent.
    return ANode.isValid()
               ? ANode.siblingAtColumn(ANode.model()->columnCount(ANode.parent()) - 1).data(Qt::UserRole).toInt()
               : NullID;
}

// Finds the task among the tree's nodes and returns its cell in AColumn, or an invalid index when
// it is not listed. Ask again after the rows were read anew; for isExpanded() and expand() use
// column 0, where Qt hangs the children.
QModelIndex NodeOf(TTaskViewForm& APage, int32_t AKey, int AColumn)
{
    for (const QModelIndex& node : APage.TreeNodes())
        if (KeyOfNode(node) == AKey)
            return node.siblingAtColumn(AColumn);
    return QModelIndex();
}

void ClickAt(QWidget* AViewport, const QPoint& APoint)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the buttons still held after the event: left for the press, none for the
        // release.
        QMouseEvent event(type, APoint, AViewport->mapToGlobal(APoint), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(AViewport, &event);
    }
    QApplication::processEvents();
}

} // namespace

// As the user sees the tree: a task with subtasks opens with an expander,
// its subtasks one step further in than the top-level tasks, and the
// expander and the arrow keys open and close them (the subtasks stood at
// their parent's indent with no expander, the first column being hidden).
TEST_F(TaskPageTest, SubtasksStandIndentedUnderAnExpanderOfTheirTask)
{
    const int32_t parent = NewTask(QStringLiteral("Plan holiday trip"));
    const int32_t ferry = NewTask(QStringLiteral("Book the ferry"), parent);
    NewTask(QStringLiteral("Pack the maps"), parent);
    const int32_t other = NewTask(QStringLiteral("Water the plants"));
    TTaskViewForm& page = Page(TGridViewType::gvtTree);
    TqvDBTreeList* tree = page.GetTreeList();
    ASSERT_TRUE(tree && tree->isVisible());
    const int subject = tree->ColumnOfField(QStringLiteral("C_Subject"));
    ASSERT_GE(subject, 0);
    QModelIndex parentCell = NodeOf(page, parent, subject);
    ASSERT_TRUE(parentCell.isValid());
    EXPECT_FALSE(tree->isExpanded(parentCell.siblingAtColumn(0))) << "the tree opens collapsed";
    EXPECT_EQ(tree->model()->rowCount(parentCell.siblingAtColumn(0)), 2);
    // The click below aims half an indentation to the left of this cell, where the branch is
    // drawn. For a cell at x 40 and an indentation of 20 it lands at x 30.
    const QRect parentRect = tree->visualRect(parentCell);
    EXPECT_EQ(tree->visualRect(NodeOf(page, other, subject)).left(), parentRect.left()) << "top-level tasks align";

    // the expander beside the task's subject opens it
    ClickAt(tree->viewport(), QPoint(parentRect.left() - tree->indentation() / 2, parentRect.center().y()));
    ASSERT_TRUE(tree->isExpanded(parentCell.siblingAtColumn(0))) << "an expander stands before the task";
    // Taken after the task was opened, because visualRect() is empty for a node under a collapsed
    // parent.
    const QRect childRect = tree->visualRect(NodeOf(page, ferry, subject));
    EXPECT_FALSE(childRect.isEmpty());
    EXPECT_EQ(childRect.left() - parentRect.left(), tree->indentation()) << "the subtask one step in";
    EXPECT_GT(childRect.top(), parentRect.top());

    // Left closes it, Right opens it again (the task focused)
    tree->setFocus();
    tree->selectionModel()->setCurrentIndex(parentCell,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Left comes first because the click has opened the task. On a collapsed node the left key
    // would move to the parent instead of closing anything.
    for (const auto& [key, expanded] : {std::pair{Qt::Key_Left, false}, std::pair{Qt::Key_Right, true}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(tree, &press);
        QApplication::processEvents();
        EXPECT_EQ(tree->isExpanded(parentCell.siblingAtColumn(0)), expanded) << key;
    }
}

// The tree and the task the user was on are kept across a restart: the list
// opens as a tree, collapsed but for the way to the last selected subtask,
// which is focused and shown under its task.
TEST_F(TaskPageTest, AfterARestartTheTreeShowsTheLastSelectedSubtaskUnderItsTask)
{
    const int32_t parent = NewTask(QStringLiteral("Plan holiday trip"));
    const int32_t ferry = NewTask(QStringLiteral("Book the ferry"), parent);
    const int32_t garden = NewTask(QStringLiteral("Garden"));
    // Garden needs a subtask of its own, or "stays collapsed" at the end would say nothing.
    NewTask(QStringLiteral("Mow the lawn"), garden);
    {
        TTaskViewForm& page = Page(TGridViewType::gvtTree);
        // Opens both tasks before the restart. Garden being collapsed afterwards shows that the
        // way to the focused subtask is restored and not everything that was open.
        page.ExpandAll();
        QApplication::processEvents();
        const QModelIndex node = NodeOf(page, ferry, 0);
        ASSERT_TRUE(node.isValid());
        page.GetTreeList()->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect |
                                                                        QItemSelectionModel::Rows);
        QApplication::processEvents();
        ASSERT_EQ(page.FocusedInfoObject()->Key(), ferry);
    }
    // The page is closed before the data file it reads from, and the same file is then opened
    // again as a restart would do.
    FPage.reset();
    const QString path = FilePath(QStringLiteral("Fixture.cvqw"));
    DBFile().Close({}, false, false);
    DBFile().Open(path, QString());

    // Page() is not used here because it sets the view type, and the stored view type is what this
    // part has to prove.
    FPage.reset(dynamic_cast<TTaskViewForm*>(CreateInfoWorkPage(TaskKind(), NullID)));
    ASSERT_TRUE(FPage);
    FPage->resize(900, 600);
    FPage->show();
    QApplication::processEvents();
    TTaskViewForm& page = *FPage;
    EXPECT_EQ(page.GetViewType(), TGridViewType::gvtTree);
    TqvDBTreeList* tree = page.GetTreeList();
    ASSERT_TRUE(tree && tree->isVisible());
    ASSERT_TRUE(page.FocusedInfoObject());
    // The page's focused record and the tree's current node are checked apart, since either could
    // be restored without the other.
    EXPECT_EQ(page.FocusedInfoObject()->Key(), ferry);
    EXPECT_EQ(KeyOfNode(tree->currentIndex()), ferry);
    EXPECT_TRUE(tree->isExpanded(NodeOf(page, parent, 0))) << "the way to the subtask is open";
    EXPECT_FALSE(tree->visualRect(NodeOf(page, ferry, tree->ColumnOfField(QStringLiteral("C_Subject")))).isEmpty());
    EXPECT_FALSE(tree->isExpanded(NodeOf(page, garden, 0))) << "the other tasks stay collapsed";
}

// A task the user opened stays open when the tree's rows are read again (a
// task saved in the list), and one the user closed stays closed.
TEST_F(TaskPageTest, OpenedTasksStayOpenWhenTheListIsReadAgain)
{
    const int32_t parent = NewTask(QStringLiteral("Plan holiday trip"));
    NewTask(QStringLiteral("Book the ferry"), parent);
    const int32_t garden = NewTask(QStringLiteral("Garden"));
    const int32_t lawn = NewTask(QStringLiteral("Mow the lawn"), garden);
    TTaskViewForm& page = Page(TGridViewType::gvtTree);
    TqvDBTreeList* tree = page.GetTreeList();
    tree->expand(NodeOf(page, parent, 0));
    QApplication::processEvents();
    // a task saved in the list reads the tree's rows again
    Focus(lawn);
    TTask* task = dynamic_cast<TTask*>(page.FocusedInfoObject());
    ASSERT_TRUE(task);
    task->EnsureEditMode();
    task->SetName(QStringLiteral("Mow the lawn twice"));
    page.TaskViewDataSet()->Save();
    QApplication::processEvents();
    EXPECT_TRUE(tree->isExpanded(NodeOf(page, parent, 0))) << "opened by the user";
    // The test did not open Garden: it opens because the focused task lies under it.
    EXPECT_TRUE(tree->isExpanded(NodeOf(page, garden, 0))) << "the way to the focused task";
    EXPECT_EQ(KeyOfNode(tree->currentIndex()), lawn);
    // one the user closed stays closed
    tree->collapse(NodeOf(page, parent, 0));
    // The focused object is fetched again, as the save before it made the list read its rows anew.
    task = dynamic_cast<TTask*>(page.FocusedInfoObject());
    ASSERT_TRUE(task);
    task->EnsureEditMode();
    task->SetName(QStringLiteral("Mow the lawn"));
    page.TaskViewDataSet()->Save();
    QApplication::processEvents();
    EXPECT_FALSE(tree->isExpanded(NodeOf(page, parent, 0)));
    EXPECT_TRUE(tree->isExpanded(NodeOf(page, garden, 0)));
}

// A subtask saved under a collapsed task (New Subtask, then the editor's
// Save) is shown: its task opens (it stayed hidden under a closed task).
TEST_F(TaskPageTest, ANewSubtaskIsShownUnderItsTaskThatOpens)
{
    const int32_t parent = NewTask(QStringLiteral("Plan holiday trip"));
    const int32_t ferry = NewTask(QStringLiteral("Book the ferry"), parent);
    TTaskViewForm& page = Page(TGridViewType::gvtTree);
    TqvDBTreeList* tree = page.GetTreeList();
    Focus(parent);
    ASSERT_FALSE(tree->isExpanded(NodeOf(page, parent, 0)));
    // The subtask is stored through the domain object while the page is open, so the page has to
    // learn of it without a command of its own.
    const int32_t maps = NewTask(QStringLiteral("Pack the maps"), parent);
    QApplication::processEvents();
    const QModelIndex node = NodeOf(page, maps, tree->ColumnOfField(QStringLiteral("C_Subject")));
    ASSERT_TRUE(node.isValid()) << "the new subtask is listed";
    EXPECT_EQ(KeyOfNode(node.parent()), parent);
    EXPECT_TRUE(tree->isExpanded(NodeOf(page, parent, 0))) << "its task opened";
    // A non-empty rectangle means the row can really be seen; the older sibling is checked as well
    // because opening the task shows both.
    EXPECT_FALSE(tree->visualRect(node).isEmpty());
    EXPECT_FALSE(tree->visualRect(NodeOf(page, ferry, node.column())).isEmpty());
}

// Every shown column of the task list is at least as wide as its caption as
// the header draws it (bold while the focused row is selected, between the
// style's margins, with room for the sort mark): "% Complete" was cut off.
TEST_F(TaskPageTest, EveryShownColumnIsAsWideAsItsCaption)
{
    TTaskViewForm& page = Page();
    auto* table = qobject_cast<QTableView*>(page.grdList()->ViewWidget(page.grdListMainView()));
    ASSERT_NE(table, nullptr);
    QHeaderView* header = table->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    int captions = 0;
    for (int section = 0; section < header->count(); ++section) {
        const QString caption = table->model()->headerData(section, Qt::Horizontal).toString();
        if (header->isSectionHidden(section) || caption.isEmpty())
            continue;
        ++captions;
        // The needed width is the caption, a margin on either side, the sort mark and one more
        // margin beside it. A caption of 70 with a margin of 4 and a mark of 10 needs 70 + 8 + 10
        // + 4 = 92.
        EXPECT_GE(header->sectionSize(section), metrics.horizontalAdvance(caption) + 2 * margin + mark + margin)
            << caption.toStdString();
    }
    // Guards against a loop that skipped everything, for instance when the headers have no text.
    EXPECT_GE(captions, 4);
}

TEST_F(TaskPageTest, ExportWidthsAndFieldsFollowTheColumns)
{
    TTaskViewForm& page = Page();
    TFieldNameDisplayNamePairDynArray imports;
    page.GetImportableFields(imports);
    // The reminder fields are looked up from the end, so there must be at least three entries
    // before the index is computed.
    ASSERT_GE(imports.size(), 3);
    EXPECT_EQ(imports[imports.size() - 3].FieldName, QStringLiteral("ReminderOnOff"));
    EXPECT_EQ(imports.last().FieldName, QStringLiteral("ReminderTime"));
    TExportableFieldInfoDynArray exports;
    page.GetExportableFieldInfos(nullptr, exports);
    ASSERT_FALSE(exports.isEmpty());
    EXPECT_EQ(exports.last().FieldName, QStringLiteral("C_RecurrencePattern"));
    EXPECT_EQ(exports.last().DisplayName, QStringLiteral("Recurrence"));
    // The completed box is a column of the grid but is left out of the export.
    for (const TExportableFieldInfo& info : exports)
        EXPECT_NE(info.FieldName, QStringLiteral("C_CompletedFlag"));
}
