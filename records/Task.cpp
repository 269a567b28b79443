/*
 * Maps a task's row to typed accessors, keeps its linked columns in step, and moves a repeating
 * task on when it is completed. A setter writes its column, and the handlers listed in
 * RegisterFieldOnChanges then adjust the related columns. RememberStates notes the state of a
 * loaded or unmodified row. BeforeSave compares that note with the current state to tell a fresh
 * completion, which splits off a completed copy before the row advances. The occurrence arithmetic
 * reads the first-due columns, so PrepareForSave fills them for a series that starts anew.
 * CaptureSaveState and RestoreSaveState carry the row and the remembered states across a failed
 * save.
 */
#include "Task.h"

#include "CommentColumns.h"
#include "DataSet.h"
#include "DateTimeCore.h"
#include "RecurrenceOnCompletionTimePattern.h"
#include "RecurrencePattern.h"
#include "TaskLabel.h"
#include "TaskRecurrenceInfo.h"
#include "XoMultiLang.h"
#include "qvDateUtils.h"
#include "qvKeyGeneratorBase.h"

#include <algorithm>

namespace {

const QString AssignedToField = QStringLiteral("C_AssignedTo");
const QString ScheduledTimeField = QStringLiteral("C_ScheduledTime");
const QString RegularTaskIDField = QStringLiteral("C_RegularTaskID");
const QString EndTimeField = QStringLiteral("C_EndTime");
const QString EndTimeIsNullField = QStringLiteral("C_EndTimeIsNull");
const QString CompletionTimeField = QStringLiteral("C_CompletionTime");
const QString StateField = QStringLiteral("C_State");
const QString CompletedFlagField = QStringLiteral("C_CompletedFlag");
const QString CompletionPercentField = QStringLiteral("C_CompletionPercent");
const QString FirstDueStartTimeField = QStringLiteral("C_FirstDueStartTime");
const QString FirstDueEndTimeField = QStringLiteral("C_FirstDueEndTime");
const QString RecurrenceOnCompletionTimeField = QStringLiteral("C_RecurrenceOnCompletionTime");
const QString RecurrenceLeftTimesField = QStringLiteral("C_RecurrenceLeftTimes");
const QString RecurrenceRemindTypeField = QStringLiteral("C_RecurrenceRemindType");
const QString RemindTypeField = QStringLiteral("C_RemindType");
const QString TotalWorkMinutesField = QStringLiteral("C_TotalWorkMinutes");
const QString ActualWorkMinutesField = QStringLiteral("C_ActualWorkMinutes");

// The task pictures in the program's shared image lists.
constexpr int TaskImageIndex = 27;
// These bounds serve both the setter and the repair in BeforeSave, so the two cannot drift apart.
constexpr int MinCompletionPercent = 0;
constexpr int MaxCompletionPercent = 100;

// The test for an absent date used throughout; a date is not compared with NullDateTime or 0
// directly.
bool IsNull(TDateTime AValue)
{
    return TDateUtils::InvalidDateTime(AValue);
}

} // namespace

// ---- TTaskInfo ----------------------------------------------------------------------------------

TGUID TTaskInfo::InfoTypeGUID() const
{
    return TGUID(InfoTypeGUIDOfInfoTypeID(InfoTypeID()));
}

QString TTaskInfo::GetOrderFieldName() const
{
    return QStringLiteral("C_Order");
}

QString TTaskInfo::GetParentIDFieldName() const
{
    return QStringLiteral("C_ParentID");
}

QString TTaskInfo::InfoTypeName() const
{
    return TXoRSStore::Sole()->Task();
}

QString TTaskInfo::InfoTypePluralName() const
{
    return TXoRSStore::Sole()->Tasks();
}

QString TTaskInfo::TitleOfAll() const
{
    return TXoRSStore::Sole()->AllTasks();
}

QString TTaskInfo::TitleOfDeleted() const
{
    return TXoRSStore::Sole()->DeletedTasks();
}

QString TTaskInfo::TitleOfMyInfos() const
{
    return TXoRSStore::Sole()->MyTasks();
}

int TTaskInfo::ImageIndex() const
{
    return TaskImageIndex;
}

int TTaskInfo::ImageIndexOfAll() const
{
    return TaskImageIndex;
}

