// bench-libs: views records datafiles dataframework resources foundation platform Firebird::fbclient Qt6::Widgets
//
// Loading the calendar's twelve-month start window through the scheduler
// storage, at the sizes of a heavy user's file: 2,000, 10,000, 50,000, 100,000
// and 200,000 events, a quarter of them weekly series without an end, spread
// over the year around today at different hours. Each size has its own data
// file, made once (two events saved through the record model, the others
// copies of their rows made by the database in one EXECUTE BLOCK, with their
// own keys, subjects, times and group links). Each benchmark takes the size as
// its argument and loads once per repetition, on memory fresh from the system
// (the heap is trimmed first), as a program that opens a file meets it. The
// data files stay attached, so the engine's page cache is warm for every
// side alike.
// - BM_LoadWindow_Storage makes the storage (the window is loaded at once).
// - BM_LoadWindow_Model, the product-model baseline: the gateway's range
//   query walked as events in a domain data set, with the repeating ones'
//   due dates walked over the window by the recurrence rules.
// - BM_LoadWindow_Bare, the bare baseline: the same statement's rows fetched
//   straight through the Firebird interface and the same occurrences made by
//   a plain loop over the series' rules (every 7th day from the series'
//   start), without record objects; it knows only the benchmark's patterns.
// The three count the same entries, or the run reports an error.
// Run a Release build pinned to one core, interleaved and repeated:
//   taskset -c 3 bench/SchedulerStorageBench --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true
// and compare the CPU times of each repetition; the aim is the storage within
// 1.5x of the product-model baseline at every size. The "pages" counter is the
// pages a load takes fresh from the system: on the shared 8-core build
// machine such a page costs 30-55 us (a bare-metal machine: well under 1 us),
// and they, not the storage's instructions, make most of its distance from
// the product model (at 10,000 events the storage runs about 1.15 times the
// model's instructions, counted with callgrind).
// Measured: median [min-max] of the per-repetition ratios of CPU times, five
// repetitions, storage median CPU time beside it.
//   events   entries    storage/model        storage/bare       storage
// before (entries gathered in a deque, then moved; load average 13.5-22.0):
//    2,000    14,955   2.36 [1.46-3.04]     4.78 [2.45-6.05]      80 ms
//   10,000    73,703   1.67 [0.92-2.57]     5.13 [2.52-7.35]     399 ms
//   50,000   368,870   2.79 [0.95-3.39]     5.86 [2.07-9.58]   2,585 ms
//  100,000   737,691   2.73 [1.72-2.75]     7.80 [3.49-9.52]   5,219 ms
//  200,000 1,475,205   1.07 [1.01-2.28]     5.84 [4.21-9.18]   7,355 ms
// after (entries staged compactly, written once; load average 25.7-37.0):
//    2,000    14,908   1.89 [1.34-2.22]     4.61 [3.80-5.72]      94 ms
//   10,000    73,703   1.73 [1.09-2.23]     4.41 [3.81-4.94]     326 ms
//   50,000   368,870   1.60 [1.57-2.30]     4.38 [3.81-5.24]   1,947 ms
//  100,000   737,691   1.51 [1.27-2.11]     4.26 [3.77-5.57]   4,152 ms
//  200,000 1,475,205   1.52 [1.43-1.75]     4.22 [2.96-5.34]   7,530 ms
// Fresh pages after (storage / model / bare): 521 / 99 / 2 at 2,000 events,
// 2,585 / 484 / 2 at 10,000, 30,083 / 9,030 / 1 at 100,000, 65,851 / 22,583
// / 2 at 200,000; before, the storage took 47,000 at 100,000 events. The
// model baseline itself runs 2.5-2.8 times the bare one.
// With the storage's entries on large pages (load average 24.2-26.0):
//    2,000    14,908   1.25 [0.77-2.21]     2.05 [1.68-5.01]      64 ms
//   10,000    73,373   1.35 [0.96-1.51]     2.89 [2.71-4.45]     260 ms
//   50,000   367,084   1.60 [1.48-2.18]     4.93 [3.63-5.75]   2,091 ms
//  100,000   734,119   1.51 [0.81-1.58]     4.29 [3.28-4.74]   3,194 ms
//  200,000 1,468,108   1.63 [1.31-2.30]     4.74 [4.26-7.14]   9,453 ms
// and with a load's staged times and whole entries on large pages too (load
// average 31.0-34.9, a build running beside it):
//    2,000    14,908   1.35 [0.69-1.96]     3.40 [1.06-4.72]      62 ms
//   10,000    73,373   2.40 [1.89-2.93]     4.98 [3.28-6.33]     452 ms
//   50,000   367,084   1.69 [1.25-2.11]     3.11 [2.19-4.15]   1,460 ms
//  100,000   734,119   1.07 [0.81-1.49]     3.90 [2.97-5.90]   2,962 ms
//  200,000 1,468,108   1.42 [1.10-1.99]     4.84 [3.54-5.87]   8,356 ms
// (at 50,000 events alone, load average 31.5: 1.38 [1.37-1.49]). Fresh pages
// then (storage / model): 201 / 99 at 2,000 events, 1,005 / 502 at 10,000,
// 3,130 / 2,550 at 50,000, 9,815 / 9,050 at 100,000, 24,869 / 26,490 at
// 200,000 (a large page counts as one).
// The same code on a quiet machine, seven repetitions:
//   events   entries    storage/model        storage/bare       storage
// load average 0.5-1.0:
//    2,000    14,908   1.23 [1.15-1.33]     2.19 [1.88-2.29]      26 ms
//   10,000    73,373   1.21 [1.19-1.29]     2.27 [2.04-2.35]     126 ms
//   50,000   367,084   1.16 [1.11-1.29]     2.15 [2.09-2.42]     594 ms
//  100,000   734,119   1.15 [1.13-1.22]     2.25 [2.20-2.41]   1,215 ms
//  200,000 1,468,108   1.20 [1.17-1.26]     2.42 [2.40-2.55]   2,610 ms
// load average 1.4-3.8 (other work starting beside it):
//    2,000    14,908   1.25 [1.20-1.91]     2.27 [1.57-2.51]      28 ms
//   10,000    73,373   1.22 [0.77-2.16]     3.04 [2.10-3.96]     202 ms
//   50,000   367,084   1.16 [1.06-1.71]     2.19 [1.51-2.62]     604 ms
//  100,000   734,119   1.36 [1.15-2.01]     2.38 [2.13-4.05]   2,060 ms
//  200,000 1,468,108   1.37 [0.98-2.04]     2.87 [2.33-4.20]   4,139 ms
// Fresh pages (storage / model): 194 / 92 at 2,000 events, 992 / 493 at
// 10,000, 3,120 / 2,549 at 50,000, 9,813 / 9,042 at 100,000, 28,010 /
// 26,386 at 200,000. The product-model baseline runs 1.8-2.0 times the bare
// one; the storage's remaining distance from the bare side is the record
// objects, the product's occurrence expansion and the placing itself.

