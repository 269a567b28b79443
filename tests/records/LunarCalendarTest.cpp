// The lunar calendar: its tables, conversions, steps and names with the default texts.

#include "LunarCalendar.h"
#include "LunarCalendarTables.h"
#include "RecordsTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using DayName = TGetDayNameOption;

// Tests the lunar calendar over its whole range, 1901-02-19 to 2051-02-10, which is the lunar
// years 1901 to 2050. Known table entries and dates come first, then sweeps over every day and
// year, then the answers outside the range, the steps and the names. A lunar date is a year, a
// month and a day, where Leap(n) marks the leap month that follows month n. The place of a month
// within its year is a separate index from 1 to 12 or 13. Input outside the range gives zeros,
// false, NullDateTime or an empty text, not an exception.
TEST(LunarCalendarTablesTest, TellingRowsOfThePublishedCalendar)
{
    const uint16_t firstWords[] = {0x4AE0, 0xA570, 0x5268, 0xD260, 0xD950};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(LunarMonthLengths[i], firstWords[i]) << 1901 + i;
    // Years are counted from 1901, so 2050 is entry 149, the last of the 150 years.
    EXPECT_EQ(LunarMonthLengths[2050 - 1901], 0x55B0);
    const uint8_t firstLeaps[] = {0x00, 0x50, 0x04, 0x00};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LunarLeapMonths[i], firstLeaps[i]) << i;
    const uint8_t terms1901[] = {0x96, 0xB4, 0x96, 0xA6, 0x97, 0x97, 0x78, 0x79, 0x79, 0x69, 0x78, 0x77};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(LunarSolarTerms[i], terms1901[i]) << "month " << i + 1;
    // The answer is the number of the month that is repeated; 0 means a year without a leap month,
    // such as 2021.
    EXPECT_EQ(TLunarCalendar::LeapMonthOfYear(1903), 5);
    EXPECT_EQ(TLunarCalendar::LeapMonthOfYear(1906), 4);
    EXPECT_EQ(TLunarCalendar::LeapMonthOfYear(2020), 4);
    EXPECT_EQ(TLunarCalendar::LeapMonthOfYear(2021), 0);
}

TEST(LunarCalendarTest, SolarTermsOf2020)
{
    // The published days of 2020, Minor Cold to Winter Solstice.
    const int days[24] = {6, 20, 4, 19, 5, 20, 4, 19, 5, 20, 5, 21, 6, 22, 7, 22, 7, 22, 8, 23, 7, 22, 7, 21};
    TLunarCalendar calendar;
    for (int id = 1; id <= 24; ++id) {
        int month = 0, day = 0;
        // The month and day are filled in through references, so a failed call must stop the test
        // before they are compared.
        ASSERT_TRUE(calendar.FestivalDayOfYear(2020, id, month, day));
        // Each Gregorian month has two terms: IDs 1 and 2 give 1, IDs 23 and 24 give 12.
        EXPECT_EQ(month, (id + 1) / 2) << id;
        EXPECT_EQ(day, days[id - 1]) << id;
    }
    EXPECT_EQ(calendar.GetFestivalName(1), QStringLiteral("小寒"));
    EXPECT_EQ(calendar.GetFestivalName(3), QStringLiteral("立春"));
    EXPECT_EQ(calendar.GetFestivalName(24), QStringLiteral("冬至"));
    // The IDs run from 1 to 24; the neighbours on both sides have no name.
    EXPECT_EQ(calendar.GetFestivalName(25), QString());
    EXPECT_EQ(calendar.GetFestivalName(0), QString());
    EXPECT_EQ(calendar.GetFestivalIdentifiers().size(), 24);
}

TEST(LunarCalendarTest, ConversionsBothWays)
{
    TLunarCalendar calendar;
    // The cases take both ends of the range, the days around the leap fourth month of 2020 and
    // days before the lunar new year. For example, 2000-01-01 still belongs to lunar 1999, as the
    // 25th of its eleventh month.
    struct TCase {
        TDateTime Gregorian;
        int Year, Month, Day;
    } cases[] = {
        {D(2020, 1, 25), 2020, 1, 1},   {D(2020, 5, 23), 2020, Leap(4), 1}, {D(2000, 1, 1), 1999, 11, 25},
        {D(2051, 2, 10), 2050, 12, 29}, {D(1901, 2, 19), 1901, 1, 1},       {D(2020, 6, 20), 2020, Leap(4), 29},
        {D(2020, 6, 21), 2020, 5, 1},   {D(2021, 2, 11), 2020, 12, 30},     {D(1984, 2, 2), 1984, 1, 1},
    };
    for (const TCase& c : cases) {
        int year = 0, month = 0, day = 0;
        calendar.FromGregorian(year, month, day, c.Gregorian);
        // Comparing the three numbers as one list shows the whole date when a case fails.
        EXPECT_EQ((QList<int>{year, month, day}), (QList<int>{c.Year, c.Month, c.Day}))
            << DateText(c.Gregorian).toStdString();
        EXPECT_EQ(DateText(calendar.ToGregorian(c.Year, c.Month, c.Day)), DateText(c.Gregorian));
    }
}

