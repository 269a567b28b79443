#include "InfoObjectMapper.h"

#include "Attachment.h"
#include "ContactGateway.h"
#include "CustomFields.h"
#include "DataSet.h"
#include "DateTimeCore.h"
#include "Folder.h"
#include "Format.h"
#include "InfoObjectGateway.h"
#include "InfoTypes.h"
#include "ListChangeMerge.h"
#include "ScopeGuards.h"
#include "StateKeepers.h"
#include "UserRights.h"
#include "XoDataGateway.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvAttachmentListEx.h"
#include "qvAttachmentUtils.h"
#include "qvDomainNotificationMgr.h"
#include "qvFIBConnection.h"
#include "qvKeyGeneratorBase.h"
#include "qvMultiLang.h"

#include <ibase.h>

#include <QDebug>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

std::shared_ptr<IRecentlyVisitedRecordIDs>& RecentlyVisited()
{
    static std::shared_ptr<IRecentlyVisitedRecordIDs> value;
    [[maybe_unused]] static const bool kept = KeepState(value);
    return value;
}

// Whether a column of the object's row was written since editing began.
bool FieldIsModified(const TField& AField)
{
    return AField.Modified() || AField.DataSet()->FieldValueChanged(&AField);
}

// The attachments column of the record's row, nullptr when it has none.
TField* AttachmentsField(TInfoObject* AInfoObject)
{
    if (!AInfoObject->DataHolder())
        return nullptr;
    return AInfoObject->DataHolder()->DataSet()->FindField(AInfoObject->InfoClassType()->GetAttachmentsFieldName());
}

// The record's paperclip from the list that is written, which may hold
// another program's changes: the flag is written also when it equals what
// this program loaded, since the stored row may hold the other program's.
void WriteAttachmentFlag(TInfoObject* AInfoObject, bool AHasEntries)
{
    TField* flag = AInfoObject->DataHolder()->DataSet()->FindField(QStringLiteral("C_AttachmentFlag"));
    if (!flag)
        return;
    AInfoObject->SetAttachmentFlag(AHasEntries);
    flag->SetModified(true);
}

// The keys of stored attachment rows, as integers.
TIntegerDynArray StoredKeys(const std::vector<int32_t>& AKeys)
{
    TIntegerDynArray result;
    for (int32_t key : AKeys)
        if (key > 0 && !result.contains(key))
            result << key;
    return result;
}

// Whether the database refused a write because another client is changing the
// same row (with a transaction that does not wait).
bool IsConcurrentChange(const EFirebirdError& AError)
{
    return AError.HasErrorCode(isc_lock_conflict) || AError.HasErrorCode(isc_update_conflict) ||
           AError.HasErrorCode(isc_deadlock);
}

// Runs writes that another client may be making to the same rows at the same
// moment: the database's refusal of them (the transactions do not wait) is
// told in the program's words, AMessage; any other error as it is.
void RefuseConcurrentChange(const std::function<void()>& AWrites, const QString& AMessage)
{
    try {
        AWrites();
    } catch (const EFirebirdError& e) {
        if (!IsConcurrentChange(e))
            throw;
        throw EqvDBException(AMessage);
    }
}

// Runs writes of the task tree; a row that another client is changing at the
// moment refuses them with a message that says so.
void WriteTaskTree(const std::function<void()>& AWrites)
{
    RefuseConcurrentChange(AWrites, TXoRSStore::Sole()->TaskTreeChangedByAnotherUser());
}

// Runs a statement whose values are bound to its "?" in order: on a Firebird
// file inside its transaction prepared once and kept, elsewhere written out.
// Answers the rows it changed; AOnRow gets the rows of a query (NULL as a null
// QVariant).
int64_t ExecuteKeyedRows(TqvConnectionBase* AConn, const QString& ASQL, const TIntegerDynArray& AValues,
                         const TqvFIBConnection::TBoundRowProc& AOnRow)
{
    if (auto* fib = dynamic_cast<TqvFIBConnection*>(AConn); fib && fib->InTransaction()) {
        QVariantList params;
        for (int32_t value : AValues)
            params << value;
        return fib->ExecuteBound(ASQL, params, AOnRow);
    }
    QString sql = ASQL;
    for (int32_t value : AValues)
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, QString::number(value));
    if (!AOnRow)
        return AConn->ExecuteNonQuery(sql);
    IDataSetSourcePtr rows = AConn->ExecuteQuery(sql, TqvDataSetType::dstReader);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        QVariantList row;
        for (int i = 0; i < rows->Fields().Count(); ++i)
            row << rows->Fields()[i]->Value();
        AOnRow(row);
    }
    return 0;
}

// The same for a statement whose rows, if any, are keys.
int64_t ExecuteKeyed(TqvConnectionBase* AConn, const QString& ASQL, const TIntegerDynArray& AValues,
                     const std::function<void(int32_t)>& AOnRow = {})
{
    TqvFIBConnection::TBoundRowProc onRow;
    if (AOnRow)
        onRow = [&AOnRow](const QVariantList& ARow) { AOnRow(ARow.value(0).toInt()); };
    return ExecuteKeyedRows(AConn, ASQL, AValues, onRow);
}

// The list columns of a stored record that the user wrote since the load.
QStringList ChangedListFields(TInfoObject* AInfoObject)
{
    QStringList result;
    if (AInfoObject->IsNew() || !AInfoObject->DataHolder())
        return result;
    for (const QString& name : AInfoObject->ListFieldNames())
        if (const TField* field = AInfoObject->DataHolder()->DataSet()->FindField(name);
            field && FieldIsModified(*field))
            result << name;
    return result;
}

