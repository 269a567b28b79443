#pragma once

// What the calendar page's entry commands compute, without widgets: the times
// a new event, task or diary entry gets from the scheduler's selection, the
// dates a dragged or sized entry writes back to its record, and the times a
// pasted record takes at the selection. Times are TDateTime values; the
// selection's finish is exclusive (a selected day ends at the next midnight).

#include "CalendarViewIntf.h"
#include "DateTimeCore.h"
#include "FileOptionTypes.h"

class TDiary;
class TDomainObject;
class TEvent;
class TTask;

// The kind of event the next new-event command creates.
enum class TNewEventKind { nekNormal, nekWholeDay, nekRecurrence };

// How an entry is written back to its record: after in-place editing (the
// caption only), after sizing, or after dragging.
enum class TEntryWriteBackMode { ewmPlain, ewmSized, ewmDragged };

// What the new-event times depend on besides the selection.
struct TNewEventTimeContext {
    TDateTime Today = 0;
    // The next half or full hour from now (a date-time).
    TDateTime NextHalfOrFullTime = 0;
    // Times of day.
    TDateTime WorkStart = 0;
    TDateTime WorkFinish = 0;
    // From the program's clock and the user's options.
    static TNewEventTimeContext Current();
};

class TCalendarEntryRules {
public:
    TCalendarEntryRules() = delete;

    // Day, work-week and time-grid views select times; the others whole days.
    static bool SelectsTimes(TCalendarViewKind AViewKind);
    // Both at midnight (to the millisecond).
    static bool BothAtMidnight(TDateTime AStart, TDateTime AFinish);

    // The start and end a new event proposes for the selection.
    static void GetNewEventTimes(TNewEventKind AKind, TCalendarViewKind AViewKind, TDateTime ASelStart,
                                 TDateTime ASelFinish, const TNewEventTimeContext& AContext, TDateTime& AStart,
                                 TDateTime& AEnd);
    // Fills a new event from the selection: times, whole-day flag or the
    // default recurrence, and the default reminder.
    static void InitNewEvent(TEvent& AEvent, TNewEventKind AKind, TCalendarViewKind AViewKind, TDateTime ASelStart,
                             TDateTime ASelFinish, const TNewEventTimeContext& AContext);
    // A new task starts on the selection's first day and is due on its last
    // (the day before a finish at midnight), never before its start.
    static void InitNewTask(TTask& ATask, TDateTime ASelStart, TDateTime ASelFinish);
    // A new diary entry is for the selection's first day.
    static void InitNewDiary(TDiary& ADiary, TDateTime ASelStart);

    // An event entry's new times (a single event only): start, end and the
    // whole-day flag exactly when both lie at midnight.
    static void SetEventTimes(TEvent& AEvent, TDateTime AStart, TDateTime AFinish);
    // A task entry's new dates: the start's date and the finish's date (the
    // day before at midnight), an end before the start becomes the start.
    // Dragged mode changes only the dates the task had.
    static void SetTaskDates(TTask& ATask, TDateTime AStart, TDateTime AFinish, TEntryWriteBackMode AMode);

    // The times of a pasted event or task at the selection start: an all-day
    // event keeps its whole days, another event its duration (at the
    // selection's time in the views that select times, else at its own time of
    // day), a task its span of days; a task without a due date takes the
    // selection's date as start, one without a start as due date.
    static void SetPastedTimes(TDomainObject* ARecord, TCalendarViewKind AViewKind, TDateTime ASelStart);
};
