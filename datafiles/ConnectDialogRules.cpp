/*
 * Holds the decisions of the connection, start-up and file dialogs as functions that need no
 * window. The connection rules work on a structure of field values: a Changed method is called
 * once the field has its new value, and fills other fields in place from the remembered entries.
 * For server information, ServerInfoURL gives the address to ask, and ApplyServerInfo checks the
 * answer before it overwrites anything. The remaining classes choose recent files, probe the
 * read-only flag and build file dialog filters.
 */
#include "ConnectDialogRules.h"

#include "AppInfo.h"
#include "CloudServer.h"
#include "Format.h"
#include "Options.h"
#include "XoDBFileUpgrader.h"
#include "XoMultiLang.h"
#include "XoRememberedPasswordManager.h"
#include "XoUtils.h"
#include "qvAESFacade.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvDBUtils.h"
#include "qvFileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The same test as the API client makes on its address, so a change to one belongs in the other as
// well.
bool IsLoopbackHost(const QString& AHost)
{
    if (AHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(AHost);
    return !address.isNull() && address.isLoopback();
}

} // namespace

// ---- TConnectToServerRules ---------------------------------------------------------------------

bool TConnectToServerRules::CanGetServerInfo(const QString& AServerID)
{
    return !AServerID.isEmpty();
}

bool TConnectToServerRules::CanAccept(const TServerConnectValues& AValues)
{
    // Blanks alone count as missing, except in the password, where a blank is a character like any
    // other.
    return !AValues.Server.trimmed().isEmpty() && !AValues.DatabaseFile.trimmed().isEmpty() &&
           !AValues.Username.trimmed().isEmpty() && !AValues.Password.isEmpty();
}

void TConnectToServerRules::ServerChanged(TServerConnectValues& AValues)
{
    // Fills only an empty field, so a file already entered is kept.
    if (AValues.DatabaseFile.isEmpty())
        AValues.DatabaseFile = TXoRememberedPasswordManager::GetDatabaseFileForConnectServer(AValues.Server);
}

void TConnectToServerRules::DatabaseFileChanged(TServerConnectValues& AValues)
{
    // A name already present ends the method, so the password is not touched either.
    if (!AValues.Username.isEmpty())
        return;
    // The name comes first because the password lookup needs it.
    AValues.Username = TXoRememberedPasswordManager::GetUsernameForConnectServer(AValues.Server, AValues.DatabaseFile);
    if (AValues.Password.isEmpty() && AValues.RememberPassword)
        AValues.Password =
            TXoRememberedPasswordManager::GetPasswordForUser(AValues.Server, AValues.DatabaseFile, AValues.Username);
}

void TConnectToServerRules::UsernameChanged(TServerConnectValues& AValues)
{
    if (!AValues.RememberPassword)
        return;
    const QString password =
        TXoRememberedPasswordManager::GetPasswordForUser(AValues.Server, AValues.DatabaseFile, AValues.Username);
    // When nothing is remembered for this user, the password field keeps its content instead of
    // being cleared.
    if (!password.isEmpty())
        AValues.Password = password;
}

QString TConnectToServerRules::ServerInfoURL(const QString& AServerID)
{
    const QString endpoint = TCloudServerSettings::ServerInfoUrl();
    const QUrl url(endpoint);
    const QString scheme = url.scheme().toLower();
    // The empty result tells the caller that the endpoint is not allowed: it must use https, or
    // http to a loopback host.
    if (!url.isValid() ||
        !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && IsLoopbackHost(url.host()))))
        return QString();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9-]*$"));
    // "ab-12" is appended as it stands; an ID such as "a/b" goes through StringToHex, so its slash
    // does not add a step to the address.
    return endpoint + (plain.match(AServerID).hasMatch() ? AServerID : StringToHex(AServerID));
}

bool TConnectToServerRules::IsValidHost(const QString& AHost)
{
    if (AHost.isEmpty())
        return false;
    QHostAddress address;
    // Literal addresses are accepted first, because the label pattern below would refuse the
    // colons of an IPv6 address.
    if (address.setAddress(AHost))
        return true;
    // 253 characters is the DNS limit for a whole name; the pattern below allows 1 + 61 + 1 = 63
    // for one label.
    if (AHost.size() > 253)
        return false;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    QString host = AHost;
    // One final dot marks a fully qualified name. Left in place, it would give an empty last label
    // and fail; "host.." still fails.
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString& each : labels) {
        if (!label.match(each).hasMatch())
            return false;
    }
    // A name of digits and dots only is a malformed address, not a name.
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    return !numeric.match(host).hasMatch();
}

