#include "EventItemRec.h"

#include "DataSet.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"

#include <algorithm>
#include <limits>

namespace {
const QString PriorityField = QStringLiteral("C_Priority");
const QString RemindTypeField = QStringLiteral("C_RemindType");
const QString RemindBeforeMinutesField = QStringLiteral("C_RemindBeforeMinutes");
const QString EventIDField = QStringLiteral("C_EventID");
const QString ScheduledTimeField = QStringLiteral("C_ScheduledTime");
const QString LabelIDField = QStringLiteral("C_LabelID");
const QString ContentField = QStringLiteral("C_Subject");
const QString PlaceField = QStringLiteral("C_Location");
const QString StartTimeField = QStringLiteral("C_StartTime");
const QString EndTimeField = QStringLiteral("C_EndTime");
const QString WholeDayFlagField = QStringLiteral("C_AllDayFlag");
const QString RemindSpecialTimeField = QStringLiteral("C_RemindSpecialTime");
const QString RemindSoundFileField = QStringLiteral("C_RemindSound");
const QString RemindActionsField = QStringLiteral("C_RemindActions");
const QString CommentPlainTextField = QStringLiteral("C_CommentPlainText");
const QString UseOwnLabelAndColorField = QStringLiteral("C_UseOwnLabel");
const QString UseOwnContentField = QStringLiteral("C_UseOwnSubject");
const QString UseOwnPlaceField = QStringLiteral("C_UseOwnLocation");
const QString UseOwnTimeSettingField = QStringLiteral("C_UseOwnTimeSetting");
const QString UseOwnPriorityField = QStringLiteral("C_UseOwnPriority");
const QString UseOwnRemindSettingField = QStringLiteral("C_UseOwnRemindSetting");
const QString UseOwnRemindSoundFileField = QStringLiteral("C_UseOwnRemindSound");
const QString UseOwnRemindActionsField = QStringLiteral("C_UseOwnRemindActions");
const QString UseOwnCommentField = QStringLiteral("C_UseOwnComment");
const QString UseOwnMobileCommentField = QStringLiteral("C_UseOwnMobileComment");
} // namespace

TEventItemRec::TEventItemRec() = default;

QString TEventItemRec::ClassGetTableName(TDomainClass AClass)
{
    return TXoDBFileBase::PartRowsRelation(TInherited::ClassGetTableName(AClass));
}

bool TEventItemRec::GetFlag(const QString& AFieldName) const
{
    return FieldByName(AFieldName).AsInteger() != 0;
}

void TEventItemRec::SetFlag(const QString& AFieldName, bool AValue)
{
    FieldByName(AFieldName).SetAsInteger(AValue ? 1 : 0);
}

QString TEventItemRec::RecordTypePluralName() const
{
    return TXoRSStore::Sole()->Events();
}

TXoPriority TEventItemRec::Priority() const
{
    const int value = FieldByName(PriorityField).AsInteger();
    return value >= 0 && value <= 4 ? static_cast<TXoPriority>(value) : TXoPriority::xopNormal;
}

void TEventItemRec::SetPriority(TXoPriority AValue)
{
    FieldByName(PriorityField).SetAsInteger(static_cast<int>(AValue));
}

TRemindType TEventItemRec::RemindType() const
{
    return static_cast<TRemindType>(FieldByName(RemindTypeField).AsInteger());
}

void TEventItemRec::SetRemindType(TRemindType AValue)
{
    FieldByName(RemindTypeField).SetAsInteger(static_cast<int>(AValue));
}

int64_t TEventItemRec::RemindBeforeMinutes() const
{
    const TField& field = FieldByName(RemindBeforeMinutesField);
    return field.IsNull() ? 0 : field.AsLargeInt();
}