int TTaskInfo::SelectedIndexOfAll() const
{
    return TaskImageIndex;
}

QString TTaskInfo::GotoShortCut() const
{
    return QStringLiteral("Ctrl+5");
}

QString TTaskInfo::NewInfoShortCut() const
{
    return QStringLiteral("Shift+Ctrl+T");
}

TGeneralViewSettingRec TTaskInfo::DefaultGeneralViewSetting() const
{
    // Starts from the inherited setting, so that just the comment pane differs from other kinds.
    TGeneralViewSettingRec setting = TInfoClassInfo::DefaultGeneralViewSetting();
    setting.ShowComment = true;
    setting.DetailsCommentHeightPercent = 25.0;
    return setting;
}

// ---- TTask: construction --------------------------------------------------------------------------

TTask::TTask() = default;

TTask::~TTask() = default;

void TTask::InitNewObject()
{
    // The inherited defaults come first, so the values below win where both set a column.
    TInherited::InitNewObject();
    SetAssignedTo(Creator());
    SetLabelID(1);
    SetEndTimeIsNull(true);
    SetWholeDayFlag(true);
    // 1440 minutes is 24 x 60, a lead of one day.
    SetRemindBeforeMinutes(1440);
    SetState(TTaskState::tsNotStarted);
    SetCompletedFlag(false);
    SetCompletionPercent(0);
    SetRecurrenceOnCompletionTime(false);
    // Work starts as a stored 0, not as an empty column, which would read as -1.
    SetTotalWorkMinutes(0);
    SetActualWorkMinutes(0);
    FieldByName(CommentIsCompressedField).SetAsBoolean(true);
}

void TTask::AfterConstruction()
{
    // The state is read from the row, so the snapshot below needs a data holder; a read-only or
    // ineffective task keeps the initial tsNotStarted in both remembered fields.
    TInherited::AfterConstruction();
    if (!ReadOnly() && DataHolder() && IsEffective())
        RememberStates();
}

void TTask::ResetOtherInfo()
{
    TInherited::ResetOtherInfo();
    if (!ReadOnly() && DataHolder() && IsEffective())
        RememberStates();
}

void TTask::SetModified(bool AValue)
{
    // Clearing the modified mark takes the present state as the stored one, so the next completion
    // is measured from here. Setting the mark leaves the remembered states alone.
    TInherited::SetModified(AValue);
    if (!AValue && !ReadOnly() && DataHolder() && IsEffective())
        RememberStates();
}

// The row does not tell which state came before completion, so a completed row gives tsNotStarted
// as the state to return to. A row in progress gives tsInProgress for both fields.
void TTask::RememberStates()
{
    const TTaskState state = State();
    FLastNonCompletedState = state == TTaskState::tsCompleted ? TTaskState::tsNotStarted : state;
    FOldState = state;
}

// ---- Columns --------------------------------------------------------------------------------------

int32_t TTask::AssignedTo() const
{
    return GetIntegerFieldValue(AssignedToField);
}

void TTask::SetAssignedTo(int32_t AValue)
{
    SetIntegerFieldValue(AssignedToField, AValue);
}

TDateTime TTask::ScheduledTime() const
{
    return GetDateTimeFieldValue(ScheduledTimeField);
}

void TTask::SetScheduledTime(TDateTime AValue)
{
    SetDateTimeFieldValue(ScheduledTimeField, AValue);
}

int32_t TTask::RegularTaskID() const
{
    return GetIntegerFieldValue(RegularTaskIDField);
}

void TTask::SetRegularTaskID(int32_t AValue)
{
    SetIntegerFieldValue(RegularTaskIDField, AValue);
}

bool TTask::EndTimeIsNull() const
{
    return GetBoolValue(EndTimeIsNullField);
}

// True also empties the end time through EndTimeIsNullChanged; false has no date to supply and
// leaves the end time as it is.
void TTask::SetEndTimeIsNull(bool AValue)
{
    SetBoolValue(EndTimeIsNullField, AValue);
}

TDateTime TTask::CompletionTime() const
{
    return GetDateTimeFieldValue(CompletionTimeField);
}

void TTask::SetCompletionTime(TDateTime AValue)
{
    SetDateTimeFieldValue(CompletionTimeField, AValue);
}

