// Recurrence settings on a data file with its calendar rows (1 Gregorian,
// 2 lunar): defaults, equality, copying, the range checks and the texts.

#include "CalendarMgr.h"
#include "CalendarOptionsFactory.h"
#include "CalendarRegistry.h"
#include "Format.h"
#include "GregorianCalendar.h"
#include "LunarCalendar.h"
#include "RecurrenceTestSupport.h"
#include "TaskRecurrenceInfo.h"
#include "XoDBFileTestSupport.h"
#include "XoMultiLang.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using RP = TRecurrencePattern;

// Keys the calendar rows of the new file must have; SetUp asserts both before a test uses them.
constexpr int32_t GregorianID = 1;
constexpr int32_t LunarID = 2;

// Calendar options with an unusual week: it starts on Wednesday (3), Friday (5) is free and
// Saturday (6) is a work day. Settings that show these values have taken them from here and not
// from a common Monday-to-Friday default.
class TFixedCalendarOptions : public ICalendarOptions {
public:
    bool GetHasSpareCalendar() override { return false; }
    TGUID GetSpareCalendarGUID() override { return {}; }
    TCalendar* GetSpareCalendar() override { return nullptr; }
    bool GetAllowUseAllCalendars() override { return true; }
    int GetFirstDayOfWeek() override { return 3; }
    TDaysOfWeek GetWorkdays() override { return TDaysOfWeek({1, 2, 3, 4, 6}); }
    TDaysOfWeek GetWorkends() override { return TDaysOfWeek({5, 7}); }
    TFirstWeekOfYear GetFirstWeekOfYear() override { return TFirstWeekOfYear::fwoyJan1; }
};

TDateTime At(TDateTime ADate, int AHour, int AMinute)
{
    // A date-time counts days, with the time of day as its fraction, so adding the two parts gives
    // the moment: noon adds 0.5.
    return ADate + EncodeTime(AHour, AMinute, 0, 0);
}

QString Time(int AHour, int AMinute)
{
    // Expected texts build their times with this formatter instead of fixed strings, so they
    // follow the time format in force.
    return TDateUtils::FormatShortTime(EncodeTime(AHour, AMinute, 0, 0));
}

class RecurrenceInfoTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        // The record model gets the calendar list before New creates the file. toString writes the
        // GUID in lower case, hence the toUpper for the upper-case form.
        QList<TXoCalendarSystemInfo> calendars;
        for (const TGUID& guid : TCalendarRegistry::GetCalendarGUIDs())
            calendars.append(
                {guid.toString(QUuid::WithBraces).toUpper(), TCalendarRegistry::IsGregorianCalendar(guid)});
        FRecordModel->Calendars = calendars;
        TCalendarMgr::Register();
        // The call hands back the options set before, which TearDown needs to put them in place
        // again.
        FSavedOptions = TCalendarOptionsFactory::SetCalendarOptions(&FOptions);
        DBFile().New(FilePath(QStringLiteral("Recurrence.cvqw")), QString());
        // A failed assertion in SetUp makes the framework skip the test body, so no test runs on
        // calendar keys other than the two constants.
        ASSERT_EQ(TCalendarMgr::Sole()->GregorianCalendarID(), GregorianID);
        ASSERT_EQ(TCalendarMgr::Sole()->ItemByCalendarGUID(TLunarCalendar::CalendarGUID())->Key(), LunarID);
    }
    void TearDown() override
    {
        // Clears the clock even if a test stopped between setting and resetting it; otherwise
        // later tests would go on with a fixed time.
        SetClock({});
        // The factory was given a pointer to FOptions, a member of this fixture, so the earlier
        // options must return before the fixture is destroyed.
        TCalendarOptionsFactory::SetCalendarOptions(FSavedOptions);
        TXoDBFileTest::TearDown();
        TCalendarMgr::Register();
        TLunarCalendarLangChangedListener::Sole();
    }

    static TCalendarArithmetic* LunarSystem()
    {
        return TCalendarMgr::Sole()->ItemByCalendarID(LunarID)->CalendarArithmetic();
    }

    // Weekly settings from Monday 2020-01-06 at 9:00 for an hour, no end date.
    static std::unique_ptr<TRecurrenceInfo> Weekly()
    {
        // The clock matters only while the constructor runs: 8:40 goes up to the next half hour,
        // 9:00, and Monday becomes the weekly set {1}. It is released straight afterwards. The two
        // setters then replace the defaults of 30 minutes and an end date nine weeks on.
        SetClock([] { return At(D(2020, 1, 6), 8, 40); });
        auto info = std::make_unique<TRecurrenceInfo>();
        SetClock({});
        info->SetDurationMinutes(60);
        info->SetRecurrenceEndDate(NullDateTime);
        return info;
    }

    TFixedCalendarOptions FOptions;
    // Not owned: only remembered here so that it can be handed back.
    ICalendarOptions* FSavedOptions = nullptr;
};

