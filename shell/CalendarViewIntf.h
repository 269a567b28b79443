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
