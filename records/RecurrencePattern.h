#pragma once

// Turns recurrence settings into due dates: the first date of a series, the
// date on or after a moment, the next and previous ones, the n-th one and the
// number of dates between two dates. Each kind of pattern fills the abstract
// steps; the base bounds every result by the series' range and the calendar's
// supported dates. Dates are whole days; the null date means "none".
//
// Settings that cannot give a date (no calendar, a frequency below 1, an end
// after fewer than one occurrence, a sub-pattern without the days it needs)
// give no dates and a count of 0; nothing here raises for date arithmetic.

#include "Object.h"
#include "RecurrenceInfo.h"

class TCalendarArithmetic;

class TRecurrencePatternBase : public TObject {
public:
    // The settings are read at each call and must outlive the pattern.
    explicit TRecurrencePatternBase(const IRecurrenceInfo& ARecurrenceInfo);
    ~TRecurrencePatternBase() override;

    const IRecurrenceInfo& RecurrenceInfo() const { return FRecurrenceInfo; }

    // The first due date on or after AStartDate.
    TDateTime GetAdjustedRecurrenceStartDate(TDateTime AStartDate) const;
    // The first due date whose occurrence begins after AFromDateTime (now).
    TDateTime GetNextDueDate() const;
    TDateTime GetNextDueDate(TDateTime AFromDateTime) const;
    // The first due date whose occurrence has not ended at AFromDateTime (now);
    // an occurrence without a duration, or of one minute or less, lasts a minute.
    TDateTime GetThisOrNextDueDate() const;
    TDateTime GetThisOrNextDueDate(TDateTime AFromDateTime) const;
    bool HasNextDueDate() const;
    bool HasNextDueDate(TDateTime AFromDateTime) const;
    bool HasThisOrNextDueDate() const;
    bool HasThisOrNextDueDate(TDateTime AFromDateTime) const;
    // Whether a series' occurrence begins on the day of ADate.
    bool IsADueDate(TDateTime ADate) const;
    // The last due date before the day of AFromDateTime (now).
    TDateTime GetPrevDueDate() const;
    TDateTime GetPrevDueDate(TDateTime AFromDateTime) const;
    // The ARecurrenceTimes-th due date of a series from AStartDate (the first
    // is the 1st); the latest supported date when it lies beyond; null below 1.
    TDateTime GetRecurrenceEndDateAfterTimes(int32_t ARecurrenceTimes, TDateTime AStartDate) const;
    // The due dates of a series from AStartDate up to the day of AEndDate.
    int32_t GetRecurrenceTimesBetweenDates(TDateTime AStartDate, TDateTime AEndDate) const;

protected:
    // The latest and earliest dates a series may reach.
    virtual TDateTime GetMaxDate() const;
    virtual TDateTime GetMinDate() const;
    // The first due date on or after AFromDate (> AFirstDueDate, in range).
    virtual TDateTime DoGetThisOrNextDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const = 0;
    // The last due date before AFromDate (> AFirstDueDate, in range).
    virtual TDateTime DoGetPrevDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const = 0;
    // The due dates from AStartDate to AEndDate, both due dates and counted.
    virtual int32_t DoGetRecurrenceTimes(TDateTime AStartDate, TDateTime AEndDate) const = 0;
    // The ATimes-th due date (ATimes >= 1); past the supported range a date
    // after GetMaxDate or the latest date itself.
    virtual TDateTime DoGetDueDateOfTimes(int32_t ATimes, TDateTime AFirstDueDate) const = 0;
    // Whether a date can be a due date of the pattern, the frequency aside.
    virtual bool DoIsADueDate(TDateTime ADate) const = 0;
    // Steps day by day from ADate to the first date in range that DoIsADueDate.
    virtual TDateTime FindThisOrNextDueDate(TDateTime ADate) const;
    // Whether the settings' sub-pattern can give any date.
    virtual bool IsValidPattern() const = 0;

    bool IsDueDateInRange(TDateTime ADate) const;
    // The first due date on or after the day of ADate; null when none.
    TDateTime GetFirstDueDateFrom(TDateTime ADate) const;
    TDateTime GetNextDueDateAfter(TDateTime ADate) const;
    // The settings' end date plus the begin time.
    TDateTime GetRecurrenceEndDateTime() const;
    // The weekdays that are not work days.
    TDaysOfWeek GetWorkends() const;
    int64_t Frequency() const { return FRecurrenceInfo.GetRecurrenceFrequency(); }
    // The calendar system the series steps in (nullptr without one).
    TCalendarArithmetic* RecurrenceCalendar() const;
    // A calendar, a frequency of 1 or more, a repeat count of 1 or more for a
    // series that ends after a count, and a valid sub-pattern.
    bool CanRecur() const;

    static int64_t DaysBetween(TDateTime AFrom, TDateTime ATo);

private:
    TDateTime GetDueDateFrom(bool ANextOnly, TDateTime AFromDateTime) const;
    // The last due date on or before the day of ADate (>= AFirstDueDate).
    TDateTime LastDueDateOnOrBefore(TDateTime ADate, TDateTime AFirstDueDate) const;
    // ADate, or null when it lies past the series' end or the supported range.
    TDateTime InSeries(TDateTime ADate) const;

    const IRecurrenceInfo& FRecurrenceInfo;
};
