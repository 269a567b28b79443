#pragma once

// Values that event and task records, their editors and lists share.

#include "EventTaskTypes.h"
#include "RecurrenceTypes.h"
#include "qvTypes.h"
#include "qvStrUtils.h"

class IEventInfo;
class IWritableEventInfo;
class TCalendar;
class TDataSet;
class TStringList;
struct TXoImageComboItems;

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

// Which form of a time unit's name.
enum class TSingularOrPluralKind { spkSingular, spkPlural, spkSingularOrPlural };

// One word of the work-time parser's unit table.
struct TTimeUnitNameValuePair {
    QString Name;
    TTimeUnit Value;
};

class TEventTaskUtils {
public:
    // ---- Durations and time units
    // ATimeAmount units in minutes; 0 for months, years and values that are
    // no unit; past the 64-bit range the largest (smallest) value.
    static int64_t GetDurationMinutes(TTimeUnit ATimeUnit, int64_t ATimeAmount);
    // The whole minutes from start to end (seconds ignored); 0 when either is
    // null or the end comes first.
    static int64_t GetDurationMinutes(TDateTime AStartTime, TDateTime AEndTime);
    // The same for the start and end time of event data.
    static int64_t GetDurationMinutes(const IEventInfo& AEventInfo);
    // The largest of week, day, hour that divides the duration, else minutes.
    static void ExtractDurationMinutes(int64_t ADurationMinutes, TTimeUnit& ATimeUnit, int64_t& ATimeAmount);
    static int64_t GetDefaultRemindBeforeTimeAmount(TTimeUnit ATimeUnit);
    static int64_t GetDefaultDurationTimeAmount(TTimeUnit ATimeUnit);
    static int64_t GetDefaultRemindPauseTimeAmount(TTimeUnit ATimeUnit);
    // Weekly series count in weeks, monthly in months, yearly in years, every
    // other pattern in days.
    static TTimeUnit RecurrencePatternToTimeUnit(TRecurrencePattern ARecurrencePattern);
    static TRecurrencePattern TimeUnitToRecurrencePattern(TTimeUnit ATimeUnit);
    // The unit's name in the current language, in the case asked for; empty
    // for a value that is no unit.
    static QString GetDescriptionOfTimeUnit(TTimeUnit ATimeUnit, TSingularOrPluralKind ASingularOrPluralKind,
                                            TStrCaseKind ACaseKind);
    // "1 day(s) 1 hour(s) 30 minute(s)" and shorter forms.
    static QString GetDurationTimeDescription(int64_t AMinutes);

    // ---- Reminder times of event data
    // The moment the reminder fires: the minutes before the start (the end),
    // the special time, or the null date-time without a reminder or when the
    // time it counts from is empty.
    static TDateTime GetNextRemindTime(const IEventInfo& AEventInfo);
    // The end time for reminders before the end and for a special time (the
    // start when the end is empty); the start time otherwise.
    static TDateTime GetDueTime(const IEventInfo& AEventInfo);

    // ---- Copying
    // Label, texts, times, whole-day flag, priority, the reminder and the
    // attachments, then the comment when both sides have one (kept in its
    // compressed form); not the attachment flag.
    static void CopyEvent(const IEventInfo& ASource, IWritableEventInfo& ADest);

    // ---- Texts by whole days from ACurrentTime
    // "Tomorrow", "Today", "Overdue" or the number of days.
    static QString GetDaysLeft(TDateTime ADateTime, TDateTime ACurrentTime);
    // "Due in 3 days." ... "Overdue by 2 days."
    static QString GetTaskDueInfo(TDateTime ATaskDueTime, TDateTime ACurrentTime);
    static QString GetTaskStateName(TTaskState ATaskState);
    // The state a text names (localized or English word parts); not started
    // when none.
    static TTaskState StrToTaskState(const QString& AStr);
    // Both times (a null one as 0) at midnight.
    static bool IsWholeDayEventOrTask(TDateTime AStartTime, TDateTime AEndTime);

    // ---- Parsing of editor values
    // The time of day of a text in the user's time format. A text that is no
    // time calls AErrorProc when ACheckError is set (it reports and aborts),
    // and otherwise, or when it returns, gives ADefaultTime.
    static TDateTime StrToTime(const QString& AStr, TDateTime ADefaultTime, bool ACheckError,
                               const std::function<void()>& AErrorProc);

    // ---- Festival values
    static TFestivalInfo MakeFestivalInfo(int32_t AFestivalIdentifier, int32_t ACalendarID);
    static QVariant FestivalInfoToVar(const TFestivalInfo& AFestivalInfo);
    static TFestivalInfo VarToFestivalInfo(const QVariant& AValue);

