// A paired device's choice of connection, against plain local servers on
// ports the system hands out.

#include "ExchangeTestSupport.h"
#include "qvPairDevice.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A port that nothing listens on, held by a socket bound to it without
// listening (a connection to it is refused) and without sharing the address,
// so that no other program running beside the test takes it, until Release.
class TRefusingPort {
public:
    explicit TRefusingPort(const QHostAddress& AAddress)
    {
        TIdUtils::NoProxy(FSocket);
        FSocket.bind(AAddress, 0, QAbstractSocket::DontShareAddress);
    }
    quint16 Port() const { return FSocket.localPort(); }
    void Release() { FSocket.abort(); }

private:
    QTcpSocket FSocket;
};

class TqvPairDeviceTest : public ::testing::Test {
protected:
    TqvPairDeviceTest()
    {
        FLogger->SetActive(true);
        TCurrentDeviceInfo own;
        own.FDeviceId = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
        own.FGroupId = TPairDeviceIds::ProductGroupId();
        TPairTimings timings = LoopbackPairConfig().Timings;
        FDevice = std::make_unique<TqvPairDevice>(QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"), FLogger, nullptr,
                                                  nullptr, nullptr, own, timings);
    }
    void TearDown() override
    {
        FDevice.reset();
        EXPECT_TRUE(FGuard.Violations().isEmpty()) << qPrintable(FGuard.Violations().join(QLatin1Char('\n')));
    }

    int FailedConnects() const { return static_cast<int>(FLogger->AsString().count(QStringLiteral("Connect 失败"))); }
    bool WaitForFailedConnects(int ACount)
    {
        return WaitUntil([&] { return FailedConnects() >= ACount; });
    }
    static bool Accepts(QTcpServer& AServer) { return AServer.waitForNewConnection(3000); }

    TLoopbackGuard FGuard;
    TPairLoggerPtr FLogger = std::make_shared<TPairDeviceLogger>();
    std::unique_ptr<TqvPairDevice> FDevice;
};

} // namespace

TEST_F(TqvPairDeviceTest, ALiveIPv4ConnectionStaysWhenAnotherIPv4AddressIsAnnounced)
{
    QTcpServer server;
    TIdUtils::NoProxy(server);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    FDevice->SetIPv4(QStringLiteral("127.0.0.1"), server.serverPort());
    ASSERT_TRUE(Accepts(server));
    FDevice->SetIPv4(QStringLiteral("127.0.0.2"), 1);
    EXPECT_EQ(FDevice->IPv4(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(FDevice->ClientIPVersion(), 0);
    EXPECT_FALSE(server.waitForNewConnection(300)); // no second connection
}

TEST_F(TqvPairDeviceTest, TheSameAddressAgainAfterAFailureTriesTheOtherIPVersion)
{
    TRefusingPort refusing4(QHostAddress(QHostAddress::LocalHost));
    TRefusingPort refusing6(QHostAddress(QHostAddress::LocalHostIPv6));
    const quint16 port4 = refusing4.Port();
    const quint16 port6 = refusing6.Port();
    ASSERT_NE(port4, 0);
    ASSERT_NE(port6, 0);
    FDevice->SetIPv6(QStringLiteral("::1"), port6, 0);
    ASSERT_TRUE(WaitForFailedConnects(1));
    FDevice->SetIPv4(QStringLiteral("127.0.0.1"), port4);
    ASSERT_TRUE(WaitForFailedConnects(2));
    EXPECT_EQ(FDevice->ClientIPVersion(), 0);

    // The IPv6 side can be reached now; the same IPv4 announcement moves over.
    refusing6.Release();
    QTcpServer server6;
    TIdUtils::NoProxy(server6);
    ASSERT_TRUE(server6.listen(QHostAddress::LocalHostIPv6, port6));
    FDevice->SetIPv4(QStringLiteral("127.0.0.1"), port4);
    EXPECT_TRUE(Accepts(server6));
    EXPECT_EQ(FDevice->ClientIPVersion(), 1);
}

// The device gave no IPv6 address: the same announcement after a failure
// tries the same address again (not the other IP version, which would leave
// the device without a connection until the next announcement).
TEST_F(TqvPairDeviceTest, WithoutAnotherAddressTheSameAnnouncementAfterAFailureTriesTheSameAddressAgain)
{
    TRefusingPort refusing4(QHostAddress(QHostAddress::LocalHost));
    const quint16 port4 = refusing4.Port();
    ASSERT_NE(port4, 0);
    FDevice->SetIPv4(QStringLiteral("127.0.0.1"), port4);
    ASSERT_TRUE(WaitForFailedConnects(1));
    FDevice->SetIPv4(QStringLiteral("127.0.0.1"), port4);
    EXPECT_EQ(FDevice->ClientIPVersion(), 0);
    ASSERT_TRUE(WaitForFailedConnects(2));
    refusing4.Release();
    QTcpServer server;
    TIdUtils::NoProxy(server);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port4));
    FDevice->SetIPv4(QStringLiteral("127.0.0.1"), port4);
    EXPECT_TRUE(Accepts(server));
    EXPECT_EQ(FDevice->ClientIPVersion(), 0);
}

// The device's server closed the connection (the phone's app went away); when
// the device is heard of again, the connection is made again at once, not
// only when a message is next sent.
TEST_F(TqvPairDeviceTest, AConnectionThatWasLostIsMadeAgainWhenTheDeviceIsHeardOfAgain)
{
    QTcpServer server;
    TIdUtils::NoProxy(server);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    FDevice->SetIPv4(QStringLiteral("127.0.0.1"), server.serverPort());
    ASSERT_TRUE(Accepts(server));
    std::unique_ptr<QTcpSocket> first(server.nextPendingConnection());
    first->abort();
    ASSERT_TRUE(WaitUntil([&] { return FLogger->AsString().contains(QStringLiteral("TCPClient 断开: ")); }));
    FDevice->SetIPv4(QStringLiteral("127.0.0.1"), server.serverPort());
    EXPECT_TRUE(Accepts(server)) << qPrintable(FLogger->AsString());
    EXPECT_EQ(FDevice->ClientIPVersion(), 0);
}

// The ids kept to refuse a repeat are those of the device's last 256
// messages, however many it sent.
TEST_F(TqvPairDeviceTest, TheIdsKeptToRefuseARepeatAreTheLastOnes)
{
    for (int i = 1; i <= 1000; ++i)
        FDevice->AddReceivedMessageId(TPairDeviceUtils::IntToHex(i));
    int kept = 0;
    int forgotten = 0;
    for (int i = 1; i <= 1000; ++i)
        (FDevice->ContainsReceivedMessageId(TPairDeviceUtils::IntToHex(i)) ? kept : forgotten) += 1;
    EXPECT_EQ(kept, 256);
    for (int i = 1000 - 255; i <= 1000; ++i)
        ASSERT_TRUE(FDevice->ContainsReceivedMessageId(TPairDeviceUtils::IntToHex(i))) << i;
    // An id kept again is not kept twice.
    FDevice->AddReceivedMessageId(TPairDeviceUtils::IntToHex(1000));
    EXPECT_TRUE(FDevice->ContainsReceivedMessageId(TPairDeviceUtils::IntToHex(1000 - 255)));
}
