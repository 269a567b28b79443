/*
 * Reads the tips file afresh on each call; a path that is not a regular file, such as a folder,
 * gives an empty list.
 */
#include "XoTips.h"

#include "AppInfo.h"
#include "IniFiles.h"
#include "StringList.h"
#include "qvStrUtils.h"

#include <QFileInfo>

TStringDynArray TXoTips::GetTips()
{
    const QString fileName = TAppInfo::TipsFile();
    if (!QFileInfo(fileName).isFile())
        return {};
    const TMemIniFile ini(fileName);
    const TStringList values(ini.ReadSectionValues(QStringLiteral("Tips")));
    return TStrUtils::StringValuesToDynArray(values);
}
