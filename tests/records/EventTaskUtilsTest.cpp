// Time units, durations, work-time texts and their parser, due texts, task
// states, festival values and sound-file paths of events and tasks.

#include "AppInfo.h"
#include "EventTaskUtils.h"
#include "FormatSettings.h"
#include "RecordsTestSupport.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TU = TTimeUnit;

// The user's decimal separator for one test.
class TDecimalSeparator {
public:
    // FSaved is filled before the body changes anything and is written back by the destructor.
    // Objects of this class must therefore end in reverse order of their creation, which block
    // scope ensures.
    explicit TDecimalSeparator(QChar ASeparator) : FSaved(FormatSettings())
    {
        TFormatSettings settings = FSaved;
        settings.DecimalSeparator = ASeparator;
        SetFormatSettings(settings);
    }
    ~TDecimalSeparator() { SetFormatSettings(FSaved); }

private:
    TFormatSettings FSaved;
};

// The largest unit wins in which the amount is at least 1 and a whole or half number. 2640 minutes
// would be 1.1 weeks of 2400, so they become 5.5 days of 480; 100 minutes fit neither hours nor
// days and stay minutes. Zero is written in hours, a negative amount gives an empty text, and a
// day or week length of 0 rules these units out, so 480 minutes become 8 hours.
TEST(TaskWorkTimeTest, AmountsAreWrittenInTheLargestFittingUnit)
{
    struct TCase {
        int32_t Minutes;
        int32_t PerDay;
        int32_t PerWeek;
        const char* Text; // with "." as separator
    };
    const TCase cases[] = {
        {90, 480, 2400, "1.5 hours"},    {30, 480, 2400, "30 minutes"},
        {480, 480, 2400, "1 day"},       {3600, 480, 2400, "1.5 weeks"},
        {100, 480, 2400, "100 minutes"}, {1, 480, 2400, "1 minute"},
        {0, 480, 2400, "0 hours"},       {-5, 480, 2400, ""},
        {60, 480, 2400, "1 hour"},       {720, 480, 2400, "1.5 days"},
        {4800, 480, 2400, "2 weeks"},    {2640, 480, 2400, "5.5 days"},
        {6, 480, 2400, "6 minutes"},     {480, 0, 0, "8 hours"},
        {3000, 475, 2375, "50 hours"},   {2975, 475, 2375, "2975 minutes"},
    };
    // The dot appears in the expected texts only as the decimal separator, so replacing it gives
    // the text for the other setting.
    for (QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        TDecimalSeparator use(separator);
        for (const TCase& c : cases)
            EXPECT_EQ(TTaskUtils::GetWorkTimeInfo(c.Minutes, c.PerDay, c.PerWeek),
                      QString::fromLatin1(c.Text).replace(u'.', separator))
                << c.Minutes;
    }
}

