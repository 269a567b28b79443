// The holiday files that come with the program (resources/language/<language>/
// Holiday): each is read whole by the program's reader, and a table of their
// dates in several years agrees with published dates and with a computus
// written here, sources apart from the one the files were made from.

#include "CalendarMgr.h"
#include "DateTimeCore.h"
#include "EventTaskTestSupport.h"
#include "HolidayFileParser.h"
#include "LunarCalendar.h"
#include "RecordsTestSupport.h"
#include "TestSupport.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QString LanguageDir()
{
    return QString::fromUtf8(PIM_LANGUAGE_DIR);
}

// Every shipped holiday file, as "<language>/Holiday/<name>".
QStringList ShippedFiles()
{
    QStringList result;
    const QDir languages(LanguageDir());
    for (const QString& language : languages.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& name :
             QDir(languages.filePath(language + QStringLiteral("/Holiday"))).entryList({QStringLiteral("*.zqk")}))
            result << language + QStringLiteral("/Holiday/") + name;
    return result;
}

// The number of rule-name pairs in the list sections of a file's text, read
// apart from the program's reader.
int PairsInText(const QString& AText)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|\n"));
    int pairs = 0;
    bool listSection = false;
    for (const QString& line : AText.split(lineBreaks)) {
        if (line.startsWith(QLatin1Char('['))) {
            listSection = line == QStringLiteral("[Gregorian]") || line == QStringLiteral("[Lunar]") ||
                          line == QStringLiteral("[Special]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (listSection && eq > 0)
            pairs += static_cast<int>(line.mid(eq + 1).split(QLatin1Char(',')).size() / 2);
    }
    return pairs;
}

// Easter Sunday by the anonymous Gregorian algorithm (Meeus).
QDate EasterSunday(int AYear)
{
    const int a = AYear % 19;
    const int b = AYear / 100;
    const int c = AYear % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(AYear, month, day);
}

class ShippedHolidayFilesTest : public TEventTaskFileTest {
protected:
    void TearDown() override
    {
        SetClock(nullptr);
        TEventTaskFileTest::TearDown();
    }
    // The file read with the clock in the middle of the year after AYear, so
    // that its entries start in AYear.
    static IHolidayFileInfoPtr ParseForYear(const QString& AFile, int AYear)
    {
        SetClock([AYear] { return EncodeDateTime(AYear + 1, 6, 30, 12, 0, 0, 0); });
        return THolidayFileParser::Parse(QDir(LanguageDir()).filePath(AFile));
    }
    // The start date of the named entry as "YYYY-MM-DD"; "none" without one.
    static QString DateOf(const IHolidayFileInfoPtr& AInfo, const QString& AName)
    {
        for (const THolidayInfo& info : AInfo->GetHolidayInfos())
            if (info.HolidayName == AName)
                return DateText(info.RecurrenceStartDate);
        return QStringLiteral("none");
    }
};

TEST_F(ShippedHolidayFilesTest, EveryFileIsReadWholeByTheProgramsReader)
{
    const QStringList files = ShippedFiles();
    ASSERT_FALSE(files.isEmpty());
    EXPECT_TRUE(files.contains(QStringLiteral("English/Holiday/UnitedStates.zqk")));
    ASSERT_NE(TCalendarMgr::Sole()->ItemByCalendarGUID(TLunarCalendar::CalendarGUID()), nullptr);
    QSet<QString> titles;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString path = QDir(LanguageDir()).filePath(file);
        const QByteArray bytes = ReadWholeFile(path);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        const IHolidayFileInfoPtr info = ParseForYear(file, 2030);
        EXPECT_FALSE(info->GetTitle().isEmpty());
        EXPECT_FALSE(titles.contains(info->GetTitle()));
        titles.insert(info->GetTitle());
        EXPECT_FALSE(info->GetLocation().isEmpty());
        EXPECT_NE(info->GetLangID(), 0);
        // Every pair gives an entry: no rule the reader cannot form.
        const THolidayInfoDynArray& entries = info->GetHolidayInfos();
        EXPECT_EQ(entries.size(), PairsInText(QString::fromUtf8(bytes)));
        EXPECT_GE(entries.size(), 5);
        // Distinct names, or the import's duplicate test would skip one.
        QSet<QString> names;
        for (const THolidayInfo& entry : entries) {
            EXPECT_FALSE(names.contains(entry.HolidayName)) << entry.HolidayName.toStdString();
            names.insert(entry.HolidayName);
            EXPECT_FALSE(entry.HolidayName.isEmpty());
            // Every series has begun: its start lies in the year before the clock's.
            EXPECT_TRUE(DateText(entry.RecurrenceStartDate).startsWith(QStringLiteral("2030-")))
                << entry.HolidayName.toStdString();
        }
    }
}