TTaskState TTask::State() const
{
    // The column holds the ordinal of the enum value, so reordering TTaskState would change the
    // meaning of stored rows.
    return static_cast<TTaskState>(GetOrdinalValue(StateField));
}

void TTask::SetState(TTaskState AValue)
{
    SetOrdinalValue(StateField, static_cast<int32_t>(AValue));
}

bool TTask::CompletedFlag() const
{
    return GetBoolValue(CompletedFlagField);
}

void TTask::SetCompletedFlag(bool AValue)
{
    SetBoolValue(CompletedFlagField, AValue);
}

TCompletionPercent TTask::CompletionPercent() const
{
    return GetOrdinalValue(CompletionPercentField);
}

void TTask::SetCompletionPercent(TCompletionPercent AValue)
{
    // Clamped before the write, so the change handler sees the bounded value: 130 arrives as 100
    // and counts as completed, -5 arrives as 0.
    SetOrdinalValue(CompletionPercentField, std::clamp(AValue, MinCompletionPercent, MaxCompletionPercent));
}

TDateTime TTask::FirstDueStartTime() const
{
    return GetDateTimeFieldValue(FirstDueStartTimeField);
}

void TTask::SetFirstDueStartTime(TDateTime AValue)
{
    SetDateTimeFieldValue(FirstDueStartTimeField, AValue);
}

TDateTime TTask::FirstDueEndTime() const
{
    return GetDateTimeFieldValue(FirstDueEndTimeField);
}

void TTask::SetFirstDueEndTime(TDateTime AValue)
{
    SetDateTimeFieldValue(FirstDueEndTimeField, AValue);
}

bool TTask::RecurrenceOnCompletionTime() const
{
    return GetBoolValue(RecurrenceOnCompletionTimeField);
}

void TTask::SetRecurrenceOnCompletionTime(bool AValue)
{
    SetBoolValue(RecurrenceOnCompletionTimeField, AValue);
}

int32_t TTask::RecurrenceLeftTimes() const
{
    return GetOrdinalValue(RecurrenceLeftTimesField);
}

void TTask::SetRecurrenceLeftTimes(int32_t AValue)
{
    SetOrdinalValue(RecurrenceLeftTimesField, AValue);
}

TRemindType TTask::RecurrenceRemindType() const
{
    return static_cast<TRemindType>(GetOrdinalValue(RecurrenceRemindTypeField));
}

void TTask::SetRecurrenceRemindType(TRemindType AValue)
{
    SetOrdinalValue(RecurrenceRemindTypeField, static_cast<int32_t>(AValue));
}

bool TTask::RecurrenceRemindTypeIsNull() const
{
    // An empty column reads as ordinal 0 through the getter, so BeforeSave asks here before it
    // gives the type to a new occurrence.
    return FieldByName(RecurrenceRemindTypeField).IsNull();
}

void TTask::SetRecurrenceRemindTypeIsNull(bool AValue)
{
    if (AValue)
        FieldByName(RecurrenceRemindTypeField).Clear();
}

namespace {

int32_t WorkMinutes(const TField& AField)
{
    return AField.IsNull() ? -1 : AField.AsInteger();
}

// The counterpart of WorkMinutes: a -1 read from an empty column and written back leaves it empty,
// while 0 stays a real amount.
void SetWorkMinutes(TField& AField, int32_t AValue)
{
    if (AValue < 0)
        AField.Clear();
    else
        AField.SetAsInteger(AValue);
}

void SetWorkMinutesIsNull(TField& AField, bool AValue)
{
    if (AValue)
        AField.Clear();
    else if (AField.IsNull())
        AField.SetAsInteger(0);
}

} // namespace

int32_t TTask::TotalWorkMinutes() const
{
    return WorkMinutes(FieldByName(TotalWorkMinutesField));
}

void TTask::SetTotalWorkMinutes(int32_t AValue)
{
    SetWorkMinutes(FieldByName(TotalWorkMinutesField), AValue);
}

int32_t TTask::ActualWorkMinutes() const
{
    return WorkMinutes(FieldByName(ActualWorkMinutesField));
}

void TTask::SetActualWorkMinutes(int32_t AValue)
{
    SetWorkMinutes(FieldByName(ActualWorkMinutesField), AValue);
}

bool TTask::TotalWorkMinutesIsNull() const
{
    return FieldByName(TotalWorkMinutesField).IsNull();
}

