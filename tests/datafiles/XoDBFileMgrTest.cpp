// The file manager on real data files, with a scripted client, dialogs and
// repair: opening (the open file, a missing path, the automatic-backup folder,
// passwords, damaged files, names an ini line cannot hold), the start-up
// choice, save-as, backups (and their reopening), automatic backups, restore
// (plain and encrypted backups), compaction, and the leftovers of work cut
// short.

#include "AccessFileTestSupport.h"
#include "AppInfo.h"
#include "FbTestDb.h"
#include "Format.h"
#include "Options.h"
#include "XoDBFileCompactor.h"
#include "XoDBFileEncryption.h"
#include "XoDBFileMgr.h"
#include "XoDBFileMgrFakes.h"
#include "XoDBFileReplacement.h"
#include "XoDBFileTestSupport.h"
#include "XoDBFileUpgrader.h"
#include "XoFirebirdDBFile.h"
#include "XoMultiLang.h"
#include "XoRememberedPasswordManager.h"
#include "qvFileUtils.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// The file-system calls of a file system with hard links, or of one without
// them (a network share): there a hard link is refused.
TFileUtils::TFileSystemCalls FileSystemCalls(bool AHardLinks)
{
    // Link is the one member changed; the others keep the values a new TFileSystemCalls starts
    // with, so a caller can replace further members before installing the set. The result has no
    // effect until it is passed to TFileUtils::SetFileSystemCalls.
    TFileUtils::TFileSystemCalls calls;
    if (!AHardLinks)
        calls.Link = [](const char*, const char*) {
            // The stub reports failure as link(2) does: -1 as the result and the reason in errno.
            // Code that falls back to another way of moving a file can tell from EPERM that hard
            // links are not supported here, so errno has to be set before the return.
            errno = EPERM;
            return -1;
        };
    return calls;
}

// Creates the missing folders above the file, then replaces its whole content. The ASSERT leaves
// only this helper: on a failed open the calling test goes on with a recorded failure and without
// the file. The data is on the file system once the local QFile is destroyed at the end of the
// function.
void WriteBytes(const QString& APath, const QByteArray& AContent)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(AContent);
}

// Gives an empty array both for an empty file and for one that cannot be opened. A test that has
// to tell a missing file from an empty one therefore also asks QFileInfo::exists or
// StoredFileKind.
QByteArray ReadBytes(const QString& APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file's inode; 0 for none.
ino_t InodeOf(const QString& APath)
{
    // Uses lstat, so a symbolic link would give its own inode and not that of its target. A rename
    // keeps the inode, which lets a test recognise the same file after it was moved to a name the
    // test does not know.
    struct stat st = {};
    return ::lstat(QFile::encodeName(APath).constData(), &st) == 0 ? st.st_ino : 0;
}

// An upgrade of an older file: the copy is a prepared current file.
class TCopyingUpgrader : public IDBFileUpgrader {
public:
    TCopyingUpgrader(QString AOriginal, QString ATarget, QString ACurrentFile)
        : FOriginal(std::move(AOriginal)), FTarget(std::move(ATarget)), FCurrentFile(std::move(ACurrentFile))
    {
    }
    // Does the whole upgrade within the call: the prepared file is copied to the target and the
    // end is reported at once. SetProgressReporter must have run before, because FReporter starts
    // as null and is used unchecked. QFile::copy does not overwrite, so the target name has to be
    // free, and a failed copy is reported as finished all the same and shows up later, when the
    // target is opened.
    void StartUpgrade() override
    {
        QFile::copy(FCurrentFile, FTarget);
        FReporter->UpgradeFinished();
    }
    void Abort() override {}
    QString GetOriginalFile() override { return FOriginal; }
    QStringList GetUpgradeItemTypes() override { return {QStringLiteral("Contacts")}; }
    bool CanSetIsPureFirebirdFile() override { return false; }
    bool IsUpgradeItemVisible(int32_t) override { return true; }
    void SetProgressReporter(IDBFileUpgradeProgressReporter* AReporter) override { FReporter = AReporter; }

private:
    QString FOriginal;
    QString FTarget;
    QString FCurrentFile;
    IDBFileUpgradeProgressReporter* FReporter = nullptr;
};

// Runs the upgrade dialog's upgraders at once and records the sources.
class TRunningUpgradeUI : public IXoDBFileUpgradeUI {
public:
    void ShowInformation(const QString& AText) override { Infos << AText; }
    QString AskNewFileName(const QString&, const QString&) override { return QString(); }
    bool AskPassword(const QString&, TXoDBFileBase*, QString&) override { return false; }
    // Stands for the dialog: it runs the upgraders one after the other in the caller's thread and
    // answers true when the number of finished reports equals the number of upgraders. An empty
    // list therefore also answers true, as 0 equals 0.
    bool ExecuteUpgradeForm(const std::vector<IDBFileUpgrader*>& AUpgraders, bool) override
    {
        // The reporter lives on the stack of this call, so an upgrader may report to it only until
        // ExecuteUpgradeForm returns. TCopyingUpgrader keeps to this by finishing inside
        // StartUpgrade.
        struct TReporter : IDBFileUpgradeProgressReporter {
            void SetItemState(int32_t, const QString&) override {}
            void SetProgress(const QString&, int32_t) override {}
            void UpgradeFinished() override { ++Finished; }
            void UpgradeAborted() override {}
            bool GetIsPureFirebirdFile() override { return false; }
            int Finished = 0;
        } reporter;
        for (IDBFileUpgrader* upgrader : AUpgraders) {
            Upgraded << upgrader->GetOriginalFile();
            // The reporter has to be set before the start, since an upgrader may report its end
            // from within StartUpgrade, as TCopyingUpgrader does.
            upgrader->SetProgressReporter(&reporter);
            upgrader->StartUpgrade();
        }
        return reporter.Finished == static_cast<int>(AUpgraders.size());
    }
    void SetBusy(bool) override {}
    // Runs the work in place with an empty progress procedure, so nothing is shown and the work is
    // done when the call returns.
    void RunBusy(const QString&, const std::function<void(const TXoProgressProc&)>& AWork) override { AWork({}); }

    // Texts the upgrade code wanted to show. The restore test expects this list to stay empty, and
    // the start-up test prints it when opening fails.
    QStringList Infos;
    QStringList Upgraded;
};

// Joins the file manager with its scripted surroundings. FClient records the manager's calls to
// its window, FFakes holds the dialogs, the repair service and the application, and the helpers
// below script their answers. A test sets the answers, calls the manager through Mgr() and then
// compares the logs, the messages and the files on the disk.
class XoDBFileMgrTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        FFakes = std::make_unique<TDBFileMgrFakes>();
    }
    // The order matters. The manager goes first, while the fakes it was working with still exist.
    // The hooks after it are static and outlive a test, and many of them are lambdas that refer to
    // locals of the test body, so they are cleared before anything else can call them. An open
    // data file is closed before the fakes and the base fixture are taken down.
    void TearDown() override
    {
        FMgr.reset();
        TXoDBFileMgr::SetCopyFileFunc({});
        TXoDBFileMgr::SetRemovableDriveFunc({});
        TXoDBFileMgr::SetFreeSpaceFunc({});
        TXo5FirebirdDBFile::SetUpgraderFactory(nullptr);
        // Sole(false) can answer null, hence the test before Active(). A test that stopped at a
        // failed ASSERT may leave its file open, and it has to be closed here so that the next
        // test starts with no open file.
        if (TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false); dbFile && dbFile->Active())
            dbFile->TempClose();
        FFakes.reset();
        TXoDBFileTest::TearDown();
    }

    // Makes the manager on the first call, so a test can prepare files and options before the
    // constructor runs. Some tests call Mgr() alone to have the constructor behind them before
    // they fill the recent list, and one resets FMgr and calls this again to play a second program
    // start.
    TXoDBFileMgr& Mgr()
    {
        if (!FMgr)
            FMgr = std::make_unique<TXoDBFileMgr>(&FClient);
        return *FMgr;
    }
    TFakeDBFileMgrDialogs& Dialogs() { return *FFakes->Dialogs; }
    TFakeDBFileRepairService& Repair() { return *FFakes->Repair; }
    TFakeDBFileMgrApplication& App() { return *FFakes->Application; }

    // The login dialog answers these passwords in turn, then cancels; each
    // call is recorded with the remember box offered or not.
    void AnswerPasswords(QStringList APasswords)
    {
        // A new call replaces the unused rest of the earlier answers and also any handler a test
        // had put around the old one. FLogins is left as it is, so a test that counts prompts
        // clears it itself.
        FPasswords = std::move(APasswords);
        // The handler returns the next password without running ACheck. A wrong password thus goes
        // back to the manager, which has to find out by itself and ask again. With the answers
        // "wrong" and "right" the log gets two entries; with "wrong" alone it also gets two, the
        // second one being the cancelled prompt.
        Dialogs().OnLogin = [this](const QString& AFile, QString& APassword, const QString& ADisplay,
                                   const TXoCheckPasswordFunc& ACheck, bool ARemember) {
            // The display name is preferred because the file to be checked may be a private copy
            // with a path the user does not know. For Notes.cvqw with a check function and the
            // remember box offered, the entry reads "Notes.cvqw checked remember"; with neither it
            // is just "Notes.cvqw".
            FLogins << QFileInfo(ADisplay.isEmpty() ? AFile : ADisplay).fileName() +
                           (ACheck ? QStringLiteral(" checked") : QString()) +
                           (ARemember ? QStringLiteral(" remember") : QString());
            if (FPasswords.isEmpty())
                return false;
            APassword = FPasswords.takeFirst();
            return true;
        };
    }
    // The open dialog answers this file.
    void AnswerOpenDialog(const QString& AFile)
    {
        // The file name is captured by value, as the handler stays in place long after this
        // function's argument is gone.
        Dialogs().OnOpenDialog = [AFile](const TXoFileDialogParams&, QString& AName) {
            AName = AFile;
            return true;
        };
    }
    // Compares the path as a plain string, so APath has to be spelled as the data file stores it:
    // a path with "/./" in it would not match even when it names the same file.
    bool IsOpen(const QString& APath)
    {
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
        return dbFile && dbFile->Active() && dbFile->FilePathName() == APath;
    }
    // A closed file with rows, encrypted as closing a password-protected file leaves it.
    QString MakeEncryptedFileWithRows(const QString& AName, const QString& APassword, int ARows)
    {
        // The file is opened and closed once more because it is this close, with the prompt's
        // answer set to false, that leaves the encrypted form. The answer is put back to true
        // afterwards, so later closes in the same test do not inherit it.
        const QString path = MakeFileWithRows(AName, APassword, ARows);
        DBFile().Open(path, APassword);
        FPrompts->EncryptAnswer = false;
        DBFile().Close({}, true, false);
        FPrompts->EncryptAnswer = true;
        return path;
    }
    // Sets a file's or folder's time of last change.
    static void SetModified(const QString& APath, const QDateTime& ATime)
    {
        // utimes takes the access time first and the time of change second; both get the same
        // value. Fractions of a second are dropped, so the times in use should differ by whole
        // seconds or more.
        const timeval times[2] = {{static_cast<time_t>(ATime.toSecsSinceEpoch()), 0},
                                  {static_cast<time_t>(ATime.toSecsSinceEpoch()), 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(APath).constData(), times), 0) << APath.toStdString();
    }
    // The path ends with a separator: the tests append a bare file name to it.
    QString AutoBackupFolder() const { return TOptions::Sole()->AutoBackupPath(); }

    // Declared before FFakes and FMgr. Members are destroyed in reverse order, so the client
    // outlives the manager, which keeps a pointer to it.
    TFakeDBFileMgrClient FClient;
    std::unique_ptr<TDBFileMgrFakes> FFakes;
    std::unique_ptr<TXoDBFileMgr> FMgr;
    // Passwords still to be given by the handler of AnswerPasswords, taken from the front; once it
    // is empty the prompt counts as cancelled.
    QStringList FPasswords;
    // One entry for each login prompt, in order and with the file name alone; the format is that
    // built in AnswerPasswords.
    QStringList FLogins;
};

// ---- Names -------------------------------------------------------------------------------------

