// What the event and task utilities read from event data: the remind and due
// time, the length, and the copying of event data from one holder to another.

#include "DataSet.h"
#include "DateTimeCore.h"
#include "EventTaskTestSupport.h"
#include "EventTaskUtils.h"
#include "qvCompressedField.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Takes seconds as well, which the test of the length needs for its case of 10:00:59.
TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0)
{
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, ASecond, 0);
}

// Event data held in memory.
class TFakeEventInfo : public IWritableEventInfo {
public:
    bool GetAttachmentFlag() const override { return AttachmentFlag; }
    int32_t GetLabelID() const override { return LabelID; }
    QString GetContent() const override { return Content; }
    QString GetPlace() const override { return Place; }
    TDateTime GetStartTime() const override { return StartTime; }
    TDateTime GetEndTime() const override { return EndTime; }
    bool GetWholeDayFlag() const override { return WholeDayFlag; }
    TXoPriority GetPriority() const override { return Priority; }
    TRemindType GetRemindType() const override { return RemindType; }
    int64_t GetRemindBeforeMinutes() const override { return RemindBeforeMinutes; }
    QString GetRemindSoundFile() const override { return RemindSoundFile; }
    QString GetRemindActions() const override { return RemindActions; }
    TDateTime GetRemindSpecialTime() const override { return RemindSpecialTime; }
    // This holder has no comment field, so whoever reads it through the interface must cope with
    // null. The last test uses this.
    TField* GetCommentField() const override { return nullptr; }
    QString GetAttachments() const override { return Attachments; }
    void SetAttachmentFlag(bool AValue) override { AttachmentFlag = AValue; }
    void SetLabelID(int32_t AValue) override { LabelID = AValue; }
    void SetContent(const QString& AValue) override { Content = AValue; }
    void SetPlace(const QString& AValue) override { Place = AValue; }
    void SetStartTime(TDateTime AValue) override { StartTime = AValue; }
    void SetEndTime(TDateTime AValue) override { EndTime = AValue; }
    void SetWholeDayFlag(bool AValue) override { WholeDayFlag = AValue; }
    void SetPriority(TXoPriority AValue) override { Priority = AValue; }
    void SetRemindType(TRemindType AValue) override { RemindType = AValue; }
    void SetRemindBeforeMinutes(int64_t AValue) override { RemindBeforeMinutes = AValue; }
    void SetRemindSoundFile(const QString& AValue) override { RemindSoundFile = AValue; }
    void SetRemindActions(const QString& AValue) override { RemindActions = AValue; }
    void SetRemindSpecialTime(TDateTime AValue) override { RemindSpecialTime = AValue; }
    void SetAttachments(const QString& AValue) override { Attachments = AValue; }

    // The fields are public so that a test can set and check them directly, while the utilities
    // under test go through the interface.
    bool AttachmentFlag = false;
    int32_t LabelID = 1;
    QString Content;
    QString Place;
    // A null date stands for a missing one.
    TDateTime StartTime = NullDateTime;
    TDateTime EndTime = NullDateTime;
    bool WholeDayFlag = false;
    TXoPriority Priority = TXoPriority::xopNormal;
    TRemindType RemindType = TRemindType::rtNoRemind;
    int64_t RemindBeforeMinutes = 0;
    QString RemindSoundFile;
    QString RemindActions;
    TDateTime RemindSpecialTime = NullDateTime;
    QString Attachments;
};

