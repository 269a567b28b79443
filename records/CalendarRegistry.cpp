/*
 * Holds the registered calendars and the GUID of the one marked Gregorian in function-local
 * statics, so both exist by the first call, even one made during start-up. Registering and
 * unregistering change this state; the name lookup and the Gregorian test read it.
 * GetCalendarGUIDs answers two fixed GUIDs without consulting the list.
 */
#include "CalendarRegistry.h"

#include "StateKeepers.h"

namespace {

struct TRegisteredCalendar {
    TGUID CalendarGUID;
    QString CalendarName;
};

QList<TRegisteredCalendar>& Registered()
{
    static QList<TRegisteredCalendar> calendars;
    // A static's initialiser runs once, so KeepState is called once, on first use.
    [[maybe_unused]] static const bool kept = KeepState(calendars);
    return calendars;
}

TGUID& GregorianGUID()
{
    static TGUID guid;
    [[maybe_unused]] static const bool kept = KeepState(guid);
    return guid;
}

} // namespace

void TCalendarRegistry::RegisterCalendar(const TGUID& ACalendarGUID, const QString& ACalendarName,
                                         bool AIsGregorianCalendar)
{
    Registered().append({ACalendarGUID, ACalendarName});
    if (AIsGregorianCalendar)
        GregorianGUID() = ACalendarGUID;
}

void TCalendarRegistry::UnregisterCalendar(const TGUID& ACalendarGUID)
{
    QList<TRegisteredCalendar>& calendars = Registered();
    // Walks from the end, so of two entries with one GUID the later goes and the earlier stays.
    for (qsizetype i = calendars.size() - 1; i >= 0; --i)
        if (calendars.at(i).CalendarGUID == ACalendarGUID) {
            calendars.removeAt(i);
            break;
        }
    if (GregorianGUID() == ACalendarGUID)
        GregorianGUID() = TGUID();
}

QList<TGUID> TCalendarRegistry::GetCalendarGUIDs()
{
    return {GregorianCalendarGUID(), LunarCalendarGUID()};
}

const TGUID& TCalendarRegistry::GregorianCalendarGUID()
{
    static const TGUID guid(QStringLiteral("{18BDB340-2564-4BF5-8C92-B18201693949}"));
    return guid;
}

const TGUID& TCalendarRegistry::LunarCalendarGUID()
{
    static const TGUID guid(QStringLiteral("{F4507597-E5E4-434A-AF5A-7507613FEF82}"));
    return guid;
}

QString TCalendarRegistry::GetCalendarName(const TGUID& ACalendarGUID)
{
    for (const TRegisteredCalendar& calendar : Registered())
        if (calendar.CalendarGUID == ACalendarGUID)
            return calendar.CalendarName;
    return QString();
}

bool TCalendarRegistry::IsGregorianCalendar(const TGUID& ACalendarGUID)
{
    // Without a Gregorian registration the stored GUID is null; the first test keeps a null
    // argument from matching it.
    return !GregorianGUID().isNull() && GregorianGUID() == ACalendarGUID;
}