void TTask::SetTotalWorkMinutesIsNull(bool AValue)
{
    SetWorkMinutesIsNull(FieldByName(TotalWorkMinutesField), AValue);
}

bool TTask::ActualWorkMinutesIsNull() const
{
    return FieldByName(ActualWorkMinutesField).IsNull();
}

void TTask::SetActualWorkMinutesIsNull(bool AValue)
{
    SetWorkMinutesIsNull(FieldByName(ActualWorkMinutesField), AValue);
}

// ---- Field change handlers ------------------------------------------------------------------------

void TTask::RegisterFieldOnChanges()
{
    TInherited::RegisterFieldOnChanges();
    // The order matters: the first eight rows are four pairs, each a handler followed by its
    // reverse, and the loop below walks them two at a time. A new pair must go before the last two
    // rows, which stand alone, and the loop's bound of 8 must grow with it.
    const struct {
        const QString& Field;
        TMethod Handler;
    } handlers[] = {
        {EndTimeField, TMethod(this, &TTask::EndTimeChanged)},
        {EndTimeIsNullField, TMethod(this, &TTask::EndTimeIsNullChanged)},
        {StateField, TMethod(this, &TTask::StateChangedSetsPercent)},
        {CompletionPercentField, TMethod(this, &TTask::CompletionPercentChanged)},
        {StateField, TMethod(this, &TTask::StateChangedSetsCompletionTime)},
        {CompletionTimeField, TMethod(this, &TTask::CompletionTimeChanged)},
        {StateField, TMethod(this, &TTask::StateChangedSetsCompletedFlag)},
        {CompletedFlagField, TMethod(this, &TTask::CompletedFlagChanged)},
        {StateField, TMethod(this, &TTask::StateChangedRemembersState)},
        {RemindTypeField, TMethod(this, &TTask::RemindTypeChanged)},
    };
    // C_State has four handlers, so one edit fans out. Writing 100 per cent makes
    // CompletionPercentChanged set tsCompleted; StateChangedSetsPercent is held back as its
    // partner, while the other state handlers fill in the completion time and the flag.
    for (const auto& entry : handlers)
        RegisterFieldOnChange(entry.Field, entry.Handler);
    // Each pair updates the other's column: neither may set the other off.
    for (int i = 0; i < 8; i += 2)
        RegisterMutexFieldOnChanges(handlers[i].Handler, handlers[i + 1].Handler);
}

void TTask::EndTimeChanged()
{
    SetEndTimeIsNull(IsNull(EndTime()));
}

void TTask::EndTimeIsNullChanged()
{
    if (EndTimeIsNull())
        FieldByName(EndTimeField).Clear();
}

void TTask::StateChangedSetsPercent()
{
    // Only the two end states fix a percentage. A task at 40 that changes to another state keeps
    // its 40.
    switch (State()) {
    case TTaskState::tsNotStarted:
        SetCompletionPercent(0);
        break;
    case TTaskState::tsCompleted:
        SetCompletionPercent(100);
        break;
    default:
        break;
    }
}

void TTask::CompletionPercentChanged()
{
    // Read from the column: a value written there directly may lie outside
    // 0..100 until the save stores its nearest bound.
    const int32_t percent = FieldByName(CompletionPercentField).AsInteger();
    // A value outside the range, such as 130, matches no branch and leaves the state alone.
    if (percent == 0)
        SetState(TTaskState::tsNotStarted);
    else if (percent == 100)
        SetState(TTaskState::tsCompleted);
    else if (percent > 0 && percent < 100) {
        // Lowering a completed task to 50 brings back the state it had before. A remembered
        // tsNotStarted would contradict work already done, so tsInProgress is used instead.
        if (State() == TTaskState::tsCompleted && FLastNonCompletedState != TTaskState::tsNotStarted)
            SetState(FLastNonCompletedState);
        else
            SetState(TTaskState::tsInProgress);
    }
}

void TTask::StateChangedSetsCompletionTime()
{
    // Leaving the completed state empties the time. A whole-day task records the date alone,
    // others the moment.
    if (State() != TTaskState::tsCompleted)
        SetCompletionTime(NullDateTime);
    else
        SetCompletionTime(WholeDayFlag() ? Date() : Now());
}