TEST(XoDBFileMgrNames, OriginalNameOfAnAutomaticBackup)
{
    // Two kinds of ending are cut from the name before the extension: "-old" or "-old-2" in any
    // letter case, and a hyphen with six digits. The rows that stay unchanged are the near misses:
    // a letter among the digits, an underscore for the hyphen, and a name that would have nothing
    // left. In the last row the dot belongs to the folder, so it must not be taken for the start
    // of an extension.
    const struct {
        const char* Backup;
        const char* Original;
    } cases[] = {
        {"/b/Notes.cvqw", "/b/Notes.cvqw"},
        {"/b/Notes-old.cvqw", "/b/Notes.cvqw"},
        {"/b/Notes-OLD.cvqw", "/b/Notes.cvqw"},
        {"/b/Notes-old-2.cvqw", "/b/Notes.cvqw"},
        {"/b/Notes-200614.cvqw", "/b/Notes.cvqw"},
        {"/b/N-200614.cvqw", "/b/N.cvqw"},      // eight characters: cut
        {"/b/-200614.cvqw", "/b/-200614.cvqw"}, // seven: kept
        {"/b/Notes-20061x.cvqw", "/b/Notes-20061x.cvqw"},
        {"/b/Notes_200614.cvqw", "/b/Notes_200614.cvqw"},
        {"/b.d/Notes-old", "/b.d/Notes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TXoDBFileMgr::GetOriginalNameOfAutoBackupFile(QString::fromUtf8(c.Backup)),
                  QString::fromUtf8(c.Original))
            << c.Backup;
}

TEST(XoDBFileMgrNames, UnusedFileNameCountsUp)
{
    TTestDir dir;
    const QString notes = dir.FilePath(QStringLiteral("Notes.cvqw"));
    // A free name comes back unchanged. Once Notes.cvqw and Notes1.cvqw both exist, the search
    // goes on to Notes2.cvqw, with the number set directly before the extension.
    EXPECT_EQ(TXoDBFileMgr::GetUnusedFileName(notes), notes);
    WriteBytes(notes, "x");
    WriteBytes(dir.FilePath(QStringLiteral("Notes1.cvqw")), "x");
    EXPECT_EQ(TXoDBFileMgr::GetUnusedFileName(notes), dir.FilePath(QStringLiteral("Notes2.cvqw")));
}

TEST(XoDBFileMgrRecentFiles, MostRecentFirstWithinTheLimit)
{
    TXoRecentFiles recent;
    int changes = 0;
    // Counts the Changed signals; the total is compared at the end, which also shows which calls
    // have to stay silent.
    QObject::connect(&recent, &TXoRecentFiles::Changed, [&changes]() { ++changes; });
    recent.SetMaxCount(3);
    // Three rules meet in this list: the second "/a" is a duplicate and is dropped, the empty name
    // is skipped, and the limit of three then cuts "/d", which leaves "/a", "/b" and "/c".
    recent.SetItems({"/a", "/b", "/a", "", "/c", "/d"});
    EXPECT_EQ(recent.Items(), QStringList({"/a", "/b", "/c"}));
    // Adding a name that is already listed moves it to the front instead of listing it twice, so
    // nothing falls off the end. The next Add brings a new name into a full list, and there the
    // last one, "/b", has to go.
    recent.Add(QStringLiteral("/c"));
    EXPECT_EQ(recent.Items(), QStringList({"/c", "/a", "/b"}));
    recent.Add(QStringLiteral("/A"));
    EXPECT_EQ(recent.Items(), QStringList({"/A", "/c", "/a"})) << "paths differ by letter case";
    recent.Remove(QStringLiteral("/c"));
    recent.SetMaxCount(1);
    EXPECT_EQ(recent.Items(), QStringList({"/A"}));
    // An index past the end gives an empty string and does not fail.
    EXPECT_EQ(recent.Item(5), QString());
    // Six calls touch the list or its limit. The first SetMaxCount finds an empty list and changes
    // no entry; SetItems, the two Add calls, Remove and the second SetMaxCount each alter the
    // entries, which makes five signals.
    EXPECT_EQ(changes, 5);
}

// ---- Opening -------------------------------------------------------------------------------------

TEST_F(XoDBFileMgrTest, TheOpenFileAgainDoesNothing)
{
    const QString path = MakeFile(QStringLiteral("Notes.cvqw"));
    ASSERT_TRUE(Mgr().Open(path));
    // With no file open before, there is a CanClose but no BeforeClose: the question comes before
    // each attempt to open, the closing step only when something has to be closed.
    EXPECT_EQ(FClient.Log, QStringList({"CanClose", "AfterOpen"}));
    EXPECT_EQ(FClient.Recent.Items(), QStringList({path}));
    FClient.Log.clear();

    // Open answers False here although nothing went wrong: False means that no file was newly
    // opened. The second call spells the same file with "/./", so the comparison must not rest on
    // the plain text of the path. The empty log shows that not even CanClose was asked.
    EXPECT_FALSE(Mgr().Open(path));
    EXPECT_FALSE(Mgr().Open(FDir.Path() + QStringLiteral("/./Notes.cvqw")));
    EXPECT_TRUE(FClient.Log.isEmpty()) << FClient.Log.join(',').toStdString();
    EXPECT_TRUE(Dialogs().Log.isEmpty());
    EXPECT_TRUE(IsOpen(path));
}

TEST_F(XoDBFileMgrTest, AMissingPathAsksForAFile)
{
    const QString path = MakeFile(QStringLiteral("Notes.cvqw"));
    const QString missing = FilePath(QStringLiteral("Gone.cvqw"));
    Mgr();
    FClient.Recent.SetItems({missing});

    // No handler is set for the open dialog yet, and the fake then answers as if cancelled. The
    // manager says nothing about the missing file; the dialog itself is the reaction.
    EXPECT_FALSE(Mgr().Open(missing)) << "the dialog was cancelled";
    EXPECT_EQ(Dialogs().Log, QStringList({"OpenDialog"}));
    EXPECT_TRUE(Dialogs().Messages.isEmpty());

    AnswerOpenDialog(path);
    ASSERT_TRUE(Mgr().Open(missing));
    EXPECT_TRUE(IsOpen(path));
    EXPECT_EQ(FClient.Recent.Items(), QStringList({path})) << "the missing entry leaves the list";
    QStringList stored;
    // Reads the list back from the options while the manager still exists, so the change has to be
    // stored at once and not merely when the manager goes.
    TOptions::Sole()->LoadRecentFiles(stored);
    EXPECT_EQ(stored, QStringList({path}));
}

TEST_F(XoDBFileMgrTest, AFileInTheAutomaticBackupFolderIsCopiedOut)
{
    const QString source = MakeFile(QStringLiteral("Source.cvqw"));
    // The name carries "-old-2" on purpose. The manager takes the original name Notes.cvqw from
    // it, finds that name taken in the documents folder and so proposes Notes1.cvqw there.
    const QString backup = AutoBackupFolder() + QStringLiteral("Notes-old-2.cvqw");
    WriteBytes(backup, ReadBytes(source));
    const QString documents = DocumentsPath();
    WriteBytes(documents + QStringLiteral("Notes.cvqw"), "taken");

    QStringList proposed;
    // The first answer lies inside the backup folder again and has to be turned down; the second
    // one is accepted. A third question would find this list empty, so the manager must ask no
    // more than twice.
    QStringList answers = {AutoBackupFolder() + QStringLiteral("Again.cvqw"), documents + QStringLiteral("Mine.cvqw")};
    Dialogs().OnSaveDialog = [&](const TXoFileDialogParams& AParams, QString& AName) {
        proposed << AName + QStringLiteral(" in ") + AParams.InitialDir;
        AName = answers.takeFirst();
        return true;
    };
    ASSERT_TRUE(Mgr().Open(backup));
    EXPECT_EQ(proposed.first(), documents + QStringLiteral("Notes1.cvqw in ") + documents);
    EXPECT_EQ(proposed.size(), 2) << "a folder inside the backup folder is asked again";
    // One message belongs to the file the user asked for and one to the first answer in the save
    // dialog, as both lie in the backup folder.
    EXPECT_EQ(Dialogs().Messages, QStringList(2, TXoRSStore::Sole()->CannotOpenFileInAutoBackupDir()));
    EXPECT_TRUE(IsOpen(documents + QStringLiteral("Mine.cvqw")));
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(ReadBytes(documents + QStringLiteral("Notes.cvqw")), QByteArray("taken"));
}

TEST_F(XoDBFileMgrTest, AFailedCopyOutOfTheBackupFolderIsToldAndOpensNothing)
{
    const QString source = MakeFile(QStringLiteral("Source.cvqw"));
    const QString backup = AutoBackupFolder() + QStringLiteral("Notes.cvqw");
    WriteBytes(backup, ReadBytes(source));
    const QString target = DocumentsPath() + QStringLiteral("Notes.cvqw");
    // Accepts the proposed name as it stands. The original of Notes.cvqw is the name itself, and
    // nothing in the documents folder has it yet, so no number is added.
    Dialogs().OnSaveDialog = [&](const TXoFileDialogParams&, QString& AName) {
        EXPECT_EQ(AName, target);
        return true;
    };
    // Takes the place of the real copying and fails without touching the disk. The error text it
    // sets has to come back word for word in the message to the user.
    TXoDBFileMgr::SetCopyFileFunc([](const QString&, const QString&, QString& AError) {
        AError = QStringLiteral("disk full");
        return false;
    });
    EXPECT_FALSE(Mgr().Open(backup));
    // Two messages are due: first that a file in the backup folder cannot be opened in place, then
    // the failed copy, which is the one compared.
    ASSERT_EQ(Dialogs().Messages.size(), 2);
    EXPECT_EQ(Dialogs().Messages.last(),
              Format(TXoRSStore::Sole()->CannotCopyFileFmt(), backup, target, QStringLiteral("disk full")));
    EXPECT_FALSE(DBFile().Active());
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(XoDBFileMgrTest, AWrongPasswordIsAskedAgainUntilCancelled)
{
    const QString path = MakeFile(QStringLiteral("Notes.cvqw"), QStringLiteral("right"));
    AnswerPasswords({QStringLiteral("wrong"), QStringLiteral("right")});
    ASSERT_TRUE(Mgr().Open(path));
    // The entries carry no " checked", so the manager passed no check function for this file; it
    // tries the password on the file itself and asks again on failure.
    EXPECT_EQ(FLogins, QStringList({"Notes.cvqw", "Notes.cvqw"})) << "the form checks with the data file";
    EXPECT_EQ(DBFile().Password(), QStringLiteral("right"));

    DBFile().TempClose();
    FLogins.clear();
    AnswerPasswords({QStringLiteral("wrong")});
    EXPECT_FALSE(Mgr().Open(path));
    // The wrong password used up the one answer, and the second prompt was cancelled because no
    // answer was left.
    EXPECT_EQ(FLogins.size(), 2);
    EXPECT_FALSE(DBFile().Active());
    EXPECT_TRUE(Dialogs().Messages.isEmpty()) << "a wrong password is no message of the manager";
}

TEST_F(XoDBFileMgrTest, AnEncryptedFileIsDecryptedWithItsPassword)
{
    const QString path = FilePath(QStringLiteral("Notes.cvqw"));
    DBFile().New(path, QStringLiteral("right"));
    FPrompts->EncryptAnswer = false;
    DBFile().Close({}, true, false);
    ASSERT_EQ(StoredFileKind(path), QStringLiteral("encrypted"));

    AnswerPasswords({QStringLiteral("right")});
    ASSERT_TRUE(Mgr().Open(path));
    // While a protected file is open, the file at its name is the decrypted database; the
    // encrypted form comes back when it is closed.
    EXPECT_EQ(StoredFileKind(path), QStringLiteral("firebird"));
    EXPECT_EQ(FLogins.size(), 1);
}

// A protected file whose password prompt is cancelled, or given only wrong
// passwords, stays as it was on the disk, byte for byte, with nothing beside
// it, and opens with its password afterwards: in each encrypted form a closed
// file can have (the two that this program writes, which need no password to
// decrypt, those of earlier versions, and the Access schemes).
TEST_F(XoDBFileMgrTest, ACancelledOrFailedLoginLeavesAProtectedFileAsItWas)
{
    const QString right = QStringLiteral("right");
    // One plain database serves as the source of all the Firebird forms, so they hold the same
    // three rows. It is removed once its bytes are in memory and the encrypted copies are made
    // from those bytes.
    const QString plainFile = MakeFileWithRows(QStringLiteral("Plain.cvqw"), right, 3);
    const QByteArray plain = ReadBytes(plainFile);
    // TXoDBFileEncryption3 works on a file in place, so the bytes go through a scratch file that
    // is read back and removed. The flag picks between the two forms this program writes: false
    // gives the one listed as sub-scheme 2, true the one listed as sub-scheme 3.
    auto encrypted = [&](bool AScramble) {
        const QString copy = FilePath(QStringLiteral("Encrypted.cvqw"));
        WriteBytes(copy, plain);
        TXoDBFileEncryption3::Encrypt(copy, right, AScramble);
        const QByteArray bytes = ReadBytes(copy);
        QFile::remove(copy);
        return bytes;
    };
    QFile::remove(plainFile);
    const QByteArray access = AccessBytes(3 * 32768 + 1041);
    // The Firebird flag chooses the last check of a run. Where it is set, the file is opened with
    // its password and its rows are counted; for the Access forms it is enough that decrypting
    // gives back the original bytes.
    const struct {
        const char* Name;
        QString FileName;
        QByteArray Bytes;
        bool Firebird;
    } forms[] = {
        {"sub-scheme 2", QStringLiteral("Notes.cvqw"), encrypted(false), true},
        {"sub-scheme 3", QStringLiteral("Notes.cvqw"), encrypted(true), true},
        {"sub-scheme 0", QStringLiteral("Notes.cvqw"), WriteOldSchemeThree(plain, 0, right), true},
        {"sub-scheme 1", QStringLiteral("Notes.cvqw"), WriteOldSchemeThree(plain, 1, right), true},
        {"scheme 1", QStringLiteral("Old.cvq"),
         WriteSchemeOne(access, right, 149, TFileContentEncryptionKind::fcekStrong, 37), false},
        {"scheme 2", QStringLiteral("Old.cvq"),
         WriteSchemeTwo(access, right, 173, TFileContentEncryptionKind::fcekStrong), false},
    };
    // The dialog as the user meets it: a password its check refuses is told
    // and the next one is typed; it is cancelled when none is left.
    QStringList typed;
    // Unlike the handler of AnswerPasswords, this one runs the check it is given and goes on to
    // the next password by itself. When no check is given, it returns the first password unchecked
    // and leaves the verdict to the manager. Both routes have to end with the file untouched.
    Dialogs().OnLogin = [&](const QString& AFile, QString& APassword, const QString& ADisplay,
                            const TXoCheckPasswordFunc& ACheck, bool) {
        FLogins << QFileInfo(ADisplay.isEmpty() ? AFile : ADisplay).fileName();
        while (!typed.isEmpty()) {
            APassword = typed.takeFirst();
            if (!ACheck || ACheck(APassword))
                return true;
        }
        return false;
    };
    int run = 0;
    for (const auto& form : forms) {
        // The empty list cancels the first prompt straight away. The second list tries a wrong
        // password and then an empty one, so an empty answer is also shown to be refused. Six
        // forms with two lists make twelve runs.
        for (const QStringList& answers : {QStringList(), QStringList({QStringLiteral("wrong"), QString()})}) {
            SCOPED_TRACE(std::string(form.Name) + (answers.isEmpty() ? ", cancelled" : ", wrong passwords"));
            // Each run has a folder of its own, so whatever one run left behind could not be taken
            // for a leftover of the next.
            const QString folder = FilePath(QStringLiteral("run-%1").arg(++run));
            const QString path = folder + QLatin1Char('/') + form.FileName;
            WriteBytes(path, form.Bytes);
            FLogins.clear();
            typed = answers;
            EXPECT_FALSE(Mgr().Open(path));
            EXPECT_FALSE(FLogins.isEmpty()) << "the password was asked for";
            EXPECT_EQ(FLogins.value(0), form.FileName);
            EXPECT_FALSE(DBFile().Active());
            // Compared inside EXPECT_TRUE, so that a difference prints the kind of file found and
            // not two whole databases.
            EXPECT_TRUE(ReadBytes(path) == form.Bytes) << "the file was left " << StoredFileKind(path).toStdString();
            // Hidden and system entries are listed too, since a work folder or temporary file
            // beside the data file may well have a hidden name.
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                      QStringList{form.FileName});
            EXPECT_TRUE(Dialogs().Messages.isEmpty()) << Dialogs().Messages.join('|').toStdString();

            // The file opens with its password.
            if (form.Firebird) {
                // The wrong password comes first here as well, which shows that the file can still
                // be opened after a refused attempt and not merely at the first try.
                typed = QStringList{QStringLiteral("wrong"), right};
                ASSERT_TRUE(Mgr().Open(path)) << Dialogs().Messages.join('|').toStdString();
                EXPECT_EQ(DBFile().Password(), right);
                EXPECT_EQ(Rows(), 3);
                DBFile().TempClose();
            } else {
                // The Access forms are not opened; decrypting the file in place with the right
                // password and comparing it with the source shows that the failed logins did not
                // change it.
                EXPECT_TRUE(TXoDBFileEncryptionFacade::Decrypt(path, right));
                EXPECT_TRUE(ReadBytes(path) == access);
            }
        }
    }
}

// A protected file whose decrypted copy fails its check for another reason
// than a wrong password (a file of a newer version of the program, one whose
// creation did not finish) stays as it was on the disk, byte for byte, with
// nothing beside it: the copy takes the file's name only after a login on it
// succeeded. The user is told the reason, as for the file in clear, and is
// not asked for a password the file could not use.
TEST_F(XoDBFileMgrTest, AProtectedFileThatCannotOpenStaysAsItWasAndTheReasonIsTold)
{
    const QString right = QStringLiteral("right");
    const struct {
        const char* Name;
        // An SQL statement that alters the closed file's own record of itself. The first raises
        // the stored major version by one, above that of the running program; the second clears
        // the mark of a completed creation.
        QString Change;
    } files[] = {
        {"made by a newer version", QStringLiteral("UPDATE T_Common SET C_MajorVer = C_MajorVer + 1")},
        {"whose creation did not finish", QStringLiteral("UPDATE T_Common SET C_CreateOK = 0")},
    };
    int run = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.Name);
        const QString folder = FilePath(QStringLiteral("run-%1").arg(++run));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = MakeFileWithRows(QStringLiteral("run-%1/Notes.cvqw").arg(run), right, 3);
        // The change has to be made in the open database and the file closed afterwards, so that
        // it ends up inside the encrypted form. Opening through DBFile() and not through the
        // manager keeps the manager's logs free of this preparation.
        DBFile().Open(path, right);
        Exec({file.Change});
        FPrompts->EncryptAnswer = false;
        DBFile().Close({}, true, false);
        FPrompts->EncryptAnswer = true;
        ASSERT_EQ(StoredFileKind(path), QStringLiteral("encrypted"));
        const QByteArray stored = ReadBytes(path);

        Dialogs().Messages.clear();
        FLogins.clear();
        // The right password is ready although no prompt is expected. If the manager did ask, the
        // attempt would still fail for the intended reason, and the entry in FLogins would show
        // the needless question.
        AnswerPasswords({right});
        EXPECT_FALSE(Mgr().Open(path));
        EXPECT_FALSE(DBFile().Active());
        EXPECT_TRUE(ReadBytes(path) == stored) << "the file was left " << StoredFileKind(path).toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("Notes.cvqw")});
        EXPECT_EQ(FLogins, QStringList());
        // The message names the data file's own path. The path of a decrypted working copy would
        // mean nothing to the user.
        EXPECT_EQ(Dialogs().Messages,
                  QStringList{Format(TXoRSStore::Sole()->InvalidFileFormatFmt(), path, TAppInfo::ProductName())});
    }
}

