/*
 * Builds and takes apart the texts that name a database, and offers small helpers for null values,
 * field bytes and bookmarks. A data source is a plain file path, "server:path" or a cloud form
 * around an account ID. ExtractDataSource separates server and file, ExtractServerPort then splits
 * the server into host and port, and the local-host methods work on that result.
 */
#include "qvDBUtils.h"

#include "AnsiCodePage.h"
#include "DataSet.h"

#include "qvCorvellanSoftwareOptions.h"
#include "qvInternetUtils.h"
#include "qvStrUtils.h"
#include "qvTypes.h"

#include <QHostInfo>
#include <QRegularExpression>

namespace {

const QString SCloudPrefix = QStringLiteral("Cloud|");
const QString SCloudSuffix = QStringLiteral("|:");

// A server part is a host name or address, maybe with "/" and a port; it never
// begins with "/" and never holds "\" (those are paths).
bool CanBeServer(const QString& AText)
{
    return !AText.isEmpty() && !AText.startsWith(u'/') && !AText.contains(u'\\');
}

// "host/3051": a server part that names its port.
bool HasPort(const QString& AText)
{
    static const QRegularExpression pattern(QStringLiteral("^[^/\\\\]+/[0-9]+$"));
    return pattern.match(AText).hasMatch();
}

// Tells "C:" of a drive path from a server name, so a server with a one-letter name is not
// recognised before a path that begins with "/".
bool IsDriveLetter(const QString& AText)
{
    return AText.size() == 1 && ((AText[0] >= u'A' && AText[0] <= u'Z') || (AText[0] >= u'a' && AText[0] <= u'z'));
}

} // namespace

bool TDBUtils::IsNullID(int32_t AValue)
{
    return AValue == NullID;
}

bool TDBUtils::IsNullDate(TDateTime AValue)
{
    // Dates, times and both together share one null value, so the three tests give the same answer
    // for the same number.
    return TMathUtils::SameValue(AValue, NullDateTime);
}

bool TDBUtils::IsNullTime(TDateTime AValue)
{
    return TMathUtils::SameValue(AValue, NullDateTime);
}

bool TDBUtils::IsNullDateTime(TDateTime AValue)
{
    return TMathUtils::SameValue(AValue, NullDateTime);
}

bool TDBUtils::SameValue(const TField& AField1, const TField& AField2)
{
    return AField1.AsBytes() == AField2.AsBytes();
}

void TDBUtils::SafeSetBookmark(TDataSet& ADataSet, const TBookmark& ABookmark)
{
    try {
        // With an invalid bookmark the data set stays where it is. Exceptions other than
        // EDatabaseError still reach the caller.
        if (ADataSet.BookmarkValid(ABookmark))
            ADataSet.GotoBookmark(ABookmark);
    } catch (const EDatabaseError&) {
        // A row that went away meanwhile is no error for the caller.
        return;
    }
}

QString TDBUtils::ReadStringFromBlobField(const TField& AField)
{
    // Must use the same code page as WriteStringToBlobField, or stored text would not read back as
    // written.
    return TAnsiCodePage::Decode(AField.AsBytes());
}

void TDBUtils::WriteStringToBlobField(TField& AField, const QString& AText)
{
    AField.SetAsBytes(TAnsiCodePage::Encode(AText));
}

QString TDBUtils::GenerateDataSource(const QString& AServer, const QString& ADBFile)
{
    return AServer + u':' + ADBFile;
}

QString TDBUtils::GenerateCloudDataSource(const QString& AAccountID)
{
    return SCloudPrefix + AAccountID + SCloudSuffix;
}

bool TDBUtils::IsCloudDataSource(const QString& ADataSource)
{
    return ADataSource.startsWith(SCloudPrefix) && ADataSource.endsWith(SCloudSuffix);
}

