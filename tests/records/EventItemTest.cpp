// Changed occurrences of a repeating event: a new one copies the event at its
// scheduled time, loading refreshes the groups that follow the event, the save
// derives the use-own flags, rows are found again to the millisecond, and the
// event's C_HasSpecialItem follows every write. The event is an event row
// inserted by SQL, seen through a small IWritableEventInfo over the row; the
// events' own mapper sets C_HasSpecialItem.

#include "CalendarMgr.h"
#include "DataSet.h"
#include "DateTimeCore.h"
#include "EventItem.h"
#include "EventItemGateway.h"
#include "EventItemMapper.h"
#include "EventTaskTestSupport.h"
#include "qvCompressedField.h"
#include "qvDateUtils.h"
#include "qvMapperRegistry.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Key of the one event row SetUp inserts. The tests use it for occurrences and gateway lookups,
// and EventKey + 1 stands for an event that has no occurrences.
constexpr int32_t EventKey = 40;

// Parts left out are zero, so At(2030, 5, 3) is midnight. The millisecond part serves the lookup
// test, where one millisecond decides whether a row is found.
TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0, int AMSec = 0)
{
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, ASecond, AMSec);
}

// The event's values through its row (an offline copy kept in edit state).
class TRowEvent : public IWritableEventInfo {
public:
    // The edit state is entered here once because the setters below write their fields without
    // asking for it. FRow must be used for that, since ARow has already been moved from. Nothing
    // here posts, so a setter changes what occurrences see through this object but not the row in
    // T_Event.
    explicit TRowEvent(IDataSetSourcePtr ARow) : FRow(std::move(ARow)) { FRow->Edit(); }

    bool GetAttachmentFlag() const override { return F("C_AttachmentFlag").AsInteger() != 0; }
    int32_t GetLabelID() const override { return F("C_LabelID").AsInteger(); }
    QString GetContent() const override { return F("C_Subject").AsString(); }
    QString GetPlace() const override { return F("C_Location").AsString(); }
    TDateTime GetStartTime() const override { return F("C_StartTime").AsDateTime(); }
    TDateTime GetEndTime() const override { return F("C_EndTime").AsDateTime(); }
    bool GetWholeDayFlag() const override { return F("C_AllDayFlag").AsInteger() != 0; }
    TXoPriority GetPriority() const override { return static_cast<TXoPriority>(F("C_Priority").AsInteger()); }
    TRemindType GetRemindType() const override { return static_cast<TRemindType>(F("C_RemindType").AsInteger()); }
    int64_t GetRemindBeforeMinutes() const override { return F("C_RemindBeforeMinutes").AsLargeInt(); }
    QString GetRemindSoundFile() const override { return F("C_RemindSound").AsString(); }
    QString GetRemindActions() const override { return F("C_RemindActions").AsString(); }
    // An empty column has to become NullDateTime here, so that "no special time" stays distinct
    // from a stored date. The INSERT in SetUp names no value for this column.
    TDateTime GetRemindSpecialTime() const override
    {
        return F("C_RemindSpecialTime").IsNull() ? NullDateTime : F("C_RemindSpecialTime").AsDateTime();
    }
    // Hands out the field itself, not its content, so whatever a caller loads into it lands in
    // this row copy. SetUp relies on that to give the event its comment.
    TField* GetCommentField() const override { return &F("C_Comment"); }
    QString GetAttachments() const override { return F("C_Attachments").AsString(); }

    void SetAttachmentFlag(bool AValue) override { F("C_AttachmentFlag").SetAsInteger(AValue ? 1 : 0); }
    void SetLabelID(int32_t AValue) override { F("C_LabelID").SetAsInteger(AValue); }
    void SetContent(const QString& AValue) override { F("C_Subject").SetAsString(AValue); }
    void SetPlace(const QString& AValue) override { F("C_Location").SetAsString(AValue); }
    void SetStartTime(TDateTime AValue) override { F("C_StartTime").SetAsDateTime(AValue); }
    void SetEndTime(TDateTime AValue) override { F("C_EndTime").SetAsDateTime(AValue); }
    void SetWholeDayFlag(bool AValue) override { F("C_AllDayFlag").SetAsInteger(AValue ? 1 : 0); }
    void SetPriority(TXoPriority AValue) override { F("C_Priority").SetAsInteger(static_cast<int>(AValue)); }
    void SetRemindType(TRemindType AValue) override { F("C_RemindType").SetAsInteger(static_cast<int>(AValue)); }
    void SetRemindBeforeMinutes(int64_t AValue) override { F("C_RemindBeforeMinutes").SetAsLargeInt(AValue); }
    void SetRemindSoundFile(const QString& AValue) override { F("C_RemindSound").SetAsString(AValue); }
    void SetRemindActions(const QString& AValue) override { F("C_RemindActions").SetAsString(AValue); }
    void SetRemindSpecialTime(TDateTime AValue) override { F("C_RemindSpecialTime").SetAsDateTime(AValue); }
    void SetAttachments(const QString& AValue) override { F("C_Attachments").SetAsString(AValue); }

private:
    // Const, yet it returns a writable field: the getters need it, and GetCommentField passes such
    // a field on.
    TField& F(const char* AName) const { return FRow->FieldByName(QLatin1String(AName)); }
    IDataSetSourcePtr FRow;
};

