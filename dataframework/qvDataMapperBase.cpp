/*
 * Loads, saves, deletes and checks domain objects through a connection. A TDataMapperSource owns
 * one mapper and forwards to it. Save opens a TSaveScope and then a transaction, DoSave picks
 * DoInsert or DoUpdate, and these move the encoded row into the table; after the commit the
 * notification manager is told, at once or when an outer transaction commits. Within a mapper,
 * open save scopes form a chain and the before-commit procedure is kept in a field. The bulk-save
 * counter is shared by the mappers of a thread, the commit message shower by those of the whole
 * process.
 */
#include "qvDataMapperBase.h"

#include "Format.h"
#include "StateKeepers.h"
#include "qvDataGatewayBase.h"
#include "qvDataSchema.h"
#include "qvRecordFinder.h"
#include "qvDomainBase.h"
#include "qvDomainNotificationMgr.h"
#include "qvErrorReport.h"
#include "qvKeyGeneratorBase.h"
#include "qvMultiLang.h"
#include "qvUtils.h"

#include <exception>

namespace {

// The bulk-save scopes living on this thread.
thread_local int BulkSaveScopes = 0;

// The static is built on first use and handed out by reference, so an assignment through it
// changes the shower for all mappers.
TDataMapper::TCommitMessageShower& CommitMessageShower()
{
    static TDataMapper::TCommitMessageShower shower;
    [[maybe_unused]] static const bool kept = KeepState(shower);
    return shower;
}

} // namespace

// ---- What a failed save gives back ---------------------------------------------------------------

void TDataMapper::TSaveState::Add(const QString& AWhere, std::function<void()> ARestore)
{
    // The closure runs when the save scope ends, well after this call, so whatever it captures by
    // reference must live until then.
    FParts.emplace_back(AWhere, std::move(ARestore));
}

// This runs from a destructor during stack unwinding, where an escaping exception would end the
// program. Hence noexcept and a catch around each part.
void TDataMapper::TSaveState::Restore() noexcept
{
    for (const auto& [where, restore] : FParts) {
        try {
            restore();
        } catch (...) {
            // The save's own error is the one that reaches the caller.
            ReportHandledError(where);
        }
    }
}

void TDataMapper::CaptureSaveState(TDomainObject* AObject, TSaveState& AState)
{
    const int32_t key = AObject->GetKey();
    const int32_t preGeneratedKey = AObject->PreGeneratedKey();
    AState.Modified = AObject->Modified();
    // The two keys are captured by value, as they are before the save. Modified is read through
    // AState at restore time instead, because NoteModified may raise it after the capture; the
    // reference holds since the scope keeps the state on the heap.
    AState.Add(QStringLiteral("restoring %1 after a failed save").arg(AObject->DomainClassType()->ClassName()),
               [AObject, key, preGeneratedKey, &AState] {
                   // A save can fail with the row already posted, so edit state is ensured before
                   // the key is written back.
                   AObject->EnsureEditMode();
                   // A key given to a new object belongs to the rolled-back row.
                   if (AObject->GetKey() != key) {
                       const TFieldOnChangeGuard quiet(AObject);
                       AObject->SetKey(key);
                   }
                   // GenerateKey clears a pre-generated key when it uses it. If that key was 42,
                   // putting it back lets the next attempt use 42 again.
                   AObject->SetPreGeneratedKey(preGeneratedKey);
                   // Comes last, so that whatever the writes above do to the flag is overridden.
                   AObject->SetModified(AState.Modified);
               });
}

TDataMapper::TSaveScope::TSaveScope(TDataMapper& AMapper, TDomainObject* AObject)
    : FMapper(AMapper), FOuter(AMapper.FSaveScope), FHolder(this), FObject(AObject),
      FUncaught(std::uncaught_exceptions())
{
    // The whole chain is searched, as a scope for another object may lie between. With scopes open
    // for A and then B, a new one for A finds the first and uses its state.
    for (TSaveScope* outer = FOuter; outer; outer = outer->FOuter)
        if (outer->FObject == AObject && outer->FState) {
            FHolder = outer;
            break;
        }
    if (FHolder == this) {
        auto state = std::make_unique<TSaveState>();
        AMapper.CaptureSaveState(AObject, *state);
        FState = std::move(state);
    }
    // Linked last: if the capture throws, this destructor never runs, and the mapper must not be
    // left pointing at a dead scope.
    AMapper.FSaveScope = this;
}

