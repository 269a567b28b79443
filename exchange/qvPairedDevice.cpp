/*
 * Keeps what is known of a peer and runs one outgoing connection to it at a time. A recorded
 * address, a proof or a message for a failed connection leads to ConnectOver, which swaps the
 * client thread; that thread's events come back through the Client... methods and carry the
 * generation they belong to. FStateLock guards the state and FLock the callbacks, which run while
 * FLock is held. FLock is taken only after FStateLock is released, so a callback may use the
 * getters, but one that came back into code taking FLock would lock a mutex its own thread already
 * holds.
 */
#include "qvPairedDevice.h"

#include <QHostAddress>

#include <algorithm>
#include <utility>

// ============================================================= TqvPairDevice

TqvPairDevice::TqvPairDevice(const QString& ADeviceId, TPairLoggerPtr ALogger, TDeviceEvent AOnFatalError,
                             TDeviceMessageEvent AOnMessageReceived, TDeviceEvent AOnPairedStateChanged,
                             const TCurrentDeviceInfo& ACurrentDevice, const TPairTimings& ATimings,
                             std::shared_ptr<TPairBufferBudget> ABudget, const QString& AOrigin)
    : FDeviceId(ADeviceId), FCurrentDevice(ACurrentDevice), FTimings(ATimings), FOrigin(AOrigin),
      FCreated(ATimings.Now()), FLogger(std::move(ALogger)),
      FBudget(ABudget ? std::move(ABudget) : TPairBufferBudget::ForTimings(ATimings)),
      FOnMessageReceived(std::move(AOnMessageReceived)), FOnPairedStateChanged(std::move(AOnPairedStateChanged)),
      FOnFatalError(std::move(AOnFatalError))
{
}

TqvPairDevice::~TqvPairDevice()
{
    TDetachedClient client;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        client = DetachClientThreadLocked();
    }
    // Runs outside FStateLock: the client thread's events take that lock, so waiting here with it
    // held could block both sides. It can still report undelivered messages through OnDelivery,
    // unless PrepareFree was called before.
    StopClientThread(std::move(client), FTimings.StopWait);
}

// Raising the generation is what makes late events of the old thread harmless: their callbacks
// hold the old number and no longer match. The pending tickets stay behind for StopClientThread to
// count and clear, so each caller has to pass the result on to it.
TqvPairDevice::TDetachedClient TqvPairDevice::DetachClientThreadLocked()
{
    TDetachedClient client;
    client.Thread = std::move(FTCPClientThread);
    client.FailureReported = std::exchange(FFailureReported, false);
    ++FGeneration;
    FPresent = false;
    return client;
}

// Looks at ConnectError alone, so a connection that is merely lost still counts as paired until it
// fails for good. The welcome may have come on this connection or through SetWelcomeMessage.
bool TqvPairDevice::SuccessPairedLocked() const
{
    return !FNotCompatible && !FDeviceId.isEmpty() && !FWelcomeMessage.isEmpty() && FTCPClientThread &&
           !FTCPClientThread->ConnectError();
}

// The counterpart of SuccessPairedLocked with ConnectError reversed and a proof required, so the
// two never hold together.
bool TqvPairDevice::FailedSinceProof() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return !FNotCompatible && !FDeviceId.isEmpty() && !FWelcomeMessage.isEmpty() && FTCPClientThread &&
           FTCPClientThread->ConnectError() && !FProven.isEmpty();
}

bool TqvPairDevice::SuccessPaired() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return SuccessPairedLocked();
}

QString TqvPairDevice::ProvenAddress() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FProven;
}

bool TqvPairDevice::HasProof() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return !FProven.isEmpty();
}

bool TqvPairDevice::Disputed() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FDisputed;
}

void TqvPairDevice::SetDisputed()
{
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (FDisputed)
            return;
        // Nothing sets this back, and the early return above keeps a repeated call from logging
        // and reporting again.
        FDisputed = true;
        FLogger->Log(QStringLiteral("争用: ") + FDeviceId + QLatin1Char(' ') + FProven);
    }
    CheckPairedState();
}