#include "BenchInstallation.h"
#include "BenchMain.h"
#include "ContactFileBench.h"
#include "Event.h"
#include "EventGateway.h"
#include "FbClient.h"
#include "InfoTypes.h"
#include "XoCxSchedulerStorage.h"
#include "qvConnection.h"
#include "qvDateUtils.h"
#include "qvDomainDataSet.h"
#include "qvFIBConnection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#endif

namespace {

using contactbench::AttachBare;

constexpr int64_t Sizes[] = {2000, 10000, 50000, 100000, 200000};
constexpr int SeriesEvery = 7; // days between a series' occurrences

int RepeatingCount(int AEvents)
{
    return AEvents / 4;
}

// The freed memory of earlier runs goes back to the system, so that a load
// takes fresh pages as a program that has just opened its file does.
void FreshHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// The start window the storage loads: from the first day of the month five
// months back to the last day of the month six months on.
struct TWindow {
    TDateTime From = 0;
    TDateTime To = 0;
};

TWindow StartWindow()
{
    int year, month, day;
    DecodeDate(Date(), year, month, day);
    int fromYear = year, fromMonth = month - 5, toYear = year, toMonth = month + 6;
    if (fromMonth < 1) {
        fromMonth += 12;
        --fromYear;
    }
    if (toMonth > 12) {
        toMonth -= 12;
        ++toYear;
    }
    return TWindow{TDateUtils::FirstDayOfAMonth(fromYear, fromMonth),
                   std::floor(TDateUtils::LastDayOfAMonth(toYear, toMonth))};
}

// The data files of the sizes, in one private installation. A file is made
// when its size is first asked for and then stays attached through a bare
// connection of its own; the program's connection is moved to the file of
// the size a benchmark runs.
class TEventFiles {
public:
    void Use(int AEvents)
    {
        auto file = FBare.find(AEvents);
        if (file == FBare.end()) {
            Make(AEvents);
            file = FBare.emplace(AEvents, AttachBare(Path(AEvents))).first;
        } else if (FOpen != AEvents) {
            TXoDBFileBase::Sole()->Open(Path(AEvents), QString());
        }
        FOpen = AEvents;
    }
    TFbAttachment& Bare(int AEvents) { return FBare.at(AEvents); }
    // The entries a side counted at the size; the first to run sets them.
    bool SameEntries(int AEvents, int64_t AEntries)
    {
        return FEntries.emplace(AEvents, AEntries).first->second == AEntries;
    }

private:
    QString Path(int AEvents) const { return FInstallation.File(QStringLiteral("Events%1.cvqw").arg(AEvents)); }

