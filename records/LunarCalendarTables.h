#pragma once

// The built-in tables of the lunar calendar for the lunar years 1901 to 2050,
// made by scripts/gen-lunar-tables.py (records/LunarCalendarTables.cpp).

#include <cstdint>

constexpr int LunarTableFirstYear = 1901;
constexpr int LunarTableLastYear = 2050;
constexpr int LunarTableYears = LunarTableLastYear - LunarTableFirstYear + 1;

// Word (Y - 1901): bit 15 - k set when the k-th month of lunar year Y in order
// (k = 0 the first month; a leap month right after its ordinary month) has 30
// days, clear when it has 29.
extern const uint16_t LunarMonthLengths[LunarTableYears];
// Byte (Y - 1901) div 2, the high nibble for even (Y - 1901), the low nibble for
// odd: the month (1 to 12) that a leap month follows in lunar year Y, 0 for none.
extern const uint8_t LunarLeapMonths[(LunarTableYears + 1) / 2];
// Byte (Y - 1901) * 12 + (M - 1) for Gregorian month M of Gregorian year Y: the
// first solar term of the month falls on day 15 - high nibble, the second on
// day 15 + low nibble (UTC+8).
extern const uint8_t LunarSolarTerms[LunarTableYears * 12];
