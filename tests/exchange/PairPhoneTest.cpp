// The pairing component against the test-double phone, over real sockets on
// 127.0.0.1 and ::1.

#include "ExchangeTestSupport.h"
#include "Exception.h"
#include "qvErrorReport.h"
#include "qvPairDevice.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QDir>
#include <QUdpSocket>
#include <QUuid>
#include <QtEndian>

namespace {

const QString KOtherGroup = QStringLiteral("0F0E0D0C0B0A09080706050403020100");

class PairPhoneTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TqvPairDeviceManager::BackgroundThreads().WaitFor(10000);
        EXPECT_TRUE(FGuard.Violations().isEmpty()) << qPrintable(FGuard.Violations().join(QLatin1Char('\n')));
    }

    // An active component as below, with the loopback times changed by ASet.
    std::unique_ptr<TqvPairDeviceManager> StartManagerWith(const std::function<void(TPairTimings&)>& ASet)
    {
        TPairDeviceConfig config = LoopbackPairConfig();
        ASet(config.Timings);
        return StartManager(config);
    }

    // An active component that discovers, with its debug log on.
    std::unique_ptr<TqvPairDeviceManager> StartManager(const TPairDeviceConfig& AConfig = LoopbackPairConfig())
    {
        auto manager =
            std::make_unique<TqvPairDeviceManager>(TPairDeviceIds::ProductGroupId(), QStringLiteral("Desk"), AConfig);
        FRecorder = std::make_unique<TPairEventRecorder>(*manager);
        manager->SetDebugLogOn();
        manager->SetActive(true);
        manager->StartDiscover();
        EXPECT_TRUE(WaitUntil([&] { return LogPort(*manager, "IPv4BroadcastUDPServer") != 0; }));
        return manager;
    }

    // The port a log line "<AName>: <port>" names, 0 when there is none.
    static quint16 LogPort(const TqvPairDeviceManager& AManager, const char* AName)
    {
        const QRegularExpression pattern(QStringLiteral("%1: (\\d+)").arg(QLatin1String(AName)));
        const QRegularExpressionMatch match = pattern.match(AManager.GetDebugLog());
        return match.hasMatch() ? static_cast<quint16>(match.captured(1).toUInt()) : 0;
    }

    // The phone announces itself to the component's broadcast receiver and
    // both pair.
    void PairThroughAnnouncement(TqvPairDeviceManager& AManager, TPhone& APhone)
    {
        APhone.Command(
            {{"cmd", "announce"}, {"host", "127.0.0.1"}, {"port", LogPort(AManager, "IPv4BroadcastUDPServer")}});
        ASSERT_TRUE(WaitUntil([&] { return FRecorder->LastDevicesHave(APhone.Id()); }))
            << qPrintable(AManager.GetDebugLog());
        // The phone's own connection is up once it has read the welcome.
        ASSERT_FALSE(APhone.WaitFor(QStringLiteral("welcome")).isEmpty()) << qPrintable(APhone.Transcript());
    }

    // The phone's own connection is heard: the component took the phone's
    // welcome there, so that nothing of the pairing is still under way when
    // the phone goes away or its app sleeps. (The message it sends for that
    // is forgotten.)
    void HearOwnConnection(TqvPairDeviceManager& AManager, TPhone& APhone)
    {
        APhone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "paired"}});
        ASSERT_TRUE(WaitUntil([&] { return !FRecorder->Messages.isEmpty(); })) << qPrintable(AManager.GetDebugLog());
        FRecorder->Messages.clear();
    }

    // The phone's app sleeps (its servers take nothing; its own connection
    // stays): the component's message to it is given up. Every change of the
    // list that the failure makes comes before the failure is told.
    void GiveUpAMessageWhileThePhoneSleeps(TqvPairDeviceManager& AManager, TPhone& APhone)
    {
        APhone.Command({{"cmd", "sleep"}});
        ASSERT_FALSE(APhone.WaitFor(QStringLiteral("asleep")).isEmpty());
        const int failures = FRecorder->FatalErrors;
        AManager.SendMessage(APhone.Id(), QStringLiteral("AgreeSync"), QStringLiteral("given up"));
        ASSERT_TRUE(WaitUntil([&] { return FRecorder->FatalErrors == failures + 1; }, 30000))
            << qPrintable(AManager.GetDebugLog());
    }

    TLoopbackGuard FGuard;
    std::unique_ptr<TPairEventRecorder> FRecorder;
};

} // namespace

TEST_F(PairPhoneTest, PairsOnceThroughAnAnnouncement)
{
    auto manager = StartManager();
    TPhone phone;
    ASSERT_TRUE(phone.Started());
    PairThroughAnnouncement(*manager, phone);
    RunEventsFor(500);
    ASSERT_EQ(FRecorder->DeviceLists.size(), 1);
    EXPECT_EQ(FRecorder->LastDevices(),
              (TqvPairDeviceInfoArray{{QStringLiteral("Phone"), phone.Id(), QStringLiteral("127.0.0.1"), false}}));

    // The phone heard the component's welcome on the connection it got.
    const QJsonObject welcome = phone.Events(QStringLiteral("welcome-in")).value(0);
    EXPECT_EQ(welcome.value("did").toString(), manager->DeviceId());
    EXPECT_EQ(welcome.value("group").toString(), TPairDeviceIds::ProductGroupId());
    EXPECT_EQ(welcome.value("text").toString(), QStringLiteral("Desk"));
    EXPECT_EQ(welcome.value("port").toString(), QString::number(manager->TCPPort(0), 16).toUpper());
}

