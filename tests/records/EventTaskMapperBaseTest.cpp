// The event and task mapper keeps the reminder rows of every user in step with
// the record it saves, deletes or restores, in the record's transaction, and
// tells the local reminder window of the logged-in user's rows once the
// outermost transaction has committed.

#include "DataSet.h"
#include "DateTimeCore.h"
#include "EventTaskMapperBase.h"
#include "EventTaskTestSupport.h"
#include "Reminder.h"
#include "qvDataSchema.h"
#include "qvDateUtils.h"
#include "qvDomainNotificationMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using TTaskPtr = TDomainObjectPtr<TTestEventTask>;
using TFill = std::function<void(TTestEventTask&)>;

constexpr int32_t Me = 1; // SYSDBA, who has the file open

TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}

// What the reminder window of this program hears.
class TReminderListener : public IDomainObserver, public IDomainObserverEx {
public:
    TReminderListener()
    {
        TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole();
        mgr->InsertNotification(this, TReminder::ClassType());
        mgr->UpdateNotification(this, TReminder::ClassType());
        mgr->RecordDeletedNotification(this, TReminder::ClassType());
    }
    ~TReminderListener() override
    {
        TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole();
        mgr->RemoveInsertNotification(this, TReminder::ClassType());
        mgr->RemoveUpdateNotification(this, TReminder::ClassType());
        mgr->RemoveRecordDeletedNotification(this, TReminder::ClassType());
    }
    void DomainInserted(TDomainObject* AObject) override { Told("inserted", AObject); }
    void DomainUpdated(TDomainObject* AObject) override { Told("updated", AObject); }
    void DomainDeleted(TDomainObject*) override {}
    void DeletedFlagChanged(TDomainClass, const TIntegerDynArray&, bool) override {}
    void RecordDeleted(TDomainClass, const TIntegerDynArray& AKeys) override
    {
        for (int32_t key : AKeys)
            Heard << QStringLiteral("deleted %1").arg(key);
    }
    QStringList Heard;

private:
    void Told(const char* AWhat, TDomainObject* AObject)
    {
        auto* reminder = static_cast<TReminder*>(AObject);
        Heard << QStringLiteral("%1 %2 of user %3: %4")
                     .arg(QLatin1String(AWhat))
                     .arg(reminder->Key())
                     .arg(reminder->UserID())
                     .arg(reminder->Content());
    }
};

class EventTaskMapperBaseTest : public TEventTaskSharedFileTest {
protected:
    void SetUp() override
    {
        TEventTaskSharedFileTest::SetUp();
        TMapperRegistry::RegisterMapperClass(TTestEventTask::ClassType(), TEventTaskMapperBase::ClassType());
    }

    // A new record starting 2030-05-01 10:00 for an hour, made by AFill and saved.
    TTaskPtr Saved(const TFill& AFill)
    {
        TTaskPtr task = TTestEventTask::Create(NullID, false);
        task->SetContent(QStringLiteral("Call the office"));
        task->SetStartTime(At(2030, 5, 1, 10));
        task->SetEndTime(At(2030, 5, 1, 11));
        if (AFill)
            AFill(*task);
        task->Save();
        return task;
    }
    static void Reminding(TTestEventTask& ATask)
    {
        ATask.SetRemindBeforeMinutes(15);
        ATask.SetRemindType(TRemindType::rtBeforeStartTime);
    }

    struct TRow {
        int32_t ID;
        QString Subject;
        TDateTime RemindTime;
    };
    // The record's reminder rows by user.
    std::map<int32_t, TRow> Rows(int32_t AKey)
    {
        std::map<int32_t, TRow> rows;
        IDataSetSourcePtr set = DBFile().Conn()->ExecuteQuery(
            QStringLiteral("SELECT C_UserID, C_ID, C_Subject, C_RemindTime FROM T_Reminder WHERE C_InfoTypeID = 3 "
                           "AND C_InfoID = %1")
                .arg(AKey),
            TqvDataSetType::dstReader);
        for (set->First(); !set->Eof(); set->Next())
            rows[set->Fields()[0]->AsInteger()] = {set->Fields()[1]->AsInteger(), set->Fields()[2]->AsString(),
                                                   set->Fields()[3]->AsDateTime()};
        return rows;
    }
    QList<int32_t> Users(int32_t AKey)
    {
        QList<int32_t> users;
        for (const auto& [user, row] : Rows(AKey))
            users << user;
        return users;
    }
    int RowCount(const QString& ATable)
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(ATable)).toInt();
    }
};

