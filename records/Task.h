#pragma once

// Tasks: to-do records with an optional start and due date, a state, a
// completion percentage, estimated and actual work, an assignee, a place in a
// tree of subtasks and a reminder.
//
// State, completion percentage, completion time and the completed flag are
// four views of one fact: field change handlers keep them in step whichever
// of them is edited. A repeating task is one row (the series row) that walks
// forward: when it is completed, a completed copy of the current occurrence is
// stored as a row of its own (C_RegularTaskID names the series row) and the
// series row moves to its next occurrence and starts again as not started.

#include "EventTaskBase.h"
#include "RecurrenceInfo.h"

#include <memory>

// Which time anchors a task's series: the start of each occurrence, or, for a
// task with a due date only, its due time.
enum class TTaskRecurrenceOnStartOrEndTimeKind { trosetkStartTime, trosetkEndTime };

class TTaskInfo : public TInfoClassInfo {
public:
    using TInfoClassInfo::TInfoClassInfo;
    TGUID InfoTypeGUID() const override;
    QString GetOrderFieldName() const override;
    QString GetParentIDFieldName() const override;
    QString InfoTypeName() const override;
    QString InfoTypePluralName() const override;
    QString TitleOfAll() const override;
    QString TitleOfDeleted() const override;
    QString TitleOfMyInfos() const override;
    int ImageIndex() const override;
    int ImageIndexOfAll() const override;
    int SelectedIndexOfAll() const override;
    QString GotoShortCut() const override;
    QString NewInfoShortCut() const override;
    // The comment shown, in a quarter of the details pane.
    TGeneralViewSettingRec DefaultGeneralViewSetting() const override;
};

// What a task mapper gives back to a task whose save was rolled back after
// its own row had been written: the row as the user had it, its key and
// modified state, and what the task remembered of its stored state.
struct TTaskSaveState;

class TTask : public TEventTaskBase, public IWritableTaskRecurrenceInfo {
    QV_DOMAIN_CLASS(TTask, TEventTaskBase)
    QV_INFO_CLASS(TTask, TTaskInfo)
public:
    TTask();
    ~TTask() override;

    // ---- Columns
    // The key of the user the task is assigned to.
    int32_t AssignedTo() const;
    void SetAssignedTo(int32_t AValue);
    // Series row: the anchor time of the current occurrence (its start, or
    // its due time for a series anchored on the due time).
    TDateTime ScheduledTime() const;
    void SetScheduledTime(TDateTime AValue);
    // Completed copy: the key of its series row; NullID otherwise.
    int32_t RegularTaskID() const;
    void SetRegularTaskID(int32_t AValue);
    // The task has no due date.
    bool EndTimeIsNull() const;
    void SetEndTimeIsNull(bool AValue);
    // NullDateTime while not completed.
    TDateTime CompletionTime() const;
    void SetCompletionTime(TDateTime AValue);
    TTaskState State() const;
    void SetState(TTaskState AValue);
    bool CompletedFlag() const;
    void SetCompletedFlag(bool AValue);
    // 0 to 100; a value outside is stored as the nearest bound.
    TCompletionPercent CompletionPercent() const;
    void SetCompletionPercent(TCompletionPercent AValue);
    // Series row: start and due time of the first occurrence.
    TDateTime FirstDueStartTime() const;
    void SetFirstDueStartTime(TDateTime AValue);
    TDateTime FirstDueEndTime() const;
    void SetFirstDueEndTime(TDateTime AValue);
    // The next occurrence is due a time after completion rather than by the
    // calendar pattern.
    bool RecurrenceOnCompletionTime() const;
    void SetRecurrenceOnCompletionTime(bool AValue) override;
    // Occurrences still to come after the current one (an empty column reads 0).
    int32_t RecurrenceLeftTimes() const;
    void SetRecurrenceLeftTimes(int32_t AValue);
    // The remind type each new occurrence gets.
    TRemindType RecurrenceRemindType() const;
    void SetRecurrenceRemindType(TRemindType AValue);
    bool RecurrenceRemindTypeIsNull() const;
    // True empties the column; false does nothing.
    void SetRecurrenceRemindTypeIsNull(bool AValue);
    // Estimated and actual work in minutes: -1 for an empty column; a
    // negative value empties it.
    int32_t TotalWorkMinutes() const;
    void SetTotalWorkMinutes(int32_t AValue);
    int32_t ActualWorkMinutes() const;
    void SetActualWorkMinutes(int32_t AValue);
    // True empties the column; false puts 0 into an empty column and leaves a
    // value alone.
    bool TotalWorkMinutesIsNull() const;
    void SetTotalWorkMinutesIsNull(bool AValue);
    bool ActualWorkMinutesIsNull() const;
    void SetActualWorkMinutesIsNull(bool AValue);