TEST_F(PairPhoneTest, PairsOverIPv6WhenThePhoneConnectsFirst)
{
    auto manager = StartManager();
    ASSERT_TRUE(WaitUntil([&] { return manager->TCPPort(1) != 0; }));
    TPhone phone;
    phone.Command({{"cmd", "connect"}, {"host", "::1"}, {"port", manager->TCPPort(1)}});
    ASSERT_TRUE(WaitUntil([&] { return FRecorder->LastDevicesHave(phone.Id()); }))
        << qPrintable(manager->GetDebugLog());
    EXPECT_FALSE(phone
                     .WaitFor(QStringLiteral("accepted"), 5000,
                              [](const QJsonObject& AEvent) { return AEvent.value("version").toInt() == 1; })
                     .isEmpty());
    RunEventsFor(300);
    // Listed once and for good (the list tells the address once the phone's
    // server answered there).
    for (const TqvPairDeviceInfoArray& devices : FRecorder->DeviceLists) {
        ASSERT_EQ(devices.size(), 1);
        EXPECT_EQ(devices.first().FDeviceId, phone.Id());
    }
    EXPECT_EQ(FRecorder->LastDevices().first().FAddress, QStringLiteral("::1"));
    EXPECT_LE(FRecorder->DeviceLists.size(), 2);
}

// The phone pairs on one address family and then connects from its address
// of the other: the component looks for the phone's server there, and the
// phone is heard from both.
TEST_F(PairPhoneTest, APairedPhoneIsHeardFromItsAddressOfTheOtherFamily)
{
    struct TCase {
        const char* First;
        int FirstVersion;
        const char* Then;
        int ThenVersion;
    };
    for (const TCase& c : {TCase{"127.0.0.1", 0, "::1", 1}, TCase{"::1", 1, "127.0.0.1", 0}}) {
        SCOPED_TRACE(c.First);
        auto manager = StartManager();
        ASSERT_TRUE(WaitUntil([&] { return manager->TCPPort(0) != 0 && manager->TCPPort(1) != 0; }));
        TPhone phone;
        phone.Command({{"cmd", "connect"}, {"host", c.First}, {"port", manager->TCPPort(c.FirstVersion)}});
        ASSERT_TRUE(WaitUntil([&] { return FRecorder->LastDevicesHave(phone.Id()); }))
            << qPrintable(manager->GetDebugLog());
        phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "first"}, {"retry", 200}});
        ASSERT_TRUE(WaitUntil([&] { return FRecorder->Messages.size() == 1; })) << qPrintable(manager->GetDebugLog());
        ASSERT_FALSE(phone.WaitFor(QStringLiteral("welcome")).isEmpty());
        // The phone's server answered the component's connection there.
        ASSERT_TRUE(WaitUntil([&] {
            return manager->GetDebugLog().contains(QStringLiteral("已证实: ") + phone.Id() + QLatin1Char(' ') +
                                                   QLatin1String(c.First));
        })) << qPrintable(manager->GetDebugLog());

        phone.Command({{"cmd", "connect"}, {"host", c.Then}, {"port", manager->TCPPort(c.ThenVersion)}});
        ASSERT_FALSE(phone.WaitFor(QStringLiteral("welcome")).isEmpty());
        phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "then"}, {"retry", 200}});
        ASSERT_TRUE(WaitUntil([&] { return FRecorder->Messages.size() == 2; }))
            << qPrintable(manager->GetDebugLog()) << qPrintable(phone.Transcript());
        EXPECT_EQ(FRecorder->Messages.last().Message, QStringLiteral("then"));
        EXPECT_FALSE(
            phone
                .WaitFor(QStringLiteral("accepted"), 5000,
                         [&](const QJsonObject& AEvent) { return AEvent.value("version").toInt() == c.ThenVersion; })
                .isEmpty())
            << qPrintable(manager->GetDebugLog()) << qPrintable(phone.Transcript());
        // (the phone at the address of the other family now)
        ASSERT_EQ(FRecorder->LastDevices().size(), 1);
        EXPECT_EQ(FRecorder->LastDevices().first().FWelcomeMessage, QStringLiteral("Phone"));
        EXPECT_EQ(FRecorder->LastDevices().first().FDeviceId, phone.Id());
        EXPECT_EQ(FRecorder->LastDevices().first().FAddress, QLatin1String(c.Then));
        manager.reset();
        TqvPairDeviceManager::BackgroundThreads().WaitFor(10000);
    }
}

TEST_F(PairPhoneTest, APhoneOfAnotherGroupIsNeverPairedNorHeard)
{
    auto manager = StartManager();
    TPhone phone({QStringLiteral("--group"), KOtherGroup});
    phone.Command({{"cmd", "announce"}, {"host", "127.0.0.1"}, {"port", LogPort(*manager, "IPv4BroadcastUDPServer")}});
    ASSERT_FALSE(phone.WaitFor(QStringLiteral("accepted")).isEmpty());
    phone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", manager->TCPPort(0)}});
    ASSERT_FALSE(phone.WaitFor(QStringLiteral("welcome")).isEmpty());
    phone.Command({{"cmd", "send"}, {"c", "RequestSync"}, {"m", ""}});
    // Its connection never introduced itself: the request is dropped, and
    // not acknowledged.
    ASSERT_TRUE(WaitUntil([&] {
        return manager->GetDebugLog().contains(QStringLiteral("TCPServer 丢弃: RequestSync ") + phone.Id());
    })) << qPrintable(manager->GetDebugLog());
    RunEventsFor(700);
    EXPECT_TRUE(phone.Events(QStringLiteral("acked")).isEmpty()) << qPrintable(phone.Transcript());
    EXPECT_TRUE(FRecorder->DeviceLists.isEmpty());
    EXPECT_TRUE(FRecorder->Messages.isEmpty());
    EXPECT_TRUE(phone.Events(QStringLiteral("welcome-in")).isEmpty()); // never answered
    EXPECT_TRUE(manager->GetDebugLog().contains(QStringLiteral("不兼容: ") + phone.Id()));
}

