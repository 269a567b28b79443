// Database events posted by another attachment reach their subscribers on the
// main thread.

#include "FbConnectionFixture.h"

#include "qvFirebirdEventAlerter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace {

class TSubscriber {
public:
    void Changed()
    {
        ++Calls;
        OnMainThread = OnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    void Other() { ++OtherCalls; }

    int Calls = 0;
    int OtherCalls = 0;
    bool OnMainThread = true;
};

// Runs the event loop until the condition holds; the engine delivers within
// milliseconds, the limit only keeps a broken delivery from hanging the test.
// Answers a failure when the condition never held.
::testing::AssertionResult ProcessEventsUntil(const std::function<bool()>& ACondition, int ALimitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!ACondition()) {
        if (timer.elapsed() > ALimitMs)
            return ::testing::AssertionFailure() << "nothing arrived within " << ALimitMs << " ms";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return ::testing::AssertionSuccess();
}

// Lets queued deliveries that may still come arrive: a round trip through the
// engine (another event) is awaited, so nothing posted earlier is still in flight.
::testing::AssertionResult Drain(TqvFIBConnection& AOther, TSubscriber& AProbe, IDBEventAlerter& AAlerter)
{
    const TMethod probe(&AProbe, &TSubscriber::Other);
    AAlerter.RegisterEvents({QStringLiteral("Probe")}, probe);
    const int before = AProbe.OtherCalls;
    AOther.ExecuteNonQueryInTrans(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'Probe'; END"));
    ::testing::AssertionResult arrived = ProcessEventsUntil([&] { return AProbe.OtherCalls > before; });
    AAlerter.UnregisterEvents({QStringLiteral("Probe")}, probe);
    return arrived;
}

} // namespace

TEST_F(FbConnectionTest, EventsOfAnotherAttachmentArriveOnTheMainThread)
{
    std::shared_ptr<IDBEventAlerter> alerter = FConn->EventAlerter();
    ASSERT_TRUE(alerter);
    EXPECT_EQ(FConn->EventAlerter(), alerter) << "the alerter is made once";
    TSubscriber subscriber;
    const TMethod changed(&subscriber, &TSubscriber::Changed);
    alerter->RegisterEvents({QStringLiteral("ItemChanged")}, changed);
    auto other = OpenSecond();
    TSubscriber probe;
    // The engine's first answer sets the baseline and calls nobody.
    ASSERT_TRUE(Drain(*other, probe, *alerter));
    EXPECT_EQ(subscriber.Calls, 0);

    other->ExecuteNonQueryInTrans(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (1, 'x')"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return subscriber.Calls >= 1; }));
    EXPECT_TRUE(subscriber.OnMainThread);

    // Renewed after each delivery: a second post arrives too.
    other->ExecuteNonQueryInTrans(QStringLiteral("UPDATE T_Item SET C_Qty = 1"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return subscriber.Calls >= 2; }));

    // A rolled-back post is never delivered.
    other->BeginTrans();
    other->ExecuteNonQuery(QStringLiteral("UPDATE T_Item SET C_Qty = 2"));
    other->RollbackTrans();
    ASSERT_TRUE(Drain(*other, probe, *alerter));
    EXPECT_EQ(subscriber.Calls, 2);
}

TEST_F(FbConnectionTest, RegisteringTwiceAndUnregisteringOnceKeepsOneSubscription)
{
    auto alerter = std::make_shared<TFirebirdEventAlerter>(FConn->Database());
    TSubscriber subscriber;
    const TMethod changed(&subscriber, &TSubscriber::Changed);
    alerter->RegisterEvents({QStringLiteral("Reminder-JANE")}, changed);
    alerter->RegisterEvents({QStringLiteral("reminder-jane")}, changed);
    EXPECT_EQ(alerter->EventNames(), QStringList({"Reminder-JANE"}));
    alerter->EventAlert(QStringLiteral("Reminder-JANE"), 1);
    EXPECT_EQ(subscriber.Calls, 2) << "a method registered twice is called twice";

    alerter->UnregisterEvents({QStringLiteral("Reminder-JANE")}, changed);
    EXPECT_EQ(alerter->EventNames(), QStringList({"Reminder-JANE"}));
    alerter->EventAlert(QStringLiteral("Reminder-JANE"), 1);
    EXPECT_EQ(subscriber.Calls, 3);

    // The remaining subscription still hears the engine.
    auto other = OpenSecond();
    TSubscriber probe;
    ASSERT_TRUE(Drain(*other, probe, *alerter));
    other->ExecuteNonQueryInTrans(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'Reminder-JANE'; END"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return subscriber.Calls >= 4; }));

    alerter->UnregisterEvents({QStringLiteral("Reminder-JANE")}, changed);
    EXPECT_TRUE(alerter->EventNames().isEmpty());
    other->ExecuteNonQueryInTrans(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'Reminder-JANE'; END"));
    ASSERT_TRUE(Drain(*other, probe, *alerter));
    EXPECT_EQ(subscriber.Calls, 4);
}

TEST_F(FbConnectionTest, ManyEventNamesAndAClosedConnection)
{
    std::shared_ptr<IDBEventAlerter> alerter = FConn->EventAlerter();
    TSubscriber subscriber;
    TSubscriber last;
    QStringList names;
    for (int i = 0; i < 20; ++i)
        names << QStringLiteral("Event%1").arg(i);
    alerter->RegisterEvents(names.mid(0, 19), TMethod(&subscriber, &TSubscriber::Changed));
    alerter->RegisterEvents({names.last()}, TMethod(&last, &TSubscriber::Changed));
    auto other = OpenSecond();
    TSubscriber probe;
    ASSERT_TRUE(Drain(*other, probe, *alerter));
    // Twenty names share the one registration with the engine.
    other->ExecuteNonQueryInTrans(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'Event19'; END"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return last.Calls >= 1; }));
    EXPECT_EQ(subscriber.Calls, 0);

    // Closing with registrations in place is clean; so is a late delivery.
    other->ExecuteNonQueryInTrans(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'Event0'; END"));
    FConn->Close();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    FConn.reset();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // An alerter that outlived its connection accepts changes and does nothing.
    alerter->RegisterEvents({QStringLiteral("Late")}, TMethod(&last, &TSubscriber::Changed));
    alerter->UnregisterEvents(names, TMethod(&subscriber, &TSubscriber::Changed));
    EXPECT_EQ(subscriber.Calls, 0);
}

// A name posted right after its registration is delivered: the registration is
// in force with the engine's count when RegisterEvents returns, so the post is
// never taken for the engine's first answer.
TEST_F(FbConnectionTest, APostRightAfterTheRegistrationIsDelivered)
{
    std::shared_ptr<IDBEventAlerter> alerter = FConn->EventAlerter();
    auto other = OpenSecond();
    // Counts the engine already has for a name are known too.
    other->ExecuteNonQueryInTrans(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'Fresh1'; END"));
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        TSubscriber subscriber;
        const TMethod changed(&subscriber, &TSubscriber::Changed);
        const QString name = QStringLiteral("Fresh%1").arg(i);
        alerter->RegisterEvents({name}, changed);
        other->ExecuteNonQueryInTrans(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT '%1'; END").arg(name));
        ASSERT_TRUE(ProcessEventsUntil([&] { return subscriber.Calls >= 1; }));
        alerter->UnregisterEvents({name}, changed);
    }
}

namespace {

// A callback that forgets what it hears; it outlives every attachment of the
// test program.
class TQuietCallback : public Firebird::IEventCallbackImpl<TQuietCallback, Firebird::CheckStatusWrapper> {
public:
    void addRef() override {}
    int release() override { return 1; }
    void eventCallbackFunction(unsigned, const ISC_UCHAR*) override {}
};

TQuietCallback& QuietCallback()
{
    static TQuietCallback callback;
    return callback;
}

} // namespace

// Over the network a registration that has answered hands its place on to the
// next one made on the attachment, and giving the old handle back later
// cancels the new registration. So an attachment holds one registration at a
// time, and a second one is refused until the first is given back.
TEST_F(FbConnectionTest, AnAttachmentHoldsOneEventRegistrationAtATime)
{
    TFbAttachment& attachment = FConn->Database()->Attachment();
    const QByteArray block("\x01\x04Once\x00\x00\x00\x00", 10);
    TFbEvents first = attachment.QueEvents(&QuietCallback(), block);
    EXPECT_TRUE(first.Active());
    EXPECT_THROW(attachment.QueEvents(&QuietCallback(), block), EInvalidOperation);
    first.CancelQuietly();
    TFbEvents second = attachment.QueEvents(&QuietCallback(), block);
    EXPECT_TRUE(second.Active());
    second.Forget();
    TFbEvents third = attachment.QueEvents(&QuietCallback(), block);
    EXPECT_TRUE(third.Active());
    // Moving the handle moves the registration with it.
    TFbEvents moved = std::move(third);
    EXPECT_THROW(attachment.QueEvents(&QuietCallback(), block), EInvalidOperation);
    moved.CancelQuietly();
    TFbEvents(attachment.QueEvents(&QuietCallback(), block)).CancelQuietly();
}
