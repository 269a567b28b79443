// The lunar tables against second sources: ICU's Chinese calendar for every day
// of the range, and a low-precision solar-longitude formula for every solar term.

#include "LunarCalendar.h"
#include "RecordsTestSupport.h"

#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace {

// The Gregorian days (inclusive) on which ICU's astronomical Chinese calendar
// places a new moon or a leap month otherwise than the published calendar.
const std::pair<TDateTime, TDateTime> KnownIcuStretches[] = {
    {D(1917, 3, 23), D(1917, 5, 20)},  {D(1922, 6, 25), D(1922, 8, 22)},   {D(1933, 7, 22), D(1933, 8, 20)},
    {D(1954, 2, 3), D(1954, 3, 4)},    {D(1954, 11, 25), D(1954, 12, 24)}, {D(1955, 2, 22), D(1955, 3, 23)},
    {D(1956, 12, 2), D(1956, 12, 31)}, {D(1978, 9, 2), D(1978, 10, 1)},    {D(1987, 7, 26), D(1987, 9, 22)},
    {D(1999, 1, 17), D(1999, 2, 15)},  {D(2012, 8, 17), D(2012, 9, 15)},   {D(2018, 11, 7), D(2018, 12, 6)},
    {D(2027, 2, 6), D(2027, 3, 7)},    {D(2030, 2, 2), D(2030, 3, 3)},
};

// Days from 1899-12-30 to 1970-01-01.
constexpr double UnixEpochDate = 25569.0;

TEST(LunarCalendarSourcesTest, EveryDayAgreesWithIcuOutsideTheKnownStretches)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> icuCalendar(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    TLunarCalendar calendar;
    int differing = 0;
    for (TDateTime date = calendar.SupportsMinDate(); date <= calendar.SupportsMaxDate(); date += 1) {
        icuCalendar->setTime((date - UnixEpochDate) * 86400000.0, status);
        const int year = icuCalendar->get(UCAL_EXTENDED_YEAR, status) - 2637;
        const int month = icuCalendar->get(UCAL_MONTH, status) + 1;
        const bool leap = icuCalendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
        const int day = icuCalendar->get(UCAL_DATE, status);
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        int ourYear = 0, ourMonth = 0, ourDay = 0;
        calendar.FromGregorian(ourYear, ourMonth, ourDay, date);
        const int icuMonth = leap ? Leap(month) : month;
        if (ourYear == year && ourMonth == icuMonth && ourDay == day)
            continue;
        bool known = false;
        for (const auto& [first, last] : KnownIcuStretches)
            known = known || (date >= first && date <= last);
        ASSERT_TRUE(known) << DateText(date).toStdString() << ": ICU " << year << "/" << icuMonth << "/" << day
                           << ", ours " << ourYear << "/" << ourMonth << "/" << ourDay;
        ++differing;
    }
    int stretchDays = 0;
    for (const auto& [first, last] : KnownIcuStretches)
        stretchDays += static_cast<int>(last - first) + 1;
    // ICU differs on every day of each stretch (a month starts a day apart or
    // the leap month sits elsewhere), so no stretch is wider than needed.
    EXPECT_EQ(differing, stretchDays);
}

// The Sun's apparent ecliptic longitude in degrees at a Julian day (UT), by the
// Astronomical Almanac's low-precision formula (about 0.01 degrees, a quarter
// of an hour of the Sun's motion).
double LowPrecisionSolarLongitude(double AJulianDay)
{
    const double n = AJulianDay - 2451545.0;
    const double rad = M_PI / 180.0;
    const double l = 280.460 + 0.9856474 * n;
    const double g = (357.528 + 0.9856003 * n) * rad;
    return std::fmod(l + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g), 360.0);
}

// The day (UTC+8, a TDateTime day) on which the formula's Sun reaches a
// longitude, searched within three days of ANear.
TDateTime FormulaTermDay(double ALongitude, TDateTime ANear)
{
    constexpr double JulianDayOfDate0 = 2415018.5; // 1899-12-30 00:00 UT
    auto offset = [ALongitude](double AJulianDay) {
        return std::fmod(LowPrecisionSolarLongitude(AJulianDay) - ALongitude + 540.0, 360.0) - 180.0;
    };
    double low = ANear - 3 + JulianDayOfDate0, high = ANear + 4 + JulianDayOfDate0;
    while (high - low > 1e-6) {
        const double middle = (low + high) / 2;
        (offset(middle) < 0 ? low : high) = middle;
    }
    return std::floor(low - JulianDayOfDate0 + 8.0 / 24.0);
}

TEST(LunarCalendarSourcesTest, EverySolarTermLiesWithinADayOfTheFormula)
{
    TLunarCalendar calendar;
    int exact = 0, terms = 0;
    for (int year = 1901; year <= 2050; ++year)
        for (int id = 1; id <= 24; ++id) {
            const TDateTime tableDay = calendar.FestivalDayOfYear(year, id);
            ASSERT_NE(tableDay, NullDateTime) << year << " " << id;
            const TDateTime formulaDay = FormulaTermDay(std::fmod(285.0 + 15.0 * (id - 1), 360.0), tableDay);
            ASSERT_LE(std::fabs(formulaDay - tableDay), 1.0)
                << "term " << id << " of " << year << ": table " << DateText(tableDay).toStdString() << ", formula "
                << DateText(formulaDay).toStdString();
            exact += formulaDay == tableDay ? 1 : 0;
            ++terms;
        }
    EXPECT_EQ(terms, 3600);
    // Only terms close to midnight may fall on the neighbouring day; a table
    // shifted by a day would fail here.
    EXPECT_GT(exact, terms * 95 / 100);
}

} // namespace
