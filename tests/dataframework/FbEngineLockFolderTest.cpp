// The engine's lock folder of a program: each program gives its engine a
// folder of its own, so that a program killed while it holds one of the
// engine's shared mutexes there stops no other program; the folders of
// programs that ended go when the next program prepares its engine, the
// folders of running programs stay.

#include "FbConnectionFixture.h"
#include "FbEngineLockFolder.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <gtest/gtest.h>

#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// A program that opens a data file as the program does, started as the user
// starts the program: without FIREBIRD_LOCK, with the runtime folder ARuntime.
class TEngineProgram {
public:
    TEngineProgram(const QString& ARuntime, const QString& AFile, bool AHold, bool AKillHoldingTheTraceMutex)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("FIREBIRD_LOCK"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), ARuntime);
        if (AKillHoldingTheTraceMutex) {
            environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PIM_KILL_HOLDING_ENGINE_MUTEX));
            environment.insert(QStringLiteral("PIM_KILL_HOLDING_MUTEX_IN"), QStringLiteral("trace"));
        }
        FProcess.setProcessEnvironment(environment);
        QStringList arguments{AFile};
        if (AHold)
            arguments << QStringLiteral("--hold");
        FProcess.start(QStringLiteral(PIM_ENGINE_OPEN_CHILD), arguments);
        EXPECT_TRUE(FProcess.waitForStarted(30000));
    }
    ~TEngineProgram()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(30000);
        }
    }
    TEngineProgram(const TEngineProgram&) = delete;
    TEngineProgram& operator=(const TEngineProgram&) = delete;

    // Waits until the program printed ALine (False when it ended first or
    // did not within a generous bound: it hangs).
    bool WaitFor(const QByteArray& ALine)
    {
        while (!FOutput.contains(ALine + '\n')) {
            if (FProcess.state() == QProcess::NotRunning || !FProcess.waitForReadyRead(60000))
                return false;
            FOutput += FProcess.readAllStandardOutput();
        }
        return true;
    }
    // Lets a holding program go on.
    void Release() { FProcess.write("\n"); }
    // Waits for the program's end (False when it did not end within a
    // generous bound: it hangs).
    bool WaitForEnd()
    {
        const bool ended = FProcess.waitForFinished(60000);
        FOutput += FProcess.readAllStandardOutput();
        return ended;
    }
    bool Killed() const { return FProcess.exitStatus() == QProcess::CrashExit; }
    int ExitCode() const { return FProcess.exitCode(); }
    QByteArray Output() const { return FOutput; }
    QByteArray Errors() { return FProcess.readAllStandardError(); }

private:
    QProcess FProcess;
    QByteArray FOutput;
};

class FbEngineLockFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FRuntime = FDir.FilePath(QStringLiteral("runtime"));
        ASSERT_TRUE(QDir().mkdir(FRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    QString LockBase() const { return FRuntime + QStringLiteral("/corvellan-firebird-lock"); }
    QStringList LockFolders() const
    {
        return QDir(LockBase()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    QString DataFile(const QString& AName)
    {
        const QString path = FDir.FilePath(AName);
        CreateTestDatabase(path);
        return path;
    }

    TTestDir FDir;
    QString FRuntime;
};

// A program killed while it holds the mutex of the engine's trace
// configuration, while another program runs: neither that program nor one
// started afterwards waits for the dead holder; each opens and closes its
// file. The killed program's folder goes when the next program starts.
TEST_F(FbEngineLockFolderTest, AProgramKilledHoldingTheEnginesSharedMutexStopsNoOtherProgram)
{
    const QString first = DataFile(QStringLiteral("first.fdb"));
    const QString killed = DataFile(QStringLiteral("killed.fdb"));
    const QString later = DataFile(QStringLiteral("later.fdb"));

    TEngineProgram running(FRuntime, first, true, false);
    ASSERT_TRUE(running.WaitFor("opened")) << running.Errors().toStdString();

    {
        TEngineProgram dying(FRuntime, killed, false, true);
        ASSERT_TRUE(dying.WaitForEnd());
        ASSERT_TRUE(dying.Killed()) << dying.Errors().toStdString();
        EXPECT_FALSE(dying.Output().contains("opened"));
    }
    // Two folders: the running program's and the killed one's.
    const QStringList afterKill = LockFolders();
    EXPECT_EQ(afterKill.size(), 2) << afterKill.join(' ').toStdString();

    TEngineProgram next(FRuntime, later, false, false);
    EXPECT_TRUE(next.WaitForEnd()) << "the next program waits for the dead holder";
    EXPECT_EQ(next.Output(), QByteArray("opened\nclosed\n")) << next.Errors().toStdString();
    // The killed program's folder went when the next program started.
    const QStringList afterNext = LockFolders();
    EXPECT_EQ(afterNext.size(), 2) << afterNext.join(' ').toStdString();
    EXPECT_EQ(QSet<QString>(afterNext.begin(), afterNext.end())
                  .intersect(QSet<QString>(afterKill.begin(), afterKill.end()))
                  .size(),
              1);

    running.Release();
    EXPECT_TRUE(running.WaitForEnd()) << "the running program waits for the dead holder";
    EXPECT_EQ(running.Output(), QByteArray("opened\nclosed\n")) << running.Errors().toStdString();

    // The folders of the two that ended go when another starts.
    TEngineProgram last(FRuntime, later, false, false);
    EXPECT_TRUE(last.WaitForEnd());
    EXPECT_EQ(LockFolders().size(), 1) << LockFolders().join(' ').toStdString();
}

// The sweep removes only the folders whose program ended: one held by a
// running program stays (this process holds its own), one whose lock file
// nobody holds goes, one without a lock file goes only once it is an hour old.
TEST_F(FbEngineLockFolderTest, OnlyTheFoldersOfProgramsThatEndedAreSwept)
{
    const QString base = LockBase();
    const QString own = TFbEngineLockFolder::MakeOwn(base);
    ASSERT_FALSE(own.isEmpty());
    EXPECT_EQ(QFileInfo(own).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    auto folder = [&](const QString& AName, bool ALockFile) {
        const QString path = base + QLatin1Char('/') + AName;
        EXPECT_TRUE(QDir().mkpath(path));
        if (ALockFile) {
            QFile lock(path + QLatin1Char('/') + QLatin1String(TFbEngineLockFolder::LockFileName()));
            EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
        }
        QFile engineFile(path + QStringLiteral("/fb12_trace"));
        EXPECT_TRUE(engineFile.open(QIODevice::WriteOnly));
        return path;
    };
    const QString ended = folder(QStringLiteral("ended"), true);
    const QString starting = folder(QStringLiteral("starting"), false);
    const QString aged = folder(QStringLiteral("aged"), false);
    const time_t old = ::time(nullptr) - 2 * 60 * 60;
    const timeval times[2] = {{old, 0}, {old, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(aged).constData(), times), 0);
    // A folder held by another program: its lock file is locked.
    const QString held = folder(QStringLiteral("held"), true);
    const int heldFd = ::open(QFile::encodeName(held + QStringLiteral("/owner.lock")).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(heldFd, 0);
    ASSERT_EQ(::flock(heldFd, LOCK_EX), 0);

    TFbEngineLockFolder::SweepEnded(base);
    ::close(heldFd);
    EXPECT_TRUE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_TRUE(QFileInfo::exists(starting));
    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_FALSE(QFileInfo::exists(aged));
}

} // namespace