TDataMapper::TSaveScope::~TSaveScope()
{
    // Unlinking this way requires scopes to end in the reverse order of their opening, as local
    // variables do.
    FMapper.FSaveScope = FOuter;
    // Compares with the count at construction rather than with zero. A save started during
    // unwinding begins at 1; ending at 1 is a success, while 2 means that an error is leaving this
    // scope.
    if (FState && std::uncaught_exceptions() > FUncaught)
        FState->Restore();
}

void TDataMapper::TSaveScope::NoteModified(bool AModified)
{
    // The flag can go from false to true but not back, and a nested scope passes it to the holder
    // of the state.
    FHolder->FState->Modified = FHolder->FState->Modified || AModified;
}

// ---- The mapper source -----------------------------------------------------------------------

TDataMapperSource::TDataMapperSource(std::unique_ptr<TDataMapper> ADataMapper) : FDataMapper(std::move(ADataMapper)) {}

TDataMapperSource::~TDataMapperSource() = default;

void TDataMapperSource::Get(int32_t AKey, TDomainObject* AObject, bool AOnline)
{
    FDataMapper->Get(AKey, AObject, AOnline);
}

void TDataMapperSource::Save(TDomainObject* AObject)
{
    FDataMapper->Save(AObject);
}

void TDataMapperSource::Delete(TDomainObject* AObject)
{
    FDataMapper->Delete(AObject);
}

void TDataMapperSource::CheckForSave(TDomainObject* AObject)
{
    FDataMapper->CheckForSave(AObject);
}

void TDataMapperSource::CheckForDelete(TDomainObject* AObject)
{
    FDataMapper->CheckForDelete(AObject);
}

bool TDataMapperSource::CanDelete(TDomainObject* AObject)
{
    return FDataMapper->CanDelete(AObject);
}

void TDataMapperSource::CopyDataHolder(const IDataSetSourcePtr& ASource, const IDataSetSourcePtr& ADest,
                                       bool ACopyOnlyModifedFields)
{
    // Goes to the static copy, so the owned mapper plays no part in it.
    TDataMapper::CopyDataHolder(ASource, ADest, ACopyOnlyModifedFields);
}

// ---- The mapper ------------------------------------------------------------------------------

TDataMapper::TDataMapper() = default;

TDataMapper::~TDataMapper() = default;

IDataMapperSourcePtr TDataMapper::GetDataMapper(TDomainClass AClass)
{
    return TMapperRegistry::GetMapperSource(AClass);
}

IDataMapperSourcePtr TDataMapper::NewSource(TDataMapperClass AMapperClass, TDomainClass ADomainClass)
{
    std::unique_ptr<TDataMapper> mapper(AMapperClass->NewInstance());
    // Set after construction, so a mapper's constructor still sees a null domain class.
    mapper->FDomainClass = ADomainClass;
    return std::make_shared<TDataMapperSource>(std::move(mapper));
}

const TDataMapper::TCommitMessageShower& TDataMapper::GetCommitMessageShower()
{
    return CommitMessageShower();
}

void TDataMapper::SetCommitMessageShower(TCommitMessageShower AShower)
{
    // An empty function takes the shower away again, and commits then run directly.
    CommitMessageShower() = std::move(AShower);
}

void TDataMapper::CopyDataHolder(const IDataSetSourcePtr& ASource, const IDataSetSourcePtr& ADest,
                                 bool ACopyOnlyModifedFields)
{
    CopyDataHolder(ASource->DataSet(), ADest->DataSet(), ACopyOnlyModifedFields);
}

void TDataMapper::CopyDataHolder(TDataSet* ASource, TDataSet* ADest, bool ACopyOnlyModifedFields)
{
    CopyDataHolderRow(ASource, ADest, ACopyOnlyModifedFields);
}

