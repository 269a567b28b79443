/*
 * Starts other programs through QProcess, either waiting for their output or leaving them to run
 * on their own. Both public functions first resolve the name and give up when no path comes back.
 * The waiting one keeps the process as its child and can kill it. The detached one gets back only
 * a process id, so its optional wait has to work for a process that is not a child.
 */
#include "qvRunProgram.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The program's path: as given when it holds a "/", else found in PATH. A bare
// name is never looked up in the current folder.
QString ResolveProgram(const QString& AProgram)
{
    if (AProgram.isEmpty())
        return QString();
    if (AProgram.contains(QLatin1Char('/')))
        return AProgram;
    return QStandardPaths::findExecutable(AProgram);
}

// Waits for a process that is not our child to end, at most AWaitMs.
void WaitForProcessEnd(qint64 APid, int AWaitMs)
{
    // The descriptor turns readable when the process ends, so poll can wait on it where waitpid,
    // which takes only children, could not.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(APid), 0));
    if (fd >= 0) {
        struct pollfd pfd = {fd, POLLIN, 0};
        int rc;
        do
            rc = ::poll(&pfd, 1, AWaitMs);
        while (rc < 0 && errno == EINTR);
        ::close(fd);
        return;
    }
    // ESRCH means the process has already ended. Other errors, such as a kernel without this call,
    // lead to the loop below.
    if (errno == ESRCH)
        return;
    // Without process descriptors: look for the process now and then.
    QElapsedTimer timer;
    timer.start();
    // Signal 0 delivers nothing and only tests that the process exists.
    while (timer.elapsed() < AWaitMs && ::kill(static_cast<pid_t>(APid), 0) == 0)
        ::usleep(20000);
}

} // namespace

TProgramResult RunProgramAndWait(const QString& AProgram, const QStringList& AArguments, int ATimeoutMs)
{
    TProgramResult result;
    const QString program = ResolveProgram(AProgram);
    if (program.isEmpty())
        return result;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG and the other LC_ variables.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    // A program that reads its input gets end of file at once instead of waiting for the time
    // limit.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, AArguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(ATimeoutMs))
        return result;
    result.Started = true;
    if (!process.waitForFinished(ATimeoutMs)) {
        // A timed-out run reports Started without Finished, ExitCode -1 and no output.
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.Finished = process.exitStatus() == QProcess::NormalExit;
    result.ExitCode = result.Finished ? process.exitCode() : -1;
    result.Output = process.readAllStandardOutput();
    return result;
}

bool StartProgramDetached(const QString& AProgram, const QStringList& AArguments, const QString& AWorkingDirectory,
                          int AWaitMs)
{
    const QString program = ResolveProgram(AProgram);
    if (program.isEmpty())
        return false;
    qint64 pid = 0;
    if (!QProcess::startDetached(program, AArguments, AWorkingDirectory, &pid))
        return false;
    if (AWaitMs > 0 && pid > 0)
        WaitForProcessEnd(pid, AWaitMs);
    return true;
}
