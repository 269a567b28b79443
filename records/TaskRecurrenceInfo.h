#pragma once

// Recurrence settings of a task: the settings of any recurring record plus
// whether the task repeats a time after it was completed.

#include "RecurrenceInfo.h"

class TTaskRecurrenceInfo : public TRecurrenceInfo, public IWritableTaskRecurrenceInfo {
public:
    // A copy of the settings (and of the task part when given); without
    // settings the task defaults: today at 0:00, no duration.
    explicit TTaskRecurrenceInfo(const IRecurrenceInfo* ARecurrenceInfo = nullptr,
                                 const ITaskRecurrenceInfo* ATaskRecurrenceInfo = nullptr);
    ~TTaskRecurrenceInfo() override;

    using TRecurrenceInfo::CopyFrom;
    using TRecurrenceInfo::Equals;
    void CopyFrom(const ITaskRecurrenceInfo& ASource);
    bool Equals(const ITaskRecurrenceInfo& ATaskRecurrenceInfo) const;
    // Also compares the task part when the other settings are a task's.
    bool Equals(const TRecurrenceInfo& ARecurrenceInfo) const override;

    // Today at 0:00.
    TDateTime GetDefaultNextDueTime() const override;
    // -1 (none).
    int64_t GetDefaultDurationMinutes() const override;
    // "3 days after this task is completed effective ..." for a task that
    // repeats after completion, else the settings' own description.
    QString GetDescriptionOfRecurrenceInfo() const override;
    void CheckData() const override;

    static void CopyTaskRecurrenceInfo(const ITaskRecurrenceInfo& ASource, IWritableTaskRecurrenceInfo& ADest);
    static bool SameTaskRecurrenceInfo(const ITaskRecurrenceInfo& A, const ITaskRecurrenceInfo& B);

    bool GetRecurrenceOnCompletionTime() const override { return FRecurrenceOnCompletionTime; }
    void SetRecurrenceOnCompletionTime(bool AValue) override { FRecurrenceOnCompletionTime = AValue; }

private:
    bool FRecurrenceOnCompletionTime = false;
};
