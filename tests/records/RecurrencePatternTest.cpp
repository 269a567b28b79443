// Due dates of the recurrence patterns in chosen cases: the rules of each
// pattern, the clamps at month ends, leap months and the calendar's last
// year, and settings that must give no dates.

#include "GregorianCalendar.h"
#include "LunarCalendar.h"
#include "RecurrenceOnCompletionTimePattern.h"
#include "RecurrencePatternFactory.h"
#include "RecurrenceTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using RP = TRecurrencePattern;
using MP = TRecurrenceMonthlyPattern;
using AP = TRecurrenceAnnuallyPattern;
using DP = TRecurrenceDailyPattern;

// The table of cases calls Lunar while it is being built, as in Lunar_(2020, Leap(4), 1), so the
// calendars must be defined above it: objects of one source file are constructed in the order of
// their definitions. The settings keep plain pointers to these two objects.
TGregorianCalendar Gregorian;
TLunarCalendar Lunar;

// A date counts days, so a time of day is a fraction added to it: 9:30 on 1 January is that date
// plus 9.5 / 24.
TDateTime At(TDateTime ADate, int AHour, int AMinute, int ASecond = 0)
{
    return ADate + EncodeTime(AHour, AMinute, ASecond, 0);
}

// Base of the other builders. The weekday set defaults to the start's own weekday, so a weekly
// series made here repeats on the day it starts.
TTestRecurrenceInfo Settings(RP APattern, TDateTime AStart, int AFrequency = 1)
{
    TTestRecurrenceInfo info;
    info.Pattern = APattern;
    info.StartDate = AStart;
    info.Frequency = AFrequency;
    info.Calendar = &Gregorian;
    info.Weekly = TDaysOfWeek({TCalendarUtils::GetDayOfWeek(AStart)});
    return info;
}

// Takes no day or position, because the pattern reads it from the start date: OneWorkday from 31
// December 2020 means the 23rd work day, since that is what the date is in its month.
TTestRecurrenceInfo Monthly(MP ASub, TDateTime AStart, int AFrequency = 1)
{
    TTestRecurrenceInfo info = Settings(RP::rpMonthly, AStart, AFrequency);
    info.Monthly = ASub;
    return info;
}

// As with Monthly, the start date supplies the position, and here the month as well.
TTestRecurrenceInfo Yearly(AP ASub, TDateTime AStart, int AFrequency = 1)
{
    TTestRecurrenceInfo info = Settings(RP::rpAnnually, AStart, AFrequency);
    info.Annually = ASub;
    return info;
}

// Weekdays count from 1 for Monday to 7 for Sunday. AFirstDay decides where a week begins and with
// it which weeks a frequency above 1 leaves out.
TTestRecurrenceInfo Weekly(TDaysOfWeek ADays, TDateTime AStart, int AFrequency, int AFirstDay)
{
    TTestRecurrenceInfo info = Settings(RP::rpWeekly, AStart, AFrequency);
    info.Weekly = ADays;
    info.FirstDayOfWeek = AFirstDay;
    return info;
}

// One question to a pattern and its answer: a date (DateText) or a number.
struct TPatternCase {
    const char* Name;
    // Run in the test body and not while the table is built, so a case holds a recipe and no
    // finished settings.
    std::function<TTestRecurrenceInfo()> Make;
    // Gets the settings beside the pattern because some questions need the series' start date.
    std::function<QString(const TRecurrencePatternBase&, const TTestRecurrenceInfo&)> Ask;
    // Text, so that a date, a list of dates, a count and "null" for no date can be compared in one
    // way.
    QString Expected;
};