// The view that holds every row of a kind with a parent column, whoever may
// see it: walks and final removals cover other users' private child records too.
QString AllRowsTable(TInfoClass AInfoClass)
{
    return AInfoClass->GetTableName() + QStringLiteral("_All");
}

} // namespace

TInfoObjectMapper::TInfoObjectMapper() = default;
TInfoObjectMapper::~TInfoObjectMapper() = default;

std::shared_ptr<IRecentlyVisitedRecordIDs>
TInfoObjectMapper::SetRecentlyVisitedRecordIDs(std::shared_ptr<IRecentlyVisitedRecordIDs> AValue)
{
    std::shared_ptr<IRecentlyVisitedRecordIDs> before = RecentlyVisited();
    RecentlyVisited() = std::move(AValue);
    return before;
}

void TInfoObjectMapper::AddRecentlyVisited(TInfoObject* AInfoObject)
{
    if (const auto& visited = RecentlyVisited())
        visited->AddRecentlyVisitedRecordID(AInfoObject->InfoTypeID(), AInfoObject->Key());
}

void TInfoObjectMapper::RemoveRecentlyVisited(TInfoObject* AInfoObject)
{
    if (const auto& visited = RecentlyVisited())
        visited->RemoveRecentlyVisitedRecordID(AInfoObject->InfoTypeID(), AInfoObject->Key());
}

TInfoObject* TInfoObjectMapper::InfoObjectOf(TDomainObject* AObject)
{
    auto* info = dynamic_cast<TInfoObject*>(AObject);
    if (!info)
        throw EInvalidOperation(QStringLiteral("The record mapper was given a %1, which is no record")
                                    .arg(AObject->DomainClassType()->ClassName()));
    return info;
}

// ---- Saving ------------------------------------------------------------------------------------------------

void TInfoObjectMapper::CaptureSaveState(TDomainObject* AObject, TSaveState& AState)
{
    TInfoObject* info = InfoObjectOf(AObject);
    TInherited::CaptureSaveState(AObject, AState);
    const QString className = info->DomainClassType()->ClassName();
    // The link lists of a stored record as the user left them (a save merges
    // them with what is stored), as loaded, and which of them the user
    // changed: a failed save leaves the others as they were, so that the next
    // save does not rewrite their rows.
    if (!info->IsNew())
        for (const bool contacts : {true, false}) {
            const auto list = [info, contacts]() -> TAssociatedInfos* {
                if (contacts)
                    return info->ContactsObject();
                return info->FoldersObject();
            };
            if (list())
                AState.Add(QStringLiteral("restoring the links of %1 after a failed save").arg(className),
                           [list, state = list()->GetState()] {
                               if (TAssociatedInfos* now = list())
                                   now->SetState(state);
                           });
        }
    // The attachment text as the user left it.
    if (TField* field = AttachmentsField(info); field && FieldIsModified(*field))
        AState.Add(QStringLiteral("restoring the attachment list of %1 after a failed save").arg(className),
                   [info, attachments = field->AsString()] {
                       info->EnsureEditMode();
                       info->SetAttachments(attachments);
                   });
    // The lists of the row as the user left them (a save merges them with
    // what is stored).
    for (const QString& name : ChangedListFields(info))
        AState.Add(QStringLiteral("restoring %1 of %2 after a failed save").arg(name, className),
                   [info, name, value = info->DataHolder()->DataSet()->FindField(name)->Value()] {
                       info->EnsureEditMode();
                       if (TField* field = info->DataHolder()->DataSet()->FindField(name))
                           field->SetValue(value);
                   });
}

void TInfoObjectMapper::Save(TDomainObject* AObject)
{
    FToBeInsertedAttachments = std::make_unique<TToBeInsertedAttachments>();
    FNotAttachedFiles.clear();
    {
        const TClosingCall dropped([this] { FToBeInsertedAttachments.reset(); },
                                   "dropping the attachment queue of a save");
        // Another client saving the record at the same moment refuses this
        // save; the user is told so and keeps every edit.
        RefuseConcurrentChange([&] { TInherited::Save(AObject); }, TXoRSStore::Sole()->RecordSavedByAnotherUser());
    }
    // The next save writes the change made to the link lists from here on.
    TInfoObject* info = InfoObjectOf(AObject);
    for (TAssociatedInfos* list : {static_cast<TAssociatedInfos*>(info->ContactsObject()),
                                   static_cast<TAssociatedInfos*>(info->FoldersObject())})
        if (list)
            list->SetLoadedIDs(list->IDs());

    if (!FNotAttachedFiles.isEmpty()) {
        const QString message = TXoRSStore::Sole()->FormatText(QStringLiteral("AttachFilesNotAttachedFmt"),
                                                               {FNotAttachedFiles.join(QStringLiteral("\r\n"))});
        if (IqvAttachmentListUI* ui = TqvAttachmentUtils::AttachmentListUI())
            ui->ShowWarning(message);
        else
            qWarning().noquote() << message;
    }
}

void TInfoObjectMapper::DoSave(TDomainObject* AObject, QString& ACommitMessage, TProc& ADoBeforeCommitTrans)
{
    TInfoObject* info = InfoObjectOf(AObject);
    const TField* attachments = AttachmentsField(info);
    const QStringList lists = ChangedListFields(info);
    if (info->ContactsModified() || info->FoldersModified() || (attachments && FieldIsModified(*attachments)) ||
        !lists.isEmpty()) {
        LockStoredRow(info);
        MergeLinkChanges(info);
        MergeListFields(info, lists);
    }
    const bool queued = SaveAttachments(info);
    TInherited::DoSave(AObject, ACommitMessage, ADoBeforeCommitTrans);
    if (queued) {
        ACommitMessage = TXoRSStore::Sole()->SavingAttachPrompt();
        TToBeInsertedAttachments* attachments = FToBeInsertedAttachments.get();
        ADoBeforeCommitTrans = [attachments] { attachments->Execute(); };
    }
    // Records written in bulk (an import) were not visited by the user.
    if (!TBulkSaveScope::Active())
        AddRecentlyVisited(info);
}