// Builds three settings under two fixed clocks and then checks them with the clock released. That
// works because the defaults are taken at construction and do not follow the clock later.
TEST_F(RecurrenceInfoTest, NewSettingsStartWeeklyAtTheNextHalfHour)
{
    SetClock([] { return At(D(2020, 1, 7), 10, 10); }); // a Tuesday
    const TRecurrenceInfo info;
    const TTaskRecurrenceInfo task;
    SetClock([] { return At(D(2020, 1, 7), 23, 45); });
    const TRecurrenceInfo late;
    SetClock({});

    EXPECT_EQ(info.GetRecurrencePattern(), RP::rpWeekly);
    EXPECT_EQ(info.GetWeeklyPattern(), TDaysOfWeek({2}));
    EXPECT_EQ(info.GetRecurrenceStartDate(), D(2020, 1, 7));
    // 10:10 moves up to 10:30; with the default 30 minutes the end time checked below is 11:00.
    EXPECT_EQ(info.GetBeginTime(), EncodeTime(10, 30, 0, 0));
    EXPECT_EQ(info.GetDurationMinutes(), 30);
    EXPECT_EQ(info.GetRecurrenceRangeType(), TRecurrenceRangeType::rrtNoEndDate);
    EXPECT_EQ(info.GetRecurrenceTimes(), 10);
    EXPECT_EQ(info.GetRecurrenceFrequency(), 1);
    // Ten weekly occurrences span nine steps, 9 * 7 = 63 days: from 7 January to 10 March. The end
    // date is filled in although the range type is no end date.
    EXPECT_EQ(info.GetRecurrenceEndDate(), D(2020, 1, 7) + 63);
    EXPECT_EQ(info.GetCalendarID(), GregorianID);
    EXPECT_TRUE(info.GetCalendarArithmetic()->IsGregorianCalendar());
    // The work days and the first day of the week come from the calendar options that SetUp
    // installed.
    EXPECT_EQ(info.GetWorkdays(), FOptions.GetWorkdays());
    EXPECT_EQ(info.GetFirstDayOfWeek(), 3);
    EXPECT_EQ(info.GetDailyPattern(), TRecurrenceDailyPattern::rdpEveryDay);
    EXPECT_EQ(info.GetMonthlyPattern(), TRecurrenceMonthlyPattern::rmpOneDay);
    EXPECT_EQ(info.GetAnnuallyPattern(), TRecurrenceAnnuallyPattern::rapOneDayOfMonth);
    // -1 means that no festival is chosen.
    EXPECT_EQ(info.GetFestivalIdentifier(), -1);
    EXPECT_EQ(info.GetEndTime(), EncodeTime(11, 0, 0, 0));

    // A task starts today at 0:00 and has no duration, so no time range.
    EXPECT_EQ(task.GetRecurrenceStartDate(), D(2020, 1, 7));
    EXPECT_EQ(task.GetBeginTime(), 0);
    // -1 stands for no duration, unlike 0, which is a valid length. The end time then equals the
    // begin time and the description leaves out the time range.
    EXPECT_EQ(task.GetDurationMinutes(), -1);
    EXPECT_FALSE(task.GetRecurrenceOnCompletionTime());
    EXPECT_EQ(task.GetWeeklyPattern(), TDaysOfWeek({2}));
    EXPECT_EQ(task.GetEndTime(), task.GetBeginTime());
    EXPECT_FALSE(task.GetDescriptionOfRecurrenceInfo().contains(Time(0, 0)));

    // Late in the evening the next half hour is tomorrow's midnight.
    EXPECT_EQ(late.GetRecurrenceStartDate(), D(2020, 1, 8));
    EXPECT_EQ(late.GetBeginTime(), 0);
    // The weekday follows the start date after the step past midnight: 8 January is a Wednesday,
    // though the clock still said Tuesday.
    EXPECT_EQ(late.GetWeeklyPattern(), TDaysOfWeek({3}));
}

