// Discovery over loopback: receivers, announcements and ports.

#include "ExchangeTestSupport.h"
#include "qvPairDevice.h"

#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUdpSocket>

namespace {

class PairDiscoveryTest : public ::testing::Test {
protected:
    // Runs after the test body has destroyed its manager. The wait comes first, so that a
    // violation by a background thread still finishing is counted too.
    void TearDown() override
    {
        TqvPairDeviceManager::BackgroundThreads().WaitFor(10000);
        EXPECT_TRUE(FGuard.Violations().isEmpty()) << qPrintable(FGuard.Violations().join(QLatin1Char('\n')));
    }

    // Returns a manager that is already discovering. The debug log is switched on before anything
    // starts, because the tests read ports and events from it.
    static std::unique_ptr<TqvPairDeviceManager> StartManager(const TPairDeviceConfig& AConfig = LoopbackPairConfig())
    {
        auto manager =
            std::make_unique<TqvPairDeviceManager>(TPairDeviceIds::ProductGroupId(), QStringLiteral("Desk"), AConfig);
        manager->SetDebugLogOn();
        manager->SetActive(true);
        manager->StartDiscover();
        // Once this line is logged the receiver's port can be looked up. EXPECT is used because
        // ASSERT would need a method that returns nothing.
        EXPECT_TRUE(
            WaitUntil([&] { return manager->GetDebugLog().contains(QStringLiteral("IPv4BroadcastUDPServer")); }));
        return manager;
    }

    // Finds the first "name: digits" in the debug log, so "IPv4TCPServer: 2261" gives 2261. The
    // result is 0 when the name has not been logged.
    static quint16 LogPort(const TqvPairDeviceManager& AManager, const QString& AName)
    {
        const QRegularExpressionMatch match =
            QRegularExpression(AName + QStringLiteral(": (\\d+)")).match(AManager.GetDebugLog());
        return match.hasMatch() ? static_cast<quint16>(match.captured(1).toUInt()) : 0;
    }

    TLoopbackGuard FGuard;
};

} // namespace

TEST_F(PairDiscoveryTest, OwnAndMalformedAnnouncementsAreIgnored)
{
    auto manager = StartManager();
    const quint16 port = LogPort(*manager, QStringLiteral("IPv4BroadcastUDPServer"));
    const QString other = QStringLiteral("ABCDEFABCDEFABCDEFABCDEFABCDEF12");
    QUdpSocket sender;
    TIdUtils::NoProxy(sender);
    // In turn: the manager's own id, a field too many, a port that is not hexadecimal, an id of
    // the wrong form, and an empty datagram. The port is written in hexadecimal: 8D4 is 8*256 +
    // 13*16 + 4 = 2260.
    for (const QString& text : {manager->DeviceId() + QStringLiteral("|8D4"), other + QStringLiteral("|8D4|1"),
                                other + QStringLiteral("|8Z4"), QStringLiteral("nonsense|8D4"), QString()})
        sender.writeDatagram(text.toUtf8(), QHostAddress::LocalHost, port);
    // Nothing signals that a datagram was ignored, so the test can only give the receiver a fixed
    // time.
    RunEventsFor(600);
    EXPECT_FALSE(manager->GetDebugLog().contains(QStringLiteral("连接: "))) << qPrintable(manager->GetDebugLog());
    // Shows that the log was being written, so the missing line above is not just an empty log.
    EXPECT_TRUE(manager->GetDebugLog().contains(QStringLiteral("本机信息: ") + manager->DeviceId()));

    // A well-formed one of another device is taken up.
    sender.writeDatagram((other + QStringLiteral("|1")).toUtf8(), QHostAddress::LocalHost, port);
    // The log line naming the device is enough; the connection itself need not succeed.
    EXPECT_TRUE(WaitUntil([&] { return manager->GetDebugLog().contains(QStringLiteral("连接: ") + other); }));
}

TEST_F(PairDiscoveryTest, APortInUseMovesOnToTheNext)
{
    // Both ports are taken before the manager starts, since it picks its ports while starting.
    QTcpServer tcp;
    TIdUtils::NoProxy(tcp);
    ASSERT_TRUE(tcp.listen(QHostAddress::AnyIPv4, 2260));
    QUdpSocket udp;
    TIdUtils::NoProxy(udp);
    // Without DontShareAddress the manager might bind the same port alongside this socket, and
    // nothing would move on.
    ASSERT_TRUE(udp.bind(QHostAddress::AnyIPv4, 2240, QAbstractSocket::DontShareAddress));
    auto manager = StartManager();
    EXPECT_EQ(LogPort(*manager, QStringLiteral("IPv4TCPServer")), 2261);
    EXPECT_EQ(manager->TCPPort(0), 2261);
    // Only the IPv4 side of 2260 is taken, so the IPv6 server still gets it: each IP version looks
    // for its port separately.
    EXPECT_EQ(LogPort(*manager, QStringLiteral("IPv6TCPServer")), 2260);
    EXPECT_EQ(LogPort(*manager, QStringLiteral("IPv4BroadcastUDPServer")), 2241);
}