TEST_F(EventTaskMapperBaseTest, EachSaveLeavesTheRowsOfTheUsersToBeReminded)
{
    auto priv = [](TTestEventTask& T) {
        Reminding(T);
        T.SetIsPrivate(true);
    };
    auto attendees = [](TIntegerDynArray AKeys) {
        return [AKeys](TTestEventTask& T) {
            Reminding(T);
            T.SetAttendees(AKeys);
        };
    };
    const struct {
        const char* Name;
        TFill Before;
        TFill Change;
        QList<int32_t> Users; // with a row after the change
        QString Subject;      // of every row
    } cases[] = {
        {"without a reminder", nullptr, [](TTestEventTask&) {}, {}, {}},
        {"reminder switched on", nullptr, Reminding, {1, 2, 3, 4}, "Call the office"},
        {"unchanged", Reminding, [](TTestEventTask&) {}, {1, 2, 3, 4}, "Call the office"},
        {"reminder cleared", Reminding, [](TTestEventTask& T) { T.SetRemindType(TRemindType::rtNoRemind); }, {}, {}},
        {"start moved an hour",
         Reminding,
         [](TTestEventTask& T) {
             T.SetStartTime(At(2030, 5, 1, 11));
             T.SetEndTime(At(2030, 5, 1, 12));
         },
         {1, 2, 3, 4},
         "Call the office"},
        {"subject only",
         Reminding,
         [](TTestEventTask& T) { T.SetContent(QStringLiteral("Call home")); },
         {1, 2, 3, 4},
         "Call home"},
        {"private to public", priv, [](TTestEventTask& T) { T.SetIsPrivate(false); }, {1, 2, 3, 4}, "Call the office"},
        {"private to public for {2,3}",
         priv,
         [](TTestEventTask& T) {
             T.SetIsPrivate(false);
             T.SetAttendees({2, 3});
         },
         {2, 3},
         "Call the office"},
        {"private to public for {3,1}",
         priv,
         [](TTestEventTask& T) {
             T.SetIsPrivate(false);
             T.SetAttendees({3, 1});
         },
         {1, 3},
         "Call the office"},
        {"public to private", Reminding, [](TTestEventTask& T) { T.SetIsPrivate(true); }, {1}, "Call the office"},
        {"public for {2,3} to private",
         attendees({2, 3}),
         [](TTestEventTask& T) { T.SetIsPrivate(true); },
         {1},
         "Call the office"},
        {"attendees {2,3} on a public record",
         Reminding,
         [](TTestEventTask& T) {
             T.SetAttendees({2, 3});
         },
         {2, 3},
         "Call the office"},
        {"attendees {2,3} become {3,4}",
         attendees({2, 3}),
         [](TTestEventTask& T) {
             T.SetAttendees({3, 4});
         },
         {3, 4},
         "Call the office"},
        {"private, subject and attendees",
         priv,
         [](TTestEventTask& T) {
             T.SetContent(QStringLiteral("Call home"));
             T.SetAttendees({2});
         },
         {1},
         "Call home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTaskPtr made = Saved(c.Before);
        const std::map<int32_t, TRow> before = Rows(made->Key());
        TTaskPtr task = TTestEventTask::Create(made->Key(), false);
        c.Change(*task);
        task->Save();
        const std::map<int32_t, TRow> after = Rows(task->Key());
        QList<int32_t> users;
        for (const auto& [user, row] : after) {
            users << user;
            EXPECT_EQ(row.Subject, c.Subject) << "user " << user;
            EXPECT_TRUE(TDateUtils::SameDateTime(row.RemindTime, task->StartTime() - 15.0 / 1440)) << "user " << user;
        }
        EXPECT_EQ(users, c.Users);
        if (QString::fromLatin1(c.Name) == QLatin1String("unchanged")) {
            for (const auto& [user, row] : after)
                EXPECT_EQ(row.ID, before.at(user).ID) << "no row written again";
        }
    }
}

TEST_F(EventTaskMapperBaseTest, OnlyTheLoggedInUsersRowsAreToldAndOnlyAfterTheCommit)
{
    TReminderListener window;
    TTaskPtr task = Saved(Reminding);
    std::map<int32_t, TRow> rows = Rows(task->Key());
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(window.Heard, QStringList({QStringLiteral("inserted %1 of user 1: Call the office").arg(rows[Me].ID)}));

    window.Heard.clear();
    task->SetContent(QStringLiteral("Call home"));
    task->Save();
    EXPECT_EQ(window.Heard, QStringList({QStringLiteral("updated %1 of user 1: Call home").arg(rows[Me].ID)}));

    window.Heard.clear();
    task->SetAttendees({2, 3});
    task->Save();
    EXPECT_EQ(window.Heard, QStringList({QStringLiteral("deleted %1").arg(rows[Me].ID)}));

    // Changes of other users' rows only: nothing to tell here.
    window.Heard.clear();
    task->SetAttendees({3});
    task->Save();
    EXPECT_EQ(Users(task->Key()), QList<int32_t>({3}));
    EXPECT_TRUE(window.Heard.isEmpty());

    // Saved inside a larger transaction: told when that commits, not at all
    // when it rolls back.
    {
        TqvTransactionScope outer(*DBFile().Conn());
        TTaskPtr inner = Saved(Reminding);
        EXPECT_TRUE(window.Heard.isEmpty());
        outer.Rollback();
    }
    EXPECT_TRUE(window.Heard.isEmpty());
    int32_t key = NullID;
    {
        TqvTransactionScope outer(*DBFile().Conn());
        key = Saved(Reminding)->Key();
        EXPECT_TRUE(window.Heard.isEmpty());
        outer.Commit();
    }
    ASSERT_EQ(window.Heard.size(), 1);
    EXPECT_EQ(window.Heard[0], QStringLiteral("inserted %1 of user 1: Call the office").arg(Rows(key)[Me].ID));
}

TEST_F(EventTaskMapperBaseTest, AFailingReminderRowRollsTheRecordBackAndTellsNothing)
{
    // Another program's rule refuses new reminder rows.
    Exec({QStringLiteral("CREATE EXCEPTION E_NoReminders 'no reminders today'")});
    Exec({QStringLiteral("CREATE TRIGGER T_NoReminders FOR T_Reminder ACTIVE BEFORE INSERT POSITION 9 AS "
                         "BEGIN EXCEPTION E_NoReminders; END")});
    TReminderListener window;
    const int tasksBefore = RowCount(QStringLiteral("T_Task"));

    TTaskPtr task = TTestEventTask::Create(NullID, false);
    task->SetContent(QStringLiteral("Call the office"));
    task->SetStartTime(At(2030, 5, 1, 10));
    task->SetEndTime(At(2030, 5, 1, 11));
    Reminding(*task);
    EXPECT_ANY_THROW(task->Save());
    EXPECT_TRUE(task->IsNew()) << "the record stays unsaved, as the user had it";
    EXPECT_TRUE(task->Modified());
    EXPECT_EQ(RowCount(QStringLiteral("T_Task")), tasksBefore);
    EXPECT_EQ(RowCount(QStringLiteral("T_Reminder")), 0);
    EXPECT_TRUE(window.Heard.isEmpty());

    // A stored record whose reminder is switched on keeps its old row.
    TTaskPtr stored = Saved(nullptr);
    stored->SetContent(QStringLiteral("Changed"));
    Reminding(*stored);
    EXPECT_ANY_THROW(stored->Save());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Subject FROM T_Task WHERE C_ID = %1").arg(stored->Key())).toString(),
              QStringLiteral("Call the office"));
    EXPECT_TRUE(window.Heard.isEmpty());
}

