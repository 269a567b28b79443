#pragma once

// Names of the calendar views and of the first-week-of-year rules, the lists
// the calendar screens offer of them, and the captions of a date: its week and
// day number, and its long date with the alternate calendar's date.

#include "DateTimeCore.h"
#include "FileOptionTypes.h"
#include "qvTypes.h"

#include <QString>

class TStringList;

class TXoCalendarUtils {
public:
    TXoCalendarUtils() = delete;

    static QString GetCalendarViewKindName(TCalendarViewKind AViewKind);
    // Clears the list and adds the day and the month view, each with its kind
    // as the item's object, in one update.
    static void FillCalendarViewKindList(TStringList& AStrings);
    // The kind kept with an item.
    static TCalendarViewKind GetCalendarViewKindInList(const TStringList& AStrings, int AItemIndex);
    // The index of the item carrying the kind; -1 when none does.
    static int IndexOfCalendarViewKindInList(const TStringList& AStrings, TCalendarViewKind AViewKind);

    static QString GetFirstWeekOfYearName(TFirstWeekOfYear AFirstWeekOfYear);
    // Clears the list and adds the three rules other than the system's, each
    // with its value as the item's object.
    static void FillFirstWeekOfYearList(TStringList& AStrings);

    // "Week 3, day 17 of the year": the week number by the calendar options'
    // first day of the week and first-week rule, and the day of the year.
    static QString GetWeekNumDayNumInfo(TDateTime ADate);
    // The long date with the day name; when the calendar options name an
    // alternate calendar whose system covers the date, followed by a blank
    // and that calendar's long date with the calendar's name.
    static QString GetWeekYearMonthDayInfo(TDateTime ADate);
};