// The reverse of GetWorkTimeInfo, with more freedom in the input. Blank text gives -1 and text
// without a number gives 0, so callers can tell "nothing entered" from "not understood". Fractions
// are rounded to the nearest minute with halves going up: 1.5 days of 475 minutes are 712.5 and
// give 713, while 1.333 hours are 79.98 and give 80.
TEST(TaskWorkTimeTest, TextsAreReadBackInMinutes)
{
    struct TCase {
        const char* Text; // with "." as separator
        int32_t PerDay;
        int32_t PerWeek;
        int32_t Minutes;
    };
    // Large products stop at 214748364, which is 2147483647 / 10 without its remainder. 3579139.39
    // hours are 214748363.4 minutes and still fit; 3579139.42 hours would be 214748365.2 and are
    // capped. A whole number too large to be read at all, such as 99999999999, gives 0 instead,
    // whereas 3000000 weeks can be read and only their product is capped.
    const TCase cases[] = {
        {"90", 480, 2400, 5400}, // a number alone counts as hours
        {"1.5 d", 480, 2400, 720},
        {"2 weeks", 480, 2400, 4800},
        {"45 min", 480, 2400, 45},
        {"2.25 h", 480, 2400, 135},
        {"", 480, 2400, -1},
        {"   ", 480, 2400, -1},
        {"abc", 480, 2400, 0},
        {"45 min ", 480, 2400, 45}, // blanks after the unit
        {"  3 days  ", 480, 2400, 1440},
        {"1.5 d", 475, 2400, 713}, // tenths of a day to the nearest minute
        {"0.5 d", 475, 2400, 238},
        {"1.5 w", 480, 2375, 3563},
        {"1.50 h", 480, 2400, 90}, // trailing zeros of the fraction
        {"2.0 h", 480, 2400, 120},
        {"0.5 min", 480, 2400, 1},
        {"0.4 min", 480, 2400, 0},
        {"1.333 h", 480, 2400, 80},
        {"1.25 d", 475, 2400, 594},
        {".5 h", 480, 2400, 30},
        {"99999999999 h", 480, 2400, 0}, // no number that fits
        {"99999999999999999999.99 h", 480, 2400, 214748364}, // a fraction: the capped product
        {"3579139.42 h", 480, 2400, 214748364},
        {"3579139.40 h", 480, 2400, 214748364}, // trailing zeros: tenths
        {"3579139.39 h", 480, 2400, 214748363},
        {"9999999999999999999999999999999999999999.99 w", 480, 2400, 214748364},
        {"3000000 w", 480, 2400, 214748364},
        {"2 d", 0, 2400, 0},
    };
    for (QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        // Made anew in each pass, so the former separator is back before the next one is set.
        TDecimalSeparator use(separator);
        for (const TCase& c : cases) {
            const QString text = QString::fromLatin1(c.Text).replace(u'.', separator);
            EXPECT_EQ(TTaskUtils::TimeInfoToAmountMinutes(text, c.PerDay, c.PerWeek), c.Minutes) << c.Text;
        }
    }
    // The other separator is no separator: "1,5 d" reads 1 hour ",5 d".
    TDecimalSeparator use(QLatin1Char('.'));
    // The rest ",5 d" is no known unit and so counts as hours: 1 * 60.
    EXPECT_EQ(TTaskUtils::TimeInfoToAmountMinutes(QStringLiteral("1,5 d"), 480, 2400), 60);
}

// Letter case does not matter, and a word can also match by its beginning, as "dayss" does for
// days. Whatever matches nothing, the empty text included, means hours; this is also where "mins"
// ends up, although "min" is minutes.
TEST(TaskWorkTimeTest, UnitWordsMatchEqualFirstThenByPrefix)
{
    const std::pair<const char*, TU> cases[] = {
        {"h", TU::tuHour},        {"mins", TU::tuHour},  {"Minutes", TU::tuMinute}, {"min", TU::tuMinute},
        {"MINUTE", TU::tuMinute}, {"d", TU::tuDay},      {"Weeks", TU::tuWeek},     {"w", TU::tuWeek},
        {"", TU::tuHour},         {"hours", TU::tuHour}, {"dayss", TU::tuDay},      {"xs", TU::tuHour},
    };
    for (const auto& [text, unit] : cases)
        EXPECT_EQ(TTaskUtils::StrToTimeUnit(QString::fromLatin1(text)), unit) << text;
    const QList<TTimeUnitNameValuePair> pairs = TTaskUtils::GetTimeUnitNameValuePairs();
    // Stops the test here if the list is too short, since the lines below index into it.
    ASSERT_GE(pairs.size(), 8);
    EXPECT_EQ(pairs[0].Name, QStringLiteral("Hour"));
    EXPECT_EQ(pairs[3].Value, TU::tuMinute);
}