void TqvPairDevice::ProvedAt(int AIPVersion, const QString& AAddress, quint16 APort, uint32_t AScopeId)
{
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (AAddress.isEmpty() || AAddress == FProven)
            return;
        // The very first proof is not a fresh one; only a move from an earlier address is. With no
        // proof before, this gives false; with another address before, true.
        FFreshProof = !FProven.isEmpty();
        FProven = AAddress;
        if (AIPVersion == 1) {
            FIPv6 = AAddress;
            FIPv6Port = APort;
            FIPv6ScopeId = AScopeId;
        } else {
            FIPv4 = AAddress;
            FIPv4Port = APort;
        }
        // The outgoing connection goes to the proof's address.
        const TTCPClientThread* thread = FTCPClientThread.get();
        // The thread was given its IPv6 host with the scope, so the comparison needs the same
        // form. When version, host and port all match a working thread, AIPVersion becomes -1 and
        // the connection is kept, since replacing it would drop what it has queued.
        const QString host = AIPVersion == 1 ? TIdUtils::HostWithScope(AAddress, AScopeId) : AAddress;
        if (thread && !thread->ConnectError() && thread->IPVersion() == AIPVersion && thread->Host() == host &&
            thread->Port() == APort)
            AIPVersion = -1;
    }
    if (AIPVersion >= 0)
        ConnectOver(AIPVersion);
    else
        CheckPairedState();
}

bool TqvPairDevice::Present() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FPresent;
}

bool TqvPairDevice::TakeFreshProof()
{
    std::lock_guard<std::mutex> guard(FStateLock);
    // Reading clears the mark. Until then CheckPairedState treats every call as a change.
    return std::exchange(FFreshProof, false);
}

void TqvPairDevice::SetOnDelivery(TDeviceDeliveryEvent AEvent)
{
    std::lock_guard<std::mutex> guard(FLock);
    FOnDelivery = std::move(AEvent);
}

// Compares the state with what was last reported and calls back only on a difference. Must be
// called without FStateLock, which it takes itself.
void TqvPairDevice::CheckPairedState()
{
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        const bool paired = SuccessPairedLocked();
        // FFreshProof is tested by itself because a device that was away and proves itself at the
        // same address changes neither FProven nor, possibly, the paired state.
        if (paired != FLastSuccessPaired || FProven != FLastProven || FFreshProof || FDisputed != FLastDisputed) {
            FLastSuccessPaired = paired;
            FLastProven = FProven;
            FLastDisputed = FDisputed;
            changed = true;
        }
    }
    if (!changed)
        return;
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnPairedStateChanged)
        FOnPairedStateChanged(this);
}

void TqvPairDevice::ReportDelivery(bool ADelivered)
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnDelivery)
        FOnDelivery(this, ADelivered);
}

// Decides under the lock and connects after it, as ConnectOver takes FStateLock again. connectOver
// is the IP version to use, 0 for IPv4 and 1 for IPv6, and -1 leaves the connection as it is.
void TqvPairDevice::SetIPv4(const QString& AIP, quint16 APort)
{
    int connectOver = -1;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        TTCPClientThread* thread = FTCPClientThread.get();
        const bool down = thread && (thread->ConnectError() || thread->Lost());
        // A working IPv4 connection wins over the announcement: the new address is not even
        // recorded, so FIPv4 keeps naming where the thread goes.
        if (thread && !down && thread->IPVersion() == 0)
            return;
        // Without a thread even a known address takes the other branch, which connects. Repeated
        // calls alternate after failures: a thread that failed over IPv4 gives 1 when an IPv6
        // address is known, and if that one fails too, the next call gives 0.
        if (AIP == FIPv4 && APort == FIPv4Port && thread) {
            // One that failed tries the other IP version, when the device
            // gave an address of it.
            if (thread->ConnectError())
                connectOver = thread->IPVersion() == 0 && !FIPv6.isEmpty() ? 1 : 0;
            else if (down)
                connectOver = 0;
        } else {
            FIPv4 = AIP;
            FIPv4Port = APort;
            if (!thread || down)
                connectOver = 0;
        }
    }
    if (connectOver >= 0)
        ConnectOver(connectOver);
}

