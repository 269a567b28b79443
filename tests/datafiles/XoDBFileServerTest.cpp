// Logging into a data file on a database server. The server is played by a
// connection that checks user names and passwords itself and then opens the
// file with the embedded engine under the user's name (which the engine
// trusts), so the users' rights on the file are the real ones.

#include "FbTestDb.h"
#include "XoDBFileSQLProvider.h"
#include "XoDBFileTestSupport.h"
#include "XoFirebirdDBFile.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvDBUtils.h"
#include "qvDBUserIntf.h"
#include "qvFIBConnection.h"

#include <QMap>

#include <thread>

namespace {

// What the played server knows and what it was asked.
struct TFakeServer {
    QMap<QString, QString> Passwords; // user name -> password
    QStringList ConnectedUsers;
    QStringList Opens; // data source|user|password|x (exclusive)
    QStringList PasswordChanges;
};

TFakeServer& Server()
{
    static TFakeServer server;
    return server;
}

class TFakeUserManager : public IDBUserManager {
public:
    void AddUser(const QString&, const QString&, const QVariant&, const QString&, const QString&,
                 const QString&) override
    {
    }
    void ModifyUser(const QString&, const QString&, const QString&, const QString&, const QVariant&) override {}
    void ChangeUserPassword(const QString& AUserName, const QString& APassword) override
    {
        Server().PasswordChanges << AUserName + QLatin1Char('|') + APassword;
        Server().Passwords[AUserName] = APassword;
    }
    void DeleteUser(const QString&) override {}
    TDBUserInfo GetUser(const QString&) override { return {}; }
    TDBUserInfoDynArray GetUsers() override { return {}; }
    bool UserExists(const QString& AUserName) override { return Server().Passwords.contains(AUserName); }
    QStringList GetConnectedUserNames() override { return Server().ConnectedUsers; }
};

class TFakeServerConnection : public TqvFIBConnection {
public:
    TFakeServerConnection() : TqvFIBConnection(true) {}
    void DoOpen(const QString& ADataSource, const QString& AUserName, const QString& APassword,
                bool AExclusive) override
    {
        Server().Opens << QStringLiteral("%1|%2|%3|%4")
                              .arg(ADataSource, AUserName, APassword, AExclusive ? QStringLiteral("x") : QString());
        QString server;
        QString file;
        TDBUtils::ExtractDataSource(ADataSource, server, file);
        if (!server.isEmpty() &&
            (!Server().Passwords.contains(AUserName) || Server().Passwords.value(AUserName) != APassword))
            throw EqvDBInvalidUserPassword(QStringLiteral("Your user name and password are not defined"));
        TqvFIBConnection::DoOpen(server.isEmpty() ? ADataSource : file, AUserName, QString(), AExclusive);
    }
    std::shared_ptr<IDBUserManager> UserManager() override { return std::make_shared<TFakeUserManager>(); }
};

class TServerTestDBFile : public TXo5FirebirdDBFile {
    XO_DBFILE_CLASS(TServerTestDBFile)
protected:
    std::unique_ptr<TqvConnectionBase> CreateConn() override
    {
        auto conn = std::make_unique<TFakeServerConnection>();
        conn->SetOnGetKeyFields(&TXoFirebirdDBFile::GetKeyFields);
        return conn;
    }
};

class XoDBFileServerTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        Server() = TFakeServer();
        Server().Passwords = {{QStringLiteral("SYSDBA"), QStringLiteral("serverpw")},
                              {QStringLiteral("ALICE"), QStringLiteral("alicepw")},
                              {QStringLiteral("DAVE"), QStringLiteral("davepw")}};
        // The shared file: the administrator, ALICE, and DAVE, who is inactive.
        FPath = MakeFile(QStringLiteral("Shared.cvqw"));
        DBFile().Open(FPath, QString());
        Exec({QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_Active, C_Super, C_ReadOnly, C_CanEditFolder, "
                             "C_CanEditLabelType, C_Rights, C_Level) VALUES (2, 'ALICE', 1, 0, 0, 1, 0, 0, 0)"),
              QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_Active, C_Super, C_ReadOnly, C_CanEditFolder, "
                             "C_CanEditLabelType, C_Rights, C_Level) VALUES (3, 'DAVE', 0, 0, 0, 1, 0, 0, 0)")});
        for (const char* user : {"ALICE", "DAVE", "NOBODY"})
            DBFile().Conn()->ExecuteMultiQuery(
                TXoDBFileSQLProvider::GetGrantPrivilegesToStandardUsersSQL(QString::fromLatin1(user)));
        DBFile().TempClose();
        TXoDBFileBase::RegisterSoleClass<TServerTestDBFile>();
        TCSOptions::Sole()->SetSYSDBAPassword(QStringLiteral("typed"));
        Server().Opens.clear();
    }

    void SetVersion(int AMinor, int ARevision)
    {
        TqvFIBConnection conn;
        conn.Open(FPath, QString(), QString(), true);
        conn.ExecuteNonQueryInTrans(
            QStringLiteral("UPDATE T_Common SET C_MinorVer = %1, C_RevisionVer = %2").arg(AMinor).arg(ARevision));
        conn.Close();
    }
    void SetMajor(int AMajor)
    {
        TqvFIBConnection conn;
        conn.Open(FPath, QString(), QString(), true);
        conn.ExecuteNonQueryInTrans(QStringLiteral("UPDATE T_Common SET C_MajorVer = %1").arg(AMajor));
        conn.Close();
    }
    void Login(const QString& AServer, const QString& AUser, const QString& APassword)
    {
        DBFile().ConnectToServer(AServer, FPath, AUser, APassword, QString());
    }
    bool FactoryPasswordWasSent() const
    {
        for (const QString& open : Server().Opens)
            if (open.split(QLatin1Char('|')).value(2) == TCSOptions::FactorySYSDBAPassword())
                return true;
        return false;
    }

    QString FPath;
};

} // namespace