// Address and file are taken over independently: an unusable address or port leaves AServer alone,
// while the file may still be accepted. The result tells whether an output differs from before,
// not whether the answer was usable.
bool TConnectToServerRules::ApplyServerInfo(const QString& AAnswer, bool AUseRemoteAddress, QString& AServer,
                                            QString& ADatabaseFile)
{
    if (AAnswer.trimmed().isEmpty())
        return false;
    const TCSOptions info(AAnswer);
    bool changed = false;
    const QString address = (AUseRemoteAddress ? info.IP() : info.LocalIP()).trimmed();
    const int32_t port = info.DBPort();
    if (!address.isEmpty() && IsValidHost(address) && port >= 1 && port <= 65535) {
        QString server = address;
        // The default port is left out, so that one server keeps one spelling; a different port
        // such as 4000 gives "db1/4000".
        if (port != TCSOptions::DefaultDBPort)
            server += QLatin1Char('/') + QString::number(port);
        changed = server != AServer;
        AServer = server;
    }
    const QString databaseFile = info.DBFile();
    if (!databaseFile.isEmpty()) {
        // Keeps a change already found in the address when the file is the same.
        changed = changed || databaseFile != ADatabaseFile;
        ADatabaseFile = databaseFile;
    }
    return changed;
}

// ---- TConnectToCloudRules ----------------------------------------------------------------------

bool TConnectToCloudRules::IsValidCloudAccountID(const QString& ACloudAccountID)
{
    const QStringList parts = ACloudAccountID.split(QLatin1Char('-'));
    // "12-ab" passes; "12-" has an empty second part and "1-2-3" has three.
    if (parts.size() != 2 || parts[1].isEmpty())
        return false;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(parts[0]).hasMatch())
        return false;
    bool ok = false;
    // Digits alone can still be too large: "99999999999-ab" does not fit an int and is refused.
    parts[0].toInt(&ok);
    return ok;
}

bool TConnectToCloudRules::CanAccept(const TCloudConnectValues& AValues)
{
    return IsValidCloudAccountID(AValues.CloudAccountID) && !AValues.Username.isEmpty() && !AValues.Password.isEmpty();
}

TCloudConnectValues TConnectToCloudRules::InitialValues()
{
    TCloudConnectValues values;
    values.CloudAccountID = TOptions::Sole()->CloudAccountID();
    // The name is set before the password lookup, which uses it. Without an account ID both stay
    // empty.
    if (!values.CloudAccountID.isEmpty())
        values.Username = TXoRememberedPasswordManager::GetUsernameForConnectCloud(values.CloudAccountID);
    values.RememberPassword = TOptions::Sole()->RememberCloudPassword();
    if (values.RememberPassword && !values.CloudAccountID.isEmpty())
        values.Password = TXoRememberedPasswordManager::GetPasswordForCloudUser(values.CloudAccountID, values.Username);
    return values;
}

void TConnectToCloudRules::UsernameChanged(TCloudConnectValues& AValues)
{
    if (!AValues.RememberPassword)
        return;
    const QString password =
        TXoRememberedPasswordManager::GetPasswordForCloudUser(AValues.CloudAccountID, AValues.Username);
    // As with a server login, a user without a remembered password leaves the field unchanged.
    if (!password.isEmpty())
        AValues.Password = password;
}

// ---- TStartupFormRules -------------------------------------------------------------------------

QStringList TStartupFormRules::RecentFileEntries()
{
    QStringList entries;
    // Recent files are numbered from 1 to 5; empty entries are dropped by the overload.
    for (int i = 1; i <= 5; ++i)
        entries << TOptions::Sole()->GetRecentFile(i);
    return RecentFileEntries(entries, TAppInfo::ExePath());
}

