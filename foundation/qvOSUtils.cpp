#include "qvOSUtils.h"

#include "qvRunProgram.h"

#include <QHostInfo>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr int StateUnknown = 0;
constexpr int StateStopped = 1;
constexpr int StateStartPending = 2;
constexpr int StateStopPending = 3;
constexpr int StateRunning = 4;
constexpr int SystemctlTimeoutMs = 10000;

bool IsThisComputer(const QString& AComputer)
{
    const QString name = AComputer.trimmed();
    return name.isEmpty() || name == QLatin1String(".") ||
           name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || name == QLatin1String("127.0.0.1") ||
           name.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0;
}

// A unit name as systemd writes them; never one that systemctl could take
// for an option.
bool IsUnitName(const QString& AService)
{
    static const QRegularExpression unit(QStringLiteral("^[A-Za-z0-9:_.@\\\\][A-Za-z0-9:_.@\\\\-]*$"));
    return AService.size() <= 255 && unit.match(AService).hasMatch();
}

int GetServiceState(const QString& AComputer, const QString& AService)
{
    if (!IsThisComputer(AComputer) || !IsUnitName(AService))
        return StateUnknown;
    const TProgramResult result =
        RunProgramAndWait(QStringLiteral("systemctl"),
                          {QStringLiteral("show"), QStringLiteral("--property=LoadState"),
                           QStringLiteral("--property=ActiveState"), QStringLiteral("--"), AService},
                          SystemctlTimeoutMs);
    if (!result.Finished || result.ExitCode != 0)
        return StateUnknown;
    QString loadState, activeState;
    for (const QByteArray& line : result.Output.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(QLatin1String("LoadState=")))
            loadState = text.mid(10);
        else if (text.startsWith(QLatin1String("ActiveState=")))
            activeState = text.mid(12);
    }
    if (loadState != QLatin1String("loaded"))
        return StateUnknown;
    if (activeState == QLatin1String("active") || activeState == QLatin1String("reloading"))
        return StateRunning;
    if (activeState == QLatin1String("activating"))
        return StateStartPending;
    if (activeState == QLatin1String("deactivating"))
        return StateStopPending;
    if (activeState == QLatin1String("inactive") || activeState == QLatin1String("failed"))
        return StateStopped;
    return StateUnknown;
}

} // namespace

bool TOSUtils::IsWinXP()
{
    return false;
}

bool TOSUtils::IsWinVista()
{
    return false;
}

bool TOSUtils::IsWin7()
{
    return false;
}

bool TOSUtils::IsWin64()
{
    return false;
}

QString TOSUtils::GetUserName(const QString& ADefault)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? ADefault : user;
}

bool TOSUtils::ExitWindows(TExitWindowsKind /*AKind*/)
{
    return false;
}

bool TRegistryUtils::GetRunOnWindowsStartup(const QString& /*AProgramFile*/)
{
    return false;
}

bool TRegistryUtils::SetRunOnWindowsStartup(const QString& /*AProgramFile*/, bool /*ARun*/)
{
    return false;
}

bool TRegistryUtils::CanSetRunOnWindowsStartup(const QString& /*AProgramFile*/)
{
    return false;
}

bool TRegistryUtils::RegisterActiveXServer(const QString& /*ALibraryFile*/)
{
    return false;
}

bool TRegistryUtils::UnregisterActiveXServer(const QString& /*ALibraryFile*/)
{
    return false;
}

bool TServiceUtils::ServiceRunning(const QString& AComputer, const QString& AService)
{
    return GetServiceState(AComputer, AService) == StateRunning;
}

bool TServiceUtils::ServiceStopped(const QString& AComputer, const QString& AService)
{
    return GetServiceState(AComputer, AService) == StateStopped;
}

bool TServiceUtils::ServiceUninstalled(const QString& AComputer, const QString& AService)
{
    return GetServiceState(AComputer, AService) == StateUnknown;
}

bool TServiceUtils::StartService(const QString& AService)
{
    // Starting a system service needs root; a running one needs no start.
    return GetServiceState(QString(), AService) == StateRunning;
}

bool TServiceUtils::StopService(const QString& /*AService*/)
{
    // Stopping a system service needs root, which this program never has.
    return false;
}
