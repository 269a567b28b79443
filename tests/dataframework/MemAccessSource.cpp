/*
 * Keeps tables as columns plus rows in a vector and serves them through the source interface, so a
 * test can fill a database step by step and then read it like a file. Lookups by table name ignore
 * case and raise for an unknown name. Values are coerced to their column's type on the way in, so
 * the rows handed to a row set already fit its columns. The opener shares the list of files and
 * the log of opens with the TMemAccessFiles that made it.
 */
#include "MemAccessSource.h"

#include "Exception.h"
#include "qvMultiLang.h"

#include <algorithm>

namespace {

[[noreturn]] void RaiseNoTable(const QString& ATableName)
{
    throw EqvAccessError(QStringLiteral("The Access file has no table '%1'").arg(ATableName));
}

} // namespace

// ---- TMemAccessSource -------------------------------------------------------------------------

TMemAccessSource::TMemAccessSource(const QString& AFileName) : FFileName(AFileName) {}

// The reference points into FTables, so adding or dropping a table makes it invalid.
TMemAccessSource::TTable& TMemAccessSource::TableOf(const QString& ATableName)
{
    for (TTable& table : FTables)
        if (table.Name.compare(ATableName, Qt::CaseInsensitive) == 0)
            return table;
    RaiseNoTable(ATableName);
}

void TMemAccessSource::AddTable(const QString& ATableName, const TAccessColumns& AColumns)
{
    // Dropping first keeps names unique whatever their case; a replaced table moves to the end of
    // TableNames.
    DropTable(ATableName);
    FTables.push_back(TTable{ATableName, AColumns, {}});
}

void TMemAccessSource::AddRow(const QString& ATableName, const QVariantList& AValues)
{
    TTable& table = TableOf(ATableName);
    if (AValues.size() > table.Columns.size())
        throw EqvAccessError(QStringLiteral("%1 values for the %2 columns of '%3'")
                                 .arg(AValues.size())
                                 .arg(table.Columns.size())
                                 .arg(ATableName));
    QVariantList row = AValues;
    while (row.size() < table.Columns.size())
        row << QVariant();
    // The padded nulls are coerced too; the row is stored after the loop, so a value that fails
    // leaves the table unchanged.
    for (qsizetype i = 0; i < row.size(); ++i)
        row[i] = CoerceFieldValue(table.Columns[i].DataType(), row[i], table.Columns[i].Name());
    table.Rows.push_back(std::move(row));
}

void TMemAccessSource::AddRecord(const QString& ATableName, const QVariantHash& AValues)
{
    TTable& table = TableOf(ATableName);
    QVariantList row;
    qsizetype used = 0;
    for (const TFieldDef& column : table.Columns) {
        QVariant value;
        for (auto it = AValues.cbegin(); it != AValues.cend(); ++it)
            if (it.key().compare(column.Name(), Qt::CaseInsensitive) == 0) {
                value = it.value();
                ++used;
            }
        row << value;
    }
    // Counts matched values: with columns C_ID and C_Name, the values C_ID and C_Nope give used 1
    // of 2, which raises before a row is added.
    if (used != AValues.size())
        throw EqvAccessError(QStringLiteral("A value names a column that '%1' lacks").arg(ATableName));
    AddRow(ATableName, row);
}

void TMemAccessSource::DropTable(const QString& ATableName)
{
    std::erase_if(FTables,
                  [&](const TTable& table) { return table.Name.compare(ATableName, Qt::CaseInsensitive) == 0; });
}

void TMemAccessSource::CheckDatabasePassword(const QString& ADatabasePassword) const
{
    if (ADatabasePassword != FDatabasePassword)
        throw EqvDBInvalidPassword(TqvRSStore::Sole()->InvalidPassword());
}

QStringList TMemAccessSource::TableNames()
{
    QStringList names;
    for (const TTable& table : FTables)
        names << table.Name;
    return names;
}

TAccessColumns TMemAccessSource::Columns(const QString& ATableName)
{
    // Counted before the lookup, so a request for an unknown table counts as well.
    ++FColumnsCount;
    return TableOf(ATableName).Columns;
}

std::unique_ptr<TAccessRowSet> TMemAccessSource::ReadTable(const QString& ATableName)
{
    ++FReadTableCount;
    const TTable& table = TableOf(ATableName);
    return std::make_unique<TAccessRowSet>(table.Columns, table.Rows);
}

// ---- TMemAccessFiles --------------------------------------------------------------------------

void TMemAccessFiles::Add(const std::shared_ptr<TMemAccessSource>& ASource)
{
    FFiles->insert(ASource->FileName(), ASource);
}

void TMemAccessFiles::Remove(const QString& AFileName)
{
    FFiles->remove(AFileName);
}

TAccessSourceOpener TMemAccessFiles::Opener() const
{
    // Captures the shared pointers, not this: files added or removed later are seen, and the
    // opener may outlive its maker. The log line comes before the checks, so refused opens are
    // recorded too.
    return [files = FFiles, opens = FOpens](const QString& AFileName,
                                            const QString& ADatabasePassword) -> IAccessSourcePtr {
        *opens << AFileName + QLatin1Char('|') + ADatabasePassword;
        const auto it = files->constFind(AFileName);
        if (it == files->cend())
            throw EqvDBInvalidFileFormat(TqvRSStore::Sole()->InvalidFileFormat());
        it.value()->CheckDatabasePassword(ADatabasePassword);
        return it.value();
    };
}
