#pragma once

// On some weekdays of every N-th week. Weeks start on the settings' first day
// of the week and count from the week of the series' first date.

#include "RecurrencePattern.h"

class TWeeklyRecurrence : public TRecurrencePatternBase {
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
    // The first day of the week of ADate.
    TDateTime WeekStart(TDateTime ADate) const;
    // The days of the weekly set in the week from AWeekStart that lie from
    // AFrom to ATo (both counted).
    int CountInWeek(TDateTime AWeekStart, TDateTime AFrom, TDateTime ATo) const;
};
