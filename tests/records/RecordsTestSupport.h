#pragma once

// Shared helpers of the record-model tests.

#include "DateTimeCore.h"
#include "qvTypes.h"

#include <QString>

// A date from its Gregorian parts.
inline TDateTime D(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// A date as "yyyy-mm-dd", "null" for the null date.
QString DateText(TDateTime ADate);

// The leap flag of a month value, for tables.
constexpr int Leap(int AMonth)
{
    return AMonth | 0x10000;
}
