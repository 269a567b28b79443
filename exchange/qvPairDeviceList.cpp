/*
 * Keeps the known devices in the order they were added and decides which one gives way to a
 * newcomer. The list owns its devices: Find and Add lend a pointer, while Take, TakeLast and
 * MakeRoomFor's callback hand ownership over. Add checks neither the caps nor the id, so for a new
 * device the caller asks Find, then MakeRoomFor, and adds it only when that answers true.
 */
#include "qvPairDeviceList.h"

#include <algorithm>
#include <utility>

TPairDeviceList::TPairDeviceList(const TPairTimings& ATimings) : FTimings(ATimings) {}

TqvPairDevice* TPairDeviceList::Find(const QString& ADeviceId) const
{
    for (const auto& device : FDevices)
        if (device->DeviceId() == ADeviceId)
            return device.get();
    return nullptr;
}

TqvPairDevice* TPairDeviceList::Add(TDevicePtr ADevice)
{
    FDevices.push_back(std::move(ADevice));
    // The pointer stays good while the vector grows, since only the owning pointers move; it ends
    // with the device after it is taken out.
    return FDevices.back().get();
}

TPairDeviceList::TDevicePtr TPairDeviceList::Take(const QString& ADeviceId)
{
    const auto it = std::find_if(FDevices.begin(), FDevices.end(),
                                 [&](const TDevicePtr& ADevice) { return ADevice->DeviceId() == ADeviceId; });
    if (it == FDevices.end())
        return nullptr;
    TDevicePtr device = std::move(*it);
    FDevices.erase(it);
    return device;
}

TPairDeviceList::TDevicePtr TPairDeviceList::TakeLast()
{
    if (FDevices.empty())
        return nullptr;
    TDevicePtr device = std::move(FDevices.back());
    FDevices.pop_back();
    return device;
}

bool TPairDeviceList::MakeRoomFor(const QString& AOrigin, const std::function<void(TDevicePtr)>& AForget)
{
    // A device that ever proved itself is paired: never forgotten for room,
    // also while it is away.
    const auto unpaired = [](const TDevicePtr& ADevice) { return !ADevice->HasProof(); };
    const int64_t now = FTimings.Now();
    // The oldest device not paired among those that APredicate picks,
    // preferring one that has had its time to pair.
    const auto oldestUnpaired = [&](const std::function<bool(const TqvPairDevice&)>& APredicate) {
        // The first match is the fallback when none has had its grace. With a grace of 10 at time
        // 100, a device created at 95 (age 5) is only remembered, and a later one created at 85
        // (age 15) is returned.
        auto found = FDevices.end();
        for (auto it = FDevices.begin(); it != FDevices.end(); ++it) {
            if (!unpaired(*it) || !APredicate(**it))
                continue;
            if (now - (*it)->Created() >= static_cast<int64_t>(FTimings.PairingGrace))
                return it;
            if (found == FDevices.end())
                found = it;
        }
        return found;
    };
    const auto forget = [&](std::vector<TDevicePtr>::iterator AIt) {
        // The device leaves the list before AForget runs, so the callback sees the list without
        // it. Iterators from before are invalid then, which is why both loops search and count
        // anew each round.
        TDevicePtr device = std::move(*AIt);
        FDevices.erase(AIt);
        AForget(std::move(device));
    };
    // Strangers from one address share a small quota.
    const auto fromOrigin = [&](const TqvPairDevice& ADevice) { return ADevice.Origin() == AOrigin; };
    for (;;) {
        // Paired devices of the address count too, though they cannot be forgotten. With a quota
        // of 2, one paired and one unpaired device make 2, so the unpaired one goes; two paired
        // ones turn the newcomer away.
        const auto count = std::count_if(FDevices.begin(), FDevices.end(),
                                         [&](const TDevicePtr& ADevice) { return fromOrigin(*ADevice); });
        if (count < std::max(1, FTimings.MaxDevicesPerAddress))
            break;
        const auto victim = oldestUnpaired(fromOrigin);
        if (victim == FDevices.end())
            return false;
        forget(victim);
    }
    for (;;) {
        const auto count = std::count_if(FDevices.begin(), FDevices.end(), unpaired);
        // Strictly below both caps, as the newcomer still has to be added. Devices forgotten in
        // earlier rounds stay forgotten even if a later round answers false.
        if (count < std::max(1, FTimings.MaxUnpairedDevices) &&
            static_cast<int>(FDevices.size()) < std::max(1, FTimings.MaxDevices))
            return true;
        const auto victim = oldestUnpaired([](const TqvPairDevice&) { return true; });
        if (victim == FDevices.end())
            return false;
        forget(victim);
    }
}

TqvPairDeviceInfoArray TPairDeviceList::Paired(const std::function<bool(const QString& ADeviceId)>& AHeard) const
{
    TqvPairDeviceInfoArray paired;
    // AHeard is asked only about devices that are not successfully paired and failed since their
    // proof; without it those are left out.
    for (const auto& device : FDevices)
        if (device->SuccessPaired() || (AHeard && device->FailedSinceProof() && AHeard(device->DeviceId())))
            paired.append({device->WelcomeMessage(), device->DeviceId(), device->ProvenAddress(), device->Disputed()});
    std::sort(paired.begin(), paired.end(), [](const TqvPairDeviceInfo& A, const TqvPairDeviceInfo& B) {
        return QString::compare(A.FDeviceId, B.FDeviceId, Qt::CaseSensitive) < 0;
    });
    return paired;
}

void TPairDeviceList::TakeProofs(QHash<QString, QString>& AProofs, QSet<QString>& AFresh)
{
    for (const auto& device : FDevices) {
        const QString address = device->ProvenAddress();
        // Entries are added to what the caller passes in, and a newer address replaces the one
        // held for the same id.
        if (!address.isEmpty())
            AProofs.insert(device->DeviceId(), address);
        if (device->TakeFreshProof())
            AFresh.insert(device->DeviceId());
    }
}
