#include "EventGateway.h"

#include "DataSet.h"
#include "Format.h"
#include "qvConnection.h"
#include "XoDBFileBase.h"

namespace {
// Whether the first statement gives a row.
bool HasRow(TqvConnectionBase* AConn, const QString& ASQL)
{
    IDataSetSourcePtr rows = AConn->ExecuteQuery(ASQL, TqvDataSetType::dstReader);
    rows->First();
    return !rows->Eof();
}
} // namespace

QString TEventGateway::EventTableName()
{
    return QStringLiteral("V_Event");
}

QString TEventGateway::ContactEventTableName()
{
    return TXoDBFileBase::PartRowsRelation(QStringLiteral("T_ContactEvent"));
}

IDataSetSourcePtr TEventGateway::FindOccursInRange(TDateTime AFromDate, TDateTime AToDate, TqvDataSetType ADataSetType,
                                                   const QString& AWhereClause, const QString& AColumns,
                                                   const QString& AOrderByColumns)
{
    TqvConnectionBase* conn = GetConn();
    const QString falseLiteral = conn->BoolToSQL(false);
    QString where = Format(
        QStringLiteral(
            "(C_DeletedFlag = %3:s) AND ((C_RecurrencePattern = %0:d) AND (C_StartTime >= %1:s) AND (C_StartTime < "
            "%2:s) OR (C_RecurrencePattern = %0:d) AND (C_StartTime < %1:s) AND (C_EndTime > %1:s) OR "
            "(C_RecurrencePattern <> %0:d) AND (C_HasSpecialItem = %3:s) AND (C_RecurrenceStartDate < %2:s) OR "
            "(C_RecurrencePattern <> %0:d) AND (C_HasSpecialItem <> %3:s) )"),
        static_cast<int32_t>(TRecurrencePattern::rpOnce), conn->DateTimeToSQL(AFromDate),
        conn->DateTimeToSQL(AToDate + 1.0), falseLiteral);
    if (!AWhereClause.isEmpty()) {
        // A clause about the deleted flag decides about the recycle bin itself.
        if (AWhereClause.contains(QLatin1String("C_DeletedFlag"), Qt::CaseInsensitive))
            where.remove(Format(QStringLiteral("(C_DeletedFlag = %s) AND "), falseLiteral));
        where += QStringLiteral(" AND (") + AWhereClause + QLatin1Char(')');
    }
    return FindByWhere(EventTableName(), where, ADataSetType, AColumns, AOrderByColumns);
}

IDataSetSourcePtr TEventGateway::FindRemindingAnniversaryEvent(int32_t AAnniversaryContactID,
                                                               TAnniversaryType AAnniversaryType,
                                                               TqvDataSetType ADataSetType, bool AIncludeDeletedEvent)
{
    TqvConnectionBase* conn = GetConn();
    const int32_t type = static_cast<int32_t>(AAnniversaryType);
    const QString where =
        AIncludeDeletedEvent
            ? Format(QStringLiteral("EXISTS(SELECT * FROM %s ce WHERE ce.C_ContactID = %d AND "
                                    "ce.C_EventID = %s.C_ID AND ce.C_AnniversaryType = %d)"),
                     ContactEventTableName(), AAnniversaryContactID, EventTableName(), type)
            : Format(QStringLiteral("C_DeletedFlag = %s AND EXISTS(SELECT * FROM %s ce WHERE "
                                    "ce.C_ContactID = %d AND ce.C_EventID = %s.C_ID AND ce.C_AnniversaryType = %d)"),
                     conn->BoolToSQL(false), ContactEventTableName(), AAnniversaryContactID, EventTableName(), type);
    return FindByWhere(EventTableName(), where, ADataSetType);
}

bool TEventGateway::HasSpecialItemInfo(int32_t AEventID)
{
    TqvConnectionBase* conn = GetConn();
    return HasRow(conn, Format(QStringLiteral("SELECT %s 1 C_ID FROM %s WHERE C_EventID = %d"), conn->GetTopClause(),
                               TXoDBFileBase::PartRowsRelation(QStringLiteral("T_EventItem")), AEventID));
}

bool TEventGateway::HasEvent(const QString& AContent, int32_t ALabelID, TRecurrencePattern ARecurrencePattern,
                             int32_t ARecurrenceFrequency, int32_t ACalendarID)
{
    TqvConnectionBase* conn = GetConn();
    return HasRow(conn, Format(QStringLiteral("SELECT %s 1 C_ID FROM %s WHERE C_DeletedFlag = %s AND C_Subject = "
                                              "%s AND C_LabelID = %d AND C_RecurrencePattern = %d AND "
                                              "C_RecurrenceFrequency = %d AND C_CalendarID = %d"),
                               conn->GetTopClause(), EventTableName(), conn->BoolToSQL(false), conn->StrToSQL(AContent),
                               ALabelID, static_cast<int32_t>(ARecurrencePattern), ARecurrenceFrequency, ACalendarID));
}

bool TEventGateway::ContainsHoliday()
{
    TqvConnectionBase* conn = GetConn();
    return HasRow(conn, Format(QStringLiteral("SELECT %s 1 T1.C_ID FROM %s T1, T_EventLabel T2 WHERE "
                                              "T1.C_DeletedFlag = %s AND T1.C_LabelID = T2.C_ID AND T2.C_LabelType = "
                                              "%d"),
                               conn->GetTopClause(), EventTableName(), conn->BoolToSQL(false),
                               static_cast<int32_t>(TEventLabelType::eltHoliday)));
}

bool TEventGateway::IsAnniversaryEventForContact(int32_t AEventID)
{
    TqvConnectionBase* conn = GetConn();
    return HasRow(conn, Format(QStringLiteral("SELECT %s 1 * FROM %s WHERE C_EventID = %d"), conn->GetTopClause(),
                               ContactEventTableName(), AEventID));
}

int32_t TEventGateway::GetContactIDOfAnniversaryEvent(int32_t AEventID)
{
    TqvConnectionBase* conn = GetConn();
    IDataSetSourcePtr rows =
        conn->ExecuteQuery(Format(QStringLiteral("SELECT %s 1 C_ContactID FROM %s WHERE C_EventID = %d"),
                                  conn->GetTopClause(), ContactEventTableName(), AEventID),
                           TqvDataSetType::dstReader);
    rows->First();
    return rows->Eof() ? NullID : rows->FieldByName(QStringLiteral("C_ContactID")).AsInteger();
}
