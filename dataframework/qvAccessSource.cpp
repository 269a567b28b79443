/*
 * Feeds rows read from an Access database into the in-memory data set and picks the opener that
 * reads the file. A row set parks its rows in FPending, and FetchAll pulls them in through
 * FetchRow, so the field definitions and FPending must both be set before Open. The source helpers
 * build on TableNames, Columns and ReadTable of the concrete source and resolve a name through
 * ExactTableName first. The opener is one process-wide value that SetOpener swaps and Open
 * consults.
 */
#include "qvAccessSource.h"

#include "Format.h"
#include "StateKeepers.h"
#include "qvDataSetSortInfo.h"
#include "qvMultiLang.h"

namespace {

// Handed out by reference so that SetOpener can move the old opener out and the new one in.
TAccessSourceOpener& InstalledOpener()
{
    static TAccessSourceOpener opener;
    [[maybe_unused]] static const bool kept = KeepState(opener);
    return opener;
}

} // namespace

// ---- TAccessRowSet ----------------------------------------------------------------------------

TAccessRowSet::TAccessRowSet(const TAccessColumns& AColumns, std::vector<QVariantList> ARows)
    : FColumns(AColumns), FPending(std::move(ARows))
{
    for (const TFieldDef& column : FColumns)
        FieldDefs().Add(column.Name(), column.DataType(), column.Size(), column.Required());
    Open();
    // Brings all of FPending in now, so the count and the values by row index are complete as soon
    // as the object exists.
    FetchAll();
    First();
}

// The sort is saved before Close and cleared before the structure changes, so an order on old
// columns is not applied while the new rows load.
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
    // All or nothing: with a kept sort on A and B and new columns A and C, the rows stay in the
    // order given instead of being sorted by A alone.
    bool sortable = !sort.isEmpty();
    for (const TSortField& field : sort)
        sortable = sortable && FindField(field.FieldName);
    if (sortable)
        Sort(sort);
    First();
}

// Closes while this class still exists; in the base destructor virtual calls no longer reach its
// overrides.
TAccessRowSet::~TAccessRowSet()
{
    Close();
}

// Adds all waiting rows in one call and then answers false. FPending is emptied before the first
// row is added, so a later call goes to the base class.
bool TAccessRowSet::FetchRow()
{
    if (FPending.empty())
        return TMemDataSet::FetchRow();
    std::vector<QVariantList> rows = std::move(FPending);
    FPending.clear();
    const int fields = FieldCount();
    for (const QVariantList& row : rows) {
        TRowCells cells = AddFetchedRow();
        // A row may differ in length from the field list: with 3 fields, a row of 5 values gives
        // its first 3, and a row of 2 leaves the third cell as AddFetchedRow made it.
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
    // The parser fills both lists in step: descending[i] belongs to names[i].
    for (qsizetype i = 0; i < names.size(); ++i)
        fields << TSortField{names[i], descending[i]};
    return fields;
}

void TAccessRowSet::SortBy(const QString& ASort)
{
    const QList<TSortField> fields = ParseOrderBy(ASort);
    if (fields.isEmpty())
        return;
    // Every name is checked before Sort runs, so a bad one leaves the present order alone.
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
    // Asks for the table by the spelling found in the catalogue, so ReadTable gets an exact name
    // whatever case the caller used.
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
    // Columns raises for a missing table, so the table is looked up first and a missing one
    // answers false.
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
    // Calls a copy, so an opener that installs another one while it runs does not replace the
    // function being executed.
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