// The moment is captured by value, since the returned function stays in the table long after this
// call has ended. An occurrence counts as next when it begins after the moment.
auto Next(TDateTime AFrom)
{
    return [AFrom](const TRecurrencePatternBase& P, const TTestRecurrenceInfo&) {
        return DateText(P.GetNextDueDate(AFrom));
    };
}
// Differs from Next in that an occurrence still running at the moment is an answer too.
auto ThisOrNext(TDateTime AFrom)
{
    return [AFrom](const TRecurrencePatternBase& P, const TTestRecurrenceInfo&) {
        return DateText(P.GetThisOrNextDueDate(AFrom));
    };
}
// Looks at days strictly before the asked one: from 15 May the answer is an earlier date even if
// 15 May is due.
auto Prev(TDateTime AFrom)
{
    return [AFrom](const TRecurrencePatternBase& P, const TTestRecurrenceInfo&) {
        return DateText(P.GetPrevDueDate(AFrom));
    };
}
// Counts from 1, and the series' first date is number 1.
auto Nth(int ATimes)
{
    return [ATimes](const TRecurrencePatternBase& P, const TTestRecurrenceInfo& I) {
        return DateText(P.GetRecurrenceEndDateAfterTimes(ATimes, I.StartDate));
    };
}
// Both ends belong to the count: a daily series from 1 to 10 January gives 10.
auto Count(TDateTime AEnd)
{
    return [AEnd](const TRecurrencePatternBase& P, const TTestRecurrenceInfo& I) {
        return QString::number(P.GetRecurrenceTimesBetweenDates(I.StartDate, AEnd));
    };
}
// The first due dates after the start, joined by blanks.
auto Following(int ACount)
{
    // Feeds every answer back as the next question. The start date itself is not listed, and a
    // null date marks the end of the series.
    return [ACount](const TRecurrencePatternBase& P, const TTestRecurrenceInfo& I) {
        QStringList dates;
        TDateTime from = I.StartDate;
        for (int i = 0; i < ACount; ++i) {
            from = P.GetNextDueDate(from);
            dates.append(DateText(from));
        }
        return dates.join(u' ');
    };
}

// Expected text for a lunar date. It goes through the calendar's own conversion, so these cases
// test the stepping of the pattern and not the conversion.
QString Lunar_(int AYear, int AMonth, int ADay)
{
    return DateText(Lunar.ToGregorian(AYear, AMonth, ADay));
}