TEST_F(XoDBFileServerTest, AUserLogsInAndWorkersWorkUnderTheSameAccount)
{
    Login(QStringLiteral("db.example.com"), QStringLiteral("alice"), QStringLiteral("alicepw"));
    EXPECT_EQ(Server().Opens,
              QStringList{QStringLiteral("db.example.com:") + FPath + QStringLiteral("|ALICE|alicepw|")});
    EXPECT_TRUE(DBFile().Active());
    EXPECT_TRUE(DBFile().NetworkMode());
    EXPECT_FALSE(DBFile().ConnectedToLocalServer());
    EXPECT_EQ(DBFile().Server(), QStringLiteral("db.example.com"));
    EXPECT_EQ(DBFile().UserID(), 2);
    EXPECT_EQ(DBFile().UserName(), QStringLiteral("ALICE"));
    EXPECT_EQ(DBFile().UserPassword(), QStringLiteral("alicepw"));
    ASSERT_NE(DBFile().LoginUserInfo(), nullptr);
    EXPECT_FALSE(DBFile().LoginUserInfo()->Super);
    EXPECT_EQ(FObserver.Events.last(), QStringLiteral("opened:") + FPath);

    // A worker thread connects as the same user, not as the administrator.
    QString workerOpen;
    int kinds = 0;
    std::thread worker([&] {
        TqvConnectionBase* conn = DBFile().Conn();
        workerOpen = Server().Opens.last();
        IDataSetSourcePtr rows =
            conn->ExecuteQuery(QStringLiteral("SELECT COUNT(*) FROM T_InfoType"), TqvDataSetType::dstReader);
        rows->First();
        kinds = rows->Fields()[0]->AsInteger();
        DBFile().CloseConn(conn);
    });
    worker.join();
    EXPECT_EQ(workerOpen, QStringLiteral("db.example.com:") + FPath + QStringLiteral("|ALICE|alicepw|"));
    EXPECT_EQ(kinds, 11);

    // A refused login leaves the open file open.
    EXPECT_THROW(Login(QStringLiteral("db.example.com"), QStringLiteral("alice"), QStringLiteral("wrong")),
                 EqvDBInvalidUserPassword);
    EXPECT_THROW(Login(QStringLiteral("db.example.com"), QStringLiteral("dave"), QStringLiteral("davepw")),
                 EqvDBInvalidUserPassword);
    // A server user with rights on the file but without a row in it.
    Server().Passwords[QStringLiteral("NOBODY")] = QStringLiteral("x");
    EXPECT_THROW(Login(QStringLiteral("db.example.com"), QStringLiteral("nobody"), QStringLiteral("x")),
                 EqvDBInvalidUserPassword);
    EXPECT_TRUE(DBFile().Active());
    EXPECT_EQ(DBFile().UserName(), QStringLiteral("ALICE"));
    EXPECT_TRUE(FPrompts->AdminQuestions.isEmpty());

    // A server file is neither encrypted nor backed up by the client.
    DBFile().Close({}, true, false);
    EXPECT_EQ(StoredFileKind(FPath), QStringLiteral("firebird"));
    EXPECT_TRUE(FBackup->Files.isEmpty());
    EXPECT_EQ(DBFile().UserID(), 1);
    EXPECT_TRUE(DBFile().Server().isEmpty());
}

