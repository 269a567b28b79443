#pragma once

// The Gregorian calendar: calendar dates and date values coincide, names come
// from the user's format settings, and its one festival is Easter (1).

#include "CalendarArithmetic.h"

class TGregorianCalendar : public TCalendarArithmetic {
public:
    static constexpr int32_t EasterFestival = 1;

    // {18BDB340-2564-4BF5-8C92-B18201693949}
    static TGUID CalendarGUID();
    // The program-wide instance, made on first use when ACreate is true.
    static TGregorianCalendar* Sole(bool ACreate = true);
    // Registers the calendar system with the registry (start-up).
    static void Register();
    static void Unregister();

    using TCalendarArithmetic::FestivalDayOfYear;
    using TCalendarArithmetic::FestivalSupportsMaxDate;
    using TCalendarArithmetic::FestivalSupportsMinDate;
    using TCalendarArithmetic::FromGregorian;
    using TCalendarArithmetic::GetDayName;
    using TCalendarArithmetic::GetLongDateName;
    using TCalendarArithmetic::GetMonthName;
    using TCalendarArithmetic::GetShortDateName;
    using TCalendarArithmetic::SupportsMaxDate;
    using TCalendarArithmetic::SupportsMinDate;
    using TCalendarArithmetic::ToGregorian;

    TGUID GetCalendarGUID() const override;
    QString GetCalendarName() const override;
    bool IsGregorianCalendar() const override;
    // 0100-01-01 and 9999-12-31.
    void SupportsMinDate(int& AYear, int& AMonth, int& ADay) const override;
    void SupportsMaxDate(int& AYear, int& AMonth, int& ADay) const override;
    int MonthCountExcludeLeapMonth() const override;
    int MaxDaysPerMonth() const override;
    int MaxDaysOfMonth(int AMonth) const override;
    TIntegerDynArray GetFestivalIdentifiers() const override;
    bool IsGregorianFestival(int32_t AFestivalIdentifier) const override;
    QString GetFestivalName(int32_t AFestivalIdentifier) const override;
    // Easter: 1900-01-01 to 2099-12-31; other identifiers have no range (0, 0, 0).
    void FestivalSupportsMinDate(int32_t AFestivalIdentifier, int& AYear, int& AMonth, int& ADay) const override;
    void FestivalSupportsMaxDate(int32_t AFestivalIdentifier, int& AYear, int& AMonth, int& ADay) const override;
    bool FestivalDayOfYear(int AYear, int32_t AFestivalIdentifier, int& AMonth, int& ADay) const override;
    int MonthsOfYear(int AYear) const override;
    int DaysOfMonth(int AYear, int AMonth) const override;
    int MonthOfYearFromMonthIndex(int AYear, int AMonthIndex) const override;
    int MonthIndexOfYearFromMonth(int AYear, int AMonth) const override;
    bool ContainsMonth(int AYear, int AMonth) const override;
    void ToGregorian(int AYear, int AMonth, int ADay, int& AGregorianYear, int& AGregorianMonth,
                     int& AGregorianDay) const override;
    void FromGregorian(int AGregorianYear, int AGregorianMonth, int AGregorianDay, int& AYear, int& AMonth,
                       int& ADay) const override;
    // The long month name of the format settings; empty outside 1 to 12.
    QString GetMonthName(int AMonth) const override;
    QString GetShortDateName(int AYear, int AMonth, int ADay) const override;
    QString GetLongDateName(int AYear, int AMonth, int ADay, bool AUseTraditional) const override;
    // The short (long) date format of the format settings; empty for the null date.
    QString GetShortDateName(TDateTime ADate) const override;
    QString GetLongDateName(TDateTime ADate, bool AUseTraditional) const override;
    // The day number; the options are ignored.
    QString GetDayName(int AYear, int AMonth, int ADay, TGetDayNameOptions AOptions) const override;
    // The same day number, cut to the last day of a shorter month; the time of
    // day is kept.
    TDateTime IncMonth(int ANumberOfMonths, TDateTime ADate) const override;
    TDateTime IncYear(int ANumberOfYears, TDateTime ADate) const override;
    int MonthsBetween(TDateTime ADate1, TDateTime ADate2) const override;
};
