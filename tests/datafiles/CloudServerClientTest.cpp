// The hosted server: where an account lives, the user API's requests as they
// go over the wire (answered by a loopback server the test starts), and the
// account's user manager with its password bookkeeping.

#include "CloudFirebirdUserManager.h"
#include "CloudServer.h"
#include "CloudServerClient.h"
#include "LoopbackHttpServer.h"
#include "qvFIBDatabase.h"
#include "qvJsonWriter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Points both user-API addresses at a loopback server and puts them back.
class TCloudApiAt {
public:
    // The setters return the value they replace, so one initializer both installs the test address
    // and saves the old one. Both addresses are set because the account number decides which of
    // them a client uses.
    explicit TCloudApiAt(const QString& AUrl)
        : FFirst(TCloudServerSettings::SetFirstWebApiUrl(AUrl)), FSecond(TCloudServerSettings::SetSecondWebApiUrl(AUrl))
    {
    }
    // Runs when the test's scope ends, also after a failed ASSERT has left the test early. Without
    // it later tests would send their requests to a loopback server that is gone.
    ~TCloudApiAt()
    {
        TCloudServerSettings::SetFirstWebApiUrl(FFirst);
        TCloudServerSettings::SetSecondWebApiUrl(FSecond);
    }

private:
    QString FFirst, FSecond;
};

// Builds the expected header apart from the client: the text as UTF-8, then as Base64 without line
// breaks. For example, "a:b" becomes "Basic YTpi".
QByteArray BasicOf(const QString& ACredentials)
{
    return "Basic " + ACredentials.toUtf8().toBase64();
}

} // namespace

TEST(CloudServer, AnAccountLivesOnTheServerItsIDNames)
{
    struct TCase {
        const char* ID;
        bool First;
    };
    // In these cases the even numbers 0, 12 and 14 lead to the first server and the odd 13 to the
    // second. Blanks around the number do no harm. An ID without a number, without a dash or with
    // two dashes goes to the second server, so "12-A-B" lands there although 12 is even.
    const TCase cases[] = {{"12-ABCD", true}, {"0-X", true},     {"13-ABCD", false}, {"abc-ABCD", false},
                           {"12", false},     {"12-A-B", false}, {" 14 -Q", true},   {"", false}};
    for (const TCase& c : cases) {
        const TCloudServer server(QString::fromUtf8(c.ID));
        EXPECT_EQ(server.OnFirstServer(), c.First) << c.ID;
        EXPECT_EQ(server.ActualServer(),
                  c.First ? TCloudServerSettings::FirstServer() : TCloudServerSettings::SecondServer())
            << c.ID;
        EXPECT_EQ(server.WebApiUrl(),
                  c.First ? TCloudServerSettings::FirstWebApiUrl() : TCloudServerSettings::SecondWebApiUrl())
            << c.ID;
    }
    // If both defaults were the same, the ActualServer checks in the loop would pass whichever
    // server was chosen.
    EXPECT_NE(TCloudServerSettings::FirstServer(), TCloudServerSettings::SecondServer());
    EXPECT_TRUE(TCloudServerSettings::FirstWebApiUrl().startsWith(QLatin1String("https://")));
    EXPECT_TRUE(TCloudServerSettings::SecondWebApiUrl().startsWith(QLatin1String("https://")));
    EXPECT_TRUE(TCloudServerSettings::ServerInfoUrl().startsWith(QLatin1String("https://")));
    EXPECT_EQ(TCloudServer::GetActualFilePathName(QStringLiteral("12-ABCD")),
              QStringLiteral("/mnt/vdb1/palvorin/cloud/firebird/cvqw12-ABCD.fdb"));
    // The database user name takes just the number of the account, followed by the name in
    // capitals: "12-ABCD" and "jane" give "U12_JANE". The file name above uses the whole ID
    // instead.
    EXPECT_EQ(TCloudServer::GetActualUserName(QStringLiteral("12-ABCD"), QStringLiteral("jane")),
              QStringLiteral("U12_JANE"));
}

