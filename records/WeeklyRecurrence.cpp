#include "WeeklyRecurrence.h"

#include "qvDateUtils.h"

#include <algorithm>

bool TWeeklyRecurrence::IsValidPattern() const
{
    const int32_t firstDay = RecurrenceInfo().GetFirstDayOfWeek();
    return !RecurrenceInfo().GetWeeklyPattern().IsEmpty() && firstDay >= 1 && firstDay <= 7;
}

bool TWeeklyRecurrence::DoIsADueDate(TDateTime ADate) const
{
    return TCalendarUtils::DayOfWeekIs(ADate, RecurrenceInfo().GetWeeklyPattern());
}

TDateTime TWeeklyRecurrence::WeekStart(TDateTime ADate) const
{
    const int offset = (TCalendarUtils::GetDayOfWeek(ADate) - RecurrenceInfo().GetFirstDayOfWeek() + 7) % 7;
    return ADate - offset;
}

int TWeeklyRecurrence::CountInWeek(TDateTime AWeekStart, TDateTime AFrom, TDateTime ATo) const
{
    const TDaysOfWeek days = RecurrenceInfo().GetWeeklyPattern();
    int count = 0;
    for (int i = 0; i < 7; ++i) {
        const TDateTime day = AWeekStart + i;
        if (day >= AFrom && day <= ATo && TCalendarUtils::DayOfWeekIs(day, days))
            ++count;
    }
    return count;
}

TDateTime TWeeklyRecurrence::DoGetThisOrNextDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const
{
    const TDaysOfWeek days = RecurrenceInfo().GetWeeklyPattern();
    if (days.IsEmpty())
        return NullDateTime;
    const TDateTime firstWeek = WeekStart(AFirstDueDate);
    TDateTime week = std::max(WeekStart(AFromDate), firstWeek);
    const int64_t rest = (DaysBetween(firstWeek, week) / 7) % Frequency();
    if (rest != 0)
        week += static_cast<double>(Frequency() - rest) * 7;
    // The series' week of AFromDate, then the one after it: the set is not
    // empty, so the second has a due day.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 7; ++i) {
            const TDateTime day = week + i;
            if (day >= AFromDate && TCalendarUtils::DayOfWeekIs(day, days))
                return day;
        }
        week += static_cast<double>(Frequency()) * 7;
    }
    return NullDateTime;
}

TDateTime TWeeklyRecurrence::DoGetPrevDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const
{
    const TDaysOfWeek days = RecurrenceInfo().GetWeeklyPattern();
    if (days.IsEmpty())
        return NullDateTime;
    const TDateTime firstWeek = WeekStart(AFirstDueDate);
    TDateTime week = WeekStart(AFromDate);
    if (week < firstWeek)
        return NullDateTime;
    week -= static_cast<double>((DaysBetween(firstWeek, week) / 7) % Frequency()) * 7;
    for (int pass = 0; pass < 2 && week >= firstWeek; ++pass) {
        for (int i = 6; i >= 0; --i) {
            const TDateTime day = week + i;
            if (day < AFromDate && day >= AFirstDueDate && TCalendarUtils::DayOfWeekIs(day, days))
                return day;
        }
        week -= static_cast<double>(Frequency()) * 7;
    }
    return NullDateTime;
}

int32_t TWeeklyRecurrence::DoGetRecurrenceTimes(TDateTime AStartDate, TDateTime AEndDate) const
{
    const TDateTime firstWeek = WeekStart(AStartDate);
    const TDateTime lastWeek = WeekStart(AEndDate);
    if (firstWeek == lastWeek)
        return CountInWeek(firstWeek, AStartDate, AEndDate);
    const int64_t periods = (DaysBetween(firstWeek, lastWeek) / 7) / Frequency();
    const int n = RecurrenceInfo().GetWeeklyPattern().Count();
    return static_cast<int32_t>(CountInWeek(firstWeek, AStartDate, firstWeek + 6) + (periods - 1) * n +
                                CountInWeek(lastWeek, lastWeek, AEndDate));
}

TDateTime TWeeklyRecurrence::DoGetDueDateOfTimes(int32_t ATimes, TDateTime AFirstDueDate) const
{
    const TDaysOfWeek days = RecurrenceInfo().GetWeeklyPattern();
    const int n = days.Count();
    if (n == 0)
        return NullDateTime;
    const TDateTime firstWeek = WeekStart(AFirstDueDate);
    const int inFirstWeek = CountInWeek(firstWeek, AFirstDueDate, firstWeek + 6);
    int64_t index = ATimes; // 1-based among the dates still to place
    TDateTime week = firstWeek;
    TDateTime from = AFirstDueDate;
    if (index > inFirstWeek) {
        index -= inFirstWeek;
        const int64_t periods = (index - 1) / n + 1;
        index = (index - 1) % n + 1;
        week = firstWeek + static_cast<double>(periods) * static_cast<double>(Frequency()) * 7;
        from = week;
    }
    for (int i = 0; i < 7; ++i) {
        const TDateTime day = week + i;
        if (day >= from && TCalendarUtils::DayOfWeekIs(day, days) && --index == 0)
            return day;
    }
    return NullDateTime;
}
