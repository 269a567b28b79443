#include "EventTaskMapperBase.h"

#include "EventTaskBase.h"
#include "Reminder.h"
#include "XoMultiLang.h"
#include "qvDataSchema.h"
#include "qvDomainNotificationMgr.h"

TEventTaskMapperBase::TEventTaskMapperBase() = default;

TEventTaskBase* TEventTaskMapperBase::EventTaskOf(TDomainObject* AObject)
{
    auto* record = dynamic_cast<TEventTaskBase*>(AObject);
    if (!record)
        throw EInvalidOperation(QStringLiteral("The event and task mapper saves only events and tasks"));
    return record;
}

void TEventTaskMapperBase::ResetReminderIDs()
{
    FLastInsertedReminderID = NullID;
    FLastUpdatedReminderID = NullID;
    FLastDeletedReminderID = NullID;
}

void TEventTaskMapperBase::Save(TDomainObject* AObject)
{
    ResetReminderIDs();
    TInherited::Save(AObject);
    AnnounceReminderChanges();
}

void TEventTaskMapperBase::Delete(TDomainObject* AObject)
{
    ResetReminderIDs();
    TInherited::Delete(AObject);
    AnnounceReminderChanges();
}

void TEventTaskMapperBase::UnDelete(TDomainObject* AObject)
{
    ResetReminderIDs();
    TInherited::UnDelete(AObject);
    AnnounceReminderChanges();
}

void TEventTaskMapperBase::CheckForSave(TDomainObject* AObject)
{
    TInherited::CheckForSave(AObject);
    TEventTaskBase* record = EventTaskOf(AObject);
    const TDateTime start = record->StartTime();
    const TDateTime end = record->EndTime();
    if (start != NullDateTime && end != NullDateTime && start > end)
        throw EqvInvalidFieldValueException(TXoRSStore::Sole()->StartTimeCannotLaterThanEndTime(),
                                            record->GetPhysicalTableName(), QStringLiteral("C_StartTime"));
}

void TEventTaskMapperBase::DoSave(TDomainObject* AObject, QString& ACommitMessage, TProc& ADoBeforeCommitTrans)
{
    TInherited::DoSave(AObject, ACommitMessage, ADoBeforeCommitTrans);
    TEventTaskBase* record = EventTaskOf(AObject);
    if (record->ReminderRecordsOperationKind() != TReminderRecordsOperationKind::rrokNone)
        ChangeReminderRecords(record, record->ReminderRecordsOperationKind(), false);
}

void TEventTaskMapperBase::DoDelete(TDomainObject* AObject)
{
    TInherited::DoDelete(AObject);
    TEventTaskBase* record = EventTaskOf(AObject);
    if (record->RemindType() != TRemindType::rtNoRemind)
        ChangeReminderRecords(record, TReminderRecordsOperationKind::rrokDelete, false);
}

void TEventTaskMapperBase::DoUnDelete(TDomainObject* AObject)
{
    TInherited::DoUnDelete(AObject);
    TEventTaskBase* record = EventTaskOf(AObject);
    if (record->RemindType() != TRemindType::rtNoRemind)
        ChangeReminderRecords(record, TReminderRecordsOperationKind::rrokInsert, false);
}

void TEventTaskMapperBase::AddReminderRecords(TEventTaskBase* AEventTaskBase, bool AProcessDomainNotification)
{
    ResetReminderIDs();
    ChangeReminderRecords(AEventTaskBase, TReminderRecordsOperationKind::rrokInsert, AProcessDomainNotification);
}

