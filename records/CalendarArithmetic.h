#pragma once

// The calendar-system interface. Everything that shows a date in another
// calendar, steps the months and years of a recurring series or places a
// festival goes through a TCalendarArithmetic: the Gregorian calendar and the
// Chinese lunisolar calendar implement it.
//
// A calendar date is the triple (year, month, day) of that calendar. A month
// value carries the leap flag in bit 16: 1 to 12 for an ordinary month, the
// month + 0x10000 for the leap month that follows it. A month index is the
// 1-based position of a month in its year; a leap month takes the index after
// its ordinary month. Dates are TDateTime day counts; the null date
// (NullDateTime) stands for a date that does not exist.

#include "Object.h"
#include "SmallSet.h"
#include "qvCalendarTypes.h"
#include "qvTypes.h"

#include <QString>

#include <cstdint>

// What a day name shows besides the day (a set, bits 0 to 4 in this order).
enum class TGetDayNameOption : uint8_t {
    gdnoIncludeMonth,
    gdnoIncludeFestival,
    gdnoOnlyMonthNameForFirstDayOfMonth,
    gdnoIncludeChineseEra,
    gdnoOnlyChineseEra
};
using TGetDayNameOptions = TSmallSet<TGetDayNameOption>;

class TCalendarArithmetic : public TObject {
public:
    static constexpr int32_t LeapMonthFlag = 0x10000;

    // ---- The calendar system (implemented by each calendar) ---------------------------------
    virtual TGUID GetCalendarGUID() const = 0;
    virtual QString GetCalendarName() const = 0;
    virtual bool IsGregorianCalendar() const = 0;
    // The earliest and latest calendar dates the calendar supports.
    virtual void SupportsMinDate(int& AYear, int& AMonth, int& ADay) const = 0;
    virtual void SupportsMaxDate(int& AYear, int& AMonth, int& ADay) const = 0;
    virtual int MonthCountExcludeLeapMonth() const = 0;
    virtual int MaxDaysPerMonth() const = 0;
    virtual int MaxDaysOfMonth(int AMonth) const = 0;
    virtual TIntegerDynArray GetFestivalIdentifiers() const = 0;
    // Whether the festival's month and day are Gregorian ones.
    virtual bool IsGregorianFestival(int32_t AFestivalIdentifier) const = 0;
    virtual QString GetFestivalName(int32_t AFestivalIdentifier) const = 0;
    virtual void FestivalSupportsMinDate(int32_t AFestivalIdentifier, int& AYear, int& AMonth, int& ADay) const = 0;
    virtual void FestivalSupportsMaxDate(int32_t AFestivalIdentifier, int& AYear, int& AMonth, int& ADay) const = 0;
    // The festival's month and day in a year (Gregorian ones for a Gregorian
    // festival); false when it has none that year.
    virtual bool FestivalDayOfYear(int AYear, int32_t AFestivalIdentifier, int& AMonth, int& ADay) const = 0;
    virtual int MonthsOfYear(int AYear) const = 0;
    virtual int DaysOfMonth(int AYear, int AMonth) const = 0;
    virtual int MonthOfYearFromMonthIndex(int AYear, int AMonthIndex) const = 0;
    virtual int MonthIndexOfYearFromMonth(int AYear, int AMonth) const = 0;
    virtual bool ContainsMonth(int AYear, int AMonth) const = 0;
    // Calendar date to Gregorian parts and back. Parts outside the supported
    // range give 0, 0, 0 (the date forms then give the null date).
    virtual void ToGregorian(int AYear, int AMonth, int ADay, int& AGregorianYear, int& AGregorianMonth,
                             int& AGregorianDay) const = 0;
    virtual void FromGregorian(int AGregorianYear, int AGregorianMonth, int AGregorianDay, int& AYear, int& AMonth,
                               int& ADay) const = 0;
    virtual QString GetMonthName(int AMonth) const = 0;
    virtual QString GetShortDateName(int AYear, int AMonth, int ADay) const = 0;
    virtual QString GetLongDateName(int AYear, int AMonth, int ADay, bool AUseTraditional) const = 0;
    // "<calendar name> <date name>" (GeneralAppendCalendarNameOnDateNameFmt).
    virtual QString AppendCalendarNameOnDateName(const QString& ADateName) const;
    virtual QString GetDayName(int AYear, int AMonth, int ADay, TGetDayNameOptions AOptions) const = 0;
    virtual TCalendarYMDOrderKind GetYMDOrderKind() const;
    // The supported range as dates (ToGregorian of the calendar dates above).
    virtual TDateTime SupportsMinDate() const;
    virtual TDateTime SupportsMaxDate() const;
    // The names of a date (FromGregorian, then the names by parts).
    virtual QString GetShortDateName(TDateTime ADate) const;
    virtual QString GetLongDateName(TDateTime ADate, bool AUseTraditional) const;
    // Month and year steps; the null date when the result is not supported.
    virtual TDateTime IncMonth(int ANumberOfMonths, TDateTime ADate) const = 0;
    virtual TDateTime IncYear(int ANumberOfYears, TDateTime ADate) const = 0;
    // The calendar months from the earlier date's month to the later one's (the
    // days are ignored; the order of the dates does not matter).
    virtual int MonthsBetween(TDateTime ADate1, TDateTime ADate2) const = 0;

