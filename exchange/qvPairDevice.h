#pragma once

// Device pairing on the local network: the pairing component the application
// uses (TqvPairDeviceManager), its worker thread with the task queue, the TCP
// servers and UDP receivers, the announcer, and per peer a device object with
// its outgoing connection and client thread. What goes over the wire is in
// qvPairDeviceProtocol.h.
//
// Threads: the application calls the manager on its main thread and hears its
// three events there, always through queued calls (nothing waits for the main
// thread). The manager thread owns the device list and does all device work
// from its task queue; server connections, receivers and client threads only
// push tasks.

#include "qvIdUtils.h"
#include "qvPairDeviceLogger.h"
#include "qvPairDeviceProtocol.h"
#include "qvThread.h"
#include "qvThreadedQueue.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QTcpSocket;
class QUdpSocket;
class TqvPairDeviceManager;

enum class TPairTaskKind {
    Invalid,
    StartDiscover,
    StopDiscover,
    SendMessage,
    MessageReceived,
    PairDevicesChanged,
    FatalError,
    AddOrUpdatePairDevice,
    RemovePairDevice,
    Quit,
    // The component's own: whether the messages sent so far reached a
    // device (asked, and answered: Params [0] true or false), and looking for
    // a device's server at an address where it has not proved itself
    // (Params [0] address, [1] port, [2] IP version, [3] scope id; the answer
    // [0] address, [1] whether the device's welcome came there).
    ConfirmDelivery,
    DeliveryReport,
    ProveDevice,
    ProofResult
};

// The item of every task queue. Params of AddOrUpdatePairDevice: [0] device
// id, [1] peer address, [2] TCP port, [3] IP version (0 IPv4, 1 IPv6), [4]
// IPv6 scope id (0 for IPv4), and from a welcome [5] group id and [6]
// welcome message; those of the component's own kinds are told there.
struct TPairTask {
    TPairTaskKind Kind = TPairTaskKind::Invalid;
    QString DeviceId;
    QString Command;
    QString Message;
    QString MessageId;
    QVariantList Params;
    bool operator==(const TPairTask&) const = default;
};

// What the application sees of a paired device.
struct TqvPairDeviceInfo {
    QString FWelcomeMessage;
    QString FDeviceId;
    bool operator==(const TqvPairDeviceInfo&) const = default;
};
using TqvPairDeviceInfoArray = QList<TqvPairDeviceInfo>;

// The own device as the threads see it.
struct TCurrentDeviceInfo {
    quint16 FIPv6Port = 0;
    quint16 FIPv4Port = 0;
    QString FGroupId;
    QString FDeviceId;
    QString FWelcomeMessage;
    quint16 PortOf(int AIPVersion) const { return AIPVersion == 1 ? FIPv6Port : FIPv4Port; }
};

// What a pairing component gets besides its group and welcome message: the
// port table, the time constants, the local addresses (empty: the real list,
// TIdUtils::GetLocalAddressList) and the device id (empty: this run's id; two
// components in one process that must see each other need two).
struct TPairDeviceConfig {
    TPairPortTable Ports;
    TPairTimings Timings;
    TIdUtils::TAddressProvider AddressList;
    QString DeviceId;
    TLocalAddressList Addresses() const;
};

using TPairLoggerPtr = std::shared_ptr<TPairDeviceLogger>;

// The application's events (main thread).
using TMessageReceivedEvent = std::function<void(TqvPairDeviceManager* ASender, const QString& ADeviceId,
                                                 const QString& ACommand, const QString& AMessage)>;
using TPairDevicesChangedEvent =
    std::function<void(TqvPairDeviceManager* ASender, const TqvPairDeviceInfoArray& ADevices)>;
using TPairNotifyEvent = std::function<void(TqvPairDeviceManager* ASender)>;

// The events between the workers (any thread).
using TMessageWithIdReceivedEvent = std::function<void(const QString& ADeviceId, const QString& ACommand,
                                                       const QString& AMessage, const QString& AMessageId)>;
using TWorkerNotifyEvent = std::function<void()>;
using TWorkerDeliveryEvent = std::function<void(const QString& ADeviceId, bool ADelivered)>;

