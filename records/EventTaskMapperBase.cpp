/*
 * Writes events and tasks to the data file and keeps their reminder rows in step. The public
 * operations clear the collected reminder keys, run the inherited operation and then queue the
 * announcement; the reminder work itself is done in DoSave, DoDelete and DoUnDelete. These hand a
 * kind of change to ChangeReminderRecords, which leaves the changed keys of the record in the
 * FLast fields, while keys of subtasks and parents are collected in the FOther lists.
 * AnnounceReminderChanges merges both sets, so the order of reset, change and announcement must be
 * kept.
 */
#include "EventTaskMapperBase.h"

#include "EventTaskBase.h"
#include "Format.h"
#include "InfoObjectGateway.h"
#include "Reminder.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvDataSchema.h"
#include "qvDomainNotificationMgr.h"

namespace {

// Every user's rows of a kind with a parent column are read through this view.
QString AllRowsTable(const TEventTaskBase* ARecord)
{
    // The name is put together without checking that the view exists; the paths that lead here
    // start from records that CanShowAsTreeView.
    return ARecord->InfoClassType()->GetTableName() + QStringLiteral("_All");
}

} // namespace

TEventTaskMapperBase::TEventTaskMapperBase() = default;

TEventTaskBase* TEventTaskMapperBase::EventTaskOf(TDomainObject* AObject)
{
    // The cast gives null for a null pointer as well as for an object of another class, so both
    // end in the exception and callers may use the result unchecked.
    auto* record = dynamic_cast<TEventTaskBase*>(AObject);
    if (!record)
        throw EInvalidOperation(QStringLiteral("The event and task mapper saves only events and tasks"));
    return record;
}

void TEventTaskMapperBase::ResetReminderIDs()
{
    // The single keys and the lists must be emptied together, because AnnounceReminderChanges
    // merges them and a key left in either would be announced a second time.
    FLastInsertedReminderID = NullID;
    FLastUpdatedReminderID = NullID;
    FLastDeletedReminderID = NullID;
    FOtherInsertedReminderIDs.clear();
    FOtherUpdatedReminderIDs.clear();
    FOtherDeletedReminderIDs.clear();
}

void TEventTaskMapperBase::Save(TDomainObject* AObject)
{
    // DoSave touches the keys only when the record asks for a reminder change. Without this reset,
    // a save with rrokNone would announce the keys of the operation before it.
    ResetReminderIDs();
    TInherited::Save(AObject);
    AnnounceReminderChanges();
}

void TEventTaskMapperBase::Delete(TDomainObject* AObject)
{
    // DoDelete appends to FOtherDeletedReminderIDs and does not replace it, so the list has to be
    // empty when the operation starts.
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
    // The order is judged only when both times are set. Equal times pass, so an event without
    // length can be saved.
    if (start != NullDateTime && end != NullDateTime && start > end)
        throw EqvInvalidFieldValueException(TXoRSStore::Sole()->StartTimeCannotLaterThanEndTime(),
                                            record->GetPhysicalTableName(), QStringLiteral("C_StartTime"));
}

void TEventTaskMapperBase::DoSave(TDomainObject* AObject, QString& ACommitMessage, TProc& ADoBeforeCommitTrans)
{
    TInherited::DoSave(AObject, ACommitMessage, ADoBeforeCommitTrans);
    TEventTaskBase* record = EventTaskOf(AObject);
    // Comes after the inherited save, so the reminder rows are built from the key and values the
    // record has by then. AAnnounce is false because Save announces at its end; true would queue
    // the same keys twice.
    if (record->ReminderRecordsOperationKind() != TReminderRecordsOperationKind::rrokNone)
        ChangeReminderRecords(record, record->ReminderRecordsOperationKind(), false);
}

