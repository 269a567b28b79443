// Events on an embedded data file: the deleted occurrences (in memory and as
// the stored text), the changed occurrences written after the event row,
// what a change of the series discards, the reminder snapshot of each kind of
// event, dismissing the reminder of a repeating event, and the reminder rows of
// a series whose occurrences remind differently from it.

#include "DataSet.h"
#include "DateTimeCore.h"
#include "Event.h"
#include "EventItem.h"
#include "EventMapper.h"
#include "EventTaskTestSupport.h"
#include "FormatSettings.h"
#include "InfoObjectMapper.h"
#include "RecordsTestSupport.h"
#include "Reminder.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using TEventPtr = TDomainObjectPtr<TEvent>;

constexpr int32_t EventType = 2;

TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}

QString Text(TDateTime AValue)
{
    return TDateUtils::InvalidDateTime(AValue)
               ? QStringLiteral("null")
               : DateTimeToQDateTime(AValue).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

// Sets the process-wide decimal separator for one scope.
class TDecimalSeparatorScope {
public:
    explicit TDecimalSeparatorScope(QChar ADecimal) : FSaved(FormatSettings())
    {
        TFormatSettings settings = FSaved;
        settings.DecimalSeparator = ADecimal;
        settings.ThousandSeparator = ADecimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        SetFormatSettings(settings);
    }
    ~TDecimalSeparatorScope() { SetFormatSettings(FSaved); }

private:
    TFormatSettings FSaved;
};

TEST(DeletedEventItems, TheTextHasOneDayNumberPerLineAndReadsUnderEitherDecimalSeparator)
{
    const struct {
        const char* Name;
        QChar UserDecimal;
        QString Text;
        QList<TDateTime> Items;
    } cases[] = {
        {"point under point",
         QLatin1Char('.'),
         QStringLiteral("47604.375\r\n47605.375"),
         {At(2030, 5, 1, 9), At(2030, 5, 2, 9)}},
        {"comma under point",
         QLatin1Char('.'),
         QStringLiteral("47604,375\r\n47605,375"),
         {At(2030, 5, 1, 9), At(2030, 5, 2, 9)}},
        {"point under comma",
         QLatin1Char(','),
         QStringLiteral("47604.375\r\n47605.375"),
         {At(2030, 5, 1, 9), At(2030, 5, 2, 9)}},
        {"LF, CR and a blank line",
         QLatin1Char('.'),
         QStringLiteral("47604.375\n\n47605.375\r47606"),
         {At(2030, 5, 1, 9), At(2030, 5, 2, 9), At(2030, 5, 3)}},
        {"a damaged line reads as 0",
         QLatin1Char('.'),
         QStringLiteral("47604.375\r\nnot a day"),
         {At(2030, 5, 1, 9), 0}},
        {"empty", QLatin1Char('.'), QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDecimalSeparatorScope scope(c.UserDecimal);
        TDeletedEventItems items(c.Text);
        EXPECT_FALSE(items.Modified());
        ASSERT_EQ(items.Count(), c.Items.size());
        for (int i = 0; i < items.Count(); ++i)
            EXPECT_TRUE(TDateUtils::SameDateTime(items.GetItem(i), c.Items[i])) << i;
    }
    // Written with the point, whatever the user's separator, 15 digits, CR LF.
    for (const QChar decimal : {QLatin1Char('.'), QLatin1Char(',')}) {
        TDecimalSeparatorScope scope(decimal);
        TDeletedEventItems items;
        items.DeleteItem(At(2030, 5, 2, 9));
        items.DeleteItem(EncodeDateTime(2030, 5, 1, 9, 0, 0, 1));
        EXPECT_EQ(items.AsString(), QStringLiteral("47605.375\r\n47604.3750000116"));
        TDeletedEventItems back(items.AsString());
        EXPECT_TRUE(back.ItemDeleted(EncodeDateTime(2030, 5, 1, 9, 0, 0, 1))) << "kept to the millisecond";
        EXPECT_FALSE(back.ItemDeleted(At(2030, 5, 1, 9)));
    }
}

TEST(DeletedEventItems, OnlyRealChangesSetModifiedAndTheOrderOfDeletionIsKept)
{
    TDeletedEventItems items(QStringLiteral("47604.375"));
    items.Clear();
    EXPECT_TRUE(items.Modified());
    items.SetAsString(QString());
    EXPECT_FALSE(items.Modified()) << "a new text is the stored state";
    items.Clear();
    EXPECT_FALSE(items.Modified()) << "clearing an empty list changes nothing";
    items.UnDeleteItem(At(2030, 5, 1, 9));
    EXPECT_FALSE(items.Modified());

    items.DeleteItem(At(2030, 5, 3, 9));
    items.DeleteItem(At(2030, 5, 1, 9));
    items.DeleteItem(At(2030, 5, 2, 9));
    items.SetAsString(items.AsString());
    items.DeleteItem(At(2030, 5, 1, 9));
    EXPECT_FALSE(items.Modified()) << "deleted already";
    items.UnDeleteItem(At(2030, 5, 1, 9));
    EXPECT_TRUE(items.Modified());
    ASSERT_EQ(items.Count(), 2);
    EXPECT_TRUE(TDateUtils::SameDateTime(items.GetItem(0), At(2030, 5, 3, 9)));
    EXPECT_TRUE(TDateUtils::SameDateTime(items.GetItem(1), At(2030, 5, 2, 9)));
}

class EventTest : public TEventTaskFileTest {
protected:
    void SetUp() override
    {
        TEventTaskFileTest::SetUp();
        SetClock([] { return At(2030, 4, 30, 12); });
    }
    void TearDown() override
    {
        SetClock(nullptr);
        TEventTaskFileTest::TearDown();
    }

    // A daily event from 1 May 2030 09:00 to 10:00 without end, reminding 15
    // minutes before it begins; not saved.
    static TEventPtr NewDaily()
    {
        TEventPtr event = TEvent::Create(NullID, false);
        event->SetContent(QStringLiteral("Stand-up"));
        event->SetStartTime(At(2030, 5, 1, 9));
        event->SetEndTime(At(2030, 5, 1, 10));
        event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
        event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        event->SetRecurrenceFrequency(1);
        event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        event->SetRecurrenceStartDate(D(2030, 5, 1));
        event->SetRemindType(TRemindType::rtBeforeStartTime);
        event->SetRemindBeforeMinutes(15);
        return event;
    }
    static TEventPtr SavedDaily(const std::function<void(TEvent&)>& AFill = nullptr)
    {
        TEventPtr event = NewDaily();
        if (AFill)
            AFill(*event);
        event->Save();
        return event;
    }
    static TEventPtr Load(int32_t AKey) { return TEvent::Create(AKey, false); }

    int Count(const QString& ASQL) { return Scalar(ASQL).toInt(); }
    int OccurrenceRows(int32_t AKey)
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM T_EventItem WHERE C_EventID = %1").arg(AKey));
    }
    bool StoredHasSpecialItem(int32_t AKey)
    {
        return Count(QStringLiteral("SELECT C_HasSpecialItem FROM T_Event WHERE C_ID = %1").arg(AKey)) != 0;
    }
    QVariant StoredDeletedItems(int32_t AKey)
    {
        return Scalar(QStringLiteral("SELECT C_DeletedEventItems FROM T_Event WHERE C_ID = %1").arg(AKey));
    }

    // The event's reminder rows: "scheduled / due / remind: subject".
    QStringList ReminderRows(int32_t AKey)
    {
        QStringList rows;
        IDataSetSourcePtr set = DBFile().Conn()->ExecuteQuery(
            QStringLiteral("SELECT C_ScheduledTime, C_DueTime, C_RemindTime, C_Subject FROM T_Reminder WHERE "
                           "C_InfoTypeID = %1 AND C_InfoID = %2 ORDER BY C_UserID")
                .arg(EventType)
                .arg(AKey),
            TqvDataSetType::dstReader);
        for (set->First(); !set->Eof(); set->Next()) {
            const TField* scheduled = set->Fields()[0];
            rows << QStringLiteral("%1 / %2 / %3: %4")
                        .arg(scheduled->IsNull() ? QStringLiteral("null") : Text(scheduled->AsDateTime()),
                             Text(set->Fields()[1]->AsDateTime()), Text(set->Fields()[2]->AsDateTime()),
                             set->Fields()[3]->AsString());
        }
        return rows;
    }
    int32_t ReminderID(int32_t AKey)
    {
        return Count(QStringLiteral("SELECT MIN(C_ID) FROM T_Reminder WHERE C_InfoTypeID = %1 AND C_InfoID = %2")
                         .arg(EventType)
                         .arg(AKey));
    }
};

TEST_F(EventTest, ANewEventHasTheDefaults)
{
    TEventPtr event = TEvent::Create(NullID, false);
    EXPECT_FALSE(event->HasSpecialItem());
    EXPECT_EQ(event->LabelID(), 1);
    EXPECT_FALSE(event->WholeDayFlag());
    EXPECT_EQ(Text(event->StartTime()), QStringLiteral("2030-04-30 12:30"));
    EXPECT_EQ(Text(event->EndTime()), QStringLiteral("2030-04-30 13:00"));
    EXPECT_EQ(event->RemindType(), TRemindType::rtBeforeStartTime);
    EXPECT_EQ(event->RemindBeforeMinutes(), 30);
    EXPECT_EQ(event->FieldByName(QStringLiteral("C_CommentIsCompressed")).AsInteger(), 1);
    EXPECT_EQ(event->InfoTypeID(), EventType);
    EXPECT_EQ(TEvent::InfoClass()->InfoTypeGUID(), TGUID(QStringLiteral("{F5E19E90-33F6-4115-92E6-075576E1DC86}")));
    EXPECT_EQ(TEvent::InfoClass()->TitleOfAll(), QStringLiteral("All Events"));
    EXPECT_EQ(TEvent::InfoClass()->NewInfoShortCut(), QStringLiteral("Shift+Ctrl+E"));
    EXPECT_NE(dynamic_cast<TEventMapper*>(TDataMapper::GetDataMapper(TEvent::ClassType())->DataMapper()), nullptr);
}

TEST_F(EventTest, ANewStartDateMovesTheFirstOccurrenceWithItsTimeAndLength)
{
    TEventPtr event = NewDaily();
    event->SetRecurrenceStartDate(D(2030, 6, 10));
    EXPECT_EQ(Text(event->StartTime()), QStringLiteral("2030-06-10 09:00"));
    EXPECT_EQ(Text(event->EndTime()), QStringLiteral("2030-06-10 10:00"));
    event->SetBeginTime(At(1899, 12, 30, 14, 30));
    EXPECT_EQ(Text(event->StartTime()), QStringLiteral("2030-06-10 14:30"));
    EXPECT_EQ(Text(event->EndTime()), QStringLiteral("2030-06-10 15:30"));

    // A one-time event keeps its times.
    TEventPtr once = TEvent::Create(NullID, false);
    once->SetStartTime(At(2030, 5, 1, 9));
    once->SetEndTime(At(2030, 5, 1, 10));
    once->SetRecurrenceStartDate(D(2030, 6, 10));
    once->SetBeginTime(At(1899, 12, 30, 14));
    once->SetDurationMinutes(5);
    EXPECT_EQ(Text(once->StartTime()), QStringLiteral("2030-05-01 09:00"));
    EXPECT_EQ(Text(once->EndTime()), QStringLiteral("2030-05-01 10:00"));
}

TEST_F(EventTest, DueDatesSkipDeletedOccurrencesAndTheListIsStoredWithTheEvent)
{
    TEventPtr event = SavedDaily();
    event->DeleteItem(At(2030, 5, 2, 9));
    EXPECT_TRUE(event->Modified());
    EXPECT_EQ(Text(event->GetThisOrNextDueDateTime(At(2030, 5, 2, 8))), QStringLiteral("2030-05-03 09:00"));
    EXPECT_EQ(Text(event->GetNextDueDateTime(At(2030, 5, 1, 9))), QStringLiteral("2030-05-03 09:00"));
    EXPECT_EQ(Text(event->GetPrevDueDateTime(At(2030, 5, 3, 8))), QStringLiteral("2030-05-01 09:00"));
    EXPECT_EQ(Text(event->GetPrevDueDateTime(At(2030, 5, 1, 8))), QStringLiteral("null"));
    event->Save();
    EXPECT_EQ(StoredDeletedItems(event->Key()).toString(), QStringLiteral("47605.375"));

    TEventPtr loaded = Load(event->Key());
    EXPECT_TRUE(loaded->ItemDeleted(At(2030, 5, 2, 9)));
    EXPECT_EQ(Text(loaded->GetThisOrNextDueDateTime(At(2030, 5, 2, 8))), QStringLiteral("2030-05-03 09:00"));
    loaded->UnDeleteItem(At(2030, 5, 2, 9));
    loaded->Save();
    EXPECT_TRUE(StoredDeletedItems(loaded->Key()).isNull()) << "an empty list stores NULL";

    // A text another program wrote with the decimal comma.
    Exec({QStringLiteral("UPDATE T_Event SET C_DeletedEventItems = '47605,375' WHERE C_ID = %1").arg(event->Key())});
    EXPECT_TRUE(Load(event->Key())->ItemDeleted(At(2030, 5, 2, 9)));
}

TEST_F(EventTest, ASeriesWhoseLastOccurrencesAreDeletedHasNoNextOccurrence)
{
    TEventPtr event = SavedDaily([](TEvent& AEvent) {
        AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByDate);
        AEvent.SetRecurrenceEndDate(D(2030, 5, 3));
    });
    ASSERT_EQ(ReminderRows(event->Key()).size(), 1);
    for (int day : {1, 2, 3})
        event->DeleteItem(At(2030, 5, day, 9));
    EXPECT_EQ(Text(event->GetThisOrNextDueDateTime(At(2030, 4, 30))), QStringLiteral("null"));
    EXPECT_EQ(Text(event->GetPrevDueDateTime(At(2030, 5, 9))), QStringLiteral("null"));
    EXPECT_TRUE(TDateUtils::InvalidDateTime(event->GetReminderInfo(NullDateTime)->NextRemindTime()));
    event->Save();
    EXPECT_EQ(ReminderRows(event->Key()), QStringList()) << "no occurrence left reminds";
}

