// The pairing component against hostile peers on loopback, beside the
// test-double phone: ids claimed from another address, floods of strangers,
// bytes on the component's own connections, silent connections holding the
// slots, and acknowledgements of what is dropped.

#include "ExchangeTestSupport.h"
#include "qvPairDevice.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtEndian>

#include <malloc.h>

#include <algorithm>
#include <vector>

namespace {

class PairPhoneHostileTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TqvPairDeviceManager::BackgroundThreads().WaitFor(10000);
        EXPECT_TRUE(FGuard.Violations().isEmpty()) << qPrintable(FGuard.Violations().join(QLatin1Char('\n')));
    }

    // An active component that discovers, with its debug log on and the
    // loopback times changed by ASet.
    std::unique_ptr<TqvPairDeviceManager> StartManager(const std::function<void(TPairTimings&)>& ASet = {})
    {
        TPairDeviceConfig config = LoopbackPairConfig();
        if (ASet)
            ASet(config.Timings);
        auto manager =
            std::make_unique<TqvPairDeviceManager>(TPairDeviceIds::ProductGroupId(), QStringLiteral("Desk"), config);
        FRecorder = std::make_unique<TPairEventRecorder>(*manager);
        manager->SetDebugLogOn();
        manager->SetActive(true);
        manager->StartDiscover();
        EXPECT_TRUE(WaitUntil([&] { return BroadcastPort(*manager) != 0; }));
        return manager;
    }

    static quint16 BroadcastPort(const TqvPairDeviceManager& AManager)
    {
        static const QRegularExpression pattern(QStringLiteral("IPv4BroadcastUDPServer: (\\d+)"));
        const QRegularExpressionMatch match = pattern.match(AManager.GetDebugLog());
        return match.hasMatch() ? static_cast<quint16>(match.captured(1).toUInt()) : 0;
    }

    // The phone announces itself and both pair; the phone's own connection is
    // up and has introduced it.
    void Pair(TqvPairDeviceManager& AManager, TPhone& APhone)
    {
        APhone.Command({{"cmd", "announce"}, {"host", "127.0.0.1"}, {"port", BroadcastPort(AManager)}});
        ASSERT_TRUE(WaitUntil([&] { return FRecorder->LastDevicesHave(APhone.Id()); }))
            << qPrintable(AManager.GetDebugLog());
        ASSERT_FALSE(APhone.WaitFor(QStringLiteral("welcome")).isEmpty()) << qPrintable(APhone.Transcript());
        ASSERT_TRUE(Heard(APhone, QStringLiteral("paired"))) << qPrintable(AManager.GetDebugLog());
        // The phone proved itself at its address.
        ASSERT_TRUE(WaitUntil([&] {
            return AManager.GetDebugLog().contains(QStringLiteral("已证实: ") + APhone.Id() +
                                                   QStringLiteral(" 127.0.0.1"));
        })) << qPrintable(AManager.GetDebugLog());
    }

    // The phone sends a message on its connection and the application hears it.
    bool Heard(TPhone& APhone, const QString& AText)
    {
        FRecorder->Messages.clear();
        APhone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", AText}});
        return WaitUntil([&] { return !FRecorder->Messages.isEmpty(); }, 30000) &&
               FRecorder->Messages.first().Message == AText;
    }

    // The phone's connection to the component goes; the phone keeps its
    // server (it opens a connection where nothing listens instead).
    void DropPhoneConnection(TPhone& APhone)
    {
        APhone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", 1}});
        ASSERT_FALSE(APhone.WaitFor(QStringLiteral("connect-failed")).isEmpty());
        RunEventsFor(200);
    }

    // The phone is away: its app sleeps (its servers close what they
    // accepted and stop listening) and its own connection goes; the
    // component has noticed that its connection to the phone is lost.
    void PhoneAway(TqvPairDeviceManager& AManager, TPhone& APhone)
    {
        const int lost = LogCount(AManager, QStringLiteral("TCPClient 断开: "));
        APhone.Command({{"cmd", "sleep"}});
        ASSERT_FALSE(APhone.WaitFor(QStringLiteral("asleep")).isEmpty());
        APhone.Command({{"cmd", "hangup"}});
        ASSERT_TRUE(WaitUntil([&] { return LogCount(AManager, QStringLiteral("TCPClient 断开: ")) > lost; }))
            << qPrintable(AManager.GetDebugLog());
    }

    // The phone's app wakes: its servers listen again on their ports.
    static void Wake(TPhone& APhone)
    {
        APhone.Command({{"cmd", "wake"}});
        ASSERT_TRUE(APhone.WaitFor(QStringLiteral("awake")).value("ok").toBool());
    }

    // The phone sends AText until it is acknowledged, as the protocol's
    // senders do; the application hears it.
    bool HeardOnceTaken(TPhone& APhone, const QString& AText)
    {
        APhone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", AText}, {"retry", 200}});
        return WaitUntil(
            [&] {
                return std::any_of(
                    FRecorder->Messages.begin(), FRecorder->Messages.end(),
                    [&](const TPairEventRecorder::TMessage& AMessage) { return AMessage.Message == AText; });
            },
            30000);
    }

    // A peer's message on its connection to the component is heard.
    bool HeardFrom(THostilePeer& APeer, const QString& ADeviceId, const QString& AText)
    {
        FRecorder->Messages.clear();
        APeer.SendMessage(ADeviceId, QStringLiteral("Events"), AText, QStringLiteral("FFFF0000"));
        return WaitUntil([&] { return !FRecorder->Messages.isEmpty(); }, 30000) &&
               FRecorder->Messages.first().Message == AText;
    }

    void ReconnectPhone(TqvPairDeviceManager& AManager, TPhone& APhone)
    {
        APhone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", AManager.TCPPort(0)}});
        ASSERT_FALSE(APhone.WaitFor(QStringLiteral("welcome")).isEmpty()) << qPrintable(APhone.Transcript());
    }

    // A stranger's connection from AFrom that the component has taken in.
    static std::unique_ptr<THostilePeer> Connect(TqvPairDeviceManager& AManager, const QString& AFrom)
    {
        auto peer = std::make_unique<THostilePeer>(AManager.TCPPort(0), AFrom);
        EXPECT_TRUE(WaitUntil([&] { return !peer->Received().isEmpty(); }, 3000)) << qPrintable(AFrom);
        return peer;
    }

    static int LogCount(const TqvPairDeviceManager& AManager, const QString& AText)
    {
        return static_cast<int>(AManager.GetDebugLog().count(AText));
    }

    TLoopbackGuard FGuard;
    std::unique_ptr<TPairEventRecorder> FRecorder;
};

// A loopback port where nothing listens.
quint16 ClosedPort()
{
    QTcpServer server;
    TIdUtils::NoProxy(server);
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The bytes the process has allocated and not freed.
qint64 BytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

// The resident memory of the process in bytes.
qint64 ResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    return status.readAll().split(' ').value(1).toLongLong() * 4096;
}

// The length prefix of a unit of ASize bytes.
QByteArray UnitHeader(quint32 ASize)
{
    QByteArray header(4, '\0');
    qToBigEndian(ASize, header.data());
    return header;
}

} // namespace

// ------------------------------------------------------------------------
// Identity: a paired device's id is proved on every new connection.

TEST_F(PairPhoneHostileTest, APairedIdClaimedFromAnotherAddressIsRefusedOnceThePhonesConnectionClosed)
{
    auto manager = StartManager();
    TPhone phone;
    Pair(*manager, phone);
    DropPhoneConnection(phone);
    FRecorder->Messages.clear();

    // The phone's id is public: a stranger on another address claims it and
    // asks for a run. The component looks for the phone's server at the
    // stranger's address, where a server takes the connection and says
    // nothing.
    THostileServer server(QStringLiteral("127.0.0.2"));
    auto impostor = Connect(*manager, QStringLiteral("127.0.0.2"));
    impostor->SendWelcome(phone.Id(), server.Port());
    impostor->SendMessage(phone.Id(), QStringLiteral("RequestSync"), QStringLiteral("{}"), QStringLiteral("1"));
    auto looked = server.Accept();
    EXPECT_TRUE(looked) << qPrintable(manager->GetDebugLog());
    EXPECT_TRUE(impostor->ClosedWithin(10000));
    RunEventsFor(300);
    EXPECT_EQ(impostor->Acknowledgements(), 0);
    EXPECT_TRUE(FRecorder->Messages.isEmpty()) << qPrintable(FRecorder->Messages.value(0).Command);
    // Nothing of the phone changed: its name and its connection.
    EXPECT_EQ(FRecorder->LastDevices(),
              (TqvPairDeviceInfoArray{{QStringLiteral("Phone"), phone.Id(), QStringLiteral("127.0.0.1"), false}}));
    EXPECT_GE(LogCount(*manager, QStringLiteral("TCPServer 拒绝: ") + phone.Id()), 1)
        << qPrintable(manager->GetDebugLog());

    // The phone itself, from its own address, is heard on its new connection.
    ReconnectPhone(*manager, phone);
    EXPECT_TRUE(Heard(phone, QStringLiteral("again"))) << qPrintable(manager->GetDebugLog());
}