TEST(LunarCalendarTest, EveryDayOfTheRangeRoundTripsAndFollowsTheDayBefore)
{
    TLunarCalendar calendar;
    // Stands for 1901-02-18, the day before the range, so that the first pass can be checked like
    // any other start of a month and year.
    int prevYear = 1900, prevMonth = 12, prevDay = 30;
    int days = 0;
    // Dates are whole numbers held in a double, so adding 1 stays exact and the last day is
    // reached. The loop runs 54779 times.
    for (TDateTime date = D(1901, 2, 19); date <= D(2051, 2, 10); date += 1, ++days) {
        int year = 0, month = 0, day = 0;
        calendar.FromGregorian(year, month, day, date);
        ASSERT_EQ(calendar.ToGregorian(year, month, day), date) << DateText(date).toStdString();
        ASSERT_GE(day, 1);
        ASSERT_LE(day, calendar.DaysOfMonth(year, month));
        if (day > 1) {
            // Within a month the year and month stay and the day grows by one.
            ASSERT_TRUE(year == prevYear && month == prevMonth && day == prevDay + 1) << DateText(date).toStdString();
        } else {
            // A new month may start only after the full length of the one before, so no day is
            // skipped or cut off. The tables have no 1900 and DaysOfMonth gives 0 for it, hence
            // the fixed 30 for the first pass.
            ASSERT_EQ(prevDay, prevYear < 1901 ? 30 : calendar.DaysOfMonth(prevYear, prevMonth));
            // The index is used because month values do not simply count up across a leap month:
            // in 2020, month 4 has index 4, Leap(4) index 5 and month 5 index 6.
            const int index = calendar.MonthIndexOfYearFromMonth(year, month);
            if (index == 1)
                ASSERT_EQ(year, prevYear + 1) << DateText(date).toStdString();
            else
                ASSERT_EQ(calendar.MonthOfYearFromMonthIndex(year, index - 1), prevMonth)
                    << DateText(date).toStdString();
        }
        prevYear = year, prevMonth = month, prevDay = day;
    }
    // Summing the year lengths counts the same range a second way, without converting a date.
    int total = 0;
    for (int year = 1901; year <= 2050; ++year)
        total += TLunarCalendar::YearDays(year);
    EXPECT_EQ(total, days);
}

TEST(LunarCalendarTest, MonthIndexesAndMonthValuesMatchInEveryYear)
{
    TLunarCalendar calendar;
    for (int year = 1901; year <= 2050; ++year) {
        const int leap = TLunarCalendar::LeapMonthOfYear(year);
        ASSERT_EQ(calendar.MonthsOfYear(year), leap ? 13 : 12);
        for (int index = 1; index <= calendar.MonthsOfYear(year); ++index) {
            const int month = calendar.MonthOfYearFromMonthIndex(year, index);
            ASSERT_TRUE(calendar.ContainsMonth(year, month)) << year << " " << index;
            ASSERT_EQ(calendar.MonthIndexOfYearFromMonth(year, month), index) << year;
            // The leap month comes right after the month it repeats: 4 in 2020, so index 5. The
            // test on leap keeps a year without one from matching index 1.
            ASSERT_EQ(TLunarCalendar::IsLeapMonth(month), leap && index == leap + 1) << year;
        }
        // Only the year's own leap month exists as a leap value. In a year without one, leap is 0
        // and no month from 1 to 12 equals it.
        for (int month = 1; month <= 12; ++month)
            ASSERT_EQ(calendar.ContainsMonth(year, Leap(month)), month == leap) << year;
    }
}

