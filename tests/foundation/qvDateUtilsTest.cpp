/*
 * Tests date, calendar and week arithmetic on TDateTime, a double whose whole part counts days
 * from 1899-12-30 and whose fraction is the time of day. For negative values the fraction still
 * counts forward from midnight, which is why several checks use -1.25 and its neighbours. Format
 * settings and clock are shared by the whole process, so the fixture installs fixed English
 * settings and puts the old state back afterwards. The table tests hold single known answers,
 * while the long week test compares runs of weeks with each other across fifty-one year ends.
 */
#include "DateTimeCore.h"
#include "FormatDateTime.h"
#include "FormatSettings.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Fixed English settings and a fixed clock for every test of this file.
class qvDateUtils : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current settings must be saved before the first SetFormatSettings call, or TearDown
        // would put the test's own values back. FirstWeekOfYear 0 below stands for the rule of 1
        // January, which the fwoySystem case relies on.
        FSaved = FormatSettings();
        TFormatSettings s = TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        s.ShortDateFormat = QStringLiteral("m/d/yyyy");
        s.LongDateFormat = QStringLiteral("mmmm d, yyyy");
        s.ShortTimeFormat = QStringLiteral("h:nn ampm");
        s.DateSeparator = QLatin1Char('/');
        s.TimeSeparator = QLatin1Char(':');
        s.FirstWeekOfYear = 0;
        SetFormatSettings(s);
    }
    void TearDown() override
    {
        SetFormatSettings(FSaved);
        // An empty function takes away the clock that SetNow may have installed, so no later test
        // inherits a frozen time.
        SetClock({});
    }
    static void SetShortDateFormat(const QString& AFormat)
    {
        TFormatSettings s = FormatSettings();
        s.ShortDateFormat = AFormat;
        SetFormatSettings(s);
    }
    static void SetNow(int AHour, int AMin)
    {
        // The lambda is called after SetNow has returned, so it copies the hour and minute. The 12
        // seconds are there to be dropped: the results are expected on exact half hours.
        SetClock([=] { return EncodeDateTime(2025, 3, 7, AHour, AMin, 12, 0); });
    }

private:
    TFormatSettings FSaved;
};

TDateTime D(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

} // namespace

TEST_F(qvDateUtils, NullDateRules)
{
    const TDateTime today = D(2025, 6, 3);
    EXPECT_TRUE(TDateUtils::InvalidDate(NullDateTime));
    EXPECT_TRUE(TDateUtils::InvalidDateTime(NullDateTime + 1e-7)); // within the tolerance
    EXPECT_FALSE(TDateUtils::InvalidTime(today));

    // Two null dates count as the same, a null and a real date never do, in either order. The
    // SameTime checks below follow the same rule.
    EXPECT_TRUE(TDateUtils::SameDate(NullDateTime, NullDateTime));
    EXPECT_FALSE(TDateUtils::SameDate(NullDateTime, today));
    EXPECT_FALSE(TDateUtils::SameDate(today, NullDateTime));
    EXPECT_TRUE(TDateUtils::SameDate(today + 10.0 / 24, today + (23 * 60 + 59) / 1440.0));
    EXPECT_FALSE(TDateUtils::SameDate(today, today + 1));

    EXPECT_TRUE(TDateUtils::SameTime(D(2020, 1, 1) + 0.25, D(2024, 5, 5) + 0.25));
    EXPECT_FALSE(TDateUtils::SameTime(0.25, 0.25 + 1.5 / MSecsPerDay));
    EXPECT_TRUE(TDateUtils::SameTime(NullDateTime, NullDateTime));
    EXPECT_FALSE(TDateUtils::SameTime(NullDateTime, 0.25));

    EXPECT_TRUE(TDateUtils::SameDateTime(today + 0.5, today + 0.5 + 0.4 / MSecsPerDay));
    EXPECT_FALSE(TDateUtils::SameDateTime(today + 0.5, today + 0.5 + 1.0 / MSecsPerDay));
    EXPECT_FALSE(TDateUtils::SameDateTime(today + 0.5, NullDateTime));
}