TEST_F(ShippedHolidayFilesTest, DatesAgreeWithPublishedDates)
{
    // Published dates of the holidays in these years.
    const struct {
        const char* File;
        const char* Name;
        int Year;
        const char* Date;
    } cases[] = {
        {"UnitedStates", "New Year's Day", 2026, "2026-01-01"},
        {"UnitedStates", "Martin Luther King Jr. Day", 2026, "2026-01-19"},
        {"UnitedStates", "Memorial Day", 2027, "2027-05-31"},
        {"UnitedStates", "Labor Day", 2026, "2026-09-07"},
        {"UnitedStates", "Thanksgiving", 2025, "2025-11-27"},
        {"UnitedStates", "Thanksgiving", 2030, "2030-11-28"},
        {"Canada", "Victoria Day", 2025, "2025-05-19"},
        {"Canada", "Victoria Day", 2027, "2027-05-24"},
        {"Canada", "Thanksgiving", 2026, "2026-10-12"},
        {"UnitedKingdom", "May Day", 2026, "2026-05-04"},
        {"UnitedKingdom", "Spring Bank Holiday", 2027, "2027-05-31"},
        {"UnitedKingdom", "Summer Bank Holiday (Scotland)", 2026, "2026-08-03"},
        {"UnitedKingdom", "Late Summer Bank Holiday (England/Wales/Northern Ireland)", 2026, "2026-08-31"},
        {"Ireland", "October Bank Holiday", 2026, "2026-10-26"},
        {"NewZealand", "Labour Day", 2026, "2026-10-26"},
        {"Australia", "Anzac Day", 2028, "2028-04-25"},
        {"SouthAfrica", "Freedom Day", 2026, "2026-04-27"},
        {"Singapore", "National Day", 2026, "2026-08-09"},
        // Lunar festivals.
        {"Singapore", "Chinese New Year", 2025, "2025-01-29"},
        {"Singapore", "Chinese New Year", 2026, "2026-02-17"},
        {"Singapore", "Chinese New Year (second day)", 2026, "2026-02-18"},
        {"HongKong", "Lunar New Year's Day", 2027, "2027-02-06"},
        {"HongKong", "The third day of Lunar New Year", 2027, "2027-02-08"},
        {"HongKong", "Lunar New Year's Day", 2028, "2028-01-26"},
        {"HongKong", "Lunar New Year's Day", 2033, "2033-01-31"},
        {"HongKong", "Birthday of the Buddha", 2025, "2025-05-05"},
        {"HongKong", "Birthday of the Buddha", 2027, "2027-05-13"},
        {"HongKong", "Tuen Ng Festival", 2025, "2025-05-31"},
        {"HongKong", "Tuen Ng Festival", 2026, "2026-06-19"},
        {"HongKong", "Chinese Mid-Autumn Festival", 2025, "2025-10-06"},
        {"HongKong", "Chinese Mid-Autumn Festival", 2028, "2028-10-03"},
        {"HongKong", "Chinese Mid-Autumn Festival", 2030, "2030-09-12"},
        {"HongKong", "Chung Yeung Festival", 2026, "2026-10-18"},
        // Easter, for the computus below.
        {"UnitedKingdom", "Good Friday", 2025, "2025-04-18"},
        {"Ireland", "Easter Monday", 2038, "2038-04-26"},
    };
    for (const auto& c : cases) {
        const QString file = QStringLiteral("English/Holiday/%1.zqk").arg(QLatin1String(c.File));
        EXPECT_EQ(DateOf(ParseForYear(file, c.Year), QString::fromUtf8(c.Name)), QLatin1String(c.Date))
            << c.File << " " << c.Name << " " << c.Year;
    }
}

TEST_F(ShippedHolidayFilesTest, EasterHolidaysFollowTheComputusInEveryYear)
{
    const struct {
        const char* File;
        const char* Name;
        int Offset;
    } cases[] = {
        {"UnitedKingdom", "Good Friday", -2}, {"UnitedKingdom", "Easter Monday (England/Wales/Northern Ireland)", 1},
        {"SouthAfrica", "Family Day", 1},     {"HongKong", "The day following Good Friday", -1},
        {"Australia", "Easter Monday", 1},    {"Canada", "Good Friday", -2},
    };
    EXPECT_EQ(EasterSunday(2026), QDate(2026, 4, 5));
    for (int year = 2025; year <= 2050; ++year)
        for (const auto& c : cases) {
            const QString file = QStringLiteral("English/Holiday/%1.zqk").arg(QLatin1String(c.File));
            EXPECT_EQ(DateOf(ParseForYear(file, year), QString::fromUtf8(c.Name)),
                      EasterSunday(year).addDays(c.Offset).toString(Qt::ISODate))
                << c.File << " " << c.Name << " " << year;
        }
}

} // namespace
