#pragma once

// The TCP server of a pairing component (one per IP family), which serves
// each connection it takes in on a thread of its own within its caps.

#include "qvPairDeviceTypes.h"
#include "qvThread.h"

#include <QHostAddress>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class QTcpSocket;

// A TCP server of one IP family: binds the first free port of its range and
// serves each accepted connection on a thread of its own, up to the
// connection caps of the timings (in all and per peer address); a connection
// beyond a cap is closed at once. When every slot is taken, a connection from
// a reserved address (a paired device's) closes the oldest connection from an
// address that is not reserved and speaks for no paired device instead, and
// any other connection closes the oldest of those that has had the pairing
// grace to pair; then it is served.
class TPairTCPServer : public TqvThread {
public:
    using TConnectionProc = std::function<void(TqvThread& AThread, QTcpSocket& ASocket)>;
    using TAddressTest = std::function<bool(const QString& AAddress)>;
    using TConnectionTest = std::function<bool(const TqvThread* AThread)>;
    // AProc runs on the connection's thread for as long as it likes; it
    // checks AThread.Terminated(). ALogger may be null; AReserved (may be
    // empty) tells the reserved addresses, APaired (may be empty) the
    // connections that speak for a paired device.
    TPairTCPServer(const QHostAddress& AListenAddress, const TPairPortRange& APorts, const TPairTimings& ATimings,
                   TPairLoggerPtr ALogger, TConnectionProc AProc, TAddressTest AReserved = {},
                   TConnectionTest APaired = {});
    // Starts the thread and waits until it listens or gave up: the port, or 0
    // with the reason in AError and the port reached in APortReached.
    quint16 Listen(QString& AError, quint16& APortReached);

protected:
    void Execute() override;
    void BeforeDestroy() override;

private:
    class TConnectionThread;
    struct TConnection {
        TqvThreadPtr<TqvThread> Thread;
        QString Address;
        // When it was accepted (the timings' clock).
        int64_t Opened = 0;
    };
    // Serves the accepted connection, or closes it when a cap is reached.
    void Accept(qintptr ADescriptor);
    void StopConnections();

    const QHostAddress FListenAddress;
    const TPairPortRange FPorts;
    const TPairTimings FTimings;
    TPairLoggerPtr FLogger;
    TConnectionProc FProc;
    TAddressTest FReserved;
    TConnectionTest FPaired;
    TPairListenOutcome FListenOutcome;
    std::mutex FConnectionsLock;
    std::vector<TConnection> FConnections;
};