TEST(LunarCalendarTest, EveryEntryChecksTheRange)
{
    TLunarCalendar calendar;
    // Starting at -1 shows that the zeros below are written by the call and not left over.
    int year = -1, month = -1, day = -1;
    // The first two dates lie one day outside either end of the range.
    for (TDateTime date : {D(1901, 2, 18), D(2051, 2, 11), D(1800, 1, 1), NullDateTime}) {
        calendar.FromGregorian(year, month, day, date);
        EXPECT_EQ((QList<int>{year, month, day}), (QList<int>{0, 0, 0})) << DateText(date).toStdString();
        EXPECT_EQ(calendar.IncMonth(1, date), NullDateTime);
        EXPECT_EQ(calendar.IncYear(1, date), NullDateTime);
        EXPECT_EQ(calendar.GetDayName(date, {}), QString());
        EXPECT_EQ(calendar.GetShortDateName(date), QString());
        EXPECT_EQ(calendar.GetMonthName(date), QString());
        EXPECT_EQ(calendar.MonthsBetween(date, D(2020, 1, 1)), 0);
    }
    // Calendar dates that do not exist.
    struct TCase {
        int Year, Month, Day;
    } missing[] = {{1900, 12, 1}, {2051, 1, 1},       {2050, 12, 30},     {2020, 13, 1},
                   {2020, 0, 1},  {2020, Leap(5), 1}, {2021, Leap(4), 1}, {2020, 1, 30},
                   {2020, 2, 0},  {2020, 0x30004, 1}, {-5, 1, 1}};
    // Besides years outside the range, the list has a leap month in the wrong year or place and
    // days past a short month: the first month of 2020 and the twelfth of 2050 have 29 days. The
    // calls that take year, month and day must all refuse them.
    for (const TCase& c : missing) {
        EXPECT_EQ(calendar.ToGregorian(c.Year, c.Month, c.Day), NullDateTime)
            << c.Year << "/" << c.Month << "/" << c.Day;
        EXPECT_EQ(calendar.GetShortDateName(c.Year, c.Month, c.Day), QString());
        EXPECT_EQ(calendar.GetDayName(c.Year, c.Month, c.Day, {}), QString());
    }
    EXPECT_EQ(calendar.DaysOfMonth(1900, 1), 0);
    EXPECT_EQ(calendar.DaysOfMonth(2051, 1), 0);
    EXPECT_EQ(calendar.MonthsOfYear(2051), 0);
    EXPECT_EQ(calendar.MonthsOfYear(1900), 0);
    EXPECT_EQ(calendar.MonthOfYearFromMonthIndex(2051, 1), 0);
    // 2021 has no leap month, so it ends at index 12.
    EXPECT_EQ(calendar.MonthOfYearFromMonthIndex(2021, 13), 0);
    EXPECT_EQ(calendar.MonthOfYearFromMonthIndex(2020, 0), 0);
    EXPECT_EQ(calendar.MonthIndexOfYearFromMonth(1900, 1), 0);
    EXPECT_FALSE(calendar.ContainsMonth(1900, 1));
    EXPECT_FALSE(calendar.ContainsMonth(2051, 1));
    EXPECT_EQ(TLunarCalendar::YearDays(2051), 0);
    EXPECT_EQ(TLunarCalendar::LeapMonthOfYear(1900), 0);
    int termMonth = 0, termDay = 0;
    // This form reports failure by its result; the form that returns a date gives NullDateTime
    // instead.
    EXPECT_FALSE(calendar.FestivalDayOfYear(1900, 1, termMonth, termDay));
    EXPECT_FALSE(calendar.FestivalDayOfYear(2051, 1, termMonth, termDay));
    EXPECT_FALSE(calendar.FestivalDayOfYear(2020, 25, termMonth, termDay));
    EXPECT_FALSE(calendar.FestivalDayOfYear(2020, 0, termMonth, termDay));
    EXPECT_EQ(calendar.FestivalDayOfYear(1900, 1), NullDateTime);
    // Steps past either end of the range, however large.
    EXPECT_EQ(calendar.IncMonth(1, D(2051, 2, 10)), NullDateTime);
    EXPECT_EQ(calendar.IncMonth(-1, D(1901, 2, 19)), NullDateTime);
    // Added to a year such as 2020, the largest count would overflow an int, so these steps must
    // end in NullDateTime and not wrap round into the range.
    EXPECT_EQ(calendar.IncMonth(std::numeric_limits<int>::max(), D(2020, 1, 25)), NullDateTime);
    EXPECT_EQ(calendar.IncMonth(std::numeric_limits<int>::min(), D(2020, 1, 25)), NullDateTime);
    EXPECT_EQ(calendar.IncYear(std::numeric_limits<int>::max(), D(2020, 1, 25)), NullDateTime);
    EXPECT_EQ(calendar.IncYear(std::numeric_limits<int>::min(), D(2020, 1, 25)), NullDateTime);
    // The date lies in lunar 2050, so one year on is 2051, which the tables do not have.
    EXPECT_EQ(calendar.IncYear(1, D(2050, 6, 1)), NullDateTime);
}