// The clear form of a protected file is its owner's alone (0600) whatever the
// mode of its encrypted form (0644 or 0640: every file made before files were
// made private, or copied in under a common umask): the decrypted copy from
// its first byte, while its password is asked, and the file at its name while
// it is open. Closed, the file takes its encrypted form again with the mode
// that form had.
TEST_F(XoDBFileMgrTest, TheClearFormOfAProtectedFileIsItsOwnersAloneAndTheEncryptedFormKeepsItsMode)
{
    const QString right = QStringLiteral("right");
    // Gives the permission bits together with the set-id and sticky bits, or -1 when the file is
    // missing, which can match no expected mode.
    const auto modeOf = [](const QString& APath) {
        struct stat st = {};
        return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    int run = 0;
    for (const int mode : {0644, 0640}) {
        SCOPED_TRACE(QString::number(mode, 8).toStdString());
        const QString folder = FilePath(QStringLiteral("run-%1").arg(++run));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = MakeEncryptedFileWithRows(QStringLiteral("run-%1/Notes.cvqw").arg(run), right, 3);
        // The mode is set after the file took its encrypted form, so it is this mode, and not the
        // one the file was created with, that has to come back on closing.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        // The decrypted copy as the prompt finds it: each file below the folder but the file itself.
        QStringList copies;
        // Looks at the disk from inside the prompt, the moment at which the decrypted copy exists
        // and the file at its name must still be encrypted. The copy has the same file name in a
        // folder below, so the search goes through the subfolders and leaves out the file itself.
        Dialogs().OnLogin = [&](const QString&, QString& APassword, const QString&, const TXoCheckPasswordFunc& ACheck,
                                bool) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString entry = it.next();
                if (entry != path && QFileInfo(entry).fileName() == QLatin1String("Notes.cvqw"))
                    copies << QStringLiteral("%1 %2").arg(StoredFileKind(entry)).arg(modeOf(entry), 0, 8);
            }
            APassword = right;
            return !ACheck || ACheck(APassword);
        };
        ASSERT_TRUE(Mgr().Open(path)) << Dialogs().Messages.join('|').toStdString();
        // One entry means one prompt and one copy. The mode is written in octal, so 0600 appears
        // as "600", whichever of the two modes the encrypted form had.
        EXPECT_EQ(copies, QStringList{QStringLiteral("firebird 600")});
        EXPECT_EQ(StoredFileKind(path), QStringLiteral("firebird"));
        EXPECT_EQ(modeOf(path), 0600);
        EXPECT_EQ(Rows(), 3);

        DBFile().Close({}, true, false);
        EXPECT_NE(StoredFileKind(path), QStringLiteral("firebird"));
        // The mode of the encrypted form has to be remembered while the file is open, because the
        // clear file at the same name has 0600 and could not tell it.
        EXPECT_EQ(modeOf(path), mode);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("Notes.cvqw")});
    }
}

