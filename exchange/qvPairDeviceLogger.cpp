#include "qvPairDeviceLogger.h"

#include "Exception.h"
#include "qvErrorReport.h"
#include "qvPeerText.h"

#include <QTime>

#include <cxxabi.h>
#include <typeinfo>

namespace {

QString DemangledName(const std::type_info& AType)
{
    int status = 0;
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
    if (FActive)
        FMessages.append(line);
}

void TPairDeviceLogger::LogOnce(const QByteArray& AKey, const QString& AMsg)
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        if (!FActive || FOnceKeys.contains(AKey))
            return;
        FOnceKeys.insert(AKey);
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
    FMessages = AText.isEmpty() ? QStringList() : AText.split(QLatin1Char('\n'));
}
