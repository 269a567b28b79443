/*
 * Looks up single keys in two ini files beside the program, one for each class. A public getter
 * passes its key to its own class's Value, which opens the file at the path built from
 * TAppInfo::ExePath. No state is kept between calls, so a change through TAppInfo::SetProgramFile
 * moves the lookup at the next call.
 */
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

// A key that is present but has no value counts the same as a missing one: not a reseller.
bool TAffiliate::IsReseller()
{
    return !ResellerName().isEmpty();
}

// ---- TAgentInfo

QString TAgentInfo::AgentFile()
{
    return TAppInfo::ExePath() + QStringLiteral("Agent.ini");
}

// Same lookup as TAffiliate::Value, but on the agent's file, so equal key names in the two files
// do not mix.
QString TAgentInfo::Value(const QString& AKey)
{
    return TIniFile(AgentFile()).ReadString(QStringLiteral("General"), AKey, QString());
}

QString TAgentInfo::CompanyName()
{
    return Value(QStringLiteral("CompanyName"));
}

QString TAgentInfo::Website()
{
    return Value(QStringLiteral("Website"));
}

QString TAgentInfo::Email()
{
    return Value(QStringLiteral("Email"));
}

QString TAgentInfo::PhoneTitle()
{
    return Value(QStringLiteral("PhoneTitle"));
}

QString TAgentInfo::Phone()
{
    return Value(QStringLiteral("Phone"));
}
