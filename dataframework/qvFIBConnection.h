#pragma once

// The Firebird connection: the database file of every current data file, opened
// with the embedded engine for a local path or on a server for
// "server[/port]:path".
//
// Transactions: a long-lived read transaction (read committed, read only) for
// data sets opened outside an update transaction, and the update transaction on
// which every write runs; nested BeginTrans levels are save points "sp0", "sp1", ...
//
// Query results are TqvFIBDataSets holding every row of the result in memory:
// readers are read-only, offline sets keep their edits in memory, online sets
// write each post back with a generated INSERT, an UPDATE of the changed columns
// or a DELETE for one update table and its key columns.
//
// A lost connection (the server went away, the attachment was killed) shows the
// lost-connection prompt, which tries to reconnect. After a reconnect the
// interrupted operation raises its error to its caller (its transaction died
// with the old attachment); only a read outside an update transaction is run
// again. When the user gives up, the message is shown and the terminator ends
// the program with a non-zero exit code.

#include "StringList.h"
#include "qvConnection.h"
#include "qvFIBDatabase.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class TqvFIBConnection;

// The prompt shown while a lost connection is being re-established.
class IqvLostConnectionPrompt {
public:
    virtual ~IqvLostConnectionPrompt() = default;
    // Shows AText with a single Abort button; calls ATryReconnect 100 ms after it
    // appears and then every 10 seconds until it succeeds (answer true) or the
    // user presses Abort (answer false).
    virtual bool WaitForReconnect(const QString& AText, const std::function<bool()>& ATryReconnect) = 0;
    // The information box shown before the program ends.
    virtual void ShowLostConnectionMessage(const QString& AText) = 0;
};

// Ends the program at once with the exit code, without the usual shutdown.
using TqvTerminator = std::function<void(int AExitCode)>;

// A query result of the Firebird connection.
class TqvFIBDataSet : public TDataSet {
public:
    explicit TqvFIBDataSet(TqvFIBConnection* AConnection);
    ~TqvFIBDataSet() override;

    const QString& SelectSQL() const { return FSelectSQL; }
    // Takes effect at the next Open.
    void SetSelectSQL(const QString& AValue) { FSelectSQL = AValue; }
    // The table that posts are written to; empty for none.
    const QString& UpdateTableName() const { return FUpdateTableName; }
    void SetUpdateTableName(const QString& AValue) { FUpdateTableName = AValue; }
    const QStringList& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QStringList& AValue) { FKeyFields = AValue; }
    // True for an offline copy: posts and deletes stay in memory.
    bool CachedUpdates() const { return FCachedUpdates; }
    void SetCachedUpdates(bool AValue) { FCachedUpdates = AValue; }

    // While tracking, FieldValueChanged tells which fields were written since
    // the current row was entered for editing (emptied by post, cancel, delete,
    // insert and scrolling, since they end the edit).
    bool TrackFieldValueChanges() const override { return FTrackFieldValueChanges; }
    void SetTrackFieldValueChanges(bool AValue) override { FTrackFieldValueChanges = AValue; }
    // A field's own change handler reports the change with NotifyFieldChange.
    void RecordFieldChange(TField* AField);
    void NotifyFieldChange(TField* AField) override;
    bool FieldValueChanged(const TField* AField) const override;

    // Reads the rows again from the database; the sort order is kept.
    void FullRefresh();
    // An empty row set of a table's structure: opened without reading rows.
    bool StructureOnly() const { return FStructureOnly; }
    void SetStructureOnly(bool AValue) { FStructureOnly = AValue; }

protected:
    void InternalOpen() override;
    bool FetchRow() override;
    void ApplyPost(TUpdateKind AKind, TConstRowCells AOldRow, TRowCells ANewRow) override;
    void ApplyDelete(TConstRowCells ARow) override;
    void InternalClose() override;

private:
    friend class TqvFIBConnection;
    struct TOrigin {
        QString Relation;
        QString Column;
    };
    struct TPending;

    // What posts write, worked out once per structure of the update table.
    struct TWritePlan {
        uint64_t SchemaSerial = 0;
        QString UpdateTableName;                     // as the set names it
        QString Table;                               // quoted catalogue name
        std::vector<std::pair<int, QString>> Fields; // field index, quoted column
        QString InsertSQL;
    };