// Keeps the order and any duplicates. Cloud and server entries pass without a test, as a local
// file check says nothing about them; local entries must name an existing file.
QStringList TStartupFormRules::RecentFileEntries(const QStringList& AEntries, const QString& AExePath)
{
    QStringList result;
    for (const QString& entry : AEntries) {
        if (entry.isEmpty())
            continue;
        // Tested before the split into server and file, so a cloud entry does not reach the local
        // file check.
        if (TDBUtils::IsCloudDataSource(entry)) {
            result << entry;
            continue;
        }
        QString server;
        QString file;
        TDBUtils::ExtractDataSource(entry, server, file);
        if (!server.isEmpty()) {
            result << entry;
            continue;
        }
        // A relative entry is resolved against the program's folder, not the current one:
        // "data/a.cvqw" with "/opt/app" gives "/opt/app/data/a.cvqw", and that full path is
        // returned.
        const QString path = QFileInfo(entry).isRelative() ? QDir(AExePath).filePath(entry) : entry;
        if (QFileInfo(path).isFile())
            result << path;
    }
    return result;
}

// ---- TQueryOpenReadOnlyFileRules ---------------------------------------------------------------

bool TQueryOpenReadOnlyFileRules::CanClearReadOnly(const QString& AFile)
{
    if (!TFileUtils::IsReadOnlyFile(AFile))
        return true;
    // Finds out by trying: the flag is cleared, read back and set again.
    if (!TFileUtils::SetFileReadOnly(AFile, false))
        return false;
    // The state is read back, because a successful call alone is not taken as proof that the flag
    // is gone.
    const bool cleared = !TFileUtils::IsReadOnlyFile(AFile);
    // The method only answers a question, so the flag is put back; clearing it for good is left to
    // the caller.
    TFileUtils::SetFileReadOnly(AFile, true);
    return cleared;
}

QString TQueryOpenReadOnlyFileRules::ProposedCopyName(const QString& AFile)
{
    const QFileInfo info(AFile);
    // The proposal lies in the folder of the original; whether a file of that name already exists
    // is not tested.
    return QDir(info.absolutePath()).filePath(Format(TXoRSStore::Sole()->CopiedNameFmt(), info.fileName()));
}

// ---- TXoDialogFilters --------------------------------------------------------------------------

QString TXoDialogFilters::XoBackupFileDefaultExt()
{
    return TXoUtils::GetDefaultBackupFileExtWithoutDot();
}

QString TXoDialogFilters::OpenXoBackupFileFilter()
{
    const QString pattern = TXoDBFileUpgrader::GetXoDBFileExt();
    QString backupExt = TXoUtils::GetDefaultBackupFileExt();
    // An extension ".xbak" becomes ".bak", so that backups with the shorter ending are listed too;
    // an extension without "xbak" stays as it is.
    const qsizetype xbak = backupExt.indexOf(QLatin1String("xbak"), 0, Qt::CaseInsensitive);
    if (xbak >= 0)
        backupExt.replace(xbak, 4, QStringLiteral("bak"));
    // Joins four patterns with semicolons. The last is the first five characters of the data file
    // pattern: "*.cvqw" would give "*.cvq".
    const QString patterns = XoBackupFileDefaultExt() + QLatin1Char(';') + pattern + QStringLiteral(";*") + backupExt +
                             QLatin1Char(';') + pattern.left(5);
    return Format(TXoRSStore::Sole()->XoBackupFileFilterFmt(), TAppInfo::ProductName(), patterns);
}

QString TXoDialogFilters::SaveXoBackupFileFilter()
{
    // Saving offers the one backup pattern, without the additional endings that opening accepts.
    return Format(TXoRSStore::Sole()->XoBackupFileFilterFmt(), TAppInfo::ProductName(), XoBackupFileDefaultExt());
}

QString TXoDialogFilters::SaveXoFileFilter()
{
    return Format(TXoRSStore::Sole()->XoDBFileFilterFmt(), TAppInfo::ProductName(),
                  TXoDBFileUpgrader::GetXoDBFileExt());
}

QString TXoDialogFilters::SaveXoFileDefaultExt()
{
    // Cuts the leading "*." off the pattern, so "*.cvqw" would give "cvqw"; this relies on the
    // pattern starting with those two characters.
    return TXoDBFileUpgrader::GetXoDBFileExt().mid(2);
}

QString TXoDialogFilters::OpenHolidayFileFilter()
{
    return Format(TXoRSStore::Sole()->OpenHolidayFileDialogFilterFmt(), TAppInfo::ProductName(),
                  HolidayFileDefaultExt());
}
