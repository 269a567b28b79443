#pragma once

// The behaviour that events and tasks share on top of their common columns:
// the record is its own recurrence settings (IWritableRecurrenceInfo over the
// row) with a pattern object that computes its due dates; the whole-day rule;
// the attendee list of a shared file; and the save check that decides how the
// per-user reminder rows must change (ReminderRecordsOperationKind), by
// comparing the record with what it reminded of when it was loaded or last
// saved (the reminder memento). The event and task mappers carry the decision
// out.

#include "EventTaskLabelBase.h"
#include "EventTaskBaseRec.h"
#include "RecurrenceInfo.h"

#include <functional>
#include <memory>

class TCalendarArithmetic;
class TEventTaskBase;
class TRecurrencePatternBase;

// A source of calendar systems by calendar key, used instead of the calendar
// manager when set (tests, upgrades, files other than the open one).
using TGetCalendarArithmeticFunc = std::function<TCalendarArithmetic*(int32_t ACalendarID)>;

// What one reminder row shows, taken from an event or task (or a changed
// occurrence).
class TReminderInfo : public TObject {
public:
    // All empty; ScheduledTime, DueTime and NextRemindTime the null date-time.
    TReminderInfo();

    const QString& Content() const { return FContent; }
    void SetContent(const QString& AValue) { FContent = AValue; }
    const QString& Place() const { return FPlace; }
    void SetPlace(const QString& AValue) { FPlace = AValue; }
    const QString& RemindSoundFile() const { return FRemindSoundFile; }
    void SetRemindSoundFile(const QString& AValue) { FRemindSoundFile = AValue; }
    const QString& RemindActions() const { return FRemindActions; }
    void SetRemindActions(const QString& AValue) { FRemindActions = AValue; }
    TDateTime NextRemindTime() const { return FNextRemindTime; }
    void SetNextRemindTime(TDateTime AValue) { FNextRemindTime = AValue; }
    // The user key of the record's last modifier.
    int32_t Modifier() const { return FModifier; }
    void SetModifier(int32_t AValue) { FModifier = AValue; }
    bool IsPrivate() const { return FIsPrivate; }
    void SetIsPrivate(bool AValue) { FIsPrivate = AValue; }
    // The start of the occurrence reminded of (repeating events).
    TDateTime ScheduledTime() const { return FScheduledTime; }
    void SetScheduledTime(TDateTime AValue) { FScheduledTime = AValue; }
    TDateTime DueTime() const { return FDueTime; }
    void SetDueTime(TDateTime AValue) { FDueTime = AValue; }
    bool WholeDayFlag() const { return FWholeDayFlag; }
    void SetWholeDayFlag(bool AValue) { FWholeDayFlag = AValue; }
    int32_t LabelID() const { return FLabelID; }
    void SetLabelID(int32_t AValue) { FLabelID = AValue; }
    // The users who get the reminder.
    const TIntegerDynArray& Attendees() const { return FAttendees; }
    void SetAttendees(const TIntegerDynArray& AValue) { FAttendees = AValue; }

    // Private flag, modifier and the users reminded from the record, then the
    // event data; no next remind time when the record cannot remind.
    void Update(const TEventTaskBase& AEventTaskBase);
    // Texts, whole-day flag and label from the event data, and its due and
    // next remind time. A reminder at a fixed moment of a record without
    // dates is due at that moment.
    void Update(const IEventInfo& AEventInfo);
    // Whether the texts (compared exactly) or the label of the event data
    // differ from those held here.
    bool GeneralInfoModified(const IEventInfo& AEventInfo) const;

private:
    QString FContent;
    QString FPlace;
    QString FRemindSoundFile;
    QString FRemindActions;
    TDateTime FNextRemindTime = NullDateTime;
    int32_t FModifier = NullID;
    bool FIsPrivate = false;
    TDateTime FScheduledTime = NullDateTime;
    TDateTime FDueTime = NullDateTime;
    bool FWholeDayFlag = false;
    int32_t FLabelID = NullID;
    TIntegerDynArray FAttendees;
};

class TEventTaskBase : public TEventTaskBaseRec, public IWritableRecurrenceInfo {
    QV_DOMAIN_CLASS(TEventTaskBase, TEventTaskBaseRec)
public:
    TEventTaskBase();
    ~TEventTaskBase() override;