TEST(LunarCalendarTest, MonthAndYearSteps)
{
    // A step keeps the lunar day and moves by whole lunar months, with a leap month counting as
    // one. If the month reached is shorter, its last day is taken.
    TLunarCalendar calendar;
    struct TCase {
        int Count;
        TDateTime From;
        const char* Expected;
    } months[] = {
        {1, D(2020, 4, 23), "2020-05-23"},  // fourth month 1st -> leap fourth month 1st
        {1, D(2020, 5, 22), "2020-06-20"},  // the 30th of the fourth -> the 29th of the leap fourth
        {2, D(2020, 4, 23), "2020-06-21"},  // -> fifth month
        {-1, D(2020, 6, 21), "2020-05-23"}, // fifth -> leap fourth
        {-2, D(2020, 6, 21), "2020-04-23"}, // fifth -> fourth
        {1, D(2020, 12, 15), "2021-01-13"}, // eleventh month of 2020 -> its twelfth, the last
        {-1, D(2020, 2, 23), "2020-01-25"}, // second month -> first
        {1, D(2021, 1, 13), "2021-02-12"},  // twelfth month of 2020 -> first of 2021
        {-1, D(2021, 2, 12), "2021-01-13"},  {13, D(2020, 1, 25), "2021-02-12"}, // 2020 has 13 months
        {-13, D(2021, 2, 12), "2020-01-25"}, {0, D(2020, 6, 1), "2020-06-01"},
    };
    // Dates are compared as text, so a failure shows a readable day instead of a number.
    for (const TCase& c : months)
        EXPECT_EQ(DateText(calendar.IncMonth(c.Count, c.From)), QLatin1String(c.Expected))
            << c.Count << " from " << DateText(c.From).toStdString();
    // A year step keeps the month number and drops the leap mark where the new year has no such
    // month. So 2020-04-23 and 2020-05-23, the first days of the fourth and the leap fourth month,
    // both reach 2021-05-12.
    TCase years[] = {
        {1, D(2020, 5, 23), "2021-05-12"}, // leap fourth 2020 -> ordinary fourth 2021
        {1, D(2020, 4, 23), "2021-05-12"},  {-1, D(2021, 2, 12), "2020-01-25"},
        {-1, D(2021, 2, 11), "2020-01-24"}, // 30th of the twelfth month of 2020 -> 30th of 2019's (30 days)
        {0, D(2020, 5, 23), "2020-05-23"},
    };
    for (const TCase& c : years)
        EXPECT_EQ(DateText(calendar.IncYear(c.Count, c.From)), QLatin1String(c.Expected))
            << c.Count << " years from " << DateText(c.From).toStdString();

    // The distance has no sign: swapping the dates gives 13 again, the months of 2020 with its
    // leap month.
    EXPECT_EQ(calendar.MonthsBetween(D(2020, 1, 25), D(2021, 2, 12)), 13);
    EXPECT_EQ(calendar.MonthsBetween(D(2021, 2, 12), D(2020, 1, 25)), 13);
    // What counts is the change of lunar month, not the days between: these two dates are
    // neighbours, but the second starts the leap fourth month.
    EXPECT_EQ(calendar.MonthsBetween(D(2020, 5, 22), D(2020, 5, 23)), 1);
    // From the twelfth month of 2019 over 2020 (13 months) and 2021 (12) to the first month of 2022.
    EXPECT_EQ(calendar.MonthsBetween(D(2019, 12, 31), D(2022, 2, 1)), 0 + 13 + 12 + 1);
}

