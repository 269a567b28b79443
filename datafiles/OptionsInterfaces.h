#pragma once

// What other units read of the user options through interfaces: the calendar
// code. (The tip of the day's, the update check's and the font-size level's
// interfaces are the library's: qvTipOfTheDayIntf.h, qvCheckForSoftUpdates.h,
// qvFontOptions.h.)

#include "qvDateUtils.h"
#include "qvTipOfTheDayIntf.h"
#include "qvTypes.h"

// A calendar row of the open data file (the record model's class).
class TCalendar;

class ICalendarOptions {
public:
    virtual ~ICalendarOptions() = default;
    virtual bool GetHasSpareCalendar() = 0;
    // Meaningful only when GetHasSpareCalendar is true.
    virtual TGUID GetSpareCalendarGUID() = 0;
    // The open file's calendar of the second calendar system; nullptr when there
    // is none.
    virtual TCalendar* GetSpareCalendar() = 0;
    virtual bool GetAllowUseAllCalendars() = 0;
    // ISO day number, 1 Monday ... 7 Sunday.
    virtual int GetFirstDayOfWeek() = 0;
    virtual TDaysOfWeek GetWorkdays() = 0;
    virtual TDaysOfWeek GetWorkends() = 0;
    virtual TFirstWeekOfYear GetFirstWeekOfYear() = 0;
};
