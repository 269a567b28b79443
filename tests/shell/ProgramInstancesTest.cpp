// The single instance with real processes of the program (the end-to-end
// run's program, which is the real program's block with the run): each run
// gets a private home and XDG folders, the offscreen platform and the
// end-to-end switch with no steps, so it opens its data file and keeps
// running, and its events log tells what it did.

#include "AppInfo.h"
#include "Options.h"
#include "TestSupport.h"
#include "XoDBFileEncryption.h"
#include "XoStartupUtils.h"
#include "qvUniqueAppInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include <csignal>

#include <unistd.h>

namespace {

constexpr int StartTimeoutMs = 60000;

class ProgramInstancesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sub : {"home", "data", "config", "cache", "runtime", "out"})
            QDir().mkpath(FRoot.FilePath(QLatin1String(sub)));
        QFile::setPermissions(FRoot.FilePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        FEnvironment = QProcessEnvironment::systemEnvironment();
        FEnvironment.insert(QStringLiteral("HOME"), FRoot.FilePath(QStringLiteral("home")));
        FEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), FRoot.FilePath(QStringLiteral("data")));
        FEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), FRoot.FilePath(QStringLiteral("config")));
        FEnvironment.insert(QStringLiteral("XDG_CACHE_HOME"), FRoot.FilePath(QStringLiteral("cache")));
        FEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRoot.FilePath(QStringLiteral("runtime")));
        FEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        FEnvironment.insert(QStringLiteral("PIM_E2E_STEPS"), QStringLiteral("none"));
        FEnvironment.remove(QStringLiteral("PIM_E2E_OUTPUT"));
    }
    void TearDown() override
    {
        for (auto& run : FRuns)
            if (run->state() != QProcess::NotRunning) {
                run->kill();
                run->waitForFinished(5000);
            }
        if (FXServer && FXServer->state() != QProcess::NotRunning) {
            FXServer->terminate();
            FXServer->waitForFinished(StartTimeoutMs);
        }
    }

    // Starts the program; its events log goes to out/<AName>. Its error
    // output goes to the test's, unless AChannels says to keep it.
    QProcess* Start(const QString& AName, const QStringList& AArguments = {},
                    QProcess::ProcessChannelMode AChannels = QProcess::ForwardedErrorChannel)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = FEnvironment;
        environment.insert(QStringLiteral("PIM_E2E_OUTPUT"), OutFolder(AName));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(AChannels);
        process->start(QStringLiteral(PIM_PROGRAM_FILE), AArguments);
        EXPECT_TRUE(process->waitForStarted(StartTimeoutMs));
        FRuns.push_back(std::move(process));
        return FRuns.back().get();
    }
    QString OutFolder(const QString& AName) const { return FRoot.FilePath(QStringLiteral("out/") + AName); }
    QStringList Events(const QString& AName) const
    {
        const QString text =
            QString::fromUtf8(ReadWholeFile(QDir(OutFolder(AName)).filePath(QStringLiteral("events.log"))));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Waits until the run's log holds the line (or the run ended or time ran out).
    bool WaitForEvent(const QString& AName, const QString& ALine, QProcess* AProcess = nullptr,
                      int AMilliseconds = StartTimeoutMs)
    {
        QDeadlineTimer deadline(AMilliseconds);
        while (!deadline.hasExpired()) {
            if (Events(AName).contains(ALine))
                return true;
            if (AProcess && AProcess->state() == QProcess::NotRunning)
                return Events(AName).contains(ALine);
            QThread::msleep(50);
        }
        return false;
    }
    // The user options the runs read.
    QString OptionsFile() const
    {
        return FRoot.FilePath(QStringLiteral("data/Corvellan Organizer/CorvellanOrganizer.ini"));
    }
    void WriteOptions(const QByteArray& AText)
    {
        QDir().mkpath(QFileInfo(OptionsFile()).path());
        QFile file(OptionsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AText);
    }
    // A fixture data file made by the shared builder (AOptions: the builder's
    // options after the file).
    QString MakeDataFile(const QString& AName, const QStringList& AOptions = {})
    {
        const QString path = FRoot.FilePath(AName);
        QProcess builder;
        QProcessEnvironment environment = FEnvironment;
        builder.setProcessEnvironment(environment);
        builder.start(QStringLiteral(PIM_FIXTURE_BUILDER), QStringList{path} + AOptions);
        EXPECT_TRUE(builder.waitForFinished(StartTimeoutMs));
        EXPECT_EQ(builder.exitCode(), 0) << builder.readAllStandardError().toStdString();
        return path;
    }
    // Sends a word to the running instance as a later one would.
    bool SendWord(bool AQuit)
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", FRoot.FilePath(QStringLiteral("runtime")).toUtf8());
        bool existed = false;
        {
            TUniqueAppInstance sender(QString::fromLatin1(UniqueAppKey), existed, false, AQuit);
        }
        qputenv("XDG_RUNTIME_DIR", saved);
        return existed;
    }
    // An X server of the test's own, on the display it chose as free; the
    // runs started afterwards show their windows there.
    void StartXServer()
    {
        FXServer = std::make_unique<QProcess>();
        FXServer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FXServer->start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
        ASSERT_TRUE(FXServer->waitForStarted(StartTimeoutMs));
        // it writes its display number once it takes connections
        QDeadlineTimer deadline(StartTimeoutMs);
        while (!FXServer->canReadLine() && FXServer->state() == QProcess::Running && !deadline.hasExpired())
            FXServer->waitForReadyRead(250);
        ASSERT_TRUE(FXServer->canReadLine()) << "Xvfb named no display";
        const QString number = QString::fromLatin1(FXServer->readLine()).trimmed();
        FEnvironment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
        FEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    // The form a data file has on disk: plain, or protected by a password.
    static TEncryptedXoDBFileVersion FormOf(const QString& AFile)
    {
        QFile stream(AFile);
        if (!stream.open(QIODevice::ReadOnly))
            return TEncryptedXoDBFileVersion::exofvUnknown;
        bool requireRepair = false;
        return TToBeOpenedXoDBFile::Detect(stream, requireRepair);
    }

    // A password-protected data file in a folder of its own ("files").
    QString MakeProtectedFile()
    {
        QDir().mkpath(FRoot.FilePath(QStringLiteral("files")));
        const QString file = MakeDataFile(QStringLiteral("files/Protected.cvqw"),
                                          {QStringLiteral("--password"), QStringLiteral("s3cret")});
        EXPECT_EQ(FormOf(file), TEncryptedXoDBFileVersion::exofv3);
        return file;
    }
    // Everything in the protected file's folder, below it too.
    QStringList FilesOfProtectedFile() const
    {
        QStringList entries;
        const QString folder = FRoot.FilePath(QStringLiteral("files"));
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(folder).relativeFilePath(it.next());
        entries.sort();
        return entries;
    }
    // Nothing beside the protected file, and the file byte for byte as it was.
    void ExpectOnlyTheProtectedFileAsStored(const QString& AFile, const QByteArray& AStored) const
    {
        EXPECT_EQ(FilesOfProtectedFile(), QStringList{QStringLiteral("Protected.cvqw")});
        EXPECT_TRUE(ReadWholeFile(AFile) == AStored) << "the file was changed";
    }
    // Starts the program on the file and waits until its password prompt is
    // up, left to a person who does not answer.
    QProcess* StartAtPasswordPrompt(const QString& AName, const QString& AFile)
    {
        FEnvironment.insert(QStringLiteral("PIM_E2E_LEAVE_OPEN"), QStringLiteral("LoginForm"));
        QProcess* run = Start(AName, {AFile}, QProcess::SeparateChannels);
        FEnvironment.remove(QStringLiteral("PIM_E2E_LEAVE_OPEN"));
        EXPECT_TRUE(WaitForEvent(AName, QStringLiteral("Shown LoginForm"), run))
            << Events(AName).join(QLatin1Char('|')).toStdString();
        return run;
    }
    // The next open of the file, on the offscreen platform: its password
    // prompt is cancelled, and so is the start form; the program ends.
    void OpenAgainAndCancel(const QString& AFile)
    {
        FEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        FEnvironment.remove(QStringLiteral("DISPLAY"));
        QProcess* again = Start(QStringLiteral("again"), {AFile});
        ExpectEndedWithZero(again);
        EXPECT_TRUE(Events(QStringLiteral("again")).contains(QStringLiteral("Dialog LoginForm")))
            << Events(QStringLiteral("again")).join(QLatin1Char('|')).toStdString();
    }

    static void ExpectEndedWithZero(QProcess* AProcess, int AMilliseconds = StartTimeoutMs)
    {
        ASSERT_TRUE(AProcess->waitForFinished(AMilliseconds));
        EXPECT_EQ(AProcess->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(AProcess->exitCode(), 0);
    }

    TTestDir FRoot;
    QProcessEnvironment FEnvironment;
    std::vector<std::unique_ptr<QProcess>> FRuns;
    std::unique_ptr<QProcess> FXServer;
};

} // namespace

