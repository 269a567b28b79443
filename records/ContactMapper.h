#pragma once

// The mapper of contacts: on top of the record mapper it stores the photos'
// pictures in T_ContactPhoto rows, keeps the yearly birthday and anniversary
// events of the calendar in step with the contact, and removes the links of
// other records to a contact once it is deleted for good.

#include "EventTaskTypes.h"
#include "InfoObjectMapper.h"

class TContact;

class TContactMapper : public TInfoObjectMapper {
    QV_DATA_MAPPER_CLASS(TContactMapper)
public:
    using TInherited = TInfoObjectMapper;

protected:
    // And, for a failed save: the photo list as the user had it (keys, removed
    // keys, replaced files), so that saving again stores the photos.
    void CaptureSaveState(TDomainObject* AObject, TSaveState& AState) override;
    // The photo rows, then the contact row with its links, then the birthday
    // and anniversary events, as the reminder flags and the dates changed.
    void DoSave(TDomainObject* AObject, QString& ACommitMessage, TProc& ADoBeforeCommitTrans) override;
    // The contact's reminding events go; the links of other records to it go
    // only when it is deleted for good (a restore from the recycle bin finds
    // them again); then the inherited delete.
    void DoDelete(TDomainObject* AObject) override;
    // The inherited restore, then the reminding events again.
    void DoUnDelete(TDomainObject* AObject) override;

private:
    static TContact* ContactOf(TDomainObject* AObject);
    // The contact's key, drawn in advance for a new contact.
    static int32_t OwnerKey(TContact* AContact);
    void SavePhotos(TContact* AContact);
    // A stored contact's photo list becomes the list as stored now (read
    // under the row lock) with the change the user made since loading it
    // (TContact::OldPhotos): the photos the user removed are gone, those the
    // user added or changed are as the user has them, and what another client
    // changed meanwhile stays.
    void MergePhotoChange(TContact* AContact);
    // The key of the photo's row after the save, NullID to drop the photo.
    int32_t CopyPhoto(TContact* AContact, int32_t ASourceKey);
    int32_t InsertPhoto(TContact* AContact, const QString& AFile);
    int32_t ReplacePhoto(TContact* AContact, int32_t AKey, const QString& AFile);

    // Inserts, updates or deletes one reminding event; AEventValuesModified:
    // what the event takes from the contact (name, date, privacy) changed.
    static void KeepAnniversaryEventInStep(TContact* AContact, TAnniversaryType AType, bool ARemindModified,
                                           bool ARemind, bool AEventValuesModified);
    static void InsertAnniversaryEvent(TContact* AContact, TAnniversaryType AType);
    static void DeleteAnniversaryEvent(TContact* AContact, TAnniversaryType AType);
    // The option's days before as minutes.
    static int64_t RemindBeforeMinutes(TAnniversaryType AType);
};