TEST(CloudServer, SettingsAnswerTheirOldValueAndAnEmptyValueRestoresTheDefault)
{
    // The settings are shared by the whole process, so the default is noted first and must be back
    // in place at the end of the test.
    const QString original = TCloudServerSettings::FirstServer();
    EXPECT_EQ(TCloudServerSettings::SetFirstServer(QStringLiteral("db.example.org")), original);
    // Account number 2 belongs to the first server, so the replaced address must show at once in
    // the lookup by account.
    EXPECT_EQ(TCloudServer::GetActualServer(QStringLiteral("2-A")), QStringLiteral("db.example.org"));
    // The return value is the override, not the default, because the setter answers what was in
    // force just before the call. The empty argument brings the default back.
    EXPECT_EQ(TCloudServerSettings::SetFirstServer(QString()), QStringLiteral("db.example.org"));
    EXPECT_EQ(TCloudServerSettings::FirstServer(), original);
}

TEST(JsonWriter, WritesOneSpaceAfterEachColonAndEscapesWhatJsonRequires)
{
    TqvJsonObjectWriter writer;
    writer.Add(QStringLiteral("name"), QStringLiteral("a\"b\\c")).Add(QStringLiteral("isSuper"), true);
    // The exact bytes matter here, because the request tests further down compare whole bodies:
    // one space after a colon, none after a comma.
    EXPECT_EQ(writer.Text(), QByteArray(R"({"name": "a\"b\\c","isSuper": true})"));
    EXPECT_EQ(TqvJsonObjectWriter().Text(), QByteArray("{}"));

    // Covers the characters JSON does not allow as they are inside a string: quotes, backslashes
    // and control characters below U+0020, here also \x01 and \x1f. The last value has letters
    // outside ASCII, which must survive the trip.
    const QString values[] = {QStringLiteral("plain"), QStringLiteral("q\"uo\"te"), QStringLiteral("back\\slash\\"),
                              QStringLiteral("line\r\nbreak\ttab\x01\x1f"), QStringLiteral("Grüße 日本")};
    for (const QString& value : values) {
        TqvJsonObjectWriter one;
        one.Add(QStringLiteral("v"), value).Add(QStringLiteral("n"), int64_t(-5));
        QJsonParseError error;
        // Reading the text back with Qt's parser checks its meaning and not one spelling, since
        // JSON allows several escapes for the same character.
        const QJsonDocument document = QJsonDocument::fromJson(one.Text(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << one.Text().constData();
        EXPECT_EQ(document.object().value(QLatin1String("v")).toString(), value);
        EXPECT_EQ(document.object().value(QLatin1String("n")).toInt(), -5);
    }
}

class CloudServerClientTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test starts with its own
    // server, with no recorded requests and no queued answers.
    TLoopbackHttpServer FHttp;
};

TEST_F(CloudServerClientTest, EveryCallSendsItsMethodPathHeadersAndBody)
{
    TCloudServerClient client(FHttp.BaseUrl(), QStringLiteral("12-ABCD"), QStringLiteral("secret"));
    // The base address is given without a final slash and the client adds it. A later test passes
    // one that already ends in a slash.
    EXPECT_EQ(client.Server(), FHttp.BaseUrl() + QLatin1Char('/'));
    struct TCase {
        std::function<void()> Call;
        const char* Method;
        const char* Target;
        const char* Body;
    };
    // The table pairs each call with the exact request it must cause. ModifyUser with both flags
    // false leaves the given password out of the body; with both true it is sent, its quote
    // escaped. ChangeUserPassword uses the same address and method but sends no isSuper, so that
    // right is not touched by accident.
    const TCase cases[] = {
        {[&] { client.AddUser(QStringLiteral("JANE"), QStringLiteral("pw"), true); }, "POST", "/customer/api/User",
         R"({"name": "JANE","password": "pw","isSuper": true})"},
        {[&] { client.ModifyUser(QStringLiteral("JANE"), false, false, QStringLiteral("ignored")); }, "PUT",
         "/customer/api/User/JANE", R"({"name": "JANE","isSuper": false})"},
        {[&] { client.ModifyUser(QStringLiteral("JANE"), true, true, QStringLiteral("n\"w")); }, "PUT",
         "/customer/api/User/JANE", R"({"name": "JANE","password": "n\"w","isSuper": true})"},
        {[&] { client.ChangeUserPassword(QStringLiteral("JANE"), QStringLiteral("b\\s")); }, "PUT",
         "/customer/api/User/JANE", R"({"name": "JANE","password": "b\\s"})"},
        {[&] { client.DeleteUser(QStringLiteral("JANE")); }, "DELETE", "/customer/api/User/JANE", ""},
    };
    for (const TCase& c : cases) {
        // Clearing before each call lets the size check prove that one call makes exactly one
        // request. No answer is queued, so the loopback server's standard answer has to count as
        // success.
        FHttp.ClearRequests();
        c.Call();
        ASSERT_EQ(FHttp.Requests().size(), 1) << c.Target;
        const TRecordedRequest& request = FHttp.Requests().first();
        EXPECT_EQ(request.Method, QByteArray(c.Method));
        EXPECT_EQ(request.Target, QByteArray(c.Target));
        EXPECT_EQ(request.Body, QByteArray(c.Body)) << c.Method << ' ' << c.Target;
        EXPECT_EQ(request.Headers.value("authorization"), BasicOf(QStringLiteral("12-ABCD:secret")));
        // DELETE has no body and therefore must not announce a content type. A header that was not
        // sent reads as an empty QByteArray here.
        EXPECT_EQ(request.Headers.value("content-type"),
                  QByteArray(c.Body).isEmpty() ? QByteArray() : QByteArray("application/json"));
        const QJsonDocument parsed = QJsonDocument::fromJson(request.Body);
        EXPECT_TRUE(QByteArray(c.Body).isEmpty() || parsed.isObject()) << request.Body.constData();
    }

    FHttp.ClearRequests();
    // Queued answers are handed out in the order they were queued, one per request. The three GET
    // calls below are recorded in the same order.
    FHttp.QueueAnswer(200, R"({"name": "JANE", "isConnected": true})");
    EXPECT_EQ(client.GetUser(QStringLiteral("JANE")), (TCloudUserInfo{QStringLiteral("JANE"), true}));
    FHttp.QueueAnswer(200, R"([{"name": "A", "isConnected": false}, {"name": "B", "isConnected": true}])");
    EXPECT_EQ(client.GetUsers(), (TCloudUserInfoDynArray{{QStringLiteral("A"), false}, {QStringLiteral("B"), true}}));
    FHttp.QueueAnswer(200, R"([{"name": "B", "isConnected": true}])");
    EXPECT_EQ(client.GetConnectedUsers(), QStringList{QStringLiteral("B")});
    ASSERT_EQ(FHttp.Requests().size(), 3);
    EXPECT_EQ(FHttp.Requests().at(0).Method, QByteArray("GET"));
    EXPECT_EQ(FHttp.Requests().at(0).Target, QByteArray("/customer/api/User/JANE"));
    EXPECT_EQ(FHttp.Requests().at(1).Target, QByteArray("/customer/api/User"));
    // The narrowing to connected users is asked of the server through the query and not done by
    // fetching the full list. The client then returns the names alone.
    EXPECT_EQ(FHttp.Requests().at(2).Target, QByteArray("/customer/api/User?connected=true"));
    EXPECT_TRUE(FHttp.Requests().at(2).Body.isEmpty());
}

