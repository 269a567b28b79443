/*
 * Turns a calendar selection, or an entry's new position, into the start and end stored on an
 * event, task or diary record. Dates are plain TDateTime arithmetic: the whole part is the day and
 * the fraction the time of day. InitNewEvent takes its times from GetNewEventTimes, then settles
 * the flag or recurrence and last the reminder, while dragging and pasting compute theirs on the
 * spot. The functions keep no state between calls, and those that write a record call
 * EnsureEditMode before the first setter.
 */
#include "CalendarEntryRules.h"

#include "Diary.h"
#include "Event.h"
#include "Options.h"
#include "RecurrenceInfo.h"
#include "Task.h"
#include "qvDateUtils.h"

#include <cmath>

namespace {

TDateTime DateOf(TDateTime AValue)
{
    return std::floor(AValue);
}

// Rounding to whole milliseconds absorbs floating-point error on both sides of midnight. A value a
// hair under the next day rounds to 86400000, which the remainder turns into 0, so it counts as
// midnight too.
bool AtMidnight(TDateTime AValue)
{
    return std::llround((AValue - std::floor(AValue)) * MSecsPerDay) % static_cast<long long>(MSecsPerDay) == 0;
}

// The last day a finish (exclusive) covers: the day before when it lies at midnight.
TDateTime LastDateOf(TDateTime AFinish)
{
    // The added half millisecond lets a finish just under midnight floor to the day it stands for:
    // 45001.0 and a value a hair below it both give 45000.
    const TDateTime day = std::floor(AFinish + 0.5 / MSecsPerDay);
    return AtMidnight(AFinish) ? day - 1 : DateOf(AFinish);
}

bool HasDate(TDateTime AValue)
{
    return !TDateUtils::InvalidDateTime(AValue);
}

} // namespace

TNewEventTimeContext TNewEventTimeContext::Current()
{
    TNewEventTimeContext result;
    result.Today = Date();
    result.NextHalfOrFullTime = TDateUtils::GetNextHalfOrFullTime();
    result.WorkStart = EncodeTime(8, 0, 0, 0);
    result.WorkFinish = EncodeTime(17, 0, 0, 0);
    // The 8:00 to 17:00 working day above stays in force when no options object exists.
    if (TOptions* options = TOptions::Sole(false)) {
        result.WorkStart = options->WorkStart();
        result.WorkFinish = options->WorkFinish();
    }
    return result;
}

bool TCalendarEntryRules::SelectsTimes(TCalendarViewKind AViewKind)
{
    return AViewKind == TCalendarViewKind::cvkDay || AViewKind == TCalendarViewKind::cvkWorkWeek ||
           AViewKind == TCalendarViewKind::cvkTimeGrid;
}

bool TCalendarEntryRules::BothAtMidnight(TDateTime AStart, TDateTime AFinish)
{
    return AtMidnight(AStart) && AtMidnight(AFinish);
}

void TCalendarEntryRules::GetNewEventTimes(TNewEventKind AKind, TCalendarViewKind AViewKind, TDateTime ASelStart,
                                           TDateTime ASelFinish, const TNewEventTimeContext& AContext,
                                           TDateTime& AStart, TDateTime& AEnd)
{
    // The selection passes through unchanged here, for recurring and whole-day events too.
    if (SelectsTimes(AViewKind)) {
        AStart = ASelStart;
        AEnd = ASelFinish;
        return;
    }
    const TDateTime startDate = DateOf(ASelStart);
    TDateTime endDate = LastDateOf(ASelFinish);
    // An empty selection at midnight, 45000 to 45000, has 44999 as its last day; raising it keeps
    // the end from preceding the start.
    if (endDate < startDate)
        endDate = startDate;
    if (AKind == TNewEventKind::nekRecurrence) {
        AStart = startDate;
        AEnd = endDate + 1;
        return;
    }
    // A single day other than today, with work starting at 8:00, gives 8:00 to 8:30. nekWholeDay
    // gets the same times as nekNormal; only the flag set in InitNewEvent differs.
    if (endDate == startDate) {
        AStart = startDate == DateOf(AContext.Today) ? AContext.NextHalfOrFullTime
                                                      : startDate + TDateUtils::TimeOf(AContext.WorkStart);
        AEnd = AStart + 1800.0 / SecsPerDay;
        return;
    }
    // Selecting 45000 to 45003 covers three days: from the work start on 45000 to the work finish
    // on 45002.
    AStart = startDate + TDateUtils::TimeOf(AContext.WorkStart);
    AEnd = endDate + TDateUtils::TimeOf(AContext.WorkFinish);
}

