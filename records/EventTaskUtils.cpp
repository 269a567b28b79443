/*
 * Holds the helpers that events and tasks share: durations and time units, due texts, reminder
 * moments, the contents of editor lists, the write protection of task columns, sound file paths,
 * and work time as minutes and as text. Apart from patterns cached per thread, the functions keep
 * no changing state; texts, options and user rights are asked from application-wide objects at
 * each call, so results follow the language and the options. Several functions form pairs that
 * must be changed together, such as GetWorkTimeInfo with TimeInfoToAmountMinutes and the two sound
 * file functions.
 */
#include "EventTaskUtils.h"

#include "AppInfo.h"
#include "EventIntf.h"
#include "EventTaskTypes.h"
#include "Format.h"
#include "FormatDateTime.h"
#include "FormatSettings.h"
#include "Options.h"
#include "UserRights.h"
#include "XoDBFileBase.h"
#include "CalendarMgr.h"
#include "CalendarOptionsFactory.h"
#include "DataSet.h"
#include "EventLabel.h"
#include "EventTaskLabelGatewayBase.h"
#include "TaskLabel.h"
#include "StringList.h"
#include "XoTypes.h"
#include "XoMultiLang.h"
#include "qvCompressedField.h"
#include "qvDateUtils.h"
#include "qvMultiLang.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int64_t MinutesPerHour = 60;
constexpr int64_t MinutesPerDay = 1440;
constexpr int64_t MinutesPerWeek = 10080;

} // namespace

TTimeUnit TEventTaskUtils::RecurrencePatternToTimeUnit(TRecurrencePattern ARecurrencePattern)
{
    switch (ARecurrencePattern) {
    case TRecurrencePattern::rpWeekly:
        return TTimeUnit::tuWeek;
    case TRecurrencePattern::rpMonthly:
        return TTimeUnit::tuMonth;
    case TRecurrencePattern::rpAnnually:
        return TTimeUnit::tuYear;
    default:
        return TTimeUnit::tuDay;
    }
}

// Not a full inverse of RecurrencePatternToTimeUnit, since minutes and hours have no pattern of
// their own: tuHour becomes rpDaily, which comes back as tuDay.
TRecurrencePattern TEventTaskUtils::TimeUnitToRecurrencePattern(TTimeUnit ATimeUnit)
{
    switch (ATimeUnit) {
    case TTimeUnit::tuWeek:
        return TRecurrencePattern::rpWeekly;
    case TTimeUnit::tuMonth:
        return TRecurrencePattern::rpMonthly;
    case TTimeUnit::tuYear:
        return TRecurrencePattern::rpAnnually;
    default:
        return TRecurrencePattern::rpDaily;
    }
}

QString TEventTaskUtils::GetDescriptionOfTimeUnit(TTimeUnit ATimeUnit, TSingularOrPluralKind ASingularOrPluralKind,
                                                  TStrCaseKind ACaseKind)
{
    using TGetter = QString (TXoRSStore::*)() const;
    // Per unit (minute ... year): singular, plural, singular or plural.
    static constexpr std::array<std::array<TGetter, 3>, 6> Texts{{
        {&TXoRSStore::Minute, &TXoRSStore::Minutes, &TXoRSStore::MinuteOrMinutes},
        {&TXoRSStore::Hour, &TXoRSStore::Hours, &TXoRSStore::HourOrHours},
        {&TXoRSStore::Day, &TXoRSStore::Days, &TXoRSStore::DayOrDays},
        {&TXoRSStore::Week, &TXoRSStore::Weeks, &TXoRSStore::WeekOrWeeks},
        {&TXoRSStore::Month, &TXoRSStore::Months, &TXoRSStore::MonthOrMonths},
        {&TXoRSStore::Year, &TXoRSStore::Years, &TXoRSStore::YearOrYears},
    }};
    // The ordinals index the table, so its rows must keep the order of TTimeUnit and its columns
    // that of TSingularOrPluralKind. The check covers values cast from stored numbers: anything
    // outside gives an empty text and no read past the table.
    const auto unit = static_cast<size_t>(ATimeUnit);
    const auto kind = static_cast<size_t>(ASingularOrPluralKind);
    if (unit >= Texts.size() || kind >= 3)
        return {};
    return TStrUtils::TransformStrByCase((TXoRSStore::Sole()->*Texts[unit][kind])(), ACaseKind);
}

// ---- Durations ----------------------------------------------------------------------------------

namespace {

int64_t MinutesOfUnit(TTimeUnit ATimeUnit)
{
    switch (ATimeUnit) {
    case TTimeUnit::tuMinute:
        return 1;
    case TTimeUnit::tuHour:
        return MinutesPerHour;
    case TTimeUnit::tuDay:
        return MinutesPerDay;
    case TTimeUnit::tuWeek:
        return MinutesPerWeek;
    // Months and years have no fixed length in minutes. The 0 makes GetDurationMinutes answer 0
    // for them, whatever the amount.
    default:
        return 0;
    }
}

} // namespace

int64_t TEventTaskUtils::GetDurationMinutes(TTimeUnit ATimeUnit, int64_t ATimeAmount)
{
    int64_t result = 0;
    // A product too large for 64 bits is held at the limit and does not wrap round. The factor is
    // not negative, so the sign of the amount alone decides which limit applies. In the normal
    // case 3 hours give 3 * 60 = 180.
    if (__builtin_mul_overflow(ATimeAmount, MinutesOfUnit(ATimeUnit), &result))
        return ATimeAmount < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return result;
}

int64_t TEventTaskUtils::GetDurationMinutes(TDateTime AStartTime, TDateTime AEndTime)
{
    // A negative difference becomes 0, so no caller has to deal with a duration below zero.
    return std::max<int64_t>(TDateUtils::MinutesBetween(AEndTime, AStartTime), 0);
}

int64_t TEventTaskUtils::GetDurationMinutes(const IEventInfo& AEventInfo)
{
    return GetDurationMinutes(AEventInfo.GetStartTime(), AEventInfo.GetEndTime());
}