// Gives each test a new data file with one daily event in T_Event and an editable copy of it in
// FEvent. Occurrences are made against the copy, while HasSpecialItem and StoredFlags ask the
// tables, so a test can tell what was really written.
class EventItemTest : public TEventTaskFileTest {
protected:
    void SetUp() override
    {
        // The base class goes first: the INSERT and the query below need the data file it sets up.
        TEventTaskFileTest::SetUp();
        // A daily event at 10:00 for 90 minutes, reminding 15 minutes before.
        Exec({QStringLiteral(
                  "INSERT INTO T_Event (C_ID, C_Private, C_CreationTime, C_LastModificationTime, C_GUID, "
                  "C_DeletedFlag, C_AttachmentFlag, C_HasSpecialItem, C_LabelID, C_Subject, C_Location, C_StartTime, "
                  "C_EndTime, C_AllDayFlag, C_Priority, C_RemindType, C_RemindBeforeMinutes, C_RemindSound, "
                  "C_RemindActions, C_RecurrencePattern, C_RecurrenceFrequency, C_CalendarID, C_Workdays, "
                  "C_FirstDayOfWeek, C_CommentIsCompressed) VALUES (%1, 0, '2030-01-01', '2030-01-01', "
                  "'{0B4F3C1E-2D7A-4E55-8C21-7F1E0A9B3D64}', 0, 0, 0, 2, 'Stand-up', 'Room 4', '2030-05-01 10:00', "
                  "'2030-05-01 11:30', 0, 2, 1, 15, 'Alarm.wav', 'show', 1, 1, %2, 0, 0, 1)")
                  .arg(EventKey)
                  .arg(TCalendarMgr::Sole()->GregorianCalendarID())});
        // The copy is taken after the INSERT and does not follow the table from then on. That is
        // why C_HasSpecialItem is later read by SQL and not through FEvent.
        FEvent = std::make_unique<TRowEvent>(DBFile().Conn()->ExecuteQuery(
            QStringLiteral("SELECT * FROM T_Event WHERE C_ID = %1").arg(EventKey), TqvDataSetType::dstOffline));
        // The comment is loaded through TCompressedField because the INSERT only marks it as
        // compressed and supplies no content. It exists in the copy alone, not in T_Event.
        TCompressedField::LoadFromBytes(*FEvent->GetCommentField(), QByteArrayLiteral("Bring the figures"));
    }
    void TearDown() override
    {
        // The dataset came from the file's connection, so it is released before the base class
        // tears the file down.
        FEvent.reset();
        TEventTaskFileTest::TearDown();
    }

    // Gives the stored occurrence for that scheduled time if there is one, otherwise a new unsaved
    // one. The item works on FEvent through a plain pointer, so it must not be used after
    // TearDown.
    TDomainObjectPtr<TEventItem> Occurrence(TDateTime AScheduled)
    {
        return TEventItem::Create(EventKey, FEvent.get(), AScheduled);
    }
    bool HasSpecialItem()
    {
        // Queries the table each time, since the value is set there when occurrences are saved or
        // deleted.
        return Scalar(QStringLiteral("SELECT C_HasSpecialItem FROM T_Event WHERE C_ID = %1").arg(EventKey)).toInt() !=
               0;
    }
    // The use-own flags of the stored row, in column order, as 0/1 digits.
    QString StoredFlags(int32_t AKey)
    {
        // AKey is the occurrence's own key in T_EventItem, not the event's. The order of the
        // SELECT list fixes the order of the digits, and the case table relies on it.
        IDataSetSourcePtr row = DBFile().Conn()->ExecuteQuery(
            QStringLiteral("SELECT C_UseOwnLabel, C_UseOwnSubject, C_UseOwnLocation, C_UseOwnTimeSetting, "
                           "C_UseOwnPriority, C_UseOwnRemindSetting, C_UseOwnRemindSound, C_UseOwnRemindActions, "
                           "C_UseOwnComment, C_UseOwnMobileComment FROM T_EventItem WHERE C_ID = %1")
                .arg(AKey),
            TqvDataSetType::dstReader);
        row->First();
        // A missing row gives a text that no string of digits can equal, so a deleted row is never
        // mistaken for one whose flags are all 0.
        if (row->Eof())
            return QStringLiteral("no row");
        QString flags;
        for (int i = 0; i < row->FieldCount(); ++i)
            flags += QString::number(row->Fields()[i]->AsInteger());
        return flags;
    }

