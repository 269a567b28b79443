// Programs killed with SIGKILL in the middle of a file operation (compaction,
// restore, save-as, encryption, decryption, an open whose password prompt is
// cancelled, backup, upgrade, a new file), on a local file
// and on one shared through a real Firebird server: the file at its name
// always opens with every row (the old ones, or the new ones of a finished
// replacement), no leftover is readable by others or holds in clear what
// the file keeps encrypted, and the file in clear at its name is its owner's
// alone (also when its protected form is readable by others); what died in a
// work folder goes when the file is next opened, even by an open whose
// password prompt is cancelled, and what a creation left by the next one. The child program (child/FileWorkUntilKilled) names its steps;
// one test per operation kills it at a few of them, each run on copies of
// files made once for the operation. The long randomised campaign
// (kills after a random delay, a full disk, a file system without hard links)
// is the disabled test below, run by scripts/kill-campaign.sh.

#include "FirebirdTestServer.h"
#include "ServerOptionsScope.h"
#include "XoDBFileEncryption.h"
#include "XoDBFileMgr.h"
#include "XoDBFileMgrFakes.h"
#include "XoDBFileReplacement.h"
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
#include <QRegularExpression>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include <sys/stat.h>

namespace {

const QString KilledFilePassword = QStringLiteral("pw");
const QString KilledFileAdminPassword = QStringLiteral("admin'pw");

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
    QString Target; // the named file a restore writes ("Restored.cvqw"), which exists
    int Rows = 0;
    int SecondRows = -1; // rows the file may hold after a restore
};

// What the child did.
struct TChildRun {
    QStringList Steps;
    bool Started = false;
    bool Done = false;
    bool Killed = false;
    QString LastStep;
    QByteArray Errors;
    qint64 WorkMs = -1; // from the start of the operation to its end
};

class XoDBFileKillTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        FFakes = std::make_unique<TDBFileMgrFakes>();
        FFakes->Dialogs->OnLogin = [](const QString&, QString& APassword, const QString&, const TXoCheckPasswordFunc&,
                                      bool) {
            APassword = KilledFilePassword;
            return true;
        };
        FFakes->Dialogs->OnLoginServer = [](const QString&, const QString&, const QString&, const QString&,
                                            const QString&, QString& APassword) {
            APassword = KilledFilePassword;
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
        FServer = std::make_unique<TFirebirdTestServer>(FilePath(QStringLiteral("fbserver")), KilledFileAdminPassword);
        ASSERT_TRUE(FServer->Started()) << FServer->Error().toStdString();
        FServerOptions = std::make_unique<TServerOptionsScope>(FServer->Port());
    }

    // A closed data file with ARows rows, stored as a closed file of its kind
    // is: a local one encrypted (it has a password), a shared one plain.
    QString MakeStoredFile(const QString& APath, int ARows, bool AShared)
    {
        const QString name = QDir(FDir.Path()).relativeFilePath(APath);
        MakeFileWithRows(name, KilledFilePassword, ARows);
        if (!AShared) {
            DBFile().Open(APath, KilledFilePassword);
            FPrompts->EncryptAnswer = false;
            DBFile().Close({}, true, false);
            FPrompts->EncryptAnswer = true;
            // The mode of the protected files, when a run asks for one (as
            // files made before files were made private have).
            if (FStoredMode >= 0) {
                EXPECT_EQ(::chmod(QFile::encodeName(APath).constData(), mode_t(FStoredMode)), 0);
            }
        }
        return APath;
    }

    // The files an operation starts from, made in AFolder.
    TRun Prepare(const TOperation& AOperation, const QString& AFolder, int ARows)
    {
        TRun run;
        run.Folder = AFolder;
        QDir().mkpath(AFolder);
        const QString op = QLatin1String(AOperation.Name);
        run.Rows = ARows;
        if (op == QLatin1String("upgrade")) {
            run.File = MakeFormat3File(QDir(FDir.Path()).relativeFilePath(AFolder + QStringLiteral("/Old.cvqx")),
                                       KilledFilePassword);
            run.Second = AFolder + QStringLiteral("/Old.cvqw");
            return run;
        }
        if (op == QLatin1String("new")) {
            run.File = AFolder + QStringLiteral("/Notes.cvqw");
            return run;
        }
        run.File = MakeStoredFile(AFolder + QStringLiteral("/Notes.cvqw"), ARows, AOperation.Shared);
        if (op == QLatin1String("restore") || op == QLatin1String("restore-named")) {
            run.SecondRows = ARows / 2 + 1;
            const QString source = MakeStoredFile(AFolder + QStringLiteral("/Backup.cvqw"), run.SecondRows, false);
            run.Second = AFolder + QStringLiteral("/Backup.cvqwbak");
            QFile::rename(source, run.Second);
            if (op == QLatin1String("restore-named")) {
                run.Target = AFolder + QStringLiteral("/Restored.cvqw");
                QFile::copy(run.File, run.Target);
            }
        } else if (op == QLatin1String("saveas"))
            run.Second = AFolder + QStringLiteral("/Copy.cvqw");
        else if (op == QLatin1String("backup"))
            run.Second = AFolder + QStringLiteral("/Notes.cvqwbak");
        return run;
    }

    // A run in a folder of its own on copies of the files of a prepared one
    // (making a data file costs far more than copying it).
    static TRun CopyRun(const TRun& ASource, const QString& AFolder)
    {
        TRun run = ASource;
        run.Folder = AFolder;
        QDir().mkpath(AFolder);
        const QDir from(ASource.Folder);
        auto moved = [&](const QString& APath) { return AFolder + QLatin1Char('/') + from.relativeFilePath(APath); };
        run.File = moved(ASource.File);
        run.Second = moved(ASource.Second);
        if (!ASource.Target.isEmpty())
            run.Target = moved(ASource.Target);
        for (const QString& name : from.entryList(QDir::Files | QDir::Hidden)) {
            std::error_code error;
            std::filesystem::copy_file(QFile::encodeName(from.filePath(name)).toStdString(),
                                       QFile::encodeName(moved(from.filePath(name))).toStdString(), error);
            EXPECT_FALSE(error) << error.message();
        }
        return run;
    }

    // Runs the child on the run's files; kills it at the step named, or
    // AKillAfterMs after it started the operation (-1: neither).
    TChildRun RunChild(const TOperation& AOperation, const TRun& ARun, const QString& AKillAt, int AKillAfterMs,
                       bool ANoHardLinks)
    {
        QStringList arguments{QLatin1String(AOperation.Name), ARun.File};
        if (AOperation.Second)
            arguments << ARun.Second;
        arguments << QStringLiteral("--password") << KilledFilePassword;
        if (AOperation.Shared)
            arguments << QStringLiteral("--server") << FServer->Server() << QStringLiteral("--admin-password")
                      << KilledFileAdminPassword;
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
                } else if (line.startsWith(QLatin1String("done"))) {
                    result.Done = true;
                    result.WorkMs = sinceStart.isValid() ? sinceStart.elapsed() : -1;
                }
            }
        };
        while (child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(AKillAfterMs >= 0 && result.Started ? 1 : 50);
            readLines();
            if (AKillAfterMs >= 0 && result.Started && sinceStart.elapsed() >= AKillAfterMs) {
                // A child that ended meanwhile has no process ID any more:
                // kill(0) would kill this program's whole process group.
                const qint64 pid = child.processId();
                if (pid > 0)
                    ::kill(static_cast<pid_t>(pid), SIGKILL);
                break;
            }
        }
        if (child.state() != QProcess::NotRunning) {
            EXPECT_TRUE(child.waitForFinished(300000));
        }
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

    // The files a restore to a named file keeps of the file that was there
    // ("Restored[N].cvqw" beside it).
    static QStringList KeptFiles(const TRun& ARun)
    {
        QStringList kept;
        if (ARun.Target.isEmpty())
            return kept;
        static const QRegularExpression name(QStringLiteral("^Restored\\[\\d+\\]\\.cvqw$"));
        for (const QFileInfo& entry : QDir(ARun.Folder).entryInfoList(QDir::Files))
            if (name.match(entry.fileName()).hasMatch())
                kept << entry.absoluteFilePath();
        return kept;
    }

    // Everything in the run's folder but its named files.
    static QStringList Leftovers(const TRun& ARun)
    {
        QStringList result;
        const QStringList kept = KeptFiles(ARun);
        QDirIterator it(ARun.Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path != ARun.File && path != ARun.Second && path != ARun.Target && !kept.contains(path))
                result << path;
        }
        result.sort();
        return result;
    }

    // The temporary copies ("<name>[N].<ext>tmp") beside a file.
    static QStringList TemporaryCopiesBeside(const QString& AFile)
    {
        const QFileInfo info(AFile);
        const QRegularExpression name(
            QStringLiteral("^%1\\[\\d+\\]\\.%2tmp$")
                .arg(QRegularExpression::escape(info.completeBaseName()), QRegularExpression::escape(info.suffix())));
        QStringList copies;
        for (const QFileInfo& entry : info.dir().entryInfoList(QDir::Files | QDir::Hidden))
            if (name.match(entry.fileName()).hasMatch())
                copies << entry.absoluteFilePath();
        return copies;
    }

    // The rows of a data file opened as the program opens it (through the
    // server for a shared one); -1 when it does not open.
    int OpenedRows(const QString& APath, bool AShared)
    {
        FFakes->Dialogs->Messages.clear();
        const bool opened = AShared ? FMgr->ConnectToServer(FServer->Server(), APath, QStringLiteral("SYSDBA"),
                                                            KilledFileAdminPassword)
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
        // An open whose password was not given leaves the file protected.
        if (op == QLatin1String("cancel-login") && !encrypted)
            broken << QStringLiteral("the file was left in clear at its name");
        // The file in clear at its name is its owner's alone.
        if (stored == QLatin1String("firebird") && !AOperation.Shared && ReadableByOthers(ARun.File, ARun.Folder))
            broken << QStringLiteral("in clear at its name, readable by others");
        for (const QString& left : Leftovers(ARun)) {
            const QFileInfo info(left);
            if (ReadableByOthers(left, ARun.Folder))
                broken << QStringLiteral("readable by others: ") + left;
            if (encrypted && info.isFile() && !InPrivateFolder(left, ARun.Folder) &&
                StoredFileKind(left) == QLatin1String("firebird"))
                broken << QStringLiteral("in clear beside the encrypted file: ") + left;
        }
        if (op == QLatin1String("decrypt") || op == QLatin1String("cancel-login")) {
            // A copy decrypted by a program that died at the password prompt
            // goes with the next open of the file, even one whose prompt is
            // cancelled.
            const auto login = FFakes->Dialogs->OnLogin;
            FFakes->Dialogs->OnLogin = [](const QString&, QString&, const QString&, const TXoCheckPasswordFunc&,
                                          bool) { return false; };
            if (FMgr->Open(ARun.File))
                DBFile().TempClose();
            FFakes->Dialogs->OnLogin = login;
            for (const QString& left : Leftovers(ARun)) {
                if (left.endsWith(QLatin1String(TXoDBFileWorkFolder::LockFileName())))
                    broken << QStringLiteral("a dead work folder stayed after a cancelled open: ") +
                                  QFileInfo(left).absolutePath();
                else if (QFileInfo(left).isFile() && StoredFileKind(left) == QLatin1String("firebird"))
                    broken << QStringLiteral("a clear copy stayed after a cancelled open: ") + left;
            }
        }
        if (op == QLatin1String("new")) {
            // The next creation of the file sweeps what a creation that died left.
            try {
                DBFile().New(ARun.File, KilledFilePassword);
                DBFile().TempClose();
            } catch (const std::exception& e) {
                broken << QStringLiteral("the file cannot be made again: ") + QString::fromUtf8(e.what());
            }
            for (const QString& left : Leftovers(ARun))
                broken << QStringLiteral("stayed after the next creation: ") + left;
        } else if (op == QLatin1String("upgrade")) {
            // The older file is opened again, which upgrades it again: the
            // new upgrade first sweeps what an upgrade cut short left beside
            // its target.
            TXoDBFileReplacement::SweepLeftovers(ARun.Second);
            try {
                std::unique_ptr<TXoDBFileBase> older = TXoFirebirdDBFile::ClassType()->Create();
                older->Check(ARun.File, KilledFilePassword);
            } catch (const std::exception& e) {
                broken << QStringLiteral("the older file does not open: ") + QString::fromUtf8(e.what());
            }
            if (QFileInfo::exists(ARun.Second)) {
                try {
                    QString password = KilledFilePassword;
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
            if (!ARun.Target.isEmpty()) {
                // The named file holds the rows it had or the backup's; the
                // file that was there, when kept beside it, its own.
                const int restored = OpenedRows(ARun.Target, AOperation.Shared);
                if (restored != ARun.Rows && restored != ARun.SecondRows)
                    broken << QStringLiteral("the restored file holds %1 rows").arg(restored);
                for (const QString& kept : KeptFiles(ARun)) {
                    const int keptRows = OpenedRows(kept, AOperation.Shared);
                    if (keptRows != ARun.Rows)
                        broken << QStringLiteral("%1 holds %2 rows").arg(kept).arg(keptRows);
                }
            }
            if ((op == QLatin1String("saveas") || op == QLatin1String("backup")) && QFileInfo::exists(ARun.Second)) {
                // A saved copy is opened as the user opens it; a backup through a copy.
                const int copied =
                    op == QLatin1String("saveas") ? OpenedRows(ARun.Second, AOperation.Shared) : CopyRows(ARun.Second);
                if (copied != ARun.Rows)
                    broken << QStringLiteral("the copy holds %1 rows").arg(copied);
            }
        }
        // Opening the file ended the engine's backup lock that a program
        // left on it, and swept what died in a work folder.
        if (AOperation.Shared && QFileInfo::exists(ARun.File + QStringLiteral(".delta")))
            broken << QStringLiteral("the backup lock stayed on the file");
        for (const QString& left : Leftovers(ARun))
            if (left.endsWith(QLatin1String(TXoDBFileWorkFolder::LockFileName())))
                broken << QStringLiteral("a dead work folder stayed: ") + QFileInfo(left).absolutePath();
        // The temporary copy of a copy or backup cut short goes when the file
        // is next opened.
        if (op == QLatin1String("saveas") || op == QLatin1String("backup"))
            for (const QString& copy : TemporaryCopiesBeside(ARun.Second))
                broken << QStringLiteral("a temporary copy stayed: ") + copy;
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
    // The mode the protected files of a run are given; -1: the mode they are made with.
    int FStoredMode = -1;
};

const TOperation Operations[] = {
    {"compact", false, false}, {"restore", false, true},  {"restore-named", false, true}, {"saveas", false, true},
    {"encrypt", false, false}, {"decrypt", false, false}, {"backup", false, true},        {"upgrade", false, false},
    {"compact", true, false},  {"restore", true, true},   {"saveas", true, true},         {"backup", true, true},
    {"cancel-login", false, false}, {"new", false, false},
};

QString Describe(const TOperation& AOperation)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(AOperation.Name),
                                         AOperation.Shared ? QStringLiteral("shared") : QStringLiteral("local"));
}