// The position of a case in this table becomes its test name, so a new case in the middle renames
// those after it. A name that begins with dots continues the series of the case above.
const TPatternCase Cases[] = {
    // Begin time, duration and the one-minute rule.
    {"every 2 days: before the begin time the day itself",
     [] {
         // Due on 1, 3 and 5 January at 9:00. At 8:00 on the 1st that day's occurrence has not
         // begun, so it is the next one.
         auto i = Settings(RP::rpDaily, D(2020, 1, 1), 2);
         i.BeginTime = EncodeTime(9, 0, 0, 0);
         i.DurationMinutes = 60;
         return i;
     },
     Next(At(D(2020, 1, 1), 8, 0)), "2020-01-01"},
    {"every 2 days: a running occurrence is this one",
     [] {
         // The occurrence runs from 9:00 to 10:00, so at 9:30 it is still the current one.
         auto i = Settings(RP::rpDaily, D(2020, 1, 1), 2);
         i.BeginTime = EncodeTime(9, 0, 0, 0);
         i.DurationMinutes = 60;
         return i;
     },
     ThisOrNext(At(D(2020, 1, 1), 9, 30)), "2020-01-01"},
    {"every 2 days: a begun occurrence is not the next",
     [] {
         // Same series and moment, but the next one must begin after 9:30, which leaves 3 January.
         auto i = Settings(RP::rpDaily, D(2020, 1, 1), 2);
         i.BeginTime = EncodeTime(9, 0, 0, 0);
         i.DurationMinutes = 60;
         return i;
     },
     Next(At(D(2020, 1, 1), 9, 30)), "2020-01-03"},
    {"no duration lasts one minute",
     [] {
         // DurationMinutes stays as it is by default. The occurrence lasts until 9:01, so 30
         // seconds after its begin it is still running.
         auto i = Settings(RP::rpDaily, D(2020, 1, 1), 2);
         i.BeginTime = EncodeTime(9, 0, 0, 0);
         return i;
     },
     ThisOrNext(At(D(2020, 1, 1), 9, 0, 30)), "2020-01-01"},
    {"a duration of 0 lasts one minute",
     [] {
         // An explicit 0 behaves like no duration. The moment lies on the second date, 7 January,
         // so the rule is not tied to the first one.
         auto i = Settings(RP::rpDaily, D(2020, 1, 5), 2);
         i.BeginTime = EncodeTime(9, 0, 0, 0);
         i.DurationMinutes = 0;
         return i;
     },
     ThisOrNext(At(D(2020, 1, 7), 9, 0, 30)), "2020-01-07"},
    {"after the minute the next one",
     [] {
         // The end is exclusive: at 9:01 sharp the minute is over and 3 January is next.
         auto i = Settings(RP::rpDaily, D(2020, 1, 1), 2);
         i.BeginTime = EncodeTime(9, 0, 0, 0);
         return i;
     },
     ThisOrNext(At(D(2020, 1, 1), 9, 1)), "2020-01-03"},

    // Daily counts and work days.
    {"daily count over ten days", [] { return Settings(RP::rpDaily, D(2020, 1, 1)); }, Count(D(2020, 1, 10)), "10"},
    {"every 3 days: 1st, 4th, 7th, 10th", [] { return Settings(RP::rpDaily, D(2020, 1, 1), 3); }, Count(D(2020, 1, 10)),
     "4"},
    {"every 3 days up to the 9th", [] { return Settings(RP::rpDaily, D(2020, 1, 1), 3); }, Count(D(2020, 1, 9)), "3"},
    {"every work day skips the weekend, whatever the frequency",
     [] {
         // 3 January 2020 is a Friday. The work days after it are the 6th, 7th and 8th, and the
         // frequency of 4 has no effect.
         auto i = Settings(RP::rpDaily, D(2020, 1, 3), 4);
         i.Daily = DP::rdpEveryWorkday;
         return i;
     },
     Following(3), "2020-01-06 2020-01-07 2020-01-08"},
    {"every weekend day: the 5th of them",
     [] {
         // From Wednesday 1 January the weekend days are the 4th, 5th, 11th, 12th and 18th.
         auto i = Settings(RP::rpDaily, D(2020, 1, 1));
         i.Daily = DP::rdpEveryWorkend;
         return i;
     },
     Nth(5), "2020-01-18"},
    {"work days counted from Wednesday to Tuesday",
     [] {
         // Three work days in the first week (1 to 3 January), five in the second and two in the
         // third (13 and 14) make 10.
         auto i = Settings(RP::rpDaily, D(2020, 1, 1));
         i.Daily = DP::rdpEveryWorkday;
         return i;
     },
     Count(D(2020, 1, 14)), "10"},

    // Weekly.
    {"Monday, Wednesday, Friday every 2 weeks: next after Friday noon",
     [] {
         // The weeks of 6 and 20 January belong to the series. Friday's occurrence began at 9:00,
         // before the asked noon, and the week of the 13th is off, so Monday the 20th follows.
         auto i = Weekly({1, 3, 5}, D(2020, 1, 6), 2, 1);
         i.BeginTime = EncodeTime(9, 0, 0, 0);
         return i;
     },
     Next(At(D(2020, 1, 10), 12, 0)), "2020-01-20"},
    {"... previous from Saturday",
     [] {
         // From Saturday the 11th the nearest earlier date is the Friday before it.
         return Weekly({1, 3, 5}, D(2020, 1, 6), 2, 1);
     },
     Prev(At(D(2020, 1, 11), 0, 0)), "2020-01-10"},
    {"... previous across the off week",
     [] {
         // The 20th is due itself but is not its own previous date. The search has to jump over
         // the week of the 13th.
         return Weekly({1, 3, 5}, D(2020, 1, 6), 2, 1);
     },
     Prev(D(2020, 1, 20)), "2020-01-10"},
    {"... 4th date",
     [] {
         // The dates are 6, 8, 10 and 20 January.
         return Weekly({1, 3, 5}, D(2020, 1, 6), 2, 1);
     },
     Nth(4), "2020-01-20"},
    {"Monday and Friday every 2 weeks from a Friday: 2nd date after the off week",
     [] {
         // The start's week is that of 6 January, whose Monday lies before the start and is no
         // date. The second date is therefore the Monday two weeks later, the 20th.
         return Weekly({1, 5}, D(2020, 1, 10), 2, 1);
     },
     Nth(2), "2020-01-20"},
    {"... the same with weeks from Sunday",
     [] {
         // Weeks now begin on 5 and 19 January. Monday the 20th lies in the second of them, so the
         // answer stays the same.
         return Weekly({1, 5}, D(2020, 1, 10), 2, 7);
     },
     Nth(2), "2020-01-20"},
    {"... 5th date",
     [] {
         // The dates are 10, 20 and 24 January, then 3 and 7 February.
         return Weekly({1, 5}, D(2020, 1, 10), 2, 1);
     },
     Nth(5), "2020-02-07"},
    {"weeks from Wednesday: Monday and Friday every 2 weeks from Monday up to Friday",
     [] {
         // With weeks from Wednesday, Monday 6 January lies in the week of the 1st to the 7th.
         // Friday the 10th is already in the next week, which is off, so just the Monday counts.
         return Weekly({1, 5}, D(2020, 1, 6), 2, 3);
     },
     Count(D(2020, 1, 10)), "1"},
    {"... the Friday is in the off week",
     [] {
         // The next series week runs from 15 to 21 January, so its Friday, the 17th, comes before
         // its Monday, the 20th. The one after begins on the 29th and gives Friday the 31st.
         return Weekly({1, 5}, D(2020, 1, 6), 2, 3);
     },
     Following(3), "2020-01-17 2020-01-20 2020-01-31"},
    {"... counted up to the second series week",
     [] {
         // 6, 17 and 20 January.
         return Weekly({1, 5}, D(2020, 1, 6), 2, 3);
     },
     Count(D(2020, 1, 20)), "3"},
    {"weekly start on no weekday of the set moves to the first one",
     [] {
         // 6 January is a Monday and not in the set of Tuesday and Thursday, so the series opens
         // on the 7th.
         return Weekly({2, 4}, D(2020, 1, 6), 1, 1);
     },
     Following(3), "2020-01-07 2020-01-09 2020-01-14"},

    // Monthly and yearly.
    {"monthly on the 31st clamps to the month's last day", [] { return Monthly(MP::rmpOneDay, D(2020, 1, 31)); },
     Following(3), "2020-02-29 2020-03-31 2020-04-30"},
    {"monthly on the 15th up to 10 March", [] { return Monthly(MP::rmpOneDay, D(2020, 1, 15)); }, Count(D(2020, 3, 10)),
     "2"},
    {"every 3 months from 15 January up to a year later", [] { return Monthly(MP::rmpOneDay, D(2020, 1, 15), 3); },
     Count(D(2021, 1, 15)), "5"},
    {"... and up to the day before", [] { return Monthly(MP::rmpOneDay, D(2020, 1, 15), 3); }, Count(D(2021, 1, 14)),
     "4"},
    {"monthly on the last Friday", [] { return Monthly(MP::rmpLastWeek, D(2020, 1, 3)); }, Following(3),
     "2020-01-31 2020-02-28 2020-03-27"},
    {"... its first date is the first last Friday", [] { return Monthly(MP::rmpLastWeek, D(2020, 1, 3)); }, Nth(1),
     "2020-01-31"},
    {"last Friday counted up to a day that is none", [] { return Monthly(MP::rmpLastWeek, D(2020, 1, 3)); },
     Count(D(2020, 3, 20)), "2"},
    {"5th Monday falls on the 4th in a month with four", [] { return Monthly(MP::rmpOneWeek, D(2020, 3, 30)); },
     Following(2), "2020-04-27 2020-05-25"},
    {"the 23rd work day falls on the last one in a shorter month",
     [] { return Monthly(MP::rmpOneWorkday, D(2020, 12, 31)); }, Following(1), "2021-01-29"},
    {"the 2nd weekend day from the end", [] { return Monthly(MP::rmpLastOneWorkend, D(2020, 1, 25)); }, Following(2),
     "2020-02-23 2020-03-28"},
    {"the 3rd day from the end", [] { return Monthly(MP::rmpLastOneDay, D(2020, 1, 29)); }, Following(2),
     "2020-02-27 2020-03-29"},
    {"monthly on the 15th: previous from the 15th", [] { return Monthly(MP::rmpOneDay, D(2020, 1, 15), 2); },
     Prev(D(2020, 5, 15)), "2020-03-15"},
    {"yearly on 29 February", [] { return Yearly(AP::rapOneDayOfMonth, D(2020, 2, 29)); }, Following(2),
     "2021-02-28 2022-02-28"},
    {"yearly on the last Monday of May", [] { return Yearly(AP::rapLastWeekOfMonth, D(2020, 5, 25)); }, Following(1),
     "2021-05-31"},
    {"a lunar monthly series steps leap months too",
     [] {
         // In this year month 4 is followed by a leap month 4. It is a step of its own, so month 5
         // comes second.
         auto i = Monthly(MP::rmpOneDay, Lunar.ToGregorian(2020, 4, 1));
         i.Calendar = &Lunar;
         return i;
     },
     Following(2), Lunar_(2020, Leap(4), 1) + u' ' + Lunar_(2020, 5, 1)},
    {"a lunar yearly series from a leap month falls in the ordinary month",
     [] {
         // 23 May 2020 is the first day of the leap month 4. The year 2021 has no such month, so
         // the date falls on day 1 of its ordinary month 4.
         auto i = Yearly(AP::rapOneDayOfMonth, D(2020, 5, 23));
         i.Calendar = &Lunar;
         return i;
     },
     Following(1), Lunar_(2021, 4, 1)},
    {"a lunar series ends with the calendar's last year",
     [] {
         // Month 12 of 2050 is the last month of the calendar. The question after it gets a null
         // date, not a clamped one.
         auto i = Monthly(MP::rmpOneDay, Lunar.ToGregorian(2050, 11, 1));
         i.Calendar = &Lunar;
         return i;
     },
     Following(2), Lunar_(2050, 12, 1) + QStringLiteral(" null")},
    {"a lunar series' count beyond the calendar's range stops at its end",
     [] {
         // Months 11 and 12 are counted, although the asked end lies years past the calendar.
         auto i = Monthly(MP::rmpOneDay, Lunar.ToGregorian(2050, 11, 1));
         i.Calendar = &Lunar;
         return i;
     },
     Count(D(2060, 1, 1)), "2"},
    {"a lunar n-th date beyond the range is the last supported day",
     [] {
         // Unlike the next date, which is null past the end, an n-th date that does not exist is
         // answered with the last supported day.
         auto i = Monthly(MP::rmpOneDay, Lunar.ToGregorian(2050, 11, 1));
         i.Calendar = &Lunar;
         return i;
     },
     Nth(5), "2051-02-10"},

    // Festivals.
    {"two days before Easter",
     [] {
         // Easter 2020 fell on 12 April, so the series keeps an offset of -2 days. Easter on 4
         // April 2021 and 17 April 2022 gives the 2nd and the 15th.
         auto i = Settings(RP::rpRegular, D(2020, 4, 10));
         i.Festival = TGregorianCalendar::EasterFestival;
         return i;
     },
     Following(2), "2021-04-02 2022-04-15"},
    {"Easter every 2 years counted",
     [] {
         // The series years are 2020, 2022 and 2024. Easter 2024 is 31 March, so that year's date,
         // 29 March, lies past the asked end and two remain.
         auto i = Settings(RP::rpRegular, D(2020, 4, 10), 2);
         i.Festival = TGregorianCalendar::EasterFestival;
         return i;
     },
     Count(D(2024, 3, 1)), "2"},
    {"a solar term of the lunar calendar steps Gregorian years",
     [] {
         // The calendar is lunar, yet this festival follows the sun, so the years are counted in
         // the Gregorian calendar.
         auto i = Settings(RP::rpRegular, D(2020, 2, 4));
         i.Calendar = &Lunar;
         i.Festival = 3;
         return i;
     },
     Following(1), "2021-02-03"},

    // Settings that give no dates.
    {"frequency 0 gives no date", [] { return Settings(RP::rpDaily, D(2020, 1, 1), 0); }, Following(1), "null"},
    {"frequency 0 counts nothing", [] { return Monthly(MP::rmpOneDay, D(2020, 1, 1), 0); }, Count(D(2021, 1, 1)), "0"},
    {"a negative frequency has no n-th date", [] { return Weekly({1}, D(2020, 1, 6), -2, 1); }, Nth(3), "null"},
    {"an end after no occurrence gives no date",
     [] {
         // The zero count decides here: the end date of 5 January alone would leave five dates.
         auto i = Settings(RP::rpDaily, D(2020, 1, 1));
         i.RangeType = TRecurrenceRangeType::rrtEndByTimes;
         i.Times = 0;
         i.EndDate = D(2020, 1, 5);
         return i;
     },
     ThisOrNext(D(2019, 1, 1)), "null"},
    {"no n-th date below the first", [] { return Settings(RP::rpDaily, D(2020, 1, 1)); }, Nth(0), "null"},
    {"an empty weekly set", [] { return Weekly({}, D(2020, 1, 6), 1, 1); }, Following(1), "null"},
    {"a first day of week that is none", [] { return Weekly({1}, D(2020, 1, 6), 1, 9); }, Following(1), "null"},
    {"work days needed but none set",
     [] {
         // The position is counted among the work days, and an empty set has none to count.
         auto i = Monthly(MP::rmpOneWorkday, D(2020, 1, 6));
         i.Workdays = {};
         return i;
     },
     Following(1), "null"},
    {"a sub-pattern that is none", [] { return Monthly(static_cast<MP>(8), D(2020, 1, 6)); }, Count(D(2020, 6, 1)),
     "0"},
    {"no calendar",
     [] {
         // A pattern is still created for these settings; it is its answers that are null.
         auto i = Monthly(MP::rmpOneDay, D(2020, 1, 6));
         i.Calendar = nullptr;
         return i;
     },
     Following(1), "null"},
    {"a festival the calendar does not know",
     [] {
         auto i = Settings(RP::rpRegular, D(2020, 4, 10));
         i.Festival = 77;
         return i;
     },
     Following(1), "null"},

    // The series' range.
    {"an end date bounds the dates",
     [] {
         // The end day is included: 5 January is still given, and the question after it gets null.
         auto i = Settings(RP::rpDaily, D(2020, 1, 1), 2);
         i.RangeType = TRecurrenceRangeType::rrtEndByDate;
         i.EndDate = D(2020, 1, 5);
         return i;
     },
     Following(3), "2020-01-03 2020-01-05 null"},
    {"an end before the first date leaves no date",
     [] {
         // The first last Friday is 31 January, after the end on the 10th. The first date has to
         // pass the range check like the others.
         auto i = Monthly(MP::rmpLastWeek, D(2020, 1, 3));
         i.RangeType = TRecurrenceRangeType::rrtEndByDate;
         i.EndDate = D(2020, 1, 10);
         return i;
     },
     ThisOrNext(D(2019, 12, 1)), "null"},
    {"a previous date past the end is none",
     [] {
         auto i = Settings(RP::rpDaily, D(2020, 1, 1));
         i.RangeType = TRecurrenceRangeType::rrtEndByDate;
         i.EndDate = D(2020, 1, 5);
         return i;
     },
     Prev(D(2020, 1, 5)), "2020-01-04"},
    {"an n-th date past the calendar's range is its last day", [] { return Settings(RP::rpDaily, D(9999, 1, 1), 30); },
     Nth(32767), "9999-12-31"},
    {"a start before the calendar's range moves to its first date",
     [] {
         // The start moves up to the first day the lunar calendar supports, and that day is date
         // number 1.
         auto i = Settings(RP::rpDaily, D(1850, 1, 1));
         i.Calendar = &Lunar;
         return i;
     },
     Nth(1), "1901-02-19"},
};

