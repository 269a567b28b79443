// bench-libs: views records datafiles dataframework resources foundation platform Firebird::fbclient Qt6::Widgets
//
// The Today page's event list over 100 days of a file with 2,000 repeating
// events (weekly, each on its own weekday and hour), beside the bare work
// underneath it: the gateway's range query walked as events with each
// pattern's own due-date walk over the same span.
// - BM_TodayEvents_DataSet makes the date-range event data set (one row per
//   occurrence, built at once).
// - BM_TodayEvents_Bare runs the query and the due-date walk only.
// Run a Release build pinned to one core, interleaved and repeated
// (--benchmark_enable_random_interleaving=true --benchmark_repetitions=7),
// and compare the CPU times of each repetition; the aim is within 1.5x. The
// "pages" counter is the pages a build takes fresh from the system: on the
// shared 8-core build machine such a page costs 30-55 us.
// Measured (28,534 rows, median [min-max] of the per-repetition ratios):
// - before, with the row store's full blocks taken straight from the system:
//   1.83x [1.49-2.27] (72 ms against 37), about 300 fresh pages a build, load
//   average 25.7: the heap, left small, handed the memory of the build's
//   large transient lists (the sort's keys, the row index) back to the system
//   each time, to be taken fresh again by the next build;
// - with the blocks from calloc, in the heap: 1.39x [0.82-1.46], no fresh
//   page, load average 25.7 to 38.0 (1.46x in the quiet repetitions, 53 ms
//   against 37); the same program before the row store change measured
//   1.38x [1.35-1.40] at load average 28;
// - the same program again, seven repetitions at load average 31.8-34.9 with
//   a build running beside it: 1.67x [1.39-1.85] (93 ms against 55), 181
//   fresh pages a build.
// - on a quiet machine (load average 0.9-1.0), fifteen repetitions: 1.35x
//   [1.31-1.41] (38 ms against 28), no fresh page; seven repetitions at load
//   average 1.4-3.8: 1.32x [1.24-1.63] (63 ms against 45). The slowdowns
//   above came from the machine's load, not from the data set.

#include "BenchMain.h"
#include "ContactFileBench.h"
#include "DateRangeViewDataSets.h"
#include "Event.h"
#include "EventGateway.h"
#include "qvDomainDataSet.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#endif

namespace {

using namespace contactbench;

constexpr int EventCount = 2000;
constexpr int SpanDays = 100;

void MakeEvents()
{
    const TDateTime today = std::floor(Date());
    for (int i = 0; i < EventCount; ++i) {
        TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
        event->SetContent(QStringLiteral("Series %1").arg(i));
        const TDateTime day = today - 60 + i % 60;
        const TDateTime start = day + (8 + i % 9) / 24.0;
        event->SetStartTime(start);
        event->SetEndTime(start + 1.0 / 24);
        event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
        event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        event->SetRecurrenceFrequency(7);
        event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        event->SetRecurrenceStartDate(day);
        event->Save();
    }
}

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

void BM_TodayEvents_DataSet(benchmark::State& AState)
{
    const TDateTime today = std::floor(Date());
    int64_t rows = 0;
    const double pages = FreshPages();
    for (auto _ : AState) {
        TInfoViewDataSetPtr list = TDateRangeEventViewDataSet::Create(today, today + SpanDays - 1);
        rows = list->DataSet()->RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    AState.counters["rows"] = static_cast<double>(rows);
    AState.counters["pages"] = benchmark::Counter(FreshPages() - pages, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TodayEvents_DataSet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TodayEvents_Bare(benchmark::State& AState)
{
    const TDateTime from = std::floor(Date());
    const TDateTime end = from + SpanDays;
    int64_t occurrences = 0;
    const double pages = FreshPages();
    for (auto _ : AState) {
        occurrences = 0;
        TDomainDataSet events(TEventGateway::FindOccursInRange(from, end - 1, TqvDataSetType::dstReader),
                              TEvent::ClassType(), true);
        for (events.First(); !events.Eof(); events.Next()) {
            auto* event = static_cast<TEvent*>(events.DomainObject());
            for (TDateTime due = event->GetThisOrNextDueDateTime(from); due != NullDateTime && due < end;
                 due = event->GetNextDueDateTime(due))
                ++occurrences;
        }
        benchmark::DoNotOptimize(occurrences);
    }
    AState.counters["rows"] = static_cast<double>(occurrences);
    AState.counters["pages"] = benchmark::Counter(FreshPages() - pages, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TodayEvents_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        TContactFile file(1);
        QElapsedTimer timer;
        timer.start();
        MakeEvents();
        std::fprintf(stderr, "%d events made in %lld ms\n", EventCount, static_cast<long long>(timer.elapsed()));
        RunBenchmarks();
    });
}