    // The event of index AIndex, as the record model saves it.
    static int32_t Save(int AIndex, int AEvents, TDateTime AToday)
    {
        TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
        event->SetContent(QStringLiteral("Event %1").arg(AIndex));
        const TDateTime day = AToday - 150 + (AIndex * 7) % 330;
        const TDateTime start = day + (8 + AIndex % 9) / 24.0;
        event->SetStartTime(start);
        event->SetEndTime(start + 1.0 / 24);
        if (AIndex < RepeatingCount(AEvents)) {
            event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
            event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
            event->SetRecurrenceFrequency(SeriesEvery);
            event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
            event->SetRecurrenceStartDate(day);
        }
        event->Save();
        return event->Key();
    }

    // The events of indexes AFirst to ALast - 1 as copies of the model row:
    // each with its own key, subject, day and hour (and series start), and
    // the model's group links.
    static QString CopyBlock(TqvConnectionBase& AConn, int32_t AModelKey, int AFirst, int ALast, TDateTime AToday,
                             bool ASeries)
    {
        IDataSetSourcePtr model = AConn.ExecuteQuery(
            QStringLiteral("SELECT * FROM T_Event WHERE C_ID = %1").arg(AModelKey), TqvDataSetType::dstReader);
        TDataSet* row = model->DataSet();
        row->First();
        QStringList columns;
        QStringList values;
        for (int i = 0; i < row->FieldCount(); ++i) {
            const QString name = row->Fields()[i]->FieldName();
            const auto is = [&name](const char* AName) {
                return name.compare(QLatin1String(AName), Qt::CaseInsensitive) == 0;
            };
            QString value = name;
            if (is("C_ID"))
                value = QStringLiteral(":id");
            else if (is("C_GUID"))
                value = QStringLiteral("'{' || UUID_TO_CHAR(GEN_UUID()) || '}'");
            else if (is("C_Content"))
                value = QStringLiteral("'Event ' || :i");
            else if (is("C_StartTime"))
                value = QStringLiteral(":st");
            else if (is("C_EndTime"))
                value = QStringLiteral("DATEADD(HOUR, 1, :st)");
            else if (ASeries && is("C_RecurrenceStartDate"))
                value = QStringLiteral(":d");
            columns << name;
            values << value;
        }
        return QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = %1; DECLARE id INTEGER; "
                              "DECLARE d TIMESTAMP; DECLARE st TIMESTAMP; "
                              "BEGIN WHILE (i < %2) DO BEGIN id = GEN_ID(G_Event_ID, 1); "
                              "d = DATEADD(DAY, MOD(i * 7, 330), CAST(%3 AS TIMESTAMP)); "
                              "st = DATEADD(HOUR, 8 + MOD(i, 9), d); "
                              "INSERT INTO T_Event (%4) SELECT %5 FROM T_Event WHERE C_ID = %6; "
                              "INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) SELECT C_InfoTypeID, "
                              ":id, C_FolderID FROM T_InfoFolder WHERE C_InfoTypeID = %7 AND C_InfoID = %6; "
                              "i = i + 1; END END")
            .arg(AFirst)
            .arg(ALast)
            .arg(AConn.DateTimeToSQL(AToday - 150))
            .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
            .arg(AModelKey)
            .arg(TEvent::InfoClass()->InfoTypeID());
    }

    void Make(int AEvents)
    {
        QElapsedTimer timer;
        timer.start();
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
        dbFile->New(Path(AEvents), QString());
        const TDateTime today = std::floor(Date());
        const int series = RepeatingCount(AEvents);
        const int32_t seriesModel = Save(0, AEvents, today);
        const int32_t onceModel = Save(series, AEvents, today);
        TqvConnectionBase* conn = dbFile->Conn();
        TqvTransactionScope transaction(*conn);
        conn->ExecuteNonQuery(CopyBlock(*conn, seriesModel, 1, series, today, true));
        conn->ExecuteNonQuery(CopyBlock(*conn, onceModel, series + 1, AEvents, today, false));
        transaction.Commit();
        std::fprintf(stderr, "%d events made in %lld ms\n", AEvents, static_cast<long long>(timer.elapsed()));
    }

