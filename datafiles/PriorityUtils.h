#pragma once

// The five priorities of records: their names in the current language, their
// pictures and the picker list.

#include "XoTypes.h"

#include <QString>

class TPriorityUtils {
public:
    // The name of a priority (0 to 4); empty for any other value.
    static QString GetPriorityName(int APriority);
    // The picture of a priority in the shared image lists; -1 for normal (no
    // picture) and for any other value.
    static int GetPriorityImageIndex(int APriority);
    // The priority a text names: its name in the current language (letter case
    // ignored) or the English word in it, the longer word tested before the
    // shorter one; normal for anything else.
    static TXoPriority StrToPriority(const QString& AStr);
    // The five priorities from lowest to highest: name, value 0 to 4, picture.
    static void FillPriorityList(TXoImageComboItems& AItems);
};
