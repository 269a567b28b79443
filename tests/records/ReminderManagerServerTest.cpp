// The reminder manager of one user on a real Firebird server that the test
// starts: when another user's program writes or deletes this user's reminder
// row, the database event "Reminder-<name>" reaches the manager, which reads
// the rows again and tells its listener.

#include "EventTaskServerTestSupport.h"
#include "RecordsTestSupport.h"
#include "ReminderManager.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr double OneSecond = 1.0 / 86400;

// Keeps what it is told to show, dropping at a batch end what the batch did not mention.
class TShowingListener : public IReminderManagerListener {
public:
    void BeginProcessReminding() override { FTouched.clear(); }
    void EndProcessReminding() override
    {
        for (auto it = Shown.begin(); it != Shown.end();)
            it = FTouched.count(*it) ? std::next(it) : Shown.erase(it);
    }
    void AddReminding(TReminder* AReminder) override
    {
        Shown.insert(AReminder->Content());
        FTouched.insert(AReminder->Content());
    }
    void RemoveReminding(TReminder* AReminder) override { Shown.erase(AReminder->Content()); }
    void UpdateReminding(TReminder* AReminder) override
    {
        if (Shown.count(AReminder->Content()))
            FTouched.insert(AReminder->Content());
    }
    void ClearReminding() override { Shown.clear(); }

    std::set<QString> Shown;

private:
    std::set<QString> FTouched;
};

class ReminderManagerServerTest : public TEventTaskServerFileTest {
protected:
    void SetUp() override
    {
        TEventTaskServerFileTest::SetUp();
        if (HasFatalFailure())
            return;
        SetClock([this] { return FNow; });
        TReminderManager::Register();
        TReminderManager::RegisterListener(&FListener);
    }
    void TearDown() override
    {
        // The manager leaves the event alerter while the connection is open.
        TReminderManager::Unregister();
        TEventTaskServerFileTest::TearDown();
        SetClock(nullptr);
    }

    // Bob's program writes a reminder row for Alice, as saving a shared event
    // does: through the view of every user's reminders.
    int32_t BobWritesAlicesRow(const QString& ASubject, TDateTime ARemindTime)
    {
        const int32_t key = FBob->ExecuteQuery(QStringLiteral("SELECT GEN_ID(G_Reminder_ID, 1) FROM RDB$DATABASE"),
                                               TqvDataSetType::dstReader)
                                ->Fields()[0]
                                ->AsInteger();
        FBob->ExecuteNonQueryInTrans(
            QStringLiteral(
                "INSERT INTO V_Reminder_All (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, C_SyncFlag, "
                "C_UserID, C_InfoTypeID, C_InfoID, C_Subject, C_Location, C_AllDayFlag, C_DueTime, "
                "C_RemindTime) VALUES (%1, %2, %2, %3, 0, 2, 3, %4, %5, '', 0, %6, %6)")
                .arg(key)
                .arg(FBob->DateTimeToSQL(FNow))
                .arg(FBob->StrToSQL(QUuid::createUuid().toString(QUuid::WithBraces).toUpper()))
                .arg(500 + key)
                .arg(FBob->StrToSQL(ASubject))
                .arg(FBob->DateTimeToSQL(ARemindTime)));
        return key;
    }

    TShowingListener FListener;
    TDateTime FNow = D(2030, 5, 1) + 12.0 / 24;
};

TEST_F(ReminderManagerServerTest, RowsAnotherUserWritesOrDeletesForMeReachMyManagerThroughTheDatabaseEvent)
{
    FBob = Attach(QStringLiteral("BOB"));

    // Alice's program opens the file; her manager registers for her event
    // while the file opens.
    DBFile().ConnectToServer(FServer->Server(), FPath, QStringLiteral("ALICE"), QStringLiteral("ALICE-pw"), QString());
    ASSERT_TRUE(DBFile().Active());
    TReminderManager* manager = TReminderManager::Sole(false);
    EXPECT_EQ(manager->EventName(), QStringLiteral("Reminder-ALICE"));
    manager->SetActive(true);
    EXPECT_TRUE(FListener.Shown.empty());

    const int32_t key = BobWritesAlicesRow(QStringLiteral("Team lunch"), FNow - 60 * OneSecond);
    EXPECT_TRUE(ProcessEventsUntil([&] { return FListener.Shown.count(QStringLiteral("Team lunch")) > 0; }))
        << "the event made the manager read Alice's rows again";

    FBob->ExecuteNonQueryInTrans(QStringLiteral("DELETE FROM V_Reminder_All WHERE C_ID = %1").arg(key));
    EXPECT_TRUE(ProcessEventsUntil([&] { return FListener.Shown.empty(); })) << "gone at the refresh's batch end";
    EXPECT_FALSE(manager->ReminderDataSet()->FindKey(key));
}

} // namespace
