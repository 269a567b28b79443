#pragma once

// Reading the old Access (Jet) databases. Nothing on this system writes one;
// a source only reads: the names of the user tables, each table's columns
// with their types, and a whole table as an offline row set whose edits stay
// in memory. Sorting, lookups and joins are done in memory over those row
// sets (qvAccessSQL runs the SELECT forms the data files need).
//
// Values of a row set, by Jet column type:
//   TEXT               ftWideString (Size: the column's length in characters)
//   MEMO               ftWideMemo
//   OLE / long binary  ftBlob (QByteArray); BINARY too
//   DATETIME           ftDateTime (TDateTime, days since 1899-12-30)
//   YESNO              ftBoolean: true for the stored yes (-1), false for no
//                      (0); the SQL forms compare a yes/no column with -1 / 0 /
//                      True / False, as the statements written for these
//                      files do
//   BYTE, INTEGER      ftSmallint
//   LONG INTEGER       ftInteger
//   SINGLE, DOUBLE     ftFloat
//   CURRENCY           ftCurrency (a double)
//   NUMERIC            ftFloat
//   REPLICATION ID     ftWideString ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}")
// A null cell is a null QVariant, whatever the type.
//
// A source is opened through TAccessSources::Open with the file's database
// password; the installed opener (the libmdb reader by default, an in-memory
// one in the tests: tests/dataframework/MemAccessSource.h) refuses a wrong
// password with EqvDBInvalidPassword and a file that is no Jet database with
// EqvDBInvalidFileFormat.

#include "MemDataSet.h"
#include "qvConnection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// An error of reading an Access database: a missing table, a page that cannot
// be read, a statement the in-memory SQL does not understand.
class EqvAccessError : public EqvDBException {
public:
    using EqvDBException::EqvDBException;
};

// Writes are refused: the Access reader is read-only.
class EqvAccessReadOnly : public EqvAccessError {
public:
    using EqvAccessError::EqvAccessError;
};

// The columns of a table, in table order.
using TAccessColumns = QList<TFieldDef>;

// A whole table, or the result of a SELECT, held in memory: an open data set
// whose posts and deletes change only the rows in memory.
class TAccessRowSet : public TMemDataSet {
public:
    // An open set with AColumns and ARows (each row one value per column, in
    // column order; values are converted to the columns' types).
    TAccessRowSet(const TAccessColumns& AColumns, std::vector<QVariantList> ARows);
    ~TAccessRowSet() override;

    // The columns the set was made with.
    const TAccessColumns& Columns() const { return FColumns; }
    // Replaces structure and rows with new ones (a pending edit is dropped) and
    // opens the set on its first row; a sort order kept by the set applies
    // when the new rows have its columns.
    void Reload(const TAccessColumns& AColumns, std::vector<QVariantList> ARows);
    // Sorts the rows in memory by an ORDER BY text ("ORDER BY C_Name DESC",
    // "C_Order, C_ID"; the words ORDER BY are optional). An empty text keeps
    // the rows as they are. A text that names a column the set lacks raises
    // EqvAccessError and changes nothing.
    void SortBy(const QString& ASort);
    // The ORDER BY text as sort fields; raises EqvAccessError for a text that
    // is no list of column names with ASC / DESC.
    static QList<TSortField> ParseOrderBy(const QString& ASort);

protected:
    bool FetchRow() override;

private:
    TAccessColumns FColumns;
    std::vector<QVariantList> FPending;
};

// A whole table copied out of its row set: its name as the file spells it,
// its columns and one list of values per row.
struct TAccessTable {
    QString Name;
    TAccessColumns Columns;
    std::vector<QVariantList> Rows;
};

// A read-only Access database.
class IAccessSource {
public:
    virtual ~IAccessSource() = default;

    // The file it reads; empty for a source built in memory.
    virtual QString FileName() const = 0;
    // The user tables (no system tables), in the file's catalogue order.
    virtual QStringList TableNames() = 0;
    // The columns of a table (the name compared without regard to case);
    // raises EqvAccessError for a table the file lacks.
    virtual TAccessColumns Columns(const QString& ATableName) = 0;
    // Every row of a table, as an offline row set on its first row; raises
    // EqvAccessError for a table the file lacks.
    virtual std::unique_ptr<TAccessRowSet> ReadTable(const QString& ATableName) = 0;

    // Whether the file has the table / the table has the column (names
    // compared without regard to case).
    bool HasTable(const QString& ATableName);
    bool HasColumn(const QString& ATableName, const QString& AColumnName);
    // The table's name as the file spells it; empty when it has no such table.
    QString ExactTableName(const QString& ATableName);
    // A table (name compared without regard to case) with every row's values;
    // raises EqvAccessError for a table the file lacks.
    TAccessTable ReadTableValues(const QString& ATableName);
};

using IAccessSourcePtr = std::shared_ptr<IAccessSource>;

// Opens an Access database with its database password (the Jet password, as
// the data-file classes derive it from the user's password). Raises
// EqvDBFileNotExists for a missing file, EqvDBInvalidFileFormat for a file that
// is no Jet database and EqvDBInvalidPassword for a wrong password.
using TAccessSourceOpener = std::function<IAccessSourcePtr(const QString& AFileName, const QString& ADatabasePassword)>;

class TAccessSources {
public:
    // Through the installed opener; the libmdb reader when none is installed.
    static IAccessSourcePtr Open(const QString& AFileName, const QString& ADatabasePassword);
    // Installs an opener (an empty one puts the libmdb reader back); answers
    // the one before.
    static TAccessSourceOpener SetOpener(TAccessSourceOpener AOpener);
    // The libmdb reader (qvMdbAccessSource).
    static IAccessSourcePtr OpenWithLibMdb(const QString& AFileName, const QString& ADatabasePassword);
};

// Installs an opener for the life of the scope.
class TAccessSourceOpenerScope {
public:
    explicit TAccessSourceOpenerScope(TAccessSourceOpener AOpener)
        : FPrevious(TAccessSources::SetOpener(std::move(AOpener)))
    {
    }
    ~TAccessSourceOpenerScope() { TAccessSources::SetOpener(std::move(FPrevious)); }
    TAccessSourceOpenerScope(const TAccessSourceOpenerScope&) = delete;
    TAccessSourceOpenerScope& operator=(const TAccessSourceOpenerScope&) = delete;

private:
    TAccessSourceOpener FPrevious;
};
