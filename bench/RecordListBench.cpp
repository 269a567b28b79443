// bench-libs: views_ui views dataframework_ui records datafiles dataframework resources foundation platform Firebird::fbclient Qt6::Widgets
//
// The contacts' record-list page (TContactViewForm) over a data file of 100,000 contacts in one
// group (made once, see ContactFileBench.h), each beside a bare reference in
// the same program:
// - BM_Scroll_Page scrolls the page's offscreen table view page by page
//   through every row, each page painted, over the page's grid model and data
//   set; BM_Scroll_Vector does the same with a table view of the same size and
//   columns over a plain table model on the same values in a std::vector.
// - BM_FirstPaint_Page runs the page's ShowInfos of the group on the open file
//   until its table view has painted its first screen; BM_FirstPaint_Bare
//   selects and fetches the same rows and columns (the page's own statement)
//   through the Firebird interface alone, keeping every row as it came.
// - For a breakdown: BM_FirstPaint_DataSet opens the group's data set alone,
//   and BM_FirstPaint_Grid opens it and binds it to a bare grid of the same
//   columns until its table view has painted.
// The page shows the columns of ContactFileBench.h (a stored view of the group).
// Run a Release build with repetitions and compare the medians (or minimums)
// of each pair. The program runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "BenchMain.h"
#include "ContactFileBench.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewDataSet.h"
#include "StandInInfoViewFrm.h"
#include "ViewsUIRegistration.h"
#include "qvCxGrid.h"
#include "qvCxGridExtender.h"
#include "qvDialogAnswers.h"
#include "qvFIBConnection.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace contactbench;

constexpr int kContacts = 100000;
// The page's size on screen.
constexpr int kWidth = 1280;
constexpr int kHeight = 900;

// Made and freed by main, around the runs.
TContactFile* GFile = nullptr;

TContactFile& File()
{
    return *GFile;
}

// Counts the paints of a widget.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* AWidget) { AWidget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

// Pending layouts and paints done.
void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Waits until the widget has painted again.
void AwaitPaint(benchmark::State& AState, QWidget* AWidget, TPaintCounter& APaints)
{
    const int before = APaints.Count;
    AWidget->update();
    const QDeadlineTimer deadline(10000);
    while (APaints.Count == before && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (APaints.Count == before)
        AState.SkipWithError("the table view did not paint");
}

void CheckRows(benchmark::State& AState, const QAbstractItemView& AView)
{
    if (AView.model()->rowCount() != kContacts)
        AState.SkipWithError("the list does not show every contact");
}

// ---- The page ---------------------------------------------------------------------------------

// The contacts' page as the main window makes it, shown at a fixed size.
class TPage {
public:
    TPage()
    {
        TInfoViewFormClass pageClass = TInfoViewBaseForm::GetInfoViewForm(TContact::InfoClass());
        if (!pageClass)
            throw std::runtime_error("no record-list page for contacts");
        FPage.reset(pageClass->Create(nullptr));
        FPage->SetInfoTypeID(TContact::InfoClass()->InfoTypeID());
        FPage->resize(kWidth, kHeight);
        FPage->show();
        Settle();
    }
    ~TPage()
    {
        FPaints.reset();
        FPage.reset();
        Settle();
    }
    TPage(const TPage&) = delete;
    TPage& operator=(const TPage&) = delete;

    TInfoViewBaseForm& Form() { return *FPage; }
    QTableView& Table()
    {
        auto* table = qobject_cast<QTableView*>(FPage->grdList()->ViewWidget(FPage->grdListMainView()));
        if (!table)
            throw std::runtime_error("the page shows no table view");
        return *table;
    }
    TPaintCounter& Paints()
    {
        if (!FPaints)
            FPaints = std::make_unique<TPaintCounter>(Table().viewport());
        return *FPaints;
    }
    void ShowGroup() { FPage->ShowInfos(File().GroupID()); }
    // The list's columns shown in their order, the others hidden.
    void ShowListColumns()
    {
        TqvGridView* view = FPage->grdListMainView();
        TqvGridViewUpdate update(view);
        for (int i = 0; i < view->ItemCount(); ++i)
            view->Items(i)->SetVisible(false);
        for (int i = 0; i < ListColumnCount; ++i) {
            TqvGridItem* item = view->GetItemByFieldName(QLatin1String(ListColumns[i].FieldName));
            if (!item)
                throw std::runtime_error("the page has no column for a list field");
            item->SetVisible(true);
            item->SetWidth(100);
            item->SetIndex(i);
        }
    }

private:
    std::unique_ptr<TInfoViewBaseForm> FPage;
    std::unique_ptr<TPaintCounter> FPaints;
};

// Stores the list's columns as the group's view: every later page shows them.
void StoreListView()
{
    TPage page;
    page.ShowGroup();
    page.ShowListColumns();
    page.Form().StoreViewSetting();
}

// ---- The bare grid and the plain model ---------------------------------------------------------

// The list's data set of the group, of the class registered for contacts.
TInfoViewDataSetPtr OpenGroup()
{
    return TInfoViewDataSet::GetInfoViewDataSetClass(TContact::InfoClass())
        ->Create(nullptr, TContact::InfoClass(), File().GroupID(), false, false, QString(), false, {});
}

// A grid with a table view of the list's columns, in grid mode.
class TListGrid {
public:
    TListGrid() : FGrid(std::make_unique<TqvGrid>())
    {
        FView = FGrid->CreateView(TqvGridViewKind::gvkTable, QStringLiteral("grdListMainView"));
        FView->BeginUpdate();
        for (const TListColumn& column : ListColumns) {
            TqvGridItem* item = FView->CreateItem(QStringLiteral("grdListMainView") + QLatin1String(column.FieldName),
                                                  QLatin1String(column.FieldName));
            item->SetCaption(QLatin1String(column.Caption));
            item->SetWidth(100);
        }
        FView->EndUpdate();
        FView->DataController()->SetGridMode(true);
        FTable = qobject_cast<QTableView*>(FGrid->ViewWidget(FView));
        FGrid->resize(kWidth, kHeight);
        FGrid->show();
        FPaints = std::make_unique<TPaintCounter>(FTable->viewport());
    }
    TqvGrid& Grid() { return *FGrid; }
    QTableView& Table() { return *FTable; }
    TPaintCounter& Paints() { return *FPaints; }

private:
    std::unique_ptr<TqvGrid> FGrid;
    TqvGridView* FView = nullptr;
    QTableView* FTable = nullptr;
    std::unique_ptr<TPaintCounter> FPaints;
};

// The plain model: the same values of the list's columns row by row in one vector.
class TVectorModel : public QAbstractTableModel {
public:
    explicit TVectorModel(TDataSet& ARows)
    {
        std::vector<int> fields;
        for (const TListColumn& column : ListColumns)
            fields.push_back(ARows.FieldByName(QLatin1String(column.FieldName)).Index());
        FRows = ARows.FetchRecords(std::numeric_limits<int>::max());
        FCells.reserve(static_cast<size_t>(FRows) * fields.size());
        for (int r = 0; r < FRows; ++r)
            for (int field : fields)
                FCells.push_back(ARows.RecordValue(r, field));
    }
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override { return AParent.isValid() ? 0 : FRows; }
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override
    {
        return AParent.isValid() ? 0 : ListColumnCount;
    }
    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        if (!AIndex.isValid() || ARole != Qt::DisplayRole)
            return QVariant();
        return FCells[static_cast<size_t>(AIndex.row()) * ListColumnCount + static_cast<size_t>(AIndex.column())];
    }
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override
    {
        if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && ASection >= 0 && ASection < ListColumnCount)
            return QLatin1String(ListColumns[ASection].Caption);
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    }

