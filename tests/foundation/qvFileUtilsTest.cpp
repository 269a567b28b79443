/*
 * Runs the file helpers on real files: unique and dated names, copies that replace a file whole,
 * renames that never replace, locked streams, text encodings, folder listings and device checks.
 * The tests work mostly in a TTestDir and compare the full file list at the end of many steps, so
 * a forgotten temporary file fails them. Busy files are played by a second lock in the same
 * process, and rare file systems by exchanged system calls. The clock, the retry prompt, the retry
 * delay and the system calls are shared by the whole process, so a test that sets one has to put
 * it back before it ends.
 */
#include "qvFileUtils.h"

#include "AnsiCodePage.h"
#include "DateTimeCore.h"
#include "Exception.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Another program's hold on a file: an open file with an exclusive lock.
class TFileHolder {
public:
    // Opens the file and takes the lock in one go; a failure of either step leaves the holder
    // empty, which tests see through Holds(). An flock lock belongs to the open file description,
    // not to the process, so a second open of the same file in this process meets it as a foreign
    // lock.
    explicit TFileHolder(const QString& AFileName)
    {
        // O_CLOEXEC keeps the descriptor out of started programs; an inherited copy would hold the
        // lock after Release().
        FFd = ::open(QFile::encodeName(AFileName).constData(), O_RDWR | O_CLOEXEC);
        // LOCK_NB makes a file that is already locked fail at once; without it the test would
        // hang.
        if (FFd >= 0 && ::flock(FFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(FFd);
            FFd = -1;
        }
    }
    ~TFileHolder() { Release(); }
    bool Holds() const { return FFd >= 0; }
    // Closing the descriptor gives up the lock. The field goes back to -1, so a second call, such
    // as the one from the destructor, does not close a number that may by then belong to another
    // file.
    void Release()
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

private:
    // -1 stands for no file held.
    int FFd = -1;
};

// Hidden files are included so that no leftover escapes the comparison; folders are left out. The
// order by name lets tests compare with a fixed list.
QStringList FileNames(const QString& AFolder)
{
    return QDir(AFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The name is cut at its last dot, and dots in the folder part do not count: "/a.b/c" gives "c". A
// name whose one dot comes first, such as ".bashrc", is all extension and gives an empty text.
TEST(TFileUtils, ExtractFileNameOnly)
{
    const struct {
        const char* File;
        const char* Name;
    } cases[] = {
        {"/a/b.c.txt", "b.c"}, {"/a.b/c", "c"}, {"noext", "noext"}, {"/a/.bashrc", ""}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFileUtils::ExtractFileNameOnly(QString::fromUtf8(c.File)), QString::fromUtf8(c.Name)) << c.File;
}

// An old number in brackets is dropped before a free name is sought: "x[5].txt" becomes "x.txt" if
// that is free, else "x[1].txt". Brackets stay part of the name when they hold no number ("x[a]")
// or when nothing would be left in front of them ("[3]"). Temporary names start at [1] and end in
// "tmp", so an existing "x[1].txt" does not push "x[1].txttmp" on to [2].
TEST(TFileUtils, UniqueFileNamesSkipExistingFilesAndDropAnOldNumber)
{
    const struct {
        QStringList Existing;
        const char* File;
        const char* Unique;
        const char* Temp;
    } cases[] = {
        {{"x.txt", "x[1].txt"}, "x.txt", "x[2].txt", "x[1].txttmp"},
        {{}, "x[5].txt", "x.txt", "x[1].txttmp"},
        {{"x.txt"}, "x[5].txt", "x[1].txt", "x[1].txttmp"},
        {{"x[1].txttmp"}, "x.txt", "x.txt", "x[2].txttmp"},
        {{"[3].txt"}, "[3].txt", "[3][1].txt", "[3][1].txttmp"},
        {{"x[a].txt"}, "x[a].txt", "x[a][1].txt", "x[a][1].txttmp"},
        {{"noext"}, "noext", "noext[1]", "noext[1]tmp"},
        {{"sub"}, "sub", "sub[1]", "sub[1]tmp"},
    };
    for (const auto& c : cases) {
        // A new folder for each row, as files of an earlier row would change which names are free.
        TTestDir dir;
        // The name "sub" is made as a folder: a folder takes a name just as a file does.
        for (const QString& name : c.Existing)
            if (name == QLatin1String("sub"))
                QDir(dir.Path()).mkdir(name);
            else
                dir.WriteFile(name, "x");
        const QString file = dir.FilePath(QString::fromUtf8(c.File));
        EXPECT_EQ(TFileUtils::GetUniqueFileName(file), dir.FilePath(QString::fromUtf8(c.Unique))) << c.File;
        EXPECT_EQ(TFileUtils::GetUniqueTempFileName(file), dir.FilePath(QString::fromUtf8(c.Temp))) << c.File;
    }
}

// A suffix is dropped when it stands right before the extension and is a hyphen with 6 or 8
// digits, optionally followed by one blank and 6 digits of time. Otherwise the name stays whole: a
// time of 4 digits, two blanks or further text after the time keep even the date. The characters
// must be digits, so "+20062" fails although it would convert to a number. A name with nothing
// before the hyphen and a date in the folder part are kept too.
TEST(TFileUtils, ExcludeDateTimeInfo)
{
    const struct {
        const char* File;
        const char* Result;
    } cases[] = {
        {"a-b-200622.txt", "a-b.txt"},
        {"/d/report-200622.txt", "/d/report.txt"},
        {"report-20200622.txt", "report.txt"},
        {"report-200622 153000.txt", "report.txt"},
        {"report-200622", "report"},
        {"a-2006.txt", "a-2006.txt"},
        {"-200622.txt", "-200622.txt"},
        {"report-200622 1530.txt", "report-200622 1530.txt"},
        {"report-200622  153000.txt", "report-200622  153000.txt"},
        {"report-200622 153000 1.txt", "report-200622 153000 1.txt"},
        {"report-20062x.txt", "report-20062x.txt"},
        {"report-+20062.txt", "report-+20062.txt"},
        {"/d-200622/report.txt", "/d-200622/report.txt"},
        {"report.txt", "report.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFileUtils::ExcludeDateTimeInfo(QString::fromUtf8(c.File)), QString::fromUtf8(c.Result)) << c.File;
}

TEST(TFileUtils, DateSuffixReplacesAnOldOne)
{
    // With the time fixed at 22 June 2020, 15:30:00, the suffixes are "-200622" and "-200622
    // 153000".
    SetClock([] { return EncodeDateTime(2020, 6, 22, 15, 30, 0, 0); });
    const struct {
        const char* File;
        const char* Date;
        const char* DateTime;
    } cases[] = {
        {"/b/report.txt", "/b/report-200622.txt", "/b/report-200622 153000.txt"},
        {"/b/x-200101.txt", "/b/x-200622.txt", "/b/x-200622 153000.txt"},
        {"/b/x-200101 101010.txt", "/b/x-200622.txt", "/b/x-200622 153000.txt"},
        {"/b/x-y", "/b/x-y-200622", "/b/x-y-200622 153000"},
    };
    // The old suffix goes before the new one is added: "x-200101 101010" becomes "x" and then
    // "x-200622". In "x-y" the part after the hyphen is no date and stays.
    for (const auto& c : cases) {
        EXPECT_EQ(TFileUtils::AppendCurrentDateInfoToFileName(QString::fromUtf8(c.File)), QString::fromUtf8(c.Date));
        EXPECT_EQ(TFileUtils::AppendCurrentDateTimeInfoToFileName(QString::fromUtf8(c.File)),
                  QString::fromUtf8(c.DateTime));
    }
    // Takes the fixed time away again, as the clock is shared with the tests that run later.
    SetClock(nullptr);
}

TEST(TFileUtils, SafeCopyFileReplacesTheDestinationWhole)
{
    TTestDir dir;
    const QString source = dir.WriteFile("new.dat", "new content");
    const QString dest = dir.WriteFile("x.dat", "old content");
    // Takes the first name GetUniqueTempFileName would give for x.dat, so the copy must pass
    // through another one and leave this file alone.
    dir.WriteFile("x[1].dattmp", "someone else's");

    ASSERT_TRUE(TFileUtils::SafeCopyFile(source, dest));
    EXPECT_EQ(ReadWholeFile(dest), "new content");
    EXPECT_EQ(ReadWholeFile(dir.FilePath("x[1].dattmp")), "someone else's");
    // Three files and no more: the copy's own temporary file has become x.dat.
    EXPECT_EQ(FileNames(dir.Path()), QStringList({"new.dat", "x.dat", "x[1].dattmp"}));

    // A destination that does not exist yet.
    ASSERT_TRUE(TFileUtils::SafeCopyFile(source, dir.FilePath("fresh.dat")));
    EXPECT_EQ(ReadWholeFile(dir.FilePath("fresh.dat")), "new content");
}

// The copy is private until it has its name, then takes the source's mode.
TEST(TFileUtils, ACopyIsReadableByItsOwnerAloneUntilItHasItsName)
{
    TTestDir dir;
    const QString source = dir.WriteFile("new.dat", "new content");
    const QString dest = dir.WriteFile("x.dat", "old content");
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The source gets read permission for everyone and no write permission, so its mode differs
    // clearly from that of a private copy.
    ASSERT_TRUE(QFile::setPermissions(source, readable | QFileDevice::ReadUser));

    QFile::Permissions whileWritten;
    QString seenCopy;
    // Called with the path of the finished but not yet renamed copy; its answer decides whether
    // the copy takes the destination's name. The path and mode are noted here because this name is
    // gone once CopyThroughTempFile returns.
    const auto look = [&](const QString& ACopy, QString&) {
        seenCopy = ACopy;
        whileWritten = QFile::permissions(ACopy);
        return ReadWholeFile(ACopy) == "new content";
    };
    QString error;
    ASSERT_TRUE(TFileUtils::CopyThroughTempFile(source, dest, error, true, look)) << error.toStdString();
    // The copy lies in the destination's own folder, since a rename cannot cross file systems.
    EXPECT_EQ(QFileInfo(seenCopy).absolutePath(), QFileInfo(dest).absolutePath());
    // No group or other bits may be set while the copy still has its temporary name.
    EXPECT_EQ(whileWritten & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                              QFileDevice::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(ReadWholeFile(dest), "new content");
    // The read bits come from the source, but the owner may write the destination although the
    // source is read-only.
    EXPECT_EQ(QFile::permissions(dest) & (readable | QFileDevice::WriteOwner), readable | QFileDevice::WriteOwner);

    // A copy its preparation refuses never takes the name, and does not stay.
    const auto refuse = [](const QString&, QString& AError) {
        // The text set here must reach the caller's error unchanged.
        AError = QStringLiteral("not ready");
        return false;
    };
    // The source was made read-only above and has to be writable again before its content can be
    // changed.
    ASSERT_TRUE(TFileUtils::SetFileReadOnly(source, false));
    dir.WriteFile("new.dat", "newer content");
    EXPECT_FALSE(TFileUtils::CopyThroughTempFile(source, dest, error, false, refuse));
    EXPECT_EQ(error, QStringLiteral("not ready"));
    EXPECT_EQ(ReadWholeFile(dest), "new content");
    // The refused copy has been removed, and the destination still holds the earlier content.
    EXPECT_EQ(FileNames(dir.Path()), QStringList({"new.dat", "x.dat"}));
}

// Four ways to fail, one after another: no source, a read-only destination, a rename that cannot
// work and a missing folder. After them the destination and the folder must look as they did
// before.
TEST(TFileUtils, SafeCopyFileKeepsTheOldFileWhenTheCopyFails)
{
    TTestDir dir;
    const QString dest = dir.WriteFile("x.dat", "old content");
    const QString source = dir.WriteFile("new.dat", "new content");

    // Nothing to copy.
    EXPECT_FALSE(TFileUtils::SafeCopyFile(dir.FilePath("missing.dat"), dest));
    EXPECT_EQ(ReadWholeFile(dest), "old content");

    // A read-only destination is not replaced.
    ASSERT_TRUE(TFileUtils::SetFileReadOnly(dest, true));
    // A rename depends on the rights of the folder and would succeed over a read-only file, so the
    // helper itself has to look at the destination's mode.
    EXPECT_FALSE(TFileUtils::SafeCopyFile(source, dest));
    EXPECT_EQ(ReadWholeFile(dest), "old content");
    ASSERT_TRUE(TFileUtils::SetFileReadOnly(dest, false));

    // The rename fails: the destination is a folder with content.
    QDir(dir.Path()).mkpath("folder/inner");
    // This failure comes last in the process, after the copy was written, so it also tests that
    // the temporary file is removed.
    EXPECT_FALSE(TFileUtils::SafeCopyFile(source, dir.FilePath("folder")));
    EXPECT_TRUE(QFileInfo(dir.FilePath("folder/inner")).isDir());

    // The destination's folder does not exist.
    EXPECT_FALSE(TFileUtils::SafeCopyFile(source, dir.FilePath("nofolder/x.dat")));

    EXPECT_EQ(FileNames(dir.Path()), QStringList({"new.dat", "x.dat"}));
}

// A rename that never replaces: a free name is taken, a taken one is refused
// with EEXIST and both files stay; alike where the file system cannot rename
// so (it answers EINVAL, as NFS does) and a hard link takes the name, and
// where it has no hard links either (some network and FUSE mounts refuse
// link() with EPERM) and a rename takes the name once it was found free.
TEST(TFileUtils, ARenameWithoutReplacingTakesOnlyAFreeName)
{
    // Each row leaves the helper one way less: first the rename with the flag, then the hard link,
    // then the plain rename.
    const struct {
        const char* Name;
        bool CanRenameSo;
        bool HardLinks;
    } systems[] = {
        {"renamed without replacing", true, true},
        {"linked", false, true},
        {"renamed once the name was free", false, false},
    };
    for (const auto& system : systems) {
        SCOPED_TRACE(system.Name);
        TFileUtils::TFileSystemCalls calls;
        // Just the calls to be refused are replaced; the remaining members keep what a new
        // TFileSystemCalls holds.
        if (!system.CanRenameSo)
            calls.RenameNoReplace = [](const char*, const char*) {
                errno = EINVAL;
                return -1;
            };
        if (!system.HardLinks)
            calls.Link = [](const char*, const char*) {
                errno = EPERM;
                return -1;
            };
        const TFileUtils::TFileSystemCalls previous = TFileUtils::SetFileSystemCalls(calls);
        TTestDir dir;
        const QString file = dir.WriteFile("file.dat", "mine");
        const QString taken = dir.WriteFile("taken.dat", "another's");
        // Cleared first, so that the EEXIST checked below must come from this call.
        errno = 0;
        EXPECT_EQ(TFileUtils::RenameFileNoReplace(file, taken), -1);
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(ReadWholeFile(file), "mine");
        EXPECT_EQ(ReadWholeFile(taken), "another's");

        EXPECT_EQ(TFileUtils::RenameFileNoReplace(file, dir.FilePath("free.dat")), 0);
        EXPECT_EQ(ReadWholeFile(dir.FilePath("free.dat")), "mine");
        // The old name must be gone as well. With a hard link this takes a second step, because
        // link() adds a name and leaves the first one in place.
        EXPECT_EQ(FileNames(dir.Path()), QStringList({"free.dat", "taken.dat"}));
        // Without this the tests that follow would run on the altered system calls.
        TFileUtils::SetFileSystemCalls(previous);
    }
}

// Where the file system has neither the rename that never replaces nor hard
// links, another program may make a file at the name at any moment: before
// the rename looks at the name, or while the file is being renamed. Its file
// is never replaced: either the other program is told that the name is taken
// (its file was never made), or the rename answers EEXIST and both files stay.
// A rename that fails leaves nothing at the name.
namespace {

// A file system with neither the rename that never replaces (the flag is
// refused with EINVAL) nor hard links (EPERM), renaming with ARename.
TFileUtils::TFileSystemCalls WithoutNoReplaceRenameOrLinks(std::function<int(const char*, const char*)> ARename)
{
    TFileUtils::TFileSystemCalls calls;
    calls.RenameNoReplace = [](const char*, const char*) {
        errno = EINVAL;
        return -1;
    };
    calls.Link = [](const char*, const char*) {
        errno = EPERM;
        return -1;
    };
    // The function may hold references to locals of the test, so the calls must be put back before
    // those locals end.
    calls.Rename = std::move(ARename);
    return calls;
}

} // namespace

TEST(TFileUtils, ARenameWithoutReplacingNeverReplacesAFileMadeAtTheNameMeanwhile)
{
    // The two moments at which the other program can step in; the hooks below turn them into calls
    // at fixed points, so the race runs the same way each time.
    enum class TWhen { BeforeTheNameIsLookedAt, WhileTheFileIsRenamed };
    const struct {
        const char* Name;
        TWhen When;
    } cases[] = {
        {"made before the name is looked at", TWhen::BeforeTheNameIsLookedAt},
        {"made while the file is renamed", TWhen::WhileTheFileIsRenamed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestDir dir;
        const QString file = dir.WriteFile("file.dat", "mine");
        const QString target = dir.FilePath("target.dat");
        // The other program makes its file only where the name is free, as
        // careful programs do; it knows whether it made it.
        bool otherMade = false;
        int otherError = 0;
        const auto otherProgramMakesItsFile = [&] {
            // O_CREAT with O_EXCL creates the file or fails with EEXIST in one step, so the other
            // program cannot open a file that someone else put at the name.
            const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                otherError = errno;
                return;
            }
            // The text has 9 bytes; a short write does not count as made.
            otherMade = ::write(fd, "another's", 9) == 9;
            ::close(fd);
        };
        // The other program acts immediately before the real rename(), which by itself would
        // replace whatever is at the new name.
        TFileUtils::TFileSystemCalls calls = WithoutNoReplaceRenameOrLinks([&](const char* AOld, const char* ANew) {
            if (c.When == TWhen::WhileTheFileIsRenamed)
                otherProgramMakesItsFile();
            return ::rename(AOld, ANew);
        });
        // Replaces the Link of the helper function. The hard link is tried before the plain
        // rename, so a step taken here comes ahead of it.
        calls.Link = [&](const char*, const char*) {
            if (c.When == TWhen::BeforeTheNameIsLookedAt)
                otherProgramMakesItsFile();
            errno = EPERM;
            return -1;
        };
        const TFileUtils::TFileSystemCalls previous = TFileUtils::SetFileSystemCalls(calls);
        errno = 0;
        const int result = TFileUtils::RenameFileNoReplace(file, target);
        // Kept at once, since putting the system calls back could change errno.
        const int error = errno;
        // Put back before the checks, so that the hooks with their references to this round's
        // locals are out of use.
        TFileUtils::SetFileSystemCalls(previous);
        // Both outcomes are right as long as the two programs agree: either the other one has its
        // file and the rename was refused, or it was refused and the rename went through. A lost
        // file would show as otherMade together with result 0.
        if (otherMade) {
            EXPECT_EQ(result, -1) << "the other program's file was replaced";
            EXPECT_EQ(error, EEXIST);
            EXPECT_EQ(ReadWholeFile(target), "another's");
            EXPECT_EQ(ReadWholeFile(file), "mine");
        } else {
            EXPECT_EQ(otherError, EEXIST) << "the other program was not told that the name is taken";
            EXPECT_EQ(result, 0);
            EXPECT_EQ(ReadWholeFile(target), "mine");
            // The old name is gone and nothing that may have been put there to hold the name is
            // left.
            EXPECT_EQ(FileNames(dir.Path()), QStringList({"target.dat"}));
        }
    }

    // A rename that fails (here the system's) leaves the name free again and
    // the file where it was.
    TTestDir dir;
    const QString file = dir.WriteFile("file.dat", "mine");
    const TFileUtils::TFileSystemCalls previous =
        TFileUtils::SetFileSystemCalls(WithoutNoReplaceRenameOrLinks([](const char*, const char*) {
            // An error that has nothing to do with the name; it has to reach the caller as it is
            // and not turn into EEXIST.
            errno = EIO;
            return -1;
        }));
    errno = 0;
    EXPECT_EQ(TFileUtils::RenameFileNoReplace(file, dir.FilePath("target.dat")), -1);
    EXPECT_EQ(errno, EIO);
    TFileUtils::SetFileSystemCalls(previous);
    // target.dat must not appear, not even as an empty file, or a second attempt would find its
    // name taken.
    EXPECT_EQ(FileNames(dir.Path()), QStringList({"file.dat"}));
    EXPECT_EQ(ReadWholeFile(file), "mine");
}

// What private work names while it runs (a folder, a file) is removed by
// RemoveAll, the program's last act when it must end from inside the work;
// what is no longer named, because its work ended, is left alone.
TEST(TFileUtils, RemoveAllRemovesThePrivateWorkNamedAtThatMoment)
{
    // A TPrivateWorkPath names a path for as long as the object lives. The folder has content two
    // levels down, so its removal has to go through the whole tree.
    TTestDir dir;
    QDir().mkpath(dir.FilePath("work/inner"));
    dir.WriteFile("work/inner/copy.dat", "clear");
    const QString file = dir.WriteFile("copy.dat", "clear");
    const QString ended = dir.WriteFile("ended.dat", "kept");
    {
        // Ends with the block, which withdraws the name, so ended.dat survives RemoveAll.
        const TPrivateWorkPath endedWork(ended);
    }
    const TPrivateWorkPath folderWork(dir.FilePath("work"));
    const TPrivateWorkPath fileWork(file);
    const TPrivateWorkPath again(file);
    // Two paths, the folder and the file: the file is named by two objects but counts once.
    EXPECT_EQ(TPrivateWorkPath::RemoveAll(), 2);
    EXPECT_EQ(FileNames(dir.Path()), QStringList({"ended.dat"}));
    EXPECT_FALSE(QFileInfo::exists(dir.FilePath("work")));
    // Nothing is named any more.
    dir.WriteFile("copy.dat", "made again");
    // fileWork and again still live here, yet RemoveAll has forgotten their paths, so a file made
    // later under the same name stays.
    EXPECT_EQ(TPrivateWorkPath::RemoveAll(), 0);
    EXPECT_EQ(FileNames(dir.Path()), QStringList({"copy.dat", "ended.dat"}));
}

// Both tests answer from what is there: asking about a missing file must not create it.
// GetFileSize answers -1 for a missing file, for a folder and for a file locked by someone else,
// so -1 means "not known" and must not be added up as a size.
TEST(TFileUtils, ReadAndWriteTestsNeitherCreateNorAcceptBusyFiles)
{
    TTestDir dir;
    const QString missing = dir.FilePath("missing.txt");
    EXPECT_FALSE(TFileUtils::CanReadFile(missing));
    EXPECT_FALSE(TFileUtils::CanWriteFile(missing));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(TFileUtils::GetFileSize(missing), -1);

    EXPECT_FALSE(TFileUtils::CanReadFile(dir.Path()));
    EXPECT_EQ(TFileUtils::GetFileSize(dir.Path()), -1);

    const QString file = dir.WriteFile("data.txt", "12345");
    EXPECT_TRUE(TFileUtils::CanReadFile(file));
    EXPECT_TRUE(TFileUtils::CanWriteFile(file));
    EXPECT_EQ(TFileUtils::GetFileSize(file), 5);

    // An exclusive lock makes the file busy for reading as well as for writing.
    TFileHolder holder(file);
    ASSERT_TRUE(holder.Holds());
    EXPECT_FALSE(TFileUtils::CanReadFile(file));
    EXPECT_FALSE(TFileUtils::CanWriteFile(file));
    EXPECT_EQ(TFileUtils::GetFileSize(file), -1);
    holder.Release();
    EXPECT_TRUE(TFileUtils::CanReadFile(file));
}

// WaitForReadFile asks its prompt after a failed attempt: true means try again, false means give
// up and return false.
TEST(TFileUtils, WaitForReadFileAsksUntilTheFileIsFree)
{
    TTestDir dir;
    const QString file = dir.WriteFile("busy.txt", "x");
    TFileHolder holder(file);
    ASSERT_TRUE(holder.Holds());

    // Without a user interface the question answers Cancel.
    EXPECT_FALSE(TFileUtils::WaitForReadFile(file));

    QStringList messages;
    // The first answer leaves the file locked, so a second question follows; the second one frees
    // it before answering, and the next attempt succeeds. That makes two messages. The lambda
    // refers to locals of this test.
    TFileUtils::SetRetryPrompt([&](const QString& AMessage) {
        messages.append(AMessage);
        if (messages.size() == 2)
            holder.Release();
        return true;
    });
    EXPECT_TRUE(TFileUtils::WaitForReadFile(file));
    ASSERT_EQ(messages.size(), 2);
    // The message carries the bare file name without its folder.
    EXPECT_EQ(messages.at(0), QStringLiteral("The file 'busy.txt' could not be opened. If another application is using "
                                             "this file, please close it and try again."));

    TFileHolder again(file);
    int asked = 0;
    // The answers are true, true and false, so the third question ends the wait although the file
    // is still busy.
    TFileUtils::SetRetryPrompt([&](const QString&) { return ++asked < 3; });
    EXPECT_FALSE(TFileUtils::WaitForReadFile(file));
    EXPECT_EQ(asked, 3);
    // Removes the lambda before the locals it refers to are gone.
    TFileUtils::SetRetryPrompt(nullptr);
}

TEST(TFileUtils, FileStreamsLockTheFileAndWaitForABusyOne)
{
    TTestDir dir;
    // No pause between attempts, as several opens below are meant to fail on a busy file and would
    // otherwise make the test wait.
    TFileUtils::SetOpenRetryDelay(0);
    const QString file = dir.FilePath("stream.dat");
    {
        auto stream = TFileUtils::CreateFileStream(file, TFileStreamMode::fmCreate);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->write("payload"), 7);
        // The bytes have to be in the file by the time ReadWholeFile looks at it below, while the
        // stream is still open.
        TFileUtils::FlushFileBuffers(*stream);
        // The writing stream keeps the file to itself.
        EXPECT_FALSE(TFileUtils::CanReadFile(file));
        EXPECT_THROW(TFileUtils::CreateFileStream(file, TFileStreamMode::fmOpenRead), EFOpenError);
        // A new stream over a busy file must not empty it.
        EXPECT_THROW(TFileUtils::CreateFileStream(file, TFileStreamMode::fmCreate), EInOutError);
        // flock locks are advisory, so a plain read still gets through and can show that the
        // refused fmCreate did not empty the file. The lock must therefore be taken before the
        // file is truncated.
        EXPECT_EQ(ReadWholeFile(file), "payload");
    }
    {
        // Readers share the file, while fmOpenReadWrite wants it alone and fails as long as they
        // are open.
        auto reader = TFileUtils::CreateFileStream(file, TFileStreamMode::fmOpenRead);
        auto second = TFileUtils::CreateFileStream(file, TFileStreamMode::fmOpenRead);
        EXPECT_EQ(reader->readAll(), "payload");
        EXPECT_EQ(second->readAll(), "payload");
        EXPECT_THROW(TFileUtils::CreateFileStream(file, TFileStreamMode::fmOpenReadWrite), EInOutError);
    }
    {
        auto stream = TFileUtils::CreateFileStream(file, TFileStreamMode::fmCreate);
        // Over a free file, fmCreate does drop the old content.
        EXPECT_EQ(stream->size(), 0);
    }
    EXPECT_THROW(TFileUtils::CreateFileStream(dir.FilePath("missing.dat"), TFileStreamMode::fmOpenRead), EInOutError);
    EXPECT_THROW(TFileUtils::CreateFileStream(dir.Path(), TFileStreamMode::fmOpenRead), EInOutError);
    // Opening for reading must not have created the missing file.
    EXPECT_FALSE(QFileInfo::exists(dir.FilePath("missing.dat")));
    TFileUtils::SetOpenRetryDelay(500);
}

// The writers put their mark first, turn line ends into CR LF and end the text with one. The
// readers take the mark off and choose the encoding by it.
TEST(TFileUtils, TextFilesByteForByte)
{
    TTestDir dir;
    const QString utf8 = dir.FilePath("utf8.txt");
    // A lone LF gets its CR, the existing CR LF is not doubled, and the last line gets the end it
    // lacks.
    TFileUtils::WriteUTF8File(utf8, QStringLiteral("Grüße\n日本\r\nlast"));
    EXPECT_EQ(ReadWholeFile(utf8), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Grüße\r\n日本\r\nlast\r\n").toUtf8());
    EXPECT_TRUE(TFileUtils::IsUTF8File(utf8));
    EXPECT_FALSE(TFileUtils::IsUnicodeFile(utf8));
    EXPECT_EQ(TFileUtils::ReadTextFile(utf8), QStringLiteral("Grüße\r\n日本\r\nlast\r\n"));

    const QString utf16 = dir.FilePath("utf16.txt");
    TFileUtils::WriteUnicodeFile(utf16, QStringLiteral("aé"));
    // Little-endian UTF-16: 2 bytes of mark and 4 units of 2 bytes make 10. The length is given
    // because the text contains zero bytes. The literal is split because the letter a right after
    // \xFE would be read as a further hex digit.
    EXPECT_EQ(ReadWholeFile(utf16), QByteArray("\xFF\xFE"
                                               "a\0\xE9\0\r\0\n\0",
                                               10));
    EXPECT_TRUE(TFileUtils::IsUnicodeFile(utf16));
    EXPECT_EQ(TFileUtils::ReadTextFile(utf16), QStringLiteral("aé\r\n"));

    // The mark FE FF announces the high byte first. The two zero units at the end are dropped, and
    // no line end is added.
    const QString big = dir.WriteFile("be.txt", QByteArray("\xFE\xFF\0a\0\xE9\0\0\0\0", 10));
    EXPECT_EQ(TFileUtils::ReadUnicodeFile(big), QStringLiteral("aé"));

    // 3 bytes of mark, 2 letters and 2 zero bytes; the zero bytes at the end are not text.
    const QString nulls = dir.WriteFile("nulls.txt", QByteArray("\xEF\xBB\xBFxy\0\0", 7));
    EXPECT_EQ(TFileUtils::ReadUTF8File(nulls), QStringLiteral("xy"));

    const QString ansi = dir.FilePath("ansi.txt");
    TFileUtils::WriteTextFile(ansi, QStringLiteral("café\n\nend"));
    // In the ANSI code page é is the single byte E9. The empty line in the middle is kept as a CR
    // LF of its own.
    EXPECT_EQ(ReadWholeFile(ansi), QByteArray("caf\xE9\r\n\r\nend\r\n"));
    // The byte E9 followed by CR is not valid UTF-8, so the reader falls back to the code page.
    EXPECT_EQ(TFileUtils::ReadTextFile(ansi), QStringLiteral("café\r\n\r\nend\r\n"));

    // Without a mark, valid UTF-8 is UTF-8; lone CR and LF become CR LF.
    const QString plain = dir.WriteFile("plain.txt", QStringLiteral("ä\rb\nc").toUtf8());
    EXPECT_EQ(TFileUtils::ReadAnsiFile(plain), QStringLiteral("ä\r\nb\r\nc\r\n"));

    TFileUtils::WriteUTF8File(utf8, QString());
    // Empty text has no line, so no line end follows the mark.
    EXPECT_EQ(ReadWholeFile(utf8), QByteArray("\xEF\xBB\xBF"));
}

// The readers that need a mark answer a missing file, or one without the mark, with empty text.
// ReadAnsiFile and ReadTextFile throw for a missing file, so there an empty result cannot be taken
// for a failed read.
TEST(TFileUtils, TextFileErrorsLoseNothing)
{
    TTestDir dir;
    const QString missing = dir.FilePath("missing.txt");
    EXPECT_EQ(TFileUtils::ReadUTF8File(missing), QString());
    EXPECT_EQ(TFileUtils::ReadUnicodeFile(missing), QString());
    EXPECT_FALSE(TFileUtils::IsUTF8File(missing));
    EXPECT_THROW(TFileUtils::ReadAnsiFile(missing), EFOpenError);
    EXPECT_THROW(TFileUtils::ReadTextFile(missing), EInOutError);
    const QString noMark = dir.WriteFile("nomark.txt", "ab");
    EXPECT_EQ(TFileUtils::ReadUTF8File(noMark), QString());
    EXPECT_EQ(TFileUtils::ReadUnicodeFile(noMark), QString());

    EXPECT_THROW(TFileUtils::WriteUTF8File(dir.FilePath("nofolder/x.txt"), "x"), EFCreateError);
    QDir(dir.Path()).mkdir("folder");
    // A folder stands at the target name; the write must fail and leave it as it is.
    EXPECT_THROW(TFileUtils::WriteTextFile(dir.FilePath("folder"), "x"), EInOutError);
    EXPECT_TRUE(QFileInfo(dir.FilePath("folder")).isDir());
    // The failed writes left no file behind.
    EXPECT_EQ(FileNames(dir.Path()), QStringList({"nomark.txt"}));
}

// The pattern ignores letter case and covers hidden files. Folders are not listed even if their
// name matches, as d.txt does, and subfolders are not searched. The results are full paths.
TEST(TFileUtils, FindFilesListsMatchingFilesSortedByName)
{
    TTestDir dir;
    for (const char* name : {"b.TXT", "a.txt", "c.log", ".hidden.txt", "noext"})
        dir.WriteFile(name, "x");
    QDir(dir.Path()).mkdir("d.txt");
    QDir(dir.Path()).mkpath("sub");
    dir.WriteFile("sub/e.txt", "x");

    const QString base = dir.Path() + QLatin1Char('/');
    EXPECT_EQ(TFileUtils::FindFiles(dir.Path(), "*.txt"),
              QStringList({base + ".hidden.txt", base + "a.txt", base + "b.TXT"}));
    // "*.*" matches names without a dot too, so "noext" makes the fifth. The folder is given here
    // with its trailing slash.
    EXPECT_EQ(TFileUtils::FindFiles(base, "*.*").size(), 5);
    // The question mark stands for one character.
    EXPECT_EQ(TFileUtils::FindFiles(dir.Path(), "?.log"), QStringList({base + "c.log"}));
    // A missing folder gives an empty list and no error.
    EXPECT_TRUE(TFileUtils::FindFiles(dir.FilePath("missing"), "*").isEmpty());
}

// Copies the files that lie directly in the folder; subfolders are left out. The last argument
// says whether existing files may be replaced.
TEST(TFileUtils, CopyDirectoryCopiesFilesAndReplacesOnlyWhenAsked)
{
    TTestDir source;
    TTestDir dest;
    source.WriteFile("a.txt", "new a");
    source.WriteFile("b.txt", "new b");
    QDir(source.Path()).mkpath("sub");
    source.WriteFile("sub/c.txt", "c");

    TFileUtils::CopyDirectory(source.Path(), dest.Path(), false);
    EXPECT_EQ(FileNames(dest.Path()), QStringList({"a.txt", "b.txt"}));
    EXPECT_FALSE(QFileInfo::exists(dest.FilePath("sub")));

    dest.WriteFile("a.txt", "old a");
    try {
        TFileUtils::CopyDirectory(source.Path(), dest.Path(), false);
        // Reached when nothing was thrown. FAIL ends the test by returning and does not throw, so
        // the handler below cannot swallow it.
        FAIL() << "an existing file must stop the copy";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("a.txt"))) << e.what();
    }
    // The refused copy must not have touched the existing file.
    EXPECT_EQ(ReadWholeFile(dest.FilePath("a.txt")), "old a");

    TFileUtils::CopyDirectory(source.Path(), dest.Path(), true);
    EXPECT_EQ(ReadWholeFile(dest.FilePath("a.txt")), "new a");
    EXPECT_EQ(FileNames(dest.Path()), QStringList({"a.txt", "b.txt"}));

    // The destination folder has to exist already; it is not created.
    EXPECT_THROW(TFileUtils::CopyDirectory(source.Path(), dest.FilePath("missing"), true), EInOutError);
}

TEST(TFileUtils, AttributesAndPaths)
{
    TTestDir dir;
    const QString file = dir.WriteFile("f.txt", "x");
    EXPECT_FALSE(TFileUtils::IsReadOnlyFile(file));
    EXPECT_TRUE(TFileUtils::SetFileReadOnly(file, true));
    EXPECT_TRUE(TFileUtils::IsReadOnlyFile(file));
    EXPECT_TRUE(TFileUtils::SetFileReadOnly(file, false));
    EXPECT_FALSE(TFileUtils::IsReadOnlyFile(file));
    // A missing file counts as not read-only, so false here does not mean that the file can be
    // written.
    EXPECT_FALSE(TFileUtils::IsReadOnlyFile(dir.FilePath("missing")));
    EXPECT_FALSE(TFileUtils::SetFileReadOnly(dir.FilePath("missing"), true));

    const QString hidden = dir.WriteFile(".h", "x");
    // A leading dot makes a file hidden, but the file must exist: ".missing" is not reported.
    EXPECT_TRUE(TFileUtils::IsHiddenFile(hidden));
    EXPECT_FALSE(TFileUtils::IsHiddenFile(file));
    EXPECT_FALSE(TFileUtils::IsHiddenFile(dir.FilePath(".missing")));

    EXPECT_FALSE(TFileUtils::IsRelativePathFileName("/home/x"));
    EXPECT_TRUE(TFileUtils::IsRelativePathFileName("home/x"));
    EXPECT_TRUE(TFileUtils::IsRelativePathFileName("x.txt"));
    // "." falls away and ".." takes "b" with it. A relative name is completed from the current
    // folder.
    EXPECT_EQ(TFileUtils::GetFullPathFileName("/a/./b/../c.txt"), QStringLiteral("/a/c.txt"));
    EXPECT_EQ(TFileUtils::GetFullPathFileName("c.txt"), QDir::current().absoluteFilePath("c.txt"));

    EXPECT_EQ(TFileUtils::GetFileCreationTime(dir.FilePath("missing")), -1);
    EXPECT_EQ(TFileUtils::GetFileCreationTime(dir.Path()), -1);
    const int32_t dos = TFileUtils::GetFileCreationTime(file);
    // -1 is the answer for a missing file and for a folder, so it must be excluded before the
    // value is taken apart.
    ASSERT_NE(dos, -1);
    // Years from 2044 on set the top bit, as 64 << 25 is 2^31; unsigned shifts keep the year from
    // turning negative.
    const uint32_t packed = static_cast<uint32_t>(dos);
    // The packed DOS date holds the years since 1980 in the top 7 bits, then 4 bits of month and 5
    // of day. 22 June 2020 is 40, 6 and 22.
    const QDate made(static_cast<int>(packed >> 25) + 1980, static_cast<int>((packed >> 21) & 15),
                     static_cast<int>((packed >> 16) & 31));
    // One day of difference is allowed, since midnight may pass between making the file and this
    // check.
    EXPECT_LE(qAbs(made.daysTo(QDate::currentDate())), 1);
}

TEST(TFileUtils, UserFoldersLieInThePrivateHome)
{
    // The expected paths are built from XDG_DATA_HOME, which must be set for the test process;
    // otherwise the fallback folder of the platform would be compared with an empty text.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    EXPECT_EQ(TFileUtils::GetApplicationDataPath(), dataHome);
    const QString csPath = TFileUtils::GetCorvellanSoftwareDataPath();
    EXPECT_EQ(csPath, dataHome + QStringLiteral("/Corvellan Software/"));
    // The folder has to exist when the call returns, so callers can write into it straight away.
    EXPECT_TRUE(QFileInfo(csPath).isDir());
    EXPECT_EQ(TFileUtils::GetCorvellanSoftwareOptionsFile(), csPath + QStringLiteral("CorvellanSoftware.ini"));
    EXPECT_TRUE(TFileUtils::GetTempPath().endsWith(QLatin1Char('/')));

    const QString temp = TFileUtils::GetTempFileName();
    const QFileInfo info(temp);
    // The file is there already and empty: that holds the name against other programs, and the
    // caller has to remove the file.
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(info.size(), 0);
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("QVT")));
    EXPECT_EQ(info.path() + QLatin1Char('/'), TFileUtils::GetTempPath());
    // The first file still exists, so the second call must find another name.
    EXPECT_NE(TFileUtils::GetTempFileName(), temp);
    QFile::remove(temp);
}

TEST(TFileUtils, RemovableDevicesFromTheKernelsBlockList)
{
    // A small copy of the kernel's block-device folders: sdb is a removable
    // disk with the partition sdb1, vda a fixed disk.
    TTestDir sys;
    QDir root(sys.Path());
    root.mkpath("devices/usb/block/sdb/sdb1");
    root.mkpath("devices/pci/block/vda");
    root.mkpath("class/block");
    sys.WriteFile("devices/usb/block/sdb/removable", "1\n");
    sys.WriteFile("devices/usb/block/sdb/sdb1/partition", "1\n");
    sys.WriteFile("devices/pci/block/vda/removable", "0\n");
    // As in the kernel's class/block, the entries are links into the device tree. sdb1 has no
    // "removable" file of its own, so the link must be resolved and the answer taken from the disk
    // folder above it.
    QFile::link(sys.FilePath("devices/usb/block/sdb"), sys.FilePath("class/block/sdb"));
    QFile::link(sys.FilePath("devices/usb/block/sdb/sdb1"), sys.FilePath("class/block/sdb1"));
    QFile::link(sys.FilePath("devices/pci/block/vda"), sys.FilePath("class/block/vda"));

    // Only the last part of a device path counts, so the device node need not exist. Names that
    // are no block device, the empty name and ".." answer false; ".." must not be followed out of
    // the folder.
    const struct {
        const char* Device;
        bool Removable;
    } cases[] = {
        {"sdb", true}, {"sdb1", true}, {"/nonexistent-dev/sdb1", true}, {"vda", false}, {"tmpfs", false},
        {"", false},   {"..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFileUtils::IsRemovableBlockDevice(QString::fromUtf8(c.Device), sys.Path()), c.Removable) << c.Device;

    EXPECT_TRUE(TFileUtils::IsRemoteFileSystemType("nfs4"));
    EXPECT_TRUE(TFileUtils::IsRemoteFileSystemType("cifs"));
    // FUSE types are a prefix with the real name behind it, so this one is remote because of
    // sshfs, not because of FUSE.
    EXPECT_TRUE(TFileUtils::IsRemoteFileSystemType("fuse.sshfs"));
    EXPECT_FALSE(TFileUtils::IsRemoteFileSystemType("ext4"));
    EXPECT_FALSE(TFileUtils::IsRemoteFileSystemType("tmpfs"));
    // An empty file name lies on no drive and answers false to both questions.
    EXPECT_FALSE(TFileUtils::FileInRemovableDrive(QString()));
    EXPECT_FALSE(TFileUtils::FileInRemoteDrive(QString()));
}

} // namespace
