#pragma once

// The mapper of every record kind: it writes a record's row with its link
// rows (contacts and folders: the change made to a list since it was loaded,
// merged with the list as stored now, so that another client's change stays),
// stores the files of its attachment list as attachment rows, moves records
// to the recycle bin and back (with their child records and their parents),
// removes them for good, and moves a record in its kind's manual order.

#include "InfoObject.h"
#include "XoModificationTrackObject.h"

#include <QStringList>

#include <memory>

class TToBeInsertedAttachments;
class TqvAttachmentListEx;

enum class TMoveRecordPosition { mrpBefore, mrpAfter };

// The recently visited records of each kind, kept with the user's view
// settings. The program installs one; without it nothing is remembered.
class IRecentlyVisitedRecordIDs {
public:
    virtual ~IRecentlyVisitedRecordIDs() = default;
    // Puts the key at the front of the kind's list.
    virtual void AddRecentlyVisitedRecordID(int32_t AInfoTypeID, int32_t AID) = 0;
    virtual void RemoveRecentlyVisitedRecordID(int32_t AInfoTypeID, int32_t AID) = 0;
};

class TInfoObjectMapper : public TXoModificationTrackObjectMapperBase {
    QV_DATA_MAPPER_CLASS(TInfoObjectMapper)
public:
    using TInherited = TXoModificationTrackObjectMapperBase;
    TInfoObjectMapper();
    ~TInfoObjectMapper() override;

    // The inherited save with the attachment queue around it. Files that were
    // gone or could not be read when queued are dropped from the list and
    // told to the user afterwards. A save refused because another client is
    // saving the record at the same moment raises EqvDBException with
    // "RecordSavedByAnotherUser"; the record keeps the user's edits.
    void Save(TDomainObject* AObject) override;
    // Nothing when the user may not delete the record (the user is told).
    void Delete(TDomainObject* AObject) override;
    // EAbort when the user may not delete the record.
    void CheckForDelete(TDomainObject* AObject) override;
    // Restores a record from the recycle bin with its parents; nothing when it
    // is not there or the user may not restore it (the user is told).
    virtual void UnDelete(TDomainObject* AObject);
    // Fill the lists from the link tables.
    virtual void GetInfoContacts(TInfoContacts* AInfoContacts);
    virtual void GetInfoFolders(TInfoFolders* AInfoFolders);

    // UnDelete through the mapper of the object's class.
    static void ExecuteUnDelete(TInfoObject* AObject);
    // Moves record AFromRecordID before or after AToRecordID in the manual
    // order of its kind, optionally under a new parent (NullID: none). The
    // place and the new parent are locked first (LockOrderPlace, LockParents),
    // then the change is worked out before anything is written; a record that
    // is gone, or an order without room, raises and writes nothing. A row of
    // the move that another client is changing at that moment (the moved
    // record among them) refuses it: EqvDBException "TaskTreeChangedByAnotherUser".
    static void ExecuteMoveRecord(TInfoClass AInfoClass, int32_t AFromRecordID, int32_t AToRecordID,
                                  TMoveRecordPosition APosition, int32_t ANewParentID, bool ANeedsSetNewParentID);

    // Installs the recently visited records and answers the ones before.
    static std::shared_ptr<IRecentlyVisitedRecordIDs>
    SetRecentlyVisitedRecordIDs(std::shared_ptr<IRecentlyVisitedRecordIDs> AValue);

