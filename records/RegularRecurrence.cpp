/*
 * Gives the dates of a series that follows a festival every N years. Two calendars take part: the
 * settings' own one knows the festival and its supported years, and the recurrence calendar steps
 * the years and days. Each step finds a year that belongs to the series, lets GetDueDateInYear
 * turn it into a date, and moves by one more frequency if that date falls on the wrong side of the
 * day asked about.
 */
#include "RegularRecurrence.h"

#include "CalendarArithmetic.h"
#include "qvDateUtils.h"

#include <algorithm>

namespace {

// Bounds the step in both directions so that the cast to int in IncYear keeps its value.
constexpr int64_t MaxYearStep = 20000;

} // namespace

TDateTime TRegularRecurrence::GetMaxDate() const
{
    const TCalendarArithmetic* own = RecurrenceInfo().GetCalendarArithmetic();
    const TDateTime base = TRecurrencePatternBase::GetMaxDate();
    if (own == nullptr)
        return base;
    const TDateTime festival = own->FestivalSupportsMaxDate(RecurrenceInfo().GetFestivalIdentifier());
    // The narrower limit wins; without a festival limit the base range stands.
    return TDateUtils::InvalidDate(festival) ? base : std::min(base, TDateUtils::DateOf(festival));
}

TDateTime TRegularRecurrence::GetMinDate() const
{
    const TCalendarArithmetic* own = RecurrenceInfo().GetCalendarArithmetic();
    const TDateTime base = TRecurrencePatternBase::GetMinDate();
    if (own == nullptr)
        return base;
    const TDateTime festival = own->FestivalSupportsMinDate(RecurrenceInfo().GetFestivalIdentifier());
    return TDateUtils::InvalidDate(festival) ? base : std::max(base, TDateUtils::DateOf(festival));
}

bool TRegularRecurrence::IsValidPattern() const
{
    const TCalendarArithmetic* own = RecurrenceInfo().GetCalendarArithmetic();
    return own != nullptr && own->GetFestivalIdentifiers().contains(RecurrenceInfo().GetFestivalIdentifier());
}

bool TRegularRecurrence::DoIsADueDate(TDateTime /*ADate*/) const
{
    // Each day is accepted, so the base search returns the start day itself when it is in range.
    // That day is the first date, and its distance from the festival defines the later ones.
    return true;
}

TDateTime TRegularRecurrence::IncYear(int64_t ANumber, TDateTime ADate) const
{
    if (ANumber > MaxYearStep || ANumber < -MaxYearStep || TDateUtils::InvalidDate(ADate))
        return NullDateTime;
    return ANumber == 0 ? ADate : RecurrenceCalendar()->IncYear(static_cast<int>(ANumber), ADate);
}

TDateTime TRegularRecurrence::GetDueDateInYear(TDateTime ADate) const
{
    if (TDateUtils::InvalidDate(ADate))
        return NullDateTime;
    const TDateTime festival =
        RecurrenceInfo().GetCalendarArithmetic()->FestivalDayOfYear(RecurrenceInfo().GetFestivalIdentifier(), ADate);
    if (TDateUtils::InvalidDate(festival))
        return NullDateTime;
    // The offset is taken from the settings on each call, so changing the start date shifts the
    // whole series.
    return RecurrenceCalendar()->IncDay(
        TRecurrenceInfo::GetDaysBetweenRecurrenceStartDateAndFestivalDate(RecurrenceInfo()), true,
        TDateUtils::DateOf(festival));
}

TDateTime TRegularRecurrence::DoGetThisOrNextDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const
{
    // Years past the last series year. With a first date in 2020, a frequency of 3 and 5 years
    // between, the rest is 2, so the step is 3 - 2 = 1 year, to 2026.
    const int64_t rest = RecurrenceCalendar()->YearsBetween(AFromDate, AFirstDueDate) % Frequency();
    const TDateTime year = IncYear(rest == 0 ? 0 : Frequency() - rest, AFromDate);
    TDateTime result = GetDueDateInYear(year);
    // Happens when the day asked about lies in a series year but after that year's date; the next
    // candidate is a full frequency later.
    if (!TDateUtils::InvalidDate(result) && result < TDateUtils::DateOf(AFromDate))
        result = GetDueDateInYear(IncYear(Frequency(), year));
    return result;
}

TDateTime TRegularRecurrence::DoGetPrevDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const
{
    // The series' year on or before AFromDate's, then the one before it.
    const int64_t rest = RecurrenceCalendar()->YearsBetween(AFromDate, AFirstDueDate) % Frequency();
    const TDateTime year = IncYear(-rest, AFromDate);
    TDateTime result = GetDueDateInYear(year);
    // From a day in 2026 before that year's date, the 2026 date is not earlier, so the answer
    // comes from 2023. A series year without the festival also falls back once.
    if (TDateUtils::InvalidDate(result) || result >= TDateUtils::DateOf(AFromDate))
        result = GetDueDateInYear(IncYear(-Frequency(), year));
    return result;
}

int32_t TRegularRecurrence::DoGetRecurrenceTimes(TDateTime AStartDate, TDateTime AEndDate) const
{
    // Both ends count: 6 years at a frequency of 3 give 6 / 3 + 1 = 3 dates.
    return static_cast<int32_t>(RecurrenceCalendar()->YearsBetween(AStartDate, AEndDate) / Frequency() + 1);
}

TDateTime TRegularRecurrence::DoGetDueDateOfTimes(int32_t ATimes, TDateTime AFirstDueDate) const
{
    // The first date is number 1, so the third at a frequency of 3 lies 6 years on.
    const TDateTime result = GetDueDateInYear(IncYear(Frequency() * (int64_t(ATimes) - 1), AFirstDueDate));
    return TDateUtils::InvalidDate(result) ? GetMaxDate() : result;
}
