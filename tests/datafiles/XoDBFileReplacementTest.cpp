// The states a replacement cut short can leave beside a data file, and what
// the next open of the file does with each: the sweep, and the put-back that
// only an open by the file's name does.

#include "HandledErrors.h"
#include "TestSupport.h"
#include "XoDBFileReplacement.h"
#include "qvFileUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

class XoDBFileReplacementTest : public ::testing::Test {
protected:
    QString Path(const QString& AName) const { return FDir.FilePath(AName); }
    QString File() const { return Path(QStringLiteral("Notes.cvqw")); }
    // A work folder beside the file whose work died (its lock held by nobody).
    QString DeadFolder(int ANumber) const
    {
        const QString folder = Path(QStringLiteral("Notes.cvqw[%1].fbktmp").arg(ANumber));
        EXPECT_TRUE(QDir().mkdir(folder));
        FDir.WriteFile(QStringLiteral("Notes.cvqw[%1].fbktmp/work.lock").arg(ANumber), QByteArray());
        return folder;
    }
    // Everything below the test folder, as relative paths with the contents of files.
    QStringList Entries() const
    {
        QStringList entries;
        QDirIterator it(FDir.Path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QDir(FDir.Path()).relativeFilePath(path);
            entries << (QFileInfo(path).isDir() ? name + QLatin1Char('/')
                                                : name + QLatin1Char('=') + QString::fromUtf8(ReadWholeFile(path)));
        }
        entries.sort();
        return entries;
    }
    static void Age(const QString& APath)
    {
        const time_t old = ::time(nullptr) - 2 * TXoDBFileReplacement::KCreationLeftoverAgeSecs;
        const timeval times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(APath).constData(), times), 0);
    }
    // The old file at the name, replaced by a new one.
    std::unique_ptr<TXoDBFileReplacement> ReplaceOld(bool AKeepOld) const
    {
        FDir.WriteFile(QStringLiteral("Notes.cvqw"), "old");
        auto replacement = std::make_unique<TXoDBFileReplacement>(File(), AKeepOld);
        QFile copy(replacement->CopyName());
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("new");
        copy.close();
        QString error;
        EXPECT_TRUE(replacement->SetAside(error)) << error.toStdString();
        EXPECT_TRUE(replacement->Replace(error)) << error.toStdString();
        return replacement;
    }
    // The ways the old file at a replaced name is kept beside it: each
    // answers where the old file is said to be kept. ARefuseTarget is set
    // while a put-back to the file's own name is to be refused.
    struct TKeepCase {
        const char* Name;
        std::function<QString()> Keep;
    };
    std::vector<TKeepCase> KeepCases(bool& ARefuseTarget) const
    {
        return {
            {"the replacement opened",
             [this] {
                 std::unique_ptr<TXoDBFileReplacement> replacement = ReplaceOld(true);
                 EXPECT_TRUE(replacement->Finish());
                 return replacement->KeptBeside();
             }},
            {"its put-back refused",
             [this, &ARefuseTarget] {
                 std::unique_ptr<TXoDBFileReplacement> replacement = ReplaceOld(false);
                 ARefuseTarget = true;
                 EXPECT_FALSE(replacement->PutBack());
                 ARefuseTarget = false;
                 return replacement->KeptAt();
             }},
            {"kept by the next open",
             [this] {
                 FDir.WriteFile(QStringLiteral("Notes.cvqw"), "new");
                 DeadFolder(1);
                 FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/previous.cvqw"), "old");
                 FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/keep-previous"), QByteArray());
                 TXoDBFileReplacement::SweepLeftovers(File());
                 return Path(QStringLiteral("Notes[2].cvqw"));
             }},
        };
    }

    TTestDir FDir;
};