// Each row changes one setting on a copy and tells whether the two still count as equal. Several
// changes appear under two patterns, once where the setting is in use and once where it is not.
TEST_F(RecurrenceInfoTest, EqualityLooksAtThePatternInUseOnly)
{
    struct TCase {
        const char* Name;
        std::function<void(TRecurrenceInfo&)> Change;
        RP Pattern;
        bool Equal;
    };
    // Weekly() leaves the range type at no end date, so neither another end date nor another count
    // makes a difference. Begin times compare by time of day: 3 whole days more stay equal, while
    // 0.01 day, about 14 minutes, does not. Start dates compare by day, so an added 0.5 (noon) is
    // ignored. The calendar, the work days and the first day of the week count only under patterns
    // that use them.
    const TCase cases[] = {
        {"single occurrences with other start dates", [](auto& I) { I.SetRecurrenceStartDate(D(2021, 5, 5)); },
         RP::rpOnce, true},
        {"daily settings with other weekly sets",
         [](auto& I) {
             I.SetWeeklyPattern({1, 2});
         },
         RP::rpDaily, true},
        {"weekly settings with other weekly sets",
         [](auto& I) {
             I.SetWeeklyPattern({1, 2});
         },
         RP::rpWeekly, false},
        {"another first day of the week", [](auto& I) { I.SetFirstDayOfWeek(7); }, RP::rpWeekly, false},
        {"no end and the latest date", [](auto& I) { I.SetRecurrenceEndDate(EncodeDate(9999, 12, 31)); }, RP::rpWeekly,
         true},
        {"the same begin time on another day", [](auto& I) { I.SetBeginTime(I.GetBeginTime() + 3); }, RP::rpWeekly,
         true},
        {"another begin time", [](auto& I) { I.SetBeginTime(I.GetBeginTime() + 0.01); }, RP::rpWeekly, false},
        {"the start date's time of day", [](auto& I) { I.SetRecurrenceStartDate(I.GetRecurrenceStartDate() + 0.5); },
         RP::rpWeekly, true},
        {"another duration", [](auto& I) { I.SetDurationMinutes(61); }, RP::rpWeekly, false},
        {"another calendar", [](auto& I) { I.SetCalendarID(LunarID); }, RP::rpMonthly, false},
        {"a calendar the file lacks", [](auto& I) { I.SetCalendarID(9); }, RP::rpMonthly, false},
        {"other work days", [](auto& I) { I.SetWorkdays({1}); }, RP::rpMonthly, false},
        {"other work days of a series every day", [](auto& I) { I.SetWorkdays({1}); }, RP::rpDaily, true},
        {"an end date of an endless series", [](auto& I) { I.SetRecurrenceEndDate(EncodeDate(2027, 1, 1)); },
         RP::rpWeekly, true},
        {"a count of an endless series", [](auto& I) { I.SetRecurrenceTimes(5); }, RP::rpWeekly, true},
        {"a calendar of a weekly series", [](auto& I) { I.SetCalendarID(LunarID); }, RP::rpWeekly, true},
        {"a first day of the week of a daily series", [](auto& I) { I.SetFirstDayOfWeek(7); }, RP::rpDaily, true},
        {"another monthly sub-pattern", [](auto& I) { I.SetMonthlyPattern(TRecurrenceMonthlyPattern::rmpLastWeek); },
         RP::rpMonthly, false},
        {"a monthly sub-pattern of a yearly series",
         [](auto& I) { I.SetMonthlyPattern(TRecurrenceMonthlyPattern::rmpLastWeek); }, RP::rpAnnually, true},
        {"another festival", [](auto& I) { I.SetFestivalIdentifier(3); }, RP::rpRegular, false},
        {"another festival of a monthly series", [](auto& I) { I.SetFestivalIdentifier(3); }, RP::rpMonthly, true},
        {"another frequency", [](auto& I) { I.SetRecurrenceFrequency(2); }, RP::rpWeekly, false},
        {"another pattern", [](auto& I) { I.SetRecurrencePattern(RP::rpDaily); }, RP::rpWeekly, false},
    };
    for (const TCase& c : cases) {
        auto a = Weekly();
        a->SetRecurrencePattern(c.Pattern);
        // Copied after the pattern is set, so both sides share it and differ only by what Change
        // does next.
        TRecurrenceInfo b(a.get());
        c.Change(b);
        EXPECT_EQ(a->Equals(b), c.Equal) << c.Name;
        // Asks again with the sides swapped, so a comparison that works in one direction only
        // would fail here.
        EXPECT_EQ(TRecurrenceInfo::SameRecurrenceInfo(b, *a), c.Equal) << c.Name;
    }

    // Two settings on calendars the file lacks have the same (missing) calendar.
    auto a = Weekly();
    a->SetCalendarID(8);
    TRecurrenceInfo b(a.get());
    b.SetCalendarID(9);
    EXPECT_TRUE(a->Equals(b));

    // A task's settings also compare the task part.
    TTaskRecurrenceInfo task(a.get());
    TTaskRecurrenceInfo other(a.get());
    // The casts choose the overload. Through TRecurrenceInfo or ITaskRecurrenceInfo the completion
    // flag counts; through IRecurrenceInfo only the common settings do, so the last check stays
    // true although the flags differ.
    EXPECT_TRUE(task.Equals(static_cast<const TRecurrenceInfo&>(other)));
    other.SetRecurrenceOnCompletionTime(true);
    EXPECT_FALSE(task.Equals(static_cast<const TRecurrenceInfo&>(other)));
    EXPECT_FALSE(task.Equals(static_cast<const ITaskRecurrenceInfo&>(other)));
    EXPECT_TRUE(task.Equals(static_cast<const IRecurrenceInfo&>(other)));
}

