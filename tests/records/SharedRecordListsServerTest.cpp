// The lists a record keeps in its own row, on a file served by a real Firebird
// server, saved by two clients that loaded the record before either saved:
// the categories of every kind, the attendees of an event or a task (and the
// reminder rows that follow them), the deleted occurrences of a repeating
// event (and the reminder of its next occurrence). Each save writes the change
// its user made since the load to the list as it is stored, so neither client
// undoes the other's. A save that fails, refused while another user's save is
// under way or by the file after the lists were merged, gives the user the
// lists as the user left them, and the next save stores that change.

#include "Contact.h"
#include "Event.h"
#include "EventTaskTestSupport.h"
#include "InfoObjectMapper.h"
#include "RecordsTestSupport.h"
#include "ServedFileScope.h"
#include "Task.h"
#include "XoMultiLang.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

// (A namespace of its own: the test units are compiled in batches.)
namespace record_lists {

TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}

// The program's clock while the records are made and saved; the daily series
// begins the next morning.
const TDateTime ClockTime = At(2030, 4, 30, 12);
// The series' occurrences: the day's 09:00 from 1 May 2030 on.
TDateTime Occurrence(int AIndex)
{
    return At(2030, 5, 1 + AIndex, 9);
}

// The users of the file besides the administrator (1); each may see the
// records of the others and is reminded of them.
const QStringList StandardUsers = {QStringLiteral("ALICE"), QStringLiteral("BOB"), QStringLiteral("CAROL"),
                                   QStringLiteral("DAVE"), QStringLiteral("ERIN")};

using TChange = std::function<void(TInfoObject&)>;

// The categories as the category window splits and writes them.
QStringList CategoryList(const TInfoObject& ARecord)
{
    return ARecord.Categories().split(QStringLiteral(", "), Qt::SkipEmptyParts);
}
TChange Tick(const QString& ACategory)
{
    return [ACategory](TInfoObject& ARecord) {
        QStringList list = CategoryList(ARecord);
        list << ACategory;
        ARecord.EnsureEditMode();
        ARecord.SetCategories(list);
    };
}
TChange Untick(const QString& ACategory)
{
    return [ACategory](TInfoObject& ARecord) {
        QStringList list = CategoryList(ARecord);
        list.removeAll(ACategory);
        ARecord.EnsureEditMode();
        ARecord.SetCategories(list);
    };
}
// The window closed with OK and nothing changed: the list is written again.
TChange KeepCategories()
{
    return [](TInfoObject& ARecord) {
        ARecord.EnsureEditMode();
        ARecord.SetCategories(CategoryList(ARecord));
    };
}
TChange Both(TChange AFirst, TChange ASecond)
{
    return [AFirst, ASecond](TInfoObject& ARecord) {
        AFirst(ARecord);
        ASecond(ARecord);
    };
}

