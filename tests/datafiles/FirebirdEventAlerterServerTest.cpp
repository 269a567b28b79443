// Database events through the program's connection on a real Firebird server
// that the test starts. Over the network the client hands the place of a
// registration that has answered on to the next registration made on the
// attachment; giving the old handle back after that cancels the new one. The
// event alerter therefore gives its registration back before it makes the
// next, and every name registered stays in force.

#include "FbTestDb.h"
#include "FirebirdTestServer.h"
#include "TestSupport.h"
#include "qvDBUserIntf.h"
#include "qvFIBConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

const QString AdminPassword = QStringLiteral("events'pw");

class TCounter {
public:
    void Heard() { ++Count; }
    int Count = 0;
};

// Runs the event loop until the condition holds; the engine delivers within
// milliseconds, the limit only keeps a lost event from hanging the test.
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

class FirebirdEventAlerterServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = std::make_unique<TFirebirdTestServer>(FDir.FilePath(QStringLiteral("fbserver")), AdminPassword);
        ASSERT_TRUE(FServer->Started()) << FServer->Error().toStdString();
        FPath = FDir.FilePath(QStringLiteral("events.fdb"));
        TFbTestDb::Create(FPath);
    }
    void TearDown() override
    {
        FPoster.reset();
        FListener.reset();
        FServer.reset();
    }

    std::unique_ptr<TqvFIBConnection> Open()
    {
        auto conn = std::make_unique<TqvFIBConnection>(true);
        conn->Open(FServer->Server() + QLatin1Char(':') + FPath, QStringLiteral("SYSDBA"), AdminPassword, false);
        return conn;
    }
    void Post(const QStringList& ANames)
    {
        QString block = QStringLiteral("EXECUTE BLOCK AS BEGIN ");
        for (const QString& name : ANames)
            block += QStringLiteral("POST_EVENT '%1'; ").arg(name);
        FPoster->ExecuteNonQueryInTrans(block + QStringLiteral("END"));
    }

    TTestDir FDir;
    std::unique_ptr<TFirebirdTestServer> FServer;
    QString FPath;
    std::unique_ptr<TqvFIBConnection> FListener;
    std::unique_ptr<TqvFIBConnection> FPoster;
};

} // namespace

TEST_F(FirebirdEventAlerterServerTest, NamesRegisteredOneAfterAnotherAreEachInForceAndStaySo)
{
    FListener = Open();
    FPoster = Open();
    std::shared_ptr<IDBEventAlerter> alerter = FListener->EventAlerter();
    // Registered back to back, as a program that opens a file does, each name
    // posted right after its registration returns: the engine's answer to a
    // registration is still on its way when the next one is made, and each
    // post arrives once.
    QStringList names;
    std::vector<TCounter> counters(6);
    for (size_t i = 0; i < counters.size(); ++i) {
        names << QStringLiteral("Reminder-USER%1").arg(i);
        alerter->RegisterEvents({names.last()}, TMethod(&counters[i], &TCounter::Heard));
        Post({names.last()});
    }
    ASSERT_TRUE(ProcessEventsUntil([&] {
        for (const TCounter& counter : counters)
            if (counter.Count < 1)
                return false;
        return true;
    }));
    // Nothing more is on its way once a later post has arrived.
    TCounter probe;
    alerter->RegisterEvents({QStringLiteral("Probe")}, TMethod(&probe, &TCounter::Heard));
    Post({QStringLiteral("Probe")});
    ASSERT_TRUE(ProcessEventsUntil([&] { return probe.Count == 1; }));
    alerter->UnregisterEvents({QStringLiteral("Probe")}, TMethod(&probe, &TCounter::Heard));
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i].Count, 1) << i;

    // Every name is still heard, each once per post.
    Post(names);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        for (const TCounter& counter : counters)
            if (counter.Count < 2)
                return false;
        return true;
    }));

    // A name given up is no longer heard; the others still are, also a name
    // registered right after.
    TCounter late;
    alerter->UnregisterEvents({names[2]}, TMethod(&counters[2], &TCounter::Heard));
    alerter->RegisterEvents({QStringLiteral("Late")}, TMethod(&late, &TCounter::Heard));
    Post({names[2]});
    Post({names[3], QStringLiteral("Late")});
    ASSERT_TRUE(ProcessEventsUntil([&] { return counters[3].Count == 3 && late.Count == 1; }));
    EXPECT_EQ(counters[2].Count, 2);
    for (size_t i = 0; i < counters.size(); ++i)
        if (i != 2)
            alerter->UnregisterEvents({names[static_cast<qsizetype>(i)]}, TMethod(&counters[i], &TCounter::Heard));
    alerter->UnregisterEvents({QStringLiteral("Late")}, TMethod(&late, &TCounter::Heard));
}

// Events keep arriving over many deliveries and changes of the names: each
// delivery renews the registration, and no renewal cancels another.
TEST_F(FirebirdEventAlerterServerTest, EveryPostArrivesWhileNamesComeAndGo)
{
    FListener = Open();
    FPoster = Open();
    std::shared_ptr<IDBEventAlerter> alerter = FListener->EventAlerter();
    TCounter steady;
    alerter->RegisterEvents({QStringLiteral("Steady")}, TMethod(&steady, &TCounter::Heard));
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE(round);
        TCounter passing;
        const QString name = QStringLiteral("Passing%1").arg(round);
        alerter->RegisterEvents({name}, TMethod(&passing, &TCounter::Heard));
        Post({QStringLiteral("Steady")});
        Post({name});
        ASSERT_TRUE(ProcessEventsUntil([&] { return steady.Count == round && passing.Count == 1; }));
        alerter->UnregisterEvents({name}, TMethod(&passing, &TCounter::Heard));
    }
    alerter->UnregisterEvents({QStringLiteral("Steady")}, TMethod(&steady, &TCounter::Heard));
}