// Gives the source a monthly, a weekly and a festival setting with only the monthly one in use,
// and the target values of its own that must survive the copy.
TEST_F(RecurrenceInfoTest, CopyingTakesTheSubSettingOfThePatternInUseOnly)
{
    auto source = Weekly();
    source->SetRecurrencePattern(RP::rpMonthly);
    source->SetMonthlyPattern(TRecurrenceMonthlyPattern::rmpOneWorkend);
    // Set but not in use under the monthly pattern, like the festival below, so neither may reach
    // the target.
    source->SetWeeklyPattern({1, 2, 3});
    source->SetFestivalIdentifier(5);
    source->SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByTimes);
    source->SetRecurrenceTimes(4);
    source->SetCalendarID(LunarID);

    TTestRecurrenceInfo dest;
    // Marker values that differ from the source's; if the copy took more than the monthly setting,
    // the checks at the end would show it.
    dest.Weekly = TDaysOfWeek({7});
    dest.Daily = TRecurrenceDailyPattern::rdpEveryWorkend;
    TRecurrenceInfo::CopyRecurrenceInfo(*source, dest);
    EXPECT_EQ(dest.Pattern, RP::rpMonthly);
    EXPECT_EQ(dest.Monthly, TRecurrenceMonthlyPattern::rmpOneWorkend);
    EXPECT_EQ(dest.BeginTime, source->GetBeginTime());
    EXPECT_EQ(dest.DurationMinutes, 60);
    EXPECT_EQ(dest.RangeType, TRecurrenceRangeType::rrtEndByTimes);
    EXPECT_EQ(dest.StartDate, D(2020, 1, 6));
    // Compared with the source's getter and not with the null date passed to the setter, since a
    // missing end is treated like the latest date.
    EXPECT_EQ(dest.EndDate, source->GetRecurrenceEndDate());
    EXPECT_EQ(dest.Times, 4);
    EXPECT_EQ(dest.CalendarID, LunarID);
    EXPECT_EQ(dest.Workdays, FOptions.GetWorkdays());
    EXPECT_EQ(dest.FirstDayOfWeek, 3);
    // The other sub-settings keep their values.
    EXPECT_EQ(dest.Weekly, TDaysOfWeek({7}));
    EXPECT_EQ(dest.Daily, TRecurrenceDailyPattern::rdpEveryWorkend);
    EXPECT_EQ(dest.Festival, -1);

    // A task copy takes the task part when it is given.
    TTaskRecurrenceInfo done(source.get());
    done.SetRecurrenceOnCompletionTime(true);
    // The second argument supplies the task part. With the first alone the flag stays false, even
    // though the object passed is itself a task's settings.
    EXPECT_TRUE(TTaskRecurrenceInfo(&done, &done).GetRecurrenceOnCompletionTime());
    EXPECT_FALSE(TTaskRecurrenceInfo(&done).GetRecurrenceOnCompletionTime());
    TTaskRecurrenceInfo copy(source.get());
    // The cast picks the overload that also copies the task part; copy came from plain settings,
    // so its flag can only have come from this call.
    copy.CopyFrom(static_cast<const ITaskRecurrenceInfo&>(done));
    EXPECT_TRUE(copy.GetRecurrenceOnCompletionTime());
}

