#pragma once

// Access databases in memory, for the tests: the data-file classes read them
// through TAccessSources as they read files through the libmdb reader.

#include "qvAccessSource.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// An Access database in memory, filled by code: tables with their columns and
// rows, and the database password that opening it requires (empty: none).
// Tests use it in place of a file.
class TMemAccessSource : public IAccessSource {
public:
    explicit TMemAccessSource(const QString& AFileName = QString());

    // Adds an empty table (replacing one of the same name).
    void AddTable(const QString& ATableName, const TAccessColumns& AColumns);
    // Appends a row: one value per column, in column order (missing trailing
    // values are null). Raises EqvAccessError for an unknown table or too
    // many values.
    void AddRow(const QString& ATableName, const QVariantList& AValues);
    // Appends a row given by column name (other columns null).
    void AddRecord(const QString& ATableName, const QVariantHash& AValues);
    // Removes a table; nothing when there is none.
    void DropTable(const QString& ATableName);

    const QString& DatabasePassword() const { return FDatabasePassword; }
    void SetDatabasePassword(const QString& AValue) { FDatabasePassword = AValue; }
    // Raises EqvDBInvalidPassword unless ADatabasePassword is the database
    // password (compared exactly, case included).
    void CheckDatabasePassword(const QString& ADatabasePassword) const;

    // How often a table's rows or columns were asked for (to see that cached
    // structure costs no second read).
    int ReadTableCount() const { return FReadTableCount; }
    int ColumnsCount() const { return FColumnsCount; }

    QString FileName() const override { return FFileName; }
    QStringList TableNames() override;
    TAccessColumns Columns(const QString& ATableName) override;
    std::unique_ptr<TAccessRowSet> ReadTable(const QString& ATableName) override;

private:
    struct TTable {
        QString Name;
        TAccessColumns Columns;
        std::vector<QVariantList> Rows;
    };
    TTable& TableOf(const QString& ATableName);

    QString FFileName;
    QString FDatabasePassword;
    std::vector<TTable> FTables;
    int FReadTableCount = 0;
    int FColumnsCount = 0;
};

// Access databases in memory that TAccessSources::Open finds by file name
// (the name as given, compared exactly) once Install()ed; each open checks the
// database password. For tests of code that opens files by name.
class TMemAccessFiles {
public:
    // Registers ASource under its file name (replacing one there).
    void Add(const std::shared_ptr<TMemAccessSource>& ASource);
    void Remove(const QString& AFileName);
    // An opener over these sources: an unregistered name raises
    // EqvDBInvalidFileFormat; a wrong password EqvDBInvalidPassword.
    TAccessSourceOpener Opener() const;
    // Each open: the file name and the password it was given, joined by "|".
    const QStringList& Opens() const { return *FOpens; }

private:
    std::shared_ptr<QHash<QString, std::shared_ptr<TMemAccessSource>>> FFiles =
        std::make_shared<QHash<QString, std::shared_ptr<TMemAccessSource>>>();
    std::shared_ptr<QStringList> FOpens = std::make_shared<QStringList>();
};