TEST_F(PairPhoneHostileTest, AClaimOfThePhonesIdWhileThePhoneIsAwayIsNotHeardAndThePhoneTakesItsIdBack)
{
    auto manager = StartManager();
    TPhone phone;
    Pair(*manager, phone);
    PhoneAway(*manager, phone);
    FRecorder->Messages.clear();

    // A peer on another address claims the phone's id and runs a sync
    // blind: nothing answers as the phone at the port its welcome names.
    auto blind = Connect(*manager, QStringLiteral("127.0.0.2"));
    blind->SendWelcome(phone.Id(), ClosedPort());
    int id = 0;
    for (const char* command : {"RequestSync", "SyncTime", "T_Contact", "NextStep", "Done"})
        blind->SendMessage(phone.Id(), QString::fromLatin1(command), QStringLiteral("{}"), QString::number(++id, 16));
    EXPECT_TRUE(blind->ClosedWithin(10000)) << qPrintable(manager->GetDebugLog());
    EXPECT_EQ(blind->Acknowledgements(), 0);

    // Another one holds its claim while the component looks for the phone's
    // server at its address (a server there takes the connection and says
    // nothing) when the phone comes back.
    THostileServer mute(QStringLiteral("127.0.0.3"));
    auto waiting = Connect(*manager, QStringLiteral("127.0.0.3"));
    waiting->SendWelcome(phone.Id(), mute.Port());
    auto looked = mute.Accept(5000);
    EXPECT_TRUE(looked) << qPrintable(manager->GetDebugLog());
    waiting->SendMessage(phone.Id(), QStringLiteral("RequestSync"), QStringLiteral("{}"), QStringLiteral("10"));

    // The phone comes back on its own address: the component connects to
    // it again, and the phone's own connection speaks for it at once.
    const int welcomes = static_cast<int>(phone.Events(QStringLiteral("welcome-in")).size());
    Wake(phone);
    ReconnectPhone(*manager, phone);
    EXPECT_TRUE(Heard(phone, QStringLiteral("back"))) << qPrintable(manager->GetDebugLog());
    EXPECT_TRUE(WaitUntil([&] { return phone.Events(QStringLiteral("welcome-in")).size() > welcomes; }))
        << qPrintable(manager->GetDebugLog());
    EXPECT_TRUE(waiting->ClosedWithin(10000)) << qPrintable(manager->GetDebugLog());
    EXPECT_EQ(waiting->Acknowledgements(), 0);
    RunEventsFor(300);
    ASSERT_EQ(FRecorder->Messages.size(), 1) << qPrintable(FRecorder->Messages.value(0).Command);
    EXPECT_EQ(FRecorder->Messages.first().Message, QStringLiteral("back"));
    EXPECT_EQ(FRecorder->LastDevices(),
              (TqvPairDeviceInfoArray{{QStringLiteral("Phone"), phone.Id(), QStringLiteral("127.0.0.1"), false}}));
}

TEST_F(PairPhoneHostileTest, AWelcomeUnderTheComponentsOwnIdIsRefused)
{
    auto manager = StartManager();
    auto peer = Connect(*manager, QStringLiteral("127.0.0.2"));
    peer->SendWelcome(manager->DeviceId());
    peer->SendMessage(manager->DeviceId(), QStringLiteral("Events"), QStringLiteral("as the component"),
                      QStringLiteral("1"));
    EXPECT_TRUE(peer->ClosedWithin(5000)) << qPrintable(manager->GetDebugLog());
    EXPECT_EQ(peer->Acknowledgements(), 0);
    EXPECT_GE(LogCount(*manager, QStringLiteral("TCPServer 拒绝: ") + manager->DeviceId()), 1)
        << qPrintable(manager->GetDebugLog());
}

// ------------------------------------------------------------------------
// Strangers: a cap on the devices not yet paired and the threads behind them.

TEST_F(PairPhoneHostileTest, WelcomesOfStrangersKeepOnlyTheNewestUnpairedDevicesAndTheirThreads)
{
    auto manager = StartManager([](TPairTimings& ATimings) { ATimings.MaxUnpairedDevices = 4; });
    // The strangers' welcomes name a server that takes the component's
    // connections and never answers.
    THostileServer sink(QStringLiteral("127.0.0.2"));
    const int threadsBefore = ThreadCount();
    std::vector<std::unique_ptr<THostilePeer>> outgoing;
    for (int i = 0; i < 40; ++i) {
        auto stranger = Connect(*manager, QStringLiteral("127.0.0.2"));
        stranger->SendWelcome(NewDeviceId(), sink.Port());
        // Each welcome makes the component connect to the stranger's server.
        auto connection = sink.Accept(3000);
        ASSERT_TRUE(connection) << i << qPrintable(manager->GetDebugLog());
        outgoing.push_back(std::move(connection));
    }
    RunEventsFor(500);
    while (auto connection = sink.Accept(100))
        outgoing.push_back(std::move(connection));
    EXPECT_TRUE(WaitUntil([&] {
        return std::count_if(outgoing.begin(), outgoing.end(), [](auto& AConnection) { return AConnection->Open(); }) <=
               4;
    })) << qPrintable(manager->GetDebugLog());
    EXPECT_LE(ThreadCount() - threadsBefore, 8);
    EXPECT_GE(LogCount(*manager, QStringLiteral("忘记: ")), 36);

    // The phone pairs among them, and later strangers leave it in place.
    TPhone phone;
    Pair(*manager, phone);
    for (int i = 0; i < 10; ++i)
        Connect(*manager, QStringLiteral("127.0.0.3"))->SendWelcome(NewDeviceId(), sink.Port());
    RunEventsFor(500);
    EXPECT_TRUE(FRecorder->LastDevicesHave(phone.Id()));
    EXPECT_TRUE(Heard(phone, QStringLiteral("still here"))) << qPrintable(manager->GetDebugLog());
}

TEST_F(PairPhoneHostileTest, APairedPhoneThatIsAwayIsNeverForgottenForStrangers)
{
    auto manager = StartManager([](TPairTimings& ATimings) { ATimings.MaxUnpairedDevices = 2; });
    TPhone phone;
    Pair(*manager, phone);
    phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "once"}, {"mid", "50"}});
    ASSERT_TRUE(WaitUntil([&] { return FRecorder->Messages.size() == 2; })) << qPrintable(manager->GetDebugLog());
    PhoneAway(*manager, phone);
    for (int i = 0; i < 6; ++i)
        Connect(*manager, QStringLiteral("127.0.0.%1").arg(2 + i % 3))->SendWelcome(NewDeviceId(), ClosedPort());
    ASSERT_TRUE(WaitUntil([&] { return LogCount(*manager, QStringLiteral("忘记: ")) >= 4; }))
        << qPrintable(manager->GetDebugLog());
    RunEventsFor(300);
    EXPECT_EQ(LogCount(*manager, QStringLiteral("忘记: ") + phone.Id()), 0) << qPrintable(manager->GetDebugLog());

    // Back again, the phone is the device it was: a message it delivered
    // before is not delivered twice.
    Wake(phone);
    ReconnectPhone(*manager, phone);
    FRecorder->Messages.clear();
    phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "once again"}, {"mid", "50"}});
    EXPECT_FALSE(phone.WaitFor(QStringLiteral("acked")).isEmpty());
    EXPECT_TRUE(Heard(phone, QStringLiteral("back"))) << qPrintable(manager->GetDebugLog());
    RunEventsFor(300);
    ASSERT_EQ(FRecorder->Messages.size(), 1);
    EXPECT_EQ(FRecorder->Messages.first().Message, QStringLiteral("back"));
}