    // The lists' own loading, for kinds whose mapper is another one.
    static void FillInfoContacts(TInfoContacts* AInfoContacts);
    static void FillInfoFolders(TInfoFolders* AInfoFolders);

protected:
    // And, for a failed save: the attachment text as the user had it (new
    // files still to store, removed keys), so that saving again stores them;
    // which link lists of a stored record the user changed, so that the next
    // save does not rewrite the rows of the others; the lists of the row as
    // the user wrote them, before the save merged them.
    void CaptureSaveState(TDomainObject* AObject, TSaveState& AState) override;
    // A stored record whose links, attachments or lists of its row the save
    // writes has its row locked first (LockStoredRow), and the lists merged.
    void DoSave(TDomainObject* AObject, QString& ACommitMessage, TProc& ADoBeforeCommitTrans) override;
    // Locks a stored record's row for the save's transaction (a write that
    // changes nothing), before any row of the record's parts (links,
    // attachments, photos) is written: a save of the same record by another
    // client at the same moment is refused, or refuses this one, before either
    // writes anything, also when a save leaves the record's own columns as
    // they were (and so would write its row not at all). A record that is gone
    // raises RecordHasDeletedByOtherUser. Nothing for a new record; a second
    // lock in the same transaction does no harm. A save that writes no part
    // takes the lock with its row's write, if it writes the row at all.
    void LockStoredRow(TInfoObject* AInfoObject);
    // The link lists of a stored record that the user changed become the
    // lists as stored now, read under the row lock, with the user's change
    // since the load (what another client changed meanwhile stays); the row's
    // texts of them follow. WriteLinks then writes the user's change alone.
    void MergeLinkChanges(TInfoObject* AInfoObject);
    // The lists of a stored record's row that the user wrote (the columns
    // named, of TInfoObject::ListFieldNames) become the lists as stored now,
    // read under the row lock, with the user's change since the load
    // (TInfoObject::MergeListField).
    void MergeListFields(TInfoObject* AInfoObject, const QStringList& AFieldNames);
    void DoUpdate(TDomainObject* AObject) override;
    void DoInsert(TDomainObject* AObject) override;
    // A yes/no field of the user's own added since the record was made gets
    // its default, No.
    void CompleteNewRow(TDomainObject* AObject, TDataSet* ARow) override;
    // Into the recycle bin with the record's descendants; a record already
    // there is removed for good with its descendants, links and attachments.
    void DoDelete(TDomainObject* AObject) override;
    // Clears the deleted flag of the record and its parents (inside the
    // transaction).
    virtual void DoUnDelete(TDomainObject* AObject);

private:
    static TInfoObject* InfoObjectOf(TDomainObject* AObject);
    // The link rows of the changed lists: all of them for a row just inserted
    // under a new key (AInserted), else the change made since the list was
    // loaded (links removed since, links added since unless they are there).
    void WriteLinks(TInfoObject* AInfoObject, bool AInserted);
    void SetDeletedFlag(TInfoObject* AInfoObject, bool ANewDeletedFlag);
    // A record saved with a new parent locks its parents (LockParents).
    static void LockNewParent(TInfoObject* AInfoObject);
    // The parent a record goes under and each of its parents up to the top
    // are locked for the transaction, so that another client's putting any of
    // them in the recycle bin (which writes that row first) waits for this
    // transaction or is refused by it; a parent in the bin refuses the record,
    // as a parent another client is changing at the moment does.
    static void LockParents(TInfoClass AInfoClass, int32_t AParentID);
    // The place a record moves to in the manual order is locked for the
    // transaction: the record it goes before or after and that record's
    // neighbour on that side. Every move into the room between two records
    // locks both, so two moves into the same room are taken in turn (the
    // second is refused while the first is at work) and each reads the order
    // as the one before it left it.
    static void LockOrderPlace(TInfoClass AInfoClass, int32_t AToRecordID, TMoveRecordPosition APosition);
    void RemoveForGood(TInfoObject* AInfoObject);
    // The attachment text into rows: removed stored files go, new files and
    // a clone's files get rows; true when rows wait for their data.
    bool SaveAttachments(TInfoObject* AInfoObject);
    // AResult := the list stored now with the change the user made since
    // the record was loaded (AEdited against the loaded text).
    void MergeAttachmentChange(TInfoObject* AInfoObject, const TqvAttachmentListEx& AEdited,
                               TqvAttachmentListEx& AResult);
    static void AddRecentlyVisited(TInfoObject* AInfoObject);
    static void RemoveRecentlyVisited(TInfoObject* AInfoObject);

    std::unique_ptr<TToBeInsertedAttachments> FToBeInsertedAttachments;
    QStringList FNotAttachedFiles;
};