// GoogleTest finds this function through the parameter's type and prints the case's name with it,
// in place of a dump of the object's bytes.
void PrintTo(const TPatternCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

// Has no state of its own; a test gets its case from GetParam.
class RecurrencePatternCaseTest : public testing::TestWithParam<TPatternCase> {};

TEST_P(RecurrencePatternCaseTest, GivesTheDueDates)
{
    const TPatternCase& c = GetParam();
    // One settings object serves both the factory and the question, so the start date in Nth,
    // Count and Following is the one the pattern was made from.
    const TTestRecurrenceInfo info = c.Make();
    auto pattern = TRecurrencePatternFactory::CreateRecurrencePattern(info);
    // Settings that allow no dates, such as a frequency of 0, must still give a pattern. The
    // assertion ends the test here, before a null pointer would be dereferenced below.
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(c.Ask(*pattern, info), c.Expected) << info.Describe().toStdString();
}

// GoogleTest accepts letters, digits and underscores in a test name. The cases' names hold blanks
// and commas, so the index is used here and the readable name comes from PrintTo.
INSTANTIATE_TEST_SUITE_P(Cases, RecurrencePatternCaseTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TPatternCase>& AInfo) {
                             return "Case" + std::to_string(AInfo.index);
                         });

TEST(RecurrencePatternFactoryTest, GivesNoPatternForASingleOccurrence)
{
    TTestRecurrenceInfo info = Settings(RP::rpOnce, D(2020, 1, 1));
    EXPECT_EQ(TRecurrencePatternFactory::CreateRecurrencePattern(info), nullptr);
    // A value the factory has no pattern for must give null too, not some default pattern.
    info.Pattern = static_cast<RP>(6);
    EXPECT_EQ(TRecurrencePatternFactory::CreateRecurrencePattern(info), nullptr);
}