TEST_F(EventTest, ASeriesEndingAfterANumberOfOccurrencesStoresTheDateOfItsLast)
{
    // The end date of such a series is the date of its last occurrence; the
    // record works it out whatever the caller set (nothing, or a stale date).
    struct TCase {
        const char* Name;
        std::function<void(TEvent&)> Fill;
        const char* Last;
    };
    const TCase cases[] = {
        {"daily, three times, no end date set", [](TEvent&) {}, "2030-05-03 09:00"},
        {"daily, three times, the start as end date",
         [](TEvent& AEvent) { AEvent.SetRecurrenceEndDate(D(2030, 5, 1)); }, "2030-05-03 09:00"},
        {"every second day, three times",
         [](TEvent& AEvent) { AEvent.SetRecurrenceFrequency(2); }, "2030-05-05 09:00"},
        {"weekly on Mondays and Fridays, three times",
         [](TEvent& AEvent) {
             AEvent.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
             AEvent.SetWeeklyPattern(TDaysOfWeek({1, 5}));
         },
         "2030-05-10 09:00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEventPtr event = SavedDaily([&c](TEvent& AEvent) {
            AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByTimes);
            AEvent.SetRecurrenceTimes(3);
            c.Fill(AEvent);
        });
        TEventPtr loaded = Load(event->Key());
        EXPECT_EQ(Text(loaded->GetLastDueDateTime()), QString::fromLatin1(c.Last));
        // No occurrence after the last.
        EXPECT_EQ(Text(loaded->GetNextDueDateTime(loaded->GetLastDueDateTime())), QStringLiteral("null"));
        QStringList dues;
        for (TDateTime due = loaded->GetThisOrNextDueDateTime(At(2030, 4, 30)); !TDateUtils::InvalidDateTime(due);
             due = loaded->GetNextDueDateTime(due))
            dues << Text(due);
        EXPECT_EQ(dues.size(), 3) << dues.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(EventTest, FillingInTheDateOfTheLastOccurrenceIsNoChangeOfTheSeries)
{
    // Stored without its end date (by another program), with a changed occurrence.
    TEventPtr event = SavedDaily([](TEvent& AEvent) {
        AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByTimes);
        AEvent.SetRecurrenceTimes(3);
    });
    TEventItem* item = event->EditSpecialItem(At(2030, 5, 2, 9));
    item->SetContent(QStringLiteral("Moved"));
    item->SetStartTime(At(2030, 5, 2, 15));
    item->SetEndTime(At(2030, 5, 2, 16));
    event->Save();
    Exec({QStringLiteral("UPDATE T_Event SET C_RecurrenceEndDate = NULL WHERE C_ID = %1").arg(event->Key())});

    TEventPtr loaded = Load(event->Key());
    ASSERT_EQ(Text(loaded->GetLastDueDateTime()), QStringLiteral("null"));
    loaded->SetContent(QStringLiteral("Renamed"));
    loaded->Save();
    TEventPtr again = Load(event->Key());
    EXPECT_EQ(Text(again->GetLastDueDateTime()), QStringLiteral("2030-05-03 09:00"));
    EXPECT_EQ(OccurrenceRows(event->Key()), 1) << "the changed occurrence stays";
    ASSERT_NE(again->GetSpecialItem(At(2030, 5, 2, 9)), nullptr);
    EXPECT_EQ(again->GetSpecialItem(At(2030, 5, 2, 9))->GetContent(), QStringLiteral("Moved"));
}

