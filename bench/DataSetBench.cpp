// bench-libs: platform
//
// The data-set layer against a plain std::vector of structs doing the same work,
// over 100,000 rows of 10 fields: sorting by one and by two text fields (the
// same collator), Locate by key and by text, a filter of three conditions and a
// full scan with Next. Run a Release build and compare each *_DataSet line with
// its *_Vector line. BM_Memory_DataSet reports the bytes per row that the set
// takes beside the raw bytes of the same values.

#include "BenchMain.h"
#include "DataSet.h"
#include "MemDataSet.h"

#include <benchmark/benchmark.h>

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <malloc.h>
#include <random>
#include <vector>

namespace {

// Row count for both sides of each pair and the divisor of every per-row figure. LocateRows draws
// its indices below it, so each key it leads to exists.
constexpr int kRows = 100000;

// Both users of this struct go by position: Rows() fills it as an aggregate and MakeDataSet passes
// its members in the order of the field definitions. A new member needs a change there and in
// RawBytesPerRow.
struct TRow {
    int Id;
    QString Name;
    QString City;
    double Amount;
    int Count;
    double Time;
    bool Done;
    qlonglong Big;
    QString Note;
    QString Code;
};

// Built on the first call and then shared by reference. The rows stay in the order of their ids,
// with the row at index i holding Id i + 1, so a benchmark that reorders them must sort a copy.
const std::vector<TRow>& Rows()
{
    static const std::vector<TRow> rows = [] {
        static const char* const syllables[] = {"ka", "Lo", "mi", "Ber", "an", "To", "su", "Re", "el", "Za",
                                                "no", "Pi", "ul", "Ge",  "ra", "Ho", "vi", "de", "Mu", "sa"};
        // "Berlin" and "berlin" differ only in case, so a case-insensitive sort treats them as
        // equal and the second key decides. With 14 entries for 100,000 rows, about 7,100 rows
        // share each spelling, which makes that second comparison frequent.
        static const char* const cities[] = {"Berlin", "berlin", "Paris", "Oslo", "Lima", "Rome", "Kyiv",
                                             "Quito",  "Perth",  "Cairo", "Doha", "Riga", "Bern", "Baku"};
        // A fixed seed gives the same rows on each run. The values are drawn one after another
        // from this one generator, so adding, dropping or moving a draw changes every value after
        // it.
        std::mt19937 random(20240305);
        std::vector<TRow> result;
        result.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            QString name;
            // Two to four syllables of two or three letters give names of 4 to 12 characters, well
            // within the 60 of C_Name. Two-syllable names have only 400 combinations for about a
            // third of the rows, so many names occur more than once.
            int parts = 2 + static_cast<int>(random() % 3);
            for (int p = 0; p < parts; ++p)
                name += QString::fromLatin1(syllables[random() % std::size(syllables)]);
            // Braces evaluate their values from left to right, which keeps the draws in a fixed
            // order. Amount runs from 0.00 to 999.99, Count from 0 to 99 and Time from 45000.0 to
            // 54999.9. Big is widened before it is multiplied, so the product cannot overflow 32
            // bits.
            TRow row{i + 1,
                     name,
                     QString::fromLatin1(cities[random() % std::size(cities)]),
                     static_cast<double>(random() % 100000) / 100.0,
                     static_cast<int>(random() % 100),
                     45000.0 + static_cast<double>(random() % 100000) / 10.0,
                     random() % 2 == 0,
                     static_cast<qlonglong>(random()) * 1000,
                     QStringLiteral("note %1").arg(i),
                     QStringLiteral("C%1").arg(random() % 1000)};
            result.push_back(std::move(row));
        }
        return result;
    }();
    return rows;
}

// The order of calls matters: the fields are defined first, CreateDataSet builds the set from
// them, and only then can rows be appended. The caller owns the result, which stands on its first
// row.
std::unique_ptr<TMemDataSet> MakeDataSet()
{
    auto set = std::make_unique<TMemDataSet>();
    TFieldDefs& defs = set->FieldDefs();
    defs.Add(QStringLiteral("C_ID"), TFieldType::ftInteger, 0, true);
    defs.Add(QStringLiteral("C_Name"), TFieldType::ftString, 60);
    defs.Add(QStringLiteral("C_City"), TFieldType::ftString, 30);
    defs.Add(QStringLiteral("C_Amount"), TFieldType::ftFloat);
    defs.Add(QStringLiteral("C_Count"), TFieldType::ftInteger);
    defs.Add(QStringLiteral("C_Time"), TFieldType::ftDateTime);
    defs.Add(QStringLiteral("C_Done"), TFieldType::ftBoolean);
    defs.Add(QStringLiteral("C_Big"), TFieldType::ftLargeint);
    defs.Add(QStringLiteral("C_Note"), TFieldType::ftWideString, 40);
    defs.Add(QStringLiteral("C_Code"), TFieldType::ftString, 10);
    set->CreateDataSet();
    // The values carry no field names, so their order must match the definitions above.
    for (const TRow& r : Rows())
        set->AppendRecord({r.Id, r.Name, r.City, r.Amount, r.Count, r.Time, r.Done, r.Big, r.Note, r.Code});
    set->First();
    return set;
}

