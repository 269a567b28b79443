#include "EventItem.h"

#include "CommentColumns.h"
#include "DataSet.h"
#include "EventItemGateway.h"
#include "EventTaskUtils.h"
#include "qvCompressedField.h"
#include "qvDataMapperBase.h"
#include "qvDateUtils.h"

namespace {
const QString CommentField = QStringLiteral("C_Comment");
constexpr TDateTime OneMinute = 1.0 / 1440.0;

bool IsMidnight(TDateTime AValue)
{
    return TDateUtils::SameTime(TDateUtils::TimeOf(AValue), 0.0);
}

// Case-sensitive in the user's locale.
bool SameContentText(const QString& A, const QString& B)
{
    return A == B;
}

// Letter case ignored, in the user's locale.
bool SameTextIgnoringCase(const QString& A, const QString& B)
{
    return QString::compare(A, B, Qt::CaseInsensitive) == 0;
}
} // namespace

TEventItem::TEventItem() = default;

TEventItem::~TEventItem()
{
    // The interface belongs to the event object, which goes after it.
    FEventInfo = nullptr;
    FEventObject.reset();
}

TDomainObjectPtr<TEventItem> TEventItem::Create(int32_t AEventID, IWritableEventInfo* AEventInfo,
                                                TDateTime AScheduledTime)
{
    const int32_t key = TEventItemGateway::GetEventItemID(AEventID, AScheduledTime);
    TDomainObjectPtr<TEventItem> item = Create(key, false);
    if (item->IsNew()) {
        item->SetEventID(AEventID);
        item->SetScheduledTime(AScheduledTime);
    }
    item->AttachEvent(AEventInfo);
    return item;
}

TDomainObjectPtr<TEventItem> TEventItem::Create(int32_t AEventItemID, IWritableEventInfo* AEventInfo)
{
    TDomainObjectPtr<TEventItem> item = Create(AEventItemID, false);
    item->AttachEvent(AEventInfo);
    return item;
}

TDomainObjectPtr<TEventItem> TEventItem::CreateCopy(TEventItem* ASource, IWritableEventInfo* AEventInfo)
{
    TDomainObjectPtr<TEventItem> item = Create(NullID, false);
    item->EnsureEditMode();
    TDataMapper::CopyDataHolder(ASource->DataHolder(), item->DataHolder(), false);
    item->AttachEvent(AEventInfo);
    return item;
}

void TEventItem::SetEventObject(std::unique_ptr<TObject> AValue)
{
    FEventObject = std::move(AValue);
}

TField* TEventItem::CommentField() const
{
    return DataHolder() ? DataHolder()->DataSet()->FindField(::CommentField) : nullptr;
}

bool TEventItem::AttachmentFlag() const
{
    return FEventInfo ? FEventInfo->GetAttachmentFlag() : false;
}

void TEventItem::SetAttachmentFlag(bool AValue)
{
    if (FEventInfo)
        FEventInfo->SetAttachmentFlag(AValue);
}

QString TEventItem::Attachments() const
{
    return FEventInfo ? FEventInfo->GetAttachments() : QString();
}

void TEventItem::SetAttachments(const QString& AValue)
{
    if (FEventInfo)
        FEventInfo->SetAttachments(AValue);
}

void TEventItem::InitNewObject()
{
    TInherited::InitNewObject();
    FieldByName(CommentIsCompressedField).SetAsInteger(1);
}

void TEventItem::AttachEvent(IWritableEventInfo* AEventInfo)
{
    FEventInfo = AEventInfo;
    if (!FEventInfo || ReadOnly())
        return;
    RefreshFromEvent();
    SetModified(false);
    FReadTiming = Timing();
}

bool TOccurrenceTiming::Same(const TOccurrenceTiming& AOther) const
{
    return TDateUtils::SameDateTime(StartTime, AOther.StartTime) && TDateUtils::SameDateTime(EndTime, AOther.EndTime) &&
           WholeDayFlag == AOther.WholeDayFlag && RemindType == AOther.RemindType &&
           RemindBeforeMinutes == AOther.RemindBeforeMinutes &&
           TDateUtils::SameDateTime(RemindSpecialTime, AOther.RemindSpecialTime);
}

TOccurrenceTiming TEventItem::Timing() const
{
    return {StartTime(), EndTime(), WholeDayFlag(), RemindType(), RemindBeforeMinutes(), RemindSpecialTime()};
}

