/*
 * Answers a fixed false to the Windows-only requests; only GetUserName does real work, asking the
 * user database first, then the USER variable, and last using the caller's default.
 */
#include "qvOSUtils.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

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
    // sysconf answers -1 when the system names no limit; the buffer then gets 16384 bytes.
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    // A zero result can still leave found null when the user id has no entry. The name points into
    // buffer, so it is copied to a QString before the return.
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
