#include "RecordsRegistration.h"

#include "GregorianCalendar.h"
#include "LunarCalendar.h"

void RegisterRecordUnits()
{
    TLunarCalendar::Register();
    TGregorianCalendar::Register();
}

void UnregisterRecordUnits()
{
    TGregorianCalendar::Unregister();
    TLunarCalendar::Unregister();
}
