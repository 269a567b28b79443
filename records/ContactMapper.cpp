#include "ContactMapper.h"

#include "Contact.h"
#include "ContactPhotoObject.h"
#include "DataSet.h"
#include "Event.h"
#include "EventMapper.h"
#include "Format.h"
#include "ListChangeMerge.h"
#include "Options.h"
#include "XoDataGateway.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvKeyGeneratorBase.h"

#include "XoDBFileBase.h"
#include <QFileInfo>

namespace {

constexpr int64_t MinutesPerDay = 1440;

// The event mapper, which keeps the reminding events.
struct TEventMapperHolder {
    IDataMapperSourcePtr Source;
    TEventMapper* Mapper;
};

TEventMapperHolder GetEventMapper()
{
    IDataMapperSourcePtr source = TDataMapper::GetDataMapper(TEvent::ClassType());
    auto* mapper = dynamic_cast<TEventMapper*>(source->DataMapper());
    if (!mapper)
        throw EInvalidOperation(QStringLiteral("The events are not stored by the event mapper"));
    return {source, mapper};
}

} // namespace

TContact* TContactMapper::ContactOf(TDomainObject* AObject)
{
    auto* contact = dynamic_cast<TContact*>(AObject);
    if (!contact)
        throw EInvalidOperation(QStringLiteral("The contact mapper was given a %1, which is no contact")
                                    .arg(AObject->DomainClassType()->ClassName()));
    return contact;
}

// ---- Saving ------------------------------------------------------------------------------------------------

void TContactMapper::CaptureSaveState(TDomainObject* AObject, TSaveState& AState)
{
    TContact* contact = ContactOf(AObject);
    TInherited::CaptureSaveState(AObject, AState);
    if (contact->PhotosModified())
        AState.Add(
            QStringLiteral("restoring the photo list of a contact after a failed save"),
            [contact, photos = contact->PhotosObject()->GetState()] { contact->PhotosObject()->SetState(photos); });
}

void TContactMapper::DoSave(TDomainObject* AObject, QString& ACommitMessage, TProc& ADoBeforeCommitTrans)
{
    TContact* contact = ContactOf(AObject);
    // What changed since the load, kept before anything is written.
    const bool nameModified = contact->NameModified();
    const bool birthdayModified = contact->BirthdayModified();
    const bool anniversaryModified = contact->AnniversaryModified();
    const bool remindBirthdayModified = contact->RemindBirthdayModified();
    const bool remindAnniversaryModified = contact->RemindAnniversaryModified();
    // The events are as private as their contact.
    const bool privateModified = !contact->IsNew() && contact->IsPrivate() != contact->OldPrivate();

    if (contact->PhotosModified()) {
        LockStoredRow(contact); // before the photos' rows are written
        SavePhotos(contact);
    }

    TInherited::DoSave(AObject, ACommitMessage, ADoBeforeCommitTrans);

    KeepAnniversaryEventInStep(contact, TAnniversaryType::atBirthday, remindBirthdayModified, contact->RemindBirthday(),
                               nameModified || birthdayModified || privateModified);
    KeepAnniversaryEventInStep(contact, TAnniversaryType::atAnniversary, remindAnniversaryModified,
                               contact->RemindAnniversary(), nameModified || anniversaryModified || privateModified);
}

int32_t TContactMapper::OwnerKey(TContact* AContact)
{
    if (!AContact->IsNew())
        return AContact->Key();
    if (AContact->PreGeneratedKey() == NullID) {
        TKeyGeneratorBase* generator = TKeyGeneratorBase::Sole(true);
        if (!generator)
            throw EInvalidOperation(QStringLiteral("No key generator is registered"));
        TDomainClass cls = AContact->DomainClassType();
        AContact->SetPreGeneratedKey(generator->NextID(cls->GetTableName(), cls->GetKeyFieldName()));
    }
    return AContact->PreGeneratedKey();
}

