#include "RecordsRegistration.h"

#include "GregorianCalendar.h"
#include "LunarCalendar.h"
#include "RecordsDataFileServices.h"

void RegisterRecordUnits()
{
    TLunarCalendar::Register();
    TGregorianCalendar::Register();
    TRecordsCalendarArithmetic::Install();
}

void UnregisterRecordUnits()
{
    TRecordsCalendarArithmetic::Uninstall();
    TGregorianCalendar::Unregister();
    TLunarCalendar::Unregister();
}