    // Must outlive the items made by Occurrence, which hold a plain pointer to it. Items local to
    // a test body are gone before TearDown resets it.
    std::unique_ptr<TRowEvent> FEvent;
};

TEST_F(EventItemTest, ANewOccurrenceIsTheEventAtItsScheduledTime)
{
    const TDateTime scheduled = At(2030, 5, 3, 10);
    TDomainObjectPtr<TEventItem> item = Occurrence(scheduled);
    EXPECT_TRUE(item->IsNew());
    // Taking over the event's values does not count as a change, so the item is new and still
    // unmodified.
    EXPECT_FALSE(item->Modified());
    EXPECT_EQ(item->EventID(), EventKey);
    EXPECT_TRUE(TDateUtils::SameDateTime(item->StartTime(), scheduled));
    // The event's length is kept, not its end: 10:00 to 11:30 is 90 minutes, which from 10:00 on 3
    // May gives 11:30 on 3 May.
    EXPECT_TRUE(TDateUtils::SameDateTime(item->EndTime(), At(2030, 5, 3, 11, 30)));
    EXPECT_EQ(item->Content(), QStringLiteral("Stand-up"));
    EXPECT_EQ(item->Place(), QStringLiteral("Room 4"));
    EXPECT_EQ(item->LabelID(), 2);
    EXPECT_EQ(item->RemindType(), TRemindType::rtBeforeStartTime);
    EXPECT_EQ(item->RemindBeforeMinutes(), 15);
    EXPECT_EQ(item->RemindSoundFile(), QStringLiteral("Alarm.wav"));
    EXPECT_EQ(item->RemindActions(), QStringLiteral("show"));
    // This text was never in T_Event, so finding it here shows that the values come from the event
    // object passed to Create.
    EXPECT_EQ(TCompressedField::SaveToBytes(*item->CommentField()), QByteArrayLiteral("Bring the figures"));
    EXPECT_EQ(item->Name(), QStringLiteral("Stand-up"));

    // The first occurrence unchanged keeps nothing of its own: the event writes no row.
    EXPECT_FALSE(Occurrence(At(2030, 5, 1, 10))->UseOwnInfo());

    // Attachments are the event's.
    item->SetAttachments(QStringLiteral("notes.txt"));
    // The write goes straight through to the event, so every occurrence shares one attachment
    // list.
    EXPECT_EQ(FEvent->GetAttachments(), QStringLiteral("notes.txt"));
    EXPECT_EQ(item->Attachments(), QStringLiteral("notes.txt"));
}