void TEventTaskUtils::ExtractDurationMinutes(int64_t ADurationMinutes, TTimeUnit& ATimeUnit, int64_t& ATimeAmount)
{
    // Minutes are the answer for whatever no larger unit divides evenly, and for zero and negative
    // durations, which return at once.
    ATimeUnit = TTimeUnit::tuMinute;
    ATimeAmount = ADurationMinutes;
    if (ADurationMinutes <= 0)
        return;
    // Goes from the largest unit down, so the first one that divides without remainder gives the
    // shortest amount: 2880 becomes 2 days and not 48 hours, 1500 becomes 25 hours because a day
    // leaves a remainder of 60, and 90 stays 90 minutes.
    for (TTimeUnit unit : {TTimeUnit::tuWeek, TTimeUnit::tuDay, TTimeUnit::tuHour}) {
        const int64_t minutes = MinutesOfUnit(unit);
        if (ADurationMinutes >= minutes && ADurationMinutes % minutes == 0) {
            ATimeUnit = unit;
            ATimeAmount = ADurationMinutes / minutes;
            return;
        }
    }
}

namespace {

int64_t DefaultAmount(TTimeUnit ATimeUnit, int64_t AMinutes)
{
    // Only the default for minutes differs between the callers (30 or 5); every larger unit starts
    // at 1. A value outside the enum falls through to 0.
    switch (ATimeUnit) {
    case TTimeUnit::tuMinute:
        return AMinutes;
    case TTimeUnit::tuHour:
    case TTimeUnit::tuDay:
    case TTimeUnit::tuWeek:
    case TTimeUnit::tuMonth:
    case TTimeUnit::tuYear:
        return 1;
    }
    return 0;
}

} // namespace

int64_t TEventTaskUtils::GetDefaultRemindBeforeTimeAmount(TTimeUnit ATimeUnit)
{
    return DefaultAmount(ATimeUnit, 30);
}

int64_t TEventTaskUtils::GetDefaultDurationTimeAmount(TTimeUnit ATimeUnit)
{
    return DefaultAmount(ATimeUnit, 30);
}

int64_t TEventTaskUtils::GetDefaultRemindPauseTimeAmount(TTimeUnit ATimeUnit)
{
    return DefaultAmount(ATimeUnit, 5);
}

QString TEventTaskUtils::GetDurationTimeDescription(int64_t AMinutes)
{
    TXoRSStore* t = TXoRSStore::Sole();
    // 1530 minutes split into 1 day, 1 hour (90 minutes are left after the day) and 30 minutes.
    // The minutes can be taken from the whole amount because a day is a whole number of hours.
    const qint64 d = AMinutes / MinutesPerDay;
    const qint64 h = (AMinutes - d * MinutesPerDay) / MinutesPerHour;
    const qint64 m = AMinutes % MinutesPerHour;
    // The combinations are tested from the most parts to the fewest, so parts that are zero are
    // left out of the text: 1440 uses the template for days alone. An amount of 0 passes every
    // test and ends as 0 minutes.
    if (d > 0 && h > 0 && m > 0)
        return Format(t->RemindDueTimeInfo_DayHourMinuteFmt(), d, h, m);
    if (d > 0 && h > 0)
        return Format(t->RemindDueTimeInfo_DayHourFmt(), d, h);
    if (d > 0 && m > 0)
        return Format(t->RemindDueTimeInfo_DayMinuteFmt(), d, m);
    if (h > 0 && m > 0)
        return Format(t->RemindDueTimeInfo_HourMinuteFmt(), h, m);
    if (d > 0)
        return Format(t->RemindDueTimeInfo_DayFmt(), d);
    if (h > 0)
        return Format(t->RemindDueTimeInfo_HourFmt(), h);
    return Format(t->RemindDueTimeInfo_MinuteFmt(), m);
}

// ---- Texts ----------------------------------------------------------------------------------------

namespace {

int64_t WholeDaysBetween(TDateTime AFrom, TDateTime ATo)
{
    // Counts calendar days and not spans of 24 hours: from 23:59 to 00:01 of the next day is 1.
    // The difference is a floating-point number, so it is rounded and not cut off.
    return std::llround(TDateUtils::DateOf(ATo) - TDateUtils::DateOf(AFrom));
}

} // namespace

QString TEventTaskUtils::GetDaysLeft(TDateTime ADateTime, TDateTime ACurrentTime)
{
    // Positive means in the future. Everything before today shares one overdue text without a
    // count, unlike GetTaskDueInfo, which names yesterday and counts the days before it.
    const int64_t days = WholeDaysBetween(ACurrentTime, ADateTime);
    TXoRSStore* t = TXoRSStore::Sole();
    if (days >= 2)
        return QString::number(days);
    if (days == 1)
        return t->DaysLeft_Tomorrow();
    if (days == 0)
        return t->DaysLeft_Today();
    return t->DaysLeft_Overdue();
}

QString TEventTaskUtils::GetTaskDueInfo(TDateTime ATaskDueTime, TDateTime ACurrentTime)
{
    // The sign is turned for the overdue template: a task due three days ago has days = -3, and
    // the text is given 3.
    const qint64 days = WholeDaysBetween(ACurrentTime, ATaskDueTime);
    TXoRSStore* t = TXoRSStore::Sole();
    QString result;
    if (days >= 2)
        result = Format(t->TaskDueFmt(), days);
    else if (days == 1)
        result = t->TaskDue_Tomorrow();
    else if (days == 0)
        result = t->TaskDue_Today();
    else if (days == -1)
        result = t->TaskDue_Yesterday();
    else
        result = Format(t->TaskOverDueFmt(), -days);
    // An empty text is returned as it is, so EndsWithFullStop is only given a real sentence.
    return result.isEmpty() ? result : TStrUtils::EndsWithFullStop(result);
}

