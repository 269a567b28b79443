/*
 * Lets domain objects be loaded, saved and deleted without a database, on tables held in memory.
 * The mapper moves rows between these tables and the data set inside an object, while the
 * connection does nothing but begin, commit and roll back on the same store and refuses SQL.
 * Beginning a transaction copies the tables, and a rollback puts the copy back. Store, mapper
 * counters and key generator are shared by the whole process, so a test first makes an environment
 * object, which resets and registers them and undoes this when destroyed. Steps are logged in the
 * order they happen, for tests to compare.
 */
#include "DomainTestSupport.h"

#include "qvMapperRegistry.h"
#include "qvUtils.h"

// ---- The store -------------------------------------------------------------------------------

TMemStore& TMemStore::Instance()
{
    // Made at the first call and kept until the program ends, so rows stay from one test to the
    // next unless Reset is called.
    static TMemStore store;
    return store;
}

void TMemStore::Reset()
{
    FTables.clear();
    // Drops the copies of transactions still open, so a test that failed halfway leaves no
    // transaction behind.
    FSnapshots.clear();
    Log.clear();
    FailNextCommit = false;
    CommittedCount = 0;
}

// Defining a name again replaces the table together with its rows.
void TMemStore::DefineTable(const QString& AName, const TFieldDefs& ADefs)
{
    TTable table;
    table.Defs.Assign(ADefs);
    FTables.insert(AName, table);
}

// An unknown name throws instead of creating an empty table, so a wrong table name shows up at
// once. The reference points into the store and must not be kept across a rollback or a reset,
// which replace the tables.
TMemStore::TTable& TMemStore::Table(const QString& AName)
{
    auto it = FTables.find(AName);
    if (it == FTables.end())
        throw EDatabaseError(QStringLiteral("No table ") + AName);
    return *it;
}

// The key is the first column of a row. Null keys are passed over because toInt turns null into 0,
// which would match a search for key 0. The pointer is good until rows are added or removed or the
// tables are replaced.
QVariantList* TMemStore::FindRow(const QString& ATable, int32_t AKey)
{
    for (QVariantList& row : Table(ATable).Rows)
        if (!row.at(0).isNull() && row.at(0).toInt() == AKey)
            return &row;
    return nullptr;
}

// A missing row, an unknown field and a stored null give the same null result; an unknown table
// throws.
QVariant TMemStore::Value(const QString& ATable, int32_t AKey, const QString& AField)
{
    QVariantList* row = FindRow(ATable, AKey);
    int index = Table(ATable).Defs.IndexOf(AField);
    return row && index >= 0 ? row->at(index) : QVariant();
}

// Without a row for the key nothing happens. AField must be a column of the table, since its index
// is used as it is.
void TMemStore::SetValue(const QString& ATable, int32_t AKey, const QString& AField, const QVariant& AValue)
{
    QVariantList* row = FindRow(ATable, AKey);
    if (row)
        (*row)[Table(ATable).Defs.IndexOf(AField)] = AValue;
}

void TMemStore::BeginTrans()
{
    // Copies the complete tables. Nested transactions add one copy per level, so an inner rollback
    // returns to the inner begin and not to the outer one.
    FSnapshots.append(FTables);
    Log << QStringLiteral("BeginTrans");
}

void TMemStore::CommitTrans()
{
    if (FailNextCommit) {
        // Cleared before throwing, so a single commit fails. The snapshot is still there at that
        // point, and the caller can roll back as after a real failed commit.
        FailNextCommit = false;
        throw EDatabaseError(QStringLiteral("commit failed"));
    }
    // The tables already contain the changes, so committing just forgets the newest copy. An outer
    // transaction keeps its own and can still undo the work.
    FSnapshots.removeLast();
    Log << QStringLiteral("Commit");
    ++CommittedCount;
}

void TMemStore::RollbackTrans()
{
    // Needs an open transaction, as the newest copy is taken off the list and becomes the tables.
    FTables = FSnapshots.takeLast();
    Log << QStringLiteral("Rollback");
}

