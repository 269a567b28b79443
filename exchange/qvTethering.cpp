/*
 * Adds tracked background threads to the framework's network adapter and a queued sender to its
 * application profile, and registers both. The adapter keeps its threads in a list guarded by
 * FListLock, which is freed on stop and replaced for each new communication thread. The profile
 * passes strings to one sender thread, which calls back into the profile to connect, send and
 * disconnect. That thread therefore has to end before the profile loses its manager or its
 * members.
 */
#include "qvTethering.h"

#include "qvErrorReport.h"

// ================================================ TqvTetheringNetworkAdapter

TqvTetheringNetworkAdapter::TqvTetheringNetworkAdapter(const TTetheringConfig& AConfig)
    : TTetheringNetworkAdapter(AConfig)
{
}

TqvTetheringNetworkAdapter::~TqvTetheringNetworkAdapter()
{
    StopDiscoveryTimer();
    FreeThreadList();
}

void TqvTetheringNetworkAdapter::FreeThreadList()
{
    // The list is moved out under the lock but destroyed after its release: the list's destructor
    // waits for threads, and one of them may call RunInBackground, which needs the same lock.
    std::unique_ptr<TqvThreadObjList> list;
    {
        std::lock_guard<std::mutex> guard(FListLock);
        list = std::move(FThreadObjList);
    }
    list.reset();
}

void TqvTetheringNetworkAdapter::StopAdapter()
{
    FreeThreadList();
    TTetheringNetworkAdapter::StopAdapter();
}

int TqvTetheringNetworkAdapter::BackgroundThreadCount() const
{
    std::lock_guard<std::mutex> guard(FListLock);
    return FThreadObjList ? FThreadObjList->Count() : -1;
}

TqvThreadPtr<TTetheringNetworkManagerCommunicationThread> TqvTetheringNetworkAdapter::CreateCommunicationThread()
{
    FreeThreadList();
    {
        std::lock_guard<std::mutex> guard(FListLock);
        FThreadObjList = std::make_unique<TqvThreadObjList>();
    }
    return TqvThreadPtr<TTetheringNetworkManagerCommunicationThread>(
        new TqvTetheringNetworkManagerCommunicationThread(this));
}

TqvThreadPtr<TqvThread> TqvTetheringNetworkAdapter::CreateThreadTimer(uint32_t AInterval,
                                                                      std::function<void()> AOnTimer)
{
    return TqvThreadPtr<TqvThread>(new TqvThreadTimer(AInterval, false, std::move(AOnTimer)));
}

void TqvTetheringNetworkAdapter::RunInBackground(std::function<void()> AProc)
{
    // The lock is held until the thread has started; otherwise FreeThreadList could destroy the
    // thread between its creation and Start.
    std::lock_guard<std::mutex> guard(FListLock);
    if (!FThreadObjList)
        FThreadObjList = std::make_unique<TqvThreadObjList>();
    FThreadObjList->CreateAnonymousThread(std::move(AProc))->Start();
}

// ========================================================= TSendStringThread

TSendStringThread::TSendStringThread(bool ACreateSuspended, TqvTetheringAppProfile* AProfile)
    : TqvThread(ACreateSuspended), FInfos(10, INFINITE, INFINITE, true), FProfile(AProfile)
{
}

void TSendStringThread::Enqueue(const TTetheringProfileInfo& AProfile, const QString& ADescription,
                                const QString& AString)
{
    FInfos.PushItem({AProfile, ADescription, AString});
}

void TSendStringThread::ClearQueue()
{
    FInfos.Clear();
}

void TSendStringThread::ShutDown()
{
    // The sender can be waiting in two places: Terminate ends a retry pause, and shutting the
    // queue down is for a wait in PopItem.
    Terminate();
    FInfos.DoShutDown();
}

bool TSendStringThread::SendOnce(const TSendStringInfo& AInfo)
{
    if (FProfile->IsConnected(AInfo.Profile))
        return FProfile->SendString(AInfo);
    return FProfile->Connect(AInfo.Profile) && !Terminated() && FProfile->IsConnected(AInfo.Profile) &&
           FProfile->SendString(AInfo);
}

void TSendStringThread::Execute()
{
    while (!Terminated() && !FInfos.ShutDown() && FProfile) {
        TSendStringInfo info;
        if (FInfos.PopItem(info) != TWaitResult::wrSignaled)
            break;
        // The same string is tried again until it goes out, so a remote profile that cannot be
        // reached holds back the strings behind it. A string still unsent when the thread is told
        // to end is dropped.
        while (!Terminated() && !FInfos.ShutDown()) {
            if (SendOnce(info))
                break;
            if (Terminated() || FInfos.ShutDown())
                break;
            // The send failed although the connection counts as open; dropping it makes the next
            // SendOnce connect anew.
            if (FProfile->IsConnected(info.Profile))
                FProfile->Disconnect(info.Profile);
            SleepUnlessTerminated(FProfile->SendRetryPause());
        }
    }
}

