#pragma once

// The scheduler's layout: where the cells, captions, entries and "more" marks of
// a day, work-week, week, month, year or time-grid view lie in a rectangle, and
// what lies under a point. No widgets: the scheduler view (ui/SchedulerView)
// paints what this answers, on the screen, on a printer or into an image, and
// the tests read it without a screen.
//
// Times are TDateTime values (days since 1899-12-30, local time); a day is the
// whole part of a date-time (TSchedulerLayout::DayOf).

#include "DateTimeCore.h"

#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

// The view kinds, in the calendar page's order.
enum class TSchedulerViewKind { svkDay, svkWeek, svkMonth, svkWorkWeek, svkYear, svkTimeGrid };

// What an entry stands for: an event (a single event, an occurrence or a changed
// occurrence of a repeating one) or a task.
enum class TSchedulerEntryKind { sekEvent, sekTask };

// The null key of records and resources, and the null date of a scheduled time.
constexpr int32_t SchedulerNullKey = INT32_MIN;
constexpr TDateTime SchedulerNullDate = 3000000.0;

// An entry's identity: the record, its kind and, for an occurrence of a repeating
// event, the occurrence's scheduled time (SchedulerNullDate otherwise).
struct TSchedulerEntryKey {
    int32_t RecordID = SchedulerNullKey;
    TSchedulerEntryKind Kind = TSchedulerEntryKind::sekEvent;
    TDateTime ScheduledTime = SchedulerNullDate;

    bool IsRecurrence() const { return ScheduledTime != SchedulerNullDate; }
    bool operator==(const TSchedulerEntryKey&) const = default;
};

// One entry as the scheduler shows it. Finish is exclusive: an all-day entry of
// one day runs from its day's midnight to the next midnight.
struct TSchedulerEntry {
    TSchedulerEntryKey Key;
    QString Caption;
    QString Location;
    TDateTime Start = 0;
    TDateTime Finish = 0;
    bool AllDay = false;
    int32_t LabelID = SchedulerNullKey;
    // The resource (user id) the entry belongs to; SchedulerNullKey shows it under every resource.
    int32_t ResourceID = SchedulerNullKey;
    bool AttachmentFlag = false;
    bool ReminderFlag = false;
    bool Completed = false;
};

// The options that shape a view.
struct TSchedulerOptions {
    // ISO day number of the first day of the week (1 Monday ... 7 Sunday).
    int FirstDayOfWeek = 1;
    // Work days as a bit set, bit n = ISO day n (1 Monday ... 7 Sunday); Monday to Friday by default.
    uint8_t WorkDays = 0x3E;
    // Work time, minutes after midnight.
    int WorkStart = 8 * 60;
    int WorkFinish = 17 * 60;
    // Minutes per time slot: 60, 30, 15, 10, 6 or 5.
    int TimeScale = 30;
    bool WorkTimeOnly = false;          // day and work-week views
    bool WeekOneColumn = false;         // week view: 1 column, else 2
    bool WeekCompressWeekend = true;    // week view: Saturday and Sunday share one cell
    bool MonthCompressWeekend = true;   // month view: Saturday and Sunday share one column
    bool YearAllDayOnly = true;         // year view: all-day and multi-day entries only
    bool TimeGridWorkTimeOnly = false;  // time grid: work time only
};

// Sizes in the units of the target rectangle (pixels on the screen).
struct TSchedulerMetrics {
    double HeaderHeight = 20;   // day captions, week-day names
    double RulerWidth = 48;     // time ruler of the day view, month names of the year view
    double LineHeight = 18;     // one entry line (all-day band, month cells, time grid lanes)
    double SlotHeight = 20;     // a time slot of the day view; 0 or less fits every slot into the rectangle
    double SlotWidth = 40;      // a time slot of the time grid; 0 or less fits every slot
    double ResourceHeaderHeight = 20;  // the resource's caption when resources are shown
};

// What the layout is asked for.
struct TSchedulerLayoutParams {
    TSchedulerViewKind Kind = TSchedulerViewKind::svkDay;
    // The days shown: for the day view each listed day (consecutive or not), for the
    // work week the work days of the week of the first one; the week, month, year
    // and time-grid views take the week, weeks, year or days of Days.front() to Days.back().
    std::vector<int32_t> Days;
    TSchedulerOptions Options;
    TSchedulerMetrics Metrics;
    // Scroll positions: the first slot row shown in the day view, the first slot
    // column in the time grid.
    int TopSlot = -1;  // -1: start at the work start
    int LeftSlot = 0;
    // The resource shown (one per page): entries of another resource are left
    // out; SchedulerNullKey shows all. ResourceCaption non-empty adds a caption row.
    int32_t ResourceID = SchedulerNullKey;
    QString ResourceCaption;
};

// What a cell is.
enum class TSchedulerCellKind {
    sckTimeSlot,   // a slot of the day view or the time grid
    sckAllDay,     // a day's part of the all-day band of the day view
    sckDay,        // a day of the week, month or year view
};