// ---- The connection --------------------------------------------------------------------------

namespace {

// Marked noreturn so that the methods below which should give a result can end with this call and
// need no return statement.
[[noreturn]] void NoSQL(const QString& AWhat)
{
    throw EInvalidOperation(QStringLiteral("The in-memory store runs no SQL (%1)").arg(AWhat));
}

} // namespace

TMemConnection& TMemConnection::Instance()
{
    static TMemConnection connection;
    return connection;
}

int TMemConnection::BeginTrans()
{
    TMemStore::Instance().BeginTrans();
    return TMemStore::Instance().TransDepth();
}

void TMemConnection::CommitTrans()
{
    TMemStore::Instance().CommitTrans();
}

void TMemConnection::RollbackTrans()
{
    TMemStore::Instance().RollbackTrans();
}

bool TMemConnection::InTransaction() const
{
    return TMemStore::Instance().TransDepth() > 0;
}

// Refused like the SQL calls: rows are reached through the mapper, and code that goes past it
// fails with the table's name in the message.
std::unique_ptr<TDataSet> TMemConnection::CreateTableDataSet(const QString& ATableName, bool)
{
    NoSQL(ATableName);
}

IDataSetSourcePtr TMemConnection::ExecuteReader(const QString& ASQL)
{
    NoSQL(ASQL);
}

IDataSetSourcePtr TMemConnection::ExecuteOffline(const QString& ASQL)
{
    NoSQL(ASQL);
}

IDataSetSourcePtr TMemConnection::ExecuteOnline(const QString& ASQL)
{
    NoSQL(ASQL);
}

int64_t TMemConnection::ExecuteNonQuery(const QString& ASQL)
{
    NoSQL(ASQL);
}

void TMemConnection::ExecuteStoredProc(const QString& AStoredProcName, const QVariantList&)
{
    NoSQL(AStoredProcName);
}

void TMemConnection::ReQuery(const IDataSetSourcePtr&, const QString& ASQL)
{
    NoSQL(ASQL);
}

void TMemConnection::ReSort(const IDataSetSourcePtr&, const QString& ASort, bool)
{
    NoSQL(ASort);
}

QString TMemConnection::DateTimeToSQL(TDateTime AValue)
{
    NoSQL(QString::number(AValue));
}

// ---- The mapper ------------------------------------------------------------------------------

int TMemMapper::CheckForSaveCount = 0;
// The counters and hooks are static, so a test can read and set them without getting hold of the
// mapper object in use.
int TMemMapper::CheckForDeleteCount = 0;
int TMemMapper::DeleteCount = 0;
QString TMemMapper::DeleteRefusal;
std::function<void(QString&, TDataMapper::TProc&)> TMemMapper::OnDoSave;

void TMemMapper::ResetCounters()
{
    CheckForSaveCount = 0;
    CheckForDeleteCount = 0;
    DeleteCount = 0;
    DeleteRefusal.clear();
    // A test's hook may refer to its local variables, so it must not stay set after the test.
    OnDoSave = nullptr;
}

// Gives the object a data set of its own with the table's columns. A found row is copied in and
// opened for editing; for NullID or a key without a row, an empty record is inserted and nothing
// is thrown.
void TMemMapper::Get(int32_t AKey, TDomainObject* AObject, bool /*AOnline*/)
{
    TMemStore& store = TMemStore::Instance();
    const QString tableName = AObject->GetActualTableName();
    auto dataSet = std::make_unique<TMemDataSet>();
    dataSet->FieldDefs().Assign(store.Table(tableName).Defs);
    dataSet->CreateDataSet();
    QVariantList* row = AKey == NullID ? nullptr : store.FindRow(tableName, AKey);
    if (row) {
        // The values are copied, so changes to the object do not reach the store before DoUpdate.
        dataSet->AppendRecord(*row);
        dataSet->First();
        dataSet->Edit();
    } else {
        dataSet->Insert();
    }
    static_cast<IDataMapperPartner*>(AObject)->SetDataHolder(TDataSetSource::Create(std::move(dataSet)));
}