void TDBUtils::ExtractCloudDataSource(const QString& ADataSource, QString& AAccountID)
{
    if (!IsCloudDataSource(ADataSource)) {
        AAccountID.clear();
        return;
    }
    // "Cloud|:" shares its "|" between both ends and holds no ID.
    const qsizetype length = ADataSource.size() - SCloudPrefix.size() - SCloudSuffix.size();
    // For "Cloud|42|:" the length is 10 - 6 - 2 = 2, which gives "42". For "Cloud|:" it is -1, and
    // mid would take a negative length as "up to the end", hence the test.
    AAccountID = length > 0 ? ADataSource.mid(SCloudPrefix.size(), length) : QString();
}

void TDBUtils::ExtractDataSource(const QString& ADataSource, QString& AServer, QString& ADBFile)
{
    // Sets the answer for "no server" first; each early return below leaves it in place. AServer
    // must not be the same variable as ADataSource, which would be emptied here.
    AServer.clear();
    ADBFile = ADataSource;
    // An account ID may hold a colon: without this test "Cloud|a:b|:" would be split at it.
    if (IsCloudDataSource(ADataSource))
        return;
    const qsizetype colon = ADataSource.indexOf(u':');
    if (colon < 0)
        return;
    const QString prefix = ADataSource.left(colon);
    const QString rest = ADataSource.mid(colon + 1);
    if (!CanBeServer(prefix))
        return;
    // Two or more colons: "server:C:\path" and the like.
    // One colon: a drive path ("C:\x.cvqw") unless a longer server name comes
    // before a path on the server ("srv:/data/x.cvqw"), or a server with a port
    // before anything ("server/3051:path").
    const bool serverPath = rest.contains(u':') || (!IsDriveLetter(prefix) && rest.startsWith(u'/')) ||
                            (HasPort(prefix) && !rest.isEmpty());
    // "srv:C:\x.cvqw" passes by its second colon and splits at the first. "srv:x.cvqw" meets none
    // of the conditions and stays a file name as a whole.
    if (!serverPath)
        return;
    AServer = prefix;
    ADBFile = rest;
}

bool TDBUtils::DataSourceContainsServerInfo(const QString& ADataSource)
{
    QString server;
    QString dbFile;
    ExtractDataSource(ADataSource, server, dbFile);
    return !server.isEmpty();
}

void TDBUtils::ExtractServerPort(const QString& AServer, QString& AHost, int32_t& APort)
{
    AHost = AServer;
    APort = DefaultDBPort;
    QStringList parts = AServer.split(u'/');
    if (parts.size() < 2)
        return;
    bool ok = false;
    const int32_t port = parts.last().toInt(&ok);
    // A last part that is no number belongs to the name: "host/abc" stays whole with the default
    // port, while "host/3051" gives "host" and 3051.
    if (!ok)
        return;
    parts.removeLast();
    AHost = parts.join(u'/');
    APort = port;
}

bool TDBUtils::IsLocalHostServer(const QString& AServer)
{
    QString host;
    int32_t port = 0;
    ExtractServerPort(AServer, host, port);
    if (host.isEmpty())
        return false;
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || host == QStringLiteral("127.0.0.1"))
        return true;
    // Reached only when the fixed names did not match, so the address and host name lookups are
    // spared for "localhost".
    for (const QString& ip : LocalIPv4Addresses())
        if (host.compare(ip, Qt::CaseInsensitive) == 0)
            return true;
    return host.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0;
}

QString TDBUtils::GetRealLocalHostServer(const QString& AServer)
{
    if (!IsLocalHostServer(AServer))
        return AServer;
    QString host;
    int32_t port = 0;
    ExtractServerPort(AServer, host, port);
    // The port written in AServer is dropped in favour of the one in the options: with 3060 stored
    // there, "localhost/3051" becomes "localhost/3060". The default port is left out, so the host
    // then stands alone.
    const int32_t localPort = TCSOptions::Sole()->DBPort();
    return localPort == DefaultDBPort ? host : host + u'/' + QString::number(localPort);
}
