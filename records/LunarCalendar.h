#pragma once

// The Chinese lunisolar calendar for the lunar years 1901 to 2050 (Gregorian
// 1901-02-19 to 2051-02-10), driven by the built-in tables of
// LunarCalendarTables: conversions, month and year steps with leap months,
// Chinese names of days, months and years with the sexagenary cycle and the
// zodiac animal, and the 24 solar terms as its festivals (1 = Minor Cold ...
// 24 = Winter Solstice, two per Gregorian month, all fixed to Gregorian days).
//
// Every entry checks the range: a year, month or day outside the tables gives
// 0 (counts and parts), false, an empty name or the null date.

#include "CalendarArithmetic.h"
#include "qvMultiLang.h"
#include "qvSole.h"

#include <QString>
#include <QStringList>

class TCustomIniFile;

// The display texts of the lunar calendar. The defaults are Simplified Chinese;
// a language's ".lc" file (section "LunarCalendar") replaces them.
struct TLunarCalendarTexts {
    QStringList MonthNames;      // "Month1" .. "Month12"
    QStringList DayDigits;       // "Day1" .. "Day10"
    QString Day20;               // "Day20"
    QString Day30;               // "Day30"
    QStringList SolarTerms;      // "JieQi1" .. "JieQi24"
    QStringList HeavenlyStems;   // "TianGan1" .. "TianGan10"
    QStringList EarthlyBranches; // "DiZhi1" .. "DiZhi12"
    QStringList ZodiacAnimals;   // "ShengXiao1" .. "ShengXiao12"
    QString CalendarName;
    // Format texts, each filled with texts only.
    QString MonthNameFmt;                    // the month text
    QString LeapMonthNameFmt;                // the month name
    QString OneToTenDayNameFmt;              // "1To10DayNameFmt": the day digit
    QString ElevenToNineteenDayNameFmt;      // "11To19DayNameFmt": the day digit
    QString TwentyOneToTwentyNineDayNameFmt; // "21To29DayNameFmt": the day digit
    QString YearNameFmt;                     // the year in decimal
    QString MonthDayFmt;                     // the month name, the day name
    QString YearMonthDayFmt;                 // the year name, the month name, the day name
    QString TianGanDiZhiShengXiaoFmt;        // the stem, the branch, the animal

    static TLunarCalendarTexts Defaults();
    // The texts of section "LunarCalendar". A missing name gives an empty text;
    // a format text that is missing, or that does not fit its arguments (a
    // placeholder of another kind or past the last argument), gives the default
    // one, and the misfit is reported (ReportHandledError).
    static TLunarCalendarTexts FromIniFile(const TCustomIniFile& AIniFile);

    // The texts in force (the defaults until a ".lc" file is read).
    static const TLunarCalendarTexts& Current();
    static void SetCurrent(const TLunarCalendarTexts& ATexts);
};

class TLunarCalendar : public TCalendarArithmetic {
public:
    static constexpr int MinYear = 1901;
    static constexpr int MaxYear = 2050;

    // {F4507597-E5E4-434A-AF5A-7507613FEF82}
    static TGUID CalendarGUID();
    // The start-up step: the texts take their defaults, the language listener is
    // made, and the calendar system is registered under the default calendar name.
    static void Register();
    // The finalization: the registration goes, the listener is freed and the
    // texts are the defaults again.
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
    // The product text "Lunar" (LunarCalendarName).
    QString GetCalendarName() const override;
    bool IsGregorianCalendar() const override;
    // Lunar 1901-01-01 and 2050-12-29.
    void SupportsMinDate(int& AYear, int& AMonth, int& ADay) const override;
    void SupportsMaxDate(int& AYear, int& AMonth, int& ADay) const override;
    int MonthCountExcludeLeapMonth() const override;
    int MaxDaysPerMonth() const override;
    int MaxDaysOfMonth(int AMonth) const override;
    TIntegerDynArray GetFestivalIdentifiers() const override;
    bool IsGregorianFestival(int32_t AFestivalIdentifier) const override;
    QString GetFestivalName(int32_t AFestivalIdentifier) const override;
    // (1901, 1, 1) and (2050, 12, DaysOfMonth(2050, 12)), read as Gregorian dates.
    void FestivalSupportsMinDate(int32_t AFestivalIdentifier, int& AYear, int& AMonth, int& ADay) const override;
    void FestivalSupportsMaxDate(int32_t AFestivalIdentifier, int& AYear, int& AMonth, int& ADay) const override;
    // The Gregorian month and day of solar term AFestivalIdentifier in Gregorian year AYear.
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
    QString GetMonthName(int AMonth) const override;
    QString GetShortDateName(int AYear, int AMonth, int ADay) const override;
    // With AUseTraditional the year is named by its stem, branch and animal.
    QString GetLongDateName(int AYear, int AMonth, int ADay, bool AUseTraditional) const override;
    // The calendar name and the date name without a space between.
    QString AppendCalendarNameOnDateName(const QString& ADateName) const override;
    QString GetDayName(int AYear, int AMonth, int ADay, TGetDayNameOptions AOptions) const override;
    TCalendarYMDOrderKind GetYMDOrderKind() const override;
    TDateTime IncMonth(int ANumberOfMonths, TDateTime ADate) const override;
    TDateTime IncYear(int ANumberOfYears, TDateTime ADate) const override;
    // 0 when either date is out of range.
    int MonthsBetween(TDateTime ADate1, TDateTime ADate2) const override;

    // The month (1 to 12) a leap month follows in a lunar year; 0 for none or
    // outside the range.
    static int LeapMonthOfYear(int AYear);
    // The days of a lunar year, its leap month included; 0 outside the range.
    static int YearDays(int AYear);
    // The names of the parts (empty outside their range).
    static QString YearName(int AYear);
    static QString EraYearName(int AYear);
    static QString DayNameOfDay(int ADay);
    // The stem and branch of a day: empty before 1899-12-30 and for the null date.
    static QString DayEraName(TDateTime ADate);
};

// Reloads the lunar texts from the language's ".lc" file after a language switch.
class TLunarCalendarLangChangedListener : public TNoRefInterfacedObject, public IAppLanguageChangedListener {
public:
    // Registers with the language engine.
    TLunarCalendarLangChangedListener();
    // Unregisters when the language engine still exists.
    ~TLunarCalendarLangChangedListener() override;

    static TLunarCalendarLangChangedListener* Sole(bool ACreate = true);

    // Nothing for English, nor for Simplified Chinese while its texts are in
    // force; else the language file's name with ".lc" in the language folder is
    // read when it exists (a file that cannot be read is reported and leaves
    // the texts in force).
    void AppLanguageChanged() override;

    bool CurrIsSimplChineseLanguage() const { return FCurrIsSimplChineseLanguage; }

private:
    bool FCurrIsSimplChineseLanguage = true;
};
