#pragma once

#include "DateTimeCore.h"

// Easter Sunday by the short Gregorian computation, valid for 1900 to 2099.
class TEasterCalc {
public:
    static constexpr int MinYear = 1900;
    static constexpr int MaxYear = 2099;
    // The date of Easter Sunday of a year in MinYear..MaxYear; EArgumentOutOfRangeException
    // for any other year, where the computation does not hold.
    static TDateTime Calc(int AYear);
};
