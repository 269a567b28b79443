/*
 * Decides which connection may speak for a device id. Open registers a connection under a token,
 * Claim ties it to a device, and Release forgets it; in between its entry is open, proving,
 * trusted or closed. FBindings names the token that holds each id, and FProofs the address where
 * each device has proved itself. SetProofs replaces those addresses and settles the waiting claims
 * again, while ProofFailed turns them down. One mutex guards these tables, and further work such
 * as updates to apply or addresses to prove is handed back to the caller in a TFollowUp.
 */
#include "qvPairClaims.h"

#include <QElapsedTimer>
#include <QThread>

#include <utility>

// ALogger must be set, since claims are logged through it without a test.
TPairClaims::TPairClaims(const QString& AOwnDeviceId, const TPairTimings& ATimings, TPairLoggerPtr ALogger)
    : FOwnDeviceId(AOwnDeviceId), FTimings(ATimings), FLogger(std::move(ALogger))
{
}

quint64 TPairClaims::Open(const QString& AAddress, const TqvThread* AThread)
{
    const quint64 token = ++FNextToken;
    std::lock_guard<std::mutex> guard(FLock);
    TEntry& entry = FEntries[token];
    entry.Thread = AThread;
    entry.Claim.Address = AAddress;
    return token;
}

// Being trusted is not enough: once a device has a proof, only a connection from that very address
// is heard. A device without a proof is heard from wherever its trusted connection comes. FLock
// must be held, as for the other methods ending in Locked.
bool TPairClaims::HeardLocked(const TEntry& AEntry) const
{
    if (AEntry.State != TState::Trusted)
        return false;
    const QString proof = FProofs.value(AEntry.Claim.DeviceId);
    return proof.isEmpty() || proof == AEntry.Claim.Address;
}

// Only marks the entry, which stays listed until Release so that State can tell its connection to
// end. The binding may still name the closed token; Claim and SetProofs treat such a holder as
// gone. The logger runs under FLock and must not call back into this object.
void TPairClaims::CloseLocked(TEntry& AEntry, const QString& ALogText)
{
    FLogger->Log(ALogText + AEntry.Claim.DeviceId + QLatin1Char(' ') + AEntry.Claim.Address);
    AEntry.State = TState::Closed;
}

// Overwrites the binding, so the caller must have made sure that no other live connection holds
// the id.
void TPairClaims::TakeLocked(quint64 AToken, TEntry& AEntry, TFollowUp& AFollowUp)
{
    FBindings.insert(AEntry.Claim.DeviceId, AToken);
    AEntry.State = TState::Trusted;
    AFollowUp.Updates.append(AEntry.Claim.Update);
}

bool TPairClaims::Claim(quint64 AToken, const TClaim& AClaim, const std::function<bool()>& AStop, TFollowUp& AFollowUp)
{
    const QString& deviceId = AClaim.DeviceId;
    // Nobody speaks for this component but itself.
    if (deviceId == FOwnDeviceId)
        return false;
    // The connection that holds the id may just be closing (a peer that
    // reconnects): it is given a moment.
    QElapsedTimer timer;
    timer.start();
    // Each turn looks everything up afresh under the lock, because other threads may change the
    // tables during the sleep. The inner block ends before the sleep, so that a closing connection
    // can get the lock and release its id.
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(FLock);
            const auto self = FEntries.find(AToken);
            if (self == FEntries.end() || self->State == TState::Closed)
                return false;
            // A claim still being proved only stores the newer update here; TakeLocked hands it
            // out if the claim is trusted later.
            if (self->Claim.DeviceId == deviceId && self->State != TState::Open) {
                // The device welcomes again on its connection: its news is
                // taken while the connection is heard.
                self->Claim.Update = AClaim.Update;
                if (HeardLocked(*self))
                    AFollowUp.Updates.append(self->Claim.Update);
                return true;
            }
            const QString proof = FProofs.value(deviceId);
            const bool atProof = proof.isEmpty() || proof == self->Claim.Address;
            const auto holder = FBindings.constFind(deviceId);
            if (holder != FBindings.constEnd()) {
                const auto other = FEntries.find(holder.value());
                if (other == FEntries.end() || other->State == TState::Closed) {
                    FBindings.remove(deviceId);
                } else if (atProof && !proof.isEmpty() && !HeardLocked(*other)) {
                    // A claim from the proof's address takes the id from one
                    // that is not heard.
                    FLogger->Log(QStringLiteral("TCPServer 让出: ") + deviceId + QLatin1Char(' ') +
                                 other->Claim.Address + QStringLiteral(" -> ") + self->Claim.Address);
                    other->State = TState::Closed;
                    FBindings.remove(deviceId);
                }
            }
            // Kept aside because the assignments below replace the whole claim, while the address
            // given to Open must stay the one that counts.
            const QString address = self->Claim.Address;
            if (!atProof) {
                // Looked for at its address; it holds the id (unheard) only
                // when nobody does.
                self->Claim = AClaim;
                self->Claim.Address = address;
                self->State = TState::Proving;
                if (!FBindings.contains(deviceId))
                    FBindings.insert(deviceId, AToken);
                AFollowUp.ToProve.append(self->Claim);
                return true;
            }
            if (!FBindings.contains(deviceId)) {
                self->Claim = AClaim;
                self->Claim.Address = address;
                TakeLocked(AToken, *self, AFollowUp);
                return true;
            }
        }
        // Tested after an attempt, so even a stopping caller gets one try. If RebindWait were 500
        // and ReadStep 100, the id would be tried about six times, from 0 to 500 ms.
        if (timer.elapsed() >= FTimings.RebindWait || (AStop && AStop()))
            return false;
        QThread::msleep(FTimings.ReadStep);
    }
}

