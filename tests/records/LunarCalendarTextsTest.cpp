// The lunar texts follow the interface language through the ".lc" files.

#include "CalendarRegistry.h"
#include "LunarCalendar.h"
#include "OptionsTestSupport.h"
#include "RecordsRegistration.h"
#include "RecordsTestSupport.h"
#include "qvErrorReport.h"
#include "qvIniFiles.h"
#include "qvMultiLang.h"

#include <gtest/gtest.h>

namespace {

// A private installation with its language folder, the lunar listener made
// afresh, and the default texts and the listener back at the end.
class LunarCalendarTextsTest : public TInstallationTest {
protected:
    // The base fixture comes first, as it provides the installation that WriteProgramFile and
    // Localize work in. What follows clears the state that tests share through static calls.
    void SetUp() override
    {
        TInstallationTest::SetUp();
        // The current texts belong to the class and not to a fixture, so without this a test could
        // start with the month names another one loaded.
        TLunarCalendarTexts::SetCurrent(TLunarCalendarTexts::Defaults());
        TLunarCalendarLangChangedListener::Sole();
        // The lambda collects reports in FReports as "where: message", so a test can count them
        // and look for a key name. It holds this fixture's address, which is why the former shower
        // is kept for TearDown.
        FSavedShower = SetHandledErrorShower([this](const QString& AWhere, const QString& AMessage) {
            FReports << AWhere + QStringLiteral(": ") + AMessage;
        });
    }
    void TearDown() override
    {
        // This must happen while the fixture still exists, since the installed lambda writes to
        // its FReports.
        SetHandledErrorShower(FSavedShower);
        TInstallationTest::TearDown();
        TLunarCalendarTexts::SetCurrent(TLunarCalendarTexts::Defaults());
        TLunarCalendarLangChangedListener::Sole();
    }

    // Puts the lines under the one section header, after a UTF-8 byte order mark, so they may hold
    // accented or Chinese text. ALanguage must be the name later given to SwitchTo: "German" gives
    // Language/German.lc beside German.lng.
    void WriteTexts(const QString& ALanguage, const QByteArray& ALines) const
    {
        WriteProgramFile(QStringLiteral("Language/") + ALanguage + QStringLiteral(".lc"),
                         "\xEF\xBB\xBF[LunarCalendar]\r\n" + ALines);
    }
    // Only the ".lng" name is passed on. The lunar texts change because the listener reacts to the
    // switch, so both files must be written before this call.
    static void SwitchTo(const QString& ALanguage)
    {
        TqvMultiLang::Sole()->Localize(ALanguage + QStringLiteral(".lng"), false);
    }
    // One probe for three texts: Month4, MonthNameFmt and LeapMonthNameFmt. With the defaults it
    // gives 闰四月, so a change in any of them shows in the result.
    static QString LeapFourth() { return TLunarCalendar().GetMonthName(Leap(4)); }