public:
    // The columns of a table as a structure-only set has them.
    struct TStructure {
        QString TableName; // as first asked for
        QString SelectSQL; // the statement that gave the columns
        TFieldDefs Defs;
        std::vector<TOrigin> Origins;
        // The write plan of the sets with these columns, shared by them all.
        mutable std::shared_ptr<const TWritePlan> Plan;
    };

private:
    TqvFIBConnection* Connection() const;
    // The connection, when it is still open on the database this set was read from.
    TqvFIBConnection* CheckWritable() const;
    const TWritePlan& WritePlan();
    int KeyFieldIndex(const QString& AKeyField) const;
    // The row's values a statement is bound with, in parameter order.
    using TBoundValues = std::vector<const QVariant*>;
    QString KeyCondition(TConstRowCells ARow, TBoundValues& AValues);
    // Runs a generated statement on the update transaction (a transaction of its
    // own outside one); answers the rows affected when ACountRows.
    int64_t ExecuteWrite(const QString& ASQL, const TBoundValues& AValues, bool ACountRows);

    std::weak_ptr<TqvFIBConnection*> FConnection;
    uint64_t FOpenSerial = 0;
    QString FSelectSQL;
    QString FUpdateTableName;
    QStringList FKeyFields;
    bool FCachedUpdates = false;
    bool FTrackFieldValueChanges = false;
    bool FStructureOnly = false;
    std::vector<TOrigin> FOrigins;
    std::shared_ptr<const TWritePlan> FPlan;
    std::shared_ptr<const TStructure> FPreset;
    // The structure whose columns (and origins) the open set has, when it has one's.
    std::shared_ptr<const TStructure> FStructure;
    std::unique_ptr<TPending> FPending;
    TBoundValues FBound;
};

class TqvFIBConnection : public TqvConnectionBase {
public:
    using TCloudFirebirdUserManagerCreator =
        std::function<std::shared_ptr<IDBUserManager>(TqvFIBDatabase* ADatabase, const QString& ACloudAccountID)>;

    explicit TqvFIBConnection(bool AUTF8Connect = true);
    ~TqvFIBConnection() override;

    TqvFIBDatabase* Database() const { return FDatabase.get(); }

    // --- Operations of the connection layer --------------------------------------------------
    std::unique_ptr<TDataSet> CreateTableDataSet(const QString& ATableName, bool AOnline) override;
    bool SupportsOfflineDataHolder() override { return false; }
    void DoOpen(const QString& ADataSource, const QString& AUserName, const QString& APassword,
                bool AExclusive) override;
    void DoClose() override;
    bool GetActive() const override;
    void SchemaChanged() override;
    std::shared_ptr<IDBUserManager> UserManager() override;
    std::shared_ptr<IDBEventAlerter> EventAlerter() override;
    int BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    bool InTransaction() const override;
    IDataSetSourcePtr ExecuteReader(const QString& ASQL) override;
    IDataSetSourcePtr ExecuteOffline(const QString& ASQL) override;
    IDataSetSourcePtr ExecuteOnline(const QString& ASQL) override;
    // An online set whose posts go to the table named, not to the first table
    // of the statement.
    IDataSetSourcePtr ExecuteOnline(const QString& ASQL, const QString& AUpdateTableName);
    // Statements beginning "DELETE FROM P_" or "UPDATE P_" go to the view "V_"
    // of the same name. Needs BeginTrans unless SetAutoCommit is on.
    int64_t ExecuteNonQuery(const QString& ASQL) override;
    void ExecuteStoredProc(const QString& AStoredProcName, const QVariantList& AParams) override;
    using TqvConnectionBase::IsOnlineDataSet;
    bool IsOnlineDataSet(TDataSet* ADataSet) override;
    void ReQuery(const IDataSetSourcePtr& ADataSetSource, const QString& ASQL) override;
    // Sorts in memory. A sort text that is not a list of the set's columns with
    // ASC or DESC leaves the rows as they are.
    void ReSort(const IDataSetSourcePtr& ADataSetSource, const QString& ASort, bool bReQuery) override;
    bool TableFieldExists(const QString& ATableName, const QString& AFieldName) override;
    // Generated INSERT, UPDATE and DELETE statements and generator steps stay
    // prepared for reuse (at most this many of each); DDL, SchemaChanged and
    // closing give them back.
    static constexpr int MaxPreparedWriteStatements = 64;
    QString BoolToSQL(bool AValue) override;
    // "NULL" for the null date, else 'yyyy-mm-dd hh:nn:ss'.
    QString DateTimeToSQL(TDateTime AValue) override;
    // "NULL" for the null date, else 'yyyy-mm-dd' and 'hh:nn:ss': the engine
    // converts no timestamp text to a DATE or TIME.
    QString DateToSQL(TDateTime AValue) override;
    QString TimeToSQL(TDateTime AValue) override;
    QString GetTopClause() override;