private:
    int FRows = 0;
    std::vector<QVariant> FCells;
};

// A table view set up as the grid sets up its own, of the given size.
class TPlainTable {
public:
    TPlainTable(QAbstractItemModel* AModel, QSize ASize) : FTable(std::make_unique<QTableView>())
    {
        FTable->setModel(AModel);
        FTable->verticalHeader()->hide();
        FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
        FTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
        FTable->horizontalHeader()->setSectionsMovable(true);
        for (int c = 0; c < ListColumnCount; ++c)
            FTable->horizontalHeader()->resizeSection(c, 100);
        FTable->resize(ASize);
        FTable->show();
        FPaints = std::make_unique<TPaintCounter>(FTable->viewport());
    }
    QTableView& Table() { return *FTable; }
    TPaintCounter& Paints() { return *FPaints; }

private:
    std::unique_ptr<QTableView> FTable;
    std::unique_ptr<TPaintCounter> FPaints;
};

// ---- Scrolling ----------------------------------------------------------------------------------

// From the top to the last row a page at a time, each page painted; answers
// the pages painted.
int ScrollThrough(QTableView& ATable, TPaintCounter& APaints)
{
    QScrollBar* bar = ATable.verticalScrollBar();
    bar->setValue(0);
    Settle();
    const int before = APaints.Count;
    ATable.viewport()->repaint();
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->pageStep());
        ATable.viewport()->repaint();
    }
    return APaints.Count - before;
}

// The size of the page's table view.
QSize PageTableSize()
{
    TPage page;
    page.ShowGroup();
    return page.Table().size();
}

void BM_Scroll_Page(benchmark::State& AState)
{
    TPage page;
    page.ShowGroup();
    Settle();
    // a first pass fetches what grid mode has not fetched yet
    ScrollThrough(page.Table(), page.Paints());
    CheckRows(AState, page.Table());
    int pages = 0;
    for (auto _ : AState)
        pages = ScrollThrough(page.Table(), page.Paints());
    AState.counters["pages"] = pages;
    AState.counters["columns_shown"] = page.Table().horizontalHeader()->count() -
                                       page.Table().horizontalHeader()->hiddenSectionCount();
}