TEST_F(PairPhoneTest, AWithheldAcknowledgementMakesTheSameIdComeAgain)
{
    auto manager = StartManager();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
    phone.Command({{"cmd", "withhold"}, {"n", 1}});
    manager->SendMessage(phone.Id(), QStringLiteral("RequestSync"), QString());
    const QJsonObject first = phone.WaitFor(QStringLiteral("msg"));
    const QJsonObject again = phone.WaitFor(QStringLiteral("msg"));
    ASSERT_FALSE(again.isEmpty()) << qPrintable(manager->GetDebugLog());
    EXPECT_EQ(first.value("c").toString(), QStringLiteral("RequestSync"));
    EXPECT_FALSE(first.value("mid").toString().isEmpty());
    EXPECT_EQ(again.value("mid"), first.value("mid"));

    manager->SendMessage(phone.Id(), QStringLiteral("Done"), QStringLiteral("x"));
    const QJsonObject next = phone.WaitFor(QStringLiteral("msg"));
    EXPECT_EQ(next.value("c").toString(), QStringLiteral("Done"));
    EXPECT_EQ(next.value("mid").toString().toUInt(nullptr, 16), first.value("mid").toString().toUInt(nullptr, 16) + 1);
    RunEventsFor(200);
    EXPECT_EQ(FRecorder->FatalErrors, 0);
}

TEST_F(PairPhoneTest, AMessageSentTwiceWithOneIdReachesTheApplicationOnce)
{
    auto manager = StartManager();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
    for (const char* id : {"7", "7", "8"})
        phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", QStringLiteral("payload %1").arg(id)}, {"mid", id}});
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(phone.WaitFor(QStringLiteral("acked")).isEmpty())
            << i << qPrintable(manager->GetDebugLog()) << qPrintable(phone.Transcript());
    ASSERT_TRUE(WaitUntil([&] { return FRecorder->Messages.size() >= 2; }));
    RunEventsFor(300);
    ASSERT_EQ(FRecorder->Messages.size(), 2);
    EXPECT_EQ(FRecorder->Messages.at(0).DeviceId, phone.Id());
    EXPECT_EQ(FRecorder->Messages.at(0).Command, QStringLiteral("Events"));
    EXPECT_EQ(FRecorder->Messages.at(0).Message, QStringLiteral("payload 7"));
    EXPECT_EQ(FRecorder->Messages.at(1).Message, QStringLiteral("payload 8"));
}

TEST_F(PairPhoneTest, AnErrorOfTheApplicationsHandlerIsReportedAndEndsNothing)
{
    auto manager = StartManager();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
    QStringList reported;
    const THandledErrorShower old = SetHandledErrorShower([&](const QString& AWhere, const QString& AMessage) {
        reported.append(AWhere + QStringLiteral(": ") + AMessage);
    });
    QStringList heard;
    manager->SetOnPairDeviceMessageReceived(
        [&](TqvPairDeviceManager*, const QString&, const QString&, const QString& AMessage, const QString&) {
            heard.append(AMessage);
            if (heard.size() == 1)
                throw Exception(QStringLiteral("handler failed"));
        });
    phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "one"}});
    phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "two"}});
    const bool both = WaitUntil([&] { return heard.size() == 2; });
    SetHandledErrorShower(old);
    ASSERT_TRUE(both);
    EXPECT_EQ(heard, QStringList({"one", "two"}));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().endsWith(QStringLiteral("handler failed")));
}

TEST_F(PairPhoneTest, AWelcomedPeerIsHeardBeforeTheConnectionBackIsUp)
{
    auto manager = StartManager();
    // The phone's welcome names a port where nothing listens.
    QTcpServer closed;
    TIdUtils::NoProxy(closed);
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 nothing = closed.serverPort();
    closed.close();
    TPhone phone({QStringLiteral("--welcome-port"), QString::number(nothing)});
    phone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", manager->TCPPort(0)}});
    ASSERT_FALSE(phone.WaitFor(QStringLiteral("welcome")).isEmpty());
    phone.Command({{"cmd", "send"}, {"c", "RequestSync"}, {"m", "now"}});
    ASSERT_TRUE(WaitUntil([&] { return !FRecorder->Messages.isEmpty(); })) << qPrintable(manager->GetDebugLog());
    EXPECT_EQ(FRecorder->Messages.first().Message, QStringLiteral("now"));
    // The connection back never comes up, so the phone ends up unpaired.
    EXPECT_TRUE(WaitUntil([&] { return manager->GetDebugLog().contains(QStringLiteral("TCPClient Connect 失败")); }));
    RunEventsFor(200);
    EXPECT_FALSE(FRecorder->LastDevicesHave(phone.Id()));
}