// Every kind of work that closes the open protected file and opens it again
// (compaction, a backup, a restore of its own backup, Save As for the other
// organiser, a Save As whose copy failed) keeps the mode of its encrypted
// form: closed afterwards, the file takes that form with the mode it had
// before it was opened.
TEST_F(XoDBFileMgrTest, TheEncryptedFormKeepsItsModeAfterEveryKindOfWorkOnTheOpenFile)
{
    const QString right = QStringLiteral("right");
    const auto modeOf = [](const QString& APath) {
        struct stat st = {};
        return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // Set by the works that need a save dialog and read by the handler through a reference, so
    // each run can name a copy inside its own folder.
    QString copyName;
    Dialogs().OnSaveDialog = [&](const TXoFileDialogParams&, QString& AName) {
        AName = copyName;
        return true;
    };
    // Each entry gets the path of the open file and must leave that same file open when it
    // returns; the loop below then closes it and looks at the mode. An ASSERT inside an entry
    // leaves only that entry, which is why the loop checks again with IsOpen.
    const struct {
        const char* Name;
        std::function<void(const QString& APath)> Work;
    } works[] = {
        {"compacted", [this](const QString&) { Mgr().Compact(); }},
        {"backed up", [this](const QString& APath) { EXPECT_TRUE(Mgr().Backup(APath + QStringLiteral("bak"))); }},
        {"restored from its backup",
         [this](const QString& APath) {
             // The backup is made first, from the open file, so that it carries the same password.
             // The restore can then open it without a prompt, which matters because just one
             // password is scripted for each run.
             const QString backup = APath + QStringLiteral("bak");
             ASSERT_TRUE(Mgr().Backup(backup));
             EXPECT_EQ(Mgr().Restore(backup), TRestoreResult::rrSuccess) << Dialogs().Messages.join('|').toStdString();
         }},
        {"copied for the other organiser",
         [&](const QString& APath) {
             copyName = APath + QStringLiteral(".copy");
             EXPECT_TRUE(Mgr().SaveAsCorvellanPIMFile());
         }},
        {"reopened after a failed Save As",
         [&](const QString& APath) {
             copyName = APath + QStringLiteral(".copy");
             // The failure has to strike after the file was closed for copying, which forces the
             // manager to open it again. The hook is cleared at the end of this entry, since it is
             // static and would otherwise make the copies of the next run fail.
             TXoDBFileMgr::SetCopyFileFunc([](const QString&, const QString&, QString& AError) {
                 AError = QStringLiteral("no space");
                 return false;
             });
             EXPECT_FALSE(Mgr().SaveAs());
             TXoDBFileMgr::SetCopyFileFunc({});
         }},
    };
    int run = 0;
    for (const auto& work : works) {
        for (const int mode : {0644, 0640}) {
            SCOPED_TRACE(std::string(work.Name) + ", " + QString::number(mode, 8).toStdString());
            const QString folder = FilePath(QStringLiteral("run-%1").arg(++run));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString path = MakeEncryptedFileWithRows(QStringLiteral("run-%1/Notes.cvqw").arg(run), right, 3);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
            // One answer for the whole run: the manager has to reuse the known password whenever
            // the work opens the file again. A second prompt would be cancelled and the file would
            // not be open afterwards.
            AnswerPasswords({right});
            ASSERT_TRUE(Mgr().Open(path)) << Dialogs().Messages.join('|').toStdString();
            Dialogs().Messages.clear();

            work.Work(path);
            // This also holds for the copy made for the other organiser: that command leaves the
            // original open, while a plain Save As would switch to the copy.
            ASSERT_TRUE(IsOpen(path)) << Dialogs().Messages.join('|').toStdString();
            EXPECT_EQ(Rows(), 3);
            EXPECT_EQ(modeOf(path), 0600) << "the clear form is its owner's alone";

            DBFile().Close({}, true, false);
            EXPECT_EQ(StoredFileKind(path), QStringLiteral("encrypted"));
            EXPECT_EQ(modeOf(path), mode);
        }
    }
}

TEST_F(XoDBFileMgrTest, ARememberedPasswordIsUsedOnlyOnAHiddenStart)
{
    const QString path = MakeFile(QStringLiteral("Notes.cvqw"), QStringLiteral("right"));
    TXoRememberedPasswordManager::SavePasswordForOpenFile(path, QStringLiteral("right"));
    Mgr();
    FClient.Recent.SetItems({path});

    AnswerPasswords({QStringLiteral("right")});
    // The password is stored, yet the prompt comes, because the argument says that this is not a
    // hidden start. The recent list leads to the file, as no command-line file is set.
    ASSERT_TRUE(Mgr().OpenLastFile(false));
    EXPECT_EQ(FLogins, QStringList({"Notes.cvqw"}));

    DBFile().TempClose();
    FLogins.clear();
    ASSERT_TRUE(Mgr().OpenLastFile(true));
    EXPECT_TRUE(FLogins.isEmpty());

    // After the hidden start the remembered password is not used again.
    DBFile().TempClose();
    // With no answer scripted the prompt is cancelled at once, so the file can be opened here only
    // if the manager wrongly used the remembered password.
    AnswerPasswords({});
    EXPECT_FALSE(Mgr().Open(path));
    EXPECT_EQ(FLogins, QStringList({"Notes.cvqw"}));
}

TEST_F(XoDBFileMgrTest, AReadOnlyFileIsAskedAbout)
{
    const QString path = MakeFile(QStringLiteral("Notes.cvqw"));
    ASSERT_TRUE(TFileUtils::SetFileReadOnly(path, true));
    // The fake declines by default, and opening ends there: the log has the question about the
    // read-only file and no other dialog.
    EXPECT_FALSE(Mgr().Open(path));
    EXPECT_EQ(Dialogs().Log, QStringList({"ReadOnly"}));

    const QString copy = FilePath(QStringLiteral("Copy of Notes.cvqw"));
    // Answers as a user who has a copy made: the name is changed through the reference, and the
    // manager has to go on with the new name. QFile::copy takes over the permissions too, so the
    // copy starts read-only and has to be made writable.
    Dialogs().OnReadOnly = [&](QString& AFile) {
        EXPECT_TRUE(QFile::copy(AFile, copy));
        TFileUtils::SetFileReadOnly(copy, false);
        AFile = copy;
        return true;
    };
    ASSERT_TRUE(Mgr().Open(path));
    EXPECT_TRUE(IsOpen(copy));
    EXPECT_EQ(FClient.Recent.Items(), QStringList({copy})) << "the read-only name was asked for, the copy opened";
}

// An encrypted file of the older kind whose decryption was cut short: its
// first block is plain again.
QByteArray AccessShapedBytes()
{
    QByteArray bytes(4096, '\0');
    // The literal is in two parts because a hexadecimal escape takes in all hexadecimal digits
    // that follow it. The C of the second part is such a digit and would otherwise be read as part
    // of the escape before it.
    bytes.replace(4, 9,
                  "\x08\x12"
                  "CvqPIMF");
    bytes.replace(16, 15, " DB\0\0Jet pages");
    return bytes;
}

TEST_F(XoDBFileMgrTest, AnUnopenableAccessFileIsRepairedOnlyOnce)
{
    const QString path = FilePath(QStringLiteral("Notes.cvqw"));
    WriteBytes(path, AccessShapedBytes());
    // Claims success but leaves the file as it is, so the next attempt to open it fails again. The
    // manager must then give up with a message and not repair once more, which could go on without
    // end.
    Repair().OnRepair = [](const QString&, QString&, bool APrompt) {
        EXPECT_TRUE(APrompt);
        return TFileRepairResult::frrSuccess;
    };
    EXPECT_FALSE(Mgr().Open(path));
    EXPECT_EQ(Repair().Log, QStringList({"Repair:" + path})) << Dialogs().Messages.join('|').toStdString();
    ASSERT_EQ(Dialogs().Messages.size(), 1);
    // Only the first twenty characters are compared, as the full message also holds the reason,
    // and that text is not fixed here.
    EXPECT_TRUE(Dialogs().Messages.first().startsWith(
        Format(TXoRSStore::Sole()->CannotOpenXoDBFileFmt(), path, QString()).left(20)));
    EXPECT_TRUE(ReadBytes(path) == AccessShapedBytes());
}

TEST_F(XoDBFileMgrTest, AFailedRepairFallsBackToTheWizard)
{
    const QString path = FilePath(QStringLiteral("Notes.cvqw"));
    WriteBytes(path, AccessShapedBytes());
    const QString good = MakeFile(QStringLiteral("Good.cvqw"), QStringLiteral("pw"));
    // The wizard restores a good file over the damaged one, with its password.
    Repair().OnWizard = [&](const QString& AFile, QString& APassword) {
        // The damaged file has to go first: QFile::copy refuses a name that exists. The password
        // is handed back through the reference, so the manager opens the restored file with it and
        // no login is scripted.
        QFile::remove(AFile);
        QFile::copy(good, AFile);
        APassword = QStringLiteral("pw");
        return true;
    };
    ASSERT_TRUE(Mgr().Open(path));
    // The repair has no handler and fails by default. The log shows the order: the automatic
    // repair first, and the wizard once that did not help.
    EXPECT_EQ(Repair().Log, QStringList({"Repair:" + path, "Wizard:" + path}));
    EXPECT_TRUE(IsOpen(path));
    EXPECT_EQ(DBFile().Password(), QStringLiteral("pw"));
}

TEST_F(XoDBFileMgrTest, AFileOfNoKnownKindIsToldAsInvalid)
{
    const QString path = FilePath(QStringLiteral("Notes.cvqw"));
    WriteBytes(path, QByteArray(8192, 'x'));
    EXPECT_FALSE(Mgr().Open(path));
    EXPECT_EQ(Dialogs().Messages,
              QStringList({Format(TXoRSStore::Sole()->InvalidFileFormatFmt(), path, TAppInfo::ProductName())}));
    // Repair is meant for files recognised as damaged data files. Content of no known kind gets
    // the message alone and stays as it was.
    EXPECT_TRUE(Repair().Log.isEmpty());
    EXPECT_EQ(ReadBytes(path), QByteArray(8192, 'x'));
}

// ---- Start-up ------------------------------------------------------------------------------------

TEST_F(XoDBFileMgrTest, TheCommandLineFileComesFirst)
{
    const QString recent = MakeFile(QStringLiteral("Recent.cvqw"));
    const QString named = MakeFile(QStringLiteral("Named.cvqw"));
    Mgr();
    FClient.Recent.SetItems({recent});
    App().CommandLineFile = named;
    ASSERT_TRUE(Mgr().OpenLastFile(false));
    EXPECT_TRUE(IsOpen(named));
    // The recent file is not opened, but it keeps its place behind the file that was named.
    EXPECT_EQ(FClient.Recent.Items(), QStringList({named, recent}));
}

TEST_F(XoDBFileMgrTest, TheDemoFileIsCopiedOnceAndLeftWritable)
{
    // The demo file is made as an ordinary data file and its bytes are put where the program looks
    // for its demo. It is then set read-only, which a plain copy would inherit, so the manager has
    // to make the copy writable before opening it.
    const QString made = MakeFile(QStringLiteral("Demo.cvqw"));
    const QString demo = TAppInfo::DemoFile();
    WriteBytes(demo, ReadBytes(made));
    ASSERT_TRUE(TFileUtils::SetFileReadOnly(demo, true));
    const QString copy = QFileInfo(demo).absolutePath() + QStringLiteral("/Copy of Demo.cvqw");

    ASSERT_TRUE(Mgr().OpenLastFile(false));
    EXPECT_TRUE(IsOpen(copy));
    EXPECT_FALSE(TFileUtils::IsReadOnlyFile(copy));
    // Content alone could not tell whether the copy was made again; a replaced file would normally
    // show a different inode.
    const unsigned long long inode = FileInode(copy);

    DBFile().TempClose();
    // The first start put the copy into the recent list. Clearing it sends the second start down
    // the path to the demo file once more, where the existing copy has to be found.
    FClient.Recent.Clear();
    ASSERT_TRUE(Mgr().OpenLastFile(false));
    EXPECT_EQ(FileInode(copy), inode) << "the copy is made once";
}

TEST_F(XoDBFileMgrTest, WithoutADemoFileANewFileIsMadeUnlessAnOlderOneExists)
{
    const QString newFile = TXoDBFileMgr::GetDefaultNewFileName();
    EXPECT_EQ(QFileInfo(newFile).absolutePath() + QLatin1Char('/'), DocumentsPath());
    // There is no command-line file, no recent file and no demo file, so the start falls through
    // to making a new file under the default name.
    ASSERT_TRUE(Mgr().OpenLastFile(false));
    EXPECT_TRUE(IsOpen(newFile));
    DBFile().TempClose();
    ASSERT_TRUE(QFile::remove(newFile));

    // An older file of the default name is upgraded instead.
    const QString prepared = MakeFile(QStringLiteral("Prepared.cvqw"));
    QString base = newFile;
    // Cuts only the letters of the extension and leaves the dot, so that "cvqx" can be appended
    // directly. The default name now has an older file but no current one, and
    // GetDefaultNewFileName has to answer the older name.
    base.chop(QFileInfo(newFile).suffix().size());
    const QString older = base + QStringLiteral("cvqx");
    WriteBytes(older, "an older file");
    EXPECT_EQ(TXoDBFileMgr::GetDefaultNewFileName(), older);
    auto ui = std::make_shared<TRunningUpgradeUI>();
    TXoDBFileServices::SetUpgradeUI(ui);
    // The factory receives the older file as the original and the new name as the target. Its
    // product puts the prepared database at the target, so the older file can hold mere text. The
    // lambda refers to locals of this test, and TearDown clears the factory.
    TXo5FirebirdDBFile::SetUpgraderFactory(
        [&](const TCreateXoDBFileProc&, const QString& AOriginal, const QString& ATarget) {
            return std::make_unique<TCopyingUpgrader>(AOriginal, ATarget, prepared);
        });
    // The new file of the first half is still listed as recent although it was removed. Without
    // the clearing, the start would deal with that missing entry first.
    FClient.Recent.Clear();
    ASSERT_TRUE(Mgr().OpenLastFile(false))
        << Dialogs().Messages.join('|').toStdString() << ui->Infos.join('|').toStdString();
    EXPECT_EQ(ui->Upgraded, QStringList({older}));
    EXPECT_TRUE(IsOpen(newFile));
}

TEST_F(XoDBFileMgrTest, TheStartFormRunsUntilSomethingIsOpen)
{
    const QString path = MakeFile(QStringLiteral("Notes.cvqw"));
    const QString junk = FilePath(QStringLiteral("Junk.cvqw"));
    WriteBytes(junk, QByteArray(8192, 'j'));
    Mgr();
    // The one recent file does not exist, which leads to the start form and not to a new file.
    FClient.Recent.SetItems({FilePath(QStringLiteral("Gone.cvqw"))});
    int shown = 0;
    // The counter makes the first answer the junk file and any later one the good file. That the
    // count ends at 2 shows that the form comes back after a failure and goes away after a
    // success.
    Dialogs().OnStartup = [&](bool, bool, TXoStartupChoice& AChoice) {
        // The first choice cannot be opened.
        AChoice.FilePathName = ++shown == 1 ? junk : path;
        return true;
    };
    ASSERT_TRUE(Mgr().OpenLastFile(false));
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(IsOpen(path));
    EXPECT_EQ(App().TerminateCount, 0);
}

TEST_F(XoDBFileMgrTest, LeavingTheStartFormEndsTheProgramOnlyAfterAClose)
{
    Mgr();
    FClient.Recent.SetItems({FilePath(QStringLiteral("Gone.cvqw"))});
    // The start form is left here by the fake's default answer. At program start this answers
    // False and leaves the decision to the caller, so Terminate is not called.
    EXPECT_FALSE(Mgr().OpenLastFile(false));
    EXPECT_EQ(App().TerminateCount, 0);

    const QString path = MakeFile(QStringLiteral("Notes.cvqw"));
    ASSERT_TRUE(Mgr().Open(path));
    bool connectToServer = false;
    Dialogs().OnStartup = [&](bool AServer, bool, TXoStartupChoice&) {
        connectToServer = AServer;
        return false;
    };
    // The first argument comes through to the start form as its first flag, which the handler
    // records. Leaving the form after a close ends the program, and the data file is closed by
    // then.
    EXPECT_FALSE(Mgr().CloseOpenedFile(true, false));
    EXPECT_TRUE(connectToServer);
    EXPECT_EQ(App().TerminateCount, 1);
    EXPECT_FALSE(DBFile().Active());
}

// ---- Save as ---------------------------------------------------------------------------------------

TEST_F(XoDBFileMgrTest, SaveAsOpensTheCopyAndAFailedCopyReopensTheFile)
{
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QString(), 3);
    ASSERT_TRUE(Mgr().Open(path));
    const QString copy = FilePath(QStringLiteral("Copy.cvqw"));
    QString answer = path;
    Dialogs().OnSaveDialog = [&](const TXoFileDialogParams&, QString& AName) {
        AName = answer;
        return true;
    };
    // Saving onto the file's own name is turned down without a message: the message list compared
    // at the end holds just the failed copy.
    EXPECT_FALSE(Mgr().SaveAs()) << "its own name";
    EXPECT_TRUE(IsOpen(path));

    answer = copy;
    ASSERT_TRUE(Mgr().SaveAs());
    EXPECT_TRUE(IsOpen(copy));
    EXPECT_EQ(Rows(), 3);

    TXoDBFileMgr::SetCopyFileFunc([](const QString&, const QString&, QString& AError) {
        AError = QStringLiteral("no space");
        return false;
    });
    answer = FilePath(QStringLiteral("Other.cvqw"));
    EXPECT_FALSE(Mgr().SaveAs());
    // After the first Save As the copy is the open file, so a failure of the second one has to
    // bring back Copy.cvqw and not the original Notes.cvqw.
    EXPECT_TRUE(IsOpen(copy));
    EXPECT_EQ(Dialogs().Messages,
              QStringList({Format(TXoRSStore::Sole()->CannotCopyFileFmt(), copy, answer, QStringLiteral("no space"))}));
}

