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
    Quit
};

// The item of every task queue. Params serve AddOrUpdatePairDevice only:
// [0] device id, [1] peer address, [2] TCP port, [3] IP version (0 IPv4, 1
// IPv6), [4] IPv6 scope id (0 for IPv4), and from a welcome [5] group id and
// [6] welcome message.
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
    // Starts at once (MakeThread). ADeviceId is the own id, APeerDeviceId
    // the id of the peer this connection goes to; ABudget is shared with the
    // component's other connections (none: one of its own).
    TTCPClientThread(int AIPVersion, TPairLoggerPtr ALogger, TWorkerNotifyEvent AOnFatalError,
                     TWorkerNotifyEvent AOnDisconnected, TMessageWithIdReceivedEvent AOnMessageReceived,
                     const QString& ADeviceId, const QString& APeerDeviceId, quint16 APort, const QString& AHost,
                     const TPairTimings& ATimings, std::shared_ptr<TPairBufferBudget> ABudget = nullptr);

    void SendMessage(const QString& ACommand, const QString& AMessage, const QString& AMessageId);
    // The own welcome text that answers the peer's welcome; called from the
    // relay of that welcome (on this thread), which writes it next.
    void AnswerWelcome(const QString& AWelcomeText);
    // No event is raised any more; the messages already queued are still sent.
    void Quit();
    int IPVersion() const { return FIPVersion; }
    // The host this connection goes to ("address" or "address%scope").
    QString Host() const { return FHost; }
    bool ConnectError() const { return FConnectError; }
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

    std::mutex FLock;
    TqvThreadedQueue<TPairTask> FTasks;
    const int FIPVersion;
    const QString FHost;
    const quint16 FPort;
    const QString FDeviceId;
    const QString FPeerDeviceId;
    const TPairTimings FTimings;
    std::atomic<bool> FConnectError{false};
    TPairLoggerPtr FLogger;
    TWorkerNotifyEvent FOnFatalError;
    TWorkerNotifyEvent FOnDisconnected;
    TMessageWithIdReceivedEvent FOnMessageReceived;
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
class TqvPairDevice {
public:
    using TDeviceEvent = std::function<void(TqvPairDevice* ADevice)>;
    using TDeviceMessageEvent =
        std::function<void(TqvPairDevice* ADevice, const QString& ADeviceId, const QString& ACommand,
                           const QString& AMessage, const QString& AMessageId)>;

    // ABudget: the byte budget the outgoing connection shares with the
    // component's other connections (none: one of its own).
    TqvPairDevice(const QString& ADeviceId, TPairLoggerPtr ALogger, TDeviceEvent AOnFatalError,
                  TDeviceMessageEvent AOnMessageReceived, TDeviceEvent AOnPairedStateChanged,
                  const TCurrentDeviceInfo& ACurrentDevice, const TPairTimings& ATimings,
                  std::shared_ptr<TPairBufferBudget> ABudget = nullptr);
    TqvPairDevice(const TqvPairDevice&) = delete;
    TqvPairDevice& operator=(const TqvPairDevice&) = delete;
    ~TqvPairDevice();

    void SetIPv4(const QString& AIP, quint16 APort);
    void SetIPv6(const QString& AIP, quint16 APort, uint32_t AScopeId);
    void SendMessage(const QString& ACommand, const QString& AMessage);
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
    // The address at which the device's own server answered the current
    // outgoing connection with the device's welcome of the own group: what
    // proves the device on the component's server. Empty until then and once
    // that connection is down. A change is reported like the paired state.
    QString ProvenAddress() const;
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
    void StopClientThread(TClientPtr AThread);
    void CheckPairedState();
    bool SuccessPairedLocked() const;
    QString ProvenAddressLocked() const;
    // Client thread events.
    void ClientMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                       const QString& AMessageId);
    void ClientWelcome(const QString& AMessage);
    void ClientDisconnected();
    void ClientFatalError();

    mutable std::mutex FStateLock;
    std::mutex FLock;
    const QString FDeviceId;
    const TCurrentDeviceInfo FCurrentDevice;
    const TPairTimings FTimings;
    TPairLoggerPtr FLogger;
    TClientPtr FTCPClientThread;
    std::shared_ptr<TPairBufferBudget> FBudget;
    bool FLastSuccessPaired = false;
    QString FLastProvenAddress;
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
};