TEST_F(PairPhoneHostileTest, StrangersFromOneAddressThatAnswerTheHandshakeLeaveRoomForANewPhone)
{
    auto manager = StartManager([](TPairTimings& ATimings) {
        ATimings.MaxUnpairedDevices = 2;
        ATimings.MaxDevices = 6;
    });
    // Each stranger's server welcomes the component's connection as the
    // stranger: all of them come from one address.
    THostileServer server(QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<THostilePeer>> incoming;
    std::vector<std::unique_ptr<THostilePeer>> outgoing;
    for (int i = 0; i < 8; ++i) {
        const QString id = NewDeviceId();
        incoming.push_back(Connect(*manager, QStringLiteral("127.0.0.2")));
        incoming.back()->SendWelcome(id, server.Port());
        if (auto connection = server.Accept(i < TPairTimings().MaxDevicesPerAddress ? 5000 : 500)) {
            connection->SendWelcome(id, server.Port());
            outgoing.push_back(std::move(connection));
        }
        RunEventsFor(200);
    }
    // A new phone that connects first is taken in and pairs.
    TPhone phone;
    phone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", manager->TCPPort(0)}});
    ASSERT_TRUE(WaitUntil([&] { return FRecorder->LastDevicesHave(phone.Id()); }))
        << qPrintable(manager->GetDebugLog());
    EXPECT_TRUE(Heard(phone, QStringLiteral("new"))) << qPrintable(manager->GetDebugLog());
    EXPECT_LE(FRecorder->LastDevices().size(), 1 + TPairTimings().MaxDevicesPerAddress);
}

TEST_F(PairPhoneHostileTest, StrangersThatAnswerTheHandshakeAreKeptOnlyUpToTheCapOfAllDevices)
{
    auto manager = StartManager([](TPairTimings& ATimings) {
        ATimings.MaxUnpairedDevices = 2;
        ATimings.MaxDevices = 3;
    });
    // Each stranger's server welcomes the component's connection as the
    // stranger: it counts as paired and is never forgotten to make room.
    THostileServer server(QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<THostilePeer>> incoming;
    std::vector<std::unique_ptr<THostilePeer>> outgoing;
    for (int i = 0; i < 6; ++i) {
        const QString id = NewDeviceId();
        incoming.push_back(Connect(*manager, QStringLiteral("127.0.0.2")));
        incoming.back()->SendWelcome(id, server.Port());
        if (auto connection = server.Accept(i < 3 ? 5000 : 500)) {
            connection->SendWelcome(id, server.Port());
            outgoing.push_back(std::move(connection));
        }
        RunEventsFor(200);
    }
    EXPECT_EQ(server.Accepted(), 3);
    EXPECT_EQ(LogCount(*manager, QStringLiteral("拒绝设备: ")), 3) << qPrintable(manager->GetDebugLog());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(incoming[i]->ClosedWithin(i < 3 ? 300 : 3000), i >= 3) << i;
    for (auto& connection : outgoing)
        EXPECT_TRUE(connection->Open());
}

// ------------------------------------------------------------------------
// The component's own connections read under the byte budget and the unit
// time-out of its server.

namespace {

// A stranger welcomes itself with the port of its server on AAddress; the
// connection the component opens to it, after the stranger's welcome on it.
std::unique_ptr<THostilePeer> OutgoingTo(TqvPairDeviceManager& AManager, THostileServer& AServer,
                                         const QString& AAddress, std::unique_ptr<THostilePeer>& AIncoming)
{
    const QString id = NewDeviceId();
    AIncoming = std::make_unique<THostilePeer>(AManager.TCPPort(0), AAddress);
    AIncoming->SendWelcome(id, AServer.Port());
    std::unique_ptr<THostilePeer> outgoing = AServer.Accept();
    if (outgoing)
        outgoing->SendWelcome(id, AServer.Port());
    return outgoing;
}

} // namespace

TEST_F(PairPhoneHostileTest, TheOwnConnectionsShareTheByteBudget)
{
    auto manager = StartManager([](TPairTimings& ATimings) {
        ATimings.MaxUnitSize = 1000000;
        ATimings.MaxBufferedBytes = 1500000;
    });
    // Three servers each start a unit of 1,000,000 bytes and send 700,000
    // of it on the component's connection: together beyond the cap.
    std::vector<std::unique_ptr<THostileServer>> servers;
    std::vector<std::unique_ptr<THostilePeer>> incoming(3);
    std::vector<std::unique_ptr<THostilePeer>> outgoing;
    const QStringList addresses{"127.0.0.2", "127.0.0.3", "127.0.0.4"};
    for (int i = 0; i < 3; ++i) {
        if (i == 2) {
            ASSERT_TRUE(WaitUntil([&] { return outgoing[0]->AllWritten() && outgoing[1]->AllWritten(); }));
            RunEventsFor(1500);
        }
        servers.push_back(std::make_unique<THostileServer>(addresses.at(i)));
        outgoing.push_back(OutgoingTo(*manager, *servers.back(), addresses.at(i), incoming[i]));
        ASSERT_TRUE(outgoing.back()) << i << qPrintable(manager->GetDebugLog());
        outgoing.back()->Write(UnitHeader(1000000) + QByteArray(700000, 'x'));
    }
    ASSERT_TRUE(WaitUntil([&] {
        return std::any_of(outgoing.begin(), outgoing.end(), [](auto& AConnection) { return !AConnection->Open(); });
    })) << qPrintable(manager->GetDebugLog());
    RunEventsFor(1500);
    const auto open =
        std::count_if(outgoing.begin(), outgoing.end(), [](auto& AConnection) { return AConnection->Open(); });
    EXPECT_GE(open, 1);
    EXPECT_EQ(LogCount(*manager, QStringLiteral("TCPClient 缓冲已满")), 3 - open) << qPrintable(manager->GetDebugLog());
}

TEST_F(PairPhoneHostileTest, AUnitThatStallsOnTheOwnConnectionClosesItAfterTheUnitTimeOut)
{
    TManualClock clock;
    auto manager = StartManager([&](TPairTimings& ATimings) { ATimings.Clock = clock.Function(); });
    THostileServer server(QStringLiteral("127.0.0.2"));
    std::unique_ptr<THostilePeer> incoming;
    auto outgoing = OutgoingTo(*manager, server, QStringLiteral("127.0.0.2"), incoming);
    ASSERT_TRUE(outgoing);
    // Before the peer introduced itself on the connection a unit may be only small.
    THostileServer big(QStringLiteral("127.0.0.3"));
    auto unnamedIncoming = std::make_unique<THostilePeer>(manager->TCPPort(0), QStringLiteral("127.0.0.3"));
    unnamedIncoming->SendWelcome(NewDeviceId(), big.Port());
    auto unnamed = big.Accept();
    ASSERT_TRUE(unnamed);
    unnamed->Write(UnitHeader(1000000) + QByteArray(100000, 'x'));
    EXPECT_TRUE(unnamed->ClosedWithin(5000)) << qPrintable(manager->GetDebugLog());

    outgoing->Write(UnitHeader(1000) + QByteArray(10, 'x')); // 10 of 1,000 bytes
    RunEventsFor(1500);
    EXPECT_TRUE(outgoing->Open());
    clock.Advance(TPairTimings().UnitTimeout + 1);
    EXPECT_TRUE(outgoing->ClosedWithin(5000)) << qPrintable(manager->GetDebugLog());
    EXPECT_GE(LogCount(*manager, QStringLiteral("TCPClient 超时: 单元不完整")), 1);
}

// ------------------------------------------------------------------------
// Memory: what the connections hold follows the cap and is freed on close.

TEST_F(PairPhoneHostileTest, UnitsTakenInLeaveNoMemoryHeldByTheirConnections)
{
    constexpr qint64 unit = 4 * 1024 * 1024;
    auto manager = StartManager([](TPairTimings& ATimings) {
        ATimings.MaxUnitSize = unit;
        ATimings.MaxBufferedBytes = 3 * unit;
    });
    const QByteArray junk = UnitHeader(unit - 8) + QByteArray(unit - 8, 'x');
    malloc_trim(0);
    const qint64 inUseBefore = BytesInUse();
    const qint64 residentBefore = ResidentBytes();
    // Eight introduced connections, one after the other, each send three
    // units of nearly the largest size (not messages: dropped) and stay.
    std::vector<std::unique_ptr<THostilePeer>> peers;
    int units = 0;
    for (int i = 0; i < 8; ++i) {
        peers.push_back(Connect(*manager, QStringLiteral("127.0.0.%1").arg(2 + i % 4)));
        peers.back()->SendWelcome(NewDeviceId());
        for (int j = 0; j < 3; ++j) {
            peers.back()->Write(junk);
            ++units;
            ASSERT_TRUE(WaitUntil([&] { return LogCount(*manager, QStringLiteral("TCPServer 无效消息")) == units; }))
                << i << ' ' << j << qPrintable(manager->GetDebugLog());
        }
    }
    for (auto& peer : peers)
        EXPECT_TRUE(peer->Open());
    EXPECT_LT(BytesInUse() - inUseBefore, 2 * unit);
    // Once they are gone, so is the memory they took (24 units went
    // through; what the process keeps besides them, such as the stacks and
    // arenas of the threads that served them, stays below a few).
    peers.clear();
    RunEventsFor(500);
    EXPECT_LT(BytesInUse() - inUseBefore, unit / 2);
    EXPECT_LT(ResidentBytes() - residentBefore, 4 * unit);
}

// ------------------------------------------------------------------------
// Slots: silent strangers are closed when idle, and a paired device always
// finds a slot.

TEST_F(PairPhoneHostileTest, SilentStrangersAreClosedWhenIdleAndThePhoneIsNot)
{
    TManualClock clock;
    auto manager = StartManager([&](TPairTimings& ATimings) { ATimings.Clock = clock.Function(); });
    TPhone phone;
    Pair(*manager, phone);
    std::vector<std::unique_ptr<THostilePeer>> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(Connect(*manager, QStringLiteral("127.0.0.2")));
        silent.back()->SendWelcome(NewDeviceId());
    }
    const QString talkerId = NewDeviceId();
    auto talker = Connect(*manager, QStringLiteral("127.0.0.3"));
    talker->SendWelcome(talkerId);
    RunEventsFor(300);
    const int64_t idle = TPairTimings().IdleTimeout;
    clock.Advance(idle - 1000);
    talker->SendMessage(talkerId, QStringLiteral("Events"), QStringLiteral("talking"));
    RunEventsFor(300);
    clock.Advance(2000);
    for (auto& peer : silent)
        EXPECT_TRUE(peer->ClosedWithin(5000)) << qPrintable(manager->GetDebugLog());
    RunEventsFor(300);
    EXPECT_TRUE(talker->Open());
    EXPECT_GE(LogCount(*manager, QStringLiteral("TCPServer 超时: 空闲")), 3);
    // The paired phone may stay quiet as long as it likes.
    clock.Advance(10 * idle);
    RunEventsFor(500);
    EXPECT_TRUE(Heard(phone, QStringLiteral("after a long pause"))) << qPrintable(manager->GetDebugLog());
}

TEST_F(PairPhoneHostileTest, APairedDeviceFindsASlotWhenStrangersHoldThemAll)
{
    auto manager = StartManager([](TPairTimings& ATimings) {
        ATimings.MaxConnections = 6;
        ATimings.MaxConnectionsPerAddress = 3;
    });
    TPhone phone;
    Pair(*manager, phone);
    DropPhoneConnection(phone);
    std::vector<std::unique_ptr<THostilePeer>> strangers;
    for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.3", "127.0.0.3"}) {
        strangers.push_back(Connect(*manager, QString::fromLatin1(from)));
        strangers.back()->SendWelcome(NewDeviceId());
    }
    RunEventsFor(300);
    // Another stranger finds no slot.
    THostilePeer refused(manager->TCPPort(0), QStringLiteral("127.0.0.4"));
    EXPECT_TRUE(refused.ClosedWithin(3000));
    EXPECT_TRUE(refused.Received().isEmpty());

    // The phone does: the oldest stranger makes room.
    ReconnectPhone(*manager, phone);
    EXPECT_TRUE(Heard(phone, QStringLiteral("let in"))) << qPrintable(manager->GetDebugLog());
    EXPECT_TRUE(strangers.front()->ClosedWithin(3000));
    RunEventsFor(300);
    for (size_t i = 1; i < strangers.size(); ++i)
        EXPECT_TRUE(strangers[i]->Open()) << i;
}

