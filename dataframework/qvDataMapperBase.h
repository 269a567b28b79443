#pragma once

// Data mappers: load, save and delete the domain objects of one class inside a
// transaction of the connection. Every load, save, delete and check makes its
// own mapper (GetDataMapper) and frees it afterwards; a mapper keeps no state
// between operations.
//
// Save, in this order: begin a (nested) transaction; PrepareForSave and
// BeforeSave of the object; note whether it is new; DoSave (DoInsert or
// DoUpdate, and whatever rows a descendant writes); the procedure DoSave
// returned; commit (behind a wait message when DoSave returned one); Modified
// becomes false and the row stays in edit state; only then are the observers
// told of the insert or update. A failure at any step before the commit's end
// rolls the transaction back and raises again: nothing is committed, no
// observer is told, and the object keeps the user's values in edit state, with
// its key, pre-generated key and Modified flag as they were before the save
// (and whatever else a mapper's CaptureSaveState keeps: TSaveState).
// Save does not run CheckForSave: callers run it first.

#include "DataSetSource.h"
#include "Object.h"
#include "qvConnection.h"
#include "qvDataMapperIntf.h"
#include "qvMapperRegistry.h"
#include "qvTypes.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TDomainObject;

class TDataMapper : public TObject {
public:
    // The procedure a mapper may return from DoSave, run just before the commit.
    using TProc = std::function<void()>;
    // Shows AMessage in a modal window without buttons while ACommit runs, then
    // closes it; an error of ACommit is raised again after the window closed.
    // The user interface installs one; without it the commit runs directly.
    using TCommitMessageShower = std::function<void(const QString& AMessage, const TProc& ACommit)>;

    TDataMapper();
    ~TDataMapper() override;

    // A new mapper of the class registered for AClass, made for AClass. Raises
    // EInvalidOperation when neither AClass nor the default has a mapper class.
    static IDataMapperSourcePtr GetDataMapper(TDomainClass AClass);
    // A new mapper of AMapperClass made for ADomainClass, wrapped: what
    // GetDataMapper answers. Mapper classes hand it to their descriptor
    // (QV_DATA_MAPPER_CLASS), through which the registry makes mappers.
    static IDataMapperSourcePtr NewSource(TDataMapperClass AMapperClass, TDomainClass ADomainClass);

    // Copies the current row of ASource into the current row of ADest (which
    // must be editing). Unless both have the same fields in the same order, the
    // values are copied by field name. Otherwise field by field: a field whose two values are equal
    // and not null is skipped; with ACopyOnlyModifedFields also a field that was
    // not changed in the source (a blob not written since editing began, any
    // other field whose value equals its old value and was not written); a null
    // source clears the field. Read-only fields of ADest (computed columns) are
    // left alone.
    static void CopyDataHolder(const IDataSetSourcePtr& ASource, const IDataSetSourcePtr& ADest,
                               bool ACopyOnlyModifedFields);
    static void CopyDataHolder(TDataSet* ASource, TDataSet* ADest, bool ACopyOnlyModifedFields);

    static void SetCommitMessageShower(TCommitMessageShower AShower);
    static const TCommitMessageShower& GetCommitMessageShower();

    TDomainClass DomainClass() const { return FDomainClass; }

    // While one lives on this thread, a save inside an outer transaction
    // queues no change notice for its commit: a bulk writer whose caller
    // refreshes the views once afterwards (the importer) keeps no copy of every
    // record it wrote until then. Saves outside a transaction still tell.
    // Records saved under the scope do not join the recently visited ones.
    class TBulkSaveScope {
    public:
        TBulkSaveScope();
        ~TBulkSaveScope();
        TBulkSaveScope(const TBulkSaveScope&) = delete;
        TBulkSaveScope& operator=(const TBulkSaveScope&) = delete;
        static bool Active();
    };

    // Hands the object a holder with the row of AKey (one new row for the null
    // key and for a key no row has), in edit state: online holders write their
    // posts to the database, offline ones are detached copies.
    virtual void Get(int32_t AKey, TDomainObject* AObject, bool AOnline);
    virtual void Save(TDomainObject* AObject);
    virtual void Delete(TDomainObject* AObject);
    // PrepareForSave, then the data schema's check with a record finder (when a
    // schema exists); raises the schema's field-value exceptions.
    virtual void CheckForSave(TDomainObject* AObject);
    // Empty here; a descendant raises when the object must not be deleted.
    virtual void CheckForDelete(TDomainObject* AObject);
    bool CanDelete(TDomainObject* AObject);

protected:
    // The connection to work on; a descendant opens its own transactions on it
    // through TqvTransactionScope.
    virtual TqvConnectionBase* GetConn() = 0;
    // The key of a new object: its PreGeneratedKey when set (which is then
    // cleared), else the key generator's next key of the class's table.
    virtual void GenerateKey(TDomainObject* AObject);
    // DoInsert for a new object, else DoUpdate; both out-values stay empty. A
    // descendant writes associated rows here and may return a message to show
    // during the commit and a procedure to run just before it.
    virtual void DoSave(TDomainObject* AObject, QString& ACommitMessage, TProc& ADoBeforeCommitTrans);
    // Writes the row of an online holder (Post, then Edit again), or copies
    // only the changed fields into the stored row; raises EqvDBException when
    // the stored row is gone. DecodeDataHolder runs in every case.
    virtual void DoUpdate(TDomainObject* AObject);
    // GenerateKey, then writes the row (an online holder posts; otherwise every
    // field is copied into a new row of the table). DecodeDataHolder runs in
    // every case.
    virtual void DoInsert(TDomainObject* AObject);
    // "DELETE FROM <table> WHERE <key field> = <key>".
    virtual void DoDelete(TDomainObject* AObject);
    // Fills what the object's holder lacks in the new row that DoInsert
    // writes for an offline holder (a column added to the table since the
    // holder was made); empty here, so such a column is written as null.
    virtual void CompleteNewRow(TDomainObject* AObject, TDataSet* ARow);