void TInfoObjectMapper::LockStoredRow(TInfoObject* AInfoObject)
{
    if (AInfoObject->IsNew())
        return;
    // A write that changes nothing, through the row set the record is saved
    // to; the key is bound, so that the statement is prepared once.
    const QString keyField = AInfoObject->GetKeyFieldName();
    const QString sql =
        TqvFIBConnection::RedirectToView(Format(QStringLiteral("UPDATE %s SET %s = %s WHERE %s = ?"),
                                                AInfoObject->GetActualTableName(), keyField, keyField, keyField));
    if (ExecuteKeyed(GetConn(), sql, {AInfoObject->Key()}) == 0)
        throw EqvDBException(TqvRSStore::Sole()->RecordHasDeletedByOtherUser());
}

bool TInfoObjectMapper::SaveAttachments(TInfoObject* AInfoObject)
{
    TField* field = AttachmentsField(AInfoObject);
    if (!field || !FieldIsModified(*field))
        return false;
    if (!FToBeInsertedAttachments)
        FToBeInsertedAttachments = std::make_unique<TToBeInsertedAttachments>();

    TqvAttachmentListEx edited;
    edited.SetAsString(field->AsString());
    const int32_t infoTypeID = AInfoObject->InfoTypeID();

    // Removed stored files go, but only rows of this very record: the text
    // may be damaged or come from elsewhere.
    const TIntegerDynArray removed = StoredKeys(edited.DeletedAttachmentKeys());
    if (!removed.isEmpty() && !AInfoObject->IsNew())
        ExecuteNonQuery(Format(QStringLiteral("DELETE FROM %s WHERE %s AND C_InfoTypeID = %d AND C_InfoID = %d"),
                               TXoDBFileBase::PartRowsRelation(QStringLiteral("T_Attachment")),
                               GetConn()->KeysToInCondition(QStringLiteral("C_ID"), removed), infoTypeID,
                               AInfoObject->Key()));

    // A stored record's list is written as the change the user made to it
    // since it was loaded, made to the list as it is stored now: another
    // program may have added or removed files meanwhile.
    TqvAttachmentListEx merged;
    const bool change = !AInfoObject->IsNew() && !edited.IsClone();
    if (change)
        MergeAttachmentChange(AInfoObject, edited, merged);
    TqvAttachmentListEx& list = change ? merged : edited;

    // New rows belong to the record's key, which a new record draws now and
    // keeps for its insert.
    int32_t ownerKey = AInfoObject->Key();
    if (AInfoObject->IsNew()) {
        if (AInfoObject->PreGeneratedKey() == NullID) {
            TKeyGeneratorBase* generator = TKeyGeneratorBase::Sole(true);
            if (!generator)
                throw EInvalidOperation(QStringLiteral("No key generator is registered"));
            TDomainClass cls = AInfoObject->DomainClassType();
            AInfoObject->SetPreGeneratedKey(generator->NextID(cls->GetTableName(), cls->GetKeyFieldName()));
        }
        ownerKey = AInfoObject->PreGeneratedKey();
    }

    bool queued = false;
    for (int i = 0; i < list.Count();) {
        const int32_t key = list.GetKey(i);
        if (key == TqvAttachmentListEx::NewAttachmentKey) {
            const QString file = list.GetAttachments(i);
            const int32_t newKey = QFileInfo(file).isFile()
                                       ? FToBeInsertedAttachments->InsertAttachment(infoTypeID, ownerKey, file)
                                       : NullID;
            if (newKey == NullID) {
                FNotAttachedFiles << file;
                list.Delete(i);
                continue;
            }
            list.SetKey(i, newKey);
            queued = true;
        } else if (list.IsClone() && TqvAttachmentListEx::IsExistsAttachmentKey(key)) {
            list.SetKey(i, FToBeInsertedAttachments->CloneAttachment(infoTypeID, ownerKey, key));
            queued = true;
        }
        ++i;
    }
    AInfoObject->SetAttachments(list.AsDBString());
    WriteAttachmentFlag(AInfoObject, list.Count() > 0);
    return queued;
}

namespace {

// The entry of a list that stands for the same file as an entry of another:
// a stored file by its row key, a link or a new file by its line.
int IndexOfEntry(const TqvAttachmentListEx& AList, const QString& ALine, int32_t AKey)
{
    if (!TqvAttachmentListEx::IsExistsAttachmentKey(AKey))
        return AList.IndexOf(ALine, AKey);
    for (int i = 0; i < AList.Count(); ++i)
        if (AList.GetKey(i) == AKey)
            return i;
    return -1;
}

void AppendEntry(TqvAttachmentListEx& AList, const QString& ALine, int32_t AKey)
{
    if (IndexOfEntry(AList, ALine, AKey) >= 0)
        return;
    const int index = AKey == TqvAttachmentListEx::LinkKey ? AList.AddLink(ALine) : AList.Add(ALine);
    if (TqvAttachmentListEx::IsExistsAttachmentKey(AKey))
        AList.SetKey(index, AKey);
}

} // namespace

