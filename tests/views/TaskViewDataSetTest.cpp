/*
 * Checks how a task list follows changes made to its records behind its back. The tests make tasks
 * through the record model, open a list over them with AllTasks, and then delete, complete or add
 * tasks while the list is open. What the list shows is read back with FindKey, which looks for a
 * row, and through the current row's C_ID, which tells where the cursor stands. The fake tree list
 * stands in for the on-screen tree and supplies the sibling order and the selection.
 */
#include "DateTimeCore.h"
#include "Task.h"
#include "TaskViewDataSet.h"
#include "ViewsTestSupport.h"

namespace {

// A tree list of top-level tasks in a given order, with a selection.
class TFakeTaskTreeList : public ITaskViewTreeList {
public:
    TIntegerDynArray SelectedRecordIDs() override { return Selected; }
    int32_t NextSiblingRecordID(int32_t ARecordID) override
    {
        const qsizetype i = Order.indexOf(ARecordID);
        // Both tests on i are needed: for a record not in Order, indexOf gives -1, and i + 1 alone
        // would be 0 and answer the first task as its sibling.
        return i >= 0 && i + 1 < Order.size() ? Order.at(i + 1) : NullID;
    }
    int32_t PrevSiblingRecordID(int32_t ARecordID) override
    {
        const qsizetype i = Order.indexOf(ARecordID);
        // i > 0 covers two cases at once: the first task has nothing before it, and an unknown
        // record gives -1.
        return i > 0 ? Order.at(i - 1) : NullID;
    }
    TIntegerDynArray Order;
    TIntegerDynArray Selected;
};

class TaskViewDataSetTest : public TViewsFileTest {
protected:
    static TInfoViewDataSetPtr AllTasks(TInfoViewDataSetClass AClass)
    {
        return AClass->Create(nullptr, TTask::InfoClass(), NullID, true, false, QStringLiteral("C_Subject"), false, {});
    }
    static int32_t NewTask(const QString& ASubject, int32_t AParentID = NullID)
    {
        return NewRecord(TTask::InfoClass(), ASubject, {}, AParentID);
    }
    // Counts in the table itself rather than in a list, so a copy that was saved but never reached
    // the list is still noticed.
    int CopiesOf(int32_t ASeriesKey)
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Task WHERE C_RegularTaskID = %1").arg(ASeriesKey)).toInt();
    }
};

} // namespace