// Units of fixed length are multiplied out, a calendar week having 7 * 1440 = 10080 minutes,
// unlike the work week of the tests above. Months and years have no fixed length and give 0. A
// product beyond int64_t stops at the limit of its sign and does not wrap around.
TEST(DurationTest, MinutesOfUnitsSaturateBySign)
{
    constexpr int64_t Max = std::numeric_limits<int64_t>::max();
    constexpr int64_t Min = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(TEventTaskUtils::GetDurationMinutes(TU::tuHour, 3), 180);
    EXPECT_EQ(TEventTaskUtils::GetDurationMinutes(TU::tuWeek, 2), 20160);
    EXPECT_EQ(TEventTaskUtils::GetDurationMinutes(TU::tuDay, -2), -2880);
    EXPECT_EQ(TEventTaskUtils::GetDurationMinutes(TU::tuMonth, 5), 0);
    EXPECT_EQ(TEventTaskUtils::GetDurationMinutes(TU::tuYear, 5), 0);
    EXPECT_EQ(TEventTaskUtils::GetDurationMinutes(TU::tuWeek, Max / 100), Max);
    EXPECT_EQ(TEventTaskUtils::GetDurationMinutes(TU::tuWeek, Min / 100), Min);
    // The smallest value times 1 still fits, so it must come through unchanged.
    EXPECT_EQ(TEventTaskUtils::GetDurationMinutes(TU::tuMinute, Min), Min);

    // Between two times the result is never negative here: an end before the start, or a missing
    // start, gives 0.
    EXPECT_EQ(TEventTaskUtils::GetDurationMinutes(D(2020, 1, 1) + 0.5, D(2020, 1, 2) + 0.5), 1440);
    EXPECT_EQ(TEventTaskUtils::GetDurationMinutes(D(2020, 1, 2), D(2020, 1, 1)), 0);
    EXPECT_EQ(TEventTaskUtils::GetDurationMinutes(NullDateTime, D(2020, 1, 1)), 0);

    struct TCase {
        int64_t Minutes;
        TU Unit;
        int64_t Amount;
    };
    // The largest unit that divides the minutes without remainder is taken: 20160 is 2 * 10080,
    // while 1500 is no whole number of days but 25 hours. Zero and negative amounts stay in
    // minutes, so -60 does not become -1 hour.
    const TCase cases[] = {{20160, TU::tuWeek, 2}, {1500, TU::tuHour, 25}, {90, TU::tuMinute, 90},
                           {0, TU::tuMinute, 0},   {2880, TU::tuDay, 2},   {-60, TU::tuMinute, -60}};
    for (const TCase& c : cases) {
        // No case expects these starting values, so an output parameter left unwritten shows up as
        // a failure.
        TU unit = TU::tuYear;
        int64_t amount = -7;
        TEventTaskUtils::ExtractDurationMinutes(c.Minutes, unit, amount);
        EXPECT_EQ(unit, c.Unit) << c.Minutes;
        EXPECT_EQ(amount, c.Amount) << c.Minutes;
    }
    EXPECT_EQ(TEventTaskUtils::GetDefaultRemindBeforeTimeAmount(TU::tuMinute), 30);
    EXPECT_EQ(TEventTaskUtils::GetDefaultDurationTimeAmount(TU::tuYear), 1);
    EXPECT_EQ(TEventTaskUtils::GetDefaultRemindPauseTimeAmount(TU::tuMinute), 5);
    // A number outside the enum gives 0 and no error.
    EXPECT_EQ(TEventTaskUtils::GetDefaultRemindPauseTimeAmount(static_cast<TU>(9)), 0);
}