QString TEventTaskUtils::GetTaskStateName(TTaskState ATaskState)
{
    TXoRSStore* t = TXoRSStore::Sole();
    switch (ATaskState) {
    case TTaskState::tsNotStarted:
        return t->NotStartedStateName();
    case TTaskState::tsInProgress:
        return t->InProgressStateName();
    case TTaskState::tsCompleted:
        return t->CompletedStateName();
    case TTaskState::tsAwaiting:
        return t->AwaitingStateName();
    case TTaskState::tsPostponed:
        return t->PostponedStateName();
    }
    return {};
}

TTaskState TEventTaskUtils::StrToTaskState(const QString& AStr)
{
    struct TRule {
        TTaskState State;
        const char* Part;
    };
    static const TRule Rules[] = {{TTaskState::tsInProgress, "Progress"},
                                  {TTaskState::tsCompleted, "Complet"},
                                  {TTaskState::tsAwaiting, "Await"},
                                  {TTaskState::tsPostponed, "Postpon"}};
    // A state is taken when the text equals its name in the current language, letter case ignored,
    // or contains the English fragment in exactly this case. "Completed" and "Completion" both
    // contain "Complet". The rules are tried in order, and tsNotStarted needs none because it is
    // the answer when nothing fits.
    for (const TRule& rule : Rules)
        if (AStr.compare(GetTaskStateName(rule.State), Qt::CaseInsensitive) == 0 ||
            AStr.contains(QLatin1String(rule.Part)))
            return rule.State;
    return TTaskState::tsNotStarted;
}

// ---- Reminder times ---------------------------------------------------------------------------

TDateTime TEventTaskUtils::GetNextRemindTime(const IEventInfo& AEventInfo)
{
    auto before = [&AEventInfo](TDateTime ATime) {
        // A reminder counted from an empty time has no moment (the null
        // date-time is no time to count back from).
        if (TDateUtils::InvalidDateTime(ATime))
            return NullDateTime;
        // A date-time counts in days, so 30 minutes are subtracted as 30 / 1440 of a day. The cast
        // keeps the division in floating point; whole-number division would turn everything below
        // a day into 0.
        return ATime - static_cast<double>(AEventInfo.GetRemindBeforeMinutes()) / MinutesPerDay;
    };
    switch (AEventInfo.GetRemindType()) {
    case TRemindType::rtBeforeStartTime:
        return before(AEventInfo.GetStartTime());
    case TRemindType::rtBeforeEndTime:
        return before(AEventInfo.GetEndTime());
    case TRemindType::rtAtSpecialTime:
        // Handed on as it is, without the check for an invalid time that the two counted kinds go
        // through.
        return AEventInfo.GetRemindSpecialTime();
    default:
        return NullDateTime;
    }
}

TDateTime TEventTaskUtils::GetDueTime(const IEventInfo& AEventInfo)
{
    switch (AEventInfo.GetRemindType()) {
    case TRemindType::rtAtSpecialTime: {
        // A reminder at a special time is tied to neither end of the event, so the end time counts
        // as due when there is one and the start time otherwise.
        const TDateTime endTime = AEventInfo.GetEndTime();
        return TDateUtils::InvalidDateTime(endTime) ? AEventInfo.GetStartTime() : endTime;
    }
    case TRemindType::rtBeforeEndTime:
        return AEventInfo.GetEndTime();
    // Takes in the reminder before the start and also records without a reminder, which therefore
    // still have a due time.
    default:
        return AEventInfo.GetStartTime();
    }
}

// ---- Copying -------------------------------------------------------------------------------------

void TEventTaskUtils::CopyEvent(const IEventInfo& ASource, IWritableEventInfo& ADest)
{
    // The properties are copied one by one, so one added to the interface later must be added here
    // as well, or copies lose it without any error. The record's key is not among them.
    ADest.SetLabelID(ASource.GetLabelID());
    ADest.SetContent(ASource.GetContent());
    ADest.SetPlace(ASource.GetPlace());
    ADest.SetStartTime(ASource.GetStartTime());
    ADest.SetEndTime(ASource.GetEndTime());
    ADest.SetWholeDayFlag(ASource.GetWholeDayFlag());
    ADest.SetPriority(ASource.GetPriority());
    ADest.SetRemindType(ASource.GetRemindType());
    ADest.SetRemindBeforeMinutes(ASource.GetRemindBeforeMinutes());
    ADest.SetRemindSpecialTime(ASource.GetRemindSpecialTime());
    ADest.SetRemindSoundFile(ASource.GetRemindSoundFile());
    ADest.SetRemindActions(ASource.GetRemindActions());
    ADest.SetAttachments(ASource.GetAttachments());
    TField* sourceComment = ASource.GetCommentField();
    TField* destComment = ADest.GetCommentField();
    // The comment goes from field to field and not through a property. When either side has no
    // comment field, the destination's comment is left as it was.
    if (sourceComment && destComment)
        TCompressedField::AssignTo(*sourceComment, *destComment);
}

bool TEventTaskUtils::IsWholeDayEventOrTask(TDateTime AStartTime, TDateTime AEndTime)
{
    // A missing time counts as midnight. A task with only a start at 00:00 is therefore a
    // whole-day one, and so is a record with neither time; a single time of 08:30 on either side
    // makes the answer false.
    auto atMidnight = [](TDateTime ATime) {
        return TDateUtils::InvalidDateTime(ATime) || TDateUtils::SameTime(TDateUtils::TimeOf(ATime), 0);
    };
    return atMidnight(AStartTime) && atMidnight(AEndTime);
}

// ---- Parsing of editor values --------------------------------------------------------------------

TDateTime TEventTaskUtils::StrToTime(const QString& AStr, TDateTime ADefaultTime, bool ACheckError,
                                     const std::function<void()>& AErrorProc)
{
    TDateTime value = 0;
    if (TryStrToTime(AStr.trimmed(), value))
        return TDateUtils::TimeOf(value);
    // The error procedure is optional and does not stop the function: unless it raises an
    // exception, the caller still receives the default time.
    if (ACheckError && AErrorProc)
        AErrorProc();
    return ADefaultTime;
}

