// Users of a data file on a real Firebird server that the test starts: the
// server accounts, the T_User rows and the SQL privileges kept in step, and
// logins of the users made.

#include "FirebirdTestServer.h"
#include "ServerOptionsScope.h"
#include "User.h"
#include "UserManager.h"
#include "XoDBFileSQLProvider.h"
#include "XoDBFileTestSupport.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvDBUserIntf.h"
#include "qvFIBConnection.h"
#include "qvTypes.h"

#include <memory>

namespace {

// The apostrophe delimits string literals in SQL, so the server start and the administrator logins
// run with a password that would end an unescaped literal early.
const QString AdminPassword = QStringLiteral("admin'pw");

// Two kinds of connection meet in these tests: DBFile() stays logged in as SYSDBA and manages the
// users, while LoginAs() opens separate sessions that show what a managed user can really do.
class UserManagerServerTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        FServer = std::make_unique<TFirebirdTestServer>(FDir.FilePath(QStringLiteral("fbserver")), AdminPassword);
        ASSERT_TRUE(FServer->Started()) << FServer->Error().toStdString();
        FPath = MakeFile(QStringLiteral("shared.cvqw"));
        // The scope takes the port of the running server, so it is made after the start, and it is
        // in place before ConnectToServer() and until TearDown().
        FServerOptions = std::make_unique<TServerOptionsScope>(FServer->Port());
        DBFile().ConnectToServer(FServer->Server(), FPath, QStringLiteral("SYSDBA"), AdminPassword, QString());
        ASSERT_TRUE(DBFile().Active());
    }
    void TearDown() override
    {
        // The runner is static and outlives a test. One test installs a lambda that refers to its
        // local variables, so the runner must be removed before another test adds users.
        TUserManager::SetPrivilegeScriptRunner(nullptr);
        // GoogleTest calls TearDown() even after a fatal failure in SetUp(), so the file is closed
        // only if there is one. For the same reason the members reset below may still be null,
        // which reset() accepts.
        if (TXoDBFileBase::Sole(false))
            DBFile().TempClose();
        FServerOptions.reset();
        // The server's directory lies under FDir, so the server goes before the base class cleans
        // up, and after the file that was connected to it has been closed.
        FServer.reset();
        TXoDBFileTest::TearDown();
    }

    // A connection of a user of the server to the shared file.
    std::unique_ptr<TqvFIBConnection> LoginAs(const QString& AUser, const QString& APassword)
    {
        // The database is named in Firebird's "server:path" form. A refused login leaves as the
        // exception of Open(), which the test of a wrong password relies on.
        auto conn = std::make_unique<TqvFIBConnection>(true);
        conn->Open(FServer->Server() + QLatin1Char(':') + FPath, AUser, APassword, false);
        return conn;
    }
    // Any Exception counts as "cannot", whether it comes from a missing privilege or from faulty
    // SQL. Pass only statements that are valid for a user with enough rights, or a false result
    // proves nothing.
    static bool CanRun(TqvConnectionBase& AConn, const QString& ASQL)
    {
        try {
            AConn.ExecuteNonQueryInTrans(ASQL);
            return true;
        } catch (const Exception&) {
            return false;
        }
    }
    // Answers about the server's accounts come from here, answers about the file's rows from
    // RowValue(). A user exists in both places, so the tests check both.
    IDBUserManager& ServerUsers() { return *DBFile().Conn()->UserManager(); }
    // The column name is pasted into the statement as it stands, so pass only literal column
    // names.
    QVariant RowValue(int32_t AKey, const QString& AColumn)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM T_User WHERE C_ID = %2").arg(AColumn).arg(AKey));
    }

    std::unique_ptr<TFirebirdTestServer> FServer;
    QString FPath;
    std::unique_ptr<TServerOptionsScope> FServerOptions;
};

} // namespace

