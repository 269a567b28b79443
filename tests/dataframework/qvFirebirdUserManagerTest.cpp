// Server users on a private security database. The engine reads its
// configuration (and so the security database) once per process, so the test
// makes a private Firebird root in its temporary folder and runs the checks in
// a child process of this program that uses that root.

#include "FbConnectionFixture.h"

#include "qvCloudServer.h"
#include "qvFirebirdUserManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Serves as both switch and path: the parent process sets it to the private root, and the child
// registers its test only when it is set and reads the root from it.
const char* const PrivateRootVariable = "PIM_TEST_PRIVATE_FIREBIRD_ROOT";

// Answers the first candidate that exists, or an empty string when there is none; MakePrivateRoot
// then leaves the module out and goes on.
QString FindIntlModule()
{
    const QStringList candidates = {QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl/libfbintl.so"),
                                    QStringLiteral("/usr/lib/aarch64-linux-gnu/firebird/3.0/intl/libfbintl.so"),
                                    QStringLiteral("/usr/lib/firebird/3.0/intl/libfbintl.so"),
                                    QStringLiteral("/opt/firebird/intl/libfbintl.so")};
    for (const QString& candidate : candidates) {
        if (QFile::exists(candidate))
            return candidate;
    }
    return QString();
}

// firebird.conf naming the security database, a copy of the character-set
// module (the engine refuses a link), and a lock folder of its own.
void MakePrivateRoot(const QString& ARoot)
{
    // An ASSERT only leaves this function, not the test that called it, so the caller has to look
    // at HasFailure() before it goes on.
    ASSERT_TRUE(QDir().mkpath(ARoot + QStringLiteral("/intl")));
    ASSERT_TRUE(QDir().mkpath(ARoot + QStringLiteral("/lock")));
    const QString intl = FindIntlModule();
    if (!intl.isEmpty()) {
        ASSERT_TRUE(QFile::copy(intl, ARoot + QStringLiteral("/intl/libfbintl.so")));
        const QString conf = QFileInfo(intl).dir().filePath(QStringLiteral("fbintl.conf"));
        // The module's own configuration file is optional, so neither its absence nor a failed
        // copy counts as a failure.
        if (QFile::exists(conf))
            QFile::copy(conf, ARoot + QStringLiteral("/intl/fbintl.conf"));
    }
    QFile config(ARoot + QStringLiteral("/firebird.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // Only names the security database; the child process creates it at this path. The file is
    // flushed and closed when the QFile goes out of scope, before the child is started.
    config.write("SecurityDatabase = " + QFile::encodeName(ARoot + QStringLiteral("/security3.fdb")) + "\n");
}

// The hosted server's manager stands outside this layer; a stand-in for the test.
class TCloudUsers : public IDBUserManager {
public:
    // Empty bodies are enough, because the test using this class only compares pointers to see
    // which manager the connection hands out.
    void AddUser(const QString&, const QString&, const QVariant&, const QString&, const QString&,
                 const QString&) override
    {
    }
    void ModifyUser(const QString&, const QString&, const QString&, const QString&, const QVariant&) override {}
    void ChangeUserPassword(const QString&, const QString&) override {}
    void DeleteUser(const QString&) override {}
    TDBUserInfo GetUser(const QString&) override { return {}; }
    TDBUserInfoDynArray GetUsers() override { return {}; }
    bool UserExists(const QString&) override { return false; }
    QStringList GetConnectedUserNames() override { return {}; }
};

// Compares with exact case. Names given unquoted are stored in capitals, so callers ask for
// "JANE", not "jane".
bool HasUser(const TDBUserInfoDynArray& AUsers, const QString& AName)
{
    for (const TDBUserInfo& user : AUsers) {
        if (user.Username == AName)
            return true;
    }
    return false;
}

} // namespace

// Starts this same program again with the private root in its environment and judges the child by
// its exit status, exit code and printed summary.
TEST(FirebirdUserManager, AdministersUsersOfAPrivateSecurityDatabase)
{
    TTestDir dir;
    const QString root = dir.FilePath(QStringLiteral("firebird-root"));
    MakePrivateRoot(root);
    if (HasFailure())
        return;
    QProcess child;
    // Starts from the parent's environment, so the child keeps whatever else it needs to run, and
    // changes only the variables below.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD"), root);
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    environment.insert(QString::fromLatin1(PrivateRootVariable), root);
    // The child runs its one test whatever shard of the tests this process runs.
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(environment);
    // Both output channels go into one text, which is shown whole when one of the checks below
    // fails.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FirebirdUserManagerInPrivateRoot.*")});
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(child.waitForFinished(240000)) << "the child did not finish";
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // An exit code of 0 is not proof enough: a filter that matches no test also ends with 0. The
    // summary line shows that the child's one test was registered and ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

namespace {

// The checks of the child process started above. They exist as a test only in
// that process (registered below when its private root is named), so a plain
// run of the program neither lists nor skips them.
void AddChangeListAndRemoveUsers()
{
    const QString root = qEnvironmentVariable(PrivateRootVariable);
    ASSERT_FALSE(root.isEmpty());
    // This is the path firebird.conf names as the security database, so it has to exist before the
    // first user is created.
    CreateTestDatabase(root + QStringLiteral("/security3.fdb"));
    const QString path = root + QStringLiteral("/data.fdb");
    CreateTestDatabase(path);
    {
        // A new security database gets its tables with its first user, as the
        // server's installation does.
        TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
        dpb.String(isc_dpb_user_name, QByteArrayLiteral("SYSDBA"));
        TFbAttachment setup = TFbAttachment::Attach(path, dpb);
        // Each statement is committed in its own transaction, so the user exists by the time it is
        // dropped. No account is left behind, only the tables.
        for (const char* sql : {"CREATE USER INSTALL_CHECK PASSWORD 'x'", "DROP USER INSTALL_CHECK"}) {
            TFbTransaction transaction = setup.StartTransaction();
            setup.ExecuteImmediate(transaction.Get(), QString::fromLatin1(sql));
            transaction.Commit();
        }
        setup.Detach();
    }
    TqvFIBConnection conn(true);
    conn.Open(path, QString(), QString(), false);
    std::shared_ptr<IDBUserManager> users = conn.UserManager();
    ASSERT_TRUE(users);
    EXPECT_EQ(conn.UserManager(), users) << "the manager is kept";

    // Asking for a missing user answers an empty record and does not raise, unlike deleting one
    // further down.
    EXPECT_EQ(users->GetUser(QStringLiteral("nobody")), TDBUserInfo());
    EXPECT_FALSE(users->UserExists(QStringLiteral("nobody")));

    users->AddUser(QStringLiteral("jane"), QStringLiteral("pw1"), QVariant(), QStringLiteral("Jane"),
                   QStringLiteral("Q"), QStringLiteral("Doe"));
    EXPECT_TRUE(users->UserExists(QStringLiteral("Jane")));
    // The name was given as "jane" and comes back in capitals, while the personal names keep their
    // case. Lookups accept either spelling.
    EXPECT_EQ(users->GetUser(QStringLiteral("jane")), (TDBUserInfo{QStringLiteral("JANE"), QStringLiteral("Jane"),
                                                                   QStringLiteral("Q"), QStringLiteral("Doe")}));
    // The argument order differs from AddUser: the variant comes last here but third there.
    users->ModifyUser(QStringLiteral("JANE"), QStringLiteral("Janet"), QString(), QStringLiteral("Roe"), QVariant());
    EXPECT_EQ(users->GetUser(QStringLiteral("jane")).FirstName, QStringLiteral("Janet"));
    EXPECT_EQ(users->GetUser(QStringLiteral("jane")).LastName, QStringLiteral("Roe"));
    users->ChangeUserPassword(QStringLiteral("jane"), QStringLiteral("pw2"));

    // Quotes in names and passwords stay data.
    const QString odd = QStringLiteral("o\"brien'; DROP USER JANE; --");
    users->AddUser(odd, QStringLiteral("p'w\""), QVariant(), QString(), QString(), QString());
    EXPECT_TRUE(users->UserExists(odd));
    // The odd name contains a DROP USER JANE statement; that jane still exists shows it was not
    // run.
    EXPECT_TRUE(users->UserExists(QStringLiteral("jane")));
    users->DeleteUser(odd);
    EXPECT_FALSE(users->UserExists(odd));

    // The password of the user the database is connected as.
    users->AddUser(QStringLiteral("SYSDBA"), QStringLiteral("first"), QVariant(), QString(), QString(), QString());
    users->ChangeUserPassword(QStringLiteral("sysdba"), QStringLiteral("second"));
    // Changing the password of the connected user also updates the one kept in the database
    // object. The name was given in small letters, so the comparison with the connected user
    // ignores case.
    EXPECT_EQ(conn.Database()->Password, QStringLiteral("second"));
    const TDBUserInfoDynArray all = users->GetUsers();
    EXPECT_TRUE(HasUser(all, QStringLiteral("JANE")));
    EXPECT_TRUE(HasUser(all, QStringLiteral("SYSDBA")));

    // Two kinds of refusal: a duplicate name is reported as a Firebird error, an empty password as
    // an argument error.
    EXPECT_THROW(
        users->AddUser(QStringLiteral("jane"), QStringLiteral("again"), QVariant(), QString(), QString(), QString()),
        EFirebirdError);
    EXPECT_THROW(users->AddUser(QStringLiteral("nopw"), QString(), QVariant(), QString(), QString(), QString()),
                 EArgumentException);
    EXPECT_THROW(users->DeleteUser(QStringLiteral("nobody")), EFirebirdError);
    users->DeleteUser(QStringLiteral("jane"));
    EXPECT_FALSE(users->UserExists(QStringLiteral("jane")));

    // Connected users, without the engine's own attachments.
    TqvFIBConnection other(true);
    // JANE was deleted above, but this attachment by path still takes the name without a password,
    // so the list has a second user to show.
    other.Open(path, QStringLiteral("JANE"), QString(), false);
    QStringList connected = users->GetConnectedUserNames();
    // Sorted so that the comparison does not depend on the order in which the names are answered.
    connected.sort();
    EXPECT_EQ(connected, QStringList({"JANE", "SYSDBA"}));

    // A request that cannot be made raises instead of answering "no such user".
    const QString id = Column(conn, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).value(0);
    other.Close();
    TqvFIBConnection admin(true);
    admin.Open(path, QString(), QString(), false);
    // Deleting a row of MON$ATTACHMENTS makes Firebird end that attachment. It is done from a
    // second connection, so the manager finds its own broken at its next request. SYSDBA does
    // exist, so an answer of "no" would be wrong.
    admin.ExecuteNonQueryInTrans(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ") + id);
    EXPECT_THROW(users->UserExists(QStringLiteral("SYSDBA")), EFirebirdError);
    admin.Close();
    conn.Close();
}

// A plain class instead of the TEST macro, which would register the test in every run of the
// program.
class TPrivateRootTest : public ::testing::Test {
public:
    void TestBody() override { AddChangeListAndRemoveUsers(); }
};

// The initialiser runs before main, and so before RUN_ALL_TESTS, after which no test may be
// registered. The value itself is not read. The suite name has to match the filter the parent
// passes to the child.
[[maybe_unused]] const bool PrivateRootTestRegistered = [] {
    if (!qEnvironmentVariableIsSet(PrivateRootVariable))
        return false;
    ::testing::RegisterTest("FirebirdUserManagerInPrivateRoot", "AddChangeListAndRemoveUsers", nullptr, nullptr,
                            __FILE__, __LINE__, []() -> ::testing::Test* { return new TPrivateRootTest; });
    return true;
}();

} // namespace

TEST(CloudServer, UserNamesCarryTheAccountAsPrefix)
{
    EXPECT_EQ(TqvCloudServer::GetShortAccountID(QStringLiteral("7F3A-B21C")), QStringLiteral("7F3A"));
    // Only the form with a single dash is shortened; an ID with two dashes stays whole.
    EXPECT_EQ(TqvCloudServer::GetShortAccountID(QStringLiteral("A-B-C")), QStringLiteral("A-B-C"));
    EXPECT_EQ(TqvCloudServer::GetActualUserNamePrefix(QStringLiteral("ACME")), QStringLiteral("UACME_"));
    // The pieces are "U", the short account ID, an underscore and the name in capitals: 7F3A-B21C
    // and jane give U7F3A_JANE.
    EXPECT_EQ(TqvCloudServer::GetActualUserName(QStringLiteral("7F3A-B21C"), QStringLiteral("jane")),
              QStringLiteral("U7F3A_JANE"));
    EXPECT_EQ(TqvCloudServer::GetActualUserName(QStringLiteral("A-B-C"), QStringLiteral("x")),
              QStringLiteral("UA-B-C_X"));
    // An empty name stays empty and does not turn into a bare prefix.
    EXPECT_EQ(TqvCloudServer::GetActualUserName(QStringLiteral("7F3A-B21C"), QString()), QString());
    // Without an account the prefix is recognised by its form alone, so a name without one comes
    // back unchanged.
    EXPECT_EQ(TqvCloudServer::GetPureUserName(QString(), QStringLiteral("U7F3A_JANE")), QStringLiteral("JANE"));
    EXPECT_EQ(TqvCloudServer::GetPureUserName(QString(), QStringLiteral("PLAIN")), QStringLiteral("PLAIN"));
    EXPECT_EQ(TqvCloudServer::GetPureUserName(QStringLiteral("7F3A-B21C"), QStringLiteral("U7F3A_JANE")),
              QStringLiteral("JANE"));
    // The prefix is matched without regard to case, and the rest of the name keeps the case it
    // had.
    EXPECT_EQ(TqvCloudServer::GetPureUserName(QStringLiteral("7F3A-B21C"), QStringLiteral("u7f3a_jane")),
              QStringLiteral("jane"));
    EXPECT_EQ(TqvCloudServer::GetPureUserName(QStringLiteral("7F3A-B21C"), QStringLiteral("OTHER")),
              QStringLiteral("OTHER"));
}

TEST_F(FbConnectionTest, TheUserManagerFollowsTheMode)
{
    std::shared_ptr<IDBUserManager> local = FConn->UserManager();
    EXPECT_NE(dynamic_cast<TFirebirdUserManager*>(local.get()), nullptr);
    int made = 0;
    std::shared_ptr<IDBUserManager> cloud = std::make_shared<TCloudUsers>();
    // The creator checks what it is handed and counts its calls; the two requests below must lead
    // to one call, as the manager is kept.
    FConn->SetCloudFirebirdUserManagerCreator([&](TqvFIBDatabase* ADatabase, const QString& AAccount) {
        ++made;
        EXPECT_EQ(ADatabase, FConn->Database());
        EXPECT_EQ(AAccount, QStringLiteral("7F3A-B21C"));
        return cloud;
    });
    FConn->SetCloudAccountID(QStringLiteral("7F3A-B21C"));
    EXPECT_TRUE(FConn->CloudMode());
    EXPECT_EQ(FConn->UserManager(), cloud);
    EXPECT_EQ(FConn->UserManager(), cloud);
    EXPECT_EQ(made, 1);
    // Clearing the account ID leaves cloud mode, and the next request answers a local manager
    // again.
    FConn->SetCloudAccountID(QString());
    EXPECT_NE(dynamic_cast<TFirebirdUserManager*>(FConn->UserManager().get()), nullptr);
    // A manager handed out earlier outlives its connection without harm.
    FConn.reset();
    // The manager is still held here after its connection is gone; a request then raises and does
    // not reach for the destroyed database object.
    EXPECT_THROW(local->UserExists(QStringLiteral("SYSDBA")), EInvalidOperation);
}