TEST_F(EventTest, ChangedOccurrencesAreWrittenAfterTheEventAndFollowItsLists)
{
    TEventPtr event = SavedDaily();
    const int32_t key = event->Key();

    // A new event's changed occurrence has no event to belong to: nothing is written.
    TEventPtr fresh = NewDaily();
    fresh->EditSpecialItem(At(2030, 5, 2, 9))->SetContent(QStringLiteral("Retro"));
    fresh->Save();
    EXPECT_EQ(OccurrenceRows(fresh->Key()), 0);
    EXPECT_FALSE(StoredHasSpecialItem(fresh->Key()));
    EXPECT_FALSE(fresh->HasSpecialItem());

    event->EditSpecialItem(At(2030, 5, 2, 9))->SetContent(QStringLiteral("Retro"));
    event->EditSpecialItem(At(2030, 5, 1, 9))->SetPlace(QStringLiteral("Room 7"));
    EXPECT_TRUE(event->Modified());
    event->Save();
    EXPECT_EQ(OccurrenceRows(key), 2);
    EXPECT_TRUE(StoredHasSpecialItem(key));
    EXPECT_FALSE(event->Modified());

    // Deleting a changed occurrence removes its row and lists its time.
    event = Load(key);
    ASSERT_TRUE(event->ContainsSpecialItem(At(2030, 5, 2, 9)));
    EXPECT_EQ(event->GetSpecialItem(At(2030, 5, 2, 9))->Content(), QStringLiteral("Retro"));
    event->DeleteItem(At(2030, 5, 2, 9));
    EXPECT_FALSE(event->ContainsSpecialItem(At(2030, 5, 2, 9)));
    event->Save();
    EXPECT_EQ(OccurrenceRows(key), 1);
    EXPECT_TRUE(Load(key)->ItemDeleted(At(2030, 5, 2, 9)));

    // An occurrence edited back to the event loses its row (the first one:
    // any later one keeps its own time).
    event = Load(key);
    event->EditSpecialItem(At(2030, 5, 1, 9))->SetPlace(QString());
    event->Save();
    EXPECT_EQ(OccurrenceRows(key), 0);
    EXPECT_FALSE(StoredHasSpecialItem(key));

    // The object saved again keeps the flag the table has.
    EXPECT_FALSE(event->HasSpecialItem());
    event->SetContent(QStringLiteral("Daily stand-up"));
    event->Save();
    EXPECT_FALSE(StoredHasSpecialItem(key));
}