// The mirror of SetIPv4. A different scope counts as a different address, because the same
// link-local address on another interface is another destination.
void TqvPairDevice::SetIPv6(const QString& AIP, quint16 APort, uint32_t AScopeId)
{
    int connectOver = -1;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        TTCPClientThread* thread = FTCPClientThread.get();
        const bool down = thread && (thread->ConnectError() || thread->Lost());
        if (thread && !down && thread->IPVersion() == 1)
            return;
        if (AIP == FIPv6 && APort == FIPv6Port && AScopeId == FIPv6ScopeId && thread) {
            if (thread->ConnectError())
                connectOver = thread->IPVersion() == 1 && !FIPv4.isEmpty() ? 0 : 1;
            else if (down)
                connectOver = 1;
        } else {
            FIPv6 = AIP;
            FIPv6Port = APort;
            FIPv6ScopeId = AScopeId;
            if (!thread || down)
                connectOver = 1;
        }
    }
    if (connectOver >= 0)
        ConnectOver(connectOver);
}

// Works in two locked steps, because StopClientThread takes FStateLock itself and may call back.
// The old thread must be dealt with before the new one exists: stopping it clears FPendingTickets,
// which would otherwise wipe tickets asked of the new thread. With no address of the wanted
// version the device is left without a thread.
void TqvPairDevice::ConnectOver(int AIPVersion)
{
    TDetachedClient old;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        old = DetachClientThreadLocked();
    }
    // The connection it replaces stops at once and ends on its own: nobody
    // waits for it (the manager thread least of all).
    StopClientThread(std::move(old), 0);
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        QString host;
        quint16 port = 0;
        if (AIPVersion == 0 && !FIPv4.isEmpty()) {
            host = FIPv4;
            port = FIPv4Port;
        } else if (AIPVersion == 1 && !FIPv6.isEmpty()) {
            host = TIdUtils::HostWithScope(FIPv6, FIPv6ScopeId);
            port = FIPv6Port;
        }
        if (!host.isEmpty()) {
            FLogger->Log(QStringLiteral("连接: ") + FDeviceId + QLatin1Char(' ') + host + QLatin1Char(' ') +
                         QString::number(port));
            // Read after the detach raised it, so the new thread's events match until the next
            // detach. FStateLock is held through the assignment, so an early event that needs the
            // state waits until FTCPClientThread is set.
            const int generation = FGeneration;
            const QString address = AIPVersion == 1 ? FIPv6 : FIPv4;
            FTCPClientThread = MakeThread<TTCPClientThread>(
                AIPVersion, FLogger, [this, generation] { ClientFatalError(generation); },
                [this, generation] { ClientDisconnected(generation); },
                [this, generation, address](const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                                            const QString& AMessageId, const std::shared_ptr<TPairTaskReply>& AReply) {
                    return ClientMessage(generation, address, ADeviceId, ACommand, AMessage, AMessageId, AReply);
                },
                FCurrentDevice.FDeviceId, FDeviceId, port, host, FTimings, FBudget,
                [this, generation](const QString& ATicket) { ClientDelivered(generation, ATicket); });
        }
    }
    CheckPairedState();
}

// Takes ownership of the detached thread and releases it at the end. Callers must not hold
// FStateLock. However many messages and tickets were open, they lead to a single
// ReportDelivery(false).
void TqvPairDevice::StopClientThread(TDetachedClient AClient, uint32_t AWait)
{
    TClientPtr thread = std::move(AClient.Thread);
    if (!thread)
        return;
    thread->Quit();
    thread->Terminate();
    // What the thread had not delivered, and the confirmations asked of it,
    // count as not delivered (unless that was told when it failed).
    bool undelivered = !AClient.FailureReported && thread->Undelivered();
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        undelivered = !FPendingTickets.isEmpty() || undelivered;
        FPendingTickets.clear();
    }
    if (undelivered)
        ReportDelivery(false);
    thread->SetDontWaitWhenDestroy(true);
    thread->SetWaitFinishTimeout(AWait);
    thread.reset();
}

