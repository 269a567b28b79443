#pragma once

// One changed occurrence of a repeating event: a row of T_EventItem, named by
// its event and its scheduled date-time (its place in the series). Each group
// of values has a use-own flag: while it is clear the row repeats the event's
// value.

#include "OptionTypes.h"
#include "XoModificationTrackObject.h"
#include "XoTypes.h"

#include <QString>

class TEventItemRec : public TXoModificationTrackObjectBase {
    QV_DOMAIN_CLASS(TEventItemRec, TXoModificationTrackObjectBase)
public:
    TEventItemRec();

    static QString ClassGetTableNameWithoutPrefix(TDomainClass) { return QStringLiteral("EventItem"); }
    // The view of the rows the user may see (TXoDBFileBase::PartRowsRelation).
    static QString ClassGetTableName(TDomainClass AClass);

    int32_t EventID() const;
    void SetEventID(int32_t AValue);
    TDateTime ScheduledTime() const;
    void SetScheduledTime(TDateTime AValue);
    int32_t LabelID() const;
    void SetLabelID(int32_t AValue);
    QString Content() const;
    void SetContent(const QString& AValue);
    QString Place() const;
    void SetPlace(const QString& AValue);
    TDateTime StartTime() const;
    void SetStartTime(TDateTime AValue);
    TDateTime EndTime() const;
    void SetEndTime(TDateTime AValue);
    bool WholeDayFlag() const;
    void SetWholeDayFlag(bool AValue);
    TXoPriority Priority() const;
    void SetPriority(TXoPriority AValue);
    TRemindType RemindType() const;
    void SetRemindType(TRemindType AValue);
    // An empty column reads 0; values beyond the column's 32 bits are stored
    // at its bound.
    int64_t RemindBeforeMinutes() const;
    void SetRemindBeforeMinutes(int64_t AValue);
    TDateTime RemindSpecialTime() const;
    void SetRemindSpecialTime(TDateTime AValue);
    QString RemindSoundFile() const;
    void SetRemindSoundFile(const QString& AValue);
    QString RemindActions() const;
    void SetRemindActions(const QString& AValue);
    QString CommentPlainText() const;
    void SetCommentPlainText(const QString& AValue);

    bool UseOwnLabelAndColor() const;
    void SetUseOwnLabelAndColor(bool AValue);
    bool UseOwnContent() const;
    void SetUseOwnContent(bool AValue);
    bool UseOwnPlace() const;
    void SetUseOwnPlace(bool AValue);
    // Start, end and whole-day flag.
    bool UseOwnTimeSetting() const;
    void SetUseOwnTimeSetting(bool AValue);
    bool UseOwnPriority() const;
    void SetUseOwnPriority(bool AValue);
    // Remind type, minutes before and special time.
    bool UseOwnRemindSetting() const;
    void SetUseOwnRemindSetting(bool AValue);
    bool UseOwnRemindSoundFile() const;
    void SetUseOwnRemindSoundFile(bool AValue);
    bool UseOwnRemindActions() const;
    void SetUseOwnRemindActions(bool AValue);
    bool UseOwnComment() const;
    void SetUseOwnComment(bool AValue);
    bool UseOwnMobileComment() const;
    void SetUseOwnMobileComment(bool AValue);

    int32_t RecordTypeID() const override { return -2; }
    QString RecordTypePluralName() const override;

protected:
    bool GetFlag(const QString& AFieldName) const;
    void SetFlag(const QString& AFieldName, bool AValue);
};
