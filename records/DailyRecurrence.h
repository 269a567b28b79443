#pragma once

// Every N days, every work day or every weekend day (the work-day series
// ignore the frequency).

#include "RecurrencePattern.h"

class TDailyRecurrence : public TRecurrencePatternBase {
public:
    using TRecurrencePatternBase::TRecurrencePatternBase;

protected:
    TDateTime DoGetThisOrNextDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const override;
    TDateTime DoGetPrevDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const override;
    int32_t DoGetRecurrenceTimes(TDateTime AStartDate, TDateTime AEndDate) const override;
    TDateTime DoGetDueDateOfTimes(int32_t ATimes, TDateTime AFirstDueDate) const override;
    bool DoIsADueDate(TDateTime ADate) const override;
    bool IsValidPattern() const override;

private:
    bool IsEveryDay() const;
    // The work days or the weekend days of a work-day series.
    TDaysOfWeek DaySet() const;
};

// The days of the set from one due date to another, both in the set and
// counted (the days of the week ignore every frequency).
int32_t CountDaysOfSetBetween(TDaysOfWeek ADays, TDateTime AStartDate, TDateTime AEndDate);
