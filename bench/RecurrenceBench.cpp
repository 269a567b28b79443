// bench-libs: records
//
// The n-th date, the count and the next date of monthly and weekly series at a
// near and a far point of the series, against the bare calendar step of the
// same span (one IncMonth of the whole distance, one addition of days). The
// pattern's cost must not grow with the distance.

#include "BenchMain.h"
#include "GregorianCalendar.h"
#include "LunarCalendar.h"
#include "RecurrenceInfo.h"
#include "RecurrencePatternFactory.h"

#include <benchmark/benchmark.h>

namespace {

// File-scope calendars outlive each benchmark's settings, which point at them without owning them.
TGregorianCalendar Gregorian;
TLunarCalendar Lunar;

// Fixed answers for the pattern factory, with only the pattern kind and the calendar left open. A
// benchmark sets those two fields before it calls CreateRecurrencePattern, so the pattern is built
// from the final values.
class TSettings : public IRecurrenceInfo {
public:
    TRecurrencePattern GetRecurrencePattern() const override { return Pattern; }
    // A fraction of a day: 0.375 * 24 = 9, so 09:00.
    TDateTime GetBeginTime() const override { return 0.375; }
    int64_t GetDurationMinutes() const override { return 60; }
    // The series is unbounded, which is why the end date is null and the count 0; each benchmark
    // passes its own count or date instead.
    TRecurrenceRangeType GetRecurrenceRangeType() const override { return TRecurrenceRangeType::rrtNoEndDate; }
    TDateTime GetRecurrenceStartDate() const override { return EncodeDate(1950, 1, 31); }
    TDateTime GetRecurrenceEndDate() const override { return NullDateTime; }
    int32_t GetRecurrenceTimes() const override { return 0; }
    // BareMonthStep repeats this 3 as a literal factor, so the two must change together.
    int32_t GetRecurrenceFrequency() const override { return 3; }
    int32_t GetCalendarID() const override { return 1; }
    TCalendarArithmetic* GetCalendarArithmetic() const override { return Calendar; }
    TDaysOfWeek GetWorkdays() const override { return TDaysOfWeek({1, 2, 3, 4, 5}); }
    int32_t GetFirstDayOfWeek() const override { return 7; }
    TRecurrenceDailyPattern GetDailyPattern() const override { return TRecurrenceDailyPattern::rdpEveryDay; }
    TRecurrenceWeeklyPattern GetWeeklyPattern() const override { return TDaysOfWeek({1, 3, 5}); }
    TRecurrenceMonthlyPattern GetMonthlyPattern() const override { return TRecurrenceMonthlyPattern::rmpOneWorkday; }
    TRecurrenceAnnuallyPattern GetAnnuallyPattern() const override
    {
        return TRecurrenceAnnuallyPattern::rapOneDayOfMonth;
    }
    int32_t GetFestivalIdentifier() const override { return -1; }

    TRecurrencePattern Pattern = TRecurrencePattern::rpMonthly;
    TCalendarArithmetic* Calendar = &Gregorian;
};

void NthMonthlyDate(benchmark::State& AState)
{
    TSettings settings;
    auto pattern = TRecurrencePatternFactory::CreateRecurrencePattern(settings);
    const auto times = static_cast<int32_t>(AState.range(0));
    for (auto _ : AState)
        benchmark::DoNotOptimize(pattern->GetRecurrenceEndDateAfterTimes(times, settings.GetRecurrenceStartDate()));
}
BENCHMARK(NthMonthlyDate)->Arg(10)->Arg(300);

void BareMonthStep(benchmark::State& AState)
{
    // Three months per occurrence, as in TSettings: 10 gives 30 months and 300 gives 900 months,
    // or 75 years.
    const auto months = static_cast<int>(AState.range(0)) * 3;
    // The start date is encoded inside the timed loop, as it is in NthMonthlyDate, so both sides
    // pay for it.
    for (auto _ : AState)
        benchmark::DoNotOptimize(Gregorian.IncMonth(months, EncodeDate(1950, 1, 31)));
}
BENCHMARK(BareMonthStep)->Arg(10)->Arg(300);

void MonthlyCount(benchmark::State& AState)
{
    TSettings settings;
    auto pattern = TRecurrencePatternFactory::CreateRecurrencePattern(settings);
    // The argument is a span in days here, not a number of occurrences: 300 ends the range on 27
    // November 1950, 30000 about 82 years after the start.
    const TDateTime end = settings.GetRecurrenceStartDate() + static_cast<double>(AState.range(0));
    for (auto _ : AState)
        benchmark::DoNotOptimize(pattern->GetRecurrenceTimesBetweenDates(settings.GetRecurrenceStartDate(), end));
}
BENCHMARK(MonthlyCount)->Arg(300)->Arg(30000);

void NthWeeklyDate(benchmark::State& AState)
{
    TSettings settings;
    settings.Pattern = TRecurrencePattern::rpWeekly;
    auto pattern = TRecurrencePatternFactory::CreateRecurrencePattern(settings);
    const auto times = static_cast<int32_t>(AState.range(0));
    for (auto _ : AState)
        benchmark::DoNotOptimize(pattern->GetRecurrenceEndDateAfterTimes(times, settings.GetRecurrenceStartDate()));
}
BENCHMARK(NthWeeklyDate)->Arg(10)->Arg(10000);

void BareDayStep(benchmark::State& AState)
{
    // Three weekdays in every third week average one date a week, so 7 days per occurrence cover
    // about the span of NthWeeklyDate: 10000 gives 70000 days.
    const auto days = static_cast<double>(AState.range(0)) * 7;
    TDateTime date = EncodeDate(1950, 1, 31);
    for (auto _ : AState)
        benchmark::DoNotOptimize(date + days);
}
BENCHMARK(BareDayStep)->Arg(10)->Arg(10000);

void NextLunarMonthlyDate(benchmark::State& AState)
{
    TSettings settings;
    // Replaces the Gregorian default before the pattern is created; the other settings stay the
    // same.
    settings.Calendar = &Lunar;
    auto pattern = TRecurrencePatternFactory::CreateRecurrencePattern(settings);
    // The search starts this many days after the series does, so comparing 30 with 30000 shows
    // whether the cost grows with distance.
    const TDateTime from = settings.GetRecurrenceStartDate() + static_cast<double>(AState.range(0));
    for (auto _ : AState)
        benchmark::DoNotOptimize(pattern->GetNextDueDate(from));
}
BENCHMARK(NextLunarMonthlyDate)->Arg(30)->Arg(30000);

} // namespace

int main(int argc, char** argv)
{
    // No set-up callback is needed, as the benchmarks use only the calendars above and their own
    // locals.
    return RunBenchProgram(argc, argv, TBenchApplication::None);
}
