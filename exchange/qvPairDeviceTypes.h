#pragma once

// The types the pairing units share: the work item of their task queues,
// what the application sees of a paired device, the own device as the
// threads see it, what a pairing component is made with, and the events
// between the workers and towards the application.

#include "qvIdUtils.h"
#include "qvPairDeviceLogger.h"
#include "qvPairDeviceProtocol.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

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
    // [0] address, [1] whether the device's welcome came there, [2] port, [3]
    // IP version, [4] scope id).
    ConfirmDelivery,
    DeliveryReport,
    ProveDevice,
    ProofResult
};

// The manager thread's answer to a task whose sender waits for it: whether a
// message a server connection handed over was taken for its device (the
// connection acknowledges the message only then).
class TPairTaskReply {
public:
    void Answer(bool AValue)
    {
        {
            std::lock_guard<std::mutex> guard(FLock);
            FAnswer = AValue;
        }
        FAnswered.notify_all();
    }
    // The answer, once it came; nothing when AStop (asked every AStep ms)
    // ended the wait first.
    std::optional<bool> Wait(const std::function<bool()>& AStop, uint32_t AStep)
    {
        std::unique_lock<std::mutex> lock(FLock);
        while (!FAnswer) {
            lock.unlock();
            const bool stop = AStop && AStop();
            lock.lock();
            if (stop || FAnswer)
                break;
            FAnswered.wait_for(lock, std::chrono::milliseconds(AStep));
        }
        return FAnswer;
    }

private:
    std::mutex FLock;
    std::condition_variable FAnswered;
    std::optional<bool> FAnswer;
};

// What a listening thread (a TCP server, a UDP receiver) hands to the thread
// that started it once it bound its port or gave up: the port, or 0 with the
// reason and the port it reached.
class TPairListenOutcome {
public:
    // Called once, by the listening thread.
    void Finish(quint16 APort, quint16 APortReached, const QString& AError)
    {
        {
            std::lock_guard<std::mutex> guard(FLock);
            FPort = APort;
            FPortReached = APortReached;
            FError = AError;
            FFinished = true;
        }
        FDone.notify_all();
    }
    // Waits for Finish.
    quint16 Wait(QString& AError, quint16& APortReached)
    {
        std::unique_lock<std::mutex> lock(FLock);
        FDone.wait(lock, [this] { return FFinished; });
        AError = FError;
        APortReached = FPortReached;
        return FPort;
    }

private:
    std::mutex FLock;
    std::condition_variable FDone;
    bool FFinished = false;
    quint16 FPort = 0;
    quint16 FPortReached = 0;
    QString FError;
};

// The item of every task queue. Params of AddOrUpdatePairDevice: [0] device
// id, [1] peer address, [2] TCP port, [3] IP version (0 IPv4, 1 IPv6), [4]
// IPv6 scope id (0 for IPv4), and from a welcome [5] group id and [6]
// welcome message; those of the component's own kinds are told there. Reply:
// where the manager thread answers a MessageReceived task that a server
// connection waits for (none for the others).
struct TPairTask {
    TPairTaskKind Kind = TPairTaskKind::Invalid;
    QString DeviceId;
    QString Command;
    QString Message;
    QString MessageId;
    QVariantList Params;
    std::shared_ptr<TPairTaskReply> Reply;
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
    TLocalAddressList Addresses() const { return AddressList ? AddressList() : TIdUtils::GetLocalAddressList(); }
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

// The chunk a connection reads at a time: what is not read yet waits in the
// system's buffers.
constexpr qint64 KPairReadChunk = 64 * 1024;
