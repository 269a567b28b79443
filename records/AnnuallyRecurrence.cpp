/*
 * Moves a yearly series by years of the settings' calendar system, leaving the date arithmetic to
 * that calendar.
 */
#include "AnnuallyRecurrence.h"

#include "CalendarArithmetic.h"

int32_t TAnnuallyRecurrence::GetSubPattern() const
{
    return static_cast<int32_t>(RecurrenceInfo().GetAnnuallyPattern());
}

TDateTime TAnnuallyRecurrence::IncPeriod(int32_t ANumber, TDateTime ADate) const
{
    return Calendar()->IncYear(ANumber, ADate);
}

int32_t TAnnuallyRecurrence::PeriodsBetween(TDateTime ADate1, TDateTime ADate2) const
{
    return Calendar()->YearsBetween(ADate1, ADate2);
}

TDateTime TAnnuallyRecurrence::AlignPeriod(TDateTime APeriodDate, TDateTime AFirstDueDate) const
{
    const TCalendarArithmetic* calendar = Calendar();
    int year = 0, month = 0, day = 0, firstYear = 0, firstMonth = 0;
    calendar->FromGregorian(year, month, day, APeriodDate);
    // Both calls write to day, which is not read afterwards, since the result is the first of the
    // month.
    calendar->FromGregorian(firstYear, firstMonth, day, AFirstDueDate);
    // The leap information must go before ToGregorian when the target year lacks that leap month.
    if (!calendar->ContainsMonth(year, firstMonth))
        firstMonth = TCalendarArithmetic::ClearLeapInfoOfMonth(firstMonth);
    return calendar->ToGregorian(year, firstMonth, 1);
}
