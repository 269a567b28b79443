// Reading holiday files: the rules of the three list sections read at a fixed
// clock (30 June 2030, so the series start in 2029), the sections' order, the
// "Lunar" section only with a lunar calendar row, and the files' text in UTF-8
// with and without a byte-order mark and in the code page of their language.

#include "AnsiCodePage.h"
#include "CalendarMgr.h"
#include "EventTaskTestSupport.h"
#include "HolidayFileParser.h"
#include "LunarCalendar.h"
#include "RecordsTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// An entry as "name|pattern|start|calendar|sub-pattern|festival".
QString EntryText(const THolidayInfo& AInfo)
{
    // The key of the Gregorian calendar is a row key of the data file, so the text shows "G" in
    // its place. Other calendars appear as their number, which the lunar tests look up themselves.
    const int32_t gregorian = TCalendarMgr::Sole()->GregorianCalendarID();
    // Each arg() call fills the lowest marker still left, so the order of the calls is the order
    // of the fields. Good Friday, for example, becomes "Good Friday|5|2029-03-30|G|0|1".
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(AInfo.HolidayName)
        .arg(static_cast<int>(AInfo.RecurrencePattern))
        .arg(DateText(AInfo.RecurrenceStartDate))
        .arg(AInfo.CalendarID == gregorian ? QStringLiteral("G") : QString::number(AInfo.CalendarID))
        .arg(static_cast<int>(AInfo.AnnuallyPattern))
        .arg(AInfo.FestivalIdentifier == NullID ? QStringLiteral("-") : QString::number(AInfo.FestivalIdentifier));
}

QStringList EntryTexts(const IHolidayFileInfoPtr& AInfo)
{
    QStringList result;
    for (const THolidayInfo& info : AInfo->GetHolidayInfos())
        result << EntryText(info);
    return result;
}

// Yearly (4) and regular (5) series; sub-patterns 0 day, 1 last day, 6 weekday, 7 last weekday.
QString Yearly(const QString& AName, const QString& AStart, int ASubPattern)
{
    // Gives the expected text of a Gregorian series without a festival: ("New Year", "2029-01-01",
    // 0) becomes "New Year|4|2029-01-01|G|0|-". Lunar and Easter entries differ in the fixed
    // fields and are written out where they are needed.
    return QStringLiteral("%1|4|%2|G|%3|-").arg(AName, AStart).arg(ASubPattern);
}

class HolidayFileParserTest : public TEventTaskFileTest {
protected:
    void SetUp() override
    {
        TEventTaskFileTest::SetUp();
        // Without a fixed clock the expected start dates, all in 2029, would hold in one year
        // only.
        SetClock([] { return EncodeDateTime(2030, 6, 30, 12, 0, 0, 0); });
    }
    void TearDown() override
    {
        SetClock(nullptr);
        TEventTaskFileTest::TearDown();
    }
    IHolidayFileInfoPtr ParseText(const QString& AText)
    {
        // Writes UTF-8 without a byte-order mark. The same file name is used for each case of a
        // test, so a result has to be parsed before the next text is written.
        return THolidayFileParser::Parse(FFiles.WriteFile(QStringLiteral("Test.zqk"), AText.toUtf8()));
    }
    IHolidayFileInfoPtr ParseBytes(const QByteArray& ABytes)
    {
        // Writes the bytes unchanged, for files that are not UTF-8.
        return THolidayFileParser::Parse(FFiles.WriteFile(QStringLiteral("Test.zqk"), ABytes));
    }
    TTestDir FFiles;
};

