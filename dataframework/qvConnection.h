#pragma once

// The abstract database connection through which mappers, gateways, data sets
// and data files reach the database: opening, nested transactions, three kinds
// of query result (reader, offline copy, online row set), statements, stored
// procedures, SQL literals, and a per-table cache of empty row sets from which
// new rows are built. Also the routines that copy field values between row sets
// and the exceptions of the database layer.

#include "DataSetSource.h"
#include "Exception.h"
#include "qvDBUserIntf.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

enum class TqvDataSetType { dstReader, dstOffline, dstOnline };

enum class TGetTableColumnsKind { gtckAll, gtckAllExcludeBlob, gtckAllTextColumns, gtckAllTextColumnsExcludeMemo };

enum class TConditionPosition { cpFilterOfDataSet, cpSQLOfDB };

// --- Errors of the database layer ----------------------------------------------------------

class EqvDBException : public Exception {
public:
    using Exception::Exception;
};
// The file is no database of ours (or the engine cannot read it).
class EqvDBInvalidFileFormat : public EqvDBException {
public:
    using EqvDBException::EqvDBException;
};
// The file password does not fit.
class EqvDBInvalidPassword : public EqvDBException {
public:
    using EqvDBException::EqvDBException;
};
// The server refused the user name or password.
class EqvDBInvalidUserPassword : public EqvDBException {
public:
    using EqvDBException::EqvDBException;
};
class EqvDBFileNotExists : public EqvDBException {
public:
    using EqvDBException::EqvDBException;
};
class EqvDBCannotOpenRemoteFile : public EqvDBException {
public:
    using EqvDBException::EqvDBException;
};
class EqvDBCannotConnectToServer : public EqvDBException {
public:
    using EqvDBException::EqvDBException;
};
// The file exists but another program holds it open.
class EqvDBFileInUse : public EqvDBException {
public:
    using EqvDBException::EqvDBException;
};
// The file exists but this user may not read or write it.
class EqvDBFileNoAccess : public EqvDBException {
public:
    using EqvDBException::EqvDBException;
};
// A read met a part of a row (a blob) that the engine let go because another
// user saved the row meanwhile ("RecordChangedWhileReading").
class EqvDBRecordChangedWhileReading : public EqvDBException {
public:
    using EqvDBException::EqvDBException;
};

// The key column list of a table opened for update ("C_ID", or several names
// separated by ";").
using TGetKeyFieldsFunc = std::function<QString(const QString& ATableName)>;

class TqvConnectionBase {
public:
    TqvConnectionBase();
    virtual ~TqvConnectionBase();
    TqvConnectionBase(const TqvConnectionBase&) = delete;
    TqvConnectionBase& operator=(const TqvConnectionBase&) = delete;

    // --- Opening -----------------------------------------------------------------------------
    // Empties the table cache, then DoOpen. ADataSource is a local path, or a
    // server (optionally "host/port"), ":" and the path on the server.
    void Open(const QString& ADataSource, const QString& AUserName, const QString& APassword, bool AExclusive);
    // Empties the table cache, then DoClose.
    void Close();
    bool Active() const { return GetActive(); }

    const TGetKeyFieldsFunc& OnGetKeyFields() const { return FOnGetKeyFields; }
    void SetOnGetKeyFields(TGetKeyFieldsFunc AValue) { FOnGetKeyFields = std::move(AValue); }
    // The key columns of a table for updates: OnGetKeyFields, or "C_ID".
    QStringList KeyFieldsOf(const QString& ATableName) const;

    // --- Work after the commit -------------------------------------------------------------------
    // Runs AProc once the outermost transaction around the call has committed,
    // at once when no transaction runs (or the connection does not tell its
    // levels). A rollback of the level that was innermost when it was queued,
    // or of any level around it, drops it, and so does closing. An error of
    // AProc goes to ReportHandledError: the commit stands.
    void RunAfterCommit(std::function<void()> AProc);