class SharedRecordListsServerTest : public TTaskFileTest {
protected:
    // A note and a contact made by SQL; the file served with the standard
    // users ALICE (2) to ERIN (6) and the program logged in as ALICE, who makes
    // a daily event and a task through the program, each reminding and with
    // the attendees ALICE, BOB and CAROL. Every record is in the categories
    // Work and Travel. The file refuses a change of an event to the subject
    // "Refused".
    void SetUp() override
    {
        TTaskFileTest::SetUp();
        SetClock([] { return ClockTime; });
        InsertNote(NoteKey, QStringLiteral("Plan"));
        InsertContact(ContactKey, QStringLiteral("Carl Client"));
        const QString path = DBFile().FilePathName();
        DBFile().Close({}, false, false);
        FServed = std::make_unique<TServedFileScope>(path);
        ASSERT_NO_FATAL_FAILURE(FServed->Start(FDir.FilePath(QStringLiteral("fbserver"))));
        FServed->AdminExec([](TqvFIBConnection& AAdmin) {
            for (int i = 0; i < StandardUsers.size(); ++i)
                TServedFileScope::AddStandardUser(AAdmin, i + 2, StandardUsers[i]);
            AAdmin.ExecuteNonQueryInTrans(QStringLiteral("CREATE EXCEPTION E_TestRefused 'refused by the test'"));
            AAdmin.ExecuteNonQueryInTrans(
                QStringLiteral("CREATE TRIGGER TR_TestRefuse FOR T_Event ACTIVE BEFORE UPDATE POSITION 10 AS BEGIN "
                               "IF (NEW.C_Subject = 'Refused') THEN EXCEPTION E_TestRefused; END"));
        });
        ASSERT_NO_FATAL_FAILURE(FServed->LoginAs(QStringLiteral("ALICE")));

        TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
        event->SetContent(QStringLiteral("Stand-up"));
        event->SetStartTime(Occurrence(0));
        event->SetEndTime(Occurrence(0) + 1.0 / 24);
        event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
        event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        event->SetRecurrenceFrequency(1);
        event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        event->SetRecurrenceStartDate(D(2030, 5, 1));
        FEventKey = SaveReminding(*event);

        TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
        task->SetName(QStringLiteral("Report"));
        task->SetStartTime(Occurrence(0));
        task->SetEndTime(Occurrence(0) + 1.0 / 24);
        FTaskKey = SaveReminding(*task);

        FServed->AdminExec([this](TqvFIBConnection& AAdmin) {
            for (const auto& [table, key] : Records())
                AAdmin.ExecuteNonQueryInTrans(
                    QStringLiteral("UPDATE %1 SET C_Categories = 'Work, Travel' WHERE C_ID = %2").arg(table).arg(key));
        });
    }
    void TearDown() override
    {
        FServed.reset();
        SetClock(nullptr);
        TTaskFileTest::TearDown();
    }

    // Public, reminding 15 minutes before it begins, for ALICE, BOB and CAROL.
    static int32_t SaveReminding(TEventTaskBase& ARecord)
    {
        ARecord.SetIsPrivate(false);
        ARecord.SetRemindType(TRemindType::rtBeforeStartTime);
        ARecord.SetRemindBeforeMinutes(15);
        ARecord.SetAttendees({2, 3, 4});
        ARecord.Save();
        return ARecord.Key();
    }

    // The records of the test, by table.
    QList<std::pair<QString, int32_t>> Records() const
    {
        return {{QStringLiteral("T_Note"), NoteKey},
                {QStringLiteral("T_Contact"), ContactKey},
                {QStringLiteral("T_Event"), FEventKey},
                {QStringLiteral("T_Task"), FTaskKey}};
    }
    // The record as a client loads it.
    TDomainObjectPtr<TInfoObject> Load(const QString& ATable) const
    {
        TDomainObjectPtr<> record;
        if (ATable == QLatin1String("T_Note"))
            record = TTestNote::Create(NoteKey, false);
        else if (ATable == QLatin1String("T_Contact"))
            record = TContact::Create(ContactKey, false);
        else if (ATable == QLatin1String("T_Event"))
            record = TEvent::Create(FEventKey, false);
        else
            record = TTask::Create(FTaskKey, false);
        EXPECT_FALSE(record->IsNew()) << ATable.toStdString();
        return TDomainObjectPtr<TInfoObject>(static_cast<TInfoObject*>(record.release()));
    }
    int32_t KeyOf(const QString& ATable) const
    {
        for (const auto& [table, key] : Records())
            if (table == ATable)
                return key;
        return NullID;
    }

    // What the administrator reads: the first column of the first row
    // ("(none)" for no row).
    QString AdminText(const QString& ASQL) const
    {
        const QStringList values = FServed->AdminColumn(ASQL);
        return values.isEmpty() ? QStringLiteral("(none)") : values.first();
    }
    void AdminExec(const QString& ASQL) const
    {
        FServed->AdminExec([&](TqvFIBConnection& AAdmin) { AAdmin.ExecuteNonQueryInTrans(ASQL); });
    }

    // The users who have a reminder row of the record, in key order (a user
    // twice has two rows): "2 3 4".
    QString RemindedUsers(int32_t AInfoTypeID, int32_t AKey) const
    {
        return FServed
            ->AdminColumn(QStringLiteral("SELECT C_UserID FROM T_Reminder WHERE C_InfoTypeID = %1 AND C_InfoID = %2 "
                                         "ORDER BY C_UserID")
                              .arg(AInfoTypeID)
                              .arg(AKey))
            .join(QLatin1Char(' '));
    }

