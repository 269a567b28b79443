#include "EventMapper.h"

#include "Event.h"
#include "EventGateway.h"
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

void TEventMapper::CaptureSaveState(TDomainObject* AObject, TSaveState& AState)
{
    TInherited::CaptureSaveState(AObject, AState);
    TEvent* event = EventOf(AObject);
    if (event->DeletedItemsModified())
        AState.Add(QStringLiteral("restoring the deleted occurrences of an event after a failed save"),
                   [event, items = event->DeletedItems()->AsString()] {
                       event->DeletedItems()->SetAsString(items);
                       event->DeletedItems()->SetModified(true);
                   });
}

void TEventMapper::SaveSpecialItems(TDomainObject* AObject)
{
    TEvent* event = EventOf(AObject);
    if (!event->SpecialItemsModified())
        return;
    // A new event's occurrences (a pasted copy's) take the key it was given.
    event->SpecialItems()->SetEventID(event->Key());
    event->SpecialItems()->Save();
    // Changed occurrences that were never stored (those of a new event, or
    // dropped before their first save) write no row: the flag is taken from
    // the table once more.
    UpdateHasSpecialItemInfo(event->Key());
}

void TEventMapper::DoUpdate(TDomainObject* AObject)
{
    TInherited::DoUpdate(AObject);
    SaveSpecialItems(AObject);
}

void TEventMapper::DoInsert(TDomainObject* AObject)
{
    TInherited::DoInsert(AObject);
    SaveSpecialItems(AObject);
}

void TEventMapper::UpdateHasSpecialItemInfo(int32_t AEventID)
{
    TqvConnectionBase* conn = GetConn();
    ExecuteNonQuery(QStringLiteral("UPDATE %1 SET C_HasSpecialItem = %2 WHERE C_ID = %3")
                        .arg(QStringLiteral("V_Event"), conn->BoolToSQL(TEventGateway::HasSpecialItemInfo(AEventID)),
                             conn->IntToSQL(AEventID)));
}