    // ---- Series
    // Which time anchors the series: the start and due time of a new series
    // row decide it, else those of the first occurrence.
    TTaskRecurrenceOnStartOrEndTimeKind TaskRecurrenceOnStartOrEndTimeKind() const;
    // The task repeats and is a new series row or its recurrence settings
    // changed since loading (its next save starts the series again).
    bool IsNewRegularTask() const;
    // Moves a series row to its next occurrence without completing the
    // current one; nothing at the end of the series. The caller saves.
    void SkipOneOccurence();
    // A task without dates that is made to repeat becomes due on the
    // series' start date.
    void AutoSetEndTimeByRecurrenceStartDate();
    // The completed copy of the current occurrence that the last save made;
    // nullptr when none.
    TTask* InsertedCompletedTask() const { return FInsertedCompletedTask.get(); }
    // While set, a change of the remind type is not copied into
    // RecurrenceRemindType.
    bool InProcessClearReminding() const { return FInProcessClearReminding; }
    void SetInProcessClearReminding(bool AValue) { FInProcessClearReminding = AValue; }
    // The state to return to when a completed task is reopened, and the state
    // as loaded or last saved.
    TTaskState LastNonCompletedState() const { return FLastNonCompletedState; }
    TTaskState OldState() const { return FOldState; }

    // ---- Occurrence time: the first occurrence of a repeating task
    // The time of day of the anchor time of the first occurrence (00:00
    // without one).
    TDateTime GetBeginTime() const override;
    // The minutes from the first occurrence's start to its due time (0 when
    // negative); -1 without either.
    int64_t GetDurationMinutes() const override;
    // Repeating tasks only: moves the first occurrence's anchor to the time
    // of day and keeps the length.
    void SetBeginTime(TDateTime ATime) override;
    // Repeating tasks only: -1 empties the other end of the first occurrence.
    void SetDurationMinutes(int64_t AMinutes) override;
    TEventTaskLabelBaseClass GetLabelClass() const override;
    std::unique_ptr<TRecurrenceInfo> CreateRecurrenceInfo() const override;
    // Not in the recycle bin and not completed.
    bool CanRemind() const override;

    // ---- ITaskRecurrenceInfo
    bool GetRecurrenceOnCompletionTime() const override { return RecurrenceOnCompletionTime(); }

    // ---- Saving
    // After the shared check: a task whose next save starts its series again
    // becomes the series row of its recurrence.
    void PrepareForSave() override;
    // A repeating task without dates does not repeat; a completion
    // percentage outside 0..100 is stored as the nearest bound; completing
    // the occurrence of a series row makes its completed copy and moves the
    // row to the next occurrence.
    void BeforeSave() override;
    void SetModified(bool AValue) override;

    // ---- For the task mapper
    // What the task is now, and putting it back after a rolled-back save.
    std::unique_ptr<TTaskSaveState> CaptureSaveState() const;
    void RestoreSaveState(const TTaskSaveState& AState);

protected:
    void InitNewObject() override;
    void ResetOtherInfo() override;
    void RegisterFieldOnChanges() override;
    void AfterConstruction() override;

private:
    void RememberStates();
    // The next occurrence's anchor time of a series row; null when none.
    TDateTime GetNextDueDateTimeOfSeries() const;
    void MoveToOccurrence(TDateTime ANext);

    void EndTimeChanged();
    void EndTimeIsNullChanged();
    void StateChangedSetsPercent();
    void CompletionPercentChanged();
    void StateChangedSetsCompletionTime();
    void CompletionTimeChanged();
    void StateChangedSetsCompletedFlag();
    void CompletedFlagChanged();
    void StateChangedRemembersState();
    void RemindTypeChanged();

    TTaskState FLastNonCompletedState = TTaskState::tsNotStarted;
    TTaskState FOldState = TTaskState::tsNotStarted;
    TDomainObjectPtr<TTask> FInsertedCompletedTask;
    bool FInProcessClearReminding = false;
};

struct TTaskSaveState {
    QList<QVariant> Values;
    int32_t PreGeneratedKey = NullID;
    bool Modified = false;
    bool ContactsModified = false;
    bool FoldersModified = false;
    TTaskState LastNonCompletedState = TTaskState::tsNotStarted;
    TTaskState OldState = TTaskState::tsNotStarted;
    std::unique_ptr<TRecurrenceInfo> RecurrenceInfoMemento;
    std::unique_ptr<TReminderInfo> ReminderInfoMemento;
};