// Save As on a disk that fills up, with a password-protected file (closing
// it for the copy encrypts it; opening a copy decrypts it): when there is no
// room to close it (both Save As commands), or room for the copy but not for
// opening it, the failure is told, the answer is False, no copy is left and
// the file is open again with every row.
TEST_F(XoDBFileMgrTest, SaveAsOnAFullDiskTellsAndKeepsTheFileOpen)
{
    // A small file system mounted for this test, so that filling it affects nothing else. Where it
    // cannot be mounted, the test is skipped with the reason.
    TSmallDisk disk(FilePath(QStringLiteral("disk")), 24 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error().toStdString();
    const int rows = 3000;
    const QString path = MakeFileWithRows(QStringLiteral("disk/Notes.cvqw"), QStringLiteral("pw"), rows);
    const qint64 size = QFileInfo(path).size();
    AnswerPasswords({QStringLiteral("pw")});
    ASSERT_TRUE(Mgr().Open(path));
    const QString copy = disk.FilePath(QStringLiteral("Copy.cvqw"));
    Dialogs().OnSaveDialog = [&](const TXoFileDialogParams&, QString& AName) {
        AName = copy;
        return true;
    };
    const QString filler = disk.FilePath(QStringLiteral("filler"));
    // The room is set against the size of the file. With half its size free, the encrypted form
    // written on closing does not fit. With one and a half times its size free, the copy fits and
    // leaves about half, too little for the decrypted form needed to open it. So the first two
    // cases fail at closing and the third at opening the copy.
    const struct {
        const char* Name;
        qint64 Room; // what the disk leaves free
        std::function<bool()> Run;
        QString Message;
    } cases[] = {
        {"Save As without room to close the file", size / 2, [this] { return Mgr().SaveAs(); },
         Format(TXoRSStore::Sole()->CannotCopyFileFmt(), path, copy, QString())},
        {"Save As for the other organiser without room to close the file", size / 2,
         [this] { return Mgr().SaveAsCorvellanPIMFile(); },
         Format(TXoRSStore::Sole()->CannotCopyFileFmt(), path, copy, QString())},
        {"Save As with room for the copy but not to open it", size * 3 / 2, [this] { return Mgr().SaveAs(); },
         Format(TXoRSStore::Sole()->CannotOpenXoDBFileFmt(), copy, QString())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(filler);
        // The old filler is removed before the free space is measured, and the new one takes all
        // but the wanted room. With 20 MB free and a room of 3 MB, for example, it becomes 17 MB.
        WriteBytes(filler, QByteArray(QStorageInfo(disk.FilePath(QString())).bytesAvailable() - c.Room, 'f'));
        Dialogs().Messages.clear();
        FClient.Log.clear();
        // Starts as true, so that a command that threw, and so gave no answer, fails the next
        // check as well.
        bool saved = true;
        EXPECT_NO_THROW(saved = c.Run());
        EXPECT_FALSE(saved);
        ASSERT_EQ(Dialogs().Messages.size(), 1) << Dialogs().Messages.join('|').toStdString();
        const QString message = Dialogs().Messages.at(0);
        // The expected text was formatted with an empty reason, so the comparison covers the part
        // before the first carriage return. The reason is checked apart, as the system's own text
        // for ENOSPC.
        EXPECT_TRUE(message.startsWith(c.Message.section(QLatin1Char('\r'), 0, 0))) << message.toStdString();
        EXPECT_TRUE(message.contains(qt_error_string(ENOSPC))) << message.toStdString();
        EXPECT_EQ(FClient.Log, QStringList({"CanClose", "BeforeClose", "AfterOpen"}));
        ASSERT_TRUE(IsOpen(path));
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ(QDir(disk.FilePath(QString())).entryList(QDir::Files, QDir::Name),
                  QStringList({"Notes.cvqw", "filler"}));
    }
    // The disk is a local object and goes at the end of this function, before TearDown would close
    // the file. The file has to be closed here, while its file system still exists.
    DBFile().TempClose();
}

// The Open, New and Save As dialogs start in the open data file's folder, and
// with no file open in the documents folder, never in the working folder.
TEST_F(XoDBFileMgrTest, TheFileDialogsStartInTheOpenFilesFolderOrTheDocuments)
{
    QStringList folders;
    // Notes the folder and cancels, so no dialog opens or creates a file and the calls that follow
    // start from the same state.
    const auto record = [&](const TXoFileDialogParams& AParams, QString&) {
        folders << AParams.InitialDir;
        return false;
    };
    Dialogs().OnOpenDialog = record;
    Dialogs().OnSaveDialog = record;
    const QString documents = QDir::cleanPath(TFileUtils::GetMyDocumentsPath());
    QString name;
    EXPECT_FALSE(Mgr().ExecuteOpenDialog(name));
    EXPECT_FALSE(Mgr().New(QString()));
    EXPECT_EQ(folders, QStringList({documents, documents}));

    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QString(), 1);
    ASSERT_TRUE(Mgr().Open(path));
    folders.clear();
    EXPECT_FALSE(Mgr().ExecuteOpenDialog(name));
    EXPECT_FALSE(Mgr().New(QString()));
    EXPECT_FALSE(Mgr().SaveAs());
    const QString folder = QFileInfo(path).absolutePath();
    EXPECT_EQ(folders, QStringList({folder, folder, folder}));
    // Guards the test itself: were the two folders the same, the comparison above could not tell
    // the open file's folder from the working folder.
    EXPECT_NE(folder, QDir::currentPath());
}

TEST_F(XoDBFileMgrTest, ACopyReplacesItsTargetWholeOrNotAtAll)
{
    const QString source = FilePath(QStringLiteral("a"));
    const QString target = FilePath(QStringLiteral("b"));
    WriteBytes(source, "new content");
    WriteBytes(target, "old content");
    QString error;
    ASSERT_TRUE(TXoDBFileMgr::CopyFileSafely(source, target, error));
    EXPECT_EQ(ReadBytes(target), QByteArray("new content"));
    // Both failures below happen at different ends, a source that is missing and a target folder
    // that is missing. Neither may touch the existing target, which still holds the content of the
    // successful copy.
    EXPECT_FALSE(TXoDBFileMgr::CopyFileSafely(FilePath(QStringLiteral("missing")), target, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(TXoDBFileMgr::CopyFileSafely(source, FilePath(QStringLiteral("no/such/dir/c")), error));
    EXPECT_EQ(ReadBytes(target), QByteArray("new content"));
    EXPECT_EQ(FolderFiles(), QStringList({"a", "b"})) << "no temporary file stays behind";
}

// ---- Backup ----------------------------------------------------------------------------------------

TEST_F(XoDBFileMgrTest, BackupCopiesTheClosedFileAndReopensIt)
{
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QStringLiteral("pw"), 2);
    AnswerPasswords({QStringLiteral("pw")});
    ASSERT_TRUE(Mgr().Open(path));
    FClient.Log.clear();

    // The answer is True although no copy was made, and the empty log shows that the file was not
    // even closed for it.
    EXPECT_TRUE(Mgr().Backup(path)) << "its own path: nothing to do";
    EXPECT_TRUE(FClient.Log.isEmpty());

    const QString first = FilePath(QStringLiteral("b1/Notes.cvqwbak"));
    const QString second = FilePath(QStringLiteral("Notes2.cvqwbak"));
    QDir().mkpath(FilePath(QStringLiteral("b1")));
    ASSERT_TRUE(Mgr().Backup(QStringList{first, second}));
    // One closing and one opening serve both targets. CanClose is missing, so unlike Save As a
    // backup does not ask the window for permission.
    EXPECT_EQ(FClient.Log, QStringList({"BeforeClose", "AfterOpen"}));
    EXPECT_TRUE(IsOpen(path));
    EXPECT_EQ(StoredFileKind(first), QStringLiteral("encrypted")) << "a password-protected file is copied encrypted";
    EXPECT_EQ(ReadBytes(first), ReadBytes(second));

    int copies = 0;
    // The first call claims success without writing anything and the later ones fail. Of three
    // targets the third is therefore not reached, and the file still has to be opened again.
    TXoDBFileMgr::SetCopyFileFunc(
        [&](const QString&, const QString&, QString&) { return ++copies > 1 ? false : true; });
    EXPECT_FALSE(Mgr().Backup(
        QStringList{FilePath(QStringLiteral("x")), FilePath(QStringLiteral("y")), FilePath(QStringLiteral("z"))}));
    EXPECT_EQ(copies, 2) << "the copying stops at the first failure";
    EXPECT_TRUE(IsOpen(path));
    EXPECT_EQ(Rows(), 2);
}

// A new data file is its owner's alone (mode 0600), made from the template
// beside the program (which the engine made group-writable) or by the script,
// and so is every copy the program makes of it: the copy of Save As, a
// backup, the automatic backups of each generation.
TEST_F(XoDBFileMgrTest, ANewFileAndItsCopiesAreTheirOwnersAlone)
{
    const auto mode = [](const QString& APath) {
        struct stat st = {};
        return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // When the engine made a closed file's database: a copy keeps it.
    const auto made = [](const QString& APath) {
        // The creation date is stored inside the database, so a file copied from the template has
        // the template's date, while a file built by the script gets one of its own.
        return TFbTestDb::Attach(APath, QStringLiteral("SYSDBA"))
            ->Scalar(QStringLiteral("SELECT MON$CREATION_DATE FROM MON$DATABASE"))
            .toDateTime();
    };
    const QString autoBackups = AutoBackupFolder();
    for (const bool fromTemplate : {true, false}) {
        SCOPED_TRACE(fromTemplate ? "from the template" : "by the script");
        // The two passes differ in whether a template exists. It is made here for the first pass
        // and removed at its end, so New finds none in the second pass and has to use the script.
        if (fromTemplate)
            TXo5FirebirdDBFile::ClassType()->Create()->MakeTemplateFile(TAppInfo::TemplateFile());
        const QString folder = FilePath(fromTemplate ? QStringLiteral("template") : QStringLiteral("script"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Notes.cvqw");
        ASSERT_TRUE(Mgr().New(path)) << Dialogs().Messages.join('|').toStdString();

        const QString copy = folder + QStringLiteral("/Copy.cvqw");
        Dialogs().OnSaveDialog = [&](const TXoFileDialogParams&, QString& AName) {
            AName = copy;
            return true;
        };
        ASSERT_TRUE(Mgr().SaveAs());
        const QString backup = folder + QStringLiteral("/Copy.cvqwbak");
        ASSERT_TRUE(Mgr().Backup(backup));
        DBFile().Close({}, true, false);
        // Three runs fill the three generations, because each one first moves the earlier backups
        // one name further. The original path can be used although Save As switched to the copy,
        // since the file still exists.
        TXoDBFileMgr::AutoBackup(path);
        TXoDBFileMgr::AutoBackup(path);
        TXoDBFileMgr::AutoBackup(path);
        if (fromTemplate) {
            EXPECT_EQ(made(path), made(TAppInfo::TemplateFile())) << "the file was not copied from the template";
        }

        const struct {
            const char* Name;
            QString Path;
        } files[] = {
            {"the new file", path},
            {"the copy of Save As", copy},
            {"the backup", backup},
            {"the automatic backup", autoBackups + QStringLiteral("Notes.cvqw")},
            {"the automatic backup before", autoBackups + QStringLiteral("Notes-old.cvqw")},
            {"the oldest automatic backup", autoBackups + QStringLiteral("Notes-old-2.cvqw")},
        };
        for (const auto& file : files)
            EXPECT_EQ(mode(file.Path), 0600) << file.Name;
        QFile::remove(TAppInfo::TemplateFile());
        // The second pass uses the same file name, so the backups of the first have to go, or
        // their modes would be tested again.
        QDir(autoBackups).removeRecursively();
    }
}

// ---- Automatic backup ----------------------------------------------------------------------------

TEST_F(XoDBFileMgrTest, AutomaticBackupsKeepThreeGenerations)
{
    const QString path = FilePath(QStringLiteral("Notes.cvqw"));
    const QString folder = AutoBackupFolder();
    // Four rounds for three names. After the third, the files hold generations 3, 2 and 1; the
    // fourth moves 3 to "-old" and 2 to "-old-2", and generation 1 is gone.
    for (int generation = 1; generation <= 4; ++generation) {
        WriteBytes(path, QByteArray("generation ") + QByteArray::number(generation));
        TXoDBFileMgr::AutoBackup(path);
    }
    EXPECT_EQ(ReadBytes(folder + QStringLiteral("Notes.cvqw")), QByteArray("generation 4"));
    EXPECT_EQ(ReadBytes(folder + QStringLiteral("Notes-old.cvqw")), QByteArray("generation 3"));
    EXPECT_EQ(ReadBytes(folder + QStringLiteral("Notes-old-2.cvqw")), QByteArray("generation 2"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);

    // A file of the backup folder itself is never copied onto itself.
    const QString inside = folder + QStringLiteral("Notes.cvqw");
    TXoDBFileMgr::AutoBackup(inside);
    EXPECT_EQ(ReadBytes(inside), QByteArray("generation 4"));
    // If the call had moved the generations along, "-old-2" would now hold generation 3, which
    // stood in "-old" before. Checking this together with the content above shows that neither
    // copying nor moving took place.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Notes-old-2.cvqw")) &&
                 ReadBytes(folder + QStringLiteral("Notes-old-2.cvqw")) == QByteArray("generation 3"));
}

TEST_F(XoDBFileMgrTest, OnARemovableDriveOneAutomaticBackupPerDayOfChange)
{
    const QString path = FilePath(QStringLiteral("Notes.cvqw"));
    const QString target = AutoBackupFolder() + QStringLiteral("Notes.cvqw");
    bool removable = true;
    QStringList asked;
    // Replaces the question to the system whether a path is on a removable drive. The variable is
    // read through the reference at each call, so the test can turn the drive into a fixed one
    // later.
    TXoDBFileMgr::SetRemovableDriveFunc([&](const QString& AFile) {
        asked << AFile;
        return removable;
    });
    WriteBytes(path, "monday");
    TXoDBFileMgr::AutoBackup(path);
    WriteBytes(path, "monday, later");
    TXoDBFileMgr::AutoBackup(path);
    // The second version was written on the same day as the first, so the existing backup stays.
    // What counts is the day the file was changed, not whether its content differs.
    EXPECT_EQ(ReadBytes(target), QByteArray("monday")) << "the same day of change";
    EXPECT_FALSE(asked.isEmpty());

    // Changed on another day.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moves the time of change to tomorrow without touching the content, so a new backup can come
    // only from the changed day. It then holds the text written last, "monday, later".
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    file.close();
    TXoDBFileMgr::AutoBackup(path);
    EXPECT_EQ(ReadBytes(target), QByteArray("monday, later"));

    removable = false;
    // Overwriting sets the time of change back to today. On a fixed drive the day does not matter,
    // and the backup follows at once.
    WriteBytes(path, "fixed drive");
    TXoDBFileMgr::AutoBackup(path);
    EXPECT_EQ(ReadBytes(target), QByteArray("fixed drive"));
}

TEST_F(XoDBFileMgrTest, ClosingAFileMakesItsAutomaticBackup)
{
    TXoDBFileMgr::RegisterAutoBackup();
    const QString path = FilePath(QStringLiteral("Notes.cvqw"));
    // The file is created and closed through the data file object, without the manager, so the
    // backup has to come from what RegisterAutoBackup connected to closing.
    DBFile().New(path, QString());
    DBFile().Close({}, true, false);
    EXPECT_EQ(ReadBytes(AutoBackupFolder() + QStringLiteral("Notes.cvqw")), ReadBytes(path));
}

// ---- Restore ---------------------------------------------------------------------------------------

TEST_F(XoDBFileMgrTest, RestoringABackupWithAnotherPasswordKeepsTheOpenFilesPassword)
{
    const QString backupSource = MakeFileWithRows(QStringLiteral("Old.cvqw"), QStringLiteral("old"), 5);
    const QString backup = FilePath(QStringLiteral("Old.cvqwbak"));
    ASSERT_TRUE(QFile::rename(backupSource, backup));
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QStringLiteral("mine"), 1);
    AnswerPasswords({QStringLiteral("mine")});
    ASSERT_TRUE(Mgr().Open(path));

    FLogins.clear();
    AnswerPasswords({QStringLiteral("old")});
    // The backup is read from a copy that only this user can reach.
    QString restoredFrom;
    // Keeps a copy of the scripted handler before replacing it, so that the new one can look at
    // the file and then pass the prompt on. Calling AnswerPasswords later would remove this
    // wrapper.
    const auto login = Dialogs().OnLogin;
    Dialogs().OnLogin = [&](const QString& AFile, QString& APassword, const QString& ADisplay,
                            const TXoCheckPasswordFunc& ACheck, bool ARemember) {
        restoredFrom = AFile;
        EXPECT_EQ(FileMode(QFileInfo(AFile).absolutePath()), 0700u);
        EXPECT_EQ(FileMode(AFile), 0600u);
        return login(AFile, APassword, ADisplay, ACheck, ARemember);
    };
    ASSERT_EQ(Mgr().Restore(backup), TRestoreResult::rrSuccess);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(restoredFrom).absolutePath())) << "the private copy is gone";
    EXPECT_EQ(FLogins, QStringList({"Old.cvqwbak"})) << "shown as the backup";
    EXPECT_TRUE(IsOpen(path));
    EXPECT_EQ(Rows(), 5);
    EXPECT_EQ(DBFile().Password(), QStringLiteral("mine"));
    DBFile().TempClose();
    // Check throws when the password does not open the file. Run on the closed file, it shows that
    // the old password was written into the restored database and is not merely remembered by the
    // object.
    EXPECT_NO_THROW(DBFile().Check(path, QStringLiteral("mine")));
    EXPECT_TRUE(QFileInfo::exists(backup));
}

TEST_F(XoDBFileMgrTest, RestoringToANamedFileMovesAnExistingOneAside)
{
    const QString backup = MakeFileWithRows(QStringLiteral("Backup.cvqwbak"), QString(), 4);
    const QString path = MakeFile(QStringLiteral("Notes.cvqw"));
    ASSERT_TRUE(Mgr().Open(path));
    const QString target = FilePath(QStringLiteral("sub/Restored.cvqw"));
    WriteBytes(target, "was here");

    ASSERT_EQ(Mgr().Restore(backup, target), TRestoreResult::rrSuccess);
    EXPECT_TRUE(IsOpen(target));
    EXPECT_EQ(Rows(), 4);
    // The file in the way keeps its content under a numbered name in the same folder. It is data
    // the user did not ask to replace, unlike the open file in a restore without a target.
    EXPECT_EQ(ReadBytes(FilePath(QStringLiteral("sub/Restored[1].cvqw"))), QByteArray("was here"));
    EXPECT_NE(StoredFileKind(path), QStringLiteral("missing"));
}

// A restore first asks whether the open file may close, as every command that
// closes it does: a refusal (an editor with unsaved changes) restores nothing.
TEST_F(XoDBFileMgrTest, ARestoreTheWindowRefusesRestoresNothing)
{
    const QString backup = MakeFileWithRows(QStringLiteral("Backup.cvqwbak"), QString(), 4);
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QString(), 1);
    ASSERT_TRUE(Mgr().Open(path));
    FClient.AllowClose = false;
    // An empty target means the open file; naming that file's own path has to behave in the same
    // way.
    for (const QString& target : {QString(), path}) {
        SCOPED_TRACE(target.toStdString());
        FClient.Log.clear();
        // The refusal is reported with the same value as a cancelled password prompt; there is no
        // message to go with it.
        EXPECT_EQ(Mgr().Restore(backup, target), TRestoreResult::rrInvalidPassword);
        EXPECT_EQ(FClient.Log, QStringList({"CanClose"}));
        ASSERT_TRUE(IsOpen(path));
        EXPECT_EQ(Rows(), 1);
    }
    EXPECT_TRUE(Dialogs().Messages.isEmpty());
    EXPECT_EQ(FolderFiles(), QStringList({"Backup.cvqwbak", "Notes.cvqw"}));
}

// A restore over the open file, named or not (the dialog names it), whose copy
// fails leaves the file under its name, whole and open again.
TEST_F(XoDBFileMgrTest, AFailedRestoreOverTheOpenFileLeavesItUnderItsName)
{
    const QString backup = MakeFileWithRows(QStringLiteral("Backup.cvqwbak"), QString(), 4);
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QString(), 1);
    ASSERT_TRUE(Mgr().Open(path));
    TXoDBFileMgr::SetCopyFileFunc([](const QString&, const QString&, QString& AError) {
        AError = QStringLiteral("No space left on device");
        return false;
    });
    for (const QString& target : {QString(), path}) {
        SCOPED_TRACE(target.toStdString());
        FClient.Log.clear();
        // Since the copy hook fails before anything is written, the open file must come back under
        // its own name, with no numbered file beside it.
        EXPECT_EQ(Mgr().Restore(backup, target), TRestoreResult::rrCopyFileFail);
        EXPECT_EQ(FClient.Log, QStringList({"CanClose", "BeforeClose", "AfterOpen"}));
        ASSERT_TRUE(IsOpen(path));
        EXPECT_EQ(Rows(), 1);
        EXPECT_EQ(FolderFiles(), QStringList({"Backup.cvqwbak", "Notes.cvqw"}));
    }
}

