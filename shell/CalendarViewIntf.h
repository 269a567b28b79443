#pragma once

// What the calendar and Today pages offer the main window and their panes:
// new records at the page's selection.

class ICalendarViewAction {
public:
    virtual ~ICalendarViewAction() = default;
    virtual void NewEvent() = 0;
    virtual void NewWholeDayEvent() = 0;
    virtual void NewRecurrenceEvent() = 0;
    // The task editor on a new task in the default task group, starting on the
    // first day of the selection and due on its last day.
    virtual void NewTask() = 0;
    virtual void NewDiary() = 0;
};

enum class TCalendarViewKind;

// Told when the calendar page's view kind changed (the main window's view
// commands and the calendar navigator follow it).
class ICalendarViewListener {
public:
    virtual ~ICalendarViewListener() = default;
    virtual void CalendarViewKindChanged(TCalendarViewKind AViewKind) = 0;
};