// The minutes are split into days, hours and the rest, and parts that are zero are left out: 1470
// is 1440 + 30 and skips the hours. A total of zero still has to say something, hence "0
// minute(s)".
TEST(DurationTest, DescriptionsNameDaysHoursAndMinutes)
{
    const std::pair<int64_t, const char*> cases[] = {
        {1530, "1 day(s) 1 hour(s) 30 minute(s)"},
        {1500, "1 day(s) 1 hour(s)"},
        {1470, "1 day(s) 30 minute(s)"},
        {90, "1 hour(s) 30 minute(s)"},
        {2880, "2 day(s)"},
        {120, "2 hour(s)"},
        {0, "0 minute(s)"},
        {45, "45 minute(s)"},
    };
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(TEventTaskUtils::GetDurationTimeDescription(minutes), QString::fromLatin1(text));

    // The two conversions are not exact opposites. A pattern without a unit of its own (rpRegular)
    // becomes days, and hours, for which there is no pattern here, become rpDaily.
    EXPECT_EQ(TEventTaskUtils::RecurrencePatternToTimeUnit(TRecurrencePattern::rpWeekly), TU::tuWeek);
    EXPECT_EQ(TEventTaskUtils::RecurrencePatternToTimeUnit(TRecurrencePattern::rpRegular), TU::tuDay);
    EXPECT_EQ(TEventTaskUtils::TimeUnitToRecurrencePattern(TU::tuYear), TRecurrencePattern::rpAnnually);
    EXPECT_EQ(TEventTaskUtils::TimeUnitToRecurrencePattern(TU::tuHour), TRecurrencePattern::rpDaily);
    EXPECT_EQ(TEventTaskUtils::GetDescriptionOfTimeUnit(TU::tuDay, TSingularOrPluralKind::spkSingularOrPlural,
                                                        TStrCaseKind::sckLowerCase),
              QStringLiteral("day(s)"));
    EXPECT_EQ(TEventTaskUtils::GetDescriptionOfTimeUnit(TU::tuMonth, TSingularOrPluralKind::spkPlural,
                                                        TStrCaseKind::sckUpperCase),
              QStringLiteral("MONTHS"));
    // The value 6 lies just past tuYear and gives an empty text.
    EXPECT_EQ(TEventTaskUtils::GetDescriptionOfTimeUnit(static_cast<TU>(6), TSingularOrPluralKind::spkPlural,
                                                        TStrCaseKind::sckUpperCase),
              QString());
}

TEST(DueTextTest, DaysCountByCalendarDay)
{
    // The time is 23:45:36, close to midnight, to tell calendar days from elapsed time. A due time
    // of 0.01 on the next day is less than half an hour away and still means "tomorrow", while
    // midnight of the current day is almost 24 hours past and still means "today".
    const TDateTime now = D(2020, 1, 10) + 0.99;
    const std::pair<TDateTime, const char*> due[] = {
        {D(2020, 1, 13), "Due in 3 days."},    {D(2020, 1, 11) + 0.01, "Due tomorrow."},
        {D(2020, 1, 10), "Due today."},        {D(2020, 1, 9) + 0.99, "Due yesterday."},
        {D(2020, 1, 8), "Overdue by 2 days."},
    };
    for (const auto& [date, text] : due)
        EXPECT_EQ(TEventTaskUtils::GetTaskDueInfo(date, now), QString::fromLatin1(text)) << text;
    // The short form gives a bare number and does not count overdue days: January 9 is "Overdue"
    // here but "Due yesterday." above.
    const std::pair<TDateTime, const char*> left[] = {{D(2020, 1, 14), "4"},
                                                      {D(2020, 1, 11), "Tomorrow"},
                                                      {D(2020, 1, 10) + 0.5, "Today"},
                                                      {D(2020, 1, 9), "Overdue"}};
    for (const auto& [date, text] : left)
        EXPECT_EQ(TEventTaskUtils::GetDaysLeft(date, now), QString::fromLatin1(text)) << text;

    // Whole-day means that neither end has a time of day; a missing end does not count against it.
    // The noon end of the last case does.
    EXPECT_TRUE(TEventTaskUtils::IsWholeDayEventOrTask(D(2020, 1, 1), D(2020, 1, 3)));
    EXPECT_TRUE(TEventTaskUtils::IsWholeDayEventOrTask(D(2020, 1, 1), NullDateTime));
    EXPECT_FALSE(TEventTaskUtils::IsWholeDayEventOrTask(D(2020, 1, 1), D(2020, 1, 3) + 0.5));
}

TEST(EditorValueTest, TimesAreReadInTheUsersFormat)
{
    const TDateTime fallback = EncodeTime(8, 0, 0, 0);
    int errors = 0;
    auto error = [&errors] { ++errors; };
    // The input is written with the user's own short time format, so the test does not depend on
    // the locale of the machine.
    const QString typed = TDateUtils::FormatShortTime(EncodeTime(14, 30, 0, 0));
    EXPECT_EQ(TEventTaskUtils::StrToTime(typed, fallback, true, error), EncodeTime(14, 30, 0, 0));
    // Unreadable text gives the fallback either way. The flag decides whether the callback is
    // told: false keeps the counter at 0, and true raises it to 1 for "25:99", which looks like a
    // time but is out of range.
    EXPECT_EQ(TEventTaskUtils::StrToTime(QStringLiteral("half past"), fallback, false, error), fallback);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(TEventTaskUtils::StrToTime(QStringLiteral("25:99"), fallback, true, error), fallback);
    EXPECT_EQ(errors, 1);
}

