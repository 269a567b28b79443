/*
 * Converts a date once into year, month and day of the given calendar system and answers questions
 * about positions in that month from those numbers. Day positions are computed and clamped,
 * positions within a weekday set are found by walking the month day by day, and single weekdays by
 * finding the first or last one and moving in weeks. All of these rest on DaysOfMonth, whose 0 for
 * a date out of range empties the loops and leads to the null date or 0.
 */
#include "DateHelper.h"

#include <algorithm>
#include <limits>

namespace {

// At steps of seven days a month of up to 35 days holds a weekday five times at most, as on days
// 1, 8, 15, 22 and 29.
constexpr int MaxWeekdayIndex = 5;

bool ValidWeekday(int AWeekday)
{
    return AWeekday >= 1 && AWeekday <= 7;
}

} // namespace

TDateHelper::TDateHelper(const TCalendarArithmetic* ACalendarArithmetic, TDateTime ADate)
    : FDate(ADate), FCalendarArithmetic(ACalendarArithmetic)
{
    // The calendar system is used here and by later calls, so it must not be null and must outlive
    // the helper. Out of range, FYear stays 0, the mark DaysOfMonth tests.
    if (FCalendarArithmetic->InRange(ADate))
        FCalendarArithmetic->FromGregorian(FYear, FMonth, FDay, ADate);
}

int TDateHelper::DaysOfMonth() const
{
    return FYear == 0 ? 0 : FCalendarArithmetic->DaysOfMonth(FYear, FMonth);
}

TDateTime TDateHelper::DayOfMonth(int ADay) const
{
    // Nothing is checked here: callers first make sure that the month has days and that ADay is
    // one of them.
    return FCalendarArithmetic->ToGregorian(FYear, FMonth, ADay);
}

TDateTime TDateHelper::GetDayOfMonthByIndex(int ADayIndex) const
{
    const int days = DaysOfMonth();
    if (days == 0)
        return NullDateTime;
    return DayOfMonth(std::clamp(ADayIndex, 1, days));
}

TDateTime TDateHelper::GetDayOfMonthByReverseIndex(int ADayReverseIndex) const
{
    const int days = DaysOfMonth();
    if (days == 0)
        return NullDateTime;
    // In a month of 31 days, 1 gives day 31, 3 gives day 29, and 40 is clamped to 31 and gives day
    // 1.
    return DayOfMonth(days - std::clamp(ADayReverseIndex, 1, days) + 1);
}

int TDateHelper::GetDayReverseIndexOfMonth() const
{
    const int days = DaysOfMonth();
    return days == 0 ? 0 : days - FDay + 1;
}

TDateTime TDateHelper::GetWorkdayOfMonthByIndex(TDaysOfWeek AWorkdays, int AWorkdayIndex) const
{
    const int days = DaysOfMonth();
    TDateTime found = NullDateTime;
    int count = 0;
    for (int day = 1; day <= days; ++day) {
        const TDateTime date = DayOfMonth(day);
        if (!TCalendarUtils::DayOfWeekIs(date, AWorkdays))
            continue;
        // Keeping each match as it comes makes the last one the answer when the month has fewer
        // than asked for; with no match the null date remains.
        found = date;
        // The test is >= so that an index of 0 or less stops at the first match.
        if (++count >= AWorkdayIndex)
            break;
    }
    return found;
}

TDateTime TDateHelper::GetWorkdayOfMonthByReverseIndex(TDaysOfWeek AWorkdays, int AWorkdayReverseIndex) const
{
    TDateTime found = NullDateTime;
    int count = 0;
    for (int day = DaysOfMonth(); day >= 1; --day) {
        const TDateTime date = DayOfMonth(day);
        if (!TCalendarUtils::DayOfWeekIs(date, AWorkdays))
            continue;
        found = date;
        if (++count >= AWorkdayReverseIndex)
            break;
    }
    return found;
}

int TDateHelper::GetWorkdayIndexOfMonth(TDaysOfWeek AWorkdays) const
{
    int count = 0;
    // The date itself counts if it is in the set. A Saturday counted against Monday to Friday
    // therefore has the index of the work day before it, or 0 when the month has none before it.
    for (int day = 1; day <= std::min(FDay, DaysOfMonth()); ++day)
        if (TCalendarUtils::DayOfWeekIs(DayOfMonth(day), AWorkdays))
            ++count;
    return count;
}

int TDateHelper::GetWorkdayReverseIndexOfMonth(TDaysOfWeek AWorkdays) const
{
    int count = 0;
    for (int day = std::max(FDay, 1); day <= DaysOfMonth(); ++day)
        if (TCalendarUtils::DayOfWeekIs(DayOfMonth(day), AWorkdays))
            ++count;
    return count;
}