// ---- Festival values ------------------------------------------------------------------------------

TFestivalInfo TEventTaskUtils::MakeFestivalInfo(int32_t AFestivalIdentifier, int32_t ACalendarID)
{
    return {AFestivalIdentifier, ACalendarID};
}

QVariant TEventTaskUtils::FestivalInfoToVar(const TFestivalInfo& AFestivalInfo)
{
    // Packs both numbers into one value, so it can be compared and stored like a plain integer:
    // festival 5 of calendar 2 becomes 2 * 4294967296 + 5 = 8589934597. VarToFestivalInfo takes it
    // apart again.
    return QVariant::fromValue<qint64>(AFestivalInfo.ToInt64());
}

TFestivalInfo TEventTaskUtils::VarToFestivalInfo(const QVariant& AValue)
{
    // A value that cannot be read as a number counts as 0 and so gives festival 0 of calendar 0.
    return TFestivalInfo::FromInt64(AValue.toLongLong());
}

// ---- Lists of editor controls --------------------------------------------------------------------

void TEventTaskUtils::FillSelectionTimeList(TStringList& AStrings)
{
    AStrings.BeginUpdate();
    AStrings.Clear();
    // One entry for each half hour of the day, from 00:00 to 23:30: entry 17 has hour 17 / 2 = 8
    // and minute 17 % 2 * 30 = 30, so it is 08:30.
    for (int half = 0; half < 48; ++half)
        AStrings.Add(TDateUtils::FormatShortTime(EncodeTime(half / 2, half % 2 * 30, 0, 0)));
    AStrings.EndUpdate();
}

void TEventTaskUtils::FillSelectionTimeAmountList(TStringList& AStrings, TTimeUnit ATimeUnit, bool AAllowZeroAmount)
{
    QList<int> amounts;
    switch (ATimeUnit) {
    case TTimeUnit::tuMinute:
        amounts = {0, 5, 10, 15, 30};
        break;
    case TTimeUnit::tuHour:
        amounts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18};
        break;
    case TTimeUnit::tuDay:
        amounts = {1, 2, 3, 4, 5, 6, 7};
        break;
    case TTimeUnit::tuWeek:
        amounts = {1, 2};
        break;
    // Months and years have no suggestions. The list is still cleared below, so the amounts of the
    // unit chosen before do not stay.
    default:
        break;
    }
    AStrings.BeginUpdate();
    AStrings.Clear();
    // Only the minutes contain a 0, so AAllowZeroAmount makes no difference for the other units.
    for (int amount : amounts)
        if (amount != 0 || AAllowZeroAmount)
            AStrings.Add(QString::number(amount));
    AStrings.EndUpdate();
}

void TEventTaskUtils::FillSelectionCompletionPercentList(TStringList& AStrings)
{
    AStrings.BeginUpdate();
    AStrings.Clear();
    for (int percent : {0, 25, 50, 75, 100})
        AStrings.Add(QString::number(percent));
    AStrings.EndUpdate();
}

namespace {

void FillTimeUnits(TXoImageComboItems& AItems, std::initializer_list<TTimeUnit> AUnits, TStrCaseKind ACase)
{
    AItems.Items.clear();
    // The value of an item is the ordinal of its unit, which lets a choice be cast back to
    // TTimeUnit; reordering that enum would change the meaning of values already stored.
    for (TTimeUnit unit : AUnits)
        AItems.Items.append(
            {TEventTaskUtils::GetDescriptionOfTimeUnit(unit, TSingularOrPluralKind::spkSingularOrPlural, ACase),
             static_cast<int32_t>(unit), -1});
}

} // namespace

void TEventTaskUtils::FillSelectionTimeUnitList(TXoImageComboItems& AItems)
{
    FillTimeUnits(AItems, {TTimeUnit::tuMinute, TTimeUnit::tuHour, TTimeUnit::tuDay, TTimeUnit::tuWeek},
                  TStrCaseKind::sckLowerCase);
}

void TEventTaskUtils::FillRecurrenceOnCompletionTimeUnitList(TXoImageComboItems& AItems)
{
    FillTimeUnits(AItems, {TTimeUnit::tuDay, TTimeUnit::tuWeek, TTimeUnit::tuMonth, TTimeUnit::tuYear},
                  TStrCaseKind::sckUpperCaseFirstCharOnly);
}

void TEventTaskUtils::FillTaskStateList(TXoImageComboItems& AItems)
{
    AItems.Items.clear();
    // Relies on the states being consecutive from the first to the last; one added behind
    // tsPostponed appears only when the bound is moved as well.
    for (int state = static_cast<int>(TTaskState::tsNotStarted); state <= static_cast<int>(TTaskState::tsPostponed);
         ++state)
        AItems.Items.append({GetTaskStateName(static_cast<TTaskState>(state)), state, -1});
}

void TEventTaskUtils::FillRemindBeforeKindList(TXoImageComboItems& AItems)
{
    TXoRSStore* t = TXoRSStore::Sole();
    AItems.Items = {{t->RemindAtSpecialTime(), static_cast<int32_t>(TRemindType::rtAtSpecialTime), -1},
                    {t->RemindBeforeStartTime(), static_cast<int32_t>(TRemindType::rtBeforeStartTime), -1},
                    {t->RemindBeforeEndTime(), static_cast<int32_t>(TRemindType::rtBeforeEndTime), -1}};
}

