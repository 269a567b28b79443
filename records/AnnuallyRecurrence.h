#pragma once

// Every N years of the settings' calendar system, in the month of the
// series' first date. A series that began in a leap month falls in the
// ordinary month of the same number in years without that leap month.

#include "MonthlyAnnuallyRecurrenceBase.h"

class TAnnuallyRecurrence : public TMonthlyAnnuallyRecurrenceBase {
public:
    using TMonthlyAnnuallyRecurrenceBase::TMonthlyAnnuallyRecurrenceBase;

protected:
    int32_t GetSubPattern() const override;
    TDateTime IncPeriod(int32_t ANumber, TDateTime ADate) const override;
    int32_t PeriodsBetween(TDateTime ADate1, TDateTime ADate2) const override;
    // The first day of AFirstDueDate's month in APeriodDate's year.
    TDateTime AlignPeriod(TDateTime APeriodDate, TDateTime AFirstDueDate) const override;
};