    // Two clients load the record; the first makes its change and saves; the
    // second makes its own on its earlier load and saves on an attachment of
    // its own. Answers the second client's record.
    TDomainObjectPtr<TInfoObject> SaveBoth(const QString& ATable, const TChange& AFirst, const TChange& ASecond)
    {
        TDomainObjectPtr<TInfoObject> first = Load(ATable);
        TDomainObjectPtr<TInfoObject> second = Load(ATable);
        AFirst(*first);
        first->Save();
        ASecond(*second);
        const QString refused = OnSecondClient([&] { second->Save(); });
        EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
        return second;
    }

    static constexpr int32_t NoteKey = 30;
    static constexpr int32_t ContactKey = 20;
    int32_t FEventKey = NullID;
    int32_t FTaskKey = NullID;
    std::unique_ptr<TServedFileScope> FServed;
};

// The attendees as the event's and the task's window show and write them:
// every active user ticked when the list is empty, and the list emptied when
// every one is ticked.
TIntegerDynArray Everyone()
{
    TIntegerDynArray keys;
    for (int32_t key = 1; key <= StandardUsers.size() + 1; ++key)
        keys << key;
    return keys;
}
TChange Attend(const TIntegerDynArray& AAdded, const TIntegerDynArray& ARemoved = {})
{
    return [AAdded, ARemoved](TInfoObject& ARecord) {
        auto& record = dynamic_cast<TEventTaskBase&>(ARecord);
        TIntegerDynArray ticked = record.Attendees().isEmpty() ? Everyone() : record.Attendees();
        for (int32_t key : ARemoved)
            ticked.removeAll(key);
        for (int32_t key : AAdded)
            if (!ticked.contains(key))
                ticked << key;
        TIntegerDynArray sorted = ticked;
        std::sort(sorted.begin(), sorted.end());
        record.EnsureEditMode();
        record.SetAttendees(sorted == Everyone() ? TIntegerDynArray() : ticked);
    };
}

// The deleted occurrences of the event as the program writes them, in the
// order given.
QString DeletedText(const QList<int>& AOccurrences)
{
    TDeletedEventItems items;
    for (int index : AOccurrences)
        items.DeleteItem(Occurrence(index));
    return items.Count() == 0 ? QStringLiteral("(null)") : items.AsString();
}
TChange DeleteOccurrence(int AIndex)
{
    return [AIndex](TInfoObject& ARecord) {
        ARecord.EnsureEditMode();
        dynamic_cast<TEvent&>(ARecord).DeleteItem(Occurrence(AIndex));
    };
}
TChange RestoreOccurrence(int AIndex)
{
    return [AIndex](TInfoObject& ARecord) {
        ARecord.EnsureEditMode();
        dynamic_cast<TEvent&>(ARecord).UnDeleteItem(Occurrence(AIndex));
    };
}

