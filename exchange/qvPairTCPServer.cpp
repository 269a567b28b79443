/*
 * Accepts connections on one thread and gives each admitted one a thread that runs FProc on its
 * socket. Listen starts the server thread and waits on FListenOutcome while Execute tries the
 * ports; Execute then takes in descriptors, has Accept admit or refuse them, and drops finished
 * threads. FConnections, guarded by FConnectionsLock, holds the connection threads and is what the
 * caps are counted from. At the end listening stops first, then StopConnections ends the rest.
 */
#include "qvPairTCPServer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

#include <unistd.h>

// ============================================================ TPairTCPServer

class TPairTCPServer::TConnectionThread : public TqvThread {
public:
    TConnectionThread(qintptr ADescriptor, TConnectionProc AProc)
        : TqvThread(true), FDescriptor(ADescriptor), FProc(std::move(AProc))
    {
    }

protected:
    void Execute() override
    {
        // Made here and not in the constructor, so the socket belongs to the thread that uses it,
        // as Qt requires.
        QTcpSocket socket;
        TIdUtils::NoProxy(socket);
        if (!socket.setSocketDescriptor(FDescriptor))
            return;
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        TIdUtils::KeepAlive(FDescriptor);
        FProc(*this, socket);
        // Closes at once and discards unsent data, so the thread's end does not wait for a slow
        // peer.
        socket.abort();
    }
    void BeforeDestroy() override { Terminate(); }

private:
    const qintptr FDescriptor;
    TConnectionProc FProc;
};

namespace {

// Hands the accepted descriptors over instead of making sockets in the
// accepting thread.
class TDescriptorServer : public QTcpServer {
public:
    std::vector<qintptr> Pending;

protected:
    // Runs inside waitForNewConnection on the server's own thread, so Pending needs no lock.
    void incomingConnection(qintptr ADescriptor) override { Pending.push_back(ADescriptor); }
};

} // namespace

TPairTCPServer::TPairTCPServer(const QHostAddress& AListenAddress, const TPairPortRange& APorts,
                               const TPairTimings& ATimings, TPairLoggerPtr ALogger, TConnectionProc AProc,
                               TAddressTest AReserved, TConnectionTest APaired)
    : TqvThread(true), FListenAddress(AListenAddress), FPorts(APorts), FTimings(ATimings), FLogger(std::move(ALogger)),
      FProc(std::move(AProc)), FReserved(std::move(AReserved)), FPaired(std::move(APaired))
{
}

quint16 TPairTCPServer::Listen(QString& AError, quint16& APortReached)
{
    Start();
    return FListenOutcome.Wait(AError, APortReached);
}

void TPairTCPServer::BeforeDestroy()
{
    Terminate();
}

void TPairTCPServer::Execute()
{
    TDescriptorServer server;
    TIdUtils::NoProxy(server);
    quint16 port = 0;
    int reached = FPorts.First;
    QString error;
    // Only a port in use leads to the next one; any other error ends the search. With ports 5000
    // to 5002 and 5000 taken, 5001 is bound; with all taken, the port is 0, reached is 5002 and
    // the error stays empty. The int counter can pass 65535 without wrapping.
    for (int candidate = FPorts.First; candidate <= FPorts.Last && !Terminated(); ++candidate) {
        reached = candidate;
        if (server.listen(FListenAddress, static_cast<quint16>(candidate))) {
            port = static_cast<quint16>(candidate);
            break;
        }
        if (server.serverError() != QAbstractSocket::AddressInUseError) {
            error = server.errorString();
            break;
        }
    }
    // Reported on success and failure alike, because Listen is waiting for it.
    FListenOutcome.Finish(port, static_cast<quint16>(reached), error);
    if (port == 0)
        return;
    while (!Terminated()) {
        // The result is not needed, as new descriptors land in Pending. The 100 ms bound how long
        // Terminate and finished threads go unnoticed.
        server.waitForNewConnection(100);
        for (const qintptr descriptor : server.Pending)
            Accept(descriptor);
        server.Pending.clear();
        // Taken only after the loop above, since Accept locks the same non-recursive mutex.
        std::lock_guard<std::mutex> guard(FConnectionsLock);
        std::erase_if(FConnections, [](const TConnection& AConnection) { return AConnection.Thread->Finished(); });
    }
    server.close();
    StopConnections();
}

void TPairTCPServer::Accept(qintptr ADescriptor)
{
    const QString address = TIdUtils::PeerAddressText(ADescriptor);
    std::lock_guard<std::mutex> guard(FConnectionsLock);
    std::erase_if(FConnections, [](const TConnection& AConnection) { return AConnection.Thread->Finished(); });
    // A connection told to end no longer holds a slot.
    const auto live = [](const TConnection& AConnection) { return !AConnection.Thread->Terminated(); };
    const auto total = std::count_if(FConnections.begin(), FConnections.end(), live);
    const auto fromAddress =
        std::count_if(FConnections.begin(), FConnections.end(), [&](const TConnection& AConnection) {
            return live(AConnection) && AConnection.Address == address;
        });
    // The cap per address holds for reserved addresses too and is checked first, so a peer at its
    // cap displaces nobody.
    bool refuse = address.isEmpty() || fromAddress >= FTimings.MaxConnectionsPerAddress;
    if (!refuse && total >= FTimings.MaxConnections) {
        // A paired device's address takes the slot of the oldest connection
        // from an address that is not a paired device's; any other the slot
        // of the oldest such one that has had its time to pair. A connection
        // that speaks for a paired device keeps its slot.
        const bool reserved = FReserved && FReserved(address);
        const int64_t now = FTimings.Now();
        // Entries are appended as they are accepted, so the first match is the oldest. With a
        // grace of 10000, one opened at 5000 is spared at 12000 unless the newcomer is reserved.
        // FReserved and FPaired run under FConnectionsLock and must not call for it.
        const auto oldest = std::find_if(FConnections.begin(), FConnections.end(), [&](const TConnection& AConnection) {
            return live(AConnection) && !(FReserved && FReserved(AConnection.Address)) &&
                   !(FPaired && FPaired(AConnection.Thread.get())) &&
                   (reserved || now - AConnection.Opened >= static_cast<int64_t>(FTimings.PairingGrace));
        });
        if (oldest != FConnections.end()) {
            // Does not wait: the entry stays listed until its thread has finished, but no longer
            // counts as live, so the newcomer can be served now.
            oldest->Thread->Terminate();
            if (FLogger)
                FLogger->Log(QStringLiteral("TCPServer 让出连接: ") + oldest->Address + QStringLiteral(" -> ") +
                             address);
        } else
            refuse = true;
    }
    // No socket object owns the descriptor yet, so it is closed directly.
    if (refuse) {
        ::close(static_cast<int>(ADescriptor));
        if (FLogger && FLogger->Active())
            FLogger->Log(QStringLiteral("TCPServer 拒绝连接: ") + address);
        return;
    }
    FConnections.push_back(
        {TqvThreadPtr<TqvThread>(new TConnectionThread(ADescriptor, FProc)), address, FTimings.Now()});
    FConnections.back().Thread->Start();
}

void TPairTCPServer::StopConnections()
{
    // Moved out under the lock, so the threads are ended without holding it. All are told to end
    // before the first is released, which lets them wind down together.
    std::vector<TConnection> connections;
    {
        std::lock_guard<std::mutex> guard(FConnectionsLock);
        connections.swap(FConnections);
    }
    for (auto& connection : connections)
        connection.Thread->Terminate();
    connections.clear();
}