TEST_F(HolidayFileParserTest, RulesOfTheGregorianSection)
{
    // A date is month.day, where a negative day counts from the month's end, or month.count and a
    // weekday, where -1 is the last one. May 2029 begins on a Tuesday, so 5.1monday gives 7 May
    // and 5.-1Mon gives 28 May. Weekdays may be short or full names in either case, and spaces
    // around the parts are dropped.
    const struct {
        const char* Value;
        // An empty list means the rule is passed over without an exception. A value with an odd
        // number of parts loses all its entries, as "1.1,New Year,12.25" shows, while a bad date
        // in complete pairs loses only its own. Numbers too large for an integer are refused and
        // do not wrap to a valid day.
        QStringList Expected;
    } cases[] = {
        {"1.1,New Year,12.25,Christmas", {Yearly("New Year", "2029-01-01", 0), Yearly("Christmas", "2029-12-25", 0)}},
        {"1.1,New Year,12.25", {}},
        {"5.-1Mon,Memorial Day", {Yearly("Memorial Day", "2029-05-28", 7)}},
        {"11.4Thu,Thanksgiving", {Yearly("Thanksgiving", "2029-11-22", 6)}},
        {"5.1monday,First Monday", {Yearly("First Monday", "2029-05-07", 6)}},
        {"12.-1,Year End", {Yearly("Year End", "2029-12-31", 1)}},
        {" 7.4 , Independence Day ", {Yearly("Independence Day", "2029-07-04", 0)}},
        {"2.28,Last of February", {Yearly("Last of February", "2029-02-28", 0)}},
        {"2.30,Some day", {}},
        {"2.29,Leap day", {}},
        {"2.-29,Too far back", {}},
        {"5.0Mon,Zero count", {}},
        {"5.0,Zero day", {}},
        {"13.1,No month", {}},
        {"0.1,No month", {}},
        {"5.99999999999Mon,Too many", {}},
        {"5.99999999999,Too many", {}},
        {"99999999999.1,Too many", {}},
        {"5.1Xyz,No weekday", {}},
        {"5,No dot", {}},
        {"5.Mon,No count", {}},
        {"Easter,Not here", {}},
        {"a.1,Not a month", {}},
        // a bad pair does not cost the good one beside it
        {"2.30,Bad,3.1,Good", {Yearly("Good", "2029-03-01", 0)}},
    };
    for (const auto& c : cases) {
        // Each case becomes a file with one section and one key, so an entry can come from that
        // value alone.
        const IHolidayFileInfoPtr info =
            ParseText(QStringLiteral("[Gregorian]\nK=%1\n").arg(QString::fromUtf8(c.Value)));
        EXPECT_EQ(EntryTexts(info), c.Expected) << c.Value;
        // The parser selects nothing. Whoever imports the file has to check the entries first.
        for (const THolidayInfo& entry : info->GetHolidayInfos())
            EXPECT_FALSE(entry.Checked);
    }
}

