#pragma once

// Every N months of the settings' calendar system.

#include "MonthlyAnnuallyRecurrenceBase.h"

class TMonthlyRecurrence : public TMonthlyAnnuallyRecurrenceBase {
public:
    using TMonthlyAnnuallyRecurrenceBase::TMonthlyAnnuallyRecurrenceBase;

protected:
    int32_t GetSubPattern() const override;
    TDateTime IncPeriod(int32_t ANumber, TDateTime ADate) const override;
    int32_t PeriodsBetween(TDateTime ADate1, TDateTime ADate2) const override;
};