TEST_F(qvDateUtils, CompareDateTimePutsTheNullDateLast)
{
    const TDateTime a = EncodeDateTime(2025, 1, 2, 10, 0, 0, 0);
    const TDateTime late = D(9999, 12, 31);
    struct TCase {
        TDateTime A, B;
        bool MSec;
        int Result;
    };
    // The last rows show why the raw doubles cannot be compared. -0.5 is 12:00 on 1899-12-30 and
    // 0.25 is 06:00 on the same day, so the first is later although it is the smaller number.
    const TCase cases[] = {
        {a, a + 1.0 / SecsPerDay, false, -1},
        {a + 1.0 / SecsPerDay, a, false, 1},
        {a, a + 500.0 / MSecsPerDay, false, 0}, // the same second
        {a, a + 500.0 / MSecsPerDay, true, -1}, // but not the same millisecond
        {NullDateTime, NullDateTime, false, 0},
        {NullDateTime, late, false, 1}, // no date sorts after every date
        {late, NullDateTime, true, -1},
        {-1.25, -1.5, false, -1}, // 1899-12-29 06:00 before 12:00
        {-2.0, -1.75, false, -1},
        {-0.5, 0.25, false, 1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TDateUtils::CompareDateTime(c.A, c.B, c.MSec), c.Result) << c.A << " " << c.B;
}

TEST_F(qvDateUtils, DayAndTimeOfNegativeDates)
{
    // -1.25 is 1899-12-29 06:00.
    EXPECT_EQ(TDateUtils::DateOf(-1.25), -1.0);
    EXPECT_EQ(TDateUtils::TimeOf(-1.25), 0.25);
    EXPECT_EQ(TDateUtils::DateOf(45000.75), 45000.0);
    EXPECT_EQ(TDateUtils::TimeOf(45000.75), 0.75);
    // On a negative day the time has to be taken away from the day, not added: -1 and 0.25 give
    // -1.25, where adding would give -0.75, a time on 1899-12-30.
    EXPECT_EQ(TDateUtils::MergeDateTime(-1.0, 0.25), -1.25);
    // Each argument gives only its own half: -1.9 is cut to day -1 and 45000.25 to the time 0.25.
    EXPECT_EQ(TDateUtils::MergeDateTime(-1.9, 45000.25), -1.25);
    EXPECT_EQ(TDateUtils::MergeDateTime(D(2020, 1, 2) + 0.9, EncodeTime(14, 30, 0, 0)),
              EncodeDateTime(2020, 1, 2, 14, 30, 0, 0));
    int y, m, d;
    TDateUtils::DecodeDate(-1.25, y, m, d);
    EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 29));
}

TEST_F(qvDateUtils, FirstAndLastDayOfAMonth)
{
    EXPECT_EQ(TDateUtils::FirstDayOfAMonth(2024, 2), D(2024, 2, 1));
    EXPECT_EQ(TDateUtils::LastDayOfAMonth(2024, 2), D(2024, 2, 29));
    EXPECT_EQ(TDateUtils::LastDayOfAMonth(2023, 2), D(2023, 2, 28));
    EXPECT_EQ(TDateUtils::FirstDayOfAMonth(D(2024, 12, 17) + 0.5), D(2024, 12, 1));
    EXPECT_EQ(TDateUtils::LastDayOfAMonth(D(2024, 12, 17)), D(2024, 12, 31));
    EXPECT_THROW(TDateUtils::FirstDayOfAMonth(2024, 13), EConvertError);
}