void TqvPairDevice::SetWelcomeMessage(const QString& AValue)
{
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (AValue == FWelcomeMessage)
            return;
        FWelcomeMessage = AValue;
    }
    CheckPairedState();
}

void TqvPairDevice::SetGroupId(const QString& AGroupId)
{
    std::lock_guard<std::mutex> guard(FStateLock);
    FGroupId = AGroupId;
}

// Matches the proof against the addresses recorded now. If SetIPv4 or SetIPv6 has since replaced
// the proven address, neither matches and the result is -1, although a proof exists.
int TqvPairDevice::ProvenIPVersionLocked() const
{
    if (FProven.isEmpty())
        return -1;
    if (FProven == FIPv4)
        return 0;
    return FProven == FIPv6 ? 1 : -1;
}

bool TqvPairDevice::ClientGoesToLocked(const QString& AAddress) const
{
    // The thread's host may carry an IPv6 scope, so it is brought to the common address text
    // before comparing.
    return FTCPClientThread && TIdUtils::AddressText(QHostAddress(FTCPClientThread->Host())) == AAddress;
}

bool TqvPairDevice::GoesToLocked(const QString& AAddress) const
{
    // (before the device proved itself: the connection being made there,
    // which sends nothing before the device's welcome on it proves it there)
    if (AAddress.isEmpty())
        return true;
    const bool working = FTCPClientThread && !FTCPClientThread->ConnectError();
    if (FProven.isEmpty())
        return working && ClientGoesToLocked(AAddress);
    // With a proof, a missing or failed connection is acceptable, because SendMessage then makes
    // one to the proven address. A working connection that goes elsewhere is not, as the message
    // would leave on it.
    return AAddress == FProven && (!working || ClientGoesToLocked(AAddress));
}

// True means queued, not delivered; ConfirmDelivery is the way to learn whether it arrived.
bool TqvPairDevice::SendMessage(const QString& ACommand, const QString& AMessage, const QString& AAddress)
{
    int reconnect = -1;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        // A message meant for the device at an address goes nowhere else.
        if (!GoesToLocked(AAddress)) {
            FLogger->Log(QStringLiteral("地址已变: ") + FDeviceId + QLatin1Char(' ') + AAddress + QStringLiteral(" -> ") +
                         FProven);
            return false;
        }
        if (!FTCPClientThread || FTCPClientThread->ConnectError()) {
            // The connection failed (a message given up, the device away):
            // it is made again to the proof's address for this message.
            reconnect = ProvenIPVersionLocked();
            if (reconnect < 0)
                return false;
        }
    }
    if (reconnect >= 0) {
        FLogger->Log(QStringLiteral("重新连接: ") + FDeviceId);
        ConnectOver(reconnect);
    }
    // The lock was free during the reconnect, so the thread and the proof may have changed;
    // everything is checked again before queuing.
    std::lock_guard<std::mutex> guard(FStateLock);
    if (!FTCPClientThread || FTCPClientThread->ConnectError() || !GoesToLocked(AAddress))
        return false;
    // Reserved commands go out with an empty id, the others with the next message id for this
    // device.
    const QString id = TPairDeviceIds::IsReservedCommand(ACommand) ? QString() : TPairMessageIds::Next(FDeviceId);
    FTCPClientThread->SendMessage(ACommand, AMessage, id);
    return true;
}