TDateTime TDateHelper::GetWorkendOfMonthByIndex(TDaysOfWeek AWorkends, int AWorkendIndex) const
{
    // The walk depends only on the set passed in, so weekend days need no code of their own.
    return GetWorkdayOfMonthByIndex(AWorkends, AWorkendIndex);
}

TDateTime TDateHelper::GetWorkendOfMonthByReverseIndex(TDaysOfWeek AWorkends, int AWorkendReverseIndex) const
{
    return GetWorkdayOfMonthByReverseIndex(AWorkends, AWorkendReverseIndex);
}

int TDateHelper::GetWorkendIndexOfMonth(TDaysOfWeek AWorkends) const
{
    return GetWorkdayIndexOfMonth(AWorkends);
}

int TDateHelper::GetWorkendReverseIndexOfMonth(TDaysOfWeek AWorkends) const
{
    return GetWorkdayReverseIndexOfMonth(AWorkends);
}

TDateTime TDateHelper::GetFirstWeekdayOfMonth(int AWeekday) const
{
    if (!ValidWeekday(AWeekday))
        return NullDateTime;
    const int days = DaysOfMonth();
    // Seven days in a row hold each weekday once; a shorter month may lack it, which gives the
    // null date.
    for (int day = 1; day <= std::min(days, 7); ++day) {
        const TDateTime date = DayOfMonth(day);
        if (DayOfTheWeek(date) == AWeekday)
            return date;
    }
    return NullDateTime;
}

TDateTime TDateHelper::GetLastWeekdayOfMonth(int AWeekday) const
{
    if (!ValidWeekday(AWeekday))
        return NullDateTime;
    const int days = DaysOfMonth();
    for (int day = days; day >= std::max(days - 6, 1); --day) {
        const TDateTime date = DayOfMonth(day);
        if (DayOfTheWeek(date) == AWeekday)
            return date;
    }
    return NullDateTime;
}

int TDateHelper::GetWeekdayIndexOfMonth() const
{
    // Days 1 to 7 give 1 and days 15 to 21 give 3, whatever weekday the month begins with.
    return DaysOfMonth() == 0 ? 0 : (FDay - 1) / 7 + 1;
}

TDateTime TDateHelper::GetWeekdayOfMonthByIndex(int AWeekday, int AIndex) const
{
    TDateTime date = GetFirstWeekdayOfMonth(AWeekday);
    // The loop below ends because it starts from a day of this month, so a missing weekday has to
    // leave here.
    if (TDateUtils::InvalidDate(date))
        return NullDateTime;
    date += 7 * (std::clamp(AIndex, 1, MaxWeekdayIndex) - 1);
    // First Tuesday on day 3 of a 30-day month, index 5: 3 + 28 is past the end, one week back
    // gives day 24, the fourth.
    while (!FCalendarArithmetic->InSameMonth(date, FDate))
        date -= 7;
    return date;
}

TDateTime TDateHelper::GetWeekdayOfMonthByReverseIndex(int AWeekday, int AReverseIndex) const
{
    TDateTime date = GetLastWeekdayOfMonth(AWeekday);
    if (TDateUtils::InvalidDate(date))
        return NullDateTime;
    date -= 7 * (std::clamp(AReverseIndex, 1, MaxWeekdayIndex) - 1);
    // Last Tuesday on day 24, reverse index 5: 28 days back lies in the month before, one week
    // forward gives day 3.
    while (!FCalendarArithmetic->InSameMonth(date, FDate))
        date += 7;
    return date;
}

bool TDateHelper::GetIsLastWeekdayOfMonth(int AWeekday) const
{
    // The range test stands first so that InSameMonth is not asked about a date without a month.
    return DaysOfMonth() > 0 && DayOfTheWeek(FDate) == AWeekday && !FCalendarArithmetic->InSameMonth(FDate + 7, FDate);
}

bool TDateHelper::GetIsLastWeekdayOfMonth(const TCalendarArithmetic* ACalendarArithmetic, int AWeekday, TDateTime ADate)
{
    return TDateHelper(ACalendarArithmetic, ADate).GetIsLastWeekdayOfMonth(AWeekday);
}

TDateTime TDateHelper::GetDayAfter(int AAfterDays, bool AInSameYear) const
{
    return FCalendarArithmetic->IncDay(AAfterDays, AInSameYear, FDate);
}

TDateTime TDateHelper::GetDayBefore(int ABeforeDays, bool AInSameYear) const
{
    // The lowest int has no positive counterpart and negating it would overflow, so the highest
    // int stands in for it.
    const int days = ABeforeDays == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -ABeforeDays;
    return FCalendarArithmetic->IncDay(days, AInSameYear, FDate);
}