// Each state, what a sweep of the file leaves, and what an open by its name
// then finds at the name.
TEST_F(XoDBFileReplacementTest, TheNextOpenPutsBackOrKeepsEverySetAsideFileAndSweepsTheRest)
{
    std::unique_ptr<TXoDBFileWorkFolder> live;
    const struct {
        const char* Name;
        std::function<void()> Leave;
        bool Waits; // a file set aside waits for the name: nothing else is written there
        QStringList AfterSweep;
        QStringList AfterOpen; // after the put-back that an open does, and its sweep
    } states[] = {
        {"a copy in a dead folder, the file at its name",
         [&] {
             FDir.WriteFile(QStringLiteral("Notes.cvqw"), "old");
             DeadFolder(1);
             FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/replacement.cvqw"), "new");
         },
         false,
         {"Notes.cvqw=old"},
         {"Notes.cvqw=old"}},
        {"the file set aside, no file at its name",
         [&] {
             DeadFolder(1);
             FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/previous.cvqw"), "old");
             FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/replacement.cvqw"), "new");
         },
         true,
         {"Notes.cvqw[1].fbktmp/", "Notes.cvqw[1].fbktmp/previous.cvqw=old",
          "Notes.cvqw[1].fbktmp/replacement.cvqw=new", "Notes.cvqw[1].fbktmp/work.lock="},
         {"Notes.cvqw=old"}},
        {"the file set aside to be kept, no file at its name",
         [&] {
             DeadFolder(1);
             FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/previous.cvqw"), "old");
             FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/keep-previous"), QByteArray());
         },
         true,
         {"Notes.cvqw[1].fbktmp/", "Notes.cvqw[1].fbktmp/keep-previous=", "Notes.cvqw[1].fbktmp/previous.cvqw=old",
          "Notes.cvqw[1].fbktmp/work.lock="},
         {"Notes.cvqw=old"}},
        {"the replacement at the name, the file set aside goes",
         [&] {
             FDir.WriteFile(QStringLiteral("Notes.cvqw"), "new");
             DeadFolder(1);
             FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/previous.cvqw"), "old");
         },
         false,
         {"Notes.cvqw=new"},
         {"Notes.cvqw=new"}},
        {"the replacement at the name, the file set aside is kept",
         [&] {
             FDir.WriteFile(QStringLiteral("Notes.cvqw"), "new");
             DeadFolder(1);
             FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/previous.cvqw"), "old");
             FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/keep-previous"), QByteArray());
         },
         false,
         {"Notes.cvqw=new", "Notes[1].cvqw=old"},
         {"Notes.cvqw=new", "Notes[1].cvqw=old"}},
        {"a second name of the file at its name, to be kept",
         [&] {
             const QString file = FDir.WriteFile(QStringLiteral("Notes.cvqw"), "old");
             const QString folder = DeadFolder(1);
             ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                              QFile::encodeName(folder + QStringLiteral("/previous.cvqw")).constData()),
                       0);
             FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/keep-previous"), QByteArray());
         },
         false,
         {"Notes.cvqw=old"},
         {"Notes.cvqw=old"}},
        {"the file set aside by work that is alive",
         [&] {
             live = std::make_unique<TXoDBFileWorkFolder>(File());
             FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/previous.cvqw"), "old");
         },
         true,
         {"Notes.cvqw[1].fbktmp/", "Notes.cvqw[1].fbktmp/previous.cvqw=old", "Notes.cvqw[1].fbktmp/work.lock="},
         {"Notes.cvqw[1].fbktmp/", "Notes.cvqw[1].fbktmp/previous.cvqw=old", "Notes.cvqw[1].fbktmp/work.lock="}},
        {"copies of the file cut short",
         [&] {
             FDir.WriteFile(QStringLiteral("Notes.cvqw"), "old");
             QDir().mkpath(Path(QStringLiteral("backups")));
             const QString target = Path(QStringLiteral("backups/Notes.cvqwbak"));
             DeadFolder(1);
             FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/copies"), target.toUtf8());
             FDir.WriteFile(QStringLiteral("backups/Notes[1].cvqwbaktmp"), "cut short");
             FDir.WriteFile(QStringLiteral("backups/Other[1].cvqwbaktmp"), "another's");
         },
         false,
         {"Notes.cvqw=old", "backups/", "backups/Other[1].cvqwbaktmp=another's"},
         {"Notes.cvqw=old", "backups/", "backups/Other[1].cvqwbaktmp=another's"}},
        {"a folder without a lock file: young, and an hour old",
         [&] {
             FDir.WriteFile(QStringLiteral("Notes.cvqw"), "old");
             QDir().mkpath(Path(QStringLiteral("Notes.cvqw[1].fbktmp")));
             QDir().mkpath(Path(QStringLiteral("Notes.cvqw[2].fbktmp")));
             Age(Path(QStringLiteral("Notes.cvqw[2].fbktmp")));
         },
         false,
         {"Notes.cvqw=old", "Notes.cvqw[1].fbktmp/"},
         {"Notes.cvqw=old", "Notes.cvqw[1].fbktmp/"}},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.Name);
        live.reset();
        QDir(FDir.Path()).removeRecursively();
        QDir().mkpath(FDir.Path());
        state.Leave();
        EXPECT_EQ(!TXoDBFileReplacement::SetAsideFileWaiting(File()).isEmpty(), state.Waits);
        TXoDBFileReplacement::SweepLeftovers(File());
        EXPECT_EQ(Entries(), state.AfterSweep);
        TXoDBFileReplacement::PutBackSetAsideFile(File());
        TXoDBFileReplacement::SweepLeftovers(File());
        EXPECT_EQ(Entries(), state.AfterOpen);
    }
}

