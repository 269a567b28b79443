/*
 * Gives the test process its own home, XDG folders and locale through environment variables, and
 * offers small helpers for files, memory and the event loop. The variables must be set before Qt
 * or the C library reads them, so that step comes ahead of the rest.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>

#include <sys/resource.h>

namespace {

// A value given from outside wins, even an empty one.
void SetIfUnset(const char* AName, const QByteArray& AValue)
{
    if (!qEnvironmentVariableIsSet(AName))
        qputenv(AName, AValue);
}

} // namespace

void PrepareTestEnvironment()
{
    SetIfUnset("ISC_USER", QByteArrayLiteral("SYSDBA"));

    // A private home for everything Qt's standard paths answer, per process, so
    // parallel test processes do not share settings files.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/pim-test-home-XXXXXX"));
    // The folder object is static, so the directory lasts until the process exits and a second
    // call reuses it.
    const QByteArray root = home.path().toUtf8();
    for (const char* sub : {"config", "data", "cache", "state", "runtime", "documents"})
        QDir().mkpath(home.path() + QLatin1Char('/') + QLatin1String(sub));
    // The XDG rules want the runtime folder open to its owner alone, while mkpath leaves the mode
    // to the umask.
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_STATE_HOME", root + "/state");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    qputenv("XDG_DOCUMENTS_DIR", root + "/documents");
    // Tests see the same number and date formats wherever they run.
    SetIfUnset("LANG", QByteArrayLiteral("C.UTF-8"));
    // LC_ALL outranks LANG and the other LC_ variables, so it is set even when the caller has one.
    qputenv("LC_ALL", QByteArrayLiteral("C.UTF-8"));
}

TTestDir::TTestDir() : FDir(QDir::tempPath() + QStringLiteral("/pim-test-XXXXXX")) {}

QString TTestDir::WriteFile(const QString& AName, const QByteArray& AContent) const
{
    QString path = FilePath(AName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(AContent);
    // The path comes back even if the open failed; the file is closed, and so flushed, on return.
    return path;
}

QByteArray ReadWholeFile(const QString& APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

long PeakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux counts this in KiB. The peak does not fall when memory is freed, so an earlier higher
    // peak hides a later, smaller allocation.
    return usage.ru_maxrss;
}

QString TestDataPath(const QString& AName)
{
    QString dir = QString::fromUtf8(PIM_TEST_DATA_DIR);
    return AName.isEmpty() ? dir : dir + QLatin1Char('/') + AName;
}

QString TestOutputPath(const QString& AName)
{
    QString dir = QString::fromUtf8(PIM_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    return AName.isEmpty() ? dir : dir + QLatin1Char('/') + AName;
}

void ProcessEventsAndDeletes(int ARounds)
{
    for (int i = 0; i < ARounds; ++i) {
        QCoreApplication::processEvents();
        // A plain processEvents outside a running event loop leaves deferred deletions waiting, so
        // they are sent explicitly. Destructors may post further events, hence the rounds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
