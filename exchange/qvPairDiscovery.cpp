/*
 * Announces the own device over UDP and receives such datagrams from others, each on a thread of
 * its own. A receiver binds the first port of its range it can get, joins its multicast group
 * unless it is the broadcast kind, reports the outcome to the waiting starter, and then passes
 * datagrams to its callback until terminated. The announcer opens its sending sockets once,
 * drawing all their source ports from one range, and then repeats passes over the broadcast and
 * multicast ports. It ends when the schedule expires, when it is terminated, or when no sending
 * socket is left.
 */
#include "qvPairDiscovery.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <memory>
#include <utility>
#include <vector>

// ========================================================== TPairUDPReceiver

TPairUDPReceiver::TPairUDPReceiver(TKind AKind, const QHostAddress& AAddress, uint32_t AScopeId,
                                   const QHostAddress& AGroup, const TPairPortRange& APorts, uint32_t APollStep,
                                   TReadProc AProc)
    : TqvThread(true), FKind(AKind), FAddress(AAddress), FScopeId(AScopeId), FGroup(AGroup), FPorts(APorts),
      FPollStep(APollStep), FProc(std::move(AProc))
{
}

// Blocks the caller until Execute reports its outcome. The wait has no time limit, so Execute has
// to reach Finish on each path, including failure and early termination. A result of 0 means
// nothing is being received.
quint16 TPairUDPReceiver::Listen(QString& AError, quint16& APortReached)
{
    Start();
    return FListenOutcome.Wait(AError, APortReached);
}