// Whether the messages sent to a device reached it (main thread): false as
// soon as one was dropped (no such device, no working connection to it) or
// given up; true in answer to ConfirmDelivery when every message sent to the
// device before it was acknowledged.
using TPairDeliveryEvent =
    std::function<void(TqvPairDeviceManager* ASender, const QString& ADeviceId, bool ADelivered)>;

// ------------------------------------------------------------------------
// The outgoing connection to one peer's server: writes the queued messages
// with acknowledgement and retry, and reads what the peer sends back. The
// connection speaks for the peer it was opened to: a unit carrying another
// device id, or any message before the peer's welcome on this connection, is
// dropped and logged, and acknowledged only when it is taken. The own welcome
// answers the peer's at once, and a message of the application goes out only
// after it, on every connection made: the peer's server hears a connection's
// messages only once the connection introduced itself. What the peer sends
// is read as the servers read it: in bounded chunks under the component's
// byte budget, a unit begun must come whole within the unit time-out, and
// before the peer's welcome a unit may only be small; a connection that
// breaks these rules is closed and its memory freed.
class TTCPClientThread : public TqvThread {
public:
    using TDeliveredEvent = std::function<void(const QString& ATicket)>;
    // Starts at once (MakeThread). ADeviceId is the own id, APeerDeviceId
    // the id of the peer this connection goes to; ABudget is shared with the
    // component's other connections (none: one of its own). AOnDelivered
    // answers ConfirmDelivery.
    TTCPClientThread(int AIPVersion, TPairLoggerPtr ALogger, TWorkerNotifyEvent AOnFatalError,
                     TWorkerNotifyEvent AOnDisconnected, TMessageWithIdReceivedEvent AOnMessageReceived,
                     const QString& ADeviceId, const QString& APeerDeviceId, quint16 APort, const QString& AHost,
                     const TPairTimings& ATimings, std::shared_ptr<TPairBufferBudget> ABudget = nullptr,
                     TDeliveredEvent AOnDelivered = {});

    void SendMessage(const QString& ACommand, const QString& AMessage, const QString& AMessageId);
    // Raises OnDelivered with ATicket once every message queued before it
    // was sent (and acknowledged when it carries an id); never when one of
    // them is given up.
    void ConfirmDelivery(const QString& ATicket);
    // Messages queued that were not sent yet, or not acknowledged.
    bool Undelivered() const { return FSent < FQueued; }
    // The own welcome text that answers the peer's welcome; called from the
    // relay of that welcome (on this thread), which writes it next.
    void AnswerWelcome(const QString& AWelcomeText);
    // No event is raised any more; the messages already queued are still sent.
    void Quit();
    int IPVersion() const { return FIPVersion; }
    // The host this connection goes to ("address" or "address%scope").
    QString Host() const { return FHost; }
    bool ConnectError() const { return FConnectError; }
    // The connection was up and is lost (it is made again only to send).
    bool Lost() const { return FLost; }
    // The peer's welcome came on the connection, which is still up.
    bool PeerWelcomed() const { return FPeerWelcomed; }

protected:
    void Execute() override;
    void BeforeDestroy() override;

private:
    // A connection just made: bounded reads, a fresh reader.
    void Connected(QTcpSocket& ASocket);
    // Closes a connection that broke a rule and frees what it held.
    void Drop(QTcpSocket& ASocket, const QString& AReason);
    bool EnsureConnected(QTcpSocket& ASocket);
    bool SendWithRetry(QTcpSocket& ASocket, const TPairTask& ATask);
    bool WaitForAck(QTcpSocket& ASocket);
    // Reads until the peer's welcome came on the connection (and was
    // answered), at most the acknowledgement's time-out.
    bool AwaitPeerWelcome(QTcpSocket& ASocket);
    // Reads for at most the acknowledgement's time-out until AAnswer, asked
    // before each read, gives the result; false when the time ran out (logged
    // as ATimeOutText) or the connection was lost.
    bool ReadUntil(QTcpSocket& ASocket, const QString& ATimeOutText,
                   const std::function<std::optional<bool>()>& AAnswer);
    // Reads what arrived; false when the connection is gone.
    bool ReadAvailable(QTcpSocket& ASocket);
    // Closes the connection when the unit still arriving broke a rule (its
    // time-out, its size before the peer's welcome); false then.
    bool CheckPending(QTcpSocket& ASocket);
    void HandleUnits(QTcpSocket& ASocket);
    void HandleMessage(QTcpSocket& ASocket, const TPairDeviceMessage& AMessage);
    void NoteDisconnected(QTcpSocket& ASocket);
    void RaiseFatalError();
    void RaiseDisconnected();
    void RaiseDelivered(const QString& ATicket);

