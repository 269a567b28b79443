/*
 * Answers questions about a series by combining a few abstract steps supplied by each kind of
 * pattern. Most questions first settle the first due date with GetFirstDueDateFrom, which also
 * rejects unusable settings, and only then call the steps, whose date argument must lie after that
 * first date and within range. Results that belong to the series pass through InSeries, which
 * applies its end, while the n-th date and the count of dates are bounded by the calendar alone.
 * The settings are read afresh on each call, so changing them between calls changes the answers.
 */
#include "RecurrencePattern.h"

#include "CalendarArithmetic.h"
#include "qvDateUtils.h"

#include <cmath>

TRecurrencePatternBase::TRecurrencePatternBase(const IRecurrenceInfo& ARecurrenceInfo)
    : FRecurrenceInfo(ARecurrenceInfo)
{
}

TRecurrencePatternBase::~TRecurrencePatternBase() = default;

int64_t TRecurrencePatternBase::DaysBetween(TDateTime AFrom, TDateTime ATo)
{
    // Rounded rather than truncated, because a difference of floating-point days can fall just
    // short of a whole number.
    return std::llround(ATo - AFrom);
}

TCalendarArithmetic* TRecurrencePatternBase::RecurrenceCalendar() const
{
    return TRecurrenceInfo::GetRecurrenceByCalendarArithmetic(FRecurrenceInfo);
}

TDateTime TRecurrencePatternBase::GetMaxDate() const
{
    const TCalendarArithmetic* calendar = RecurrenceCalendar();
    return calendar != nullptr ? TDateUtils::DateOf(calendar->SupportsMaxDate()) : NullDateTime;
}

TDateTime TRecurrencePatternBase::GetMinDate() const
{
    const TCalendarArithmetic* calendar = RecurrenceCalendar();
    return calendar != nullptr ? TDateUtils::DateOf(calendar->SupportsMinDate()) : NullDateTime;
}

// Later steps dereference the calendar and may divide by the frequency, so both are checked here
// before a date is computed. The repeat count matters only for a series that ends after a count.
bool TRecurrencePatternBase::CanRecur() const
{
    if (RecurrenceCalendar() == nullptr || FRecurrenceInfo.GetRecurrenceFrequency() < 1)
        return false;
    if (FRecurrenceInfo.GetRecurrenceRangeType() == TRecurrenceRangeType::rrtEndByTimes &&
        FRecurrenceInfo.GetRecurrenceTimes() < 1)
        return false;
    return IsValidPattern();
}

TDaysOfWeek TRecurrencePatternBase::GetWorkends() const
{
    return TCalendarUtils::GetOtherDaysOfWeek(FRecurrenceInfo.GetWorkdays());
}

TDateTime TRecurrencePatternBase::GetRecurrenceEndDateTime() const
{
    return FRecurrenceInfo.GetRecurrenceEndDate() + TDateUtils::TimeOf(FRecurrenceInfo.GetBeginTime());
}

// The bounds come from virtual methods, so a pattern that narrows its range also narrows this
// test.
bool TRecurrencePatternBase::IsDueDateInRange(TDateTime ADate) const
{
    if (ADate < GetMinDate() || ADate > GetMaxDate())
        return false;
    return DoIsADueDate(ADate);
}

// The given day is tested before the first step, so a date that already fits is returned
// unchanged. The check against the last date is what ends the loop when no day matches.
TDateTime TRecurrencePatternBase::FindThisOrNextDueDate(TDateTime ADate) const
{
    const TDateTime maxDate = GetMaxDate();
    while (!IsDueDateInRange(ADate)) {
        ADate += 1;
        if (ADate > maxDate)
            return NullDateTime;
    }
    return ADate;
}

TDateTime TRecurrencePatternBase::GetFirstDueDateFrom(TDateTime ADate) const
{
    if (!CanRecur() || TDateUtils::InvalidDate(ADate))
        return NullDateTime;
    const TDateTime minDate = GetMinDate();
    // A start before the supported range moves up to its first day; any other start loses its time
    // of day, since due dates are whole days.
    const TDateTime start = ADate < minDate ? minDate : TDateUtils::DateOf(ADate);
    if (start > GetMaxDate())
        return NullDateTime;
    return FindThisOrNextDueDate(start);
}

