// The program's tethering adapter and profile on the framework stand-in,
// over loopback.

#include "ExchangeTestSupport.h"
#include "qvTethering.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpSocket>

#include <thread>

namespace {

// A port that nothing listens on, held by a socket bound to it without
// listening (a connection to it is refused) and without sharing the address,
// so that neither another program nor a connection's own end takes it, until
// Release.
class THeldPort {
public:
    THeldPort()
    {
        // This comes before bind, so the setting is already in place when the socket takes its
        // port.
        TIdUtils::NoProxy(FSocket);
        // Port 0 lets the system pick a free port, which Port() then reads back. A failed bind
        // leaves localPort at 0, and the test that uses this class checks for that first.
        FSocket.bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress);
    }
    quint16 Port() const { return FSocket.localPort(); }
    // Aborting closes the socket at once, which frees the port for the receiver's adapter to open.
    void Release() { FSocket.abort(); }

private:
    QTcpSocket FSocket;
};

// One side: a manager with the network adapter and an application profile.
struct TSide {
    // Nothing is started here: a test calls StartAdapters itself when the side is to listen, so a
    // side can exist while it is still unreachable.
    explicit TSide(const TTetheringConfig& AConfig, const QString& AGroup = QStringLiteral("Sync"))
    {
        Manager = std::make_unique<TTetheringManager>(QStringLiteral("side"));
        Manager->SetAllowedAdapters({QStringLiteral("Network")});
        // This pointer is borrowed from the manager. The cast relies on the program's classes
        // having been registered, which SetUp does before a test builds a TSide.
        Adapter = dynamic_cast<TqvTetheringNetworkAdapter*>(Manager->Adapter(QStringLiteral("Network")));
        Adapter->SetConfig(AConfig);
        Profile.reset(dynamic_cast<TqvTetheringAppProfile*>(
            TTetheringProfiles::CreateProfile(QStringLiteral("APPLICATION")).release()));
        Profile->SetGroup(AGroup);
        Profile->SetManager(Manager.get());
        Profile->SetSendRetryPause(100);
        Profile->SetTerminateWait(200);
        // Each string is kept as "description=text", so "first" with "one" becomes "first=one".
        // Lock lets a test poll Strings while strings are still arriving.
        Profile->OnStringReceived = [this](TTetheringAppProfile*, const QString& ADescription, const QString& AString) {
            std::lock_guard<std::mutex> guard(Lock);
            Received.append(ADescription + QLatin1Char('=') + AString);
        };
    }
    ~TSide()
    {
        // Profile goes before the manager it was given to. Both go here rather than with the
        // members, since Lock and Received, which the handler uses, are declared last and would
        // otherwise be destroyed first.
        Profile.reset();
        Manager.reset();
    }
    QStringList Strings()
    {
        std::lock_guard<std::mutex> guard(Lock);
        return Received;
    }

    std::unique_ptr<TTetheringManager> Manager;
    TqvTetheringNetworkAdapter* Adapter = nullptr;
    std::unique_ptr<TqvTetheringAppProfile> Profile;
    std::mutex Lock;
    QStringList Received;
};

TTetheringConfig LoopbackTetheringConfig()
{
    TTetheringConfig config;
    config.AddressList = &TIdUtils::LoopbackAddressList;
    config.ConnectTimeout = 500;
    config.AckTimeout = 1000;
    return config;
}

class TetheringTest : public ::testing::Test {
protected:
    // TSide creates its adapter and profile by name, so the classes must be registered before the
    // test body runs.
    void SetUp() override { RegisterTetheringClasses(); }
    void TearDown() override
    {
        // The sides are locals of the test body and are gone by now, while the guard is a fixture
        // member, so what happens during their destruction is checked too.
        EXPECT_TRUE(FGuard.Violations().isEmpty()) << qPrintable(FGuard.Violations().join(QLatin1Char('\n')));
    }

    TLoopbackGuard FGuard;
};

} // namespace

