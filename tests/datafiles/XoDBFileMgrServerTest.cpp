// The file manager with a data file on a real Firebird server that the test
// starts: the connect loop (a wrong file password, a refused login), the
// hand-over of the open local file to the local server, and the backup of a
// file that stays open on the server.

#include "FirebirdTestServer.h"
#include "XoDBFileMgr.h"
#include "XoDBFileMgrFakes.h"
#include "XoDBFileTestSupport.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvDBUtils.h"
#include "qvFIBConnection.h"

#include <QFileInfo>

#include <memory>

namespace {

const QString AdminPassword = QStringLiteral("admin'pw");
const QString FilePassword = QStringLiteral("filepw");

class XoDBFileMgrServerTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        FServer = std::make_unique<TFirebirdTestServer>(FDir.FilePath(QStringLiteral("fbserver")), AdminPassword);
        ASSERT_TRUE(FServer->Started()) << FServer->Error().toStdString();
        FOldPort = TCSOptions::Sole()->DBPort();
        TCSOptions::Sole()->SetDBPort(FServer->Port());
        FPath = MakeFile(QStringLiteral("shared.cvqw"), FilePassword);
        FFakes = std::make_unique<TDBFileMgrFakes>();
        FMgr = std::make_unique<TXoDBFileMgr>(&FClient);
        FFakes->Dialogs->OnLoginServer = [this](const QString&, const QString&, const QString&, const QString&,
                                                const QString&, QString& AFilePassword) {
            if (FFilePasswords.isEmpty())
                return false;
            AFilePassword = FFilePasswords.takeFirst();
            return true;
        };
    }
    void TearDown() override
    {
        FMgr.reset();
        FFakes.reset();
        if (TXoDBFileBase::Sole(false))
            DBFile().TempClose();
        TCSOptions::Sole()->SetDBPort(FOldPort);
        FServer.reset();
        TXoDBFileTest::TearDown();
    }

    // Rows of the file's T_Rows read through a plain embedded connection.
    static int RowsIn(const QString& APath)
    {
        TqvFIBConnection conn;
        conn.Open(APath, QString(), QString(), true);
        IDataSetSourcePtr rows =
            conn.ExecuteQuery(QStringLiteral("SELECT COUNT(*) FROM T_Rows"), TqvDataSetType::dstReader);
        rows->First();
        const int count = rows->Fields()[0]->Value().toInt();
        rows.reset();
        conn.Close();
        return count;
    }

    TFakeDBFileMgrClient FClient;
    std::unique_ptr<TFirebirdTestServer> FServer;
    std::unique_ptr<TDBFileMgrFakes> FFakes;
    std::unique_ptr<TXoDBFileMgr> FMgr;
    QString FPath;
    QStringList FFilePasswords;
    int32_t FOldPort = 0;
};

TEST_F(XoDBFileMgrServerTest, AWrongFilePasswordIsAskedAgainAndARefusedLoginAsksForTheConnection)
{
    FFilePasswords = {QStringLiteral("wrong"), FilePassword};
    ASSERT_TRUE(FMgr->ConnectToServer(FServer->Server(), FPath, QStringLiteral("SYSDBA"), AdminPassword));
    EXPECT_EQ(FFakes->Dialogs->Log, QStringList({"LoginServer", "LoginServer"}));
    EXPECT_TRUE(DBFile().Active());
    EXPECT_TRUE(DBFile().ConnectedToLocalServer());
    EXPECT_EQ(FClient.Recent.Items(), QStringList({TDBUtils::GenerateDataSource(DBFile().Server(), FPath)}));
    EXPECT_FALSE(FMgr->ConnectToServer(DBFile().Server(), FPath, QStringLiteral("sysdba"), AdminPassword))
        << "open already with that user";

    DBFile().TempClose();
    FFakes->Dialogs->Log.clear();
    EXPECT_FALSE(FMgr->ConnectToServer(FServer->Server(), FPath, QStringLiteral("SYSDBA"), QStringLiteral("bad")));
    EXPECT_EQ(FFakes->Dialogs->Log, QStringList({"Info", "ConnectToServer"}));
    EXPECT_FALSE(DBFile().Active());
}

TEST_F(XoDBFileMgrServerTest, TheOpenLocalFileIsHandedToTheLocalServer)
{
    const QString path = MakeFile(QStringLiteral("local.cvqw"));
    ASSERT_TRUE(FMgr->Open(path));
    ASSERT_FALSE(DBFile().NetworkMode());
    FClient.Log.clear();

    // No login is remembered for the server: the connect dialog asks for it once.
    TXoDBFileServices::SetRememberedPasswords(nullptr);
    int asked = 0;
    FFakes->Dialogs->OnConnectToServer = [&](QString&, QString&, QString& AUsername, QString& AUserPassword) {
        AUsername = QStringLiteral("SYSDBA");
        AUserPassword = AdminPassword;
        return ++asked == 1;
    };
    ASSERT_TRUE(FMgr->Open(TDBUtils::GenerateDataSource(FServer->Server(), path)))
        << FFakes->Dialogs->Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(DBFile().NetworkMode());
    EXPECT_EQ(DBFile().FilePathName(), path);
    EXPECT_EQ(FClient.Log, QStringList({"CanClose", "BeforeClose", "CanClose", "AfterOpen"}));
}

TEST_F(XoDBFileMgrServerTest, AFileOpenOnTheLocalServerIsBackedUpWhileItStaysOpen)
{
    FFilePasswords = {FilePassword};
    ASSERT_TRUE(FMgr->ConnectToServer(FServer->Server(), FPath, QStringLiteral("SYSDBA"), AdminPassword));
    Exec({QStringLiteral("CREATE TABLE T_Rows (C_ID INTEGER)")});
    QStringList inserts;
    for (int i = 0; i < 10; ++i)
        inserts << QStringLiteral("INSERT INTO T_Rows VALUES (%1)").arg(i);
    Exec(inserts);
    FClient.Log.clear();

    const QString first = FilePath(QStringLiteral("first.cvqwbak"));
    const QString second = FilePath(QStringLiteral("second.cvqwbak"));
    ASSERT_TRUE(FMgr->Backup(QStringList{first, second}));
    EXPECT_TRUE(FClient.Log.isEmpty()) << "the file stays open";
    EXPECT_TRUE(DBFile().Active());
    // Changes go on after the backup lock was released.
    Exec({QStringLiteral("DELETE FROM T_Rows")});
    EXPECT_EQ(RowsIn(first), 10);
    EXPECT_EQ(RowsIn(second), 10);

    EXPECT_FALSE(FMgr->Backup(FilePath(QStringLiteral("no/such/folder/third.cvqwbak"))));
    EXPECT_TRUE(DBFile().Active());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Rows")).toInt(), 0);
}

} // namespace