// The same on a disk that really fills up.
TEST_F(XoDBFileMgrTest, ARestoreOntoAFullDiskLeavesTheFileUnderItsName)
{
    // The backup is made outside the small disk and with many more rows than the open file, so its
    // size alone decides that it cannot fit there.
    const QString backup = MakeFileWithRows(QStringLiteral("Backup.cvqwbak"), QString(), 6000);
    TSmallDisk disk(FilePath(QStringLiteral("disk")), 24 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error().toStdString();
    const QString path = MakeFileWithRows(QStringLiteral("disk/Notes.cvqw"), QString(), 1);
    const QString filler = disk.FilePath(QStringLiteral("filler"));
    // Leaves half the size of the backup free. Copying it therefore starts and then runs out of
    // space, and what was written has to be removed again.
    WriteBytes(filler, QByteArray(QStorageInfo(disk.FilePath(QString())).bytesAvailable() -
                                      QFileInfo(backup).size() / 2,
                                  'f'));
    ASSERT_TRUE(Mgr().Open(path));
    for (const QString& target : {QString(), path}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(Mgr().Restore(backup, target), TRestoreResult::rrCopyFileFail);
        ASSERT_TRUE(IsOpen(path));
        EXPECT_EQ(Rows(), 1);
        EXPECT_EQ(QDir(disk.FilePath(QString())).entryList(QDir::Files, QDir::Name),
                  QStringList({"Notes.cvqw", "filler"}));
    }
    DBFile().TempClose();
}

// A file's own backup restored over it, as the dialog does: the old file is
// kept only until the restored one opens, and no copy of it stays behind.
TEST_F(XoDBFileMgrTest, RestoringAFilesOwnBackupLeavesNoCopyOfTheOldFile)
{
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QString(), 3);
    ASSERT_TRUE(Mgr().Open(path));
    const QString backup = FilePath(QStringLiteral("Notes.cvqwbak"));
    ASSERT_TRUE(Mgr().Backup(backup));
    // Makes the open file differ from its backup, so that three rows afterwards can only come from
    // the restore.
    Exec({QStringLiteral("DELETE FROM T_Rows")});
    ASSERT_EQ(Mgr().Restore(backup, path), TRestoreResult::rrSuccess) << Dialogs().Messages.join('|').toStdString();
    ASSERT_TRUE(IsOpen(path));
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(FolderFiles(), QStringList({"Notes.cvqw", "Notes.cvqwbak"}));
}

// A restored copy that does not open (a damaged write, a file another program
// holds) is replaced by the file that was there, on a file system with hard
// links and on one without (FAT and exFAT refuse link() with EPERM): over the
// open file, named or not, and over another file of the chosen name. The
// file that was open opens again with its rows; nothing else stays.
TEST_F(XoDBFileMgrTest, ARestoredCopyThatDoesNotOpenGivesBackTheFileThatWasThere)
{
    const QString backup = MakeFileWithRows(QStringLiteral("Backup.cvqwbak"), QString(), 4);
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QString(), 1);
    const QString other = MakeFileWithRows(QStringLiteral("Other.cvqw"), QString(), 2);
    const QByteArray otherBytes = ReadBytes(other);
    ASSERT_TRUE(Mgr().Open(path));
    int heldFd = -1;
    const struct {
        const char* Name;
        std::function<void(const QString&)> Spoil; // what becomes of the copy once it is written
    } damages[] = {
        {"a damaged write", [](const QString& ACopy) {
             // Opened for reading and writing, so the file is not truncated: the first 1024 bytes
             // are overwritten and the size stays the same.
             QFile file(ACopy);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write(QByteArray(1024, '\x5a'));
         }},
        {"a copy another program holds", [&heldFd](const QString& ACopy) {
             // An flock lock belongs to the open file description, so it also stands against a
             // second opening in this same process. It takes effect as long as heldFd stays open,
             // which has to cover the whole restore.
             heldFd = ::open(QFile::encodeName(ACopy).constData(), O_RDWR | O_CLOEXEC);
             ASSERT_GE(heldFd, 0);
             ASSERT_EQ(::flock(heldFd, LOCK_EX), 0);
         }},
    };
    for (const bool hardLinks : {true, false}) {
        TFileUtils::TFileSystemCalls calls = FileSystemCalls(hardLinks);
        // The set of calls in force before is kept and put back at the end of the round, since it
        // applies to the whole process.
        const TFileUtils::TFileSystemCalls previous = TFileUtils::SetFileSystemCalls(calls);
        for (const auto& damage : damages) {
            // Makes the real copy first and spoils it afterwards, so the copy step reports success
            // and the trouble shows only when the restored file is opened.
            TXoDBFileMgr::SetCopyFileFunc([&](const QString& ASource, const QString& ADest, QString& AError) {
                if (!TXoDBFileMgr::CopyFileSafely(ASource, ADest, AError))
                    return false;
                damage.Spoil(ADest);
                return true;
            });
            for (const QString& target : {QString(), path, other}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, onto %3")
                                 .arg(hardLinks ? "with hard links" : "without hard links", damage.Name,
                                      target.isEmpty() ? QStringLiteral("the open file") : target)
                                 .toStdString());
                FClient.Log.clear();
                Dialogs().Messages.clear();
                EXPECT_EQ(Mgr().Restore(backup, target), TRestoreResult::rrCopyFileFail);
                // Releases the lock once the restore is over. The variable goes back to -1, so
                // that a later round does not close a descriptor number that by then may belong to
                // something else.
                if (heldFd >= 0)
                    ::close(heldFd);
                heldFd = -1;
                EXPECT_EQ(Dialogs().Messages.size(), 1) << Dialogs().Messages.join('|').toStdString();
                EXPECT_EQ(FClient.Log, QStringList({"CanClose", "BeforeClose", "AfterOpen"}));
                ASSERT_TRUE(IsOpen(path)) << "the file that was open is open again";
                EXPECT_EQ(Rows(), 1);
                // For a restore onto Other.cvqw this shows that it was put back; in the other
                // rounds it shows that a file not concerned was left alone.
                EXPECT_EQ(ReadBytes(other), otherBytes) << "the other file is back under its name";
                EXPECT_EQ(FolderFiles(), QStringList({"Backup.cvqwbak", "Notes.cvqw", "Other.cvqw"}));
                EXPECT_TRUE(QDir(FDir.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
            }
        }
        TFileUtils::SetFileSystemCalls(previous);
    }
}

