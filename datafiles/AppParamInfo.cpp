/*
 * Takes the program's arguments apart in two steps: the overloads without a parameter fetch the
 * list, and the overloads that take a list decide. The file lookup runs the switch test first, so
 * a trailing switch does not become part of the path.
 */
#include "AppParamInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QStringList ProgramParams()
{
    // The first argument is the program itself, so it is dropped.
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
    // (the argument is the switch: a path that holds its letters is a path)
    return !AParams.isEmpty() && AParams.last().compare(QLatin1String("/startup"), Qt::CaseInsensitive) == 0;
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
    // A folder of that name gives an empty result too.
    return info.exists() && info.isFile() ? result : QString();
}