void TEventTaskUtils::FillDurationTimeList(TXoImageComboItems& AItems)
{
    // A list that is already filled keeps its items and has only their descriptions worked out
    // again from the values, for example after a change of language. A selection held by value
    // thus stays good.
    if (!AItems.Items.isEmpty()) {
        for (TXoImageComboItem& item : AItems.Items)
            item.Description = GetDurationTimeDescription(item.Value);
        return;
    }
    TXoRSStore* t = TXoRSStore::Sole();
    for (int minutes : {0, 5, 10, 15, 20, 25, 30, 45})
        AItems.Items.append({Format(t->RemindDueTimeInfo_MinuteFmt(), minutes), minutes, -1});
    // Each hour is added alone and with 30 minutes, the last value being 23 * 60 + 30 = 1410.
    // Together with the eight short durations above, an empty list gets 54 items.
    for (int hour = 1; hour <= 23; ++hour) {
        AItems.Items.append({Format(t->RemindDueTimeInfo_HourFmt(), hour), hour * 60, -1});
        AItems.Items.append({Format(t->RemindDueTimeInfo_HourMinuteFmt(), hour, 30), hour * 60 + 30, -1});
    }
}

namespace {

void FillCalendarStrings(TStringList& AStrings, const TCalendarDynArray& ACalendars, bool AIncludeGregorianCalendar)
{
    AStrings.BeginUpdate();
    AStrings.Clear();
    // The calendar's key travels with its name. Callers should go by that key and not by position,
    // since leaving out the Gregorian calendar shifts the entries.
    for (TCalendar* calendar : ACalendars)
        if (AIncludeGregorianCalendar || !calendar->IsGregorianCalendar())
            AStrings.AddObject(calendar->Name(), calendar->Key());
    AStrings.EndUpdate();
}

} // namespace

void TEventTaskUtils::FillCalendarList(TStringList& AStrings, bool AIncludeGregorianCalendar)
{
    FillCalendarStrings(AStrings, TCalendarMgr::Sole()->GetActiveCalendars(false), AIncludeGregorianCalendar);
}

void TEventTaskUtils::FillAllCalendarList(TStringList& AStrings, bool AIncludeGregorianCalendar)
{
    const TCalendarMgr* mgr = TCalendarMgr::Sole();
    TCalendarDynArray calendars;
    // Goes over all calendars the manager holds by index, so the list also has those that
    // GetActiveCalendars leaves out.
    for (int i = 0; i < mgr->Count(); ++i)
        calendars.append(mgr->GetCalendar(i));
    FillCalendarStrings(AStrings, calendars, AIncludeGregorianCalendar);
}

void TEventTaskUtils::FillCalendarList(TXoImageComboItems& AItems, bool AOnlyCalendarWithFestival)
{
    AItems.Items.clear();
    for (TCalendar* calendar : TCalendarMgr::Sole()->GetActiveCalendars(AOnlyCalendarWithFestival))
        AItems.Items.append({calendar->Name(), calendar->Key(), -1});
}

void TEventTaskUtils::FillFestivalList(const TCalendar* ACalendar, TXoImageComboItems& AItems,
                                       bool AIncludeAllGregorianFestivals)
{
    AItems.Items.clear();
    // No calendar, or one without arithmetic, leaves the list empty; it has already been cleared
    // at this point.
    const TCalendarArithmetic* arithmetic = ACalendar != nullptr ? ACalendar->CalendarArithmetic() : nullptr;
    if (arithmetic == nullptr)
        return;
    // The value holds the calendar's key beside the identifier, because identifiers belong to
    // their calendar system: the same number from two calendars must still give two different
    // items.
    auto add = [&AItems](const TCalendar* ACalendarRow, const TCalendarArithmetic* AArithmetic,
                         const TIntegerDynArray& AFestivals) {
        for (int32_t festival : AFestivals)
            AItems.Items.append({AArithmetic->GetFestivalName(festival),
                                 MakeFestivalInfo(festival, ACalendarRow->Key()).ToInt64(), -1});
    };
    // Any other calendar shows only its own festivals; the mixing of several calendars below
    // applies to the Gregorian one alone.
    if (!ACalendar->IsGregorianCalendar()) {
        add(ACalendar, arithmetic, arithmetic->GetNonGregorianFestivalIdentifiers());
        return;
    }
    add(ACalendar, arithmetic, arithmetic->GetGregorianFestivalIdentifiers());
    const TCalendarMgr* mgr = TCalendarMgr::Sole();
    // The Gregorian festivals of the other calendars follow only when the caller asks for them, or
    // when the options allow all calendars and the manager has a spare calendar as well. Otherwise
    // the list ends with the Gregorian calendar's own.
    if (!AIncludeAllGregorianFestivals &&
        !(TCalendarOptionsFactory::GetCalendarOptions()->GetAllowUseAllCalendars() && mgr->SpareCalendar() != nullptr))
        return;
    for (const TCalendar* calendar : mgr->GetActiveCalendars(false))
        if (calendar != ACalendar && !calendar->IsGregorianCalendar())
            if (const TCalendarArithmetic* other = calendar->CalendarArithmetic())
                add(calendar, other, other->GetGregorianFestivalIdentifiers());
}

namespace {

// Walks the labels in use of a kind in their order, the label object showing
// the current row.
void ForEachLabel(TEventTaskLabelBaseClass ALabelClass, const std::function<void(const TEventTaskLabelBase&)>& AProc)
{
    IDataSetSourcePtr rows = TEventTaskLabelGatewayBase::FindAllExcludeDeleted(
        ALabelClass->GetTableName(), TqvDataSetType::dstOffline, QStringLiteral("*"), QStringLiteral("C_Order"));
    // One label object is created over the data set and reads whichever row the set stands on.
    // AProc is handed the same object each time, so it must copy what it needs and not keep the
    // reference.
    TDomainObjectPtr<> view = ALabelClass->DomainClass()->Create(rows, false, false, true, true);
    // The cast is unchecked and relies on the domain class of ALabelClass being derived from
    // TEventTaskLabelBase.
    const auto* label = static_cast<const TEventTaskLabelBase*>(view.get());
    for (rows->First(); !rows->Eof(); rows->Next())
        AProc(*label);
}

void FillLabels(TEventTaskLabelBaseClass ALabelClass, TXoImageComboItems& AItems)
{
    // Collected in a local list and assigned at the end, so an exception while the labels are read
    // leaves AItems as it was.
    QList<TXoImageComboItem> items;
    ForEachLabel(ALabelClass, [&items](const TEventTaskLabelBase& ALabel) {
        items.append({ALabel.Name(), ALabel.Key(), -1, ALabel.Color()});
    });
    AItems.Items = items;
    // As many rows as there are labels, so the open list asks for room for all of them at once.
    AItems.DropDownRows = static_cast<int>(items.size());
}

void UpdateLabels(TEventTaskLabelBaseClass ALabelClass, TXoImageComboItems& AItems)
{
    ForEachLabel(ALabelClass, [&AItems](const TEventTaskLabelBase& ALabel) {
        // Items are matched by key and only their description is renewed. A label added since is
        // not appended, an item whose label is no longer in use keeps its last text, and colours
        // stay as they were filled in.
        for (TXoImageComboItem& item : AItems.Items)
            if (item.Value == ALabel.Key())
                item.Description = ALabel.Name();
    });
}

} // namespace