void TDataMapper::GenerateKey(TDomainObject* AObject)
{
    int32_t key;
    if (AObject->PreGeneratedKey() == NullID) {
        TKeyGeneratorBase* generator = TKeyGeneratorBase::Sole(true);
        if (!generator)
            throw EInvalidOperation(QStringLiteral("No key generator is registered"));
        // A table's generator goes by the table's name, whatever view its
        // rows are written through.
        TDomainClass cls = AObject->DomainClassType();
        key = generator->NextID(cls->GetPhysicalTableName(), cls->GetKeyFieldName());
    } else {
        key = AObject->PreGeneratedKey();
        // Cleared so that the key is used once; otherwise a later GenerateKey for this object
        // would hand it out again.
        AObject->SetPreGeneratedKey(NullID);
    }
    AObject->SetKey(key);
}

void TDataMapper::DoSave(TDomainObject* AObject, QString& /*ACommitMessage*/, TProc& /*ADoBeforeCommitTrans*/)
{
    if (AObject->IsNew())
        DoInsert(AObject);
    else
        DoUpdate(AObject);
}

void TDataMapper::CommitBehindMessage(const QString& AMessage, TqvTransactionScope& ATrans)
{
    // ATrans is captured by reference, so a shower must run the procedure before it returns and
    // must not keep it for later.
    TProc commit = [this, &ATrans] {
        // Runs inside the transaction: when it throws, Commit is not reached and its writes are
        // rolled back with the rest.
        if (FDoBeforeCommitTrans)
            FDoBeforeCommitTrans();
        ATrans.Commit();
    };
    const TCommitMessageShower& shower = CommitMessageShower();
    // Empties the field on success and on error alike, so that a later save on this mapper cannot
    // run an old procedure.
    const TClosingCall noBeforeCommit([this] { FDoBeforeCommitTrans = nullptr; }, "ending a commit behind a message");
    if (shower)
        shower(AMessage, commit);
    else
        commit();
}

// Turns a null connection into an error that names the class, before a transaction is opened on
// it.
TqvConnectionBase& TDataMapper::Conn()
{
    TqvConnectionBase* conn = GetConn();
    if (!conn)
        throw EInvalidOperation(QStringLiteral("The mapper of %1 has no connection").arg(FDomainClass->ClassName()));
    return *conn;
}

void TDataMapper::Save(TDomainObject* AObject)
{
    IDataMapperPartner* partner = AObject;
    bool wasNew = false;

    {
        // A failure gives the object the user's state back (TSaveState), once
        // the transaction scope has rolled the level back.
        TSaveScope saving(*this, AObject);
        // Declared after the save scope and therefore destroyed before it. With the two swapped,
        // the object would be restored while its transaction was still open.
        TqvTransactionScope trans(Conn());
        partner->PrepareForSave();
        partner->BeforeSave();
        // Read after both hooks, so that a change they made to the object still counts as unsaved
        // if a later step fails.
        saving.NoteModified(AObject->Modified());
        // Must be read before DoSave, whose insert gives the object a key; the choice of notice
        // after the commit depends on it.
        wasNew = AObject->IsNew();

        QString commitMessage;
        TProc doBeforeCommitTrans;
        DoSave(AObject, commitMessage, doBeforeCommitTrans);
        if (commitMessage.isEmpty()) {
            if (doBeforeCommitTrans)
                doBeforeCommitTrans();
            trans.Commit();
        } else {
            // Kept in a field because the closure made in CommitBehindMessage takes it from there.
            FDoBeforeCommitTrans = doBeforeCommitTrans;
            CommitBehindMessage(commitMessage, trans);
        }
    }
    // Committed: from here on nothing is rolled back.
    AObject->SetModified(false);
    AObject->EnsureEditMode();

    // The save stands: observers are told, and their errors never reach the caller.
    TqvConnectionBase* conn = GetConn();
    // The scope above has ended, so a transaction still open here is an outer one, and this save
    // can yet be rolled back.
    if (conn->InTransaction()) {
        if (TBulkSaveScope::Active())
            return;
        // A save inside an outer transaction is told once that commits, with
        // the row as it was saved; a rollback around it tells nothing.
        std::shared_ptr<TDomainObject> copy = TDomainNotificationMgr::CreateStandaloneCopy(AObject);
        // The closure shares ownership of the copy, since the caller may change or free AObject
        // before the outer commit. The connection is held as a plain pointer; it is the one that
        // runs the closure.
        conn->RunAfterCommit([copy, wasNew, conn] {
            TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(true);
            if (wasNew)
                mgr->DomainInserted(copy.get(), conn);
            else
                mgr->DomainUpdated(copy.get(), conn);
        });
        return;
    }
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(true);
    if (wasNew)
        mgr->DomainInserted(AObject, conn);
    else
        mgr->DomainUpdated(AObject, conn);
}