TEST(RecurrencePatternTest, ADueDateIsOneOnItsDayOnly)
{
    // Due on Mondays and Fridays in the weeks of 6 and 20 January: the 6th, 10th, 20th and 24th.
    // An occurrence runs from 23:30 to 1:30 on the following day.
    TTestRecurrenceInfo info = Weekly({1, 5}, D(2020, 1, 6), 2, 1);
    info.BeginTime = EncodeTime(23, 30, 0, 0);
    info.DurationMinutes = 120;
    auto pattern = TRecurrencePatternFactory::CreateRecurrencePattern(info);
    EXPECT_TRUE(pattern->IsADueDate(D(2020, 1, 10)));
    // A Friday, but in the week that is off.
    EXPECT_FALSE(pattern->IsADueDate(D(2020, 1, 17)));
    EXPECT_TRUE(pattern->IsADueDate(D(2020, 1, 20)));
    EXPECT_FALSE(pattern->IsADueDate(D(2020, 1, 5)));
    EXPECT_TRUE(pattern->HasNextDueDate(D(2020, 1, 6)));
    EXPECT_FALSE(pattern->IsADueDate(NullDateTime));
    EXPECT_EQ(pattern->GetNextDueDate(NullDateTime), NullDateTime);
    // The first date of the series has nothing before it.
    EXPECT_EQ(pattern->GetPrevDueDate(D(2020, 1, 6)), NullDateTime);
    // A given start moves to the first weekday of the set: from Tuesday the 7th to Friday the
    // 10th.
    EXPECT_EQ(pattern->GetAdjustedRecurrenceStartDate(D(2020, 1, 7)), D(2020, 1, 10));
}

