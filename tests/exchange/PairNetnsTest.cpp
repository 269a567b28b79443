// Announcements through a pair of virtual Ethernet interfaces between two
// private network namespaces: IPv4 multicast, IPv4 broadcast and IPv6
// multicast each reach every port of their ranges. Skipped where the system
// refuses network namespaces (they need root).

#include "ExchangeTestSupport.h"
#include "qvPairDevice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Succeeds only when the program ran, ended by itself within ten seconds and returned 0. AError is
// written only on failure and AOutput only on success, so a caller's string is otherwise left as
// it was.
bool RunIp(const QStringList& AArguments, QString* AError = nullptr, QString* AOutput = nullptr)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), AArguments);
    // The wait also returns false when the program could not be started, so a system without it
    // ends here too, like a timeout.
    if (!ip.waitForFinished(10000) || ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0) {
        // Standard error is empty when the program never ran; the process's own error string then
        // says why.
        if (AError)
            *AError = QString::fromLocal8Bit(ip.readAllStandardError()) + ip.errorString();
        return false;
    }
    if (AOutput)
        *AOutput = QString::fromLocal8Bit(ip.readAllStandardOutput());
    return true;
}

// The link is up at both ends and carries IPv6 multicast.
bool LinkReady(const QString& ANamespace, const QString& ALink)
{
    QString link;
    QString routes;
    // Both signs are needed: the state tells that the carrier is there, the ff00::/8 route that
    // multicast can leave through this link. The second command runs only once the first check
    // holds.
    return RunIp({"-n", ANamespace, "-o", "link", "show", ALink}, nullptr, &link) &&
           link.contains(QStringLiteral("state UP")) &&
           RunIp({"-n", ANamespace, "-6", "route", "show", "table", "local"}, nullptr, &routes) &&
           routes.contains(QStringLiteral("ff00::/8 dev ") + ALink);
}

// Two namespaces joined by a veth pair, removed again at the end.
class TNamespacePair {
public:
    // Each failure returns early with FError set and FReady still false. The object counts as
    // constructed all the same, so the destructor runs and removes whatever had been made by then.
    TNamespacePair()
    {
        // The process id keeps test processes running side by side apart. Within one process the
        // names repeat, so one pair must be gone before the next is made. The prefixes are short
        // because Linux limits interface names to 15 characters.
        const QString tag = QString::number(QCoreApplication::applicationPid());
        FA = QStringLiteral("pimA") + tag;
        FB = QStringLiteral("pimB") + tag;
        FLinkA = QStringLiteral("pva") + tag;
        FLinkB = QStringLiteral("pvb") + tag;
        if (!RunIp({QStringLiteral("netns"), QStringLiteral("add"), FA}, &FError))
            return;
        // Set only after success, so that the destructor does not delete a namespace of the same
        // name which this object did not make.
        FMadeA = true;
        if (!RunIp({QStringLiteral("netns"), QStringLiteral("add"), FB}, &FError))
            return;
        FMadeB = true;
        // The order matters. The link comes first, because its /proc entries and addresses depend
        // on it. Address detection is turned off before the link goes up, since the link-local
        // address is made at that moment; "nodad" covers the two fixed addresses.
        const QList<QStringList> steps = {
            {"link", "add", FLinkA, "netns", FA, "type", "veth", "peer", "name", FLinkB, "netns", FB},
            // No duplicate address detection: the link is usable at once.
            {"netns", "exec", FA, "sh", "-c", "echo 0 > /proc/sys/net/ipv6/conf/" + FLinkA + "/accept_dad"},
            {"netns", "exec", FB, "sh", "-c", "echo 0 > /proc/sys/net/ipv6/conf/" + FLinkB + "/accept_dad"},
            {"-n", FA, "addr", "add", "10.64.0.1/24", "broadcast", "10.64.0.255", "dev", FLinkA},
            {"-n", FB, "addr", "add", "10.64.0.2/24", "broadcast", "10.64.0.255", "dev", FLinkB},
            {"-n", FA, "-6", "addr", "add", "fd64::1/64", "dev", FLinkA, "nodad"},
            {"-n", FB, "-6", "addr", "add", "fd64::2/64", "dev", FLinkB, "nodad"},
            {"-n", FA, "link", "set", FLinkA, "up"},
            {"-n", FB, "link", "set", FLinkB, "up"},
            {"-n", FA, "link", "set", "lo", "up"},
            {"-n", FB, "link", "set", "lo", "up"},
        };
        for (const QStringList& step : steps)
            if (!RunIp(step, &FError))
                return;
        // The kernel reports the carrier of a new link a little later.
        FReady = WaitUntil([this] { return LinkReady(FA, FLinkA) && LinkReady(FB, FLinkB); }, 10000);
        // Every step before this succeeded, so FError needs its own text for the timeout.
        if (!FReady)
            FError = QStringLiteral("the link did not come up");
    }
    ~TNamespacePair()
    {
        // Deleting the namespaces is enough: a virtual link goes away with the namespace that
        // holds it.
        if (FMadeA)
            RunIp({QStringLiteral("netns"), QStringLiteral("del"), FA});
        if (FMadeB)
            RunIp({QStringLiteral("netns"), QStringLiteral("del"), FB});
    }
    bool Ready() const { return FReady; }
    QString Error() const { return FError; }
    QString A() const { return FA; }
    QString B() const { return FB; }
    QString LinkA() const { return FLinkA; }
    QString LinkB() const { return FLinkB; }

private:
    QString FA, FB, FLinkA, FLinkB, FError;
    bool FMadeA = false;
    bool FMadeB = false;
    bool FReady = false;
};