TEST_F(PairDiscoveryTest, StartingTwiceChangesNothing)
{
    auto manager = StartManager();
    // StartManager has made both calls already; these are the repeats.
    manager->SetActive(true);
    manager->StartDiscover();
    // Time for a second set of servers to log itself, if one were started.
    RunEventsFor(300);
    EXPECT_TRUE(manager->Discovering());
    EXPECT_EQ(manager->GetDebugLog().count(QStringLiteral("IPv4BroadcastUDPServer:")), 1);
    EXPECT_EQ(manager->GetDebugLog().count(QStringLiteral("IPv4TCPServer:")), 1);
    manager->StopDiscover();
    // Stopping is not immediate: the state and the announcer's exit line may follow later, so both
    // are waited for.
    EXPECT_TRUE(WaitUntil([&] { return !manager->Discovering(); }));
    EXPECT_TRUE(
        WaitUntil([&] { return manager->GetDebugLog().contains(QStringLiteral("TBroadcastDeviceInfoThread 退出")); }));
}

TEST_F(PairDiscoveryTest, TheAnnouncerReachesEveryPortOfTheBroadcastRange)
{
    // Receivers on the first and the last port, as another device would have them.
    QUdpSocket first;
    // Ports 2240 and 2259 are the two ends of the range of 20; a loop that stopped one short would
    // miss this one.
    QUdpSocket last;
    TIdUtils::NoProxy(first);
    TIdUtils::NoProxy(last);
    // Sharing lets the bind succeed next to other sockets that share the port.
    ASSERT_TRUE(
        first.bind(QHostAddress::AnyIPv4, 2240, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
    ASSERT_TRUE(
        last.bind(QHostAddress::AnyIPv4, 2259, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
    TAnnouncerSetup setup;
    setup.DeviceId = QStringLiteral("ABCDEFABCDEFABCDEFABCDEFABCDEF12");
    setup.IPv4Port = 2260;
    setup.Addresses = TIdUtils::LoopbackAddressList();
    setup.Timings = LoopbackPairConfig().Timings;
    auto logger = std::make_shared<TPairDeviceLogger>();
    logger->SetActive(true);
    auto announcer = MakeThread<TBroadcastDeviceInfoThread>(setup, logger);
    for (QUdpSocket* socket : {&first, &last}) {
        // A datagram may have arrived before the wait began, so the queue is looked at first; the
        // short wait is repeated until one is there.
        ASSERT_TRUE(WaitUntil([&] { return socket->hasPendingDatagrams() || socket->waitForReadyRead(10); }))
            << qPrintable(logger->AsString());
        // The announcement is the id, a bar and the TCP port 2260 in hexadecimal.
        EXPECT_EQ(socket->receiveDatagram().data(), QByteArray("ABCDEFABCDEFABCDEFABCDEFABCDEF12|8D4"));
    }
    // Destroying the announcer has to end its thread before returning, as the exit line is then
    // looked for without waiting.
    announcer.reset();
    EXPECT_TRUE(logger->AsString().contains(QStringLiteral("TBroadcastDeviceInfoThread 退出")));
}

TEST_F(PairDiscoveryTest, AnnouncingEndsAfterItsTime)
{
    TAnnouncerSetup setup;
    setup.DeviceId = QStringLiteral("ABCDEFABCDEFABCDEFABCDEFABCDEF12");
    setup.IPv4Port = 2260;
    setup.Addresses = TIdUtils::LoopbackAddressList();
    setup.Timings = LoopbackPairConfig().Timings;
    setup.Timings.AnnounceSecond = 10;
    setup.Timings.AnnounceDuration = 300;
    auto logger = std::make_shared<TPairDeviceLogger>();
    logger->SetActive(true);
    // Taken before the thread exists, so the measured time cannot come out shorter than the
    // thread's own run.
    const int64_t started = TPairAnnounceSchedule::SteadyMilliseconds();
    auto announcer = MakeThread<TBroadcastDeviceInfoThread>(setup, logger);
    // The limit is far above the 300 ms of announcing, so a busy machine does not fail the test.
    ASSERT_TRUE(announcer->WaitFor(10000));
    // The pauses between passes come from the schedule (tested on its own
    // clock); here only that the thread announces until its time is up and
    // then ends, whatever the machine's load does to the number of passes.
    EXPECT_GE(TPairAnnounceSchedule::SteadyMilliseconds() - started, 300);
    // Read after the thread has ended, so the count is final.
    const int passes = announcer->Passes();
    EXPECT_GE(passes, 1);
    EXPECT_LE(passes, 12);
    EXPECT_TRUE(logger->AsString().contains(QStringLiteral("TBroadcastDeviceInfoThread 退出")));
}