bool TPairClaims::Release(quint64 AToken)
{
    std::lock_guard<std::mutex> guard(FLock);
    const auto entry = FEntries.constFind(AToken);
    // Worked out before the entry and its bindings go; the result tells the caller whether the
    // device has just lost the connection it was heard on.
    const bool heard = entry != FEntries.constEnd() && FBindings.value(entry->Claim.DeviceId) == AToken &&
                       HeardLocked(*entry);
    FEntries.remove(AToken);
    for (auto it = FBindings.begin(); it != FBindings.end();)
        it = it.value() == AToken ? FBindings.erase(it) : std::next(it);
    return heard;
}

bool TPairClaims::Heard(const QString& ADeviceId) const
{
    std::lock_guard<std::mutex> guard(FLock);
    const auto binding = FBindings.constFind(ADeviceId);
    if (binding == FBindings.constEnd())
        return false;
    const auto entry = FEntries.constFind(binding.value());
    return entry != FEntries.constEnd() && HeardLocked(*entry);
}

// Closes each connection that claimed the device, waiting ones included, but leaves its proof in
// place.
void TPairClaims::ReleaseDevice(const QString& ADeviceId)
{
    std::lock_guard<std::mutex> guard(FLock);
    FBindings.remove(ADeviceId);
    for (TEntry& entry : FEntries)
        if (entry.Claim.DeviceId == ADeviceId)
            entry.State = TState::Closed;
}

// False means the connection has no standing any more: unknown, closed, or no longer the holder of
// its id. True with AHeard false means that it has not claimed yet or is still being proved.
// APaired needs a proof on top of being heard.
bool TPairClaims::State(quint64 AToken, bool& AHeard, bool& APaired) const
{
    AHeard = false;
    APaired = false;
    std::lock_guard<std::mutex> guard(FLock);
    const auto it = FEntries.constFind(AToken);
    if (it == FEntries.constEnd() || it->State == TState::Closed)
        return false;
    // A claim waits unheard while the device is looked for at its address.
    if (it->Claim.DeviceId.isEmpty() || it->State == TState::Proving)
        return true;
    const auto binding = FBindings.constFind(it->Claim.DeviceId);
    if (binding == FBindings.constEnd() || binding.value() != AToken)
        return false;
    AHeard = HeardLocked(*it);
    APaired = AHeard && FProofs.contains(it->Claim.DeviceId);
    return true;
}

bool TPairClaims::IsPairedAddress(const QString& AAddress) const
{
    std::lock_guard<std::mutex> guard(FLock);
    for (const QString& proof : FProofs)
        if (proof == AAddress)
            return true;
    return false;
}

// The thread pointer serves only as a key and is not followed. The first entry with that thread
// decides.
bool TPairClaims::IsPairedConnection(const TqvThread* AThread) const
{
    std::lock_guard<std::mutex> guard(FLock);
    for (const TEntry& entry : FEntries)
        if (entry.Thread == AThread)
            return HeardLocked(entry) && FProofs.contains(entry.Claim.DeviceId);
    return false;
}

