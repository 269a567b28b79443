/*
 * Keeps a bounded log of time-stamped lines in memory, which several threads may write and read.
 * New messages end in the string form of Log; LogOnce filters repeats before it, and the error
 * forms turn an exception into text first. One mutex guards the lines, the remembered keys and the
 * switch.
 */
#include "qvPairDeviceLogger.h"

#include "Exception.h"
#include "qvErrorReport.h"
#include "qvPeerText.h"

#include <QCryptographicHash>
#include <QTime>

#include <cxxabi.h>
#include <typeinfo>

namespace {

QString DemangledName(const std::type_info& AType)
{
    int status = 0;
    // The demangled name comes in a malloc'ed buffer, so it is copied before it is freed.
    char* name = abi::__cxa_demangle(AType.name(), nullptr, nullptr, &status);
    const QString result = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(AType.name());
    std::free(name);
    return result;
}

} // namespace

void TPairDeviceLogger::Log(const QString& AMsg)
{
    if (!Active())
        return;
    // What a peer sent stays within the line that quotes it.
    const QString line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(' ') +
                         TPeerText::OneLine(AMsg, TPeerText::LogLineLength);
    std::lock_guard<std::mutex> guard(FLock);
    // Asked again, because the log may have been switched off while the line was built without the
    // lock.
    if (!FActive)
        return;
    // Makes room for one line: a set text of 10005 lines loses 6, and the append makes 10000.
    if (FMessages.size() >= MaxLines)
        FMessages.remove(0, FMessages.size() - MaxLines + 1);
    FMessages.append(line);
}

void TPairDeviceLogger::LogOnce(const QByteArray& AKey, const QString& AMsg)
{
    // (a digest, so that a key keeps little of what a peer sent)
    const QByteArray key = QCryptographicHash::hash(AKey, QCryptographicHash::Sha1);
    {
        // This block ends before Log is called, as Log takes the same non-recursive mutex.
        std::lock_guard<std::mutex> guard(FLock);
        if (!FActive || FOnceKeys.contains(key))
            return;
        // Set and list change together; a repeated key does not renew its place in the order.
        if (FOnceOrder.size() >= MaxOnceKeys)
            FOnceKeys.remove(FOnceOrder.takeFirst());
        FOnceKeys.insert(key);
        FOnceOrder.append(key);
    }
    Log(AMsg);
}

void TPairDeviceLogger::Log(const std::exception_ptr& AError)
{
    Log(DescribeError(AError));
}

void TPairDeviceLogger::Log(const QString& AMsg, const std::exception_ptr& AError)
{
    Log(AMsg + QLatin1Char(' ') + DescribeError(AError));
}

QString TPairDeviceLogger::DescribeError(const std::exception_ptr& AError)
{
    if (!AError)
        return QString();
    try {
        std::rethrow_exception(AError);
    } catch (const std::exception& e) {
        return DemangledName(typeid(e)) + QStringLiteral(": ") + ErrorMessageOf(AError);
    } catch (...) {
        return QStringLiteral("unknown: ") + ErrorMessageOf(AError);
    }
}

bool TPairDeviceLogger::Active() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FActive;
}

void TPairDeviceLogger::SetActive(bool AValue)
{
    std::lock_guard<std::mutex> guard(FLock);
    FActive = AValue;
}

QString TPairDeviceLogger::AsString() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FMessages.join(QLatin1Char('\n'));
}

qsizetype TPairDeviceLogger::OnceKeyCount() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FOnceKeys.size();
}

void TPairDeviceLogger::SetAsString(const QString& AText)
{
    std::lock_guard<std::mutex> guard(FLock);
    // Splitting an empty text would give one empty line instead of none.
    FMessages = AText.isEmpty() ? QStringList() : AText.split(QLatin1Char('\n'));
}