// Runs AProc with the calling thread inside a namespace; threads started in
// AProc and sockets made there belong to it.
bool InNamespace(const QString& AName, const std::function<void()>& AProc)
{
    // The way back has to be opened before the switch. It is taken from thread-self because setns
    // moves only the calling thread, and the process entry would stand for the main thread.
    const int own = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(("/var/run/netns/" + AName).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    // When a handle is missing or the switch is refused, AProc does not run at all and the result
    // is false.
    bool entered = own >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (entered) {
        AProc();
        // The result also covers the return: false here means that AProc ran but the thread could
        // not go back to its own namespace.
        entered = ::setns(own, CLONE_NEWNET) == 0;
    }
    if (own >= 0)
        ::close(own);
    if (target >= 0)
        ::close(target);
    return entered;
}

// A pairing component inside a namespace that sees only its own end of the
// link.
std::unique_ptr<TqvPairDeviceManager> ComponentIn(const QString& ANamespace, const QString& ALink, const QString& AIPv4,
                                                  const QString& AIPv6, const QString& ADeviceId)
{
    // Stays null when the namespace cannot be entered, so callers check the pointer. The failure
    // is recorded with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TqvPairDeviceManager> manager;
    EXPECT_TRUE(InNamespace(ANamespace, [&] {
        // Interface indexes belong to a namespace, so the name must be looked up while the thread
        // is inside it.
        const unsigned int index = ::if_nametoindex(ALink.toLocal8Bit().constData());
        TLocalAddress v4;
        v4.Address = QHostAddress(AIPv4);
        v4.Broadcast = QHostAddress(QStringLiteral("10.64.0.255"));
        v4.InterfaceIndex = static_cast<int>(index);
        TLocalAddress v6;
        v6.Address = QHostAddress(AIPv6);
        v6.ScopeId = index;
        v6.InterfaceIndex = static_cast<int>(index);
        TPairDeviceConfig config = LoopbackPairConfig();
        // The addresses are captured by value, because the configuration outlives these local
        // variables.
        config.AddressList = [v4, v6] { return TLocalAddressList{v4, v6}; };
        config.DeviceId = ADeviceId;
        // The namespace name goes in as the second argument; the pairing test later expects to see
        // it as the other side's welcome message.
        manager = std::make_unique<TqvPairDeviceManager>(TPairDeviceIds::ProductGroupId(), ANamespace, config);
        // The log has to be on before activation, since the wait below looks for a line that is
        // written during the start.
        manager->SetDebugLogOn();
        manager->SetActive(true);
        manager->StartDiscover();
        // Wait in the namespace until the receivers are made there.
        WaitUntil([&] { return manager->GetDebugLog().contains(QStringLiteral("IPV6UDPServer")); });
    }));
    return manager;
}

// One side of a raw peer's TCP connection: framed units in and out.
struct TRawConnection {
    // Empty until the connection is made; Send and Units need it to be set.
    std::unique_ptr<QTcpSocket> Socket;
    // Holds everything received since the start; nothing is removed from it.
    QByteArray Buffer;
    void Send(const TPairDeviceMessage& AMessage)
    {
        Socket->write(TPairFrame::Encode(AMessage.AsBytes()));
        Socket->flush();
    }
    // The units read so far.
    QList<QByteArray> Units()
    {
        // Waits at most 5 ms and lets the socket read without an event loop. The result does not
        // matter, as whatever has arrived is taken next.
        Socket->waitForReadyRead(5);
        Buffer += Socket->readAll();
        QList<QByteArray> units;
        qsizetype offset = 0;
        // A unit is a four-byte big-endian length followed by that many bytes. With 9 bytes that
        // begin 00 00 00 05, length is 5, the unit is bytes 4 to 8, offset becomes 9 and the loop
        // ends.
        while (Buffer.size() - offset >= 4) {
            const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(Buffer.constData() + offset));
            // A unit that has only partly arrived waits for a later call: with 7 of those 9 bytes,
            // 3 are there and 5 are needed.
            if (Buffer.size() - offset - 4 < length)
                break;
            units.append(Buffer.mid(offset + 4, length));
            offset += 4 + length;
        }
        return units;
    }
    // Counts the units that parse as a response but not as a message; one that parses as both is
    // taken for a message. As Units starts from the beginning of the buffer each time, this is the
    // total so far, not the number of new ones.
    int Acknowledgements()
    {
        int count = 0;
        for (const QByteArray& unit : Units())
            if (TPairDeviceResponseMessage::FromBytes(unit).IsValid() && !TPairDeviceMessage::FromBytes(unit).IsValid())
                ++count;
        return count;
    }
};

} // namespace

