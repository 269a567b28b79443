#pragma once

// One peer of a pairing component.

#include "qvPairClientThread.h"
#include "qvPairDeviceTypes.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// One peer: its addresses, group and welcome message, whether it counts as
// paired, and its outgoing connection. Operations run on the manager thread;
// the welcome handling and the relays run on the client thread.
//
// The device proves itself at an address when its own server there answers
// the component's connection with its welcome of the own group: on the
// outgoing connection once the welcome came on it, or where the component
// looked for the device's server on a claim of its id (see TPairClaims). Its
// proof is the last address where it did so, and the outgoing connection
// goes there. The proof starts afresh when the device proves itself at
// another address (the outgoing connection then moves there), or again after
// it was away (the outgoing connection lost or failed).
class TqvPairDevice {
public:
    using TDeviceEvent = std::function<void(TqvPairDevice* ADevice)>;
    // A message read on the outgoing connection, from the address it goes to,
    // handed on: the manager thread answers AReply with whether it took it.
    using TDeviceMessageEvent = std::function<void(
        TqvPairDevice* ADevice, const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
        const QString& AMessageId, const QString& AAddress, const std::shared_ptr<TPairTaskReply>& AReply)>;
    using TDeviceDeliveryEvent = std::function<void(TqvPairDevice* ADevice, bool ADelivered)>;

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
    // other IP version when the device gave an address of it, else the same
    // again; one that was lost is made again here.
    void SetIPv4(const QString& AIP, quint16 APort);
    void SetIPv6(const QString& AIP, quint16 APort, uint32_t AScopeId);
    // Queues the message on the outgoing connection; when that failed (or
    // there is none), a new one is made to the proof's address first. False
    // when there is none to make (the device never proved itself): the
    // message is dropped. AAddress (when given): only while that address is
    // the device's proof and the outgoing connection goes there; false (the
    // message dropped) otherwise.
    bool SendMessage(const QString& ACommand, const QString& AMessage, const QString& AAddress = QString());
    // Answers through OnDelivery whether every message sent so far reached
    // the device; false (nothing asked) without a working connection, or
    // when AAddress is given and is not where the connection goes.
    bool ConfirmDelivery(const QString& AAddress = QString());
    // The ids of the device's last messages taken (the timings'
    // MaxKeptMessageIds), to refuse a repeat.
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
    // The outgoing connection failed (a message given up, or it could not be
    // made again) while the device has a proof: the next message goes out on
    // a new connection to the proof's address (see SendMessage). While the
    // device is heard otherwise, it is listed as paired
    // (TPairDeviceList::Paired).
    bool FailedSinceProof() const;
    // The address of the device's proof (empty: it never proved itself). A
    // change is reported like the paired state.
    QString ProvenAddress() const;
    bool HasProof() const;
    // Another address answered for the device's id while a connection of the
    // device was live (it stays so for the device's life). A change is
    // reported like the paired state.
    bool Disputed() const;
    void SetDisputed();
    // The device's server answered at the address (port AIPort of IP version
    // AIPVersion, scope AScopeId for IPv6) where the component looked for
    // it: another address becomes the device's proof, afresh, and the
    // outgoing connection moves there.
    void ProvedAt(int AIPVersion, const QString& AAddress, quint16 APort, uint32_t AScopeId);
    // The outgoing connection is up and the device's welcome came on it.
    bool Present() const;
    // Whether the device's proof started afresh (at another address, or again
    // after the device was away) since the last call.
    bool TakeFreshProof();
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
    // A client thread taken out of the device, and whether what it had not
    // delivered was reported when it failed.
    struct TDetachedClient {
        TClientPtr Thread;
        bool FailureReported = false;
    };
    // Takes the client thread out (its events count no more) under the lock.
    TDetachedClient DetachClientThreadLocked();
    void ConnectOver(int AIPVersion);
    // Stops the thread; what it had not delivered is reported undelivered,
    // unless that was reported when it failed.
    void StopClientThread(TDetachedClient AClient, uint32_t AWait);
    // The IP version of the proof's address (-1: none known).
    int ProvenIPVersionLocked() const;
    void CheckPairedState();
    bool SuccessPairedLocked() const;
    void ReportDelivery(bool ADelivered);
    // Client thread events, of the thread of generation AGeneration (those
    // of a thread already replaced are ignored; a message of one is not
    // taken). AAddress: where the thread goes.
    bool ClientMessage(int AGeneration, const QString& AAddress, const QString& ADeviceId, const QString& ACommand,
                       const QString& AMessage, const QString& AMessageId,
                       const std::shared_ptr<TPairTaskReply>& AReply);
    // Whether the current client thread goes to AAddress.
    bool ClientGoesToLocked(const QString& AAddress) const;
    // Whether what is sent now goes to the device at AAddress (any address
    // when it is empty): its proof is there and the connection goes there,
    // or it has no proof yet and the connection being made goes there.
    bool GoesToLocked(const QString& AAddress) const;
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
    bool FDisputed = false;
    bool FLastDisputed = false;
    QString FLastProven;
    QString FProven;
    bool FPresent = false;
    bool FFreshProof = false;
    // What the current client thread had not delivered was reported when it
    // failed.
    bool FFailureReported = false;
    // The confirmations asked of the current client thread, not answered yet.
    QStringList FPendingTickets;
    int FNextTicket = 0;
    QSet<QString> FReceivedMessageIds;
    // The same ids, the oldest first.
    std::deque<QString> FReceivedOrder;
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