// A file set aside waits for its name; a file that another program makes at
// that name while the next open puts the set-aside file back is never
// replaced, and the set-aside file is kept beside it under a name of its own:
// on a file system with the rename that never replaces, and on one with
// neither that rename nor hard links.
TEST_F(XoDBFileReplacementTest, APutBackNeverReplacesAFileMadeAtTheNameMeanwhile)
{
    for (const bool noReplaceRename : {true, false}) {
        SCOPED_TRACE(noReplaceRename ? "with the rename that never replaces" : "without it and hard links");
        QDir(FDir.Path()).removeRecursively();
        QDir().mkpath(FDir.Path());
        DeadFolder(1);
        FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/previous.cvqw"), "old");
        ASSERT_FALSE(TXoDBFileReplacement::SetAsideFileWaiting(File()).isEmpty());
        bool made = false;
        bool tried = false;
        const auto otherProgramMakesItsFile = [&](const char* ANew) {
            if (tried || QFile::decodeName(ANew) != File())
                return;
            tried = true;
            // It makes its file only where the name is free.
            const int fd = ::open(ANew, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0)
                return;
            made = ::write(fd, "another's", 9) == 9;
            ::close(fd);
        };
        TFileUtils::TFileSystemCalls calls;
        calls.Rename = [&](const char* AOld, const char* ANew) {
            otherProgramMakesItsFile(ANew);
            return ::rename(AOld, ANew);
        };
        calls.RenameNoReplace = [&](const char* AOld, const char* ANew) {
            if (!noReplaceRename) {
                errno = EINVAL;
                return -1;
            }
            otherProgramMakesItsFile(ANew);
            return ::renameat2(AT_FDCWD, AOld, AT_FDCWD, ANew, RENAME_NOREPLACE);
        };
        calls.Link = [&](const char* AOld, const char* ANew) {
            if (!noReplaceRename) {
                errno = EPERM;
                return -1;
            }
            return ::link(AOld, ANew);
        };
        const TFileUtils::TFileSystemCalls previous = TFileUtils::SetFileSystemCalls(calls);
        const bool putBack = TXoDBFileReplacement::PutBackSetAsideFile(File());
        TFileUtils::SetFileSystemCalls(previous);
        TXoDBFileReplacement::SweepLeftovers(File());
        EXPECT_TRUE(tried);
        if (made) {
            EXPECT_FALSE(putBack);
            EXPECT_EQ(Entries(), QStringList({"Notes.cvqw=another's", "Notes[1].cvqw=old"}));
        } else {
            // The other program found the name taken by the file put back.
            EXPECT_TRUE(putBack);
            EXPECT_EQ(Entries(), QStringList({"Notes.cvqw=old"}));
        }
    }
}

// A backup's dead work folder stays through the sweep that a connection makes
// before it has ended the backup's lock; the sweep after takes it.
TEST_F(XoDBFileReplacementTest, ADeadBackupLockStaysUntilItsLockIsEnded)
{
    FDir.WriteFile(QStringLiteral("Notes.cvqw"), "shared");
    DeadFolder(1);
    FDir.WriteFile(QStringLiteral("Notes.cvqw[1].fbktmp/backup-lock"), QByteArray());
    EXPECT_TRUE(TXoDBFileReplacement::WorkDiedBeside(File(), TXoDBFileReplacement::BackupLockMark()));
    TXoDBFileReplacement::SweepLeftovers(File(), TXoDBFileReplacement::BackupLockMark());
    EXPECT_TRUE(TXoDBFileReplacement::WorkDiedBeside(File(), TXoDBFileReplacement::BackupLockMark()));
    {
        // Work alive beside the file: the dead lock is not known to be the only one.
        TXoDBFileWorkFolder live(File());
        EXPECT_FALSE(TXoDBFileReplacement::WorkDiedBeside(File(), TXoDBFileReplacement::BackupLockMark()));
        EXPECT_TRUE(TXoDBFileReplacement::WorkDiedBeside(File(), TXoDBFileReplacement::BackupLockMark(), live.Path()))
            << "its own folder is not another's work";
    }
    TXoDBFileReplacement::SweepLeftovers(File());
    EXPECT_EQ(Entries(), QStringList({"Notes.cvqw=shared"}));
}