// ------------------------------------------------------------------------
// A TCP server of one IP family: binds the first free port of its range and
// serves each accepted connection on a thread of its own, up to the
// connection caps of the timings (in all and per peer address); a connection
// beyond a cap is closed at once. A connection from a reserved address (a
// paired device's) that finds every slot taken closes the oldest connection
// from an address that is not reserved instead, and is served.
class TPairTCPServer : public TqvThread {
public:
    using TConnectionProc = std::function<void(TqvThread& AThread, QTcpSocket& ASocket)>;
    using TAddressTest = std::function<bool(const QString& AAddress)>;
    // AProc runs on the connection's thread for as long as it likes; it
    // checks AThread.Terminated(). ALogger may be null; AReserved (may be
    // empty) tells the reserved addresses.
    TPairTCPServer(const QHostAddress& AListenAddress, const TPairPortRange& APorts, const TPairTimings& ATimings,
                   TPairLoggerPtr ALogger, TConnectionProc AProc, TAddressTest AReserved = {});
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
                             const QString& AWelcomeMessage, const QString& ADeviceId,
                             const TPairDeviceConfig& AConfig);

    void StartDiscover();
    void StopDiscover();
    void SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage);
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
    void TearDown();
    // Makes room for a device not heard of before: forgets the oldest
    // devices not paired yet beyond the caps; false when every device kept is
    // paired and the list is full.
    bool MakeRoomForDevice();
    // Takes a device out of the list (logged as ALogText and its id) and
    // stops it without waiting; its server connection closes.
    void ForgetDevice(std::vector<std::unique_ptr<TqvPairDevice>>::iterator AIt, const QString& ALogText);
    // The addresses that prove the paired devices, from the device list.
    void UpdateProvenAddresses();
    TqvPairDevice* FindDevice(const QString& ADeviceId) const;
    TCurrentDeviceInfo CurrentDevice() const;
    bool Destroying() const;
    // Server side of a connection and receiving an announcement (their threads).
    // A server connection speaks for the device its welcome introduced and for
    // no other; an id belongs to one connection at a time, and the id of a
    // paired device only to a connection from the address that proves it.
    // The binding ends with the connection, or with the device: a device
    // forgotten or removed closes its connection.
    struct TServerConnection;
    void ServeConnection(TqvThread& AThread, QTcpSocket& ASocket, int AIPVersion);
    // False when the connection must close.
    bool HandleServerUnit(TqvThread& AThread, TServerConnection& AConnection, QTcpSocket& ASocket, QByteArray AUnit,
                          int AIPVersion);
    bool BindDeviceId(TqvThread& AThread, const QString& ADeviceId, quint64 AToken, const QString& AAddress);
    void UnbindConnection(quint64 AToken);
    void UnbindDevice(const QString& ADeviceId);
    // Whether the connection still holds its device's id; APaired: whether
    // that device is paired.
    bool StillBound(const QString& ADeviceId, quint64 AToken, bool& APaired) const;
    // Whether a paired device proved itself at the address.
    bool IsPairedAddress(const QString& AAddress) const;
    void AnnouncementReceived(const QByteArray& AData, const QHostAddress& ASender, int AIPVersion, uint32_t AScopeId);
    void RaiseMessageReceived(const QString& ADeviceId, const QString& ACommand, const QString& AMessage);
    void RaiseFatalError();

    mutable std::mutex FLock;
    bool FDestroying = false;
    TWorkerNotifyEvent FOnFatalError;
    TMessageWithIdReceivedEvent FOnMessageReceived;
    std::function<void(const TqvPairDeviceInfoArray&)> FOnPairDevicesChanged;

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
    std::mutex FUDPMessagesLock;
    QSet<QString> FUDPMessages;
    // The server connection each device id is bound to (by connection token),
    // and the proving address of each paired device.
    mutable std::mutex FBindingsLock;
    QHash<QString, quint64> FBindings;
    QHash<QString, QString> FProvenAddresses;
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
