#include "MonthlyRecurrence.h"

#include "CalendarArithmetic.h"

int32_t TMonthlyRecurrence::GetSubPattern() const
{
    return static_cast<int32_t>(RecurrenceInfo().GetMonthlyPattern());
}

TDateTime TMonthlyRecurrence::IncPeriod(int32_t ANumber, TDateTime ADate) const
{
    return Calendar()->IncMonth(ANumber, ADate);
}

int32_t TMonthlyRecurrence::PeriodsBetween(TDateTime ADate1, TDateTime ADate2) const
{
    return Calendar()->MonthsBetween(ADate1, ADate2);
}
