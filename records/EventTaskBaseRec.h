#pragma once

// The columns that event and task rows share, as typed properties: subject
// and location, start and end, whole-day flag, label, the reminder with its
// sound and actions, and the recurrence columns. The record reads and writes
// them as an event-data interface too (IWritableEventInfo).
//
// Date-times and label and calendar keys read an empty column as
// NullDateTime / NullID and clear it when given those; other integers read an
// empty column as 0.

#include "EventIntf.h"
#include "InfoObject.h"
#include "RecurrenceTypes.h"

class TEventTaskBaseRec : public TInfoObject, public IWritableEventInfo {
    QV_DOMAIN_CLASS(TEventTaskBaseRec, TInfoObject)
public:
    // The subject is the record's name.
    static QString ClassGetNameFieldName(TDomainClass) { return QStringLiteral("C_Subject"); }

    bool ShowOnCalendar() const;
    void SetShowOnCalendar(bool AValue);
    int32_t LabelID() const;
    void SetLabelID(int32_t AValue) override;
    QString Content() const;
    void SetContent(const QString& AValue) override;
    QString Place() const;
    void SetPlace(const QString& AValue) override;
    TDateTime StartTime() const;
    void SetStartTime(TDateTime AValue) override;
    TDateTime EndTime() const;
    void SetEndTime(TDateTime AValue) override;
    bool WholeDayFlag() const;
    void SetWholeDayFlag(bool AValue) override;
    TRemindType RemindType() const;
    void SetRemindType(TRemindType AValue) override;
    // Read as a 64-bit value (an empty column reads 0); written clamped to
    // the column's 32-bit range.
    int64_t RemindBeforeMinutes() const;
    void SetRemindBeforeMinutes(int64_t AValue) override;
    TDateTime RemindSpecialTime() const;
    void SetRemindSpecialTime(TDateTime AValue) override;
    QString RemindSoundFile() const;
    void SetRemindSoundFile(const QString& AValue) override;
    // Carried unchanged into the reminder rows.
    QString RemindActions() const;
    void SetRemindActions(const QString& AValue) override;

    TRecurrencePattern RecurrencePattern() const;
    void SetRecurrencePattern(TRecurrencePattern AValue);
    int32_t RecurrenceFrequency() const;
    void SetRecurrenceFrequency(int32_t AValue);
    // One column for the daily, weekly, monthly or yearly sub-pattern.
    int32_t RecurrenceSubPattern() const;
    void SetRecurrenceSubPattern(int32_t AValue);
    bool RecurrenceSubPatternIsNull() const;
    // True empties the column; false does nothing.
    void SetRecurrenceSubPatternIsNull(bool AValue);
    int32_t RecurrenceFestivalIdentifier() const;
    void SetRecurrenceFestivalIdentifier(int32_t AValue);
    bool RecurrenceFestivalIdentifierIsNull() const;
    // True empties the column; false does nothing.
    void SetRecurrenceFestivalIdentifierIsNull(bool AValue);
    // The calendar row in which months and years of the recurrence count.
    int32_t CalendarID() const;
    void SetCalendarID(int32_t AValue);
    TDaysOfWeek Workdays() const;
    void SetWorkdays(TDaysOfWeek AValue);
    TRecurrenceRangeType RecurrenceRangeType() const;
    void SetRecurrenceRangeType(TRecurrenceRangeType AValue);
    // Whole days.
    TDateTime RecurrenceStartDate() const;
    void SetRecurrenceStartDate(TDateTime AValue);
    TDateTime RecurrenceEndDate() const;
    void SetRecurrenceEndDate(TDateTime AValue);
    int32_t RecurrenceTimes() const;
    void SetRecurrenceTimes(int32_t AValue);

    // ---- IEventInfo / IWritableEventInfo
    bool GetAttachmentFlag() const override { return AttachmentFlag(); }
    int32_t GetLabelID() const override { return LabelID(); }
    QString GetContent() const override { return Content(); }
    QString GetPlace() const override { return Place(); }
    TDateTime GetStartTime() const override { return StartTime(); }
    TDateTime GetEndTime() const override { return EndTime(); }
    bool GetWholeDayFlag() const override { return WholeDayFlag(); }
    TXoPriority GetPriority() const override { return Priority(); }
    TRemindType GetRemindType() const override { return RemindType(); }
    int64_t GetRemindBeforeMinutes() const override { return RemindBeforeMinutes(); }
    QString GetRemindSoundFile() const override { return RemindSoundFile(); }
    QString GetRemindActions() const override { return RemindActions(); }
    TDateTime GetRemindSpecialTime() const override { return RemindSpecialTime(); }
    TField* GetCommentField() const override { return TInfoObject::GetCommentField(); }
    QString GetAttachments() const override { return Attachments(); }
    void SetAttachmentFlag(bool AValue) override { TInfoObject::SetAttachmentFlag(AValue); }
    void SetPriority(TXoPriority AValue) override { TInfoObject::SetPriority(AValue); }
    void SetAttachments(const QString& AValue) override { TInfoObject::SetAttachments(AValue); }

protected:
    // Column helpers: an empty column reads 0, false or the empty text.
    int32_t GetOrdinalValue(const QString& AFieldName) const;
    void SetOrdinalValue(const QString& AFieldName, int32_t AValue);
    bool GetBoolValue(const QString& AFieldName) const;
    void SetBoolValue(const QString& AFieldName, bool AValue);
    QString GetStringValue(const QString& AFieldName) const;
    void SetStringValue(const QString& AFieldName, const QString& AValue);
};
