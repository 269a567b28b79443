/*
 * Works out dates for tasks that start again from the moment they are completed, without building
 * a pattern object. The next date and the n-th date are both expressed as a number of units and
 * handed to Step, which adds them in days, weeks, months or years and bounds the result by the
 * calendar's range. Nothing is kept between calls, and settings that cannot give a date yield the
 * null date.
 */
#include "RecurrenceOnCompletionTimePattern.h"

#include "CalendarArithmetic.h"
#include "qvDateUtils.h"

namespace {

// More months than any calendar's supported range holds.
constexpr int64_t MaxUnits = 200000;
// More days than any calendar's supported range holds.
constexpr int64_t MaxDays = 4000000;

} // namespace

TDateTime ClampDateToCalendarRange(const IRecurrenceInfo& ARecurrenceInfo, TDateTime ADate)
{
    const TCalendarArithmetic* calendar = ARecurrenceInfo.GetCalendarArithmetic();
    if (calendar == nullptr || TDateUtils::InvalidDate(ADate))
        return NullDateTime;
    const TDateTime minDate = calendar->SupportsMinDate();
    const TDateTime maxDate = calendar->SupportsMaxDate();
    // Compared by day, so a moment late on the last supported day keeps its time of day, while a
    // later day is replaced by the bound itself.
    if (TDateUtils::DateOf(ADate) < TDateUtils::DateOf(minDate))
        return minDate;
    if (TDateUtils::DateOf(ADate) > TDateUtils::DateOf(maxDate))
        return maxDate;
    return ADate;
}

TDateTime TRecurrenceOnCompletionTimePattern::GetAdjustedRecurrenceStartDate(const IRecurrenceInfo& ARecurrenceInfo,
                                                                             TDateTime ARecurrenceStartDate)
{
    return ClampDateToCalendarRange(ARecurrenceInfo, ARecurrenceStartDate);
}

TDateTime TRecurrenceOnCompletionTimePattern::Step(const IRecurrenceInfo& AInfo, int64_t AUnits, TDateTime AFromDate)
{
    const TCalendarArithmetic* calendar = AInfo.GetCalendarArithmetic();
    if (calendar == nullptr || TDateUtils::InvalidDate(AFromDate))
        return NullDateTime;
    const TDateTime maxDate = calendar->SupportsMaxDate();
    TDateTime result = NullDateTime;
    switch (AInfo.GetRecurrencePattern()) {
    case TRecurrencePattern::rpDaily:
        // The count is tested before the addition, so a huge frequency ends at the last supported
        // date instead of producing a number far outside the date range.
        result = AUnits > MaxDays ? maxDate : AFromDate + static_cast<double>(AUnits);
        break;
    case TRecurrencePattern::rpWeekly:
        // The same limit expressed in weeks: 4000000 / 7 gives 571428.
        result = AUnits > MaxDays / 7 ? maxDate : AFromDate + static_cast<double>(AUnits) * 7;
        break;
    case TRecurrencePattern::rpMonthly:
    case TRecurrencePattern::rpAnnually: {
        // This test must stay ahead of the cast below: the calendar takes an int, and a larger
        // 64-bit count would be cut to a wrong number.
        if (AUnits > MaxUnits)
            return maxDate;
        const auto units = static_cast<int>(AUnits);
        result = AInfo.GetRecurrencePattern() == TRecurrencePattern::rpMonthly ? calendar->IncMonth(units, AFromDate)
                                                                               : calendar->IncYear(units, AFromDate);
        // A step that leaves the supported range ends at its last day.
        if (TDateUtils::InvalidDate(result))
            return maxDate;
        break;
    }
    default:
        return NullDateTime;
    }
    return ClampDateToCalendarRange(AInfo, result);
}

TDateTime TRecurrenceOnCompletionTimePattern::GetNextDueDate(const IRecurrenceInfo& ARecurrenceInfo,
                                                             TDateTime AFromDate)
{
    const int64_t frequency = ARecurrenceInfo.GetRecurrenceFrequency();
    if (frequency < 1)
        return NullDateTime;
    return Step(ARecurrenceInfo, frequency, AFromDate);
}

TDateTime TRecurrenceOnCompletionTimePattern::GetRecurrenceEndDateAfterTimes(const IRecurrenceInfo& ARecurrenceInfo,
                                                                             int32_t ARecurrenceTimes,
                                                                             TDateTime AStartDate)
{
    const int64_t frequency = ARecurrenceInfo.GetRecurrenceFrequency();
    if (frequency < 1 || ARecurrenceTimes < 1)
        return NullDateTime;
    // The start counts as the first date, so 5 times at a frequency of 2 is (5 - 1) * 2 = 8 units
    // on. The count is widened first so that the product is formed in 64 bits.
    return Step(ARecurrenceInfo, (int64_t(ARecurrenceTimes) - 1) * frequency, AStartDate);
}