    // --- Firebird operations -----------------------------------------------------------------
    // Runs a script of DDL and DML statements (SET TERM understood) in the update
    // transaction as one nested level: a failing statement undoes the whole script.
    void ExecuteScript(const QString& ASQL);
    // The next value of a generator, incremented by 1. The statement stays
    // prepared for the next key, like the generated writes.
    int64_t Gen_ID(const QString& AGeneratorName);
    // The stored (not computed) column names of a table, in column order.
    void GetFieldNames(const QString& ATableName, TStringList& AFieldNames);
    // While on, ExecuteNonQuery outside BeginTrans runs in a transaction of its own.
    void SetAutoCommit() { FAutoCommit = true; }
    void ClearAutoCommit() { FAutoCommit = false; }
    // A query result of any kind; the update table is taken from the outermost
    // FROM unless given.
    IDataSetSourcePtr ExecuteDataSet(const QString& ASQL, bool AOnline, bool AReader,
                                     const QString& AUpdateTableName = QString());

    // ---- Statements with bound values -------------------------------------------------------
    // A column of a result read by ExecuteBound: its name (the alias), its
    // table and column, the engine's type (SQL_..., without the null bit) and
    // sub-type.
    struct TBoundColumn {
        QString Name;
        QString Relation;
        QString Field;
        unsigned SQLType = 0;
        int SubType = 0;
    };
    using TBoundRowProc = std::function<void(const QVariantList& ARow)>;
    // Runs a statement whose values are bound to its "?" parameters in order
    // (a null QVariant binds NULL). The statement is prepared once and kept,
    // like the generated writes. Inside BeginTrans it runs in the update
    // transaction; outside, a query reads in the reading transaction and any
    // other statement is refused. For a query AOnRow gets each row (values as
    // TFbMessage gives them; binary blobs are not read and come as null) and
    // AColumns, when given, the columns. Answers the rows a write changed (0
    // for a query).
    int64_t ExecuteBound(const QString& ASQL, const QVariantList& AParams, const TBoundRowProc& AOnRow = {},
                         std::vector<TBoundColumn>* AColumns = nullptr);

    // The names of the open save points, innermost last.
    const QStringList& SavePoints() const { return FSavePoints; }

    const QString& CloudAccountID() const { return FCloudAccountID; }
    void SetCloudAccountID(const QString& AValue) { FCloudAccountID = AValue; }
    bool CloudMode() const { return !FCloudAccountID.isEmpty(); }
    const TCloudFirebirdUserManagerCreator& CloudFirebirdUserManagerCreator() const
    {
        return FCloudFirebirdUserManagerCreator;
    }
    void SetCloudFirebirdUserManagerCreator(TCloudFirebirdUserManagerCreator AValue)
    {
        FCloudFirebirdUserManagerCreator = std::move(AValue);
    }

    // The table of the outermost FROM of a statement; empty when it is no table.
    static QString GetUpdateTableName(const QString& ASQL);
    // "DELETE FROM P_x" and "UPDATE P_x" aimed at a per-user procedure, as the
    // same statement on the view "V_x".
    static QString RedirectToView(const QString& ASQL);
    // The open error as the database layer's exception.
    [[noreturn]] static void RaiseOpenError(const std::exception& AError, const QString& ADataSource);

    // The process-wide lost-connection prompt and terminator. Without a prompt
    // one reconnect is tried at once; without a terminator the process exits.
    static void SetLostConnectionPrompt(std::shared_ptr<IqvLostConnectionPrompt> APrompt);
    // The installed prompt (without one from the user interface, one that
    // tries a single reconnect and shows nothing).
    static std::shared_ptr<IqvLostConnectionPrompt> GetLostConnectionPrompt();
    static void SetTerminator(TqvTerminator ATerminator);

