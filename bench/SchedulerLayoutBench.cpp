// bench-libs: views
//
// The layout of a busy month and a busy week (2,000 and 5,000 entries: timed
// entries of a daily and weekly rhythm and multi-day all-day entries), beside
// the bare work under it: sorting the same (start, finish) pairs into one bucket
// per day in a std::vector. The layout adds lanes, spans, "more" marks and the
// geometry of every cell and box.

#include "BenchMain.h"
#include "SchedulerLayout.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

const int32_t MonthFirst = TSchedulerLayout::DayOf(EncodeDate(2020, 3, 1));

std::vector<TSchedulerEntry> Entries(int ACount)
{
    std::mt19937 random(7);
    std::vector<TSchedulerEntry> entries;
    entries.reserve(ACount);
    for (int i = 0; i < ACount; ++i) {
        TSchedulerEntry entry;
        entry.Key.RecordID = i + 1;
        const int32_t day = MonthFirst - 3 + static_cast<int32_t>(random() % 38);
        if (i % 10 == 0) {
            entry.AllDay = true;
            entry.Start = day;
            entry.Finish = day + 1 + static_cast<int>(random() % 4);
        } else {
            const int minute = 7 * 60 + static_cast<int>(random() % (12 * 4)) * 15;
            entry.Start = day + minute / 1440.0;
            entry.Finish = entry.Start + (30 + static_cast<int>(random() % 4) * 30) / 1440.0;
        }
        entry.Caption = QStringLiteral("Entry %1").arg(i);
        entries.push_back(entry);
    }
    return entries;
}

void BM_LayoutMonth(benchmark::State& AState)
{
    const std::vector<TSchedulerEntry> entries = Entries(static_cast<int>(AState.range(0)));
    TSchedulerLayoutParams params;
    params.Kind = TSchedulerViewKind::svkMonth;
    params.Days = {MonthFirst, MonthFirst + 30};
    for (auto _ : AState) {
        TSchedulerLayout layout = TSchedulerLayout::Make(params, entries, QRectF(0, 0, 1200, 800));
        benchmark::DoNotOptimize(layout.Boxes().data());
    }
}
BENCHMARK(BM_LayoutMonth)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LayoutWeek(benchmark::State& AState)
{
    const std::vector<TSchedulerEntry> entries = Entries(static_cast<int>(AState.range(0)));
    TSchedulerLayoutParams params;
    params.Kind = TSchedulerViewKind::svkWeek;
    params.Days = {MonthFirst + 10};
    for (auto _ : AState) {
        TSchedulerLayout layout = TSchedulerLayout::Make(params, entries, QRectF(0, 0, 1200, 800));
        benchmark::DoNotOptimize(layout.Boxes().data());
    }
}
BENCHMARK(BM_LayoutWeek)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LayoutWorkWeek(benchmark::State& AState)
{
    const std::vector<TSchedulerEntry> entries = Entries(static_cast<int>(AState.range(0)));
    TSchedulerLayoutParams params;
    params.Kind = TSchedulerViewKind::svkWorkWeek;
    params.Days = {MonthFirst + 10};
    for (auto _ : AState) {
        TSchedulerLayout layout = TSchedulerLayout::Make(params, entries, QRectF(0, 0, 1200, 800));
        benchmark::DoNotOptimize(layout.Boxes().data());
    }
}
BENCHMARK(BM_LayoutWorkWeek)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The bare work: the (start, finish) pairs of the shown weeks sorted into day buckets.
void BM_BareDayBuckets(benchmark::State& AState)
{
    const std::vector<TSchedulerEntry> entries = Entries(static_cast<int>(AState.range(0)));
    std::vector<std::pair<double, double>> pairs;
    for (const TSchedulerEntry& entry : entries)
        pairs.emplace_back(entry.Start, entry.Finish);
    const int32_t first = TSchedulerLayout::WeekStart(MonthFirst, 1);
    for (auto _ : AState) {
        std::vector<std::vector<std::pair<double, double>>> buckets(42);
        for (const auto& pair : pairs) {
            const int32_t from = std::max(first, static_cast<int32_t>(pair.first));
            const int32_t to = std::min(first + 41, static_cast<int32_t>(std::ceil(pair.second)) - 1);
            for (int32_t day = from; day <= to; ++day)
                buckets[day - first].push_back(pair);
        }
        for (auto& bucket : buckets)
            std::sort(bucket.begin(), bucket.end());
        benchmark::DoNotOptimize(buckets.data());
    }
}
BENCHMARK(BM_BareDayBuckets)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::None);
}
