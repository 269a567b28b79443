/*
 * Checks the task pane's filter in two ways: by its text, and by the tasks it lets through when
 * run on a data file. Both ways call GetFilter with a view kind, the two options, a current time,
 * the shown days and a function that writes a date as a literal. The text tests pass a readable
 * literal, while the file tests pass the connection's own, so that the result runs as SQL. The
 * same fixed dates serve both, so a row of one table can be compared with a row of the other.
 */
#include "CalendarTaskPaneFilter.h"
#include "DateTimeCore.h"
#include "FormatDateTime.h"
#include "Task.h"
#include "TaskViewDataSet.h"
#include "ViewsTestSupport.h"
#include "XoUtils.h"
#include "qvConnection.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using K = TCalendarTaskPaneViewKind;

// Includes hours and minutes, so a time of day left in a limit by mistake would show up in the
// expected text.
QString Literal(TDateTime AValue)
{
    return QStringLiteral("[%1]").arg(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), AValue));
}

// Today is Tuesday 10 March 2026; the calendar shows 9 to 15 March.
const TDateTime Today = EncodeDate(2026, 3, 10);
const TDateTime FirstDay = EncodeDate(2026, 3, 9);
// The last shown day itself, at midnight. It belongs to the range, so the filters compare with
// less than 16 March.
const TDateTime LastDay = EncodeDate(2026, 3, 15);

QString Filter(K AKind, bool AHide, bool ANoDue)
{
    // The current time is 18:00 and not midnight, which checks that the limits are cut to whole
    // days: overdue means before 10 March 00:00.
    return TCalendarTaskPaneViewKindUtils::GetFilter(AKind, AHide, ANoDue, Today + 0.75, FirstDay, LastDay, Literal);
}

} // namespace

// Compares the texts exactly, including their brackets and the space before some conditions.
TEST(CalendarTaskPaneFilterTest, TheTextsAreThoseOfTheConditionsWithTheConnectionsLiterals)
{
    // The upper limits are exclusive and count from today: 11 March for today, 17 March for 7 days
    // and 9 April for 30. Completed tasks with completed ones hidden gives a condition that no
    // task meets, and a value outside the enumeration gives an empty filter.
    const struct {
        K Kind;
        bool Hide, NoDue;
        const char* Expected;
    } cases[] = {
        {K::ctpvkAllTasks, true, true, "C_State <> 2"},
        {K::ctpvkAllTasks, true, false, "(C_State <> 2) AND (NOT C_EndTime IS NULL)"},
        {K::ctpvkAllTasks, false, true, ""},
        {K::ctpvkAllTasks, false, false, "NOT C_EndTime IS NULL"},
        {K::ctpvkOverdueTasks, true, false,
         "C_State <> 2 AND C_EndTime < [2026-03-10 00:00] AND NOT C_EndTime IS NULL"},
        {K::ctpvkOverdueTasks, false, true,
         "(C_State <> 2 AND  C_EndTime IS NULL) OR "
         "(C_State <> 2 AND C_EndTime < [2026-03-10 00:00] AND NOT C_EndTime IS NULL)"},
        {K::ctpvkCompletedTasksOfSelectedDays, true, true, "C_CompletedFlag > 100"},
        {K::ctpvkCompletedTasksOfSelectedDays, false, false,
         "(C_State = 2 AND C_EndTime >= [2026-03-09 00:00] AND C_EndTime < [2026-03-16 00:00]) OR "
         "(C_State = 2 AND C_CompletionTime >= [2026-03-09 00:00] AND C_CompletionTime < [2026-03-16 00:00])"},
        {K::ctpvkCompletedTasksOfSelectedDays, false, true,
         "(C_State = 2 AND  C_EndTime IS NULL) OR "
         "((C_State = 2 AND C_EndTime >= [2026-03-09 00:00] AND C_EndTime < [2026-03-16 00:00]) OR "
         "(C_State = 2 AND C_CompletionTime >= [2026-03-09 00:00] AND C_CompletionTime < [2026-03-16 00:00]))"},
        {K::ctpvkNoDueDate, true, false, "C_State <> 2 AND  C_EndTime IS NULL"},
        {K::ctpvkNoDueDate, false, true, " C_EndTime IS NULL"},
        {K::ctpvkTasksOfToday, true, true,
         "((C_State <> 2) AND ( C_EndTime IS NULL)) OR "
         "(C_State <> 2 AND C_EndTime < [2026-03-11 00:00] AND NOT C_EndTime IS NULL)"},
        {K::ctpvkTaskOfNext7Days, false, false,
         "(C_State <> 2 AND C_EndTime < [2026-03-17 00:00] AND NOT C_EndTime IS NULL) OR "
         "(C_EndTime >= [2026-03-10 00:00] AND C_EndTime < [2026-03-17 00:00]) OR "
         "(C_CompletionTime >= [2026-03-10 00:00] AND C_CompletionTime < [2026-03-17 00:00])"},
        {K::ctpvkTaskOfNext30Days, true, false,
         "C_State <> 2 AND C_EndTime < [2026-04-09 00:00] AND NOT C_EndTime IS NULL"},
        {K::ctpvkTasksOfSelectedDays, false, true,
         "( C_EndTime IS NULL) OR ((C_State <> 2 AND C_EndTime < [2026-03-16 00:00] AND NOT C_EndTime IS NULL) OR "
         "(C_EndTime >= [2026-03-09 00:00] AND C_EndTime < [2026-03-16 00:00]) OR "
         "(C_CompletionTime >= [2026-03-09 00:00] AND C_CompletionTime < [2026-03-16 00:00]))"},
        {static_cast<K>(42), true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 hide %2 no due %3")
                         .arg(static_cast<int>(c.Kind))
                         .arg(c.Hide)
                         .arg(c.NoDue)
                         .toStdString());
        EXPECT_EQ(Filter(c.Kind, c.Hide, c.NoDue), QString::fromUtf8(c.Expected));
    }
}