    // --- Queries and statements ----------------------------------------------------------------
    IDataSetSourcePtr ExecuteQuery(const QString& ASQL, TqvDataSetType ADataSetType);
    // BeginTrans, ExecuteNonQuery, CommitTrans; on an error RollbackTrans and raise
    // again. Inside an outer transaction this is a nested level.
    int64_t ExecuteNonQueryInTrans(const QString& ASQL);
    // Runs the statements of a script in order (split outside quoted text and
    // comments) as one nested transaction level: when one fails, the statements
    // before it are undone too and the error is raised.
    void ExecuteMultiQuery(const QString& ASQL);
    bool IsOnlineDataSet(const IDataSetSourcePtr& ADataSetSource);
    // A holder over an empty row set of a table, to insert a new row into or to
    // copy a loaded row into.
    IDataSetSourcePtr CreateDataHolder(const QString& ATableName, bool AOnline);
    // Comma-separated column names of a table, from the cached structure.
    QString GetTableColumns(const QString& ATableName, TGetTableColumnsKind AKind);
    // Empties the table cache.
    void ClearDataHolders();

    // --- SQL literals --------------------------------------------------------------------------
    QString VarToSQL(const QVariant& AValue);
    // The value as a literal for a column of the given type: a date, time or
    // date-time column takes a number as a TDateTime (DateToSQL, TimeToSQL,
    // DateTimeToSQL); any other type is written by the value's own type, as
    // VarToSQL does.
    QString VarToSQL(const QVariant& AValue, TFieldType AFieldType);
    // The type of a column of a table or view, from the cached structure;
    // ftUnknown when the table has no such column.
    TFieldType GetColumnType(const QString& ATableName, const QString& AColumnName);
    // "NULL" for the null key -2147483648, else the number.
    QString IDToSQL(int32_t AID);
    // "(AFieldName IN (1,2,...) OR AFieldName IN (...))" with at most
    // AMaxListSize keys per list (the engine's limit is 1,500); "1<>1" for no
    // keys. Raises EArgumentException for a field name that is no column name.
    QString KeysToInCondition(const QString& AFieldName, const QList<int32_t>& AKeys, int AMaxListSize = 1500);

    // --- Virtual operations --------------------------------------------------------------------
    // An empty row set of the table, updatable when AOnline.
    virtual std::unique_ptr<TDataSet> CreateTableDataSet(const QString& ATableName, bool AOnline) = 0;
    virtual bool SupportsOfflineDataHolder();
    // An in-memory row set with the template's fields.
    virtual std::unique_ptr<TDataSet> CreateOfflineDataSet(const TDataSet& ATemplate);
    virtual void DoOpen(const QString& ADataSource, const QString& AUserName, const QString& APassword,
                        bool AExclusive) = 0;
    virtual void DoClose() = 0;
    virtual bool GetActive() const = 0;
    // Told after tables or columns changed, so that cached structure is dropped.
    virtual void SchemaChanged();
    virtual std::shared_ptr<IDBUserManager> UserManager();
    virtual std::shared_ptr<IDBEventAlerter> EventAlerter();
    // Begins a transaction, or a nested level inside the running one; answers
    // the depth after the call (1 for the outermost level).
    virtual int BeginTrans() = 0;
    // Ends the innermost level.
    virtual void CommitTrans() = 0;
    // Undoes the innermost level.
    virtual void RollbackTrans() = 0;
    virtual bool InTransaction() const = 0;
    virtual IDataSetSourcePtr ExecuteReader(const QString& ASQL) = 0;
    virtual IDataSetSourcePtr ExecuteOffline(const QString& ASQL) = 0;
    virtual IDataSetSourcePtr ExecuteOnline(const QString& ASQL) = 0;
    // Answers the number of rows affected.
    virtual int64_t ExecuteNonQuery(const QString& ASQL) = 0;
    virtual void ExecuteStoredProc(const QString& AStoredProcName, const QVariantList& AParams) = 0;
    // Whether posts on the data set reach the database.
    virtual bool IsOnlineDataSet(TDataSet* ADataSet) = 0;
    // Reopens the holder's data set with new SQL.
    virtual void ReQuery(const IDataSetSourcePtr& ADataSetSource, const QString& ASQL) = 0;
    // Sorts the holder's rows by an ORDER BY text.
    virtual void ReSort(const IDataSetSourcePtr& ADataSetSource, const QString& ASort, bool bReQuery) = 0;
    virtual bool TableFieldExists(const QString& ATableName, const QString& AFieldName);
    virtual QString IntToSQL(int32_t AValue);
    virtual QString Int64ToSQL(int64_t AValue);
    // A literal the engine reads back as the very same double. Numbers of at
    // most 15 significant digits that need no exponent are the shortest
    // decimal text, with "." and at least one decimal ("2.0", "0.1",
    // "1234.567"). The engine does not read longer decimals and exponent forms
    // exactly (nor the smallest numbers at all), so every other number is
    // written as its binary mantissa times a power of two,
    // "(4503599627370502 * POWER(2e0, -52))", which it computes exactly.
    // Raises EConvertError for NaN and infinities.
    virtual QString FloatToSQL(long double AValue);
    // A currency amount with at most four decimals.
    virtual QString CurrToSQL(double AValue);
    virtual QString BoolToSQL(bool AValue);
    // Quoted, with each quote inside doubled.
    virtual QString StrToSQL(const QString& AValue);
    virtual QString WideStrToSQL(const QString& AValue);
    virtual QString DateTimeToSQL(TDateTime AValue) = 0;
    // Literals for a date column (the day of the value) and a time column (its
    // time of day); DateTimeToSQL unless the engine needs its own forms.
    virtual QString DateToSQL(TDateTime AValue);
    virtual QString TimeToSQL(TDateTime AValue);
    virtual QString DateTimeToFilterSQL(TDateTime AValue);
    virtual QString GetTopClause();
    virtual QString GetWildcardOfZeroOrMoreCharacters();
    virtual QString GetWildcardOfOneCharacter();
    virtual QString GetEscapeCharacter();
    // The value made literal for a LIKE pattern: the wildcards and the escape
    // character each get the escape character before them. cpSQLOfDB is for
    // SQL (the caller adds ESCAPE with GetEscapeCharacter), cpFilterOfDataSet for
    // data-set filters (whose default escape is the same backslash).
    virtual QString StrToLikeCondition(const QString& AValue, TConditionPosition AConditionPosition);
    virtual QString GetFilterOfIsNull();

protected:
    // The cached empty row set of a table.
    TDataSet* GetTableDataSet(const QString& ATableName);