void TEventTaskMapperBase::ChangeReminderRecords(TEventTaskBase* ARecord, TReminderRecordsOperationKind AKind,
                                                 bool AAnnounce)
{
    using K = TReminderRecordsOperationKind;
    TReminderMapper reminders;
    const int32_t infoType = ARecord->InfoTypeID();
    const int32_t key = ARecord->Key();
    auto info = [ARecord] { return ARecord->GetReminderInfo(NullDateTime); };

    switch (AKind) {
    case K::rrokNone:
        break;
    case K::rrokDelete:
        reminders.Delete(infoType, key);
        break;
    case K::rrokModify: {
        const std::unique_ptr<TReminderInfo> r = info();
        reminders.Update(infoType, key, r->Content(), r->Place(), r->RemindSoundFile(), r->RemindActions());
        break;
    }
    case K::rrokDeleteOtherUsers:
        reminders.Delete(infoType, key, ARecord->OldModifier());
        break;
    case K::rrokModifyAttendees: {
        // Both lists are worked: a reminder mapper call resets the keys of
        // the one before, so they are gathered here.
        int32_t deleted = NullID;
        int32_t inserted = NullID;
        if (!ARecord->DeletedAttendees().isEmpty()) {
            reminders.Delete(infoType, key, ARecord->DeletedAttendees());
            deleted = reminders.LastDeletedID();
        }
        if (!ARecord->AddedAttendees().isEmpty()) {
            const std::unique_ptr<TReminderInfo> r = info();
            reminders.Insert(infoType, key, false, NullID, r->Content(), r->Place(), r->WholeDayFlag(),
                             r->ScheduledTime(), r->DueTime(), r->NextRemindTime(), r->RemindSoundFile(),
                             r->RemindActions(), ARecord->AddedAttendees());
            inserted = reminders.LastInsertedID();
        }
        FLastInsertedReminderID = inserted;
        FLastUpdatedReminderID = NullID;
        FLastDeletedReminderID = deleted;
        if (AAnnounce)
            AnnounceReminderChanges();
        return;
    }
    case K::rrokInsert: {
        const std::unique_ptr<TReminderInfo> r = info();
        if (r->NextRemindTime() != NullDateTime)
            reminders.Insert(infoType, key, ARecord->IsPrivate(), ARecord->Modifier(), r->Content(), r->Place(),
                             r->WholeDayFlag(), r->ScheduledTime(), r->DueTime(), r->NextRemindTime(),
                             r->RemindSoundFile(), r->RemindActions(), ARecord->GetActualAttendees());
        break;
    }
    case K::rrokReInsert: {
        const std::unique_ptr<TReminderInfo> r = info();
        if (r->NextRemindTime() != NullDateTime)
            reminders.ReInsert(infoType, key, ARecord->IsPrivate(), ARecord->Modifier(), r->Content(), r->Place(),
                               r->WholeDayFlag(), r->ScheduledTime(), r->DueTime(), r->NextRemindTime(),
                               r->RemindSoundFile(), r->RemindActions(), ARecord->GetActualAttendees());
        else
            reminders.Delete(infoType, key);
        break;
    }
    case K::rrokInsertOtherUsers: {
        const std::unique_ptr<TReminderInfo> r = info();
        if (r->NextRemindTime() != NullDateTime)
            reminders.Insert(infoType, key, ARecord->OldModifier(), r->Content(), r->Place(), r->WholeDayFlag(),
                             r->ScheduledTime(), r->DueTime(), r->NextRemindTime(), r->RemindSoundFile(),
                             r->RemindActions(), ARecord->GetActualAttendees());
        else
            reminders.Delete(infoType, key);
        break;
    }
    }
    FLastInsertedReminderID = reminders.LastInsertedID();
    FLastUpdatedReminderID = reminders.LastUpdatedID();
    FLastDeletedReminderID = reminders.LastDeletedID();
    if (AAnnounce)
        AnnounceReminderChanges();
}

void TEventTaskMapperBase::AnnounceReminderChanges()
{
    const int32_t inserted = FLastInsertedReminderID;
    const int32_t updated = FLastUpdatedReminderID;
    const int32_t deleted = FLastDeletedReminderID;
    if (inserted == NullID && updated == NullID && deleted == NullID)
        return;
    TqvConnectionBase* conn = GetConn();
    conn->RunAfterCommit([conn, inserted, updated, deleted] {
        TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(true);
        // The rows as committed; one that a later change removed again is not told.
        if (inserted != NullID) {
            TDomainObjectPtr<TReminder> reminder = TReminder::Create(inserted, false);
            if (!reminder->IsNew())
                mgr->DomainInserted(reminder.get(), conn);
        }
        if (updated != NullID) {
            TDomainObjectPtr<TReminder> reminder = TReminder::Create(updated, false);
            if (!reminder->IsNew())
                mgr->DomainUpdated(reminder.get(), conn);
        }
        if (deleted != NullID)
            mgr->RecordDeleted(TReminder::ClassType(), {deleted});
    });
}