    // ---- Shared operations -------------------------------------------------------------------
    // The date of a calendar date; the null date when it does not exist.
    TDateTime ToGregorian(int AYear, int AMonth, int ADay) const;
    void FromGregorian(int& AYear, int& AMonth, int& ADay, TDateTime ADate) const;
    QString GetMonthName(TDateTime ADate) const;
    QString GetDayName(TDateTime ADate, TGetDayNameOptions AOptions) const;

    // SupportsMinDate <= ADate <= SupportsMaxDate, by calendar day.
    bool InRange(TDateTime ADate) const;
    // The same calendar month (year); false when either date is out of range.
    bool InSameMonth(TDateTime ADate1, TDateTime ADate2) const;
    bool InSameYear(TDateTime ADate1, TDateTime ADate2) const;
    // The difference of the calendar years' numbers (not the elapsed years).
    int YearsBetween(TDateTime AThen, TDateTime ANow) const;
    // ADate + ANumberOfDays. With AInSameYear a result in another calendar year
    // becomes the first day of ADate's year (for zero or fewer days) or its last
    // day (for more), also when the result lies outside the supported range;
    // the null date when ADate is null, or out of range with AInSameYear.
    TDateTime IncDay(int ANumberOfDays, bool AInSameYear, TDateTime ADate) const;

    // The festival's date in a year (the Gregorian year for a Gregorian festival,
    // this calendar's year otherwise); the null date when it has none.
    TDateTime FestivalDayOfYear(int AYear, int32_t AFestivalIdentifier) const;
    // The festival in the year of ADayOfTheYear (counted the same way).
    TDateTime FestivalDayOfYear(int32_t AFestivalIdentifier, TDateTime ADayOfTheYear) const;
    TDateTime FestivalSupportsMinDate(int32_t AFestivalIdentifier) const;
    TDateTime FestivalSupportsMaxDate(int32_t AFestivalIdentifier) const;
    bool IsFestivalDay(int32_t AFestivalIdentifier, TDateTime ADate) const;
    bool IsFestivalDay(int AYear, int AMonth, int ADay, int32_t AFestivalIdentifier) const;
    // The festivals that fall on the date, in the order of GetFestivalIdentifiers.
    TIntegerDynArray CorrespondingFestivalsOfDay(TDateTime ADate) const;
    bool HasGregorianFestival() const;
    bool HasNonGregorianFestival() const;
    TIntegerDynArray GetGregorianFestivalIdentifiers() const;
    TIntegerDynArray GetNonGregorianFestivalIdentifiers() const;

    // The leap flag of a month value.
    static int ClearLeapInfoOfMonth(int AMonth) { return AMonth & 0xFFFF; }
    static bool IsLeapMonth(int AMonth) { return AMonth > 0xFFFF; }
    static int SetLeapInfoOfMonth(int AMonth) { return AMonth | LeapMonthFlag; }

private:
    // A festival's calendar date as a date: Gregorian parts for a Gregorian
    // festival, else this calendar's.
    TDateTime FestivalDate(int32_t AFestivalIdentifier, int AYear, int AMonth, int ADay) const;
};