    // ---- Lists of editor controls (existing items are replaced)
    // The 48 times 0:00 to 23:30 in steps of 30 minutes, in the user's format.
    static void FillSelectionTimeList(TStringList& AStrings);
    // The offered amounts of a unit; 0 only when allowed.
    static void FillSelectionTimeAmountList(TStringList& AStrings, TTimeUnit ATimeUnit, bool AAllowZeroAmount);
    static void FillSelectionCompletionPercentList(TStringList& AStrings);
    // Minute to week ("minute(s)"), valued by the unit's ordinal.
    static void FillSelectionTimeUnitList(TXoImageComboItems& AItems);
    // Day to year ("Day(s)"), valued by the unit's ordinal.
    static void FillRecurrenceOnCompletionTimeUnitList(TXoImageComboItems& AItems);
    static void FillTaskStateList(TXoImageComboItems& AItems);
    // "at", "before start date", "before due date", valued by the remind type.
    static void FillRemindBeforeKindList(TXoImageComboItems& AItems);
    // Durations from 0 minutes to 23 hours 30 minutes, valued in minutes; a
    // list that has items only gets its texts again (after a language change).
    static void FillDurationTimeList(TXoImageComboItems& AItems);
    // The active (all) calendars of the open file by name, each with its key
    // as the object; the Gregorian one only when asked.
    static void FillCalendarList(TStringList& AStrings, bool AIncludeGregorianCalendar);
    static void FillAllCalendarList(TStringList& AStrings, bool AIncludeGregorianCalendar);
    // The active calendars (those with festivals when asked), valued by key.
    static void FillCalendarList(TXoImageComboItems& AItems, bool AOnlyCalendarWithFestival);
    // The festivals a series of the calendar may follow, each valued by its
    // 64-bit form (TFestivalInfo::ToInt64): for another calendar than the
    // Gregorian one its festivals of its own dates; for the Gregorian row its
    // festivals and, when AIncludeAllGregorianFestivals is set or the options
    // allow all calendars and a spare calendar is set, the festivals on
    // Gregorian dates of the other active calendars. Empty for no calendar or
    // one whose calendar system the program does not know.
    static void FillFestivalList(const TCalendar* ACalendar, TXoImageComboItems& AItems,
                                 bool AIncludeAllGregorianFestivals);
    // The labels in use in their order: the label's name, its colour and its
    // key; the drop-down shows every row.
    static void FillEventLabelList(TXoImageComboItems& AItems);
    static void FillTaskLabelList(TXoImageComboItems& AItems);
    // After a language change: the items of the labels in use (found by key)
    // take the labels' current names; nothing is added or removed.
    static void UpdateEventLabelList(TXoImageComboItems& AItems);
    static void UpdateTaskLabelList(TXoImageComboItems& AItems);

    // ---- Task column rights
    // The read-only flags of a task row's fields for the logged-in user: the
    // completion fields are writable for the task's creator and its last
    // modifier; every other field only for the creator, who may not reassign
    // the task (C_Modifier) without the right to assign tasks to other users.
    static void ConfigTaskDataSetFieldsByUserRights(TDataSet& ADataSet);

    // ---- Sound files
    // The bare file name of a file in the program's sound folder (the folder
    // compared exactly); any other path unchanged.
    static QString GetRelativeRemindSoundFile(const QString& ASoundFile);
    // A path with a folder unchanged; a bare name in the sound folder.
    static QString GetActualRemindSoundFile(const QString& ASoundFile);
};

// The estimated and actual work of tasks, as text and parsed from text, in
// working days and weeks of the options.
class TTaskUtils {
public:
    // "1.5 hours", "1 day", "30 minutes"; "0 hours" for 0, empty below 0.
    static QString GetWorkTimeInfo(int32_t ATimeAmountMinutes);
    static QString GetWorkTimeInfo(int32_t ATimeAmountMinutes, int32_t AMinutesPerDay, int32_t AMinutesPerWeek);
    // Minutes of a text such as "1.5 d", "2 weeks", "45 min" or "90" (hours);
    // -1 for an empty text, 0 for one without a number, at most 214748364.
    static int32_t TimeInfoToAmountMinutes(const QString& AInfo);
    static int32_t TimeInfoToAmountMinutes(const QString& AInfo, int32_t AMinutesPerDay, int32_t AMinutesPerWeek);
    // The unit a word names: an equal word, else the first word that starts
    // with it or that it starts with; hours when none.
    static TTimeUnit StrToTimeUnit(const QString& AText);
    // The unit words in the order they are tried.
    static QList<TTimeUnitNameValuePair> GetTimeUnitNameValuePairs();
};