void TMemMapper::CheckForSave(TDomainObject* AObject)
{
    ++CheckForSaveCount;
    TDataMapper::CheckForSave(AObject);
}

void TMemMapper::CheckForDelete(TDomainObject* /*AObject*/)
{
    // Counted before the refusal is thrown, so a refused delete is counted too. Setting
    // DeleteRefusal to a text makes the check fail with that text.
    ++CheckForDeleteCount;
    if (!DeleteRefusal.isEmpty())
        throw Exception(DeleteRefusal);
}

void TMemMapper::Delete(TDomainObject* AObject)
{
    ++DeleteCount;
    TDataMapper::Delete(AObject);
}

void TMemMapper::DoSave(TDomainObject* AObject, QString& ACommitMessage, TProc& ADoBeforeCommitTrans)
{
    // The base runs first, so the hook sees the message and the procedure it left and can replace
    // both through the references.
    TDataMapper::DoSave(AObject, ACommitMessage, ADoBeforeCommitTrans);
    if (OnDoSave)
        OnDoSave(ACommitMessage, ADoBeforeCommitTrans);
}

void TMemMapper::DoInsert(TDomainObject* AObject)
{
    // The key must be there before the values are read, or the row would be stored without it.
    GenerateKey(AObject);
    // Stands outside the try block, so when encoding itself fails the error passes on without a
    // decode.
    static_cast<IDataMapperPartner*>(AObject)->EncodeDataHolder();
    try {
        QVariantList row;
        // Values are taken by position, so the object's data set must have its fields in the order
        // of the table's definitions, as Get builds it.
        for (TField* field : AObject->DataHolder()->DataSet()->Fields())
            row << field->Value();
        TMemStore& store = TMemStore::Instance();
        store.Table(AObject->GetActualTableName()).Rows.append(row);
        store.Log << QStringLiteral("Insert");
    } catch (...) {
        // The object is decoded again before the error goes on, so a failed save leaves it as
        // usable as a successful one does.
        static_cast<IDataMapperPartner*>(AObject)->DecodeDataHolder();
        throw;
    }
    static_cast<IDataMapperPartner*>(AObject)->DecodeDataHolder();
}

void TMemMapper::DoUpdate(TDomainObject* AObject)
{
    static_cast<IDataMapperPartner*>(AObject)->EncodeDataHolder();
    try {
        TMemStore& store = TMemStore::Instance();
        const QString tableName = AObject->GetActualTableName();
        QVariantList* row = store.FindRow(tableName, AObject->GetKey());
        // Unlike DoDelete, an update insists on a stored row; one removed since the object was
        // loaded is an error.
        if (!row)
            throw EDatabaseError(QStringLiteral("No stored row to update"));
        // The stored row, with only the object's changed fields copied over it.
        TMemDataSet stored;
        stored.FieldDefs().Assign(store.Table(tableName).Defs);
        stored.CreateDataSet();
        stored.AppendRecord(*row);
        stored.Edit();
        // Example: if the stored note changed after the object was loaded and the object changed
        // just its name, the row ends up with the new name and the newer note.
        CopyDataHolder(AObject->DataHolder()->DataSet(), &stored, true);
        stored.Post();
        for (int i = 0; i < stored.FieldCount(); ++i)
            (*row)[i] = stored.Fields()[i]->Value();
        store.Log << QStringLiteral("Update");
    } catch (...) {
        static_cast<IDataMapperPartner*>(AObject)->DecodeDataHolder();
        throw;
    }
    static_cast<IDataMapperPartner*>(AObject)->DecodeDataHolder();
}

void TMemMapper::DoDelete(TDomainObject* AObject)
{
    TMemStore& store = TMemStore::Instance();
    QList<QVariantList>& rows = store.Table(AObject->GetActualTableName()).Rows;
    const int32_t key = AObject->GetKey();
    // A key without a row removes nothing and raises no error, and the deletion is logged all the
    // same.
    rows.removeIf([key](const QVariantList& ARow) { return ARow.at(0).toInt() == key; });
    store.Log << QStringLiteral("Delete");
}