    TBenchInstallation FInstallation{QStringLiteral("SchedulerStorageBench")};
    std::map<int, TFbAttachment> FBare;
    std::map<int, int64_t> FEntries;
    int FOpen = 0;
};

TEventFiles* GFiles = nullptr;

// The pages the benchmark's thread has taken fresh from the system so far.
double FreshPages()
{
#if defined(Q_OS_LINUX)
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) == 0)
        return static_cast<double>(usage.ru_minflt);
#endif
    return 0;
}

// Counts the fresh pages a load takes: on this kind of machine a page met
// for the first time can cost as much as several microseconds of work.
class TPageCounter {
public:
    explicit TPageCounter(benchmark::State& AState) : FState(AState) {}
    ~TPageCounter() { FState.counters["pages"] = FreshPages() - FStart; }
    TPageCounter(const TPageCounter&) = delete;
    TPageCounter& operator=(const TPageCounter&) = delete;

private:
    benchmark::State& FState;
    double FStart = FreshPages();
};

void CheckEntries(benchmark::State& AState, int64_t AEntries)
{
    AState.counters["entries"] = static_cast<double>(AEntries);
    if (!GFiles->SameEntries(static_cast<int>(AState.range(0)), AEntries))
        AState.SkipWithError("the sides counted different entries");
}

void BM_LoadWindow_Storage(benchmark::State& AState)
{
    GFiles->Use(static_cast<int>(AState.range(0)));
    FreshHeap();
    const TPageCounter pages(AState);
    int64_t entries = 0;
    for (auto _ : AState) {
        TXoCxSchedulerStorage storage;
        entries = storage.SchedulerStorage().Count();
        benchmark::DoNotOptimize(entries);
    }
    CheckEntries(AState, entries);
}

void BM_LoadWindow_Model(benchmark::State& AState)
{
    GFiles->Use(static_cast<int>(AState.range(0)));
    const TWindow window = StartWindow();
    FreshHeap();
    const TPageCounter pages(AState);
    int64_t occurrences = 0;
    for (auto _ : AState) {
        occurrences = 0;
        TDomainDataSet events(TEventGateway::FindOccursInRange(window.From, window.To, TqvDataSetType::dstReader),
                              TEvent::ClassType(), true);
        for (events.First(); !events.Eof(); events.Next()) {
            auto* event = static_cast<TEvent*>(events.DomainObject());
            if (event->RecurrencePattern() == TRecurrencePattern::rpOnce) {
                ++occurrences;
                continue;
            }
            for (TDateTime due = event->GetThisOrNextDueDateTime(window.From);
                 due != NullDateTime && std::floor(due) <= window.To; due = event->GetNextDueDateTime(due))
                ++occurrences;
        }
        benchmark::DoNotOptimize(occurrences);
    }
    CheckEntries(AState, occurrences);
}

// Where the bare side reads a column of the fetched row.
struct TColumnAt {
    unsigned Data = 0;
    unsigned Null = 0;
};

// A TIMESTAMP column's value as days since 1899-12-30.
TDateTime TimestampAt(const unsigned char* ARow, const TColumnAt& AColumn)
{
    ISC_TIMESTAMP value;
    std::memcpy(&value, ARow + AColumn.Data, sizeof(value));
    return static_cast<double>(static_cast<int64_t>(value.timestamp_date) - 15018) +
           static_cast<double>(value.timestamp_time) / (86400.0 * ISC_TIME_SECONDS_PRECISION);
}

int32_t IntegerAt(const unsigned char* ARow, const TColumnAt& AColumn, unsigned AType)
{
    if (*reinterpret_cast<const short*>(ARow + AColumn.Null) != 0)
        return 0;
    if (AType == SQL_SHORT) {
        short value;
        std::memcpy(&value, ARow + AColumn.Data, sizeof(value));
        return value;
    }
    int32_t value;
    std::memcpy(&value, ARow + AColumn.Data, sizeof(value));
    return value;
}

// The statement the storage runs for the window.
QString WindowStatement(const TWindow& AWindow)
{
    IDataSetSourcePtr query = TEventGateway::FindOccursInRange(AWindow.From, AWindow.To, TqvDataSetType::dstReader);
    auto* dataSet = dynamic_cast<TqvFIBDataSet*>(query->DataSet());
    return dataSet ? dataSet->SelectSQL() : QString();
}