TEST(EventInfoUtilsTest, RemindAndDueTimesByRemindType)
{
    const TDateTime start = At(2030, 3, 4, 10);
    const TDateTime end = At(2030, 3, 4, 12, 30);
    const TDateTime special = At(2030, 3, 3, 18);
    // The type chooses the date to count from: 10:00 less 15 minutes gives 09:45, and a negative
    // number moves the reminder behind the start, so -10 gives 10:10. A fixed moment ignores the
    // minutes. Its due time is the end, or the start if there is no end. If the date to count from
    // is missing, both results are null, not a time 15 minutes before the null date.
    const struct {
        const char* Name;
        TRemindType Type;
        int64_t Minutes;
        TDateTime Start, End;
        TDateTime Remind, Due;
    } cases[] = {
        {"no reminder", TRemindType::rtNoRemind, 15, start, end, NullDateTime, start},
        {"before the start", TRemindType::rtBeforeStartTime, 15, start, end, At(2030, 3, 4, 9, 45), start},
        {"a day before the start", TRemindType::rtBeforeStartTime, 1440, start, end, At(2030, 3, 3, 10), start},
        {"after the start", TRemindType::rtBeforeStartTime, -10, start, end, At(2030, 3, 4, 10, 10), start},
        {"before the end", TRemindType::rtBeforeEndTime, 30, start, end, At(2030, 3, 4, 12), end},
        {"at a moment", TRemindType::rtAtSpecialTime, 15, start, end, special, end},
        {"at a moment, no end", TRemindType::rtAtSpecialTime, 15, start, NullDateTime, special, start},
        {"at a moment, no dates", TRemindType::rtAtSpecialTime, 15, NullDateTime, NullDateTime, special, NullDateTime},
        {"before a missing start", TRemindType::rtBeforeStartTime, 15, NullDateTime, end, NullDateTime, NullDateTime},
        {"before a missing end", TRemindType::rtBeforeEndTime, 15, start, NullDateTime, NullDateTime, NullDateTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeEventInfo info;
        info.RemindType = c.Type;
        info.RemindBeforeMinutes = c.Minutes;
        info.StartTime = c.Start;
        info.EndTime = c.End;
        // Set in every case, so the types that do not use it have to ignore it.
        info.RemindSpecialTime = special;
        const TDateTime remind = TEventTaskUtils::GetNextRemindTime(info);
        // The remind time may be calculated, so it is compared through SameDateTime. The due time
        // is the start or the end unchanged and is compared exactly.
        EXPECT_TRUE(TDateUtils::SameDateTime(remind, c.Remind)) << remind;
        EXPECT_EQ(TEventTaskUtils::GetDueTime(info), c.Due);
    }
}

TEST(EventInfoUtilsTest, TheLengthIsInWholeMinutesAndNeverNegative)
{
    // The second pair is one second apart and still counts as 1 minute, so the length is not the
    // elapsed time rounded down. An end before the start gives 0 instead of -60, and a missing
    // date gives 0 instead of a span reaching back to the null date.
    const struct {
        TDateTime Start, End;
        int64_t Minutes;
    } cases[] = {
        {At(2030, 3, 4, 10), At(2030, 3, 4, 11, 30), 90},
        {At(2030, 3, 4, 10, 0, 59), At(2030, 3, 4, 10, 1, 0), 1},
        {At(2030, 3, 4, 10), At(2030, 3, 5, 10), 1440},
        {At(2030, 3, 4, 11), At(2030, 3, 4, 10), 0},
        {NullDateTime, At(2030, 3, 4, 10), 0},
        {At(2030, 3, 4, 10), NullDateTime, 0},
    };
    for (const auto& c : cases) {
        TFakeEventInfo info;
        info.StartTime = c.Start;
        info.EndTime = c.End;
        EXPECT_EQ(TEventTaskUtils::GetDurationMinutes(info), c.Minutes) << c.Start << " " << c.End;
    }
}

TEST(EventInfoUtilsTest, CopyingTakesEverythingButTheAttachmentFlag)
{
    // Every field set here differs from its default in TFakeEventInfo, so one that is not copied
    // shows up in the checks below.
    TFakeEventInfo source;
    source.AttachmentFlag = true;
    source.LabelID = 7;
    source.Content = QStringLiteral("Dentist");
    source.Place = QStringLiteral("Main Street 5");
    source.StartTime = At(2030, 3, 4, 10);
    source.EndTime = At(2030, 3, 4, 11);
    source.WholeDayFlag = true;
    source.Priority = TXoPriority::xopHighest;
    source.RemindType = TRemindType::rtAtSpecialTime;
    source.RemindBeforeMinutes = 45;
    source.RemindSpecialTime = At(2030, 3, 3, 20);
    source.RemindSoundFile = QStringLiteral("Bell.wav");
    source.RemindActions = QStringLiteral("<a/>");
    source.Attachments = QStringLiteral("0 /tmp/x.txt");
    TFakeEventInfo dest;
    TEventTaskUtils::CopyEvent(source, dest);
    // The source has the flag set, yet the destination keeps its own false, although the
    // attachments themselves are copied.
    EXPECT_FALSE(dest.AttachmentFlag);
    dest.AttachmentFlag = true;
    EXPECT_EQ(dest.LabelID, 7);
    EXPECT_EQ(dest.Content, source.Content);
    EXPECT_EQ(dest.Place, source.Place);
    EXPECT_EQ(dest.StartTime, source.StartTime);
    EXPECT_EQ(dest.EndTime, source.EndTime);
    EXPECT_TRUE(dest.WholeDayFlag);
    EXPECT_EQ(dest.Priority, TXoPriority::xopHighest);
    EXPECT_EQ(dest.RemindType, TRemindType::rtAtSpecialTime);
    EXPECT_EQ(dest.RemindBeforeMinutes, 45);
    EXPECT_EQ(dest.RemindSpecialTime, source.RemindSpecialTime);
    EXPECT_EQ(dest.RemindSoundFile, source.RemindSoundFile);
    EXPECT_EQ(dest.RemindActions, source.RemindActions);
    EXPECT_EQ(dest.Attachments, source.Attachments);
}

TEST(EventInfoUtilsTest, AReminderSnapshotTakesTheEventDataAndKeepsItsOwnOccurrence)
{
    TReminderInfo info;
    // A new snapshot has neither an occurrence nor a reminder: both times are null until they are
    // set.
    EXPECT_EQ(info.ScheduledTime(), NullDateTime);
    EXPECT_EQ(info.NextRemindTime(), NullDateTime);
    // These four values are not part of the event data interface, so Update cannot take them from
    // the occurrence. They are set before it to show that it does not reset them.
    info.SetScheduledTime(At(2030, 3, 4, 10));
    info.SetModifier(3);
    info.SetIsPrivate(true);
    info.SetAttendees({2});
    TFakeEventInfo occurrence;
    occurrence.Content = QStringLiteral("Standup");
    occurrence.Place = QStringLiteral("Room 1");
    occurrence.LabelID = 4;
    occurrence.WholeDayFlag = true;
    occurrence.RemindSoundFile = QStringLiteral("Bell.wav");
    occurrence.RemindActions = QStringLiteral("<a/>");
    occurrence.StartTime = At(2030, 3, 4, 10);
    occurrence.EndTime = At(2030, 3, 4, 10, 15);
    occurrence.RemindType = TRemindType::rtBeforeStartTime;
    occurrence.RemindBeforeMinutes = 5;
    // Takes over the displayed data and also works out the due and remind time from the dates and
    // the remind settings.
    info.Update(occurrence);
    EXPECT_EQ(info.Content(), occurrence.Content);
    EXPECT_EQ(info.Place(), occurrence.Place);
    EXPECT_EQ(info.LabelID(), 4);
    EXPECT_TRUE(info.WholeDayFlag());
    EXPECT_EQ(info.RemindSoundFile(), occurrence.RemindSoundFile);
    EXPECT_EQ(info.RemindActions(), occurrence.RemindActions);
    // A reminder before the start makes the start the due time, and 5 minutes before 10:00 gives
    // the 09:55 checked next.
    EXPECT_EQ(info.DueTime(), At(2030, 3, 4, 10));
    EXPECT_TRUE(TDateUtils::SameDateTime(info.NextRemindTime(), At(2030, 3, 4, 9, 55)));
    EXPECT_EQ(info.ScheduledTime(), At(2030, 3, 4, 10));
    EXPECT_EQ(info.Modifier(), 3);
    EXPECT_TRUE(info.IsPrivate());
    EXPECT_EQ(info.Attendees(), (TIntegerDynArray{2}));
    // Right after Update the snapshot and the occurrence agree, so nothing counts as modified.
    EXPECT_FALSE(info.GeneralInfoModified(occurrence));
    // Only the letter case changes, and that is already a modification.
    occurrence.RemindSoundFile = QStringLiteral("BELL.wav");
    EXPECT_TRUE(info.GeneralInfoModified(occurrence));
}

using EventInfoCopyTest = TEventTaskFileTest;

TEST_F(EventInfoCopyTest, TheCommentIsCopiedInTheFormOfTheDestinationRow)
{
    // Repeated 50 times, 1600 bytes in all, so that the compressed form differs clearly from the
    // text.
    const QByteArray comment = QByteArray("A comment that compresses well. ").repeated(50);
    auto source = TTestEventTask::Create(NullID, false);
    // The mark is set before the text is loaded, so the field is filled in the compressed form.
    source->FieldByName(QStringLiteral("C_CommentIsCompressed")).SetAsInteger(1);
    TCompressedField::LoadFromBytes(*source->GetCommentField(), comment);
    // The test needs this: if the source held the plain text, copying the bytes unchanged would
    // pass as well.
    ASSERT_NE(source->GetCommentField()->AsBytes(), comment);
    auto dest = TTestEventTask::Create(NullID, false);
    // The destination asks for the plain form, the opposite of the source.
    dest->FieldByName(QStringLiteral("C_CommentIsCompressed")).SetAsInteger(0);

    TEventTaskUtils::CopyEvent(*source, *dest);
    // Reads the raw bytes, not the decoded text. A copy of the source's bytes would fail here.
    EXPECT_EQ(dest->GetCommentField()->AsBytes(), comment);
    // Saved and loaded again by its key, to show that the mark and the bytes in the stored row
    // still fit each other.
    dest->Save();
    auto stored = TTestEventTask::Create(dest->Key(), false);
    EXPECT_EQ(TCompressedField::SaveToBytes(*stored->GetCommentField()), comment);

    // Event data without a comment leaves the destination's comment alone.
    TFakeEventInfo bare;
    // The comment field of this source is null, so there is nothing to copy from.
    TEventTaskUtils::CopyEvent(bare, *stored);
    EXPECT_EQ(TCompressedField::SaveToBytes(*stored->GetCommentField()), comment);
}

} // namespace