void TEventTaskMapperBase::DoDelete(TDomainObject* AObject)
{
    TEventTaskBase* record = EventTaskOf(AObject);
    // Read before the inherited delete, which may change the flag: a record not yet flagged is on
    // its way into the recycle bin, one already flagged is being removed for good.
    const bool intoRecycleBin = !record->DeletedFlag();
    TInherited::DoDelete(AObject);
    ChangeReminderRecords(record, TReminderRecordsOperationKind::rrokDelete, false);
    // Removed for good, the subtasks are gone with their rows (the table's
    // delete trigger); moved into the recycle bin, those that went with it must
    // not remind from there.
    if (intoRecycleBin && record->CanShowAsTreeView()) {
        const TIntegerDynArray descendants =
            TInfoObjectGateway::GetChildRecordIDs(AllRowsTable(record), record->GetKeyFieldName(),
                                                  record->InfoClassType()->GetParentIDFieldName(), record->Key(), true);
        // Only descendants that carry the deleted flag after the delete are passed on, so a
        // subtask that stayed out of the bin keeps its reminders. Subtasks that were in the bin
        // before are in the list too; for them just the rows still left are removed.
        DeleteReminderRecordsOf(record, RecordsInRecycleBin(record, descendants));
    }
}

void TEventTaskMapperBase::DoUnDelete(TDomainObject* AObject)
{
    TEventTaskBase* record = EventTaskOf(AObject);
    // The parents in the recycle bin now leave it with the record (the
    // parents' walk reads every user's rows itself).
    TIntegerDynArray parents;
    // Must run before the inherited call: afterwards a restored parent has lost its flag and could
    // not be told from one that was never in the bin.
    if (record->CanShowAsTreeView())
        parents =
            RecordsInRecycleBin(record, TInfoObjectGateway::GetParentRecordIDs(
                                            record->InfoClassType()->GetTableName(), record->GetKeyFieldName(),
                                            record->InfoClassType()->GetParentIDFieldName(), record->Key(), true));
    TInherited::DoUnDelete(AObject);
    // Renewed rather than inserted: rows the record kept (from a file written
    // before subtasks lost theirs with the parent) are not doubled.
    ChangeReminderRecords(record, TReminderRecordsOperationKind::rrokReInsert, false);
    if (!parents.isEmpty()) {
        // The restored parents are the difference between two reads. If 7 and 9 were in the bin
        // before and 9 still is, restored holds 7 alone, and only its reminders are renewed.
        const TIntegerDynArray stillThere = RecordsInRecycleBin(record, parents);
        TIntegerDynArray restored;
        for (int32_t id : parents)
            if (!stillThere.contains(id))
                restored << id;
        RenewReminderRecordsOf(record, restored);
    }
}

TIntegerDynArray TEventTaskMapperBase::RecordsInRecycleBin(TEventTaskBase* ARecord, const TIntegerDynArray& AIDs)
{
    // Gives the subset of AIDs whose flag is set, in the order the database returns it: for 3, 4,
    // 5 with only 4 in the bin the answer is 4. An empty list returns before the query, so no
    // condition is built from zero keys.
    TIntegerDynArray result;
    if (AIDs.isEmpty())
        return result;
    TqvConnectionBase* conn = GetConn();
    const QString keyField = ARecord->GetKeyFieldName();
    IDataSetSourcePtr rows = conn->ExecuteQuery(
        Format(QStringLiteral("SELECT %s FROM %s WHERE C_DeletedFlag = %s AND %s"), keyField, AllRowsTable(ARecord),
               conn->BoolToSQL(true), conn->KeysToInCondition(keyField, AIDs)),
        TqvDataSetType::dstReader);
    for (rows->First(); !rows->Eof(); rows->Next())
        result << rows->FieldByName(keyField).AsInteger();
    return result;
}