TEST_F(EventTest, AChangedSeriesDiscardsEveryDeletedAndChangedOccurrenceAndRenewsItsReminder)
{
    const struct {
        const char* Name;
        std::function<void(TEvent&)> Change;
        const char* Reminder;
    } cases[] = {
        {"pattern",
         [](TEvent& E) {
             E.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
             E.SetWeeklyPattern(TDaysOfWeek::FromByte(0x7F));
         },
         "2030-05-01 09:00 / 2030-05-01 09:00 / 2030-05-01 08:45: Stand-up"},
        {"frequency", [](TEvent& E) { E.SetRecurrenceFrequency(2); },
         "2030-05-01 09:00 / 2030-05-01 09:00 / 2030-05-01 08:45: Stand-up"},
        {"range",
         [](TEvent& E) {
             E.SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByTimes);
             E.SetRecurrenceTimes(5);
         },
         "2030-05-01 09:00 / 2030-05-01 09:00 / 2030-05-01 08:45: Stand-up"},
        {"start date", [](TEvent& E) { E.SetRecurrenceStartDate(D(2030, 5, 4)); },
         "2030-05-04 09:00 / 2030-05-04 09:00 / 2030-05-04 08:45: Stand-up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEventPtr event = SavedDaily();
        const int32_t key = event->Key();
        event->EditSpecialItem(At(2030, 5, 1, 9))->SetContent(QStringLiteral("Kick-off"));
        event->EditSpecialItem(At(2030, 5, 3, 9))->SetContent(QStringLiteral("Retro"));
        event->DeleteItem(At(2030, 5, 2, 9));
        event->Save();
        ASSERT_EQ(OccurrenceRows(key), 2);
        ASSERT_EQ(ReminderRows(key),
                  QStringList({QStringLiteral("2030-05-01 09:00 / 2030-05-01 09:00 / 2030-05-01 08:45: Kick-off")}));

        event = Load(key);
        c.Change(*event);
        event->Save();
        EXPECT_EQ(event->ReminderRecordsOperationKind(), TReminderRecordsOperationKind::rrokReInsert);
        EXPECT_EQ(OccurrenceRows(key), 0);
        EXPECT_FALSE(StoredHasSpecialItem(key));
        EXPECT_TRUE(StoredDeletedItems(key).isNull());
        EXPECT_EQ(ReminderRows(key), QStringList({QString::fromLatin1(c.Reminder)}));
    }
}