void TTask::CompletionTimeChanged()
{
    // An emptied time reopens only a completed task; without that check, clearing the column would
    // overwrite the state of an open one.
    if (!IsNull(CompletionTime()))
        SetState(TTaskState::tsCompleted);
    else if (State() == TTaskState::tsCompleted)
        SetState(FLastNonCompletedState);
}

void TTask::StateChangedSetsCompletedFlag()
{
    SetCompletedFlag(State() == TTaskState::tsCompleted);
}

void TTask::CompletedFlagChanged()
{
    // Clearing the flag starts the task over as tsNotStarted, which also takes the percentage to
    // 0. Clearing the completion time goes back to the remembered state instead.
    SetState(CompletedFlag() ? TTaskState::tsCompleted : TTaskState::tsNotStarted);
}

void TTask::StateChangedRemembersState()
{
    const TTaskState state = State();
    // Completion is not remembered, so a task that went from tsInProgress to tsCompleted can still
    // return to tsInProgress.
    if (state != TTaskState::tsCompleted)
        FLastNonCompletedState = state;
}

void TTask::RemindTypeChanged()
{
    // The flag lets the current occurrence lose its reminder while the type for later occurrences
    // survives; BeforeSave hands that type to the next one.
    if (!FInProcessClearReminding)
        SetRecurrenceRemindType(RemindType());
}

// ---- Kind-defined answers -------------------------------------------------------------------------

TEventTaskLabelBaseClass TTask::GetLabelClass() const
{
    return TTaskLabel::LabelClass();
}

std::unique_ptr<TRecurrenceInfo> TTask::CreateRecurrenceInfo() const
{
    // The task is passed twice, once for the general recurrence settings and once for the setting
    // that tasks add to them.
    return std::make_unique<TTaskRecurrenceInfo>(this, this);
}

bool TTask::CanRemind() const
{
    return TInherited::CanRemind() && State() != TTaskState::tsCompleted;
}

// ---- Series and occurrence time -------------------------------------------------------------------

TTaskRecurrenceOnStartOrEndTimeKind TTask::TaskRecurrenceOnStartOrEndTimeKind() const
{
    // A new series has no first-due values until PrepareForSave copies them, so its own start and
    // end decide.
    const bool newSeries = RecurrencePattern() != TRecurrencePattern::rpOnce && IsNew() && RegularTaskID() == NullID;
    const TDateTime start = newSeries ? StartTime() : FirstDueStartTime();
    const TDateTime end = newSeries ? EndTime() : FirstDueEndTime();
    // Only a due time without a start anchors on the end; a start alone, both times or neither
    // give the start.
    return IsNull(start) && !IsNull(end) ? TTaskRecurrenceOnStartOrEndTimeKind::trosetkEndTime
                                         : TTaskRecurrenceOnStartOrEndTimeKind::trosetkStartTime;
}

bool TTask::IsNewRegularTask() const
{
    if (RecurrencePattern() == TRecurrencePattern::rpOnce)
        return false;
    // A completed copy is new too but names its series, so the first test leaves it out. Changed
    // recurrence settings count even on a stored row or a copy.
    return (IsNew() && RegularTaskID() == NullID) || RecurrenceInfoModified();
}

TDateTime TTask::GetBeginTime() const
{
    const TDateTime anchor =
        TaskRecurrenceOnStartOrEndTimeKind() == TTaskRecurrenceOnStartOrEndTimeKind::trosetkStartTime
            ? FirstDueStartTime()
            : FirstDueEndTime();
    // Zero rather than a null date, because callers add the result to a date.
    return IsNull(anchor) ? 0 : TDateUtils::TimeOf(anchor);
}

int64_t TTask::GetDurationMinutes() const
{
    const TDateTime start = FirstDueStartTime();
    const TDateTime end = FirstDueEndTime();
    if (IsNull(start) || IsNull(end))
        return -1;
    return std::max<int64_t>(0, TDateUtils::MinutesBetween(end, start));
}