TEST_F(PairPhoneHostileTest, ANewPhoneFindsASlotWhenStrangersThatHaveNotPairedHoldThemAll)
{
    TManualClock clock;
    auto manager = StartManager([&](TPairTimings& ATimings) {
        ATimings.MaxConnections = 8;
        ATimings.MaxConnectionsPerAddress = 2;
        ATimings.Clock = clock.Function();
    });
    // Strangers that introduced themselves and keep talking, and
    // connections that never do, hold every slot.
    std::vector<std::unique_ptr<THostilePeer>> strangers;
    for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.3"}) {
        const QString id = NewDeviceId();
        strangers.push_back(Connect(*manager, QString::fromLatin1(from)));
        strangers.back()->SendWelcome(id, ClosedPort());
        strangers.back()->SendMessage(id, QStringLiteral("Events"), QStringLiteral("chatting"));
    }
    for (const char* from : {"127.0.0.4", "127.0.0.4", "127.0.0.5", "127.0.0.5"})
        strangers.push_back(Connect(*manager, QString::fromLatin1(from)));
    RunEventsFor(300);
    // While they may still be pairing, a newcomer finds no slot.
    THostilePeer early(manager->TCPPort(0), QStringLiteral("127.0.0.6"));
    EXPECT_TRUE(early.ClosedWithin(3000));
    EXPECT_TRUE(early.Received().isEmpty());

    // Once they had their time to pair, a new phone takes a slot of one of
    // them and pairs.
    clock.Advance(TPairTimings().PairingGrace + 1);
    TPhone phone;
    phone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", manager->TCPPort(0)}});
    ASSERT_TRUE(WaitUntil([&] { return FRecorder->LastDevicesHave(phone.Id()); }))
        << qPrintable(manager->GetDebugLog());
    EXPECT_TRUE(Heard(phone, QStringLiteral("let in"))) << qPrintable(manager->GetDebugLog());
    EXPECT_EQ(std::count_if(strangers.begin(), strangers.end(), [](auto& APeer) { return !APeer->Open(); }), 1);
}

// ------------------------------------------------------------------------
// Acknowledgements: a message dropped for its device id is not acknowledged.

TEST_F(PairPhoneHostileTest, OnlyMessagesTakenForTheirDeviceAreAcknowledgedByTheServer)
{
    auto manager = StartManager();
    const QString id = NewDeviceId();
    auto stranger = Connect(*manager, QStringLiteral("127.0.0.2"));
    stranger->SendMessage(id, QStringLiteral("Events"), QStringLiteral("before its welcome"), QStringLiteral("1"));
    stranger->SendWelcome(id);
    stranger->SendMessage(NewDeviceId(), QStringLiteral("Events"), QStringLiteral("for another"), QStringLiteral("2"));
    stranger->SendMessage(id, QStringLiteral("Events"), QStringLiteral("its own"), QStringLiteral("3"));
    ASSERT_TRUE(WaitUntil([&] { return !FRecorder->Messages.isEmpty(); })) << qPrintable(manager->GetDebugLog());
    RunEventsFor(300);
    ASSERT_EQ(FRecorder->Messages.size(), 1);
    EXPECT_EQ(FRecorder->Messages.first().Message, QStringLiteral("its own"));
    EXPECT_EQ(stranger->Acknowledgements(), 1);
}

TEST_F(PairPhoneHostileTest, OnlyMessagesTakenForTheirDeviceAreAcknowledgedOnTheOwnConnection)
{
    auto manager = StartManager();
    TPhone phone;
    Pair(*manager, phone);
    THostileServer server(QStringLiteral("127.0.0.2"));
    const QString id = NewDeviceId();
    auto incoming = std::make_unique<THostilePeer>(manager->TCPPort(0), QStringLiteral("127.0.0.2"));
    incoming->SendWelcome(id, server.Port());
    auto outgoing = server.Accept();
    ASSERT_TRUE(outgoing);
    FRecorder->Messages.clear();
    outgoing->SendMessage(id, QStringLiteral("Events"), QStringLiteral("before its welcome"), QStringLiteral("1"));
    outgoing->SendWelcome(id, server.Port());
    outgoing->SendMessage(phone.Id(), QStringLiteral("Events"), QStringLiteral("as the phone"), QStringLiteral("2"));
    outgoing->SendMessage(id, QStringLiteral("Events"), QStringLiteral("its own"), QStringLiteral("3"));
    ASSERT_TRUE(WaitUntil([&] { return !FRecorder->Messages.isEmpty(); })) << qPrintable(manager->GetDebugLog());
    RunEventsFor(300);
    ASSERT_EQ(FRecorder->Messages.size(), 1);
    EXPECT_EQ(FRecorder->Messages.first().Message, QStringLiteral("its own"));
    EXPECT_EQ(outgoing->Acknowledgements(), 1);
}

// ------------------------------------------------------------------------
// An impostor: while the phone is away, a peer at another address takes the
// phone's (public) id, and its own server answers as the phone, so the
// component's connection for the id goes there. Once the phone comes back at
// its own address and proves itself there, it is heard, what the component
// sends for the id goes to it, and the impostor's connections for the id are
// closed: the impostor's earlier proof does not keep the id.

