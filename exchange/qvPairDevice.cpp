/*
 * Puts one main-thread object in front of the pairing worker: requests go to the worker while it
 * exists, and what it reports comes back as queued calls on the main thread. The two sides meet in
 * the shared TEvents, which the worker's callbacks hold instead of the manager, so it lives on for
 * as long as a callback or a posted run still refers to it. A callback adds its call to Pending
 * through PostToMainThread, and RunPendingCalls later runs the batch for as long as Sender is set.
 * Where both locks are held, Lock is taken before PendingLock, so code under PendingLock must not
 * ask for Lock.
 */
#include "qvPairDevice.h"

#include "qvErrorReport.h"
#include "qvSole.h"

#include <QCoreApplication>

#include <deque>
#include <mutex>
#include <optional>
#include <utility>

// ====================================================== TqvPairDeviceManager

struct TqvPairDeviceManager::TEvents {
    // Guards Sender, the handlers and Devices. It is recursive because a handler runs while it is
    // held and may itself read or set the manager's events or ask for the paired devices.
    std::recursive_mutex Lock;
    // Null once the manager is destroyed; the calls still waiting are then dropped.
    TqvPairDeviceManager* Sender = nullptr;
    TMessageReceivedEvent OnMessageReceived;
    TPairDevicesChangedEvent OnPairDevicesChanged;
    TPairNotifyEvent OnFatalError;
    TPairDeliveryEvent OnMessageDelivery;
    // The last device list told (main thread).
    TqvPairDeviceInfoArray Devices;
    // The calls waiting for the main thread, in order, and whether a run of
    // them is already posted.
    std::mutex PendingLock;
    std::deque<std::function<void(TEvents&)>> Pending;
    bool Posted = false;
    // The device list a waiting call tells (the latest one that came while
    // it waited; none when no such call waits).
    std::optional<TqvPairDeviceInfoArray> PendingDevices;
};

namespace {

// Runs the waiting calls on the main thread, in order, while the manager
// exists; a handler's error is reported and the next call still runs.
void RunPendingCalls(const std::shared_ptr<TqvPairDeviceManager::TEvents>& AEvents)
{
    std::deque<std::function<void(TqvPairDeviceManager::TEvents&)>> calls;
    {
        // The batch is taken and Posted cleared under one hold of the lock. A call pushed
        // afterwards finds Posted false and posts a run of its own; were the flag cleared later,
        // such a call could join a run that has already taken its batch and be left waiting.
        std::lock_guard<std::mutex> guard(AEvents->PendingLock);
        calls.swap(AEvents->Pending);
        AEvents->Posted = false;
    }
    // Held for the whole batch, so a destructor or setter on another thread waits until the
    // handlers of this run have returned.
    std::lock_guard<std::recursive_mutex> guard(AEvents->Lock);
    for (auto& call : calls) {
        // Asked before each call, as the handler of the one before may have destroyed the manager.
        if (!AEvents->Sender)
            return;
        try {
            call(*AEvents);
        } catch (...) {
            ReportHandledError(QStringLiteral("handling a device pairing event"));
        }
    }
}

// Runs ACall on the main thread later, with the manager's events, unless the
// manager is gone by then. Nothing waits for the main thread; calls that come
// while a run is posted join that run. ACall is left out (false) when
// AJoinWaiting says it joined a call already waiting.
void PostToMainThread(const std::shared_ptr<TqvPairDeviceManager::TEvents>& AEvents,
                      std::function<void(TqvPairDeviceManager::TEvents&)> ACall,
                      const std::function<bool(TqvPairDeviceManager::TEvents&)>& AJoinWaiting = {})
{
    // Without an application object the call is dropped. This comes before AJoinWaiting, which
    // could otherwise leave a device list marked as waiting with no call to tell it.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    {
        // AJoinWaiting and the push share one hold of PendingLock, so no run can come between the
        // decision that a new call is needed and its arrival in the queue.
        std::lock_guard<std::mutex> guard(AEvents->PendingLock);
        if (AJoinWaiting && AJoinWaiting(*AEvents))
            return;
        AEvents->Pending.push_back(std::move(ACall));
        if (AEvents->Posted)
            return;
        AEvents->Posted = true;
    }
    // Queued even when the caller is on the main thread already, so a handler does not run inside
    // the call that caused it. The lambda's own reference keeps the events alive until the run.
    QMetaObject::invokeMethod(
        application, [AEvents] { RunPendingCalls(AEvents); }, Qt::QueuedConnection);
}

} // namespace