// The receivers are bound in one namespace before the announcer starts in the other, so the first
// pass can already be caught. Afterwards the test reads them from its own namespace, which works
// because a socket stays in the namespace it was made in.
TEST(PairNetnsTest, AnnouncementsReachEveryPortOfTheirRangesOnTheLink)
{
    // Declared first and so destroyed last, after the sockets and the announcer that use the
    // namespaces.
    TNamespacePair pair;
    if (!pair.Ready())
        GTEST_SKIP() << "network namespaces are not available here: " << qPrintable(pair.Error());

    const TPairPortTable ports;
    std::vector<std::unique_ptr<QUdpSocket>> ipv4Multicast, broadcast, ipv6Multicast;
    unsigned int indexB = 0;
    ASSERT_TRUE(InNamespace(pair.B(), [&] {
        indexB = ::if_nametoindex(pair.LinkB().toLocal8Bit().constData());
        // A failed bind is recorded but the socket is returned all the same, so one run reports
        // every port that could not be bound.
        const auto bound = [](const QHostAddress& AAny, int APort) {
            auto socket = std::make_unique<QUdpSocket>();
            TIdUtils::NoProxy(*socket);
            EXPECT_TRUE(socket->bind(AAny, static_cast<quint16>(APort), QAbstractSocket::ShareAddress))
                << APort << qPrintable(socket->errorString());
            return socket;
        };
        QString error;
        for (int port = ports.IPv4Multicast.First; port <= ports.IPv4Multicast.Last; ++port) {
            ipv4Multicast.push_back(bound(QHostAddress(QHostAddress::AnyIPv4), port));
            // The IPv4 group is joined on the interface that owns this address, while the IPv6
            // group below is joined by interface index.
            EXPECT_TRUE(TIdUtils::JoinIPv4Group(*ipv4Multicast.back(), TPairPortTable::IPv4MulticastGroup(),
                                                QHostAddress(QStringLiteral("10.64.0.2")), error))
                << qPrintable(error);
        }
        for (int port = ports.IPv4Broadcast.First; port <= ports.IPv4Broadcast.Last; ++port)
            broadcast.push_back(bound(QHostAddress(QHostAddress::AnyIPv4), port));
        for (int port = ports.IPv6Multicast.First; port <= ports.IPv6Multicast.Last; ++port) {
            ipv6Multicast.push_back(bound(QHostAddress(QHostAddress::AnyIPv6), port));
            EXPECT_TRUE(
                TIdUtils::JoinIPv6Group(*ipv6Multicast.back(), TPairPortTable::IPv6MulticastGroup(), indexB, error))
                << qPrintable(error);
        }
    }));
    // if_nametoindex gives 0 for an unknown name, which would leave the IPv6 joins without a
    // definite interface.
    ASSERT_NE(indexB, 0u);

    auto logger = std::make_shared<TPairDeviceLogger>();
    logger->SetActive(true);
    TqvThreadPtr<TBroadcastDeviceInfoThread> announcer;
    ASSERT_TRUE(InNamespace(pair.A(), [&] {
        const unsigned int indexA = ::if_nametoindex(pair.LinkA().toLocal8Bit().constData());
        TAnnouncerSetup setup;
        setup.DeviceId = QStringLiteral("ABCDEFABCDEFABCDEFABCDEFABCDEF12");
        setup.IPv4Port = 2260;
        setup.IPv6Port = 2261;
        TLocalAddress v4;
        v4.Address = QHostAddress(QStringLiteral("10.64.0.1"));
        v4.Broadcast = QHostAddress(QStringLiteral("10.64.0.255"));
        v4.InterfaceIndex = static_cast<int>(indexA);
        TLocalAddress v6;
        v6.Address = QHostAddress(QStringLiteral("fd64::1"));
        v6.ScopeId = indexA;
        v6.InterfaceIndex = static_cast<int>(indexA);
        setup.Addresses = {v4, v6};
        setup.Timings.AnnounceSecond = 10;
        announcer = MakeThread<TBroadcastDeviceInfoThread>(setup, logger);
    }));

    int v4 = 0, bc = 0, v6 = 0;
    // The expected text is the device id, a bar and the port in upper-case hexadecimal: 2260 is
    // 8D4 and 2261 is 8D5.
    const QByteArray v4Text = "ABCDEFABCDEFABCDEFABCDEFABCDEF12|8D4";
    const QByteArray v6Text = "ABCDEFABCDEFABCDEFABCDEFABCDEF12|8D5";
    // Collect for a while: one pass reaches each port once, later passes again.
    std::vector<bool> gotV4(ipv4Multicast.size()), gotBc(broadcast.size()), gotV6(ipv6Multicast.size());
    WaitUntil(
        [&] {
            // The datagram is read on the left of the "or" on purpose. With the flag first, a port
            // already seen would skip the read, the datagram would stay pending and the inner loop
            // would not end. The flag on the right keeps an earlier hit when a different text
            // follows.
            for (size_t i = 0; i < ipv4Multicast.size(); ++i)
                while (ipv4Multicast[i]->hasPendingDatagrams())
                    gotV4[i] = ipv4Multicast[i]->receiveDatagram().data() == v4Text || gotV4[i];
            // Broadcasts carry the same text as IPv4 multicast, with the IPv4 port.
            for (size_t i = 0; i < broadcast.size(); ++i)
                while (broadcast[i]->hasPendingDatagrams())
                    gotBc[i] = broadcast[i]->receiveDatagram().data() == v4Text || gotBc[i];
            for (size_t i = 0; i < ipv6Multicast.size(); ++i)
                while (ipv6Multicast[i]->hasPendingDatagrams())
                    gotV6[i] = ipv6Multicast[i]->receiveDatagram().data() == v6Text || gotV6[i];
            // Counts ports, not datagrams, so repeated announcements to one port do not raise it.
            v4 = static_cast<int>(std::count(gotV4.begin(), gotV4.end(), true));
            bc = static_cast<int>(std::count(gotBc.begin(), gotBc.end(), true));
            v6 = static_cast<int>(std::count(gotV6.begin(), gotV6.end(), true));
            // Stops early once all three ranges are complete. The 20 stands for the number of
            // ports in each range and has to follow the port table.
            return v4 == 20 && bc == 20 && v6 == 20;
        },
        10000);
    announcer.reset();
    EXPECT_EQ(v4, 20) << qPrintable(logger->AsString());
    EXPECT_EQ(bc, 20) << qPrintable(logger->AsString());
    EXPECT_EQ(v6, 20) << qPrintable(logger->AsString());
}