TEST_F(CloudServerClientTest, ANameStaysOnePathSegment)
{
    // This base address already ends in a slash. The targets below still begin with a single one,
    // so the client must not add a second.
    TCloudServerClient client(FHttp.BaseUrl() + QStringLiteral("/"), QStringLiteral("1-A"), QStringLiteral("p"));
    client.DeleteUser(QStringLiteral("a/b?c#d e%"));
    // This answer is meant for "j.doe". The two refused names in between must raise before a
    // request is sent; otherwise they would use up the answer and the count of two below would be
    // wrong.
    FHttp.QueueAnswer(404);
    // Percent-encoding cannot protect "." and "..": as whole path segments they mean "here" and
    // "one level up", so the address would no longer name a user. A dot within a name, as in
    // "j.doe", is harmless.
    EXPECT_THROW(client.DeleteUser(QStringLiteral("..")), EArgumentException);
    EXPECT_THROW(client.GetUser(QStringLiteral(".")), EArgumentException);
    client.GetUser(QStringLiteral("j.doe"));
    ASSERT_EQ(FHttp.Requests().size(), 2);
    // Each character that would end or split the segment is encoded: slash %2F, question mark %3F,
    // hash %23, blank %20, and the percent sign itself %25.
    EXPECT_EQ(FHttp.Requests().at(0).Target, QByteArray("/customer/api/User/a%2Fb%3Fc%23d%20e%25"));
    EXPECT_EQ(FHttp.Requests().at(1).Target, QByteArray("/customer/api/User/j.doe"));
}

