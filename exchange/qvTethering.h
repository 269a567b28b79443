#pragma once

// The program's own classes for app tethering, registered in place of the
// framework's defaults: a network adapter whose background threads are
// tracked and disposed of when it stops, its communication thread and thread
// timer, and an application profile that serialises connection attempts per
// remote profile and sends strings asynchronously, retrying once a second.
// The program itself makes no tethering manager; device pairing and
// synchronisation use qvPairDevice.

#include "TetheringFramework.h"
#include "qvThread.h"
#include "qvThreadedQueue.h"

#include <map>
#include <memory>
#include <mutex>

class TqvTetheringNetworkManagerCommunicationThread : public TTetheringNetworkManagerCommunicationThread {
public:
    explicit TqvTetheringNetworkManagerCommunicationThread(TTetheringNetworkAdapter* AAdapter)
        : TTetheringNetworkManagerCommunicationThread(AAdapter)
    {
    }
};

class TqvThreadTimer : public TTetheringThreadTimer {
public:
    TqvThreadTimer(uint32_t AInterval, bool ARepeat, std::function<void()> AOnTimer)
        : TTetheringThreadTimer(AInterval, ARepeat, std::move(AOnTimer))
    {
    }
};

class TqvTetheringNetworkAdapter : public TTetheringNetworkAdapter {
public:
    explicit TqvTetheringNetworkAdapter(const TTetheringConfig& AConfig = TTetheringConfig());
    // Frees the thread list first, then does the framework's work.
    ~TqvTetheringNetworkAdapter() override;
    void StopAdapter() override;
    // The tracked background threads (for tests): -1 without a list.
    int BackgroundThreadCount() const;

protected:
    // Frees the current thread list (disposing of its threads), makes a new
    // one and the program's communication thread.
    TqvThreadPtr<TTetheringNetworkManagerCommunicationThread> CreateCommunicationThread() override;
    TqvThreadPtr<TqvThread> CreateThreadTimer(uint32_t AInterval, std::function<void()> AOnTimer) override;
    // An anonymous thread of the thread list, started at once.
    void RunInBackground(std::function<void()> AProc) override;

private:
    void FreeThreadList();

    mutable std::mutex FListLock;
    std::unique_ptr<TqvThreadObjList> FThreadObjList;
};

// One string queued for a remote profile.
struct TSendStringInfo {
    TTetheringProfileInfo Profile;
    QString Desc;
    QString Str;
    bool operator==(const TSendStringInfo&) const = default;
};

class TqvTetheringAppProfile;

// Sends the queued strings one at a time, each until it went out.
class TSendStringThread : public TqvThread {
public:
    TSendStringThread(bool ACreateSuspended, TqvTetheringAppProfile* AProfile);
    void Enqueue(const TTetheringProfileInfo& AProfile, const QString& ADescription, const QString& AString);
    void ClearQueue();
    // Asks the thread to end and shuts the queue down.
    void ShutDown();

protected:
    void Execute() override;
    void BeforeDestroy() override { ShutDown(); }

private:
    bool SendOnce(const TSendStringInfo& AInfo);

    TqvThreadedQueue<TSendStringInfo> FInfos;
    TqvTetheringAppProfile* const FProfile;
};

class TqvTetheringAppProfile : public TTetheringAppProfile {
public:
    TqvTetheringAppProfile();
    ~TqvTetheringAppProfile() override;

    // Takes the remote profile's connect lock, waiting at most the connect
    // lock time (200 ms); fails when it cannot be taken.
    bool Connect(const TTetheringProfileInfo& AProfile) override;
    // A manager of none first ends the sender.
    void SetManager(TTetheringManager* AManager) override;

    // Queues the string for the sender thread (made on first use); with
    // AClearQueue the current sender and what it still holds are dropped.
    bool SendStringAsync(const TTetheringProfileInfo& AProfile, const QString& ADescription, const QString& AString,
                         bool AClearQueue);
    // Waits up to the terminate time (10 s) for the sender to end, then shuts
    // it down and frees it.
    void TerminateSendingStringThread();
    // Sends one string now: Str (Desc when Str is empty) as UTF-8.
    bool SendString(const TSendStringInfo& AInfo);

    // The lock of a remote profile, made on first use; the profile owns it.
    std::timed_mutex& GetConnectLock(const TTetheringProfileInfo& AProfile);

    uint32_t ConnectLockTimeout() const { return FConnectLockTimeout; }
    void SetConnectLockTimeout(uint32_t AValue) { FConnectLockTimeout = AValue; }
    uint32_t SendRetryPause() const { return FSendRetryPause; }
    void SetSendRetryPause(uint32_t AValue) { FSendRetryPause = AValue; }
    uint32_t TerminateWait() const { return FTerminateWait; }
    void SetTerminateWait(uint32_t AValue) { FTerminateWait = AValue; }
    bool HasSendStringThread() const;

private:
    mutable std::mutex FSenderLock;
    TqvThreadPtr<TSendStringThread> FSendStringThread;
    std::unique_ptr<TqvThreadObjList> FThreadObjList;
    std::mutex FConnectLocksLock;
    std::map<QString, std::unique_ptr<std::timed_mutex>> FConnectLocks;
    std::atomic<uint32_t> FConnectLockTimeout{200};
    std::atomic<uint32_t> FSendRetryPause{1000};
    std::atomic<uint32_t> FTerminateWait{10000};
};

// Registers the adapter "Network" (and "Bluetooth" as not available) and the
// profile "APPLICATION" with "TCP" over "Network" and over "Bluetooth".
void RegisterTetheringClasses();
void UnregisterTetheringClasses();