    std::mutex FLock;
    TqvThreadedQueue<TPairTask> FTasks;
    const int FIPVersion;
    const QString FHost;
    const quint16 FPort;
    const QString FDeviceId;
    const QString FPeerDeviceId;
    const TPairTimings FTimings;
    std::atomic<bool> FConnectError{false};
    std::atomic<bool> FLost{false};
    std::atomic<int> FQueued{0};
    std::atomic<int> FSent{0};
    TPairLoggerPtr FLogger;
    TWorkerNotifyEvent FOnFatalError;
    TWorkerNotifyEvent FOnDisconnected;
    TMessageWithIdReceivedEvent FOnMessageReceived;
    TDeliveredEvent FOnDelivered;
    TPairFrameReader FReader;
    // When the unit still arriving began (the timings' clock).
    int64_t FUnitBegan = 0;
    bool FWasConnected = false;
    // The peer's welcome came on the current connection.
    std::atomic<bool> FPeerWelcomed{false};
    // The answer to it, until written.
    std::mutex FWelcomeAnswerLock;
    QString FWelcomeAnswer;
};

// ------------------------------------------------------------------------
// One peer: its addresses, group and welcome message, whether it counts as
// paired, and its outgoing connection. Operations run on the manager thread;
// the welcome handling and the relays run on the client thread.
//
// The device proves itself at an address when its own server there answers
// the component's connection with its welcome of the own group: the outgoing
// connection's address once the welcome came on it, and each address where
// the component looked for the device's server on the device's claim (see
// TPairDeviceManagerThread). The proof covers every address proved while the
// device stays; once it was away (the outgoing connection lost or failed)
// and proves itself again, the proof starts afresh at that address.
class TqvPairDevice {
public:
    using TDeviceEvent = std::function<void(TqvPairDevice* ADevice)>;
    using TDeviceMessageEvent =
        std::function<void(TqvPairDevice* ADevice, const QString& ADeviceId, const QString& ACommand,
                           const QString& AMessage, const QString& AMessageId)>;
    using TDeviceDeliveryEvent = std::function<void(TqvPairDevice* ADevice, bool ADelivered)>;

    // The addresses a proof keeps at most (the oldest goes first).
    static constexpr int MaxProvenAddresses = 8;

    // ABudget: the byte budget the outgoing connection shares with the
    // component's other connections (none: one of its own). AOrigin: the
    // address the device was first heard from.
    TqvPairDevice(const QString& ADeviceId, TPairLoggerPtr ALogger, TDeviceEvent AOnFatalError,
                  TDeviceMessageEvent AOnMessageReceived, TDeviceEvent AOnPairedStateChanged,
                  const TCurrentDeviceInfo& ACurrentDevice, const TPairTimings& ATimings,
                  std::shared_ptr<TPairBufferBudget> ABudget = nullptr, const QString& AOrigin = QString());
    TqvPairDevice(const TqvPairDevice&) = delete;
    TqvPairDevice& operator=(const TqvPairDevice&) = delete;
    ~TqvPairDevice();

    // Records the address and connects when needed: a live connection of
    // that IP version stays; one that failed at the same address tries the
    // other IP version; one that was lost is made again here.
    void SetIPv4(const QString& AIP, quint16 APort);
    void SetIPv6(const QString& AIP, quint16 APort, uint32_t AScopeId);
    // False when there is no working connection: the message is dropped.
    bool SendMessage(const QString& ACommand, const QString& AMessage);
    // Answers through OnDelivery whether every message sent so far reached
    // the device; false (nothing asked) without a working connection.
    bool ConfirmDelivery();
    bool ContainsReceivedMessageId(const QString& AMessageId) const;
    void AddReceivedMessageId(const QString& AMessageId);
    // Sends the shutdown command while the connection is alive and stops the
    // client thread.
    void Disconnect();
    // Stops the client thread without waiting for it: it ends on its own
    // and is joined later. Nothing more is sent.
    void Abandon();
    // Nothing is reported any more.
    void PrepareFree();