    // ---- Kind-defined (abstract here)
    // The time of day at which each occurrence begins, and its length.
    TDateTime GetBeginTime() const override = 0;
    int64_t GetDurationMinutes() const override = 0;
    void SetBeginTime(TDateTime ATime) override = 0;
    void SetDurationMinutes(int64_t AMinutes) override = 0;
    // The kind's label class.
    virtual TEventTaskLabelBaseClass GetLabelClass() const = 0;
    // A detached copy of the record's recurrence settings.
    virtual std::unique_ptr<TRecurrenceInfo> CreateRecurrenceInfo() const = 0;

    // ---- Reminding and due dates
    // Not in the recycle bin.
    virtual bool CanRemind() const;
    // The start of the first occurrence that begins after the moment (that
    // has not ended at it); the null date-time when none. Repeating records
    // only.
    virtual TDateTime GetNextDueDateTime(TDateTime AFromDateTime) const;
    virtual TDateTime GetThisOrNextDueDateTime(TDateTime AFromDateTime) const;
    // The end date with the begin time; null without an end date.
    TDateTime GetLastDueDateTime() const;
    // The whole-day flag becomes true exactly when start and end (an empty one
    // as 0) are at midnight; written only when it changes.
    virtual void AutoSetWholeDayFlag();
    // A new snapshot of what the reminder row shows.
    virtual std::unique_ptr<TReminderInfo> GetReminderInfo(TDateTime AFromDateTime) const;

    // ---- Calendar and recurrence
    // The calendar system of CalendarID (nullptr for the null key or an
    // unknown row); shared, never owned by the record.
    TCalendarArithmetic* CalendarArithmetic() const;
    const TGetCalendarArithmeticFunc& OnGetCalendarArithmetic() const { return FOnGetCalendarArithmetic; }
    void SetOnGetCalendarArithmetic(const TGetCalendarArithmeticFunc& AValue);
    // The pattern object over the record; nullptr while it does not repeat.
    TRecurrencePatternBase* RecurrencePatternObj() const;
    // Whether the recurrence settings differ from those loaded or last saved
    // (false for a new record).
    bool RecurrenceInfoModified() const;

    // ---- Attendees (user keys; empty: every active user)
    // Pieces of a damaged text that are no integers are skipped.
    TIntegerDynArray Attendees() const;
    // Writes the text only when it changes; an empty list empties the column.
    void SetAttendees(const TIntegerDynArray& AValue);
    // The users who get the reminder: none for a private record; else the
    // attendees, or every active user when there are none.
    TIntegerDynArray GetActualAttendees() const;
    bool UserIsAttendee(int32_t AUserId) const;
    // The modifier as loaded or last saved; NullID when unknown.
    int32_t OldModifier() const;

    // ---- The reminder rows' change, decided by the save check
    TReminderRecordsOperationKind ReminderRecordsOperationKind() const { return FReminderRecordsOperationKind; }
    void SetReminderRecordsOperationKind(TReminderRecordsOperationKind AValue)
    {
        FReminderRecordsOperationKind = AValue;
    }
    // For rrokModifyAttendees: the users who lost and gained the reminder.
    const TIntegerDynArray& AddedAttendees() const { return FAddedAttendees; }
    const TIntegerDynArray& DeletedAttendees() const { return FDeletedAttendees; }
    // What the record reminded of when loaded or last saved (nullptr for a
    // new or read-only record).
    const TReminderInfo* ReminderInfoMemento() const { return FReminderInfoMemento.get(); }
    const TRecurrenceInfo* RecurrenceInfoMemento() const { return FRecurrenceInfoMemento.get(); }