void TInfoObjectMapper::MergeAttachmentChange(TInfoObject* AInfoObject, const TqvAttachmentListEx& AEdited,
                                              TqvAttachmentListEx& AResult)
{
    TqvAttachmentListEx loaded;
    loaded.SetAsString(AInfoObject->OldAttachments());
    // Read with the row locked (the save locked it first): a program saving
    // the record at the same moment fails instead of being overwritten.
    const QString column = AInfoObject->InfoClassType()->GetAttachmentsFieldName();
    const QString table = AInfoObject->GetActualTableName();
    IDataSetSourcePtr row =
        ExecuteQuery(Format(QStringLiteral("SELECT %s FROM %s WHERE C_ID = %d"), column, table, AInfoObject->Key()),
                     TqvDataSetType::dstReader);
    row->First();
    AResult.SetAsString(row->Eof() ? QString() : row->Fields()[0]->AsString());

    // Entries the user removed leave the stored list, those the user added
    // join it, in the user's order.
    MergeListChange(
        loaded, AEdited, AResult,
        [](const TqvAttachmentListEx& AList, const TqvAttachmentListEx& AOther, int AIndex) {
            return IndexOfEntry(AList, AOther.GetAttachments(AIndex), AOther.GetKey(AIndex));
        },
        [&](int AIndex) { AResult.Delete(AIndex); },
        [&](int AIndex) { AppendEntry(AResult, AEdited.GetAttachments(AIndex), AEdited.GetKey(AIndex)); });
}

namespace {

// The user's list (AEdited) becomes the list as it is stored now (AStored)
// with the change the user made since loading it: entries the user removed
// are gone, those the user added are there (with the names the user's list
// gives them), and what another client changed meanwhile stays. From then on
// the list counts as loaded as it is stored now, so that the links written
// are the user's change alone (a link the list lost because another client
// put its contact in the recycle bin stays for a restore).
void MergeLinkChange(TAssociatedInfos& AEdited, const TAssociatedInfos& AStored)
{
    const TIntegerDynArray edited = AEdited.IDs();
    TIntegerDynArray merged = AStored.IDs();
    MergeValueListChange(AEdited.LoadedIDs(), edited, merged);
    AEdited.SetLoadedIDs(AStored.IDs());
    TIntegerDynArray sortedMerged = merged;
    TIntegerDynArray sortedEdited = edited;
    std::sort(sortedMerged.begin(), sortedMerged.end());
    std::sort(sortedEdited.begin(), sortedEdited.end());
    if (sortedMerged == sortedEdited)
        return;
    TAssociatedInfos::TState state = AEdited.GetState();
    state.Entries.clear();
    for (int32_t id : merged) {
        const int mine = AEdited.IndexOfID(id);
        state.Entries << (mine >= 0 ? AEdited.Entry(mine) : AStored.Entry(AStored.IndexOfID(id)));
    }
    AEdited.SetState(state);
}

} // namespace

void TInfoObjectMapper::MergeLinkChanges(TInfoObject* AInfoObject)
{
    if (AInfoObject->IsNew())
        return;
    // Read as stored now, with the record's row locked (the save locked it
    // first): another client's save of the record is over or waits. The keys
    // come first, from a statement prepared once: only when another client
    // changed the list since the load is it read whole, with the names.
    TqvConnectionBase* conn = GetConn();
    const auto unchanged = [&](TAssociatedInfos* AList, const QString& ASQL) {
        TIntegerDynArray stored;
        ExecuteKeyed(conn, ASQL, {AInfoObject->InfoTypeID(), AInfoObject->Key()}, [&](int32_t AID) { stored << AID; });
        TIntegerDynArray loaded = AList->LoadedIDs();
        std::sort(stored.begin(), stored.end());
        std::sort(loaded.begin(), loaded.end());
        return stored == loaded;
    };
    if (TInfoContacts* contacts = AInfoObject->ContactsObject(); contacts && contacts->Modified()) {
        // The contacts the list reads: those the user may see, outside the
        // recycle bin.
        const QString sql =
            QStringLiteral("SELECT L.C_ContactID FROM %1 L JOIN V_Contact C ON C.C_ID = L.C_ContactID "
                           "WHERE L.C_InfoTypeID = ? AND L.C_InfoID = ? AND C.C_DeletedFlag = %2")
                .arg(TAssociatedInfoTypeUtils::TableName(TAssociatedInfoType::iaitContact), conn->BoolToSQL(false));
        if (!unchanged(contacts, sql)) {
            MergeLinkChange(*contacts, *TInfoContacts::Create(AInfoObject));
            AInfoObject->SetContactNames(contacts->NameArray());
        }
    }
    if (TInfoFolders* folders = AInfoObject->FoldersObject(); folders && folders->Modified()) {
        const QString sql = QStringLiteral("SELECT C_FolderID FROM %1 WHERE C_InfoTypeID = ? AND C_InfoID = ?")
                                .arg(TAssociatedInfoTypeUtils::TableName(TAssociatedInfoType::iaitFolder));
        if (!unchanged(folders, sql)) {
            MergeLinkChange(*folders, *TInfoFolders::Create(AInfoObject));
            // Two users who each took another group away leave the record in
            // none: it goes to its kind's default group, as a record does
            // whose last group another user deleted.
            folders->AddDefaultFolderWhenEmpty();
            AInfoObject->SetFolderIDs(folders->IDs());
        }
    }
}