void TEventTaskUtils::FillEventLabelList(TXoImageComboItems& AItems)
{
    FillLabels(TEventLabel::LabelClass(), AItems);
}

void TEventTaskUtils::FillTaskLabelList(TXoImageComboItems& AItems)
{
    FillLabels(TTaskLabel::LabelClass(), AItems);
}

void TEventTaskUtils::UpdateEventLabelList(TXoImageComboItems& AItems)
{
    UpdateLabels(TEventLabel::LabelClass(), AItems);
}

void TEventTaskUtils::UpdateTaskLabelList(TXoImageComboItems& AItems)
{
    UpdateLabels(TTaskLabel::LabelClass(), AItems);
}

// ---- Task column rights -----------------------------------------------------------------------

void TEventTaskUtils::ConfigTaskDataSetFieldsByUserRights(TDataSet& ADataSet)
{
    static const QStringList CompletionFields{QStringLiteral("C_CompletionTime"), QStringLiteral("C_State"),
                                              QStringLiteral("C_CompletedFlag"), QStringLiteral("C_CompletionPercent")};
    const TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    const int32_t user = file != nullptr ? file->UserID() : NullID;
    // A missing column and an empty value both read as NullID, so a data set without C_Creator or
    // C_Modifier raises no error here.
    auto keyOf = [&](const char* AName) {
        const TField* field = ADataSet.FindField(QString::fromLatin1(AName));
        return field != nullptr && !field->IsNull() ? field->AsInteger() : NullID;
    };
    // Both tests ask for a real user first. Without that, a row with no creator would match the
    // case where nobody is logged in, as both sides would be NullID.
    const bool creator = user != NullID && keyOf("C_Creator") == user;
    const bool modifier = user != NullID && keyOf("C_Modifier") == user;
    const bool lockModifier = TUserRights::CanEditData() && !TUserRights::CanAssignTaskToOtherUsers();
    const TDataSetControlsGuard controls(ADataSet);
    for (int i = 0; i < ADataSet.FieldCount(); ++i) {
        TField* field = ADataSet.Fields()[i];
        const QString& name = field->FieldName();
        // The creator may write everything, with C_Modifier subject to lockModifier, and the
        // modifier only the completion columns. For a task created by user 3 with 5 in C_Modifier,
        // user 5 can change C_State but nothing outside those four columns, and user 7 can change
        // nothing.
        bool readOnly = !creator;
        if (std::any_of(CompletionFields.begin(), CompletionFields.end(),
                        [&](const QString& AField) { return name.compare(AField, Qt::CaseInsensitive) == 0; }))
            readOnly = !(creator || modifier);
        else if (creator && name.compare(QStringLiteral("C_Modifier"), Qt::CaseInsensitive) == 0)
            readOnly = lockModifier;
        // Set for every field in both directions, so no flag of an earlier row is left over. The
        // keys come from the current row, so the function has to run again when another row
        // becomes current.
        field->SetReadOnly(readOnly);
    }
}

// ---- Sound files ----------------------------------------------------------------------------------

QString TEventTaskUtils::GetRelativeRemindSoundFile(const QString& ASoundFile)
{
    if (ASoundFile.isEmpty())
        return ASoundFile;
    // A file lying directly in the sound folder is reduced to its name, so
    // GetActualRemindSoundFile finds it again even when the folder is elsewhere. A file in a
    // subfolder has another parent path and keeps its full path. A bare name comes back unchanged
    // either way. cleanPath evens out a trailing slash before the comparison.
    const QFileInfo file(ASoundFile);
    // File names on Linux differ by letter case: the folder must match exactly.
    if (QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(QFileInfo(TAppInfo::SoundPath()).absoluteFilePath()))
        return file.fileName();
    return ASoundFile;
}

QString TEventTaskUtils::GetActualRemindSoundFile(const QString& ASoundFile)
{
    // A slash marks a path that is complete already. A bare name is joined to the folder without
    // anything in between, so SoundPath has to end with a separator.
    if (ASoundFile.isEmpty() || ASoundFile.contains(u'/'))
        return ASoundFile;
    return TAppInfo::SoundPath() + ASoundFile;
}

// ---- Work time ------------------------------------------------------------------------------------

namespace {

// The largest amount TimeInfoToAmountMinutes gives; larger entries are held here, which keeps its
// final cast to 32 bits within range.
constexpr int32_t MaxWorkTimeMinutes = 214748364;

int32_t MinutesPerWorkDay()
{
    // A negative option counts as 0. GetWorkTimeInfo then does without the unit, and
    // TimeInfoToAmountMinutes gives 0 for amounts entered in it. The same holds for the week
    // below.
    return std::max(TOptions::Sole()->TaskWorkingMinutesPerDay(), 0);
}

int32_t MinutesPerWorkWeek()
{
    return std::max(TOptions::Sole()->TaskWorkingMinutesPerWeek(), 0);
}

QString Lower(const QString& AText)
{
    return TStrUtils::TransformStrByCase(AText, TStrCaseKind::sckLowerCase);
}

// Half up, for amounts that are not negative; an amount at or above ALimit
// (one beyond any 64-bit integer included) gives ALimit: the range is checked
// before the conversion.
int64_t RoundHalfUp(double AValue, int64_t ALimit)
{
    const double rounded = std::floor(AValue + 0.5);
    // Written as "not less" on purpose: a value that is not a number fails every comparison and so
    // ends at the limit too, before a conversion that would be undefined for it. In range, 2.5
    // becomes floor(3.0) = 3.
    if (!(rounded < static_cast<double>(ALimit)))
        return ALimit;
    return static_cast<int64_t>(rounded);
}

} // namespace