TPairClaims::TFollowUp TPairClaims::SetProofs(const QHash<QString, QString>& AProofs, const QSet<QString>& AFresh)
{
    TFollowUp followUp;
    std::lock_guard<std::mutex> guard(FLock);
    for (auto it = AProofs.constBegin(); it != AProofs.constEnd(); ++it)
        if (FProofs.value(it.key()) != it.value())
            FLogger->Log(QStringLiteral("已证实: ") + it.key() + QLatin1Char(' ') + it.value());
    // The claims heard at the devices' proofs so far.
    QSet<quint64> heard;
    // Must run before FProofs is replaced, since HeardLocked judges by the proofs in force.
    for (auto it = FEntries.cbegin(); it != FEntries.cend(); ++it)
        if (HeardLocked(it.value()) && FProofs.contains(it->Claim.DeviceId))
            heard.insert(it.key());
    // Replaces the whole table, so a device missing from AProofs has no proof from here on.
    FProofs = AProofs;
    // The claims from outside each device's proof.
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
        TEntry& entry = it.value();
        if (entry.Claim.DeviceId.isEmpty() || entry.State == TState::Closed)
            continue;
        const QString proof = FProofs.value(entry.Claim.DeviceId);
        if (proof.isEmpty() || proof == entry.Claim.Address)
            continue;
        // Say D is heard at address A and now proves itself afresh at B: the connection at A is
        // closed, D is reported as disputed, and a claim waiting at B can take the id in the last
        // pass.
        if (AFresh.contains(entry.Claim.DeviceId)) {
            // The device proved itself afresh elsewhere: a connection of it
            // heard at its earlier proof makes it disputed.
            if (heard.contains(it.key()))
                followUp.Disputed.insert(entry.Claim.DeviceId);
            CloseLocked(entry, QStringLiteral("TCPServer 关闭: "));
        } else if (entry.State == TState::Trusted) {
            // Heard before the device first proved itself elsewhere: held
            // until it proves itself here too.
            entry.State = TState::Proving;
            followUp.ToProve.append(entry.Claim);
        }
    }
    // The claims waiting at a proof's address: the one that holds the id
    // first, then those that wait without it.
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
        TEntry& entry = it.value();
        if (entry.State == TState::Proving && FProofs.value(entry.Claim.DeviceId) == entry.Claim.Address &&
            FBindings.value(entry.Claim.DeviceId) == it.key())
            TakeLocked(it.key(), entry, followUp);
    }
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
        TEntry& entry = it.value();
        const QString& deviceId = entry.Claim.DeviceId;
        if (entry.State != TState::Proving || FProofs.value(deviceId) != entry.Claim.Address)
            continue;
        const auto holder = FEntries.find(FBindings.value(deviceId));
        if (holder != FEntries.end() && holder.key() != it.key() && holder->State != TState::Closed) {
            if (holder->Claim.Address == entry.Claim.Address) {
                // Another connection from there holds the id.
                CloseLocked(entry, QStringLiteral("TCPServer 拒绝: "));
                continue;
            }
            // A holder from another address gives way to the one at the proof. It may already
            // stand in ToProve from the first pass; Waiting tells whether a proof is still wanted.
            CloseLocked(holder.value(), QStringLiteral("TCPServer 关闭: "));
        }
        TakeLocked(it.key(), entry, followUp);
    }
    return followUp;
}

// Touches only claims still being proved from that address; trusted connections, and claims of the
// same device from elsewhere, stay as they are.
void TPairClaims::ProofFailed(const QString& ADeviceId, const QString& AAddress)
{
    std::lock_guard<std::mutex> guard(FLock);
    for (TEntry& entry : FEntries)
        if (entry.Claim.DeviceId == ADeviceId && entry.Claim.Address == AAddress && entry.State == TState::Proving)
            CloseLocked(entry, QStringLiteral("TCPServer 拒绝: "));
}

bool TPairClaims::Waiting(const QString& ADeviceId, const QString& AAddress) const
{
    std::lock_guard<std::mutex> guard(FLock);
    for (const TEntry& entry : FEntries)
        if (entry.State == TState::Proving && entry.Claim.DeviceId == ADeviceId && entry.Claim.Address == AAddress)
            return true;
    return false;
}