TEST_F(CloudServerClientTest, LongCredentialsGiveOneHeaderLine)
{
    const QString id = QStringLiteral("1234567890-ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QString password = QStringLiteral("a password that is long enough to wrap: ü and more text");
    // 57 bytes make 76 Base64 characters, the usual MIME line length at which some encoders insert
    // a break. These credentials come to 94 bytes, or 128 characters, so such an encoder would
    // wrap them.
    ASSERT_GT((id + QLatin1Char(':') + password).toUtf8().size(), 57);
    TCloudServerClient client(FHttp.BaseUrl(), id, password);
    client.DeleteUser(QStringLiteral("X"));
    ASSERT_EQ(FHttp.Requests().size(), 1);
    const TRecordedRequest& request = FHttp.Requests().first();
    EXPECT_EQ(request.Headers.value("authorization"), BasicOf(id + QLatin1Char(':') + password));
    // The raw lines are counted because a lookup by name gives one value and could hide a second
    // header line.
    int lines = 0;
    for (const QByteArray& line : request.HeaderLines)
        lines += line.toLower().startsWith("authorization:") ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(request.Headers.value("authorization").contains('\n'));
}

TEST_F(CloudServerClientTest, UnexpectedAnswersRaiseAndAMissingUserIsAnEmptyName)
{
    TCloudServerClient client(FHttp.BaseUrl(), QStringLiteral("1-A"), QStringLiteral("p"));
    // For GetUser a 404 is an answer and not an error: it comes back as a default TCloudUserInfo.
    // UserExists turns the same answer into false.
    FHttp.QueueAnswer(404, "Not here");
    EXPECT_EQ(client.GetUser(QStringLiteral("NOBODY")), TCloudUserInfo());
    FHttp.QueueAnswer(404);
    EXPECT_FALSE(client.UserExists(QStringLiteral("NOBODY")));
    FHttp.QueueAnswer(200, R"({"name": "JANE", "isConnected": false})");
    EXPECT_TRUE(client.UserExists(QStringLiteral("JANE")));

    // The order matters: the loop below picks out GetUser by its index, 4. A call added before it
    // would shift the exception to the wrong entry.
    const std::function<void()> calls[] = {
        [&] { client.AddUser(QStringLiteral("A"), QStringLiteral("p"), false); },
        [&] { client.ModifyUser(QStringLiteral("A"), false, false, QString()); },
        [&] { client.ChangeUserPassword(QStringLiteral("A"), QStringLiteral("p")); },
        [&] { client.DeleteUser(QStringLiteral("A")); },
        [&] { client.GetUser(QStringLiteral("A")); },
        [&] { client.GetUsers(); },
        [&] { client.GetConnectedUsers(); },
    };
    // Success means status 200 alone, so 201 and 204 must raise as well. Five statuses with seven
    // calls make 35 pairs, less the one where GetUser may meet a 404.
    for (int status : {201, 204, 401, 404, 500}) {
        for (size_t i = 0; i < std::size(calls); ++i) {
            if (status == 404 && i == 4)
                continue;
            FHttp.QueueAnswer(status);
            try {
                calls[i]();
                // ADD_FAILURE reports and carries on, so one run lists each pair that failed to
                // raise.
                ADD_FAILURE() << "status " << status << " of call " << i << " did not raise";
            } catch (const TCloudServerClientException& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Operation failed!"));
            }
        }
    }
    // An answer that is not the expected JSON raises too.
    FHttp.QueueAnswer(200, "not json");
    EXPECT_THROW(client.GetUsers(), TCloudServerClientException);
    // This is valid JSON, but an object where the list of users should be an array. The shape has
    // to be checked as well as the syntax.
    FHttp.QueueAnswer(200, R"({"name": "A"})");
    EXPECT_THROW(client.GetUsers(), TCloudServerClientException);
}

TEST_F(CloudServerClientTest, CredentialsGoOnlyOverHttpsOrToThisComputer)
{
    // Plain HTTP is refused for a public name and for a private network address alike. FTP is
    // refused even to this computer, and so is a text that is no URL.
    for (const char* address : {"http://example.org", "http://10.0.0.1:8080", "ftp://127.0.0.1", "not a url"}) {
        TCloudServerClient client(QString::fromLatin1(address), QStringLiteral("1-A"), QStringLiteral("p"));
        try {
            // Creating the client with such an address does not raise, as it happens outside the
            // try block. The refusal comes with the first call.
            client.DeleteUser(QStringLiteral("A"));
            ADD_FAILURE() << address << " was used";
        } catch (const TCloudServerClientException& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("not secure"))) << e.Message().toStdString();
        }
    }
    // A server that cannot be reached raises with the network's reason.
    quint16 closedPort = 0;
    {
        // The inner block ends the server's life and leaves its port number behind. That gives a
        // port on this computer where nothing should be listening, so the address passes the
        // security rule and the connection itself fails.
        TLoopbackHttpServer gone;
        closedPort = gone.Port();
    }
    TCloudServerClient client(QStringLiteral("http://127.0.0.1:%1").arg(closedPort), QStringLiteral("1-A"),
                              QStringLiteral("p"));
    EXPECT_THROW(client.GetUsers(), TCloudServerClientException);
    // The fixture's own server was not named in any address above, so nothing may have arrived
    // there.
    EXPECT_TRUE(FHttp.Requests().isEmpty());
}

