#pragma once

// Which tasks the calendar's task pane lists: the view kinds with their
// actions and captions, and the filter of a view kind as a condition of the
// data-set filter language (the same text an SQL WHERE clause takes). The
// filter is a pure function of the kind, the two options, today and the
// calendar's shown days; date-time literals come from the connection.

#include "DateTimeCore.h"
#include "FileOptionTypes.h"

#include <QString>

#include <functional>

// A date-time as a literal of the connection (TqvConnectionBase::DateTimeToSQL).
using TDateTimeToSQLFunc = std::function<QString(TDateTime AValue)>;

// One row of the view-kind table: the kind, its action's name and caption.
struct TCalendarTaskPaneViewKindInfo {
    TCalendarTaskPaneViewKind Kind;
    const char* ActionName;
    const char* Caption;
};

class TCalendarTaskPaneViewKindUtils {
public:
    TCalendarTaskPaneViewKindUtils() = delete;

    // The eight kinds in the order of the "&View" sub-menu: all, today, shown
    // dates, next 7 days, next 30 days, overdue, completed on shown dates, no
    // due date.
    static const TCalendarTaskPaneViewKindInfo* MenuOrder(int& ACount);
    static const TCalendarTaskPaneViewKindInfo& Info(TCalendarTaskPaneViewKind AKind);

    // True for the kinds that list the calendar's shown days.
    static bool DependsOnSelectedDays(TCalendarTaskPaneViewKind AKind);

    // The filter of the view kind. AToday is today's date (its time of day is
    // dropped); AFirstDay and ALastDay are the first and last day the calendar
    // shows (used by the kinds that depend on them). AHideCompleted is the
    // "Hide Completed Tasks" option, AShowNoDueDate "Include Tasks With No Due
    // Date". An empty text means no filter; a value outside the kinds gives
    // none.
    static QString GetFilter(TCalendarTaskPaneViewKind AKind, bool AHideCompleted, bool AShowNoDueDate,
                             TDateTime AToday, TDateTime AFirstDay, TDateTime ALastDay,
                             const TDateTimeToSQLFunc& ADateTimeToSQL);
};