void TContactMapper::SavePhotos(TContact* AContact)
{
    TContactPhotos* photos = AContact->PhotosObject();
    TqvConnectionBase* conn = GetConn();

    // Removed photos lose their rows, but only rows of this very contact: the
    // list text may be damaged or come from elsewhere.
    if (!photos->DeletedKeys().isEmpty() && !AContact->IsNew()) {
        TIntegerDynArray keys;
        for (int32_t key : photos->DeletedKeys())
            if (key != NullID && !keys.contains(key))
                keys << key;
        if (!keys.isEmpty())
            ExecuteNonQuery(Format(QStringLiteral("DELETE FROM %s WHERE C_ContactID = %d AND %s"),
                                   TXoDBFileBase::PartRowsRelation(QStringLiteral("T_ContactPhoto")), AContact->Key(),
                                   conn->KeysToInCondition(QStringLiteral("C_ID"), keys)));
    }

    for (int i = 0; i < photos->Count();) {
        TContactPhoto* photo = photos->GetPhoto(i);
        if (photo->Key() != NullID && !photo->PhotoModified()) {
            ++i;
            continue;
        }
        const QString file = photo->PhotoFileFullPathName();
        int32_t key = NullID;
        if (photo->Key() == NullID && photo->SourcePhotoKey() != NullID && !photo->PhotoModified())
            // A copy of another contact's photo whose file was not replaced.
            key = CopyPhoto(AContact, photo->SourcePhotoKey());
        else if (photo->Key() == NullID)
            key = QFileInfo(file).isFile() ? InsertPhoto(AContact, file) : NullID;
        else
            key = ReplacePhoto(AContact, photo->Key(), file);
        if (key == NullID) {
            photos->Delete(i);
            continue;
        }
        photo->SetKey(key);
        ++i;
    }
    if (!AContact->IsNew())
        MergePhotoChange(AContact);

    if (photos->Count() == 0) {
        AContact->PhotosField().Clear();
        AContact->SetPhotoFlag(false);
    } else {
        AContact->PhotosField().SetAsString(photos->AsString());
        AContact->SetPhotoFlag(true);
    }
}

namespace {

TIntegerDynArray PhotoKeys(const TContactPhotos& APhotos)
{
    TIntegerDynArray keys;
    for (int i = 0; i < APhotos.Count(); ++i)
        keys << APhotos.GetPhoto(i)->Key();
    return keys;
}

} // namespace

void TContactMapper::MergePhotoChange(TContact* AContact)
{
    TContactPhotos* photos = AContact->PhotosObject();
    TContactPhotos loaded;
    loaded.SetAsString(AContact->OldPhotos());
    // Read with the row locked (the save locked it first): a program saving
    // the contact at the same moment fails instead of being overwritten.
    IDataSetSourcePtr row = ExecuteQuery(Format(QStringLiteral("SELECT C_Photos FROM %s WHERE C_ID = %d"),
                                                AContact->GetActualTableName(), AContact->Key()),
                                         TqvDataSetType::dstReader);
    row->First();
    TContactPhotos stored;
    if (!row->Eof() && !row->Fields()[0]->IsNull())
        stored.SetAsString(row->Fields()[0]->AsString());
    const TIntegerDynArray before = PhotoKeys(loaded);
    const TIntegerDynArray mine = PhotoKeys(*photos);
    const TIntegerDynArray theirs = PhotoKeys(stored);
    TIntegerDynArray merged = theirs;
    MergeValueListChange(before, mine, merged);
    // Each photo as the user has it where the user added or changed it (its
    // file replaced, its comment edited), else as it is stored.
    const TContactPhotos::TState edited = photos->GetState();
    const TContactPhotos::TState current = stored.GetState();
    const TContactPhotos::TState original = loaded.GetState();
    const auto changedByUser = [&](qsizetype AOwn) {
        const TContactPhotos::TPhotoState& photo = edited.Photos[AOwn];
        const qsizetype old = before.indexOf(photo.Key);
        return photo.PhotoModified || old < 0 || original.Photos[old].PhotoFilePathName != photo.PhotoFilePathName ||
               original.Photos[old].Comment != photo.Comment;
    };
    TContactPhotos::TState state = edited;
    state.Photos.clear();
    for (int32_t key : merged) {
        const qsizetype own = mine.indexOf(key);
        const qsizetype other = theirs.indexOf(key);
        state.Photos << (own >= 0 && (other < 0 || changedByUser(own)) ? edited.Photos[own] : current.Photos[other]);
    }
    photos->SetState(state);
}

int32_t TContactMapper::CopyPhoto(TContact* AContact, int32_t ASourceKey)
{
    TDomainObjectPtr<TContactPhotoObject> source = TContactPhotoObject::Create(ASourceKey, false);
    // A source row that is gone has no picture to give: the photo goes, as
    // one whose file is missing.
    if (source->IsNew())
        return NullID;
    TDomainObjectPtr<TContactPhotoObject> row = TContactPhotoObject::Create(NullID, true);
    row->SetContactID(OwnerKey(AContact));
    row->Assign(source.get());
    row->Save();
    return row->Key();
}

