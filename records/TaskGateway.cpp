/*
 * Builds the SQL conditions for task queries and runs them through FindByWhere, and walks up the
 * parent links of a task. The date queries turn a span of days into a half-open interval, from the
 * first day up to but not including the day after the last. The due-date query wraps the condition
 * text built by its companion method and adds the deleted-flag and top-level tests around it. The
 * ancestor test instead runs one small query per level of the tree.
 */
#include "TaskGateway.h"

#include "DataSet.h"
#include "Format.h"
#include "Task.h"
#include "qvConnection.h"
#include "qvFind.h"

#include <QSet>

namespace {

constexpr int32_t CompletedState = static_cast<int32_t>(TTaskState::tsCompleted);

QString TaskTableName()
{
    return TTask::ClassType()->GetTableName();
}

} // namespace

IDataSetSourcePtr TTaskGateway::FindOccursInRange(TDateTime AFromDate, TDateTime AToDate, bool AHideCompletedTasks,
                                                  TqvDataSetType ADataSetType)
{
    TqvConnectionBase* conn = GetConn();
    // AToDate + 1 is the day after the last one, so dates of 3 to 5 March give the bounds 3 March
    // 0:00 and 6 March 0:00: a task due on 5 March at 23:30 is found, one that starts on 6 March
    // at 0:00 is not. The third pair of tests catches a task that begins before the range and ends
    // after it. A task with a NULL end time can still match by its start time.
    QString where = Format(QStringLiteral("(C_DeletedFlag = %2:s) AND ((C_StartTime >= %0:s) AND (C_StartTime < %1:s) "
                                          "OR (C_EndTime >= %0:s) AND (C_EndTime < %1:s) OR (C_StartTime < %0:s) AND (C_EndTime >= %1:s))"),
                           conn->DateTimeToSQL(AFromDate), conn->DateTimeToSQL(AToDate + 1), conn->BoolToSQL(false));
    if (AHideCompletedTasks)
        where = Format(QStringLiteral("(C_State <> %d) AND "), CompletedState) + where;
    return FindByWhere(TaskTableName(), where, ADataSetType);
}

QString TTaskGateway::GetConditionOfEndTimeOrCompletionTimeInRange(TDateTime AFromDate, TDateTime AToDate,
                                                                   bool AIncludeNoEndTimeTask, bool AHideCompletedTask)
{
    TqvConnectionBase* conn = GetConn();
    const QString from = conn->DateTimeToSQL(AFromDate);
    const QString end = conn->DateTimeToSQL(AToDate + 1);
    if (AHideCompletedTask) {
        // The parentheses after the state test hold the whole OR chain, so that no branch lets a
        // completed task through.
        const QString condition =
            Format(QStringLiteral("C_State <> %0:d AND (C_EndTime < %2:s OR (C_EndTime >= %1:s AND C_EndTime < %2:s) "
                                  "OR (C_CompletionTime >= %1:s AND C_CompletionTime < %2:s) OR (C_StartTime < %2:s "
                                  "AND C_EndTime >= %2:s))"),
                   CompletedState, from, end);
        if (!AIncludeNoEndTimeTask)
            return condition;
        // A comparison with a NULL C_EndTime is not true in SQL, so tasks without a due date need
        // a test of their own. It repeats the state test because it is joined by OR and would
        // otherwise bring completed tasks back.
        return TFindUtils::CombineCondition(
            TConditionCombinationKind::cckOr,
            Format(QStringLiteral("(C_State <> %d) AND (C_EndTime IS NULL)"), CompletedState), condition);
    }
    // AND binds tighter than OR, so the state test limits the first branch alone. For 10 to 12
    // May, an open task due on 2 May matches, while a completed task due that day matches if it
    // was completed from 10 to 12 May.
    const QString condition =
        Format(QStringLiteral("(C_State <> %0:d AND C_EndTime < %2:s) OR (C_EndTime >= %1:s AND C_EndTime < %2:s) OR "
                              "(C_CompletionTime >= %1:s AND C_CompletionTime < %2:s) OR (C_StartTime < %2:s AND "
                              "C_EndTime >= %2:s)"),
               CompletedState, from, end);
    if (!AIncludeNoEndTimeTask)
        return condition;
    return TFindUtils::CombineCondition(TConditionCombinationKind::cckOr, QStringLiteral("C_EndTime IS NULL"),
                                        condition);
}

IDataSetSourcePtr TTaskGateway::FindEndTimeOrCompletionTimeInRange(TDateTime AFromDate, TDateTime AToDate,
                                                                   bool AIncludeNoEndTimeTask, bool AHideCompletedTask,
                                                                   bool AHideSubTask, TqvDataSetType ADataSetType)
{
    TqvConnectionBase* conn = GetConn();
    // The condition can have OR at its top level. Without the parentheses around it the
    // deleted-flag and parent tests would apply to its first branch alone.
    return FindByWhere(TaskTableName(),
                       Format(QStringLiteral("%sC_DeletedFlag = %s AND (%s)"),
                              AHideSubTask ? QStringLiteral("C_ParentID IS NUll AND ") : QString(),
                              conn->BoolToSQL(false),
                              GetConditionOfEndTimeOrCompletionTimeInRange(AFromDate, AToDate, AIncludeNoEndTimeTask,
                                                                           AHideCompletedTask)),
                       ADataSetType);
}

IDataSetSourcePtr TTaskGateway::FindSubtasks(int32_t ATaskID, bool AHideCompletedTask, TqvDataSetType ADataSetType,
                                             const QString& AOrderBy)
{
    TqvConnectionBase* conn = GetConn();
    const QString where = AHideCompletedTask
                              ? Format(QStringLiteral("C_DeletedFlag = %s AND C_ParentID = %s AND C_State <> %d"),
                                       conn->BoolToSQL(false), conn->IntToSQL(ATaskID), CompletedState)
                              : Format(QStringLiteral("C_DeletedFlag = %s AND C_ParentID = %s"), conn->BoolToSQL(false),
                                       conn->IntToSQL(ATaskID));
    // AOrderBy is joined on with nothing between, so a clause has to bring its own leading space.
    return FindByWhere(TaskTableName(), where + AOrderBy, ADataSetType);
}

// Reads the parent of the current task, compares it and moves up, with one query per level.
// AChildID itself is not compared at the start, so a task is not its own ancestor unless its
// parent links lead back to it.
bool TTaskGateway::IsAncestorTask(int32_t AAncestorID, int32_t AChildID)
{
    TqvConnectionBase* conn = GetConn();
    // The child counts as passed from the start. If 5 has parent 7 and 7 has parent 5, a search
    // for 9 from 5 notes 7, meets 5 again and stops.
    QSet<int32_t> passed{AChildID};
    int32_t current = AChildID;
    for (;;) {
        IDataSetSourcePtr rows =
            conn->ExecuteQuery(Format(QStringLiteral("SELECT C_ParentID FROM %s_All WHERE C_ID = %s"), TaskTableName(),
                                      conn->IntToSQL(current)),
                               TqvDataSetType::dstReader);
        rows->First();
        // A missing row and an empty parent field both mean the top of the chain was reached
        // without meeting AAncestorID.
        if (rows->Eof() || rows->Fields()[0]->IsNull())
            return false;
        const int32_t parent = rows->Fields()[0]->AsInteger();
        if (parent == AAncestorID)
            return true;
        // A damaged file may hold a cycle of parent links.
        if (passed.contains(parent))
            return false;
        passed.insert(parent);
        current = parent;
    }
}
