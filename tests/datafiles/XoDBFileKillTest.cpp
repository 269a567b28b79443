// Programs killed with SIGKILL in the middle of a file operation (compaction,
// restore, save-as, encryption, decryption, backup, upgrade), on a local file
// and on one shared through a real Firebird server: the file at its name
// always opens with every row (the old ones, or the new ones of a finished
// replacement), and no leftover is readable by others or holds in clear what
// the file keeps encrypted; what died in a work folder goes when the file is
// next opened. The child program (child/FileWorkUntilKilled) names its steps;
// a few runs per operation kill it at them. The long randomised campaign
// (kills after a random delay, a full disk, a file system without hard links)
// is the disabled test below, run by scripts/kill-campaign.sh.

#include "FirebirdTestServer.h"
#include "ServerOptionsScope.h"
#include "XoDBFileEncryption.h"
#include "XoDBFileMgr.h"
#include "XoDBFileMgrFakes.h"
#include "XoFirebirdDBFile.h"
#include "XoDBFileTestSupport.h"
#include "qvFIBConnection.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>

#include <sys/stat.h>

namespace {

const QString FilePassword = QStringLiteral("pw");
const QString AdminPassword = QStringLiteral("admin'pw");

// The operations of the child program, and what a run of one needs.
struct TOperation {
    const char* Name;
    bool Shared;      // the file is opened through the server
    bool Second;      // a second file: the backup restored, the copy or backup made
};

// One prepared run: the files in a folder of their own.
struct TRun {
    QString Folder;
    QString File;   // the file at its name
    QString Second; // the backup to restore, or the copy or backup to make
    int Rows = 0;
    int SecondRows = -1; // rows the file may hold after a restore
    QByteArray Original; // the older file's bytes (upgrade)
};

// What the child did.
struct TChildRun {
    QStringList Steps;
    bool Started = false;
    bool Done = false;
    bool Killed = false;
    QString LastStep;
    QByteArray Errors;
};

class XoDBFileKillTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        FFakes = std::make_unique<TDBFileMgrFakes>();
        FFakes->Dialogs->OnLogin = [](const QString&, QString& APassword, const QString&, const TXoCheckPasswordFunc&,
                                      bool) {
            APassword = FilePassword;
            return true;
        };
        FFakes->Dialogs->OnLoginServer = [](const QString&, const QString&, const QString&, const QString&,
                                            const QString&, QString& APassword) {
            APassword = FilePassword;
            return true;
        };
        FMgr = std::make_unique<TXoDBFileMgr>(&FClient);
    }
    void TearDown() override
    {
        FMgr.reset();
        if (TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false); dbFile && dbFile->Active())
            dbFile->TempClose();
        FFakes.reset();
        FServerOptions.reset();
        FServer.reset();
        TXoDBFileTest::TearDown();
    }

    void StartServer()
    {
        FServer = std::make_unique<TFirebirdTestServer>(FilePath(QStringLiteral("fbserver")), AdminPassword);
        ASSERT_TRUE(FServer->Started()) << FServer->Error().toStdString();
        FServerOptions = std::make_unique<TServerOptionsScope>(FServer->Port());
    }

    // A closed data file with ARows rows, stored as a closed file of its kind
    // is: a local one encrypted (it has a password), a shared one plain.
    QString MakeStoredFile(const QString& APath, int ARows, bool AShared)
    {
        const QString name = QDir(FDir.Path()).relativeFilePath(APath);
        MakeFileWithRows(name, FilePassword, ARows);
        if (!AShared) {
            DBFile().Open(APath, FilePassword);
            FPrompts->EncryptAnswer = false;
            DBFile().Close({}, true, false);
            FPrompts->EncryptAnswer = true;
        }
        return APath;
    }

    TRun Prepare(const TOperation& AOperation, const QString& AFolder, int ARows)
    {
        TRun run;
        run.Folder = AFolder;
        QDir().mkpath(AFolder);
        const QString op = QLatin1String(AOperation.Name);
        run.Rows = ARows;
        if (op == QLatin1String("upgrade")) {
            run.File = MakeFormat3File(QDir(FDir.Path()).relativeFilePath(AFolder + QStringLiteral("/Old.cvqx")),
                                       FilePassword);
            run.Second = AFolder + QStringLiteral("/Old.cvqw");
            run.Original = ReadAll(run.File);
            return run;
        }
        run.File = MakeStoredFile(AFolder + QStringLiteral("/Notes.cvqw"), ARows, AOperation.Shared);
        if (op == QLatin1String("restore")) {
            run.SecondRows = ARows / 2 + 1;
            const QString source = MakeStoredFile(AFolder + QStringLiteral("/Backup.cvqw"), run.SecondRows, false);
            run.Second = AFolder + QStringLiteral("/Backup.cvqwbak");
            QFile::rename(source, run.Second);
        } else if (op == QLatin1String("saveas"))
            run.Second = AFolder + QStringLiteral("/Copy.cvqw");
        else if (op == QLatin1String("backup"))
            run.Second = AFolder + QStringLiteral("/Notes.cvqwbak");
        return run;
    }

    static QByteArray ReadAll(const QString& APath)
    {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs the child on the run's files; kills it at the step named, or
    // AKillAfterMs after it started the operation (-1: neither).
    TChildRun RunChild(const TOperation& AOperation, const TRun& ARun, const QString& AKillAt, int AKillAfterMs,
                       bool ANoHardLinks)
    {
        QStringList arguments{QLatin1String(AOperation.Name), ARun.File};
        if (AOperation.Second)
            arguments << ARun.Second;
        arguments << QStringLiteral("--password") << FilePassword;
        if (AOperation.Shared)
            arguments << QStringLiteral("--server") << FServer->Server() << QStringLiteral("--admin-password")
                      << AdminPassword;
        if (!AKillAt.isEmpty())
            arguments << QStringLiteral("--kill-at") << AKillAt;
        if (ANoHardLinks)
            arguments << QStringLiteral("--no-hard-links");
        QProcess child;
        // The engine's lock table of a program killed while it holds the
        // table's mutex stops every program that shares it: the child has one
        // of its own, and a home of its own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString private_ = FilePath(QStringLiteral("child-%1").arg(++FChildren));
        QDir().mkpath(private_ + QStringLiteral("/lock"));
        QDir().mkpath(private_ + QStringLiteral("/home"));
        environment.insert(QStringLiteral("FIREBIRD_LOCK"), private_ + QStringLiteral("/lock"));
        environment.insert(QStringLiteral("HOME"), private_ + QStringLiteral("/home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), private_ + QStringLiteral("/home/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), private_ + QStringLiteral("/home/.local/share"));
        environment.insert(QStringLiteral("TMPDIR"), private_);
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(PIM_FILE_WORK_CHILD), arguments);
        TChildRun result;
        EXPECT_TRUE(child.waitForStarted(30000));
        QByteArray output;
        QElapsedTimer sinceStart;
        auto readLines = [&]() {
            output += child.readAllStandardOutput();
            qsizetype end;
            while ((end = output.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(output.left(end));
                output.remove(0, end + 1);
                if (line == QLatin1String("start")) {
                    result.Started = true;
                    sinceStart.start();
                } else if (line.startsWith(QLatin1String("step ")) && result.Started) {
                    result.LastStep = line.mid(5);
                    result.Steps << result.LastStep;
                } else if (line.startsWith(QLatin1String("done")))
                    result.Done = true;
            }
        };
        while (child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(AKillAfterMs >= 0 && result.Started ? 1 : 50);
            readLines();
            if (AKillAfterMs >= 0 && result.Started && sinceStart.elapsed() >= AKillAfterMs) {
                ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
                break;
            }
        }
        if (child.state() != QProcess::NotRunning)
            EXPECT_TRUE(child.waitForFinished(300000));
        readLines();
        result.Killed = child.exitStatus() == QProcess::CrashExit;
        result.Errors = child.readAllStandardError();
        return result;
    }

    // Whether a path lies in a folder (below the run's folder) that only its owner may enter.
    static bool InPrivateFolder(const QString& APath, const QString& ARunFolder)
    {
        for (QString path = QFileInfo(APath).absolutePath(); path.size() > ARunFolder.size();
             path = QFileInfo(path).absolutePath()) {
            struct stat st = {};
            if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 077) == 0)
                return true;
        }
        return false;
    }
    // Whether a file or folder may be read by others than its owner: by its
    // own mode and those of the folders between it and the run's folder.
    static bool ReadableByOthers(const QString& APath, const QString& ARunFolder)
    {
        struct stat st = {};
        if (::lstat(QFile::encodeName(APath).constData(), &st) != 0)
            return false;
        return (st.st_mode & 077) != 0 && !InPrivateFolder(APath, ARunFolder);
    }

    // Everything in the run's folder but its named files.
    static QStringList Leftovers(const TRun& ARun)
    {
        QStringList result;
        QDirIterator it(ARun.Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path != ARun.File && path != ARun.Second)
                result << path;
        }
        result.sort();
        return result;
    }

    // The rows of a data file opened as the program opens it (through the
    // server for a shared one); -1 when it does not open.
    int OpenedRows(const QString& APath, bool AShared)
    {
        FFakes->Dialogs->Messages.clear();
        const bool opened = AShared ? FMgr->ConnectToServer(FServer->Server(), APath, QStringLiteral("SYSDBA"),
                                                            AdminPassword)
                                    : FMgr->Open(APath);
        if (!opened) {
            ADD_FAILURE() << APath.toStdString() << " does not open: "
                          << FFakes->Dialogs->Messages.join('|').toStdString();
            return -1;
        }
        const int rows = Rows();
        DBFile().TempClose();
        return rows;
    }

    // The rows of a copy (a backup is a data file by another name).
    int CopyRows(const QString& APath)
    {
        const QString scratch = FilePath(QStringLiteral("scratch-%1.cvqw").arg(++FScratch));
        EXPECT_TRUE(QFile::copy(APath, scratch));
        return OpenedRows(scratch, false);
    }

    // The invariants after a run; answers what broke them, empty when none.
    QStringList Check(const TOperation& AOperation, const TRun& ARun)
    {
        QStringList broken;
        const QString op = QLatin1String(AOperation.Name);
        // Before anything opens the file again: what the run left.
        const QString stored = StoredFileKind(ARun.File);
        const bool encrypted = stored == QLatin1String("encrypted") || stored == QLatin1String("scrambled");
        for (const QString& left : Leftovers(ARun)) {
            const QFileInfo info(left);
            if (ReadableByOthers(left, ARun.Folder))
                broken << QStringLiteral("readable by others: ") + left;
            if (encrypted && info.isFile() && !InPrivateFolder(left, ARun.Folder) &&
                StoredFileKind(left) == QLatin1String("firebird"))
                broken << QStringLiteral("in clear beside the encrypted file: ") + left;
        }
        if (op == QLatin1String("upgrade")) {
            try {
                std::unique_ptr<TXoDBFileBase> older = TXoFirebirdDBFile::ClassType()->Create();
                older->Check(ARun.File, FilePassword);
            } catch (const std::exception& e) {
                broken << QStringLiteral("the older file does not open: ") + QString::fromUtf8(e.what());
            }
            if (QFileInfo::exists(ARun.Second)) {
                try {
                    QString password = FilePassword;
                    TXoDBFileEncryptionFacade::Decrypt(ARun.Second, password);
                    DBFile().Check(ARun.Second, password);
                } catch (const std::exception& e) {
                    broken << QStringLiteral("the upgraded file does not open: ") + QString::fromUtf8(e.what());
                }
            }
        } else {
            const int rows = OpenedRows(ARun.File, AOperation.Shared);
            if (rows != ARun.Rows && !(op == QLatin1String("restore") && rows == ARun.SecondRows))
                broken << QStringLiteral("the file holds %1 rows").arg(rows);
            if ((op == QLatin1String("saveas") || op == QLatin1String("backup")) && QFileInfo::exists(ARun.Second)) {
                // A saved copy is opened as the user opens it; a backup through a copy.
                const int copied =
                    op == QLatin1String("saveas") ? OpenedRows(ARun.Second, AOperation.Shared) : CopyRows(ARun.Second);
                if (copied != ARun.Rows)
                    broken << QStringLiteral("the copy holds %1 rows").arg(copied);
            }
        }
        // Opening the file swept what died in a work folder.
        for (const QString& left : Leftovers(ARun))
            if (left.endsWith(QLatin1String(TXoDBFileWorkFolder::LockFileName())))
                broken << QStringLiteral("a dead work folder stayed: ") + QFileInfo(left).absolutePath();
        return broken;
    }

    TFakeDBFileMgrClient FClient;
    std::unique_ptr<TDBFileMgrFakes> FFakes;
    std::unique_ptr<TXoDBFileMgr> FMgr;
    std::unique_ptr<TFirebirdTestServer> FServer;
    std::unique_ptr<TServerOptionsScope> FServerOptions;
    int FChildren = 0;
    int FScratch = 0;
    int FRuns = 0;
};