TEST_F(qvDateUtils, MinutesBetween)
{
    const TDateTime now = EncodeDateTime(2025, 3, 7, 10, 5, 59, 0);
    const TDateTime then = EncodeDateTime(2025, 3, 7, 10, 0, 1, 0);
    // Both times are cut to the whole minute before they are subtracted. Here that makes 10:05
    // minus 10:00; further down, one millisecond across midnight counts as a full minute because
    // 23:59:59.999 is cut to 23:59.
    EXPECT_EQ(TDateUtils::MinutesBetween(now, then), 5);
    EXPECT_EQ(TDateUtils::MinutesBetween(then, now), -5);
    EXPECT_EQ(TDateUtils::MinutesBetween(NullDateTime, then), 0);
    EXPECT_EQ(TDateUtils::MinutesBetween(now, NullDateTime), 0);
    EXPECT_EQ(TDateUtils::MinutesBetween(D(2025, 3, 8), EncodeDateTime(2025, 3, 7, 23, 59, 59, 999)), 1);
    // Across 1899-12-30 and far apart.
    EXPECT_EQ(TDateUtils::MinutesBetween(0.0, -1.25), 18 * 60);
    // The product is 5258963520 and would overflow a 32-bit int, hence the 64-bit operand.
    EXPECT_EQ(TDateUtils::MinutesBetween(D(9999, 12, 31), D(1, 1, 1)), int64_t(3652058) * 1440);
}

TEST_F(qvDateUtils, NextHalfOrFullTime)
{
    struct TCase {
        int Hour, Min;
        TDateTime Expected;
    };
    const TDateTime today = D(2025, 3, 7);
    // The result lies strictly after the clock, so 0:00 gives 0:30 and not 0:00, and 23:45 rolls
    // over to midnight of the next day.
    const TCase cases[] = {
        {9, 10, today + EncodeTime(9, 30, 0, 0)},
        {9, 40, today + EncodeTime(10, 0, 0, 0)},
        {22, 45, today + EncodeTime(23, 0, 0, 0)},
        {23, 10, today + EncodeTime(23, 30, 0, 0)},
        {23, 45, today + 1},
        {0, 0, today + EncodeTime(0, 30, 0, 0)},
    };
    for (const TCase& c : cases) {
        SetNow(c.Hour, c.Min);
        EXPECT_DOUBLE_EQ(TDateUtils::GetNextHalfOrFullTime(), c.Expected) << c.Hour << ":" << c.Min;
    }
}

TEST_F(qvDateUtils, LocaleFormats)
{
    const TDateTime dt = EncodeDateTime(2025, 3, 7, 14, 5, 0, 0);
    EXPECT_EQ(TDateUtils::FormatShortTime(dt), QStringLiteral("2:05 PM"));
    EXPECT_EQ(TDateUtils::FormatShortDateTime(dt), QStringLiteral("3/7/2025 2:05 PM"));
    EXPECT_EQ(TDateUtils::GetLongDateFormat(false), QStringLiteral("mmmm d, yyyy"));
    EXPECT_EQ(TDateUtils::GetLongDateIncludeDayNameFormat(), QStringLiteral("mmmm d, yyyy dddd"));
    EXPECT_EQ(TDateUtils::FormatLongDate(dt), QStringLiteral("March 7, 2025"));
    EXPECT_EQ(TDateUtils::FormatLongDateIncludeDayName(dt), QStringLiteral("March 7, 2025 Friday"));
    // A format that already names the day is left alone.
    TFormatSettings s = FormatSettings();
    // The capital letters matter: the day name must be recognised in either case, or dddd would be
    // appended a second time.
    s.LongDateFormat = QStringLiteral("DDDD, mmmm d");
    SetFormatSettings(s);
    EXPECT_EQ(TDateUtils::FormatLongDateIncludeDayName(dt), QStringLiteral("Friday, March 7"));
}