// Each case changes a new occurrence, asks UseOwnInfo, then saves and compares the ten stored
// digits. A digit is 1 where the occurrence differs from the event in that group.
TEST_F(EventItemTest, TheSaveDerivesWhichGroupsKeepTheirOwnValue)
{
    const struct {
        const char* Name;
        TDateTime Scheduled;
        std::function<void(TEventItem&)> Change;
        // Ten zeros mean that nothing differs, and the loop then expects UseOwnInfo to be false.
        // Occurrences on 1 May have the event's own times, so their time digit stays 0. The one on
        // 4 May gets "1001000000" from a label change alone, because its date differs too. Case
        // matters for the subject and the sound file but not for the actions.
        const char* Flags; // label, subject, location, time, priority, remind, sound, actions, comment, mobile
    } cases[] = {
        {"first occurrence, subject", At(2030, 5, 1, 10), [](TEventItem& I) { I.SetContent(QStringLiteral("Retro")); },
         "0100000000"},
        {"later occurrence, label", At(2030, 5, 4, 10), [](TEventItem& I) { I.SetLabelID(3); }, "1001000000"},
        {"subject in another case", At(2030, 5, 1, 10), [](TEventItem& I) { I.SetContent(QStringLiteral("STAND-UP")); },
         "0100000000"},
        {"sound file in another case", At(2030, 5, 1, 10),
         [](TEventItem& I) { I.SetRemindSoundFile(QStringLiteral("alarm.wav")); }, "0000001000"},
        {"actions in another case", At(2030, 5, 1, 10),
         [](TEventItem& I) { I.SetRemindActions(QStringLiteral("SHOW")); }, "0000000000"},
        {"remind minutes", At(2030, 5, 1, 10), [](TEventItem& I) { I.SetRemindBeforeMinutes(5); }, "0000010000"},
        {"priority and comment", At(2030, 5, 1, 10),
         [](TEventItem& I) {
             // Two groups change at once: priority is the fifth digit and comment the ninth,
             // giving "0000100010".
             I.SetPriority(TXoPriority::xopHigh);
             TCompressedField::LoadFromBytes(*I.CommentField(), QByteArrayLiteral("Bring nothing"));
         },
         "0000100010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDomainObjectPtr<TEventItem> item = Occurrence(c.Scheduled);
        c.Change(*item);
        // Asked before the save, as the answer has to be right while the occurrence has no row
        // yet.
        const bool own = item->UseOwnInfo();
        EXPECT_EQ(own, QLatin1String(c.Flags) != QLatin1String("0000000000"));
        if (!own)
            continue;
        item->Save();
        EXPECT_EQ(StoredFlags(item->Key()), QLatin1String(c.Flags));
        // Most cases use 1 May 10:00. With the row left in place, the next Occurrence call would
        // load it and carry over the previous change.
        item->Delete();
    }
}

TEST_F(EventItemTest, AChangeUndoneLeavesNothingOfItsOwnAndTheEventFollowsTheTable)
{
    EXPECT_FALSE(HasSpecialItem());
    TDomainObjectPtr<TEventItem> item = Occurrence(At(2030, 5, 1, 10));
    item->SetContent(QStringLiteral("Retro"));
    item->Save();
    EXPECT_TRUE(HasSpecialItem());
    // Kept apart because the row is still looked up after the item has been deleted.
    const int32_t key = item->Key();

    // Back to the event's own subject. On 1 May the times agree as well, so no group differs any
    // more.
    item->SetContent(QStringLiteral("Stand-up"));
    EXPECT_FALSE(item->UseOwnInfo()) << "the event's list deletes the row then";
    // Saving all the same writes a row whose flags are all 0. This separates the two questions:
    // UseOwnInfo looks at values, C_HasSpecialItem at whether a row exists.
    item->Save();
    EXPECT_EQ(StoredFlags(key), QStringLiteral("0000000000"));
    EXPECT_TRUE(HasSpecialItem()) << "a row is a row";
    item->Delete();
    EXPECT_EQ(StoredFlags(key), QStringLiteral("no row"));
    EXPECT_FALSE(HasSpecialItem());
    // Deleting the stored row leaves exactly one entry in the delete log.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_DeleteLog WHERE C_InfoTypeID = -2")).toInt(), 1);
}

TEST_F(EventItemTest, MidnightToMidnightBecomesWholeDayAndWholeDayCutsTheTimes)
{
    TDomainObjectPtr<TEventItem> item = Occurrence(At(2030, 5, 2, 10));
    // The whole-day flag is never set by hand here. From 2 May 00:00 to 3 May 00:00 the save sets
    // it itself, and the times now differ from the event's.
    item->SetStartTime(At(2030, 5, 2));
    item->SetEndTime(At(2030, 5, 3));
    item->Save();
    EXPECT_TRUE(item->WholeDayFlag());
    EXPECT_TRUE(item->UseOwnTimeSetting());

    // Another day, so that this is a new occurrence and not the row saved above.
    TDomainObjectPtr<TEventItem> cut = Occurrence(At(2030, 5, 5, 10));
    cut->SetWholeDayFlag(true);
    cut->Save();
    EXPECT_TRUE(TDateUtils::SameDateTime(cut->StartTime(), At(2030, 5, 5)));
    // Cutting 10:00 to 11:30 leaves both ends at 5 May 00:00. A whole day within one date
    // therefore has equal start and end, while the midnight-to-midnight case keeps its end on the
    // next day.
    EXPECT_TRUE(TDateUtils::SameDateTime(cut->EndTime(), At(2030, 5, 5)));
}

TEST_F(EventItemTest, LoadingShowsTheEventsCurrentValueInTheGroupsThatFollowIt)
{
    TDomainObjectPtr<TEventItem> item = Occurrence(At(2030, 5, 2, 10));
    // Only the place is edited, so the subject and the sound file go on following the event.
    item->SetPlace(QStringLiteral("Garden"));
    item->Save();
    const int32_t key = item->Key();
    // The event changes afterwards; the stored row still holds the old subject.
    FEvent->SetContent(QStringLiteral("Daily sync"));
    FEvent->SetRemindSoundFile(QStringLiteral("Bell.wav"));

    // Both ways of loading must find the same row and refresh it. Comparing the keys shows that
    // the second way did not simply make a new occurrence from the event.
    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "by key" : "by scheduled time");
        TDomainObjectPtr<TEventItem> loaded =
            byKey ? TEventItem::Create(key, FEvent.get()) : Occurrence(At(2030, 5, 2, 10));
        EXPECT_EQ(loaded->Key(), key);
        EXPECT_EQ(loaded->Content(), QStringLiteral("Daily sync"));
        EXPECT_EQ(loaded->RemindSoundFile(), QStringLiteral("Bell.wav"));
        EXPECT_EQ(loaded->Place(), QStringLiteral("Garden")) << "its own value stays";
        // Showing the event's newer values must not mark the record as changed, or merely opening
        // it would call for a save.
        EXPECT_FALSE(loaded->Modified());
    }
}