void TEventTaskMapperBase::DeleteReminderRecordsOf(TEventTaskBase* ARecord, const TIntegerDynArray& AIDs)
{
    if (AIDs.isEmpty())
        return;
    TqvConnectionBase* conn = GetConn();
    const int32_t infoType = ARecord->InfoTypeID();
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    // Without an open data file there is no user. The rows are still deleted below, but no key is
    // collected for the announcement.
    const int32_t user = dbFile ? dbFile->UserID() : NullID;
    const QString condition = conn->KeysToInCondition(QStringLiteral("C_InfoID"), AIDs);
    // Every user's reminders of the records the user may see: those of other
    // users' private subtasks left the reminders when they followed their
    // parent into the bin (the task table's trigger).
    const QString reminders = TXoDBFileBase::PartRowsRelation(QStringLiteral("T_Reminder"));
    // The keys of the user's own rows must be read before the DELETE, since afterwards nothing is
    // left to find them by. Rows of other users are deleted with the same condition but not
    // collected, because only the logged-in user's changes are announced here.
    if (user != NullID) {
        IDataSetSourcePtr own = conn->ExecuteQuery(
            Format(QStringLiteral("SELECT C_ID FROM %s WHERE C_InfoTypeID = %d AND C_UserID = %d AND %s"), reminders,
                   infoType, user, condition),
            TqvDataSetType::dstReader);
        for (own->First(); !own->Eof(); own->Next())
            FOtherDeletedReminderIDs << own->FieldByName(QStringLiteral("C_ID")).AsInteger();
    }
    ExecuteNonQuery(
        Format(QStringLiteral("DELETE FROM %s WHERE C_InfoTypeID = %d AND %s"), reminders, infoType, condition));
}

void TEventTaskMapperBase::RenewReminderRecordsOf(TEventTaskBase* ARecord, const TIntegerDynArray& AIDs)
{
    if (AIDs.isEmpty())
        return;
    // Every user's rows: a parent may be another user's private task.
    TqvConnectionBase* conn = GetConn();
    const QString keyField = ARecord->GetKeyFieldName();
    // Each parent is loaded as a full object of the record's kind, because its reminder is worked
    // out from the object and not from the key alone. A row that no longer exists is skipped.
    for (int32_t id : AIDs) {
        IDataSetSourcePtr row = conn->ExecuteQuery(
            Format(QStringLiteral("SELECT * FROM %s WHERE %s = %d"), AllRowsTable(ARecord), keyField, id),
            TqvDataSetType::dstOffline);
        row->First();
        if (row->Eof())
            continue;
        TDomainObjectPtr<> loaded = ARecord->DomainClassType()->Create(row, true, false, true, true);
        auto* other = dynamic_cast<TEventTaskBase*>(loaded.get());
        if (!other)
            continue;
        // The record's own keys are kept; the parent's go to the other lists.
        const int32_t inserted = FLastInsertedReminderID;
        const int32_t updated = FLastUpdatedReminderID;
        const int32_t deleted = FLastDeletedReminderID;
        // This call overwrites the three FLast fields, which is why they were saved above. With 12
        // as the record's own inserted key and 15 for the parent, the field becomes 15, 15 is
        // appended to FOtherInsertedReminderIDs, and 12 is put back below.
        ChangeReminderRecords(other, TReminderRecordsOperationKind::rrokReInsert, false);
        if (FLastInsertedReminderID != NullID)
            FOtherInsertedReminderIDs << FLastInsertedReminderID;
        if (FLastUpdatedReminderID != NullID)
            FOtherUpdatedReminderIDs << FLastUpdatedReminderID;
        if (FLastDeletedReminderID != NullID)
            FOtherDeletedReminderIDs << FLastDeletedReminderID;
        FLastInsertedReminderID = inserted;
        FLastUpdatedReminderID = updated;
        FLastDeletedReminderID = deleted;
    }
}

