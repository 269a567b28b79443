#pragma once

// Every N years at a fixed distance from a festival (two days before Easter,
// on a solar term ...). The distance is that of the start date from the
// festival in the start date's year; it stays within the festival's year.

#include "RecurrencePattern.h"

class TRegularRecurrence : public TRecurrencePatternBase {
public:
    using TRecurrencePatternBase::TRecurrencePatternBase;

protected:
    // The base range narrowed to the years the festival is known in.
    TDateTime GetMaxDate() const override;
    TDateTime GetMinDate() const override;
    TDateTime DoGetThisOrNextDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const override;
    TDateTime DoGetPrevDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const override;
    int32_t DoGetRecurrenceTimes(TDateTime AStartDate, TDateTime AEndDate) const override;
    TDateTime DoGetDueDateOfTimes(int32_t ATimes, TDateTime AFirstDueDate) const override;
    bool DoIsADueDate(TDateTime ADate) const override;
    // The settings' calendar system knows the festival.
    bool IsValidPattern() const override;

private:
    // The due date in the (stepping calendar's) year of ADate; null when the
    // festival has none that year.
    TDateTime GetDueDateInYear(TDateTime ADate) const;
    TDateTime IncYear(int64_t ANumber, TDateTime ADate) const;
};