TEST_F(HolidayFileParserTest, EasterRulesGiveFestivalSeriesFromLastYearsEaster)
{
    // Easter 2029 is 1 April.
    const struct {
        const char* Value;
        QStringList Expected;
    } cases[] = {
        {"Easter-2,Good Friday", {QStringLiteral("Good Friday|5|2029-03-30|G|0|1")}},
        {"easter,Easter Sunday", {QStringLiteral("Easter Sunday|5|2029-04-01|G|0|1")}},
        {"EASTER+1,Easter Monday", {QStringLiteral("Easter Monday|5|2029-04-02|G|0|1")}},
        {"Easter+39,Ascension", {QStringLiteral("Ascension|5|2029-05-10|G|0|1")}},
        {"Easter+x,Bad offset", {}},
        {"Easter+99999999999,Too far", {}},
        {"Pentecost,Unknown", {}},
        {"1.1,Not special", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryTexts(ParseText(QStringLiteral("[Special]\nK=%1\n").arg(QString::fromUtf8(c.Value)))),
                  c.Expected)
            << c.Value;
}

TEST_F(HolidayFileParserTest, SectionsAreReadInOrderAndTheInfoValues)
{
    // The sections stand here in the reverse of the order in which they are read, so the result
    // cannot simply follow the file. Within [Gregorian] key B stands before A, which tells file
    // order from sorted order.
    const IHolidayFileInfoPtr info = ParseText(QStringLiteral("[Special]\nA=Easter,Easter Sunday\n"
                                                              "[Lunar]\nA=1.1,Spring Festival\n"
                                                              "[Gregorian]\nB=12.25,Christmas\nA=1.1,New Year\n"
                                                              "[Info]\nTitle=Sample\nLocation=Somewhere\n"
                                                              "Folder=Holidays\\Sample\nLangID=1033\n"));
    EXPECT_EQ(info->GetTitle(), QStringLiteral("Sample"));
    EXPECT_EQ(info->GetLocation(), QStringLiteral("Somewhere"));
    // The folder value is split at its backslashes, one list item for each level.
    EXPECT_EQ(info->GetFolderPath(), (QStringList{"Holidays", "Sample"}));
    EXPECT_EQ(info->GetLangID(), 1033);
    // The lunar calendar's key is a row key of the data file, so it is found by the calendar's
    // GUID and then put into the expected text.
    const int32_t lunar = TCalendarMgr::Sole()->ItemByCalendarGUID(TLunarCalendar::CalendarGUID())->Key();
    // Chinese New Year of the lunar year 2029 is 13 February 2029.
    EXPECT_EQ(EntryTexts(info), (QStringList{Yearly("Christmas", "2029-12-25", 0), Yearly("New Year", "2029-01-01", 0),
                                             QStringLiteral("Spring Festival|4|2029-02-13|%1|0|-").arg(lunar),
                                             QStringLiteral("Easter Sunday|5|2029-04-01|G|0|1")}));
    // The entries are shared: a check mark set through the interface stays.
    info->GetHolidayInfos()[1].Checked = true;
    EXPECT_TRUE(info->GetHolidayInfos()[1].Checked);
}

TEST_F(HolidayFileParserTest, WithoutALunarCalendarRowTheLunarSectionIsNotRead)
{
    // Both sides are put in upper case, so the match does not depend on how the GUID's letters are
    // stored. The braces are part of the compared text.
    Exec({QStringLiteral("DELETE FROM T_Calendar WHERE UPPER(C_CalendarGUID) = '%1'")
              .arg(TLunarCalendar::CalendarGUID().toString(QUuid::WithBraces).toUpper())});
    // The calendar manager took up its rows before the deletion, so it is told again that the file
    // was opened and reads the table as it is now.
    TCalendarMgr::Sole()->DBFileOpened(&DBFile());
    // Stops the test if the calendar is still found, since the check below would then say nothing
    // about a missing one.
    ASSERT_EQ(TCalendarMgr::Sole()->ItemByCalendarGUID(TLunarCalendar::CalendarGUID()), nullptr);
    const IHolidayFileInfoPtr info = ParseText(QStringLiteral("[Lunar]\nA=1.1,Spring Festival\n"
                                                              "[Gregorian]\nA=1.1,New Year\n"));
    // Only the lunar entry is lost. The Gregorian section after it is read as usual.
    EXPECT_EQ(EntryTexts(info), QStringList{Yearly("New Year", "2029-01-01", 0)});
}

TEST_F(HolidayFileParserTest, LangIDThatIsNoNumberIsZeroAndAMissingFileHasNoEntries)
{
    EXPECT_EQ(ParseText(QStringLiteral("[Info]\nLangID=abc\n"))->GetLangID(), 0);
    // FilePath only names a file here and none is written. Parse still answers an object that can
    // be used, with no entries and an empty title, and does not throw.
    const IHolidayFileInfoPtr missing = THolidayFileParser::Parse(FFiles.FilePath(QStringLiteral("None.zqk")));
    EXPECT_TRUE(missing->GetHolidayInfos().isEmpty());
    EXPECT_TRUE(missing->GetTitle().isEmpty());
}

TEST_F(HolidayFileParserTest, TheSampleFilesInEachEncoding)
{
    // With a byte-order mark.
    const IHolidayFileInfoPtr us = THolidayFileParser::Parse(TestDataPath(QStringLiteral("holidays/UnitedStates.zqk")));
    EXPECT_EQ(us->GetTitle(), QStringLiteral("United States"));
    EXPECT_EQ(us->GetLangID(), 1033);
    // Good Friday comes last because the special section is read after the Gregorian one. The
    // other entries keep their order in the file.
    EXPECT_EQ(EntryTexts(us),
              (QStringList{Yearly("New Year's Day", "2029-01-01", 0), Yearly("Independence Day", "2029-07-04", 0),
                           Yearly("Memorial Day", "2029-05-28", 7), Yearly("Thanksgiving Day", "2029-11-22", 6),
                           QStringLiteral("Good Friday|5|2029-03-30|G|0|1")}));
    // Plain UTF-8.
    const IHolidayFileInfoPtr austria = THolidayFileParser::Parse(TestDataPath(QStringLiteral("holidays/Austria.zqk")));
    // The umlaut is the test of the encoding: read in a one-byte code page, its two UTF-8 bytes
    // would become two characters.
    EXPECT_EQ(austria->GetTitle(), QStringLiteral("Österreich"));
    EXPECT_EQ(EntryTexts(austria),
              (QStringList{Yearly("Nationalfeiertag", "2029-10-26", 0), Yearly("Christtag", "2029-12-25", 0),
                           QStringLiteral("Ostermontag|5|2029-04-02|G|0|1")}));
    // GBK, named by LangID 2052.
    const IHolidayFileInfoPtr china = THolidayFileParser::Parse(TestDataPath(QStringLiteral("holidays/China.zqk")));
    EXPECT_EQ(china->GetTitle(), QStringLiteral("中国"));
    EXPECT_EQ(china->GetLangID(), 2052);
    const int32_t lunar = TCalendarMgr::Sole()->ItemByCalendarGUID(TLunarCalendar::CalendarGUID())->Key();
    // The two lunar festivals carry the lunar calendar's key and start on Gregorian dates in 2029.
    // The names are compared as well, so a wrong code page would fail here even if the dates were
    // right.
    EXPECT_EQ(EntryTexts(china), (QStringList{Yearly("元旦", "2029-01-01", 0), Yearly("国庆节", "2029-10-01", 0),
                                              QStringLiteral("春节|4|2029-02-13|%1|0|-").arg(lunar),
                                              QStringLiteral("中秋节|4|2029-09-22|%1|0|-").arg(lunar)}));
}

TEST_F(HolidayFileParserTest, TextThatIsNotUtf8IsReadInTheCodePageOfItsLanguage)
{
    // The language number chooses the code page, so it has to be found before the title can be
    // decoded. In both GBK cases LangID stands after Title, which shows that the order of the
    // lines does not matter. The last case has the same title bytes under 1033, and its expected
    // text is made by reading those bytes as windows-1252.
    const struct {
        // Kept as bytes because these texts are not valid UTF-8. A hex escape takes in all hex
        // digits that follow it, so the character after \xD6 or \xE9 must not be one. The "s" and
        // the line end used here are not.
        QByteArray Bytes;
        QString Title;
    } cases[] = {
        // windows-1252 for a language other than Simplified Chinese
        {QByteArray("[Info]\r\nLangID=3079\r\nTitle=\xD6sterreich\r\n"), QStringLiteral("Österreich")},
        {QByteArray("[Info]\r\nTitle=Caf\xE9\r\n"), QStringLiteral("Café")},
        // GBK only when the file names 2052
        {TAnsiCodePage::EncodeAs(QStringLiteral("[Info]\r\nTitle=节日\r\nLangID=2052\r\n"), "GBK"),
         QStringLiteral("节日")},
        {TAnsiCodePage::EncodeAs(QStringLiteral("[Info]\r\nTitle=节日\r\nLangID=1033\r\n"), "GBK"),
         TAnsiCodePage::DecodeAs(TAnsiCodePage::EncodeAs(QStringLiteral("节日"), "GBK"), "WINDOWS-1252")},
    };
    // A failure prints the bytes as hex, since they may not be readable as text.
    for (const auto& c : cases)
        EXPECT_EQ(ParseBytes(c.Bytes)->GetTitle(), c.Title) << c.Bytes.toHex().constData();
}

} // namespace