    bool SuccessPaired() const;
    // The addresses where the device proved itself (empty: it never did). A
    // change is reported like the paired state.
    QStringList ProvenAddresses() const;
    bool HasProof() const;
    // Another address where the device proved itself.
    void AddProvenAddress(const QString& AAddress);
    // The outgoing connection is up and the device's welcome came on it.
    bool Present() const;
    // Whether the device proved itself afresh after it was away (its proof
    // started again) since the last call.
    bool TakeReturned();
    QString Origin() const { return FOrigin; }
    // When the device was first heard of (the timings' clock).
    int64_t Created() const { return FCreated; }
    void SetOnDelivery(TDeviceDeliveryEvent AEvent);
    QString DeviceId() const { return FDeviceId; }
    QString GroupId() const;
    // The group of a welcome that the server side checked.
    void SetGroupId(const QString& AGroupId);
    QString WelcomeMessage() const;
    void SetWelcomeMessage(const QString& AValue);
    bool NotCompatible() const;
    QString IPv4() const;
    quint16 IPv4Port() const;
    QString IPv6() const;
    quint16 IPv6Port() const;
    uint32_t IPv6ScopeId() const;
    // The IP version of the current client thread, -1 without one.
    int ClientIPVersion() const;

private:
    using TClientPtr = TqvThreadPtr<TTCPClientThread>;
    void ConnectOver(int AIPVersion);
    // Stops the thread; what it had not delivered is reported undelivered.
    void StopClientThread(TClientPtr AThread, uint32_t AWait);
    void CheckPairedState();
    bool SuccessPairedLocked() const;
    void ReportDelivery(bool ADelivered);
    // Client thread events, of the thread of generation AGeneration (those
    // of a thread already replaced are ignored).
    void ClientMessage(int AGeneration, const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                       const QString& AMessageId);
    void ClientWelcome(int AGeneration, const QString& AMessage);
    void ClientDisconnected(int AGeneration);
    void ClientFatalError(int AGeneration);
    void ClientDelivered(int AGeneration, const QString& ATicket);

    mutable std::mutex FStateLock;
    std::mutex FLock;
    const QString FDeviceId;
    const TCurrentDeviceInfo FCurrentDevice;
    const TPairTimings FTimings;
    const QString FOrigin;
    const int64_t FCreated;
    TPairLoggerPtr FLogger;
    TClientPtr FTCPClientThread;
    int FGeneration = 0;
    std::shared_ptr<TPairBufferBudget> FBudget;
    bool FLastSuccessPaired = false;
    QStringList FLastProven;
    QStringList FProven;
    bool FPresent = false;
    bool FReturned = false;
    // The confirmations asked of the current client thread, not answered yet.
    QStringList FPendingTickets;
    int FNextTicket = 0;
    QSet<QString> FReceivedMessageIds;
    quint16 FIPv6Port = 0;
    quint16 FIPv4Port = 0;
    QString FIPv6;
    QString FIPv4;
    uint32_t FIPv6ScopeId = 0;
    QString FWelcomeMessage;
    QString FGroupId;
    bool FNotCompatible = false;
    TDeviceMessageEvent FOnMessageReceived;
    TDeviceEvent FOnPairedStateChanged;
    TDeviceEvent FOnFatalError;
    TDeviceDeliveryEvent FOnDelivery;
};

// ------------------------------------------------------------------------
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
    std::mutex FSetupLock;
    std::condition_variable FSetupDone;
    bool FSetupFinished = false;
    quint16 FPort = 0;
    quint16 FPortReached = 0;
    QString FError;
    std::mutex FConnectionsLock;
    std::vector<TConnection> FConnections;
};