TEST_F(EventTest, TheReminderSnapshotFollowsTheKindOfEvent)
{
    // A whole-day daily event reminding an hour before its end: due on its last day at 00:00.
    TEventPtr wholeDay = SavedDaily([](TEvent& E) {
        E.SetStartTime(At(2030, 5, 1));
        E.SetEndTime(At(2030, 5, 2));
        E.SetRemindType(TRemindType::rtBeforeEndTime);
        E.SetRemindBeforeMinutes(60);
    });
    ASSERT_TRUE(wholeDay->WholeDayFlag());
    std::unique_ptr<TReminderInfo> info = wholeDay->GetReminderInfo(At(2030, 5, 3, 12));
    EXPECT_EQ(Text(info->ScheduledTime()), QStringLiteral("2030-05-03 00:00"));
    EXPECT_EQ(Text(info->DueTime()), QStringLiteral("2030-05-03 00:00"));
    EXPECT_EQ(Text(info->NextRemindTime()), QStringLiteral("2030-05-03 23:00"));

    // The same one time.
    TEventPtr once = TEvent::Create(NullID, false);
    once->SetStartTime(At(2030, 5, 1));
    once->SetEndTime(At(2030, 5, 2));
    once->SetWholeDayFlag(true);
    once->SetRemindType(TRemindType::rtBeforeEndTime);
    once->SetRemindBeforeMinutes(60);
    info = once->GetReminderInfo(NullDateTime);
    EXPECT_TRUE(TDateUtils::InvalidDateTime(info->ScheduledTime()));
    EXPECT_EQ(Text(info->DueTime()), QStringLiteral("2030-05-01 00:00"));

    // A repeating event cannot remind at one fixed moment.
    TEventPtr special = NewDaily();
    special->SetRemindType(TRemindType::rtAtSpecialTime);
    special->SetRemindSpecialTime(At(2030, 5, 1, 8));
    info = special->GetReminderInfo(NullDateTime);
    EXPECT_EQ(Text(info->ScheduledTime()), QStringLiteral("2030-05-01 09:00"));
    EXPECT_TRUE(TDateUtils::InvalidDateTime(info->NextRemindTime()));

    // Nor does one in the recycle bin.
    TEventPtr recycled = NewDaily();
    recycled->SetDeletedFlag(true);
    EXPECT_TRUE(TDateUtils::InvalidDateTime(recycled->GetReminderInfo(NullDateTime)->NextRemindTime()));

    // A changed occurrence reminds with its own values.
    TEventPtr daily = SavedDaily();
    TEventItem* item = daily->EditSpecialItem(At(2030, 5, 2, 9));
    item->SetContent(QStringLiteral("Retro"));
    item->SetStartTime(At(2030, 5, 2, 11));
    item->SetEndTime(At(2030, 5, 2, 12));
    item->SetRemindBeforeMinutes(5);
    daily->Save();
    daily = Load(daily->Key());
    info = daily->GetReminderInfo(At(2030, 5, 1, 10));
    EXPECT_EQ(info->Content(), QStringLiteral("Retro"));
    EXPECT_EQ(Text(info->ScheduledTime()), QStringLiteral("2030-05-02 09:00"));
    EXPECT_EQ(Text(info->DueTime()), QStringLiteral("2030-05-02 11:00"));
    EXPECT_EQ(Text(info->NextRemindTime()), QStringLiteral("2030-05-02 10:55"));
    info = daily->GetReminderInfo(At(2030, 5, 3, 8));
    EXPECT_EQ(info->Content(), QStringLiteral("Stand-up"));
    EXPECT_EQ(Text(info->NextRemindTime()), QStringLiteral("2030-05-03 08:45"));
}