TqvPairDeviceManager::TqvPairDeviceManager(const QString& ADeviceGroupId, const QString& AWelcomeMessage,
                                           const TPairDeviceConfig& AConfig)
    : FDeviceGroupId(ADeviceGroupId), FWelcomeMessage(AWelcomeMessage),
      FDeviceId(AConfig.DeviceId.isEmpty() ? TPairDeviceIds::DeviceId() : AConfig.DeviceId), FConfig(AConfig),
      FLogger(std::make_shared<TPairDeviceLogger>()), FEvents(std::make_shared<TEvents>())
{
    // The events exist from here on, not just while active: handlers can be set before the first
    // activation and are kept when the component is switched off and on.
    FEvents->Sender = this;
}

TqvPairDeviceManager::~TqvPairDeviceManager()
{
    // The worker is stopped before Lock is taken. When a background thread frees the manager, the
    // main thread can thus still use the events during the wait for the worker.
    TqvPairDeviceManager::SetActive(false);
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    // Once Lock is held no handler is running, and a run that gets it afterwards finds Sender null
    // and tells nothing.
    FEvents->Sender = nullptr;
    FEvents->OnMessageReceived = nullptr;
    FEvents->OnPairDevicesChanged = nullptr;
    FEvents->OnFatalError = nullptr;
    FEvents->OnMessageDelivery = nullptr;
}

void TqvPairDeviceManager::SetActive(bool AValue)
{
    if (AValue == Active())
        return;
    if (AValue) {
        // What peers make the component read goes back to the system once
        // it is freed.
        TPairBufferBudget::ReturnLargeBlocksOnFree();
        // The callbacks capture this reference and not the manager, because a worker that outlasts
        // the stop time may still call them after the manager is gone.
        const std::shared_ptr<TEvents> events = FEvents;
        FManagerThread = MakeThread<TPairDeviceManagerThread>(
            FDeviceGroupId, FLogger,
            [events] {
                PostToMainThread(events, [](TEvents& AEvents) {
                    if (AEvents.OnFatalError)
                        AEvents.OnFatalError(AEvents.Sender);
                });
            },
            [events](const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                     const QString& AAddress, const std::shared_ptr<TPairTaskReply>& AReply) {
                PostToMainThread(events, [ADeviceId, ACommand, AMessage, AAddress, AReply](TEvents& AEvents) {
                    // The application takes the message now: its connection
                    // acknowledges it and lets its memory go.
                    if (AReply)
                        AReply->Answer(true);
                    // The reply was given before this, so the acknowledgement depends neither on a
                    // handler being set nor on how long it takes or whether it throws.
                    if (AEvents.OnMessageReceived)
                        AEvents.OnMessageReceived(AEvents.Sender, ADeviceId, ACommand, AMessage, AAddress);
                });
            },
            [events](const TqvPairDeviceInfoArray& ADevices) {
                // Device lists do not pile up while the main thread is busy:
                // a list that comes while another waits takes its place.
                PostToMainThread(
                    events,
                    [](TEvents& AEvents) {
                        // The list is read when the call runs, not when it was queued. If lists A,
                        // B and C come before the run, A queues the call, B and C only replace the
                        // waiting list, and the application hears C once, at A's place in the
                        // queue.
                        TqvPairDeviceInfoArray devices;
                        {
                            std::lock_guard<std::mutex> guard(AEvents.PendingLock);
                            devices = AEvents.PendingDevices.value_or(AEvents.Devices);
                            AEvents.PendingDevices.reset();
                        }
                        // Stored before the handler runs, so PairedDevices asked from inside the
                        // handler gives the list being told.
                        AEvents.Devices = devices;
                        if (AEvents.OnPairDevicesChanged)
                            AEvents.OnPairDevicesChanged(AEvents.Sender, devices);
                    },
                    [ADevices](TEvents& AEvents) {
                        // True when a queued call has not fetched its list yet; that call will
                        // tell this newer one, so no second call is pushed.
                        const bool waiting = AEvents.PendingDevices.has_value();
                        AEvents.PendingDevices = ADevices;
                        return waiting;
                    });
            },
            FWelcomeMessage, FDeviceId, FConfig,
            [events](const QString& ADeviceId, bool ADelivered) {
                PostToMainThread(events, [ADeviceId, ADelivered](TEvents& AEvents) {
                    if (AEvents.OnMessageDelivery)
                        AEvents.OnMessageDelivery(AEvents.Sender, ADeviceId, ADelivered);
                });
            });
        return;
    }
    // Moved out first, so that the manager already counts as inactive while the worker winds down.
    // The two wait settings must be made before the reset, which lets the thread go.
    TqvThreadPtr<TPairDeviceManagerThread> thread = std::move(FManagerThread);
    thread->Quit();
    thread->Terminate();
    thread->SetDontWaitWhenDestroy(true);
    thread->SetWaitFinishTimeout(FConfig.Timings.StopWait);
    thread.reset();
}