// ------------------------------------------------------------------------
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
    void FinishSetup(quint16 APort, quint16 APortReached, const QString& AError);

    const TKind FKind;
    const QHostAddress FAddress;
    const uint32_t FScopeId;
    const QHostAddress FGroup;
    const TPairPortRange FPorts;
    const uint32_t FPollStep;
    TReadProc FProc;
    std::mutex FSetupLock;
    std::condition_variable FSetupDone;
    bool FSetupFinished = false;
    quint16 FPort = 0;
    quint16 FPortReached = 0;
    QString FError;
};

// ------------------------------------------------------------------------
// Looks for a device's server at one address: connects (within the connect
// time-out) and waits for the first unit (within the proof time-out, small
// units only), which must be the device's welcome of the own group. Sends
// nothing and closes; tells the outcome once.
class TPairProofThread : public TqvThread {
public:
    // Starts at once (MakeThread).
    TPairProofThread(const QString& AHost, quint16 APort, const QString& ADeviceId, const QString& AGroupId,
                     const TPairTimings& ATimings, TPairLoggerPtr ALogger, std::function<void(bool AProved)> AOnDone);

protected:
    void Execute() override;
    void BeforeDestroy() override { Terminate(); }

private:
    bool Prove();

    const QString FHost;
    const quint16 FPort;
    const QString FDeviceId;
    const QString FGroupId;
    const TPairTimings FTimings;
    TPairLoggerPtr FLogger;
    std::function<void(bool)> FOnDone;
};

// ------------------------------------------------------------------------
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

// ------------------------------------------------------------------------
// The manager's worker: the task loop over the device list, the TCP servers,
// and during discovery the receivers and the announcer.
class TPairDeviceManagerThread : public TqvThread {
public:
    // Starts at once (MakeThread).
    TPairDeviceManagerThread(const QString& ADeviceGroupId, TPairLoggerPtr ALogger, TWorkerNotifyEvent AOnFatalError,
                             TMessageWithIdReceivedEvent AOnMessageReceived,
                             std::function<void(const TqvPairDeviceInfoArray&)> AOnPairDevicesChanged,
                             const QString& AWelcomeMessage, const QString& ADeviceId, const TPairDeviceConfig& AConfig,
                             TWorkerDeliveryEvent AOnDelivery = {});

    void StartDiscover();
    void StopDiscover();
    void SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage);
    void ConfirmDelivery(const QString& ADeviceId);
    // Clears the three events (nothing is reported afterwards) and queues
    // Quit as an urgent task.
    void Quit();
    bool Discovering() const { return FDiscovering; }
    // The own TCP server port of an IP version (0 until bound or without a
    // server).
    quint16 TCPPort(int AIPVersion) const;
    // True once the servers are set up and the task loop runs.
    bool Ready() const { return FReady; }

protected:
    void Execute() override;