TEST(RecurrencePatternTest, TheOverloadsWithoutADateAskAtTheClock)
{
    // Pins the clock, so the overloads without a date have a known moment to ask at.
    SetClock([] { return At(D(2020, 1, 7), 10, 0); });
    // The dates are 1, 4, 7 and 10 January. At 10:00 the occurrence of the 7th is over, so next
    // and this-or-next agree on the 10th; the previous date lies before the 7th and is the 4th.
    TTestRecurrenceInfo info = Settings(RP::rpDaily, D(2020, 1, 1), 3);
    auto pattern = TRecurrencePatternFactory::CreateRecurrencePattern(info);
    const TDateTime next = pattern->GetNextDueDate();
    const TDateTime thisOrNext = pattern->GetThisOrNextDueDate();
    const TDateTime prev = pattern->GetPrevDueDate();
    const bool hasNext = pattern->HasNextDueDate() && pattern->HasThisOrNextDueDate();
    // Later tests of the same program share the clock, so it is released before the answers are
    // checked.
    SetClock({});
    EXPECT_EQ(DateText(next), "2020-01-10");
    EXPECT_EQ(DateText(thisOrNext), "2020-01-10");
    EXPECT_EQ(DateText(prev), "2020-01-04");
    EXPECT_TRUE(hasNext);
}

