/*
 * Records in an ini file how long and how often the current build has been used, and tests those
 * numbers against thresholds. UpdateAppUsedInfo is meant to run once per program start, since each
 * call counts as one use; AlreadyUsedDaysAndTimes only reads.
 */
#include "qvAppUsedInfo.h"

#include "DateTimeCore.h"
#include "IniFiles.h"
#include "qvTypes.h"
#include "qvVersionInfo.h"

#include <cmath>

namespace {

const QString General = QStringLiteral("General");
const QString AppBuildVerKey = QStringLiteral("AppBuildVer");
const QString FirstUsedDateKey = QStringLiteral("FirstUsedDate");
const QString UsedTimesKey = QStringLiteral("UsedTimes");
constexpr int NullDay = static_cast<int>(NullDateTime);

int Today()
{
    return static_cast<int>(std::floor(Date()));
}

} // namespace

void TqvAppUsedInfo::UpdateAppUsedInfo(TCustomIniFile& AIniFile, int AMaxUsedTimes)
{
    const int build = TqvVersionInfo().FileBuildVer();
    // Another build number starts the count afresh, with today as first day and this start as use
    // 1.
    if (AIniFile.ReadInteger(General, AppBuildVerKey, -1) != build) {
        AIniFile.WriteInteger(General, AppBuildVerKey, build);
        AIniFile.WriteInteger(General, FirstUsedDateKey, Today());
        AIniFile.WriteInteger(General, UsedTimesKey, 1);
        return;
    }
    if (AIniFile.ReadInteger(General, FirstUsedDateKey, NullDay) == NullDay)
        AIniFile.WriteInteger(General, FirstUsedDateKey, Today());
    const int times = AIniFile.ReadInteger(General, UsedTimesKey, 0);
    // Zero or negative counts are repaired to 1; at the cap nothing is written.
    if (times <= 0)
        AIniFile.WriteInteger(General, UsedTimesKey, 1);
    else if (times < AMaxUsedTimes)
        AIniFile.WriteInteger(General, UsedTimesKey, times + 1);
}

bool TqvAppUsedInfo::AlreadyUsedDaysAndTimes(const TCustomIniFile& AIniFile, int ADays, int ATimes)
{
    const double firstUsed = AIniFile.ReadInteger(General, FirstUsedDateKey, NullDay);
    // First used on day 45000 with ADays 1, this fails on day 45000 and passes from 45001 on.
    if (firstUsed + ADays > Today())
        return false;
    return AIniFile.ReadInteger(General, UsedTimesKey, 0) >= ATimes;
}
