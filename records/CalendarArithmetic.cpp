/*
 * Builds the date-based operations of a calendar system on the concrete calendar's year, month and
 * day primitives. A TDateTime is split into the calendar's own numbering by FromGregorian, worked
 * on, and turned back by ToGregorian. Festivals are numbered either in Gregorian dates or in the
 * calendar's own, so IsGregorianFestival is asked before a festival's date is converted. A date
 * that cannot be built comes back as NullDateTime, which callers must expect.
 */
#include "CalendarArithmetic.h"

#include "Format.h"
#include "XoMultiLang.h"
#include "qvDateUtils.h"

#include <cmath>
#include <cstdlib>

QString TCalendarArithmetic::AppendCalendarNameOnDateName(const QString& ADateName) const
{
    return Format(TXoRSStore::Sole()->GeneralAppendCalendarNameOnDateNameFmt(), GetCalendarName(), ADateName);
}

TCalendarYMDOrderKind TCalendarArithmetic::GetYMDOrderKind() const
{
    return TCalendarYMDOrderKind::cokUseSystem;
}

TDateTime TCalendarArithmetic::SupportsMinDate() const
{
    int year = 0, month = 0, day = 0;
    // The limits come in the calendar's own numbering, hence the conversion below.
    SupportsMinDate(year, month, day);
    return ToGregorian(year, month, day);
}

TDateTime TCalendarArithmetic::SupportsMaxDate() const
{
    int year = 0, month = 0, day = 0;
    SupportsMaxDate(year, month, day);
    return ToGregorian(year, month, day);
}

QString TCalendarArithmetic::GetShortDateName(TDateTime ADate) const
{
    int year = 0, month = 0, day = 0;
    FromGregorian(year, month, day, ADate);
    return GetShortDateName(year, month, day);
}

QString TCalendarArithmetic::GetLongDateName(TDateTime ADate, bool AUseTraditional) const
{
    int year = 0, month = 0, day = 0;
    FromGregorian(year, month, day, ADate);
    return GetLongDateName(year, month, day, AUseTraditional);
}

TDateTime TCalendarArithmetic::ToGregorian(int AYear, int AMonth, int ADay) const
{
    // If the conversion leaves these zeros in place, month 0 cannot be encoded and the result is
    // NullDateTime.
    int year = 0, month = 0, day = 0;
    ToGregorian(AYear, AMonth, ADay, year, month, day);
    TDateTime result = NullDateTime;
    if (!TryEncodeDate(year, month, day, result))
        return NullDateTime;
    return result;
}

void TCalendarArithmetic::FromGregorian(int& AYear, int& AMonth, int& ADay, TDateTime ADate) const
{
    int year = 0, month = 0, day = 0;
    DecodeDate(ADate, year, month, day);
    FromGregorian(year, month, day, AYear, AMonth, ADay);
}

QString TCalendarArithmetic::GetMonthName(TDateTime ADate) const
{
    int year = 0, month = 0, day = 0;
    FromGregorian(year, month, day, ADate);
    return GetMonthName(month);
}

QString TCalendarArithmetic::GetDayName(TDateTime ADate, TGetDayNameOptions AOptions) const
{
    int year = 0, month = 0, day = 0;
    FromGregorian(year, month, day, ADate);
    return GetDayName(year, month, day, AOptions);
}

bool TCalendarArithmetic::InRange(TDateTime ADate) const
{
    if (TDateUtils::InvalidDate(ADate))
        return false;
    // The limits are whole days, so the time of day is dropped first: with a last day of 73050,
    // the value 73050.75 still counts as in range.
    const TDateTime day = std::floor(ADate);
    return day >= SupportsMinDate() && day <= SupportsMaxDate();
}

bool TCalendarArithmetic::InSameMonth(TDateTime ADate1, TDateTime ADate2) const
{
    // An unsupported date shares no month with any date, not even with itself.
    if (!InRange(ADate1) || !InRange(ADate2))
        return false;
    int year1 = 0, month1 = 0, day1 = 0, year2 = 0, month2 = 0, day2 = 0;
    FromGregorian(year1, month1, day1, ADate1);
    FromGregorian(year2, month2, day2, ADate2);
    // A month number can carry leap information, so a leap month and the ordinary month of the
    // same number count as different.
    return year1 == year2 && month1 == month2;
}

bool TCalendarArithmetic::InSameYear(TDateTime ADate1, TDateTime ADate2) const
{
    if (!InRange(ADate1) || !InRange(ADate2))
        return false;
    int year1 = 0, month1 = 0, day1 = 0, year2 = 0, month2 = 0, day2 = 0;
    FromGregorian(year1, month1, day1, ADate1);
    FromGregorian(year2, month2, day2, ADate2);
    return year1 == year2;
}

int TCalendarArithmetic::YearsBetween(TDateTime AThen, TDateTime ANow) const
{
    int year1 = 0, month1 = 0, day1 = 0, year2 = 0, month2 = 0, day2 = 0;
    FromGregorian(year1, month1, day1, AThen);
    FromGregorian(year2, month2, day2, ANow);
    // Counts the step in year numbers, not full years elapsed: in Gregorian terms 31 December 2023
    // to 1 January 2024 gives 1, in either order. AlignPeriod's callers and others get no range
    // check here.
    return std::abs(year2 - year1);
}

