#pragma once

// The calendar systems the program knows: their GUIDs and names in registration
// order, and the one registered as Gregorian. The calendar units register
// themselves at start-up (RegisterRecordUnits) and nothing changes afterwards.

#include "qvTypes.h"

#include <QList>
#include <QString>

class TCalendarRegistry {
public:
    static void RegisterCalendar(const TGUID& ACalendarGUID, const QString& ACalendarName, bool AIsGregorianCalendar);
    // Removes a registration (a calendar unit's finalization); forgets the
    // Gregorian GUID when it was that one.
    static void UnregisterCalendar(const TGUID& ACalendarGUID);
    // The two calendar systems of the program, Gregorian first, then lunar,
    // whatever the order of registration.
    static QList<TGUID> GetCalendarGUIDs();
    // Their GUIDs (TGregorianCalendar and TLunarCalendar answer them).
    static const TGUID& GregorianCalendarGUID();
    static const TGUID& LunarCalendarGUID();
    // The name registered with the GUID; empty for a GUID never registered.
    static QString GetCalendarName(const TGUID& ACalendarGUID);
    static bool IsGregorianCalendar(const TGUID& ACalendarGUID);
};
