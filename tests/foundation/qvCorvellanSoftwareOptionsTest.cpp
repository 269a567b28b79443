/*
 * Checks the program-wide options object TCSOptions from two sides: what its getters and setters
 * return, and what text ends up in the ini file behind it. The fixture clears that file around
 * each test, and its raw helpers reach the same file without going through TCSOptions. This shows
 * the stored forms (plain, hex and encrypted), the defaults for absent or unusable values, and
 * which calls create the file. One test builds the object from a text instead and expects the disk
 * to stay untouched.
 */
#include "qvCorvellanSoftwareOptions.h"

#include "IniFiles.h"
#include "TestSupport.h"
#include "qvFileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Every test starts without the maker-wide options file of the test home and
// leaves none behind.
class CSOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FFileName = TFileUtils::GetCorvellanSoftwareOptionsFile();
        QFile::remove(FFileName);
    }
    ~CSOptionsTest() override { QFile::remove(FFileName); }

    QString FileText() const { return QString::fromUtf8(ReadWholeFile(FFileName)); }
    // Writes a value by hand, as another program or an older version would have.
    void WriteRaw(const QString& ASection, const QString& AKey, const QString& AValue)
    {
        TIniFile ini(FFileName);
        ini.WriteString(ASection, AKey, AValue);
    }
    // Opens a new TIniFile on each call, so the answer comes from the file and not from what a
    // TCSOptions object may hold in memory. The fallback text tells an absent key from one stored
    // empty.
    QString ReadRaw(const QString& ASection, const QString& AKey) const
    {
        TIniFile ini(FFileName);
        return ini.ReadString(ASection, AKey, QStringLiteral("<missing>"));
    }

    QString FFileName;
};

TEST_F(CSOptionsTest, InstallIDIsMadeOnceInAPrivateFile)
{
    ASSERT_FALSE(QFile::exists(FFileName));
    QString id;
    {
        TCSOptions options;
        id = options.ID();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch()) << id.toStdString();
        EXPECT_EQ(options.ID(), id);
    }
    ASSERT_TRUE(QFile::exists(FFileName));
    EXPECT_EQ(ReadRaw(QStringLiteral("General"), QStringLiteral("ID")), id);
    EXPECT_EQ(TCSOptions().ID(), id);
    // Owner-only: the file also holds the server administrator password.
    const QFile::Permissions modeBits(0x7077); // owner, group, others
    EXPECT_EQ(QFileInfo(FFileName).permissions() & modeBits, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(CSOptionsTest, PrivateFileStaysPrivateAfterManyWrites)
{
    // The file is first made by a setter here, not by ID(), and is written twice more; the narrow
    // rights must hold from the start and outlast the later writes.
    TCSOptions options;
    options.SetDBPort(3055);
    options.SetSYSDBAPassword(QStringLiteral("s3cret"));
    options.SetNatMappingRouterName(QStringLiteral("router"));
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(FFileName).permissions() & others, QFile::Permissions());
}

TEST_F(CSOptionsTest, DefaultsWithoutTheFileAndReadsCreateNothing)
{
    // ID() must not be called in this test: it creates and stores an ID, and the last check
    // expects that no file exists.
    TCSOptions options;
    EXPECT_EQ(options.DBPort(), 3050);
    EXPECT_EQ(options.DBAuxPort(), 3051);
    EXPECT_EQ(options.CSServerDBPort(), 3050);
    EXPECT_EQ(options.LastSyncIPDate(), 3000000.0);
    EXPECT_TRUE(options.AllowRemoteAccess());
    EXPECT_FALSE(options.FB21UpgradedToFB25Done());
    EXPECT_FALSE(options.NatMappingSuccess());
    EXPECT_FALSE(options.DeleteNatMappingSuccess());
    EXPECT_EQ(options.NatMappingDBPort(), -1);
    EXPECT_EQ(options.NatMappingDBAuxPort(), -1);
    EXPECT_EQ(options.NatMappingRouterPort(), -1);
    EXPECT_EQ(options.Email(), QString());
    EXPECT_EQ(options.DBFile(), QString());
    EXPECT_EQ(options.NatMappingControlURL(), QString());
    // With nothing stored this getter falls back to the default, while the two calls below report
    // that there is no stored value. Through them a caller can tell the default from a password
    // that was really set.
    EXPECT_EQ(options.SYSDBAPassword(), QStringLiteral("plumtrace"));
    EXPECT_FALSE(options.HasStoredSYSDBAPassword());
    EXPECT_FALSE(options.StoredSYSDBAPassword().has_value());
    EXPECT_FALSE(QFile::exists(FFileName));
}

