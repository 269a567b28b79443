#include "EventGateway.h"

QString TEventGateway::EventTableName()
{
    return QStringLiteral("V_Event");
}

IDataSetSourcePtr TEventGateway::FindOccursInRange(TDateTime, TDateTime, TqvDataSetType, const QString&, const QString&,
                                                   const QString&)
{
    return {};
}

IDataSetSourcePtr TEventGateway::FindRemindingAnniversaryEvent(int32_t, TAnniversaryType, TqvDataSetType, bool)
{
    return {};
}

bool TEventGateway::HasSpecialItemInfo(int32_t)
{
    return false;
}

bool TEventGateway::HasEvent(const QString&, int32_t, TRecurrencePattern, int32_t, int32_t)
{
    return false;
}

bool TEventGateway::ContainsHoliday()
{
    return false;
}

bool TEventGateway::IsAnniversaryEventForContact(int32_t)
{
    return false;
}

int32_t TEventGateway::GetContactIDOfAnniversaryEvent(int32_t)
{
    return NullID;
}