TDateTime TRecurrencePatternBase::GetNextDueDateAfter(TDateTime ADate) const
{
    // Starting from the following day keeps the day of ADate itself out of the result.
    return GetFirstDueDateFrom(TDateUtils::DateOf(ADate) + 1);
}

TDateTime TRecurrencePatternBase::GetAdjustedRecurrenceStartDate(TDateTime AStartDate) const
{
    return GetFirstDueDateFrom(AStartDate);
}

TDateTime TRecurrencePatternBase::InSeries(TDateTime ADate) const
{
    if (TDateUtils::InvalidDate(ADate))
        return NullDateTime;
    // ADate is a midnight and the limit includes the begin time, so the end day itself still
    // belongs to the series. With an end on the 10th and a begin at 09:00, the 10th passes and the
    // 11th does not.
    if (FRecurrenceInfo.GetRecurrenceRangeType() != TRecurrenceRangeType::rrtNoEndDate &&
        ADate > GetRecurrenceEndDateTime())
        return NullDateTime;
    if (ADate < GetMinDate() || ADate > GetMaxDate())
        return NullDateTime;
    return ADate;
}

// Shared by the next and the this-or-next questions, which differ only in whether an occurrence
// already running still counts.
TDateTime TRecurrencePatternBase::GetDueDateFrom(bool ANextOnly, TDateTime AFromDateTime) const
{
    const TDateTime first = GetFirstDueDateFrom(FRecurrenceInfo.GetRecurrenceStartDate());
    if (TDateUtils::InvalidDate(first) || TDateUtils::InvalidDate(AFromDateTime))
        return NullDateTime;
    const TDateTime begin = TDateUtils::TimeOf(FRecurrenceInfo.GetBeginTime());
    const int64_t duration = FRecurrenceInfo.GetDurationMinutes();
    // Length as a fraction of a day: 0 or 1 minute becomes 1/1440, 60 minutes become 60/1440.
    const double lasting = (duration < 2 ? 1.0 : static_cast<double>(duration)) / MinsPerDay;
    auto pending = [&](TDateTime ADate) {
        // Both tests are strict. For an occurrence from 09:00 to 10:00, a moment of 09:30 is
        // pending only when running ones count, and exactly 10:00 is not pending in either case.
        return AFromDateTime < ADate + begin || (!ANextOnly && AFromDateTime < ADate + begin + lasting);
    };
    if (pending(first))
        return InSeries(first);
    const TDateTime day = TDateUtils::DateOf(AFromDateTime);
    // The first date has just been ruled out, so the search starts at the day after it at the
    // earliest, as the pattern's step requires. Otherwise it starts today if an occurrence today
    // would still be pending, or else tomorrow.
    const TDateTime from = day <= first ? first + 1 : (pending(day) ? day : day + 1);
    if (from > GetMaxDate())
        return NullDateTime;
    return InSeries(DoGetThisOrNextDueDate(from, first));
}

TDateTime TRecurrencePatternBase::GetNextDueDate() const
{
    return GetNextDueDate(Now());
}

TDateTime TRecurrencePatternBase::GetNextDueDate(TDateTime AFromDateTime) const
{
    return GetDueDateFrom(true, AFromDateTime);
}

TDateTime TRecurrencePatternBase::GetThisOrNextDueDate() const
{
    return GetThisOrNextDueDate(Now());
}

TDateTime TRecurrencePatternBase::GetThisOrNextDueDate(TDateTime AFromDateTime) const
{
    return GetDueDateFrom(false, AFromDateTime);
}

bool TRecurrencePatternBase::HasNextDueDate() const
{
    return !TDateUtils::InvalidDate(GetNextDueDate());
}

bool TRecurrencePatternBase::HasNextDueDate(TDateTime AFromDateTime) const
{
    return !TDateUtils::InvalidDate(GetNextDueDate(AFromDateTime));
}

bool TRecurrencePatternBase::HasThisOrNextDueDate() const
{
    return !TDateUtils::InvalidDate(GetThisOrNextDueDate());
}

