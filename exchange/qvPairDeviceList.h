#pragma once

// The devices a pairing component knows, with the caps on how many it keeps
// (the manager thread's registry, used on that thread only).
//
// A device is kept from the first announcement or welcome that names it
// until it leaves (its shutdown command) or is forgotten to make room. A
// device that ever proved itself (TqvPairDevice::HasProof) counts as paired
// and is never forgotten to make room, also while it is away. Of the others,
// at most the timings' MaxUnpairedDevices are kept and at most
// MaxDevicesPerAddress first heard of from one address; MaxDevices in all. A
// newcomer makes room by the oldest device not paired (of its own address
// first), one that has had the pairing grace before a newer one, and is not
// taken in when every device in its way is paired.

#include "qvPairDeviceTypes.h"
#include "qvPairedDevice.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TPairDeviceList {
public:
    using TDevicePtr = std::unique_ptr<TqvPairDevice>;

    explicit TPairDeviceList(const TPairTimings& ATimings);

    // The device with the id (exact match), null when none.
    TqvPairDevice* Find(const QString& ADeviceId) const;
    TqvPairDevice* Add(TDevicePtr ADevice);
    // Takes the device with the id out of the list (null when none).
    TDevicePtr Take(const QString& ADeviceId);
    // Takes the device added last out of the list (null when empty).
    TDevicePtr TakeLast();
    // Makes room for a device not heard of before from AOrigin: hands each
    // device it takes out of the list to AForget; false when every device in
    // the way is paired (nothing more is taken out then).
    bool MakeRoomFor(const QString& AOrigin, const std::function<void(TDevicePtr)>& AForget);
    // The paired devices as the application sees them, sorted by device id
    // (ordinal, case-sensitive). A device with a proof whose outgoing
    // connection failed (a message given up, or it could not be made again)
    // stays among them while AHeard answers that a connection of its own is
    // heard (what it asks is answered on a new connection); it leaves once
    // it is not.
    TqvPairDeviceInfoArray Paired(const std::function<bool(const QString& ADeviceId)>& AHeard = {}) const;
    // The proofs of the devices that have one, and the devices whose proof
    // started afresh since the last call.
    void TakeProofs(QHash<QString, QString>& AProofs, QSet<QString>& AFresh);

private:
    const TPairTimings FTimings;
    std::vector<TDevicePtr> FDevices;
};