TEST(LunarCalendarTest, NamesWithTheDefaultTexts)
{
    TLunarCalendar calendar;
    EXPECT_EQ(calendar.GetCalendarName(), QStringLiteral("Lunar"));
    EXPECT_EQ(calendar.GetMonthName(Leap(4)), QStringLiteral("闰四月"));
    EXPECT_EQ(calendar.GetMonthName(1), QStringLiteral("正月"));
    EXPECT_EQ(calendar.GetMonthName(12), QStringLiteral("十二月"));
    EXPECT_EQ(calendar.GetMonthName(13), QString());
    // Tens have forms of their own, the days from 21 to 29 start with 廿, and numbers outside 1 to
    // 30 give an empty text.
    const std::pair<int, const char*> days[] = {{1, "初一"},  {10, "初十"}, {11, "十一"}, {15, "十五"},
                                                {19, "十九"}, {20, "二十"}, {21, "廿一"}, {29, "廿九"},
                                                {30, "三十"}, {31, ""},     {0, ""}};
    for (const auto& [day, name] : days)
        EXPECT_EQ(TLunarCalendar::DayNameOfDay(day), QString::fromUtf8(name)) << day;
    // Year names repeat after 60 years, with 10 stems and 12 branches running side by side. 1984
    // opens a cycle; 2020 is 36 years on, so the stem moves by 6 to 庚 while the branch, and with
    // it the animal, is the same again.
    EXPECT_EQ(TLunarCalendar::EraYearName(1984), QStringLiteral("甲子年(鼠)"));
    EXPECT_EQ(TLunarCalendar::EraYearName(2020), QStringLiteral("庚子年(鼠)"));
    EXPECT_EQ(TLunarCalendar::YearName(2020), QStringLiteral("2020年"));
    EXPECT_EQ(TLunarCalendar::DayEraName(D(2000, 1, 1)), QStringLiteral("戊午"));
    // The day stems and branches the lunar program gives.
    EXPECT_EQ(TLunarCalendar::DayEraName(D(2020, 1, 25) + 0.9), QStringLiteral("丁卯"));
    // 119 days after 2020-01-25, one short of two full cycles of 60, so the name is the one just
    // before 丁卯.
    EXPECT_EQ(TLunarCalendar::DayEraName(D(2020, 5, 23)), QStringLiteral("丙寅"));
    EXPECT_EQ(TLunarCalendar::DayEraName(-1), QString());
    EXPECT_EQ(TLunarCalendar::DayEraName(NullDateTime), QString());

    EXPECT_EQ(calendar.GetShortDateName(D(2020, 5, 23)), QStringLiteral("2020年闰四月初一"));
    // Without the era the long name equals the short one; with it, the era name takes the place of
    // the year number.
    EXPECT_EQ(calendar.GetLongDateName(D(2020, 5, 23), false), QStringLiteral("2020年闰四月初一"));
    EXPECT_EQ(calendar.GetLongDateName(D(2020, 5, 23), true), QStringLiteral("庚子年(鼠)闰四月初一"));
}

TEST(LunarCalendarTest, DayNameOptions)
{
    // 2020-06-21 is the first day of the fifth month and the summer solstice.
    TLunarCalendar calendar;
    // This day is the first of a month and a solar term at once, so the options compete for the
    // same text.
    const TDateTime solstice = D(2020, 6, 21);
    // Neither a first day nor a term, so those options fall back to the plain day name.
    const TDateTime nextDay = D(2020, 6, 22);
    // The rows fix which option wins. A festival replaces the day name and also drops the month,
    // the era-only option beats the festival, and an included era is added after a space.
    struct TCase {
        TDateTime Date;
        TGetDayNameOptions Options;
        const char* Expected;
    } cases[] = {
        {solstice, {}, "初一"},
        {solstice, {DayName::gdnoIncludeFestival}, "夏至"},
        {solstice, {DayName::gdnoOnlyMonthNameForFirstDayOfMonth}, "五月"},
        {solstice, {DayName::gdnoIncludeMonth}, "五月初一"},
        {solstice, {DayName::gdnoIncludeFestival, DayName::gdnoIncludeMonth}, "夏至"},
        {solstice, {DayName::gdnoIncludeChineseEra}, "初一 乙未"},
        {solstice, {DayName::gdnoOnlyChineseEra, DayName::gdnoIncludeFestival}, "乙未"},
        {nextDay, {DayName::gdnoIncludeFestival, DayName::gdnoOnlyMonthNameForFirstDayOfMonth}, "初二"},
        {nextDay, {DayName::gdnoIncludeMonth, DayName::gdnoIncludeChineseEra}, "五月初二 丙申"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(calendar.GetDayName(c.Date, c.Options), QString::fromUtf8(c.Expected))
            << DateText(c.Date).toStdString() << " options " << c.Options.Bits();
}

} // namespace