// The file that was at a restore's target is put back when the restored copy
// does not open. Where that rename is refused (a busy name on a network share,
// where hard links are missing too, answers EBUSY) the file is kept where the
// user can find it, and the user is told where: beside the target when only
// its own name is refused, in the work folder when every move of it is;
// nothing removes it. Over the open file and over another file, on a file
// system with hard links and on one without.
TEST_F(XoDBFileMgrTest, ARestoreWhosePutBackIsRefusedKeepsTheOldFileAndSaysWhere)
{
    // The backup and the sources stay for the whole test. Notes.cvqw and Other.cvqw are copied
    // afresh from the sources in each round, because a round is meant to end with the old file
    // away from its name.
    const QString backup = MakeFileWithRows(QStringLiteral("Backup.cvqwbak"), QString(), 4);
    ASSERT_TRUE(QDir().mkpath(FilePath(QStringLiteral("source"))));
    const QString notesSource = MakeFileWithRows(QStringLiteral("source/Notes.cvqw"), QString(), 1);
    const QString otherSource = MakeFileWithRows(QStringLiteral("source/Other.cvqw"), QString(), 2);
    const QString path = FilePath(QStringLiteral("Notes.cvqw"));
    const QString other = FilePath(QStringLiteral("Other.cvqw"));
    // The restored copy is damaged on its way: it does not open.
    TXoDBFileMgr::SetCopyFileFunc([](const QString& ASource, const QString& ADest, QString& AError) {
        if (!TXoDBFileMgr::CopyFileSafely(ASource, ADest, AError))
            return false;
        QFile file(ADest);
        if (!file.open(QIODevice::ReadWrite))
            return false;
        file.write(QByteArray(1024, '\x5a'));
        return true;
    });
    for (const bool hardLinks : {true, false}) {
        for (const bool everyMove : {false, true}) {
            for (const QString& target : {QString(), other}) {
                SCOPED_TRACE(QStringLiteral("%1, %2 refused, onto %3")
                                 .arg(hardLinks ? "with hard links" : "without hard links",
                                      everyMove ? "every move of the old file" : "its own name",
                                      target.isEmpty() ? QStringLiteral("the open file") : target)
                                 .toStdString());
                if (DBFile().Active())
                    DBFile().TempClose();
                // Clears what the round before left, the kept old file included, whether it lies
                // beside the target or in a work folder. The backup and the sources are spared.
                for (const QFileInfo& entry : QDir(FDir.Path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
                    if (entry.fileName() != QLatin1String("Backup.cvqwbak") &&
                        entry.fileName() != QLatin1String("source"))
                        entry.isDir() ? (void)QDir(entry.filePath()).removeRecursively()
                                      : (void)QFile::remove(entry.filePath());
                ASSERT_TRUE(QFile::copy(notesSource, path));
                ASSERT_TRUE(QFile::copy(otherSource, other));
                ASSERT_TRUE(Mgr().Open(path));
                const QString old = target.isEmpty() ? path : target;
                // The test follows the old file by its inode, as its name after the refused moves
                // is for the manager to choose.
                const ino_t oldInode = InodeOf(old);
                // Once the restored copy has the target's name, the old file's
                // moves are refused.
                bool replaced = false;
                TFileUtils::TFileSystemCalls calls = FileSystemCalls(hardLinks);
                // Refuses nothing until the restored copy stands at the target, so setting the old
                // file aside still works. After that a move is refused when its source is the old
                // file and, unless everyMove is set, when it leads to the old name. With everyMove
                // false, a move to another name beside the target remains possible.
                auto refused = [&](const char* AOld, const char* ANew) {
                    return replaced && InodeOf(QFile::decodeName(AOld)) == oldInode &&
                           (everyMove || QFile::decodeName(ANew) == old);
                };
                calls.Rename = [&](const char* AOld, const char* ANew) {
                    if (refused(AOld, ANew)) {
                        errno = EBUSY;
                        return -1;
                    }
                    const int result = ::rename(AOld, ANew);
                    // The target now has an inode other than the old file's, which means that the
                    // restored copy has arrived there. From here on the old file's moves are
                    // refused.
                    if (result == 0 && QFile::decodeName(ANew) == old && InodeOf(old) != oldInode)
                        replaced = true;
                    return result;
                };
                calls.RenameNoReplace = [&](const char* AOld, const char* ANew) {
                    if (refused(AOld, ANew)) {
                        errno = EBUSY;
                        return -1;
                    }
                    // The real call behind the stub: with RENAME_NOREPLACE the kernel refuses a
                    // move onto an existing name, so no file is overwritten.
                    return ::renameat2(AT_FDCWD, AOld, AT_FDCWD, ANew, RENAME_NOREPLACE);
                };
                const TFileUtils::TFileSystemCalls previous = TFileUtils::SetFileSystemCalls(calls);
                Dialogs().Messages.clear();
                const TRestoreResult result = Mgr().Restore(backup, target);
                // Put back directly after the restore, before any check can leave the function:
                // the lambdas refer to variables of this round and must not be called after it.
                TFileUtils::SetFileSystemCalls(previous);
                EXPECT_EQ(result, TRestoreResult::rrCopyFileFail);
                // Confirms that the round reached the case it is about. Had the restored copy not
                // arrived at the target, no move would have been refused.
                EXPECT_TRUE(replaced);
                // Where the old file is now.
                QString kept;
                // Searches the subfolders and hidden files as well, since with all moves refused
                // the old file stays in the work folder.
                QDirIterator files(FDir.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                while (files.hasNext()) {
                    const QString file = files.next();
                    if (InodeOf(file) == oldInode)
                        kept = file;
                }
                ASSERT_FALSE(kept.isEmpty()) << "the old file is kept";
                if (!everyMove) {
                    EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(old).absolutePath())
                        << kept.toStdString() << " is beside the target";
                }
                // The message has to hold the full path at which the file was found, so the user
                // can get to it without a search.
                EXPECT_TRUE(Dialogs().Messages.join(QLatin1Char('\n')).contains(kept))
                    << "the user is told where it is: " << Dialogs().Messages.join('|').toStdString();
            }
        }
    }
}

// An observer of the data file that fails once the file at APath opens, and
// then fails the close that follows.
class TFailingOpenObserver : public TObject, public IXoDBFileObserver {
public:
    void DBFileOpened(TXoDBFileBase* ADBFile) override
    {
        // Acts on one file and one opening. The flag is cleared before the exception, so the old
        // file can be opened again under the same path without a second failure.
        if (ADBFile->FilePathName() != Path || !Armed)
            return;
        Armed = false;
        FailClose = true;
        throw Exception(QStringLiteral("the window cannot show the file"));
    }
    void DBFileClosing(TXoDBFileBase*) override
    {
        // Clears the flag while reading it. The first close after the failed opening throws, and
        // the closes after that go through, which the put-back and the reopening depend on.
        if (std::exchange(FailClose, false))
            throw Exception(QStringLiteral("the window cannot let go of the file"));
    }
    TObject* GetObject() override { return this; }
    QString Path;
    bool Armed = false;
    bool FailClose = false;
};

// A restored file whose opening fails, and whose closing then fails too,
// still gives back the file that was there: the failed close does not skip
// the put-back. The file that was open opens again.
TEST_F(XoDBFileMgrTest, ARestoreWhoseFailedFileAlsoFailsToCloseStillPutsTheOldFileBack)
{
    const QString backup = MakeFileWithRows(QStringLiteral("Backup.cvqwbak"), QString(), 4);
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QString(), 1);
    const QString other = MakeFileWithRows(QStringLiteral("Other.cvqw"), QString(), 2);
    const QByteArray otherBytes = ReadBytes(other);
    ASSERT_TRUE(Mgr().Open(path));
    TFailingOpenObserver observer;
    // Registered by address, so the observer has to be unregistered before it goes out of scope at
    // the end of this test.
    TXoDBFileBase::RegisterObserver(&observer);
    for (const bool hardLinks : {true, false}) {
        TFileUtils::TFileSystemCalls calls = FileSystemCalls(hardLinks);
        const TFileUtils::TFileSystemCalls previous = TFileUtils::SetFileSystemCalls(calls);
        for (const QString& target : {QString(), other}) {
            SCOPED_TRACE(QStringLiteral("%1, onto %2")
                             .arg(hardLinks ? "with hard links" : "without hard links",
                                  target.isEmpty() ? QStringLiteral("the open file") : target)
                             .toStdString());
            observer.Path = target.isEmpty() ? path : target;
            observer.Armed = true;
            FClient.Log.clear();
            TRestoreResult result = TRestoreResult::rrSuccess;
            EXPECT_NO_THROW(result = Mgr().Restore(backup, target));
            EXPECT_EQ(result, TRestoreResult::rrCopyFileFail);
            // Armed is cleared only when the file at the watched path reports that it opened. This
            // shows that the failure came from the observer and not from an earlier step.
            EXPECT_FALSE(observer.Armed) << "the restored file opened";
            ASSERT_TRUE(IsOpen(path)) << "the file that was open is open again";
            EXPECT_EQ(Rows(), 1);
            EXPECT_EQ(ReadBytes(other), otherBytes) << "the other file is back under its name";
            EXPECT_EQ(FolderFiles(), QStringList({"Backup.cvqwbak", "Notes.cvqw", "Other.cvqw"}));
            EXPECT_TRUE(QDir(FDir.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        }
        TFileUtils::SetFileSystemCalls(previous);
    }
    TXoDBFileBase::UnregisterObserver(&observer);
}

// A file that a restore cut short left under its second name is put back
// only by opening it by its name: a new file or a copy made at that name
// is refused with a message, never written over it, and the file opens
// afterwards with its rows.
TEST_F(XoDBFileMgrTest, AFileARestoreCutShortSetAsideIsNeverWrittenOverByANewFileOrACopy)
{
    const QString source = MakeFileWithRows(QStringLiteral("Source.cvqw"), QString(), 2);
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QString(), 3);
    const struct {
        const char* Name;
        std::function<bool()> Write;
    } writers[] = {
        {"a new file", [&] { return Mgr().New(path); }},
        {"a copy (save-as, backup)",
         [&] {
             QString error;
             // CopyFileSafely returns its error as a text instead of showing it. It is passed to
             // the fake dialog here, so both writers can be checked by the same message list.
             const bool copied = TXoDBFileMgr::CopyFileSafely(source, path, error);
             if (!copied)
                 Dialogs().ShowInfo(error);
             return copied;
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.Name);
        // Leaves the file under a second name and its own name free, as a restore cut short does;
        // the path of the second name is returned.
        const QString aside = LeaveSetAsideByARestoreCutShort(path);
        Dialogs().Messages.clear();
        EXPECT_FALSE(writer.Write());
        EXPECT_TRUE(QFileInfo(aside).isFile()) << "the set-aside file stays";
        ASSERT_EQ(Dialogs().Messages.size(), 1);
        EXPECT_TRUE(Dialogs().Messages.at(0).contains(path)) << Dialogs().Messages.at(0).toStdString();
        // Opening by the original name is what moves the waiting file back. It is closed again
        // afterwards, so that the next writer can start from the same set-aside state.
        ASSERT_TRUE(Mgr().Open(path));
        EXPECT_EQ(Rows(), 3);
        DBFile().TempClose();
    }
}

// A restore onto the name of a file that a restore cut short left waiting
// (the user restores an old backup to get the file back) is refused as a new
// file or a copy is: the waiting file stays, the user is told how to get it
// back, and the file that was open opens again. The waiting file then opens
// by its name with its rows.
TEST_F(XoDBFileMgrTest, ARestoreOntoTheNameOfAFileARestoreCutShortSetAsideIsRefused)
{
    const QString backup = MakeFileWithRows(QStringLiteral("Backup.cvqwbak"), QString(), 4);
    const QString other = MakeFileWithRows(QStringLiteral("Other.cvqw"), QString(), 2);
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QString(), 3);
    const QString aside = LeaveSetAsideByARestoreCutShort(path);
    ASSERT_TRUE(Mgr().Open(other));
    FClient.Log.clear();

    EXPECT_EQ(Mgr().Restore(backup, path), TRestoreResult::rrCopyFileFail);
    // The message gives both paths: the name asked for and the place where the waiting file lies.
    EXPECT_EQ(Dialogs().Messages, QStringList({Format(TXoRSStore::Sole()->SetAsideFileWaitsFmt(), path, aside)}));
    EXPECT_TRUE(QFileInfo(aside).isFile()) << "the waiting file stays";
    EXPECT_FALSE(QFileInfo::exists(path)) << "nothing was written at its name";
    EXPECT_EQ(FClient.Log, QStringList({"CanClose", "BeforeClose", "AfterOpen"}));
    ASSERT_TRUE(IsOpen(other)) << "the file that was open is open again";
    EXPECT_EQ(Rows(), 2);

    ASSERT_TRUE(Mgr().Open(path));
    EXPECT_EQ(Rows(), 3);
}

TEST_F(XoDBFileMgrTest, AnInvalidOrCancelledBackupLeavesTheOpenFileOpen)
{
    const QString path = MakeFile(QStringLiteral("Notes.cvqw"));
    const QString locked = MakeFile(QStringLiteral("Locked.cvqwbak"), QStringLiteral("pw"));
    ASSERT_TRUE(Mgr().Open(path));
    const QString junk = FilePath(QStringLiteral("Junk.cvqwbak"));
    WriteBytes(junk, QByteArray(8192, 'j'));
    EXPECT_EQ(Mgr().Restore(junk), TRestoreResult::rrInvalidFileFormat);
    EXPECT_EQ(Dialogs().Messages,
              QStringList({Format(TXoRSStore::Sole()->InvalidBackupFileFormatFmt(), junk, TAppInfo::ProductName())}));
    EXPECT_TRUE(IsOpen(path));

    AnswerPasswords({});
    EXPECT_EQ(Mgr().Restore(locked), TRestoreResult::rrInvalidPassword);
    EXPECT_TRUE(IsOpen(path));
    // A backup that does not exist gets the same result as one with unusable content, and the open
    // file stays open in each of these cases.
    EXPECT_EQ(Mgr().Restore(FilePath(QStringLiteral("missing.cvqwbak"))), TRestoreResult::rrInvalidFileFormat);
    EXPECT_TRUE(IsOpen(path));
}

TEST_F(XoDBFileMgrTest, AnOlderBackupIsUpgradedInATemporaryCopy)
{
    const QString prepared = MakeFileWithRows(QStringLiteral("Prepared.cvqw"), QString(), 6);
    // The content is mere text: the extension marks the backup as an older one, and the upgrader
    // made below supplies a prepared database in place of a converted one.
    const QString backup = FilePath(QStringLiteral("Old.cvqxbak"));
    WriteBytes(backup, "an older backup");
    const QString path = MakeFile(QStringLiteral("Notes.cvqw"));
    ASSERT_TRUE(Mgr().Open(path));
    auto ui = std::make_shared<TRunningUpgradeUI>();
    TXoDBFileServices::SetUpgradeUI(ui);
    QString upgradedTo;
    TXo5FirebirdDBFile::SetUpgraderFactory(
        [&](const TCreateXoDBFileProc&, const QString& AOriginal, const QString& ATarget) {
            // Notes where the upgrade was told to write, which the checks below use to see that
            // the target lay outside the data folder and was removed with its folder.
            upgradedTo = ATarget;
            return std::make_unique<TCopyingUpgrader>(AOriginal, ATarget, prepared);
        });
    ASSERT_EQ(Mgr().Restore(backup), TRestoreResult::rrSuccess) << Dialogs().Messages.join('|').toStdString();
    EXPECT_NE(QFileInfo(upgradedTo).absolutePath(), FDir.Path()) << "a temporary copy was upgraded";
    EXPECT_FALSE(QFileInfo::exists(upgradedTo)) << "the temporary copies are gone";
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(upgradedTo).absolutePath()));
    EXPECT_EQ(ReadBytes(backup), QByteArray("an older backup"));
    EXPECT_TRUE(IsOpen(path));
    EXPECT_EQ(Rows(), 6);
    EXPECT_TRUE(ui->Infos.isEmpty()) << "no success message";
}

// ---- Compact -----------------------------------------------------------------------------------------

TEST_F(XoDBFileMgrTest, CompactShrinksAFileWithManyDeletedRowsAndKeepsTheRest)
{
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QStringLiteral("pw"), 3000);
    // Two answers, for the two openings through the manager below. Compact gets none, so it has to
    // open the file again with the password it already has.
    AnswerPasswords({QStringLiteral("pw"), QStringLiteral("pw")});
    ASSERT_TRUE(Mgr().Open(path));
    Exec({QStringLiteral("DELETE FROM T_Rows WHERE C_ID >= 100")});
    const int kept = Rows();
    // Closed before its size is taken, so that the sizes before and after the compaction are both
    // those of a closed file.
    DBFile().TempClose();
    const qint64 before = QFileInfo(path).size();
    ASSERT_TRUE(Mgr().Open(path));
    FClient.Log.clear();

    Mgr().Compact();
    EXPECT_EQ(Dialogs().Messages, QStringList({Format(TXoRSStore::Sole()->CompactSuccessPromptFmt(), path)}));
    EXPECT_EQ(FClient.Log, QStringList({"CanClose", "BeforeClose", "AfterOpen"}));
    EXPECT_TRUE(IsOpen(path));
    EXPECT_EQ(Rows(), kept);
    EXPECT_EQ(DBFile().Password(), QStringLiteral("pw"));
    DBFile().TempClose();
    EXPECT_LT(QFileInfo(path).size(), before);
    EXPECT_EQ(FolderFiles(), QStringList({"Notes.cvqw"})) << "no temporary file stays behind";
}