TEST(TaskStateTest, NamesAndTheirReading)
{
    EXPECT_EQ(TEventTaskUtils::GetTaskStateName(TTaskState::tsAwaiting), QStringLiteral("Awaiting"));
    EXPECT_EQ(TEventTaskUtils::GetTaskStateName(static_cast<TTaskState>(7)), QString());
    // Reading is more generous than the exact names: other letter case, words around "in progress"
    // and related forms such as "Completion" are understood. "progress" alone is not enough and,
    // like the empty text, gives tsNotStarted.
    const std::pair<const char*, TTaskState> cases[] = {
        {"in progress", TTaskState::tsInProgress}, {"Work in Progress", TTaskState::tsInProgress},
        {"progress", TTaskState::tsNotStarted},    {"COMPLETED", TTaskState::tsCompleted},
        {"Completion", TTaskState::tsCompleted},   {"Awaited", TTaskState::tsAwaiting},
        {"Postponed", TTaskState::tsPostponed},    {"", TTaskState::tsNotStarted},
    };
    for (const auto& [text, state] : cases)
        EXPECT_EQ(TEventTaskUtils::StrToTaskState(QString::fromLatin1(text)), state) << text;
}

TEST(FestivalValueTest, TravelsAsOneVariant)
{
    const TFestivalInfo info = TEventTaskUtils::MakeFestivalInfo(-1, 7);
    const QVariant value = TEventTaskUtils::FestivalInfoToVar(info);
    // The first number fills the low 32 bits and the second the high ones. The first must be
    // widened without its sign: as a 64-bit -1 it would set the upper half too and wipe out the 7.
    // The expected value is 34359738367.
    EXPECT_EQ(value.toLongLong(), (int64_t(7) << 32) | 0xFFFFFFFFll);
    EXPECT_EQ(TEventTaskUtils::VarToFestivalInfo(value), info);
}

TEST(SoundFileTest, FilesOfTheSoundFolderAreStoredByName)
{
    // The folder ends with its separator, as the file name is appended directly; the chopped(1)
    // below removes it before the case is changed.
    const QString folder = TAppInfo::SoundPath();
    EXPECT_EQ(TEventTaskUtils::GetRelativeRemindSoundFile(folder + QStringLiteral("Bell.wav")),
              QStringLiteral("Bell.wav"));
    EXPECT_EQ(TEventTaskUtils::GetActualRemindSoundFile(QStringLiteral("Bell.wav")),
              folder + QStringLiteral("Bell.wav"));
    // Another folder, also one that differs in letter case only, stays whole.
    const QString otherCase = folder.chopped(1).toUpper() + QStringLiteral("/Bell.wav");
    // Folders are compared with letter case, as on file systems where names differing in case are
    // different folders. Treating them as equal would store a bare name that later leads to the
    // wrong file.
    EXPECT_EQ(TEventTaskUtils::GetRelativeRemindSoundFile(otherCase), otherCase);
    EXPECT_EQ(TEventTaskUtils::GetRelativeRemindSoundFile(QStringLiteral("/tmp/Bell.wav")),
              QStringLiteral("/tmp/Bell.wav"));
    // A full path is used as it stands, so what GetRelativeRemindSoundFile leaves whole also comes
    // back whole.
    EXPECT_EQ(TEventTaskUtils::GetActualRemindSoundFile(QStringLiteral("/tmp/Bell.wav")),
              QStringLiteral("/tmp/Bell.wav"));
    // No sound file stays an empty text and does not turn into the folder.
    EXPECT_EQ(TEventTaskUtils::GetRelativeRemindSoundFile(QString()), QString());
}

} // namespace