TEST_F(PairPhoneHostileTest, ThePhoneTakesItsIdBackFromAnImpostorWhoseServerAnswersAsThePhone)
{
    struct TCase {
        const char* Name;
        // The impostor took the id through a connection it keeps open, else
        // through an announcement (it then keeps only its server).
        bool ImpostorConnects;
    };
    for (const TCase& c : {TCase{"the impostor keeps a connection to the component", true},
                           TCase{"the impostor keeps only its server", false}}) {
        SCOPED_TRACE(c.Name);
        auto manager = StartManager();
        TPhone phone;
        ASSERT_NO_FATAL_FAILURE(Pair(*manager, phone));
        ASSERT_NO_FATAL_FAILURE(PhoneAway(*manager, phone));

        // The impostor: the phone double under the phone's id at 127.0.0.2
        // (its servers on ports the sleeping phone does not hold).
        QStringList options{"--id", phone.Id(), "--address", "127.0.0.2", "--text", "Impostor", "--ports", "2330-2399"};
        if (!c.ImpostorConnects)
            options.append(QStringLiteral("--no-connect-back"));
        TPhone impostor(options);
        ASSERT_TRUE(impostor.Started());
        if (c.ImpostorConnects) {
            impostor.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", manager->TCPPort(0)}});
            // (under a message id of its own: the phone's are taken already)
            impostor.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "impostor"}, {"mid", "100"}, {"retry", 200}});
            ASSERT_TRUE(WaitUntil(
                [&] {
                    return std::any_of(FRecorder->Messages.begin(), FRecorder->Messages.end(),
                                       [](const auto& AMessage) { return AMessage.Message == "impostor"; });
                },
                30000))
                << qPrintable(manager->GetDebugLog());
        } else {
            impostor.Command({{"cmd", "announce"}, {"host", "127.0.0.1"}, {"port", BroadcastPort(*manager)}});
        }
        // The component's connection for the id goes to the impostor.
        ASSERT_FALSE(impostor.WaitFor(QStringLiteral("welcome-in"), 30000).isEmpty())
            << qPrintable(manager->GetDebugLog());
        manager->SendMessage(phone.Id(), QStringLiteral("Events"), QStringLiteral("to the impostor"));
        ASSERT_FALSE(impostor
                         .WaitFor(QStringLiteral("msg"), 30000,
                                  [](const QJsonObject& AEvent) {
                                      return AEvent.value("m").toString() == QLatin1String("to the impostor");
                                  })
                         .isEmpty())
            << qPrintable(manager->GetDebugLog());

        // The phone comes back at its own address, its server on its port,
        // and connects to the component.
        ASSERT_NO_FATAL_FAILURE(Wake(phone));
        phone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", manager->TCPPort(0)}});
        EXPECT_TRUE(HeardOnceTaken(phone, QStringLiteral("back"))) << qPrintable(manager->GetDebugLog());
        manager->SendMessage(phone.Id(), QStringLiteral("Events"), QStringLiteral("to the phone"));
        const auto toThePhone = [](const QJsonObject& AEvent) {
            return AEvent.value("m").toString() == QLatin1String("to the phone");
        };
        EXPECT_FALSE(phone.WaitFor(QStringLiteral("msg"), 30000, toThePhone).isEmpty())
            << qPrintable(manager->GetDebugLog()) << qPrintable(phone.Transcript());
        // The impostor's connection to the component is closed, and so is
        // every connection the component made to the impostor's server.
        if (c.ImpostorConnects) {
            EXPECT_FALSE(impostor
                             .WaitFor(QStringLiteral("closed"), 30000,
                                      [](const QJsonObject& AEvent) {
                                          return AEvent.value("side").toString() == QLatin1String("client");
                                      })
                             .isEmpty())
                << qPrintable(manager->GetDebugLog());
        }
        EXPECT_TRUE(WaitUntil(
            [&] {
                const auto closed = impostor.Events(QStringLiteral("closed"));
                return std::count_if(closed.begin(), closed.end(), [](const QJsonObject& AEvent) {
                           return AEvent.value("side").toString() == QLatin1String("server");
                       }) == impostor.Events(QStringLiteral("accepted")).size();
            },
            30000))
            << qPrintable(impostor.Transcript());
        const auto impostorGot = impostor.Events(QStringLiteral("msg"));
        EXPECT_TRUE(std::none_of(impostorGot.begin(), impostorGot.end(), toThePhone));
        EXPECT_TRUE(WaitUntil(
            [&] {
                // (another address answered for the phone while the
                // impostor's connection was heard)
                return FRecorder->LastDevices() ==
                       TqvPairDeviceInfoArray{
                           {QStringLiteral("Phone"), phone.Id(), QStringLiteral("127.0.0.1"), c.ImpostorConnects}};
            },
            30000));
        manager.reset();
        TqvPairDeviceManager::BackgroundThreads().WaitFor(10000);
    }
}

// ------------------------------------------------------------------------
// A device refused for a full device list: its message is not acknowledged.

TEST_F(PairPhoneHostileTest, AMessageOfANewDeviceRefusedForAFullListIsNotAcknowledged)
{
    // The paired phone fills the list.
    auto manager = StartManager([](TPairTimings& ATimings) { ATimings.MaxDevices = 1; });
    TPhone phone;
    ASSERT_NO_FATAL_FAILURE(Pair(*manager, phone));

    // New devices, each from an address of its own, send their welcome and a
    // message in one write: each connection reads the message before the
    // component has refused its device.
    std::vector<std::unique_ptr<THostilePeer>> strangers;
    QStringList ids;
    for (int i = 0; i < 5; ++i)
        strangers.push_back(Connect(*manager, QStringLiteral("127.0.0.%1").arg(2 + i)));
    for (auto& stranger : strangers) {
        const QString id = NewDeviceId();
        ids.append(id);
        const QString welcome =
            TPairDeviceWelcomeMessageText(TPairDeviceIds::ProductGroupId(), QStringLiteral("Stranger"), ClosedPort())
                .AsText();
        stranger->Write(
            TPairFrame::Encode(TPairDeviceMessage(id, TPairDeviceIds::WelcomeCommand(), welcome, QString()).AsBytes()) +
            TPairFrame::Encode(
                TPairDeviceMessage(id, QStringLiteral("RequestSync"), QStringLiteral("{}"), QStringLiteral("1"))
                    .AsBytes()));
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(strangers[i]->ClosedWithin(30000)) << i << qPrintable(manager->GetDebugLog());
        EXPECT_EQ(LogCount(*manager, QStringLiteral("拒绝设备: ") + ids[i]), 1) << i;
        EXPECT_EQ(strangers[i]->Acknowledgements(), 0) << i << qPrintable(manager->GetDebugLog());
    }
    // The phone is heard as before.
    EXPECT_TRUE(Heard(phone, QStringLiteral("still here"))) << qPrintable(manager->GetDebugLog());
}

// ------------------------------------------------------------------------
// The component's own connection acknowledges a message only once the
// manager thread took it for its device, and a connection that was stopped
// reads nothing more.

