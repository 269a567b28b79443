#include "EventTaskBaseRec.h"

#include "DataSet.h"

#include <algorithm>
#include <limits>

namespace {

const QString ShowOnCalendarField = QStringLiteral("C_ShowOnCalendar");
const QString LabelIDField = QStringLiteral("C_LabelID");
const QString SubjectField = QStringLiteral("C_Subject");
const QString LocationField = QStringLiteral("C_Location");
const QString StartTimeField = QStringLiteral("C_StartTime");
const QString EndTimeField = QStringLiteral("C_EndTime");
const QString AllDayFlagField = QStringLiteral("C_AllDayFlag");
const QString RemindTypeField = QStringLiteral("C_RemindType");
const QString RemindBeforeMinutesField = QStringLiteral("C_RemindBeforeMinutes");
const QString RemindSpecialTimeField = QStringLiteral("C_RemindSpecialTime");
const QString RemindSoundField = QStringLiteral("C_RemindSound");
const QString RemindActionsField = QStringLiteral("C_RemindActions");
const QString RecurrencePatternField = QStringLiteral("C_RecurrencePattern");
const QString RecurrenceFrequencyField = QStringLiteral("C_RecurrenceFrequency");
const QString RecurrenceSubPatternField = QStringLiteral("C_RecurrenceSubPattern");
const QString RecurrenceFestivalIdentifierField = QStringLiteral("C_RecurrenceFestivalIdentifier");
const QString CalendarIDField = QStringLiteral("C_CalendarID");
const QString WorkdaysField = QStringLiteral("C_Workdays");
const QString RecurrenceRangeTypeField = QStringLiteral("C_RecurrenceRangeType");
const QString RecurrenceStartDateField = QStringLiteral("C_RecurrenceStartDate");
const QString RecurrenceEndDateField = QStringLiteral("C_RecurrenceEndDate");
const QString RecurrenceTimesField = QStringLiteral("C_RecurrenceTimes");

} // namespace

// ---- Column helpers ----------------------------------------------------------------------------

int32_t TEventTaskBaseRec::GetOrdinalValue(const QString& AFieldName) const
{
    return FieldByName(AFieldName).AsInteger();
}

void TEventTaskBaseRec::SetOrdinalValue(const QString& AFieldName, int32_t AValue)
{
    FieldByName(AFieldName).SetAsInteger(AValue);
}

bool TEventTaskBaseRec::GetBoolValue(const QString& AFieldName) const
{
    return FieldByName(AFieldName).AsInteger() != 0;
}

void TEventTaskBaseRec::SetBoolValue(const QString& AFieldName, bool AValue)
{
    FieldByName(AFieldName).SetAsInteger(AValue ? 1 : 0);
}

QString TEventTaskBaseRec::GetStringValue(const QString& AFieldName) const
{
    return FieldByName(AFieldName).AsString();
}

void TEventTaskBaseRec::SetStringValue(const QString& AFieldName, const QString& AValue)
{
    FieldByName(AFieldName).SetAsString(AValue);
}

// ---- Columns -----------------------------------------------------------------------------------

bool TEventTaskBaseRec::ShowOnCalendar() const
{
    return GetBoolValue(ShowOnCalendarField);
}

void TEventTaskBaseRec::SetShowOnCalendar(bool AValue)
{
    SetBoolValue(ShowOnCalendarField, AValue);
}

int32_t TEventTaskBaseRec::LabelID() const
{
    return GetIntegerFieldValue(LabelIDField);
}

void TEventTaskBaseRec::SetLabelID(int32_t AValue)
{
    SetIntegerFieldValue(LabelIDField, AValue);
}

QString TEventTaskBaseRec::Content() const
{
    return GetStringValue(SubjectField);
}

void TEventTaskBaseRec::SetContent(const QString& AValue)
{
    SetStringValue(SubjectField, AValue);
}

QString TEventTaskBaseRec::Place() const
{
    return GetStringValue(LocationField);
}

void TEventTaskBaseRec::SetPlace(const QString& AValue)
{
    SetStringValue(LocationField, AValue);
}

TDateTime TEventTaskBaseRec::StartTime() const
{
    return GetDateTimeFieldValue(StartTimeField);
}

void TEventTaskBaseRec::SetStartTime(TDateTime AValue)
{
    SetDateTimeFieldValue(StartTimeField, AValue);
}

TDateTime TEventTaskBaseRec::EndTime() const
{
    return GetDateTimeFieldValue(EndTimeField);
}

void TEventTaskBaseRec::SetEndTime(TDateTime AValue)
{
    SetDateTimeFieldValue(EndTimeField, AValue);
}

bool TEventTaskBaseRec::WholeDayFlag() const
{
    return GetBoolValue(AllDayFlagField);
}

void TEventTaskBaseRec::SetWholeDayFlag(bool AValue)
{
    SetBoolValue(AllDayFlagField, AValue);
}

TRemindType TEventTaskBaseRec::RemindType() const
{
    return static_cast<TRemindType>(GetOrdinalValue(RemindTypeField));
}

void TEventTaskBaseRec::SetRemindType(TRemindType AValue)
{
    SetOrdinalValue(RemindTypeField, static_cast<int32_t>(AValue));
}

int64_t TEventTaskBaseRec::RemindBeforeMinutes() const
{
    const TField& field = FieldByName(RemindBeforeMinutesField);
    return field.IsNull() ? 0 : field.AsLargeInt();
}

