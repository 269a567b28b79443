/*
 * Builds the SQL condition that picks the tasks shown for a chosen view kind, and holds the table
 * of kinds with their action names and captions. GetFilter first prepares small text fragments,
 * then the switch joins them according to the kind and the two display options. Days are floored
 * and ranges are half-open, ending before the midnight after the last day, so a task due at any
 * time on that day is still included. Dates enter the text only through the caller's
 * ADateTimeToSQL.
 */
#include "CalendarTaskPaneFilter.h"

#include "EventTaskTypes.h"
#include "Format.h"
#include "qvFind.h"

#include <cmath>

namespace {

// Row order is the order MenuOrder hands out, and the first row is also what Info falls back to
// for a kind it does not find.
const TCalendarTaskPaneViewKindInfo Kinds[] = {
    {TCalendarTaskPaneViewKind::ctpvkAllTasks, "actViewAll", "&All Tasks"},
    {TCalendarTaskPaneViewKind::ctpvkTasksOfToday, "actViewToday", "&Today's Tasks"},
    {TCalendarTaskPaneViewKind::ctpvkTasksOfSelectedDays, "actViewSelectedDays",
     "Active Tasks for &Dates Displayed in the Calendar View"},
    {TCalendarTaskPaneViewKind::ctpvkTaskOfNext7Days, "actViewNext7Days", "Tasks for Next &7 Days"},
    {TCalendarTaskPaneViewKind::ctpvkTaskOfNext30Days, "actViewNext30Days", "Tasks for Next &30 Days"},
    {TCalendarTaskPaneViewKind::ctpvkOverdueTasks, "actViewOverdue", "&Overdue Tasks"},
    {TCalendarTaskPaneViewKind::ctpvkCompletedTasksOfSelectedDays, "actViewCompletedOnSelectedDays",
     "Tasks &Completed on Dates Displayed in the Calendar View"},
    {TCalendarTaskPaneViewKind::ctpvkNoDueDate, "actViewNoDueDate", "Tasks With &No Due Date"},
};

const int Completed = static_cast<int>(TTaskState::tsCompleted);

QString And(const QString& A, const QString& B)
{
    return TFindUtils::CombineCondition(TConditionCombinationKind::cckAnd, A, B);
}

QString Or(const QString& A, const QString& B)
{
    return TFindUtils::CombineCondition(TConditionCombinationKind::cckOr, A, B);
}

TDateTime DayOf(TDateTime AValue)
{
    return std::floor(AValue);
}

} // namespace

const TCalendarTaskPaneViewKindInfo* TCalendarTaskPaneViewKindUtils::MenuOrder(int& ACount)
{
    ACount = static_cast<int>(std::size(Kinds));
    return Kinds;
}

const TCalendarTaskPaneViewKindInfo& TCalendarTaskPaneViewKindUtils::Info(TCalendarTaskPaneViewKind AKind)
{
    for (const TCalendarTaskPaneViewKindInfo& info : Kinds)
        if (info.Kind == AKind)
            return info;
    return Kinds[0];
}

// These are the kinds for which GetFilter reads AFirstDay and ALastDay. Another kind that uses
// them must be added here as well.
bool TCalendarTaskPaneViewKindUtils::DependsOnSelectedDays(TCalendarTaskPaneViewKind AKind)
{
    return AKind == TCalendarTaskPaneViewKind::ctpvkTasksOfSelectedDays ||
           AKind == TCalendarTaskPaneViewKind::ctpvkCompletedTasksOfSelectedDays;
}

