#pragma once

// What events, tasks and changed occurrences of a repeating event share, read
// (IEventInfo) and written (IWritableEventInfo) alike: the reminder window,
// the reminder rows and the copying of event data see all three through it.
// Implemented without reference counting: whoever made the object owns it.

#include "EventTaskTypes.h"
#include "XoTypes.h"
#include "qvTypes.h"

#include <QString>

#include <cstdint>

class TField;

class IEventInfo {
public:
    virtual ~IEventInfo() = default;
    virtual bool GetAttachmentFlag() const = 0;
    virtual int32_t GetLabelID() const = 0;
    virtual QString GetContent() const = 0;
    virtual QString GetPlace() const = 0;
    // NullDateTime when empty.
    virtual TDateTime GetStartTime() const = 0;
    virtual TDateTime GetEndTime() const = 0;
    virtual bool GetWholeDayFlag() const = 0;
    virtual TXoPriority GetPriority() const = 0;
    virtual TRemindType GetRemindType() const = 0;
    // An empty column reads 0.
    virtual int64_t GetRemindBeforeMinutes() const = 0;
    virtual QString GetRemindSoundFile() const = 0;
    virtual QString GetRemindActions() const = 0;
    virtual TDateTime GetRemindSpecialTime() const = 0;
    // The comment blob field of the row; nullptr when the row has none.
    virtual TField* GetCommentField() const = 0;
    // The attachment list as text.
    virtual QString GetAttachments() const = 0;
};

class IWritableEventInfo : public IEventInfo {
public:
    virtual void SetAttachmentFlag(bool AValue) = 0;
    virtual void SetLabelID(int32_t AValue) = 0;
    virtual void SetContent(const QString& AValue) = 0;
    virtual void SetPlace(const QString& AValue) = 0;
    virtual void SetStartTime(TDateTime AValue) = 0;
    virtual void SetEndTime(TDateTime AValue) = 0;
    virtual void SetWholeDayFlag(bool AValue) = 0;
    virtual void SetPriority(TXoPriority AValue) = 0;
    virtual void SetRemindType(TRemindType AValue) = 0;
    virtual void SetRemindBeforeMinutes(int64_t AValue) = 0;
    virtual void SetRemindSoundFile(const QString& AValue) = 0;
    virtual void SetRemindActions(const QString& AValue) = 0;
    virtual void SetRemindSpecialTime(TDateTime AValue) = 0;
    virtual void SetAttachments(const QString& AValue) = 0;
};
