// New data files made by the schema script: what a new file holds, where it is
// built, and what a failed, broken or killed creation leaves behind.

#include "AppInfo.h"
#include "SchemaDump.h"
#include "XoDBFileTestSupport.h"
#include "XoDBFileReplacement.h"
#include "XoFirebirdDBFile.h"
#include "qvFIBConnection.h"
#include "qvFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class XoDBFileNewTest : public TXoDBFileTest {};

// The current format, telling when the engine has made a new file's database.
class TWatchedNewFile : public TXo5FirebirdDBFile {
public:
    std::function<void(const QString& AFilePathName)> OnCreated;

protected:
    void CreateDBFile(const QString& AFilePathName, const QString& APassword) override
    {
        TXo5FirebirdDBFile::CreateDBFile(AFilePathName, APassword);
        if (OnCreated)
            OnCreated(AFilePathName);
    }
};

// Whether others than its owner may read a file: by its own mode and those of
// the folders between it and ARoot.
bool OthersMayRead(const QString& APath, const QString& ARoot)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(APath).constData(), &st) != 0 || (st.st_mode & 077) == 0)
        return false;
    for (QString folder = QFileInfo(APath).absolutePath(); folder.size() > ARoot.size();
         folder = QFileInfo(folder).absolutePath())
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && (st.st_mode & 077) == 0)
            return false;
    return true;
}

} // namespace

// The schema, the database's settings and the first rows of a new file of
// each format, as golden dumps in tests/data (SchemaDump.h tells how to take a
// changed schema as the new golden file).
TEST_F(XoDBFileNewTest, ANewFileOfEachFormatMatchesItsGoldenDump)
{
    ExpectMatchesGolden(DumpDatabaseFile(MakeFile(QStringLiteral("New.cvqw"))), QStringLiteral("NewFile.ref"));

    std::unique_ptr<TXoDBFileBase> dbFile = TXoFirebirdDBFile::ClassType()->Create();
    auto* format3 = static_cast<TXoFirebirdDBFile*>(dbFile.get());
    const QString path = FilePath(QStringLiteral("Old.cvqx"));
    format3->NewForPrevVer(path, QString(), [format3](TqvConnectionBase* AConn, const QString& APassword) {
        format3->InitFormat3Records(AConn, APassword);
    });
    format3->TempClose();
    // A format-3 file has no default character set and is used without one.
    ExpectMatchesGolden(DumpDatabaseFile(path, false), QStringLiteral("NewFileFormat3.ref"));
}

// What the dump masks or cannot show: the file's own identity, where it was
// built, the notifications and that it opens again.
TEST_F(XoDBFileNewTest, ANewFileHasItsOwnIdentityAndOpensAgain)
{
    const QString path = FilePath(QStringLiteral("New.cvqw"));
    const TDateTime before = Now();
    DBFile().New(path, QString());
    ASSERT_TRUE(DBFile().Active());
    EXPECT_EQ(DBFile().FilePathName(), path);
    EXPECT_EQ(FObserver.Events, QStringList{QStringLiteral("opened:") + path});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(DBFile().GUID()).hasMatch());
    EXPECT_EQ(DBFile().Timezone(), TXoDBFileBase::LocalTimezoneOffset());
    const TDateTime created =
        DBFile()
            .Conn()
            ->ExecuteQuery(QStringLiteral("SELECT MIN(C_CreationTime) FROM T_Folder"), TqvDataSetType::dstReader)
            ->Fields()[0]
            ->AsDateTime();
    EXPECT_GE(created, before - 1.0 / SecsPerDay);
    EXPECT_LE(created, Now() + 1.0 / SecsPerDay);

    // Nothing is left beside the file; it opens again without a password.
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("New.cvqw")});
    DBFile().TempClose();
    EXPECT_FALSE(DBFile().RequirePassword(path));
    DBFile().Open(path, QString());
    EXPECT_TRUE(DBFile().Active());
}

TEST_F(XoDBFileNewTest, AFailedCreationLeavesTheExistingFileAndTheOpenFileAsTheyWere)
{
    const QString open = MakeFile(QStringLiteral("Open.cvqw"));
    DBFile().Open(open, QString());
    const QString target = FilePath(QStringLiteral("Target.cvqw"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's old file");
    }
    // The record model names too few kinds: the first rows cannot be written.
    FRecordModel->GUIDs.removeLast();
    EXPECT_THROW(DBFile().New(target, QStringLiteral("pw")), EInvalidOperation);
    EXPECT_EQ(ReadWholeFile(target), QByteArray("the user's old file"));
    EXPECT_EQ(FolderFiles(), (QStringList{QStringLiteral("Open.cvqw"), QStringLiteral("Target.cvqw")}));
    EXPECT_TRUE(DBFile().Active());
    EXPECT_EQ(DBFile().FilePathName(), open);

    // Once the creation can succeed, the complete new file replaces the old one.
    FRecordModel->GUIDs = TFakeRecordModel::DefaultGUIDs();
    DBFile().New(target, QStringLiteral("pw"));
    EXPECT_EQ(DBFile().FilePathName(), target);
    EXPECT_EQ(DBFile().Password(), QStringLiteral("pw"));
    EXPECT_EQ(FolderFiles(), (QStringList{QStringLiteral("Open.cvqw"), QStringLiteral("Target.cvqw")}));
    DBFile().TempClose();
    EXPECT_TRUE(DBFile().RequirePassword(target));
    EXPECT_THROW(DBFile().Check(target, QStringLiteral("other")), EqvDBInvalidPassword);
    DBFile().Check(target, QStringLiteral("pw"));
}

TEST_F(XoDBFileNewTest, TheOpenFileCannotBeReplacedByANewOne)
{
    const QString path = MakeFile(QStringLiteral("Open.cvqw"));
    DBFile().Open(path, QString());
    EXPECT_THROW(DBFile().New(path, QString()), EXoDBFileException);
    EXPECT_TRUE(DBFile().Active());
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Open.cvqw")});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_InfoType")).toInt(), 11);
}