TEST_F(PairPhoneHostileTest, OnTheOwnConnectionAMessageTheComponentDoesNotTakeIsNotAcknowledged)
{
    struct TCase {
        const char* Name;
        // The device's welcome on the component's connection is of another
        // group (the device is not compatible), else the device leaves (its
        // shutdown on its own connection) while the component's connection
        // waits for the acknowledgement of a message it sent.
        bool OtherGroup;
    };
    for (const TCase& c : {TCase{"a device of another group", true}, TCase{"a device that left", false}}) {
        SCOPED_TRACE(c.Name);
        // (the acknowledgement wait long enough that a connection still in it
        // would be seen)
        auto manager = StartManager([](TPairTimings& ATimings) {
            ATimings.AckTimeout = 30000;
            ATimings.SendRetryWindow = 60000;
        });
        THostileServer server(QStringLiteral("127.0.0.2"));
        const QString id = NewDeviceId();
        auto incoming = std::make_unique<THostilePeer>(manager->TCPPort(0), QStringLiteral("127.0.0.2"));
        incoming->SendWelcome(id, server.Port());
        auto outgoing = server.Accept();
        ASSERT_TRUE(outgoing) << qPrintable(manager->GetDebugLog());
        const QString group = c.OtherGroup ? QStringLiteral("0F0E0D0C0B0A09080706050403020100")
                                           : TPairDeviceIds::ProductGroupId();
        outgoing->SendMessage(id, TPairDeviceIds::WelcomeCommand(),
                              TPairDeviceWelcomeMessageText(group, QStringLiteral("Stranger"), server.Port()).AsText());
        if (c.OtherGroup) {
            ASSERT_TRUE(WaitUntil([&] { return LogCount(*manager, QStringLiteral("不兼容: ") + id) == 1; }))
                << qPrintable(manager->GetDebugLog());
        } else {
            ASSERT_TRUE(WaitUntil([&] { return FRecorder->LastDevicesHave(id); })) << qPrintable(manager->GetDebugLog());
            // A message of the component waits for an acknowledgement that
            // does not come; the device leaves meanwhile.
            manager->SendMessage(id, QStringLiteral("Events"), QStringLiteral("unanswered"));
            ASSERT_TRUE(WaitUntil([&] { return outgoing->Units().size() >= 2; })) << qPrintable(manager->GetDebugLog());
            incoming->SendMessage(id, TPairDeviceIds::ShutdownCommand(), QString());
            ASSERT_TRUE(WaitUntil([&] { return LogCount(*manager, QStringLiteral("移除: ") + id) == 1; }))
                << qPrintable(manager->GetDebugLog());
        }
        FRecorder->Messages.clear();
        outgoing->SendMessage(id, QStringLiteral("Events"), QStringLiteral("not taken"), QStringLiteral("1"));
        if (c.OtherGroup) {
            // The component dropped it.
            EXPECT_TRUE(WaitUntil([&] { return LogCount(*manager, QStringLiteral("丢弃: Events ") + id) >= 1; }))
                << qPrintable(manager->GetDebugLog());
            RunEventsFor(300);
        } else {
            // The stopped connection closes before its acknowledgement wait
            // would have ended.
            EXPECT_TRUE(outgoing->ClosedWithin(15000)) << qPrintable(manager->GetDebugLog());
        }
        EXPECT_EQ(outgoing->Acknowledgements(), 0) << qPrintable(manager->GetDebugLog());
        for (const auto& message : FRecorder->Messages)
            EXPECT_NE(message.Message, QStringLiteral("not taken"));
        manager.reset();
        TqvPairDeviceManager::BackgroundThreads().WaitFor(10000);
    }
}

// A device moves (its server answers at another address) while the
// component's connection to it waits for an acknowledgement that does not
// come: the component does not wait for that connection to give up, and
// another device's message is taken meanwhile, long before the
// acknowledgement's time-out would have ended that wait.
TEST_F(PairPhoneHostileTest, AnotherDevicesMessageIsTakenWhileADeviceMovesAwayFromAConnectionWaitingForItsAcknowledgement)
{
    constexpr int ackTimeout = 30000;
    auto manager = StartManager([](TPairTimings& ATimings) {
        ATimings.AckTimeout = ackTimeout;
        ATimings.SendRetryWindow = 2 * ackTimeout;
        ATimings.StopWait = 2 * ackTimeout;
    });
    TPhone phone;
    ASSERT_NO_FATAL_FAILURE(Pair(*manager, phone));
    // The tablet at 127.0.0.2 pairs too.
    TPhone tablet({"--address", "127.0.0.2", "--text", "Tablet", "--ports", "2300-2329"});
    ASSERT_TRUE(tablet.Started());
    tablet.Command({{"cmd", "announce"}, {"host", "127.0.0.1"}, {"port", BroadcastPort(*manager)}});
    ASSERT_TRUE(WaitUntil([&] { return FRecorder->LastDevicesHave(tablet.Id()); })) << qPrintable(manager->GetDebugLog());
    ASSERT_FALSE(tablet.WaitFor(QStringLiteral("welcome")).isEmpty()) << qPrintable(tablet.Transcript());
    // A message to the tablet that it does not acknowledge: the component's
    // connection waits for the acknowledgement.
    tablet.Command({{"cmd", "withhold"}, {"n", 1}});
    manager->SendMessage(tablet.Id(), QStringLiteral("Events"), QStringLiteral("unanswered"));
    ASSERT_FALSE(tablet
                     .WaitFor(QStringLiteral("msg"), 10000,
                              [](const QJsonObject& AEvent) { return AEvent.value("m").toString() == "unanswered"; })
                     .isEmpty())
        << qPrintable(manager->GetDebugLog());
    // The tablet's server answers at 127.0.0.3 (its connection from there
    // claims its id): the tablet moves there.
    TPhone moved({"--id", tablet.Id(), "--address", "127.0.0.3", "--text", "Tablet", "--ports", "2330-2359",
                  "--no-connect-back"});
    ASSERT_TRUE(moved.Started());
    moved.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", manager->TCPPort(0)}});
    // The component's search found it there (the search's connection closed).
    ASSERT_FALSE(moved.WaitFor(QStringLiteral("closed"), 10000, [](const QJsonObject& AEvent) {
                          return AEvent.value("side").toString() == QLatin1String("server");
                      }).isEmpty())
        << qPrintable(manager->GetDebugLog());
    // The phone's message is taken before the acknowledgement's wait of the
    // tablet's old connection would have ended.
    FRecorder->Messages.clear();
    phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "during the move"}});
    EXPECT_TRUE(WaitUntil([&] { return !FRecorder->Messages.isEmpty(); }, ackTimeout / 3))
        << qPrintable(manager->GetDebugLog());
    EXPECT_EQ(LogCount(*manager, QStringLiteral("TCPClient 确认超时")), 0) << qPrintable(manager->GetDebugLog());
    // The tablet is heard and reached at its new address.
    manager->SendMessage(tablet.Id(), QStringLiteral("Events"), QStringLiteral("to the new address"));
    EXPECT_FALSE(moved
                     .WaitFor(QStringLiteral("msg"), 10000,
                              [](const QJsonObject& AEvent) {
                                  return AEvent.value("m").toString() == "to the new address";
                              })
                     .isEmpty())
        << qPrintable(manager->GetDebugLog());
}

// ------------------------------------------------------------------------
// Searches: claims of a paired device's id from many addresses start no
// more searches of the device's server than the servers take connections,
// and a new phone pairs meanwhile.

TEST_F(PairPhoneHostileTest, ClaimsOfAPairedIdFromManyAddressesHoldNoMoreThreadsThanTheConnectionCap)
{
    constexpr int cap = 16;
    auto manager = StartManager([](TPairTimings& ATimings) {
        ATimings.MaxConnections = cap;
        ATimings.MaxConnectionsPerAddress = 2;
    });
    TPhone phone;
    ASSERT_NO_FATAL_FAILURE(Pair(*manager, phone));
    const int before = ThreadCount();
    int most = before;
    const auto sample = [&] {
        most = std::max(most, ThreadCount());
        return false;
    };
    // From each of 150 addresses a connection claims the phone's id, naming
    // a server there that takes connections and says nothing (a search
    // there lasts its whole time-out), and closes.
    std::vector<std::unique_ptr<THostileServer>> silent;
    for (int i = 1; i <= 150; ++i) {
        const QString address = QStringLiteral("127.0.1.%1").arg(i);
        silent.push_back(std::make_unique<THostileServer>(address));
        const int claims = LogCount(*manager, QStringLiteral("TCPServer 待证实: ") + phone.Id());
        THostilePeer claim(manager->TCPPort(0), address);
        claim.SendWelcome(phone.Id(), silent.back()->Port());
        EXPECT_TRUE(WaitUntil([&] {
            sample();
            return LogCount(*manager, QStringLiteral("TCPServer 待证实: ") + phone.Id()) > claims || !claim.Open();
        })) << i << qPrintable(manager->GetDebugLog());
        sample();
    }
    // While the searches still run, a new phone pairs and is heard.
    TPhone newcomer({"--text", "Newcomer"});
    ASSERT_TRUE(newcomer.Started());
    newcomer.Command({{"cmd", "announce"}, {"host", "127.0.0.1"}, {"port", BroadcastPort(*manager)}});
    EXPECT_TRUE(WaitUntil([&] { return sample() || FRecorder->LastDevicesHave(newcomer.Id()); }))
        << qPrintable(manager->GetDebugLog());
    // (its own connection is up once it has the component's welcome)
    EXPECT_FALSE(newcomer.WaitFor(QStringLiteral("welcome")).isEmpty()) << qPrintable(newcomer.Transcript());
    EXPECT_TRUE(Heard(newcomer, QStringLiteral("let in"))) << qPrintable(manager->GetDebugLog());
    sample();
    EXPECT_LE(most - before, cap) << qPrintable(manager->GetDebugLog());
    // The phone keeps its id: it is heard as before.
    EXPECT_TRUE(Heard(phone, QStringLiteral("still mine"))) << qPrintable(manager->GetDebugLog());
}

// ------------------------------------------------------------------------
// The own connection's units count against the byte budget until the
// manager thread took them: a peer's flood of large messages, read while the
// manager takes nothing, stays within the budget, and goes on (each message
// acknowledged) once the manager takes them.