// Heap bytes in use: small blocks and the large ones the allocator maps.
size_t HeapInUse()
{
    // mallinfo2 is the glibc call with size_t counters; the older mallinfo has int ones, which
    // wrap on large heaps. The mapped blocks are counted apart from the ordinary ones, so leaving
    // out hblkhd would miss big arrays.
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The bytes the values of one row take as they are: numbers at their size,
// texts at two bytes a character.
double RawBytesPerRow()
{
    // Padding, string headers and terminators are left out. With the usual sizes the six numbers
    // take 4 + 8 + 4 + 8 + 1 + 8 = 33 bytes; a row with "kaLo", "Paris", "note 0" and "C7" adds 17
    // characters, or 34 bytes, and counts as 67.
    size_t bytes = 0;
    for (const TRow& r : Rows()) {
        bytes += sizeof r.Id + sizeof r.Amount + sizeof r.Count + sizeof r.Time + sizeof r.Done + sizeof r.Big;
        for (const QString* text : {&r.Name, &r.City, &r.Note, &r.Code})
            bytes += static_cast<size_t>(text->size()) * sizeof(QChar);
    }
    return static_cast<double>(bytes) / kRows;
}

// What building the shared set added to the heap, per row. The set is the
// first and only one of the process, so no kept row blocks blur the figure.
// Its texts are shared with the source rows, as texts handed to a set are.
double GSetBytesPerRow = 0;

// Every *_DataSet benchmark works on this one set, so its order, cursor and filter carry over from
// one benchmark to the next. Each must therefore set the order it needs and undo a filter it
// applies.
TMemDataSet& SharedDataSet()
{
    static std::unique_ptr<TMemDataSet> set = [] {
        // Builds the source rows before the first heap reading; otherwise their memory would be
        // charged to the set.
        Rows();
        const size_t before = HeapInUse();
        std::unique_ptr<TMemDataSet> result = MakeDataSet();
        GSetBytesPerRow = static_cast<double>(HeapInUse() - before) / kRows;
        return result;
    }();
    return *set;
}

// --- Memory ----------------------------------------------------------------------------------

void BM_Memory_DataSet(benchmark::State& AState)
{
    // This call must come before GSetBytesPerRow is read, because building the set is what fills
    // it in. The timed loop is only there because a benchmark needs one; the result is in the
    // counters.
    TMemDataSet& set = SharedDataSet();
    for (auto _ : AState)
        benchmark::DoNotOptimize(set.RecordCount());
    const double raw = RawBytesPerRow();
    AState.counters["set_bytes_per_row"] = GSetBytesPerRow;
    AState.counters["raw_bytes_per_row"] = raw;
    // A set of 150 bytes a row over 75 raw bytes would show as 2.
    AState.counters["set_to_raw"] = GSetBytesPerRow / raw;
}

// Puts the set back into the order of its ids, outside the timing.
void ResetOrder(benchmark::State& AState, TDataSet& ASet)
{
    // Without this step, every iteration after the first would sort rows that are already in the
    // wanted order. The vector side gets the same start from a fresh copy.
    AState.PauseTiming();
    ASet.Sort({{QStringLiteral("C_ID")}});
    AState.ResumeTiming();
}

// QLocale() is the default locale, which main sets before the benchmarks run. Case is ignored, so
// "Berlin" and "berlin" compare as equal.
std::unique_ptr<QCollator> MakeCollator()
{
    auto collator = std::make_unique<QCollator>(QLocale());
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// --- Sorting ---------------------------------------------------------------------------------

void BM_SortOneText_DataSet(benchmark::State& AState)
{
    TMemDataSet& set = SharedDataSet();
    for (auto _ : AState) {
        ResetOrder(AState, set);
        set.Sort({{QStringLiteral("C_Name")}});
    }
}

void BM_SortOneText_Vector(benchmark::State& AState)
{
    for (auto _ : AState) {
        AState.PauseTiming();
        // Rows() is shared and constant, so each iteration sorts its own copy, made while the
        // clock is stopped. The collator is made after the clock resumes and counts as part of the
        // sort.
        std::vector<TRow> rows = Rows();
        AState.ResumeTiming();
        auto collator = MakeCollator();
        // A stable sort leaves rows with the same name in the order of their ids.
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const TRow& A, const TRow& B) { return collator->compare(A.Name, B.Name) < 0; });
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_SortTwoTexts_DataSet(benchmark::State& AState)
{
    TMemDataSet& set = SharedDataSet();
    for (auto _ : AState) {
        ResetOrder(AState, set);
        // The first key leads and the second only orders rows of the same city, as the comparison
        // in the vector version does.
        set.Sort({{QStringLiteral("C_City")}, {QStringLiteral("C_Name")}});
    }
}

void BM_SortTwoTexts_Vector(benchmark::State& AState)
{
    for (auto _ : AState) {
        AState.PauseTiming();
        std::vector<TRow> rows = Rows();
        AState.ResumeTiming();
        auto collator = MakeCollator();
        std::stable_sort(rows.begin(), rows.end(), [&](const TRow& A, const TRow& B) {
            // The name is compared only on a tie: "Paris" and "Oslo" are settled by the city
            // alone, while "Berlin" and "berlin" give 0 and go on to the name.
            int order = collator->compare(A.City, B.City);
            if (order == 0)
                order = collator->compare(A.Name, B.Name);
            return order < 0;
        });
        benchmark::DoNotOptimize(rows.data());
    }
}

// --- Locate ----------------------------------------------------------------------------------

// Keys spread over the whole set, the same for both sides.
std::vector<int> LocateRows()
{
    // These are indices into Rows(), not ids: index 41 leads to the key 42. The fixed seed gives
    // both sides the same 64 rows, and a repeated index does no harm.
    std::vector<int> rows;
    std::mt19937 random(7);
    for (int i = 0; i < 64; ++i)
        rows.push_back(static_cast<int>(random() % kRows));
    return rows;
}

void BM_LocateKey_DataSet(benchmark::State& AState)
{
    TMemDataSet& set = SharedDataSet();
    // An earlier benchmark may have left the shared set sorted by text, so the order is restored
    // before the clock starts.
    set.Sort({{QStringLiteral("C_ID")}});
    const std::vector<int> rows = LocateRows();
    size_t next = 0;
    for (auto _ : AState) {
        // The counter wraps after 64 keys, so the time is an average over near and far rows.
        int key = Rows()[static_cast<size_t>(rows[next++ % rows.size()])].Id;
        benchmark::DoNotOptimize(set.Locate(QStringLiteral("C_ID"), key));
    }
}

void BM_LocateKey_Vector(benchmark::State& AState)
{
    const std::vector<TRow>& data = Rows();
    const std::vector<int> rows = LocateRows();
    size_t next = 0;
    for (auto _ : AState) {
        int key = data[static_cast<size_t>(rows[next++ % rows.size()])].Id;
        // A plain scan from the front, with no use made of the ids being in order: the key of
        // index 500 is found after 501 comparisons.
        auto found = std::find_if(data.begin(), data.end(), [key](const TRow& R) { return R.Id == key; });
        benchmark::DoNotOptimize(found);
    }
}

void BM_LocateText_DataSet(benchmark::State& AState)
{
    TMemDataSet& set = SharedDataSet();
    set.Sort({{QStringLiteral("C_ID")}});
    const std::vector<int> rows = LocateRows();
    size_t next = 0;
    for (auto _ : AState) {
        // The upper-case key, such as "KALO" for "kaLo", differs from the stored spelling, so only
        // a comparison that ignores case can find it. Both sides make the key within the timed
        // part.
        QString key = Rows()[static_cast<size_t>(rows[next++ % rows.size()])].Name.toUpper();
        benchmark::DoNotOptimize(set.Locate(QStringLiteral("C_Name"), key, TLocateOption::loCaseInsensitive));
    }
}

void BM_LocateText_Vector(benchmark::State& AState)
{
    const std::vector<TRow>& data = Rows();
    const std::vector<int> rows = LocateRows();
    size_t next = 0;
    for (auto _ : AState) {
        QString key = data[static_cast<size_t>(rows[next++ % rows.size()])].Name.toUpper();
        auto found = std::find_if(data.begin(), data.end(), [&key](const TRow& R) {
            // Comparing lengths first rejects many rows cheaply. That holds here because the names
            // are plain ASCII letters, whose upper case has the same length; a letter such as the
            // German sharp s would grow to two.
            return R.Name.size() == key.size() && R.Name.compare(key, Qt::CaseInsensitive) == 0;
        });
        benchmark::DoNotOptimize(found);
    }
}

// --- Filter ----------------------------------------------------------------------------------

void BM_FilterThreeConditions_DataSet(benchmark::State& AState)
{
    TMemDataSet& set = SharedDataSet();
    set.Sort({{QStringLiteral("C_ID")}});
    // The expression is set once, before the timing; the loop measures switching the filter on,
    // counting and switching it off again.
    set.SetFilter(QStringLiteral("C_Amount > 250 AND C_Count < 50 AND C_Name LIKE 'Ber%'"));
    int count = 0;
    for (auto _ : AState) {
        set.SetFiltered(true);
        count = set.RecordCount();
        set.SetFiltered(false);
    }
    AState.counters["rows"] = count;
    // The loop ends with the filter off and this clears its expression, since the scans that
    // follow use the same set.
    set.SetFilter(QString());
}

void BM_FilterThreeConditions_Vector(benchmark::State& AState)
{
    const std::vector<TRow>& data = Rows();
    const QString prefix = QStringLiteral("Ber");
    size_t count = 0;
    for (auto _ : AState) {
        std::vector<int> visible;
        for (size_t i = 0; i < data.size(); ++i) {
            const TRow& r = data[i];
            // The bounds are strict, so an Amount of 250 or a Count of 50 is left out. The "rows"
            // counters of the two versions can be compared to see that both pick the same number
            // of rows.
            if (r.Amount > 250 && r.Count < 50 && r.Name.startsWith(prefix))
                visible.push_back(static_cast<int>(i));
        }
        count = visible.size();
        benchmark::DoNotOptimize(visible.data());
    }
    AState.counters["rows"] = static_cast<double>(count);
}

// --- Scan ------------------------------------------------------------------------------------

void BM_ScanNext_DataSet(benchmark::State& AState)
{
    TMemDataSet& set = SharedDataSet();
    set.Sort({{QStringLiteral("C_ID")}});
    // The fields are looked up once, outside the loop; the same references then give the values of
    // whichever row the cursor is on.
    TField& count = set.FieldByName(QStringLiteral("C_Count"));
    TField& amount = set.FieldByName(QStringLiteral("C_Amount"));
    TField& name = set.FieldByName(QStringLiteral("C_Name"));
    for (auto _ : AState) {
        int64_t counts = 0;
        double amounts = 0;
        qsizetype names = 0;
        for (set.First(); !set.Eof(); set.Next()) {
            counts += count.AsInteger();
            amounts += amount.AsFloat();
            names += name.AsString().size();
        }
        // Marks the sums as used, so the compiler cannot drop the reads that produced them.
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(amounts);
        benchmark::DoNotOptimize(names);
    }
}

void BM_ScanNext_Vector(benchmark::State& AState)
{
    const std::vector<TRow>& data = Rows();
    for (auto _ : AState) {
        int64_t counts = 0;
        double amounts = 0;
        qsizetype names = 0;
        for (const TRow& r : data) {
            // AsString hands out a QString value; so does this copy.
            QString name = r.Name;
            counts += r.Count;
            amounts += r.Amount;
            names += name.size();
        }
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(amounts);
        benchmark::DoNotOptimize(names);
    }
}

// The same walk reading two numbers only: the cost of the cursor itself.
void BM_ScanNumbers_DataSet(benchmark::State& AState)
{
    TMemDataSet& set = SharedDataSet();
    set.Sort({{QStringLiteral("C_ID")}});
    TField& count = set.FieldByName(QStringLiteral("C_Count"));
    TField& amount = set.FieldByName(QStringLiteral("C_Amount"));
    for (auto _ : AState) {
        int64_t counts = 0;
        double amounts = 0;
        for (set.First(); !set.Eof(); set.Next()) {
            counts += count.AsInteger();
            amounts += amount.AsFloat();
        }
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(amounts);
    }
}

// No text is copied here, so set beside BM_ScanNext_Vector it shows what the string copies cost.
void BM_ScanNumbers_Vector(benchmark::State& AState)
{
    const std::vector<TRow>& data = Rows();
    for (auto _ : AState) {
        int64_t counts = 0;
        double amounts = 0;
        for (const TRow& r : data) {
            counts += r.Count;
            amounts += r.Amount;
        }
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(amounts);
    }
}

} // namespace

// Benchmarks run in the order of registration unless interleaving is asked for, so the memory
// figure is taken before the sorts use the heap. Each pair stands together so that its two lines
// are printed one after the other.
BENCHMARK(BM_Memory_DataSet);
BENCHMARK(BM_SortOneText_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortOneText_Vector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTwoTexts_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTwoTexts_Vector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateKey_DataSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateKey_Vector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateText_DataSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateText_Vector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterThreeConditions_DataSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterThreeConditions_Vector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanNext_DataSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanNext_Vector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanNumbers_DataSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanNumbers_Vector)->Unit(benchmark::kMicrosecond);

// The locale must be set before the benchmarks run, because MakeCollator takes the default one
// each time it is called.
int main(int argc, char** argv)
{
    // A real collation locale, so the sorts compare as users' sorts do.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return RunBenchProgram(argc, argv, TBenchApplication::None);
}