TEST(CalendarTaskPaneFilterTest, TheMenuListsTheKindsInItsOrderAndTwoDependOnTheShownDays)
{
    int count = 0;
    const TCalendarTaskPaneViewKindInfo* kinds = TCalendarTaskPaneViewKindUtils::MenuOrder(count);
    // Stops here on a wrong count, since the names below are read by position.
    ASSERT_EQ(count, 8);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::fromLatin1(kinds[i].ActionName);
    EXPECT_EQ(names,
              QStringList({"actViewAll", "actViewToday", "actViewSelectedDays", "actViewNext7Days", "actViewNext30Days",
                           "actViewOverdue", "actViewCompletedOnSelectedDays", "actViewNoDueDate"}));
    EXPECT_STREQ(TCalendarTaskPaneViewKindUtils::Info(K::ctpvkTaskOfNext30Days).Caption, "Tasks for Next &30 Days");
    // Compares for equality and so checks both ways: the two kinds of the selected days must
    // depend on them and the others must not.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(TCalendarTaskPaneViewKindUtils::DependsOnSelectedDays(kinds[i].Kind),
                  kinds[i].Kind == K::ctpvkTasksOfSelectedDays ||
                      kinds[i].Kind == K::ctpvkCompletedTasksOfSelectedDays);
}

namespace {

// Adds tasks to the test's data file under one-letter names and reads back which of them a filter
// lets through, as one short string.
class CalendarTaskPaneFilterFileTest : public TViewsFileTest {
protected:
    // A task by the record model, then its state, due and completion time
    // written as given (NullDateTime: empty).
    int32_t Task(const QString& AName, bool ACompleted, TDateTime AEnd, TDateTime ACompletion)
    {
        const int32_t key = NewRecord(TTask::InfoClass(), AName);
        TqvConnectionBase* conn = GetConn();
        // Writes the columns directly, so the test can set combinations such as a completed task
        // without a due date. State 2 and the completed flag are set together, because the filters
        // use both columns.
        Exec({QStringLiteral("UPDATE T_Task SET C_EndTime = %2, C_CompletionTime = %3, C_State = %4, "
                             "C_CompletedFlag = %5 WHERE C_ID = %1")
                  .arg(key)
                  .arg(conn->DateTimeToSQL(AEnd), conn->DateTimeToSQL(ACompletion))
                  .arg(ACompleted ? 2 : 0)
                  .arg(conn->BoolToSQL(ACompleted))});
        FNames.insert(key, AName);
        return key;
    }
    // The names of the fixture's tasks the filter lets through, sorted.
    QString Listed(const QString& AFilter)
    {
        TInfoViewDataSetPtr list = TTaskViewDataSet::ClassType()->Create(nullptr, TTask::InfoClass(), NullID, true,
                                                                         false, QString(), false, {});
        // Set before the rows are read, so the condition is applied by the data set and not by
        // this loop.
        list->SetBaseFilter(AFilter);
        QStringList names;
        TDataSet* rows = list->DataSet();
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const int32_t key = rows->FieldByName(QStringLiteral("C_ID")).AsInteger();
            // Passes over tasks that the fixture did not create, so other rows in the file cannot
            // change the result.
            if (FNames.contains(key))
                names << FNames.value(key);
        }
        // Sorting makes the result independent of the order of the rows; tasks K, A and B give
        // "ABK".
        names.sort();
        return names.join(QString());
    }
    QHash<int32_t, QString> FNames;
};

} // namespace

