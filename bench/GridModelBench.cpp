// bench-libs: dataframework_ui
//
// The grid's item model over a domain data set against a plain table model
// over a std::vector of the same values, in the same program: data() for the
// display of every cell of 100,000 rows of 8 columns (integers, texts and
// numbers). Run a Release build and compare BM_GridData_Domain with
// BM_GridData_Vector.

#include "BenchMain.h"
#include "MemDataSet.h"
#include "qvCxGrid.h"
#include "qvDomainBase.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>

#include <vector>

namespace {

// The same generated cells are put behind two item models, a grid view's data controller over a
// domain data set and a flat vector, and ReadAll() fetches each cell through the common
// QAbstractItemModel interface. CellValue() is the single source of the values, so the two sides
// differ only in how they store and reach them. Models are filled before the timed loops, which
// therefore measure reading alone.
constexpr int kRows = 100000;
constexpr int kColumns = 8;

// A minimal record class, which gives the domain data set a class to work with and names C_ID as
// its key field.
class TBenchRecord : public TDomainObject {
    QV_DOMAIN_CLASS(TBenchRecord, TDomainObject)
public:
    TBenchRecord() = default;
    static QString ClassGetKeyFieldName(TDomainClass) { return QStringLiteral("C_ID"); }
};

// The position in this array is the column number: the types in MakeRows() and the cases in
// CellValue() must keep the same order.
const char* const FieldNames[kColumns] = {"C_ID",   "C_Name",  "C_Note",  "C_Count",
                                          "C_Rate", "C_Place", "C_Level", "C_Amount"};

// Values depend only on row and column, so both models can be filled separately and still agree.
// Row 1000 gives 1001, "Name 1000", "Note 23", 0, 250.0, "Place 8", 6 and 1500.0.
QVariant CellValue(int ARow, int AColumn)
{
    switch (AColumn) {
    case 0:
        return ARow + 1;
    case 1:
        return QStringLiteral("Name %1").arg(ARow);
    case 2:
        return QStringLiteral("Note %1").arg(ARow % 977);
    case 3:
        return ARow % 100;
    case 4:
        return ARow * 0.25;
    case 5:
        return QStringLiteral("Place %1").arg(ARow % 31);
    case 6:
        return ARow % 7;
    default:
        return ARow * 1.5;
    }
}

// The field definitions must be complete before CreateDataSet(), and each record lists its values
// in that order. Only text fields get a size; 50 is ample for the longest text, such as "Name
// 99999". The caller owns the set, which is returned standing on its first row.
std::unique_ptr<TMemDataSet> MakeRows()
{
    auto rows = std::make_unique<TMemDataSet>();
    const TFieldType types[kColumns] = {TFieldType::ftInteger, TFieldType::ftWideString, TFieldType::ftWideString,
                                        TFieldType::ftInteger, TFieldType::ftFloat,      TFieldType::ftWideString,
                                        TFieldType::ftInteger, TFieldType::ftFloat};
    for (int c = 0; c < kColumns; ++c)
        rows->FieldDefs().Add(QLatin1String(FieldNames[c]), types[c], types[c] == TFieldType::ftWideString ? 50 : 0);
    rows->CreateDataSet();
    for (int r = 0; r < kRows; ++r) {
        QVariantList values;
        for (int c = 0; c < kColumns; ++c)
            values.append(CellValue(r, c));
        rows->AppendRecord(values);
    }
    rows->First();
    return rows;
}

// The plain model: the values row by row in one vector.
class TVectorModel : public QAbstractTableModel {
public:
    TVectorModel()
    {
        FCells.reserve(static_cast<size_t>(kRows) * kColumns);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                FCells.push_back(CellValue(r, c));
    }
    // A valid parent has no children, as Qt expects of a flat table.
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override { return AParent.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override
    {
        return AParent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        if (!AIndex.isValid() || ARole != Qt::DisplayRole)
            return QVariant();
        // Cells lie row after row, so row 2, column 3 is element 2 * 8 + 3 = 19. The returned
        // variant shares its text with the stored one, so no string is built here.
        return FCells[static_cast<size_t>(AIndex.row()) * kColumns + static_cast<size_t>(AIndex.column())];
    }

private:
    std::vector<QVariant> FCells;
};

// Counts the valid values, which makes the result depend on every read; the vector model yields
// 800,000. Going row by row visits the records in order.
int64_t ReadAll(const QAbstractItemModel& AModel)
{
    int64_t valid = 0;
    const int rows = AModel.rowCount();
    const int columns = AModel.columnCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            valid += AModel.data(AModel.index(r, c), Qt::DisplayRole).isValid();
    return valid;
}

void BM_GridData_Domain(benchmark::State& AState)
{
    // Declared before the view, the records outlive it, as the view's controller is given a
    // pointer to them.
    TDomainDataSet records(TDataSetSource::Create(MakeRows()), TBenchRecord::ClassType(), true);
    TqvGridView view(TqvGridViewKind::gvkTable, QStringLiteral("tvList"));
    // Items are created in the order of FieldNames, one per field.
    for (const char* field : FieldNames)
        view.CreateItem(QStringLiteral("tvList") + QLatin1String(field), QLatin1String(field));
    view.DataController()->SetDomainDataSet(&records);
    for (auto _ : AState)
        benchmark::DoNotOptimize(ReadAll(*view.DataController()));
    // Counts cells, not rows: 800,000 per iteration.
    AState.SetItemsProcessed(AState.iterations() * kRows * kColumns);
}

void BM_GridData_Vector(benchmark::State& AState)
{
    TVectorModel model;
    for (auto _ : AState)
        benchmark::DoNotOptimize(ReadAll(model));
    AState.SetItemsProcessed(AState.iterations() * kRows * kColumns);
}

} // namespace

BENCHMARK(BM_GridData_Domain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridData_Vector)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::None);
}