// Tries both limits of each number and the values just outside them, then the check of whole
// settings, which looks at the pattern in use.
TEST_F(RecurrenceInfoTest, TypedValuesAreCheckedAgainstTheirRange)
{
    const QString duration = QStringLiteral("Please enter a valid duration time. It can only be between 0 and 32767.");
    const QString frequency =
        QStringLiteral("Please enter a valid recurrence frequency. It can only be between 1 and 32767.");
    const QString times = QStringLiteral("Please enter a valid repeat count. It can only be between 1 and 32767.");
    struct TCase {
        std::function<void()> Check;
        QString Message; // empty: passes
    };
    // A duration may be 0 but a frequency or a count may not, so the lower limits differ. The
    // upper limit is 32767 for all three, the largest signed 16-bit number.
    const TCase cases[] = {
        {[] { TRecurrenceInfo::CheckDurationTimeAmount(-1); }, duration},
        {[] { TRecurrenceInfo::CheckDurationTimeAmount(0); }, {}},
        {[] { TRecurrenceInfo::CheckDurationTimeAmount(32767); }, {}},
        {[] { TRecurrenceInfo::CheckDurationTimeAmount(32768); }, duration},
        {[] { TRecurrenceInfo::CheckRecurrenceFrequency(0); }, frequency},
        {[] { TRecurrenceInfo::CheckRecurrenceFrequency(1); }, {}},
        {[] { TRecurrenceInfo::CheckRecurrenceFrequency(32767); }, {}},
        {[] { TRecurrenceInfo::CheckRecurrenceFrequency(32768); }, frequency},
        {[] { TRecurrenceInfo::CheckRecurrenceTimes(0); }, times},
        {[] { TRecurrenceInfo::CheckRecurrenceTimes(1); }, {}},
        {[] { TRecurrenceInfo::CheckRecurrenceTimes(32767); }, {}},
        {[] { TRecurrenceInfo::CheckRecurrenceTimes(32768); }, times},
    };
    for (const TCase& c : cases) {
        // Stays empty when nothing is thrown, which is what a passing row expects. An exception of
        // another type is not caught and fails the test.
        QString message;
        try {
            c.Check();
        } catch (const EInvalidRecurrenceInfoException& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.Message);
    }

    auto info = Weekly();
    EXPECT_NO_THROW(info->CheckData());
    // The setter takes an empty set without complaint; only CheckData refuses it.
    info->SetWeeklyPattern({});
    try {
        info->CheckData();
        // Reached only if CheckData did not throw; without it a missing exception would go
        // unnoticed.
        ADD_FAILURE() << "an empty weekly set passed";
    } catch (const EInvalidRecurrenceInfoException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The recurrence pattern is not valid."));
    }
    // The failed check has not repaired the set: it is still empty, and passes below only because
    // the daily pattern does not use it.
    EXPECT_TRUE(info->GetWeeklyPattern().IsEmpty());
    info->SetRecurrencePattern(RP::rpDaily);
    EXPECT_NO_THROW(info->CheckData());
    // Task settings go through the same check: copied while daily was in use and then switched to
    // weekly, they are refused.
    TTaskRecurrenceInfo task(info.get());
    task.SetRecurrencePattern(RP::rpWeekly);
    EXPECT_THROW(task.CheckData(), EInvalidRecurrenceInfoException);
}