QString TCalendarTaskPaneViewKindUtils::GetFilter(TCalendarTaskPaneViewKind AKind, bool AHideCompleted,
                                                  bool AShowNoDueDate, TDateTime AToday, TDateTime AFirstDay,
                                                  TDateTime ALastDay, const TDateTimeToSQLFunc& ADateTimeToSQL)
{
    const TDateTime today = DayOf(AToday);
    const QString open = FormatV(QStringLiteral("C_State <> %d"), QVariantList{Completed});
    const QString hasDue = FormatV(QStringLiteral("%s C_EndTime IS NULL"), QVariantList{QStringLiteral("NOT")});
    const QString noDueDate = FormatV(QStringLiteral("%s C_EndTime IS NULL"), QVariantList{QString()});
    // Finds open tasks due before the given moment. Passing today's midnight leaves out tasks due
    // today; passing a later midnight also takes in those due in between.
    const auto overdue = [&](TDateTime AValue) {
        return FormatV(QStringLiteral("C_State <> %0:d AND C_EndTime < %1:s AND NOT C_EndTime IS NULL"),
                       QVariantList{Completed, ADateTimeToSQL(AValue)});
    };
    const QString openNoDue =
        FormatV(QStringLiteral("C_State <> %0:d AND %1:s C_EndTime IS NULL"), QVariantList{Completed, QString()});
    // The numbers in the placeholders pick arguments by position, so one date can serve several
    // times. Three groups match: open tasks due before the range ends, overdue ones included;
    // tasks in any state due within it; and tasks completed within it. A task due on 44990 but
    // completed on 45002 thus appears for 45000 to 45006.
    const auto range = [&](TDateTime AFirst, TDateTime AAfterLast) {
        return FormatV(QStringLiteral("(C_State <> %0:d AND C_EndTime < %2:s AND NOT C_EndTime IS NULL) OR "
                                      "(C_EndTime >= %1:s AND C_EndTime < %2:s) OR "
                                      "(C_CompletionTime >= %1:s AND C_CompletionTime < %2:s)"),
                       QVariantList{Completed, ADateTimeToSQL(AFirst), ADateTimeToSQL(AAfterLast)});
    };

    switch (AKind) {
    case TCalendarTaskPaneViewKind::ctpvkAllTasks:
        if (AHideCompleted)
            return AShowNoDueDate ? open : And(open, hasDue);
        return AShowNoDueDate ? QString() : hasDue;
    case TCalendarTaskPaneViewKind::ctpvkOverdueTasks:
        // AHideCompleted needs no test here, since both fragments already demand an open task.
        return AShowNoDueDate ? Or(openNoDue, overdue(today)) : overdue(today);
    case TCalendarTaskPaneViewKind::ctpvkCompletedTasksOfSelectedDays: {
        // Listing completed tasks and hiding them exclude each other, so a fixed condition
        // replaces the date tests.
        if (AHideCompleted)
            return QStringLiteral("C_CompletedFlag > 100");
        const QString doneInRange =
            FormatV(QStringLiteral("(C_State = %0:d AND C_EndTime >= %1:s AND C_EndTime < %2:s) OR "
                                   "(C_State = %0:d AND C_CompletionTime >= %1:s AND C_CompletionTime < %2:s)"),
                    QVariantList{Completed, ADateTimeToSQL(DayOf(AFirstDay)), ADateTimeToSQL(DayOf(ALastDay) + 1)});
        if (!AShowNoDueDate)
            return doneInRange;
        const QString doneNoDue =
            FormatV(QStringLiteral("C_State = %0:d AND %1:s C_EndTime IS NULL"), QVariantList{Completed, QString()});
        // Completed tasks without a due date are added whatever day they were completed on.
        return Or(doneNoDue, doneInRange);
    }
    case TCalendarTaskPaneViewKind::ctpvkNoDueDate:
        // AShowNoDueDate is ignored, as tasks without a due date are the whole content of this
        // view.
        return AHideCompleted ? openNoDue : noDueDate;
    case TCalendarTaskPaneViewKind::ctpvkTasksOfToday:
    case TCalendarTaskPaneViewKind::ctpvkTasksOfSelectedDays:
    case TCalendarTaskPaneViewKind::ctpvkTaskOfNext7Days:
    case TCalendarTaskPaneViewKind::ctpvkTaskOfNext30Days: {
        TDateTime first = today, last = today;
        if (AKind == TCalendarTaskPaneViewKind::ctpvkTasksOfSelectedDays) {
            first = DayOf(AFirstDay);
            last = DayOf(ALastDay);
        } else if (AKind == TCalendarTaskPaneViewKind::ctpvkTaskOfNext7Days) {
            // Today counts as the first of the seven days: from 45000 the last is 45006, and the
            // bound used below is 45007. The 30-day case adds 29 for the same reason.
            last = today + 6;
        } else if (AKind == TCalendarTaskPaneViewKind::ctpvkTaskOfNext30Days) {
            last = today + 29;
        }
        if (AHideCompleted) {
            // open tasks due before the day after the range: overdue ones too
            const QString due = overdue(last + 1);
            // The first day of the range plays no part here. The no-due-date fragment accepts any
            // state, so it is joined with the open condition to keep completed tasks out.
            return AShowNoDueDate ? Or(And(open, noDueDate), due) : due;
        }
        const QString inRange = range(first, last + 1);
        // Completed tasks are allowed in this branch, so those without a due date come along too.
        return AShowNoDueDate ? Or(noDueDate, inRange) : inRange;
    }
    }
    // Reached only by a value that no case names.
    return QString();
}