void BM_Scroll_Vector(benchmark::State& AState)
{
    const QSize size = PageTableSize();
    TInfoViewDataSetPtr dataSet = OpenGroup();
    TVectorModel model(*dataSet->DataSet());
    dataSet.reset();
    TPlainTable table(&model, size);
    Settle();
    CheckRows(AState, table.Table());
    int pages = 0;
    for (auto _ : AState)
        pages = ScrollThrough(table.Table(), table.Paints());
    AState.counters["pages"] = pages;
    AState.counters["columns_shown"] = ListColumnCount;
}

// ---- First paint --------------------------------------------------------------------------------

void BM_FirstPaint_Page(benchmark::State& AState)
{
    for (auto _ : AState) {
        AState.PauseTiming();
        auto page = std::make_unique<TPage>();
        TPaintCounter& paints = page->Paints();
        AState.ResumeTiming();
        page->ShowGroup();
        AwaitPaint(AState, page->Table().viewport(), paints);
        AState.PauseTiming();
        CheckRows(AState, page->Table());
        page.reset();
        AState.ResumeTiming();
    }
}

void BM_FirstPaint_DataSet(benchmark::State& AState)
{
    for (auto _ : AState) {
        TInfoViewDataSetPtr dataSet = OpenGroup();
        benchmark::DoNotOptimize(dataSet->DataSet()->RecordCount());
        AState.PauseTiming();
        dataSet.reset();
        AState.ResumeTiming();
    }
}

void BM_FirstPaint_Grid(benchmark::State& AState)
{
    TListGrid grid;
    Settle();
    for (auto _ : AState) {
        TInfoViewDataSetPtr dataSet = OpenGroup();
        grid.Grid().SetDomainDataSet(dataSet.get());
        AwaitPaint(AState, grid.Table().viewport(), grid.Paints());
        AState.PauseTiming();
        CheckRows(AState, grid.Table());
        grid.Grid().SetDomainDataSet(nullptr);
        dataSet.reset();
        Settle();
        AState.ResumeTiming();
    }
}

// The page's statement of the group, as its data set ran it.
QString PageStatement()
{
    TPage page;
    page.ShowGroup();
    auto* rows = dynamic_cast<TqvFIBDataSet*>(page.Form().InfoViewDataSet()->DataSet());
    return rows ? rows->SelectSQL() : QString();
}

// Where a column lies in a fetched row.
struct TColumnSlot {
    unsigned At;
    unsigned NullAt;
    unsigned Size;
    bool Varying;
};

void BM_FirstPaint_Bare(benchmark::State& AState)
{
    const QString sql = PageStatement();
    if (sql.isEmpty()) {
        AState.SkipWithError("the page's statement is unknown");
        return;
    }
    TFbAttachment attachment = AttachBare(File().FilePath());
    size_t rows = 0;
    unsigned columns = 0;
    for (auto _ : AState) {
        TFbTransaction transaction = attachment.StartTransaction();
        TFbStatement statement = attachment.Prepare(transaction.Get(), sql);
        columns = statement.OutputMetadata().Count();
        const TFbMetadata& meta = statement.OutputMetadata();
        std::vector<TColumnSlot> places;
        for (unsigned i = 0; i < columns; ++i)
            places.push_back(
                TColumnSlot{meta.Offset(i), meta.NullOffset(i), meta.Length(i), meta.Type(i) == SQL_VARYING});
        // every row kept as it came, without the unused room of its texts
        std::vector<unsigned char> kept;
        std::vector<unsigned char> buffer(meta.MessageLength());
        TFbResultSet cursor = statement.OpenCursor(transaction.Get(), nullptr);
        rows = 0;
        while (cursor.FetchNext(buffer.data())) {
            for (const TColumnSlot& slot : places) {
                const unsigned char* data = buffer.data() + slot.At;
                if (*reinterpret_cast<const short*>(buffer.data() + slot.NullAt) != 0) {
                    kept.push_back(0);
                    continue;
                }
                const unsigned length =
                    slot.Varying ? 2u + *reinterpret_cast<const unsigned short*>(data) : slot.Size;
                kept.insert(kept.end(), data, data + length);
            }
            ++rows;
        }
        cursor.Close();
        statement.Free();
        transaction.Commit();
        benchmark::DoNotOptimize(kept.data());
    }
    AState.counters["columns"] = columns;
    if (rows != static_cast<size_t>(kContacts))
        AState.SkipWithError("the statement did not fetch every contact");
    attachment.Detach();
}

BENCHMARK(BM_Scroll_Page)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scroll_Vector)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPaint_Page)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPaint_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPaint_DataSet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPaint_Grid)->Unit(benchmark::kMillisecond)->UseRealTime();

// Answers every message box with OK and reports it.
class TReportingAnswerer : public TqvFunctionDialogAnswerer {
public:
    TReportingAnswerer()
    {
        OnMessageBox = [](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            std::fprintf(stderr, "message: %s\n", qPrintable(ARequest.Text));
            AResult = mrOk;
            return true;
        };
    }
};

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        TReportingAnswerer answerer;
        TqvScopedDialogAnswerer answers(&answerer);
        TContactFile file(kContacts);
        GFile = &file;
        RegisterViewUIUnits();
        StoreListView();
        RunBenchmarks();
        UnregisterStandInInfoViewForms();
        GFile = nullptr;
    });
}