// Categories ticked and unticked by two clients from loads made before either
// saved, on each kind's mapper: what either ticked is there, what either
// unticked is gone, in the row's text as the program writes it.
TEST_F(SharedRecordListsServerTest, TwoClientsSavingFromEarlierLoadsKeepEachOthersCategories)
{
    const QString note = QStringLiteral("T_Note");
    const struct {
        const char* Name;
        QString Table;
        TChange First;
        TChange Second;
        QString Stored;
    } cases[] = {
        {"each ticks a category", note, Tick(QStringLiteral("Home")), Tick(QStringLiteral("Car")),
         QStringLiteral("Work, Travel, Home, Car")},
        {"the first unticks one, the second ticks one", note, Untick(QStringLiteral("Work")),
         Tick(QStringLiteral("Home")), QStringLiteral("Travel, Home")},
        {"the first ticks one, the second unticks one", note, Tick(QStringLiteral("Home")),
         Untick(QStringLiteral("Travel")), QStringLiteral("Work, Home")},
        {"each unticks another", note, Untick(QStringLiteral("Work")), Untick(QStringLiteral("Travel")), QString()},
        {"both tick the same", note, Tick(QStringLiteral("Home")), Tick(QStringLiteral("Home")),
         QStringLiteral("Work, Travel, Home")},
        {"the second takes the list as it loaded it", note,
         Both(Untick(QStringLiteral("Work")), Tick(QStringLiteral("Home"))), KeepCategories(),
         QStringLiteral("Travel, Home")},
        {"a contact", QStringLiteral("T_Contact"), Both(Untick(QStringLiteral("Work")), Tick(QStringLiteral("Home"))),
         Tick(QStringLiteral("Car")), QStringLiteral("Travel, Home, Car")},
        {"an event", QStringLiteral("T_Event"), Both(Untick(QStringLiteral("Work")), Tick(QStringLiteral("Home"))),
         Tick(QStringLiteral("Car")), QStringLiteral("Travel, Home, Car")},
        {"a task", QStringLiteral("T_Task"), Both(Untick(QStringLiteral("Work")), Tick(QStringLiteral("Home"))),
         Tick(QStringLiteral("Car")), QStringLiteral("Travel, Home, Car")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int32_t key = KeyOf(c.Table);
        TDomainObjectPtr<TInfoObject> second = SaveBoth(c.Table, c.First, c.Second);
        EXPECT_EQ(
            AdminText(
                QStringLiteral("SELECT COALESCE(C_Categories, '') FROM %1 WHERE C_ID = %2").arg(c.Table).arg(key)),
            c.Stored);
        // The second client's record shows the list as it is stored.
        EXPECT_EQ(second->Categories(), c.Stored);

        AdminExec(QStringLiteral("UPDATE %1 SET C_Categories = 'Work, Travel' WHERE C_ID = %2").arg(c.Table).arg(key));
    }
}

// Attendees added and removed by two clients from loads made before either
// saved, on an event and on a task: what either added is there, what either
// removed is gone, in the row's text as the program writes it, and the
// reminder rows are those of the attendees, each once. A merge that would
// leave no attendee keeps the second client's own; one that leaves every user
// stores the empty list, which stands for every user.
TEST_F(SharedRecordListsServerTest, TwoClientsSavingFromEarlierLoadsKeepEachOthersAttendees)
{
    const struct {
        const char* Name;
        TIntegerDynArray Loaded; // empty: every user
        TChange First;
        TChange Second;
        QString Stored;
        QString Reminded; // the users with a reminder row
    } cases[] = {
        {"each adds another",
         {2, 3, 4},
         Attend({5}),
         Attend({6}),
         QStringLiteral("2,3,4,5,6"),
         QStringLiteral("2 3 4 5 6")},
        {"the first removes one, the second adds one",
         {2, 3, 4},
         Attend({}, {3}),
         Attend({5}),
         QStringLiteral("2,4,5"),
         QStringLiteral("2 4 5")},
        {"the first adds one, the second removes one",
         {2, 3, 4},
         Attend({5}),
         Attend({}, {4}),
         QStringLiteral("2,3,5"),
         QStringLiteral("2 3 5")},
        {"each removes another", {2, 3, 4}, Attend({}, {3}), Attend({}, {4}), QStringLiteral("2"), QStringLiteral("2")},
        {"both add the same",
         {2, 3, 4},
         Attend({5}),
         Attend({5}),
         QStringLiteral("2,3,4,5"),
         QStringLiteral("2 3 4 5")},
        {"each keeps only one the other removes",
         {2, 3, 4},
         Attend({}, {3, 4}),
         Attend({}, {2, 4}),
         QStringLiteral("3"),
         QStringLiteral("3")},
        {"together they add every user",
         {2, 3, 4},
         Attend({1, 5}),
         Attend({6}),
         QStringLiteral("(null)"),
         QStringLiteral("1 2 3 4 5 6")},
        {"each removes another from every user",
         {},
         Attend({}, {6}),
         Attend({}, {5}),
         QStringLiteral("1,2,3,4"),
         QStringLiteral("1 2 3 4")},
    };
    for (const QString& table : {QStringLiteral("T_Event"), QStringLiteral("T_Task")}) {
        const int32_t key = KeyOf(table);
        const int32_t infoTypeID = table == QLatin1String("T_Event") ? 2 : 3;
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(table, QLatin1String(c.Name)).toStdString());
            // The attendees as the program stored them, reminder rows and all.
            TDomainObjectPtr<TInfoObject> loaded = Load(table);
            loaded->EnsureEditMode();
            dynamic_cast<TEventTaskBase&>(*loaded).SetAttendees(c.Loaded);
            loaded->Save();

            TDomainObjectPtr<TInfoObject> second = SaveBoth(table, c.First, c.Second);
            EXPECT_EQ(AdminText(QStringLiteral("SELECT COALESCE(C_Attendees, '(null)') FROM %1 WHERE C_ID = %2")
                                    .arg(table)
                                    .arg(key)),
                      c.Stored);
            EXPECT_EQ(RemindedUsers(infoTypeID, key), c.Reminded);
            TIntegerDynArray attendees = dynamic_cast<TEventTaskBase&>(*second).GetActualAttendees();
            std::sort(attendees.begin(), attendees.end());
            QStringList shown;
            for (int32_t attendee : attendees)
                shown << QString::number(attendee);
            EXPECT_EQ(shown.join(QLatin1Char(' ')), c.Reminded) << "the second client's record";
        }
    }
}

