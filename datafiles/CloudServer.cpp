/*
 * Maps an account ID to its server, database file, API address and user names, and holds the
 * replaceable addresses behind that mapping. The settings are function-local statics, and each
 * access to them goes through Read or Write under one shared mutex. TCloudServer stores only the
 * ID and computes its answers on request, so a changed setting shows in the next answer. Its
 * static functions build a temporary object and ask it.
 */
#include "CloudServer.h"

#include "qvCloudServer.h"

#include <QStringList>

#include <mutex>

namespace {

struct TSetting {
    // Points to a string literal, so nothing has to free it.
    const char* Default;
    // The override; while it is empty, Default applies.
    QString Value;
};

// One lock serves the five settings. It is held for a single read or write, so two settings
// fetched one after the other may come from before and after a change.
std::mutex& SettingsLock()
{
    static std::mutex lock;
    return lock;
}

TSetting& FirstServerSetting()
{
    static TSetting setting{"cloud1.corvellan.com", {}};
    return setting;
}
TSetting& SecondServerSetting()
{
    static TSetting setting{"cloud2.corvellan.com", {}};
    return setting;
}
TSetting& FirstWebApiSetting()
{
    static TSetting setting{"https://cloud1.corvellan.com", {}};
    return setting;
}
TSetting& SecondWebApiSetting()
{
    static TSetting setting{"https://cloud2.corvellan.com", {}};
    return setting;
}
TSetting& ServerInfoSetting()
{
    static TSetting setting{"https://www.corvellan.com/u/info_", {}};
    return setting;
}

QString Read(TSetting& ASetting)
{
    std::lock_guard<std::mutex> guard(SettingsLock());
    // The text is returned by value, so a later Write does not alter what the caller holds.
    return ASetting.Value.isEmpty() ? QString::fromLatin1(ASetting.Default) : ASetting.Value;
}

// Answers the value that was in effect, which is the default text when no override was set. A
// caller can pass it back to restore the earlier address.
QString Write(TSetting& ASetting, const QString& AValue)
{
    std::lock_guard<std::mutex> guard(SettingsLock());
    QString old = ASetting.Value.isEmpty() ? QString::fromLatin1(ASetting.Default) : ASetting.Value;
    // A value of blanks alone trims to an empty text and so restores the default too.
    ASetting.Value = AValue.trimmed();
    return old;
}

const QString KHostedFolder = QStringLiteral("/mnt/vdb1/palvorin/cloud/firebird/");

} // namespace

QString TCloudServerSettings::FirstServer()
{
    return Read(FirstServerSetting());
}
QString TCloudServerSettings::SecondServer()
{
    return Read(SecondServerSetting());
}
QString TCloudServerSettings::FirstWebApiUrl()
{
    return Read(FirstWebApiSetting());
}
QString TCloudServerSettings::SecondWebApiUrl()
{
    return Read(SecondWebApiSetting());
}
QString TCloudServerSettings::ServerInfoUrl()
{
    return Read(ServerInfoSetting());
}
QString TCloudServerSettings::SetFirstServer(const QString& AValue)
{
    return Write(FirstServerSetting(), AValue);
}
QString TCloudServerSettings::SetSecondServer(const QString& AValue)
{
    return Write(SecondServerSetting(), AValue);
}
QString TCloudServerSettings::SetFirstWebApiUrl(const QString& AValue)
{
    return Write(FirstWebApiSetting(), AValue);
}
QString TCloudServerSettings::SetSecondWebApiUrl(const QString& AValue)
{
    return Write(SecondWebApiSetting(), AValue);
}
QString TCloudServerSettings::SetServerInfoUrl(const QString& AValue)
{
    return Write(ServerInfoSetting(), AValue);
}

bool TCloudServer::OnFirstServer() const
{
    const QStringList parts = FCloudAccountID.split(QLatin1Char('-'));
    // "12-ab" has two parts; "12" and "1-2-3" do not and belong to the second server.
    if (parts.size() != 2)
        return false;
    bool ok = false;
    int64_t number = parts.at(0).trimmed().toLongLong(&ok);
    // A failed conversion gives 0, which is even; replacing it with 1 sends "x-ab" to the second
    // server.
    if (!ok)
        number = 1;
    // "12-ab" is even and gives the first server, "7-ab" the second.
    return number % 2 == 0;
}

QString TCloudServer::ActualServer() const
{
    return OnFirstServer() ? TCloudServerSettings::FirstServer() : TCloudServerSettings::SecondServer();
}

QString TCloudServer::ActualFilePathName() const
{
    // For "12-ab" the file name is cvqw12-ab.fdb; the folder is the same on both servers.
    return KHostedFolder + QStringLiteral("cvqw") + FCloudAccountID + QStringLiteral(".fdb");
}

QString TCloudServer::WebApiUrl() const
{
    return OnFirstServer() ? TCloudServerSettings::FirstWebApiUrl() : TCloudServerSettings::SecondWebApiUrl();
}

QString TCloudServer::GetActualUserName(const QString& AUserName) const
{
    return TqvCloudServer::GetActualUserName(FCloudAccountID, AUserName);
}

QString TCloudServer::GetActualServer(const QString& ACloudAccountID)
{
    return TCloudServer(ACloudAccountID).ActualServer();
}

QString TCloudServer::GetActualFilePathName(const QString& ACloudAccountID)
{
    return TCloudServer(ACloudAccountID).ActualFilePathName();
}

QString TCloudServer::GetWebApiUrl(const QString& ACloudAccountID)
{
    return TCloudServer(ACloudAccountID).WebApiUrl();
}

QString TCloudServer::GetActualUserName(const QString& ACloudAccountID, const QString& AUserName)
{
    return TCloudServer(ACloudAccountID).GetActualUserName(AUserName);
}