void TCalendarEntryRules::InitNewEvent(TEvent& AEvent, TNewEventKind AKind, TCalendarViewKind AViewKind,
                                       TDateTime ASelStart, TDateTime ASelFinish, const TNewEventTimeContext& AContext)
{
    TDateTime start = 0, end = 0;
    GetNewEventTimes(AKind, AViewKind, ASelStart, ASelFinish, AContext, start, end);
    AEvent.EnsureEditMode();
    AEvent.SetStartTime(start);
    AEvent.SetEndTime(end);
    if (AKind == TNewEventKind::nekRecurrence) {
        const int64_t minutes = std::llround((end - start) * MinsPerDay);
        TRecurrenceInfo::SetAsDefault(AEvent, minutes, start);
        AEvent.AutoSetWholeDayFlag();
    } else {
        AEvent.SetWholeDayFlag(AKind == TNewEventKind::nekWholeDay);
    }
    TOptions* options = TOptions::Sole(false);
    const bool remind = options ? options->DefaultRemindEvent() : true;
    AEvent.SetRemindType(remind ? TRemindType::rtBeforeStartTime : TRemindType::rtNoRemind);
    // This must follow the whole-day flag, which picks the default lead time. Without options the
    // minutes are left as they were.
    if (options)
        AEvent.SetRemindBeforeMinutes(AEvent.WholeDayFlag() ? options->DefaultRemindAllDayEventBeforeMinutes()
                                                            : options->DefaultRemindEventBeforeMinutes());
}

void TCalendarEntryRules::InitNewTask(TTask& ATask, TDateTime ASelStart, TDateTime ASelFinish)
{
    const TDateTime start = DateOf(ASelStart);
    // With an exclusive finish, selecting 45000 to 45002 makes 45001 the due date. A selection
    // within day 45000 would give 44999 and is raised to the start.
    TDateTime end = DateOf(ASelFinish) - 1;
    if (end < start)
        end = start;
    ATask.EnsureEditMode();
    ATask.SetStartTime(start);
    ATask.SetEndTimeIsNull(false);
    ATask.SetEndTime(end);
}

void TCalendarEntryRules::InitNewDiary(TDiary& ADiary, TDateTime ASelStart)
{
    ADiary.EnsureEditMode();
    ADiary.SetDate(DateOf(ASelStart));
}

void TCalendarEntryRules::SetEventTimes(TEvent& AEvent, TDateTime AStart, TDateTime AFinish)
{
    AEvent.EnsureEditMode();
    AEvent.SetStartTime(AStart);
    AEvent.SetEndTime(AFinish);
    AEvent.SetWholeDayFlag(BothAtMidnight(AStart, AFinish));
}

void TCalendarEntryRules::SetTaskDates(TTask& ATask, TDateTime AStart, TDateTime AFinish, TEntryWriteBackMode AMode)
{
    // Caption editing leaves before EnsureEditMode, so the record is not touched.
    if (AMode == TEntryWriteBackMode::ewmPlain)
        return;
    const TDateTime start = DateOf(AStart);
    const TDateTime end = LastDateOf(AFinish);
    const bool hadStart = HasDate(ATask.StartTime());
    const bool hadEnd = !ATask.EndTimeIsNull() && HasDate(ATask.EndTime());
    const bool setStart = AMode == TEntryWriteBackMode::ewmSized || hadStart;
    const bool setEnd = AMode == TEntryWriteBackMode::ewmSized || hadEnd;
    ATask.EnsureEditMode();
    if (setStart)
        ATask.SetStartTime(start);
    if (setEnd) {
        ATask.SetEndTimeIsNull(false);
        // The end is held to the start only when the start is written too; a dragged task with a
        // due date alone takes the entry's last day as it is.
        ATask.SetEndTime(setStart && end < start ? start : end);
    }
}

void TCalendarEntryRules::SetPastedTimes(TDomainObject* ARecord, TCalendarViewKind AViewKind, TDateTime ASelStart)
{
    if (auto* event = dynamic_cast<TEvent*>(ARecord)) {
        const TDateTime oldStart = event->StartTime();
        const TDateTime oldEnd = event->EndTime();
        event->EnsureEditMode();
        if (event->WholeDayFlag()) {
            // The half millisecond keeps a two-day event whose difference comes out as
            // 1.9999999999 from shrinking to one day.
            const double days = std::floor(oldEnd - oldStart + 0.5 / MSecsPerDay);
            const TDateTime start = DateOf(ASelStart);
            event->SetStartTime(start);
            event->SetEndTime(start + days);
            event->SetWholeDayFlag(true);
        } else {
            const TDateTime duration = oldEnd - oldStart;
            // In a month view an event from 14:00 to 15:30 lands on the selected day at 14:00 and
            // keeps its 90 minutes.
            const TDateTime start = SelectsTimes(AViewKind) ? ASelStart : DateOf(ASelStart) + TDateUtils::TimeOf(oldStart);
            event->SetStartTime(start);
            event->SetEndTime(start + duration);
        }
        return;
    }
    if (auto* task = dynamic_cast<TTask*>(ARecord)) {
        const bool hasStart = HasDate(task->StartTime());
        const bool hasEnd = !task->EndTimeIsNull() && HasDate(task->EndTime());
        const TDateTime date = DateOf(ASelStart);
        task->EnsureEditMode();
        // A task with neither date gets none. With both, 45000 to 45003 pasted on 45010 becomes
        // 45010 to 45013.
        if (hasStart && hasEnd) {
            const double span = std::floor(task->EndTime() - task->StartTime() + 0.5 / MSecsPerDay);
            task->SetStartTime(date);
            task->SetEndTime(date + span);
        } else if (hasStart) {
            task->SetStartTime(date);
        } else if (hasEnd) {
            task->SetEndTime(date);
        }
    }
}
