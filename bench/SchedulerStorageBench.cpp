// bench-libs: views records datafiles dataframework resources foundation platform Firebird::fbclient Qt6::Widgets
//
// Loading the calendar's twelve-month start window of 2,000 events (500 of
// them repeating weekly) through the scheduler storage, beside the bare work
// underneath it: the gateway's range query walked as events, with the
// repeating ones' due dates walked over the window.
// - BM_LoadWindow_Storage makes the storage (the window is loaded at once).
// - BM_LoadWindow_Bare runs the query and the due-date walk only.
// Compare the pair in a Release build, interleaved and repeated; the aim is
// within 1.5x. The events are saved in one transaction (seconds, not the
// minutes of 2,000 commits). Saved one by one they leave the program's heap
// scattered, and the storage's entries (about 1.5 MB for the window) then
// land on memory fresh from the system on every run, which the bare walk,
// keeping nothing, never pays: the storage measures about twice as far from
// the bare work in that state.

#include "BenchMain.h"
#include "ContactFileBench.h"
#include "Event.h"
#include "EventGateway.h"
#include "XoCxSchedulerStorage.h"
#include "qvConnection.h"
#include "qvDateUtils.h"
#include "qvDomainDataSet.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>

namespace {

using namespace contactbench;

constexpr int EventCount = 2000;
constexpr int RepeatingCount = 500;

// Saved through the record model in one transaction: one commit for them all.
void MakeEvents()
{
    TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
    TqvTransactionScope transaction(*conn);
    const TDateTime today = std::floor(Date());
    for (int i = 0; i < EventCount; ++i) {
        TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
        event->SetContent(QStringLiteral("Event %1").arg(i));
        // Spread over the year around today, at different hours.
        const TDateTime day = today - 150 + (i * 7) % 330;
        const TDateTime start = day + (8 + i % 9) / 24.0;
        event->SetStartTime(start);
        event->SetEndTime(start + 1.0 / 24);
        if (i < RepeatingCount) {
            event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
            event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
            event->SetRecurrenceFrequency(7);
            event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
            event->SetRecurrenceStartDate(day);
        }
        event->Save();
    }
    transaction.Commit();
}

void BM_LoadWindow_Storage(benchmark::State& AState)
{
    int64_t entries = 0;
    for (auto _ : AState) {
        TXoCxSchedulerStorage storage;
        entries = storage.SchedulerStorage().Count();
        benchmark::DoNotOptimize(entries);
    }
    AState.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_LoadWindow_Storage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadWindow_Bare(benchmark::State& AState)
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
    const TDateTime from = TDateUtils::FirstDayOfAMonth(fromYear, fromMonth);
    const TDateTime to = std::floor(TDateUtils::LastDayOfAMonth(toYear, toMonth));
    int64_t occurrences = 0;
    for (auto _ : AState) {
        occurrences = 0;
        TDomainDataSet events(TEventGateway::FindOccursInRange(from, to, TqvDataSetType::dstReader),
                              TEvent::ClassType(), true);
        for (events.First(); !events.Eof(); events.Next()) {
            auto* event = static_cast<TEvent*>(events.DomainObject());
            if (event->RecurrencePattern() == TRecurrencePattern::rpOnce) {
                ++occurrences;
                continue;
            }
            for (TDateTime due = event->GetThisOrNextDueDateTime(from); due != NullDateTime && std::floor(due) <= to;
                 due = event->GetNextDueDateTime(due))
                ++occurrences;
        }
        benchmark::DoNotOptimize(occurrences);
    }
    AState.counters["entries"] = static_cast<double>(occurrences);
}
BENCHMARK(BM_LoadWindow_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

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
