#pragma once

// How long and how often the program has been used, counted per program build
// in section "General" of an ini file the caller gives (the news centre counts
// into "News.ini", the ad centre into "Ad.ini"):
//   "AppBuildVer"    the build that last counted (-1 when missing)
//   "FirstUsedDate"  the whole day number of that build's first counted start
//                    (the null date 3000000 when missing)
//   "UsedTimes"      counted starts, capped by the caller (0 when missing)
// A new build starts the count again. Today comes from the program's clock
// (Date()).

class TCustomIniFile;

class TqvAppUsedInfo {
public:
    // Counts one start: for a build other than the stored one, stores the build,
    // today and 1; otherwise sets a missing first date to today, a count of 0 or
    // less to 1, and adds 1 while the count is below AMaxUsedTimes.
    static void UpdateAppUsedInfo(TCustomIniFile& AIniFile, int AMaxUsedTimes);
    // False when the first use plus ADays lies after today or fewer than ATimes
    // starts were counted; true otherwise.
    static bool AlreadyUsedDaysAndTimes(const TCustomIniFile& AIniFile, int ADays, int ATimes);
};
