// The file manager with a data file on a real Firebird server that the test
// starts: the connect loop (a wrong file password, a refused login), the
// hand-over of the open local file to the local server, the backup of a file
// that stays open on the server, backup, restore and compaction never
// replacing a file while the server holds it (the open one or another), and
// an encrypted backup opened before the file on the server is replaced.

#include "FirebirdTestServer.h"
#include "Format.h"
#include "ServerOptionsScope.h"
#include "UserManager.h"
#include "Xo3FirebirdDBFileUpgrader.h"
#include "XoDBFileEncryption.h"
#include "XoDBFileMgr.h"
#include "XoDBFileMgrFakes.h"
#include "XoDBFileReplacement.h"
#include "XoDBFileTestSupport.h"
#include "XoFirebirdDBFile.h"
#include "XoMultiLang.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvDBUtils.h"
#include "qvErrorReport.h"
#include "qvFIBConnection.h"
#include "qvFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <utility>

#include <pthread.h>

#include <sys/stat.h>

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
        FServerOptions = std::make_unique<TServerOptionsScope>(FServer->Port());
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
        FServerOptions.reset();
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

    // The file's identity on the disk: a file renamed over it is another one.
    static ino_t Inode(const QString& APath)
    {
        struct stat st = {};
        return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? st.st_ino : 0;
    }
    // Connects the manager to the shared file on the server with a table of ARows rows.
    void ConnectWithRows(int ARows)
    {
        FFilePasswords = {FilePassword};
        ASSERT_TRUE(FMgr->ConnectToServer(FServer->Server(), FPath, QStringLiteral("SYSDBA"), AdminPassword));
        Exec({QStringLiteral("CREATE TABLE T_Rows (C_ID INTEGER)")});
        QStringList inserts;
        for (int i = 0; i < ARows; ++i)
            inserts << QStringLiteral("INSERT INTO T_Rows VALUES (%1)").arg(i);
        if (!inserts.isEmpty())
            Exec(inserts);
        FClient.Log.clear();
    }
    int Rows() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Rows")).toInt(); }
    // The engine's backup state of the file as a new connection sees it (a
    // connection's own view of the monitoring tables is that of its transaction).
    int BackupState()
    {
        std::unique_ptr<TqvFIBConnection> other = OtherUser();
        IDataSetSourcePtr state =
            other->ExecuteQuery(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE"), TqvDataSetType::dstReader);
        state->First();
        return state->Fields()[0]->Value().toInt();
    }
    // Another user's connection to the shared file through the server.
    std::unique_ptr<TqvFIBConnection> OtherUser()
    {
        auto conn = std::make_unique<TqvFIBConnection>();
        conn->Open(TDBUtils::GenerateDataSource(FServer->Server(), FPath), QStringLiteral("SYSDBA"), AdminPassword,
                   false);
        return conn;
    }
    bool IsOpen(const QString& APath)
    {
        return DBFile().Active() && !DBFile().NetworkMode() && DBFile().FilePathName() == APath;
    }
    bool OnServer()
    {
        return DBFile().Active() && DBFile().ConnectedToLocalServer() && DBFile().FilePathName() == FPath;
    }

    TFakeDBFileMgrClient FClient;
    std::unique_ptr<TFirebirdTestServer> FServer;
    std::unique_ptr<TDBFileMgrFakes> FFakes;
    std::unique_ptr<TXoDBFileMgr> FMgr;
    QString FPath;
    QStringList FFilePasswords;
    std::unique_ptr<TServerOptionsScope> FServerOptions;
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

// While the engine holds its backup lock, what the backup writes is its
// owner's alone (the engine's change file, the copy under its temporary
// name), and each copy is unlocked before it takes its name: a program
// killed at the rename leaves a backup that opens.
TEST_F(XoDBFileMgrServerTest, ABackupOfTheFileOnTheServerWritesNothingOthersReadAndNoCopyTakesItsNameLocked)
{
    ConnectWithRows(4);
    const QString target = FilePath(QStringLiteral("locked.cvqwbak"));
    struct TSeen {
        QString From;
        mode_t CopyMode = 0;
        mode_t ChangeFileMode = 0;
        bool ChangeFile = false;
        uint16_t Flags = 0xFFFF;
    } seen;
    auto modeOf = [](const QString& APath) {
        struct stat st = {};
        return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? mode_t(st.st_mode & 0777) : mode_t(0);
    };
    TFileUtils::TFileSystemCalls calls;
    calls.Rename = [&](const char* AOld, const char* ANew) {
        if (QFile::decodeName(ANew) == target) {
            seen.From = QFile::decodeName(AOld);
            seen.CopyMode = modeOf(seen.From);
            seen.ChangeFile = QFileInfo::exists(FPath + QStringLiteral(".delta"));
            seen.ChangeFileMode = modeOf(FPath + QStringLiteral(".delta"));
            QFile copy(seen.From);
            if (copy.open(QIODevice::ReadOnly) && copy.seek(42))
                copy.read(reinterpret_cast<char*>(&seen.Flags), 2);
        }
        return ::rename(AOld, ANew);
    };
    const TFileUtils::TFileSystemCalls previous = TFileUtils::SetFileSystemCalls(calls);
    const bool backedUp = FMgr->Backup(target);
    TFileUtils::SetFileSystemCalls(previous);
    ASSERT_TRUE(backedUp);

    EXPECT_EQ(QFileInfo(seen.From).absolutePath(), QFileInfo(target).absolutePath()) << "beside the backup";
    EXPECT_EQ(seen.CopyMode, mode_t(0600));
    EXPECT_TRUE(seen.ChangeFile) << "the engine's lock was on";
    EXPECT_EQ(seen.ChangeFileMode, mode_t(0600));
    EXPECT_EQ(seen.Flags & 0x0C00, 0) << "the copy is unlocked before it takes its name";
    // The backup at its name keeps the mode of the file it copies; the lock
    // and its change file are gone.
    EXPECT_EQ(modeOf(target), modeOf(FPath) | S_IWUSR);
    EXPECT_FALSE(QFileInfo::exists(FPath + QStringLiteral(".delta")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")).toInt(), 0);
    EXPECT_EQ(RowsIn(target), 4);
    EXPECT_EQ(QDir(FDir.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"fbserver"}))
        << "no work folder stays";
}

// A backup lock on the file that nothing shows a program of ours left (no
// work folder beside the file, work that is alive, a dead work folder of
// other work) is someone else's: connecting to the file leaves it on.
TEST_F(XoDBFileMgrServerTest, ConnectingLeavesTheBackupLockOfOthersOn)
{
    const QString folder = FPath + QStringLiteral("[1].fbktmp");
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TXoDBFileWorkFolder>()> Beside;
        bool FolderStays;
    };
    const TCase cases[] = {
        {"no work folder", [] { return std::unique_ptr<TXoDBFileWorkFolder>(); }, false},
        {"live work", [this] { return std::make_unique<TXoDBFileWorkFolder>(FPath); }, true},
        {"other work that died",
         [&] {
             QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
             QFile lock(folder + QLatin1Char('/') + QLatin1String(TXoDBFileWorkFolder::LockFileName()));
             EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
             return std::unique_ptr<TXoDBFileWorkFolder>();
         },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            std::unique_ptr<TqvFIBConnection> other = OtherUser();
            TqvTransactionScope trans(*other);
            other->ExecuteNonQuery(QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
            trans.Commit();
        }
        std::unique_ptr<TXoDBFileWorkFolder> beside = c.Beside();
        FFilePasswords = {FilePassword};
        ASSERT_TRUE(FMgr->ConnectToServer(FServer->Server(), FPath, QStringLiteral("SYSDBA"), AdminPassword));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")).toInt(), 1);
        EXPECT_TRUE(QFileInfo::exists(FPath + QStringLiteral(".delta")));
        EXPECT_EQ(QDir(FDir.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), c.FolderStays ? 2 : 1);
        Exec({QStringLiteral("ALTER DATABASE END BACKUP")});
        DBFile().TempClose();
        beside.reset();
        EXPECT_FALSE(QFileInfo::exists(FPath + QStringLiteral(".delta")));
    }
}

// A backup whose end of the engine's lock fails (here another program ended
// it first) leaves its marked work folder beside the file, dead: a lock that
// stays on the file is then known to be this program's, and the next
// connection to the file ends it and sweeps the folder.
TEST_F(XoDBFileMgrServerTest, ABackupThatCannotEndItsLockLeavesItToTheNextConnection)
{
    ConnectWithRows(3);
    TXoDBFileMgr::SetCopyFileFunc([this](const QString& ASource, const QString& ADest, QString& AError) {
        if (!TXoDBFileMgr::CopyFileSafely(ASource, ADest, AError))
            return false;
        std::unique_ptr<TqvFIBConnection> other = OtherUser();
        TqvTransactionScope trans(*other);
        other->ExecuteNonQuery(QStringLiteral("ALTER DATABASE END BACKUP"));
        trans.Commit();
        return true;
    });
    const bool backedUp = FMgr->Backup(FilePath(QStringLiteral("ended.cvqwbak")));
    TXoDBFileMgr::SetCopyFileFunc({});
    EXPECT_FALSE(backedUp);
    // The lock that stayed.
    Exec({QStringLiteral("ALTER DATABASE BEGIN BACKUP")});
    DBFile().TempClose();

    FFilePasswords = {FilePassword};
    ASSERT_TRUE(FMgr->ConnectToServer(FServer->Server(), FPath, QStringLiteral("SYSDBA"), AdminPassword));
    EXPECT_EQ(BackupState(), 0);
    EXPECT_FALSE(QFileInfo::exists(FPath + QStringLiteral(".delta")));
    EXPECT_EQ(QDir(FDir.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"fbserver"}))
        << "the work folder went";
}

// A connection that finds the lock of a backup that died ends it only while
// nothing else took the lock since: another program that ended that lock and
// began a backup of its own while this one connected keeps its lock.
TEST_F(XoDBFileMgrServerTest, ConnectingLeavesTheLockOfABackupBegunWhileItConnected)
{
    auto backupLock = [this](const char* AStatement) {
        std::unique_ptr<TqvFIBConnection> other = OtherUser();
        TqvTransactionScope trans(*other);
        other->ExecuteNonQuery(QLatin1String(AStatement));
        trans.Commit();
    };
    // A program died during its backup: its lock is on, its work folder dead.
    backupLock("ALTER DATABASE BEGIN BACKUP");
    const QString dead = FPath + QStringLiteral("[1].fbktmp");
    ASSERT_TRUE(QDir().mkdir(dead, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    for (const char* name : {"work.lock", "backup-lock"}) {
        QFile file(dead + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Another program connected at the same time: it ended that lock, swept
    // the dead folder and began a backup of its own.
    std::unique_ptr<TXoDBFileWorkFolder> live;
    bool otherBegan = false;
    FClient.OnAfterOpen = [&] {
        if (std::exchange(otherBegan, true))
            return;
        backupLock("ALTER DATABASE END BACKUP");
        QDir(dead).removeRecursively();
        live = std::make_unique<TXoDBFileWorkFolder>(FPath);
        QFile mark(live->FilePath(QStringLiteral("backup-lock")));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        backupLock("ALTER DATABASE BEGIN BACKUP");
    };
    FFilePasswords = {FilePassword};
    ASSERT_TRUE(FMgr->ConnectToServer(FServer->Server(), FPath, QStringLiteral("SYSDBA"), AdminPassword));
    EXPECT_TRUE(otherBegan);
    EXPECT_EQ(BackupState(), 1) << "the other program's lock stays";
    if (BackupState() != 0)
        backupLock("ALTER DATABASE END BACKUP");
    live.reset();
}

// A connection that cannot end the lock of a backup that died keeps the mark
// of it beside the file, so that a connection that can ends it later: an
// ordinary user's (the engine lets only the server's administrator end the
// lock), whose file opens as usual and who is told nothing, and the
// administrator's while other work lives beside the file (the dead backup is
// then not known to be the only one). The administrator's next connection
// ends the lock and the mark goes.
TEST_F(XoDBFileMgrServerTest, AConnectionThatCannotEndADeadBackupsLockKeepsItsMark)
{
    FFilePasswords = {FilePassword};
    ASSERT_TRUE(FMgr->ConnectToServer(FServer->Server(), FPath, QStringLiteral("SYSDBA"), AdminPassword));
    TUserManager::AddUser(QStringLiteral("ALICE"), QString(), QStringLiteral("alice-pw"), true, false);
    DBFile().TempClose();
    auto backupLock = [this](const char* AStatement) {
        std::unique_ptr<TqvFIBConnection> other = OtherUser();
        TqvTransactionScope trans(*other);
        other->ExecuteNonQuery(QLatin1String(AStatement));
        trans.Commit();
    };
    const QString dead = FPath + QStringLiteral("[1].fbktmp");
    QStringList reported;
    const struct {
        const char* Name;
        QString User;
        QString Password;
        bool OtherWork;
    } cases[] = {
        {"an ordinary user", QStringLiteral("ALICE"), QStringLiteral("alice-pw"), false},
        {"the administrator while other work lives", QStringLiteral("SYSDBA"), AdminPassword, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A program died during its backup: its lock is on, its work folder dead.
        backupLock("ALTER DATABASE BEGIN BACKUP");
        ASSERT_TRUE(QDir().mkdir(dead, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        for (const char* name : {"work.lock", "backup-lock"}) {
            QFile file(dead + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        std::unique_ptr<TXoDBFileWorkFolder> live;
        if (c.OtherWork)
            live = std::make_unique<TXoDBFileWorkFolder>(FPath);

        FFilePasswords = {FilePassword};
        FFakes->Dialogs->Messages.clear();
        reported.clear();
        const THandledErrorShower shower = SetHandledErrorShower(
            [&reported](const QString& AWhere, const QString& AMessage) { reported << AWhere + ": " + AMessage; });
        const bool connected = FMgr->ConnectToServer(FServer->Server(), FPath, c.User, c.Password);
        SetHandledErrorShower(shower);
        ASSERT_TRUE(connected) << FFakes->Dialogs->Messages.join('|').toStdString();
        EXPECT_EQ(DBFile().UserName(), c.User);
        EXPECT_TRUE(FFakes->Dialogs->Messages.isEmpty()) << FFakes->Dialogs->Messages.join('|').toStdString();
        EXPECT_TRUE(reported.isEmpty()) << reported.join('|').toStdString();
        EXPECT_EQ(BackupState(), 1) << "the lock stays";
        EXPECT_TRUE(QFileInfo(dead + QStringLiteral("/backup-lock")).isFile()) << "its mark stays";
        DBFile().TempClose();
        live.reset();

        FFilePasswords = {FilePassword};
        ASSERT_TRUE(FMgr->ConnectToServer(FServer->Server(), FPath, QStringLiteral("SYSDBA"), AdminPassword));
        EXPECT_EQ(BackupState(), 0) << "the administrator's connection ended the lock";
        EXPECT_FALSE(QFileInfo::exists(FPath + QStringLiteral(".delta")));
        EXPECT_EQ(QDir(FDir.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"fbserver"}))
            << "the mark went";
        if (BackupState() != 0)
            backupLock("ALTER DATABASE END BACKUP");
        QDir(dead).removeRecursively();
        DBFile().TempClose();
    }
}

// A backup whose watcher of the engine's change file cannot start (no thread
// for it) is refused before the engine's lock is taken: it answers False
// without raising, the file stays open and unlocked, nothing stays beside it.
TEST_F(XoDBFileMgrServerTest, ABackupWhoseWatcherCannotStartIsRefusedAndLeavesNothing)
{
    ConnectWithRows(2);
    const QString target = FilePath(QStringLiteral("nothread.cvqwbak"));
    pthread_attr_t previous;
    pthread_attr_t huge;
    ASSERT_EQ(pthread_getattr_default_np(&previous), 0);
    ASSERT_EQ(pthread_attr_init(&huge), 0);
    // No thread gets a stack larger than the address space.
    ASSERT_EQ(pthread_attr_setstacksize(&huge, size_t(1) << 50), 0);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    bool backedUp = true;
    EXPECT_NO_THROW(backedUp = FMgr->Backup(target));
    pthread_setattr_default_np(&previous);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&previous);
    EXPECT_FALSE(backedUp);
    EXPECT_TRUE(OnServer());
    EXPECT_EQ(BackupState(), 0);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(FDir.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"fbserver"}));
}

TEST_F(XoDBFileMgrServerTest, ABackupOntoTheFileTheServerHoldsDoesNothing)
{
    ConnectWithRows(3);
    const ino_t inode = Inode(FPath);
    ASSERT_NE(inode, 0u);
    EXPECT_TRUE(FMgr->Backup(FPath)) << "nothing to do";
    // The same file under another name is not replaced either.
    const QString link = FilePath(QStringLiteral("link.cvqwbak"));
    ASSERT_TRUE(QFile::link(FPath, link));
    EXPECT_FALSE(FMgr->Backup(link));
    EXPECT_EQ(Inode(FPath), inode);
    EXPECT_TRUE(FClient.Log.isEmpty());
    // Changes after the backup reach the file.
    Exec({QStringLiteral("INSERT INTO T_Rows VALUES (3)"), QStringLiteral("INSERT INTO T_Rows VALUES (4)")});
    DBFile().TempClose();
    EXPECT_EQ(RowsIn(FPath), 5);
}

// A restore or compaction of the file open on the local server: while another
// user still holds the file through the server nothing is replaced and the
// file opens again through the server; once nobody else holds it the restored
// or compacted file opens through the server, plain and encrypted backups alike.
TEST_F(XoDBFileMgrServerTest, RestoreAndCompactionReplaceTheFileOnlyWhenTheServerLetsItGo)
{
    ConnectWithRows(10);
    const QString plain = FilePath(QStringLiteral("plain.cvqwbak"));
    ASSERT_TRUE(FMgr->Backup(plain));
    const QString encrypted = FilePath(QStringLiteral("encrypted.cvqwbak"));
    ASSERT_TRUE(QFile::copy(plain, encrypted));
    TXoDBFileEncryption3::Encrypt(encrypted, FilePassword, true);
    ASSERT_EQ(StoredFileKind(encrypted), QStringLiteral("scrambled"));
    Exec({QStringLiteral("DELETE FROM T_Rows")});
    FClient.Log.clear();

    {
        const ino_t inode = Inode(FPath);
        std::unique_ptr<TqvFIBConnection> other = OtherUser();
        EXPECT_EQ(FMgr->Restore(plain), TRestoreResult::rrCopyFileFail);
        EXPECT_EQ(FFakes->Dialogs->Messages, QStringList({Format(TXoRSStore::Sole()->FileHeldOpenFmt(), FPath)}));
        EXPECT_EQ(Inode(FPath), inode);
        EXPECT_TRUE(OnServer()) << "open again through the server";
        EXPECT_EQ(Rows(), 0);

        FFakes->Dialogs->Messages.clear();
        FMgr->Compact();
        ASSERT_EQ(FFakes->Dialogs->Messages.size(), 1);
        EXPECT_TRUE(FFakes->Dialogs->Messages.at(0).startsWith(QStringLiteral("Cannot compact")))
            << FFakes->Dialogs->Messages.at(0).toStdString();
        EXPECT_EQ(Inode(FPath), inode);
        EXPECT_TRUE(OnServer());
        other->Close();
    }

    for (const QString& backup : {plain, encrypted}) {
        SCOPED_TRACE(backup.toStdString());
        Exec({QStringLiteral("DELETE FROM T_Rows")});
        FFakes->Dialogs->Messages.clear();
        FFakes->Dialogs->Log.clear();
        ASSERT_EQ(FMgr->Restore(backup), TRestoreResult::rrSuccess)
            << FFakes->Dialogs->Messages.join('|').toStdString();
        EXPECT_TRUE(FFakes->Dialogs->Log.filter(QStringLiteral("Login")).isEmpty()) << "the file's own password";
        EXPECT_TRUE(OnServer());
        EXPECT_EQ(Rows(), 10);
        EXPECT_EQ(DBFile().Password(), FilePassword);
    }

    FFakes->Dialogs->Messages.clear();
    FMgr->Compact();
    EXPECT_EQ(FFakes->Dialogs->Messages, QStringList({Format(TXoRSStore::Sole()->CompactSuccessPromptFmt(), FPath)}));
    EXPECT_TRUE(OnServer());
    EXPECT_EQ(Rows(), 10);
}

// A file another user holds through the server is never the target of a copy
// made while a local file is open here: the backup fails, the restore is
// refused with the reason, the file stays as it is and the local file opens
// again; once the server lets the file go the restore takes its place.
TEST_F(XoDBFileMgrServerTest, AFileTheServerHoldsIsNeverReplacedByABackupOrARestore)
{
    ConnectWithRows(3);
    const QString local = MakeFile(QStringLiteral("local.cvqw"));
    ASSERT_TRUE(FMgr->Open(local));
    Exec({QStringLiteral("CREATE TABLE T_Rows (C_ID INTEGER)")});
    Exec({QStringLiteral("INSERT INTO T_Rows VALUES (1)")});
    const QString backup = FilePath(QStringLiteral("local.cvqwbak"));
    ASSERT_TRUE(FMgr->Backup(backup));
    const ino_t inode = Inode(FPath);
    auto sharedRows = [](TqvFIBConnection& AConn) {
        IDataSetSourcePtr rows =
            AConn.ExecuteQuery(QStringLiteral("SELECT COUNT(*) FROM T_Rows"), TqvDataSetType::dstReader);
        rows->First();
        return rows->Fields()[0]->Value().toInt();
    };

    {
        std::unique_ptr<TqvFIBConnection> other = OtherUser();
        FFakes->Dialogs->Messages.clear();
        FClient.Log.clear();
        EXPECT_FALSE(FMgr->Backup(FPath));
        EXPECT_EQ(Inode(FPath), inode);
        EXPECT_TRUE(IsOpen(local));

        EXPECT_EQ(FMgr->Restore(backup, FPath), TRestoreResult::rrCopyFileFail);
        EXPECT_EQ(FFakes->Dialogs->Messages, QStringList({Format(TXoRSStore::Sole()->FileHeldOpenFmt(), FPath)}));
        EXPECT_EQ(Inode(FPath), inode);
        EXPECT_TRUE(IsOpen(local)) << "the local file opens again";
        EXPECT_EQ(Rows(), 1);
        EXPECT_EQ(sharedRows(*other), 3) << "the other user's file is whole";
        EXPECT_EQ(QDir(FDir.Path()).entryList(QDir::Files, QDir::Name).filter(QStringLiteral("tmp")), QStringList());
        other->Close();
    }

    FFakes->Dialogs->Messages.clear();
    ASSERT_EQ(FMgr->Restore(backup, FPath), TRestoreResult::rrSuccess)
        << FFakes->Dialogs->Messages.join('|').toStdString();
    EXPECT_TRUE(IsOpen(FPath));
    EXPECT_EQ(Rows(), 1);
}

// The backup of another password-protected file restored over the file open
// on the server: its password is asked for while the file is still open
// there, and the restored file opens through the server with the password of
// the file it replaced.
TEST_F(XoDBFileMgrServerTest, AnEncryptedBackupOfAnotherFileIsOpenedBeforeTheServerFileIsReplaced)
{
    const QString otherFile = MakeFile(QStringLiteral("other.cvqw"), QStringLiteral("other"));
    DBFile().Open(otherFile, QStringLiteral("other"));
    Exec({QStringLiteral("CREATE TABLE T_Rows (C_ID INTEGER)")});
    Exec({QStringLiteral("INSERT INTO T_Rows VALUES (1)"), QStringLiteral("INSERT INTO T_Rows VALUES (2)")});
    DBFile().TempClose();
    const QString backup = FilePath(QStringLiteral("other.cvqwbak"));
    ASSERT_TRUE(QFile::rename(otherFile, backup));
    TXoDBFileEncryption3::Encrypt(backup, QStringLiteral("other"), true);
    ASSERT_NE(StoredFileKind(backup), QStringLiteral("firebird"));

    ConnectWithRows(5);
    const ino_t inode = Inode(FPath);
    QStringList answers = {QStringLiteral("wrong"), QStringLiteral("other")};
    int askedWhileOnServer = 0;
    FFakes->Dialogs->OnLogin = [&](const QString&, QString& APassword, const QString&, const TXoCheckPasswordFunc&,
                                   bool) {
        askedWhileOnServer += OnServer() && Inode(FPath) == inode ? 1 : 0;
        if (answers.isEmpty())
            return false;
        APassword = answers.takeFirst();
        return true;
    };
    ASSERT_EQ(FMgr->Restore(backup), TRestoreResult::rrSuccess) << FFakes->Dialogs->Messages.join('|').toStdString();
    EXPECT_EQ(askedWhileOnServer, 2);
    EXPECT_TRUE(OnServer());
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(DBFile().Password(), FilePassword);

    // A cancelled question leaves the file open on the server as it was.
    answers = {QStringLiteral("wrong")};
    Exec({QStringLiteral("INSERT INTO T_Rows VALUES (3)")});
    const ino_t restored = Inode(FPath);
    FClient.Log.clear();
    EXPECT_EQ(FMgr->Restore(backup), TRestoreResult::rrInvalidPassword);
    EXPECT_EQ(FClient.Log, QStringList({"CanClose"}));
    EXPECT_TRUE(OnServer());
    EXPECT_EQ(Inode(FPath), restored);
    EXPECT_EQ(Rows(), 3);
}

// The copy of an older file into a file the server holds open (a file the
// user agreed to replace) fails and leaves that file whole; once the server
// lets it go the finished copy takes its place.
TEST_F(XoDBFileMgrServerTest, AnUpgradeNeverRenamesOverAFileTheServerHolds)
{
    TXoDBFileServices::SetCustomFields(std::make_shared<TFakeCustomFields>());
    const QString old = FilePath(QStringLiteral("old.cvqx"));
    {
        std::unique_ptr<TXoDBFileBase> file = TXoFirebirdDBFile::ClassType()->Create();
        auto* format3 = static_cast<TXoFirebirdDBFile*>(file.get());
        format3->NewForPrevVer(old, FilePassword, [format3](TqvConnectionBase* AConn, const QString& APassword) {
            format3->InitFormat3Records(AConn, APassword);
        });
        TqvTransactionScope trans(*format3->Conn());
        format3->Conn()->ExecuteNonQuery(QStringLiteral(
            "INSERT INTO T_Contact (C_ID, C_Private, C_CreationTime, C_LastModificationTime, C_DeletedFlag, "
            "C_AttachmentFlag, C_PhotoFlag, C_Priority, C_FullNameOrder, C_TitleOrder, C_Gender, "
            "C_BirthdayCalendarID, C_RemindBirthday, C_AnniversaryCalendarID, C_RemindAnniversary, "
            "C_MailingAddressType, C_FirstName) VALUES (7, 0, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 0, 0, 0, 1, 0, 0, "
            "0, 1, 0, 1, 0, 0, 'Ann')"));
        trans.Commit();
        file->TempClose();
    }
    auto upgrade = [&]() {
        TXo3FirebirdDBFileUpgrader upgrader(
            [&]() -> std::unique_ptr<TXoDBFileBase> {
                std::unique_ptr<TXoDBFileBase> file = TXoFirebirdDBFile::ClassType()->Create();
                file->SetExclusive(false);
                file->Open(old, FilePassword);
                return file;
            },
            old, FPath, false);
        upgrader.StartUpgrade();
    };
    auto leftovers = [this]() {
        return QDir(FDir.Path()).entryList(QDir::Files, QDir::Name).filter(QStringLiteral("tmp"));
    };

    const ino_t inode = Inode(FPath);
    {
        std::unique_ptr<TqvFIBConnection> other = OtherUser();
        EXPECT_THROW(upgrade(), Exception);
        EXPECT_EQ(Inode(FPath), inode);
        EXPECT_EQ(leftovers(), QStringList());
        other->Close();
    }
    ASSERT_NO_THROW(upgrade());
    EXPECT_NE(Inode(FPath), inode);
    EXPECT_EQ(leftovers(), QStringList());
    FFilePasswords = {FilePassword};
    ASSERT_TRUE(FMgr->ConnectToServer(FServer->Server(), FPath, QStringLiteral("SYSDBA"), AdminPassword));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_FirstName FROM T_Contact WHERE C_ID = 7")).toString(),
              QStringLiteral("Ann"));
}

} // namespace
