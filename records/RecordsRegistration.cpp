#include "RecordsRegistration.h"

#include "CalendarMgr.h"
#include "GregorianCalendar.h"
#include "LunarCalendar.h"

void RegisterRecordUnits()
{
    TLunarCalendar::Register();
    TGregorianCalendar::Register();
    TCalendarMgr::Register();
}

void UnregisterRecordUnits()
{
    TCalendarMgr::Unregister();
    TGregorianCalendar::Unregister();
    TLunarCalendar::Unregister();
}