TEST_F(CSOptionsTest, IntegersAndBooleans)
{
    TCSOptions options;
    options.SetDBPort(4000);
    // Until it has a value of its own, the auxiliary port is the main port plus one: 4000 gives
    // 4001, as 3050 gave 3051 above.
    EXPECT_EQ(options.DBAuxPort(), 4001);
    options.SetDBAuxPort(4100);
    EXPECT_EQ(options.DBAuxPort(), 4100);
    options.SetAllowRemoteAccess(false);
    EXPECT_EQ(ReadRaw(QStringLiteral("CSServer"), QStringLiteral("AllowRemoteAccess")), QStringLiteral("0"));
    EXPECT_FALSE(options.AllowRemoteAccess());
    options.SetNatMappingSuccess(true);
    EXPECT_EQ(ReadRaw(QStringLiteral("NatMapping"), QStringLiteral("Success")), QStringLiteral("1"));
    // Each write changes only its own key.
    EXPECT_EQ(ReadRaw(QStringLiteral("General"), QStringLiteral("DBPort")), QStringLiteral("4000"));
    EXPECT_EQ(ReadRaw(QStringLiteral("General"), QStringLiteral("ID")), QStringLiteral("<missing>"));

    // Written behind the back of the open object: the next getter call still sees the new text,
    // finds no number in it and returns the default 3050.
    WriteRaw(QStringLiteral("CSServer"), QStringLiteral("DBPort"), QStringLiteral("not a number"));
    EXPECT_EQ(options.CSServerDBPort(), 3050);
}

TEST_F(CSOptionsTest, LastSyncIPDateKeepsTheWholeDay)
{
    TCSOptions options;
    options.SetLastSyncIPDate(45000.75);
    EXPECT_EQ(ReadRaw(QStringLiteral("CSServer"), QStringLiteral("LastSyncIPDate")), QStringLiteral("45000"));
    EXPECT_EQ(options.LastSyncIPDate(), 45000.0);
    options.SetLastSyncIPDate(-1.5); // toward zero
    EXPECT_EQ(options.LastSyncIPDate(), -1.0);
    // A value this large is refused with an exception that leaves the stored value alone, so the
    // -1 from the call before is still there.
    EXPECT_THROW(options.SetLastSyncIPDate(1e12), EArgumentOutOfRangeException);
    EXPECT_EQ(options.LastSyncIPDate(), -1.0);
}

TEST_F(CSOptionsTest, HexValuesAndOlderPlainValues)
{
    TCSOptions options;
    const QString path = QStringLiteral("C:\\Data\\x.cvqw");
    options.SetDBFile(path);
    EXPECT_EQ(ReadRaw(QStringLiteral("General"), QStringLiteral("DBFile")),
              QStringLiteral("433A5C446174615C782E63767177"));
    EXPECT_EQ(options.DBFile(), path);
    options.SetHostName(QStringLiteral("Zo\u00EB"));
    // One byte per character: the last letter becomes the single byte EB, where UTF-8 would take
    // two.
    EXPECT_EQ(ReadRaw(QStringLiteral("General"), QStringLiteral("HostName")), QStringLiteral("5A6FEB"));
    EXPECT_EQ(options.HostName(), QStringLiteral("Zo\u00EB"));

    struct TCase {
        const char* Stored;
        QString Read;
    };
    // Nothing in a stored value says which form it was written in, so the getter decodes whatever
    // is an even number of hex digits and takes the rest as it is. Hence ABCD comes back as two
    // characters, AB and CD.
    const TCase cases[] = {
        {"C:\\Data\\x.cvqw", path},                          // not hex: read as it is
        {"abc", QStringLiteral("abc")},                      // odd length
        {"ABCD", QStringLiteral("\u00AB\u00CD")},            // even-length hex is decoded
        {"6d61696c40686f7374", QStringLiteral("mail@host")}, // lower-case digits too
    };
    for (const TCase& c : cases) {
        WriteRaw(QStringLiteral("CSServer"), QStringLiteral("Email"), QString::fromLatin1(c.Stored));
        EXPECT_EQ(options.CSServerEmail(), c.Read) << c.Stored;
    }
    // Plain keys are never decoded.
    WriteRaw(QStringLiteral("General"), QStringLiteral("IP"), QStringLiteral("ABCD"));
    EXPECT_EQ(options.IP(), QStringLiteral("ABCD"));
}