// Occurrences of the daily event deleted and restored by two clients from
// loads made before either saved: what either deleted is deleted, what either
// restored is back, in the row's text as the program writes it. Each case
// starts with the reminder of the first occurrence, as the program left it: a
// reminder of an occurrence deleted moves on to the first occurrence left
// after it, one of an occurrence left stays. A client that changes the series
// starts it without deleted occurrences, its reminder of the first one.
TEST_F(SharedRecordListsServerTest, TwoClientsSavingFromEarlierLoadsKeepEachOthersDeletedOccurrences)
{
    const struct {
        const char* Name;
        TChange First;
        TChange Second;
        QList<int> Deleted; // the occurrences, in the stored order
        int Reminded;       // the occurrence reminded of
    } cases[] = {
        {"each deletes another", DeleteOccurrence(0), DeleteOccurrence(1), {4, 0, 1}, 2},
        {"the first deletes one, the second restores one", DeleteOccurrence(0), RestoreOccurrence(4), {0}, 1},
        {"the first restores one, the second deletes one", RestoreOccurrence(4), DeleteOccurrence(1), {1}, 0},
        {"both delete the same", DeleteOccurrence(0), DeleteOccurrence(0), {4, 0}, 1},
        {"the first deletes one, the second changes the series",
         DeleteOccurrence(0),
         [](TInfoObject& ARecord) {
             ARecord.EnsureEditMode();
             dynamic_cast<TEvent&>(ARecord).SetRecurrenceFrequency(2);
         },
         {},
         0},
    };
    const QString stored =
        QStringLiteral("SELECT COALESCE(C_DeletedEventItems, '(null)') FROM T_Event WHERE C_ID = %1").arg(FEventKey);
    const QString remindedRows = QStringLiteral("C_InfoTypeID = 2 AND C_InfoID = %1").arg(FEventKey);
    // (the times of the reminder of the first occurrence, each user's alike)
    const QStringList first =
        FServed->AdminColumn(QStringLiteral("SELECT DISTINCT CAST(C_ScheduledTime AS VARCHAR(30)) || '|' || "
                                            "CAST(C_DueTime AS VARCHAR(30)) || '|' || CAST(C_RemindTime AS "
                                            "VARCHAR(30)) FROM T_Reminder WHERE %1")
                                 .arg(remindedRows));
    ASSERT_EQ(first.size(), 1) << first.join(QLatin1Char(' ')).toStdString();
    const QStringList firstTimes = first.first().split(QLatin1Char('|'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        AdminExec(QStringLiteral("UPDATE T_Event SET C_RecurrenceFrequency = 1, C_DeletedEventItems = '%1' WHERE "
                                 "C_ID = %2")
                      .arg(DeletedText({4}))
                      .arg(FEventKey));
        AdminExec(QStringLiteral("UPDATE T_Reminder SET C_ScheduledTime = '%1', C_DueTime = '%2', C_RemindTime = "
                                 "'%3' WHERE %4")
                      .arg(firstTimes.at(0), firstTimes.at(1), firstTimes.at(2), remindedRows));

        TDomainObjectPtr<TInfoObject> second = SaveBoth(QStringLiteral("T_Event"), c.First, c.Second);
        EXPECT_EQ(AdminText(stored), DeletedText(c.Deleted));
        const QStringList reminded = FServed->AdminColumn(
            QStringLiteral("SELECT DISTINCT C_ScheduledTime FROM T_Reminder WHERE C_InfoTypeID = 2 AND C_InfoID = %1")
                .arg(FEventKey));
        ASSERT_EQ(reminded.size(), 1) << reminded.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(reminded.first(), QStringLiteral("2030-05-0%1 09:00:00").arg(c.Reminded + 1));
    }
}

// The second client's save of the event fails, refused while the first
// client's save is under way or by the file after the lists were merged: its
// record keeps its categories, attendees and deleted occurrences as its user
// left them, none of the first client's change mixed in. The first client
// then takes its own change back; the second client's next save stores its
// user's change alone.
TEST_F(SharedRecordListsServerTest, AFailedSaveKeepsTheUsersListsAndTheNextSaveStoresTheirChange)
{
    const TChange firstChange = Both(Tick(QStringLiteral("Home")), Both(Attend({5}), DeleteOccurrence(0)));
    const TChange secondChange = Both(Tick(QStringLiteral("Car")), Both(Attend({6}, {3}), DeleteOccurrence(1)));
    const TChange refused = [](TInfoObject& ARecord) { ARecord.SetName(QStringLiteral("Refused")); };
    const struct {
        const char* Name;
        bool FirstUnderWay; // else the file refuses the second's row
        QString Message;
    } cases[] = {
        {"another user's save under way", true, TXoRSStore::Sole()->RecordSavedByAnotherUser()},
        {"the row refused by the file", false, QStringLiteral("refused by the test")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDomainObjectPtr<TInfoObject> first = Load(QStringLiteral("T_Event"));
        TDomainObjectPtr<TInfoObject> second = Load(QStringLiteral("T_Event"));
        firstChange(*first);
        secondChange(*second);
        if (!c.FirstUnderWay)
            refused(*second);
        QString message;
        {
            TqvTransactionScope trans(*DBFile().Conn());
            first->Save();
            if (c.FirstUnderWay)
                message = OnSecondClient([&] { second->Save(); });
            trans.Commit();
        }
        if (!c.FirstUnderWay)
            message = OnSecondClient([&] { second->Save(); });
        EXPECT_TRUE(message.contains(c.Message)) << message.toStdString();

        auto& event = dynamic_cast<TEvent&>(*second);
        EXPECT_TRUE(event.Modified());
        EXPECT_EQ(event.Categories(), QStringLiteral("Work, Travel, Car"));
        EXPECT_EQ(event.Attendees(), TIntegerDynArray({2, 4, 6}));
        EXPECT_FALSE(event.ItemDeleted(Occurrence(0)));
        EXPECT_TRUE(event.ItemDeleted(Occurrence(1)));

        // The first client takes its change back; the second saves again.
        first = Load(QStringLiteral("T_Event"));
        Both(Untick(QStringLiteral("Home")), Both(Attend({}, {5}), RestoreOccurrence(0)))(*first);
        first->Save();
        second->SetName(QStringLiteral("Stand-up"));
        message = OnSecondClient([&] { second->Save(); });
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_EQ(AdminText(QStringLiteral("SELECT C_Categories FROM T_Event WHERE C_ID = %1").arg(FEventKey)),
                  QStringLiteral("Work, Travel, Car"));
        EXPECT_EQ(
            AdminText(
                QStringLiteral("SELECT COALESCE(C_Attendees, '(null)') FROM T_Event WHERE C_ID = %1").arg(FEventKey)),
            QStringLiteral("2,4,6"));
        EXPECT_EQ(RemindedUsers(2, FEventKey), QStringLiteral("2 4 6"));
        EXPECT_EQ(
            AdminText(QStringLiteral("SELECT COALESCE(C_DeletedEventItems, '(null)') FROM T_Event WHERE C_ID = %1")
                          .arg(FEventKey)),
            DeletedText({1}));

        // The event as it was, for the next case.
        second = Load(QStringLiteral("T_Event"));
        Both(Untick(QStringLiteral("Car")), RestoreOccurrence(1))(*second);
        dynamic_cast<TEvent&>(*second).SetAttendees({2, 3, 4});
        second->Save();
    }
}

} // namespace record_lists