// Shows which calendar a series steps in, and how the distance from the festival is counted.
TEST_F(RecurrenceInfoTest, FestivalSeriesStepInTheFestivalsCalendar)
{
    auto info = Weekly();
    info->SetRecurrencePattern(RP::rpRegular);
    info->SetCalendarID(LunarID);
    info->SetFestivalIdentifier(3); // a solar term: on Gregorian dates
    // The settings name the lunar calendar, yet a solar term falls on Gregorian dates, so the
    // Gregorian calendar is answered for both the arithmetic and the row.
    EXPECT_EQ(TRecurrenceInfo::GetRecurrenceByCalendarArithmetic(*info), TGregorianCalendar::Sole());
    EXPECT_EQ(TRecurrenceInfo::GetRecurrenceByCalendar(*info)->Key(), GregorianID);
    // Under the monthly pattern the festival still set plays no part, and the chosen lunar
    // calendar counts again.
    info->SetRecurrencePattern(RP::rpMonthly);
    EXPECT_EQ(TRecurrenceInfo::GetRecurrenceByCalendarArithmetic(*info), LunarSystem());
    EXPECT_EQ(TRecurrenceInfo::GetRecurrenceByCalendar(*info)->Key(), LunarID);

    info->SetCalendarID(GregorianID);
    info->SetFestivalIdentifier(TGregorianCalendar::EasterFestival);
    info->SetRecurrenceStartDate(D(2020, 4, 10)); // Easter 2020 is 12 April
    // The result is start date minus festival date: 10 - 12 = -2 means two days before, and 15 -
    // 12 = 3 below means three days after. Without a festival it is 0.
    EXPECT_EQ(TRecurrenceInfo::GetDaysBetweenRecurrenceStartDateAndFestivalDate(*info), -2);
    info->SetRecurrenceStartDate(D(2020, 4, 15));
    EXPECT_EQ(TRecurrenceInfo::GetDaysBetweenRecurrenceStartDateAndFestivalDate(*info), 3);
    info->SetFestivalIdentifier(-1);
    EXPECT_EQ(TRecurrenceInfo::GetDaysBetweenRecurrenceStartDateAndFestivalDate(*info), 0);
}