// ==================================================== TqvTetheringAppProfile

TqvTetheringAppProfile::TqvTetheringAppProfile() : FThreadObjList(std::make_unique<TqvThreadObjList>()) {}

TqvTetheringAppProfile::~TqvTetheringAppProfile()
{
    // The sender calls into this profile, so it ends first; then go the helper threads that may
    // still be freeing older senders, and last the connect locks that senders use.
    TerminateSendingStringThread();
    FThreadObjList.reset();
    std::lock_guard<std::mutex> guard(FConnectLocksLock);
    FConnectLocks.clear();
}

std::timed_mutex& TqvTetheringAppProfile::GetConnectLock(const TTetheringProfileInfo& AProfile)
{
    std::lock_guard<std::mutex> guard(FConnectLocksLock);
    // Entries stay in the map until the destructor, so the returned reference remains valid after
    // the guard is released.
    std::unique_ptr<std::timed_mutex>& lock = FConnectLocks[AProfile.ManagerIdentifier + AProfile.ProfileIdentifier];
    if (!lock)
        lock = std::make_unique<std::timed_mutex>();
    return *lock;
}

bool TqvTetheringAppProfile::Connect(const TTetheringProfileInfo& AProfile)
{
    std::timed_mutex& lock = GetConnectLock(AProfile);
    if (!lock.try_lock_for(std::chrono::milliseconds(FConnectLockTimeout.load())))
        return false;
    // The lock is already held here; the guard only adopts it, so that it is released on return
    // and on an exception alike.
    std::lock_guard<std::timed_mutex> guard(lock, std::adopt_lock);
    return TTetheringAppProfile::Connect(AProfile);
}

void TqvTetheringAppProfile::SetManager(TTetheringManager* AManager)
{
    if (!AManager)
        TerminateSendingStringThread();
    TTetheringAppProfile::SetManager(AManager);
}

bool TqvTetheringAppProfile::SendStringAsync(const TTetheringProfileInfo& AProfile, const QString& ADescription,
                                             const QString& AString, bool AClearQueue)
{
    std::lock_guard<std::mutex> guard(FSenderLock);
    if (AClearQueue && FSendStringThread) {
        // Freeing a sender can wait for its current send, so a helper thread does it and the
        // caller goes on. The shared pointer makes the lambda copyable, as std::function requires.
        // The old sender may still finish a send while the new one starts.
        auto old = std::make_shared<TqvThreadPtr<TSendStringThread>>(std::move(FSendStringThread));
        FThreadObjList->FreeFinished();
        FThreadObjList->CreateAnonymousThread([old] { old->reset(); })->Start();
    }
    if (!FSendStringThread)
        FSendStringThread = MakeThread<TSendStringThread>(false, this);
    FSendStringThread->Enqueue(AProfile, ADescription, AString);
    return true;
}

void TqvTetheringAppProfile::TerminateSendingStringThread()
{
    TqvThreadPtr<TSendStringThread> sender;
    {
        std::lock_guard<std::mutex> guard(FSenderLock);
        // Taking the pointer out under the lock lets the waits below run without it; a
        // SendStringAsync in the meantime makes a new sender.
        sender = std::move(FSendStringThread);
    }
    if (!sender)
        return;
    sender->WaitFor(FTerminateWait);
    sender->ShutDown();
    sender.reset();
}

bool TqvTetheringAppProfile::HasSendStringThread() const
{
    std::lock_guard<std::mutex> guard(FSenderLock);
    return static_cast<bool>(FSendStringThread);
}

bool TqvTetheringAppProfile::SendString(const TSendStringInfo& AInfo)
{
    try {
        return SendStream(AInfo.Profile, AInfo.Desc, (AInfo.Str.isEmpty() ? AInfo.Desc : AInfo.Str).toUtf8());
    } catch (...) {
        // An exception becomes a plain failure, so the sender thread retries the string instead of
        // leaving Execute.
        ReportHandledError(QStringLiteral("sending a string to a remote profile"));
        return false;
    }
}

// ============================================================= registration

void RegisterTetheringClasses()
{
    TTetheringAdapters::RegisterAdapter(QStringLiteral("Network"), [] { return new TqvTetheringNetworkAdapter(); });
    TTetheringAdapters::RegisterUnavailableAdapter(QStringLiteral("Bluetooth"));
    TTetheringProfiles::RegisterProfile(
        QStringLiteral("APPLICATION"), [] { return new TqvTetheringAppProfile(); },
        {{QStringLiteral("TCP"), QStringLiteral("Network")}, {QStringLiteral("TCP"), QStringLiteral("Bluetooth")}});
}

void UnregisterTetheringClasses()
{
    // The profile names both adapters, so it goes before them, in the reverse order of
    // registration.
    TTetheringProfiles::UnregisterProfile(QStringLiteral("APPLICATION"));
    TTetheringAdapters::UnregisterAdapter(QStringLiteral("Bluetooth"));
    TTetheringAdapters::UnregisterAdapter(QStringLiteral("Network"));
}