TEST_F(CSOptionsTest, AdministratorPassword)
{
    TCSOptions options;
    options.SetSYSDBAPassword(QStringLiteral("masterkey"));
    // The stored form is fixed: AES-128 under the first 16 bytes of the key text.
    EXPECT_EQ(ReadRaw(QStringLiteral("General"), QStringLiteral("SDP")),
              QStringLiteral("88DE3D01BC252088DDC482609BAB4098"));
    EXPECT_EQ(options.SYSDBAPassword(), QStringLiteral("masterkey"));
    EXPECT_EQ(options.StoredSYSDBAPassword(), std::optional<QString>(QStringLiteral("masterkey")));

    // Twenty characters need more than one cipher block, and the last one lies outside Latin-1, so
    // the password cannot be stored with one byte per character as the hex values are.
    options.SetSYSDBAPassword(QStringLiteral("a longer password \u00FC\u4E2D"));
    const QString stored = ReadRaw(QStringLiteral("General"), QStringLiteral("SDP"));
    EXPECT_EQ(stored.size() % 32, 0);
    EXPECT_EQ(stored, stored.toUpper());
    EXPECT_EQ(options.SYSDBAPassword(), QStringLiteral("a longer password \u00FC\u4E2D"));
}

// A stored password that cannot be read is never replaced by the factory default.
TEST_F(CSOptionsTest, UnreadableAdministratorPasswordIsNotTheDefault)
{
    TCSOptions options;
    // An odd number of digits, text that is not hex, and 16 digits that make only half a cipher
    // block.
    for (const char* stored : {"ABC", "NOTHEX", "88DE3D01BC252088"}) {
        WriteRaw(QStringLiteral("General"), QStringLiteral("SDP"), QString::fromLatin1(stored));
        EXPECT_TRUE(options.HasStoredSYSDBAPassword()) << stored;
        EXPECT_EQ(options.SYSDBAPassword(), QString()) << stored;
        EXPECT_FALSE(options.StoredSYSDBAPassword().has_value()) << stored;
    }
    WriteRaw(QStringLiteral("General"), QStringLiteral("SDP"), QString());
    EXPECT_EQ(options.SYSDBAPassword(), TCSOptions::FactorySYSDBAPassword());
}

TEST_F(CSOptionsTest, ServerInformationTextStaysInMemory)
{
    const QString text = QStringLiteral("[General]\r\nIP=203.0.113.7\r\nLocalIP=192.168.1.20\r\nDBPort=3055\r\n"
                                        "DBFile=2F646174612F782E63767177\r\n");
    TCSOptions options(text);
    EXPECT_EQ(options.IP(), QStringLiteral("203.0.113.7"));
    EXPECT_EQ(options.LocalIP(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(options.DBPort(), 3055);
    EXPECT_EQ(options.DBFile(), QStringLiteral("/data/x.cvqw"));
    options.SetIP(QStringLiteral("198.51.100.1"));
    EXPECT_EQ(options.IP(), QStringLiteral("198.51.100.1"));
    EXPECT_EQ(options.ID().size(), 32);
    options.SetSYSDBAPassword(QStringLiteral("x"));
    // Two setters and the making of an ID have run by now, and each of them would have created the
    // file for an object built without a text.
    EXPECT_FALSE(QFile::exists(FFileName));
}

TEST_F(CSOptionsTest, SoleWorksOnTheFile)
{
    TCSOptions* sole = TCSOptions::Sole();
    ASSERT_NE(sole, nullptr);
    EXPECT_EQ(TCSOptions::Sole(), sole);
    sole->SetDBPort(3060);
    // A second object finds the port, so Sole wrote it to the file rather than keeping it to
    // itself.
    EXPECT_EQ(TCSOptions().DBPort(), 3060);
}

} // namespace