TEST_F(qvDateUtils, DaysOfWeekSets)
{
    TDaysOfWeek weekend{6, 7};
    // Day n, with Monday as 1 and Sunday as 7, is bit n: 6 and 7 give 0x40 + 0x80.
    EXPECT_EQ(weekend.ToByte(), 0xC0);
    EXPECT_EQ(TDaysOfWeek::FromByte(0xC1), weekend); // bit 0 is never set
    EXPECT_EQ(TCalendarUtils::GetNumberOfDaysOfWeek(weekend), 2);
    // Only days from 2 to 6 are counted, which leaves 3 and 6. A range that runs backwards, as in
    // the next line, counts nothing and does not wrap over Sunday.
    EXPECT_EQ(TCalendarUtils::GetNumberOfDaysOfWeek(TDaysOfWeek{1, 3, 6}, 2, 6), 2);
    EXPECT_EQ(TCalendarUtils::GetNumberOfDaysOfWeek(TDaysOfWeek{1, 3, 6}, 6, 2), 0);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(TCalendarUtils::GetOtherDaysOfWeek(weekend), (TDaysOfWeek{1, 2, 3, 4, 5}));
    EXPECT_TRUE((TDaysOfWeek{0, 8}.IsEmpty()));
    EXPECT_EQ(TCalendarUtils::GetSuccDayOfWeek(7), 1);
    EXPECT_EQ(TCalendarUtils::GetSuccDayOfWeek(3), 4);

    const TDateTime friday = D(2025, 3, 7);
    EXPECT_EQ(TCalendarUtils::GetDayOfWeek(friday), 5);
    EXPECT_EQ(TCalendarUtils::GetDayOfWeek(-1.25), 5); // 1899-12-29 was a Friday
    EXPECT_TRUE(TCalendarUtils::IsWorkday(friday, TDaysOfWeek{1, 2, 3, 4, 5}));
    EXPECT_FALSE(TCalendarUtils::IsWorkend(friday, weekend));
}

TEST_F(qvDateUtils, NextAndPreviousDayOfWeek)
{
    const TDateTime friday = D(2025, 3, 7);
    const TDaysOfWeek weekend{6, 7};
    // The search starts on the following day and drops the time, so Friday evening gives Saturday;
    // two lines down, a Sunday gives the Saturday six days later and not itself.
    EXPECT_EQ(TCalendarUtils::GetNextDayOfWeek(friday + 0.9, weekend), friday + 1);
    EXPECT_EQ(TCalendarUtils::GetNextDayOfWeek(friday + 1, weekend), friday + 2);
    EXPECT_EQ(TCalendarUtils::GetNextDayOfWeek(friday + 2, weekend), friday + 8);
    EXPECT_EQ(TCalendarUtils::GetNextWorkend(friday, weekend), friday + 1);
    EXPECT_EQ(TCalendarUtils::GetNextWorkday(friday, TDaysOfWeek{1, 2, 3, 4, 5}), friday + 3);
    EXPECT_EQ(TCalendarUtils::GetPrevDayOfWeek(friday, weekend), friday - 5);
    EXPECT_EQ(TCalendarUtils::GetPrevDayOfWeek(friday, TDaysOfWeek{5}), friday - 7);
    EXPECT_EQ(TCalendarUtils::GetNextDayOfWeek(friday, TDaysOfWeek()), NullDateTime);
    EXPECT_EQ(TCalendarUtils::GetPrevDayOfWeek(friday, TDaysOfWeek()), NullDateTime);
    // Before 1899-12-30 the days still run forward: -1.25 is Friday 1899-12-29.
    EXPECT_EQ(TCalendarUtils::GetNextDayOfWeek(-1.25, weekend), 0.0);
}

TEST_F(qvDateUtils, SpecialDayOfWeek)
{
    // Day A Saturday, day B Monday: the Saturday of the weekend a date belongs to.
    const TDateTime saturday = D(2025, 3, 8);
    // Walking back from the date, whichever of the two days is met first decides. If it is day A,
    // that date is the answer; if it is day B, the answer is the next day A after it. Wednesday 5
    // March meets Monday the 3rd first and so goes forward to Saturday the 8th.
    EXPECT_EQ(TCalendarUtils::GetSpecialDayOfWeek(saturday + 0.5, 6, 1), saturday);
    EXPECT_EQ(TCalendarUtils::GetSpecialDayOfWeek(saturday + 1, 6, 1), saturday);     // Sunday: back to Saturday
    EXPECT_EQ(TCalendarUtils::GetSpecialDayOfWeek(saturday - 3, 6, 1), saturday);     // Wednesday: Monday first
    EXPECT_EQ(TCalendarUtils::GetSpecialDayOfWeek(saturday + 2, 6, 1), saturday + 7); // Monday itself
    EXPECT_EQ(TCalendarUtils::GetSpecialDayOfWeek(saturday + 2, 6, 9), saturday);     // no day B
    EXPECT_EQ(TCalendarUtils::GetSpecialDayOfWeek(saturday, 0, 9), NullDateTime);
}