void TInfoObjectMapper::MergeListFields(TInfoObject* AInfoObject, const QStringList& AFieldNames)
{
    if (AFieldNames.isEmpty())
        return;
    // Read as stored now, with the record's row locked (the save locked it
    // first), by a statement prepared once.
    const QString keyField = AInfoObject->GetKeyFieldName();
    QVariantList stored;
    ExecuteKeyedRows(GetConn(),
                     Format(QStringLiteral("SELECT %s FROM %s WHERE %s = ?"), AFieldNames.join(QStringLiteral(", ")),
                            AInfoObject->GetActualTableName(), keyField),
                     {AInfoObject->Key()}, [&](const QVariantList& ARow) { stored = ARow; });
    if (stored.isEmpty())
        throw EqvDBException(TqvRSStore::Sole()->RecordHasDeletedByOtherUser());
    for (int i = 0; i < AFieldNames.size(); ++i)
        AInfoObject->MergeListField(AFieldNames[i], stored.value(i).toString());
}

void TInfoObjectMapper::DoUpdate(TDomainObject* AObject)
{
    LockNewParent(InfoObjectOf(AObject));
    TInherited::DoUpdate(AObject);
    WriteLinks(InfoObjectOf(AObject), false);
}

void TInfoObjectMapper::DoInsert(TDomainObject* AObject)
{
    LockNewParent(InfoObjectOf(AObject));
    TInherited::DoInsert(AObject);
    WriteLinks(InfoObjectOf(AObject), true);
}

void TInfoObjectMapper::LockNewParent(TInfoObject* AInfoObject)
{
    TInfoClass cls = AInfoObject->InfoClassType();
    if (!cls->CanShowAsTreeView() || !AInfoObject->DataHolder())
        return;
    const TField* parent = AInfoObject->DataHolder()->DataSet()->FindField(cls->GetParentIDFieldName());
    if (parent && !parent->IsNull() &&
        (parent->OldValue().isNull() || parent->AsInteger() != parent->OldValue().toInt()))
        LockParents(cls, parent->AsInteger());
}

void TInfoObjectMapper::LockParents(TInfoClass AInfoClass, int32_t AParentID)
{
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    // A row is locked by a write that changes nothing, made through the view
    // of every row of the kind: the walk passes other users' private records
    // too; a key met twice (a damaged file) is not followed again.
    const QString allRows = AllRowsTable(AInfoClass);
    const QString keyField = AInfoClass->GetKeyFieldName();
    const QString parentField = AInfoClass->GetParentIDFieldName();
    QSet<int32_t> passed;
    for (int32_t id = AParentID; id != NullID && !passed.contains(id);) {
        passed.insert(id);
        IDataSetSourcePtr row;
        WriteTaskTree([&] {
            conn->ExecuteNonQuery(Format(QStringLiteral("UPDATE %s SET %s = %s WHERE %s = %d"), allRows, parentField,
                                         parentField, keyField, id));
            row = conn->ExecuteQuery(Format(QStringLiteral("SELECT %s, C_DeletedFlag FROM %s WHERE %s = %d"),
                                            parentField, allRows, keyField, id),
                                     TqvDataSetType::dstReader);
            row->First();
        });
        if (row->Eof())
            throw EqvDBException(TqvRSStore::Sole()->RecordHasDeletedByOtherUser());
        if (row->Fields()[1]->AsInteger() != 0)
            throw EqvDBException(TXoRSStore::Sole()->ParentTaskInRecycleBin());
        id = row->Fields()[0]->IsNull() ? NullID : row->Fields()[0]->AsInteger();
    }
}

void TInfoObjectMapper::LockOrderPlace(TInfoClass AInfoClass, int32_t AToRecordID, TMoveRecordPosition APosition)
{
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    // Locked as the parents are, through the view of every row of the kind:
    // either record may be another user's private one.
    const QString allRows = AllRowsTable(AInfoClass);
    const QString keyField = AInfoClass->GetKeyFieldName();
    const QString orderField = AInfoClass->GetOrderFieldName();
    auto lock = [&](int32_t AID) {
        conn->ExecuteNonQuery(Format(QStringLiteral("UPDATE %s SET %s = %s WHERE %s = %d"), allRows, orderField,
                                     orderField, keyField, AID));
    };
    WriteTaskTree([&] {
        lock(AToRecordID);
        const int32_t neighbour = TInfoObjectGateway::GetNeighbourRecordID(AInfoClass, AToRecordID,
                                                                           APosition == TMoveRecordPosition::mrpAfter);
        if (neighbour != NullID)
            lock(neighbour);
    });
}

void TInfoObjectMapper::CompleteNewRow(TDomainObject* AObject, TDataSet* ARow)
{
    TInherited::CompleteNewRow(AObject, ARow);
    for (const QString& name : TCustomFieldManager::Sole()->YesNoFieldsIn(InfoObjectOf(AObject)->InfoTypeID(), *ARow))
        if (TField* field = ARow->FindField(name); field->IsNull())
            field->SetAsBoolean(false);
}

