#pragma once

// Writes and deletes the rows of changed occurrences. After each insert,
// update and delete it asks the mapper registered for the events' class
// ("TEvent") to set the event's C_HasSpecialItem from the table again.

#include "XoModificationTrackObject.h"

// What the events' mapper offers the changed-occurrence mapper.
class IEventSpecialItemInfoUpdater {
public:
    virtual ~IEventSpecialItemInfoUpdater() = default;
    // Sets the event's C_HasSpecialItem to whether it has changed occurrences,
    // inside the caller's transaction.
    virtual void UpdateHasSpecialItemInfo(int32_t AEventID) = 0;
};

class TEventItemMapper : public TXoModificationTrackObjectMapperBase {
    QV_DATA_MAPPER_CLASS(TEventItemMapper)
protected:
    void DoInsert(TDomainObject* AObject) override;
    void DoUpdate(TDomainObject* AObject) override;
    void DoDelete(TDomainObject* AObject) override;

private:
    // Through the events' mapper; nothing while no event class with such a
    // mapper is registered.
    void UpdateHasSpecialItemInfo(TDomainObject* AObject);
};
