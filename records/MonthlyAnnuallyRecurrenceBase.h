#pragma once

// Series that step whole months or years in the settings' calendar system and
// fall on one position within the month: a day of the month (from its start
// or its end), the n-th work day or weekend day (from either end), the n-th
// weekday or the last weekday. The position is that of the series' first
// date; a month without it takes the nearest existing one.

#include "RecurrencePattern.h"

class TMonthlyAnnuallyRecurrenceBase : public TRecurrencePatternBase {
public:
    using TRecurrencePatternBase::TRecurrencePatternBase;

protected:
    TDateTime DoGetThisOrNextDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const override;
    TDateTime DoGetPrevDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const override;
    int32_t DoGetRecurrenceTimes(TDateTime AStartDate, TDateTime AEndDate) const override;
    TDateTime DoGetDueDateOfTimes(int32_t ATimes, TDateTime AFirstDueDate) const override;
    bool DoIsADueDate(TDateTime ADate) const override;
    bool IsValidPattern() const override;

    // The sub-pattern's ordinal: 0 day n, 1 day n from the end, 2 n-th work
    // day, 3 from the end, 4 n-th weekend day, 5 from the end, 6 n-th
    // weekday, 7 last weekday.
    virtual int32_t GetSubPattern() const = 0;
    // ANumber months (years) from ADate; null outside the calendar's range.
    virtual TDateTime IncPeriod(int32_t ANumber, TDateTime ADate) const = 0;
    virtual int32_t PeriodsBetween(TDateTime ADate1, TDateTime ADate2) const = 0;
    // A date in the month that holds the due date of APeriodDate's period.
    virtual TDateTime AlignPeriod(TDateTime APeriodDate, TDateTime AFirstDueDate) const;

    // The due date in the month of APeriodDate; null when it has none.
    TDateTime GetDueDateInPeriod(TDateTime APeriodDate, TDateTime AFirstDueDate) const;
    // The settings' own calendar system.
    const TCalendarArithmetic* Calendar() const;

private:
    // The due date of the period ANumber periods from APeriodDate.
    TDateTime DueDateOfPeriod(int64_t ANumber, TDateTime APeriodDate, TDateTime AFirstDueDate) const;
};