void TInfoObjectMapper::WriteLinks(TInfoObject* AInfoObject, bool AInserted)
{
    const int32_t infoTypeID = AInfoObject->InfoTypeID();
    const int32_t key = AInfoObject->Key();
    const struct {
        TAssociatedInfoType Kind;
        bool Modified;
        TAssociatedInfos* List;
    } links[] = {
        {TAssociatedInfoType::iaitContact, AInfoObject->ContactsModified(), AInfoObject->ContactsObject()},
        {TAssociatedInfoType::iaitFolder, AInfoObject->FoldersModified(), AInfoObject->FoldersObject()},
    };
    TqvConnectionBase* conn = GetConn();
    for (const auto& link : links) {
        if (!link.Modified)
            continue;
        // The statements take their values bound: on a Firebird file inside
        // its transaction each is prepared once and kept for every record.
        const QString table = TAssociatedInfoTypeUtils::TableName(link.Kind);
        const QString column = QStringLiteral("C_%1ID").arg(TAssociatedInfoTypeUtils::Word(link.Kind));
        const TIntegerDynArray ids = link.List->IDs();
        if (AInserted) {
            // A row inserted under a new key has no links yet.
            const QString insert =
                QStringLiteral("INSERT INTO %1 (C_InfoTypeID, C_InfoID, %2) VALUES (?, ?, ?)").arg(table, column);
            for (int32_t id : ids)
                ExecuteKeyed(conn, insert, {infoTypeID, key, id});
            continue;
        }
        // A stored record gets the change made to the list since it was
        // loaded (since what is stored now, once the save merged the list
        // with it): links to records the list never held (another user's
        // private contacts, contacts in the recycle bin kept for a restore)
        // stay, and a link another client made meanwhile is not made twice.
        const TIntegerDynArray& loaded = link.List->LoadedIDs();
        const QString remove =
            QStringLiteral("DELETE FROM %1 WHERE C_InfoTypeID = ? AND C_InfoID = ? AND %2 = ?").arg(table, column);
        for (int32_t id : loaded)
            if (!ids.contains(id))
                ExecuteKeyed(conn, remove, {infoTypeID, key, id});
        const QString add = QStringLiteral("INSERT INTO %1 (C_InfoTypeID, C_InfoID, %2) SELECT CAST(? AS INTEGER), "
                                           "CAST(? AS INTEGER), CAST(? AS INTEGER) FROM RDB$DATABASE WHERE NOT EXISTS "
                                           "(SELECT 1 FROM %1 WHERE C_InfoTypeID = ? AND C_InfoID = ? AND %2 = ?)")
                                .arg(table, column);
        for (int32_t id : ids)
            if (!loaded.contains(id))
                ExecuteKeyed(conn, add, {infoTypeID, key, id, infoTypeID, key, id});
    }
}

// ---- Deleting and restoring ---------------------------------------------------------------------------------

void TInfoObjectMapper::Delete(TDomainObject* AObject)
{
    if (!TUserRights::CanDeleteInfoObject(AObject, true))
        return;
    TInherited::Delete(AObject);
}

void TInfoObjectMapper::CheckForDelete(TDomainObject* AObject)
{
    if (!TUserRights::CanDeleteInfoObject(AObject, false))
        throw EAbort(QStringLiteral("Operation aborted"));
    TInherited::CheckForDelete(AObject);
}

void TInfoObjectMapper::DoDelete(TDomainObject* AObject)
{
    TInfoObject* info = InfoObjectOf(AObject);
    if (!info->DeletedFlag())
        SetDeletedFlag(info, true);
    else
        RemoveForGood(info);
    RemoveRecentlyVisited(info);
}

void TInfoObjectMapper::RemoveForGood(TInfoObject* AInfoObject)
{
    TInfoClass cls = AInfoObject->InfoClassType();
    TqvConnectionBase* conn = GetConn();
    const int32_t infoTypeID = AInfoObject->InfoTypeID();
    const int32_t key = AInfoObject->Key();
    const QString keyField = cls->GetKeyFieldName();
    const QString parentField = cls->GetParentIDFieldName();

    // The tree below the record, read before any row goes, level by level
    // from the top; a key met twice (a damaged file) is not followed again.
    QList<TIntegerDynArray> levels;
    TIntegerDynArray descendants;
    const QString allRows = parentField.isEmpty() ? QString() : AllRowsTable(cls);
    if (!parentField.isEmpty()) {
        QSet<int32_t> passed{key};
        TIntegerDynArray level{key};
        while (!level.isEmpty()) {
            TIntegerDynArray below;
            for (int32_t id : level)
                for (int32_t child : TInfoObjectGateway::GetChildRecordIDs(allRows, keyField, parentField, id, false))
                    if (!passed.contains(child)) {
                        passed.insert(child);
                        below << child;
                    }
            if (!below.isEmpty()) {
                levels << below;
                descendants << below;
            }
            level = below;
        }
    }

    for (TAssociatedInfoType kind : {TAssociatedInfoType::iaitContact, TAssociatedInfoType::iaitFolder})
        ExecuteNonQuery(TAssociatedInfoTypeUtils::GetDeleteAssociatedInfosSQL(kind, infoTypeID, key));

    if (TField* field = AttachmentsField(AInfoObject)) {
        TqvAttachmentListEx list;
        list.SetAsString(field->AsString());
        const TIntegerDynArray stored = StoredKeys(list.ExistsAttachmentKeys());
        if (!stored.isEmpty())
            ExecuteNonQuery(Format(QStringLiteral("DELETE FROM %s WHERE %s AND C_InfoTypeID = %d AND C_InfoID = %d"),
                                   TXoDBFileBase::PartRowsRelation(QStringLiteral("T_Attachment")),
                                   conn->KeysToInCondition(QStringLiteral("C_ID"), stored), infoTypeID, key));
    }

    TInherited::DoDelete(AInfoObject);

    // Then the tree below it, each level after its parents: a subtask in the
    // bin follows its parent removed before it, whoever may edit it, which is
    // the only way the database lets another user's private subtask go. The
    // table's delete trigger takes each row's links, attachments and
    // reminders with it, also those of rows the user may not edit.
    for (const TIntegerDynArray& level : levels)
        ExecuteNonQuery(
            Format(QStringLiteral("DELETE FROM %s WHERE %s"), allRows, conn->KeysToInCondition(keyField, level)));
    if (!descendants.isEmpty())
        TDomainNotificationMgr::Sole(true)->RecordDeleted(AInfoObject->DomainClassType(), descendants);
}

