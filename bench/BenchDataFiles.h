#pragma once

// The end of a benchmark's private set-up that works on data files, before its
// folders are removed: no data-file class stays registered, the singletons go
// (the options save themselves into the set-up's folder, which still exists)
// and the program file is forgotten.

#include "AppInfo.h"
#include "BenchMain.h"
#include "XoDBFileBase.h"

inline void EndBenchDataFiles()
{
    TXoDBFileBase::RegisterSoleClass(nullptr);
    EndBenchSingletons();
    TAppInfo::SetProgramFile(QString());
}
