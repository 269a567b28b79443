#include "Affiliate.h"

#include "AppInfo.h"
#include "IniFiles.h"

QString TAffiliate::LinksFile()
{
    return TAppInfo::ExePath() + QStringLiteral("Links.ini");
}

QString TAffiliate::Value(const QString& AKey)
{
    return TIniFile(LinksFile()).ReadString(QStringLiteral("General"), AKey, QString());
}

QString TAffiliate::ResellerName()
{
    return Value(QStringLiteral("ResellerName"));
}

QString TAffiliate::ProductName()
{
    return Value(QStringLiteral("ProductName"));
}

QString TAffiliate::CompanyWebsiteURL()
{
    return Value(QStringLiteral("CompanyWebsiteURL"));
}

QString TAffiliate::ProductWebsiteURL()
{
    return Value(QStringLiteral("ProductWebsiteURL"));
}

QString TAffiliate::SupportEmail()
{
    return Value(QStringLiteral("SupportEmail"));
}

QString TAffiliate::NewsInfoURL()
{
    return Value(QStringLiteral("NewsInfoURL"));
}

QString TAffiliate::AdInfoURL()
{
    return Value(QStringLiteral("AdInfoURL"));
}

QString TAffiliate::OnlineHelpURL()
{
    return Value(QStringLiteral("OnlineHelpURL"));
}
