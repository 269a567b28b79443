#include "EventMapper.h"

#include "Event.h"
#include "qvConnection.h"

namespace {

TEvent* EventOf(TDomainObject* AObject)
{
    auto* event = dynamic_cast<TEvent*>(AObject);
    if (!event)
        throw EInvalidOperation(QStringLiteral("The events' mapper saves only events"));
    return event;
}

} // namespace

void TEventMapper::SaveSpecialItems(TDomainObject* AObject)
{
    TEvent* event = EventOf(AObject);
    if (event->SpecialItemsModified())
        event->SpecialItems()->Save();
}

void TEventMapper::DoUpdate(TDomainObject* AObject)
{
    TInherited::DoUpdate(AObject);
    const bool written = EventOf(AObject)->SpecialItemsModified();
    SaveSpecialItems(AObject);
    // Changed occurrences dropped before they were ever stored write no row:
    // the flag is taken from the table once more.
    if (written)
        UpdateHasSpecialItemInfo(AObject->Key());
}

void TEventMapper::DoInsert(TDomainObject* AObject)
{
    TInherited::DoInsert(AObject);
    SaveSpecialItems(AObject);
}

void TEventMapper::UpdateHasSpecialItemInfo(int32_t AEventID)
{
    TqvConnectionBase* conn = GetConn();
    IDataSetSourcePtr rows = conn->ExecuteQuery(QStringLiteral("SELECT %1 1 C_ID FROM T_EventItem WHERE C_EventID = %2")
                                                    .arg(conn->GetTopClause(), conn->IntToSQL(AEventID)),
                                                TqvDataSetType::dstReader);
    rows->First();
    const bool hasSpecialItem = !rows->Eof();
    rows.reset();
    ExecuteNonQuery(QStringLiteral("UPDATE %1 SET C_HasSpecialItem = %2 WHERE C_ID = %3")
                        .arg(QStringLiteral("V_Event"), conn->BoolToSQL(hasSpecialItem), conn->IntToSQL(AEventID)));
}