QString TTaskUtils::GetWorkTimeInfo(int32_t ATimeAmountMinutes)
{
    return GetWorkTimeInfo(ATimeAmountMinutes, MinutesPerWorkDay(), MinutesPerWorkWeek());
}

QString TTaskUtils::GetWorkTimeInfo(int32_t ATimeAmountMinutes, int32_t AMinutesPerDay, int32_t AMinutesPerWeek)
{
    TXoRSStore* t = TXoRSStore::Sole();
    // Counterpart of the parser, which gives -1 for a blank entry: a negative amount is shown as
    // an empty text.
    if (ATimeAmountMinutes < 0)
        return {};
    if (ATimeAmountMinutes == 0)
        return QStringLiteral("0 ") + Lower(t->Hours());
    // Widened to 64 bits because ten times a large 32-bit amount is needed below and would
    // overflow.
    const int64_t m = ATimeAmountMinutes;
    const int64_t w = std::max(AMinutesPerWeek, 0);
    const int64_t d = std::max(AMinutesPerDay, 0);
    TTimeUnit unit = TTimeUnit::tuMinute;
    // The amount is kept in tenths of the unit, which gives one decimal place without floating
    // point.
    int64_t tenths = 10 * m;
    // The largest unit that shows the amount exactly wins: weeks only in whole or half steps, days
    // and hours in tenths. With 480 minutes a day and 2400 a week, 3600 gives 36000 / 2400 = 15
    // tenths, so 1.5 weeks. 2880 is no half-week step and becomes 6 days. 90 becomes 1.5 hours,
    // while 100 fits no tenth of an hour and stays in minutes. A unit set to 0 minutes is passed
    // over, which also keeps the divisions from dividing by zero.
    if (w > 0 && m >= w && (m % w == 0 || (2 * m) % w == 0)) {
        unit = TTimeUnit::tuWeek;
        tenths = m % w == 0 ? m / w * 10 : 10 * m / w;
    } else if (d > 0 && m >= d && (m % d == 0 || (10 * m) % d == 0)) {
        unit = TTimeUnit::tuDay;
        tenths = m % d == 0 ? m / d * 10 : 10 * m / d;
    } else if (m >= MinutesPerHour && (m % MinutesPerHour == 0 || (10 * m) % MinutesPerHour == 0)) {
        unit = TTimeUnit::tuHour;
        tenths = m % MinutesPerHour == 0 ? m / MinutesPerHour * 10 : 10 * m / MinutesPerHour;
    }
    QString text = QString::number(tenths);
    if (text.size() == 1)
        text.prepend(u'0');
    const QString separator(FormatSettings().DecimalSeparator);
    // The separator goes in front of the last digit, so 15 becomes "1.5". 60 becomes "6.0", and
    // the ending without value is cut off again to leave "6".
    text.insert(text.size() - 1, separator);
    if (text.endsWith(separator + u'0'))
        text.chop(separator.size() + 1);
    // Only the exact text "1" takes the singular; 1.5 and all other amounts take the plural.
    return text + u' ' +
           TEventTaskUtils::GetDescriptionOfTimeUnit(
               unit, text == u"1" ? TSingularOrPluralKind::spkSingular : TSingularOrPluralKind::spkPlural,
               TStrCaseKind::sckLowerCase);
}

int32_t TTaskUtils::TimeInfoToAmountMinutes(const QString& AInfo)
{
    return TimeInfoToAmountMinutes(AInfo, MinutesPerWorkDay(), MinutesPerWorkWeek());
}