TDataMapper::TBulkSaveScope::TBulkSaveScope()
{
    // A counter instead of a flag lets scopes nest: with two open, closing one leaves 1 and Active
    // stays true.
    ++BulkSaveScopes;
}

TDataMapper::TBulkSaveScope::~TBulkSaveScope()
{
    --BulkSaveScopes;
}

bool TDataMapper::TBulkSaveScope::Active()
{
    return BulkSaveScopes > 0;
}

void TDataMapper::Delete(TDomainObject* AObject)
{
    {
        TqvTransactionScope trans(Conn());
        DoDelete(AObject);
        trans.Commit();
    }
    // Stands after the block, so the transaction scope has ended before observers hear of the
    // deletion; an error in DoDelete or Commit skips the notice. CheckForDelete is not run here,
    // so callers do that first.
    TDomainNotificationMgr::Sole(true)->DomainDeleted(AObject, GetConn());
}

void TDataMapper::CheckForSave(TDomainObject* AObject)
{
    static_cast<IDataMapperPartner*>(AObject)->PrepareForSave();
    if (TqvDataSchema* schema = TqvDataSchema::Sole(true)) {
        std::unique_ptr<IRecordFindable> finder = CreateRecordFinder(AObject);
        // The schema gets a plain pointer to a finder that is freed right after the check, so it
        // must not keep it.
        schema->Check(*AObject, finder.get());
    }
}

// ---- The database side -------------------------------------------------------------------------

void TDataMapper::Get(int32_t AKey, TDomainObject* AObject, bool AOnline)
{
    TDomainClass cls = AObject->DomainClassType();
    const TqvDataSetType kind = AOnline ? TqvDataSetType::dstOnline : TqvDataSetType::dstOffline;
    IDataSetSourcePtr holder;
    if (AKey == NullID) {
        holder = GetConn()->CreateDataHolder(cls->GetActualTableName(), AOnline);
        holder->Insert();
    } else {
        // Existing rows are read through GetTableName, while new holders and the writes further
        // down use GetActualTableName.
        holder = FindByKey(cls->GetTableName(), cls->GetKeyFieldName(), AKey, kind);
        if (holder->Bof() && holder->Eof())
            holder->Insert(); // no row has the key: a new object
        else
            holder->Edit();
    }
    // Handed over after Insert or Edit, so the object receives a row that can be written at once.
    static_cast<IDataMapperPartner*>(AObject)->SetDataHolder(holder);
}

namespace {

// Writes the object's encoded row: an online holder posts itself and goes on
// editing, else AWriteRow copies the holder into a row of the table. The
// holder is decoded again afterwards, also when the write fails.
template <class F> void WriteEncodedRow(TDomainObject* AObject, TqvConnectionBase* AConn, F AWriteRow)
{
    IDataMapperPartner* partner = AObject;
    partner->EncodeDataHolder();
    // Set up after the encoding: if EncodeDataHolder itself throws, no decoding follows.
    const TClosingCall decoded([partner] { partner->DecodeDataHolder(); }, "decoding the row of a record");
    const IDataSetSourcePtr& holder = AObject->DataHolder();
    // An online holder is its own table row, so AWriteRow is not called for it, and with it
    // neither CopyDataHolder nor CompleteNewRow.
    if (AConn->IsOnlineDataSet(holder)) {
        holder->Post();
        // Post ends edit state; this reopens the row so that the object can still be changed.
        holder->Edit();
    } else {
        AWriteRow(holder);
    }
}

} // namespace