int32_t TContactMapper::InsertPhoto(TContact* AContact, const QString& AFile)
{
    const int32_t contactKey = OwnerKey(AContact);
    if (!TFileUtils::WaitForReadFile(AFile))
        return NullID;
    TDomainObjectPtr<TContactPhotoObject> row = TContactPhotoObject::Create(NullID, true);
    row->SetContactID(contactKey);
    try {
        row->LoadFromFile(AFile);
    } catch (const Exception&) {
        // A file that is no picture is dropped like a missing one.
        ReportHandledError(QStringLiteral("storing the contact photo ") + AFile);
        return NullID;
    }
    row->Save();
    return row->Key();
}

int32_t TContactMapper::ReplacePhoto(TContact* AContact, int32_t AKey, const QString& AFile)
{
    TDomainObjectPtr<TContactPhotoObject> row = TContactPhotoObject::Create(AKey, true);
    // A key whose row is gone or belongs to another contact is not written
    // over: the new file gets a row of this contact.
    if (row->IsNew() || row->ContactID() != AContact->Key())
        return QFileInfo(AFile).isFile() ? InsertPhoto(AContact, AFile) : NullID;
    // A replacing file that is missing or cannot be read leaves the stored
    // picture as it was.
    if (!QFileInfo(AFile).isFile() || !TFileUtils::WaitForReadFile(AFile))
        return AKey;
    try {
        row->LoadFromFile(AFile);
    } catch (const Exception&) {
        ReportHandledError(QStringLiteral("replacing the contact photo with ") + AFile);
        return AKey;
    }
    row->Save();
    return AKey;
}

// ---- Reminding events -----------------------------------------------------------------------------------

int64_t TContactMapper::RemindBeforeMinutes(TAnniversaryType AType)
{
    TOptions* options = TOptions::Sole();
    const int64_t days = AType == TAnniversaryType::atBirthday ? options->DefaultRemindBirthdayBeforeDays()
                                                               : options->DefaultRemindAnniversaryBeforeDays();
    return days * MinutesPerDay;
}

void TContactMapper::InsertAnniversaryEvent(TContact* AContact, TAnniversaryType AType)
{
    GetEventMapper().Mapper->InsertAnniversaryEvent(AContact, AType, RemindBeforeMinutes(AType));
}

void TContactMapper::DeleteAnniversaryEvent(TContact* AContact, TAnniversaryType AType)
{
    GetEventMapper().Mapper->DeleteAnniversaryEvent(AContact, AType);
}

void TContactMapper::KeepAnniversaryEventInStep(TContact* AContact, TAnniversaryType AType, bool ARemindModified,
                                                bool ARemind, bool AEventValuesModified)
{
    if (ARemindModified) {
        if (ARemind)
            InsertAnniversaryEvent(AContact, AType);
        else
            DeleteAnniversaryEvent(AContact, AType);
    } else if (ARemind && AEventValuesModified) {
        GetEventMapper().Mapper->UpdateAnniversaryEvent(AContact, AType, RemindBeforeMinutes(AType));
    }
}

// ---- Deleting and restoring ---------------------------------------------------------------------------------

void TContactMapper::DoDelete(TDomainObject* AObject)
{
    TContact* contact = ContactOf(AObject);
    if (contact->RemindBirthday())
        DeleteAnniversaryEvent(contact, TAnniversaryType::atBirthday);
    if (contact->RemindAnniversary())
        DeleteAnniversaryEvent(contact, TAnniversaryType::atAnniversary);
    // A contact already in the recycle bin goes for good, and with it every
    // record's link to it (those of records the user may not see go with the
    // contact's row); moving it there keeps the links for a restore.
    if (contact->DeletedFlag())
        ExecuteNonQuery(Format(QStringLiteral("DELETE FROM %s WHERE C_ContactID = %d"),
                               TAssociatedInfoTypeUtils::TableName(TAssociatedInfoType::iaitContact), contact->Key()));
    TInherited::DoDelete(AObject);
}

void TContactMapper::DoUnDelete(TDomainObject* AObject)
{
    TContact* contact = ContactOf(AObject);
    TInherited::DoUnDelete(AObject);
    if (contact->RemindBirthday())
        InsertAnniversaryEvent(contact, TAnniversaryType::atBirthday);
    if (contact->RemindAnniversary())
        InsertAnniversaryEvent(contact, TAnniversaryType::atAnniversary);
}