void TPairUDPReceiver::Execute()
{
    // Created here and not in the constructor, because a Qt socket belongs to the thread that
    // creates it.
    QUdpSocket socket;
    TIdUtils::NoProxy(socket);
    const bool ipv6 = FKind == TKind::IPv6Multicast;
    const QHostAddress any(ipv6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4);
    quint16 port = 0;
    int reached = FPorts.First;
    QString error;
    // The counter is an int so that a range ending at 65535 still ends: a quint16 would wrap to 0
    // and go on.
    for (int candidate = FPorts.First; candidate <= FPorts.Last && !Terminated(); ++candidate) {
        reached = candidate;
        if (socket.bind(any, static_cast<quint16>(candidate),
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
            port = static_cast<quint16>(candidate);
            break;
        }
        // Only a port in use is worth trying the next one for; another error ends the search and
        // is reported. When the whole range is in use, the error stays empty and the starter gets
        // port 0 with the last port tried.
        if (socket.error() != QAbstractSocket::AddressInUseError) {
            error = socket.errorString();
            break;
        }
    }
    if (port != 0 && FKind != TKind::IPv4Broadcast) {
        QString joinError;
        const bool joined = ipv6 ? TIdUtils::JoinIPv6Group(socket, FGroup, FScopeId, joinError)
                                 : TIdUtils::JoinIPv4Group(socket, FGroup, FAddress, joinError);
        // A receiver that cannot join its group counts as not listening, though its port was
        // bound: the port is reported as 0, while the reached port still names the one bound.
        if (!joined) {
            error = joinError;
            port = 0;
        } else {
            TIdUtils::ReceiveOwnGroupsOnly(socket);
        }
    }
    // Has to come before the receive loop, since the starter is blocked until then. From here on
    // it runs in parallel with this thread.
    FListenOutcome.Finish(port, static_cast<quint16>(reached), error);
    if (port == 0)
        return;
    while (!Terminated()) {
        // Waits only when nothing is queued, and at most one poll step, so that a termination
        // request is noticed even when no datagrams arrive.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(static_cast<int>(FPollStep)))
            continue;
        while (socket.hasPendingDatagrams() && !Terminated()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            if (!datagram.isValid())
                break;
            // The interface the datagram came in on gives the scope; where the system does not
            // tell it (index 0), the scope this receiver was made for is used. IPv4 passes 0.
            const uint32_t scope = ipv6 ? (datagram.interfaceIndex() != 0 ? datagram.interfaceIndex() : FScopeId) : 0;
            // Runs on this thread, so a slow callback holds up both the next datagram and the
            // reaction to termination.
            FProc(datagram.data(), datagram.senderAddress(), ipv6 ? 1 : 0, scope);
        }
    }
}
// ================================================ TBroadcastDeviceInfoThread

TBroadcastDeviceInfoThread::TBroadcastDeviceInfoThread(const TAnnouncerSetup& ASetup, TPairLoggerPtr ALogger)
    : TqvThread(false), FSetup(ASetup), FLogger(std::move(ALogger))
{
}

// Sets up the sockets, then sends pass after pass. A socket that fails to send is dropped and not
// reopened, so the announcer goes on with fewer senders.
void TBroadcastDeviceInfoThread::Execute()
{
    struct TSender {
        // Null once a send failed; the send loops and the clean-up after each pass test for that.
        std::unique_ptr<QUdpSocket> Socket;
        QHostAddress Via;
        // Given at creation and used in the failure log, so it still names the same sender after
        // others were erased.
        int Index = 0;
    };
    const TPairPortTable& ports = FSetup.Ports;
    const TPairTimings& timings = FSetup.Timings;
    int nextPort = ports.AnnounceSource.First;
    // Each source port is tried once across all sockets: with a range of 100 to 102 and 101 taken,
    // the first socket gets 100, the second 102 and a third gets 0.
    auto bindNext = [&](QUdpSocket& ASocket, const QHostAddress& AAny) -> quint16 {
        while (nextPort <= ports.AnnounceSource.Last) {
            const int candidate = nextPort++;
            if (ASocket.bind(AAny, static_cast<quint16>(candidate)))
                return static_cast<quint16>(candidate);
        }
        return 0;
    };

    std::vector<TSender> ipv4Senders;
    std::unique_ptr<QUdpSocket> broadcastSender;
    std::vector<std::pair<QHostAddress, QHostAddress>> broadcastTargets; // target, via
    std::vector<TSender> ipv6Senders;

    if (FSetup.IPv4Port != 0) {
        for (const TLocalAddress& address : FSetup.Addresses) {
            if (address.Address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (nextPort > ports.AnnounceSource.Last || Terminated())
                break;
            auto socket = std::make_unique<QUdpSocket>();
            TIdUtils::NoProxy(*socket);
            const quint16 port = bindNext(*socket, QHostAddress(QHostAddress::AnyIPv4));
            QString error;
            if (port != 0 && TIdUtils::SetIPv4MulticastInterface(*socket, address.Address, error)) {
                socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 32);
                FLogger->Log(QStringLiteral("IPV4UDPClient: ") + address.Address.toString() + QLatin1Char(' ') +
                             QString::number(port));
                ipv4Senders.push_back({std::move(socket), address.Address, static_cast<int>(ipv4Senders.size())});
            } else {
                FLogger->Log(QStringLiteral("IPV4UDPClient 失败: ") + address.Address.toString() + QLatin1Char(' ') +
                             QString::number(port) + QLatin1Char(' ') + error);
            }
            // Kept even when the multicast sender for this address failed, because broadcasts go
            // out through a separate socket.
            if (!address.Broadcast.isNull())
                broadcastTargets.emplace_back(address.Broadcast, address.Address);
        }
        // One socket serves all broadcast targets. It is bound after the multicast senders, so it
        // gets a port only if they left one.
        if (!broadcastTargets.empty() && nextPort <= ports.AnnounceSource.Last && !Terminated()) {
            auto socket = std::make_unique<QUdpSocket>();
            TIdUtils::NoProxy(*socket);
            const quint16 port = bindNext(*socket, QHostAddress(QHostAddress::AnyIPv4));
            if (port != 0) {
                socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 32);
                FLogger->Log(QStringLiteral("IPv4BroadcastUDPClient: ") + QString::number(port));
                broadcastSender = std::move(socket);
            } else {
                FLogger->Log(QStringLiteral("IPv4BroadcastUDPClient 失败: ") + QString::number(nextPort));
            }
        }
    }
    if (FSetup.IPv6Port != 0) {
        for (const uint32_t scope : TIdUtils::GetIPv6ScopeIds(FSetup.Addresses)) {
            if (nextPort > ports.AnnounceSource.Last || Terminated())
                break;
            auto socket = std::make_unique<QUdpSocket>();
            TIdUtils::NoProxy(*socket);
            const quint16 port = bindNext(*socket, QHostAddress(QHostAddress::AnyIPv6));
            QString error;
            if (port != 0 && TIdUtils::SetIPv6MulticastInterface(*socket, scope, error)) {
                socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 32);
                FLogger->Log(QStringLiteral("IPV6UDPClient: ") + QString::number(scope) + QLatin1Char(' ') +
                             QString::number(port));
                // The first IPv6 address with this scope stands for the interface; it stays null
                // if there is none.
                QHostAddress via;
                for (const TLocalAddress& address : FSetup.Addresses)
                    if (address.ScopeId == scope && address.Address.protocol() == QAbstractSocket::IPv6Protocol) {
                        via = address.Address;
                        via.setScopeId(QString::number(scope));
                        break;
                    }
                ipv6Senders.push_back({std::move(socket), via, static_cast<int>(ipv6Senders.size())});
            } else {
                FLogger->Log(QStringLiteral("IPV6UDPClient 失败: ") + QString::number(scope) + QLatin1Char(' ') +
                             QString::number(port) + QLatin1Char(' ') + error);
            }
        }
    }

    const QByteArray ipv4Text = TPairDeviceInfoMessage(FSetup.DeviceId, FSetup.IPv4Port).AsBytes();
    const QByteArray ipv6Text = TPairDeviceInfoMessage(FSetup.DeviceId, FSetup.IPv6Port).AsBytes();
    const QHostAddress ipv4Group = TPairPortTable::IPv4MulticastGroup();
    const QHostAddress ipv6Group = TPairPortTable::IPv6MulticastGroup();

    // Sends one datagram; a failed socket is closed for good.
    auto send = [&](std::unique_ptr<QUdpSocket>& ASocket, const QByteArray& AText, const QHostAddress& ATarget,
                    const QHostAddress& AVia, int APort, const QString& AFailure) -> bool {
        TIdUtils::NoteTraffic(ATarget, AVia);
        if (ASocket->writeDatagram(AText, ATarget, static_cast<quint16>(APort)) == AText.size())
            return true;
        // The error text has to be read before the reset destroys the socket.
        FLogger->Log(AFailure + ASocket->errorString());
        ASocket.reset();
        SleepUnlessTerminated(timings.AnnounceFailurePause);
        return false;
    };

    TPairAnnounceSchedule schedule(timings.AnnounceDuration);
    schedule.Start();
    // Expiry is checked only between passes, so a pass under way is finished unless the thread is
    // terminated or its sockets fail.
    while (!Terminated() && !schedule.Expired()) {
        if (broadcastSender) {
            for (int port = ports.IPv4Broadcast.First;
                 port <= ports.IPv4Broadcast.Last && broadcastSender && !Terminated(); ++port)
                for (const auto& [target, via] : broadcastTargets) {
                    // The break leaves only the loop over targets; the port loop then ends by its
                    // own test of the socket and of termination. One failing target thus ends
                    // broadcasting to all of them. With 3 ports and 2 targets, a full pass sends 6
                    // datagrams, with a gap after each.
                    if (Terminated() ||
                        !send(broadcastSender, ipv4Text, target, via, port,
                              QStringLiteral("IPv4Broadcast 失败: ") + QString::number(port) + QLatin1Char(' ')))
                        break;
                    SleepUnlessTerminated(timings.AnnounceSendGap);
                }
        }
        for (auto sender = ipv4Senders.rbegin(); sender != ipv4Senders.rend(); ++sender)
            for (int port = ports.IPv4Multicast.First; port <= ports.IPv4Multicast.Last && sender->Socket; ++port) {
                if (Terminated() || !send(sender->Socket, ipv4Text, ipv4Group, sender->Via, port,
                                          QStringLiteral("IPv4Multicast 失败: 238.19.73.38 ") + QString::number(port) +
                                              QLatin1Char(' ') + QString::number(sender->Index) + QLatin1Char(' ')))
                    break;
                SleepUnlessTerminated(timings.AnnounceSendGap);
            }
        for (TSender& sender : ipv6Senders)
            for (int port = ports.IPv6Multicast.First; port <= ports.IPv6Multicast.Last && sender.Socket; ++port) {
                if (Terminated() || !send(sender.Socket, ipv6Text, ipv6Group, sender.Via, port,
                                          QStringLiteral("IPv6Multicast 失败: FF18::19:73 ") + QString::number(port) +
                                              QLatin1Char(' ') + QString::number(sender.Index) + QLatin1Char(' ')))
                    break;
                SleepUnlessTerminated(timings.AnnounceSendGap);
            }
        ++FPasses;
        // Erased only here, after the loops, as erasing inside them would invalidate their
        // iterators.
        std::erase_if(ipv4Senders, [](const TSender& ASender) { return !ASender.Socket; });
        std::erase_if(ipv6Senders, [](const TSender& ASender) { return !ASender.Socket; });
        if (!broadcastSender && ipv4Senders.empty() && ipv6Senders.empty())
            break;
        // The pause is the schedule's interval times the configured length of a second: interval 3
        // with a length of 10 waits 30. The interval is read before PassDone is called for the
        // pass just made.
        if (!SleepUnlessTerminated(schedule.Interval() * timings.AnnounceSecond))
            break;
        schedule.PassDone();
    }
    FLogger->Log(QStringLiteral("TBroadcastDeviceInfoThread 退出"));
}
