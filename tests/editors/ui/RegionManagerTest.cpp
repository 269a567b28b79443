#include "RegionManager.h"

#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A hand-made region file: two countries in a given order, states with
// cities, a five-value state list, a state sharing a country's name.
const char* const Fixture = R"([Country/Region]
Items=Utopia,Freedonia,Georgia

[Utopia]
Country/Region Code=UT
LangID=2052
Items=North,South,Georgia

[Freedonia]
Country/Region Code=FR
Items=Capital,North

[Georgia]
Country/Region Code=GE
LangID=1079
Items=Kakheti

[North]
Items=Alpha,1000,01,Beta,1001,02

[South]
Items=Gamma,2000,03,Delta,2001

[Capital]
Items=

[Kakheti]
Items=Telavi,2200,350
)";

class RegionManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath(QStringLiteral("RegionInfo.ini"));
        QFile file(FFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Fixture);
    }
    QTemporaryDir FDir;
    QString FFile;
};

QStringList States(TRegionManager& AManager, const QString& ACountry)
{
    QStringList list;
    AManager.GetStates(ACountry, list);
    return list;
}

QStringList Cities(TRegionManager& AManager, const QString& ACountry, const QString& AState)
{
    QStringList list;
    AManager.GetCities(ACountry, AState, list);
    return list;
}

} // namespace

TEST_F(RegionManagerTest, AnswersTheFixturesQuestions)
{
    TRegionManager manager(FFile);
    QStringList countries;
    manager.GetCountries(countries);
    EXPECT_EQ(countries, (QStringList{"Utopia", "Freedonia", "Georgia"}));

    struct TCase {
        const char* Country;
        const char* State;
        const char* City;
        const char* Zip;
        const char* Area;
    };
    const TCase cases[] = {
        {"Utopia", "North", "Alpha", "1000", "01"},
        {"utopia", "NORTH", "beta", "1001", "02"},   // letter case ignored everywhere
        {"Utopia", "South", "Gamma", "2000", "03"},  // a full triple of a five-value list
        {"Utopia", "South", "Delta", "", ""},        // its incomplete trailing triple is ignored
        {"Freedonia", "North", "Alpha", "1000", "01"}, // a state section is shared by name
        {"Freedonia", "Capital", "Alpha", "", ""},  // empty Items: no cities
        {"Utopia", "Nowhere", "Alpha", "", ""},
        {"Atlantis", "North", "Alpha", "", ""},
        {"Utopia", "Georgia", "Kakheti", "", ""},   // a country's section holds no cities
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.Country, c.State, c.City).toStdString());
        EXPECT_EQ(manager.GetZipCode(c.Country, c.State, c.City), QString::fromUtf8(c.Zip));
        EXPECT_EQ(manager.GetAreaCode(c.Country, c.State, c.City), QString::fromUtf8(c.Area));
    }
    EXPECT_EQ(Cities(manager, "Utopia", "South"), QStringList{"Gamma"});
    EXPECT_EQ(Cities(manager, "Utopia", "Georgia"), QStringList{});
    EXPECT_EQ(States(manager, "Freedonia"), (QStringList{"Capital", "North"}));
    EXPECT_EQ(States(manager, "Atlantis"), QStringList{});

    EXPECT_EQ(manager.GetCountryCode("FREEDONIA"), "FR");
    EXPECT_EQ(manager.GetCountryCode("Atlantis"), "");
    EXPECT_EQ(manager.GetCountryByLangID(2052), "Utopia");
    EXPECT_EQ(manager.GetCountryByLangID(1079), "Georgia");
    EXPECT_EQ(manager.GetCountryByLangID(1033), "");
    // Only a country without an identifier answers 0.
    EXPECT_EQ(manager.GetCountryByLangID(0), "Freedonia");
}