TEST_F(qvDateUtils, WeekdayNames)
{
    EXPECT_EQ(TCalendarUtils::GetWeekdayLongName(1), QStringLiteral("Monday"));
    EXPECT_EQ(TCalendarUtils::GetWeekdayLongName(7), QStringLiteral("Sunday"));
    EXPECT_EQ(TCalendarUtils::GetWeekdayShortName(3), QStringLiteral("Wed"));
    // The second argument is the day the list begins with, so Monday comes last here.
    EXPECT_EQ(TCalendarUtils::GetWeekdayShortName(TDaysOfWeek{1, 6, 7}, 6), QStringLiteral("Sat, Sun, Mon"));
    EXPECT_EQ(TCalendarUtils::GetWeekdayLongName(TDaysOfWeek{1, 7}, 1), QStringLiteral("Monday, Sunday"));
    EXPECT_EQ(TCalendarUtils::GetWeekdayLongName(TDaysOfWeek(), 1), QString());

    TStringList list(QStringList{"old"});
    int changes = 0;
    // Clearing the old entry and adding seven names must reach the listener as one change.
    list.SetOnChange([&](TStringList*) { ++changes; });
    TCalendarUtils::FillWeekdayList(list, 7);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(list.Count(), 7);
    EXPECT_EQ(list.Strings(0), QStringLiteral("Sunday"));
    EXPECT_EQ(list.Objects(0), 7);
    EXPECT_EQ(list.Strings(1), QStringLiteral("Monday"));
    EXPECT_EQ(list.Objects(6), 6);
}

TEST_F(qvDateUtils, DayNumbersAndWeekNumbers)
{
    EXPECT_EQ(TCalendarUtils::GetDayNumber(D(2024, 12, 31)), 366);
    EXPECT_EQ(TCalendarUtils::GetDayNumber(D(2023, 12, 31) + 0.7), 365);
    EXPECT_EQ(TCalendarUtils::GetDayNumber(D(2024, 1, 1)), 1);

    using F = TFirstWeekOfYear;
    struct TCase {
        TDateTime Date;
        int FirstDay;
        TFirstWeekOfYear Rule;
        int Week;
    };
    // 1 January 2021 is a Friday, so its Monday week has three days in 2021. That is too few for
    // the four-day rule, which counts it as week 53 of 2020, and for the full-week rule. The
    // latter starts its count for 2020 only on 6 January and so reaches 52.
    const TCase cases[] = {
        {D(2024, 12, 31), 1, F::fwoyFirstFourDays, 1},
        // days of early January before the first week belong to the last week of the year before
        {D(2021, 1, 1), 1, F::fwoyFirstFullWeek, 52},
        {D(2021, 1, 4), 1, F::fwoyFirstFullWeek, 1},
        {D(2021, 1, 11), 1, F::fwoyFirstFullWeek, 2},
        {D(2021, 1, 1), 1, F::fwoyFirstFourDays, 53},
        {D(2021, 1, 3), 1, F::fwoyFirstFourDays, 53},
        {D(2021, 1, 4), 1, F::fwoyFirstFourDays, 1},
        {D(2021, 1, 11), 1, F::fwoyFirstFourDays, 2},
        {D(2027, 1, 1), 1, F::fwoyFirstFourDays, 53},
        {D(2026, 12, 28), 1, F::fwoyFirstFourDays, 53},
        {D(2027, 1, 4), 1, F::fwoyFirstFourDays, 1},
        {D(2027, 1, 1), 1, F::fwoyJan1, 1},
        {D(2026, 12, 28), 1, F::fwoyJan1, 1},
        {D(2027, 1, 1), 1, F::fwoyFirstFullWeek, 52},
        {D(2027, 1, 3), 7, F::fwoyFirstFullWeek, 1},
        {D(2027, 1, 2), 7, F::fwoyFirstFullWeek, 52},
        {D(2019, 12, 30), 1, F::fwoyFirstFourDays, 1},
        {D(2026, 12, 15), 1, F::fwoyFirstFourDays, 51},
        {D(2021, 1, 1), 7, F::fwoyJan1, 1},
        {D(2020, 12, 31), 7, F::fwoyJan1, 1},
        {D(2020, 12, 26), 7, F::fwoyJan1, 52},
        {D(2018, 1, 1), 1, F::fwoyFirstFullWeek, 1},
        {D(2018, 1, 1), 1, F::fwoyJan1, 1},
        {D(2020, 12, 31), 1, F::fwoyFirstFourDays, 53},
        {D(2025, 1, 1), 7, F::fwoyJan1, 1},
        {D(2025, 1, 5), 7, F::fwoyJan1, 2},
        {D(2025, 12, 28), 7, F::fwoyJan1, 1}, // the week holding 1 January
        {D(2025, 12, 27), 7, F::fwoyJan1, 52},
        {D(2025, 12, 31), 1, F::fwoyFirstFullWeek, 52},
        {D(2025, 3, 7) + 0.9, 1, F::fwoyFirstFourDays, 10},
        {D(2025, 12, 28), 7, F::fwoySystem, 1}, // the user's rule: 1 January
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TCalendarUtils::GetWeekNumber(c.Date, c.FirstDay, c.Rule), c.Week)
            << DateToStr(c.Date).toStdString() << " F=" << c.FirstDay << " rule=" << static_cast<int>(c.Rule);
}

