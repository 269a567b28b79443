/*
 * Covers the helpers around data source texts: telling null IDs and dates from real ones,
 * splitting a text such as host/3051:path into server and file, taking the port off the server,
 * and recognising servers that are this machine. The splitting tests are tables of inputs and
 * expected parts run through one loop. There is no fixture, so the last test, which changes the
 * options file, has to remove that file itself before and after.
 */
#include "qvDBUtils.h"

#include "qvCorvellanSoftwareOptions.h"
#include "qvFileUtils.h"
#include "qvInternetUtils.h"
#include "qvTypes.h"

#include <QFile>
#include <QHostInfo>

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(DBUtilsTest, NullValues)
{
    EXPECT_TRUE(TDBUtils::IsNullID(INT_MIN));
    EXPECT_FALSE(TDBUtils::IsNullID(0));
    EXPECT_FALSE(TDBUtils::IsNullID(INT_MIN + 1));
    EXPECT_TRUE(TDBUtils::IsNullDate(3000000.0));
    // The offset survives in the double, whose steps near 3000000 are about 5e-10, so this really
    // tests a tolerance and not rounding in the literal.
    EXPECT_TRUE(TDBUtils::IsNullDateTime(3000000.0 + 1e-9)); // within the double tolerance
    EXPECT_TRUE(TDBUtils::IsNullTime(NullDateTime));
    EXPECT_FALSE(TDBUtils::IsNullDate(2999999.0));
    EXPECT_FALSE(TDBUtils::IsNullDateTime(0.0));
}

TEST(DBUtilsTest, ExtractDataSource)
{
    struct TCase {
        QString Text;
        QString Server;
        QString File;
    };
    // A colon alone does not tell a server from a file. A single letter before it is a drive; a
    // name with a numeric port takes any path after it, so server/3051:path splits; a name without
    // a port needs an absolute path, so srv:/data/x.cvqw splits but relative:name.cvqw and
    // dir/sub:name.cvqw stay whole. Cloud texts are not split although they end in a colon.
    const TCase cases[] = {
        // Local files.
        {QStringLiteral("C:\\Data\\a.cvqw"), QString(), QStringLiteral("C:\\Data\\a.cvqw")},
        {QStringLiteral("/home/me/My.cvqw"), QString(), QStringLiteral("/home/me/My.cvqw")},
        {QStringLiteral("C:/Data/a.cvqw"), QString(), QStringLiteral("C:/Data/a.cvqw")},
        {QStringLiteral("/home/me/odd:name.cvqw"), QString(), QStringLiteral("/home/me/odd:name.cvqw")},
        {QStringLiteral("/home/me/a:b:c.cvqw"), QString(), QStringLiteral("/home/me/a:b:c.cvqw")},
        {QStringLiteral("relative:name.cvqw"), QString(), QStringLiteral("relative:name.cvqw")},
        {QStringLiteral("x:/data/a.cvqw"), QString(), QStringLiteral("x:/data/a.cvqw")}, // a drive
        {QString(), QString(), QString()},
        // Server files.
        {QStringLiteral("host:C:\\Data\\a.cvqw"), QStringLiteral("host"), QStringLiteral("C:\\Data\\a.cvqw")},
        {QStringLiteral("host/3051:D:\\a.cvqw"), QStringLiteral("host/3051"), QStringLiteral("D:\\a.cvqw")},
        {QStringLiteral("server/3051:path"), QStringLiteral("server/3051"), QStringLiteral("path")},
        {QStringLiteral("dir/sub:name.cvqw"), QString(), QStringLiteral("dir/sub:name.cvqw")},
        {QStringLiteral("srv:/data/x.cvqw"), QStringLiteral("srv"), QStringLiteral("/data/x.cvqw")},
        {QStringLiteral("192.168.1.5/3055:/var/db/x.cvqw"), QStringLiteral("192.168.1.5/3055"),
         QStringLiteral("/var/db/x.cvqw")},
        // Cloud texts.
        {QStringLiteral("Cloud|42|:"), QString(), QStringLiteral("Cloud|42|:")},
        {QStringLiteral("Cloud|a:b|:"), QString(), QStringLiteral("Cloud|a:b|:")},
    };
    for (const TCase& c : cases) {
        // Both outputs start with a stale text, so a case with no server also proves that the call
        // empties it instead of leaving it alone.
        QString server = QStringLiteral("old");
        QString file = QStringLiteral("old");
        TDBUtils::ExtractDataSource(c.Text, server, file);
        EXPECT_EQ(server, c.Server) << c.Text.toStdString();
        EXPECT_EQ(file, c.File) << c.Text.toStdString();
        EXPECT_EQ(TDBUtils::DataSourceContainsServerInfo(c.Text), !c.Server.isEmpty()) << c.Text.toStdString();
    }
    // What GenerateDataSource makes, ExtractDataSource takes apart.
    QString server;
    QString file;
    TDBUtils::ExtractDataSource(
        TDBUtils::GenerateDataSource(QStringLiteral("db.example.org/3060"), QStringLiteral("/srv/pim/team.cvqw")),
        server, file);
    EXPECT_EQ(server, QStringLiteral("db.example.org/3060"));
    EXPECT_EQ(file, QStringLiteral("/srv/pim/team.cvqw"));
}