TEST_F(ProgramInstancesTest, ALaterStartWakesTheRunningOneAndQuitEndsItOnce)
{
    QProcess* first = Start(QStringLiteral("first"));
    ASSERT_TRUE(WaitForEvent(QStringLiteral("first"), QStringLiteral("FirstPageShown"), first));

    QProcess* second = Start(QStringLiteral("second"));
    ExpectEndedWithZero(second);
    // the later one made no window at all
    EXPECT_TRUE(Events(QStringLiteral("second")).isEmpty());
    EXPECT_TRUE(WaitForEvent(QStringLiteral("first"), QStringLiteral("BroughtToFront"), first));
    EXPECT_EQ(first->state(), QProcess::Running);

    EXPECT_TRUE(SendWord(true));
    ExpectEndedWithZero(first);
    EXPECT_EQ(Events(QStringLiteral("first")).count(QStringLiteral("ShutDown")), 1);
    TOptions options(OptionsFile(), true);
    EXPECT_FALSE(options.FirstTimeToUse());
}

TEST_F(ProgramInstancesTest, WithMultipleInstancesAllowedBothRun)
{
    WriteOptions("[General]\nAllowMultipleInstances=1\n");
    const QString fileA = MakeDataFile(QStringLiteral("A.cvqw"));
    const QString fileB = MakeDataFile(QStringLiteral("B.cvqw"));
    QProcess* a = Start(QStringLiteral("a"), {fileA});
    ASSERT_TRUE(WaitForEvent(QStringLiteral("a"), QStringLiteral("FirstPageShown"), a));
    QProcess* b = Start(QStringLiteral("b"), {fileB});
    ASSERT_TRUE(WaitForEvent(QStringLiteral("b"), QStringLiteral("FirstPageShown"), b));
    EXPECT_EQ(a->state(), QProcess::Running);
    EXPECT_FALSE(Events(QStringLiteral("a")).contains(QStringLiteral("BroughtToFront")));
    // neither listens, so a later instance that checks finds nobody
    EXPECT_FALSE(SendWord(false));

    // the end of the session (SIGTERM) and an interrupt (SIGINT) close each
    // through its normal path, the data file with it, and nothing fails
    a->terminate();
    ::kill(static_cast<pid_t>(b->processId()), SIGINT);
    ExpectEndedWithZero(a);
    ExpectEndedWithZero(b);
    for (const QString& run : {QStringLiteral("a"), QStringLiteral("b")}) {
        const QStringList events = Events(run);
        EXPECT_EQ(events.count(QStringLiteral("ShutDown")), 1) << run.toStdString();
        EXPECT_EQ(events.filter(QStringLiteral("MessageBox")), QStringList()) << run.toStdString();
    }
}