// A creation cut short between its two transactions (the program dies after
// the schema was committed) leaves a file whose creation is not complete.
TEST_F(XoDBFileNewTest, ACreationBrokenBetweenItsTransactionsIsRefused)
{
    const QString target = FilePath(QStringLiteral("Broken.cvqw"));
    const QString crashed = FilePath(QStringLiteral("Crashed.cvqw"));
    auto crash = [&](TqvConnectionBase* AConn, const QString&) {
        // What the disk holds at this moment is what a crash leaves.
        auto* fib = dynamic_cast<TqvFIBConnection*>(AConn);
        ASSERT_NE(fib, nullptr);
        ASSERT_TRUE(QFile::copy(fib->Database()->DatabaseFile(), crashed));
        throw Exception(QStringLiteral("the program died"));
    };
    std::unique_ptr<TXoDBFileBase> maker = TXo5FirebirdDBFile::ClassType()->Create();
    EXPECT_THROW(maker->NewForPrevVer(target, QString(), crash), Exception);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Crashed.cvqw")});
    EXPECT_THROW(DBFile().Check(crashed, QString()), EqvDBInvalidFileFormat);
    EXPECT_TRUE(DBFile().InvalidFileFormat(crashed));
    EXPECT_FALSE(DBFile().RequirePassword(crashed));

    // The same file with its first rows but C_CreateOK still false.
    const QString unfinished = MakeFile(QStringLiteral("Unfinished.cvqw"));
    DBFile().Open(unfinished, QString());
    Exec({QStringLiteral("UPDATE T_Common SET C_CreateOK = 0")});
    DBFile().TempClose();
    EXPECT_THROW(DBFile().Open(unfinished, QString()), EqvDBInvalidFileFormat);
    EXPECT_FALSE(DBFile().Active());
}

// A creation killed before its file took its name leaves the temporary file
// behind; the next creation of the same target removes such leftovers, but
// none that a creation at work may still be writing or that another file owns.
TEST_F(XoDBFileNewTest, ACreationSweepsTheLeftoversOfEarlierOnes)
{
    const QDateTime old = QDateTime::currentDateTime().addSecs(-TXoDBFileReplacement::KCreationLeftoverAgeSecs - 60);
    for (const bool fromTemplate : {false, true}) {
        SCOPED_TRACE(fromTemplate ? "from the template" : "by the script");
        TTestDir dir;
        auto leftover = [&](const char* AName, const QDateTime& AModified) {
            const QString path = dir.WriteFile(QString::fromLatin1(AName), "a killed creation");
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadWrite) &&
                        file.setFileTime(AModified, QFileDevice::FileModificationTime));
            return path;
        };
        leftover("New[1].cvqwtmp", old);
        leftover("New[7].cvqwtmp", old);
        // Held open with a lock, as the engine holds the file it works on.
        const QString held = leftover("New[2].cvqwtmp", old);
        const int heldFd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(heldFd, 0);
        ASSERT_EQ(::flock(heldFd, LOCK_SH), 0);
        // Being written now.
        leftover("New[3].cvqwtmp", QDateTime::currentDateTime());
        // Other targets' and other names.
        leftover("Other[1].cvqwtmp", old);
        leftover("New[x].cvqwtmp", old);
        leftover("New[1].cvqwtmp.bak", old);
        leftover("New[1].cvqw", old);
        leftover("New[1]cvqwtmp", old);
        if (fromTemplate)
            TXo5FirebirdDBFile::ClassType()->Create()->MakeTemplateFile(TAppInfo::TemplateFile());

        DBFile().New(dir.FilePath(QStringLiteral("New.cvqw")), QString());
        EXPECT_EQ(DBFile().Timezone(), TXoDBFileBase::LocalTimezoneOffset());
        DBFile().TempClose();
        ::close(heldFd);
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files, QDir::Name),
                  (QStringList{"New.cvqw", "New[1].cvqw", "New[1].cvqwtmp.bak", "New[1]cvqwtmp", "New[2].cvqwtmp",
                               "New[3].cvqwtmp", "New[x].cvqwtmp", "Other[1].cvqwtmp"}));
        QFile::remove(TAppInfo::TemplateFile());
    }
}