TOccurrenceTiming TEventItem::SeriesTiming() const
{
    if (!FEventInfo)
        return Timing();
    const IWritableEventInfo& event = *FEventInfo;
    // As a new occurrence takes them from the event.
    const TDateTime start = ScheduledTime();
    return {start,
            start + TEventTaskUtils::GetDurationMinutes(event) * OneMinute,
            event.GetWholeDayFlag(),
            event.GetRemindType(),
            event.GetRemindBeforeMinutes(),
            event.GetRemindSpecialTime()};
}

void TEventItem::RefreshFromEvent()
{
    const IWritableEventInfo& event = *FEventInfo;
    if (!UseOwnLabelAndColor())
        TEventItemRec::SetLabelID(event.GetLabelID());
    if (!UseOwnContent())
        TEventItemRec::SetContent(event.GetContent());
    if (!UseOwnPlace())
        TEventItemRec::SetPlace(event.GetPlace());
    if (!UseOwnTimeSetting()) {
        TEventItemRec::SetStartTime(ScheduledTime());
        TEventItemRec::SetEndTime(StartTime() + TEventTaskUtils::GetDurationMinutes(event) * OneMinute);
        TEventItemRec::SetWholeDayFlag(event.GetWholeDayFlag());
    }
    if (!UseOwnPriority())
        TEventItemRec::SetPriority(event.GetPriority());
    if (!UseOwnRemindSetting()) {
        TEventItemRec::SetRemindType(event.GetRemindType());
        TEventItemRec::SetRemindBeforeMinutes(event.GetRemindBeforeMinutes());
        TEventItemRec::SetRemindSpecialTime(event.GetRemindSpecialTime());
    }
    if (!UseOwnRemindSoundFile())
        TEventItemRec::SetRemindSoundFile(event.GetRemindSoundFile());
    if (!UseOwnRemindActions())
        TEventItemRec::SetRemindActions(event.GetRemindActions());
    if (!UseOwnComment()) {
        TField* eventComment = event.GetCommentField();
        TField* ownComment = CommentField();
        if (eventComment && ownComment)
            TCompressedField::AssignTo(*eventComment, *ownComment);
    }
}

void TEventItem::DeriveFlags()
{
    if (!FEventInfo)
        return;
    const IWritableEventInfo& event = *FEventInfo;
    SetUseOwnLabelAndColor(LabelID() != event.GetLabelID());
    SetUseOwnContent(!SameContentText(Content(), event.GetContent()));
    SetUseOwnPlace(!SameContentText(Place(), event.GetPlace()));
    SetUseOwnTimeSetting(!(TDateUtils::SameDateTime(StartTime(), event.GetStartTime()) &&
                           TDateUtils::SameDateTime(EndTime(), event.GetEndTime()) &&
                           WholeDayFlag() == event.GetWholeDayFlag()));
    SetUseOwnPriority(Priority() != event.GetPriority());
    SetUseOwnRemindSetting(!(RemindType() == event.GetRemindType() &&
                             RemindBeforeMinutes() == event.GetRemindBeforeMinutes() &&
                             TDateUtils::SameDateTime(RemindSpecialTime(), event.GetRemindSpecialTime())));
    // File names are compared exactly: names that differ in case are different files here.
    SetUseOwnRemindSoundFile(RemindSoundFile() != event.GetRemindSoundFile());
    SetUseOwnRemindActions(!SameTextIgnoringCase(RemindActions(), event.GetRemindActions()));
    TField* eventComment = event.GetCommentField();
    TField* ownComment = CommentField();
    if (eventComment && ownComment)
        SetUseOwnComment(!TCompressedField::SameValue(*ownComment, *eventComment));
    SetUseOwnMobileComment(false);
}

bool TEventItem::UseOwnInfo()
{
    DeriveFlags();
    return UseOwnLabelAndColor() || UseOwnContent() || UseOwnPlace() || UseOwnTimeSetting() || UseOwnPriority() ||
           UseOwnRemindSetting() || UseOwnRemindSoundFile() || UseOwnRemindActions() || UseOwnComment();
}

void TEventItem::PrepareForSave()
{
    TInherited::PrepareForSave();
    if (WholeDayFlag()) {
        if (StartTime() != NullDateTime && !IsMidnight(StartTime()))
            TEventItemRec::SetStartTime(TDateUtils::DateOf(StartTime()));
        if (EndTime() != NullDateTime && !IsMidnight(EndTime()))
            TEventItemRec::SetEndTime(TDateUtils::DateOf(EndTime()));
    } else if (StartTime() != NullDateTime && EndTime() != NullDateTime && IsMidnight(StartTime()) &&
               IsMidnight(EndTime())) {
        TEventItemRec::SetWholeDayFlag(true);
    }
    DeriveFlags();
}