// Around every year end from 1990 to 2040, for each rule and first day of the
// week: the seven days of a week share their number, the next week has the
// next number or, as a year's first week, 1; the first week is the one the
// rule names; Monday first with the four-day rule is the ISO week.
TEST_F(qvDateUtils, WeekNumbersRunOnAcrossYearEnds)
{
    using F = TFirstWeekOfYear;
    for (const F rule : {F::fwoyJan1, F::fwoyFirstFullWeek, F::fwoyFirstFourDays})
        for (const int firstDay : {1, 7, 6}) {
            for (int year = 1990; year <= 2040; ++year) {
                SCOPED_TRACE(QStringLiteral("%1/%2 rule %3 first day %4")
                                 .arg(year)
                                 .arg(year + 1)
                                 .arg(static_cast<int>(rule))
                                 .arg(firstDay)
                                 .toStdString());
                // the first day of the week holding 1 January of the next year, and the next year's first week
                TDateTime weekStart = D(year + 1, 1, 1);
                while (TCalendarUtils::GetDayOfWeek(weekStart) != firstDay)
                    weekStart -= 1;
                // Between 1 and 7. For 2020/2021 with Monday first the week starts on 28 December,
                // so 4 January minus 1 January leaves 3 days.
                const int daysInNewYear = static_cast<int>(weekStart + 7 - D(year + 1, 1, 1));
                const bool firstWeek = rule == F::fwoyJan1                ? true
                                       : rule == F::fwoyFirstFullWeek     ? daysInNewYear == 7
                                                                          : daysInNewYear >= 4;
                int previous = TCalendarUtils::GetWeekNumber(weekStart - 7, firstDay, rule);
                EXPECT_GE(previous, 51);
                for (TDateTime start = weekStart; start < weekStart + 21; start += 7) {
                    const int week = TCalendarUtils::GetWeekNumber(start, firstDay, rule);
                    for (int day = 1; day < 7; ++day) {
                        EXPECT_EQ(TCalendarUtils::GetWeekNumber(start + day + 0.5, firstDay, rule), week)
                            << DateToStr(start + day).toStdString();
                    }
                    if (start == weekStart) {
                        // A week that does not qualify still belongs to the old year and continues
                        // its count, as 53 after 52 at the end of 2020 under the four-day rule.
                        EXPECT_EQ(week, firstWeek ? 1 : previous + 1);
                    } else {
                        // Once the week holding 1 January is past, a 52 or 53 can only have been
                        // the last of its year, so 1 has to follow.
                        EXPECT_EQ(week, previous == 52 || previous == 53 ? 1 : previous + 1);
                    }
                    if (firstDay == 1 && rule == F::fwoyFirstFourDays) {
                        // Qt's weekNumber follows ISO 8601, which gives an independent answer for
                        // this one combination.
                        EXPECT_EQ(week, DateTimeToQDateTime(start).date().weekNumber());
                    }
                    previous = week;
                }
            }
        }
}