TEST_F(EventTaskMapperBaseTest, AStartAfterTheEndIsRefusedBeforeAnythingIsWritten)
{
    const struct {
        const char* Name;
        TDateTime Start;
        TDateTime End;
        bool Refused;
    } cases[] = {
        {"a second after the end", At(2030, 5, 1, 10) + 1.0 / 86400, At(2030, 5, 1, 10), true},
        {"equal", At(2030, 5, 1, 10), At(2030, 5, 1, 10), false},
        {"no end", At(2030, 5, 1, 10), NullDateTime, false},
        {"before the end", At(2030, 5, 1, 9), At(2030, 5, 1, 10), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTaskPtr task = TTestEventTask::Create(NullID, false);
        task->SetStartTime(c.Start);
        task->SetEndTime(c.End);
        if (!c.Refused) {
            EXPECT_NO_THROW(task->CheckForSave());
            continue;
        }
        try {
            task->CheckForSave();
            ADD_FAILURE() << "not refused";
        } catch (const EqvInvalidFieldValueException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The start time cannot be later than the end time."));
            EXPECT_EQ(e.FieldName(), QStringLiteral("C_StartTime"));
            EXPECT_EQ(e.TableName(), QStringLiteral("T_Task"));
        }
    }
}

TEST_F(EventTaskMapperBaseTest, TheRecycleBinTakesEveryUsersRowsAndRestoringBringsThemBack)
{
    TReminderListener window;
    TTaskPtr task = Saved(Reminding);
    const int32_t ownBefore = Rows(task->Key())[Me].ID;
    window.Heard.clear();

    task->Delete();
    EXPECT_TRUE(task->DeletedFlag());
    EXPECT_TRUE(Users(task->Key()).isEmpty());
    EXPECT_EQ(window.Heard, QStringList({QStringLiteral("deleted %1").arg(ownBefore)}));

    window.Heard.clear();
    TInfoObjectMapper::ExecuteUnDelete(task.get());
    EXPECT_FALSE(task->DeletedFlag());
    std::map<int32_t, TRow> rows = Rows(task->Key());
    EXPECT_EQ(Users(task->Key()), QList<int32_t>({1, 2, 3, 4}));
    EXPECT_EQ(window.Heard, QStringList({QStringLiteral("inserted %1 of user 1: Call the office").arg(rows[Me].ID)}));

    // A record without reminder touches no reminder row.
    TTaskPtr quiet = Saved(nullptr);
    window.Heard.clear();
    quiet->Delete();
    EXPECT_TRUE(quiet->DeletedFlag());
    EXPECT_EQ(RowCount(QStringLiteral("T_Reminder")), 4);
    EXPECT_TRUE(window.Heard.isEmpty());
}

TEST_F(EventTaskMapperBaseTest, BulkWritersAddTheRowsOfRecordsTheyInserted)
{
    TReminderListener window;
    TTaskPtr task = Saved(nullptr);
    TTaskPtr loaded = TTestEventTask::Create(task->Key(), false);
    Reminding(*loaded);
    TEventTaskMapperBase mapper;
    {
        TqvTransactionScope trans(*DBFile().Conn());
        mapper.AddReminderRecords(loaded.get(), true);
        EXPECT_TRUE(window.Heard.isEmpty());
        trans.Commit();
    }
    EXPECT_EQ(Users(task->Key()), QList<int32_t>({1, 2, 3, 4}));
    EXPECT_EQ(mapper.LastInsertedReminderID(), Rows(task->Key())[Me].ID);
    EXPECT_EQ(window.Heard.size(), 1);
}

} // namespace
