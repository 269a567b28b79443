#pragma once

#include "CalendarArithmetic.h"

#include <memory>

// Makes the calendar system of a calendar GUID.
class TCalendarArithmeticFactory {
public:
    // A new Gregorian or lunar calendar for their GUIDs; nullptr for any other.
    static std::unique_ptr<TCalendarArithmetic> CreateCalendarArithmetic(const TGUID& ACalendarGUID);
    // The same from a GUID text; nullptr for an empty text or one that is not a GUID.
    static std::unique_ptr<TCalendarArithmetic> CreateCalendarArithmetic(const QString& AGUIDString);
};
