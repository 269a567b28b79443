// Reminder rows on a real Firebird server that the test starts: a user who
// saves a shared reminding record writes the rows of the other users, and the
// database tells each of them through the event "Reminder-" and their name;
// a user's own row posts nothing.

#include "EventTaskMapperBase.h"
#include "EventTaskServerTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ReminderServerTest : public TEventTaskServerFileTest {
protected:
    void SetUp() override
    {
        TEventTaskServerFileTest::SetUp();
        TMapperRegistry::RegisterMapperClass(TTestEventTask::ClassType(), TEventTaskMapperBase::ClassType());
    }
};

TEST_F(ReminderServerTest, SavingASharedReminderTellsTheOtherUsersButNotTheSaver)
{
    // Bob's program listens for his rows and, to see nothing is missed, for
    // Alice's. Each name is in force once its registration returns; a probe
    // posted after the registrations shows the channel answers.
    TEventCounter bob;
    TEventCounter alice;
    TEventCounter probe;
    FBob = Attach(QStringLiteral("BOB"));
    std::shared_ptr<IDBEventAlerter> alerter = FBob->EventAlerter();
    alerter->RegisterEvents({QStringLiteral("Reminder-BOB")}, TMethod(&bob, &TEventCounter::Heard));
    alerter->RegisterEvents({QStringLiteral("Reminder-ALICE")}, TMethod(&alice, &TEventCounter::Heard));
    alerter->RegisterEvents({QStringLiteral("Probe")}, TMethod(&probe, &TEventCounter::Heard));
    FBob->ExecuteNonQueryInTrans(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'Probe'; END"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return probe.Count >= 1; })) << "the registrations answer";

    DBFile().ConnectToServer(FServer->Server(), FPath, QStringLiteral("ALICE"), QStringLiteral("ALICE-pw"), QString());
    ASSERT_TRUE(DBFile().Active());
    ASSERT_EQ(DBFile().UserID(), 2);

    TDomainObjectPtr<TTestEventTask> task = TTestEventTask::Create(NullID, false);
    task->SetContent(QStringLiteral("Team lunch"));
    task->SetStartTime(EncodeDateTime(2030, 5, 1, 12, 0, 0, 0));
    task->SetEndTime(EncodeDateTime(2030, 5, 1, 13, 0, 0, 0));
    task->SetRemindBeforeMinutes(15);
    task->SetRemindType(TRemindType::rtBeforeStartTime);
    task->Save();
    EXPECT_EQ(
        DBFile()
            .Conn()
            ->ExecuteQuery(QStringLiteral("SELECT COUNT(*) FROM V_Reminder_All WHERE C_InfoID = %1").arg(task->Key()),
                           TqvDataSetType::dstReader)
            ->Fields()[0]
            ->AsInteger(),
        3)
        << "SYSDBA, Alice and Bob";

    EXPECT_TRUE(ProcessEventsUntil([&] { return bob.Count >= 1; })) << "Bob's program hears of his row";
    // Everything posted before the probe has arrived once the probe has.
    FBob->ExecuteNonQueryInTrans(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'Probe'; END"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return probe.Count >= 2; }));
    EXPECT_EQ(alice.Count, 0) << "Alice wrote her own row: nobody is told";
    EXPECT_EQ(bob.Count, 1);

    alerter->UnregisterEvents({QStringLiteral("Reminder-BOB")}, TMethod(&bob, &TEventCounter::Heard));
    alerter->UnregisterEvents({QStringLiteral("Reminder-ALICE")}, TMethod(&alice, &TEventCounter::Heard));
    alerter->UnregisterEvents({QStringLiteral("Probe")}, TMethod(&probe, &TEventCounter::Heard));
}

} // namespace
