/*
 * Turns a filter kind and the wish to hide completed tasks into the text of an SQL condition.
 * GetAsSQL gathers the current date, the first day of the week and the connection, and
 * GetFilterSQL builds the text from them. An empty text sets no restriction. Periods include their
 * first day and exclude the day after their last, so a time late on the last day still counts.
 */
#include "TaskViewFilter.h"

#include "CalendarOptionsFactory.h"
#include "EventTaskTypes.h"
#include "Format.h"
#include "XoUtils.h"
#include "qvConnection.h"
#include "qvDateUtils.h"
#include "qvFind.h"

#include <cmath>

namespace {

constexpr int CompletedState = static_cast<int>(TTaskState::tsCompleted);

// Tasks starting or due in [AFirst, AAfterLast), optionally open ones only.
QString StartOrEndBetween(TqvConnectionBase& AConnection, TDateTime AFirst, TDateTime AAfterLast,
                          bool AHideCompletedTasks)
{
    const QString first = AConnection.DateTimeToSQL(AFirst);
    const QString afterLast = AConnection.DateTimeToSQL(AAfterLast);
    // The state test stands in both halves because AND binds tighter than OR: written once in
    // front, it would leave completed tasks in through their end time.
    if (AHideCompletedTasks)
        return Format(QStringLiteral("(C_State <> %2:d AND C_StartTime >= %0:s AND C_StartTime < %1:s) OR "
                                     "(C_State <> %2:d AND C_EndTime >= %0:s AND C_EndTime < %1:s)"),
                      first, afterLast, CompletedState);
    return Format(QStringLiteral("(C_StartTime >= %0:s AND C_StartTime < %1:s) OR "
                                 "(C_EndTime >= %0:s AND C_EndTime < %1:s)"),
                  first, afterLast);
}

QString NotCompleted()
{
    return Format(QStringLiteral("C_State <> %d"), CompletedState);
}

} // namespace

QString TTaskViewFilter::GetFilterSQL(TTaskFilterKind AKind, bool AHideCompletedTasks, TDateTime AToday,
                                      int AFirstDayOfWeek, TqvConnectionBase& AConnection)
{
    const TDateTime today = std::floor(AToday);
    QString sql;
    switch (AKind) {
    case TTaskFilterKind::tfkAll:
        break;
    case TTaskFilterKind::tfkCurrentWeek: {
        // Day 0 is no day of the week: the walk back always ends on the first day.
        TDateTime first = TCalendarUtils::GetSpecialDayOfWeek(today, AFirstDayOfWeek, 0);
        if (first == NullDateTime)
            first = today;
        // For Wednesday the 5th and a week starting on Monday, this covers the 3rd up to, but not
        // including, the 10th.
        sql = StartOrEndBetween(AConnection, first, first + 7, AHideCompletedTasks);
        break;
    }
    case TTaskFilterKind::tfkCurrentMonth: {
        int year = 0, month = 0, day = 0;
        DecodeDate(today, year, month, day);
        const TDateTime first = EncodeDate(year, month, 1);
        // December has to step into the next year, as there is no month 13.
        const TDateTime afterLast = month == 12 ? EncodeDate(year + 1, 1, 1) : EncodeDate(year, month + 1, 1);
        sql = StartOrEndBetween(AConnection, first, afterLast, AHideCompletedTasks);
        break;
    }
    case TTaskFilterKind::tfkNotOverdue:
        // A task without an end is not overdue, nor is one due today: the comparison is with
        // today's midnight.
        sql = Format(QStringLiteral("(C_State <> %0:d AND %1:s C_EndTime IS NULL) OR "
                                    "(C_State <> %0:d AND C_EndTime >= %2:s)"),
                     CompletedState, QString(), AConnection.DateTimeToSQL(today));
        break;
    case TTaskFilterKind::tfkOverdue:
        sql = Format(QStringLiteral("C_State <> %0:d AND NOT C_EndTime IS NULL AND C_EndTime < %1:s"), CompletedState,
                     AConnection.DateTimeToSQL(today));
        break;
    case TTaskFilterKind::tfkNotCompleted:
        sql = NotCompleted();
        break;
    case TTaskFilterKind::tfkCompleted:
        sql = Format(QStringLiteral("C_State = %d"), CompletedState);
        break;
    case TTaskFilterKind::tfkHighPriority:
        sql = QStringLiteral("C_Priority>=") + AConnection.IntToSQL(HighPriority);
        if (AHideCompletedTasks)
            sql = TFindUtils::CombineCondition(TConditionCombinationKind::cckAnd, sql, NotCompleted());
        break;
    }
    // Reached with an empty text by "All" and by values outside the kinds. The kind for completed
    // tasks has its own text by now, so hiding them does not change it.
    if (sql.isEmpty() && AHideCompletedTasks)
        sql = NotCompleted();
    return sql;
}

void TTaskViewFilter::GetAsSQL(QString& ASQL) const
{
    // Needs no literals, so the connection is not asked for.
    if (FFilterKind == TTaskFilterKind::tfkAll && !FHideCompletedTasks) {
        ASQL.clear();
        return;
    }
    TqvConnectionBase* conn = GetConn();
    ASQL = conn ? GetFilterSQL(FFilterKind, FHideCompletedTasks, Date(),
                               TCalendarOptionsFactory::GetCalendarOptions()->GetFirstDayOfWeek(), *conn)
                : QString();
}

#include "moc_TaskViewFilter.cpp"