void TTask::SetBeginTime(TDateTime ATime)
{
    if (RecurrencePattern() == TRecurrencePattern::rpOnce)
        return;
    // The length is read before the anchor moves, since the move changes it. With 09:00 to 10:30
    // and a new time of 14:00, the 90 minutes are kept and the end becomes 15:30. With one end
    // missing nothing is moved.
    const int64_t duration = GetDurationMinutes();
    if (duration == -1)
        return;
    if (TaskRecurrenceOnStartOrEndTimeKind() == TTaskRecurrenceOnStartOrEndTimeKind::trosetkStartTime)
        SetFirstDueStartTime(TDateUtils::MergeDateTime(FirstDueStartTime(), ATime));
    else
        SetFirstDueEndTime(TDateUtils::MergeDateTime(FirstDueEndTime(), ATime));
    SetDurationMinutes(duration);
}

void TTask::SetDurationMinutes(int64_t AMinutes)
{
    if (RecurrencePattern() == TRecurrencePattern::rpOnce)
        return;
    // Dates count in days, so 90 minutes become 90 / 1440 = 0.0625. The value is not used for -1.
    const double days = static_cast<double>(AMinutes) / MinsPerDay;
    if (TaskRecurrenceOnStartOrEndTimeKind() == TTaskRecurrenceOnStartOrEndTimeKind::trosetkStartTime) {
        if (AMinutes == -1)
            SetFirstDueEndTime(NullDateTime);
        else if (!IsNull(FirstDueStartTime()))
            SetFirstDueEndTime(FirstDueStartTime() + days);
    } else {
        // Here the start is worked out backwards from the due time. Once a stored series gets a
        // first start this way, it is anchored on the start from then on.
        if (AMinutes == -1)
            SetFirstDueStartTime(NullDateTime);
        else if (!IsNull(EndTime()) && !IsNull(FirstDueEndTime()))
            SetFirstDueStartTime(FirstDueEndTime() - days);
    }
}

void TTask::AutoSetEndTimeByRecurrenceStartDate()
{
    if (IsNull(StartTime()) && IsNull(EndTime()))
        SetEndTime(RecurrenceStartDate());
}

TDateTime TTask::GetNextDueDateTimeOfSeries() const
{
    TDateTime next = NullDateTime;
    if (RecurrenceOnCompletionTime()) {
        // This branch checks the remaining count itself; the calendar branch below relies on the
        // pattern's null answer for the end of the series.
        if (RecurrenceLeftTimes() < 1)
            return NullDateTime;
        const TDateTime completion = CompletionTime();
        if (IsNull(completion))
            return NullDateTime;
        // The time of completion is cut off, so the next date is counted from the day alone.
        next = TRecurrenceOnCompletionTimePattern::GetNextDueDate(*this, TDateUtils::DateOf(completion));
    } else {
        const TRecurrencePatternBase* pattern = RecurrencePatternObj();
        if (!pattern)
            return NullDateTime;
        // Counted from the scheduled time, not from today, so completing an occurrence late does
        // not shift the series.
        next = pattern->GetNextDueDate(ScheduledTime());
    }
    if (IsNull(next))
        return NullDateTime;
    // The date comes from the pattern and the time of day from the first occurrence: a result of
    // 10 May with a begin time of 09:00 gives 10 May 09:00.
    return next + GetBeginTime();
}

void TTask::MoveToOccurrence(TDateTime ANext)
{
    EnsureEditMode();
    SetScheduledTime(ANext);
    // Skipping and completing both come through here, so a skipped occurrence also uses up one of
    // the remaining times.
    SetRecurrenceLeftTimes(RecurrenceLeftTimes() - 1);
    // The length comes from the first occurrence, so a date edited on the current one does not
    // carry forward. If the first ran from Monday 09:00 to Tuesday 17:00, a next start on Monday
    // 09:00 is due on Tuesday 17:00.
    const TDateTime firstStart = FirstDueStartTime();
    const TDateTime firstEnd = FirstDueEndTime();
    if (!IsNull(firstStart)) {
        SetStartTime(ANext);
        if (IsNull(firstEnd))
            SetEndTime(NullDateTime);
        else
            SetEndTime(firstEnd >= firstStart ? ANext + (firstEnd - firstStart) : ANext);
    } else if (!IsNull(firstEnd)) {
        // With a due time only, ANext is itself the due time and the start stays empty.
        SetStartTime(NullDateTime);
        SetEndTime(ANext);
    }
    // Through the handlers this also resets the percentage, completion time and completed flag.
    // The caller must have worked out ANext before, as a series that counts from completion needs
    // the completion time cleared here.
    SetState(TTaskState::tsNotStarted);
}