// Eleven tasks cover due dates and completion times on both sides of the limits, and each kind is
// run with all four settings of the two options.
TEST_F(CalendarTaskPaneFilterFileTest, EachKindListsItsTasksWithAndWithoutTheTwoOptions)
{
    const TDateTime T = Today;
    auto at = [](TDateTime ADay, int AHour) { return ADay + AHour / 24.0; };
    Task("A", false, at(T - 3, 10), NullDateTime); // overdue before the shown days
    Task("B", false, at(T, 15), NullDateTime);     // due later today
    Task("C", false, at(T + 5, 10), NullDateTime); // due on the last shown day
    Task("D", false, at(T + 20, 10), NullDateTime);
    Task("E", false, at(T + 40, 10), NullDateTime);
    Task("F", false, NullDateTime, NullDateTime);   // open, no due date
    Task("G", true, NullDateTime, at(T - 20, 10));  // done, no due date
    Task("H", true, at(T, 9), at(T - 20, 10));      // done, due today
    Task("I", true, at(T - 30, 9), at(T - 30, 10)); // done long ago
    Task("J", true, at(T + 10, 9), at(T - 1, 10));  // done on the first shown day
    Task("K", false, at(T - 1, 12), NullDateTime);  // overdue on the first shown day

    // Task J is due on 20 March but was completed on 9 March: the selected days list it by its
    // completion and the next 30 days by its due date, while the next 7 days list it by neither.
    // Task B, due at 15:00, is not overdue at 18:00, because that limit is the start of today.
    const struct {
        K Kind;
        const char* Plain; // neither option
        const char* Hide;  // hide completed
        const char* NoDue; // include no due date
        const char* Both;
    } cases[] = {
        {K::ctpvkAllTasks, "ABCDEHIJK", "ABCDEK", "ABCDEFGHIJK", "ABCDEFK"},
        {K::ctpvkTasksOfToday, "ABHK", "ABK", "ABFGHK", "ABFK"},
        {K::ctpvkTasksOfSelectedDays, "ABCHJK", "ABCK", "ABCFGHJK", "ABCFK"},
        {K::ctpvkTaskOfNext7Days, "ABCHK", "ABCK", "ABCFGHK", "ABCFK"},
        {K::ctpvkOverdueTasks, "AK", "AK", "AFK", "AFK"},
        {K::ctpvkCompletedTasksOfSelectedDays, "HJ", "", "GHJ", ""},
        {K::ctpvkTaskOfNext30Days, "ABCDHJK", "ABCDK", "ABCDFGHJK", "ABCDFK"},
        {K::ctpvkNoDueDate, "FG", "F", "FG", "F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TCalendarTaskPaneViewKindUtils::Info(c.Kind).ActionName);
        // Writes dates the way the open connection expects them, so the same filter text can be
        // run on it.
        const TDateTimeToSQLFunc sql = [](TDateTime AValue) { return GetConn()->DateTimeToSQL(AValue); };
        auto listed = [&](bool AHide, bool ANoDue) {
            return Listed(
                TCalendarTaskPaneViewKindUtils::GetFilter(c.Kind, AHide, ANoDue, at(T, 18), FirstDay, LastDay, sql));
        };
        // With neither option set, tasks without a due date stay out, except in the kind that asks
        // for them: there F and G appear whatever the second option says.
        EXPECT_EQ(listed(false, false), QString::fromLatin1(c.Plain));
        EXPECT_EQ(listed(true, false), QString::fromLatin1(c.Hide));
        EXPECT_EQ(listed(false, true), QString::fromLatin1(c.NoDue));
        EXPECT_EQ(listed(true, true), QString::fromLatin1(c.Both));
    }
}