namespace {

// Finds rows of the store whose fields hold the values, except the record's own.
class TMemRecordFinder : public IRecordFindable {
public:
    explicit TMemRecordFinder(const QString& ATable) : FTable(ATable) {}
    // Several field names are separated by semicolons and then need a list of as many values in
    // the same order; for a single name the value is passed as it is.
    bool Exists(const QString& AFieldNames, const QVariant& AValues, TObject* AObject, int32_t AKey) override
    {
        TMemStore& store = TMemStore::Instance();
        const QStringList names = AFieldNames.split(QLatin1Char(';'));
        const QVariantList values = names.size() == 1 ? QVariantList{AValues} : AValues.toList();
        // Stays NullID when AObject is null or no domain object, and then AKey alone tells which
        // row to leave out.
        int32_t objectKey = NullID;
        if (auto* object = dynamic_cast<TDomainObject*>(AObject))
            objectKey = object->GetKey();
        for (const QVariantList& row : store.Table(FTable).Rows) {
            const int32_t key = row.at(0).toInt();
            // A record does not count as its own duplicate: saving the row with key 5 under its
            // unchanged name finds nothing unless another row has that name.
            if (key == AKey || key == objectKey)
                continue;
            bool same = true;
            for (int i = 0; i < names.size() && same; ++i) {
                const QVariant stored = row.at(store.Table(FTable).Defs.IndexOf(names[i]));
                // A null value matches a stored null and nothing else; other values are left to
                // the tolerant comparison.
                same = values[i].isNull() ? stored.isNull() : TqvUtils::SafeVarSameValue(stored, values[i]);
            }
            if (same)
                return true;
        }
        return false;
    }

private:
    QString FTable;
};

} // namespace

std::unique_ptr<IRecordFindable> TMemMapper::CreateRecordFinder(TDomainObject* AObject)
{
    return std::make_unique<TMemRecordFinder>(AObject->GetActualTableName());
}

// ---- Key generator and schema ----------------------------------------------------------------

int32_t TCountingKeyGenerator::NextKey = 100;
QStringList TCountingKeyGenerator::Requests;

int32_t TCountingKeyGenerator::NextID(const QString& ATableName, const QString& AIDFieldName)
{
    // Logged as table, dot and field, so a test can see which keys were asked for as well as how
    // many. After a reset of the environment the keys run 100, 101 and so on.
    Requests << ATableName + QLatin1Char('.') + AIDFieldName;
    return NextKey++;
}

TTestSchema::TTestSchema()
{
    SetTableNamePrefix(QStringLiteral("T_"));
    SetFieldNamePrefix(QStringLiteral("C_"));
}

// The order of the columns is the layout of stored rows. C_ID must stay first because the store
// looks for keys at position 0, and AddItem and FillGridHolder list their values in this order.
TFieldDefs TestItemFieldDefs()
{
    TFieldDefs defs;
    defs.Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
    defs.Add(QStringLiteral("C_Name"), TFieldType::ftString, 40);
    defs.Add(QStringLiteral("C_Note"), TFieldType::ftWideString, 200);
    defs.Add(QStringLiteral("C_Count"), TFieldType::ftInteger);
    defs.Add(QStringLiteral("C_When"), TFieldType::ftDateTime);
    defs.Add(QStringLiteral("C_Data"), TFieldType::ftBlob);
    return defs;
}

// ---- The test class --------------------------------------------------------------------------

void TTestItem::InitNewObject()
{
    // Counts the calls and sets recognisable values, so a test can tell a new object from a loaded
    // one.
    ++InitNewObjectCount;
    SetNote(QStringLiteral("default note"));
    SetCount(1);
}

void TTestItem::DecodeDataHolder()
{
    ++DecodeCount;
    HookLog << QStringLiteral("Decode");
}

void TTestItem::EncodeDataHolder()
{
    // Counted and logged before the wanted failure is thrown, so a failed encoding still shows in
    // both.
    ++EncodeCount;
    HookLog << QStringLiteral("Encode");
    if (!EncodeFailure.isEmpty())
        throw Exception(EncodeFailure);
}