bool TqvPairDevice::ConfirmDelivery(const QString& AAddress)
{
    std::lock_guard<std::mutex> guard(FStateLock);
    if (!FTCPClientThread || FTCPClientThread->ConnectError() || !GoesToLocked(AAddress))
        return false;
    // The counter runs on across reconnects, so a ticket of an earlier thread is never mistaken
    // for a new one. The first ticket is "1".
    const QString ticket = QString::number(++FNextTicket);
    FPendingTickets.append(ticket);
    FTCPClientThread->ConfirmDelivery(ticket);
    return true;
}

bool TqvPairDevice::ContainsReceivedMessageId(const QString& AMessageId) const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FReceivedMessageIds.contains(AMessageId);
}

// The set answers lookups and the deque remembers the order of arrival; both must hold the same
// ids. A repeated id keeps its old place and is not renewed.
void TqvPairDevice::AddReceivedMessageId(const QString& AMessageId)
{
    std::lock_guard<std::mutex> guard(FStateLock);
    if (FReceivedMessageIds.contains(AMessageId))
        return;
    FReceivedMessageIds.insert(AMessageId);
    FReceivedOrder.push_back(AMessageId);
    // With a limit of 3 and a, b, c kept, adding d drops a. A limit of 0 or less still keeps the
    // newest id.
    while (static_cast<int>(FReceivedOrder.size()) > std::max(1, FTimings.MaxKeptMessageIds)) {
        FReceivedMessageIds.remove(FReceivedOrder.front());
        FReceivedOrder.pop_front();
    }
}

// The shutdown command has to be queued before the detach, which moves the thread out of the
// device. The proof and the welcome stay, but without a thread the device no longer counts as
// paired, and that is reported.
void TqvPairDevice::Disconnect()
{
    TDetachedClient client;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (FTCPClientThread && !FTCPClientThread->ConnectError())
            FTCPClientThread->SendMessage(TPairDeviceIds::ShutdownCommand(), QString(), QString());
        client = DetachClientThreadLocked();
    }
    StopClientThread(std::move(client), FTimings.StopWait);
    CheckPairedState();
}

// Unlike Disconnect it does not check the paired state, so the change is not reported here;
// undelivered messages still are.
void TqvPairDevice::Abandon()
{
    TDetachedClient client;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        client = DetachClientThreadLocked();
    }
    StopClientThread(std::move(client), 0);
}

// Since callbacks run under FLock, this waits for one in progress, and none runs after it returns.
// For the same reason it must not be called from inside a callback.
void TqvPairDevice::PrepareFree()
{
    std::lock_guard<std::mutex> guard(FLock);
    FOnMessageReceived = nullptr;
    FOnPairedStateChanged = nullptr;
    FOnFatalError = nullptr;
    FOnDelivery = nullptr;
}

QString TqvPairDevice::GroupId() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FGroupId;
}

QString TqvPairDevice::WelcomeMessage() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FWelcomeMessage;
}

bool TqvPairDevice::NotCompatible() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FNotCompatible;
}

QString TqvPairDevice::IPv4() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FIPv4;
}

quint16 TqvPairDevice::IPv4Port() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FIPv4Port;
}

QString TqvPairDevice::IPv6() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FIPv6;
}

quint16 TqvPairDevice::IPv6Port() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FIPv6Port;
}

uint32_t TqvPairDevice::IPv6ScopeId() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FIPv6ScopeId;
}

int TqvPairDevice::ClientIPVersion() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    // A failed thread still gives its version; -1 means there is no thread at all.
    return FTCPClientThread ? FTCPClientThread->IPVersion() : -1;
}

// Runs for what the client thread read. False means the message was not handed on; true means it
// was, and whether it was taken is answered through AReply. A welcome is handled here and gives
// true even when ClientWelcome ignores it as coming from a replaced thread.
bool TqvPairDevice::ClientMessage(int AGeneration, const QString& AAddress, const QString& ADeviceId,
                                  const QString& ACommand, const QString& AMessage, const QString& AMessageId,
                                  const std::shared_ptr<TPairTaskReply>& AReply)
{
    if (ACommand == TPairDeviceIds::WelcomeCommand()) {
        ClientWelcome(AGeneration, AMessage);
        return true;
    }
    // The peer leaves through our server, never through this connection.
    if (ACommand == TPairDeviceIds::ShutdownCommand())
        return false;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (AGeneration != FGeneration)
            return false;
    }
    std::lock_guard<std::mutex> guard(FLock);
    if (!FOnMessageReceived)
        return false;
    FOnMessageReceived(this, ADeviceId, ACommand, AMessage, AMessageId, AAddress, AReply);
    return true;
}