// The file that was at a replaced name, kept beside it under a name of its
// own ("Notes[N].cvqw"), never takes the place of a file that appeared at
// the name it chose between its check and its rename (another program, a
// user): it takes the next free name. When the replacement that kept it
// opened, when its put-back was refused, and when the next open keeps the
// file a replacement cut short left.
TEST_F(XoDBFileReplacementTest, AKeptFileNeverReplacesAFileThatAppearedAtItsNameBeside)
{
    // A file appears at the first name beside the target just before a
    // rename gives a file that name; the target's own name may be refused.
    bool appeared = false;
    bool refuseTarget = false;
    auto appear = [&](const char* ANew) {
        if (!appeared && QFileInfo(QFile::decodeName(ANew)).fileName() == QLatin1String("Notes[1].cvqw")) {
            appeared = true;
            FDir.WriteFile(QStringLiteral("Notes[1].cvqw"), "appeared");
        }
    };
    TFileUtils::TFileSystemCalls calls;
    calls.Rename = [&](const char* AOld, const char* ANew) {
        if (refuseTarget && QFile::decodeName(ANew) == File()) {
            errno = EBUSY;
            return -1;
        }
        appear(ANew);
        return ::rename(AOld, ANew);
    };
    calls.RenameNoReplace = [&](const char* AOld, const char* ANew) {
        appear(ANew);
        return ::renameat2(AT_FDCWD, AOld, AT_FDCWD, ANew, RENAME_NOREPLACE);
    };
    for (const TKeepCase& c : KeepCases(refuseTarget)) {
        SCOPED_TRACE(c.Name);
        QDir(FDir.Path()).removeRecursively();
        QDir().mkpath(FDir.Path());
        appeared = false;
        const TFileUtils::TFileSystemCalls previous = TFileUtils::SetFileSystemCalls(calls);
        const QString kept = c.Keep();
        TFileUtils::SetFileSystemCalls(previous);
        EXPECT_TRUE(appeared);
        EXPECT_EQ(Entries(), QStringList({"Notes.cvqw=new", "Notes[1].cvqw=appeared", "Notes[2].cvqw=old"}));
        EXPECT_EQ(QFileInfo(kept).fileName(), QStringLiteral("Notes[2].cvqw"));
    }
}

// Where the file system has neither the rename that never replaces (the flag
// is refused with EINVAL) nor hard links (link() is refused with EPERM), as
// some network and FUSE mounts do, the file that was at a replaced name still
// takes a name of its own beside it, and a name that became taken in the
// meantime is passed over: when the replacement that kept it opened, when its
// put-back was refused, and when the next open keeps the file a replacement
// cut short left. Nothing stays in a work folder, and nothing is reported at
// that open or a later one.
TEST_F(XoDBFileReplacementTest, AKeptFileTakesANameBesideItsTargetWithoutHardLinksOrTheNoReplaceRename)
{
    bool refuseTarget = false;
    int renames = 0;
    TFileUtils::TFileSystemCalls calls;
    calls.RenameNoReplace = [](const char*, const char*) {
        errno = EINVAL;
        return -1;
    };
    calls.Link = [](const char*, const char*) {
        errno = EPERM;
        return -1;
    };
    calls.Rename = [&](const char* AOld, const char* ANew) {
        if (refuseTarget && QFile::decodeName(ANew) == File()) {
            errno = EBUSY;
            return -1;
        }
        ++renames;
        return ::rename(AOld, ANew);
    };
    for (const TKeepCase& c : KeepCases(refuseTarget)) {
        SCOPED_TRACE(c.Name);
        QDir(FDir.Path()).removeRecursively();
        QDir().mkpath(FDir.Path());
        // A name beside the file that is taken already.
        FDir.WriteFile(QStringLiteral("Notes[1].cvqw"), "another");
        const TFileUtils::TFileSystemCalls previous = TFileUtils::SetFileSystemCalls(calls);
        renames = 0;
        QString kept;
        {
            const THandledErrors errors;
            kept = c.Keep();
            // (a put-back refused is reported, as everywhere)
            EXPECT_EQ(errors.List.filter(QStringLiteral("keeping beside")), QStringList());
        }
        EXPECT_GT(renames, 0);
        // The next opens of the file find nothing to do and report nothing.
        const THandledErrors errors;
        TXoDBFileReplacement::SweepLeftovers(File());
        TXoDBFileReplacement::SweepLeftovers(File());
        TFileUtils::SetFileSystemCalls(previous);
        EXPECT_EQ(Entries(), QStringList({"Notes.cvqw=new", "Notes[1].cvqw=another", "Notes[2].cvqw=old"}));
        EXPECT_EQ(QFileInfo(kept).fileName(), QStringLiteral("Notes[2].cvqw"));
        EXPECT_EQ(errors.List, QStringList());
    }
}

} // namespace