void TInfoObjectMapper::SetDeletedFlag(TInfoObject* AInfoObject, bool ANewDeletedFlag)
{
    TInfoClass cls = AInfoObject->InfoClassType();
    TqvConnectionBase* conn = GetConn();
    const int32_t key = AInfoObject->Key();
    const QString keyField = cls->GetKeyFieldName();
    // The rows in the order they are written: the record first, then into the
    // bin the tree below it level by level, out of it its parents one by one
    // upwards. Each row follows a parent (or a subtask) that is already
    // written, which is what the database lets through on another user's
    // private record. The tree below is read only after the record's own row
    // is written: a task that another client moves or makes under the tree
    // locks its new parents up to the top, so that client's work either ends
    // before that first write (and the walk sees it) or is refused by it.
    TIntegerDynArray ids;
    const QString flag = conn->BoolToSQL(ANewDeletedFlag);
    auto write = [&](const TIntegerDynArray& AStep) {
        // Of the tree around the record, only rows whose flag changes are
        // written: one that is already in (or out of) the bin stays as it is.
        const QString changing = ids.isEmpty() ? QString() : QStringLiteral(" AND C_DeletedFlag <> ") + flag;
        ExecuteNonQuery(
            Format(QStringLiteral("UPDATE %s SET C_DeletedFlag = %s, C_LastModificationTime = %s WHERE %s%s"),
                   AInfoObject->GetActualTableName(), flag, conn->DateTimeToSQL(Now()),
                   conn->KeysToInCondition(keyField, AStep), changing));
        // Other users' private records of the tree follow too, so that a
        // removal for good, which covers every row, removes only what was in
        // the bin.
        if (!ids.isEmpty())
            ExecuteNonQuery(Format(QStringLiteral("UPDATE %s SET C_DeletedFlag = %s WHERE %s%s"), AllRowsTable(cls),
                                   flag, conn->KeysToInCondition(keyField, AStep), changing));
        ids << AStep;
    };
    WriteTaskTree([&] { write({key}); });
    if (cls->CanShowAsTreeView()) {
        const QString parentField = cls->GetParentIDFieldName();
        if (ANewDeletedFlag) {
            // The walk reads every row of the tree, whoever may see it; a key
            // met twice (a damaged file) is not followed again.
            QSet<int32_t> passed{key};
            TIntegerDynArray level{key};
            while (!level.isEmpty()) {
                TIntegerDynArray below;
                for (int32_t id : level)
                    for (int32_t child :
                         TInfoObjectGateway::GetChildRecordIDs(AllRowsTable(cls), keyField, parentField, id, false))
                        if (!passed.contains(child)) {
                            passed.insert(child);
                            below << child;
                        }
                if (!below.isEmpty())
                    WriteTaskTree([&] { write(below); });
                level = below;
            }
        } else {
            // The parent walk reads the "_All" view of the table it is given.
            for (int32_t parent :
                 TInfoObjectGateway::GetParentRecordIDs(cls->GetTableName(), keyField, parentField, key, true))
                WriteTaskTree([&] { write({parent}); });
        }
    }

    if (AInfoObject->DeletedFlag() != ANewDeletedFlag) {
        // The object shows the new flag without becoming modified.
        TDataSet* dataSet = AInfoObject->DataHolder()->DataSet();
        const TDataSetControlsGuard controls(dataSet);
        const bool modified = dataSet->Modified();
        const TClosingCall keepModified([dataSet, modified] { dataSet->SetModified(modified); },
                                        "putting back the modified state of a record");
        AInfoObject->EnsureEditMode();
        AInfoObject->SetDeletedFlag(ANewDeletedFlag);
    }

    ids.removeAll(key);
    if (!ids.isEmpty())
        TDomainNotificationMgr::Sole(true)->DeletedFlagChanged(AInfoObject->DomainClassType(), ids, ANewDeletedFlag);
}

void TInfoObjectMapper::UnDelete(TDomainObject* AObject)
{
    TInfoObject* info = InfoObjectOf(AObject);
    if (!info->DeletedFlag() || !TUserRights::CanUnDeleteInfoObject(info, true))
        return;
    {
        TqvTransactionScope trans(*GetConn());
        DoUnDelete(info);
        trans.Commit();
    }
    TDomainNotificationMgr::Sole(true)->DomainUpdated(info, GetConn());
}

void TInfoObjectMapper::DoUnDelete(TDomainObject* AObject)
{
    TInfoObject* info = InfoObjectOf(AObject);
    SetDeletedFlag(info, false);
    AddRecentlyVisited(info);
}

void TInfoObjectMapper::ExecuteUnDelete(TInfoObject* AObject)
{
    IDataMapperSourcePtr source = GetDataMapper(AObject->DomainClassType());
    auto* mapper = dynamic_cast<TInfoObjectMapper*>(source->DataMapper());
    if (!mapper)
        throw EInvalidOperation(
            QStringLiteral("The mapper of %1 cannot restore records").arg(AObject->DomainClassType()->ClassName()));
    mapper->UnDelete(AObject);
}

// ---- Links --------------------------------------------------------------------------------------------------

void TInfoObjectMapper::GetInfoContacts(TInfoContacts* AInfoContacts)
{
    FillInfoContacts(AInfoContacts);
}

void TInfoObjectMapper::GetInfoFolders(TInfoFolders* AInfoFolders)
{
    FillInfoFolders(AInfoFolders);
}

void TInfoObjectMapper::FillInfoContacts(TInfoContacts* AInfoContacts)
{
    TInfoObject* record = AInfoContacts->InfoObject();
    AInfoContacts->Clear();
    IDataSetSourcePtr rows =
        TContactGateway::FindByInfoID(record->InfoTypeID(), record->Key(), TqvDataSetType::dstReader);
    for (rows->First(); !rows->Eof(); rows->Next())
        AInfoContacts->Add(rows->FieldByName(QStringLiteral("C_ID")).AsInteger(),
                           rows->FieldByName(QStringLiteral("C_FullName")).AsString());
}