void TEventItemRec::SetRemindBeforeMinutes(int64_t AValue)
{
    // The column holds 32 bits: values beyond it either way are stored at its bound.
    FieldByName(RemindBeforeMinutesField)
        .SetAsLargeInt(
            std::clamp<int64_t>(AValue, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t TEventItemRec::EventID() const
{
    return GetIntegerFieldValue(EventIDField);
}

void TEventItemRec::SetEventID(int32_t AValue)
{
    SetIntegerFieldValue(EventIDField, AValue);
}

TDateTime TEventItemRec::ScheduledTime() const
{
    return GetDateTimeFieldValue(ScheduledTimeField);
}

void TEventItemRec::SetScheduledTime(TDateTime AValue)
{
    SetDateTimeFieldValue(ScheduledTimeField, AValue);
}

int32_t TEventItemRec::LabelID() const
{
    return GetIntegerFieldValue(LabelIDField);
}

void TEventItemRec::SetLabelID(int32_t AValue)
{
    SetIntegerFieldValue(LabelIDField, AValue);
}

QString TEventItemRec::Content() const
{
    return FieldByName(ContentField).AsString();
}

void TEventItemRec::SetContent(const QString& AValue)
{
    FieldByName(ContentField).SetAsString(AValue);
}

QString TEventItemRec::Place() const
{
    return FieldByName(PlaceField).AsString();
}

void TEventItemRec::SetPlace(const QString& AValue)
{
    FieldByName(PlaceField).SetAsString(AValue);
}

TDateTime TEventItemRec::StartTime() const
{
    return GetDateTimeFieldValue(StartTimeField);
}

void TEventItemRec::SetStartTime(TDateTime AValue)
{
    SetDateTimeFieldValue(StartTimeField, AValue);
}

TDateTime TEventItemRec::EndTime() const
{
    return GetDateTimeFieldValue(EndTimeField);
}

void TEventItemRec::SetEndTime(TDateTime AValue)
{
    SetDateTimeFieldValue(EndTimeField, AValue);
}

bool TEventItemRec::WholeDayFlag() const
{
    return GetFlag(WholeDayFlagField);
}

void TEventItemRec::SetWholeDayFlag(bool AValue)
{
    SetFlag(WholeDayFlagField, AValue);
}

TDateTime TEventItemRec::RemindSpecialTime() const
{
    return GetDateTimeFieldValue(RemindSpecialTimeField);
}

void TEventItemRec::SetRemindSpecialTime(TDateTime AValue)
{
    SetDateTimeFieldValue(RemindSpecialTimeField, AValue);
}

QString TEventItemRec::RemindSoundFile() const
{
    return FieldByName(RemindSoundFileField).AsString();
}

void TEventItemRec::SetRemindSoundFile(const QString& AValue)
{
    FieldByName(RemindSoundFileField).SetAsString(AValue);
}

QString TEventItemRec::RemindActions() const
{
    return FieldByName(RemindActionsField).AsString();
}

void TEventItemRec::SetRemindActions(const QString& AValue)
{
    FieldByName(RemindActionsField).SetAsString(AValue);
}

QString TEventItemRec::CommentPlainText() const
{
    return FieldByName(CommentPlainTextField).AsString();
}

void TEventItemRec::SetCommentPlainText(const QString& AValue)
{
    FieldByName(CommentPlainTextField).SetAsString(AValue);
}

bool TEventItemRec::UseOwnLabelAndColor() const
{
    return GetFlag(UseOwnLabelAndColorField);
}

void TEventItemRec::SetUseOwnLabelAndColor(bool AValue)
{
    SetFlag(UseOwnLabelAndColorField, AValue);
}

bool TEventItemRec::UseOwnContent() const
{
    return GetFlag(UseOwnContentField);
}

void TEventItemRec::SetUseOwnContent(bool AValue)
{
    SetFlag(UseOwnContentField, AValue);
}

bool TEventItemRec::UseOwnPlace() const
{
    return GetFlag(UseOwnPlaceField);
}

void TEventItemRec::SetUseOwnPlace(bool AValue)
{
    SetFlag(UseOwnPlaceField, AValue);
}

bool TEventItemRec::UseOwnTimeSetting() const
{
    return GetFlag(UseOwnTimeSettingField);
}

void TEventItemRec::SetUseOwnTimeSetting(bool AValue)
{
    SetFlag(UseOwnTimeSettingField, AValue);
}

bool TEventItemRec::UseOwnPriority() const
{
    return GetFlag(UseOwnPriorityField);
}

void TEventItemRec::SetUseOwnPriority(bool AValue)
{
    SetFlag(UseOwnPriorityField, AValue);
}

bool TEventItemRec::UseOwnRemindSetting() const
{
    return GetFlag(UseOwnRemindSettingField);
}

void TEventItemRec::SetUseOwnRemindSetting(bool AValue)
{
    SetFlag(UseOwnRemindSettingField, AValue);
}

bool TEventItemRec::UseOwnRemindSoundFile() const
{
    return GetFlag(UseOwnRemindSoundFileField);
}

void TEventItemRec::SetUseOwnRemindSoundFile(bool AValue)
{
    SetFlag(UseOwnRemindSoundFileField, AValue);
}

bool TEventItemRec::UseOwnRemindActions() const
{
    return GetFlag(UseOwnRemindActionsField);
}

void TEventItemRec::SetUseOwnRemindActions(bool AValue)
{
    SetFlag(UseOwnRemindActionsField, AValue);
}

bool TEventItemRec::UseOwnComment() const
{
    return GetFlag(UseOwnCommentField);
}

void TEventItemRec::SetUseOwnComment(bool AValue)
{
    SetFlag(UseOwnCommentField, AValue);
}

bool TEventItemRec::UseOwnMobileComment() const
{
    return GetFlag(UseOwnMobileCommentField);
}

void TEventItemRec::SetUseOwnMobileComment(bool AValue)
{
    SetFlag(UseOwnMobileCommentField, AValue);
}