TEST(PairOwnConnectionBudgetTest, AFloodOfLargeMessagesStaysWithinTheBudgetUntilTheManagerTakesThem)
{
    TLoopbackGuard guard;
    constexpr int units = 60;
    constexpr int size = 1000000;
    constexpr qint64 cap = 8 * size;
    TPairTimings timings = LoopbackPairConfig().Timings;
    timings.MaxUnitSize = 2 * size;
    timings.MaxBufferedBytes = cap;
    timings.AckTimeout = 30000;
    const auto budget = std::make_shared<TPairBufferBudget>(cap);
    const QString peerId = NewDeviceId();
    THostileServer server(QStringLiteral("127.0.0.2"));
    // The manager thread as the test plays it: the messages the connection
    // handed over that the manager has not taken yet.
    std::mutex lock;
    qint64 pending = 0;
    int handedOver = 0;
    std::vector<std::shared_ptr<TPairTaskReply>> replies;
    auto logger = std::make_shared<TPairDeviceLogger>();
    logger->SetActive(true);
    TqvThreadPtr<TTCPClientThread> connection = MakeThread<TTCPClientThread>(
        0, logger, [] {}, [] {},
        [&](const QString&, const QString& ACommand, const QString& AMessage, const QString&,
            const std::shared_ptr<TPairTaskReply>& AReply) {
            if (ACommand != QLatin1String("Flood"))
                return true;
            std::lock_guard<std::mutex> guard(lock);
            pending += AMessage.size();
            ++handedOver;
            if (AReply)
                replies.push_back(AReply);
            return true;
        },
        NewDeviceId(), peerId, server.Port(), QStringLiteral("127.0.0.2"), timings, budget);
    auto peer = server.Accept();
    ASSERT_TRUE(peer);
    peer->SendWelcome(peerId, server.Port());
    const QString text(size - 200, QLatin1Char('x'));
    QByteArray flood;
    for (int i = 1; i <= units; ++i)
        flood += TPairFrame::Encode(
            TPairDeviceMessage(peerId, QStringLiteral("Flood"), text, QString::number(i)).AsBytes());
    qsizetype written = 0;
    // Each time the connection has handed something over, what it handed
    // over still counts against the budget (and so stays within it); then
    // the manager takes it.
    while (handedOver < units) {
        ASSERT_TRUE(WaitUntil([&] {
            // (a megabyte at a time, as the connection reads it)
            while (written < flood.size() && peer->AllWritten()) {
                const QByteArray part = flood.mid(written, 1024 * 1024);
                written += part.size();
                peer->Write(part);
            }
            std::lock_guard<std::mutex> guard(lock);
            return pending > 0;
        })) << handedOver << qPrintable(logger->AsString());
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_GE(budget->Used(), pending) << handedOver;
        EXPECT_LE(pending, cap) << handedOver;
        pending = 0;
        for (const auto& reply : std::exchange(replies, {}))
            reply->Answer(true);
    }
    // Every message taken was acknowledged.
    EXPECT_TRUE(WaitUntil([&] { return peer->Acknowledgements() == units; })) << qPrintable(logger->AsString());
    connection.reset();
}

// ------------------------------------------------------------------------
// What a stranger leaves behind: the texts the component keeps of a device
// (the ids of the messages it took, its welcome text) are short whatever the
// device sent, and what it keeps of them is bounded; a message that breaks
// the cap is dropped with a log line and the next one is taken.

TEST_F(PairPhoneHostileTest, TheLongTextsOfStrangersAreNotKeptAfterTheyLeave)
{
    constexpr int big = 4000000;
    struct TCase {
        const char* Name;
        // Strangers, each from its own connection, and what each sends
        // after its welcome: 24 messages with an id of 4 MB, or a welcome
        // again whose text is 4 MB.
        int Strangers;
        bool LongIds;
    };
    for (const TCase& c : {TCase{"message ids of 4 MB", 1, true}, TCase{"welcome texts of 4 MB", 16, false}}) {
        SCOPED_TRACE(c.Name);
        auto manager = StartManager();
        malloc_trim(0);
        const qint64 before = BytesInUse();
        std::vector<std::unique_ptr<THostilePeer>> strangers;
        for (int i = 0; i < c.Strangers; ++i) {
            const QString id = NewDeviceId();
            // (four devices from each address: the quota of one address)
            strangers.push_back(Connect(*manager, QStringLiteral("127.0.0.%1").arg(2 + i / 4)));
            THostilePeer& stranger = *strangers.back();
            stranger.SendWelcome(id, ClosedPort());
            const QString text(big, QLatin1Char('x'));
            if (c.LongIds) {
                for (int j = 0; j < 24; ++j) {
                    stranger.SendMessage(id, QStringLiteral("Events"), QStringLiteral("long id"),
                                         text + QString::number(j));
                    ASSERT_TRUE(WaitUntil([&] { return stranger.AllWritten() || !stranger.Open(); }, 30000));
                }
            } else {
                stranger.SendMessage(
                    id, TPairDeviceIds::WelcomeCommand(),
                    TPairDeviceWelcomeMessageText(TPairDeviceIds::ProductGroupId(), text, ClosedPort()).AsText());
                ASSERT_TRUE(WaitUntil([&] { return stranger.AllWritten() || !stranger.Open(); }, 30000));
            }
            // The next message after them is taken: they were handled.
            FRecorder->Messages.clear();
            stranger.SendMessage(id, QStringLiteral("Events"), QStringLiteral("after"), QStringLiteral("1"));
            ASSERT_TRUE(WaitUntil(
                [&] {
                    return std::any_of(FRecorder->Messages.begin(), FRecorder->Messages.end(),
                                       [](const auto& AMessage) { return AMessage.Message == "after"; });
                },
                30000))
                << i << qPrintable(manager->GetDebugLog().right(2000));
        }
        // What broke a cap was dropped, and said so.
        if (c.LongIds)
            EXPECT_EQ(LogCount(*manager, QStringLiteral("TCPServer 无效消息")), 24);
        else
            EXPECT_EQ(LogCount(*manager, QStringLiteral("TCPServer 丢弃: ") + TPairDeviceIds::WelcomeCommand()), 16);
        // They leave; what they sent does not stay.
        strangers.clear();
        RunEventsFor(300);
        EXPECT_LT(BytesInUse() - before, 40ll * 1024 * 1024);
        manager.reset();
        TqvPairDeviceManager::BackgroundThreads().WaitFor(10000);
    }
}

// ------------------------------------------------------------------------
// A busy application: what a connection read counts against the budget
// until the application took it, and is acknowledged only then; a device
// that keeps sending meanwhile waits.

TEST_F(PairPhoneHostileTest, AStrangersStreamWaitsUnacknowledgedWhileTheApplicationIsBusy)
{
    constexpr int count = 300;
    auto manager = StartManager();
    const QString id = NewDeviceId();
    auto stranger = Connect(*manager, QStringLiteral("127.0.0.2"));
    stranger->SendWelcome(id, ClosedPort());
    ASSERT_TRUE(HeardFrom(*stranger, id, QStringLiteral("hello"))) << qPrintable(manager->GetDebugLog());
    FRecorder->Messages.clear();
    const int acknowledgedBefore = stranger->Acknowledgements();

    // 300 messages of 100,000 characters (30 MB), written as fast as the
    // component reads them.
    const QString text(100000, QLatin1Char('s'));
    QByteArray stream;
    for (int i = 1; i <= count; ++i)
        stream += TPairFrame::Encode(
            TPairDeviceMessage(id, QStringLiteral("Events"), text + QString::number(i), TPairDeviceUtils::IntToHex(i))
                .AsBytes());
    qsizetype written = 0;
    const auto feed = [&] {
        while (written < stream.size() && stranger->AllWritten()) {
            const QByteArray part = stream.mid(written, 256 * 1024);
            written += part.size();
            stranger->Write(part);
        }
        stranger->Write(QByteArray());
    };
    const auto acknowledged = [&] { return stranger->Acknowledgements() - acknowledgedBefore; };

    // The main thread is busy (it runs no event) while the stranger sends:
    // the component reads what its share of the budget holds and then
    // waits, or (what must not be) acknowledges and queues everything.
    malloc_trim(0);
    const qint64 before = BytesInUse();
    qint64 most = 0;
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 30000) {
        feed();
        most = std::max(most, BytesInUse() - before);
        if (acknowledged() >= count || manager->BufferedBytes() >= 2 * 1024 * 1024)
            break;
    }
    most = std::max(most, BytesInUse() - before);
    EXPECT_GE(manager->BufferedBytes(), 2 * 1024 * 1024);
    EXPECT_EQ(acknowledged(), 0);
    EXPECT_LT(most, 20ll * 1024 * 1024);
    EXPECT_TRUE(stranger->Open());
    EXPECT_LT(written, stream.size());

    // The application takes them: each is acknowledged, heard once, in order.
    EXPECT_TRUE(WaitUntil(
        [&] {
            feed();
            return FRecorder->Messages.size() >= count && acknowledged() >= count;
        },
        60000))
        << FRecorder->Messages.size() << ' ' << acknowledged() << qPrintable(manager->GetDebugLog().right(2000));
    ASSERT_EQ(FRecorder->Messages.size(), count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(FRecorder->Messages.at(i).Message, text + QString::number(i + 1)) << i;
    EXPECT_EQ(acknowledged(), count);
}