// Without AInSameYear this is a plain shift by days with no range check. With it, a shift that
// would leave ADate's calendar year stops at that year's first or last day: in Gregorian terms 30
// December plus 5 gives 31 December, and 3 January minus 5 gives 1 January.
TDateTime TCalendarArithmetic::IncDay(int ANumberOfDays, bool AInSameYear, TDateTime ADate) const
{
    if (TDateUtils::InvalidDate(ADate))
        return NullDateTime;
    const TDateTime result = ADate + ANumberOfDays;
    if (!AInSameYear)
        return result;
    if (!InRange(ADate))
        return NullDateTime;
    int year = 0, month = 0, day = 0;
    FromGregorian(year, month, day, ADate);
    // A result outside the supported range is not converted but falls through to the year's edge.
    if (InRange(result)) {
        int resultYear = 0;
        // Month and day are overwritten here, but year must keep ADate's year for the edge
        // computed below.
        FromGregorian(resultYear, month, day, result);
        if (resultYear == year)
            return result;
    }
    // A shift of 0 has already returned, as it stays in the same year, so this branch serves
    // negative shifts.
    if (ANumberOfDays <= 0)
        return ToGregorian(year, MonthOfYearFromMonthIndex(year, 1), 1);
    // Month numbers need not equal their position in the year once leap months exist, so the last
    // position is translated to its month number first.
    const int lastMonth = MonthOfYearFromMonthIndex(year, MonthsOfYear(year));
    return ToGregorian(year, lastMonth, DaysOfMonth(year, lastMonth));
}

TDateTime TCalendarArithmetic::FestivalDate(int32_t AFestivalIdentifier, int AYear, int AMonth, int ADay) const
{
    // A Gregorian festival's year, month and day are already Gregorian; passing them through
    // ToGregorian would read them in the wrong calendar.
    if (!IsGregorianFestival(AFestivalIdentifier))
        return ToGregorian(AYear, AMonth, ADay);
    TDateTime result = NullDateTime;
    if (!TryEncodeDate(AYear, AMonth, ADay, result))
        return NullDateTime;
    return result;
}

TDateTime TCalendarArithmetic::FestivalDayOfYear(int AYear, int32_t AFestivalIdentifier) const
{
    int month = 0, day = 0;
    // A year without this festival gives NullDateTime.
    if (!FestivalDayOfYear(AYear, AFestivalIdentifier, month, day))
        return NullDateTime;
    return FestivalDate(AFestivalIdentifier, AYear, month, day);
}

TDateTime TCalendarArithmetic::FestivalDayOfYear(int32_t AFestivalIdentifier, TDateTime ADayOfTheYear) const
{
    int year = 0, month = 0, day = 0;
    // The year must be in the festival's own numbering. In a lunar calendar whose year begins in
    // February, 15 January 2024 still belongs to the preceding year, while a Gregorian festival
    // takes 2024.
    if (IsGregorianFestival(AFestivalIdentifier))
        DecodeDate(ADayOfTheYear, year, month, day);
    else
        FromGregorian(year, month, day, ADayOfTheYear);
    return FestivalDayOfYear(year, AFestivalIdentifier);
}

TDateTime TCalendarArithmetic::FestivalSupportsMinDate(int32_t AFestivalIdentifier) const
{
    int year = 0, month = 0, day = 0;
    FestivalSupportsMinDate(AFestivalIdentifier, year, month, day);
    return FestivalDate(AFestivalIdentifier, year, month, day);
}

TDateTime TCalendarArithmetic::FestivalSupportsMaxDate(int32_t AFestivalIdentifier) const
{
    int year = 0, month = 0, day = 0;
    FestivalSupportsMaxDate(AFestivalIdentifier, year, month, day);
    return FestivalDate(AFestivalIdentifier, year, month, day);
}

bool TCalendarArithmetic::IsFestivalDay(int32_t AFestivalIdentifier, TDateTime ADate) const
{
    int year = 0, month = 0, day = 0;
    if (IsGregorianFestival(AFestivalIdentifier))
        DecodeDate(ADate, year, month, day);
    else
        FromGregorian(year, month, day, ADate);
    return IsFestivalDay(year, month, day, AFestivalIdentifier);
}

bool TCalendarArithmetic::IsFestivalDay(int AYear, int AMonth, int ADay, int32_t AFestivalIdentifier) const
{
    int month = 0, day = 0;
    // The month and day are compared only after the lookup succeeds. AYear, AMonth and ADay must
    // already be in the festival's numbering, as the date overload arranges.
    return FestivalDayOfYear(AYear, AFestivalIdentifier, month, day) && month == AMonth && day == ADay;
}

TIntegerDynArray TCalendarArithmetic::CorrespondingFestivalsOfDay(TDateTime ADate) const
{
    TIntegerDynArray result;
    // One day can hold several festivals, and each is tested in its own numbering, so the result
    // may mix both sorts.
    for (int32_t festival : GetFestivalIdentifiers())
        if (IsFestivalDay(festival, ADate))
            result.append(festival);
    return result;
}

bool TCalendarArithmetic::HasGregorianFestival() const
{
    return !GetGregorianFestivalIdentifiers().isEmpty();
}

bool TCalendarArithmetic::HasNonGregorianFestival() const
{
    return !GetNonGregorianFestivalIdentifiers().isEmpty();
}

TIntegerDynArray TCalendarArithmetic::GetGregorianFestivalIdentifiers() const
{
    TIntegerDynArray result;
    for (int32_t festival : GetFestivalIdentifiers())
        if (IsGregorianFestival(festival))
            result.append(festival);
    return result;
}

// Complements GetGregorianFestivalIdentifiers: each identifier falls into one of the two lists,
// and both keep the order of GetFestivalIdentifiers.
TIntegerDynArray TCalendarArithmetic::GetNonGregorianFestivalIdentifiers() const
{
    TIntegerDynArray result;
    for (int32_t festival : GetFestivalIdentifiers())
        if (!IsGregorianFestival(festival))
            result.append(festival);
    return result;
}
