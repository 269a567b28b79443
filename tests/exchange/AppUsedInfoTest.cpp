/*
 * Tests the count of program starts kept in an INI store and the installation report sent once for
 * an edition. The first fixture sets the clock to noon of a chosen day and holds an in-memory INI,
 * so stored days and counts compare exactly. The second has a program file in its own folder but
 * works on the process-wide options, whose delivery flags it copies in SetUp and puts back in
 * TearDown. Its tests follow the report from software id to file name, to address, to the answer
 * of a loopback server that decides whether the flag is set.
 */
#include "qvAppUsedInfo.h"
#include "qvInstStatManager.h"

#include "AppInfo.h"
#include "DateTimeCore.h"
#include "IniFiles.h"
#include "LoopbackHttpServer.h"
#include "Options.h"
#include "TestSupport.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvVersionInfo.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString General = QStringLiteral("General");

// The ASSERT leaves this helper alone, not the calling test, which goes on after a failed open.
// Empty content still makes a file, which is how the edition markers are created below.
void WriteFileAt(const QString& APath, const QByteArray& AContent)
{
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(AContent);
}

// A fixed clock on a chosen day while the fixture lives.
class AppUsedInfoTest : public testing::Test {
protected:
    void SetUp() override { SetDay(QDate(2026, 3, 10)); }
    // The clock is set outside the fixture object, so it would stay on the chosen day for later
    // tests if it were not taken back.
    void TearDown() override { SetClock({}); }
    void SetDay(const QDate& ADay)
    {
        // A TDateTime counts days, with the time of day as the fraction, so 0.5 is noon. The
        // lambda copies the value because it is called after this method has returned.
        const TDateTime day = QDateToDateTime(ADay) + 0.5;
        SetClock([day] { return day; });
    }
    static int DayNumber(const QDate& ADay) { return static_cast<int>(QDateToDateTime(ADay)); }

    TMemIniFile FIni;
    const int FBuild = TqvVersionInfo().FileBuildVer();
};

} // namespace

TEST_F(AppUsedInfoTest, CountsStartsOfOneBuildUpToTheCap)
{
    // The store is empty here, so this first start must write the build, the day and a count of 1.
    // The -1 read as default below tells a missing key from a build number of 0.
    TqvAppUsedInfo::UpdateAppUsedInfo(FIni, 3);
    EXPECT_EQ(FIni.ReadInteger(General, QStringLiteral("AppBuildVer"), -1), FBuild);
    EXPECT_EQ(FIni.ReadInteger(General, QStringLiteral("FirstUsedDate"), 0), DayNumber(QDate(2026, 3, 10)));
    EXPECT_EQ(FIni.ReadInteger(General, QStringLiteral("UsedTimes"), 0), 1);

    TqvAppUsedInfo::UpdateAppUsedInfo(FIni, 3);
    TqvAppUsedInfo::UpdateAppUsedInfo(FIni, 3);
    EXPECT_EQ(FIni.ReadInteger(General, QStringLiteral("UsedTimes"), 0), 3);
    // three starts on the first day: not yet a day of use
    EXPECT_FALSE(TqvAppUsedInfo::AlreadyUsedDaysAndTimes(FIni, 1, 3));

    // The fourth start falls one day after the first: 11 - 10 = 1 day, with a count of 3. Asking
    // for 1 day and 3 times holds, while 2 days or 4 times fail, so both limits must be met.
    SetDay(QDate(2026, 3, 11));
    TqvAppUsedInfo::UpdateAppUsedInfo(FIni, 3);
    EXPECT_EQ(FIni.ReadInteger(General, QStringLiteral("UsedTimes"), 0), 3); // the cap holds
    EXPECT_EQ(FIni.ReadInteger(General, QStringLiteral("FirstUsedDate"), 0), DayNumber(QDate(2026, 3, 10)));
    EXPECT_TRUE(TqvAppUsedInfo::AlreadyUsedDaysAndTimes(FIni, 1, 3));
    EXPECT_FALSE(TqvAppUsedInfo::AlreadyUsedDaysAndTimes(FIni, 2, 3));
    EXPECT_FALSE(TqvAppUsedInfo::AlreadyUsedDaysAndTimes(FIni, 1, 4));
}