void TDataMapper::DoInsert(TDomainObject* AObject)
{
    // Comes before the encoding and copying, so that the written row carries the key.
    GenerateKey(AObject);
    WriteEncodedRow(AObject, GetConn(), [&](const IDataSetSourcePtr& AHolder) {
        IDataSetSourcePtr row = GetEmptyDataSet(AObject->GetActualTableName(), TqvDataSetType::dstOnline);
        row->Insert();
        // With false, unchanged fields are copied too, because the new row has none of the
        // object's values yet.
        CopyDataHolder(AHolder, row, false);
        // Placed after the copy, to see what is still lacking, and before Post, while the row can
        // be written.
        CompleteNewRow(AObject, row->DataSet());
        row->Post();
    });
}

void TDataMapper::DoUpdate(TDomainObject* AObject)
{
    WriteEncodedRow(AObject, GetConn(), [&](const IDataSetSourcePtr& AHolder) {
        IDataSetSourcePtr row = FindByKey(AObject->GetActualTableName(), AObject->GetKeyFieldName(), AObject->GetKey(),
                                          TqvDataSetType::dstOnline);
        // Editing an empty row set would insert a partial row instead.
        if (row->Bof() && row->Eof())
            throw EqvDBException(TqvRSStore::Sole()->RecordHasDeletedByOtherUser());
        row->Edit();
        // With true, fields left unchanged in the object are skipped. If the user edited A while
        // someone else stored a new B, the update writes A and B keeps its stored value.
        CopyDataHolder(AHolder, row, true);
        row->Post();
    });
}

void TDataMapper::CompleteNewRow(TDomainObject*, TDataSet*) {}

void TDataMapper::DoDelete(TDomainObject* AObject)
{
    // The result is dropped, so deleting a row that is already gone raises nothing here.
    ExecuteNonQuery(Format(QStringLiteral("DELETE FROM %s WHERE %s = %d"), AObject->GetActualTableName(),
                           AObject->GetKeyFieldName(), AObject->GetKey()));
}

std::unique_ptr<IRecordFindable> TDataMapper::CreateRecordFinder(TDomainObject* AObject)
{
    return std::make_unique<TRecordFinder>(GetConn(), AObject->GetTableName(), AObject->GetKeyFieldName());
}

int64_t TDataMapper::ExecuteNonQuery(const QString& ASQL)
{
    return GetConn()->ExecuteNonQuery(ASQL);
}

IDataSetSourcePtr TDataMapper::ExecuteQuery(const QString& ASQL, TqvDataSetType ADataSetType)
{
    return GetConn()->ExecuteQuery(ASQL, ADataSetType);
}

IDataSetSourcePtr TDataMapper::GetEmptyDataSet(const QString& ATableName, TqvDataSetType ADataSetType)
{
    // An online row set to insert into comes from the connection's table
    // holder, which knows the columns without reading the table ("WHERE 1<>1"
    // still walks every row, so each insert would cost as much as the table).
    if (ADataSetType == TqvDataSetType::dstOnline)
        return GetConn()->CreateDataHolder(ATableName, true);
    // For the other kinds, a condition that is never true returns the columns without a row.
    return ExecuteQuery(Format(QStringLiteral("SELECT * FROM %s WHERE 1<>1"), ATableName), ADataSetType);
}

IDataSetSourcePtr TDataMapper::FindByKey(const QString& ATableName, const QString& AKeyFieldName, int32_t AKey,
                                         TqvDataSetType ADataSetType)
{
    return TDataGateway::Find(GetConn(), ATableName, AKeyFieldName, AKey, ADataSetType, QStringLiteral("*"));
}

void TDataMapper::CheckForDelete(TDomainObject* /*AObject*/) {}

bool TDataMapper::CanDelete(TDomainObject* AObject)
{
    try {
        // Descendants override CheckForDelete, and its exception becomes the answer false here.
        // With the empty base check the answer is true.
        CheckForDelete(AObject);
        return true;
    } catch (const Exception&) {
        // The refusal is the answer; faults of the program still raise.
        return false;
    }
}
