#include "qvAccessSource.h"

#include "Format.h"
#include "StateKeepers.h"
#include "qvDataSetSortInfo.h"
#include "qvMultiLang.h"

namespace {

TAccessSourceOpener& InstalledOpener()
{
    static TAccessSourceOpener opener;
    [[maybe_unused]] static const bool kept = KeepState(opener);
    return opener;
}

[[noreturn]] void RaiseNoTable(const QString& ATableName)
{
    throw EqvAccessError(QStringLiteral("The Access file has no table '%1'").arg(ATableName));
}

} // namespace

// ---- TAccessRowSet ----------------------------------------------------------------------------

TAccessRowSet::TAccessRowSet(const TAccessColumns& AColumns, std::vector<QVariantList> ARows)
    : FColumns(AColumns), FPending(std::move(ARows))
{
    for (const TFieldDef& column : FColumns)
        FieldDefs().Add(column.Name(), column.DataType(), column.Size(), column.Required());
    Open();
    FetchAll();
    First();
}

void TAccessRowSet::Reload(const TAccessColumns& AColumns, std::vector<QVariantList> ARows)
{
    const QList<TSortField> sort = SortFields();
    Close();
    if (!sort.isEmpty())
        Sort({});
    FColumns = AColumns;
    FPending = std::move(ARows);
    FieldDefs().Clear();
    for (const TFieldDef& column : FColumns)
        FieldDefs().Add(column.Name(), column.DataType(), column.Size(), column.Required());
    Open();
    FetchAll();
    bool sortable = !sort.isEmpty();
    for (const TSortField& field : sort)
        sortable = sortable && FindField(field.FieldName);
    if (sortable)
        Sort(sort);
    First();
}

TAccessRowSet::~TAccessRowSet()
{
    Close();
}

bool TAccessRowSet::FetchRow()
{
    if (FPending.empty())
        return TMemDataSet::FetchRow();
    std::vector<QVariantList> rows = std::move(FPending);
    FPending.clear();
    const int fields = FieldCount();
    for (const QVariantList& row : rows) {
        TRowCells cells = AddFetchedRow();
        const int count = std::min(fields, static_cast<int>(row.size()));
        for (int f = 0; f < count; ++f)
            cells[f] = row[f];
    }
    return false;
}

QList<TSortField> TAccessRowSet::ParseOrderBy(const QString& ASort)
{
    QStringList names;
    QList<bool> descending;
    if (!TDataSetSortInfo::ParseSort(ASort, names, descending))
        throw EqvAccessError(QStringLiteral("Cannot sort by '%1'").arg(ASort));
    QList<TSortField> fields;
    for (qsizetype i = 0; i < names.size(); ++i)
        fields << TSortField{names[i], descending[i]};
    return fields;
}

void TAccessRowSet::SortBy(const QString& ASort)
{
    const QList<TSortField> fields = ParseOrderBy(ASort);
    if (fields.isEmpty())
        return;
    for (const TSortField& field : fields)
        if (!FindField(field.FieldName))
            throw EqvAccessError(QStringLiteral("Cannot sort by '%1': there is no such column").arg(field.FieldName));
    const TDataSetControlsGuard controls(this);
    Sort(fields);
}

// ---- IAccessSource ----------------------------------------------------------------------------

QString IAccessSource::ExactTableName(const QString& ATableName)
{
    for (const QString& name : TableNames())
        if (name.compare(ATableName, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

TAccessTable IAccessSource::ReadTableValues(const QString& ATableName)
{
    TAccessTable table;
    table.Name = ExactTableName(ATableName);
    if (table.Name.isEmpty())
        throw EqvAccessError(QStringLiteral("The Access file has no table '%1'").arg(ATableName));
    std::unique_ptr<TAccessRowSet> rows = ReadTable(table.Name);
    table.Columns = rows->Columns();
    const int fields = rows->FieldCount();
    const int count = rows->RecordCount();
    table.Rows.reserve(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
        QVariantList row;
        row.reserve(fields);
        for (int f = 0; f < fields; ++f)
            row << rows->RecordValue(r, f);
        table.Rows.push_back(std::move(row));
    }
    return table;
}

bool IAccessSource::HasTable(const QString& ATableName)
{
    return !ExactTableName(ATableName).isEmpty();
}

bool IAccessSource::HasColumn(const QString& ATableName, const QString& AColumnName)
{
    const QString table = ExactTableName(ATableName);
    if (table.isEmpty())
        return false;
    for (const TFieldDef& column : Columns(table))
        if (column.Name().compare(AColumnName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---- TAccessSources ---------------------------------------------------------------------------

IAccessSourcePtr TAccessSources::Open(const QString& AFileName, const QString& ADatabasePassword)
{
    const TAccessSourceOpener opener = InstalledOpener();
    if (opener)
        return opener(AFileName, ADatabasePassword);
    return OpenWithLibMdb(AFileName, ADatabasePassword);
}

TAccessSourceOpener TAccessSources::SetOpener(TAccessSourceOpener AOpener)
{
    TAccessSourceOpener previous = std::move(InstalledOpener());
    InstalledOpener() = std::move(AOpener);
    return previous;
}

// ---- TMemAccessSource -------------------------------------------------------------------------

TMemAccessSource::TMemAccessSource(const QString& AFileName) : FFileName(AFileName) {}

TMemAccessSource::TTable& TMemAccessSource::TableOf(const QString& ATableName)
{
    for (TTable& table : FTables)
        if (table.Name.compare(ATableName, Qt::CaseInsensitive) == 0)
            return table;
    RaiseNoTable(ATableName);
}

void TMemAccessSource::AddTable(const QString& ATableName, const TAccessColumns& AColumns)
{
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