bool TRecurrencePatternBase::HasThisOrNextDueDate(TDateTime AFromDateTime) const
{
    return !TDateUtils::InvalidDate(GetThisOrNextDueDate(AFromDateTime));
}

bool TRecurrencePatternBase::IsADueDate(TDateTime ADate) const
{
    // Asked by day: an occurrence of an earlier day that still runs past
    // midnight does not hide the one of this day.
    const TDateTime first = GetFirstDueDateFrom(FRecurrenceInfo.GetRecurrenceStartDate());
    if (TDateUtils::InvalidDate(first) || TDateUtils::InvalidDate(ADate))
        return false;
    const TDateTime day = TDateUtils::DateOf(ADate);
    if (day < first || day > GetMaxDate())
        return false;
    // The first date is answered directly because the pattern's step accepts only later days. For
    // others, the day is due exactly when the search from it comes back with the same day.
    const TDateTime due = day == first ? first : DoGetThisOrNextDueDate(day, first);
    return !TDateUtils::InvalidDate(InSeries(due)) && due == day;
}

TDateTime TRecurrencePatternBase::LastDueDateOnOrBefore(TDateTime ADate, TDateTime AFirstDueDate) const
{
    const TDateTime maxDate = GetMaxDate();
    // An end beyond the supported range is pulled back to the last day, keeping the steps below
    // within their allowed input.
    const TDateTime day = ADate > maxDate ? maxDate : TDateUtils::DateOf(ADate);
    if (day < AFirstDueDate)
        return NullDateTime;
    if (day == AFirstDueDate)
        return AFirstDueDate;
    // The step back finds only dates before the given day, so the day itself has to be tried
    // first.
    const TDateTime next = DoGetThisOrNextDueDate(day, AFirstDueDate);
    if (!TDateUtils::InvalidDate(next) && next == day)
        return day;
    const TDateTime prev = DoGetPrevDueDate(day, AFirstDueDate);
    return TDateUtils::InvalidDate(prev) || prev < AFirstDueDate ? NullDateTime : prev;
}

TDateTime TRecurrencePatternBase::GetPrevDueDate() const
{
    return GetPrevDueDate(Now());
}

TDateTime TRecurrencePatternBase::GetPrevDueDate(TDateTime AFromDateTime) const
{
    const TDateTime first = GetFirstDueDateFrom(FRecurrenceInfo.GetRecurrenceStartDate());
    if (TDateUtils::InvalidDate(first) || TDateUtils::InvalidDate(AFromDateTime))
        return NullDateTime;
    const TDateTime day = TDateUtils::DateOf(AFromDateTime);
    if (day <= first)
        return NullDateTime;
    // Going back one day excludes the day asked about; the check above ensures that this day is
    // not before the first date.
    return InSeries(LastDueDateOnOrBefore(day - 1, first));
}

TDateTime TRecurrencePatternBase::GetRecurrenceEndDateAfterTimes(int32_t ARecurrenceTimes, TDateTime AStartDate) const
{
    if (ARecurrenceTimes < 1)
        return NullDateTime;
    const TDateTime first = GetFirstDueDateFrom(AStartDate);
    if (TDateUtils::InvalidDate(first))
        return NullDateTime;
    const TDateTime result = DoGetDueDateOfTimes(ARecurrenceTimes, first);
    const TDateTime maxDate = GetMaxDate();
    // A count that runs past the range ends at the last supported date, whereas settings without a
    // first date have already returned null above.
    if (TDateUtils::InvalidDate(result) || result > maxDate)
        return maxDate;
    return result;
}

int32_t TRecurrencePatternBase::GetRecurrenceTimesBetweenDates(TDateTime AStartDate, TDateTime AEndDate) const
{
    const TDateTime first = GetFirstDueDateFrom(AStartDate);
    if (TDateUtils::InvalidDate(first) || TDateUtils::InvalidDate(AEndDate))
        return 0;
    // The count needs a due date at both ends, so the end is first moved back to one. An end
    // before the first date gives null here and a count of 0.
    const TDateTime last = LastDueDateOnOrBefore(AEndDate, first);
    if (TDateUtils::InvalidDate(last))
        return 0;
    return DoGetRecurrenceTimes(first, last);
}