// A peer is listed once its welcome came to the component's server, which
// can be before the component's own connection to it has read the peer's
// welcome and answered with its own. A message sent then waits for that
// answer: a server hears a connection's messages only after its welcome.
TEST_F(PairPhoneTest, AMessageToAPeerJustListedFollowsTheOwnWelcome)
{
    auto manager = StartManager();
    TPhone phone({QStringLiteral("--welcome-delay"), QStringLiteral("300")});
    phone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", manager->TCPPort(0)}});
    ASSERT_TRUE(WaitUntil([&] { return FRecorder->LastDevicesHave(phone.Id()); }))
        << qPrintable(manager->GetDebugLog());
    manager->SendMessage(phone.Id(), QStringLiteral("RequestSync"), QStringLiteral("at once"));
    const QJsonObject message = phone.WaitFor(QStringLiteral("msg"), 10000, [](const QJsonObject& AEvent) {
        return AEvent.value("side").toString() == QLatin1String("server");
    });
    ASSERT_FALSE(message.isEmpty()) << qPrintable(phone.Transcript()) << qPrintable(manager->GetDebugLog());
    EXPECT_EQ(message.value("m").toString(), QStringLiteral("at once"));
    EXPECT_TRUE(message.value("welcomed").toBool()) << qPrintable(phone.Transcript());
    EXPECT_EQ(phone.Events(QStringLiteral("welcome-in")).size(), 1);
}

TEST_F(PairPhoneTest, GarbageAndStrangersAreDroppedWithoutHarm)
{
    auto manager = StartManager();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);

    // A device known from an announcement only, whose welcome never came.
    const QString silent = QStringLiteral("ABCDEFABCDEFABCDEFABCDEFABCDEF12");
    phone.Command({{"cmd", "announce"},
                   {"host", "127.0.0.1"},
                   {"port", LogPort(*manager, "IPv4BroadcastUDPServer")},
                   {"text", silent + QStringLiteral("|1")}});
    RunEventsFor(300);

    const auto frame = [](const QByteArray& AUnit) {
        QByteArray bytes(4, '\0');
        const auto size = static_cast<quint32>(AUnit.size());
        bytes[0] = static_cast<char>(size >> 24);
        bytes[1] = static_cast<char>(size >> 16);
        bytes[2] = static_cast<char>(size >> 8);
        bytes[3] = static_cast<char>(size);
        return bytes + AUnit;
    };
    QTcpSocket stranger;
    TIdUtils::NoProxy(stranger);
    stranger.connectToHost(QHostAddress::LocalHost, manager->TCPPort(0));
    ASSERT_TRUE(stranger.waitForConnected(3000));
    stranger.write(frame("\x01\x02garbage"));
    stranger.write(frame("{not json"));
    stranger.write(frame("{\"did\":\"" + silent.toUtf8() + "\",\"c\":\"Events\",\"m\":\"silent\",\"mid\":\"1\"}"));
    stranger.write(
        frame("{\"did\":\"99999999999999999999999999999999\",\"c\":\"Events\",\"m\":\"unknown\",\"mid\":\"1\"}"));
    stranger.flush();
    // Both valid messages are dropped, and neither is acknowledged: only the
    // component's welcome came.
    EXPECT_TRUE(WaitUntil([&] {
        const QString log = manager->GetDebugLog();
        return log.contains(QStringLiteral("TCPServer 丢弃: Events ") + silent) &&
               log.contains(QStringLiteral("TCPServer 丢弃: Events 99999999999999999999999999999999"));
    })) << qPrintable(manager->GetDebugLog());
    RunEventsFor(200);
    QByteArray received;
    stranger.waitForReadyRead(10);
    received += stranger.readAll();
    ASSERT_GE(received.size(), 4);
    EXPECT_EQ(received.size(), 4 + qFromBigEndian<quint32>(received.constData())) << received.toHex().constData();
    // A length beyond the cap closes the connection.
    stranger.write(QByteArray::fromHex("7FFFFFFF") + "xyz");
    stranger.flush();
    EXPECT_TRUE(WaitUntil([&] {
        stranger.waitForReadyRead(10);
        return stranger.state() != QAbstractSocket::ConnectedState;
    }));

    phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "paired"}});
    ASSERT_TRUE(WaitUntil([&] { return !FRecorder->Messages.isEmpty(); }));
    RunEventsFor(300);
    ASSERT_EQ(FRecorder->Messages.size(), 1);
    EXPECT_EQ(FRecorder->Messages.first().Message, QStringLiteral("paired"));
    EXPECT_TRUE(FRecorder->LastDevicesHave(phone.Id()));
}

TEST_F(PairPhoneTest, TheShutdownCommandRemovesThePeer)
{
    auto manager = StartManager();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
    phone.Command({{"cmd", "shutdown"}});
    ASSERT_TRUE(WaitUntil([&] { return FRecorder->DeviceLists.size() == 2; }));
    EXPECT_TRUE(FRecorder->LastDevices().isEmpty());
    manager->SendMessage(phone.Id(), QStringLiteral("Done"), QString()); // no device: nothing happens
    RunEventsFor(300);
    EXPECT_TRUE(phone.Events(QStringLiteral("msg")).isEmpty());
}

TEST_F(PairPhoneTest, DeactivatingSendsShutdownAndReturnsInTime)
{
    auto manager = StartManager();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
    const int lists = static_cast<int>(FRecorder->DeviceLists.size());
    manager->SendMessage(phone.Id(), QStringLiteral("Done"), QStringLiteral("last"));
    QElapsedTimer timer;
    timer.start();
    manager->SetActive(false);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(manager->Active());
    // The message queued before still went out, then the shutdown command.
    EXPECT_FALSE(
        phone
            .WaitFor(QStringLiteral("msg"), 5000,
                     [](const QJsonObject& AEvent) { return AEvent.value("m").toString() == QStringLiteral("last"); })
            .isEmpty());
    const QJsonObject shutdown = phone.WaitFor(QStringLiteral("shutdown-in"));
    EXPECT_EQ(shutdown.value("did").toString(), manager->DeviceId());
    RunEventsFor(300);
    EXPECT_EQ(FRecorder->DeviceLists.size(), lists); // nothing is reported after the end
}