TEST_F(ProgramInstancesTest, AfterTheFirstWasKilledTheNextStartTakesLockAndSocketOver)
{
    const QString file = MakeDataFile(QStringLiteral("Kept.cvqw"));
    QProcess* first = Start(QStringLiteral("first"), {file});
    ASSERT_TRUE(WaitForEvent(QStringLiteral("first"), QStringLiteral("FirstPageShown"), first));
    first->kill();
    ASSERT_TRUE(first->waitForFinished(StartTimeoutMs));

    QProcess* next = Start(QStringLiteral("next"), {file});
    ASSERT_TRUE(WaitForEvent(QStringLiteral("next"), QStringLiteral("FirstPageShown"), next));
    QProcess* later = Start(QStringLiteral("later"), {file});
    ExpectEndedWithZero(later);
    EXPECT_TRUE(WaitForEvent(QStringLiteral("next"), QStringLiteral("BroughtToFront"), next));
    EXPECT_TRUE(SendWord(true));
    ExpectEndedWithZero(next);
}

TEST_F(ProgramInstancesTest, StrayInputOnTheSocketChangesNothing)
{
    QProcess* first = Start(QStringLiteral("first"));
    ASSERT_TRUE(WaitForEvent(QStringLiteral("first"), QStringLiteral("FirstPageShown"), first));
    const QString server = FRoot.FilePath(QStringLiteral("runtime/")) + QString::fromLatin1(UniqueAppKey) +
                           QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".socket");
    for (const QByteArray& stray :
         {QByteArray("QUIT\n"), QByteArray("quit!\n"), QByteArray(1 << 20, 'x'), QByteArray("\x00\xff\n", 3)}) {
        QLocalSocket socket;
        socket.connectToServer(server);
        ASSERT_TRUE(socket.waitForConnected(StartTimeoutMs));
        socket.write(stray);
        // the run reads each up to its line end or past the longest word and
        // then lets go of the connection
        socket.waitForBytesWritten(StartTimeoutMs);
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(StartTimeoutMs);
        EXPECT_EQ(socket.state(), QLocalSocket::UnconnectedState);
    }
    // the run goes on and still answers the real word, which it reads after
    // the strays
    EXPECT_TRUE(SendWord(false));
    EXPECT_TRUE(WaitForEvent(QStringLiteral("first"), QStringLiteral("BroughtToFront"), first));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_FALSE(Events(QStringLiteral("first")).contains(QStringLiteral("ShutDown")));
    EXPECT_TRUE(SendWord(true));
    ExpectEndedWithZero(first);
}

