#pragma once

// The order of year, month and day in which dates are shown and typed. Stored
// as its ordinal.
enum class TCalendarYMDOrderKind {
    cokUseSystem, // the order of the user's short date format
    cokYMD,
    cokYDM,
    cokMYD,
    cokMDY,
    cokDYM,
    cokDMY
};