TEST_F(qvDateUtils, SystemFirstWeekOfYear)
{
    const TFirstWeekOfYear expected[] = {TFirstWeekOfYear::fwoyJan1, TFirstWeekOfYear::fwoyFirstFullWeek,
                                         TFirstWeekOfYear::fwoyFirstFourDays};
    for (int value = 0; value < 3; ++value) {
        TFormatSettings s = FormatSettings();
        s.FirstWeekOfYear = value;
        SetFormatSettings(s);
        EXPECT_EQ(TCalendarUtils::GetSystemFirstWeekOfYear(), expected[value]);
    }
}

TEST_F(qvDateUtils, SystemYMDOrder)
{
    struct TCase {
        const char* Format;
        TCalendarYMDOrderKind Kind;
    };
    // The order of first appearance counts and letter case does not. Unless day, month and year
    // are all there, as in dd.MM or the empty format, the answer falls back to month, day, year.
    const TCase cases[] = {
        {"dd.MM.yyyy", TCalendarYMDOrderKind::cokDMY}, {"M/d/yy", TCalendarYMDOrderKind::cokMDY},
        {"yyyy-MM-dd", TCalendarYMDOrderKind::cokYMD}, {"dd.MM", TCalendarYMDOrderKind::cokMDY},
        {"yyyy/dd/mm", TCalendarYMDOrderKind::cokYDM}, {"m yyyy d", TCalendarYMDOrderKind::cokMYD},
        {"d-yy-mm", TCalendarYMDOrderKind::cokDYM},    {"", TCalendarYMDOrderKind::cokMDY},
    };
    for (const TCase& c : cases) {
        SetShortDateFormat(QString::fromUtf8(c.Format));
        EXPECT_EQ(TCalendarUtils::GetSystemYMDOrderKind(), c.Kind) << c.Format;
    }
}

TEST_F(qvDateUtils, NoDaylightSavingShifts)
{
    // Whatever the machine's time zone, date arithmetic is on day counts only.
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // tzset makes the C library read the changed variable; without it the test might still run in
    // the old zone.
    tzset();
    // 31 March 2024: clocks in Berlin went from 02:00 to 03:00.
    const TDateTime before = EncodeDateTime(2024, 3, 31, 1, 30, 0, 0);
    const TDateTime after = EncodeDateTime(2024, 3, 31, 3, 30, 0, 0);
    EXPECT_EQ(TDateUtils::MinutesBetween(after, before), 120);
    // 02:30 did not exist in Berlin that night and must still come out unchanged.
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), EncodeDateTime(2024, 3, 31, 2, 30, 0, 0)),
              QStringLiteral("02:30"));
    EXPECT_EQ(TCalendarUtils::GetNextDayOfWeek(D(2024, 3, 30) + 0.99, TDaysOfWeek{1}), D(2024, 4, 1));
    EXPECT_EQ(TDateUtils::CompareDateTime(EncodeDateTime(2024, 10, 27, 2, 30, 0, 0),
                                          EncodeDateTime(2024, 10, 27, 2, 45, 0, 0)),
              -1);
    // A null array means TZ was not set at all; it must then be removed again, not set to an empty
    // value.
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    // Needed again after the restore, or later tests in this process could go on in Berlin time.
    tzset();
}
