#include "Exception.h"
#include "FormatDateTime.h"
#include "QtTimePattern.h"

#include <gtest/gtest.h>

namespace {

TFormatSettings UsSettings()
{
    TFormatSettings s = TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
    s.ShortDateFormat = QStringLiteral("m/d/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    s.ShortTimeFormat = QStringLiteral("h:nn AMPM");
    s.LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    return s;
}

} // namespace

TEST(FormatDateTime, FormatTable)
{
    const TFormatSettings s = UsSettings();
    // Friday 7 March 2025, 14:05:09.045
    const TDateTime dt = EncodeDateTime(2025, 3, 7, 14, 5, 9, 45);
    struct TCase {
        const char* Format;
        const char* Expected;
    };
    const TCase cases[] = {
        {"d dd ddd dddd", "7 07 Fri Friday"},
        {"ddddd", "3/7/2025"},
        {"dddddd", "Friday, March 7, 2025"},
        {"m mm mmm mmmm", "3 03 Mar March"},
        {"yy yyyy", "25 2025"},
        {"h hh n nn s ss", "14 14 5 05 9 09"},
        {"z zzz", "45 045"},
        {"hh:mm", "14:05"},       // m after h is the minute
        {"hh:nn mm", "14:05 03"}, // ... only right after the hour
        {"h:nn am/pm", "2:05 pm"},
        {"h:nn AM/PM", "2:05 PM"},
        {"h:nn a/p", "2:05 p"},
        {"h:nn ampm", "2:05 PM"},
        {"t", "2:05 PM"},
        {"tt", "2:05:09 PM"},
        {"c", "3/7/2025 2:05:09 PM"},
        {"yyyy/mm/dd", "2025/03/07"},
        {"'d' \"m\" dd", "d m 07"},
        {"dd.mm.yyyy", "07.03.2025"},
        {"", "3/7/2025 2:05:09 PM"},
        {"DD-MMM-YYYY", "07-Mar-2025"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.Format), dt, s), QString::fromUtf8(c.Expected)) << c.Format;
}

TEST(FormatDateTime, TwelveHourClockAtMidnightAndNoon)
{
    const TFormatSettings s = UsSettings();
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn ampm"), EncodeTime(0, 15, 0, 0), s), QStringLiteral("12:15 AM"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn ampm"), EncodeTime(12, 0, 0, 0), s), QStringLiteral("12:00 PM"));
    // The marker after the next hour does not count for this one.
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh hh am/pm"), EncodeTime(13, 0, 0, 0), s), QStringLiteral("13 01 pm"));
    // "c" leaves out a midnight time.
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), EncodeDate(2025, 1, 2), s), QStringLiteral("1/2/2025"));
}

TEST(FormatDateTime, SeparatorsComeFromTheSettings)
{
    TFormatSettings s = UsSettings();
    s.DateSeparator = QLatin1Char('.');
    s.TimeSeparator = QLatin1Char('h');
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), EncodeDateTime(2024, 12, 31, 8, 30, 0, 0), s),
              QStringLiteral("31.12.2024 08h30"));
}

TEST(FormatDateTime, NegativeDatesAndTheNullDate)
{
    const TFormatSettings s = UsSettings();
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), -1.25, s), QStringLiteral("1899-12-29 06:00"));
    // The null date of the data layer is a real, far-away day; it formats without failing.
    EXPECT_FALSE(FormatDateTime(QStringLiteral("yyyymmddhhnnss"), 3000000.0, s).isEmpty());
}

TEST(FormatDateTime, ReadsDatesInTheShortDateOrder)
{
    SetClock([] { return EncodeDate(2025, 6, 15); });
    TFormatSettings us = UsSettings();
    TFormatSettings de = us;
    de.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    de.DateSeparator = QLatin1Char('.');
    TFormatSettings iso = us;
    iso.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    iso.DateSeparator = QLatin1Char('-');
    struct TCase {
        const TFormatSettings* Settings;
        const char* Text;
        int Year, Month, Day;
    };
    const TCase cases[] = {
        {&us, "3/7/2025", 2025, 3, 7},    {&us, " 3 / 7 / 2025 ", 2025, 3, 7},
        {&us, "3/7", 2025, 3, 7},    // the current year
        {&us, "3/7/99", 1999, 3, 7}, // two-digit years lie within 50 years of now
        {&us, "3/7/30", 2030, 3, 7},      {&de, "07.03.2025", 2025, 3, 7},
        {&iso, "2025-03-07", 2025, 3, 7},
    };
    for (const TCase& c : cases) {
        TDateTime value = -1;
        EXPECT_TRUE(TryStrToDate(QString::fromUtf8(c.Text), value, *c.Settings)) << c.Text;
        EXPECT_EQ(value, EncodeDate(c.Year, c.Month, c.Day)) << c.Text;
    }
    SetClock({});
}

