#pragma once

// Looking for a device's server at one address: what proves a device there.

#include "qvPairDeviceTypes.h"
#include "qvThread.h"

#include <QString>

#include <functional>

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