TEST_F(XoDBFileMgrTest, AFailedCompactIsToldAndLeavesTheFile)
{
    const QString path = FilePath(QStringLiteral("Plain.bin"));
    WriteBytes(path, QByteArray(8192, 'p'));
    // Hidden entries are included, so a work folder with a hidden name would be found.
    auto entries = [this]() {
        return QDir(FDir.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    };
    EXPECT_THROW(TXoDBFileCompactor::Compact(path), Exception);
    EXPECT_EQ(ReadBytes(path), QByteArray(8192, 'p'));
    EXPECT_EQ(entries(), QStringList({"Plain.bin"})) << "the private work folder goes too";
    EXPECT_THROW(TXoDBFileCompactor::Compact(FilePath(QStringLiteral("missing"))), Exception);

    // A data file that another program holds is left alone.
    const QString held = MakeFile(QStringLiteral("Held.cvqw"));
    const qint64 size = QFileInfo(held).size();
    // A separate descriptor with a shared lock plays the other program. That is enough to stop the
    // compaction, which has to fail with EInOutError before it changes the file.
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    EXPECT_THROW(TXoDBFileCompactor::Compact(held), EInOutError);
    ::close(fd);
    EXPECT_EQ(QFileInfo(held).size(), size);
    EXPECT_EQ(entries(), QStringList({"Held.cvqw", "Plain.bin"}));
}

// ---- Faults found with shared and protected files --------------------------------------------------

// Every backup of a password-protected file is encrypted: the restore finds
// its password (the open file's own first, then the user's answers) on a
// private copy before anything is closed or replaced.
TEST_F(XoDBFileMgrTest, AnEncryptedBackupIsRestoredOnlyOnceItsPasswordOpensIt)
{
    const QString otherBackup = FilePath(QStringLiteral("Other.cvqwbak"));
    ASSERT_TRUE(QFile::rename(MakeEncryptedFileWithRows(QStringLiteral("Other.cvqw"), QStringLiteral("other"), 5),
                              otherBackup));
    ASSERT_EQ(StoredFileKind(otherBackup), QStringLiteral("encrypted"));
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QStringLiteral("mine"), 3);
    AnswerPasswords({QStringLiteral("mine")});
    ASSERT_TRUE(Mgr().Open(path));

    // A backup of the open file itself.
    const QString backup = FilePath(QStringLiteral("Notes.cvqwbak"));
    ASSERT_TRUE(Mgr().Backup(backup));
    ASSERT_EQ(StoredFileKind(backup), QStringLiteral("encrypted"));
    // Empties the table, so three rows after the restore prove that the backup was read.
    Exec({QStringLiteral("DELETE FROM T_Rows")});
    FLogins.clear();
    ASSERT_EQ(Mgr().Restore(backup), TRestoreResult::rrSuccess) << Dialogs().Messages.join('|').toStdString();
    EXPECT_TRUE(FLogins.isEmpty()) << "the open file's own password opens its backup";
    EXPECT_TRUE(IsOpen(path));
    EXPECT_EQ(Rows(), 3);

    // Another file's backup: its password is asked for while the open file
    // is still open, again after a wrong one.
    AnswerPasswords({QStringLiteral("wrong"), QStringLiteral("other")});
    // AnswerPasswords has just installed a new handler; the wrapper is put around that one and
    // counts the prompts that come while the open file is still open.
    const auto login = Dialogs().OnLogin;
    int askedWhileOpen = 0;
    Dialogs().OnLogin = [&](const QString& AFile, QString& APassword, const QString& ADisplay,
                            const TXoCheckPasswordFunc& ACheck, bool ARemember) {
        askedWhileOpen += IsOpen(path) ? 1 : 0;
        return login(AFile, APassword, ADisplay, ACheck, ARemember);
    };
    FClient.Log.clear();
    ASSERT_EQ(Mgr().Restore(otherBackup), TRestoreResult::rrSuccess) << Dialogs().Messages.join('|').toStdString();
    EXPECT_EQ(FLogins, QStringList({"Other.cvqwbak", "Other.cvqwbak"}));
    EXPECT_EQ(askedWhileOpen, 2);
    EXPECT_EQ(FClient.Log, QStringList({"CanClose", "BeforeClose", "AfterOpen"}));
    EXPECT_TRUE(IsOpen(path));
    EXPECT_EQ(Rows(), 5);
    EXPECT_EQ(DBFile().Password(), QStringLiteral("mine")) << "the restored file keeps the replaced file's password";

    // Cancelled: nothing was closed or replaced.
    AnswerPasswords({QStringLiteral("wrong")});
    FClient.Log.clear();
    EXPECT_EQ(Mgr().Restore(otherBackup), TRestoreResult::rrInvalidPassword);
    // The question whether the file may close comes before the password, but BeforeClose does not
    // follow: the password has to be found before the file is closed.
    EXPECT_EQ(FClient.Log, QStringList({"CanClose"}));
    EXPECT_TRUE(IsOpen(path));
    EXPECT_EQ(Rows(), 5);
    DBFile().TempClose();
    EXPECT_NO_THROW(DBFile().Check(path, QStringLiteral("mine")));
    EXPECT_EQ(StoredFileKind(otherBackup), QStringLiteral("encrypted")) << "the backup itself is never changed";
}

// Closing for a backup encrypts the file; reopening decrypts it. A copy
// beside the file leaves the room for that, and a reopening that fails is
// told instead of escaping.
TEST_F(XoDBFileMgrTest, ABackupReopensTheFileOrTellsWhyItCannot)
{
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QStringLiteral("pw"), 2);
    AnswerPasswords({QStringLiteral("pw")});
    ASSERT_TRUE(Mgr().Open(path));
    const qint64 size = QFileInfo(path).size();

    QStringList asked;
    // Pretends there is room for one and a half times the file. The copy would need the size once
    // and opening the file again would need it a second time. For a file of 4 MB, 6 MB are free,
    // the copy leaves 2 MB, and the decrypted form would not fit.
    TXoDBFileMgr::SetFreeSpaceFunc([&](const QString& AFolder) {
        asked << AFolder;
        return size * 3 / 2;
    });
    const QString beside = FilePath(QStringLiteral("Notes.cvqwbak"));
    EXPECT_FALSE(Mgr().Backup(beside)) << "the copy would leave no room to open the file again";
    EXPECT_FALSE(QFileInfo::exists(beside));
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_TRUE(IsOpen(path));
    EXPECT_EQ(Rows(), 2);
    TXoDBFileMgr::SetFreeSpaceFunc({});

    // An encryption whose file cannot be decrypted again (as when the disk
    // is full by then).
    class TBrokenEncryption : public IXoDBFileEncryption {
    public:
        void Encrypt(const QString& AFilePathName, const QString& APassword, bool, int AMode) override
        {
            // Encrypts as usual and then overwrites 64 bytes from offset 40, which leaves a file
            // that looks encrypted but does not decrypt. Closing succeeds, and the failure shows
            // when the file is opened again.
            TXoDBFileEncryption3::Encrypt(AFilePathName, APassword, false, AMode);
            QFile file(AFilePathName);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.seek(40);
            file.write(QByteArray(64, '\x5a'));
        }
    };
    TXoDBFileServices::SetEncryption(std::make_shared<TBrokenEncryption>());
    FClient.Log.clear();
    bool result = true;
    EXPECT_NO_THROW(result = Mgr().Backup(FilePath(QStringLiteral("second.cvqwbak"))));
    EXPECT_FALSE(result);
    // The list was not cleared after the refused backup above, so a single message also means that
    // the refusal put none into it.
    ASSERT_EQ(Dialogs().Messages.size(), 1);
    EXPECT_TRUE(Dialogs().Messages.at(0).contains(path)) << Dialogs().Messages.at(0).toStdString();
    // BeforeClose without AfterOpen tells the client that the file stayed closed, and the answer
    // is False although the copy itself may have been written.
    EXPECT_EQ(FClient.Log, QStringList({"BeforeClose"}));
    EXPECT_FALSE(DBFile().Active());
}

// Compaction writes the whole file in clear twice (the engine's backup and the
// rebuilt file): never where others may read it, never left behind.
TEST_F(XoDBFileMgrTest, CompactionKeepsItsCopiesPrivateAndLeavesNothing)
{
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QStringLiteral("pw"), 3000);
    AnswerPasswords({QStringLiteral("pw")});
    ASSERT_TRUE(Mgr().Open(path));
    std::atomic<bool> done{false};
    // Filled by the watcher thread and read after join, so it needs no lock. Being a set, it keeps
    // each pair of name and mode once, however often the folder is looked at.
    std::set<std::pair<std::string, unsigned>> seen;
    std::thread watcher([&] {
        while (!done) {
            for (const QFileInfo& entry :
                 QDir(FDir.Path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                struct stat st = {};
                // An entry may vanish between the listing and lstat, so a failed lstat is passed
                // over. The data file itself is left out because the check is about what appears
                // beside it.
                if (entry.fileName() != QLatin1String("Notes.cvqw") &&
                    ::lstat(QFile::encodeName(entry.filePath()).constData(), &st) == 0)
                    seen.emplace(entry.fileName().toStdString(), static_cast<unsigned>(st.st_mode & 0777));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    Mgr().Compact();
    // The flag has to be set before join, as the watcher loops until it sees it.
    done = true;
    watcher.join();
    EXPECT_EQ(Dialogs().Messages, QStringList({Format(TXoRSStore::Sole()->CompactSuccessPromptFmt(), path)}));
    // Without this check the loop below would pass on an empty set and prove nothing.
    EXPECT_FALSE(seen.empty()) << "the compaction's work was seen";
    for (const auto& [name, mode] : seen)
        EXPECT_EQ(mode & 077, 0u) << name << " was readable by others (mode " << std::oct << mode << ")";
    EXPECT_TRUE(IsOpen(path));
    DBFile().TempClose();
    EXPECT_EQ(FolderFiles(), QStringList({"Notes.cvqw"}));
    EXPECT_TRUE(QDir(FDir.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// Work cut short (a crash) leaves temporary files beside a data file and
// private folders of restores; they go when the file is opened and when the
// program starts, once they are old and nobody holds them; nothing else does.
TEST_F(XoDBFileMgrTest, LeftoversOfInterruptedWorkGoWhenTheFileOpensAndAtStart)
{
    const QString path = MakeFile(QStringLiteral("Notes.cvqw"));
    // One minute past the age limit, so these files count as old however long the test itself
    // takes.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-TXoDBFileReplacement::KCreationLeftoverAgeSecs - 60);
    auto leftover = [&](const char* AName, const QDateTime& AModified) {
        const QString file = FDir.WriteFile(QString::fromLatin1(AName), "cut short");
        SetModified(file, AModified);
        return file;
    };
    leftover("Notes[1].cvqwtmp", old); // a copy, creation or encryption
    leftover("Notes[12].cvqwtmp", old);
    leftover("Notes.cvqw[1].fbktmp", old); // a compaction's backup of earlier versions
    const QString compaction = FilePath(QStringLiteral("Notes.cvqw[2].fbktmp"));
    ASSERT_TRUE(QDir().mkpath(compaction)); // a compaction's private folder
    leftover("Notes.cvqw[2].fbktmp/backup.fbk", old);
    // The folder's time is set after the file inside was written, because creating an entry
    // changes the folder's own time and would make it look recent.
    SetModified(compaction, old);
    leftover("Notes[2].cvqwtmp", QDateTime::currentDateTime()); // work going on
    const QString held = leftover("Notes[3].cvqwtmp", old);     // held by its engine
    const int heldFd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(heldFd, 0);
    // Holds the file by a shared lock, as its engine would. The file is as old as the ones that
    // go, so the lock is the one reason for it to stay.
    ASSERT_EQ(::flock(heldFd, LOCK_SH), 0);
    leftover("Other[1].cvqwtmp", old); // another file's
    leftover("Notes[x].cvqwtmp", old); // not our names
    leftover("Notes[1].cvqw", old);

    ASSERT_TRUE(Mgr().Open(path));
    ::close(heldFd);
    // Six entries remain. Besides the data file these are the recent temporary file, the held one,
    // one with a letter instead of a number, one that belongs to Other, and Notes[1].cvqw, whose
    // extension is that of a data file.
    EXPECT_EQ(QDir(FDir.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"Notes.cvqw", "Notes[1].cvqw", "Notes[2].cvqwtmp", "Notes[3].cvqwtmp", "Notes[x].cvqwtmp",
                           "Other[1].cvqwtmp"}));

    // The private folders of restores in the temporary folder.
    auto restoreFolder = [&](const QDateTime& AModified) {
        QString name = QStringLiteral("QVR-");
        // Completes the name with six characters drawn from 36 letters and digits, which gives it
        // the form of a restore's folder and makes a clash with an existing one unlikely.
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::global()->bounded(36)]);
        const QString folder = TFileUtils::GetTempPath() + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        WriteBytes(folder + QStringLiteral("/Notes.cvqwbak"), "decrypted");
        SetModified(folder, AModified);
        return folder;
    };
    const QString stale = restoreFolder(old);
    const QString fresh = restoreFolder(QDateTime::currentDateTime());
    // Making a new manager stands for a program start: the old folder has to be gone by the time
    // the constructor returns.
    FMgr.reset();
    Mgr();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(fresh)) << "a restore may be at work";
    // This folder lies in the temporary folder and not in the test's own one, and the manager left
    // it in place, so the test removes it.
    QDir(fresh).removeRecursively();
}

// A file whose name an ini line cannot hold opens; it is only not remembered.
TEST_F(XoDBFileMgrTest, AFileWhoseNameHoldsALineBreakOpensAndIsNotRemembered)
{
    const QString odd = MakeFile(QStringLiteral("Line\nBreak.cvqw"));
    const QString plain = MakeFile(QStringLiteral("Plain.cvqw"));
    ASSERT_TRUE(Mgr().Open(plain));
    bool opened = false;
    EXPECT_NO_THROW(opened = Mgr().Open(odd));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(IsOpen(odd));
    EXPECT_EQ(FClient.Recent.Items(), QStringList({plain}));
    // The manager is destroyed before the list is read, so anything it stores on its way out is
    // included in the check.
    FMgr.reset();
    QStringList stored;
    TOptions::Sole()->LoadRecentFiles(stored);
    EXPECT_EQ(stored, QStringList({plain}));

    // A list that holds such a name anyway is stored without it.
    TOptions::Sole()->SaveRecentFiles({odd, plain, QStringLiteral("/a\r.cvqw"), QStringLiteral("/b.cvqw")});
    // Names with a line feed or a carriage return are left out and the others keep their order: of
    // the four names, the second and the last remain.
    TOptions::Sole()->LoadRecentFiles(stored);
    EXPECT_EQ(stored, QStringList({plain, QStringLiteral("/b.cvqw")}));
}

} // namespace