private:
    void PushTask(const TPairTask& ATask);
    void StartServers();
    void DoStartDiscover();
    void DoStopDiscover();
    void RunTask(const TPairTask& ATask);
    void DoMessageReceived(const TPairTask& ATask);
    void DoPairDevicesChanged();
    void DoAddOrUpdatePairDevice(const TPairTask& ATask);
    void DoRemovePairDevice(const TPairTask& ATask);
    void DoConfirmDelivery(const TPairTask& ATask);
    void DoProveDevice(const TPairTask& ATask);
    void DoProofResult(const TPairTask& ATask);
    void TearDown();
    // Makes room for a device not heard of before from AOrigin: forgets the
    // oldest devices not paired yet beyond the caps (of that address first,
    // then of all; one that has had the pairing grace before a newer one);
    // false when every device in the way is paired.
    bool MakeRoomForDevice(const QString& AOrigin);
    // Takes a device out of the list (logged as ALogText and its id) and
    // stops it without waiting; its server connection closes.
    void ForgetDevice(std::vector<std::unique_ptr<TqvPairDevice>>::iterator AIt, const QString& ALogText);
    // The addresses that prove the paired devices, from the device list; a
    // device that proved itself afresh closes the connections that hold its
    // id elsewhere, and a connection that holds an id at an address the
    // device has not proved itself at is held until it proves itself there.
    void UpdateProvenAddresses();
    TqvPairDevice* FindDevice(const QString& ADeviceId) const;
    TCurrentDeviceInfo CurrentDevice() const;
    bool Destroying() const;
    void ReportDelivery(const QString& ADeviceId, bool ADelivered);
    // Server side of a connection and receiving an announcement (their threads).
    // A server connection speaks for the device its welcome introduced and for
    // no other, and only while its address is one where that device proved
    // itself (any address for a device that never did): checked on every
    // unit. An id belongs to one connection at a time. A claim from another
    // address holds the id unheard while the component looks for the device's
    // server there, and is closed when the device is not found; a claim from
    // an address that proves the device takes the id from such a claim. The
    // binding ends with the connection, or with the device: a device
    // forgotten or removed closes its connection.
    struct TServerConnection;
    enum class TClaimState { Open, Proving, Trusted, Closed };
    struct TServerClaim {
        QString Address;
        const TqvThread* Thread = nullptr;
        QString DeviceId;
        TClaimState State = TClaimState::Open;
        // Where the device's server is looked for, and the news of the
        // device that waits until the claim is trusted.
        quint16 Port = 0;
        int IPVersion = 0;
        uint32_t ScopeId = 0;
        TPairTask Update;
    };
    void ServeConnection(TqvThread& AThread, QTcpSocket& ASocket, int AIPVersion);
    // False when the connection must close.
    bool HandleServerUnit(TqvThread& AThread, TServerConnection& AConnection, QTcpSocket& ASocket, QByteArray AUnit,
                          int AIPVersion);
    // Binds the id to the connection (waiting a moment for another that
    // holds it to close); false when refused.
    bool ClaimDeviceId(TqvThread& AThread, quint64 AToken, const QString& ADeviceId, const TServerClaim& AClaim);
    void UnbindConnection(quint64 AToken);
    void UnbindDevice(const QString& ADeviceId);
    // Whether the connection speaks for its device now (AHeard), and whether
    // it still holds the id at all (the result; false: it must close);
    // APaired: it speaks for a paired device.
    bool ConnectionState(quint64 AToken, bool& AHeard, bool& APaired) const;
    bool TrustedLocked(const TServerClaim& AClaim) const;
    // Whether a paired device proved itself at the address.
    bool IsPairedAddress(const QString& AAddress) const;
    // Whether the connection of the thread speaks for a paired device.
    bool IsPairedConnection(const TqvThread* AThread) const;
    void PushProveDevice(const QString& ADeviceId, const TServerClaim& AClaim);
    void AnnouncementReceived(const QByteArray& AData, const QHostAddress& ASender, int AIPVersion, uint32_t AScopeId);
    void RaiseMessageReceived(const QString& ADeviceId, const QString& ACommand, const QString& AMessage);
    void RaiseFatalError();

    mutable std::mutex FLock;
    bool FDestroying = false;
    TWorkerNotifyEvent FOnFatalError;
    TMessageWithIdReceivedEvent FOnMessageReceived;
    std::function<void(const TqvPairDeviceInfoArray&)> FOnPairDevicesChanged;
    TWorkerDeliveryEvent FOnDelivery;

    TqvThreadedQueue<TPairTask> FTasks;
    const TPairDeviceConfig FConfig;
    TPairLoggerPtr FLogger;
    mutable std::mutex FCurrentDeviceLock;
    TCurrentDeviceInfo FCurrentDevice;
    std::atomic<bool> FDiscovering{false};
    std::atomic<bool> FReady{false};
    TLocalAddressList FAddressList;
    bool FSupportIPv4 = false;
    bool FSupportIPv6 = false;
    std::vector<std::unique_ptr<TqvPairDevice>> FPairDevices;
    TqvPairDeviceInfoArray FLastPairedDevices;
    std::vector<TqvThreadPtr<TPairUDPReceiver>> FUDPReceivers;
    TqvThreadPtr<TPairTCPServer> FIPv4TCPServer;
    TqvThreadPtr<TPairTCPServer> FIPv6TCPServer;
    TqvThreadPtr<TBroadcastDeviceInfoThread> FBroadcastDeviceInfoThread;
    // The searches for devices' servers, by "device id|address", and where
    // they tell their outcome (nowhere once the task loop has ended).
    std::vector<std::pair<QString, TqvThreadPtr<TPairProofThread>>> FProofThreads;
    struct TTaskSink;
    std::shared_ptr<TTaskSink> FProofSink;
    std::mutex FUDPMessagesLock;
    QSet<QString> FUDPMessages;
    // The server connections by token with the device each one claims, the
    // connection each device id is bound to, and the addresses that prove
    // each paired device.
    mutable std::mutex FBindingsLock;
    QHash<quint64, TServerClaim> FClaims;
    QHash<QString, quint64> FBindings;
    QHash<QString, QStringList> FProvenAddresses;
    std::atomic<quint64> FNextConnectionToken{0};
    // The memory all connections hold for what they read, the outgoing ones
    // included.
    const std::shared_ptr<TPairBufferBudget> FBuffers;
};