// Every file New makes is its owner's alone from its first byte, whatever the
// mode the engine (0660) or the template gives it and whatever the umask: it
// is made in a folder beside its target that only its owner may enter, and
// takes its name, or replaces the file at its name, only once it is its
// owner's alone. By the script and from the template, at a free name and
// over an existing file; nothing stays beside the new file.
TEST_F(XoDBFileNewTest, ANewFileIsItsOwnersAloneFromItsFirstByte)
{
    const mode_t umask = ::umask(022);
    for (const bool fromTemplate : {false, true}) {
        for (const bool replacing : {false, true}) {
            SCOPED_TRACE(std::string(fromTemplate ? "from the template" : "by the script") +
                         (replacing ? ", over a file" : ", at a free name"));
            TTestDir dir;
            if (fromTemplate)
                TXo5FirebirdDBFile::ClassType()->Create()->MakeTemplateFile(TAppInfo::TemplateFile());
            const QString target = dir.FilePath(QStringLiteral("New.cvqw"));
            if (replacing)
                dir.WriteFile(QStringLiteral("New.cvqw"), "the user's old file");
            QStringList seen;
            // What others could read of the file being made, at each step one can watch.
            auto look = [&](const QString& AWhen, const QString& APath) {
                return AWhen + (OthersMayRead(APath, dir.Path()) ? QStringLiteral(": readable by others")
                                                                 : QStringLiteral(": private"));
            };
            TWatchedNewFile maker;
            maker.OnCreated = [&](const QString& APath) { seen << look(QStringLiteral("made by the engine"), APath); };
            // A rename that gives the target's name to the file being made.
            auto renamed = [&](const char* AOld, const char* ANew, const std::function<int()>& ARename) {
                const bool toTarget = QFile::decodeName(ANew) == target;
                const QString before = look(QStringLiteral("taking its name"), QFile::decodeName(AOld));
                const int result = ARename();
                if (toTarget && result == 0)
                    seen << before;
                return result;
            };
            TFileUtils::TFileSystemCalls calls;
            calls.Rename = [&](const char* AOld, const char* ANew) {
                return renamed(AOld, ANew, [&] { return ::rename(AOld, ANew); });
            };
            calls.RenameNoReplace = [&](const char* AOld, const char* ANew) {
                return renamed(AOld, ANew,
                               [&] { return ::renameat2(AT_FDCWD, AOld, AT_FDCWD, ANew, RENAME_NOREPLACE); });
            };
            const TFileUtils::TFileSystemCalls previous = TFileUtils::SetFileSystemCalls(calls);
            maker.New(target, QStringLiteral("pw"));
            maker.TempClose();
            TFileUtils::SetFileSystemCalls(previous);

            QStringList expected;
            if (!fromTemplate)
                expected << QStringLiteral("made by the engine: private");
            expected << QStringLiteral("taking its name: private");
            EXPECT_EQ(seen, expected);
            EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList{QStringLiteral("New.cvqw")});
            struct stat st = {};
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            QFile::remove(TAppInfo::TemplateFile());
        }
    }
    ::umask(umask);
}

TEST_F(XoDBFileNewTest, AFormat3FileGetsItsOwnFirstRows)
{
    std::unique_ptr<TXoDBFileBase> dbFile = TXoFirebirdDBFile::ClassType()->Create();
    auto* format3 = static_cast<TXoFirebirdDBFile*>(dbFile.get());
    const QString path = FilePath(QStringLiteral("Old.cvqx"));
    format3->NewForPrevVer(path, QStringLiteral("pw"), [format3](TqvConnectionBase* AConn, const QString& APassword) {
        format3->InitFormat3Records(AConn, APassword);
    });
    // Its rows are in the golden dump (ANewFileOfEachFormatMatchesItsGoldenDump).
    TqvConnectionBase* c = format3->Conn();
    ASSERT_TRUE(format3->Active());
    EXPECT_FALSE(format3->IsValidPassword(c, QString()));
    EXPECT_TRUE(format3->IsValidPassword(c, QStringLiteral("pw")));
    // The copied rows of an upgrade move the generators on.
    format3->Conn()->ExecuteNonQueryInTrans(
        QStringLiteral("INSERT INTO T_Folder VALUES (40, 1, 1, '2024-01-01', '2024-01-01', NULL, 1, 40, 'x', 0)"));
    format3->ResetGenerators();
    EXPECT_EQ(format3->GetNextID(c, QStringLiteral("T_Folder")), 41);
    EXPECT_EQ(format3->GetNextID(c, QStringLiteral("T_Event")), 1);
    format3->TempClose();
    // A local file of the older format is upgraded into a new file, never opened.
    EXPECT_THROW(DBFile().Check(path, QStringLiteral("pw")), EXoDBFileCannotUpgrade);
    EXPECT_EQ(format3->GetMaxPasswordLen(), 16);
    EXPECT_EQ(DBFile().GetMaxPasswordLen(), 20);
}