// One case of the kill test: an operation, for the restore whether the file
// system has hard links, and the mode of the protected files (-1: the mode
// they are made with).
struct TKillCase {
    TOperation Operation;
    bool NoHardLinks;
    int Mode = -1;
};

std::string CaseName(const testing::TestParamInfo<TKillCase>& AInfo)
{
    const TKillCase& c = AInfo.param;
    std::string name = c.Operation.Name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name + (c.Operation.Shared ? "_shared" : "_local") + (c.NoHardLinks ? "_without_hard_links" : "") +
           (c.Mode >= 0 ? "_at_" + QString::number(c.Mode, 8).rightJustified(4, QLatin1Char('0')).toStdString()
                        : std::string());
}

void PrintTo(const TKillCase& ACase, std::ostream* AOut)
{
    *AOut << Describe(ACase.Operation).toStdString() << (ACase.NoHardLinks ? " without hard links" : "");
    if (ACase.Mode >= 0)
        *AOut << " at " << QString::number(ACase.Mode, 8).rightJustified(4, QLatin1Char('0')).toStdString();
}

class XoDBFileKillStepTest : public XoDBFileKillTest, public testing::WithParamInterface<TKillCase> {};

// An operation run to its end names its steps; then copies of the same files
// are killed at a few of them: the boundaries where a file changes hands (the
// rebuilt file of a compaction, the old file set aside by a restore, the
// password prompt of an open that decrypts, the rename or link in the middle
// of the operation) and three more spread over the steps by a fixed seed.
// After each run the file at its name opens with its rows, nothing is
// readable by others or clear beside an encrypted file (nor the file itself
// after an open whose password was not given, nor in clear at its name when
// its protected form is at 0644), and dead work goes on the next open.
TEST_P(XoDBFileKillStepTest, AProgramKilledAtAnyStepOfAFileOperationLeavesTheFileWhole)
{
    const TOperation& operation = GetParam().Operation;
    const bool noHardLinks = GetParam().NoHardLinks;
    FStoredMode = GetParam().Mode;
    if (operation.Shared) {
        ASSERT_NO_FATAL_FAILURE(StartServer());
    }
    const TRun source = Prepare(operation, FilePath(QStringLiteral("source")), 40);
    const TRun dry = CopyRun(source, FilePath(QStringLiteral("run-%1").arg(++FRuns)));
    const TChildRun whole = RunChild(operation, dry, QString(), -1, noHardLinks);
    ASSERT_TRUE(whole.Done) << whole.Errors.toStdString();
    // A program that ends frees its singletons while what they use is still
    // there (the settings they write at their end): no warning of a dead
    // object, and no hang at exit.
    EXPECT_FALSE(whole.Errors.contains("invalid QRegularExpression")) << whole.Errors.toStdString();
    EXPECT_FALSE(whole.Killed);
    EXPECT_EQ(Check(operation, dry), QStringList());

    QStringList steps;
    QStringList calls;
    for (const QString& step : whole.Steps) {
        if (step == QLatin1String("compact:rebuilt") || step == QLatin1String("restore:set-aside") ||
            step == QLatin1String("login"))
            steps << step;
        else if (step.startsWith(QLatin1String("rename")) || step.startsWith(QLatin1String("link")))
            calls << step;
    }
    if (!calls.isEmpty())
        steps << calls.at(calls.size() / 2);
    ASSERT_FALSE(whole.Steps.isEmpty());
    // The seed is the case's own, the same on every run.
    quint32 seed = 96;
    for (const char c : CaseName({GetParam(), 0}))
        seed = seed * 31 + quint32(c);
    QRandomGenerator random(seed);
    const int third = int(whole.Steps.size() / 3);
    if (third == 0)
        steps << whole.Steps;
    for (int part = 0; third > 0 && part < 3; ++part) {
        const int span = part == 2 ? int(whole.Steps.size()) - 2 * third : third;
        steps << whole.Steps.at(part * third + int(random.bounded(span)));
    }
    steps.removeDuplicates();
    for (const QString& step : steps) {
        SCOPED_TRACE(step.toStdString());
        const TRun run = CopyRun(source, FilePath(QStringLiteral("run-%1").arg(++FRuns)));
        const TChildRun killed = RunChild(operation, run, step, -1, noHardLinks);
        EXPECT_TRUE(killed.Killed) << killed.Errors.toStdString();
        EXPECT_EQ(killed.LastStep, step);
        EXPECT_EQ(Check(operation, run), QStringList());
        QDir(run.Folder).removeRecursively();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, XoDBFileKillStepTest,
    testing::Values(TKillCase{{"compact", false, false}, false}, TKillCase{{"restore", false, true}, false},
                    TKillCase{{"restore", false, true}, true}, TKillCase{{"restore-named", false, true}, false},
                    TKillCase{{"restore-named", false, true}, true}, TKillCase{{"saveas", false, true}, false},
                    TKillCase{{"encrypt", false, false}, false}, TKillCase{{"decrypt", false, false}, false},
                    TKillCase{{"cancel-login", false, false}, false}, TKillCase{{"new", false, false}, false},
                    TKillCase{{"encrypt", false, false}, false, 0644}, TKillCase{{"decrypt", false, false}, false, 0644},
                    TKillCase{{"cancel-login", false, false}, false, 0644}, TKillCase{{"backup", false, true}, false},
                    TKillCase{{"upgrade", false, false}, false}, TKillCase{{"compact", true, false}, false},
                    TKillCase{{"restore", true, true}, false}, TKillCase{{"saveas", true, true}, false},
                    TKillCase{{"backup", true, true}, false}),
    CaseName);

// The long campaign, run by hand through scripts/kill-campaign.sh: runs of
// random operations killed after a random delay (and some left to finish),
// some on a small disk that fills up, restores without hard links; prints
// the counts. KILL_CAMPAIGN_RUNS (default 200) and KILL_CAMPAIGN_SEED;
// KILL_CAMPAIGN_SHARED=1 runs only the operations on a shared file.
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
    // KILL_CAMPAIGN_MODE (octal, e.g. 644): the mode of the protected files.
    if (qEnvironmentVariableIsSet("KILL_CAMPAIGN_MODE")) {
        FStoredMode = qEnvironmentVariable("KILL_CAMPAIGN_MODE").toInt(nullptr, 8);
        std::printf("protected files at mode %04o\n", unsigned(FStoredMode));
    }
    TSmallDisk disk(FilePath(QStringLiteral("disk")), 48 * 1024 * 1024);
    if (!disk.Mounted())
        std::printf("no small disk: %s\n", qUtf8Printable(disk.Error()));
    // How long each operation takes to the end, for the random delays.
    std::map<QString, qint64> duration;
    struct TCounts {
        int Runs = 0, Killed = 0, Finished = 0, FullDisk = 0, NoLinks = 0, Opened = 0, Leftovers = 0, Failures = 0;
    };
    std::map<QString, TCounts> counts;
    const int rows = 3000;
    std::vector<TOperation> operations;
    for (const TOperation& operation : Operations)
        if (operation.Shared || qEnvironmentVariableIntValue("KILL_CAMPAIGN_SHARED") == 0)
            operations.push_back(operation);
    // What runs left beside the file, by name (numbers as N) and mode.
    std::map<std::pair<QString, QString>, int> leftovers;
    for (int i = 0; i < runs; ++i) {
        const TOperation& operation = operations[random.bounded(int(operations.size()))];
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
            const TRun dry = Prepare(operation, FilePath(QStringLiteral("run-%1").arg(++FRuns)), rows);
            duration[name] = std::max<qint64>(RunChild(operation, dry, QString(), -1, false).WorkMs, 50);
            QDir(dry.Folder).removeRecursively();
        }
        const int delay = int(random.bounded(quint32(duration[name] * 12 / 10)));
        const TChildRun child = RunChild(operation, run, QString(), delay, noLinks);
        if (!filler.isEmpty())
            QFile::remove(filler);
        TCounts& count = counts[name];
        ++count.Runs;
        // A kill landed when it cut the operation short.
        count.Killed += child.Killed && !child.Done ? 1 : 0;
        count.Finished += child.Done ? 1 : 0;
        count.FullDisk += fullDisk ? 1 : 0;
        count.NoLinks += noLinks ? 1 : 0;
        // What the run left beside the file (private work folders and the
        // like), before the next open sweeps it.
        const QStringList left = Leftovers(run);
        count.Leftovers += left.isEmpty() ? 0 : 1;
        for (const QString& path : left) {
            struct stat st = {};
            ::lstat(QFile::encodeName(path).constData(), &st);
            static const QRegularExpression digits(QStringLiteral("\\d+"));
            QString name = QDir(run.Folder).relativeFilePath(path);
            name.replace(digits, QStringLiteral("N"));
            ++leftovers[{name, QString::number(st.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0'))}];
        }
        const QStringList broken = Check(operation, run);
        const bool opened = std::none_of(broken.begin(), broken.end(), [](const QString& AWhat) {
            return AWhat.startsWith(QLatin1String("the file holds")) || AWhat.contains(QLatin1String("does not open"));
        });
        count.Opened += opened ? 1 : 0;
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
    std::printf("%-18s %5s %6s %8s %6s %9s %8s %9s %8s\n", "operation", "runs", "killed", "finished", "opened",
                "full-disk", "no-links", "leftovers", "failures");
    TCounts total;
    auto print = [](const char* AName, const TCounts& ACount) {
        std::printf("%-18s %5d %6d %8d %6d %9d %8d %9d %8d\n", AName, ACount.Runs, ACount.Killed, ACount.Finished,
                    ACount.Opened, ACount.FullDisk, ACount.NoLinks, ACount.Leftovers, ACount.Failures);
    };
    for (const auto& [name, count] : counts) {
        print(qUtf8Printable(name), count);
        total.Runs += count.Runs;
        total.Killed += count.Killed;
        total.Finished += count.Finished;
        total.Opened += count.Opened;
        total.FullDisk += count.FullDisk;
        total.NoLinks += count.NoLinks;
        total.Leftovers += count.Leftovers;
        total.Failures += count.Failures;
    }
    print("all", total);
    for (const auto& [what, times] : leftovers)
        std::printf("left %-40s mode %s  %d times\n", qUtf8Printable(what.first), qUtf8Printable(what.second), times);
    EXPECT_EQ(total.Failures, 0);
}

} // namespace