TEST_F(ProgramInstancesTest, ALastFileThatFailsToOpenEndsTheProgramWithZero)
{
    const QString broken = FRoot.WriteFile(QStringLiteral("Broken.cvqw"), QByteArray(4096, 'z'));
    QProcess* run = Start(QStringLiteral("broken"), {broken});
    ExpectEndedWithZero(run);
    const QStringList events = Events(QStringLiteral("broken"));
    EXPECT_FALSE(events.contains(QStringLiteral("FirstPageShown")));
    // the start form offered another file and was left
    EXPECT_TRUE(events.contains(QStringLiteral("Dialog StartupForm"))) << events.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(events.count(QStringLiteral("ShutDown")), 1);
}

// Making a sample file leaves the user's options as it found them: a new
// user's first start on that file opens on Today with the welcome panel, and
// only the program's end marks the first use done.
TEST_F(ProgramInstancesTest, MakingASampleFileLeavesANewUsersFirstStartToCome)
{
    const QString path = MakeDataFile(QStringLiteral("Sample.cvqw"));
    EXPECT_FALSE(QFileInfo::exists(OptionsFile())) << ReadWholeFile(OptionsFile()).toStdString();

    FEnvironment.insert(QStringLiteral("PIM_E2E_STEPS"), QStringLiteral("MainWindow"));
    ExpectEndedWithZero(Start(QStringLiteral("first"), {path}));
    const QString dump =
        QString::fromUtf8(ReadWholeFile(QDir(OutFolder(QStringLiteral("first"))).filePath(QStringLiteral("MainWindow.txt"))));
    EXPECT_TRUE(dump.contains(QStringLiteral("TodayForm [TTodayForm] visible=1"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("pnlWelcome [QWidget] visible=1"))) << dump.toStdString();
    const QByteArray options = ReadWholeFile(OptionsFile());
    EXPECT_TRUE(options.contains("FirstTimeToUse=0")) << options.toStdString();

    // a user's options stay byte for byte
    MakeDataFile(QStringLiteral("Other.cvqw"));
    EXPECT_EQ(ReadWholeFile(OptionsFile()), options);
}

// The display goes away under the running program (a remote session dropped,
// the X server killed; no session manager asks first), and the platform ends
// the process: the program first ends its session as it would on SIGTERM,
// without a question (nobody can answer), so its password-protected data file
// is closed in order and back in its protected form, and nothing aborts.
TEST_F(ProgramInstancesTest, TheDisplayGoingAwayClosesTheDataFileInOrderAndEndsWithoutAnAbort)
{
    const QString file =
        MakeDataFile(QStringLiteral("Protected.cvqw"), {QStringLiteral("--password"), QStringLiteral("s3cret")});
    ASSERT_EQ(FormOf(file), TEncryptedXoDBFileVersion::exofv3);
    // The hidden start opens the file with its remembered password.
    WriteOptions("[General]\nMinimizeToSystemTray=1\n");
    ASSERT_NO_FATAL_FAILURE(StartXServer());
    QProcess* run = Start(QStringLiteral("shown"), {file, QStringLiteral("/startup")}, QProcess::SeparateChannels);
    // Once it listens, a later start's word reaches its event loop, which runs
    // after the file is open.
    const QString socket = FRoot.FilePath(QStringLiteral("runtime/")) + QString::fromLatin1(UniqueAppKey) +
                           QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".socket");
    QDeadlineTimer deadline(StartTimeoutMs);
    while (!QFileInfo::exists(socket) && run->state() == QProcess::Running && !deadline.hasExpired())
        run->waitForFinished(50);
    ASSERT_TRUE(SendWord(false)) << run->readAllStandardError().toStdString();
    ASSERT_TRUE(WaitForEvent(QStringLiteral("shown"), QStringLiteral("BroughtToFront"), run));
    ASSERT_EQ(FormOf(file), TEncryptedXoDBFileVersion::exofvFirebird) << "open, the file is in its plain form";

    FXServer->terminate();
    ASSERT_TRUE(FXServer->waitForFinished(StartTimeoutMs));
    ASSERT_TRUE(run->waitForFinished(StartTimeoutMs));
    const std::string errors = QString::fromLocal8Bit(run->readAllStandardError()).toStdString();
    EXPECT_EQ(run->exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(run->exitCode(), 1) << "the platform's own exit code for a lost display\n" << errors;
    EXPECT_EQ(errors.find("pure virtual method called"), std::string::npos) << errors;
    EXPECT_EQ(FormOf(file), TEncryptedXoDBFileVersion::exofv3) << "the file was not closed in order";
    const QStringList events = Events(QStringLiteral("shown"));
    EXPECT_EQ(events.count(QStringLiteral("ShutDown")), 1) << events.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(events.filter(QStringLiteral("MessageBox")), QStringList())
        << events.join(QLatin1Char('|')).toStdString();
}

// The program ends while the password prompt of the protected file it opens at
// start waits for an answer, for each reason it can see: the end of the
// session (SIGTERM, what a logout sends), and the display going away (the
// platform then ends the process from inside the prompt, unwinding nothing).
// It cancels the open and ends in order, without a crash; the file stays as
// it was, byte for byte, and no decrypted copy of it stays beside it, then or
// once the next open of the file ran.
TEST_F(ProgramInstancesTest, SigTermAtThePasswordPromptEndsInOrderAndLeavesNoClearCopy)
{
    const QString file = MakeProtectedFile();
    const QByteArray stored = ReadWholeFile(file);
    QProcess* run = StartAtPasswordPrompt(QStringLiteral("prompt"), file);
    run->terminate();
    ASSERT_TRUE(run->waitForFinished(StartTimeoutMs));
    const std::string errors = QString::fromLocal8Bit(run->readAllStandardError()).toStdString();
    EXPECT_EQ(run->exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(run->exitCode(), 0) << errors;
    const QStringList events = Events(QStringLiteral("prompt"));
    EXPECT_EQ(events.count(QStringLiteral("ShutDown")), 1) << events.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(events.contains(QStringLiteral("FirstPageShown")));
    ExpectOnlyTheProtectedFileAsStored(file, stored);

    OpenAgainAndCancel(file);
    ExpectOnlyTheProtectedFileAsStored(file, stored);
}

TEST_F(ProgramInstancesTest, TheDisplayGoingAwayAtThePasswordPromptLeavesNoClearCopy)
{
    const QString file = MakeProtectedFile();
    const QByteArray stored = ReadWholeFile(file);
    ASSERT_NO_FATAL_FAILURE(StartXServer());
    QProcess* run = StartAtPasswordPrompt(QStringLiteral("prompt"), file);
    FXServer->terminate();
    ASSERT_TRUE(FXServer->waitForFinished(StartTimeoutMs));
    ASSERT_TRUE(run->waitForFinished(StartTimeoutMs));
    const std::string errors = QString::fromLocal8Bit(run->readAllStandardError()).toStdString();
    EXPECT_EQ(run->exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(run->exitCode(), 1) << "the platform's own exit code for a lost display\n" << errors;
    EXPECT_EQ(errors.find("pure virtual method called"), std::string::npos) << errors;
    ExpectOnlyTheProtectedFileAsStored(file, stored);

    OpenAgainAndCancel(file);
    ExpectOnlyTheProtectedFileAsStored(file, stored);
}

// A program killed (SIGKILL) at the prompt can do nothing: what it left is
// private, and the next open of the file removes it, even one whose prompt is
// cancelled.
TEST_F(ProgramInstancesTest, AProgramKilledAtThePasswordPromptLeavesNoClearCopyOnceTheFileIsOpenedAgain)
{
    const QString file = MakeProtectedFile();
    const QByteArray stored = ReadWholeFile(file);
    QProcess* run = StartAtPasswordPrompt(QStringLiteral("prompt"), file);
    run->kill();
    ASSERT_TRUE(run->waitForFinished(StartTimeoutMs));
    EXPECT_TRUE(ReadWholeFile(file) == stored) << "the file was changed";
    for (const QString& left : FilesOfProtectedFile()) {
        if (left == QLatin1String("Protected.cvqw"))
            continue;
        // Only its owner may enter the folder it lies in, or the folder itself.
        const QFileInfo info(FRoot.FilePath(QStringLiteral("files/") + left));
        const QString folder = info.isDir() ? info.filePath() : info.path();
        EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther),
                  QFileDevice::Permissions())
            << left.toStdString();
    }

    OpenAgainAndCancel(file);
    ExpectOnlyTheProtectedFileAsStored(file, stored);
}
