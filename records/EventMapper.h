#pragma once

// The events' mapper: the event row (with its reminder rows), then, inside
// the same transaction, the changed occurrences that were edited. It also
// keeps C_HasSpecialItem in step for the changed-occurrence mapper, and keeps
// the yearly birthday and anniversary events of contacts with their
// T_ContactEvent links.

#include "EventItemMapper.h"
#include "EventTaskMapperBase.h"

class TContact;
class TEvent;

class TEventMapper : public TEventTaskMapperBase, public IEventSpecialItemInfoUpdater {
    QV_DATA_MAPPER_CLASS(TEventMapper)
public:
    using TInherited = TEventTaskMapperBase;

    // Sets the event's C_HasSpecialItem from its T_EventItem rows.
    void UpdateHasSpecialItemInfo(int32_t AEventID) override;

    // The contact's reminding event of that kind saved from the contact, and
    // linked to it once.
    virtual void InsertAnniversaryEvent(TContact* AContact, TAnniversaryType AAnniversaryType,
                                        int64_t ARemindBeforeMinutes);
    virtual void UpdateAnniversaryEvent(TContact* AContact, TAnniversaryType AAnniversaryType,
                                        int64_t ARemindBeforeMinutes);
    // Removes the contact's reminding event of that kind for good, with its
    // link.
    virtual void DeleteAnniversaryEvent(TContact* AContact, TAnniversaryType AAnniversaryType);

protected:
    // And the deleted occurrences as the user left them, before the save
    // merged them with what is stored.
    void CaptureSaveState(TDomainObject* AObject, TSaveState& AState) override;
    // The record's step, then the edited changed occurrences.
    void DoUpdate(TDomainObject* AObject) override;
    void DoInsert(TDomainObject* AObject) override;
    // The rows of a repeating event whose texts or occurrences changed
    // (rrokModify) are brought up to date row by row: each user's row stays
    // at the occurrence and remind time the user left it (dismissed,
    // snoozed or due) and takes that occurrence's texts; a row whose
    // occurrence changed its time or reminder, or was deleted, takes the
    // reminder of that occurrence or, when it no longer reminds, of the next
    // one that does; a changed occurrence from the current one on that comes
    // before a user's row reminds that user again, as it does a user without
    // a row. Rows that already hold their values are not written. Any other
    // change as for every event and task.
    void ChangeReminderRecords(TEventTaskBase* ARecord, TReminderRecordsOperationKind AKind, bool AAnnounce) override;

private:
    void SaveSpecialItems(TDomainObject* AObject);
    void RenewRemindersByOccurrence(const TEvent& AEvent);
};
