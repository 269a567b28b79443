/*
 * Turns a caught error into a log line and, if a callback is installed, a call to it. The callback
 * sits in one static object behind one mutex, which reporting, installing and reading it all take.
 */
#include "qvErrorReport.h"

#include "Exception.h"
#include "StateKeepers.h"

#include <QLoggingCategory>

#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcHandledErrors, "pim.errors")

std::mutex& ShowerLock()
{
    static std::mutex lock;
    return lock;
}

THandledErrorShower& Shower()
{
    static THandledErrorShower shower;
    [[maybe_unused]] static const bool kept = KeepState(shower);
    return shower;
}

} // namespace

QString ErrorMessageOf(std::exception_ptr AError)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so it is answered here first.
    if (!AError)
        return QString();
    try {
        std::rethrow_exception(AError);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void ReportHandledError(const QString& AWhere, std::exception_ptr AError)
{
    const QString message = ErrorMessageOf(AError);
    qCWarning(lcHandledErrors).noquote() << AWhere << ":" << message;
    THandledErrorShower shower;
    {
        // Only the copy is made under the lock. The call comes after the release, so a shower that
        // itself reports an error or installs another shower does not wait for a mutex its own
        // thread holds.
        std::lock_guard<std::mutex> guard(ShowerLock());
        shower = Shower();
    }
    if (!shower)
        return;
    try {
        shower(AWhere, message);
    } catch (...) {
        // The shower itself failed: the log line above is all that is left.
        qCWarning(lcHandledErrors).noquote() << "showing the error failed:" << ErrorMessageOf(std::current_exception());
    }
}

THandledErrorShower SetHandledErrorShower(THandledErrorShower AShower)
{
    std::lock_guard<std::mutex> guard(ShowerLock());
    THandledErrorShower previous = std::move(Shower());
    Shower() = std::move(AShower);
    return previous;
}

THandledErrorShower GetHandledErrorShower()
{
    std::lock_guard<std::mutex> guard(ShowerLock());
    return Shower();
}