// Walks one settings object through several patterns, so values set in an earlier step stay in
// force until changed; the table at the end uses fresh settings instead.
TEST_F(RecurrenceInfoTest, DescriptionsNameThePatternAndTheRange)
{
    const TCalendarArithmetic* lunar = LunarSystem();
    const TGregorianCalendar& gregorian = *TGregorianCalendar::Sole();
    auto name = [&](TDateTime ADate) { return gregorian.GetShortDateName(ADate); };
    // The second argument is the first day of the week and must match the settings: 7 here, as set
    // below, but 3 in the table, where the options' value applies.
    const QString weekdays = TCalendarUtils::GetWeekdayLongName(TDaysOfWeek({1, 5}), 7);

    // Weekly, every 2 weeks, with an end date and a time range past midnight.
    auto info = Weekly();
    info->SetWeeklyPattern({1, 5});
    info->SetFirstDayOfWeek(7);
    info->SetRecurrenceFrequency(2);
    info->SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByDate);
    info->SetRecurrenceEndDate(D(2020, 3, 2));
    info->SetBeginTime(EncodeTime(23, 30, 0, 0));
    // 23:30 plus 60 minutes passes midnight, and the end time is given as a time of day only.
    EXPECT_EQ(info->GetEndTime(), EncodeTime(0, 30, 0, 0));
    EXPECT_EQ(info->GetDescriptionOfRecurrenceInfo(),
              QStringLiteral("every 2 weeks on %1 effective %2 to %3 from %4 to %5.")
                  .arg(weekdays, name(D(2020, 1, 6)), name(D(2020, 3, 2)), Time(23, 30), Time(0, 30)));

    // Lunar monthly every 2 months on the 15th, lunar dates in the range.
    const TDateTime lunarStart = lunar->ToGregorian(2020, 3, 15);
    // The frequency of 2 from the weekly step still applies and gives "every 2 months". The 15th
    // is the lunar day, since lunarStart was converted from day 15 of lunar month 3.
    info->SetRecurrencePattern(RP::rpMonthly);
    info->SetCalendarID(LunarID);
    info->SetRecurrenceStartDate(lunarStart);
    info->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    // Without a duration the text has no "from ... to ..." times, and without an end date no "to"
    // after the start.
    info->SetDurationMinutes(-1);
    EXPECT_EQ(info->GetDescriptionOfRecurrenceInfo(),
              QStringLiteral("the 15th of every 2 months by %1 effective %2.")
                  .arg(lunar->GetCalendarName(), lunar->GetShortDateName(lunarStart)));

    // Two days before Easter, every year.
    info->SetRecurrencePattern(RP::rpRegular);
    info->SetCalendarID(GregorianID);
    info->SetFestivalIdentifier(TGregorianCalendar::EasterFestival);
    info->SetRecurrenceFrequency(1);
    info->SetRecurrenceStartDate(D(2020, 4, 10));
    EXPECT_EQ(info->GetDescriptionOfPatternInfo(),
              QStringLiteral("2 day(s) before %1 of every year").arg(gregorian.GetFestivalName(1)));
    // On the festival itself the distance is 0, and the part with the days is left out.
    info->SetRecurrenceStartDate(D(2020, 4, 12));
    EXPECT_EQ(info->GetDescriptionOfPatternInfo(),
              QStringLiteral("%1 of every year").arg(gregorian.GetFestivalName(1)));

    // A task 3 days after completion, ending after 5 times.
    TTaskRecurrenceInfo task(info.get());
    task.SetRecurrencePattern(RP::rpDaily);
    task.SetRecurrenceFrequency(3);
    task.SetRecurrenceOnCompletionTime(true);
    task.SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByTimes);
    task.SetRecurrenceTimes(5);
    EXPECT_EQ(task.GetDescriptionOfRecurrenceInfo(),
              QStringLiteral("3 days after this task is completed effective %1, End after 5 occurrences.")
                  .arg(name(D(2020, 4, 12))));
    // A frequency of 1 gives the singular "1 year". The expected text names the start date only,
    // although the range type is end by date.
    task.SetRecurrencePattern(RP::rpAnnually);
    task.SetRecurrenceFrequency(1);
    task.SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByDate);
    EXPECT_EQ(task.GetDescriptionOfRecurrenceInfo(),
              QStringLiteral("1 year after this task is completed effective %1.").arg(name(D(2020, 4, 12))));

    // The pattern texts.
    struct TCase {
        std::function<void(TRecurrenceInfo&)> Set;
        QString Text;
    };
    const QString february = gregorian.GetMonthName(D(2020, 2, 29));
    const QString friday = TCalendarUtils::GetWeekdayLongName(5);
    // The first two rows expect no text: a single occurrence has no pattern to describe, and 9 is
    // not a known pattern. Rows that set no frequency keep the default of 1, which reads "every
    // day" or "every week" without a number.
    const TCase cases[] = {
        {[](auto& I) { I.SetRecurrencePattern(RP::rpOnce); }, QString()},
        {[](auto& I) { I.SetRecurrencePattern(static_cast<RP>(9)); }, QString()},
        {[](auto& I) { I.SetRecurrencePattern(RP::rpDaily); }, QStringLiteral("every day")},
        {[](auto& I) {
             I.SetRecurrencePattern(RP::rpDaily);
             I.SetRecurrenceFrequency(3);
         },
         QStringLiteral("every 3 day(s)")},
        {[](auto& I) {
             I.SetRecurrencePattern(RP::rpDaily);
             I.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryWorkend);
         },
         QStringLiteral("every weekend day")},
        {[](auto& I) {
             I.SetRecurrencePattern(RP::rpWeekly);
             I.SetWeeklyPattern({1, 5});
         },
         QStringLiteral("every week on %1").arg(TCalendarUtils::GetWeekdayLongName(TDaysOfWeek({1, 5}), 3))},
        {[](auto& I) {
             I.SetRecurrencePattern(RP::rpMonthly);
             I.SetMonthlyPattern(TRecurrenceMonthlyPattern::rmpLastWeek);
             // 31 January 2020 is a Friday and the last one of its month; the weekday in the text
             // comes from the start date.
             I.SetRecurrenceStartDate(D(2020, 1, 31));
         },
         QStringLiteral("the last %1 of every month").arg(friday)},
        {[](auto& I) {
             I.SetRecurrencePattern(RP::rpAnnually);
             I.SetRecurrenceFrequency(2);
             I.SetRecurrenceStartDate(D(2020, 2, 29));
         },
         QStringLiteral("the 29th of %1 of every 2 years").arg(february)},
        {[](auto& I) {
             I.SetRecurrencePattern(RP::rpAnnually);
             I.SetCalendarID(LunarID);
             I.SetAnnuallyPattern(TRecurrenceAnnuallyPattern::rapLastOneDayOfMonth);
             // 23 May 2020 is the first day of a lunar month of 29 days, so counted from the end
             // it is the 29th.
             I.SetRecurrenceStartDate(D(2020, 5, 23));
         },
         QStringLiteral("the last 29th of %1 of every year by %2")
             .arg(LunarSystem()->GetMonthName(D(2020, 5, 23)), LunarSystem()->GetCalendarName())},
    };
    for (const TCase& c : cases) {
        // New settings for each row, so that no row depends on the ones before it.
        auto settings = Weekly();
        c.Set(*settings);
        EXPECT_EQ(settings->GetDescriptionOfPatternInfo(), c.Text);
        if (c.Text.isEmpty()) {
            // Where the pattern has no text, the full description is empty too and does not fall
            // back to the range alone.
            EXPECT_EQ(settings->GetDescriptionOfRecurrenceInfo(), QString());
        }
    }
}