TEST_F(PairPhoneTest, MessageIdsGoOnWhenTheComponentIsMadeAgain)
{
    TPhone phone;
    QString firstId;
    {
        auto manager = StartManager();
        PairThroughAnnouncement(*manager, phone);
        manager->SendMessage(phone.Id(), QStringLiteral("RequestSync"), QString());
        firstId = phone.WaitFor(QStringLiteral("msg")).value("mid").toString();
        ASSERT_FALSE(firstId.isEmpty());
    }
    ASSERT_FALSE(phone.WaitFor(QStringLiteral("shutdown-in")).isEmpty());
    // A new component of the same run pairs with the same phone again.
    auto manager = StartManager();
    PairThroughAnnouncement(*manager, phone);
    manager->SendMessage(phone.Id(), QStringLiteral("RequestSync"), QString());
    const QString secondId = phone.WaitFor(QStringLiteral("msg")).value("mid").toString();
    EXPECT_EQ(secondId.toUInt(nullptr, 16), firstId.toUInt(nullptr, 16) + 1);
}

TEST_F(PairPhoneTest, APeerThatCannotBeReachedAgainLeavesTheListOnce)
{
    auto manager = StartManager();
    auto phone = std::make_unique<TPhone>();
    const QString id = phone->Id();
    PairThroughAnnouncement(*manager, *phone);
    ASSERT_NO_FATAL_FAILURE(HearOwnConnection(*manager, *phone));
    phone.reset(); // the phone is gone without a word
    manager->SendMessage(id, QStringLiteral("RequestSync"), QString());
    ASSERT_TRUE(WaitUntil([&] { return FRecorder->DeviceLists.size() == 2; }, 15000))
        << qPrintable(manager->GetDebugLog());
    EXPECT_TRUE(FRecorder->LastDevices().isEmpty());
    RunEventsFor(500);
    EXPECT_EQ(FRecorder->DeviceLists.size(), 2) << qPrintable(manager->GetDebugLog());
}

TEST_F(PairPhoneTest, FreeingTheComponentInTheBackgroundReturnsAtOnce)
{
    auto manager = StartManager();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
    const QString id = manager->DeviceId();
    QElapsedTimer timer;
    timer.start();
    TqvPairDeviceManager::FreePairDeviceManager(manager);
    EXPECT_FALSE(manager);
    EXPECT_LT(timer.elapsed(), 1000);
    // The component still says goodbye while it winds down.
    EXPECT_EQ(phone.WaitFor(QStringLiteral("shutdown-in")).value("did").toString(), id);
    EXPECT_TRUE(TqvPairDeviceManager::BackgroundThreads().WaitFor(10000));
}

// ------------------------------------------------------------------------
// Hostile peers: connections that claim another device's id, that never
// introduce themselves, that stall, or that pile up bytes.

TEST_F(PairPhoneTest, CommandsOfAPairedIdOnAnotherConnectionAreDroppedAndLogged)
{
    auto manager = StartManager();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
    // The phone's connection has introduced it once its message is heard.
    phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "first"}});
    ASSERT_TRUE(WaitUntil([&] { return !FRecorder->Messages.isEmpty(); })) << qPrintable(manager->GetDebugLog());
    FRecorder->Messages.clear();

    // A stranger that never introduced itself speaks for the phone.
    THostilePeer stranger(manager->TCPPort(0));
    ASSERT_TRUE(WaitUntil([&] { return !stranger.Received().isEmpty(); })); // the component's welcome
    const QStringList commands{"T_Contact", "NextStep", "RequestSync", "CancelSync", "Done"};
    int id = 100;
    for (const QString& command : commands)
        stranger.SendMessage(phone.Id(), command, QStringLiteral("{}"), QString::number(++id, 16));
    stranger.SendMessage(phone.Id(), TPairDeviceIds::ShutdownCommand(), QString());
    // Another one introduces itself under the phone's id: the phone's own
    // connection holds that id, so it is refused and closed.
    THostilePeer impostor(manager->TCPPort(0));
    impostor.SendWelcome(phone.Id());
    impostor.SendMessage(phone.Id(), QStringLiteral("RequestSync"), QStringLiteral("{}"), QStringLiteral("200"));
    EXPECT_TRUE(impostor.ClosedWithin(5000));

    phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "from the phone"}});
    ASSERT_TRUE(WaitUntil([&] { return !FRecorder->Messages.isEmpty(); })) << qPrintable(manager->GetDebugLog());
    RunEventsFor(300);
    ASSERT_EQ(FRecorder->Messages.size(), 1) << qPrintable(FRecorder->Messages.last().Command);
    EXPECT_EQ(FRecorder->Messages.first().Message, QStringLiteral("from the phone"));
    EXPECT_TRUE(FRecorder->LastDevicesHave(phone.Id())); // the stranger's shutdown removed nothing
    const QString log = manager->GetDebugLog();
    for (const QString& command : commands + QStringList{TPairDeviceIds::ShutdownCommand(), "RequestSync"})
        EXPECT_TRUE(log.contains(QStringLiteral("TCPServer 丢弃: ") + command + QLatin1Char(' ') + phone.Id()))
            << qPrintable(command) << '\n'
            << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("TCPServer 拒绝: ") + phone.Id()));
}

