#pragma once

// Test support for domain objects without a database: an in-memory store of
// tables with transactions (TMemStore), a mapper over it (TMemMapper), a key
// generator that counts, a schema with the product's prefixes, and small domain
// classes that count the hooks they run.

#include "MemDataSet.h"
#include "qvDataMapperBase.h"
#include "qvDataSchema.h"
#include "qvDomainBase.h"
#include "qvDomainNotificationMgr.h"
#include "qvKeyGeneratorBase.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

// Tables as lists of rows; a transaction keeps a copy of the tables to go back to.
class TMemStore {
public:
    struct TTable {
        TFieldDefs Defs;
        QList<QVariantList> Rows;
    };

    static TMemStore& Instance();
    void Reset();

    void DefineTable(const QString& AName, const TFieldDefs& ADefs);
    TTable& Table(const QString& AName);
    // The row of the key in the table's first column; nullptr when none.
    QVariantList* FindRow(const QString& ATable, int32_t AKey);
    int RowCount(const QString& ATable) { return static_cast<int>(Table(ATable).Rows.size()); }
    // A value of the stored row of a key (Null when none).
    QVariant Value(const QString& ATable, int32_t AKey, const QString& AField);
    // Writes a stored value directly, as another user would.
    void SetValue(const QString& ATable, int32_t AKey, const QString& AField, const QVariant& AValue);

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int TransDepth() const { return static_cast<int>(FSnapshots.size()); }

    // What happened, in order ("BeginTrans", "Commit", "Rollback", "Insert", ...).
    QStringList Log;
    // Makes the next commit fail.
    bool FailNextCommit = false;
    int CommittedCount = 0;

private:
    QHash<QString, TTable> FTables;
    QList<QHash<QString, TTable>> FSnapshots;
};

// The transactions of the store as a connection; it runs no SQL (the mapper
// over the store writes its rows itself).
class TMemConnection : public TqvConnectionBase {
public:
    static TMemConnection& Instance();

    int BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    bool InTransaction() const override;

    std::unique_ptr<TDataSet> CreateTableDataSet(const QString& ATableName, bool AOnline) override;
    void DoOpen(const QString&, const QString&, const QString&, bool) override {}
    void DoClose() override {}
    bool GetActive() const override { return true; }
    IDataSetSourcePtr ExecuteReader(const QString& ASQL) override;
    IDataSetSourcePtr ExecuteOffline(const QString& ASQL) override;
    IDataSetSourcePtr ExecuteOnline(const QString& ASQL) override;
    int64_t ExecuteNonQuery(const QString& ASQL) override;
    void ExecuteStoredProc(const QString& AStoredProcName, const QVariantList& AParams) override;
    bool IsOnlineDataSet(TDataSet*) override { return false; }
    void ReQuery(const IDataSetSourcePtr&, const QString& ASQL) override;
    void ReSort(const IDataSetSourcePtr&, const QString& ASort, bool) override;
    QString DateTimeToSQL(TDateTime AValue) override;
};

class TMemMapper : public TDataMapper {
    QV_DATA_MAPPER_CLASS(TMemMapper)
public:
    void Get(int32_t AKey, TDomainObject* AObject, bool AOnline) override;
    void CheckForDelete(TDomainObject* AObject) override;

    // Counts of calls made through the mapper, for the tests.
    static int CheckForSaveCount;
    static int CheckForDeleteCount;
    static int DeleteCount;
    // Raised by CheckForDelete when set.
    static QString DeleteRefusal;
    // Run inside DoSave (after the row is written) when set; may raise or return
    // a commit message and a procedure.
    static std::function<void(QString&, TProc&)> OnDoSave;
    static void ResetCounters();

    void CheckForSave(TDomainObject* AObject) override;
    void Delete(TDomainObject* AObject) override;

protected:
    TqvConnectionBase* GetConn() override { return &TMemConnection::Instance(); }
    void DoSave(TDomainObject* AObject, QString& ACommitMessage, TProc& ADoBeforeCommitTrans) override;
    void DoInsert(TDomainObject* AObject) override;
    void DoUpdate(TDomainObject* AObject) override;
    void DoDelete(TDomainObject* AObject) override;
    std::unique_ptr<IRecordFindable> CreateRecordFinder(TDomainObject* AObject) override;
};