// ------------------------------------------------------------------------
// Strangers crowd out the paired phone: a share of the searches and of the
// byte budget stays the paired device's.

// The phone moved to a new address while its old connection was never seen
// to close; a stranger claims its id from 16 addresses, naming silent
// servers there, and claims again whenever a claim is closed. The phone's
// own claim from its new address is looked into at once and proves it.
TEST_F(PairPhoneHostileTest, ThePhoneAtANewAddressProvesItselfWhileAStrangerClaimsItsIdFromManyAddresses)
{
    auto manager = StartManager();
    TPhone phone;
    ASSERT_NO_FATAL_FAILURE(Pair(*manager, phone));
    struct TClaimer {
        QString Address;
        std::unique_ptr<THostileServer> Server;
        std::unique_ptr<THostilePeer> Claim;
    };
    std::vector<TClaimer> claimers;
    for (int i = 1; i <= 16; ++i) {
        TClaimer claimer;
        claimer.Address = QStringLiteral("127.0.2.%1").arg(i);
        claimer.Server = std::make_unique<THostileServer>(claimer.Address);
        claimers.push_back(std::move(claimer));
    }
    const auto claimAgain = [&] {
        for (TClaimer& claimer : claimers)
            if (!claimer.Claim || !claimer.Claim->Open()) {
                claimer.Claim = std::make_unique<THostilePeer>(manager->TCPPort(0), claimer.Address);
                claimer.Claim->SendWelcome(phone.Id(), claimer.Server->Port());
            }
        return false;
    };
    // Every claim was looked into or refused.
    const QString id = phone.Id();
    ASSERT_TRUE(WaitUntil([&] {
        claimAgain();
        return LogCount(*manager, QStringLiteral("查找: ") + id) + LogCount(*manager, QStringLiteral("查找 拒绝: ") + id) >=
               16;
    })) << qPrintable(manager->GetDebugLog());

    TPhone moved({"--id", id, "--address", "127.0.0.3", "--text", "Phone", "--ports", "2330-2359",
                  "--no-connect-back"});
    ASSERT_TRUE(moved.Started());
    moved.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", manager->TCPPort(0)}});
    EXPECT_TRUE(WaitUntil(
        [&] {
            claimAgain();
            return manager->GetDebugLog().contains(QStringLiteral("已证实: ") + id + QStringLiteral(" 127.0.0.3"));
        },
        30000))
        << qPrintable(manager->GetDebugLog().right(4000));
    EXPECT_EQ(LogCount(*manager, QStringLiteral("查找 拒绝: ") + id + QStringLiteral(" 127.0.0.3")), 0);
    // (under a message id of its own: the phone's first ones are taken)
    FRecorder->Messages.clear();
    moved.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "from the new address"}, {"mid", "100"}});
    EXPECT_TRUE(WaitUntil(
        [&] {
            claimAgain();
            return !FRecorder->Messages.isEmpty();
        },
        30000))
        << qPrintable(manager->GetDebugLog().right(4000));
    EXPECT_EQ(FRecorder->Messages.value(0).Address, QStringLiteral("127.0.0.3"));
}

// Strangers hold partly sent units as large as a unit may be, enough to
// hold the whole byte budget; the paired phone's message is read.
TEST_F(PairPhoneHostileTest, ThePairedPhoneIsHeardWhileStrangersHoldPartlySentUnits)
{
    struct TCase {
        const char* Name;
        // The strangers claim the phone's id (from their own addresses),
        // else ids of their own.
        bool ClaimThePhonesId;
    };
    for (const TCase& c : {TCase{"strangers of their own ids", false}, TCase{"strangers claiming the phone's id", true}}) {
        SCOPED_TRACE(c.Name);
        auto manager = StartManager();
        TPhone phone;
        ASSERT_NO_FATAL_FAILURE(Pair(*manager, phone));
        const qint64 size = TPairTimings().MaxUnitSize;
        const qint64 cap = TPairTimings().MaxBufferedBytes;
        // Room grows by doubling: half a unit and a byte hold the whole
        // unit's room, an eighth and a byte a quarter of it.
        const QList<qint64> parts{size / 2 + 1, size / 8 + 1};
        std::vector<std::unique_ptr<THostileServer>> servers;
        std::vector<std::unique_ptr<THostilePeer>> strangers;
        std::vector<QByteArray> bytes;
        std::vector<qsizetype> written;
        for (int i = 0; i < parts.size(); ++i) {
            const QString address = QStringLiteral("127.0.0.%1").arg(2 + i);
            servers.push_back(std::make_unique<THostileServer>(address));
            strangers.push_back(Connect(*manager, address));
            strangers.back()->SendWelcome(c.ClaimThePhonesId ? phone.Id() : NewDeviceId(), servers.back()->Port());
            bytes.push_back(UnitHeader(static_cast<quint32>(size)) + QByteArray(parts.at(i), 'x'));
            written.push_back(0);
        }
        const auto feed = [&] {
            bool done = true;
            for (size_t i = 0; i < strangers.size(); ++i) {
                if (!strangers[i]->Open())
                    continue;
                while (written[i] < bytes[i].size() && strangers[i]->AllWritten()) {
                    const QByteArray part = bytes[i].mid(written[i], 1024 * 1024);
                    written[i] += part.size();
                    strangers[i]->Write(part);
                }
                done = done && written[i] == bytes[i].size();
            }
            return done;
        };
        // They hold the whole budget, or were closed.
        EXPECT_TRUE(WaitUntil(
            [&] {
                const bool done = feed();
                return (done && manager->BufferedBytes() >= cap - 1024 * 1024) ||
                       std::none_of(strangers.begin(), strangers.end(), [](auto& APeer) { return APeer->Open(); });
            },
            30000))
            << manager->BufferedBytes() << qPrintable(manager->GetDebugLog().right(2000));
        // (a message of a size that a change set of a run has)
        EXPECT_TRUE(Heard(phone, QString(200000, QLatin1Char('p')))) << qPrintable(manager->GetDebugLog().right(4000));
        strangers.clear();
        manager.reset();
        TqvPairDeviceManager::BackgroundThreads().WaitFor(10000);
    }
}

// While the application is busy, what the component tells it does not pile
// up: of the device lists that changed meanwhile it hears the latest, once.
TEST_F(PairPhoneHostileTest, WhileTheApplicationIsBusyItHearsOnlyTheLatestDeviceList)
{
    auto manager = StartManager();
    RunEventsFor(200);
    FRecorder->DeviceLists.clear();
    // The main thread runs no event while strangers, whose servers answer
    // the handshake, pair one after the other.
    QTcpServer server;
    TIdUtils::NoProxy(server);
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    std::vector<std::unique_ptr<THostilePeer>> peers;
    QStringList ids;
    for (int i = 0; i < 4; ++i) {
        const QString id = NewDeviceId();
        ids.append(id);
        peers.push_back(std::make_unique<THostilePeer>(manager->TCPPort(0), QStringLiteral("127.0.0.2")));
        peers.back()->SendWelcome(id, server.serverPort());
        ASSERT_TRUE(server.waitForNewConnection(10000)) << i;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        socket->setParent(nullptr);
        peers.push_back(std::make_unique<THostilePeer>(std::move(socket)));
        peers.back()->SendWelcome(id, server.serverPort());
        QElapsedTimer waited;
        waited.start();
        while (!manager->GetDebugLog().contains(QStringLiteral("已证实: ") + id) && waited.elapsed() < 10000)
            peers.back()->Received();
        ASSERT_TRUE(manager->GetDebugLog().contains(QStringLiteral("已证实: ") + id)) << i;
    }
    EXPECT_TRUE(WaitUntil([&] {
        return std::all_of(ids.begin(), ids.end(), [&](const QString& AId) { return FRecorder->LastDevicesHave(AId); });
    })) << qPrintable(manager->GetDebugLog().right(2000));
    RunEventsFor(300);
    EXPECT_EQ(FRecorder->DeviceLists.size(), 1);
}
