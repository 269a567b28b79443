#include "FbEngineLockFolder.h"

#include "Exception.h"
#include "qvErrorReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>
#include <vector>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The environment variable that tells a program started by one of ours whose
// folder FIREBIRD_LOCK names: the folder of the program with that process ID.
const char* const KOwnerVariable = "PIM_FIREBIRD_LOCK_OWNER";

// The lock files this process holds, open for the life of the process.
std::vector<int>& HeldLockFiles()
{
    static std::vector<int> files;
    return files;
}

std::mutex& HeldLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

const char* TFbEngineLockFolder::LockFileName()
{
    return "owner.lock";
}

QString TFbEngineLockFolder::MakeOwn(const QString& ABase)
{
    if (ABase.isEmpty() || !QDir().mkpath(ABase))
        return QString();
    QByteArray folder = QFile::encodeName(ABase + QStringLiteral("/XXXXXX"));
    // Only its owner may enter the folder (mkdtemp makes it so).
    if (!::mkdtemp(folder.data()))
        return QString();
    const QString path = QFile::decodeName(folder);
    // The lock file takes its name already held: the folder of a program that
    // is starting never looks like one whose program ended.
    const QByteArray making = QFile::encodeName(path + QStringLiteral("/.") + QLatin1String(LockFileName()));
    const QByteArray lock = QFile::encodeName(path + QLatin1Char('/') + QLatin1String(LockFileName()));
    const int fd = ::open(making.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(making.constData(), lock.constData()) != 0) {
        if (fd >= 0)
            ::close(fd);
        QDir(path).removeRecursively();
        return QString();
    }
    const std::lock_guard<std::mutex> guard(HeldLock());
    HeldLockFiles().push_back(fd);
    return path;
}

void TFbEngineLockFolder::SweepEnded(const QString& ABase)
{
    if (ABase.isEmpty())
        return;
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-60 * 60);
    const QFileInfoList entries =
        QDir(ABase).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.ownerId() != ::getuid())
            continue;
        const QString lock = entry.filePath() + QLatin1Char('/') + QLatin1String(LockFileName());
        bool ended = false;
        int fd = -1;
        if (QFileInfo(lock).isFile()) {
            // Held by its program while it runs: taking it means the program ended.
            fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
            ended = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        } else {
            ended = entry.lastModified().toUTC() < oldest;
        }
        if (ended && !QDir(entry.filePath()).removeRecursively())
            ReportHandledError(QStringLiteral("removing the engine's lock folder of a program that ended: ") +
                                   entry.filePath(),
                               std::make_exception_ptr(EInOutError(qt_error_string(errno))));
        if (fd >= 0)
            ::close(fd);
    }
}

QString TFbEngineLockFolder::Prepare()
{
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    const QByteArray named = qgetenv("FIREBIRD_LOCK");
    // A folder set by whoever started the program is used; one that a program
    // of ours made for itself (and passed on with its environment) is not.
    if (!named.isEmpty() && (!qEnvironmentVariableIsSet(KOwnerVariable) || qgetenv(KOwnerVariable) == pid))
        return QFile::decodeName(named);
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        return QString();
    base += QStringLiteral("/corvellan-firebird-lock");
    SweepEnded(base);
    const QString folder = MakeOwn(base);
    if (folder.isEmpty()) {
        qunsetenv("FIREBIRD_LOCK");
        qunsetenv(KOwnerVariable);
        return QString();
    }
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
    qputenv(KOwnerVariable, pid);
    return folder;
}
