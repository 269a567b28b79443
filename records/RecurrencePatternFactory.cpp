/*
 * Chooses the pattern class that matches the settings and asks it for the date on which a series
 * reaches a given number of occurrences. Series counted from completion take a separate path
 * through static functions and create no pattern.
 */
#include "RecurrencePatternFactory.h"

#include "AnnuallyRecurrence.h"
#include "DailyRecurrence.h"
#include "MonthlyRecurrence.h"
#include "RecurrenceOnCompletionTimePattern.h"
#include "RegularRecurrence.h"
#include "WeeklyRecurrence.h"

std::unique_ptr<TRecurrencePatternBase>
TRecurrencePatternFactory::CreateRecurrencePattern(const IRecurrenceInfo& ARecurrenceInfo)
{
    switch (ARecurrenceInfo.GetRecurrencePattern()) {
    case TRecurrencePattern::rpDaily:
        return std::make_unique<TDailyRecurrence>(ARecurrenceInfo);
    case TRecurrencePattern::rpWeekly:
        return std::make_unique<TWeeklyRecurrence>(ARecurrenceInfo);
    case TRecurrencePattern::rpMonthly:
        return std::make_unique<TMonthlyRecurrence>(ARecurrenceInfo);
    case TRecurrencePattern::rpAnnually:
        return std::make_unique<TAnnuallyRecurrence>(ARecurrenceInfo);
    case TRecurrencePattern::rpRegular:
        return std::make_unique<TRegularRecurrence>(ARecurrenceInfo);
    // Covers single occurrences as well as stored values outside the enumeration, so callers have
    // to test the result for null.
    default:
        return nullptr;
    }
}

TDateTime TRecurrencePatternFactory::GetRecurrenceEndDateAfterTimes(const IRecurrenceInfo& ARecurrenceInfo,
                                                                    int32_t ATimes, bool AOnCompletionTime)
{
    const TDateTime start = ARecurrenceInfo.GetRecurrenceStartDate();
    if (AOnCompletionTime)
        return TRecurrenceOnCompletionTimePattern::GetRecurrenceEndDateAfterTimes(ARecurrenceInfo, ATimes, start);
    // the count is asked of the series without its end
    TRecurrenceInfo open(&ARecurrenceInfo);
    // A series ending after a count is refused while its stored count is below 1, although ATimes
    // is what is asked here. The separate settings object must be declared before the pattern,
    // which holds a reference to it and so has to be destroyed first.
    open.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    const std::unique_ptr<TRecurrencePatternBase> pattern = CreateRecurrencePattern(open);
    return pattern ? pattern->GetRecurrenceEndDateAfterTimes(ATimes, start) : NullDateTime;
}