void TInfoObjectMapper::FillInfoFolders(TInfoFolders* AInfoFolders)
{
    TInfoObject* record = AInfoFolders->InfoObject();
    AInfoFolders->Clear();
    IDataSetSourcePtr rows =
        TFolderGateway::FindByInfoID(record->InfoTypeID(), record->Key(), TqvDataSetType::dstReader);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const int32_t id = rows->FieldByName(QStringLiteral("C_ID")).AsInteger();
        if (rows->FieldByName(QStringLiteral("C_IsDefault")).AsInteger() != 0)
            AInfoFolders->Add(id, TInfoTypeMgr::GetDefaultFolderName(record->InfoTypeID()), true);
        else
            AInfoFolders->Add(id, rows->FieldByName(QStringLiteral("C_Name")).AsString(), false);
    }
}

// ---- The manual order ---------------------------------------------------------------------------------------

void TInfoObjectMapper::ExecuteMoveRecord(TInfoClass AInfoClass, int32_t AFromRecordID, int32_t AToRecordID,
                                          TMoveRecordPosition APosition, int32_t ANewParentID,
                                          bool ANeedsSetNewParentID)
{
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    const QString table = AInfoClass->GetActualTableName();
    const QString orderField = AInfoClass->GetOrderFieldName();
    const QString parentField = AInfoClass->GetParentIDFieldName();
    // The order is read over every row of the kind, so it is written there
    // too: the partner of an exchange may be another user's private record.
    const QString orderTable = AllRowsTable(AInfoClass);
    auto setOrder = [&](int32_t AID, double AOrder) {
        conn->ExecuteNonQuery(Format(QStringLiteral("UPDATE %s SET %s = %s WHERE C_ID = %d"), orderTable, orderField,
                                     conn->FloatToSQL(AOrder), AID));
    };

    bool changed = false;
    TRecordNewOrderInfo info;
    // One transaction around the whole move: room the order makes for it goes
    // again when the move fails. Any row of it that another client is changing
    // at the moment (the moved record too) refuses the move in the program's
    // words.
    WriteTaskTree([&] {
        TqvTransactionScope trans(*conn);
        // The place, and the new parent with the tasks above it, are locked
        // before the order is read, so that a move of another client to the
        // same place is taken in turn with this one.
        LockOrderPlace(AInfoClass, AToRecordID, APosition);
        if (ANeedsSetNewParentID && ANewParentID != NullID)
            LockParents(AInfoClass, ANewParentID);
        // Worked out before the first write: a record that is gone raises
        // before anything of the move is written.
        info = APosition == TMoveRecordPosition::mrpAfter
                   ? TInfoObjectGateway::GetNewOrderAfterARecord(AInfoClass, AFromRecordID, AToRecordID)
                   : TInfoObjectGateway::GetNewOrderBeforeARecord(AInfoClass, AFromRecordID, AToRecordID);
        if ((info.NeedsSetNewOrder && std::isnan(info.NewOrder)) ||
            (info.NeedsExchangeOrder && std::isnan(info.OrderOfExchangeWithRecord)) ||
            (info.ReNeedsExchangeOrder && std::isnan(info.OrderOfReExchangeWithRecord)))
            throw ERecordOrderError(QStringLiteral("Adjust order error!"));

        if (ANeedsSetNewParentID) {
            const QString parent = ANewParentID == NullID ? QStringLiteral("NULL") : QString::number(ANewParentID);
            if (info.NeedsSetNewOrder)
                conn->ExecuteNonQuery(Format(QStringLiteral("UPDATE %s SET %s = %s, %s = %s WHERE C_ID = %d"), table,
                                             orderField, conn->FloatToSQL(info.NewOrder), parentField, parent,
                                             AFromRecordID));
            else
                conn->ExecuteNonQuery(Format(QStringLiteral("UPDATE %s SET %s = %s WHERE C_ID = %d"), table,
                                             parentField, parent, AFromRecordID));
            changed = true;
        } else if (info.NeedsSetNewOrder) {
            setOrder(AFromRecordID, info.NewOrder);
            changed = true;
        }
        if (info.NeedsExchangeOrder) {
            setOrder(AFromRecordID, info.OrderOfExchangeWithRecord);
            setOrder(info.ExchangeOrderWithRecordID, info.NewOrder);
            info.NewOrder = info.OrderOfExchangeWithRecord;
            changed = true;
        }
        if (info.ReNeedsExchangeOrder) {
            setOrder(AFromRecordID, info.OrderOfReExchangeWithRecord);
            setOrder(info.ReExchangeOrderWithRecordID, info.NewOrder);
            changed = true;
        }
        if (changed)
            conn->ExecuteNonQuery(Format(QStringLiteral("UPDATE %s SET C_LastModificationTime = %s WHERE C_ID = %d"),
                                         table, conn->DateTimeToSQL(Now()), AFromRecordID));
        trans.Commit();
    });

    // The changed records are announced once the move stands.
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(true);
    auto announce = [&](int32_t AID) {
        TDomainObjectPtr<> record = AInfoClass->DomainClass()->Create(AID, false);
        if (!record->IsNew())
            mgr->DomainUpdated(record.get(), conn);
    };
    if (changed)
        announce(AFromRecordID);
    if (info.NeedsExchangeOrder)
        announce(info.ExchangeOrderWithRecordID);
    if (info.ReNeedsExchangeOrder)
        announce(info.ReExchangeOrderWithRecordID);
}