    // ---- IRecurrenceInfo over the row
    TRecurrencePattern GetRecurrencePattern() const override { return RecurrencePattern(); }
    TRecurrenceRangeType GetRecurrenceRangeType() const override { return RecurrenceRangeType(); }
    TDateTime GetRecurrenceStartDate() const override { return RecurrenceStartDate(); }
    TDateTime GetRecurrenceEndDate() const override { return RecurrenceEndDate(); }
    int32_t GetRecurrenceTimes() const override { return RecurrenceTimes(); }
    int32_t GetRecurrenceFrequency() const override { return RecurrenceFrequency(); }
    int32_t GetCalendarID() const override { return CalendarID(); }
    TCalendarArithmetic* GetCalendarArithmetic() const override { return CalendarArithmetic(); }
    TDaysOfWeek GetWorkdays() const override { return Workdays(); }
    int32_t GetFirstDayOfWeek() const override;
    TRecurrenceDailyPattern GetDailyPattern() const override;
    TRecurrenceWeeklyPattern GetWeeklyPattern() const override;
    TRecurrenceMonthlyPattern GetMonthlyPattern() const override;
    TRecurrenceAnnuallyPattern GetAnnuallyPattern() const override;
    // -1 for an empty column.
    int32_t GetFestivalIdentifier() const override;

    // ---- IWritableRecurrenceInfo over the row. A sub-pattern is written only
    // while the record has its pattern (set the pattern first); -1 empties the
    // festival column.
    void SetRecurrencePattern(TRecurrencePattern AValue) override;
    void SetRecurrenceRangeType(TRecurrenceRangeType AValue) override;
    void SetRecurrenceStartDate(TDateTime AValue) override;
    void SetRecurrenceEndDate(TDateTime AValue) override;
    void SetRecurrenceTimes(int32_t AValue) override;
    void SetRecurrenceFrequency(int32_t AValue) override;
    void SetFirstDayOfWeek(int32_t AValue) override;
    void SetWorkdays(TDaysOfWeek AValue) override;
    void SetCalendarID(int32_t AValue) override;
    void SetDailyPattern(TRecurrenceDailyPattern AValue) override;
    void SetWeeklyPattern(TRecurrenceWeeklyPattern AValue) override;
    void SetMonthlyPattern(TRecurrenceMonthlyPattern AValue) override;
    void SetAnnuallyPattern(TRecurrenceAnnuallyPattern AValue) override;
    void SetFestivalIdentifier(int32_t AValue) override;

    // ---- Overrides
    // After the record's step: the whole-day cut of a one-time record, the
    // whole-day rule, the reminder sanity rules, then the decision on the
    // reminder rows.
    void PrepareForSave() override;
    // Clearing the modified state (after a successful save) takes the
    // mementos again.
    void SetModified(bool AValue) override;
    // The attendees too.
    QStringList ListFieldNames() const override;
    // The attendees are told apart by their keys, an empty list standing for
    // every active user in the loaded, the user's and the stored list alike. A
    // merge that leaves none keeps the user's own list (a record always has
    // an attendee); one that leaves every active user writes the empty list.
    // The reminder rows that only follow the attendees go from the stored
    // list to the merged one.
    void MergeListField(const QString& AFieldName, const QString& AStored) override;

protected:
    void InitNewObject() override;
    void ResetOtherInfo() override;
    void RegisterFieldOnChanges() override;
    void AfterConstruction() override;

    // The recurrence and reminder mementos of a stored, writable record.
    void TakeMementos();
    // Puts mementos back as they were before a save that was rolled back
    // after the record's own row had been written (a save inside a larger
    // transaction of the kind's mapper).
    void SetMementos(std::unique_ptr<TRecurrenceInfo> ARecurrenceInfo, std::unique_ptr<TReminderInfo> AReminderInfo);

private:
    void CalendarIDChanged();
    void RecurrencePatternChanged();
    void ResolveCalendarArithmetic() const;
    void DecideReminderRecordsOperation();
    static bool SameKeys(const TIntegerDynArray& A, const TIntegerDynArray& B);

    mutable TCalendarArithmetic* FCalendarArithmetic = nullptr;
    mutable bool FCalendarArithmeticResolved = false;
    TGetCalendarArithmeticFunc FOnGetCalendarArithmetic;
    mutable std::unique_ptr<TRecurrencePatternBase> FRecurrencePatternObj;
    std::unique_ptr<TRecurrenceInfo> FRecurrenceInfoMemento;
    TIntegerDynArray FAddedAttendees;
    TIntegerDynArray FDeletedAttendees;
    std::unique_ptr<TReminderInfo> FReminderInfoMemento;
    TReminderRecordsOperationKind FReminderRecordsOperationKind = TReminderRecordsOperationKind::rrokNone;
};