TEST_F(PairPhoneTest, APeerServerSpeaksOnlyForTheDeviceItIntroduced)
{
    auto manager = StartManager();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);

    // A hostile server announces itself as device X; the component connects
    // to it, and it speaks for X, for the phone, and welcomes as a third id.
    QTcpServer hostile;
    TIdUtils::NoProxy(hostile);
    ASSERT_TRUE(hostile.listen(QHostAddress::LocalHost, 0));
    const QString x = NewDeviceId();
    QUdpSocket announcer;
    TIdUtils::NoProxy(announcer);
    announcer.writeDatagram(TPairDeviceInfoMessage(x, hostile.serverPort()).AsBytes(), QHostAddress::LocalHost,
                            LogPort(*manager, "IPv4BroadcastUDPServer"));
    ASSERT_TRUE(WaitUntil([&] { return hostile.hasPendingConnections(); })) << qPrintable(manager->GetDebugLog());
    std::unique_ptr<QTcpSocket> connection(hostile.nextPendingConnection());
    const auto send = [&](const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                          const QString& AMessageId) {
        connection->write(TPairFrame::Encode(TPairDeviceMessage(ADeviceId, ACommand, AMessage, AMessageId).AsBytes()));
        connection->flush();
    };
    const QString welcome =
        TPairDeviceWelcomeMessageText(TPairDeviceIds::ProductGroupId(), QStringLiteral("X"), hostile.serverPort())
            .AsText();
    send(NewDeviceId(), TPairDeviceIds::WelcomeCommand(), welcome, QString()); // not the announced id
    send(phone.Id(), QStringLiteral("RequestSync"), QStringLiteral("as the phone"), QStringLiteral("1"));
    send(x, TPairDeviceIds::WelcomeCommand(), welcome, QString());
    send(phone.Id(), QStringLiteral("T_Contact"), QStringLiteral("as the phone"), QStringLiteral("2"));
    send(x, QStringLiteral("Events"), QStringLiteral("as itself"), QStringLiteral("3"));
    ASSERT_TRUE(WaitUntil([&] { return !FRecorder->Messages.isEmpty(); })) << qPrintable(manager->GetDebugLog());
    RunEventsFor(300);
    ASSERT_EQ(FRecorder->Messages.size(), 1) << qPrintable(FRecorder->Messages.last().Message);
    EXPECT_EQ(FRecorder->Messages.first().DeviceId, x);
    EXPECT_EQ(FRecorder->Messages.first().Message, QStringLiteral("as itself"));
    const QString log = manager->GetDebugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("TCPClient 丢弃: RequestSync ") + phone.Id())) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("TCPClient 丢弃: T_Contact ") + phone.Id())) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("TCPClient 丢弃: ") + TPairDeviceIds::WelcomeCommand())) << qPrintable(log);
}

TEST_F(PairPhoneTest, ConnectionsBeyondTheCapsAreClosedAtOnceAndMakeNoThread)
{
    auto manager = StartManagerWith([](TPairTimings& ATimings) {
        ATimings.MaxConnections = 6;
        ATimings.MaxConnectionsPerAddress = 3;
    });
    const quint16 port = manager->TCPPort(0);
    const int threadsBefore = ThreadCount();
    std::vector<std::unique_ptr<THostilePeer>> kept;
    for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.3", "127.0.0.3"}) {
        kept.push_back(std::make_unique<THostilePeer>(port, QString::fromLatin1(from)));
        ASSERT_TRUE(WaitUntil([&] { return !kept.back()->Received().isEmpty(); })) << from; // welcomed
    }
    // Beyond the cap of one address, and beyond the cap in all.
    std::vector<std::unique_ptr<THostilePeer>> refused;
    for (int i = 0; i < 40; ++i)
        refused.push_back(std::make_unique<THostilePeer>(port, QStringLiteral("127.0.0.2")));
    for (int i = 0; i < 40; ++i)
        refused.push_back(std::make_unique<THostilePeer>(port, QStringLiteral("127.0.0.4")));
    for (auto& peer : refused)
        EXPECT_TRUE(peer->ClosedWithin(2000));
    for (auto& peer : refused)
        EXPECT_TRUE(peer->Received().isEmpty());
    EXPECT_LE(ThreadCount() - threadsBefore, 8);
    for (auto& peer : kept)
        EXPECT_TRUE(peer->Open());
    EXPECT_TRUE(manager->GetDebugLog().contains(QStringLiteral("TCPServer 拒绝连接: 127.0.0.4")));

    // Once the strangers are gone, the phone pairs as usual.
    kept.clear();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
}

TEST_F(PairPhoneTest, SilentAndStalledConnectionsAreClosedAfterTheirTimeOut)
{
    auto manager = StartManagerWith([](TPairTimings& ATimings) {
        ATimings.WelcomeTimeout = 400;
        ATimings.UnitTimeout = 400;
    });
    const quint16 port = manager->TCPPort(0);
    THostilePeer silent(port);
    THostilePeer stalled(port);
    stalled.SendWelcome(NewDeviceId());
    stalled.Write(QByteArray::fromHex("000003E8") + QByteArray(10, 'x')); // 10 of 1,000 bytes
    THostilePeer idle(port);
    idle.SendWelcome(NewDeviceId());
    EXPECT_TRUE(silent.ClosedWithin(3000));
    EXPECT_TRUE(stalled.ClosedWithin(3000));
    // A peer that introduced itself may stay quiet between units.
    EXPECT_TRUE(idle.Open());
    RunEventsFor(600);
    EXPECT_TRUE(idle.Open());
}