const TOperation Operations[] = {
    {"compact", false, false}, {"restore", false, true}, {"saveas", false, true}, {"encrypt", false, false},
    {"decrypt", false, false}, {"backup", false, true},  {"upgrade", false, false}, {"compact", true, false},
    {"restore", true, true},   {"saveas", true, true},   {"backup", true, true},
};

QString Describe(const TOperation& AOperation)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(AOperation.Name),
                                         AOperation.Shared ? QStringLiteral("shared") : QStringLiteral("local"));
}

// Every operation, killed at each of the steps it names that change a file
// (the renames and links, the named steps of compaction and restore, the
// first piece an encryption writes), with and without hard links for the
// restore: the file at its name opens with its rows, nothing is readable by
// others or clear beside an encrypted file, dead work goes on the next open.
TEST_F(XoDBFileKillTest, AProgramKilledAtAnyStepOfAFileOperationLeavesTheFileWhole)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    for (const TOperation& operation : Operations) {
        for (const bool noHardLinks : {false, true}) {
            if (noHardLinks && QLatin1String(operation.Name) != QLatin1String("restore"))
                continue;
            const QString what = Describe(operation) + (noHardLinks ? QStringLiteral(" without hard links") : QString());
            SCOPED_TRACE(what.toStdString());
            // A run to the end names the steps.
            const TRun dry = Prepare(operation, FilePath(QStringLiteral("run-%1").arg(++FRuns)), 40);
            const TChildRun whole = RunChild(operation, dry, QString(), -1, noHardLinks);
            ASSERT_TRUE(whole.Done) << whole.Errors.toStdString();
            EXPECT_EQ(Check(operation, dry), QStringList());
            // The named steps of compaction and restore, the first piece
            // written, and the first and last rename or link of the operation
            // with one between them.
            QStringList steps;
            QStringList calls;
            for (const QString& step : whole.Steps) {
                if (step.startsWith(QLatin1String("compact")) || step.startsWith(QLatin1String("restore")) ||
                    step == QLatin1String("write#1"))
                    steps << step;
                else if (step.startsWith(QLatin1String("rename")) || step.startsWith(QLatin1String("link")))
                    calls << step;
            }
            if (!calls.isEmpty())
                steps << calls.first() << calls.at(calls.size() / 2) << calls.last();
            steps.removeDuplicates();
            ASSERT_FALSE(steps.isEmpty()) << whole.Steps.join(' ').toStdString();
            for (const QString& step : steps) {
                SCOPED_TRACE(step.toStdString());
                const TRun run = Prepare(operation, FilePath(QStringLiteral("run-%1").arg(++FRuns)), 40);
                const TChildRun killed = RunChild(operation, run, step, -1, noHardLinks);
                EXPECT_TRUE(killed.Killed) << killed.Errors.toStdString();
                EXPECT_EQ(killed.LastStep, step);
                EXPECT_EQ(Check(operation, run), QStringList());
            }
        }
    }
}

