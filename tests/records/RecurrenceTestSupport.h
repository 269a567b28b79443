/*
 * Keeps recurrence settings in public fields behind the IWritableRecurrenceInfo interface. A test
 * assigns the fields directly, and code that takes the interface reads the same values through the
 * getters or changes them through the setters. Each accessor passes one field through without
 * checking it or adjusting another, so combinations that belong together are up to the caller.
 */
#pragma once

// Recurrence settings that name their calendar system directly, so that the
// patterns can be tried without a data file and its calendar rows.

#include "CalendarArithmetic.h"
#include "RecurrenceInfo.h"
#include "RecordsTestSupport.h"

#include <QString>

class TTestRecurrenceInfo : public IWritableRecurrenceInfo {
public:
    TRecurrencePattern GetRecurrencePattern() const override { return Pattern; }
    TDateTime GetBeginTime() const override { return BeginTime; }
    int64_t GetDurationMinutes() const override { return DurationMinutes; }
    TRecurrenceRangeType GetRecurrenceRangeType() const override { return RangeType; }
    TDateTime GetRecurrenceStartDate() const override { return StartDate; }
    TDateTime GetRecurrenceEndDate() const override { return EndDate; }
    int32_t GetRecurrenceTimes() const override { return Times; }
    int32_t GetRecurrenceFrequency() const override { return Frequency; }
    int32_t GetCalendarID() const override { return CalendarID; }
    TCalendarArithmetic* GetCalendarArithmetic() const override { return Calendar; }
    TDaysOfWeek GetWorkdays() const override { return Workdays; }
    int32_t GetFirstDayOfWeek() const override { return FirstDayOfWeek; }
    TRecurrenceDailyPattern GetDailyPattern() const override { return Daily; }
    TRecurrenceWeeklyPattern GetWeeklyPattern() const override { return Weekly; }
    TRecurrenceMonthlyPattern GetMonthlyPattern() const override { return Monthly; }
    TRecurrenceAnnuallyPattern GetAnnuallyPattern() const override { return Annually; }
    int32_t GetFestivalIdentifier() const override { return Festival; }

    void SetRecurrencePattern(TRecurrencePattern AValue) override { Pattern = AValue; }
    void SetBeginTime(TDateTime AValue) override { BeginTime = AValue; }
    void SetDurationMinutes(int64_t AValue) override { DurationMinutes = AValue; }
    void SetRecurrenceRangeType(TRecurrenceRangeType AValue) override { RangeType = AValue; }
    void SetRecurrenceStartDate(TDateTime AValue) override { StartDate = AValue; }
    void SetRecurrenceEndDate(TDateTime AValue) override { EndDate = AValue; }
    void SetRecurrenceTimes(int32_t AValue) override { Times = AValue; }
    void SetRecurrenceFrequency(int32_t AValue) override { Frequency = AValue; }
    void SetFirstDayOfWeek(int32_t AValue) override { FirstDayOfWeek = AValue; }
    void SetWorkdays(TDaysOfWeek AValue) override { Workdays = AValue; }
    // Changes the number alone: GetCalendarArithmetic goes on returning Calendar, so a test that
    // wants another calendar system must assign that field itself.
    void SetCalendarID(int32_t AValue) override { CalendarID = AValue; }
    void SetDailyPattern(TRecurrenceDailyPattern AValue) override { Daily = AValue; }
    void SetWeeklyPattern(TRecurrenceWeeklyPattern AValue) override { Weekly = AValue; }
    void SetMonthlyPattern(TRecurrenceMonthlyPattern AValue) override { Monthly = AValue; }
    void SetAnnuallyPattern(TRecurrenceAnnuallyPattern AValue) override { Annually = AValue; }
    void SetFestivalIdentifier(int32_t AValue) override { Festival = AValue; }

    // The settings in one line, for failure messages.
    QString Describe() const;

    // Decides which of Daily, Weekly, Monthly, Annually and Festival Describe prints. The others
    // keep their values unused there, so switching from rpDaily to rpMonthly makes it print
    // Monthly while Daily stays as it was.
    TRecurrencePattern Pattern = TRecurrencePattern::rpDaily;
    TDateTime BeginTime = 0;
    int64_t DurationMinutes = -1;
    // Independent of EndDate and Times: assigning either leaves the range type at no end date, so
    // a bounded series needs this set as well.
    TRecurrenceRangeType RangeType = TRecurrenceRangeType::rrtNoEndDate;
    TDateTime StartDate = 0;
    TDateTime EndDate = NullDateTime;
    int32_t Times = 0;
    int32_t Frequency = 1;
    int32_t CalendarID = 0;
    // Not owned, as nothing here deletes it, so the calendar must outlive this object; the golden
    // test passes the shared TGregorianCalendar::Sole(). While null, Describe prints "none".
    TCalendarArithmetic* Calendar = nullptr;
    TDaysOfWeek Workdays{1, 2, 3, 4, 5};
    int32_t FirstDayOfWeek = 1;
    TRecurrenceDailyPattern Daily = TRecurrenceDailyPattern::rdpEveryDay;
    // Has no default chosen here, unlike the other pattern fields, so a weekly series needs its
    // days filled in.
    TRecurrenceWeeklyPattern Weekly;
    TRecurrenceMonthlyPattern Monthly = TRecurrenceMonthlyPattern::rmpOneDay;
    TRecurrenceAnnuallyPattern Annually = TRecurrenceAnnuallyPattern::rapOneDayOfMonth;
    // Goes with rpRegular; a test of such a series replaces -1 with an identifier such as
    // TGregorianCalendar::EasterFestival.
    int32_t Festival = -1;
};