// Tasks that repeat after completion step from the completion time.
TEST(RecurrenceOnCompletionTimeTest, StepsFromTheCompletionTime)
{
    struct TCase {
        RP Pattern;
        // Null in one case, which must give no date.
        TCalendarArithmetic* Calendar;
        int Frequency;
        TDateTime From;
        TDateTime Next;
    };
    // A time of day that the step has to carry along: 31 January 17:45 becomes 29 February 17:45
    // with a monthly step.
    const TDateTime late = At(D(2020, 1, 31), 17, 45);
    // The step starts at the completion and not at a place in a series. Two weeks are 14 days, so
    // 31 January leads to 14 February.
    const TCase cases[] = {
        {RP::rpMonthly, &Gregorian, 1, D(2020, 1, 31), D(2020, 2, 29)},
        {RP::rpMonthly, &Gregorian, 1, late, At(D(2020, 2, 29), 17, 45)},
        {RP::rpDaily, &Gregorian, 3, late, At(D(2020, 2, 3), 17, 45)},
        {RP::rpWeekly, &Gregorian, 2, late, At(D(2020, 2, 14), 17, 45)},
        {RP::rpAnnually, &Gregorian, 1, D(2020, 2, 29), D(2021, 2, 28)},
        {RP::rpMonthly, &Lunar, 1, Lunar.ToGregorian(2020, 4, 1), Lunar.ToGregorian(2020, Leap(4), 1)},
        // Past the calendar's range: its last day.
        {RP::rpAnnually, &Lunar, 5, D(2049, 3, 1), Lunar.SupportsMaxDate()},
        {RP::rpDaily, &Gregorian, 32767, D(9990, 1, 1), D(9999, 12, 31)},
        // No step for a single occurrence or a frequency below 1.
        {RP::rpOnce, &Gregorian, 1, D(2020, 1, 1), NullDateTime},
        {RP::rpDaily, &Gregorian, 0, D(2020, 1, 1), NullDateTime},
        {RP::rpDaily, nullptr, 1, D(2020, 1, 1), NullDateTime},
    };
    for (const TCase& c : cases) {
        TTestRecurrenceInfo info = Settings(c.Pattern, c.From, c.Frequency);
        // Settings has filled in the Gregorian calendar, so the case's own one has to be set after
        // it.
        info.Calendar = c.Calendar;
        EXPECT_EQ(TRecurrenceOnCompletionTimePattern::GetNextDueDate(info, c.From), c.Next)
            << info.Describe().toStdString();
    }

    // Two weeks apart: 6 January, 20 January, 3 February. The start is number 1, which makes the
    // third date 3 February, and below number 1 there is none.
    TTestRecurrenceInfo info = Settings(RP::rpWeekly, D(2020, 1, 6), 2);
    EXPECT_EQ(TRecurrenceOnCompletionTimePattern::GetRecurrenceEndDateAfterTimes(info, 3, D(2020, 1, 6)),
              D(2020, 2, 3));
    EXPECT_EQ(TRecurrenceOnCompletionTimePattern::GetRecurrenceEndDateAfterTimes(info, 1, D(2020, 1, 6)),
              D(2020, 1, 6));
    EXPECT_EQ(TRecurrenceOnCompletionTimePattern::GetRecurrenceEndDateAfterTimes(info, 0, D(2020, 1, 6)), NullDateTime);

    // The lunar calendar has the narrower range, so the dates of 1800 and 2060 below fall outside
    // it on either side.
    info.Calendar = &Lunar;
    EXPECT_EQ(TRecurrenceOnCompletionTimePattern::GetAdjustedRecurrenceStartDate(info, D(1800, 1, 1)),
              Lunar.SupportsMinDate());
    EXPECT_EQ(ClampDateToCalendarRange(info, D(2060, 1, 1)), Lunar.SupportsMaxDate());
    // A moment inside the range comes back unchanged, with its time of day.
    EXPECT_EQ(ClampDateToCalendarRange(info, At(D(2020, 1, 1), 8, 0)), At(D(2020, 1, 1), 8, 0));
}

} // namespace
