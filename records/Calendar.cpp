/*
 * Gives a calendar row its calendar system, which is built from the stored GUID on first use and
 * dropped when the GUID is set or the holder moves to another row.
 */
#include "Calendar.h"

#include "CalendarArithmeticFactory.h"
#include "qvUtils.h"

namespace {
const QString CalendarGUIDField = QStringLiteral("C_CalendarGUID");
const QString IsGregorianCalendarField = QStringLiteral("C_IsGregorianCalendar");
} // namespace

TCalendar::TCalendar() = default;
TCalendar::~TCalendar() = default;

TGUID TCalendar::CalendarGUID() const
{
    return TqvUtils::StringToGUID(FieldByName(CalendarGUIDField).AsString());
}

void TCalendar::SetCalendarGUID(const TGUID& AValue)
{
    FieldByName(CalendarGUIDField).SetAsString(TqvUtils::GUIDToString(AValue));
    // The kept system belongs to the previous GUID. Pointers handed out by CalendarArithmetic
    // earlier are invalid from here on.
    FCalendarArithmetic.reset();
}

bool TCalendar::IsGregorianCalendar() const
{
    return FieldByName(IsGregorianCalendarField).AsInteger() != 0;
}

void TCalendar::SetIsGregorianCalendar(bool AValue)
{
    FieldByName(IsGregorianCalendarField).SetAsInteger(AValue ? 1 : 0);
}

TCalendarArithmetic* TCalendar::CalendarArithmetic() const
{
    // The raw text goes to the factory rather than through CalendarGUID, so a malformed GUID gives
    // nullptr here and an empty name in GetName, not EConvertError.
    if (!FCalendarArithmetic)
        FCalendarArithmetic =
            TCalendarArithmeticFactory::CreateCalendarArithmetic(FieldByName(CalendarGUIDField).AsString());
    return FCalendarArithmetic.get();
}

QString TCalendar::GetName() const
{
    const TCalendarArithmetic* arithmetic = CalendarArithmetic();
    return arithmetic ? arithmetic->GetCalendarName() : QString();
}

void TCalendar::InitNewObject()
{
    TInherited::InitNewObject();
    SetIsGregorianCalendar(false);
}

void TCalendar::ResetOtherInfo()
{
    TInherited::ResetOtherInfo();
    FCalendarArithmetic.reset();
}
