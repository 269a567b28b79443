// The start-up routines: the display percentage and the regional settings of
// the user options, the hidden start and the application title.

#include "AppInfo.h"
#include "FormatSettings.h"
#include "Options.h"
#include "TestSupport.h"
#include "XoStartupUtils.h"
#include "qvDateUtils.h"
#include "qvUtils.h"

#include <gtest/gtest.h>

namespace {

// Options read from an ini text of their own.
class TOptionsText {
public:
    // Writes the ini text to a file in the object's own test folder and loads the options from it,
    // so each instance reads only the text it was given.
    explicit TOptionsText(const QByteArray& AText)
        : FFile(FDir.WriteFile(QStringLiteral("Options.ini"), AText)), FOptions(FFile, true)
    {
    }
    // The reference points into this object, so the TOptionsText must outlive every use of it.
    TOptions& Options() { return FOptions; }

private:
    // The declaration order matters: members are initialised in this order, so the folder exists
    // before the file is written into it, and FFile holds the path before FOptions reads it.
    // Moving FOptions up would hand it a path that is not yet constructed.
    TTestDir FDir;
    QString FFile;
    TOptions FOptions;
};

// Keeps the process-wide formats and puts them back.
class TFormatSettingsScope {
public:
    // The copy is taken on construction and put back by the destructor, so the formats return to
    // what they were even when a fatal assertion leaves the test early. Create it before the first
    // change to the formats.
    TFormatSettingsScope() : FSaved(FormatSettings()) {}
    ~TFormatSettingsScope() { SetFormatSettings(FSaved); }

private:
    TFormatSettings FSaved;
};

} // namespace

// Values outside the range are pulled to the nearer bound: 50 gives 80 and 250 gives 200, while
// 125 passes through. A missing entry and one that is no number both give 100, not a bound.
TEST(StartupUtilsTest, TheDisplayPercentIsKeptBetween80And200)
{
    const struct {
        QByteArray Ini;
        int Expected;
    } cases[] = {
        {"[View]\nDpiPercent=50\n", 80},   {"[View]\nDpiPercent=250\n", 200},
        {"[View]\nDpiPercent=125\n", 125}, {"[View]\n", 100},
        {"[View]\nDpiPercent=abc\n", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ini.toStdString());
        TOptionsText options(c.Ini);
        EXPECT_EQ(StartupDpiPercent(options.Options()), c.Expected);
    }
}

// The options count the days from 1 for Monday to 7 for Sunday, the format controller from 0 for
// Sunday, so 7 becomes 0 while 1 and 6 stay as they are. Without an entry the week starts on
// Sunday.
TEST(StartupUtilsTest, TheCalendarWeekStartsOnTheFirstDayOfTheOptions)
{
    const struct {
        QByteArray Ini;
        int Expected;
    } cases[] = {
        {"[Calendar]\nFirstDayOfWeek=7\n", 0},
        {"[Calendar]\nFirstDayOfWeek=1\n", 1},
        {"[Calendar]\nFirstDayOfWeek=6\n", 6},
        {"[Calendar]\n", 0},
    };
    TFormatSettingsScope formats;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ini.toStdString());
        // No row expects 3, so a row passes only if the call below really sets the day; a value
        // left by the row before cannot stand in for it.
        TcxFormatController::SetStartOfWeek(3);
        TOptionsText options(c.Ini);
        ApplyStartupFormatSettings(options.Options());
        EXPECT_EQ(TcxFormatController::StartOfWeek(), c.Expected);
    }
}

// The first character that counts as a separator wins, even when another follows: a no-break space
// before "mm-yyyy" is returned, not the hyphen. The soft hyphen U+00AD counts too. Letters of any
// script are passed over, and a format without a separator, the empty one included, yields the
// caller's default.
TEST(StartupUtilsTest, TheFirstSeparatorIsPunctuationOrABlankNeverALetter)
{
    const struct {
        QString Format;
        QChar Expected;
    } cases[] = {
        {QStringLiteral("yyyy/mm/dd"), QLatin1Char('/')},
        {QStringLiteral("dd.mm.yyyy"), QLatin1Char('.')},
        {QStringLiteral("yyyymmdd"), QLatin1Char('#')},
        {QStringLiteral("d MMM yyyy"), QLatin1Char(' ')},
        {QStringLiteral("yyyy") + QChar(0x00AD) + QStringLiteral("mm"), QChar(0x00AD)},
        {QStringLiteral("dd") + QChar(0x00A0) + QStringLiteral("mm-yyyy"), QChar(0x00A0)},
        {QStringLiteral("yyyy\u5E74mm\u6708dd"), QLatin1Char('#')}, // CJK letters are no separators
        {QStringLiteral("hh:nn"), QLatin1Char(':')},
        {QString(), QLatin1Char('#')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format.toStdString());
        // The default '#' occurs in none of the formats, so getting it back can only mean that no
        // separator was found.
        EXPECT_EQ(FindFirstSeparatorChar(c.Format, QLatin1Char('#')), c.Expected);
    }
}