TEST_F(UserManagerServerTest, AUserIsAddedLogsInWithTheirPrivilegesIsChangedAndDeleted)
{
    // The last two arguments are the active and the super flag, as the values read back through
    // GetUser() below show.
    const int32_t key =
        TUserManager::AddUser(QStringLiteral("JANE"), QStringLiteral("Jane Doe"), QStringLiteral("pw1"), true, false);
    EXPECT_NE(key, NullID);
    EXPECT_TRUE(ServerUsers().UserExists(QStringLiteral("JANE")));
    EXPECT_EQ(RowValue(key, QStringLiteral("C_Name")).toString(), QStringLiteral("JANE"));
    EXPECT_TRUE(RowValue(key, QStringLiteral("C_Password")).isNull()) << "no password copy in the file";
    const TXoUserInfo info = TUserManager::GetUser(key);
    EXPECT_EQ(info.Username, QStringLiteral("JANE"));
    EXPECT_EQ(info.FullName, QStringLiteral("Jane Doe"));
    EXPECT_TRUE(info.Active);
    EXPECT_FALSE(info.Super);
    EXPECT_FALSE(info.Connected);

    {
        // An ordinary user reads the users but changes none.
        std::unique_ptr<TqvFIBConnection> jane = LoginAs(QStringLiteral("JANE"), QStringLiteral("pw1"));
        EXPECT_TRUE(CanRun(*jane, QStringLiteral("SELECT COUNT(*) FROM T_User")));
        EXPECT_FALSE(CanRun(*jane, QStringLiteral("UPDATE T_User SET C_Level = 1")));
        // The same key gave false before the login, so the flag follows the live session and has
        // to be asked before Close().
        EXPECT_TRUE(TUserManager::GetUser(key).Connected);
        jane->Close();
    }
    // This refusal gives the successful logins their meaning: the server does check the password
    // that was set.
    EXPECT_THROW(LoginAs(QStringLiteral("JANE"), QStringLiteral("wrong")), Exception);

    // Made a super user with a new password.
    EXPECT_EQ(TUserManager::ModifyUser(QStringLiteral("JANE"), QStringLiteral("Jane Roe"), true, true), key);
    TUserManager::ChangeUserPassword(QStringLiteral("JANE"), QStringLiteral("pw2"), false);
    // Making JANE a super user also sets C_CanEditLabelType, which no argument of ModifyUser()
    // names.
    EXPECT_EQ(RowValue(key, QStringLiteral("C_Super")).toInt(), 1);
    EXPECT_EQ(RowValue(key, QStringLiteral("C_CanEditLabelType")).toInt(), 1);
    {
        std::unique_ptr<TqvFIBConnection> jane = LoginAs(QStringLiteral("JANE"), QStringLiteral("pw2"));
        // An ordinary JANE was refused an update of this column above, so its success shows that
        // the SQL privileges changed along with the row.
        EXPECT_TRUE(CanRun(*jane, QStringLiteral("UPDATE T_User SET C_Level = 1 WHERE C_ID = 0")));
        jane->Close();
    }

    // Deleted: the row goes, the account stays without privileges on this file.
    TUserManager::DeleteUser(key);
    EXPECT_FALSE(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_User WHERE C_ID = %1").arg(key)).toInt() > 0);
    EXPECT_TRUE(ServerUsers().UserExists(QStringLiteral("JANE")));
    // Firebird accounts belong to the server, not to one database, so the login still works after
    // the delete. What must be gone is the access to this file, down to reading T_User.
    std::unique_ptr<TqvFIBConnection> jane = LoginAs(QStringLiteral("JANE"), QStringLiteral("pw2"));
    EXPECT_FALSE(CanRun(*jane, QStringLiteral("SELECT COUNT(*) FROM T_User")));
    jane->Close();
}

TEST_F(UserManagerServerTest, NamesWithAQuoteOrASpaceStayOneIdentifier)
{
    // Both names work only as quoted identifiers, and a double quote inside one has to be doubled:
    // O"BRIEN is written "O""BRIEN". The login and the SELECT show that account and privileges
    // were given to the very same name.
    for (const QString& name : {QStringLiteral("MARY ANN"), QStringLiteral("O\"BRIEN")}) {
        const int32_t key = TUserManager::AddUser(name, QString(), QStringLiteral("pw"), true, false);
        std::unique_ptr<TqvFIBConnection> user = LoginAs(name, QStringLiteral("pw"));
        EXPECT_TRUE(CanRun(*user, QStringLiteral("SELECT COUNT(*) FROM T_User"))) << name.toStdString();
        user->Close();
        EXPECT_EQ(RowValue(key, QStringLiteral("C_Name")).toString(), name);
    }
}

TEST_F(UserManagerServerTest, AFailedPrivilegeScriptLeavesNoHalfMadeAccount)
{
    // The runner throws in place of running the privilege script, so AddUser() has to undo its
    // work and pass the exception on. Account and row are checked separately because they are
    // stored separately.
    TUserManager::SetPrivilegeScriptRunner(
        [](TqvConnectionBase&, const QString&) { throw EqvDBException(QStringLiteral("injected privilege failure")); });
    EXPECT_THROW(TUserManager::AddUser(QStringLiteral("BOB"), QString(), QStringLiteral("pw"), true, false),
                 EqvDBException);
    EXPECT_FALSE(ServerUsers().UserExists(QStringLiteral("BOB")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_User WHERE C_Name = 'BOB'")).toInt(), 0);

    // Refreshing goes on past a failing user and names the failures.
    TUserManager::SetPrivilegeScriptRunner(nullptr);
    // The failing runner had to be removed first, or these two calls would throw as BOB's did.
    TUserManager::AddUser(QStringLiteral("CAROL"), QString(), QStringLiteral("pw"), true, false);
    TUserManager::AddUser(QStringLiteral("DAN"), QString(), QStringLiteral("pw"), true, false);
    QStringList run;
    // CAROL's script is recognised by her quoted name and fails; other scripts are recorded and
    // really run. Split at the double quotes, section 1 is the first quoted name: a script with TO
    // "DAN" gives DAN.
    TUserManager::SetPrivilegeScriptRunner([&](TqvConnectionBase& AConn, const QString& AScript) {
        if (AScript.contains(QLatin1String("\"CAROL\"")))
            throw EqvDBException(QStringLiteral("injected"));
        run << AScript.section(QLatin1Char('"'), 1, 1);
        AConn.ExecuteMultiQuery(AScript);
    });
    try {
        // The refresh still ends with an exception after working through the users, so returning
        // normally is the failure here. Its message must name CAROL, whose script threw, and not
        // DAN.
        TUserManager::RefreshPrivilegesForAllUsers(DBFile().Conn());
        ADD_FAILURE() << "a failed user was not reported";
    } catch (const EqvDBException& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("CAROL"))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QLatin1String("DAN")));
    }
    EXPECT_TRUE(run.contains(QStringLiteral("DAN")));
}

TEST_F(UserManagerServerTest, ANewAccountNeedsAPasswordAndTheAdministratorsPasswordIsKept)
{
    try {
        TUserManager::AddUser(QStringLiteral("NOPW"), QString(), QString(), true, false);
        ADD_FAILURE() << "an account without a password was made";
    } catch (const EqvDBException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("User 'NOPW' cannot be created."));
    }
    EXPECT_FALSE(ServerUsers().UserExists(QStringLiteral("NOPW")));

    // The new password has to arrive in two places: in the program's options, and on the server,
    // which the login below proves.
    TUserManager::ChangeUserPassword(QStringLiteral("SYSDBA"), QStringLiteral("admin2"), true);
    EXPECT_EQ(TCSOptions::Sole()->SYSDBAPassword(), QStringLiteral("admin2"));
    std::unique_ptr<TqvFIBConnection> admin = LoginAs(QStringLiteral("SYSDBA"), QStringLiteral("admin2"));
    admin->Close();
}