void TTask::SkipOneOccurence()
{
    // A series that counts from completion has no next time while the task is open, so nothing
    // happens then.
    const TDateTime next = GetNextDueDateTimeOfSeries();
    if (!IsNull(next))
        MoveToOccurrence(next);
}

// ---- Saving ---------------------------------------------------------------------------------------

void TTask::PrepareForSave()
{
    TInherited::PrepareForSave();
    if (!IsNewRegularTask())
        return;
    // Both first-due columns must be filled before GetBeginTime is called below, which reads them.
    SetFirstDueStartTime(StartTime());
    SetFirstDueEndTime(EndTime());
    // The current occurrence is one of the total, so a series of 5 stores 4.
    SetRecurrenceLeftTimes(RecurrenceTimes() - 1);
    // A start date of 3 May with a first start at 09:30 gives 3 May 09:30.
    SetScheduledTime(RecurrenceStartDate() + GetBeginTime());
    // A completed copy whose recurrence was changed lets go of its old series here and becomes a
    // series row of its own.
    SetRegularTaskID(NullID);
}

void TTask::BeforeSave()
{
    TInherited::BeforeSave();
    // Without either date there is no anchor to advance. Done first, so that the series check
    // further down sees rpOnce and returns.
    if (RecurrencePattern() != TRecurrencePattern::rpOnce && IsNull(StartTime()) && IsNull(EndTime()))
        SetRecurrencePattern(TRecurrencePattern::rpOnce);

    // A percentage written to the column directly is stored as its nearest bound.
    TField& percent = FieldByName(CompletionPercentField);
    const int32_t stored = percent.AsInteger();
    if (percent.IsNull() || stored < MinCompletionPercent || stored > MaxCompletionPercent) {
        // The handlers are off so that the repair does not alter the state: a 130 on a task in
        // progress becomes 100 without completing it.
        DisableFieldOnChange();
        percent.SetAsInteger(std::clamp(stored, MinCompletionPercent, MaxCompletionPercent));
        EnableFieldOnChange();
    }

    // Dropped before the early returns, so that a copy from an earlier save is not reported for
    // this one.
    FInsertedCompletedTask.reset();

    // Completing the current occurrence of a series row (a stored one: a copy
    // must name its series).
    if (RecurrencePattern() == TRecurrencePattern::rpOnce || RegularTaskID() != NullID || IsNew() ||
        FOldState == TTaskState::tsCompleted || State() != TTaskState::tsCompleted)
        return;
    // These values and the next time are taken before the move, which overwrites the scheduled
    // time and clears the completion time.
    const TDateTime scheduled = ScheduledTime();
    const TDateTime remindSpecialTime = RemindSpecialTime();
    const TDateTime next = GetNextDueDateTimeOfSeries();
    if (IsNull(next))
        return; // the last occurrence stays completed in the series row

    // Cloned while the row still holds the completed occurrence, so the copy keeps its dates,
    // state and completion time.
    TDomainObjectPtr<> clone = Clone(false);
    TDomainObjectPtr<TTask> copy(static_cast<TTask*>(clone.release()));
    copy->SetAsNew();
    // Naming the series also keeps the copy's own save from splitting again, as BeforeSave returns
    // early for such a row.
    copy->SetRegularTaskID(Key());
    // The key is needed now, ahead of the insert, because the default order below is worked out
    // from it. Without a generator the exception comes before the series row is moved.
    if (copy->PreGeneratedKey() == NullID) {
        TKeyGeneratorBase* generator = TKeyGeneratorBase::Sole(true);
        if (!generator)
            throw EInvalidOperation(QStringLiteral("No key generator is registered"));
        copy->SetPreGeneratedKey(generator->NextID(GetTableName(), GetKeyFieldName()));
    }
    // The copy takes over the row's place in the order, and the series row gets the place that
    // goes with the copy's key, so the two do not share one.
    copy->SetOrder(Order());
    SetOrder(GetDefaultOrder(copy->PreGeneratedKey()));
    FInsertedCompletedTask = std::move(copy);

    // Gives the new occurrence its reminder back if it was cleared for the completed one alone.
    if (!RecurrenceRemindTypeIsNull())
        SetRemindType(RecurrenceRemindType());
    MoveToOccurrence(next);
    // The special remind time keeps its distance from the anchor. Scheduled 3 May 09:00, reminded
    // 2 May 18:00 and next 10 May 09:00 gives 9 May 18:00.
    if (!IsNull(remindSpecialTime))
        SetRemindSpecialTime(next - scheduled + remindSpecialTime);

    using Kind = TReminderRecordsOperationKind;
    // The occurrence has moved, so a reminder still wanted has its rows written anew.
    if (RemindType() != TRemindType::rtNoRemind)
        SetReminderRecordsOperationKind(Kind::rrokReInsert);
    else if (ReminderInfoMemento() && !IsNull(ReminderInfoMemento()->NextRemindTime()))
        // The rows of the completed occurrence must not stay behind.
        SetReminderRecordsOperationKind(Kind::rrokDelete);
    else
        SetReminderRecordsOperationKind(Kind::rrokNone);
}