TEST(PairNetnsTest, TwoComponentsOnTheLinkFindEachOtherAndPair)
{
    TNamespacePair pair;
    if (!pair.Ready())
        GTEST_SKIP() << "network namespaces are not available here: " << qPrintable(pair.Error());

    // Each side sees only its own end of the link.
    const QString idA = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    const QString idB = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    auto a = ComponentIn(pair.A(), pair.LinkA(), QStringLiteral("10.64.0.1"), QStringLiteral("fd64::1"), idA);
    auto b = ComponentIn(pair.B(), pair.LinkB(), QStringLiteral("10.64.0.2"), QStringLiteral("fd64::2"), idB);
    // ComponentIn returns null when its namespace could not be entered.
    ASSERT_TRUE(a && b);
    // The recorders refer to the components, so they are declared after them and destroyed before
    // them.
    TPairEventRecorder recordA(*a);
    TPairEventRecorder recordB(*b);
    // Discovery must work in both directions; one side knowing the other is not enough.
    ASSERT_TRUE(WaitUntil([&] { return recordA.LastDevicesHave(idB) && recordB.LastDevicesHave(idA); }, 15000))
        << qPrintable(a->GetDebugLog()) << "\n----\n"
        << qPrintable(b->GetDebugLog());
    // The namespace name was given to the second component when it was made, so finding it here
    // shows that its welcome crossed the link.
    EXPECT_EQ(recordA.LastDevices().first().FWelcomeMessage, pair.B());
    for (const QString& log : {a->GetDebugLog(), b->GetDebugLog()}) {
        EXPECT_TRUE(log.contains(QStringLiteral("IPV4UDPServer: 10.64.0."))) << qPrintable(log);
        // The word searched for is Chinese for "failed"; neither log may contain it.
        EXPECT_FALSE(log.contains(QStringLiteral("失败"))) << qPrintable(log);
    }
    // Each side may still prove the other at its second address and move
    // there, which gives up a message on its way: sent again then, as the
    // application does.
    int givenUp = 0;
    // Adds one for each message reported as not delivered; the loop below uses the count to decide
    // when to send again.
    a->SetOnMessageDelivery([&](TqvPairDeviceManager*, const QString&, bool ADelivered) { givenUp += !ADelivered; });
    int sent = 0;
    ASSERT_TRUE(WaitUntil([&] {
        // Keeps at most one message outstanding. At first 0 <= 0 sends and sent becomes 1; then 1
        // <= 0 holds further sends back until one is given up, when 1 <= 1 sends the second. Five
        // sends are the limit.
        if (sent <= givenUp && sent < 5) {
            ++sent;
            a->SendMessage(idB, QStringLiteral("RequestSync"), QStringLiteral("over the link"));
        }
        return !recordB.Messages.isEmpty();
    })) << qPrintable(a->GetDebugLog())
        << "\n----\n"
        << qPrintable(b->GetDebugLog());
    EXPECT_EQ(recordB.Messages.first().Message, QStringLiteral("over the link"));
}

