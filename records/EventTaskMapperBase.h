#pragma once

// The mapper base of events and tasks. Every event or task that reminds has
// one T_Reminder row per user to be reminded: the record's save check decides
// how those rows must change (ReminderRecordsOperationKind) and this mapper
// carries the change out through the reminder mapper inside the record's own
// transaction, then tells the local reminder service which of the logged-in
// user's rows changed. The announcement waits for the outermost commit (a
// record saved inside a larger transaction is announced when that commits,
// and not at all when it rolls back). It also refuses a start later than the
// end.

#include "EventTaskTypes.h"
#include "InfoObjectMapper.h"

class TEventTaskBase;

class TEventTaskMapperBase : public TInfoObjectMapper {
    QV_DATA_MAPPER_CLASS(TEventTaskMapperBase)
public:
    using TInherited = TInfoObjectMapper;
    TEventTaskMapperBase();

    // Each resets the reminder keys, runs the record mapper's operation and
    // then announces the logged-in user's reminder rows it changed. When the
    // operation raises, nothing is announced.
    void Save(TDomainObject* AObject) override;
    void Delete(TDomainObject* AObject) override;
    void UnDelete(TDomainObject* AObject) override;
    // The record mapper's check; then a start time later than the end time
    // raises EqvInvalidFieldValueException on "C_StartTime".
    void CheckForSave(TDomainObject* AObject) override;

    // Inserts the record's reminder rows, for writers that insert event or
    // task rows themselves (inside their own transaction); with
    // AProcessDomainNotification the logged-in user's row is announced once
    // the outermost transaction commits.
    void AddReminderRecords(TEventTaskBase* AEventTaskBase, bool AProcessDomainNotification);

    // The logged-in user's reminder rows changed by the last operation.
    int32_t LastInsertedReminderID() const { return FLastInsertedReminderID; }
    int32_t LastUpdatedReminderID() const { return FLastUpdatedReminderID; }
    int32_t LastDeletedReminderID() const { return FLastDeletedReminderID; }

protected:
    void DoSave(TDomainObject* AObject, QString& ACommitMessage, TProc& ADoBeforeCommitTrans) override;
    // The record's reminder rows go with it, whatever its own reminder (a
    // series that does not remind may have rows for a changed occurrence);
    // moved into the recycle bin, its subtasks that went with it lose theirs.
    void DoDelete(TDomainObject* AObject) override;
    // The record's rows are brought to what it reminds of (never doubled,
    // whatever rows it kept), and so are those of the parents that left the
    // recycle bin with it.
    void DoUnDelete(TDomainObject* AObject) override;

    // Brings the record's reminder rows in step by the kind of change; with
    // AAnnounce the changed rows are announced (after the outermost commit).
    virtual void ChangeReminderRecords(TEventTaskBase* ARecord, TReminderRecordsOperationKind AKind, bool AAnnounce);
    // The logged-in user's reminder row of the record that the last change
    // inserted, updated or deleted (NullID: none).
    void SetLastReminderIDs(int32_t AInsertedID, int32_t AUpdatedID, int32_t ADeletedID);
    // Tells the notification manager of the logged-in user's reminder rows
    // that the last change inserted, updated or deleted, once the outermost
    // transaction has committed.
    void AnnounceReminderChanges();

private:
    static TEventTaskBase* EventTaskOf(TDomainObject* AObject);
    void ResetReminderIDs();
    // The keys of the kind's records that are in the recycle bin among AIDs,
    // read from every user's rows.
    TIntegerDynArray RecordsInRecycleBin(TEventTaskBase* ARecord, const TIntegerDynArray& AIDs);
    // Removes the reminder rows of the records of ARecord's kind.
    void DeleteReminderRecordsOf(TEventTaskBase* ARecord, const TIntegerDynArray& AIDs);
    // Brings the reminder rows of the records of ARecord's kind to what each
    // reminds of now.
    void RenewReminderRecordsOf(TEventTaskBase* ARecord, const TIntegerDynArray& AIDs);

    int32_t FLastInsertedReminderID = NullID;
    int32_t FLastUpdatedReminderID = NullID;
    int32_t FLastDeletedReminderID = NullID;
    // The logged-in user's rows of other records (subtasks, parents) that the
    // last operation changed.
    TIntegerDynArray FOtherInsertedReminderIDs;
    TIntegerDynArray FOtherUpdatedReminderIDs;
    TIntegerDynArray FOtherDeletedReminderIDs;
};
