/*
 * Implements the calendar interface for dates that need no conversion: months and days pass
 * through unchanged, and no leap months exist. Names and formats are read from the format settings
 * or the language store at each call. The overloads taking year, month and day build a date value
 * and hand it to the overloads taking a date, where invalid dates become empty text. Month and
 * year steps share one calculation on a running month number, bounded by the supported years.
 * Easter is the one festival, and only within the years its calculator covers.
 */
#include "GregorianCalendar.h"

#include "CalendarRegistry.h"
#include "EasterCalc.h"
#include "FormatDateTime.h"
#include "XoMultiLang.h"
#include "qvDateUtils.h"
#include "qvSole.h"

#include <algorithm>
#include <cstdlib>

TGUID TGregorianCalendar::CalendarGUID()
{
    return TCalendarRegistry::GregorianCalendarGUID();
}

TGregorianCalendar* TGregorianCalendar::Sole(bool ACreate)
{
    static TSoleHolder<TGregorianCalendar> holder;
    return holder.GetUnderLock(ACreate);
}

void TGregorianCalendar::Register()
{
    TCalendarRegistry::RegisterCalendar(CalendarGUID(), TXoRSStore::Sole()->GregorianCalendarName(), true);
}

void TGregorianCalendar::Unregister()
{
    TCalendarRegistry::UnregisterCalendar(CalendarGUID());
}

TGUID TGregorianCalendar::GetCalendarGUID() const
{
    return CalendarGUID();
}

QString TGregorianCalendar::GetCalendarName() const
{
    return TXoRSStore::Sole()->GregorianCalendarName();
}

bool TGregorianCalendar::IsGregorianCalendar() const
{
    return true;
}

void TGregorianCalendar::SupportsMinDate(int& AYear, int& AMonth, int& ADay) const
{
    // IncMonth takes only the year from this limit and the upper one, which is enough because the
    // range starts in January and ends in December.
    AYear = 100;
    AMonth = 1;
    ADay = 1;
}

void TGregorianCalendar::SupportsMaxDate(int& AYear, int& AMonth, int& ADay) const
{
    AYear = 9999;
    AMonth = 12;
    ADay = 31;
}

int TGregorianCalendar::MonthCountExcludeLeapMonth() const
{
    return 12;
}

int TGregorianCalendar::MaxDaysPerMonth() const
{
    return 31;
}

int TGregorianCalendar::MaxDaysOfMonth(int AMonth) const
{
    // February has 29 because no year is given, so this is the longest the month can be;
    // DaysOfMonth gives the length in a particular year. A month outside 1 to 12 gives 0.
    static const int days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return AMonth >= 1 && AMonth <= 12 ? days[AMonth - 1] : 0;
}

TIntegerDynArray TGregorianCalendar::GetFestivalIdentifiers() const
{
    return {EasterFestival};
}

bool TGregorianCalendar::IsGregorianFestival(int32_t) const
{
    return true;
}

QString TGregorianCalendar::GetFestivalName(int32_t AFestivalIdentifier) const
{
    return AFestivalIdentifier == EasterFestival ? TXoRSStore::Sole()->EasterName() : QString();
}

void TGregorianCalendar::FestivalSupportsMinDate(int32_t AFestivalIdentifier, int& AYear, int& AMonth, int& ADay) const
{
    const bool easter = AFestivalIdentifier == EasterFestival;
    AYear = easter ? TEasterCalc::MinYear : 0;
    AMonth = easter ? 1 : 0;
    ADay = easter ? 1 : 0;
}

void TGregorianCalendar::FestivalSupportsMaxDate(int32_t AFestivalIdentifier, int& AYear, int& AMonth, int& ADay) const
{
    const bool easter = AFestivalIdentifier == EasterFestival;
    AYear = easter ? TEasterCalc::MaxYear : 0;
    AMonth = easter ? 12 : 0;
    ADay = easter ? 31 : 0;
}

bool TGregorianCalendar::FestivalDayOfYear(int AYear, int32_t AFestivalIdentifier, int& AMonth, int& ADay) const
{
    // The year is checked before the calculator is called. On false, AMonth and ADay keep whatever
    // the caller had in them.
    if (AFestivalIdentifier != EasterFestival || AYear < TEasterCalc::MinYear || AYear > TEasterCalc::MaxYear)
        return false;
    // Receives the decoded year, which is not needed since the caller supplied it.
    int year = 0;
    DecodeDate(TEasterCalc::Calc(AYear), year, AMonth, ADay);
    return true;
}

int TGregorianCalendar::MonthsOfYear(int) const
{
    return 12;
}

int TGregorianCalendar::DaysOfMonth(int AYear, int AMonth) const
{
    return DaysInAMonth(AYear, AMonth);
}

int TGregorianCalendar::MonthOfYearFromMonthIndex(int, int AMonthIndex) const
{
    // Without leap months, a month's position in the year equals its number. The value is not
    // range-checked: 13 comes back as 13.
    return AMonthIndex;
}

int TGregorianCalendar::MonthIndexOfYearFromMonth(int, int AMonth) const
{
    return AMonth;
}