TEST_F(PairPhoneTest, TheBytesBufferedAcrossConnectionsAreCapped)
{
    auto manager = StartManagerWith([](TPairTimings& ATimings) {
        ATimings.MaxUnitSize = 1000000;
        ATimings.MaxBufferedBytes = 1500000;
    });
    const quint16 port = manager->TCPPort(0);
    // Before it introduced itself a connection may send only a small unit.
    THostilePeer unnamed(port, QStringLiteral("127.0.0.5"));
    unnamed.Write(QByteArray::fromHex("000F4240") + QByteArray(100000, 'x'));
    EXPECT_TRUE(unnamed.ClosedWithin(3000));
    // Introduced connections each start a unit of 1,000,000 bytes and send
    // 700,000 of it: together they would hold more than the cap.
    // The third starts once the first two were taken in, so that in the
    // usual run only its reads meet the full cap.
    std::vector<std::unique_ptr<THostilePeer>> peers;
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        if (peers.size() == 2) {
            ASSERT_TRUE(WaitUntil([&] { return peers[0]->AllWritten() && peers[1]->AllWritten(); }));
            RunEventsFor(300);
        }
        peers.push_back(std::make_unique<THostilePeer>(port, QString::fromLatin1(from)));
        peers.back()->SendWelcome(NewDeviceId());
        peers.back()->Write(QByteArray::fromHex("000F4240") + QByteArray(700000, 'x'));
    }
    ASSERT_TRUE(WaitUntil([&] {
        return std::any_of(peers.begin(), peers.end(), [](auto& APeer) { return !APeer->Open(); });
    })) << qPrintable(manager->GetDebugLog());
    RunEventsFor(300);
    // Each connection that reads a chunk while the cap is full is closed, so
    // two that read at the same moment may both go; at least one of the
    // three fits, and each one closed was closed by the cap.
    const auto open = std::count_if(peers.begin(), peers.end(), [](auto& APeer) { return APeer->Open(); });
    EXPECT_GE(open, 1);
    EXPECT_EQ(manager->GetDebugLog().count(QStringLiteral("TCPServer 缓冲已满")), 3 - open)
        << qPrintable(manager->GetDebugLog());
    // The cap is freed with the connections.
    peers.clear();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
    phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", QString(200000, QLatin1Char('p'))}});
    ASSERT_TRUE(WaitUntil([&] { return !FRecorder->Messages.isEmpty(); })) << qPrintable(manager->GetDebugLog());
    EXPECT_EQ(FRecorder->Messages.first().Message.size(), 200000);
}

TEST_F(PairPhoneTest, APeerThatReconnectsSpeaksOnItsNewConnection)
{
    auto manager = StartManager();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
    for (int round = 0; round < 3; ++round) {
        // The phone drops its connection and opens a new one at once.
        phone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", manager->TCPPort(0)}});
        ASSERT_FALSE(phone.WaitFor(QStringLiteral("welcome")).isEmpty());
        phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", QString::number(round)}});
        ASSERT_TRUE(WaitUntil([&] { return FRecorder->Messages.size() == round + 1; }))
            << round << qPrintable(manager->GetDebugLog());
        EXPECT_EQ(FRecorder->Messages.last().Message, QString::number(round));
    }
}

// A message the component gave up (the phone's server took nothing for the
// whole send window) fails that message, and only that: once the phone can be
// reached again, the next message goes out on a new connection to the address
// where the phone proved itself, and the phone is listed again.
TEST_F(PairPhoneTest, AfterAMessageWasGivenUpTheNextOneReachesThePhoneAgain)
{
    auto manager = StartManager();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
    ASSERT_NO_FATAL_FAILURE(HearOwnConnection(*manager, phone));
    QList<bool> deliveries;
    manager->SetOnMessageDelivery(
        [&](TqvPairDeviceManager*, const QString&, bool ADelivered) { deliveries.append(ADelivered); });

    // The phone's app sleeps: its servers close what they accepted and take
    // nothing; its own connection to the component stays.
    phone.Command({{"cmd", "sleep"}});
    ASSERT_FALSE(phone.WaitFor(QStringLiteral("asleep")).isEmpty());
    manager->SendMessage(phone.Id(), QStringLiteral("RequestSync"), QStringLiteral("given up"));
    ASSERT_TRUE(WaitUntil([&] { return FRecorder->FatalErrors == 1; }, 30000)) << qPrintable(manager->GetDebugLog());
    ASSERT_TRUE(WaitUntil([&] { return !deliveries.isEmpty(); }, 30000));
    EXPECT_EQ(deliveries, QList<bool>{false});

    // The phone wakes; the next message reaches it.
    phone.Command({{"cmd", "wake"}});
    ASSERT_TRUE(phone.WaitFor(QStringLiteral("awake")).value("ok").toBool());
    manager->SendMessage(phone.Id(), QStringLiteral("AgreeSync"), QStringLiteral("next"));
    manager->ConfirmDelivery(phone.Id());
    ASSERT_TRUE(WaitUntil([&] { return deliveries.size() >= 2; }, 30000)) << qPrintable(manager->GetDebugLog());
    ASSERT_EQ(deliveries, (QList<bool>{false, true})) << qPrintable(manager->GetDebugLog());
    EXPECT_FALSE(phone
                     .WaitFor(QStringLiteral("msg"), 30000,
                              [](const QJsonObject& AEvent) { return AEvent.value("m").toString() == "next"; })
                     .isEmpty())
        << qPrintable(phone.Transcript());
    // The message given up stays given up.
    for (const QJsonObject& message : phone.Events(QStringLiteral("msg")))
        EXPECT_NE(message.value("m").toString(), QStringLiteral("given up"));
    EXPECT_TRUE(WaitUntil([&] { return FRecorder->LastDevicesHave(phone.Id()); }, 30000))
        << qPrintable(manager->GetDebugLog());
    EXPECT_EQ(FRecorder->FatalErrors, 1);
}

