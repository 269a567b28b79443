// Tasks: state, percentage, completion time and completed flag kept in step;
// a repeating task stored as one series row that leaves a completed copy of
// each completed occurrence behind and moves on; the reminders of subtasks in
// the recycle bin; and the task queries.

#include "DataSet.h"
#include "DateTimeCore.h"
#include "EventTaskTestSupport.h"
#include "InfoObjectMapper.h"
#include "Reminder.h"
#include "InfoTypes.h"
#include "Task.h"
#include "TaskLabel.h"
#include "TaskGateway.h"
#include "qvDateUtils.h"
#include "qvDomainNotificationMgr.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <functional>

namespace {

using TTaskPtr = TDomainObjectPtr<TTask>;

TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}

// A quoted literal to be placed into SQL text. It goes down to whole seconds, which is enough for
// the times made by At.
QString SqlTime(TDateTime AValue)
{
    return QStringLiteral("'%1'").arg(DateTimeToQDateTime(AValue).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

// The day number as the weekly pattern takes it; 10 May 2021, the day most series here start on,
// is a Monday.
constexpr int Monday = 1;

class TaskTest : public TTaskFileTest {
protected:
    void SetUp() override
    {
        TTaskFileTest::SetUp();
        // Fixes the current time at 14:30 on the first Monday, so the completion stamps have exact
        // expected values. A test may set another clock later to complete a task on a different
        // day.
        SetClock([] { return At(2021, 5, 10, 14, 30); });
    }

    // The task exists in memory until Save; a test that needs its key in a query has to save it
    // first.
    static TTaskPtr NewTask(const QString& ASubject = QStringLiteral("Water the plants"))
    {
        TTaskPtr task = TTask::Create(NullID, false);
        task->SetContent(ASubject);
        return task;
    }
    // Gives an object of its own read from the file, so a test can tell what was stored from what
    // the object it saved still holds in memory.
    static TTaskPtr Load(int32_t AKey) { return TTask::Create(AKey, false); }

    // A weekly series on Mondays from Monday 10 May 2021, 9:00 to 11:00, five
    // times, reminding at 8:00 (an hour before), saved.
    TTaskPtr WeeklySeries()
    {
        // A new task is a whole-day one; the flag is cleared first because this series has times
        // of day.
        TTaskPtr task = NewTask();
        task->SetWholeDayFlag(false);
        task->SetStartTime(At(2021, 5, 10, 9));
        task->SetEndTime(At(2021, 5, 10, 11));
        task->SetRemindType(TRemindType::rtAtSpecialTime);
        task->SetRemindSpecialTime(At(2021, 5, 10, 8));
        task->SetRecurrencePattern(TRecurrencePattern::rpWeekly);
        task->SetWeeklyPattern(TDaysOfWeek{Monday});
        task->SetRecurrenceFrequency(1);
        task->SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByTimes);
        // The five occurrences are 10, 17, 24 and 31 May and 7 June. The first is the current one,
        // so four are left after it.
        task->SetRecurrenceTimes(5);
        task->SetRecurrenceStartDate(At(2021, 5, 10));
        task->SetRecurrenceEndDate(At(2021, 6, 7)); // the fifth Monday, as the editor stores it
        task->Save();
        return task;
    }

    // Counts series, completed copies and rows in the recycle bin alike.
    int TaskCount() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Task")).toInt(); }
    QList<int32_t> CopiesOf(int32_t ASeriesKey)
    {
        // A completed copy carries the key of its series in C_RegularTaskID, which is empty in the
        // series row itself. Sorting by key puts the copy stored first at index 0.
        QList<int32_t> keys;
        IDataSetSourcePtr rows =
            DBFile().Conn()->ExecuteQuery(QStringLiteral("SELECT C_ID FROM T_Task WHERE C_RegularTaskID = %1 ORDER BY "
                                                         "C_ID")
                                              .arg(ASeriesKey),
                                          TqvDataSetType::dstReader);
        for (rows->First(); !rows->Eof(); rows->Next())
            keys << rows->Fields()[0]->AsInteger();
        return keys;
    }
    // The remind times of the logged-in user's reminder rows of a task.
    QList<TDateTime> RemindTimes(int32_t AKey)
    {
        QList<TDateTime> times;
        // Type 3 is the InfoTypeID of tasks; without it the reminder of another kind of object
        // with the same key would be counted too. The rows come in no set order, so callers
        // compare a single row or just the number of rows.
        IDataSetSourcePtr rows = DBFile().Conn()->ExecuteQuery(
            QStringLiteral("SELECT C_RemindTime FROM T_Reminder WHERE C_InfoTypeID = 3 AND C_InfoID = %1").arg(AKey),
            TqvDataSetType::dstReader);
        for (rows->First(); !rows->Eof(); rows->Next())
            times << rows->Fields()[0]->AsDateTime();
        return times;
    }
    // Makes the file refuse to store completed copies of series rows.
    void RefuseCompletedCopies()
    {
        Exec({QStringLiteral("CREATE EXCEPTION E_TestRefused 'refused by the test'")});
        // A series row has no C_RegularTaskID and passes, so plain tasks and series can still be
        // inserted. Saving a completed series fails at the point where its copy is to be written.
        Exec({QStringLiteral("CREATE TRIGGER BI_TestRefuseCopy FOR T_Task ACTIVE BEFORE INSERT POSITION 10 AS BEGIN "
                             "IF (NEW.C_RegularTaskID IS NOT NULL) THEN EXCEPTION E_TestRefused; END")});
    }
    // Drops the trigger but leaves the exception defined, so RefuseCompletedCopies can run once
    // per file.
    void AcceptCompletedCopies() { Exec({QStringLiteral("DROP TRIGGER BI_TestRefuseCopy")}); }
};

// ---- A new task and the four views of completion ------------------------------------------------

TEST_F(TaskTest, ANewTaskIsNotStartedWholeDayWithoutDatesAndAssignedToItsCreator)
{
    TTaskPtr task = NewTask();
    EXPECT_EQ(task->State(), TTaskState::tsNotStarted);
    EXPECT_EQ(task->CompletionPercent(), 0);
    EXPECT_FALSE(task->CompletedFlag());
    EXPECT_EQ(task->CompletionTime(), NullDateTime);
    EXPECT_TRUE(task->WholeDayFlag());
    EXPECT_EQ(task->StartTime(), NullDateTime);
    EXPECT_EQ(task->EndTime(), NullDateTime);
    EXPECT_TRUE(task->EndTimeIsNull());
    EXPECT_EQ(task->RemindType(), TRemindType::rtNoRemind);
    // One day in minutes, 24 * 60, present although the new task has no reminder.
    EXPECT_EQ(task->RemindBeforeMinutes(), 1440);
    EXPECT_EQ(task->AssignedTo(), task->Creator());
    EXPECT_EQ(task->LabelID(), 1);
    // Zero, not the -1 that stands for an empty column, so a new task has its work minutes filled
    // in.
    EXPECT_EQ(task->TotalWorkMinutes(), 0);
    EXPECT_EQ(task->ActualWorkMinutes(), 0);
    EXPECT_FALSE(task->RecurrenceOnCompletionTime());

    task->Save();
    // Read back through a second object, so the values below come from the file.
    TTaskPtr loaded = Load(task->Key());
    EXPECT_EQ(loaded->Content(), QStringLiteral("Water the plants"));
    EXPECT_TRUE(loaded->FieldByName(QStringLiteral("C_CommentIsCompressed")).AsBoolean());
    EXPECT_EQ(loaded->State(), TTaskState::tsNotStarted);
}

// The four values that describe how far a task is done. Changing one of them has to bring the
// others along, so the cases state them together.
struct TCompletion {
    TTaskState State;
    int Percent;
    TDateTime CompletionTime;
    bool Flag;
};

// Each case takes a new task through Before, optionally through the file, and then through Change,
// and checks the four values at the end. The file matters because a loaded task no longer goes
// back to the state it had before completion.
TEST_F(TaskTest, StatePercentageCompletionTimeAndFlagFollowEachOther)
{
    const TDateTime now = At(2021, 5, 10, 14, 30);
    // The stamp of a completed whole-day task: the date of the fixed clock at 00:00, where a timed
    // task gets 14:30.
    const TDateTime today = At(2021, 5, 10);
    using TStep = std::function<void(TTask&)>;
    // Without this step the task stays a whole-day one and its completion is stamped with the date
    // alone.
    const TStep timed = [](TTask& T) { T.SetWholeDayFlag(false); };
    const struct {
        const char* Name;
        TStep Before;     // on a new task
        bool StoreBefore; // saved and loaded again after Before
        TStep Change;
        TCompletion Expected;
    } cases[] = {
        {"awaiting, completed, then 50 % returns to awaiting",
         [](TTask& T) {
             // The object remembers the state it had before completion. Going down from 100 to 50
             // % therefore leads back to awaiting, not to in progress.
             T.SetState(TTaskState::tsAwaiting);
             T.SetState(TTaskState::tsCompleted);
         },
         false,
         [](TTask& T) { T.SetCompletionPercent(50); },
         {TTaskState::tsAwaiting, 50, NullDateTime, false}},
        {"loaded as completed, 50 % makes it in progress",
         [](TTask& T) {
             // The same steps as in the case above, but saved and loaded in between. The
             // remembered state is then gone, and 50 % gives in progress.
             T.SetState(TTaskState::tsAwaiting);
             T.SetState(TTaskState::tsCompleted);
         },
         true,
         [](TTask& T) { T.SetCompletionPercent(50); },
         {TTaskState::tsInProgress, 50, NullDateTime, false}},
        {"a completion time completes an in-progress task",
         [](TTask& T) { T.SetState(TTaskState::tsInProgress); },
         false,
         [&](TTask& T) { T.SetCompletionTime(now); },
         {TTaskState::tsCompleted, 100, now, true}},
        {"clearing the completion time returns to in progress at 100 %",
         [&](TTask& T) {
             // Clearing the completion time takes back the state and the flag but leaves the
             // percentage, so a task can be in progress at 100 %.
             T.SetState(TTaskState::tsInProgress);
             T.SetCompletionTime(now);
         },
         false,
         [](TTask& T) { T.SetCompletionTime(NullDateTime); },
         {TTaskState::tsInProgress, 100, NullDateTime, false}},
        {"completing a whole-day task stamps today at 00:00",
         nullptr,
         false,
         [](TTask& T) { T.SetState(TTaskState::tsCompleted); },
         {TTaskState::tsCompleted, 100, today, true}},
        {"completing a timed task stamps the moment",
         timed,
         false,
         [](TTask& T) { T.SetState(TTaskState::tsCompleted); },
         {TTaskState::tsCompleted, 100, now, true}},
        {"100 % completes",
         timed,
         false,
         [](TTask& T) { T.SetCompletionPercent(100); },
         {TTaskState::tsCompleted, 100, now, true}},
        {"0 % is not started",
         [](TTask& T) { T.SetState(TTaskState::tsInProgress); },
         false,
         [](TTask& T) {
             // The step through 40 makes the following 0 a real change; 0 % then overrides the
             // state in progress.
             T.SetCompletionPercent(40);
             T.SetCompletionPercent(0);
         },
         {TTaskState::tsNotStarted, 0, NullDateTime, false}},
        {"30 % on a not started task is in progress",
         nullptr,
         false,
         [](TTask& T) { T.SetCompletionPercent(30); },
         {TTaskState::tsInProgress, 30, NullDateTime, false}},
        {"postponed stays postponed at its percentage",
         [](TTask& T) { T.SetCompletionPercent(30); },
         false,
         [](TTask& T) { T.SetState(TTaskState::tsPostponed); },
         {TTaskState::tsPostponed, 30, NullDateTime, false}},
        {"checking the flag completes",
         timed,
         false,
         [](TTask& T) { T.SetCompletedFlag(true); },
         {TTaskState::tsCompleted, 100, now, true}},
        {"clearing the flag is not started at 0 %",
         [](TTask& T) {
             // Unlike clearing the completion time, clearing the flag starts the task afresh: the
             // awaiting state is not brought back and the percentage falls to 0.
             T.SetState(TTaskState::tsAwaiting);
             T.SetCompletedFlag(true);
         },
         false,
         [](TTask& T) { T.SetCompletedFlag(false); },
         {TTaskState::tsNotStarted, 0, NullDateTime, false}},
        {"reopening a completed task returns to its state before",
         [](TTask& T) {
             // The counterpart of the case before: from the same starting point, clearing the
             // completion time brings awaiting back and keeps 100 %.
             T.SetState(TTaskState::tsAwaiting);
             T.SetCompletedFlag(true);
         },
         false,
         [](TTask& T) { T.SetCompletionTime(NullDateTime); },
         {TTaskState::tsAwaiting, 100, NullDateTime, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTaskPtr task = NewTask();
        // Cases without a first step hold nullptr, which makes an empty std::function; calling one
        // would throw std::bad_function_call.
        if (c.Before)
            c.Before(*task);
        if (c.StoreBefore) {
            task->Save();
            // The object is replaced by one from the file, so the change below acts on a task that
            // knows its stored columns alone.
            task = Load(task->Key());
        }
        c.Change(*task);
        EXPECT_EQ(task->State(), c.Expected.State);
        EXPECT_EQ(task->CompletionPercent(), c.Expected.Percent);
        EXPECT_TRUE(TDateUtils::SameDateTime(task->CompletionTime(), c.Expected.CompletionTime))
            << task->CompletionTime();
        EXPECT_EQ(task->CompletedFlag(), c.Expected.Flag);
    }
}

TEST_F(TaskTest, TheDueDateFlagAndTheRecurrenceRemindTypeFollowTheirColumns)
{
    TTaskPtr task = NewTask();
    task->SetEndTime(At(2021, 5, 12));
    EXPECT_FALSE(task->EndTimeIsNull());
    // Setting the flag empties the due date. Taking the flag back cannot restore it, so 12 May is
    // lost and the due date stays empty.
    task->SetEndTimeIsNull(true);
    EXPECT_EQ(task->EndTime(), NullDateTime);
    task->SetEndTimeIsNull(false);
    EXPECT_EQ(task->EndTime(), NullDateTime);

    // The type set for the current occurrence is taken over for the following ones, unless the
    // task is marked as clearing its reminder. With that mark set, rtNoRemind reaches the current
    // occurrence alone and later ones keep rtBeforeEndTime.
    task->SetRemindType(TRemindType::rtBeforeEndTime);
    EXPECT_EQ(task->RecurrenceRemindType(), TRemindType::rtBeforeEndTime);
    task->SetInProcessClearReminding(true);
    task->SetRemindType(TRemindType::rtNoRemind);
    EXPECT_EQ(task->RecurrenceRemindType(), TRemindType::rtBeforeEndTime);
}

TEST_F(TaskTest, ACompletionPercentageOutsideTheRangeIsStoredAsItsNearestBound)
{
    const struct {
        const char* Name;
        bool ThroughColumn; // written to the column directly, not through the property
        int Written;
        int Stored;
    } cases[] = {
        {"150 through the property", false, 150, 100}, {"-20 through the property", false, -20, 0},
        {"150 into the column", true, 150, 100},       {"-20 into the column", true, -20, 0},
        {"55 into the column", true, 55, 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTaskPtr task = NewTask();
        if (c.ThroughColumn)
            task->FieldByName(QStringLiteral("C_CompletionPercent")).SetAsInteger(c.Written);
        else
            task->SetCompletionPercent(c.Written);
        // A value written straight to the column passes by SetCompletionPercent, so the range has
        // to hold when the row is saved as well: 150 becomes 100, -20 becomes 0 and 55 stays. The
        // object must show the corrected value afterwards.
        task->Save();
        EXPECT_EQ(
            Scalar(QStringLiteral("SELECT C_CompletionPercent FROM T_Task WHERE C_ID = %1").arg(task->Key())).toInt(),
            c.Stored);
        EXPECT_EQ(task->CompletionPercent(), c.Stored);
    }
}

// ---- Series ------------------------------------------------------------------------------------------

TEST_F(TaskTest, CompletingAWeeklySeriesStoresACopyAndMovesTheSeriesToTheNextMonday)
{
    TTaskPtr series = WeeklySeries();
    const int32_t key = series->Key();
    // Kept because saving gives the series a new order and hands this one to the copy.
    const double oldOrder = series->Order();
    EXPECT_EQ(series->ScheduledTime(), At(2021, 5, 10, 9));
    // Counts the occurrences after the current one, 5 - 1 = 4.
    EXPECT_EQ(series->RecurrenceLeftTimes(), 4);
    EXPECT_EQ(RemindTimes(key), QList<TDateTime>{At(2021, 5, 10, 8)});

    series->SetState(TTaskState::tsCompleted);
    // Save does the whole step: it stores the completed occurrence as a copy, moves the series row
    // to the next Monday and replaces its reminder row.
    series->Save();

    const QList<int32_t> copies = CopiesOf(key);
    ASSERT_EQ(copies.size(), 1);
    // After the save the series offers the copy it has just stored; it is null when no copy was
    // made.
    EXPECT_EQ(series->InsertedCompletedTask()->Key(), copies[0]);
    TTaskPtr copy = Load(copies[0]);
    EXPECT_EQ(copy->State(), TTaskState::tsCompleted);
    // The copy keeps the dates of 10 May and gets the fixed clock as completion time. It takes
    // over the old order, so it stands where the series stood, but has a GUID of its own because
    // both rows live on in the same file.
    EXPECT_EQ(copy->RegularTaskID(), key);
    EXPECT_EQ(copy->StartTime(), At(2021, 5, 10, 9));
    EXPECT_EQ(copy->EndTime(), At(2021, 5, 10, 11));
    EXPECT_EQ(copy->CompletionTime(), At(2021, 5, 10, 14, 30));
    EXPECT_EQ(copy->Order(), oldOrder);
    EXPECT_NE(copy->GUID(), series->GUID());
    // A completed occurrence has nothing left to remind of, so no reminder row is made for the
    // copy.
    EXPECT_TRUE(RemindTimes(copies[0]).isEmpty());

    TTaskPtr moved = Load(key);
    // The series starts its next occurrence unfinished, in all four completion values, under the
    // same key as before.
    EXPECT_EQ(moved->State(), TTaskState::tsNotStarted);
    EXPECT_EQ(moved->CompletionPercent(), 0);
    EXPECT_EQ(moved->CompletionTime(), NullDateTime);
    EXPECT_FALSE(moved->CompletedFlag());
    // Start, end and the special remind time move by the same seven days: 9:00, 11:00 and 8:00 on
    // 10 May become the same times on 17 May. Three occurrences are left after that one.
    EXPECT_EQ(moved->StartTime(), At(2021, 5, 17, 9));
    EXPECT_EQ(moved->EndTime(), At(2021, 5, 17, 11));
    EXPECT_EQ(moved->ScheduledTime(), At(2021, 5, 17, 9));
    EXPECT_EQ(moved->RecurrenceLeftTimes(), 3);
    EXPECT_EQ(moved->RemindSpecialTime(), At(2021, 5, 17, 8));
    // The series now takes the default order that belongs to the key of the copy, as if it were
    // the row added last.
    EXPECT_EQ(moved->Order(), TInfoObject::GetDefaultOrder(copies[0]));
    EXPECT_EQ(RemindTimes(key), QList<TDateTime>{At(2021, 5, 17, 8)});
    EXPECT_EQ(TaskCount(), 2);
}

TEST_F(TaskTest, ANextOccurrenceWithoutAReminderLeavesNoReminderRowOfTheCompletedOne)
{
    TTaskPtr series = WeeklySeries();
    // Sets the reminder for the occurrences to come. The current one keeps its own, which is why
    // one reminder row is still expected after this save.
    series->SetRecurrenceRemindType(TRemindType::rtNoRemind);
    series->Save();
    ASSERT_EQ(RemindTimes(series->Key()).size(), 1);

    series->SetState(TTaskState::tsCompleted);
    series->Save();
    // With the move the recurrence's type becomes the type of the task. The row for 10 May has to
    // be removed at the same time, or it would go on reminding of an occurrence already done.
    EXPECT_EQ(series->RemindType(), TRemindType::rtNoRemind);
    EXPECT_EQ(series->StartTime(), At(2021, 5, 17, 9));
    EXPECT_TRUE(RemindTimes(series->Key()).isEmpty());
}

TEST_F(TaskTest, ASeriesRepeatingThreeDaysAfterCompletionIsDueThreeDaysAfterTheCompletionDay)
{
    TTaskPtr series = NewTask();
    series->SetWholeDayFlag(false);
    series->SetStartTime(At(2021, 6, 1, 10));
    series->SetRecurrencePattern(TRecurrencePattern::rpDaily);
    series->SetRecurrenceFrequency(3);
    // The next date is counted from the day of completion, not from the planned day. Completed on
    // 5 June, the task is due on 8 June; counted from 1 June it would have been 4 June.
    series->SetRecurrenceOnCompletionTime(true);
    series->SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByTimes);
    series->SetRecurrenceTimes(5);
    series->SetRecurrenceStartDate(At(2021, 6, 1));
    series->Save();

    // The clock moves on four days, so the day of completion differs from the planned one. The
    // completion time of the copy comes from it.
    SetClock([] { return At(2021, 6, 5, 15); });
    series->SetState(TTaskState::tsCompleted);
    series->Save();

    ASSERT_EQ(CopiesOf(series->Key()).size(), 1);
    EXPECT_EQ(Load(CopiesOf(series->Key())[0])->CompletionTime(), At(2021, 6, 5, 15));
    TTaskPtr moved = Load(series->Key());
    // The day follows the completion, but the time of day stays the 10:00 of the planned start,
    // not the 15:00 of the completion. The due time was empty and stays empty.
    EXPECT_EQ(moved->StartTime(), At(2021, 6, 8, 10));
    EXPECT_EQ(moved->EndTime(), NullDateTime);
    EXPECT_EQ(moved->State(), TTaskState::tsNotStarted);
    EXPECT_EQ(moved->RecurrenceLeftTimes(), 3);
}

TEST_F(TaskTest, TheLastOccurrenceStaysCompletedInTheSeriesRow)
{
    const struct {
        const char* Name;
        bool OnCompletion;
    } cases[] = {{"by the calendar", false}, {"after completion, no occurrence left", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTaskPtr series = NewTask(QString::fromLatin1(c.Name));
        series->SetStartTime(At(2021, 5, 10));
        series->SetRecurrencePattern(TRecurrencePattern::rpWeekly);
        series->SetWeeklyPattern(TDaysOfWeek{Monday});
        series->SetRecurrenceFrequency(1);
        series->SetRecurrenceOnCompletionTime(c.OnCompletion);
        series->SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByTimes);
        // A single occurrence: nothing is left after it, so completing the task has no next date
        // to move to, whichever way the date is counted.
        series->SetRecurrenceTimes(1);
        series->SetRecurrenceStartDate(At(2021, 5, 10));
        series->SetRecurrenceEndDate(At(2021, 5, 10));
        series->Save();
        EXPECT_EQ(series->RecurrenceLeftTimes(), 0);

        series->SetState(TTaskState::tsCompleted);
        series->Save();
        // No copy is made, because the series row itself stays as the completed occurrence with
        // its date unchanged.
        EXPECT_EQ(series->InsertedCompletedTask(), nullptr);
        EXPECT_TRUE(CopiesOf(series->Key()).isEmpty());
        TTaskPtr loaded = Load(series->Key());
        EXPECT_EQ(loaded->State(), TTaskState::tsCompleted);
        EXPECT_EQ(loaded->StartTime(), At(2021, 5, 10));
    }
}

TEST_F(TaskTest, SkippingAnOccurrenceMovesTheSeriesWithoutACopyAndDoesNothingAtTheEnd)
{
    TTaskPtr series = WeeklySeries();
    // Gives the task a state that skipping has to reset; without this the check for not started
    // below would hold anyway.
    series->SetState(TTaskState::tsInProgress);
    // Skipping moves the object on in memory and leaves no completed copy; the file follows with
    // Save.
    series->SkipOneOccurence();
    series->Save();
    EXPECT_TRUE(CopiesOf(series->Key()).isEmpty());
    TTaskPtr loaded = Load(series->Key());
    EXPECT_EQ(loaded->StartTime(), At(2021, 5, 17, 9));
    EXPECT_EQ(loaded->State(), TTaskState::tsNotStarted);
    EXPECT_EQ(loaded->RecurrenceLeftTimes(), 3);

    // Three more skips reach the fifth and last Monday; a further one changes nothing.
    for (int i = 0; i < 3; ++i)
        loaded->SkipOneOccurence();
    // The skips go from 17 May over 24 and 31 May to 7 June.
    EXPECT_EQ(loaded->StartTime(), At(2021, 6, 7, 9));
    // A state other than not started shows that the skip at the end leaves the state alone as well
    // as the date.
    loaded->SetState(TTaskState::tsAwaiting);
    loaded->SkipOneOccurence();
    EXPECT_EQ(loaded->StartTime(), At(2021, 6, 7, 9));
    EXPECT_EQ(loaded->State(), TTaskState::tsAwaiting);
    EXPECT_EQ(loaded->RecurrenceLeftTimes(), 0);
}

TEST_F(TaskTest, ARepeatingTaskWithoutDatesIsStoredAsOneTime)
{
    TTaskPtr task = NewTask();
    task->SetRecurrencePattern(TRecurrencePattern::rpDaily);
    task->SetRecurrenceFrequency(1);
    task->SetRecurrenceStartDate(At(2021, 5, 10));
    // With neither a start nor a due date there is nothing the repetition could be counted from,
    // so saving turns the pattern into rpOnce.
    task->Save();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_RecurrencePattern FROM T_Task WHERE C_ID = %1").arg(task->Key())).toInt(),
              static_cast<int>(TRecurrencePattern::rpOnce));

    // Made to repeat by the editor, it becomes due on the series' start date.
    TTaskPtr other = NewTask();
    other->SetRecurrenceStartDate(At(2021, 5, 12));
    other->AutoSetEndTimeByRecurrenceStartDate();
    EXPECT_EQ(other->EndTime(), At(2021, 5, 12));
    // With a start date present the due date already set is left as it is.
    other->SetStartTime(At(2021, 5, 11));
    other->AutoSetEndTimeByRecurrenceStartDate();
    EXPECT_EQ(other->EndTime(), At(2021, 5, 12));
}

TEST_F(TaskTest, ANewCompletedRepeatingTaskIsStoredAsOneCopyAndAMovedSeries)
{
    TTaskPtr task = NewTask();
    task->SetStartTime(At(2021, 5, 10));
    task->SetRecurrencePattern(TRecurrencePattern::rpWeekly);
    task->SetWeeklyPattern(TDaysOfWeek{Monday});
    task->SetRecurrenceFrequency(1);
    task->SetRecurrenceStartDate(At(2021, 5, 10));
    // Completes the task with a time of its own, earlier than both the start and the fixed clock,
    // to show that the copy keeps the given time and does not take the current one.
    task->SetCompletionTime(At(2021, 5, 9, 18));
    ASSERT_EQ(task->State(), TTaskState::tsCompleted);
    task->Save();

    // One save of a new task writes two rows: the completed occurrence of 10 May and the series,
    // already moved to 17 May.
    EXPECT_EQ(TaskCount(), 2);
    const QList<int32_t> copies = CopiesOf(task->Key());
    ASSERT_EQ(copies.size(), 1);
    TTaskPtr copy = Load(copies[0]);
    EXPECT_EQ(copy->State(), TTaskState::tsCompleted);
    EXPECT_EQ(copy->StartTime(), At(2021, 5, 10));
    EXPECT_EQ(copy->CompletionTime(), At(2021, 5, 9, 18));
    TTaskPtr series = Load(task->Key());
    EXPECT_EQ(series->State(), TTaskState::tsNotStarted);
    EXPECT_EQ(series->StartTime(), At(2021, 5, 17));
}

TEST_F(TaskTest, ACopyThatCannotBeStoredLeavesNothingAndTheTaskAsTheUserHadIt)
{
    RefuseCompletedCopies();

    // A new completed repeating task: neither row stays.
    TTaskPtr task = NewTask();
    task->SetStartTime(At(2021, 5, 10));
    task->SetRecurrencePattern(TRecurrencePattern::rpWeekly);
    task->SetWeeklyPattern(TDaysOfWeek{Monday});
    task->SetRecurrenceFrequency(1);
    task->SetRecurrenceStartDate(At(2021, 5, 10));
    task->SetState(TTaskState::tsCompleted);
    // The series row and its copy are stored together or not at all. The refused copy also takes
    // back the new series row, so the table is empty again.
    EXPECT_ANY_THROW(task->Save());
    EXPECT_EQ(TaskCount(), 0);
    // The object must be back where it was before Save: still new, modified, completed and on 10
    // May. Otherwise a second attempt would update a row that does not exist or store the wrong
    // occurrence.
    EXPECT_TRUE(task->IsNew());
    EXPECT_TRUE(task->Modified());
    EXPECT_EQ(task->State(), TTaskState::tsCompleted);
    EXPECT_EQ(task->StartTime(), At(2021, 5, 10));
    EXPECT_EQ(task->InsertedCompletedTask(), nullptr);

    // A stored series: its row stays at the occurrence, unchanged.
    TTaskPtr series = WeeklySeries();
    const double order = series->Order();
    // An ordinary edit saved along with the completion, to show that the failed save keeps it out
    // of the file but leaves it in the object.
    series->SetContent(QStringLiteral("Water the garden"));
    series->SetState(TTaskState::tsCompleted);
    EXPECT_ANY_THROW(series->Save());
    // The one row is the series stored by WeeklySeries, which the trigger let through.
    EXPECT_EQ(TaskCount(), 1);
    // What the file holds: the occurrence of 10 May with the old text, order and reminder row,
    // although the save had begun to move the series on.
    TTaskPtr stored = Load(series->Key());
    EXPECT_EQ(stored->State(), TTaskState::tsNotStarted);
    EXPECT_EQ(stored->StartTime(), At(2021, 5, 10, 9));
    EXPECT_EQ(stored->Content(), QStringLiteral("Water the plants"));
    EXPECT_EQ(stored->Order(), order);
    EXPECT_EQ(RemindTimes(series->Key()), QList<TDateTime>{At(2021, 5, 10, 8)});
    // What the object holds: the user's completion and new text, with the start time and order not
    // yet moved, and still marked as modified so that it can be saved again.
    EXPECT_EQ(series->State(), TTaskState::tsCompleted);
    EXPECT_EQ(series->StartTime(), At(2021, 5, 10, 9));
    EXPECT_EQ(series->Content(), QStringLiteral("Water the garden"));
    EXPECT_EQ(series->Order(), order);
    EXPECT_TRUE(series->Modified());

    // Once the file takes copies again, saving again stores what the user had.
    AcceptCompletedCopies();
    // Both objects are saved again without being set anew, so whatever the failed saves had failed
    // to put back would show in the rows below.
    task->Save();
    series->Save();
    EXPECT_EQ(CopiesOf(task->Key()).size(), 1);
    EXPECT_EQ(CopiesOf(series->Key()).size(), 1);
    TTaskPtr moved = Load(series->Key());
    EXPECT_EQ(moved->StartTime(), At(2021, 5, 17, 9));
    EXPECT_EQ(moved->Content(), QStringLiteral("Water the garden"));
    EXPECT_EQ(RemindTimes(series->Key()), QList<TDateTime>{At(2021, 5, 17, 8)});
    // Two series and one completed copy of each.
    EXPECT_EQ(TaskCount(), 4);
}

TEST_F(TaskTest, TheFirstOccurrenceGivesTheSeriesItsTimeOfDayAndLength)
{
    TTaskPtr series = WeeklySeries();
    EXPECT_EQ(series->TaskRecurrenceOnStartOrEndTimeKind(), TTaskRecurrenceOnStartOrEndTimeKind::trosetkStartTime);
    // The begin time is a time of day without a date, here the difference between 9:00 and
    // midnight of the same day.
    EXPECT_TRUE(TDateUtils::SameTime(series->GetBeginTime(), At(2021, 5, 10, 9) - At(2021, 5, 10)));
    // From 9:00 to 11:00 are 120 minutes.
    EXPECT_EQ(series->GetDurationMinutes(), 120);

    // 30 December 1899 is day zero of a TDateTime, so the value holds 13:15 and no date. The first
    // occurrence keeps its day and its length: 13:15 plus 120 minutes gives 15:15.
    series->SetBeginTime(At(1899, 12, 30, 13, 15));
    EXPECT_TRUE(TDateUtils::SameDateTime(series->FirstDueStartTime(), At(2021, 5, 10, 13, 15)));
    EXPECT_TRUE(TDateUtils::SameDateTime(series->FirstDueEndTime(), At(2021, 5, 10, 15, 15)));
    // A length of -1 stands for no due time, both when set and when read back.
    series->SetDurationMinutes(-1);
    EXPECT_EQ(series->FirstDueEndTime(), NullDateTime);
    EXPECT_EQ(series->GetDurationMinutes(), -1);

    // A series with a due date only is anchored on the due time.
    TTaskPtr dueOnly = NewTask();
    dueOnly->SetWholeDayFlag(false);
    dueOnly->SetEndTime(At(2021, 5, 11, 17));
    dueOnly->SetRecurrencePattern(TRecurrencePattern::rpDaily);
    dueOnly->SetRecurrenceFrequency(1);
    dueOnly->SetRecurrenceStartDate(At(2021, 5, 11));
    EXPECT_EQ(dueOnly->TaskRecurrenceOnStartOrEndTimeKind(), TTaskRecurrenceOnStartOrEndTimeKind::trosetkEndTime);
    dueOnly->Save();
    // With an empty start the scheduled time is the due time. The daily step then moves the due
    // time to 12 May, 17:00, and leaves the start empty.
    EXPECT_EQ(dueOnly->ScheduledTime(), At(2021, 5, 11, 17));
    dueOnly->SetCompletedFlag(true);
    dueOnly->Save();
    TTaskPtr moved = Load(dueOnly->Key());
    EXPECT_EQ(moved->StartTime(), NullDateTime);
    EXPECT_EQ(moved->EndTime(), At(2021, 5, 12, 17));
}

// What observers of tasks and of the user's reminder rows hear, each with the
// number of completed copies stored when they hear it.
class TTaskListener : public IDomainObserver, public IDomainObserverEx {
public:
    // Registers for tasks and for reminders. The callback is run anew at each message, so the
    // number shows what was stored at the moment the observer was told.
    explicit TTaskListener(std::function<int()> ACopiesStored) : FCopiesStored(std::move(ACopiesStored))
    {
        TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole();
        for (TDomainClass subject : {TTask::ClassType(), TReminder::ClassType()}) {
            mgr->InsertNotification(this, subject);
            mgr->UpdateNotification(this, subject);
            mgr->RecordDeletedNotification(this, subject);
        }
    }
    // Takes back the same three registrations for both classes; the manager must not be left with
    // a pointer to a listener that is gone.
    ~TTaskListener() override
    {
        TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole();
        for (TDomainClass subject : {TTask::ClassType(), TReminder::ClassType()}) {
            mgr->RemoveInsertNotification(this, subject);
            mgr->RemoveUpdateNotification(this, subject);
            mgr->RemoveRecordDeletedNotification(this, subject);
        }
    }
    void DomainInserted(TDomainObject* AObject) override { Told("inserted", AObject); }
    void DomainUpdated(TDomainObject* AObject) override { Told("updated", AObject); }
    void DomainDeleted(TDomainObject*) override {}
    void DeletedFlagChanged(TDomainClass, const TIntegerDynArray&, bool) override {}
    void RecordDeleted(TDomainClass AClass, const TIntegerDynArray&) override
    {
        Heard << QStringLiteral("%1 deleted, %2 copies").arg(AClass->ClassName()).arg(FCopiesStored());
    }
    QStringList Heard;

private:
    // Builds one line for each message, such as "TTask inserted copy, 1 copies". A task without a
    // RegularTaskID is called a series, one with it a copy; a reminder gets neither word.
    void Told(const char* AWhat, TDomainObject* AObject)
    {
        QString what = QStringLiteral("%1 %2").arg(AObject->DomainClassType()->ClassName(), QLatin1String(AWhat));
        if (auto* task = dynamic_cast<TTask*>(AObject))
            what += task->RegularTaskID() == NullID ? QStringLiteral(" series") : QStringLiteral(" copy");
        Heard << QStringLiteral("%1, %2 copies").arg(what).arg(FCopiesStored());
    }
    std::function<int()> FCopiesStored;
};

TEST_F(TaskTest, ObserversHearOfTheMovedSeriesAndItsCopyOnlyOnceBothAreStored)
{
    TTaskPtr series = WeeklySeries();
    const int32_t key = series->Key();
    // Created after the series is stored, so the insertion of the series itself is not among the
    // messages.
    TTaskListener listener([this, key] { return static_cast<int>(CopiesOf(key).size()); });

    RefuseCompletedCopies();
    series->SetState(TTaskState::tsCompleted);
    EXPECT_ANY_THROW(series->Save());
    // A save that is taken back must tell nobody, or windows would show a move that did not
    // happen.
    EXPECT_EQ(listener.Heard, QStringList());

    AcceptCompletedCopies();
    series->Save();
    // The messages come in this order, and even the first of them counts one copy. The series is
    // therefore announced when its copy is already stored, although the copy's own message comes
    // last.
    EXPECT_EQ(listener.Heard, (QStringList{QStringLiteral("TTask updated series, 1 copies"),
                                           QStringLiteral("TReminder updated, 1 copies"),
                                           QStringLiteral("TTask inserted copy, 1 copies")}));
}

TEST_F(TaskTest, ACompletedCopyWhoseRecurrenceIsEditedBecomesASeriesOfItsOwn)
{
    TTaskPtr series = WeeklySeries();
    series->SetState(TTaskState::tsCompleted);
    series->Save();
    TTaskPtr copy = Load(CopiesOf(series->Key())[0]);
    EXPECT_FALSE(copy->IsNewRegularTask());

    // Changing a recurrence setting marks the copy as a series to be. Saving then cuts its link to
    // the old series and starts a count of its own.
    copy->SetRecurrenceFrequency(2);
    EXPECT_TRUE(copy->IsNewRegularTask());
    copy->SetStartTime(At(2021, 5, 11, 10));
    copy->SetEndTime(At(2021, 5, 11, 12));
    copy->Save();
    TTaskPtr own = Load(copy->Key());
    EXPECT_EQ(own->RegularTaskID(), NullID);
    // The first occurrence takes the dates edited into the copy.
    EXPECT_EQ(own->FirstDueStartTime(), At(2021, 5, 11, 10));
    EXPECT_EQ(own->FirstDueEndTime(), At(2021, 5, 11, 12));
    // The number of times taken over from the old series starts again at five, so four are left
    // after the first.
    EXPECT_EQ(own->RecurrenceLeftTimes(), 4);
    // 11 May is a Tuesday, while the recurrence taken over runs on Mondays from 10 May. The
    // scheduled time has the day of the recurrence and the 10:00 of the new start.
    EXPECT_EQ(own->ScheduledTime(), At(2021, 5, 10, 10));
    EXPECT_FALSE(own->IsNewRegularTask());
}

// The keys of the reminder rows that this program's window is told are gone.
class TDeletedRemindersListener : public IDomainObserver, public IDomainObserverEx {
public:
    TDeletedRemindersListener()
    {
        TDomainNotificationMgr::Sole()->RecordDeletedNotification(this, TReminder::ClassType());
    }
    ~TDeletedRemindersListener() override
    {
        TDomainNotificationMgr::Sole()->RemoveRecordDeletedNotification(this, TReminder::ClassType());
    }
    void DomainInserted(TDomainObject*) override {}
    void DomainUpdated(TDomainObject*) override {}
    void DomainDeleted(TDomainObject*) override {}
    void DeletedFlagChanged(TDomainClass, const TIntegerDynArray&, bool) override {}
    // Keys are appended, so the deletions of one action may be told in one message or in several.
    void RecordDeleted(TDomainClass, const TIntegerDynArray& AKeys) override { Keys << AKeys; }
    TIntegerDynArray Keys;
};

// A task put into the recycle bin takes its subtasks with it, and none of
// them reminds from there; a subtask restored brings back its parents, each
// with its one reminder row, also when it kept its row from an older program.
TEST_F(TaskTest, SubtasksInTheRecycleBinDoNotRemindAndComeBackWithOneRowEach)
{
    // A task on 20 May with a reminder at 8:30, half an hour before its start, which lies ahead of
    // the fixed clock. It is saved at once because the next level down needs its key as parent.
    auto reminding = [](const QString& ASubject, int32_t AParentID) {
        TTaskPtr task = NewTask(ASubject);
        task->SetWholeDayFlag(false);
        task->SetStartTime(At(2021, 5, 20, 9));
        task->SetEndTime(At(2021, 5, 20, 10));
        task->SetRemindType(TRemindType::rtBeforeStartTime);
        task->SetRemindBeforeMinutes(30);
        task->SetParentID(AParentID);
        task->Save();
        return task;
    };
    TTaskPtr parent = reminding(QStringLiteral("Move house"), NullID);
    TTaskPtr child = reminding(QStringLiteral("Pack"), parent->Key());
    TTaskPtr grandchild = reminding(QStringLiteral("Buy boxes"), child->Key());
    TTaskPtr other = reminding(QStringLiteral("Water the plants"), NullID);
    const QList<int32_t> keys{parent->Key(), child->Key(), grandchild->Key(), other->Key()};
    // The number of reminder rows in the order parent, child, grandchild, unrelated task. The last
    // must stay at 1 throughout.
    auto rows = [&] {
        QList<int> counts;
        for (int32_t key : keys)
            counts << static_cast<int>(RemindTimes(key).size());
        return counts;
    };
    // Takes one reminder key per task, which relies on each having exactly one row. The result is
    // sorted because the messages it is compared with have no set order.
    auto rowKeys = [&](const QList<int32_t>& ATasks) {
        TIntegerDynArray result;
        for (int32_t key : ATasks)
            result << Scalar(QStringLiteral("SELECT C_ID FROM T_Reminder WHERE C_InfoTypeID = 3 AND C_InfoID = %1")
                                 .arg(key))
                          .toInt();
        std::sort(result.begin(), result.end());
        return result;
    };
    ASSERT_EQ(rows(), QList<int>({1, 1, 1, 1}));

    // Read before the deletion, since the rows cannot be looked up afterwards.
    const TIntegerDynArray told = rowKeys({parent->Key(), child->Key(), grandchild->Key()});
    TDeletedRemindersListener window;
    parent->Delete();
    EXPECT_EQ(rows(), QList<int>({0, 0, 0, 1})) << "the subtasks went into the recycle bin with their parent";
    std::sort(window.Keys.begin(), window.Keys.end());
    EXPECT_EQ(window.Keys, told) << "the window is told of every row that went";

    // Loaded again because the object in memory was made before its parent was deleted and does
    // not hold the flag set in the file.
    grandchild = Load(grandchild->Key());
    ASSERT_TRUE(grandchild->DeletedFlag());
    // Restoring the lowest task has to bring back child and parent too, as a subtask cannot be
    // shown below a parent that is still in the recycle bin.
    TInfoObjectMapper::ExecuteUnDelete(grandchild.get());
    EXPECT_FALSE(Load(parent->Key())->DeletedFlag());
    EXPECT_EQ(rows(), QList<int>({1, 1, 1, 1})) << "the parents came back with it, each with its row";

    // An older program left the row of a subtask it put into the recycle bin.
    Exec({QStringLiteral("UPDATE T_Task SET C_DeletedFlag = 1 WHERE C_ID = %1").arg(grandchild->Key())});
    // The flag was set by SQL, which leaves the reminder row in place. Restoring must make do with
    // that row; adding another would remind the user twice.
    grandchild = Load(grandchild->Key());
    TInfoObjectMapper::ExecuteUnDelete(grandchild.get());
    EXPECT_EQ(rows(), QList<int>({1, 1, 1, 1})) << "restored, not doubled";

    // Removed for good from the recycle bin, the subtasks' rows go with them.
    parent = Load(parent->Key());
    // The first deletion moves the tree to the recycle bin, and the second removes it for good.
    // The object is loaded in between so that it knows it is already in the bin.
    parent->Delete();
    parent = Load(parent->Key());
    parent->Delete();
    EXPECT_EQ(rows(), QList<int>({0, 0, 0, 1}));
    // The subtask's own row has gone with the parent, not just its reminder.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Task WHERE C_ID = %1").arg(child->Key())).toInt(), 0);
}

TEST_F(TaskTest, WorkMinutesReadMinusOneWhenEmptyAndANegativeValueEmptiesThem)
{
    TTaskPtr task = NewTask();
    task->SetTotalWorkMinutes(-5);
    EXPECT_TRUE(task->TotalWorkMinutesIsNull());
    EXPECT_EQ(task->TotalWorkMinutes(), -1);
    // Taking the null flag back from an empty column makes it 0; a column that already holds a
    // value, like the 90 below, keeps it.
    task->SetTotalWorkMinutesIsNull(false);
    EXPECT_EQ(task->TotalWorkMinutes(), 0);
    task->SetActualWorkMinutes(90);
    task->SetActualWorkMinutesIsNull(false);
    EXPECT_EQ(task->ActualWorkMinutes(), 90);
    task->SetActualWorkMinutesIsNull(true);
    EXPECT_EQ(task->ActualWorkMinutes(), -1);
    EXPECT_TRUE(task->RecurrenceRemindTypeIsNull());
    // The task has no reminder whose type could be taken over, so the column stays empty. Once
    // rtBeforeStartTime is set below, the same call leaves that type in place.
    task->SetRecurrenceRemindTypeIsNull(false);
    EXPECT_TRUE(task->RecurrenceRemindTypeIsNull());
    task->SetRemindType(TRemindType::rtBeforeStartTime);
    task->SetRecurrenceRemindTypeIsNull(false);
    EXPECT_EQ(task->RecurrenceRemindType(), TRemindType::rtBeforeStartTime);
    task->SetRecurrenceRemindTypeIsNull(true);
    EXPECT_TRUE(task->RecurrenceRemindTypeIsNull());
}

TEST_F(TaskTest, TheTaskKindNamesItsColumnsTextsAndShortcuts)
{
    TInfoClass kind = TTask::InfoClass();
    // The queries for reminder rows in these tests use this number, so it must match what
    // reminders store in C_InfoTypeID.
    EXPECT_EQ(kind->InfoTypeID(), 3);
    EXPECT_EQ(kind->InfoTypeGUID(), TGUID(QStringLiteral("{47666590-780C-470F-B438-15A3C1AA6DCD}")));
    // The kind is read through the view V_Task, while the tests write and count rows in the table
    // T_Task.
    EXPECT_EQ(kind->GetTableName(), QStringLiteral("V_Task"));
    EXPECT_EQ(kind->GetNameFieldName(), QStringLiteral("C_Subject"));
    EXPECT_EQ(kind->GetOrderFieldName(), QStringLiteral("C_Order"));
    EXPECT_EQ(kind->GetParentIDFieldName(), QStringLiteral("C_ParentID"));
    EXPECT_EQ(QStringList({kind->InfoTypeName(), kind->InfoTypePluralName(), kind->TitleOfAll(), kind->TitleOfDeleted(),
                           kind->TitleOfMyInfos()}),
              QStringList({"Task", "Tasks", "All Tasks", "Deleted Tasks", "My Tasks"}));
    EXPECT_EQ(kind->GotoShortCut(), QStringLiteral("Ctrl+5"));
    EXPECT_EQ(kind->NewInfoShortCut(), QStringLiteral("Shift+Ctrl+T"));
    EXPECT_TRUE(kind->DefaultGeneralViewSetting().ShowComment);
    EXPECT_EQ(kind->DefaultGeneralViewSetting().DetailsCommentHeightPercent, 25.0);
    // The registry must give back the very same class object for the GUID, not an equal one.
    EXPECT_EQ(TInfoTypeRegistry::GetInfoClass(kind->InfoTypeGUID()), kind);

    TTaskPtr task = NewTask();
    EXPECT_EQ(task->GetLabelClass(), TTaskLabel::LabelClass());
    // A due date and a reminder type together make the task able to remind. Completing it ends
    // that although both are still set.
    task->SetEndTime(At(2021, 5, 12));
    task->SetRemindType(TRemindType::rtBeforeEndTime);
    EXPECT_TRUE(task->CanRemind());
    task->SetState(TTaskState::tsCompleted);
    EXPECT_FALSE(task->CanRemind());
}

// ---- Queries -----------------------------------------------------------------------------------------

class TaskGatewayTest : public TaskTest {
protected:
    // A task row by SQL: start and due time (NullDateTime: empty), completed or
    // not, in the recycle bin or not, and its parent.
    void Row(int32_t AID, TDateTime AStart, TDateTime AEnd, TDateTime ACompleted = NullDateTime, bool ADeleted = false,
             int32_t AParentID = NullID)
    {
        auto time = [](TDateTime A) { return A == NullDateTime ? QStringLiteral("NULL") : SqlTime(A); };
        // Writes the columns by SQL, past the rules of TTask, so rows can be made that the class
        // would not store. A completion time goes with state 2, its absence with state 0.
        Exec({TaskInsertSQL(AID, AID, AParentID, ADeleted),
              QStringLiteral("UPDATE T_Task SET C_StartTime = %2, C_EndTime = %3, C_CompletionTime = %4, C_State = %5 "
                             "WHERE C_ID = %1")
                  .arg(AID)
                  .arg(time(AStart), time(AEnd), time(ACompleted))
                  .arg(ACompleted == NullDateTime ? 0 : 2)});
    }
    static QSet<int32_t> Keys(const IDataSetSourcePtr& ARows)
    {
        // Collected as a set, since the order of the rows is not part of what these tests check.
        QSet<int32_t> keys;
        for (ARows->First(); !ARows->Eof(); ARows->Next())
            keys << ARows->FieldByName(QStringLiteral("C_ID")).AsInteger();
        return keys;
    }
};

TEST_F(TaskGatewayTest, ATaskBelongsToTheDaysItIsDueInCompletedInRunsAcrossOrIsOverdueIn)
{
    // The days 10 to 16 May 2021.
    Row(1, NullDateTime, At(2021, 5, 12));                          // due inside
    Row(2, NullDateTime, At(2021, 5, 1));                           // overdue
    Row(3, NullDateTime, At(2021, 5, 1), At(2021, 5, 1));           // done before
    Row(4, NullDateTime, At(2021, 5, 1), At(2021, 5, 11));          // done inside
    Row(5, NullDateTime, NullDateTime);                             // no due date
    Row(6, NullDateTime, NullDateTime, At(2021, 5, 11));            // no due date, done
    Row(7, At(2021, 5, 1), At(2021, 5, 30));                        // runs across the end
    Row(8, NullDateTime, At(2021, 5, 20));                          // due later
    Row(9, NullDateTime, At(2021, 5, 12), NullDateTime, true);      // in the recycle bin
    Row(10, NullDateTime, At(2021, 5, 13), NullDateTime, false, 1); // a subtask
    Row(11, NullDateTime, At(2021, 5, 16, 23, 59));                 // the last minute
    Row(12, NullDateTime, At(2021, 5, 17));                         // the next day
    Row(13, NullDateTime, At(2021, 5, 12), At(2021, 5, 12));        // due and done inside

    // With no option set, 3 is left out as done before the range, 8 and 12 as due after it, 9 as
    // deleted and 5 as undated; 2 counts because it is still open, and 6 by its completion. Hiding
    // completed tasks drops 4, 6 and 13, and hiding subtasks drops 10.
    const struct {
        bool IncludeNoEndTime;
        bool HideCompleted;
        bool HideSubTasks;
        QSet<int32_t> Keys;
    } cases[] = {
        {false, false, false, {1, 2, 4, 6, 7, 10, 11, 13}},
        {true, false, false, {1, 2, 4, 5, 6, 7, 10, 11, 13}},
        {false, true, false, {1, 2, 7, 10, 11}},
        {true, true, false, {1, 2, 5, 7, 10, 11}},
        {false, false, true, {1, 2, 4, 6, 7, 11, 13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "no due date " << c.IncludeNoEndTime << ", hide completed "
                                        << c.HideCompleted << ", hide subtasks " << c.HideSubTasks);
        // The last day is given as 16 May at 00:00 but counts in full: row 11, due at 23:59 that
        // day, is in, and row 12, due at 00:00 on the 17th, is out.
        EXPECT_EQ(Keys(TTaskGateway::FindEndTimeOrCompletionTimeInRange(At(2021, 5, 10), At(2021, 5, 16),
                                                                        c.IncludeNoEndTime, c.HideCompleted,
                                                                        c.HideSubTasks, TqvDataSetType::dstReader)),
                  c.Keys);
    }
}

TEST_F(TaskGatewayTest, ATaskOccursInTheDaysItStartsOrIsDueInOrRunsAcross)
{
    // Unlike the query above, this one finds a task by its start as well: row 1 has no due date
    // and still belongs to the range.
    Row(1, At(2021, 5, 10, 8), NullDateTime);                  // starts inside
    Row(2, At(2021, 5, 1), At(2021, 5, 11));                   // due inside
    Row(3, At(2021, 5, 1), At(2021, 5, 30));                   // across the whole range
    Row(4, At(2021, 5, 11), At(2021, 5, 11), At(2021, 5, 11)); // completed inside
    Row(5, At(2021, 5, 11), NullDateTime, NullDateTime, true); // in the recycle bin
    Row(6, At(2021, 5, 16, 23, 59), NullDateTime);             // the last minute
    Row(7, At(2021, 5, 17), NullDateTime);                     // the next day
    // The flag hides completed tasks, which row 4 alone distinguishes. The deleted row 5 is
    // missing either way, and row 6 shows that the last day counts to its end.
    EXPECT_EQ(Keys(TTaskGateway::FindOccursInRange(At(2021, 5, 10), At(2021, 5, 16), false, TqvDataSetType::dstReader)),
              (QSet<int32_t>{1, 2, 3, 4, 6}));
    EXPECT_EQ(Keys(TTaskGateway::FindOccursInRange(At(2021, 5, 10), At(2021, 5, 16), true, TqvDataSetType::dstReader)),
              (QSet<int32_t>{1, 2, 3, 6}));
}

TEST_F(TaskGatewayTest, SubtasksLeaveOutDeletedChildrenAndOnRequestCompletedOnes)
{
    Row(1, NullDateTime, NullDateTime);
    Row(2, NullDateTime, NullDateTime, NullDateTime, false, 1);
    Row(3, NullDateTime, NullDateTime, At(2021, 5, 1), false, 1);
    Row(4, NullDateTime, NullDateTime, NullDateTime, true, 1);
    Row(5, NullDateTime, NullDateTime, NullDateTime, false, 2); // a grandchild
    // Direct children are found, so the grandchild 5 is missing here and would be found below 2.
    // The deleted child 4 is missing with either value of the flag.
    EXPECT_EQ(Keys(TTaskGateway::FindSubtasks(1, false, TqvDataSetType::dstReader)), (QSet<int32_t>{2, 3}));
    EXPECT_EQ(Keys(TTaskGateway::FindSubtasks(1, true, TqvDataSetType::dstReader)), (QSet<int32_t>{2}));
    EXPECT_TRUE(Keys(TTaskGateway::FindSubtasks(5, false, TqvDataSetType::dstReader)).isEmpty());
}

TEST_F(TaskGatewayTest, AncestorsAreFoundUpTheTreeAndACycleOfParentsEndsTheWalk)
{
    Row(1, NullDateTime, NullDateTime);
    Row(2, NullDateTime, NullDateTime, NullDateTime, false, 1);
    Row(3, NullDateTime, NullDateTime, NullDateTime, false, 2);
    // A damaged file: 4 and 5 are each other's parent, 6 hangs below them, 7 is its own parent.
    Row(4, NullDateTime, NullDateTime);
    // Task 4 is inserted without a parent and linked to 5 afterwards, because a ring of two needs
    // both rows to exist first.
    Row(5, NullDateTime, NullDateTime, NullDateTime, false, 4);
    Row(6, NullDateTime, NullDateTime, NullDateTime, false, 5);
    Row(7, NullDateTime, NullDateTime);
    Exec({QStringLiteral("UPDATE T_Task SET C_ParentID = 5 WHERE C_ID = 4"),
          QStringLiteral("UPDATE T_Task SET C_ParentID = 7 WHERE C_ID = 7")});

    // A task is not its own ancestor, as 1 and 1 show, unless its parent column names itself, as
    // for 7. For 1 and 6 the walk goes 6, 5, 4 and back to 5; it has to notice the ring and answer
    // false instead of running on. An unknown child such as 99 has no ancestors.
    const struct {
        int32_t Ancestor;
        int32_t Child;
        bool Expected;
    } cases[] = {
        {1, 3, true}, {2, 3, true}, {3, 1, false}, {1, 1, false}, {1, 99, false},
        {4, 6, true}, {5, 6, true}, {1, 6, false}, {7, 7, true},  {1, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Ancestor << " above " << c.Child);
        EXPECT_EQ(TTaskGateway::IsAncestorTask(c.Ancestor, c.Child), c.Expected);
    }
}

} // namespace
