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

namespace {

const QString KOtherGroup = QStringLiteral("0F0E0D0C0B0A09080706050403020100");

class PairPhoneTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TqvPairDeviceManager::BackgroundThreads().WaitFor(10000);
        EXPECT_TRUE(FGuard.Violations().isEmpty()) << qPrintable(FGuard.Violations().join(QLatin1Char('\n')));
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
    EXPECT_EQ(FRecorder->LastDevices(), (TqvPairDeviceInfoArray{{QStringLiteral("Phone"), phone.Id()}}));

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
    EXPECT_EQ(FRecorder->DeviceLists.size(), 1);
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
    ASSERT_FALSE(phone.WaitFor(QStringLiteral("acked")).isEmpty());
    RunEventsFor(700);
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
        [&](TqvPairDeviceManager*, const QString&, const QString&, const QString& AMessage) {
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
    // After the component's welcome, both valid messages are acknowledged (and dropped).
    const QByteArray twoAcks = QByteArray::fromHex("00000004000000C800000004000000C8");
    QByteArray received;
    EXPECT_TRUE(WaitUntil([&] {
        stranger.waitForReadyRead(10);
        received += stranger.readAll();
        return received.endsWith(twoAcks);
    })) << received.toHex().constData();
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
    phone.reset(); // the phone is gone without a word
    manager->SendMessage(id, QStringLiteral("RequestSync"), QString());
    ASSERT_TRUE(WaitUntil([&] { return FRecorder->DeviceLists.size() == 2; }, 15000))
        << qPrintable(manager->GetDebugLog());
    EXPECT_TRUE(FRecorder->LastDevices().isEmpty());
    RunEventsFor(500);
    EXPECT_EQ(FRecorder->DeviceLists.size(), 2);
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