void TTestItem::PrepareForSave()
{
    // Noted before the base method runs, so the log gives the order in which the hooks are
    // entered.
    HookLog << QStringLiteral("PrepareForSave");
    TDomainObject::PrepareForSave();
}

void TTestItem::BeforeSave()
{
    HookLog << QStringLiteral("BeforeSave");
    TDomainObject::BeforeSave();
}

// ---- The environment -------------------------------------------------------------------------

TDomainTestEnvironment::TDomainTestEnvironment(bool AWithSchema)
{
    TMemStore& store = TMemStore::Instance();
    store.Reset();
    TMemMapper::ResetCounters();
    if (AWithSchema)
        TqvDataSchema::RegisterSoleClass<TTestSchema>();
    else
        TqvDataSchema::RegisterSoleClass(nullptr);
    // Asked for after the schema is registered or cleared, so the table is defined under the name
    // that objects will look up in this environment.
    const QString table = TTestItem::ClassType()->GetActualTableName();
    store.DefineTable(table, TestItemFieldDefs());
    TMapperRegistry::RegisterMapperClass(TTestItem::ClassType(), TMemMapper::ClassType());
    TCountingKeyGenerator::NextKey = 100;
    TCountingKeyGenerator::Requests.clear();
    TKeyGeneratorBase::RegisterSoleClass<TCountingKeyGenerator>();
    // The handler writes to this object's list, so the destructor has to remove it before the
    // object is gone.
    TDomainNotificationMgr::SetObserverErrorHandler([this](const QStringList& AErrors) { Errors << AErrors; });
}

// Takes back the registrations and empties the store, so the next test does not find a mapper or
// schema it did not ask for.
TDomainTestEnvironment::~TDomainTestEnvironment()
{
    TDomainNotificationMgr::SetObserverErrorHandler(nullptr);
    TMapperRegistry::RegisterMapperClass(TTestItem::ClassType(), nullptr);
    TKeyGeneratorBase::RegisterSoleClass(nullptr);
    TqvDataSchema::RegisterSoleClass(nullptr);
    TMemMapper::ResetCounters();
    TMemStore::Instance().Reset();
}

int32_t TDomainTestEnvironment::AddItem(int32_t AKey, const QString& AName, const QString& ANote, int32_t ACount)
{
    // Writes straight to the table, past mapper, log and transactions, so preparing rows leaves no
    // trace in what a test counts. The last two columns, C_When and C_Data, are null.
    TMemStore::Instance()
        .Table(TTestItem::ClassType()->GetActualTableName())
        .Rows.append({AKey, AName, ANote, ACount, QVariant(), QVariant()});
    return AKey;
}

namespace {

IDataSetSourcePtr FillGridHolder(std::unique_ptr<TMemDataSet> ADataSet, const QList<std::pair<int32_t, QString>>& ARows)
{
    ADataSet->FieldDefs().Assign(TestItemFieldDefs());
    ADataSet->CreateDataSet();
    for (const auto& [key, name] : ARows)
        ADataSet->AppendRecord({key, name, QString(), 0});
    // Appending leaves the cursor at the end, so it is moved back to the first row for the reader.
    ADataSet->First();
    return TDataSetSource::Create(std::move(ADataSet));
}

} // namespace

IDataSetSourcePtr MakeGridHolder(const QList<std::pair<int32_t, QString>>& ARows)
{
    return FillGridHolder(std::make_unique<TMemDataSet>(), ARows);
}

IDataSetSourcePtr MakeTrackingHolder(const QList<std::pair<int32_t, QString>>& ARows, TTrackingDataSet*& ATracking)
{
    auto dataSet = std::make_unique<TTrackingDataSet>();
    // Taken before the data set is moved into the holder, which owns it from then on; the pointer
    // is good as long as the holder keeps the data set.
    ATracking = dataSet.get();
    return FillGridHolder(std::move(dataSet), ARows);
}
