#include "RecurrencePatternFactory.h"

#include "AnnuallyRecurrence.h"
#include "DailyRecurrence.h"
#include "MonthlyRecurrence.h"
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
    default:
        return nullptr;
    }
}
