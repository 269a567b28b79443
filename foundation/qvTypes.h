#pragma once

#include "DateTimeCore.h"

#include <QList>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <limits>

// Shared types and null values of the library.

// Dynamic arrays. The design's fixed argument lists are passed the same way
// (a braced list at the call).
using TStringDynArray = QStringList;
using TIntegerDynArray = QList<int32_t>;
using TBooleanDynArray = QList<bool>;

using TGUID = QUuid;

// The key that stands for no record, and the date-time that stands for no date
// in every date column and field.
constexpr int32_t NullID = std::numeric_limits<int32_t>::min();
constexpr TDateTime NullDateTime = 3000000.0;

// Which week is the first of a year. Stored as its ordinal.
enum class TFirstWeekOfYear {
    fwoySystem,        // the user's locale setting
    fwoyJan1,          // the week of 1 January
    fwoyFirstFullWeek, // the first week that lies wholly in the year
    fwoyFirstFourDays  // the first week with at least four days in the year
};
