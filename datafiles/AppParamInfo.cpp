#include "AppParamInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QStringList ProgramParams()
{
    return QCoreApplication::arguments().mid(1);
}

} // namespace

bool TAppParamInfo::RequireMinimizeOnStartup()
{
    return RequireMinimizeOnStartup(ProgramParams());
}

QString TAppParamInfo::ToBeOpenedFilePathName()
{
    return ToBeOpenedFilePathName(ProgramParams());
}

bool TAppParamInfo::RequireMinimizeOnStartup(const QStringList& AParams)
{
    return !AParams.isEmpty() && AParams.last().contains(QLatin1String("/startup"), Qt::CaseInsensitive);
}

QString TAppParamInfo::ToBeOpenedFilePathName(const QStringList& AParams)
{
    QStringList parts = AParams;
    if (RequireMinimizeOnStartup(parts))
        parts.removeLast();
    if (parts.isEmpty())
        return QString();
    const QString result = parts.join(QLatin1Char(' '));
    const QFileInfo info(result);
    return info.exists() && info.isFile() ? result : QString();
}