void BM_LoadWindow_Bare(benchmark::State& AState)
{
    const int events = static_cast<int>(AState.range(0));
    GFiles->Use(events);
    TFbAttachment& attachment = GFiles->Bare(events);
    const TWindow window = StartWindow();
    const QString sql = WindowStatement(window);
    if (sql.isEmpty()) {
        AState.SkipWithError("the storage's statement is unknown");
        return;
    }
    const QStringList names{QStringLiteral("C_RECURRENCEPATTERN"),
                            QStringLiteral("C_RECURRENCEFREQUENCY"),
                            QStringLiteral("C_RECURRENCESUBPATTERN"),
                            QStringLiteral("C_RECURRENCERANGETYPE"),
                            QStringLiteral("C_RECURRENCESTARTDATE"),
                            QStringLiteral("C_STARTTIME"),
                            QStringLiteral("C_ENDTIME")};
    const int32_t once = static_cast<int32_t>(TRecurrencePattern::rpOnce);
    const int32_t daily = static_cast<int32_t>(TRecurrencePattern::rpDaily);
    const int32_t everyDay = static_cast<int32_t>(TRecurrenceDailyPattern::rdpEveryDay);
    const int32_t noEnd = static_cast<int32_t>(TRecurrenceRangeType::rrtNoEndDate);
    FreshHeap();
    const TPageCounter pages(AState);
    int64_t entries = 0;
    bool unknownRule = false;
    for (auto _ : AState) {
        TFbTransaction transaction = attachment.StartTransaction();
        TFbStatement statement = attachment.Prepare(transaction.Get(), sql);
        const TFbMetadata& meta = statement.OutputMetadata();
        TColumnAt at[7];
        unsigned types[7] = {};
        for (unsigned i = 0; i < meta.Count(); ++i) {
            const qsizetype n = names.indexOf(meta.Field(i).toUpper());
            if (n >= 0) {
                at[n] = TColumnAt{meta.Offset(i), meta.NullOffset(i)};
                types[n] = meta.Type(i);
            }
        }
        std::vector<unsigned char> row(meta.MessageLength());
        TFbResultSet cursor = statement.OpenCursor(transaction.Get(), nullptr);
        entries = 0;
        while (cursor.FetchNext(row.data())) {
            const unsigned char* data = row.data();
            const TDateTime start = TimestampAt(data, at[5]);
            const TDateTime end = TimestampAt(data, at[6]);
            const int32_t pattern = IntegerAt(data, at[0], types[0]);
            if (pattern == once) {
                // the days of the event overlap the window's
                if (std::floor(start) <= window.To && std::floor(std::max(start, end)) >= window.From)
                    ++entries;
                continue;
            }
            if (pattern != daily || IntegerAt(data, at[2], types[2]) != everyDay ||
                IntegerAt(data, at[3], types[3]) != noEnd) {
                unknownRule = true;
                continue;
            }
            const int32_t every = IntegerAt(data, at[1], types[1]);
            const TDateTime seriesStart = std::floor(TimestampAt(data, at[4]));
            const TDateTime timeOfDay = start - std::floor(start);
            const TDateTime duration = std::floor((end - start) * 1440.0 + 1e-7) / 1440.0;
            // the first occurrence that may still run into the window
            const double skip = std::max(0.0, std::ceil((window.From - std::ceil(duration) - seriesStart) / every));
            for (TDateTime day = seriesStart + skip * every; day <= window.To; day += every) {
                const TDateTime due = day + timeOfDay;
                if (std::floor(due + duration) >= window.From)
                    ++entries;
            }
        }
        cursor.Close();
        statement.Free();
        transaction.Commit();
        benchmark::DoNotOptimize(entries);
    }
    if (unknownRule)
        AState.SkipWithError("a series follows a rule the bare side does not know");
    CheckEntries(AState, entries);
}

void SizeArguments(benchmark::internal::Benchmark* ABenchmark)
{
    for (int64_t events : Sizes)
        ABenchmark->Arg(events);
}

BENCHMARK(BM_LoadWindow_Storage)->Apply(SizeArguments)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWindow_Model)->Apply(SizeArguments)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWindow_Bare)->Apply(SizeArguments)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        TEventFiles files;
        GFiles = &files;
        RunBenchmarks();
        GFiles = nullptr;
    });
}
