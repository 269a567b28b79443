/*
 * Turns a calendar GUID, given as a value or as text, into a newly made calendar system that the
 * caller owns, or nullptr when it is not recognised.
 */
#include "CalendarArithmeticFactory.h"

#include "GregorianCalendar.h"
#include "LunarCalendar.h"
#include "qvUtils.h"

std::unique_ptr<TCalendarArithmetic> TCalendarArithmeticFactory::CreateCalendarArithmetic(const TGUID& ACalendarGUID)
{
    if (ACalendarGUID == TGregorianCalendar::CalendarGUID())
        return std::make_unique<TGregorianCalendar>();
    if (ACalendarGUID == TLunarCalendar::CalendarGUID())
        return std::make_unique<TLunarCalendar>();
    return nullptr;
}

std::unique_ptr<TCalendarArithmetic> TCalendarArithmeticFactory::CreateCalendarArithmetic(const QString& AGUIDString)
{
    TGUID guid;
    // The emptiness test comes first, so an empty text is never parsed.
    if (AGUIDString.isEmpty() || !TqvUtils::TryStringToGUID(AGUIDString, guid))
        return nullptr;
    return CreateCalendarArithmetic(guid);
}
