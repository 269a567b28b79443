#pragma once

// The calendar page in the end-to-end run (see TEndToEndRun), on the open data
// file with a few events around today:
//
//   "CalendarPageDay", "CalendarPageMonth", "CalendarPageYear": the page in
//   those kinds with the date navigator, the task pane and, with a lunar
//   second calendar chosen for the run, the second-calendar captions.

#include "OptionsInterfaces.h"

// Calendar options that answer the program's own, but with the first calendar
// of the open file that is not Gregorian as the second calendar. Installed
// while it lives; the options before come back at its end.
class TScopedSpareCalendarOptions : public ICalendarOptions {
public:
    TScopedSpareCalendarOptions();
    ~TScopedSpareCalendarOptions() override;
    TScopedSpareCalendarOptions(const TScopedSpareCalendarOptions&) = delete;
    TScopedSpareCalendarOptions& operator=(const TScopedSpareCalendarOptions&) = delete;

    // Whether the open file has such a calendar.
    bool Found() const { return FSpare != nullptr; }

    bool GetHasSpareCalendar() override { return FSpare != nullptr; }
    TGUID GetSpareCalendarGUID() override;
    TCalendar* GetSpareCalendar() override { return FSpare; }
    bool GetAllowUseAllCalendars() override { return true; }
    int GetFirstDayOfWeek() override { return FBefore->GetFirstDayOfWeek(); }
    TDaysOfWeek GetWorkdays() override { return FBefore->GetWorkdays(); }
    TDaysOfWeek GetWorkends() override { return FBefore->GetWorkends(); }
    TFirstWeekOfYear GetFirstWeekOfYear() override { return FBefore->GetFirstWeekOfYear(); }

private:
    ICalendarOptions* FBefore;
    ICalendarOptions* FInstalledBefore;
    TCalendar* FSpare = nullptr;
};

// Registers the steps; called by RegisterViewEndToEndSteps.
void RegisterCalendarEndToEndSteps();