// ------------------------------------------------------------------------
// The pairing component of the application (main thread). The operations
// that reach the network are virtual, so that the windows built on pairing
// can be tested against a component that records them instead.
class TqvPairDeviceManager {
public:
    TqvPairDeviceManager(const QString& ADeviceGroupId, const QString& AWelcomeMessage,
                         const TPairDeviceConfig& AConfig = TPairDeviceConfig());
    TqvPairDeviceManager(const TqvPairDeviceManager&) = delete;
    TqvPairDeviceManager& operator=(const TqvPairDeviceManager&) = delete;
    virtual ~TqvPairDeviceManager();

    virtual bool Active() const { return static_cast<bool>(FManagerThread); }
    // True creates and starts the worker; false makes it send the shutdown
    // command to every peer and end, waiting for it at most the configured
    // stop time (a worker still busy after that ends on its own).
    virtual void SetActive(bool AValue);
    virtual bool Discovering() const;
    virtual void StartDiscover();
    virtual void StopDiscover();
    virtual void SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage);
    // Asks whether every message sent to the device so far reached it: the
    // answer comes through OnMessageDelivery (false at once when inactive).
    virtual void ConfirmDelivery(const QString& ADeviceId);

    QString GetDebugLog() const;
    void SetDebugLogOn();
    void SetDebugLogOff();

    // This run's device id.
    QString DeviceId() const { return FDeviceId; }
    // The own TCP server port of an IP version while active (0 otherwise).
    quint16 TCPPort(int AIPVersion) const;

    TMessageReceivedEvent OnPairDeviceMessageReceived() const;
    void SetOnPairDeviceMessageReceived(TMessageReceivedEvent AEvent);
    TPairDevicesChangedEvent OnPairDevicesChanged() const;
    void SetOnPairDevicesChanged(TPairDevicesChangedEvent AEvent);
    TPairNotifyEvent OnFatalError() const;
    void SetOnFatalError(TPairNotifyEvent AEvent);
    TPairDeliveryEvent OnMessageDelivery() const;
    void SetOnMessageDelivery(TPairDeliveryEvent AEvent);

    // Takes the object out of the variable and frees it on a background
    // thread of the program-wide thread list.
    template <class T> static void FreeObjectInThread(std::unique_ptr<T>& AObject)
    {
        if (!AObject)
            return;
        std::shared_ptr<T> object(AObject.release());
        RunInBackground([object]() mutable { object.reset(); });
    }
    // The same for a manager, so that closing a window does not wait for the
    // connections to wind down.
    static void FreePairDeviceManager(std::unique_ptr<TqvPairDeviceManager>& APairDeviceManager)
    {
        FreeObjectInThread(APairDeviceManager);
    }
    // The program-wide list of background freeing threads (a singleton).
    static TqvThreadObjList& BackgroundThreads();

    // The events as the queued hand-overs find them (internal).
    struct TEvents;

private:
    static void RunInBackground(std::function<void()> AProc);

    const QString FDeviceGroupId;
    const QString FWelcomeMessage;
    const QString FDeviceId;
    const TPairDeviceConfig FConfig;
    TPairLoggerPtr FLogger;
    std::shared_ptr<TEvents> FEvents;
    TqvThreadPtr<TPairDeviceManagerThread> FManagerThread;
};