// Describes one date under many sub-patterns, first through the static functions, which take
// calendar and work days as arguments, then through a settings object.
TEST_F(RecurrenceInfoTest, SubPatternTextsDescribeTheDatesPlaceInItsMonth)
{
    // Thursday 30 January 2020: the 22nd work day (Monday to Friday), the
    // second from the end, the 8th weekend day and the 5th Thursday.
    const TDateTime date = D(2020, 1, 30);
    const TDaysOfWeek workdays{1, 2, 3, 4, 5};
    const QString thursday = TCalendarUtils::GetWeekdayLongName(4);
    const QString january = TGregorianCalendar::Sole()->GetMonthName(date);
    using MP = TRecurrenceMonthlyPattern;
    using AP = TRecurrenceAnnuallyPattern;
    // The date is a Thursday, so for weekend days the text gives how many have passed: 4, 5, 11,
    // 12, 18, 19, 25 and 26 January make 8. A value outside the known patterns gives an empty
    // text.
    const std::pair<MP, QString> monthly[] = {
        {MP::rmpOneDay, QStringLiteral("The 30th of the month")},
        {MP::rmpLastOneDay, QStringLiteral("The last 2nd of the month")},
        {MP::rmpOneWorkday, QStringLiteral("The 22th weekday of the month")},
        {MP::rmpLastOneWorkday, QStringLiteral("The last 2nd weekday of the month")},
        {MP::rmpOneWorkend, QStringLiteral("The 8th weekend day of the month")},
        {MP::rmpOneWeek, QStringLiteral("The 5th %1 of the month").arg(thursday)},
        {MP::rmpLastWeek, QStringLiteral("The last %1 of the month").arg(thursday)},
        {static_cast<MP>(8), QString()},
    };
    // The false asks for the full sentence form, with a capital letter and "of the month"; true
    // gives the short form that fits inside a longer text, as in the yearly table.
    for (const auto& [pattern, text] : monthly)
        EXPECT_EQ(
            TRecurrenceInfo::GetDescriptionOfMonthlyPattern(pattern, TGregorianCalendar::Sole(), false, date, workdays),
            text);
    const std::pair<AP, QString> yearly[] = {
        {AP::rapOneDayOfMonth, QStringLiteral("the 30th of %1").arg(january)},
        {AP::rapLastOneWorkdayOfMonth, QStringLiteral("the last 2nd weekday of %1").arg(january)},
        {AP::rapOneWeekOfMonth, QStringLiteral("the 5th %1 of %2").arg(thursday, january)},
        {AP::rapLastWeekOfMonth, QStringLiteral("the last %1 of %2").arg(thursday, january)},
    };
    for (const auto& [pattern, text] : yearly)
        EXPECT_EQ(
            TRecurrenceInfo::GetDescriptionOfAnnuallyPattern(pattern, TGregorianCalendar::Sole(), true, date, workdays),
            text);
    // In the full form a yearly text ends with "of the year" after the month.
    EXPECT_EQ(TRecurrenceInfo::GetDescriptionOfAnnuallyPattern(AP::rapOneWorkendOfMonth, TGregorianCalendar::Sole(),
                                                               false, date, workdays),
              QStringLiteral("The 8th weekend day of %1 of the year").arg(january));

    // The instance forms use the settings' calendar and work days.
    auto info = Weekly();
    info->SetWorkdays(workdays);
    EXPECT_EQ(info->GetDescriptionOfMonthlyPattern(MP::rmpOneWorkday, true, date), QStringLiteral("the 22th weekday"));
    info->SetCalendarID(LunarID);
    // The same function now counts in the lunar calendar, where 23 May 2020 is day 1 of its month.
    EXPECT_EQ(info->GetDescriptionOfMonthlyPattern(MP::rmpOneDay, true, D(2020, 5, 23)), QStringLiteral("the 1st"));
}

} // namespace