// A peer across the link pairs over IPv4, then speaks from its IPv6 address:
// the component looks for the peer's server there and hears it.
TEST(PairNetnsTest, APeerPairedOverIPv4IsHeardFromItsIPv6AddressOnTheLink)
{
    TNamespacePair pair;
    if (!pair.Ready())
        GTEST_SKIP() << "network namespaces are not available here: " << qPrintable(pair.Error());
    const QString idA = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    auto a = ComponentIn(pair.A(), pair.LinkA(), QStringLiteral("10.64.0.1"), QStringLiteral("fd64::1"), idA);
    ASSERT_TRUE(a);
    // Port 0 cannot be connected to, so both servers must have their ports first: index 0 is used
    // over IPv4 below and index 1 over IPv6.
    ASSERT_TRUE(WaitUntil([&] { return a->TCPPort(0) != 0 && a->TCPPort(1) != 0; }));
    TPairEventRecorder record(*a);

    // The peer's servers and its connections live in the other namespace
    // (a socket belongs to the namespace it is made in: when it listens or
    // connects).
    const QString peer = NewDeviceId();
    QTcpServer server4;
    QTcpServer server6;
    TRawConnection client4;
    TRawConnection client6;
    ASSERT_TRUE(InNamespace(pair.B(), [&] {
        TIdUtils::NoProxy(server4);
        TIdUtils::NoProxy(server6);
        // Port 0 lets the system choose a free one; the welcome then tells the component which it
        // was.
        EXPECT_TRUE(server4.listen(QHostAddress(QStringLiteral("10.64.0.2")), 0));
        EXPECT_TRUE(server6.listen(QHostAddress(QStringLiteral("fd64::2")), 0));
    }));
    const auto connectFromB = [&](TRawConnection& AConnection, const QString& AHost, quint16 APort) {
        // Any earlier socket is replaced. A numeric address needs no name lookup, so connecting
        // creates the socket while the thread is still in the peer's namespace, and the wait can
        // follow outside it.
        AConnection.Socket = std::make_unique<QTcpSocket>();
        TIdUtils::NoProxy(*AConnection.Socket);
        EXPECT_TRUE(InNamespace(pair.B(), [&] { AConnection.Socket->connectToHost(QHostAddress(AHost), APort); }));
        return AConnection.Socket->waitForConnected(5000);
    };
    const auto welcome = [&](quint16 APort) {
        return TPairDeviceMessage(
            peer, TPairDeviceIds::WelcomeCommand(),
            TPairDeviceWelcomeMessageText(TPairDeviceIds::ProductGroupId(), QStringLiteral("Peer"), APort).AsText(),
            QString());
    };
    // Answers the component's connections to the peer's server with the
    // peer's welcome.
    std::vector<std::unique_ptr<QTcpSocket>> accepted;
    // Takes every pending connection and keeps it open until the end of the test. The result is
    // true once any connection has been accepted by either server, as both share the list, so it
    // tells something only for the first server used.
    const auto answer = [&](QTcpServer& AServer) {
        while (QTcpSocket* socket = AServer.nextPendingConnection()) {
            // A pending connection is a child of its server; without this, both the server and the
            // list would delete it.
            socket->setParent(nullptr);
            socket->write(TPairFrame::Encode(welcome(AServer.serverPort()).AsBytes()));
            socket->flush();
            accepted.emplace_back(socket);
        }
        return !accepted.empty();
    };

    ASSERT_TRUE(connectFromB(client4, QStringLiteral("10.64.0.1"), a->TCPPort(0)));
    client4.Send(welcome(server4.serverPort()));
    // The "or true" makes answer run on each round, whether or not the short wait reported a
    // connection.
    ASSERT_TRUE(WaitUntil([&] { return (server4.waitForNewConnection(5) || true) && answer(server4); }))
        << qPrintable(a->GetDebugLog());
    ASSERT_TRUE(WaitUntil([&] { return record.LastDevicesHave(peer); })) << qPrintable(a->GetDebugLog());
    // Being listed is not enough: the log must also show the peer as confirmed at its IPv4
    // address, so that the move below starts from a finished pairing.
    ASSERT_TRUE(WaitUntil([&] {
        return a->GetDebugLog().contains(QStringLiteral("已证实: ") + peer + QStringLiteral(" 10.64.0.2"));
    })) << qPrintable(a->GetDebugLog());

    // The peer moves to its IPv6 address.
    client4.Socket->abort();
    // The same peer id now comes from another address, with the port of the IPv6 server in its
    // welcome.
    ASSERT_TRUE(connectFromB(client6, QStringLiteral("fd64::1"), a->TCPPort(1)));
    client6.Send(welcome(server6.serverPort()));
    const TPairDeviceMessage message(peer, QStringLiteral("Events"), QStringLiteral("over IPv6"), QStringLiteral("1"));
    // Sent again until it is acknowledged, as the protocol's senders do.
    int sent = 0;
    ASSERT_TRUE(WaitUntil([&] {
        // The component may connect to the IPv6 server at any time in this loop, so each round
        // answers it. The result of answer is ignored, since the list already holds the IPv4
        // connection.
        server6.waitForNewConnection(5);
        answer(server6);
        if (client6.Acknowledgements() > 0)
            return true;
        // The counter counts rounds, not messages: the message goes out in rounds 0, 50, 100 and
        // so on, and the rounds between leave time for the acknowledgement.
        if (sent++ % 50 == 0)
            client6.Send(message);
        return false;
    })) << qPrintable(a->GetDebugLog());
    // An acknowledgement on the socket does not yet show that the recorder has the message, so
    // this is waited for separately.
    ASSERT_TRUE(WaitUntil([&] { return !record.Messages.isEmpty(); })) << qPrintable(a->GetDebugLog());
    EXPECT_EQ(record.Messages.first().Message, QStringLiteral("over IPv6"));
    EXPECT_TRUE(a->GetDebugLog().contains(QStringLiteral("证实: ") + peer)) << qPrintable(a->GetDebugLog());
}
