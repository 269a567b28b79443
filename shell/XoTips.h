#pragma once

// The tips of the Tip of the Day window: the values of the section "Tips" of
// the language's tips file (TAppInfo::TipsFile, a UTF-8 ini file beside the
// language files), in file order.

#include "qvTypes.h"

class TXoTips {
public:
    // Empty when the file is missing; raises when it exists but cannot be read.
    static TStringDynArray GetTips();
};
