#pragma once

// Looking for devices' servers at addresses: what proves a device there.

#include "qvPairDeviceTypes.h"
#include "qvThread.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// Looks for devices' servers, every search at once on one thread: each
// connects (within the connect time-out) and waits for the first unit (within
// the proof time-out, small units only), which must be the device's welcome
// of the own group; it sends nothing and closes. The outcome of each search is
// told once (on this thread), unless it was given up first.
class TPairProofThread : public TqvThread {
public:
    // The device looked for and where.
    using TSearch = TPairSearchTarget;
    using TDoneEvent = std::function<void(const TSearch& ASearch, bool AProved)>;

    // Starts at once (MakeThread).
    TPairProofThread(const QString& AGroupId, const TPairTimings& ATimings, TPairLoggerPtr ALogger,
                     TDoneEvent AOnDone);
    // Starts a search (the thread takes it up within a read step).
    void Search(const TSearch& ASearch);
    // The search for the device at the address ends untold.
    void GiveUp(const QString& ADeviceId, const QString& AAddress);

protected:
    void Execute() override;
    void BeforeDestroy() override { Terminate(); }

private:
    struct TRunning;
    // Opens the search's connection; false when it failed at once.
    bool Open(TRunning& ARunning);
    // Reads what came; true when the search is over (AProved its outcome).
    bool Read(TRunning& ARunning, bool& AProved);
    void Finish(TRunning& ARunning, bool AProved);

    const QString FGroupId;
    const TPairTimings FTimings;
    TPairLoggerPtr FLogger;
    TDoneEvent FOnDone;
    std::mutex FLock;
    // Wakes the idle thread for a new search.
    std::condition_variable FWake;
    std::vector<TSearch> FNew;
    std::vector<TSearch> FGivenUp;
};
