/*
 * Passes a notice of changed settings to two lists of listeners, observer pointers first and
 * handler methods second. One shared instance, reached through Sole, also follows the program's
 * data file: on opening it subscribes to the two label events of the connection's alerter, and an
 * incoming event then goes through the same OptionsModified call as a local change.
 * UnregisterEvents ends that subscription on closing, before a new one is made and on destruction.
 */
#include "OptionsNotificationMgr.h"

#include "qvContnrs.h"
#include "qvErrorReport.h"

#include <algorithm>

namespace {

TSoleHolder<TOptionsNotificationMgr>& Holder()
{
    static TSoleHolder<TOptionsNotificationMgr> holder;
    return holder;
}

const QString EventLabelEvent = QStringLiteral("EventLabel");
const QString TaskLabelEvent = QStringLiteral("TaskLabel");

} // namespace

TOptionsNotificationMgr::TOptionsNotificationMgr() : FOnOptionsModifiedEvents(std::make_unique<TMethodList>())
{
    TXoDBFileBase::RegisterObserver(this);
}

TOptionsNotificationMgr::~TOptionsNotificationMgr()
{
    TXoDBFileBase::UnregisterObserver(this);
    // An exception leaving a destructor would end the program, so a failure to unsubscribe is only
    // reported.
    try {
        UnregisterEvents();
    } catch (...) {
        ReportHandledError(QStringLiteral("unsubscribing from the label events"));
    }
}

TOptionsNotificationMgr* TOptionsNotificationMgr::Sole(bool ACreate)
{
    return Holder().Get(ACreate);
}

// The list keeps bare pointers, so an observer has to detach before it is destroyed.
void TOptionsNotificationMgr::AttachObserver(IOptionsObserver* AObserver)
{
    if (AObserver && std::find(FObservers.begin(), FObservers.end(), AObserver) == FObservers.end())
        FObservers.push_back(AObserver);
}

void TOptionsNotificationMgr::DetachObserver(IOptionsObserver* AObserver)
{
    FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), AObserver), FObservers.end());
}

void TOptionsNotificationMgr::AddOnOptionsModifiedEvent(const TOptionsModifiedEvent& AEvent)
{
    if (AEvent.IsAssigned() && FOnOptionsModifiedEvents->IndexOf(AEvent) < 0)
        FOnOptionsModifiedEvents->Add(AEvent);
}

void TOptionsNotificationMgr::RemoveOnOptionsModifiedEvent(const TOptionsModifiedEvent& AEvent)
{
    FOnOptionsModifiedEvents->Remove(AEvent);
}

void TOptionsNotificationMgr::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    // A listener may attach or detach listeners while it is told.
    const std::vector<IOptionsObserver*> observers = FObservers;
    // Each pointer of the copy is looked up in the live list before it is used: an observer
    // detached by an earlier listener may no longer exist. One attached during the round waits for
    // the next round.
    for (IOptionsObserver* observer : observers)
        if (std::find(FObservers.begin(), FObservers.end(), observer) != FObservers.end())
            observer->OptionsModified(AModifiedOptionsKinds);
    // Copied only after the observers have run, so a handler that an observer has just added is
    // still called in this round.
    QList<TMethod> handlers;
    for (int i = 0; i < FOnOptionsModifiedEvents->Count(); ++i)
        handlers << FOnOptionsModifiedEvents->Get(i);
    for (const TMethod& handler : handlers)
        if (FOnOptionsModifiedEvents->IndexOf(handler) >= 0)
            handler.Invoke<void(TOptionsKinds)>(AModifiedOptionsKinds);
}

void TOptionsNotificationMgr::DBFileOpened(TXoDBFileBase* ADBFile)
{
    if (!ADBFile || ADBFile != TXoDBFileBase::Sole(false))
        return;
    // Drops a subscription left from an earlier opening, since FEventAlerter can remember only one
    // alerter.
    UnregisterEvents();
    TqvConnectionBase* conn = ADBFile->Conn();
    std::shared_ptr<IDBEventAlerter> alerter = conn ? conn->EventAlerter() : nullptr;
    if (!alerter)
        return;
    alerter->RegisterEvents({EventLabelEvent}, TMethod(this, &TOptionsNotificationMgr::EventLabelChanged));
    alerter->RegisterEvents({TaskLabelEvent}, TMethod(this, &TOptionsNotificationMgr::TaskLabelChanged));
    FEventAlerter = alerter;
}

void TOptionsNotificationMgr::DBFileClosing(TXoDBFileBase* ADBFile)
{
    if (!ADBFile || ADBFile != TXoDBFileBase::Sole(false))
        return;
    UnregisterEvents();
}

void TOptionsNotificationMgr::UnregisterEvents()
{
    std::shared_ptr<IDBEventAlerter> alerter = FEventAlerter.lock();
    // Forgotten before unsubscribing, so a second call does nothing. If the alerter is already
    // destroyed, lock gave null and there is nothing to undo.
    FEventAlerter.reset();
    if (!alerter)
        return;
    alerter->UnregisterEvents({EventLabelEvent}, TMethod(this, &TOptionsNotificationMgr::EventLabelChanged));
    alerter->UnregisterEvents({TaskLabelEvent}, TMethod(this, &TOptionsNotificationMgr::TaskLabelChanged));
}

void TOptionsNotificationMgr::EventLabelChanged()
{
    OptionsModified({TOptionsKind::okEventLabel});
}

void TOptionsNotificationMgr::TaskLabelChanged()
{
    OptionsModified({TOptionsKind::okTaskLabel});
}