    THandledErrorShower FSavedShower;
    QStringList FReports;
};

// Month5 and YearNameFmt are left out on purpose, for the checks on missing names and missing
// formats. The last format takes its arguments by index and out of order, with the stem as
// argument 0.
const QByteArray GermanTexts = "Month4=Vierter\r\nMonthNameFmt=%s Mond\r\nLeapMonthNameFmt=Schalt-%s\r\n"
                               "Day1=eins\r\n1To10DayNameFmt=Tag %s\r\nJieQi24=Wintersonnenwende\r\n"
                               "TianGan1=Holz\r\nDiZhi1=Ratte\r\nShengXiao1=Ratte\r\n"
                               "TianGanDiZhiShengXiaoFmt=%2:s (%0:s-%1:s)\r\n";

TEST_F(LunarCalendarTextsTest, ALanguagesFileReplacesTheTextsAndEnglishKeepsThem)
{
    WriteLanguageFile(QStringLiteral("German"), "07");
    // English gets a language file but no ".lc" file, so the second switch finds no texts to load
    // and the German ones stay.
    WriteLanguageFile(QStringLiteral("English"), "09");
    WriteTexts(QStringLiteral("German"), GermanTexts);

    SwitchTo(QStringLiteral("German"));
    TLunarCalendar calendar;
    EXPECT_EQ(LeapFourth(), QStringLiteral("Schalt-Vierter Mond"));
    EXPECT_EQ(TLunarCalendar::DayNameOfDay(1), QStringLiteral("Tag eins"));
    EXPECT_EQ(calendar.GetFestivalName(24), QStringLiteral("Wintersonnenwende"));
    // 1984 opens a sixty-year cycle, so it needs just the first stem, branch and animal, which are
    // the ones the German file defines.
    EXPECT_EQ(TLunarCalendar::EraYearName(1984), QStringLiteral("Ratte (Holz-Ratte)"));
    // Names the file leaves out are empty; format texts it leaves out keep their defaults.
    EXPECT_EQ(calendar.GetMonthName(5), QStringLiteral(" Mond"));
    EXPECT_EQ(TLunarCalendar::YearName(2020), QStringLiteral("2020年"));
    EXPECT_TRUE(FReports.isEmpty()) << FReports.join('\n').toStdString();

    SwitchTo(QStringLiteral("English"));
    EXPECT_EQ(LeapFourth(), QStringLiteral("Schalt-Vierter Mond"));
}

TEST_F(LunarCalendarTextsTest, FormatTextsThatDoNotFitTheirTextsFallBackToTheDefaults)
{
    WriteLanguageFile(QStringLiteral("French"), "0C");
    // Three formats here are unusable: %d asks for a number where a text is given, the leap format
    // is empty, and %3:s points past the arguments 0 to 2. YearNameFmt is valid and must survive
    // its neighbours' fallback.
    WriteTexts(QStringLiteral("French"), "Month4=Quatrième\r\nMonthNameFmt=%d lune\r\nLeapMonthNameFmt=\r\n"
                                         "TianGanDiZhiShengXiaoFmt=%0:s%1:s%3:s\r\nYearNameFmt=An %s\r\n");
    SwitchTo(QStringLiteral("French"));
    EXPECT_EQ(LeapFourth(), QStringLiteral("闰Quatrième月"));
    // The file names no stem, branch or animal, so all three are empty and just the fixed
    // characters of the default format remain.
    EXPECT_EQ(TLunarCalendar::EraYearName(1984), QStringLiteral("年()"));
    EXPECT_EQ(TLunarCalendar::YearName(1984), QStringLiteral("An 1984"));
    // Two reports for three fallbacks: the empty leap format is replaced silently. The assertion
    // stops the test here because at(0) and at(1) need both entries.
    ASSERT_EQ(FReports.size(), 2) << FReports.join('\n').toStdString();
    EXPECT_TRUE(FReports.at(0).contains(QStringLiteral("MonthNameFmt")));
    EXPECT_TRUE(FReports.at(1).contains(QStringLiteral("TianGanDiZhiShengXiaoFmt")));

    // Texts set in code are held to the same rule.
    TLunarCalendarTexts texts = TLunarCalendarTexts::Defaults();
    texts.MonthDayFmt = QStringLiteral("%s%s%s");
    texts.YearMonthDayFmt = QStringLiteral("%d");
    TLunarCalendarTexts::SetCurrent(texts);
    EXPECT_EQ(TLunarCalendarTexts::Current().MonthDayFmt, QStringLiteral("%s%s"));
    EXPECT_EQ(TLunarCalendarTexts::Current().YearMonthDayFmt, QStringLiteral("%s%s%s"));
}

TEST_F(LunarCalendarTextsTest, SimplifiedChineseReadsItsFileOnlyAfterAnotherLanguage)
{
    WriteLanguageFile(QStringLiteral("Chinese_Simpl"), "04");
    WriteLanguageFile(QStringLiteral("German"), "07");
    WriteLanguageFile(QStringLiteral("Dutch"), "13");
    WriteTexts(QStringLiteral("Chinese_Simpl"), "Month4=肆\r\n");
    WriteTexts(QStringLiteral("German"), GermanTexts);

    // The defaults are Simplified Chinese already.
    SwitchTo(QStringLiteral("Chinese_Simpl"));
    // The file says 肆, so reading 四 here proves that it was not loaded.
    EXPECT_EQ(LeapFourth(), QStringLiteral("闰四月"));
    SwitchTo(QStringLiteral("German"));
    EXPECT_EQ(LeapFourth(), QStringLiteral("Schalt-Vierter Mond"));
    // A language without a file keeps the texts in force.
    SwitchTo(QStringLiteral("Dutch"));
    EXPECT_EQ(LeapFourth(), QStringLiteral("Schalt-Vierter Mond"));
    SwitchTo(QStringLiteral("Chinese_Simpl"));
    // German texts were in force, so this time the file is read. It holds just Month4, and the
    // formats around it come from the defaults.
    EXPECT_EQ(LeapFourth(), QStringLiteral("闰肆月"));
    EXPECT_TRUE(TLunarCalendarLangChangedListener::Sole()->CurrIsSimplChineseLanguage());
}

TEST_F(LunarCalendarTextsTest, TheFinalizationLeavesTheDefaultsAndNoListener)
{
    WriteLanguageFile(QStringLiteral("German"), "07");
    WriteTexts(QStringLiteral("German"), GermanTexts);
    SwitchTo(QStringLiteral("German"));
    // Makes sure German is really in force; otherwise finding the default text after the
    // finalization would prove nothing.
    ASSERT_NE(LeapFourth(), QStringLiteral("闰四月"));

    UnregisterRecordUnits();
    // The false argument asks for the listener without making one, so the check itself does not
    // bring it back.
    EXPECT_EQ(TLunarCalendarLangChangedListener::Sole(false), nullptr);
    EXPECT_EQ(TCalendarRegistry::GetCalendarName(TLunarCalendar::CalendarGUID()), QString());
    EXPECT_EQ(LeapFourth(), QStringLiteral("闰四月"));
    // Tests that run later need the units registered, so the registration is restored here and
    // checked as well.
    RegisterRecordUnits();
    EXPECT_NE(TLunarCalendarLangChangedListener::Sole(false), nullptr);
    EXPECT_EQ(TCalendarRegistry::GetCalendarName(TLunarCalendar::CalendarGUID()), QStringLiteral("农历"));
}

TEST(LunarCalendarTextsFromIniTest, EveryKeyIsRead)
{
    TMemIniFile ini;
    ini.SetStrings({QStringLiteral("[LunarCalendar]"), QStringLiteral("Month12=M12"), QStringLiteral("Day10=D10"),
                    QStringLiteral("Day20=D20"), QStringLiteral("Day30=D30"), QStringLiteral("JieQi1=J1"),
                    QStringLiteral("TianGan10=T10"), QStringLiteral("DiZhi12=Z12"), QStringLiteral("ShengXiao12=S12"),
                    QStringLiteral("CalendarName=Lunisolar"), QStringLiteral("11To19DayNameFmt=<%s>"),
                    QStringLiteral("21To29DayNameFmt=[%s]"), QStringLiteral("MonthDayFmt=%1:s/%0:s"),
                    QStringLiteral("YearMonthDayFmt=%2:s.%1:s.%0:s")});
    // Keys count from 1 and the lists from 0, so Month12 lands at index 11 and Day10 at index 9.
    // Day20 and Day30 have fields of their own.
    const TLunarCalendarTexts texts = TLunarCalendarTexts::FromIniFile(ini);
    EXPECT_EQ(texts.MonthNames.value(11), QStringLiteral("M12"));
    EXPECT_EQ(texts.MonthNames.value(0), QString());
    EXPECT_EQ(texts.DayDigits.value(9), QStringLiteral("D10"));
    EXPECT_EQ(texts.Day20 + texts.Day30, QStringLiteral("D20D30"));
    EXPECT_EQ(texts.SolarTerms.value(0), QStringLiteral("J1"));
    EXPECT_EQ(texts.HeavenlyStems.value(9), QStringLiteral("T10"));
    EXPECT_EQ(texts.EarthlyBranches.value(11), QStringLiteral("Z12"));
    EXPECT_EQ(texts.ZodiacAnimals.value(11), QStringLiteral("S12"));
    EXPECT_EQ(texts.CalendarName, QStringLiteral("Lunisolar"));
    EXPECT_EQ(texts.ElevenToNineteenDayNameFmt, QStringLiteral("<%s>"));
    EXPECT_EQ(texts.TwentyOneToTwentyNineDayNameFmt, QStringLiteral("[%s]"));
    EXPECT_EQ(texts.MonthDayFmt, QStringLiteral("%1:s/%0:s"));
    EXPECT_EQ(texts.YearMonthDayFmt, QStringLiteral("%2:s.%1:s.%0:s"));
    // The file has no 1To10DayNameFmt, so the default format stays, whereas the missing Month1
    // above became an empty name.
    EXPECT_EQ(texts.OneToTenDayNameFmt, QStringLiteral("初%s"));
}

} // namespace