// Counts from 100; remembers what it was asked.
class TCountingKeyGenerator : public TKeyGeneratorBase {
public:
    int32_t NextID(const QString& ATableName, const QString& AIDFieldName) override;
    static int32_t NextKey;
    static QStringList Requests; // "table.field"
};

// The product's prefixes, and a definition of the test table.
class TTestSchema : public TqvDataSchema {
public:
    TTestSchema();
};

// The fields of the test tables: C_ID, C_Name (string 40), C_Note (wide string),
// C_Count (integer), C_When (date-time), C_Data (blob).
TFieldDefs TestItemFieldDefs();

// A domain class that counts its hooks. InitNewObject writes the defaults
// C_Note "default note" and C_Count 1.
class TTestItem : public TDomainObject {
    QV_DOMAIN_CLASS(TTestItem, TDomainObject)
public:
    TTestItem() = default;

    QString Note() const { return FieldByName(QStringLiteral("C_Note")).AsString(); }
    void SetNote(const QString& AValue) { FieldByName(QStringLiteral("C_Note")).SetAsString(AValue); }
    int32_t Count() const { return GetIntegerFieldValue(QStringLiteral("C_Count")); }
    void SetCount(int32_t AValue) { SetIntegerFieldValue(QStringLiteral("C_Count"), AValue); }
    TDateTime When() const { return GetDateTimeFieldValue(QStringLiteral("C_When")); }
    void SetWhen(TDateTime AValue) { SetDateTimeFieldValue(QStringLiteral("C_When"), AValue); }
    TDateTime WhenDate() const { return GetDateFieldValue(QStringLiteral("C_When")); }
    void SetWhenDate(TDateTime AValue) { SetDateFieldValue(QStringLiteral("C_When"), AValue); }

    int InitNewObjectCount = 0;
    int DecodeCount = 0;
    int EncodeCount = 0;
    int RegisterFieldOnChangesCount = 0;
    int ResetOtherInfoCount = 0;
    int CopyOtherInfoCount = 0;
    QList<bool> RegisterNotificationsCalls;
    QStringList HookLog; // "PrepareForSave", "BeforeSave", "Encode", "Decode"
    // Raised by EncodeDataHolder when set.
    QString EncodeFailure;

protected:
    void InitNewObject() override;
    void DecodeDataHolder() override;
    void EncodeDataHolder() override;
    void PrepareForSave() override;
    void BeforeSave() override;
    void RegisterFieldOnChanges() override { ++RegisterFieldOnChangesCount; }
    void RegisterNotifications(bool ARegister) override { RegisterNotificationsCalls << ARegister; }
    void ResetOtherInfo() override { ++ResetOtherInfoCount; }
    void CopyOtherInfo(TDomainObject*) override { ++CopyOtherInfoCount; }
};

// Sets up the store, the mapper registrations, the key generator and (unless
// told not to) the schema; takes them back at the end.
class TDomainTestEnvironment {
public:
    explicit TDomainTestEnvironment(bool AWithSchema = true);
    ~TDomainTestEnvironment();
    TDomainTestEnvironment(const TDomainTestEnvironment&) = delete;
    TDomainTestEnvironment& operator=(const TDomainTestEnvironment&) = delete;

    // Stores a row of the test table and answers its key.
    int32_t AddItem(int32_t AKey, const QString& AName, const QString& ANote = QString(), int32_t ACount = 0);
    QStringList Errors; // what the notification manager reported
};

// An in-memory holder with the test table's columns, filled with rows of
// (key, name) and on its first row.
IDataSetSourcePtr MakeGridHolder(const QList<std::pair<int32_t, QString>>& ARows);

// An in-memory set that tracks changes by means of its own, as a set read from
// a database may: it records the changes reported to it and answers as changed
// the fields it was told.
class TTrackingDataSet : public TMemDataSet {
public:
    void NotifyFieldChange(TField* AField) override { Notified << AField->FieldName(); }
    bool FieldValueChanged(const TField* AField) const override { return Changed.contains(AField->FieldName()); }
    QStringList Notified;
    QStringList Changed;
};
// A holder like MakeGridHolder's over a TTrackingDataSet, which ATracking gets.
IDataSetSourcePtr MakeTrackingHolder(const QList<std::pair<int32_t, QString>>& ARows, TTrackingDataSet*& ATracking);