// The long campaign, run by hand through scripts/kill-campaign.sh: runs of
// random operations killed after a random delay (and some left to finish),
// some on a small disk that fills up, restores without hard links; prints
// the counts. KILL_CAMPAIGN_RUNS (default 200) and KILL_CAMPAIGN_SEED.
TEST_F(XoDBFileKillTest, DISABLED_Campaign)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const int runs = qEnvironmentVariableIsSet("KILL_CAMPAIGN_RUNS") ? qEnvironmentVariableIntValue("KILL_CAMPAIGN_RUNS")
                                                                     : 200;
    const quint32 seed = qEnvironmentVariableIsSet("KILL_CAMPAIGN_SEED")
                             ? quint32(qEnvironmentVariableIntValue("KILL_CAMPAIGN_SEED"))
                             : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    std::printf("seed %u\n", seed);
    TSmallDisk disk(FilePath(QStringLiteral("disk")), 48 * 1024 * 1024);
    if (!disk.Mounted())
        std::printf("no small disk: %s\n", qUtf8Printable(disk.Error()));
    // How long each operation takes to the end, for the random delays.
    std::map<QString, qint64> duration;
    struct TCounts {
        int Runs = 0, Killed = 0, Finished = 0, FullDisk = 0, NoLinks = 0, Failures = 0;
    };
    std::map<QString, TCounts> counts;
    const int rows = 3000;
    for (int i = 0; i < runs; ++i) {
        const TOperation& operation = Operations[random.bounded(int(std::size(Operations)))];
        const QString name = Describe(operation);
        const bool fullDisk = disk.Mounted() && !operation.Shared && random.bounded(4) == 0;
        const bool noLinks = QLatin1String(operation.Name) == QLatin1String("restore") && random.bounded(2) == 0;
        const QString folder = fullDisk ? disk.FilePath(QStringLiteral("run")) : FilePath(QStringLiteral("run-%1").arg(++FRuns));
        if (fullDisk)
            QDir(folder).removeRecursively();
        const TRun run = Prepare(operation, folder, rows);
        QString filler;
        if (fullDisk) {
            // The room left: from a tenth of the file to twice its size.
            const qint64 size = QFileInfo(run.File).size();
            const qint64 room = size / 10 + qint64(random.bounded(quint32(size * 2)));
            filler = disk.FilePath(QStringLiteral("filler"));
            QFile file(filler);
            if (file.open(QIODevice::WriteOnly)) {
                const qint64 fill = QStorageInfo(disk.FilePath(QString())).bytesAvailable() - room;
                if (fill > 0)
                    file.write(QByteArray(fill, 'f'));
            }
        }
        if (!duration.count(name)) {
            QElapsedTimer timer;
            timer.start();
            const TRun dry = Prepare(operation, FilePath(QStringLiteral("run-%1").arg(++FRuns)), rows);
            RunChild(operation, dry, QString(), -1, false);
            duration[name] = std::max<qint64>(timer.elapsed(), 50);
        }
        const int delay = int(random.bounded(quint32(duration[name] * 12 / 10)));
        const TChildRun child = RunChild(operation, run, QString(), delay, noLinks);
        QFile::remove(filler);
        TCounts& count = counts[name];
        ++count.Runs;
        count.Killed += child.Killed ? 1 : 0;
        count.Finished += child.Done ? 1 : 0;
        count.FullDisk += fullDisk ? 1 : 0;
        count.NoLinks += noLinks ? 1 : 0;
        const QStringList broken = Check(operation, run);
        if (!broken.isEmpty()) {
            ++count.Failures;
            std::printf("FAILURE run %d %s%s%s killed after %d ms at %s: %s\n", i, qUtf8Printable(name),
                        fullDisk ? " full disk" : "", noLinks ? " no hard links" : "", delay,
                        qUtf8Printable(child.LastStep), qUtf8Printable(broken.join(QStringLiteral("; "))));
        }
        if (fullDisk)
            QDir(folder).removeRecursively();
        else
            QDir(run.Folder).removeRecursively();
        std::fflush(stdout);
    }
    std::printf("%-18s %5s %6s %8s %9s %8s %8s\n", "operation", "runs", "killed", "finished", "full-disk", "no-links",
                "failures");
    TCounts total;
    for (const auto& [name, count] : counts) {
        std::printf("%-18s %5d %6d %8d %9d %8d %8d\n", qUtf8Printable(name), count.Runs, count.Killed, count.Finished,
                    count.FullDisk, count.NoLinks, count.Failures);
        total.Runs += count.Runs;
        total.Killed += count.Killed;
        total.Finished += count.Finished;
        total.FullDisk += count.FullDisk;
        total.NoLinks += count.NoLinks;
        total.Failures += count.Failures;
    }
    std::printf("%-18s %5d %6d %8d %9d %8d %8d\n", "all", total.Runs, total.Killed, total.Finished, total.FullDisk,
                total.NoLinks, total.Failures);
    EXPECT_EQ(total.Failures, 0);
}

} // namespace