// A message given up fails only itself: the phone proved itself and its own
// connection is still heard, so it stays listed (also when a new connection
// cannot be made to it while it sleeps), and what it asks next is answered
// (on a new connection to where it proved itself).
TEST_F(PairPhoneTest, AMessageGivenUpLeavesThePhoneListedAndItsNextRequestIsAnswered)
{
    auto manager = StartManager();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
    ASSERT_NO_FATAL_FAILURE(HearOwnConnection(*manager, phone));
    const qsizetype listsBefore = FRecorder->DeviceLists.size();
    ASSERT_NO_FATAL_FAILURE(GiveUpAMessageWhileThePhoneSleeps(*manager, phone));
    // Another message while it sleeps: the new connection cannot be made.
    QList<bool> deliveries;
    manager->SetOnMessageDelivery(
        [&](TqvPairDeviceManager*, const QString&, bool ADelivered) { deliveries.append(ADelivered); });
    manager->SendMessage(phone.Id(), QStringLiteral("CancelSync"), QStringLiteral("not delivered"));
    ASSERT_TRUE(WaitUntil([&] { return !deliveries.isEmpty(); }, 30000)) << qPrintable(manager->GetDebugLog());
    EXPECT_EQ(deliveries, QList<bool>{false});

    // The phone wakes and asks again on its own connection.
    phone.Command({{"cmd", "wake"}});
    ASSERT_TRUE(phone.WaitFor(QStringLiteral("awake")).value("ok").toBool());
    phone.Command({{"cmd", "send"}, {"c", "RequestSync"}, {"m", "again"}});
    ASSERT_TRUE(WaitUntil([&] { return !FRecorder->Messages.isEmpty(); })) << qPrintable(manager->GetDebugLog());
    // It was listed all along.
    for (qsizetype i = listsBefore; i < FRecorder->DeviceLists.size(); ++i) {
        bool listed = false;
        for (const TqvPairDeviceInfo& device : FRecorder->DeviceLists.at(i))
            listed = listed || device.FDeviceId == phone.Id();
        EXPECT_TRUE(listed) << i << qPrintable(manager->GetDebugLog());
    }
    EXPECT_TRUE(FRecorder->LastDevicesHave(phone.Id()));
    // The answer reaches it at the address of its request.
    const QString address = FRecorder->Messages.first().Address;
    EXPECT_EQ(address, QStringLiteral("127.0.0.1"));
    manager->SendMessageTo(phone.Id(), address, QStringLiteral("RejectSync"), QStringLiteral("RejectSync"));
    EXPECT_FALSE(phone
                     .WaitFor(QStringLiteral("msg"), 30000,
                              [](const QJsonObject& AEvent) { return AEvent.value("c").toString() == "RejectSync"; })
                     .isEmpty())
        << qPrintable(phone.Transcript()) << qPrintable(manager->GetDebugLog());
    EXPECT_EQ(FRecorder->FatalErrors, 1);
}

// The phone stays listed after a message given up only while its own
// connection is heard: once it closes that too, it leaves the list.
TEST_F(PairPhoneTest, APhoneListedAfterAMessageGivenUpLeavesOnceItIsHeardNoMore)
{
    auto manager = StartManager();
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
    ASSERT_NO_FATAL_FAILURE(HearOwnConnection(*manager, phone));
    ASSERT_NO_FATAL_FAILURE(GiveUpAMessageWhileThePhoneSleeps(*manager, phone));
    ASSERT_TRUE(FRecorder->LastDevicesHave(phone.Id()));
    phone.Command({{"cmd", "hangup"}});
    EXPECT_TRUE(WaitUntil([&] { return !FRecorder->LastDevicesHave(phone.Id()); }, 30000))
        << qPrintable(manager->GetDebugLog());
}

// A phone with an address of each family that connects from one and then the
// other is heard every time: each switch is proved at the new address (the
// latest proof holds the id), and the component's connection to it follows,
// so that what the component sends reaches the phone.
TEST_F(PairPhoneTest, ADualStackPhoneIsHeardFromEitherFamilyInTurn)
{
    auto manager = StartManager();
    ASSERT_TRUE(WaitUntil([&] { return manager->TCPPort(0) != 0 && manager->TCPPort(1) != 0; }));
    TPhone phone;
    PairThroughAnnouncement(*manager, phone);
    for (int round = 0; round < 4; ++round) {
        const int version = round % 2 == 0 ? 1 : 0;
        phone.Command(
            {{"cmd", "connect"}, {"host", version == 1 ? "::1" : "127.0.0.1"}, {"port", manager->TCPPort(version)}});
        ASSERT_FALSE(phone.WaitFor(QStringLiteral("welcome")).isEmpty()) << round;
        const QString text = QStringLiteral("round %1").arg(round);
        phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", text}, {"retry", 200}});
        ASSERT_TRUE(WaitUntil(
            [&] {
                return std::any_of(
                    FRecorder->Messages.begin(), FRecorder->Messages.end(),
                    [&](const TPairEventRecorder::TMessage& AMessage) { return AMessage.Message == text; });
            },
            30000))
            << round << qPrintable(manager->GetDebugLog());
    }
    manager->SendMessage(phone.Id(), QStringLiteral("Events"), QStringLiteral("to the phone"));
    EXPECT_FALSE(phone
                     .WaitFor(QStringLiteral("msg"), 30000,
                              [](const QJsonObject& AEvent) { return AEvent.value("m").toString() == "to the phone"; })
                     .isEmpty())
        << qPrintable(manager->GetDebugLog());
    ASSERT_EQ(FRecorder->LastDevices().size(), 1);
    EXPECT_EQ(FRecorder->LastDevices().first().FWelcomeMessage, QStringLiteral("Phone"));
    EXPECT_EQ(FRecorder->LastDevices().first().FDeviceId, phone.Id());
    EXPECT_EQ(FRecorder->LastDevices().first().FAddress, QStringLiteral("127.0.0.1"));
}