    // Told by an implementation after a transaction level began (its depth,
    // 1 for the outermost), committed or rolled back, and when every level was
    // lost (closing, a lost connection), for RunAfterCommit.
    void TransactionLevelBegun(int ADepth);
    void TransactionLevelCommitted(int ADepth);
    void TransactionLevelRolledBack(int ADepth);
    void TransactionLevelsLost();

private:
    struct TAfterCommitProc {
        int Depth;
        std::function<void()> Proc;
    };

    QHash<QString, std::shared_ptr<TDataSet>> FDataHolders; // by upper-cased table name
    int FTransactionDepth = 0;
    QList<TAfterCommitProc> FAfterCommitProcs;
    TGetKeyFieldsFunc FOnGetKeyFields;
};

// One transaction level for the life of a scope: BeginTrans when made,
// RollbackTrans when it ends without Commit (an error left the block). Every
// transaction is opened through one, so no path leaves a level open:
//
//     TqvTransactionScope trans(*connection);
//     ... writes ...
//     trans.Commit();
//
// A rollback that fails while an error is already on its way goes to
// ReportHandledError; the first error is the one that reaches the caller.
class TqvTransactionScope {
public:
    explicit TqvTransactionScope(TqvConnectionBase& AConnection);
    ~TqvTransactionScope();
    TqvTransactionScope(const TqvTransactionScope&) = delete;
    TqvTransactionScope& operator=(const TqvTransactionScope&) = delete;

    // Commits the level; afterwards the scope does nothing more. When the
    // commit raises, the level stays open and the scope rolls it back.
    void Commit();
    // Rolls the level back now (errors raise); afterwards the scope does nothing more.
    void Rollback();
    bool Active() const { return FActive; }
    TqvConnectionBase& Connection() const { return FConnection; }

private:
    TqvConnectionBase& FConnection;
    bool FActive = false;
};

// Copies values between row sets.
class TDataSetUtils {
public:
    // For each field of ADest (in edit or insert state) the field of ASource with
    // the same name (case ignored), when there is one, gives its value; equal
    // values are not written again, a Null source clears the destination.
    // Read-only destination fields are left alone.
    static void CopyDataSetValues(TDataSet& ASource, TDataSet& ADest);
    static void CopyDataSetValues(const IDataSetSourcePtr& ASource, const IDataSetSourcePtr& ADest);
    // Takes over from AFrom every field of ATo that the user has not changed
    // (its value equals the value loaded), so an open editor sees what another
    // writer stored meanwhile without losing its own edits. A field of ATo that
    // AFrom lacks raises EDatabaseError.
    static void SyncUnChangedFieldValues(TDataSet& AFrom, TDataSet& ATo);
};