TEST_F(AppUsedInfoTest, ANewBuildStartsAgainAndBadValuesAreMended)
{
    // A changed build drops the stored day and count together. Under the same build a missing day
    // becomes today while the count goes on from 2 to 3, and a count of -5 is replaced by 1, not
    // raised to -4. The cap of 3 stops the counting but does not cut, so a stored 7 stays 7.
    const struct {
        const char* Name;
        int StoredBuild;
        int StoredFirstDay; // 0: key missing
        int StoredTimes;
        int FirstDay, Times;
    } cases[] = {
        {"another build", FBuild - 1, DayNumber(QDate(2025, 1, 1)), 3, DayNumber(QDate(2026, 3, 10)), 1},
        {"same build, date missing", FBuild, 0, 2, DayNumber(QDate(2026, 3, 10)), 3},
        {"same build, count 0", FBuild, DayNumber(QDate(2026, 1, 1)), 0, DayNumber(QDate(2026, 1, 1)), 1},
        {"same build, count negative", FBuild, DayNumber(QDate(2026, 1, 1)), -5, DayNumber(QDate(2026, 1, 1)), 1},
        {"same build, count above the cap", FBuild, DayNumber(QDate(2026, 1, 1)), 7, DayNumber(QDate(2026, 1, 1)), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemIniFile ini;
        ini.WriteInteger(General, QStringLiteral("AppBuildVer"), c.StoredBuild);
        if (c.StoredFirstDay)
            ini.WriteInteger(General, QStringLiteral("FirstUsedDate"), c.StoredFirstDay);
        ini.WriteInteger(General, QStringLiteral("UsedTimes"), c.StoredTimes);
        TqvAppUsedInfo::UpdateAppUsedInfo(ini, 3);
        EXPECT_EQ(ini.ReadInteger(General, QStringLiteral("AppBuildVer"), -1), FBuild);
        EXPECT_EQ(ini.ReadInteger(General, QStringLiteral("FirstUsedDate"), 0), c.FirstDay);
        EXPECT_EQ(ini.ReadInteger(General, QStringLiteral("UsedTimes"), 0), c.Times);
    }
    // never counted: never used long enough
    EXPECT_FALSE(TqvAppUsedInfo::AlreadyUsedDaysAndTimes(TMemIniFile(), 0, 0));
}

namespace {

// A program folder of its own while the fixture lives, and the delivered flags
// as they were.
class InstStatTest : public testing::Test {
protected:
    void SetUp() override
    {
        FProgramFile = FDir.FilePath(QStringLiteral("CorvellanOrganizer"));
        WriteFileAt(FProgramFile, "program");
        TAppInfo::SetProgramFile(FProgramFile);
        FOptions = TOptions::Sole();
        for (const char* id : {"12", "32", "52", "72"})
            FFlags[QString::fromLatin1(id)] =
                FOptions->IniFile().ReadString(General, QString::fromLatin1(id), QStringLiteral("<none>"));
    }
    void TearDown() override
    {
        for (auto it = FFlags.cbegin(); it != FFlags.cend(); ++it) {
            if (it.value() == QStringLiteral("<none>"))
                FOptions->IniFile().DeleteKey(General, it.key());
            else
                FOptions->IniFile().WriteString(General, it.key(), it.value());
        }
        FOptions->Save();
        TAppInfo::SetProgramFile(QString());
    }

    TTestDir FDir;
    QString FProgramFile;
    TOptions* FOptions = nullptr;
    QMap<QString, QString> FFlags;
};

} // namespace

TEST_F(InstStatTest, SoftwareIdFollowsTheEditionFiles)
{
    const struct {
        bool Portable, Network;
        // The sums are written in hexadecimal: 18 is 12, 50 is 32, 82 is 52, and with both files 2
        // + 16 + 32 + 64 = 114 is 72.
        const char* Id;
    } cases[] = {
        {false, false, "12"}, // 2 + 16
        {true, false, "32"},  // 2 + 16 + 32 = 50
        {false, true, "52"},  // 2 + 16 + 64 = 82
        {true, true, "72"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        QFile::remove(TAppInfo::PortableEditionFile());
        QFile::remove(TAppInfo::NetworkEditionFile());
        if (c.Portable)
            WriteFileAt(TAppInfo::PortableEditionFile(), "");
        if (c.Network)
            WriteFileAt(TAppInfo::NetworkEditionFile(), "");
        EXPECT_EQ(TInstStatManager::GetSoftwareID(), QString::fromLatin1(c.Id));
    }
    QFile::remove(TAppInfo::PortableEditionFile());
    QFile::remove(TAppInfo::NetworkEditionFile());
}

TEST_F(InstStatTest, ReportFileNameHoldsInstallSoftwareLocaleAndLanguage)
{
    // The format locale comes first and the interface language second, both as Windows language
    // ids in hexadecimal without a leading zero. German formats with a Chinese interface give
    // 0x407 and 0x804, hence "407-804"; swapped arguments would read "804-407".
    const struct {
        QLocale Format, UI;
        const char* Ids;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::English, QLocale::UnitedStates), "409-409"},
        {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Chinese, QLocale::China), "407-804"},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), QLocale(QLocale::German, QLocale::Switzerland), "404-807"},
    };
    const QString installId = TCSOptions::Sole()->ID();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(installId).hasMatch())
        << installId.toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ids);
        const QString name = TInstStatManager::GetInstStatURLFileName(c.Format, c.UI);
        EXPECT_TRUE(name == installId + QStringLiteral("-12-") + QString::fromLatin1(c.Ids) + QStringLiteral(".htm") ||
                    name == installId + QStringLiteral("-12-") + QString::fromLatin1(c.Ids) + QStringLiteral(".html"))
            << name.toStdString();
    }
    EXPECT_EQ(TInstStatManager::WinLocaleID(QLocale::c()), 0x409);
}

