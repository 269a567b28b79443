// The Gregorian calendar and Easter.

#include "EasterCalc.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "GregorianCalendar.h"
#include "RecordsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Easter Sunday by the anonymous Gregorian algorithm (Meeus, Jones, Butcher),
// which holds for every Gregorian year.
TDateTime AnonymousGregorianEaster(int AYear)
{
    // The declarations depend on their order, since later values use earlier ones. For 2000: a =
    // 5, b = 20, c = 0, d = 5, e = 0, then f = 1, g = 6, h = 119 % 30 = 29.
    const int a = AYear % 19, b = AYear / 100, c = AYear % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
    // For 2000, l = 3 and m = 0, so the sum is 29 + 3 + 114 = 146. Then 146 / 31 gives month 4,
    // and 146 % 31 + 1 gives day 23.
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return D(AYear, month, day);
}

TEST(EasterCalcTest, AgreesWithASecondAlgorithmOverItsRange)
{
    // Both ends of the range are included. ASSERT stops at the first year that differs, and the
    // year is printed with the failure.
    for (int year = TEasterCalc::MinYear; year <= TEasterCalc::MaxYear; ++year)
        ASSERT_EQ(DateText(TEasterCalc::Calc(year)), DateText(AnonymousGregorianEaster(year))) << year;
    // Fixed dates, including both border years 1900 and 2099, guard against the two algorithms
    // agreeing on a wrong day.
    for (const auto& [year, easter] :
         {std::pair{2020, "2020-04-12"}, std::pair{2021, "2021-04-04"}, std::pair{2000, "2000-04-23"},
          std::pair{1900, "1900-04-15"}, std::pair{2099, "2099-04-12"}})
        EXPECT_EQ(DateText(TEasterCalc::Calc(year)), QLatin1String(easter));
}

TEST(EasterCalcTest, RefusesYearsWhereTheShortFormDoesNotHold)
{
    // Outside its range the short form gives wrong days (2100: March 27 instead
    // of March 28), so such years are refused instead of answered.
    EXPECT_THROW(TEasterCalc::Calc(1899), EArgumentOutOfRangeException);
    // 2100 is the first year past the range; 2099 is still answered in the test above.
    EXPECT_THROW(TEasterCalc::Calc(2100), EArgumentOutOfRangeException);
}

TEST(GregorianCalendarTest, EasterIsItsOnlyFestival)
{
    TGregorianCalendar calendar;
    EXPECT_EQ(calendar.GetFestivalIdentifiers(), TIntegerDynArray({1}));
    EXPECT_EQ(calendar.GetFestivalName(1), QStringLiteral("Easter"));
    EXPECT_EQ(calendar.GetFestivalName(2), QString());
    int month = 0, day = 0;
    EXPECT_TRUE(calendar.FestivalDayOfYear(2000, 1, month, day));
    // Folding month and day into one number checks both at once: 4 * 100 + 23 = 423.
    EXPECT_EQ(month * 100 + day, 423);
    for (const auto& [year, festival] : {std::pair{1899, 1}, std::pair{2100, 1}, std::pair{2000, 2}})
        EXPECT_FALSE(calendar.FestivalDayOfYear(year, festival, month, day)) << year << " " << festival;
}

TEST(GregorianCalendarTest, MonthsAndDays)
{
    TGregorianCalendar calendar;
    // No year is passed, so February gets its leap-year length.
    EXPECT_EQ(calendar.MaxDaysOfMonth(2), 29);
    EXPECT_EQ(calendar.DaysOfMonth(2021, 2), 28);
    // 2000 is divisible by 400 and so is a leap year; 1900, divisible by 100 but not by 400, is
    // not.
    EXPECT_EQ(calendar.DaysOfMonth(2000, 2), 29);
    EXPECT_EQ(calendar.DaysOfMonth(1900, 2), 28);
    // A month outside the year has no days; the call returns 0 rather than throwing.
    EXPECT_EQ(calendar.DaysOfMonth(2021, 13), 0);
    EXPECT_EQ(calendar.MonthsOfYear(2021), 12);
    EXPECT_TRUE(calendar.ContainsMonth(2021, 12));
    EXPECT_FALSE(calendar.ContainsMonth(2021, 13));
    EXPECT_EQ(calendar.MonthOfYearFromMonthIndex(2021, 7), 7);
    EXPECT_EQ(DateText(calendar.ToGregorian(2020, 2, 29)), QStringLiteral("2020-02-29"));
    // An impossible date gives NullDateTime and does not roll over to March 1.
    EXPECT_EQ(calendar.ToGregorian(2021, 2, 29), NullDateTime);
}