TEST_F(TetheringTest, TheProgramsClassesAreRegisteredAndBluetoothIsNotAvailable)
{
    EXPECT_NE(
        dynamic_cast<TqvTetheringNetworkAdapter*>(TTetheringAdapters::CreateAdapter(QStringLiteral("Network")).get()),
        nullptr);
    EXPECT_NE(
        dynamic_cast<TqvTetheringAppProfile*>(TTetheringProfiles::CreateProfile(QStringLiteral("APPLICATION")).get()),
        nullptr);
    // The profile lists Bluetooth as an allowed connection even though no Bluetooth adapter can be
    // made, as the second half of the test shows.
    EXPECT_EQ(TTetheringProfiles::AllowedConnections(QStringLiteral("APPLICATION")),
              (TTetheringAllowedConnections{{QStringLiteral("TCP"), QStringLiteral("Network")},
                                            {QStringLiteral("TCP"), QStringLiteral("Bluetooth")}}));
    TTetheringManager manager;
    try {
        // Network stands before Bluetooth in the list, so the failure comes after a valid name.
        // The check after the catch makes sure that Network was not kept.
        manager.SetAllowedAdapters({QStringLiteral("Network"), QStringLiteral("Bluetooth")});
        ADD_FAILURE() << "Bluetooth was made";
    } catch (const ETetheringException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Bluetooth"))) << qPrintable(e.Message());
    }
    EXPECT_EQ(manager.Adapter(QStringLiteral("Network")), nullptr); // nothing half made
}

TEST_F(TetheringTest, StringsForAnUnreachableProfileArriveInOrderOnceItListens)
{
    TTetheringConfig receiving = LoopbackTetheringConfig();
    THeldPort held;
    const quint16 port = held.Port();
    ASSERT_NE(port, 0);
    // Both ends are the same port, so the receiver later opens exactly the port the sender was
    // told about in advance.
    receiving.StreamPorts = {port, port};
    TSide receiver(receiving);
    TSide sender(LoopbackTetheringConfig());
    sender.Adapter->AddRemoteManager(receiver.Manager->Identifier(), QStringLiteral("127.0.0.1"), port);
    const TTetheringProfileInfo remote = receiver.Profile->Info();

    EXPECT_TRUE(sender.Profile->SendStringAsync(remote, QStringLiteral("first"), QStringLiteral("one"), false));
    EXPECT_TRUE(sender.Profile->SendStringAsync(remote, QStringLiteral("second"), QString(), false));
    // With a retry pause of 100 there is room for several attempts. The check below asks for at
    // least two and not for an exact number, because timing varies.
    RunEventsFor(400); // several attempts fail meanwhile
    EXPECT_TRUE(receiver.Strings().isEmpty());
    const int attempts = FGuard.TrafficCount();
    EXPECT_GE(attempts, 2);

    // The port must be free before the adapter starts, because the held socket does not share its
    // address.
    held.Release();
    receiver.Manager->StartAdapters();
    ASSERT_TRUE(WaitUntil([&] { return receiver.Strings().size() == 2; }));
    // An empty string sends its description.
    EXPECT_EQ(receiver.Strings(), QStringList({"first=one", "second=second"}));
}