// Accepts a welcome only if it is valid and of the own group. It then stores it, answers with the
// own welcome carrying the port for this IP version, and moves the proof to where the thread goes.
// If the connection has failed meanwhile, the text is kept but nothing is answered or proved.
void TqvPairDevice::ClientWelcome(int AGeneration, const QString& AMessage)
{
    const TPairDeviceWelcomeMessageText welcome = TPairDeviceWelcomeMessageText::FromText(AMessage);
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (AGeneration != FGeneration)
            return;
        if (welcome.IsValid() && welcome.GroupId() == FCurrentDevice.FGroupId) {
            FGroupId = welcome.GroupId();
            FWelcomeMessage = welcome.Text();
            if (FTCPClientThread && !FTCPClientThread->ConnectError()) {
                const TPairDeviceWelcomeMessageText own(FCurrentDevice.FGroupId, FCurrentDevice.FWelcomeMessage,
                                                        FCurrentDevice.PortOf(FTCPClientThread->IPVersion()));
                FTCPClientThread->AnswerWelcome(own.AsText());
                // The device's own server answered here: it proves itself
                // at this address, afresh when it was away.
                const QString address = TIdUtils::AddressText(QHostAddress(FTCPClientThread->Host()));
                // A second welcome on a connection already present at the proven address changes
                // nothing. After a loss FPresent is false, so a welcome from the same address sets
                // FFreshProof.
                if (!FPresent || address != FProven) {
                    FFreshProof = !FProven.isEmpty();
                    FProven = address;
                }
                FPresent = true;
            }
        } else {
            FLogger->Log(QStringLiteral("不兼容: ") + FDeviceId);
            // Never reset, so from here on this object cannot count as paired.
            FNotCompatible = true;
        }
    }
    CheckPairedState();
}

// A loss that is not final only clears FPresent: the tickets stay open and nothing is told as
// undelivered, since ConnectError is still false.
void TqvPairDevice::ClientDisconnected(int AGeneration)
{
    bool undelivered = false;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (AGeneration != FGeneration)
            return;
        FPresent = false;
        // A connection that failed for good: what it had not delivered is
        // told now, once.
        if (FTCPClientThread && FTCPClientThread->ConnectError() && !FFailureReported) {
            FFailureReported = true;
            undelivered = FTCPClientThread->Undelivered() || !FPendingTickets.isEmpty();
            FPendingTickets.clear();
        }
    }
    CheckPairedState();
    if (undelivered)
        ReportDelivery(false);
}

// Counts as a failed delivery without asking whether anything was queued. The paired state is
// reported first, then the delivery, then the fatal error.
void TqvPairDevice::ClientFatalError(int AGeneration)
{
    bool report = false;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (AGeneration != FGeneration)
            return;
        FPresent = false;
        // If ClientDisconnected already handled this failure, the flag is set and no second report
        // follows.
        report = !std::exchange(FFailureReported, true);
        FPendingTickets.clear();
    }
    CheckPairedState();
    if (report)
        ReportDelivery(false);
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnFatalError)
        FOnFatalError(this);
}

void TqvPairDevice::ClientDelivered(int AGeneration, const QString& ATicket)
{
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        // A ticket that a failure or a stop already cleared is no longer in the list, so a late
        // confirmation cannot report success after the failure was told.
        if (AGeneration != FGeneration || !FPendingTickets.removeOne(ATicket))
            return;
    }
    ReportDelivery(true);
}