TEST_F(XoDBFileServerTest, TheLocalServerNeverGetsTheBuiltInAdministratorPassword)
{
    // The user cancels the question: the server's refusal stands.
    EXPECT_THROW(Login(QStringLiteral("localhost"), QStringLiteral("sysdba"), QStringLiteral("typed")),
                 EqvDBInvalidUserPassword);
    EXPECT_FALSE(DBFile().Active());
    EXPECT_EQ(FPrompts->AdminQuestions, QStringList{QStringLiteral("localhost|stored")});
    FPrompts->AdminQuestions.clear();
    // Nobody to ask: the same.
    TXoDBFileServices::SetPrompts(nullptr);
    EXPECT_THROW(Login(QStringLiteral("localhost"), QStringLiteral("sysdba"), QStringLiteral("typed")),
                 EqvDBInvalidUserPassword);
    TXoDBFileServices::SetPrompts(FPrompts);

    // The user gives the server's password; the typed one is not the stored one.
    FPrompts->GiveAdminLogin = true;
    FPrompts->AdminLogin = {QStringLiteral("serverpw"), true};
    Login(QStringLiteral("localhost"), QStringLiteral("sysdba"), QStringLiteral("other"));
    EXPECT_EQ(FPrompts->AdminQuestions, QStringList{QStringLiteral("localhost")});
    EXPECT_TRUE(Server().PasswordChanges.isEmpty());
    EXPECT_EQ(DBFile().UserPassword(), QStringLiteral("serverpw"));
    EXPECT_TRUE(DBFile().ConnectedToLocalServer());
    DBFile().TempClose();

    // The typed password is the one stored in the maker-wide options and the
    // user agrees: the server takes it.
    FPrompts->AdminQuestions.clear();
    Login(QStringLiteral("localhost"), QStringLiteral("sysdba"), QStringLiteral("typed"));
    EXPECT_EQ(FPrompts->AdminQuestions, QStringList{QStringLiteral("localhost|stored")});
    EXPECT_EQ(Server().PasswordChanges, QStringList{QStringLiteral("SYSDBA|typed")});
    EXPECT_EQ(DBFile().UserPassword(), QStringLiteral("typed"));
    EXPECT_EQ(Server().Opens.last(), QStringLiteral("localhost:") + FPath + QStringLiteral("|SYSDBA|typed|"));
    DBFile().TempClose();
    // Now the typed password opens at once.
    FPrompts->AdminQuestions.clear();
    Login(QStringLiteral("localhost"), QStringLiteral("sysdba"), QStringLiteral("typed"));
    EXPECT_TRUE(FPrompts->AdminQuestions.isEmpty());
    DBFile().TempClose();

    // Nobody but the administrator is helped on.
    EXPECT_THROW(Login(QStringLiteral("localhost"), QStringLiteral("alice"), QStringLiteral("wrong")),
                 EqvDBInvalidUserPassword);
    EXPECT_TRUE(FPrompts->AdminQuestions.isEmpty());
    EXPECT_FALSE(FactoryPasswordWasSent());
}

TEST_F(XoDBFileServerTest, OnlyTheAdministratorAloneUpgradesAFileOnTheServer)
{
    auto upgrades = std::make_shared<int>(0);
    TXo5FirebirdDBFile::SetMinorUpgradeProc(
        [upgrades](TqvConnectionBase*, int32_t, int32_t, int32_t, const QString&) { ++*upgrades; });
    SetVersion(2, 9);
    try {
        Login(QStringLiteral("db.example.com"), QStringLiteral("alice"), QStringLiteral("alicepw"));
        FAIL() << "an ordinary user upgraded the file";
    } catch (const EXoDBFileCannotUpgrade& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Only the administrator can upgrade the file format in server computer."));
    }
    Server().ConnectedUsers = {QStringLiteral("SYSDBA"), QStringLiteral("ALICE")};
    try {
        Login(QStringLiteral("db.example.com"), QStringLiteral("sysdba"), QStringLiteral("serverpw"));
        FAIL() << "the file was upgraded while another user was connected";
    } catch (const EXoDBFileCannotUpgrade& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Shared.cvqw")));
    }
    EXPECT_EQ(*upgrades, 0);
    Server().ConnectedUsers = {QStringLiteral("SYSDBA")};
    Login(QStringLiteral("db.example.com"), QStringLiteral("sysdba"), QStringLiteral("serverpw"));
    EXPECT_EQ(*upgrades, 1);
    DBFile().TempClose();

    // An older format: the administrator alone on this computer upgrades it
    // through the upgrade driver; elsewhere nobody can.
    SetMajor(4);
    EXPECT_THROW(Login(QStringLiteral("localhost"), QStringLiteral("sysdba"), QStringLiteral("serverpw")),
                 EXoDBFileNeedUpgrade);
    EXPECT_THROW(Login(QStringLiteral("db.example.com"), QStringLiteral("sysdba"), QStringLiteral("serverpw")),
                 EXoDBFileCannotUpgrade);
    Server().Passwords[QStringLiteral("ALICE")] = QStringLiteral("alicepw");
    EXPECT_THROW(Login(QStringLiteral("localhost"), QStringLiteral("alice"), QStringLiteral("alicepw")),
                 EXoDBFileCannotUpgrade);
    TXo5FirebirdDBFile::SetMinorUpgradeProc(nullptr);
}
