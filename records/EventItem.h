#pragma once

// A changed occurrence kept in step with its event: on loading, every group
// whose use-own flag is clear takes the event's current value, and at each
// save the flags are derived again by comparing the row with the event. A
// new occurrence starts as a copy of the event at its scheduled time. The
// event is seen through its IWritableEventInfo, which must outlive the
// occurrence; the occurrence shares the event's attachments.

#include "EventIntf.h"
#include "EventItemRec.h"

#include <memory>

// What an occurrence's reminder is computed from: its time and its reminder.
struct TOccurrenceTiming {
    TDateTime StartTime = NullDateTime;
    TDateTime EndTime = NullDateTime;
    bool WholeDayFlag = false;
    TRemindType RemindType = TRemindType::rtNoRemind;
    int64_t RemindBeforeMinutes = 0;
    TDateTime RemindSpecialTime = NullDateTime;

    // Moments compared as the same moment.
    bool Same(const TOccurrenceTiming& AOther) const;
};

class TEventItem : public TEventItemRec, public IWritableEventInfo {
    QV_DOMAIN_CLASS(TEventItem, TEventItemRec)
public:
    TEventItem();
    ~TEventItem() override;

    // The occurrence of the event scheduled at that moment: its stored row
    // when there is one, else a new object for it.
    static TDomainObjectPtr<TEventItem> Create(int32_t AEventID, IWritableEventInfo* AEventInfo,
                                               TDateTime AScheduledTime);
    // The stored row of that key.
    static TDomainObjectPtr<TEventItem> Create(int32_t AEventItemID, IWritableEventInfo* AEventInfo);
    // A copy of the occurrence's row as it is in memory (its key included),
    // seen through another event (a copy of its event); not modified.
    static TDomainObjectPtr<TEventItem> CreateCopy(TEventItem* ASource, IWritableEventInfo* AEventInfo);

    // The C_Comment blob field of the row.
    TField* CommentField() const;

    // Derives the flags, then answers whether any group keeps its own value.
    bool UseOwnInfo();

    // The occurrence's time and reminder: as they are now; as the event gives
    // them at its scheduled time (what the occurrence has without a row of
    // its own); as they were when the occurrence was read or made.
    TOccurrenceTiming Timing() const;
    TOccurrenceTiming SeriesTiming() const;
    const TOccurrenceTiming& ReadTiming() const { return FReadTiming; }

    // The event's attachments.
    bool AttachmentFlag() const;
    void SetAttachmentFlag(bool AValue) override;
    QString Attachments() const;
    void SetAttachments(const QString& AValue) override;

    // An object that owns the event: freed with the occurrence, after it let
    // go of the event's interface.
    void SetEventObject(std::unique_ptr<TObject> AValue);

    // ---- IEventInfo / IWritableEventInfo over the row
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
    TField* GetCommentField() const override { return CommentField(); }
    QString GetAttachments() const override { return Attachments(); }
    void SetLabelID(int32_t AValue) override { TEventItemRec::SetLabelID(AValue); }
    void SetContent(const QString& AValue) override { TEventItemRec::SetContent(AValue); }
    void SetPlace(const QString& AValue) override { TEventItemRec::SetPlace(AValue); }
    void SetStartTime(TDateTime AValue) override { TEventItemRec::SetStartTime(AValue); }
    void SetEndTime(TDateTime AValue) override { TEventItemRec::SetEndTime(AValue); }
    void SetWholeDayFlag(bool AValue) override { TEventItemRec::SetWholeDayFlag(AValue); }
    void SetPriority(TXoPriority AValue) override { TEventItemRec::SetPriority(AValue); }
    void SetRemindType(TRemindType AValue) override { TEventItemRec::SetRemindType(AValue); }
    void SetRemindBeforeMinutes(int64_t AValue) override { TEventItemRec::SetRemindBeforeMinutes(AValue); }
    void SetRemindSoundFile(const QString& AValue) override { TEventItemRec::SetRemindSoundFile(AValue); }
    void SetRemindActions(const QString& AValue) override { TEventItemRec::SetRemindActions(AValue); }
    void SetRemindSpecialTime(TDateTime AValue) override { TEventItemRec::SetRemindSpecialTime(AValue); }

    static QString ClassGetNameFieldName(TDomainClass) { return QStringLiteral("C_Subject"); }

    // The whole-day rule, then the flags derived.
    void PrepareForSave() override;

protected:
    // New rows keep their comment compressed.
    void InitNewObject() override;

private:
    // Keeps the event's interface and refreshes the groups that follow it.
    void AttachEvent(IWritableEventInfo* AEventInfo);
    void RefreshFromEvent();
    void DeriveFlags();

    std::unique_ptr<TObject> FEventObject;
    IWritableEventInfo* FEventInfo = nullptr;
    TOccurrenceTiming FReadTiming;
};