// ---- Rolled-back saves ----------------------------------------------------------------------------

std::unique_ptr<TTaskSaveState> TTask::CaptureSaveState() const
{
    auto state = std::make_unique<TTaskSaveState>();
    TDataSet* dataSet = DataHolder()->DataSet();
    // Values are kept by position, so RestoreSaveState depends on the data set having the same
    // field order.
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        state->Values.append(dataSet->Fields()[i]->Value());
    state->PreGeneratedKey = PreGeneratedKey();
    state->Modified = Modified();
    state->ContactsModified = ContactsModified();
    state->FoldersModified = FoldersModified();
    state->LastNonCompletedState = FLastNonCompletedState;
    state->OldState = FOldState;
    // The mementos are copied, not shared, so the saved state stays whole if the task replaces its
    // own. The cast reaches the task-only part of the recurrence settings.
    if (const TRecurrenceInfo* memento = RecurrenceInfoMemento())
        state->RecurrenceInfoMemento =
            std::make_unique<TTaskRecurrenceInfo>(memento, dynamic_cast<const ITaskRecurrenceInfo*>(memento));
    if (const TReminderInfo* memento = ReminderInfoMemento())
        state->ReminderInfoMemento = std::make_unique<TReminderInfo>(*memento);
    return state;
}

void TTask::RestoreSaveState(const TTaskSaveState& AState)
{
    EnsureEditMode();
    TDataSet* dataSet = DataHolder()->DataSet();
    {
        // With the handlers active, putting back a completed state would replace the restored
        // completion time with the present one. The block ends the guard once the values are in.
        const TFieldOnChangeGuard quiet(this);
        for (int i = 0; i < dataSet->FieldCount() && i < AState.Values.size(); ++i) {
            TField* field = dataSet->Fields()[i];
            // Fields that cannot be written are passed over, and equal values are not written
            // again.
            if (!field->ReadOnly() && field->Value() != AState.Values[i])
                field->SetValue(AState.Values[i]);
        }
    }
    SetPreGeneratedKey(AState.PreGeneratedKey);
    // Comes after the values and before the remembered states, because a false here calls
    // RememberStates, which would overwrite them.
    SetModified(AState.Modified);
    if (ContactsObject())
        ContactsObject()->SetModified(AState.ContactsModified);
    if (FoldersObject())
        FoldersObject()->SetModified(AState.FoldersModified);
    FLastNonCompletedState = AState.LastNonCompletedState;
    // If this stayed at tsCompleted, the next save would not see the completion as new and would
    // make no copy.
    FOldState = AState.OldState;
    // Fresh copies go to the task, so AState keeps its own and is left unchanged.
    std::unique_ptr<TRecurrenceInfo> recurrence;
    if (AState.RecurrenceInfoMemento)
        recurrence = std::make_unique<TTaskRecurrenceInfo>(
            AState.RecurrenceInfoMemento.get(),
            dynamic_cast<const ITaskRecurrenceInfo*>(AState.RecurrenceInfoMemento.get()));
    std::unique_ptr<TReminderInfo> reminder;
    if (AState.ReminderInfoMemento)
        reminder = std::make_unique<TReminderInfo>(*AState.ReminderInfoMemento);
    SetMementos(std::move(recurrence), std::move(reminder));
    // The copy belongs to the save that was undone, so it must no longer be reported as inserted.
    FInsertedCompletedTask.reset();
}