struct TSchedulerCell {
    TSchedulerCellKind Kind = TSchedulerCellKind::sckDay;
    QRectF Rect;
    TDateTime Start = 0;   // the cell's time span, finish exclusive
    TDateTime Finish = 0;
    bool WorkTime = false;  // time slot inside work time on a work day / work day
    bool OtherMonth = false;  // month view: a day outside the month of the middle week
    // Where entry lines start inside the cell (below its day-number line).
    double ContentTop = 0;
};

enum class TSchedulerCaptionKind {
    scaDay,         // a day's caption (day header or day number line); Date
    scaWeekDay,     // a week-day name above a column; Date is a day of that week day
    scaTime,        // a line of the time ruler; Date is the time of day (a fraction)
    scaMonth,       // a month name (year view rows); Date is the first of the month
    scaResource,    // the resource caption
};

struct TSchedulerCaption {
    TSchedulerCaptionKind Kind = TSchedulerCaptionKind::scaDay;
    QRectF Rect;
    TDateTime Date = 0;
    bool Today = false;
};

// One drawn piece of an entry (a multi-day entry has one per week row or day column).
struct TSchedulerEntryBox {
    int EntryIndex = -1;   // index into the entries given to the layout
    QRectF Rect;
    int Lane = 0;
    int LaneCount = 1;
    bool ContinuesBefore = false;  // the entry starts before this piece
    bool ContinuesAfter = false;   // the entry ends after this piece
};

// The "more" mark of a full cell: HiddenCount entries of Day do not fit.
struct TSchedulerMoreMark {
    QRectF Rect;
    int32_t Day = 0;
    int HiddenCount = 0;
};

enum class TSchedulerHitKind { shkNone, shkCaption, shkCell, shkEntry, shkMore };

struct TSchedulerHitInfo {
    TSchedulerHitKind Kind = TSchedulerHitKind::shkNone;
    int CellIndex = -1;      // the cell under the point (also under an entry or mark)
    int EntryIndex = -1;     // shkEntry
    int32_t Day = 0;         // shkMore, shkCell, shkEntry: the day under the point
    TDateTime Start = 0;     // the cell's span
    TDateTime Finish = 0;
};

class TSchedulerLayout {
public:
    // Lays out the view in ARect. Entries may come in any order.
    static TSchedulerLayout Make(const TSchedulerLayoutParams& AParams, const std::vector<TSchedulerEntry>& AEntries,
                                 const QRectF& ARect);

    // The whole day of a date-time, and the date-time of a day.
    static int32_t DayOf(TDateTime ADateTime);
    // The days an entry covers: first and last (Finish exclusive; an empty entry covers its start day).
    static void EntryDays(const TSchedulerEntry& AEntry, int32_t& AFirst, int32_t& ALast);
    // The first day of the week holding ADay.
    static int32_t WeekStart(int32_t ADay, int AFirstDayOfWeek);
    // Whether Saturday and Sunday are neighbours in a week starting on
    // AFirstDayOfWeek (1 Monday .. 7 Sunday), so that they can share one
    // cell or column: not in a week that starts on Sunday.
    static bool CanCompressWeekend(int AFirstDayOfWeek);
    // The days a work week shows for the week holding ADay (all seven when no work day is set).
    static std::vector<int32_t> WorkWeekDays(int32_t ADay, const TSchedulerOptions& AOptions);
    // Slots of a day at a scale, and the first and end slot of the day view's rows.
    static int SlotsPerDay(int ATimeScale);
    // Whether an entry lies in the time slots of the day view (not all-day and inside one day).
    static bool IsTimedEntry(const TSchedulerEntry& AEntry);
    // Lanes for spans [first, last] (inclusive, any unit): each span gets the lowest
    // lane free over its whole span, in the given order. Answers the lane count.
    static int AssignLanes(const std::vector<std::pair<int64_t, int64_t>>& ASpans, std::vector<int>& ALanes);

    TSchedulerHitInfo HitTest(const QPointF& APoint) const;

    TSchedulerViewKind Kind() const { return FKind; }
    const QRectF& Rect() const { return FRect; }
    const std::vector<TSchedulerCell>& Cells() const { return FCells; }
    const std::vector<TSchedulerCaption>& Captions() const { return FCaptions; }
    const std::vector<TSchedulerEntryBox>& Boxes() const { return FBoxes; }
    const std::vector<TSchedulerMoreMark>& MoreMarks() const { return FMoreMarks; }
    // Day view and time grid: slot rows (or columns) of a day and how many are shown.
    int SlotCount() const { return FSlotCount; }
    int FirstSlot() const { return FFirstSlot; }
    int VisibleSlots() const { return FVisibleSlots; }
    // Day view: the lanes of the all-day band.
    int AllDayLanes() const { return FAllDayLanes; }

private:
    friend struct TSchedulerLayoutBuilder;
    TSchedulerViewKind FKind = TSchedulerViewKind::svkDay;
    QRectF FRect;
    std::vector<TSchedulerCell> FCells;
    std::vector<TSchedulerCaption> FCaptions;
    std::vector<TSchedulerEntryBox> FBoxes;
    std::vector<TSchedulerMoreMark> FMoreMarks;
    int FSlotCount = 0;
    int FFirstSlot = 0;
    int FVisibleSlots = 0;
    int FAllDayLanes = 0;
};
