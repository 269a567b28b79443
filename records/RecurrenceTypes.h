#pragma once

// The kinds and sub-patterns of recurring events and tasks. Stored as small
// integers: the ordinals below are the stored values. A stored value may lie
// outside the names (a damaged row); the recurrence code treats such a value
// as a pattern that gives no dates.

#include "qvDateUtils.h"

#include <cstdint>

enum class TRecurrencePattern : int32_t { rpOnce, rpDaily, rpWeekly, rpMonthly, rpAnnually, rpRegular };

enum class TRecurrenceRangeType : int32_t { rrtNoEndDate, rrtEndByDate, rrtEndByTimes };

enum class TRecurrenceDailyPattern : int32_t { rdpEveryDay, rdpEveryWorkday, rdpEveryWorkend };

enum class TRecurrenceMonthlyPattern : int32_t {
    rmpOneDay,
    rmpLastOneDay,
    rmpOneWorkday,
    rmpLastOneWorkday,
    rmpOneWorkend,
    rmpLastOneWorkend,
    rmpOneWeek,
    rmpLastWeek
};

// The same eight cases as the monthly ones, in the same order; the month is
// that of the series' first date.
enum class TRecurrenceAnnuallyPattern : int32_t {
    rapOneDayOfMonth,
    rapLastOneDayOfMonth,
    rapOneWorkdayOfMonth,
    rapLastOneWorkdayOfMonth,
    rapOneWorkendOfMonth,
    rapLastOneWorkendOfMonth,
    rapOneWeekOfMonth,
    rapLastWeekOfMonth
};

// The weekdays of a weekly series (1 Monday ... 7 Sunday), stored as its byte.
using TRecurrenceWeeklyPattern = TDaysOfWeek;
