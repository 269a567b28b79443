/*
 * Turns the chosen event filter kind into an SQL condition on the start time or the priority.
 * GetAsSQL supplies today's date and the open connection, and GetFilterSQL builds the text from
 * them; an empty text means no condition.
 */
#include "EventViewFilter.h"

#include "Format.h"
#include "XoUtils.h"
#include "qvConnection.h"

#include <cmath>

namespace {

QString StartBetween(TqvConnectionBase& AConnection, TDateTime AFirst, TDateTime AAfterLast)
{
    // The upper bound is exclusive, so an event starting at midnight after the last day is left
    // out.
    return Format(QStringLiteral("C_StartTime >= %0:s AND C_StartTime < %1:s"), AConnection.DateTimeToSQL(AFirst),
                  AConnection.DateTimeToSQL(AAfterLast));
}

} // namespace

QString TEventViewFilter::GetFilterSQL(TEventFilterKind AKind, TDateTime AToday, TqvConnectionBase& AConnection)
{
    // With AToday 45000.6 the day is 45000, and the seven-day kind covers 45000 up to but not
    // including 45007, today included.
    const TDateTime today = std::floor(AToday);
    switch (AKind) {
    case TEventFilterKind::efkAll:
        return QString();
    case TEventFilterKind::efkToday:
        return StartBetween(AConnection, today, today + 1);
    case TEventFilterKind::efkLater7Days:
        return StartBetween(AConnection, today, today + 7);
    case TEventFilterKind::efkLater30Days:
        return StartBetween(AConnection, today, today + 30);
    case TEventFilterKind::efkNotOverdue:
        return QStringLiteral("C_StartTime >= ") + AConnection.DateTimeToSQL(today);
    case TEventFilterKind::efkOverdue:
        return QStringLiteral("C_StartTime < ") + AConnection.DateTimeToSQL(today);
    case TEventFilterKind::efkHighPriority:
        return QStringLiteral("C_Priority >= ") + AConnection.IntToSQL(HighPriority);
    }
    return QString();
}

void TEventViewFilter::GetAsSQL(QString& ASQL) const
{
    if (FFilterKind == TEventFilterKind::efkAll) {
        ASQL.clear();
        return;
    }
    TqvConnectionBase* conn = GetConn();
    ASQL = conn ? GetFilterSQL(FFilterKind, Date(), *conn) : QString();
}

#include "moc_EventViewFilter.cpp"