TEST_F(TetheringTest, AHeldConnectLockFailsAnotherConnectAfterItsWait)
{
    TTetheringConfig receiving = LoopbackTetheringConfig();
    TSide receiver(receiving);
    receiver.Manager->StartAdapters();
    TSide sender(LoopbackTetheringConfig());
    sender.Adapter->AddRemoteManager(receiver.Manager->Identifier(), QStringLiteral("127.0.0.1"),
                                     receiver.Adapter->StreamPort());
    const TTetheringProfileInfo remote = receiver.Profile->Info();
    EXPECT_EQ(sender.Profile->ConnectLockTimeout(), 200u);

    // This is a reference to the mutex that Connect waits for, so holding it here blocks the
    // connect below.
    std::timed_mutex& lock = sender.Profile->GetConnectLock(remote);
    std::mutex gateLock;
    std::condition_variable gate;
    bool held = false;
    bool release = false;
    // Another thread has to hold the mutex: a std::timed_mutex must not be locked again by the
    // thread that already owns it.
    std::thread holder([&] {
        std::lock_guard<std::timed_mutex> hold(lock);
        std::unique_lock<std::mutex> wait(gateLock);
        held = true;
        gate.notify_all();
        // Waiting gives up gateLock but keeps the connect lock, so the test can go on while the
        // lock stays held.
        gate.wait(wait, [&] { return release; });
    });
    {
        std::unique_lock<std::mutex> wait(gateLock);
        // Without this wait Connect could reach the lock before the holder does and succeed.
        gate.wait(wait, [&] { return held; });
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(sender.Profile->Connect(remote));
    EXPECT_GE(timer.elapsed(), 200);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(sender.Profile->IsConnected(remote));
    {
        // The flag changes under gateLock, so the holder cannot miss it between testing its
        // condition and falling asleep.
        std::lock_guard<std::mutex> wait(gateLock);
        release = true;
    }
    gate.notify_all();
    // Once the thread has ended the connect lock is free, so the second Connect does not compete
    // for it.
    holder.join();
    EXPECT_TRUE(sender.Profile->Connect(remote));
    EXPECT_TRUE(sender.Profile->IsConnected(remote));
}

TEST_F(TetheringTest, AnIdleSenderIsGivenItsWaitBeforeItIsShutDown)
{
    TSide receiver(LoopbackTetheringConfig());
    receiver.Manager->StartAdapters();
    TSide sender(LoopbackTetheringConfig());
    sender.Adapter->AddRemoteManager(receiver.Manager->Identifier(), QStringLiteral("127.0.0.1"),
                                     receiver.Adapter->StreamPort());
    // This replaces the 200 set by TSide, so the lower bound of 300 below proves that the new
    // value is the one used.
    sender.Profile->SetTerminateWait(300);
    sender.Profile->SendStringAsync(receiver.Profile->Info(), QStringLiteral("d"), QStringLiteral("s"), false);
    // The string must have arrived first, so that the sending thread has nothing left to send and
    // the time measured is its idle wait.
    ASSERT_TRUE(WaitUntil([&] { return receiver.Strings().size() == 1; }));
    QElapsedTimer timer;
    timer.start();
    sender.Profile->TerminateSendingStringThread();
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_FALSE(sender.Profile->HasSendStringThread());
}

TEST_F(TetheringTest, DiscoveryOnTheLocalNetworkFindsTheOtherManagerAndAutoConnectJoinsTheGroup)
{
    TSide receiver(LoopbackTetheringConfig());
    receiver.Manager->StartAdapters();
    TSide sender(LoopbackTetheringConfig());
    sender.Manager->StartAdapters();
    std::atomic<bool> ended{false};
    // The handler is set before AutoConnect starts the discovery, so the end cannot pass
    // unnoticed. The flag is atomic because the call may come from a background thread.
    sender.Adapter->OnEndManagersDiscovery = [&](const TTetheringProfileInfoList&) { ended = true; };
    sender.Adapter->AutoConnect(300);
    EXPECT_GE(sender.Adapter->BackgroundThreadCount(), 1);
    ASSERT_TRUE(WaitUntil([&] { return ended.load(); }));
    const TTetheringProfileInfo remote = receiver.Profile->Info();
    EXPECT_TRUE(sender.Manager->RemoteProfiles().contains(remote));
    ASSERT_TRUE(WaitUntil([&] { return sender.Profile->IsConnected(remote); }));
    EXPECT_TRUE(sender.Profile->SendString({remote, QStringLiteral("hello"), QStringLiteral("world")}));
    // There is no wait here: SendString has to return after the receiver's handler has stored the
    // string.
    EXPECT_EQ(receiver.Strings(), QStringList({"hello=world"}));

    sender.Adapter->StopAdapter(); // its background threads go first
    // A stopped adapter answers -1, which differs from a running one that has no threads at the
    // moment.
    EXPECT_EQ(sender.Adapter->BackgroundThreadCount(), -1);
    EXPECT_FALSE(sender.Adapter->Running());
}