int32_t TTaskUtils::TimeInfoToAmountMinutes(const QString& AInfo, int32_t AMinutesPerDay, int32_t AMinutesPerWeek)
{
    const QChar separator = FormatSettings().DecimalSeparator;
    // The separator enters the patterns as a code point, so a character with a meaning of its own
    // stands for itself: a full stop becomes \x{2e} and does not match just any character.
    const QString s = QStringLiteral("\\x{%1}").arg(separator.unicode(), 0, 16);
    static thread_local QString cachedFor;
    static thread_local QRegularExpression whole, number;
    // The patterns are built again only when the separator has changed since the last call on this
    // thread. Each thread has its own copy, so no lock is needed.
    if (cachedFor != s) {
        whole.setPattern(QStringLiteral("^\\s*(\\d*[%1]?\\d*)\\s*(.*)\\s*$").arg(s));
        whole.setPatternOptions(QRegularExpression::DotMatchesEverythingOption);
        number.setPattern(QStringLiteral("^(\\d*)[%1]?(\\d*?)0*$").arg(s));
        cachedFor = s;
    }
    const QRegularExpressionMatch parts = whole.match(AInfo);
    if (!parts.hasMatch())
        return 0;
    const QString n = parts.captured(1);
    // The unit without the blanks around it ("45 min " is minutes).
    const QString u = parts.captured(2).trimmed();
    // Nothing entered gives -1, which keeps "no amount" apart from 0. A unit without a number goes
    // on and gives 0.
    if (n.isEmpty() && u.isEmpty())
        return -1;
    const TTimeUnit unit = StrToTimeUnit(u);
    // Splits the number at the separator and drops zeros at the end of the fraction: "1.50"
    // becomes 1 and 5 and can use the exact branch for tenths. The first group takes as many
    // digits as it can, so "10" keeps its zero.
    const QRegularExpressionMatch digits = number.match(n);
    if (!digits.hasMatch())
        return 0;
    const QString integral = digits.captured(1);
    const QString fraction = digits.captured(2);
    bool ok = false;
    int64_t i = integral.toInt(&ok);
    // An entry such as ".5" has no integral part; the conversion fails on the empty text and 0 is
    // used.
    if (!ok)
        i = 0;
    const int64_t perDay = std::max(AMinutesPerDay, 0);
    const int64_t perWeek = std::max(AMinutesPerWeek, 0);
    int64_t factor = 1;
    switch (unit) {
    case TTimeUnit::tuHour:
        factor = MinutesPerHour;
        break;
    case TTimeUnit::tuDay:
        factor = perDay;
        break;
    case TTimeUnit::tuWeek:
        factor = perWeek;
        break;
    default:
        break;
    }
    int64_t result = 0;
    if (fraction.isEmpty()) {
        result = i * factor;
    } else if (unit == TTimeUnit::tuMinute) {
        // Minutes are the smallest unit, so the first decimal alone decides the rounding: 12.5
        // becomes 13, 12.49 becomes 12.
        result = i + (fraction.at(0).digitValue() >= 5 ? 1 : 0);
    } else if (fraction.size() == 1) {
        // Tenths: (10 I + F) / 10 units, to the nearest minute, halves up.
        const int64_t tenths = 10 * i + fraction.at(0).digitValue();
        // 1.5 hours are 15 tenths: (15 * 60 + 5) / 10 = 90. The added 5 is half the divisor and
        // makes the whole-number division round.
        result = (tenths * factor + 5) / 10;
    } else {
        QString text = n;
        text.replace(separator, u'.');
        const double x = text.toDouble(&ok);
        result = ok ? RoundHalfUp(x * static_cast<double>(factor), MaxWorkTimeMinutes) : 0;
    }
    if (result < 0)
        return -1;
    return static_cast<int32_t>(std::min<int64_t>(result, MaxWorkTimeMinutes));
}

QList<TTimeUnitNameValuePair> TTaskUtils::GetTimeUnitNameValuePairs()
{
    TXoRSStore* t = TXoRSStore::Sole();
    // The order counts, because StrToTimeUnit takes the first pair that fits; hours lead the list
    // and so also win for an empty text.
    QList<TTimeUnitNameValuePair> result{
        {t->Hour(), TTimeUnit::tuHour},      {t->Hours(), TTimeUnit::tuHour}, {t->Minute(), TTimeUnit::tuMinute},
        {t->Minutes(), TTimeUnit::tuMinute}, {t->Day(), TTimeUnit::tuDay},    {t->Days(), TTimeUnit::tuDay},
        {t->Week(), TTimeUnit::tuWeek},      {t->Weeks(), TTimeUnit::tuWeek},
    };
    const TqvMultiLang* lang = TqvMultiLang::Sole();
    // In other languages the English names are understood as well. They come after the translated
    // ones, which therefore have precedence.
    if (!lang->CurrIsEnglishLanguage())
        result << TTimeUnitNameValuePair{QStringLiteral("Hour"), TTimeUnit::tuHour}
               << TTimeUnitNameValuePair{QStringLiteral("Hours"), TTimeUnit::tuHour}
               << TTimeUnitNameValuePair{QStringLiteral("Minute"), TTimeUnit::tuMinute}
               << TTimeUnitNameValuePair{QStringLiteral("Minutes"), TTimeUnit::tuMinute}
               << TTimeUnitNameValuePair{QStringLiteral("Day"), TTimeUnit::tuDay}
               << TTimeUnitNameValuePair{QStringLiteral("Days"), TTimeUnit::tuDay}
               << TTimeUnitNameValuePair{QStringLiteral("Week"), TTimeUnit::tuWeek}
               << TTimeUnitNameValuePair{QStringLiteral("Weeks"), TTimeUnit::tuWeek};
    // Spellings in Latin letters, short and full, for entries typed without an input method.
    if (lang->CurrIsChineseLanguage())
        result << TTimeUnitNameValuePair{QStringLiteral("xs"), TTimeUnit::tuHour}
               << TTimeUnitNameValuePair{QStringLiteral("xiaoshi"), TTimeUnit::tuHour}
               << TTimeUnitNameValuePair{QStringLiteral("fz"), TTimeUnit::tuMinute}
               << TTimeUnitNameValuePair{QStringLiteral("fenzhong"), TTimeUnit::tuMinute}
               << TTimeUnitNameValuePair{QStringLiteral("t"), TTimeUnit::tuDay}
               << TTimeUnitNameValuePair{QStringLiteral("tian"), TTimeUnit::tuDay}
               << TTimeUnitNameValuePair{QStringLiteral("z"), TTimeUnit::tuWeek}
               << TTimeUnitNameValuePair{QStringLiteral("zhou"), TTimeUnit::tuWeek};
    return result;
}

TTimeUnit TTaskUtils::StrToTimeUnit(const QString& AText)
{
    const QString text = Lower(AText);
    const QList<TTimeUnitNameValuePair> pairs = GetTimeUnitNameValuePairs();
    // Whole names are compared over the full list first, so that a pair further down that fits
    // exactly is not beaten by an earlier one that merely begins alike.
    for (const TTimeUnitNameValuePair& pair : pairs)
        if (Lower(pair.Name) == text)
            return pair.Value;
    for (const TTimeUnitNameValuePair& pair : pairs) {
        const QString name = Lower(pair.Name);
        // Works in both directions: with English names, "min" is the beginning of "minute", and
        // "weekly" begins with "week". An empty text is the beginning of any name and takes the
        // first pair, so a bare "2" means 2 hours, or 120 minutes.
        if (name.startsWith(text) || text.startsWith(name))
            return pair.Value;
    }
    return TTimeUnit::tuHour;
}