TEST_F(EventItemTest, AnOccurrenceIsFoundAgainToTheMillisecond)
{
    const TDateTime scheduled = At(2030, 5, 2, 10, 0, 0, 123);
    TDomainObjectPtr<TEventItem> item = Occurrence(scheduled);
    item->SetLabelID(3);
    item->Save();

    EXPECT_EQ(TEventItemGateway::GetEventItemID(EventKey, scheduled), item->Key());
    EXPECT_EQ(Occurrence(scheduled)->Key(), item->Key()) << "no second row for the occurrence";
    // One millisecond beside 10:00:00.123 is already another occurrence, and so is the full second
    // in the next check. A lookup that rounded to seconds would fail one of them.
    EXPECT_EQ(TEventItemGateway::GetEventItemID(EventKey, At(2030, 5, 2, 10, 0, 0, 124)), NullID);
    EXPECT_EQ(TEventItemGateway::GetEventItemID(EventKey, At(2030, 5, 2, 10)), NullID);
    // The scheduled time alone does not identify an occurrence; the event's key has to match as
    // well.
    EXPECT_EQ(TEventItemGateway::GetEventItemID(EventKey + 1, scheduled), NullID);

    IDataSetSourcePtr found = TEventItemGateway::Find(EventKey, scheduled, TqvDataSetType::dstReader);
    found->First();
    // Stops the test here if nothing was found, since the next line reads a field of the row.
    ASSERT_FALSE(found->Eof());
    EXPECT_EQ(found->FieldByName(QStringLiteral("C_ID")).AsInteger(), item->Key());
    IDataSetSourcePtr all = TEventItemGateway::FindByEventID(EventKey, TqvDataSetType::dstReader);
    all->First();
    EXPECT_FALSE(all->Eof());
}

TEST_F(EventItemTest, RemindMinutesAreStoredWithinTheColumnsRangeBothWays)
{
    const struct {
        int64_t Written;
        // Values outside 32 bits are held at the nearest limit: 2^40 reads back as 2147483647, and
        // -2^40 as -2147483648. A plain cast would keep only the low 32 bits, which for 2^40 are
        // all 0.
        int64_t Read;
    } cases[] = {{20, 20},
                 {int64_t{1} << 40, std::numeric_limits<int32_t>::max()},
                 {-(int64_t{1} << 40), std::numeric_limits<int32_t>::min()}};
    for (const auto& c : cases) {
        TDomainObjectPtr<TEventItem> item = Occurrence(At(2030, 5, 2, 10));
        item->SetRemindBeforeMinutes(c.Written);
        item->Save();
        // A second object loaded by key is asked, so the value has really been through the column.
        EXPECT_EQ(TEventItem::Create(item->Key(), FEvent.get())->RemindBeforeMinutes(), c.Read) << c.Written;
        // All cases use the same scheduled time, so the row has to go before the next one.
        item->Delete();
    }
}

} // namespace