void TEventTaskBaseRec::SetRemindBeforeMinutes(int64_t AValue)
{
    // The column holds 32 bits: values beyond it either way are stored at its bound.
    const int64_t clamped =
        std::clamp<int64_t>(AValue, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    FieldByName(RemindBeforeMinutesField).SetAsLargeInt(clamped);
}

TDateTime TEventTaskBaseRec::RemindSpecialTime() const
{
    return GetDateTimeFieldValue(RemindSpecialTimeField);
}

void TEventTaskBaseRec::SetRemindSpecialTime(TDateTime AValue)
{
    SetDateTimeFieldValue(RemindSpecialTimeField, AValue);
}

QString TEventTaskBaseRec::RemindSoundFile() const
{
    return GetStringValue(RemindSoundField);
}

void TEventTaskBaseRec::SetRemindSoundFile(const QString& AValue)
{
    SetStringValue(RemindSoundField, AValue);
}

QString TEventTaskBaseRec::RemindActions() const
{
    return GetStringValue(RemindActionsField);
}

void TEventTaskBaseRec::SetRemindActions(const QString& AValue)
{
    SetStringValue(RemindActionsField, AValue);
}

TRecurrencePattern TEventTaskBaseRec::RecurrencePattern() const
{
    return static_cast<TRecurrencePattern>(GetOrdinalValue(RecurrencePatternField));
}

void TEventTaskBaseRec::SetRecurrencePattern(TRecurrencePattern AValue)
{
    SetOrdinalValue(RecurrencePatternField, static_cast<int32_t>(AValue));
}

int32_t TEventTaskBaseRec::RecurrenceFrequency() const
{
    return GetOrdinalValue(RecurrenceFrequencyField);
}

void TEventTaskBaseRec::SetRecurrenceFrequency(int32_t AValue)
{
    SetOrdinalValue(RecurrenceFrequencyField, AValue);
}

int32_t TEventTaskBaseRec::RecurrenceSubPattern() const
{
    return GetOrdinalValue(RecurrenceSubPatternField);
}

void TEventTaskBaseRec::SetRecurrenceSubPattern(int32_t AValue)
{
    SetOrdinalValue(RecurrenceSubPatternField, AValue);
}

bool TEventTaskBaseRec::RecurrenceSubPatternIsNull() const
{
    return FieldByName(RecurrenceSubPatternField).IsNull();
}

void TEventTaskBaseRec::SetRecurrenceSubPatternIsNull(bool AValue)
{
    if (AValue)
        FieldByName(RecurrenceSubPatternField).Clear();
}

int32_t TEventTaskBaseRec::RecurrenceFestivalIdentifier() const
{
    return GetOrdinalValue(RecurrenceFestivalIdentifierField);
}

void TEventTaskBaseRec::SetRecurrenceFestivalIdentifier(int32_t AValue)
{
    SetOrdinalValue(RecurrenceFestivalIdentifierField, AValue);
}

bool TEventTaskBaseRec::RecurrenceFestivalIdentifierIsNull() const
{
    return FieldByName(RecurrenceFestivalIdentifierField).IsNull();
}

void TEventTaskBaseRec::SetRecurrenceFestivalIdentifierIsNull(bool AValue)
{
    if (AValue)
        FieldByName(RecurrenceFestivalIdentifierField).Clear();
}

int32_t TEventTaskBaseRec::CalendarID() const
{
    return GetIntegerFieldValue(CalendarIDField);
}

void TEventTaskBaseRec::SetCalendarID(int32_t AValue)
{
    SetIntegerFieldValue(CalendarIDField, AValue);
}

TDaysOfWeek TEventTaskBaseRec::Workdays() const
{
    return TDaysOfWeek::FromByte(static_cast<uint8_t>(GetOrdinalValue(WorkdaysField)));
}

void TEventTaskBaseRec::SetWorkdays(TDaysOfWeek AValue)
{
    SetOrdinalValue(WorkdaysField, AValue.ToByte());
}

TRecurrenceRangeType TEventTaskBaseRec::RecurrenceRangeType() const
{
    return static_cast<TRecurrenceRangeType>(GetOrdinalValue(RecurrenceRangeTypeField));
}

void TEventTaskBaseRec::SetRecurrenceRangeType(TRecurrenceRangeType AValue)
{
    SetOrdinalValue(RecurrenceRangeTypeField, static_cast<int32_t>(AValue));
}

TDateTime TEventTaskBaseRec::RecurrenceStartDate() const
{
    return GetDateFieldValue(RecurrenceStartDateField);
}

void TEventTaskBaseRec::SetRecurrenceStartDate(TDateTime AValue)
{
    SetDateFieldValue(RecurrenceStartDateField, AValue);
}

TDateTime TEventTaskBaseRec::RecurrenceEndDate() const
{
    return GetDateFieldValue(RecurrenceEndDateField);
}

void TEventTaskBaseRec::SetRecurrenceEndDate(TDateTime AValue)
{
    SetDateFieldValue(RecurrenceEndDateField, AValue);
}

int32_t TEventTaskBaseRec::RecurrenceTimes() const
{
    return GetOrdinalValue(RecurrenceTimesField);
}

void TEventTaskBaseRec::SetRecurrenceTimes(int32_t AValue)
{
    SetOrdinalValue(RecurrenceTimesField, AValue);
}