TEST(FormatDateTime, ReadsTimesAndDateTimes)
{
    const TFormatSettings s = UsSettings();
    EXPECT_EQ(StrToTime(QStringLiteral("14:05"), s), EncodeTime(14, 5, 0, 0));
    EXPECT_EQ(StrToTime(QStringLiteral("2:05:09 PM"), s), EncodeTime(14, 5, 9, 0));
    EXPECT_EQ(StrToTime(QStringLiteral("12:00 am"), s), EncodeTime(0, 0, 0, 0));
    EXPECT_EQ(StrToTime(QStringLiteral("7 pm"), s), EncodeTime(19, 0, 0, 0));
    EXPECT_EQ(StrToTime(QStringLiteral("1:02:03.456"), s), EncodeTime(1, 2, 3, 456));
    EXPECT_EQ(StrToDateTime(QStringLiteral("3/7/2025 2:05 PM"), s), EncodeDateTime(2025, 3, 7, 14, 5, 0, 0));
    EXPECT_EQ(StrToDateTime(QStringLiteral("3/7/2025"), s), EncodeDate(2025, 3, 7));
    EXPECT_EQ(StrToDateTime(QStringLiteral("14:30"), s), EncodeTime(14, 30, 0, 0));
    // What FormatDateTime writes in the short formats reads back.
    const TDateTime dt = EncodeDateTime(2024, 2, 29, 23, 59, 0, 0);
    EXPECT_EQ(StrToDateTime(FormatDateTime(s.ShortDateFormat + QLatin1Char(' ') + s.ShortTimeFormat, dt, s), s), dt);
}

TEST(FormatDateTime, BadTextRaisesAndTryLeavesTheValue)
{
    const TFormatSettings s = UsSettings();
    const char* badDates[] = {"", "2/30/2025", "13/1/2025", "3/7/2025x", "3-7-2025", "abc", "3/"};
    for (const char* text : badDates) {
        TDateTime value = 12.5;
        EXPECT_FALSE(TryStrToDate(QString::fromUtf8(text), value, s)) << text;
        EXPECT_EQ(value, 12.5);
        EXPECT_THROW(StrToDate(QString::fromUtf8(text), s), EConvertError) << text;
    }
    const char* badTimes[] = {"", "24:00", "10:60", "13:00 PM", "0:30 AM", "10", "10:00 xyz"};
    for (const char* text : badTimes) {
        TDateTime value = 12.5;
        EXPECT_FALSE(TryStrToTime(QString::fromUtf8(text), value, s)) << text;
        EXPECT_EQ(value, 12.5);
        EXPECT_THROW(StrToTime(QString::fromUtf8(text), s), EConvertError) << text;
    }
    EXPECT_THROW(StrToDateTime(QStringLiteral("3/7/2025 25:00"), s), EConvertError);
}

TEST(FormatDateTime, NumbersArePaddedToTheirWidthAndNeverCut)
{
    const TFormatSettings s = UsSettings();
    struct TCase {
        TDateTime Value;
        const char* Format;
        const char* Expected;
    };
    const TCase cases[] = {
        {EncodeDateTime(7, 1, 2, 0, 0, 0, 0), "yyyy yy m mm d dd", "0007 07 1 01 2 02"},
        {EncodeDateTime(999, 12, 31, 0, 0, 0, 5), "yyyy h hh n nn s ss z zzz", "0999 0 00 0 00 0 00 5 005"},
        {EncodeDateTime(2000, 10, 20, 23, 59, 59, 999), "yy mm dd hh nn ss zzz", "00 10 20 23 59 59 999"},
        // a width below the number's digits keeps them all
        {EncodeDateTime(9999, 11, 30, 10, 10, 10, 100), "yyyy m d h n s z", "9999 11 30 10 10 10 100"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.Format), c.Value, s), QString::fromUtf8(c.Expected)) << c.Format;
}

// A short time is hours and minutes: a locale whose short pattern carries
// seconds (the C locale's "HH:mm:ss") gives a short time without them, while
// the long time keeps them; a time written in the short time reads back.
TEST(FormatSettingsTest, TheShortTimeHasNoSeconds)
{
    struct TPatternCase {
        const char* Pattern;
        const char* Expected;
    } patterns[] = {{"HH:mm:ss", "HH:mm"},         {"h:mm:ss AP", "h:mm AP"},   {"HH.mm.ss.zzz", "HH.mm"},
                    {"HH:mm:ss t", "HH:mm t"},     {"a h:mm:ss", "a h:mm"},     {"ss:HH:mm", "HH:mm"},
                    {"HH'h'mm", "HH'h'mm"},        {"h:mm AP", "h:mm AP"},      {"HH 'sec' mm", "HH 'sec' mm"},
                    {"HH:mm:s", "HH:mm"},          {"", ""}};
    for (const TPatternCase& c : patterns)
        EXPECT_EQ(QtTimePatternWithoutSeconds(QString::fromLatin1(c.Pattern)), QString::fromLatin1(c.Expected))
            << c.Pattern;

    // seven seconds past nine: the seconds show only in the long time
    const TDateTime time = EncodeTime(9, 0, 7, 0);
    struct TLocaleCase {
        QLocale Locale;
        const char* Short; // empty: only "no seconds" is checked
    } locales[] = {{QLocale::c(), "09:00"},
                   {QLocale(QLocale::German, QLocale::Germany), "09:00"},
                   {QLocale(QLocale::English, QLocale::UnitedStates), ""},
                   {QLocale(QLocale::Japanese, QLocale::Japan), ""}};
    for (const TLocaleCase& c : locales) {
        SCOPED_TRACE(c.Locale.name().toStdString());
        const TFormatSettings s = TFormatSettings::FromLocale(c.Locale);
        const QString shortTime = FormatDateTime(s.ShortTimeFormat, time, s);
        if (*c.Short) {
            EXPECT_EQ(shortTime, QString::fromLatin1(c.Short));
        }
        EXPECT_FALSE(shortTime.contains(QLatin1String("07"))) << shortTime.toStdString();
        EXPECT_TRUE(FormatDateTime(s.LongTimeFormat, time, s).contains(QLatin1String("07")));
        EXPECT_EQ(StrToTime(FormatDateTime(s.ShortTimeFormat, EncodeTime(13, 30, 0, 0), s), s), EncodeTime(13, 30, 0, 0));
    }
}