TEST_F(CloudServerClientTest, TheUserManagerPassesThroughAndKeepsPasswordsInStep)
{
    // Must stand before the manager is created, because the manager's client takes its address
    // from these settings, as the check of Server() below shows.
    TCloudApiAt api(FHttp.BaseUrl());
    TqvFIBDatabase database;
    // "U12_JANE" is the database name of user "jane" in account 12-ABCD. The manager can therefore
    // recognise JANE as the user who is logged in.
    database.SetConnectUserName(QStringLiteral("U12_JANE"));
    database.SetConnectPassword(QStringLiteral("old"));
    database.Password = QStringLiteral("old");
    TCloudFirebirdUserManager users(&database, QStringLiteral("12-ABCD"));
    EXPECT_EQ(users.Client().Server(), FHttp.BaseUrl() + QLatin1Char('/'));
    EXPECT_EQ(users.Client().CloudAccountPassword(), QStringLiteral("old"));

    // The API has no fields for first, middle and last name, so the first recorded body holds just
    // name, password and isSuper.
    users.AddUser(QStringLiteral("BOB"), QStringLiteral("pw"), QVariant(true), QStringLiteral("first"),
                  QStringLiteral("middle"), QStringLiteral("last"));
    // The last argument has two forms: a plain bool changes the administrator right alone, and a
    // list of bool and password changes both. An invalid QVariant fits neither and must raise, as
    // checked below.
    users.ModifyUser(QStringLiteral("BOB"), QString(), QString(), QString(), QVariant(false));
    users.ModifyUser(QStringLiteral("BOB"), QString(), QString(), QString(), QVariantList{true, QStringLiteral("pw2")});
    ASSERT_EQ(FHttp.Requests().size(), 3);
    EXPECT_EQ(FHttp.Requests().at(0).Body, QByteArray(R"({"name": "BOB","password": "pw","isSuper": true})"));
    EXPECT_EQ(FHttp.Requests().at(1).Body, QByteArray(R"({"name": "BOB","isSuper": false})"));
    EXPECT_EQ(FHttp.Requests().at(2).Body, QByteArray(R"({"name": "BOB","password": "pw2","isSuper": true})"));
    EXPECT_EQ(database.Password, QStringLiteral("old")) << "another user's password";
    EXPECT_THROW(users.ModifyUser(QStringLiteral("BOB"), QString(), QString(), QString(), QVariant()),
                 EArgumentException);

    // The logged-in user: the connection's password follows.
    users.ChangeUserPassword(QStringLiteral("jane"), QStringLiteral("new"));
    // The name was given as "jane" in small letters and still matches U12_JANE. Both passwords
    // kept by the connection change together, while the client's stays "old", since that one
    // belongs to the administrator.
    EXPECT_EQ(database.Password, QStringLiteral("new"));
    EXPECT_EQ(database.ConnectPassword(), QStringLiteral("new"));
    EXPECT_EQ(users.Client().CloudAccountPassword(), QStringLiteral("old"));
    // The administrator: the API's credentials follow.
    users.ModifyUser(QStringLiteral("sysdba"), QString(), QString(), QString(),
                     QVariantList{true, QStringLiteral("admin2")});
    // SYSDBA's password is the one the client signs its requests with, so it changes here and the
    // connection of JANE keeps "new". The name matches in small letters too.
    EXPECT_EQ(users.Client().CloudAccountPassword(), QStringLiteral("admin2"));
    EXPECT_EQ(database.Password, QStringLiteral("new"));
    FHttp.ClearRequests();
    users.DeleteUser(QStringLiteral("BOB"));
    ASSERT_EQ(FHttp.Requests().size(), 1);
    // The header of the next request must already carry the new password. A client that built its
    // header once, when created, would still send the old one.
    EXPECT_EQ(FHttp.Requests().first().Headers.value("authorization"), BasicOf(QStringLiteral("12-ABCD:admin2")));

    // A failed change leaves every password as it was.
    FHttp.QueueAnswer(500);
    EXPECT_THROW(users.ChangeUserPassword(QStringLiteral("SYSDBA"), QStringLiteral("lost")),
                 TCloudServerClientException);
    // The stored password may change just after the server has accepted the new one. Taking "lost"
    // over before the 500 came back would leave the client unable to sign in.
    EXPECT_EQ(users.Client().CloudAccountPassword(), QStringLiteral("admin2"));

    FHttp.QueueAnswer(200, R"({"name": "BOB", "isConnected": true})");
    // The answer says nothing about first, middle or last name, so those stay empty, and
    // isConnected has no place in TDBUserInfo.
    EXPECT_EQ(users.GetUser(QStringLiteral("BOB")), (TDBUserInfo{QStringLiteral("BOB"), {}, {}, {}}));
    FHttp.QueueAnswer(200, R"([{"name": "A", "isConnected": true}, {"name": "B", "isConnected": false}])");
    EXPECT_EQ(users.GetUsers().size(), 2);
    FHttp.QueueAnswer(200, R"([{"name": "A", "isConnected": true}])");
    EXPECT_EQ(users.GetConnectedUserNames(), QStringList{QStringLiteral("A")});
    FHttp.QueueAnswer(404);
    EXPECT_FALSE(users.UserExists(QStringLiteral("GONE")));
}
