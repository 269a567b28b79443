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

namespace {

// The bulk-save scopes living on this thread.
thread_local int BulkSaveScopes = 0;

TDataMapper::TCommitMessageShower& CommitMessageShower()
{
    static TDataMapper::TCommitMessageShower shower;
    [[maybe_unused]] static const bool kept = KeepState(shower);
    return shower;
}

// Two values that need no copy: both set and the same.
bool SameSetValues(const QVariant& ASource, const QVariant& ADest)
{
    return !ASource.isNull() && !ADest.isNull() && TqvUtils::SafeVarSameValue(ASource, ADest);
}

void CopyValue(const QVariant& AValue, TField* ADest)
{
    if (AValue.isNull())
        ADest->Clear();
    else
        ADest->SetValue(AValue);
}

// For each field of ADest, the field of ASource with the same name (letter case
// ignored); fields without one are left alone.
void CopyValuesByName(TDataSet* ASource, TDataSet* ADest)
{
    for (TField* dest : ADest->Fields()) {
        if (dest->ReadOnly())
            continue;
        TField* source = ASource->FindField(dest->FieldName());
        if (!source)
            continue;
        const QVariant value = source->Value();
        if (SameSetValues(value, dest->Value()))
            continue;
        CopyValue(value, dest);
    }
}

// Same field names at the same positions: the rows can be copied field by field.
bool SameStructure(TDataSet* A, TDataSet* B)
{
    if (A->FieldCount() != B->FieldCount())
        return false;
    for (int i = 0; i < A->FieldCount(); ++i)
        if (A->Fields()[i]->FieldName().compare(B->Fields()[i]->FieldName(), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Whether the field was changed since its row was loaded: a blob when its content
// was written, any other field when its value differs from the old one or was
// written (also as the Firebird data set's tracking reports it).
bool ChangedInSource(const TField* AField, const QVariant& AValue)
{
    if (AField->Modified())
        return true;
    if (AField->DataSet()->FieldValueChanged(AField))
        return true;
    if (AField->IsBlob())
        return false;
    return !TqvUtils::SafeVarSameValue(AField->OldValue(), AValue);
}

// The state of an object that a failed save gives back.
struct TSaveState {
    int32_t Key;
    int32_t PreGeneratedKey;
    bool Modified;
};

// Gives a failed save's object the state it had before, so that the user can
// correct it and save again.
void RestoreAfterFailedSave(TDomainObject* AObject, const TSaveState& ABefore)
{
    try {
        AObject->EnsureEditMode();
        // A key given to a new object belongs to the rolled-back row.
        if (AObject->GetKey() != ABefore.Key) {
            const TFieldOnChangeGuard quiet(AObject);
            AObject->SetKey(ABefore.Key);
        }
        AObject->SetPreGeneratedKey(ABefore.PreGeneratedKey);
        AObject->SetModified(ABefore.Modified);
    } catch (...) {
        // The save's own error is the one that reaches the caller.
        ReportHandledError(
            QStringLiteral("restoring %1 after a failed save").arg(AObject->DomainClassType()->ClassName()));
    }
}

} // namespace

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
    TDataMapper::CopyDataHolder(ASource, ADest, ACopyOnlyModifedFields);
}

// ---- The mapper ------------------------------------------------------------------------------

TDataMapper::TDataMapper() = default;

TDataMapper::~TDataMapper() = default;

IDataMapperSourcePtr TDataMapper::GetDataMapper(TDomainClass AClass)
{
    TDataMapperClass mapperClass = TMapperRegistry::GetMapperClass(AClass);
    if (!mapperClass)
        throw EInvalidOperation(Format(QStringLiteral("No data mapper is registered for the class %s"),
                                       AClass ? AClass->ClassName() : QString()));
    std::unique_ptr<TDataMapper> mapper(mapperClass->NewInstance());
    mapper->FDomainClass = AClass;
    return std::make_shared<TDataMapperSource>(std::move(mapper));
}

const TDataMapper::TCommitMessageShower& TDataMapper::GetCommitMessageShower()
{
    return CommitMessageShower();
}

void TDataMapper::SetCommitMessageShower(TCommitMessageShower AShower)
{
    CommitMessageShower() = std::move(AShower);
}

void TDataMapper::CopyDataHolder(const IDataSetSourcePtr& ASource, const IDataSetSourcePtr& ADest,
                                 bool ACopyOnlyModifedFields)
{
    CopyDataHolder(ASource->DataSet(), ADest->DataSet(), ACopyOnlyModifedFields);
}

void TDataMapper::CopyDataHolder(TDataSet* ASource, TDataSet* ADest, bool ACopyOnlyModifedFields)
{
    // Equal counts alone do not make equal rows (a view may order its columns
    // otherwise): only the same names at the same places are copied by position.
    if (!SameStructure(ASource, ADest)) {
        CopyValuesByName(ASource, ADest);
        return;
    }
    for (int i = 0; i < ASource->FieldCount(); ++i) {
        TField* source = ASource->Fields()[i];
        TField* dest = ADest->Fields()[i];
        if (dest->ReadOnly())
            continue; // a computed column takes no value
        const QVariant value = source->Value();
        if (SameSetValues(value, dest->Value()))
            continue;
        if (ACopyOnlyModifedFields && !ChangedInSource(source, value))
            continue;
        CopyValue(value, dest);
    }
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
    TProc commit = [this, &ATrans] {
        if (FDoBeforeCommitTrans)
            FDoBeforeCommitTrans();
        ATrans.Commit();
    };
    const TCommitMessageShower& shower = CommitMessageShower();
    const TClosingCall noBeforeCommit([this] { FDoBeforeCommitTrans = nullptr; }, "ending a commit behind a message");
    if (shower)
        shower(AMessage, commit);
    else
        commit();
}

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
    // What a failed save gives back, so that the user can correct and save again.
    TSaveState before{AObject->GetKey(), AObject->PreGeneratedKey(), AObject->Modified()};
    bool wasNew = false;

    try {
        TqvTransactionScope trans(Conn());
        partner->PrepareForSave();
        partner->BeforeSave();
        before.Modified = before.Modified || AObject->Modified();
        wasNew = AObject->IsNew();

        QString commitMessage;
        TProc doBeforeCommitTrans;
        DoSave(AObject, commitMessage, doBeforeCommitTrans);
        if (commitMessage.isEmpty()) {
            if (doBeforeCommitTrans)
                doBeforeCommitTrans();
            trans.Commit();
        } else {
            FDoBeforeCommitTrans = doBeforeCommitTrans;
            CommitBehindMessage(commitMessage, trans);
        }
    } catch (...) {
        // The scope has rolled the level back; the object gets the user's state back.
        RestoreAfterFailedSave(AObject, before);
        throw;
    }
    // Committed: from here on nothing is rolled back.
    AObject->SetModified(false);
    AObject->EnsureEditMode();

    // The save stands: observers are told, and their errors never reach the caller.
    TqvConnectionBase* conn = GetConn();
    if (conn->InTransaction()) {
        if (TBulkSaveScope::Active())
            return;
        // A save inside an outer transaction is told once that commits, with
        // the row as it was saved; a rollback around it tells nothing.
        std::shared_ptr<TDomainObject> copy = TDomainNotificationMgr::CreateStandaloneCopy(AObject);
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
    TDomainNotificationMgr::Sole(true)->DomainDeleted(AObject, GetConn());
}

void TDataMapper::CheckForSave(TDomainObject* AObject)
{
    static_cast<IDataMapperPartner*>(AObject)->PrepareForSave();
    if (TqvDataSchema* schema = TqvDataSchema::Sole(true)) {
        std::unique_ptr<IRecordFindable> finder = CreateRecordFinder(AObject);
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
        holder = FindByKey(cls->GetTableName(), cls->GetKeyFieldName(), AKey, kind);
        if (holder->Bof() && holder->Eof())
            holder->Insert(); // no row has the key: a new object
        else
            holder->Edit();
    }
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
    const TClosingCall decoded([partner] { partner->DecodeDataHolder(); }, "decoding the row of a record");
    const IDataSetSourcePtr& holder = AObject->DataHolder();
    if (AConn->IsOnlineDataSet(holder)) {
        holder->Post();
        holder->Edit();
    } else {
        AWriteRow(holder);
    }
}

} // namespace

void TDataMapper::DoInsert(TDomainObject* AObject)
{
    GenerateKey(AObject);
    WriteEncodedRow(AObject, GetConn(), [&](const IDataSetSourcePtr& AHolder) {
        IDataSetSourcePtr row = GetEmptyDataSet(AObject->GetActualTableName(), TqvDataSetType::dstOnline);
        row->Insert();
        CopyDataHolder(AHolder, row, false);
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
        CopyDataHolder(AHolder, row, true);
        row->Post();
    });
}

void TDataMapper::CompleteNewRow(TDomainObject*, TDataSet*) {}

void TDataMapper::DoDelete(TDomainObject* AObject)
{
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
        CheckForDelete(AObject);
        return true;
    } catch (const Exception&) {
        // The refusal is the answer; faults of the program still raise.
        return false;
    }
}
