#pragma once

// The connection to the old Access data files: a read-only connection over an
// IAccessSource (qvAccessSource). Tables are read whole into offline row sets;
// the SELECT forms the data files use (qvAccessSQL: one table or an inner join
// of several, WHERE with AND / OR / NOT, comparisons, IS [NOT] NULL, IN,
// LIKE, ORDER BY, Count(*) and Max / Min) run in memory, and so does ReSort.
// Nothing is ever written to the file: statements, online posts and deletes
// raise EqvAccessReadOnly, and a failed write loses nothing in memory (the
// row set stays in its edit state with the edits).

#include "qvAccessSQL.h"
#include "qvAccessSource.h"
#include "qvConnection.h"

#include <QString>

#include <memory>

class TqvADOConnection : public TqvConnectionBase {
public:
    TqvADOConnection();
    ~TqvADOConnection() override;

    // The database being read (nullptr while closed).
    const IAccessSourcePtr& Source() const { return FSource; }
    // Reads through ASource from now on (a data file puts a source before it
    // that shapes rows as they are read); the table cache is emptied.
    void SetSource(IAccessSourcePtr ASource);

    // Prepares each new data set of the connection; descendants extend it.
    virtual void InitDataSet(TDataSet* ADataSet);
    // Called with each data set after it was opened; empty.
    virtual void AfterOpenDataSet(TDataSet* ADataSet);

    // The SQL text a holder of this connection was made from (empty for
    // table holders and foreign sets).
    static QString CommandTextOf(const IDataSetSourcePtr& ADataSetSource);

    std::unique_ptr<TDataSet> CreateTableDataSet(const QString& ATableName, bool AOnline) override;
    std::unique_ptr<TDataSet> CreateOfflineDataSet(const TDataSet& ATemplate) override;
    void DoClose() override;
    bool GetActive() const override;
    // Transactions only count their levels: nothing is written that could be
    // committed or undone.
    int BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    bool InTransaction() const override;
    // A read-only row set of the SELECT.
    IDataSetSourcePtr ExecuteReader(const QString& ASQL) override;
    // A row set of the SELECT whose edits stay in memory.
    IDataSetSourcePtr ExecuteOffline(const QString& ASQL) override;
    // A row set of the SELECT whose posts and deletes raise EqvAccessReadOnly.
    IDataSetSourcePtr ExecuteOnline(const QString& ASQL) override;
    // Raises EqvAccessReadOnly.
    int64_t ExecuteNonQuery(const QString& ASQL) override;
    // Does nothing: an Access file has no procedures.
    void ExecuteStoredProc(const QString& AStoredProcName, const QVariantList& AParams) override;
    // Always false: no post reaches the file.
    using TqvConnectionBase::IsOnlineDataSet;
    bool IsOnlineDataSet(TDataSet* ADataSet) override;
    // Reads the holder's set anew from ASQL (a set of this connection).
    void ReQuery(const IDataSetSourcePtr& ADataSetSource, const QString& ASQL) override;
    // With bReQuery the set is read again with the sort applied to its SQL;
    // otherwise its rows are sorted in memory.
    void ReSort(const IDataSetSourcePtr& ADataSetSource, const QString& ASort, bool bReQuery) override;
    bool TableFieldExists(const QString& ATableName, const QString& AFieldName) override;
    QString BoolToSQL(bool AValue) override;

protected:
    // Raises EqvAccessError while no source is open.
    IAccessSource& OpenSource() const;
    // Answers a holder over the SELECT's rows, made as ADataSetType asks.
    IDataSetSourcePtr Execute(const QString& ASQL, TqvDataSetType ADataSetType);

    IAccessSourcePtr FSource;

private:
    // The tables the statements read, each read once while the source is open.
    std::unique_ptr<TAccessTableCache> FTables;
    int FTransDepth = 0;
};

// The Jet flavour: opens a file through TAccessSources with the database
// password, and writes Jet's literals.
class TqvAccessConnection : public TqvADOConnection {
public:
    // The connection text of the file (kept for messages and settings; the
    // password inside it is quoted, each inner quote doubled).
    static QString GetConnString(const QString& AFilePathName, const QString& APassword, bool AExclusive);

    // Opens ADataSource with APassword as the database password (the user
    // name is not used). A wrong password raises EqvDBInvalidPassword; any
    // other failure EqvDBInvalidFileFormat (a missing file EqvDBFileNotExists).
    void DoOpen(const QString& ADataSource, const QString& AUserName, const QString& APassword,
                bool AExclusive) override;
    // "#yyyy-mm-dd hh:nn:ss#".
    QString DateTimeToSQL(TDateTime AValue) override;
    // "= NULL".
    QString GetFilterOfIsNull() override;
};
