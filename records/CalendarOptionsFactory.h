#pragma once

// Where the calendar code finds the user's calendar settings (work days, first
// day of the week, second calendar, use of all calendars).

#include "OptionsInterfaces.h"

class TCalendarOptionsFactory {
public:
    // The program options (TOptions::Sole) as calendar options, or the object
    // that SetCalendarOptions installed.
    static ICalendarOptions* GetCalendarOptions();
    // Answers other calendar options until it is called with nullptr (tests);
    // returns the object installed before, which the caller puts back.
    static ICalendarOptions* SetCalendarOptions(ICalendarOptions* AOptions);
};
