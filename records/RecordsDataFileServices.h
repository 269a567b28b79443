#pragma once

// What the record model gives the data files (XoDBFileServices): the calendar
// arithmetic of the upgrades, with the Gregorian and the lunar calendar.

#include "XoDBFileServices.h"

class TRecordsCalendarArithmetic : public IXoCalendarArithmetic {
public:
    int32_t YearsBetween(TXoCalendarSystem ACalendar, TDateTime ADate1, TDateTime ADate2) override;

    // Installs an instance as the data files' calendar arithmetic; Uninstall
    // removes it.
    static void Install();
    static void Uninstall();
};