    // Tests: called after a data set (or ExecuteBound) fetched a row and
    // before it reads the row's values (its blobs among them), with the
    // statement; what
    // another client does meanwhile happens between the two. Answers the hook
    // it replaced; empty: none.
    using TFetchedRowHook = std::function<void(const QString& ASelectSQL)>;
    static TFetchedRowHook SetFetchedRowHook(TFetchedRowHook AHook);

private:
    friend class TqvFIBDataSet;

    Firebird::ITransaction* ReadingTransaction();
    Firebird::ITransaction* UpdateTransaction() const { return FUpdateTransaction.Get(); }
    // Runs AOperation; a lost connection goes to the prompt. A read outside an
    // update transaction is run once more after a reconnect.
    template <class TOperation> auto Guarded(TOperation&& AOperation, bool ARead) -> decltype(AOperation());
    // Runs a read. One that met a blob the engine let go under it (another
    // client saved the row after it was fetched) runs once more: in the
    // update transaction when one runs (a second miss raises
    // EqvDBRecordChangedWhileReading), else in a read-only snapshot
    // transaction of its own, which keeps every version it reads until it
    // ends, so that read cannot meet it again.
    template <class TOperation> auto ReadAgainOnce(TOperation&& AOperation) -> decltype(AOperation());
    // While one lives, reads outside an update transaction go to a read-only
    // snapshot transaction, started at the first of them and committed when
    // it goes.
    class TSnapshotRead;
    bool DatabaseLostConnect();
    void DropAttachmentState() noexcept;
    void FreeWriteStatements() noexcept;
    struct TWriteStatement;
    // The prepared statement of a generated write, prepared on first use.
    TWriteStatement& WriteStatement(const QString& ASQL);
    struct TGeneratorStatement;
    // The prepared step of a generator, prepared on first use in ATransaction.
    TGeneratorStatement& GeneratorStatement(const QString& AGeneratorName, Firebird::ITransaction* ATransaction);
    // Sets or releases a save point of the update transaction through a
    // statement prepared once per text and kept (a save per record in a bulk
    // write sets and releases one each time).
    void ExecuteSavePointStatement(const QString& ASQL);
    int64_t RunStatement(const QString& ASQL);
    std::unique_ptr<TqvFIBDataSet> DoCreateDataSet(const QString& ASQL, bool AOnline, bool AReader,
                                                   const QString& AUpdateTableName, bool AStructureOnly,
                                                   std::shared_ptr<const TqvFIBDataSet::TStructure> APreset);
    // The stored columns of a table as the catalogue names them, upper-case key
    // to exact name; cached until the schema changes.
    const QHash<QString, QString>& StoredColumns(const QString& ATableName);
    QString CatalogueTableName(const QString& ATableName);
    // Drops what is known of the tables' structure.
    void ForgetStructure();

    bool FUTF8Connect;
    std::unique_ptr<TqvFIBDatabase> FDatabase;
    TFbTransaction FReadTransaction;
    TFbTransaction FUpdateTransaction;
    // The snapshot of the reads while a TSnapshotRead lives.
    TFbTransaction FSnapshotTransaction;
    bool FSnapshotRead = false;
    QStringList FSavePoints;
    bool FAutoCommit = false;
    bool FInLostConnect = false;
    uint64_t FOpenSerial = 0;
    std::shared_ptr<IDBUserManager> FUserManager;
    std::shared_ptr<IDBEventAlerter> FEventAlerter;
    QString FCloudAccountID;
    TCloudFirebirdUserManagerCreator FCloudFirebirdUserManagerCreator;
    QHash<QString, QHash<QString, QString>> FColumnCache;
    uint64_t FSchemaSerial = 1;
    QHash<QString, std::shared_ptr<TWriteStatement>> FWriteStatements;
    // The statement of the last WriteStatement call, found again without hashing
    // its text when the same text (the same shared string) comes back.
    QString FLastWriteSQL;
    std::shared_ptr<TWriteStatement> FLastWrite;
    QHash<QString, std::shared_ptr<TGeneratorStatement>> FGeneratorStatements; // by generator name
    QHash<QString, std::shared_ptr<TFbStatement>> FSavePointStatements;        // by statement text
    QHash<QString, std::shared_ptr<const TqvFIBDataSet::TStructure>> FStructures;
    std::shared_ptr<TqvFIBConnection*> FSelf;
};
