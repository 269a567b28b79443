#include "qvPairClaims.h"

#include <QElapsedTimer>
#include <QThread>

#include <utility>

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

bool TPairClaims::HeardLocked(const TEntry& AEntry) const
{
    if (AEntry.State != TState::Trusted)
        return false;
    const auto proofs = FProofs.constFind(AEntry.Claim.DeviceId);
    return proofs == FProofs.constEnd() || proofs->isEmpty() || proofs->contains(AEntry.Claim.Address);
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
    for (;;) {
        bool bound = false;
        TEntry claim;
        {
            std::lock_guard<std::mutex> guard(FLock);
            const auto self = FEntries.find(AToken);
            if (self == FEntries.end() || self->State == TState::Closed)
                return false;
            const QStringList proofs = FProofs.value(deviceId);
            const bool proven = proofs.isEmpty() || proofs.contains(self->Claim.Address);
            const auto holder = FBindings.constFind(deviceId);
            if (holder != FBindings.constEnd() && holder.value() != AToken) {
                const auto other = FEntries.find(holder.value());
                // A claim from an address where the device proved itself
                // takes the id from one that is not heard.
                if (other == FEntries.end() || other->State == TState::Closed) {
                    FBindings.remove(deviceId);
                } else if (!proofs.isEmpty() && proven && !HeardLocked(*other)) {
                    FLogger->Log(QStringLiteral("TCPServer 让出: ") + deviceId + QLatin1Char(' ') +
                                 other->Claim.Address + QStringLiteral(" -> ") + self->Claim.Address);
                    other->State = TState::Closed;
                    FBindings.remove(deviceId);
                }
            }
            if (!FBindings.contains(deviceId)) {
                FBindings.insert(deviceId, AToken);
                const QString address = self->Claim.Address;
                self->Claim = AClaim;
                self->Claim.Address = address;
                self->State = proven ? TState::Trusted : TState::Proving;
                claim = *self;
                bound = true;
            } else if (FBindings.value(deviceId) == AToken) {
                // The device welcomes again on its connection: its news is
                // taken while the connection is heard.
                self->Claim.Update = AClaim.Update;
                if (!HeardLocked(*self))
                    return true;
                claim = *self;
                bound = true;
            }
        }
        if (bound) {
            if (claim.State == TState::Trusted)
                AFollowUp.Updates.append(claim.Claim.Update);
            else
                AFollowUp.ToProve.append(claim.Claim);
            return true;
        }
        if (timer.elapsed() >= FTimings.RebindWait || (AStop && AStop()))
            return false;
        QThread::msleep(FTimings.ReadStep);
    }
}

void TPairClaims::Release(quint64 AToken)
{
    std::lock_guard<std::mutex> guard(FLock);
    FEntries.remove(AToken);
    for (auto it = FBindings.begin(); it != FBindings.end();)
        it = it.value() == AToken ? FBindings.erase(it) : std::next(it);
}

void TPairClaims::ReleaseDevice(const QString& ADeviceId)
{
    std::lock_guard<std::mutex> guard(FLock);
    FBindings.remove(ADeviceId);
    for (TEntry& entry : FEntries)
        if (entry.Claim.DeviceId == ADeviceId)
            entry.State = TState::Closed;
}

bool TPairClaims::State(quint64 AToken, bool& AHeard, bool& APaired) const
{
    AHeard = false;
    APaired = false;
    std::lock_guard<std::mutex> guard(FLock);
    const auto it = FEntries.constFind(AToken);
    if (it == FEntries.constEnd() || it->State == TState::Closed)
        return false;
    if (it->Claim.DeviceId.isEmpty())
        return true;
    const auto binding = FBindings.constFind(it->Claim.DeviceId);
    if (binding == FBindings.constEnd() || binding.value() != AToken)
        return false;
    AHeard = HeardLocked(*it);
    APaired = AHeard && !FProofs.value(it->Claim.DeviceId).isEmpty();
    return true;
}

bool TPairClaims::IsPairedAddress(const QString& AAddress) const
{
    std::lock_guard<std::mutex> guard(FLock);
    for (const QStringList& addresses : FProofs)
        if (addresses.contains(AAddress))
            return true;
    return false;
}

bool TPairClaims::IsPairedConnection(const TqvThread* AThread) const
{
    std::lock_guard<std::mutex> guard(FLock);
    for (const TEntry& entry : FEntries)
        if (entry.Thread == AThread)
            return HeardLocked(entry) && !FProofs.value(entry.Claim.DeviceId).isEmpty();
    return false;
}

TPairClaims::TFollowUp TPairClaims::SetProofs(const QHash<QString, QStringList>& AProofs,
                                              const QSet<QString>& AReturned)
{
    TFollowUp followUp;
    std::lock_guard<std::mutex> guard(FLock);
    for (auto it = AProofs.constBegin(); it != AProofs.constEnd(); ++it)
        if (FProofs.value(it.key()) != it.value())
            FLogger->Log(QStringLiteral("已证实: ") + it.key() + QLatin1Char(' ') + it.value().join(QLatin1Char(',')));
    FProofs = AProofs;
    for (TEntry& entry : FEntries) {
        if (entry.Claim.DeviceId.isEmpty() || entry.State == TState::Closed)
            continue;
        const QStringList addresses = FProofs.value(entry.Claim.DeviceId);
        if (addresses.isEmpty() || addresses.contains(entry.Claim.Address)) {
            // Proved now where the claim waits.
            if (entry.State == TState::Proving) {
                entry.State = TState::Trusted;
                followUp.Updates.append(entry.Claim.Update);
            }
            continue;
        }
        if (AReturned.contains(entry.Claim.DeviceId)) {
            // The device proved itself afresh elsewhere.
            FLogger->Log(QStringLiteral("TCPServer 关闭: ") + entry.Claim.DeviceId + QLatin1Char(' ') +
                         entry.Claim.Address);
            entry.State = TState::Closed;
        } else if (entry.State == TState::Trusted) {
            // Taken before the device proved itself elsewhere: held until it
            // proves itself here too.
            entry.State = TState::Proving;
            followUp.ToProve.append(entry.Claim);
        }
    }
    return followUp;
}

void TPairClaims::ProofFailed(const QString& ADeviceId, const QString& AAddress)
{
    std::lock_guard<std::mutex> guard(FLock);
    for (TEntry& entry : FEntries)
        if (entry.Claim.DeviceId == ADeviceId && entry.Claim.Address == AAddress && entry.State == TState::Proving) {
            FLogger->Log(QStringLiteral("TCPServer 拒绝: ") + ADeviceId + QLatin1Char(' ') + AAddress);
            entry.State = TState::Closed;
        }
}