TEST_F(EventTest, AYearlyBirthdayOrAnniversaryShowsTheAgeOfThisOccurrence)
{
    const struct {
        const char* Name;
        int32_t Label;
        int32_t Frequency;
        const char* Content;
    } cases[] = {
        {"birthday", 9, 1, "Ann's Birthday (44)"},
        {"anniversary", 10, 1, "Ann's Birthday (44)"},
        {"other label", 2, 1, "Ann's Birthday"},
        {"every third year", 9, 3, "Ann's Birthday"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEventPtr event = TEvent::Create(NullID, false);
        event->SetContent(QStringLiteral("Ann's Birthday"));
        event->SetLabelID(c.Label);
        event->SetRecurrencePattern(TRecurrencePattern::rpAnnually);
        event->SetAnnuallyPattern(TRecurrenceAnnuallyPattern::rapOneDayOfMonth);
        event->SetRecurrenceFrequency(c.Frequency);
        event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        event->SetStartTime(At(1980, 3, 3));
        event->SetEndTime(At(1980, 3, 4));
        event->SetRecurrenceStartDate(D(1980, 3, 3));
        event->SetRemindType(TRemindType::rtBeforeStartTime);
        event->SetRemindBeforeMinutes(1440);
        const std::unique_ptr<TReminderInfo> info = event->GetReminderInfo(At(2024, 3, 2));
        EXPECT_EQ(info->Content(), QString::fromUtf8(c.Content));
        EXPECT_EQ(Text(info->ScheduledTime()),
                  c.Frequency == 1 ? QStringLiteral("2024-03-03 00:00") : QStringLiteral("2025-03-03 00:00"));
    }
}

TEST_F(EventTest, AStartEqualToTheEndAtATimeOfDayIsNoWholeDayEvent)
{
    const struct {
        const char* Name;
        TDateTime Start;
        TDateTime End;
        bool WholeDay;
    } cases[] = {
        {"same moment at 10:00", At(2030, 5, 1, 10), At(2030, 5, 1, 10), false},
        {"same moment at midnight", At(2030, 5, 1), At(2030, 5, 1), true},
        {"midnight to midnight", At(2030, 5, 1), At(2030, 5, 2), true},
        {"within a day", At(2030, 5, 1, 9), At(2030, 5, 1, 10), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEventPtr event = TEvent::Create(NullID, false);
        event->SetStartTime(c.Start);
        event->SetEndTime(c.End);
        event->SetWholeDayFlag(true);
        event->AutoSetWholeDayFlag();
        EXPECT_EQ(event->WholeDayFlag(), c.WholeDay);
    }
}

TEST_F(EventTest, TheRecycleBinTakesARepeatingEventsReminderAndRestoringBringsItBack)
{
    TEventPtr event = SavedDaily([](TEvent& E) { E.DeleteItem(At(2030, 5, 1, 9)); });
    const QStringList rows({QStringLiteral("2030-05-02 09:00 / 2030-05-02 09:00 / 2030-05-02 08:45: Stand-up")});
    ASSERT_EQ(ReminderRows(event->Key()), rows);
    event->Delete();
    EXPECT_EQ(ReminderRows(event->Key()), QStringList());
    TInfoObjectMapper::ExecuteUnDelete(event.get());
    EXPECT_EQ(ReminderRows(event->Key()), rows);
}

TEST_F(EventTest, DismissMovesARepeatingEventsRowToItsNextOccurrenceOrDeletesIt)
{
    TEventPtr daily = SavedDaily([](TEvent& E) { E.DeleteItem(At(2030, 5, 2, 9)); });
    EXPECT_EQ(ReminderRows(daily->Key()),
              QStringList({QStringLiteral("2030-05-01 09:00 / 2030-05-01 09:00 / 2030-05-01 08:45: Stand-up")}));
    SetClock([] { return At(2030, 5, 1, 8, 50); });
    TReminder::Dismiss(ReminderID(daily->Key()));
    EXPECT_EQ(ReminderRows(daily->Key()),
              QStringList({QStringLiteral("2030-05-03 09:00 / 2030-05-03 09:00 / 2030-05-03 08:45: Stand-up")}))
        << "the deleted occurrence of 2 May is passed over";

    // Dismissed late: the row moves past the clock.
    SetClock([] { return At(2030, 5, 5, 12); });
    TReminder::Dismiss(ReminderID(daily->Key()));
    EXPECT_EQ(ReminderRows(daily->Key()),
              QStringList({QStringLiteral("2030-05-06 09:00 / 2030-05-06 09:00 / 2030-05-06 08:45: Stand-up")}));

    // The last occurrence of a series, and a one-time event: the row goes.
    SetClock([] { return At(2030, 4, 30, 12); });
    TEventPtr ending = SavedDaily([](TEvent& E) {
        E.SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByDate);
        E.SetRecurrenceEndDate(D(2030, 5, 1));
    });
    TEventPtr once = TEvent::Create(NullID, false);
    once->SetContent(QStringLiteral("Dentist"));
    once->SetStartTime(At(2030, 5, 1, 9));
    once->SetEndTime(At(2030, 5, 1, 10));
    once->Save();
    ASSERT_EQ(ReminderRows(once->Key()),
              QStringList({QStringLiteral("null / 2030-05-01 09:00 / 2030-05-01 08:30: Dentist")}));
    SetClock([] { return At(2030, 5, 1, 8, 50); });
    for (const TEventPtr* event : {&ending, &once}) {
        TReminder::Dismiss(ReminderID((*event)->Key()));
        EXPECT_EQ(ReminderRows((*event)->Key()), QStringList());
    }
}

// The reminder of today's occurrence of a daily series (1 May 2030, 09:00,
// reminding at 08:45), dismissed or snoozed at 09:08, stays as the user left
// it when another occurrence is renamed, moved or deleted and the series
// saved. Only the occurrence the row reminds of is computed again when it
// changes: renamed, the row takes its new subject and keeps its time; moved,
// it is due at its new time; deleted, the row moves on to the next one. A
// dismissed occurrence that is moved reminds again, at its new time.
TEST_F(EventTest, ADismissedOrSnoozedReminderStaysAsTheUserLeftItWhenAnOccurrenceChanges)
{
    enum class TState { Dismissed, Snoozed };
    enum class TChange { Renamed, Moved, Deleted };
    // Which occurrence changes: the row's own (2 May once dismissed, 1 May
    // when snoozed), today's, or one of a later day (3 May).
    enum class TWhich { Own, Today, Later };
    const QString dismissed = QStringLiteral("2030-05-02 09:00 / 2030-05-02 09:00 / 2030-05-02 08:45: Stand-up");
    const QString snoozed = QStringLiteral("2030-05-01 09:00 / 2030-05-01 09:00 / 2030-05-01 09:13: Stand-up");
    const struct {
        TState State;
        TChange Change;
        TWhich Which;
        QString Row;
    } cases[] = {
        {TState::Dismissed, TChange::Renamed, TWhich::Later, dismissed},
        {TState::Dismissed, TChange::Moved, TWhich::Later, dismissed},
        {TState::Dismissed, TChange::Deleted, TWhich::Later, dismissed},
        {TState::Snoozed, TChange::Renamed, TWhich::Later, snoozed},
        {TState::Snoozed, TChange::Moved, TWhich::Later, snoozed},
        {TState::Snoozed, TChange::Deleted, TWhich::Later, snoozed},
        {TState::Dismissed, TChange::Renamed, TWhich::Today, dismissed},
        {TState::Dismissed, TChange::Renamed, TWhich::Own,
         QStringLiteral("2030-05-02 09:00 / 2030-05-02 09:00 / 2030-05-02 08:45: Retro")},
        {TState::Dismissed, TChange::Moved, TWhich::Own,
         QStringLiteral("2030-05-02 09:00 / 2030-05-02 11:00 / 2030-05-02 10:45: Stand-up")},
        {TState::Dismissed, TChange::Deleted, TWhich::Own,
         QStringLiteral("2030-05-03 09:00 / 2030-05-03 09:00 / 2030-05-03 08:45: Stand-up")},
        {TState::Snoozed, TChange::Renamed, TWhich::Own,
         QStringLiteral("2030-05-01 09:00 / 2030-05-01 09:00 / 2030-05-01 09:13: Retro")},
        {TState::Snoozed, TChange::Moved, TWhich::Own,
         QStringLiteral("2030-05-01 09:00 / 2030-05-01 11:00 / 2030-05-01 10:45: Stand-up")},
        {TState::Snoozed, TChange::Deleted, TWhich::Own,
         QStringLiteral("2030-05-02 09:00 / 2030-05-02 09:00 / 2030-05-02 08:45: Stand-up")},
        {TState::Dismissed, TChange::Moved, TWhich::Today,
         QStringLiteral("2030-05-01 09:00 / 2030-05-01 11:00 / 2030-05-01 10:45: Stand-up")},
    };
    const char* states[] = {"dismissed", "snoozed"};
    const char* changes[] = {"renamed", "moved", "deleted"};
    const char* which[] = {"its own occurrence", "today's", "a later one"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(states[static_cast<int>(c.State)]) + ", " + changes[static_cast<int>(c.Change)] +
                     " " + which[static_cast<int>(c.Which)]);
        SetClock([] { return At(2030, 4, 30, 12); });
        const int32_t key = SavedDaily()->Key();
        ASSERT_EQ(ReminderRows(key),
                  QStringList({QStringLiteral("2030-05-01 09:00 / 2030-05-01 09:00 / 2030-05-01 08:45: Stand-up")}));
        SetClock([] { return At(2030, 5, 1, 9, 8); });
        if (c.State == TState::Dismissed) {
            TReminder::Dismiss(ReminderID(key));
        } else {
            // As the reminder window snoozes: the row loaded online, five minutes on.
            TDomainObjectPtr<TReminder> row = TReminder::Create(ReminderID(key), true);
            row->EnsureEditMode();
            row->SetRemindTime(At(2030, 5, 1, 9, 13));
            row->Save();
        }
        ASSERT_EQ(ReminderRows(key), QStringList({c.State == TState::Dismissed ? dismissed : snoozed}));

        const int day = c.Which == TWhich::Later ? 3 : c.Which == TWhich::Today || c.State == TState::Snoozed ? 1 : 2;
        const TDateTime scheduled = At(2030, 5, day, 9);
        TEventPtr event = Load(key);
        switch (c.Change) {
        case TChange::Renamed:
            event->EditSpecialItem(scheduled)->SetContent(QStringLiteral("Retro"));
            break;
        case TChange::Moved: {
            TEventItem* item = event->EditSpecialItem(scheduled);
            item->SetStartTime(At(2030, 5, day, 11));
            item->SetEndTime(At(2030, 5, day, 12));
            break;
        }
        case TChange::Deleted:
            event->DeleteItem(scheduled);
            break;
        }
        event->Save();
        EXPECT_EQ(ReminderRows(key), QStringList({c.Row}));
    }
}