bool TGregorianCalendar::ContainsMonth(int, int AMonth) const
{
    return AMonth >= 1 && AMonth <= 12;
}

void TGregorianCalendar::ToGregorian(int AYear, int AMonth, int ADay, int& AGregorianYear, int& AGregorianMonth,
                                     int& AGregorianDay) const
{
    // A plain copy without validation; a day that does not exist passes through as it is.
    AGregorianYear = AYear;
    AGregorianMonth = AMonth;
    AGregorianDay = ADay;
}

void TGregorianCalendar::FromGregorian(int AGregorianYear, int AGregorianMonth, int AGregorianDay, int& AYear,
                                       int& AMonth, int& ADay) const
{
    AYear = AGregorianYear;
    AMonth = AGregorianMonth;
    ADay = AGregorianDay;
}

QString TGregorianCalendar::GetMonthName(int AMonth) const
{
    const QStringList& names = FormatSettings().LongMonthNames;
    // The list counts from 0, so January is at index 0. The upper bound is the list's own size, so
    // a shorter list gives empty text rather than an access past its end.
    return AMonth >= 1 && AMonth <= names.size() ? names.at(AMonth - 1) : QString();
}

QString TGregorianCalendar::GetShortDateName(int AYear, int AMonth, int ADay) const
{
    return GetShortDateName(ToGregorian(AYear, AMonth, ADay));
}

QString TGregorianCalendar::GetLongDateName(int AYear, int AMonth, int ADay, bool AUseTraditional) const
{
    // AUseTraditional is passed on for the signature's sake; the overload it reaches ignores it.
    return GetLongDateName(ToGregorian(AYear, AMonth, ADay), AUseTraditional);
}

QString TGregorianCalendar::GetShortDateName(TDateTime ADate) const
{
    if (TDateUtils::InvalidDate(ADate))
        return QString();
    return FormatDateTime(FormatSettings().ShortDateFormat, ADate);
}

QString TGregorianCalendar::GetLongDateName(TDateTime ADate, bool) const
{
    if (TDateUtils::InvalidDate(ADate))
        return QString();
    return FormatDateTime(FormatSettings().LongDateFormat, ADate);
}

QString TGregorianCalendar::GetDayName(int, int, int ADay, TGetDayNameOptions) const
{
    return QString::number(ADay);
}

TDateTime TGregorianCalendar::IncMonth(int ANumberOfMonths, TDateTime ADate) const
{
    if (TDateUtils::InvalidDate(ADate))
        return NullDateTime;
    int year = 0, month = 0, day = 0;
    DecodeDate(ADate, year, month, day);
    // Months counted from year 0, in 64 bits so that a large step cannot overflow. For 31 January
    // 2023 plus 1: 2023 * 12 + 0 + 1 = 24277, which splits into year 2023 and remainder 1, so
    // February, and the day is cut to 28.
    const int64_t months = int64_t(year) * 12 + (month - 1) + ANumberOfMonths;
    int minYear = 0, maxYear = 0, ignored = 0;
    SupportsMinDate(minYear, ignored, ignored);
    SupportsMaxDate(maxYear, ignored, ignored);
    // Accepts 1200 (January 100) to 119999 (December 9999). Rejecting the rest first also keeps
    // the number positive, so the division and remainder below need no care for negative values.
    if (months < int64_t(minYear) * 12 || months > int64_t(maxYear) * 12 + 11)
        return NullDateTime;
    const int newYear = static_cast<int>(months / 12);
    const int newMonth = static_cast<int>(months % 12) + 1;
    const TDateTime date = EncodeDate(newYear, newMonth, std::min(day, DaysInAMonth(newYear, newMonth)));
    // The encoded date has no time part, so the time of the original is put back.
    return ComposeDateTime(date, TDateUtils::TimeOf(ADate));
}

TDateTime TGregorianCalendar::IncYear(int ANumberOfYears, TDateTime ADate) const
{
    const int64_t months = int64_t(ANumberOfYears) * 12;
    // 120000 months are 10000 years, more than the supported range spans, so no reachable date is
    // lost. The limit makes the cast to int below fit. 29 February 2024 plus one year becomes 28
    // February 2025 through the cut in IncMonth.
    if (months > 120000 || months < -120000)
        return NullDateTime;
    return IncMonth(static_cast<int>(months), ADate);
}

int TGregorianCalendar::MonthsBetween(TDateTime ADate1, TDateTime ADate2) const
{
    // The result 0 therefore stands for an invalid date as well as for two dates in the same
    // month.
    if (TDateUtils::InvalidDate(ADate1) || TDateUtils::InvalidDate(ADate2))
        return 0;
    int year1 = 0, month1 = 0, day1 = 0, year2 = 0, month2 = 0, day2 = 0;
    DecodeDate(ADate1, year1, month1, day1);
    DecodeDate(ADate2, year2, month2, day2);
    // Days and direction do not count: 31 January to 1 February is 1 month. November 2023 to
    // February 2024 gives 12 + 2 - 11 = 3, in either order.
    return std::abs((year2 - year1) * 12 + month2 - month1);
}
