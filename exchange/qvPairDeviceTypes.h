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
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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

// The answer to a message a connection handed over: whether the application
// took it (answered on the main thread as its handler gets it), or false when
// the manager thread dropped it. The connection acknowledges the message only
// once it was taken.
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
    // The answer, when it came.
    std::optional<bool> Peek() const
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FAnswer;
    }
    // Waits at most AWait ms for the answer.
    void WaitFor(uint32_t AWait)
    {
        std::unique_lock<std::mutex> lock(FLock);
        FAnswered.wait_for(lock, std::chrono::milliseconds(AWait), [this] { return FAnswer.has_value(); });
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
    mutable std::mutex FLock;
    std::condition_variable FAnswered;
    std::optional<bool> FAnswer;
};

// The messages a connection handed over and has not acknowledged yet, in the
// order it read them, each with the memory it holds until the application took
// it. Each is acknowledged, in that order, once the application took it; one
// the manager dropped, or not taken before the connection stopped, is not. A
// connection reads on while they wait, within its share of the byte budget.
class TPairAcknowledgements {
public:
    // AAcknowledge: the message carries an id (the sender waits for its
    // acknowledgement); AHeld: the bytes counted for it.
    void Add(std::shared_ptr<TPairTaskReply> AReply, bool AAcknowledge, const QString& ADroppedText, qint64 AHeld)
    {
        FPending.push_back({std::move(AReply), AAcknowledge, ADroppedText, AHeld});
    }
    bool IsEmpty() const { return FPending.empty(); }
    // The first message waiting was answered (Flush settles something).
    bool Answered() const { return !FPending.empty() && FPending.front().Reply->Peek().has_value(); }
    // Settles the messages answered so far, up to the first one not
    // answered: logs each one dropped and answers the acknowledgements of
    // those taken, framed one after the other (written at once by the
    // caller). AReleased: the bytes they held.
    QByteArray Flush(TPairDeviceLogger& ALogger, qint64& AReleased)
    {
        return SettleWhile([](TPending& APending) { return APending.Reply->Peek(); }, ALogger, AReleased);
    }
    // The same for all of them, waiting for each answer while AStop (asked
    // every AStep ms) does not end the wait; nothing is pending afterwards.
    QByteArray Settle(const std::function<bool()>& AStop, uint32_t AStep, TPairDeviceLogger& ALogger,
                      qint64& AReleased)
    {
        bool stopped = false;
        QByteArray acknowledgements = SettleWhile(
            [&](TPending& APending) -> std::optional<bool> {
                const std::optional<bool> taken = stopped ? std::nullopt : APending.Reply->Wait(AStop, AStep);
                stopped = !taken.has_value();
                return taken.value_or(false);
            },
            ALogger, AReleased);
        return acknowledgements;
    }
    // Waits at most AWait ms for the answer to the first message waiting.
    void WaitForAnswer(uint32_t AWait)
    {
        if (!FPending.empty())
            FPending.front().Reply->WaitFor(AWait);
    }
    // The connection is gone: nothing is acknowledged; the bytes they held.
    qint64 Abandon()
    {
        qint64 held = 0;
        for (const TPending& pending : FPending)
            held += pending.Held;
        FPending.clear();
        return held;
    }

private:
    struct TPending {
        std::shared_ptr<TPairTaskReply> Reply;
        bool Acknowledge = false;
        QString DroppedText;
        qint64 Held = 0;
    };
    // Settles from the first while AAnswer tells an answer.
    QByteArray SettleWhile(const std::function<std::optional<bool>(TPending&)>& AAnswer, TPairDeviceLogger& ALogger,
                           qint64& AReleased)
    {
        QByteArray acknowledgements;
        AReleased = 0;
        while (!FPending.empty()) {
            TPending& pending = FPending.front();
            const std::optional<bool> taken = AAnswer(pending);
            if (!taken)
                break;
            if (!*taken)
                ALogger.Log(pending.DroppedText);
            else if (pending.Acknowledge)
                acknowledgements +=
                    TPairFrame::Encode(TPairDeviceResponseMessage(TPairDeviceResponseMessage::OK).AsBytes());
            AReleased += pending.Held;
            FPending.pop_front();
        }
        return acknowledgements;
    }

    std::deque<TPending> FPending;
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
// welcome message; of MessageReceived: [0] the address the message came
// from; of SendMessage and ConfirmDelivery: [0] the only address of the
// device they may go to (none: wherever the device is); those of the
// component's own kinds are told there. Reply: where the manager thread
// answers a MessageReceived task that a connection waits for (none for the
// others).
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

// Where the component looks for a device's server: the device id, the address
// (without a scope), the port there, the IP version (0 IPv4, 1 IPv6) and, for
// IPv6, the scope id of the local interface.
struct TPairSearchTarget {
    QString DeviceId;
    QString Address;
    quint16 Port = 0;
    int IPVersion = 0;
    uint32_t ScopeId = 0;
};

// What the application sees of a paired device. FAddress: the address where
// it proved itself last (its messages are heard from there and the
// component's go there; empty until it proved itself). FDisputed: another
// address answered for its id while a connection of the device was live
// (the device moved, or something else speaks for it).
struct TqvPairDeviceInfo {
    QString FWelcomeMessage;
    QString FDeviceId;
    QString FAddress = QString();
    bool FDisputed = false;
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

// The application's events (main thread). AAddress: the address the message
// came from.
using TMessageReceivedEvent =
    std::function<void(TqvPairDeviceManager* ASender, const QString& ADeviceId, const QString& ACommand,
                       const QString& AMessage, const QString& AAddress)>;
using TPairDevicesChangedEvent =
    std::function<void(TqvPairDeviceManager* ASender, const TqvPairDeviceInfoArray& ADevices)>;
using TPairNotifyEvent = std::function<void(TqvPairDeviceManager* ASender)>;

// The events between the workers (any thread). A message the manager thread
// took for its device, with the address it came from, to be handed to the
// application, which answers AReply (when there is one) as it takes it:
using TWorkerMessageEvent =
    std::function<void(const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                       const QString& AAddress, const std::shared_ptr<TPairTaskReply>& AReply)>;
// A message a connection read, handed on towards the manager thread; AReply
// is answered with whether the application took the message; false when
// nobody took it over (the reply is then never answered).
using TConnectionMessageEvent =
    std::function<bool(const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                       const QString& AMessageId, const std::shared_ptr<TPairTaskReply>& AReply)>;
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

// What a message handed over to the application holds until it took it: its
// texts and what carries it there.
inline qint64 PairMessageFootprint(const QString& ACommand, const QString& AMessage, const QString& AMessageId)
{
    constexpr qint64 carrier = 1024;
    return 2 * static_cast<qint64>(ACommand.size() + AMessage.size() + AMessageId.size()) + carrier;
}
