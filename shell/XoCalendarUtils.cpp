/*
 * Supplies the calendar screens with display texts taken from the text store and the calendar
 * options. The list functions store each enum value beside its translated name, and the lookups go
 * by that value, so they keep working whatever the language. The date captions read the calendar
 * options at each call and therefore follow a changed setting the next time they are asked for.
 */
#include "XoCalendarUtils.h"

#include "Calendar.h"
#include "CalendarOptionsFactory.h"
#include "Format.h"
#include "StringList.h"
#include "XoMultiLang.h"
#include "qvDateUtils.h"

QString TXoCalendarUtils::GetCalendarViewKindName(TCalendarViewKind AViewKind)
{
    TXoRSStore* store = TXoRSStore::Sole();
    switch (AViewKind) {
    case TCalendarViewKind::cvkDay:
        return store->CalendarDayViewName();
    case TCalendarViewKind::cvkWeek:
        return store->CalendarWeekViewName();
    case TCalendarViewKind::cvkMonth:
        return store->CalendarMonthViewName();
    case TCalendarViewKind::cvkWorkWeek:
        return store->CalendarWorkWeekViewName();
    case TCalendarViewKind::cvkYear:
        return store->CalendarYearViewName();
    case TCalendarViewKind::cvkTimeGrid:
        return store->CalendarTimeGridName();
    }
    // Reached only by a value that matches no case, which gets an empty name. The switch has no
    // default, so compilers can warn when a new view kind lacks a name.
    return QString();
}

void TXoCalendarUtils::FillCalendarViewKindList(TStringList& AStrings)
{
    // Lives until the function returns, so clearing and adding fall within the same update.
    const TStringListUpdate update(AStrings);
    AStrings.Clear();
    // Only these two kinds are offered, although all six have names. Looking up cvkWeek in a list
    // filled here therefore gives -1. The object slot holds the number of the kind, not a pointer
    // to anything.
    for (TCalendarViewKind kind : {TCalendarViewKind::cvkDay, TCalendarViewKind::cvkMonth})
        AStrings.AddObject(GetCalendarViewKindName(kind), static_cast<TStringList::TObjectSlot>(kind));
}

TCalendarViewKind TXoCalendarUtils::GetCalendarViewKindInList(const TStringList& AStrings, int AItemIndex)
{
    // Turns the stored number back into the kind. This is meaningful only for lists whose objects
    // are view kinds, as FillCalendarViewKindList stores them, and for an index that exists in the
    // list.
    return static_cast<TCalendarViewKind>(AStrings.Objects(AItemIndex));
}

int TXoCalendarUtils::IndexOfCalendarViewKindInList(const TStringList& AStrings, TCalendarViewKind AViewKind)
{
    return AStrings.IndexOfObject(static_cast<TStringList::TObjectSlot>(AViewKind));
}

QString TXoCalendarUtils::GetFirstWeekOfYearName(TFirstWeekOfYear AFirstWeekOfYear)
{
    TXoRSStore* store = TXoRSStore::Sole();
    switch (AFirstWeekOfYear) {
    case TFirstWeekOfYear::fwoySystem:
        return store->FirstWeekOfYearName_System();
    case TFirstWeekOfYear::fwoyJan1:
        return store->FirstWeekOfYearName_Jan1();
    case TFirstWeekOfYear::fwoyFirstFullWeek:
        return store->FirstWeekOfYearName_FirstFullWeek();
    case TFirstWeekOfYear::fwoyFirstFourDays:
        return store->FirstWeekOfYearName_FirstFourDays();
    }
    return QString();
}

void TXoCalendarUtils::FillFirstWeekOfYearList(TStringList& AStrings)
{
    const TStringListUpdate update(AStrings);
    AStrings.Clear();
    // The system rule has a name but no item here, so a search for its value in this list finds
    // nothing.
    for (TFirstWeekOfYear rule :
         {TFirstWeekOfYear::fwoyJan1, TFirstWeekOfYear::fwoyFirstFullWeek, TFirstWeekOfYear::fwoyFirstFourDays})
        AStrings.AddObject(GetFirstWeekOfYearName(rule), static_cast<TStringList::TObjectSlot>(rule));
}

QString TXoCalendarUtils::GetWeekNumDayNumInfo(TDateTime ADate)
{
    ICalendarOptions* options = TCalendarOptionsFactory::GetCalendarOptions();
    // The week number depends on two user settings as well as on the date, while the day number
    // below needs the date alone.
    const int week = TCalendarUtils::GetWeekNumber(ADate, options->GetFirstDayOfWeek(), options->GetFirstWeekOfYear());
    // The week comes first and the day second, so the text of each language has to expect them in
    // that order.
    return Format(TXoRSStore::Sole()->WeekNumberDayNumberInfoFmt(), week, TCalendarUtils::GetDayNumber(ADate));
}

QString TXoCalendarUtils::GetWeekYearMonthDayInfo(TDateTime ADate)
{
    QString result = TDateUtils::FormatLongDateIncludeDayName(ADate);
    ICalendarOptions* options = TCalendarOptionsFactory::GetCalendarOptions();
    if (!options->GetHasSpareCalendar())
        return result;
    TCalendar* calendar = options->GetSpareCalendar();
    // The option can be on while there is no calendar, or a calendar without arithmetic. In both
    // cases, and for a date outside the arithmetic's range, the caption stays the plain long date.
    TCalendarArithmetic* arithmetic = calendar ? calendar->CalendarArithmetic() : nullptr;
    if (!arithmetic || !arithmetic->InRange(ADate))
        return result;
    const QString spare = arithmetic->AppendCalendarNameOnDateName(arithmetic->GetLongDateName(ADate, false));
    return Format(QStringLiteral("%s %s"), result, spare);
}
