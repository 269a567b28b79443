/*
 * Finds the due dates of a day-based series in two ways: the every-day pattern steps Frequency()
 * days from the first due date, while the other patterns go through the weekdays of a set and
 * never read the frequency. The calculations ask IsEveryDay first and only then take DaySet.
 */
#include "DailyRecurrence.h"

#include "qvDateUtils.h"

#include <cmath>

bool TDailyRecurrence::IsEveryDay() const
{
    return RecurrenceInfo().GetDailyPattern() == TRecurrenceDailyPattern::rdpEveryDay;
}

TDaysOfWeek TDailyRecurrence::DaySet() const
{
    // The every-day pattern ends in the default branch too, so an empty set means "no due days"
    // only once IsEveryDay is ruled out.
    switch (RecurrenceInfo().GetDailyPattern()) {
    case TRecurrenceDailyPattern::rdpEveryWorkday:
        return RecurrenceInfo().GetWorkdays();
    case TRecurrenceDailyPattern::rdpEveryWorkend:
        return GetWorkends();
    default:
        return {};
    }
}

bool TDailyRecurrence::IsValidPattern() const
{
    return IsEveryDay() || !DaySet().IsEmpty();
}

bool TDailyRecurrence::DoIsADueDate(TDateTime ADate) const
{
    return IsEveryDay() || TCalendarUtils::DayOfWeekIs(ADate, DaySet());
}

TDateTime TDailyRecurrence::DoGetThisOrNextDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const
{
    if (IsEveryDay()) {
        // Frequency() is the divisor and must not be 0. Frequency 3, AFromDate on day 7 after the
        // first due date: rest is 1, the result day 9.
        const int64_t rest = DaysBetween(AFirstDueDate, AFromDate) % Frequency();
        return rest == 0 ? AFromDate : AFromDate + static_cast<double>(Frequency() - rest);
    }
    const TDaysOfWeek days = DaySet();
    if (days.IsEmpty())
        return NullDateTime;
    return TCalendarUtils::DayOfWeekIs(AFromDate, days) ? AFromDate : TCalendarUtils::GetNextDayOfWeek(AFromDate, days);
}

TDateTime TDailyRecurrence::DoGetPrevDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const
{
    if (IsEveryDay()) {
        const int64_t rest = DaysBetween(AFirstDueDate, AFromDate) % Frequency();
        const TDateTime due = rest == 0 ? AFromDate : AFromDate + static_cast<double>(Frequency() - rest);
        // One step back from the due date on or after AFromDate is strictly earlier: with
        // frequency 3, day 7 gives 6 and day 6 gives 3.
        return due - static_cast<double>(Frequency());
    }
    const TDaysOfWeek days = DaySet();
    if (days.IsEmpty())
        return NullDateTime;
    return TCalendarUtils::GetPrevDayOfWeek(AFromDate, days);
}

int32_t CountDaysOfSetBetween(TDaysOfWeek ADays, TDateTime AStartDate, TDateTime AEndDate)
{
    const int n = ADays.Count();
    const int64_t weeks = std::llround(AEndDate - AStartDate) / 7;
    const int s = TCalendarUtils::GetDayOfWeek(AStartDate);
    const int e = TCalendarUtils::GetDayOfWeek(AEndDate);
    int64_t result = n * weeks;
    // Adds the part week, both end days included. Thursday to Tuesday over Monday to Friday: 5 - 3
    // + 2 = 4; the 2 puts back the end days counted between e and s.
    if (s < e)
        result += TCalendarUtils::GetNumberOfDaysOfWeek(ADays, s, e);
    else if (s == e)
        result += 1;
    else
        result += n - TCalendarUtils::GetNumberOfDaysOfWeek(ADays, e, s) + 2;
    return static_cast<int32_t>(result);
}

int32_t TDailyRecurrence::DoGetRecurrenceTimes(TDateTime AStartDate, TDateTime AEndDate) const
{
    if (IsEveryDay())
        return static_cast<int32_t>(DaysBetween(AStartDate, AEndDate) / Frequency() + 1);
    const TDaysOfWeek days = DaySet();
    return days.IsEmpty() ? 0 : CountDaysOfSetBetween(days, AStartDate, AEndDate);
}

TDateTime TDailyRecurrence::DoGetDueDateOfTimes(int32_t ATimes, TDateTime AFirstDueDate) const
{
    if (IsEveryDay())
        return AFirstDueDate + static_cast<double>(Frequency()) * (ATimes - 1);
    const TDaysOfWeek days = DaySet();
    const int n = days.Count();
    if (n == 0)
        return NullDateTime;
    // Whole weeks keep the weekday and leave fewer than n single steps. Eighth time from a
    // Wednesday, Monday to Friday: 7 / 5 = 1 week, then 2 steps to Friday.
    TDateTime result = AFirstDueDate + static_cast<double>((ATimes - 1) / n) * 7;
    for (int i = 0; i < (ATimes - 1) % n; ++i)
        result = TCalendarUtils::GetNextDayOfWeek(result, days);
    return result;
}