void TEventTaskMapperBase::AddReminderRecords(TEventTaskBase* AEventTaskBase, bool AProcessDomainNotification)
{
    // This path does not go through Save, so it has to clear the keys itself; otherwise the FOther
    // lists of an earlier operation would be announced along with this record's row.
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
    // A lambda, so that the reminder info is worked out only by the kinds that write it; the
    // purely deleting kinds do without.
    auto info = [ARecord] { return ARecord->GetReminderInfo(NullDateTime); };

    switch (AKind) {
    case K::rrokNone:
        break;
    case K::rrokDelete:
        reminders.Delete(infoType, key);
        break;
    // Passes only content, place, sound and actions. The times are not among the arguments, so a
    // changed time is not carried by this kind.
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
            // Names only the added attendees, where the other inserts pass GetActualAttendees, so
            // those who were attendees before are not handed over again.
            reminders.Insert(infoType, key, false, NullID, r->Content(), r->Place(), r->WholeDayFlag(),
                             r->ScheduledTime(), r->DueTime(), r->NextRemindTime(), r->RemindSoundFile(),
                             r->RemindActions(), ARecord->AddedAttendees());
            inserted = reminders.LastInsertedID();
        }
        // This case sets the keys and returns by itself. The shared code after the switch would
        // take the keys of the last mapper call alone and lose the deleted key when an insert
        // followed.
        SetLastReminderIDs(inserted, NullID, deleted);
        if (AAnnounce)
            AnnounceReminderChanges();
        return;
    }
    case K::rrokInsert: {
        const std::unique_ptr<TReminderInfo> r = info();
        // Without a next remind time there is nothing to remind of, and no row is written.
        if (r->NextRemindTime() != NullDateTime)
            reminders.Insert(infoType, key, ARecord->IsPrivate(), ARecord->Modifier(), r->Content(), r->Place(),
                             r->WholeDayFlag(), r->ScheduledTime(), r->DueTime(), r->NextRemindTime(),
                             r->RemindSoundFile(), r->RemindActions(), ARecord->GetActualAttendees());
        break;
    }
    // Meant for records that may already have rows: when there is no next remind time, those rows
    // are deleted, whereas rrokInsert simply leaves the table alone.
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
    SetLastReminderIDs(reminders.LastInsertedID(), reminders.LastUpdatedID(), reminders.LastDeletedID());
    if (AAnnounce)
        AnnounceReminderChanges();
}

void TEventTaskMapperBase::SetLastReminderIDs(int32_t AInsertedID, int32_t AUpdatedID, int32_t ADeletedID)
{
    // All three are replaced, NullID included, so a key from an earlier change does not survive
    // next to the new ones.
    FLastInsertedReminderID = AInsertedID;
    FLastUpdatedReminderID = AUpdatedID;
    FLastDeletedReminderID = ADeletedID;
}

void TEventTaskMapperBase::AnnounceReminderChanges()
{
    TIntegerDynArray inserted = FOtherInsertedReminderIDs;
    TIntegerDynArray updated = FOtherUpdatedReminderIDs;
    TIntegerDynArray deleted = FOtherDeletedReminderIDs;
    // The record's own key goes to the front: 12 with 15 and 18 from other records gives 12, 15,
    // 18.
    if (FLastInsertedReminderID != NullID)
        inserted.prepend(FLastInsertedReminderID);
    if (FLastUpdatedReminderID != NullID)
        updated.prepend(FLastUpdatedReminderID);
    if (FLastDeletedReminderID != NullID)
        deleted.prepend(FLastDeletedReminderID);
    if (inserted.isEmpty() && updated.isEmpty() && deleted.isEmpty())
        return;
    TqvConnectionBase* conn = GetConn();
    // The lambda works on copies of the lists and does not capture this, so a later reset of the
    // fields, or the end of the mapper, does not affect it. The connection is captured as a
    // pointer and must still exist when the call runs.
    conn->RunAfterCommit([conn, inserted, updated, deleted] {
        TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(true);
        // The rows as committed; one that a later change removed again is not told.
        for (int32_t key : inserted) {
            TDomainObjectPtr<TReminder> reminder = TReminder::Create(key, false);
            if (!reminder->IsNew())
                mgr->DomainInserted(reminder.get(), conn);
        }
        for (int32_t key : updated) {
            TDomainObjectPtr<TReminder> reminder = TReminder::Create(key, false);
            if (!reminder->IsNew())
                mgr->DomainUpdated(reminder.get(), conn);
        }
        // Deleted rows can no longer be loaded as objects, so they are announced by their keys, in
        // one call.
        if (!deleted.isEmpty())
            mgr->RecordDeleted(TReminder::ClassType(), deleted);
    });
}