// Saves of a daily series that leave its time and reminder alone keep the row
// that was dismissed on to 2 May (where the occurrence has its own subject,
// "Retro") at that occurrence: the series renamed, another occurrence given a
// label (as the label menu does) or its reminder switched off, or an
// occurrence deleted earlier brought back. The row shows the subject of its
// own occurrence.
TEST_F(EventTest, ASeriesSavedWithoutANewTimeOrReminderKeepsEachRowAtItsOccurrence)
{
    const QString kept = QStringLiteral("2030-05-02 09:00 / 2030-05-02 09:00 / 2030-05-02 08:45: Retro");
    const struct {
        const char* Name;
        std::function<void(TEvent&)> Change;
    } cases[] = {
        {"the series renamed", [](TEvent& E) { E.SetContent(QStringLiteral("Daily stand-up")); }},
        {"another occurrence labelled", [](TEvent& E) { E.EditSpecialItem(At(2030, 5, 4, 9))->SetLabelID(2); }},
        {"another occurrence silenced",
         [](TEvent& E) { E.EditSpecialItem(At(2030, 5, 4, 9))->SetRemindType(TRemindType::rtNoRemind); }},
        {"a later occurrence brought back", [](TEvent& E) { E.UnDeleteItem(At(2030, 5, 5, 9)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetClock([] { return At(2030, 4, 30, 12); });
        const int32_t key = SavedDaily([](TEvent& E) { E.DeleteItem(At(2030, 5, 5, 9)); })->Key();
        {
            TEventPtr event = Load(key);
            event->EditSpecialItem(At(2030, 5, 2, 9))->SetContent(QStringLiteral("Retro"));
            event->Save();
        }
        SetClock([] { return At(2030, 5, 1, 9, 8); });
        TReminder::Dismiss(ReminderID(key));
        ASSERT_EQ(ReminderRows(key), QStringList({kept}));

        TEventPtr event = Load(key);
        c.Change(*event);
        event->Save();
        EXPECT_EQ(ReminderRows(key), QStringList({kept}));
    }
}

// The reminder rows of a daily series (1 May 2030 on, 09:00 to 10:00) follow
// its first occurrence, from the current one on, that reminds: occurrences
// whose own reminder is off are passed over, and a series that does not remind
// itself reminds of its changed occurrences that do. The clock stands at 30
// April 12:00 unless the action sets it.
TEST_F(EventTest, TheRowsOfASeriesFollowItsFirstRemindingOccurrence)
{
    enum class TChange { ReminderOff, ReminderOn, Subject, Deleted };
    enum class TAction { Save, Dismiss, SeriesReminderOff, SeriesReminderOn, IntoRecycleBin, BackFromRecycleBin };
    struct TOccurrenceChange {
        int Day; // of May 2030
        TChange Change;
    };
    const struct {
        const char* Name;
        bool SeriesReminds; // 15 minutes before the start
        std::vector<TOccurrenceChange> Changes;
        TAction Action;
        TDateTime Clock; // for a dismissal
        QStringList Rows;
    } cases[] = {
        {"the first occurrence silenced",
         true,
         {{1, TChange::ReminderOff}},
         TAction::Save,
         0,
         {"2030-05-02 09:00 / 2030-05-02 09:00 / 2030-05-02 08:45: Stand-up"}},
        {"two occurrences silenced",
         true,
         {{1, TChange::ReminderOff}, {2, TChange::ReminderOff}},
         TAction::Save,
         0,
         {"2030-05-03 09:00 / 2030-05-03 09:00 / 2030-05-03 08:45: Stand-up"}},
        {"a silenced one after a deleted one",
         true,
         {{1, TChange::Deleted}, {2, TChange::ReminderOff}},
         TAction::Save,
         0,
         {"2030-05-03 09:00 / 2030-05-03 09:00 / 2030-05-03 08:45: Stand-up"}},
        {"a changed subject still reminds",
         true,
         {{1, TChange::Subject}},
         TAction::Save,
         0,
         {"2030-05-01 09:00 / 2030-05-01 09:00 / 2030-05-01 08:45: Retro"}},
        {"a silent series with one reminding occurrence",
         false,
         {{3, TChange::ReminderOn}},
         TAction::Save,
         0,
         {"2030-05-03 09:00 / 2030-05-03 09:00 / 2030-05-03 08:55: Stand-up"}},
        {"a silent series with a reminding occurrence deleted",
         false,
         {{3, TChange::ReminderOn}, {5, TChange::ReminderOn}, {3, TChange::Deleted}},
         TAction::Save,
         0,
         {"2030-05-05 09:00 / 2030-05-05 09:00 / 2030-05-05 08:55: Stand-up"}},
        {"a silent series", false, {}, TAction::Save, 0, {}},
        {"dismissed before a silenced occurrence",
         true,
         {{2, TChange::ReminderOff}},
         TAction::Dismiss,
         At(2030, 5, 1, 8, 50),
         {"2030-05-03 09:00 / 2030-05-03 09:00 / 2030-05-03 08:45: Stand-up"}},
        {"a silent series dismissed on to its next reminding occurrence",
         false,
         {{2, TChange::ReminderOn}, {4, TChange::ReminderOn}},
         TAction::Dismiss,
         At(2030, 5, 2, 8, 58),
         {"2030-05-04 09:00 / 2030-05-04 09:00 / 2030-05-04 08:55: Stand-up"}},
        {"a silent series dismissed at its last reminding occurrence",
         false,
         {{2, TChange::ReminderOn}},
         TAction::Dismiss,
         At(2030, 5, 2, 8, 58),
         {}},
        {"the series silenced, one occurrence reminding of its own",
         true,
         {{3, TChange::ReminderOn}},
         TAction::SeriesReminderOff,
         0,
         {"2030-05-03 09:00 / 2030-05-03 09:00 / 2030-05-03 08:55: Stand-up"}},
        {"the series made to remind while an occurrence does",
         false,
         {{3, TChange::ReminderOn}},
         TAction::SeriesReminderOn,
         0,
         {"2030-05-01 09:00 / 2030-05-01 09:00 / 2030-05-01 08:45: Stand-up"}},
        {"a silent series in the recycle bin", false, {{3, TChange::ReminderOn}}, TAction::IntoRecycleBin, 0, {}},
        {"a silent series back from the recycle bin",
         false,
         {{3, TChange::ReminderOn}},
         TAction::BackFromRecycleBin,
         0,
         {"2030-05-03 09:00 / 2030-05-03 09:00 / 2030-05-03 08:55: Stand-up"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetClock([] { return At(2030, 4, 30, 12); });
        TEventPtr saved = SavedDaily([&c](TEvent& E) {
            if (!c.SeriesReminds)
                E.SetRemindType(TRemindType::rtNoRemind);
        });
        TEventPtr event = Load(saved->Key());
        for (const TOccurrenceChange& change : c.Changes) {
            const TDateTime scheduled = At(2030, 5, change.Day, 9);
            if (change.Change == TChange::Deleted) {
                event->DeleteItem(scheduled);
                continue;
            }
            TEventItem* item = event->EditSpecialItem(scheduled);
            switch (change.Change) {
            case TChange::ReminderOff:
                item->SetRemindType(TRemindType::rtNoRemind);
                break;
            case TChange::ReminderOn:
                item->SetRemindType(TRemindType::rtBeforeStartTime);
                item->SetRemindBeforeMinutes(5);
                break;
            case TChange::Subject:
                item->SetContent(QStringLiteral("Retro"));
                break;
            case TChange::Deleted:
                break;
            }
        }
        event->Save();
        event = Load(event->Key());
        switch (c.Action) {
        case TAction::Save:
            break;
        case TAction::Dismiss:
            ASSERT_EQ(ReminderRows(event->Key()).size(), 1);
            SetClock([&c] { return c.Clock; });
            TReminder::Dismiss(ReminderID(event->Key()));
            break;
        case TAction::SeriesReminderOff:
            event->SetRemindType(TRemindType::rtNoRemind);
            event->Save();
            break;
        case TAction::SeriesReminderOn:
            ASSERT_EQ(ReminderRows(event->Key()).size(), 1);
            event->SetRemindType(TRemindType::rtBeforeStartTime);
            event->Save();
            break;
        case TAction::IntoRecycleBin:
            ASSERT_EQ(ReminderRows(event->Key()).size(), 1);
            event->Delete();
            break;
        case TAction::BackFromRecycleBin:
            event->Delete();
            TInfoObjectMapper::ExecuteUnDelete(event.get());
            break;
        }
        EXPECT_EQ(ReminderRows(event->Key()), c.Rows);
    }
}

// A yearly birthday whose subject fills its column: the reminder row's subject
// with the age added is cut where it is written, also when a dismissal moves
// the row on to the next year.
TEST_F(EventTest, AFullLengthYearlySubjectIsCutWhereverTheRowIsWritten)
{
    const QString subject = QString(251, QLatin1Char('x')) + QStringLiteral("'s Bd");
    ASSERT_EQ(subject.size(), 256);
    TEventPtr event = TEvent::Create(NullID, false);
    event->SetContent(subject);
    event->SetLabelID(9);
    event->SetRecurrencePattern(TRecurrencePattern::rpAnnually);
    event->SetAnnuallyPattern(TRecurrenceAnnuallyPattern::rapOneDayOfMonth);
    event->SetRecurrenceFrequency(1);
    event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    event->SetStartTime(At(1980, 5, 3));
    event->SetEndTime(At(1980, 5, 4));
    event->SetRecurrenceStartDate(D(1980, 5, 3));
    event->SetRemindType(TRemindType::rtBeforeStartTime);
    event->SetRemindBeforeMinutes(1440);
    event->Save();
    const QStringList rows = ReminderRows(event->Key());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first(), QStringLiteral("2030-05-03 00:00 / 2030-05-03 00:00 / 2030-05-02 00:00: ") + subject)
        << "the age does not fit";

    SetClock([] { return At(2030, 5, 2, 8); });
    TReminder::Dismiss(ReminderID(event->Key()));
    EXPECT_EQ(ReminderRows(event->Key()),
              QStringList({QStringLiteral("2031-05-03 00:00 / 2031-05-03 00:00 / 2031-05-02 00:00: ") + subject}));

    // Whatever is set is cut to the column.
    TDomainObjectPtr<TReminder> reminder = TReminder::Create(ReminderID(event->Key()), true);
    reminder->SetContent(QString(253, QLatin1Char('y')) + QStringLiteral(" (51)"));
    EXPECT_EQ(reminder->Content().size(), 256);
    EXPECT_TRUE(reminder->Content().endsWith(QStringLiteral(" (5")));
}

} // namespace