TEST_F(RegionManagerTest, StatesAreReadOnTheFirstQuestionThatNeedsThem)
{
    TRegionManager manager(FFile);
    EXPECT_FALSE(manager.StatesLoaded("Utopia"));
    EXPECT_EQ(manager.GetCountryCode("Utopia"), "UT");
    EXPECT_FALSE(manager.StatesLoaded("Utopia"));
    // A ZIP code asked before any state list.
    EXPECT_EQ(manager.GetZipCode("Utopia", "North", "Beta"), "1001");
    EXPECT_TRUE(manager.StatesLoaded("Utopia"));
    EXPECT_FALSE(manager.StatesLoaded("Freedonia"));
    EXPECT_EQ(Cities(manager, "Freedonia", "North"), (QStringList{"Alpha", "Beta"}));
    EXPECT_TRUE(manager.StatesLoaded("Freedonia"));
}

TEST_F(RegionManagerTest, AMissingFileGivesAnEmptyManager)
{
    TRegionManager manager(FDir.filePath(QStringLiteral("none/RegionInfo.ini")));
    QStringList list{"stale"};
    manager.GetCountries(list);
    EXPECT_TRUE(list.isEmpty());
    list = QStringList{"stale"};
    manager.GetStates("Utopia", list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(manager.GetZipCode("Utopia", "North", "Alpha"), "");
    EXPECT_EQ(manager.GetCountryByLangID(2052), "");
}

TEST(RegionLangID, TheUsersLocaleGivesItsWindowsIdentifier)
{
    const auto previous = SetUserDefaultLocale(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    EXPECT_EQ(GetUserDefaultLangID(), 2052);
    SetUserDefaultLocale(QLocale(QLocale::German, QLocale::Switzerland));
    EXPECT_EQ(GetUserDefaultLangID(), (2 << 10) | 7);
    SetUserDefaultLocale(QLocale(QLocale::Esperanto));
    EXPECT_EQ(GetUserDefaultLangID(), 0);
    SetUserDefaultLocale(previous);
}

// The shipped file, made from the ISO country list, against the locale
// data's own list of territories: every two-letter territory code that the
// ISO list has is there exactly once, and every language identifier names
// the territory of its country.
TEST(RegionInfoFiles, TheShippedFileHoldsEveryIsoCountryOnce)
{
    const QString file = QStringLiteral(PIM_REGION_INFO_DIR "/English/RegionInfo.ini");
    ASSERT_TRUE(QFile::exists(file));
    TRegionManager manager(file);
    QStringList countries;
    manager.GetCountries(countries);
    ASSERT_GT(countries.size(), 240);

    QHash<QString, int> codes;
    for (const QString& country : countries) {
        EXPECT_FALSE(country.contains(QLatin1Char(','))) << country.toStdString();
        const QString code = manager.GetCountryCode(country);
        EXPECT_EQ(code.size(), 2) << country.toStdString();
        ++codes[code];
    }
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_EQ(codes.size(), countries.size());

    // Territories of the locale data with ISO codes that are not countries of
    // the ISO list (user-assigned, exceptionally reserved or withdrawn).
    const QSet<QString> notInIsoList{"AC", "CP", "DG", "EA", "EU", "EZ", "IC", "QO", "TA", "UN", "XK", "ZZ", "CQ"};
    int checked = 0;
    for (int t = 1; t <= static_cast<int>(QLocale::LastTerritory); ++t) {
        const QString code = QLocale::territoryToCode(static_cast<QLocale::Territory>(t));
        if (code.size() != 2 || notInIsoList.contains(code))
            continue;
        ++checked;
        EXPECT_TRUE(codes.contains(code)) << code.toStdString();
    }
    EXPECT_GT(checked, 240);

    // Language identifiers: the country's territory, and China's is 2052.
    EXPECT_EQ(manager.GetCountryCode(manager.GetCountryByLangID(2052)), "CN");
    EXPECT_EQ(manager.GetCountryCode(manager.GetCountryByLangID(1033)), "US");
    EXPECT_EQ(manager.GetCountryCode(manager.GetCountryByLangID(1031)), "DE");
    QStringList states;
    manager.GetStates(manager.GetCountryByLangID(1031), states);
    EXPECT_EQ(states.size(), 16);
}
