#pragma once

// Where a date lies in its month, in any calendar system: the n-th day, work
// day, weekend day or weekday of the month, counted from the start or from the
// end. Positions past the month's end give the nearest existing one (by index
// the last, by reverse index the first); a month without such a day gives the
// null date. Weekdays are 1 Monday ... 7 Sunday.

#include "CalendarArithmetic.h"
#include "Object.h"
#include "qvDateUtils.h"

class TDateHelper : public TObject {
public:
    // The calendar system is not owned. A date outside its range has no month:
    // every position then gives the null date or 0.
    TDateHelper(const TCalendarArithmetic* ACalendarArithmetic, TDateTime ADate);

    TDateTime Date() const { return FDate; }
    int Year() const { return FYear; }
    int Month() const { return FMonth; }
    int Day() const { return FDay; }

    // Day ADayIndex of the month, clamped to 1..days of the month.
    TDateTime GetDayOfMonthByIndex(int ADayIndex) const;
    // Day ADayReverseIndex counted from the month's end (1 the last), clamped the same way.
    TDateTime GetDayOfMonthByReverseIndex(int ADayReverseIndex) const;
    // 1 for the last day of the month.
    int GetDayReverseIndexOfMonth() const;

    // The AWorkdayIndex-th day of the month whose weekday is in the set
    // (an index below 1 counts as 1); the last such day when there are fewer.
    TDateTime GetWorkdayOfMonthByIndex(TDaysOfWeek AWorkdays, int AWorkdayIndex) const;
    // The same from the month's end; the first such day when there are fewer.
    TDateTime GetWorkdayOfMonthByReverseIndex(TDaysOfWeek AWorkdays, int AWorkdayReverseIndex) const;
    // The days of the set from the first day of the month to the date (from
    // the date to the last day of the month).
    int GetWorkdayIndexOfMonth(TDaysOfWeek AWorkdays) const;
    int GetWorkdayReverseIndexOfMonth(TDaysOfWeek AWorkdays) const;
    // The same four for a set of weekend days.
    TDateTime GetWorkendOfMonthByIndex(TDaysOfWeek AWorkends, int AWorkendIndex) const;
    TDateTime GetWorkendOfMonthByReverseIndex(TDaysOfWeek AWorkends, int AWorkendReverseIndex) const;
    int GetWorkendIndexOfMonth(TDaysOfWeek AWorkends) const;
    int GetWorkendReverseIndexOfMonth(TDaysOfWeek AWorkends) const;

    TDateTime GetFirstWeekdayOfMonth(int AWeekday) const;
    TDateTime GetLastWeekdayOfMonth(int AWeekday) const;
    // 1 + the whole weeks one can step back from the date within the month
    // (the third Tuesday gives 3).
    int GetWeekdayIndexOfMonth() const;
    // The AIndex-th weekday of the month, AIndex clamped to 1..5; a fifth that
    // the month lacks gives the fourth.
    TDateTime GetWeekdayOfMonthByIndex(int AWeekday, int AIndex) const;
    // The same from the month's end.
    TDateTime GetWeekdayOfMonthByReverseIndex(int AWeekday, int AReverseIndex) const;
    // The date has that weekday and the same weekday a week later lies in
    // another month.
    bool GetIsLastWeekdayOfMonth(int AWeekday) const;
    static bool GetIsLastWeekdayOfMonth(const TCalendarArithmetic* ACalendarArithmetic, int AWeekday, TDateTime ADate);

    // IncDay of the calendar system with +AAfterDays (-ABeforeDays).
    TDateTime GetDayAfter(int AAfterDays, bool AInSameYear) const;
    TDateTime GetDayBefore(int ABeforeDays, bool AInSameYear) const;

private:
    int DaysOfMonth() const;
    // Day ADay of the month (1-based, within the month).
    TDateTime DayOfMonth(int ADay) const;

    TDateTime FDate;
    const TCalendarArithmetic* FCalendarArithmetic;
    int FYear = 0;
    int FMonth = 0;
    int FDay = 0;
};