TEST(DBUtilsTest, CloudDataSources)
{
    EXPECT_EQ(TDBUtils::GenerateCloudDataSource(QStringLiteral("42")), QStringLiteral("Cloud|42|:"));
    EXPECT_TRUE(TDBUtils::IsCloudDataSource(QStringLiteral("Cloud|x|:")));
    EXPECT_FALSE(TDBUtils::IsCloudDataSource(QStringLiteral("cloud|x|:")));
    EXPECT_FALSE(TDBUtils::IsCloudDataSource(QStringLiteral("Cloud|x|")));
    struct TCase {
        QString Text;
        QString ID;
    };
    // An ID needs the prefix Cloud| and the ending |: as separate pieces. In Cloud|: they would
    // share one bar, so nothing is left between them and the ID is empty, as it is for a text that
    // is no cloud source.
    const TCase cases[] = {
        {QStringLiteral("Cloud|42|:"), QStringLiteral("42")},
        {QStringLiteral("Cloud||:"), QString()},
        {QStringLiteral("Cloud|:"), QString()},
        {QStringLiteral("C:\\x.cvqw"), QString()},
    };
    for (const TCase& c : cases) {
        QString id = QStringLiteral("old");
        TDBUtils::ExtractCloudDataSource(c.Text, id);
        EXPECT_EQ(id, c.ID) << c.Text.toStdString();
    }
}

TEST(DBUtilsTest, ExtractServerPort)
{
    struct TCase {
        QString Server;
        QString Host;
        int32_t Port;
    };
    // The port is what follows the last slash, and only if it is a number. So a/b/3052 gives host
    // a/b and port 3052, while a/b stays a whole host name with the default 3050.
    const TCase cases[] = {
        {QStringLiteral("host/3051"), QStringLiteral("host"), 3051},
        {QStringLiteral("host"), QStringLiteral("host"), 3050},
        {QStringLiteral("a/b"), QStringLiteral("a/b"), 3050},
        {QStringLiteral("a/b/3052"), QStringLiteral("a/b"), 3052},
        {QString(), QString(), 3050},
    };
    for (const TCase& c : cases) {
        QString host;
        int32_t port = 0;
        TDBUtils::ExtractServerPort(c.Server, host, port);
        EXPECT_EQ(host, c.Host) << c.Server.toStdString();
        EXPECT_EQ(port, c.Port) << c.Server.toStdString();
    }
}

TEST(DBUtilsTest, LocalHostServers)
{
    EXPECT_TRUE(TDBUtils::IsLocalHostServer(QStringLiteral("localhost")));
    EXPECT_TRUE(TDBUtils::IsLocalHostServer(QStringLiteral("LocalHost/3051")));
    EXPECT_TRUE(TDBUtils::IsLocalHostServer(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(TDBUtils::IsLocalHostServer(QHostInfo::localHostName().toUpper()));
    for (const QString& ip : LocalIPv4Addresses())
        EXPECT_TRUE(TDBUtils::IsLocalHostServer(ip + QStringLiteral("/3050"))) << ip.toStdString();
    EXPECT_FALSE(TDBUtils::IsLocalHostServer(QString()));
    EXPECT_FALSE(TDBUtils::IsLocalHostServer(QStringLiteral("/3051")));
    EXPECT_FALSE(TDBUtils::IsLocalHostServer(QStringLiteral("otherhost.invalid")));
}

TEST(DBUtilsTest, RealLocalHostServerTakesThePortOfTheMakerWideOptions)
{
    const QString file = TFileUtils::GetCorvellanSoftwareOptionsFile();
    QFile::remove(file);
    // The port in the argument is dropped for a local server. With no file the options give the
    // standard 3050, and that one is not written out.
    EXPECT_EQ(TDBUtils::GetRealLocalHostServer(QStringLiteral("localhost/3051")), QStringLiteral("localhost"));
    TCSOptions::Sole()->SetDBPort(3060);
    EXPECT_EQ(TDBUtils::GetRealLocalHostServer(QStringLiteral("localhost/3051")), QStringLiteral("localhost/3060"));
    EXPECT_EQ(TDBUtils::GetRealLocalHostServer(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1/3060"));
    // Another machine keeps its own port, since the options describe only this one.
    EXPECT_EQ(TDBUtils::GetRealLocalHostServer(QStringLiteral("otherhost/3051")), QStringLiteral("otherhost/3051"));
    QFile::remove(file);
}

} // namespace