bool TqvPairDeviceManager::Discovering() const
{
    return FManagerThread && FManagerThread->Discovering();
}

void TqvPairDeviceManager::StartDiscover()
{
    // A request made while inactive is not remembered; it has to be repeated after activation.
    if (FManagerThread && !FManagerThread->Discovering())
        FManagerThread->StartDiscover();
}

void TqvPairDeviceManager::StopDiscover()
{
    if (FManagerThread && FManagerThread->Discovering())
        FManagerThread->StopDiscover();
}

void TqvPairDeviceManager::SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage)
{
    // While inactive the message is dropped without an event. A ConfirmDelivery that follows does
    // answer false.
    if (FManagerThread)
        FManagerThread->SendMessage(ADeviceId, ACommand, AMessage);
}

void TqvPairDeviceManager::SendMessageTo(const QString& ADeviceId, const QString& AAddress, const QString& ACommand,
                                         const QString& AMessage)
{
    if (FManagerThread)
        FManagerThread->SendMessage(ADeviceId, ACommand, AMessage, AAddress);
}

void TqvPairDeviceManager::ConfirmDelivery(const QString& ADeviceId)
{
    // Goes through the virtual method, so a subclass that overrides only ConfirmDeliveryTo gets
    // both kinds of request.
    ConfirmDeliveryTo(ADeviceId, QString());
}

void TqvPairDeviceManager::ConfirmDeliveryTo(const QString& ADeviceId, const QString& AAddress)
{
    if (FManagerThread) {
        FManagerThread->ConfirmDelivery(ADeviceId, AAddress);
        return;
    }
    // With no worker to answer, the false is queued like other events and arrives after this
    // method has returned.
    PostToMainThread(FEvents, [ADeviceId](TEvents& AEvents) {
        if (AEvents.OnMessageDelivery)
            AEvents.OnMessageDelivery(AEvents.Sender, ADeviceId, false);
    });
}

TqvPairDeviceInfoArray TqvPairDeviceManager::PairedDevices() const
{
    // Switching the component off does not itself clear the list; it stays until another one is
    // told.
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    return FEvents->Devices;
}

QString TqvPairDeviceManager::GetDebugLog() const
{
    return FLogger->AsString();
}

void TqvPairDeviceManager::SetDebugLogOn()
{
    FLogger->SetActive(true);
}

void TqvPairDeviceManager::SetDebugLogOff()
{
    FLogger->SetActive(false);
}

quint16 TqvPairDeviceManager::TCPPort(int AIPVersion) const
{
    return FManagerThread ? FManagerThread->TCPPort(AIPVersion) : 0;
}

qint64 TqvPairDeviceManager::BufferedBytes() const
{
    return FManagerThread ? FManagerThread->BufferedBytes() : 0;
}

TMessageReceivedEvent TqvPairDeviceManager::OnPairDeviceMessageReceived() const
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    return FEvents->OnMessageReceived;
}

void TqvPairDeviceManager::SetOnPairDeviceMessageReceived(TMessageReceivedEvent AEvent)
{
    // Calls look their handler up when they run, so a new handler also gets the events already
    // waiting.
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    FEvents->OnMessageReceived = std::move(AEvent);
}

TPairDevicesChangedEvent TqvPairDeviceManager::OnPairDevicesChanged() const
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    return FEvents->OnPairDevicesChanged;
}

void TqvPairDeviceManager::SetOnPairDevicesChanged(TPairDevicesChangedEvent AEvent)
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    FEvents->OnPairDevicesChanged = std::move(AEvent);
}

TPairNotifyEvent TqvPairDeviceManager::OnFatalError() const
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    return FEvents->OnFatalError;
}

void TqvPairDeviceManager::SetOnFatalError(TPairNotifyEvent AEvent)
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    FEvents->OnFatalError = std::move(AEvent);
}

TPairDeliveryEvent TqvPairDeviceManager::OnMessageDelivery() const
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    return FEvents->OnMessageDelivery;
}

void TqvPairDeviceManager::SetOnMessageDelivery(TPairDeliveryEvent AEvent)
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    FEvents->OnMessageDelivery = std::move(AEvent);
}

TqvThreadObjList& TqvPairDeviceManager::BackgroundThreads()
{
    static TSoleHolder<TqvThreadObjList> holder;
    return *holder.GetUnderLock(true);
}

void TqvPairDeviceManager::RunInBackground(std::function<void()> AProc)
{
    TqvThreadObjList& threads = BackgroundThreads();
    // Threads that are done are cleared at each new start, so the list does not grow with every
    // object freed.
    threads.FreeFinished();
    threads.CreateAnonymousThread(std::move(AProc))->Start();
}