// The separator found in the short format replaces the set one: "yyyy/mm/dd" with '-' ends with
// '/', and "hh.nn" with ':' ends with '.'. A format without any separator, such as "yyyymmdd" or
// "hhnn", leaves the set one in place. Date and time are settled independently, as the second row
// shows.
TEST(StartupUtilsTest, ASeparatorThatTheShortFormatDoesNotUseFollowsTheFormat)
{
    TFormatSettingsScope formats;
    TOptionsText options("");
    const struct {
        QString DateFormat;
        QChar DateSeparator;
        QString TimeFormat;
        QChar TimeSeparator;
        QChar ExpectedDate;
        QChar ExpectedTime;
    } cases[] = {
        {QStringLiteral("yyyy/mm/dd"), QLatin1Char('-'), QStringLiteral("hh:nn"), QLatin1Char(':'), QLatin1Char('/'),
         QLatin1Char(':')},
        {QStringLiteral("yyyymmdd"), QLatin1Char('-'), QStringLiteral("hh.nn"), QLatin1Char(':'), QLatin1Char('-'),
         QLatin1Char('.')},
        {QStringLiteral("dd-mm-yyyy"), QLatin1Char('-'), QStringLiteral("hhnn"), QLatin1Char(':'), QLatin1Char('-'),
         QLatin1Char(':')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.DateFormat.toStdString());
        // Starting from a copy of the current settings leaves the other fields alone. The four
        // fields under test are overwritten in each row, so the outcome of one row does not reach
        // the next.
        TFormatSettings settings = FormatSettings();
        settings.ShortDateFormat = c.DateFormat;
        settings.DateSeparator = c.DateSeparator;
        settings.ShortTimeFormat = c.TimeFormat;
        settings.TimeSeparator = c.TimeSeparator;
        SetFormatSettings(settings);
        ApplyStartupFormatSettings(options.Options());
        EXPECT_EQ(FormatSettings().DateSeparator, c.ExpectedDate);
        EXPECT_EQ(FormatSettings().TimeSeparator, c.ExpectedTime);
    }
}

// The switch must be the whole last parameter, in any letter case, with a slash: a file after it,
// "-startup" or a path merely containing the word does not count. Even a correct switch gives a
// normal start when the tray option is off, and an empty parameter list is accepted and gives
// false.
TEST(StartupUtilsTest, TheHiddenStartNeedsTheSwitchLastAndTheTrayOption)
{
    TOptionsText tray("[General]\nMinimizeToSystemTray=1\n");
    TOptionsText noTray("[General]\nMinimizeToSystemTray=0\n");
    const struct {
        QStringList Params;
        bool Tray;
        bool Expected;
    } cases[] = {
        {{QStringLiteral("/startup")}, true, true},
        {{QStringLiteral("/home/ann/My Data.cvqw"), QStringLiteral("/STARTUP")}, true, true},
        {{QStringLiteral("/startup"), QStringLiteral("/home/ann/Data.cvqw")}, true, false},
        {{QStringLiteral("/home/ann/startup-files/Notes.cvqw")}, true, false},
        {{QStringLiteral("-startup")}, true, false},
        {{QStringLiteral("/startup")}, false, false},
        {{}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Params.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(RequireHiddenStart(c.Params, c.Tray ? tray.Options() : noTray.Options()), c.Expected);
    }
}

TEST(StartupUtilsTest, WithoutADataFileTheTitleIsExactlyTheProductName)
{
    QStringList told;
    SetAppTitleListener([&told](const QString& ATitle) { told << ATitle; });
    UpdateAppTitle();
    EXPECT_EQ(AppTitle(), TAppInfo::ProductName());
    // Comparing the whole list also checks the count: the listener must be told once, with the
    // bare product name.
    EXPECT_EQ(told, QStringList{TAppInfo::ProductName()});
    EXPECT_EQ(TAppInfo::ProductName(), QStringLiteral("Corvellan Organizer"));
    // the application's title, whose product name captions the message
    // boxes (not the program file's name)
    EXPECT_EQ(TqvUtils::AppTitle(), TAppInfo::ProductName());
    EXPECT_EQ(TqvUtils::GetProductNameFromAppTitle(), QStringLiteral("Corvellan Organizer"));
}