    // The finder the data schema asks whether another row holds given values.
    virtual std::unique_ptr<IRecordFindable> CreateRecordFinder(TDomainObject* AObject);

    // What a failed save gives back, so that the user can correct the object
    // and save again: captured once before the save, given back after its
    // transaction was rolled back. The parts are given back in the order they
    // were added (the base's first); a part that fails goes to
    // ReportHandledError under its AWhere, and the others still run, so the
    // save's own error is the one the caller gets.
    class TSaveState {
    public:
        void Add(const QString& AWhere, std::function<void()> ARestore);
        // The Modified flag a failed save leaves: as before the save, or true
        // when PrepareForSave or BeforeSave changed the object.
        bool Modified = false;

    private:
        friend class TDataMapper;
        void Restore() noexcept;
        std::vector<std::pair<QString, std::function<void()>>> FParts;
    };
    // Captures what a failed save of AObject gives back: here the key, the
    // pre-generated key and the Modified flag. A mapper that keeps more calls
    // the inherited one, then adds its own parts.
    virtual void CaptureSaveState(TDomainObject* AObject, TSaveState& AState);

    // The guard of a save of AObject on this mapper. The outermost one for an
    // object captures its state (CaptureSaveState) and gives it back when its
    // scope is left by an error; one opened inside it for the same object (an
    // inherited save that a mapper runs in a transaction of its own) captures
    // nothing. Save opens one before its transaction; a mapper whose save puts
    // inherited saves of the same object inside a transaction of its own
    // opens one before that transaction.
    class TSaveScope {
    public:
        TSaveScope(TDataMapper& AMapper, TDomainObject* AObject);
        ~TSaveScope();
        TSaveScope(const TSaveScope&) = delete;
        TSaveScope& operator=(const TSaveScope&) = delete;
        // The object is modified now (after PrepareForSave and BeforeSave):
        // a failed save leaves it modified.
        void NoteModified(bool AModified);

    private:
        TDataMapper& FMapper;
        TSaveScope* FOuter;
        // The state this scope gives back; null in a nested scope.
        std::unique_ptr<TSaveState> FState;
        // The scope that holds the object's state (this one, or the outer one).
        TSaveScope* FHolder;
        TDomainObject* FObject;
        int FUncaught;
    };

    // Operations on the connection for descendants.
    int64_t ExecuteNonQuery(const QString& ASQL);
    IDataSetSourcePtr ExecuteQuery(const QString& ASQL, TqvDataSetType ADataSetType);
    // An empty row set of a table ("SELECT * FROM <table> WHERE 1<>1").
    IDataSetSourcePtr GetEmptyDataSet(const QString& ATableName, TqvDataSetType ADataSetType);
    // The row of a key, all columns.
    IDataSetSourcePtr FindByKey(const QString& ATableName, const QString& AKeyFieldName, int32_t AKey,
                                TqvDataSetType ADataSetType);

private:
    friend class TDataMapperSource;
    // Runs the kept procedure and the commit of ATrans, behind the wait message.
    void CommitBehindMessage(const QString& AMessage, TqvTransactionScope& ATrans);
    // GetConn, which must give a connection.
    TqvConnectionBase& Conn();

    TProc FDoBeforeCommitTrans;
    TDomainClass FDomainClass = nullptr;
    // The innermost save scope open on this mapper.
    TSaveScope* FSaveScope = nullptr;
};

// Owns one mapper and forwards to it.
class TDataMapperSource : public IDataMapperSource {
public:
    explicit TDataMapperSource(std::unique_ptr<TDataMapper> ADataMapper);
    ~TDataMapperSource() override;

    TDataMapper* DataMapper() const override { return FDataMapper.get(); }
    void Get(int32_t AKey, TDomainObject* AObject, bool AOnline) override;
    void Save(TDomainObject* AObject) override;
    void Delete(TDomainObject* AObject) override;
    void CheckForSave(TDomainObject* AObject) override;
    void CheckForDelete(TDomainObject* AObject) override;
    bool CanDelete(TDomainObject* AObject) override;
    void CopyDataHolder(const IDataSetSourcePtr& ASource, const IDataSetSourcePtr& ADest,
                        bool ACopyOnlyModifedFields) override;

private:
    std::unique_ptr<TDataMapper> FDataMapper;
};