TEST(GregorianCalendarTest, MonthAndYearSteps)
{
    TGregorianCalendar calendar;
    // The day is cut to the length of the target month, so January 31 plus one month is February
    // 29 or 28. Thirteen months back from January 2020 is December 2018. Steps past year 9999 or
    // before year 100, extreme counts and a null start give NullDateTime, which DateText shows as
    // "null". The smallest int is written as a subtraction because 2147483648 does not fit an int.
    struct TCase {
        int Months;
        TDateTime From;
        const char* Expected;
    } cases[] = {
        {1, D(2020, 1, 31), "2020-02-29"},   {1, D(2021, 1, 31), "2021-02-28"},
        {-1, D(2020, 3, 31), "2020-02-29"},  {12, D(2020, 2, 29), "2021-02-28"},
        {-13, D(2020, 1, 15), "2018-12-15"}, {0, D(2020, 5, 5), "2020-05-05"},
        {1, D(9999, 12, 1), "null"},         {-1, D(100, 1, 1), "null"},
        {2147483647, D(2020, 1, 1), "null"}, {-2147483647 - 1, D(2020, 1, 1), "null"},
        {1, NullDateTime, "null"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DateText(calendar.IncMonth(c.Months, c.From)), QLatin1String(c.Expected))
            << c.Months << " from " << DateText(c.From).toStdString();
    // The time of day goes along.
    EXPECT_DOUBLE_EQ(calendar.IncMonth(1, D(2020, 1, 31) + 0.25), D(2020, 2, 29) + 0.25);
    EXPECT_EQ(DateText(calendar.IncYear(1, D(2020, 2, 29))), QStringLiteral("2021-02-28"));
    EXPECT_EQ(calendar.IncYear(2147483647, D(2020, 2, 29)), NullDateTime);

    // Only the calendar months count, not the days: one day apart across a month border is 1.
    EXPECT_EQ(calendar.MonthsBetween(D(2020, 1, 31), D(2020, 2, 1)), 1);
    // The order of the two dates makes no difference; the result is not negative.
    EXPECT_EQ(calendar.MonthsBetween(D(2020, 2, 1), D(2020, 1, 31)), 1);
    // Two years are 24 months, and from November back to February takes off 9, which leaves 15.
    EXPECT_EQ(calendar.MonthsBetween(D(2019, 11, 30), D(2021, 2, 1)), 15);
}

// The names come from the user's format settings; the tests pin them.
class GregorianNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are shared by the whole program, so they are saved before being replaced;
        // in the other order the user's settings would be lost.
        FSaved = FormatSettings();
        SetFormatSettings(TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates)));
    }
    // GoogleTest runs this even after a failed ASSERT in the test body, so later tests do not
    // inherit the pinned locale.
    void TearDown() override { SetFormatSettings(FSaved); }

    TFormatSettings FSaved;
};

TEST_F(GregorianNamesTest, NamesFollowTheLocale)
{
    TGregorianCalendar calendar;
    EXPECT_EQ(calendar.GetCalendarName(), QStringLiteral("Gregorian"));
    EXPECT_EQ(calendar.GetMonthName(1), QStringLiteral("January"));
    EXPECT_EQ(calendar.GetMonthName(12), QStringLiteral("December"));
    EXPECT_EQ(calendar.GetMonthName(13), QString());
    EXPECT_EQ(calendar.GetMonthName(D(2020, 2, 29)), QStringLiteral("February"));
    EXPECT_EQ(calendar.GetShortDateName(2020, 2, 29), QStringLiteral("2/29/20"));
    EXPECT_EQ(calendar.GetLongDateName(2020, 2, 29, true), QStringLiteral("Saturday, February 29, 2020"));
    // 2021 has no February 29, so the name is empty.
    EXPECT_EQ(calendar.GetShortDateName(2021, 2, 29), QString());
    EXPECT_EQ(calendar.GetDayName(2020, 2, 29, TGetDayNameOptions{TGetDayNameOption::gdnoIncludeMonth}),
              QStringLiteral("29"));

    // The calendar object was created under the English settings and must now answer in German, so
    // names have to be looked up at each call and not kept.
    SetFormatSettings(TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_EQ(calendar.GetMonthName(3), QStringLiteral("März"));
    EXPECT_EQ(calendar.GetShortDateName(D(2020, 2, 29)), QStringLiteral("29.02.20"));
}

TEST(GregorianCalendarTest, TheProgramWideInstanceIsOne)
{
    TGregorianCalendar* sole = TGregorianCalendar::Sole();
    // Without this check, two null pointers would compare equal below and the test would pass for
    // nothing.
    ASSERT_NE(sole, nullptr);
    EXPECT_EQ(TGregorianCalendar::Sole(false), sole);
    EXPECT_EQ(TGregorianCalendar::Sole(), sole);
}

} // namespace
