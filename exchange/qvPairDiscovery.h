#pragma once

// Discovery: the UDP receivers that hear other devices' announcements, and
// the announcer that sends the own ones.

#include "qvPairDeviceTypes.h"
#include "qvThread.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

// A UDP receiver: binds the first free port of its range with address re-use,
// joins its multicast group (through one IPv4 address or one IPv6 interface)
// and hands each datagram to its procedure on its own thread.
class TPairUDPReceiver : public TqvThread {
public:
    enum class TKind { IPv4Multicast, IPv4Broadcast, IPv6Multicast };
    using TReadProc =
        std::function<void(const QByteArray& AData, const QHostAddress& ASender, int AIPVersion, uint32_t AScopeId)>;
    TPairUDPReceiver(TKind AKind, const QHostAddress& AAddress, uint32_t AScopeId, const QHostAddress& AGroup,
                     const TPairPortRange& APorts, uint32_t APollStep, TReadProc AProc);
    // Starts the thread and waits until it receives or gave up: the port, or
    // 0 with the reason in AError and the port reached in APortReached.
    quint16 Listen(QString& AError, quint16& APortReached);

protected:
    void Execute() override;

private:
    const TKind FKind;
    const QHostAddress FAddress;
    const uint32_t FScopeId;
    const QHostAddress FGroup;
    const TPairPortRange FPorts;
    const uint32_t FPollStep;
    TReadProc FProc;
    TPairListenOutcome FListenOutcome;
};

// What the announcer announces and through which addresses.
struct TAnnouncerSetup {
    QString DeviceId;
    // The own TCP server ports; 0 announces nothing over that IP version.
    quint16 IPv4Port = 0;
    quint16 IPv6Port = 0;
    TLocalAddressList Addresses;
    TPairPortTable Ports;
    TPairTimings Timings;
};

// Sends the announcements in passes on the announce schedule until no socket
// is left or the announcing time has passed.
class TBroadcastDeviceInfoThread : public TqvThread {
public:
    // Starts at once (MakeThread).
    TBroadcastDeviceInfoThread(const TAnnouncerSetup& ASetup, TPairLoggerPtr ALogger);
    // The number of passes sent so far.
    int Passes() const { return FPasses; }

protected:
    void Execute() override;

private:
    const TAnnouncerSetup FSetup;
    TPairLoggerPtr FLogger;
    std::atomic<int> FPasses{0};
};