TEST_F(InstStatTest, UpdateMarkFromFileTimes)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString options = FDir.FilePath(QStringLiteral("options.ini"));
    // no options file: a first installation
    EXPECT_FALSE(TInstStatManager::LooksLikeUpdate(FProgramFile, options));

    // a program file written after it was made (or, without birth times, an
    // options file older than the program file): an update
    WriteFileAt(options, "[General]\n");
    QFile program(FProgramFile);
    ASSERT_TRUE(program.open(QIODevice::ReadWrite));
    // The offsets are whole days, so neither the resolution of file times nor the run time of the
    // test can turn the order. Modified a day after its creation and three days after the options,
    // the program file shows an update with birth times and without them.
    ASSERT_TRUE(program.setFileTime(now.addDays(1), QFileDevice::FileModificationTime));
    program.close();
    QFile optionsFile(options);
    ASSERT_TRUE(optionsFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(optionsFile.setFileTime(now.addDays(-2), QFileDevice::FileModificationTime));
    optionsFile.close();
    EXPECT_TRUE(TInstStatManager::LooksLikeUpdate(FProgramFile, options));

    // a program file not written since it was made and options made after it
    const QString fresh = FDir.FilePath(QStringLiteral("fresh"));
    WriteFileAt(fresh, "program");
    QFile freshFile(fresh);
    ASSERT_TRUE(freshFile.open(QIODevice::ReadWrite));
    // Now the modification lies a day before the creation and two days before the options, so
    // neither sign of an update is left.
    ASSERT_TRUE(freshFile.setFileTime(now.addDays(-1), QFileDevice::FileModificationTime));
    freshFile.close();
    const QString newOptions = FDir.FilePath(QStringLiteral("new-options.ini"));
    WriteFileAt(newOptions, "[General]\n");
    QFile newOptionsFile(newOptions);
    ASSERT_TRUE(newOptionsFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(newOptionsFile.setFileTime(now.addDays(1), QFileDevice::FileModificationTime));
    newOptionsFile.close();
    EXPECT_FALSE(TInstStatManager::LooksLikeUpdate(fresh, newOptions));
}

TEST_F(InstStatTest, DeliveredOnlyOnSuccessWithTheNameInTheBody)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    const QString folder = server.Url(QStringLiteral("/news/"));
    const QString url = TInstStatManager::GetInstStatURL(folder);
    ASSERT_FALSE(url.isEmpty());
    const QString name = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
    EXPECT_EQ(url, folder + TInstStatManager::GetInstStatURLFileName());
    const QByteArray path = "/news/" + name.toLatin1();

    // a 404 page echoing the path is no delivery
    EXPECT_FALSE(TInstStatManager::SendInstStat(folder));
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_FALSE(TInstStatManager::GetInstStatURL(folder).isEmpty());
    // a 200 without the name neither
    server.SetAnswer(path, 200, "ok");
    EXPECT_FALSE(TInstStatManager::SendInstStat(folder));
    EXPECT_FALSE(TInstStatManager::GetInstStatURL(folder).isEmpty());
    // the name in the body, in any letter case
    server.SetAnswer(path, 200, "Received " + name.toUpper().toLatin1());
    EXPECT_TRUE(TInstStatManager::SendInstStat(folder));
    EXPECT_EQ(server.RequestCount(), 3);
    EXPECT_TRUE(FOptions->GetInstStatSuccess(TInstStatManager::GetSoftwareID()));
    // delivered: no address, no more requests
    EXPECT_TRUE(TInstStatManager::GetInstStatURL(folder).isEmpty());
    // False here means that this call delivered nothing, not that the report is missing. The count
    // stays at 3: the 404, the answer without the name and the accepted one.
    EXPECT_FALSE(TInstStatManager::SendInstStat(folder));
    EXPECT_EQ(server.RequestCount(), 3);

    // another edition reports again
    WriteFileAt(TAppInfo::PortableEditionFile(), "");
    // The flag belongs to the software id: 12 is delivered, but the portable marker makes the id
    // 32.
    EXPECT_FALSE(TInstStatManager::GetInstStatURL(folder).isEmpty());
    QFile::remove(TAppInfo::PortableEditionFile());
}

TEST_F(InstStatTest, NothingIsSentWithoutAConfiguredSecureFolder)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    EXPECT_TRUE(TInstStatManager::ReportFolderURL().isEmpty()); // the default
    EXPECT_TRUE(TInstStatManager::GetInstStatURL().isEmpty());
    EXPECT_FALSE(TInstStatManager::SendInstStat(QString()));
    EXPECT_FALSE(TInstStatManager::SendInstStat(QStringLiteral("http://192.0.2.1/news/")));
    EXPECT_EQ(server.RequestCount(), 0);
    // Refusing to send must not count as delivery, or the report would be lost once a folder is
    // configured.
    EXPECT_FALSE(FOptions->GetInstStatSuccess(TInstStatManager::GetSoftwareID()));
}