TEST_F(TaskViewDataSetTest, AfterADeleteTheNextSiblingIsFocusedElseThePrevious)
{
    const struct {
        const char* Name;
        // Deleted, Selected and Expected all index the same three tasks. With 2 deleted there is
        // no next sibling, so the previous one, 1, is expected.
        int Deleted;  // index into the three tasks
        int Selected; // -1: no selection
        int Expected;
    } cases[] = {
        {"the middle one goes", 1, -1, 2},
        {"the last one goes", 2, -1, 1},
        {"the selected first one goes", 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString prefix = QLatin1String(c.Name);
        const TIntegerDynArray tasks = {NewTask(prefix + QStringLiteral(" 1")), NewTask(prefix + QStringLiteral(" 2")),
                                        NewTask(prefix + QStringLiteral(" 3"))};
        TInfoViewDataSetPtr list = AllTasks(TInfoViewDataSet::GetInfoViewDataSetClass(TTask::InfoClass()));
        // The cast also checks that the class looked up for TTask is a task list, since
        // SetTreeList is called through this type.
        auto* taskList = dynamic_cast<TTaskViewDataSet*>(list.get());
        ASSERT_NE(taskList, nullptr);
        TFakeTaskTreeList tree;
        tree.Order = tasks;
        if (c.Selected >= 0)
            tree.Selected = {tasks.at(c.Selected)};
        taskList->SetTreeList(&tree);
        // The cursor must stand on the doomed row first. The delete then goes through a separate
        // object, so the list has to move the cursor by itself.
        GoTo(*list, tasks.at(c.Deleted));

        DeleteRecord(TTask::InfoClass(), tasks.at(c.Deleted));
        EXPECT_FALSE(list->FindKey(tasks.at(c.Deleted)));
        EXPECT_EQ(list->DataSet()->FieldByName(QStringLiteral("C_ID")).AsInteger(), tasks.at(c.Expected));
        // The tree is declared after the list and so is destroyed before it; detaching it keeps
        // the list from holding a dead pointer.
        taskList->SetTreeList(nullptr);
    }
}

TEST_F(TaskViewDataSetTest, TheNextCopyOfACompletedRecurringTaskArrivesOnceAfterThePost)
{
    TDomainObjectPtr<TTask> series = TTask::Create(NullID, false);
    series->SetContent(QStringLiteral("Weekly review"));
    series->SetWholeDayFlag(false);
    // Times are fractions of a day: 9 / 24.0 is 0.375, or 09:00. Dividing by the integer 24 would
    // give 0, midnight.
    series->SetStartTime(EncodeDate(2021, 5, 10) + 9 / 24.0);
    series->SetEndTime(EncodeDate(2021, 5, 10) + 11 / 24.0);
    series->SetRecurrencePattern(TRecurrencePattern::rpWeekly);
    series->SetWeeklyPattern(TDaysOfWeek{1}); // Mondays
    series->SetRecurrenceFrequency(1);
    series->SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByTimes);
    series->SetRecurrenceTimes(5);
    series->SetRecurrenceStartDate(EncodeDate(2021, 5, 10));
    // 10 May 2021 is a Monday, so five weekly occurrences fall on 10, 17, 24 and 31 May and 7
    // June, which is this end date.
    series->SetRecurrenceEndDate(EncodeDate(2021, 6, 7));
    series->Save();
    const int32_t key = series->Key();

    TInfoViewDataSetPtr list = AllTasks(TTaskViewDataSet::ClassType());
    const int rowsBefore = Names(*list).size();
    QList<TDataSetState> statesAtAppend;
    const int tag = 0;
    // Notes the data set's state at the moment a new object is announced, which can't be seen any
    // more once Post has returned.
    list->AddOnAddedNewObject(TMethod::Make<TAddedNewObjectEvent>(
        &tag, &tag, [&](TObject*, TDomainObject*) { statesAtAppend << list->DataSet()->State(); }));

    GoTo(*list, key);
    list->Edit();
    static_cast<TTask*>(list->InfoObject())->SetState(TTaskState::tsCompleted);
    list->Post();

    ASSERT_EQ(CopiesOf(key), 1);
    // A single dsBrowse means one announcement, made after the edited row was posted; dsEdit would
    // mean the copy came in the middle of the post.
    EXPECT_EQ(statesAtAppend, QList<TDataSetState>{TDataSetState::dsBrowse});
    EXPECT_EQ(Names(*list).size(), rowsBefore + 1);
    const int32_t copy = Scalar(QStringLiteral("SELECT C_ID FROM T_Task WHERE C_RegularTaskID = %1").arg(key)).toInt();
    EXPECT_TRUE(list->FindKey(copy));
    // This also relies on FindKey leaving the cursor alone, as the copy was looked up just before.
    EXPECT_EQ(list->DataSet()->FieldByName(QStringLiteral("C_ID")).AsInteger(), key) << "the cursor stays";
}

TEST_F(TaskViewDataSetTest, TheTopLevelListKeepsSubtasksOut)
{
    const int32_t parent = NewTask(QStringLiteral("Parent"));
    const int32_t child = NewTask(QStringLiteral("Child"), parent);
    // Both lists are opened before the second pair of tasks is made, so the test covers rows read
    // at opening as well as rows added later.
    TInfoViewDataSetPtr topLevel = AllTasks(TNotSubtaskViewDataSet::ClassType());
    TInfoViewDataSetPtr all = AllTasks(TTaskViewDataSet::ClassType());
    EXPECT_TRUE(topLevel->FindKey(parent));
    EXPECT_FALSE(topLevel->FindKey(child));
    EXPECT_TRUE(all->FindKey(child));

    const int32_t newChild = NewTask(QStringLiteral("New child"), parent);
    const int32_t newTop = NewTask(QStringLiteral("New top"));
    EXPECT_FALSE(topLevel->FindKey(newChild));
    EXPECT_TRUE(topLevel->FindKey(newTop));
    EXPECT_TRUE(all->FindKey(newChild));

    // a condition list of top-level tasks
    TInfoViewDataSetPtr found = TNotSubtaskViewDataSet::ClassType()->Create(QStringLiteral("C_Subject LIKE 'New%'"),
                                                                            TTask::InfoClass(), QString());
    // "New child" fits the LIKE condition too, so it is the list class that keeps it out.
    EXPECT_EQ(Names(*found), QStringList{QStringLiteral("New top")});
}
