#include "EventItemGateway.h"

#include "DataSet.h"
#include "EventItemRec.h"
#include "Format.h"
#include "qvDateUtils.h"

namespace {
// One second either way, in days.
constexpr TDateTime OneSecond = 1.0 / 86400.0;
} // namespace

QString TEventItemGateway::TableName()
{
    return TEventItemRec::ClassType()->GetTableName();
}

int32_t TEventItemGateway::GetEventItemID(int32_t AEventID, TDateTime AScheduledTime)
{
    // The engine's date-time literals may not carry a stored fraction of a
    // second exactly: the rows near the moment are read and the one of the
    // same millisecond chosen.
    TqvConnectionBase* conn = GetConn();
    IDataSetSourcePtr rows =
        FindByWhere(TableName(),
                    FormatV(QStringLiteral("C_EventID = %d AND C_ScheduledTime > %s AND C_ScheduledTime < %s"),
                            {AEventID, conn->DateTimeToSQL(AScheduledTime - OneSecond),
                             conn->DateTimeToSQL(AScheduledTime + OneSecond)}),
                    TqvDataSetType::dstReader, QStringLiteral("C_ID, C_ScheduledTime"), QStringLiteral("C_ID"));
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (TDateUtils::SameDateTime(rows->FieldByName(QStringLiteral("C_ScheduledTime")).AsDateTime(), AScheduledTime))
            return rows->FieldByName(QStringLiteral("C_ID")).AsInteger();
    }
    return NullID;
}

IDataSetSourcePtr TEventItemGateway::Find(int32_t AEventID, TDateTime AScheduledTime, TqvDataSetType ADataSetType)
{
    const int32_t key = GetEventItemID(AEventID, AScheduledTime);
    return FindByWhere(TableName(),
                       key == NullID ? QStringLiteral("1<>1") : FormatV(QStringLiteral("C_ID = %d"), {key}),
                       ADataSetType);
}

IDataSetSourcePtr TEventItemGateway::FindByEventID(int32_t AEventID, TqvDataSetType ADataSetType)
{
    return FindByFieldValue(TableName(), QStringLiteral("C_EventID"), AEventID, ADataSetType);
}
