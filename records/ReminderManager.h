#pragma once

// The reminder service of the program. For the open data file and the
// logged-in user it keeps a cache of that user's reminder rows that fire within
// the next ten days (TReminderDataSet), checks every ten seconds which of them
// are due and tells its listeners (the reminder window) which reminders to
// show, refresh or take away. It learns of changes from the domain
// notifications of this program's saves, from the database event
// "Reminder-<user name>" that the database posts when another user's program
// writes this user's rows, and from explicit Refresh calls.
//
// A reminder is due when its remind time lies at or before now minus the check
// interval, so it is shown at the first check at least ten seconds after its
// time; it is in the window when its remind time lies at or before the
// window's end. At most MaxRemindingCount reminders are announced per batch,
// the earliest first.

#include "Object.h"
#include "Reminder.h"
#include "XoDBFileBase.h"
#include "qvDomainDataSetEx.h"
#include "qvDomainNotificationMgr.h"
#include "qvSole.h"

#include <QSet>

#include <memory>
#include <vector>

class IDBEventAlerter;
class QTimer;
class TReminderManager;

// What the reminder window implements. The reminder passed is the cache's
// current object; it is valid only during the call.
class IReminderManagerListener {
public:
    virtual ~IReminderManagerListener() = default;
    // A batch of the calls below follows.
    virtual void BeginProcessReminding() = 0;
    // The batch is over: whatever the listener shows and did not receive in
    // this batch is stale.
    virtual void EndProcessReminding() = 0;
    // A reminder became due: show it.
    virtual void AddReminding(TReminder* AReminder) = 0;
    // A shown reminder is no longer due or no longer exists.
    virtual void RemoveReminding(TReminder* AReminder) = 0;
    // A shown reminder is still due: refresh its texts and times.
    virtual void UpdateReminding(TReminder* AReminder) = 0;
    // Forget everything shown.
    virtual void ClearReminding() = 0;
};

// The manager's cache: the user's reminder rows up to the window's end, sorted
// by remind time, kept in step with the notifications of TReminder saves and
// deletions. Used by the manager only.
class TReminderDataSet : public TDomainDataSetEx,
                         public TNoRefInterfacedObject,
                         public IDomainObserver,
                         public IDomainObserverEx {
public:
    // Reads the rows (TReminderGateway::FindRemindsInRange up to the manager's
    // window end) on the open file's connection and registers for the
    // notifications of TReminder; the destructor unregisters.
    explicit TReminderDataSet(TReminderManager* AReminderManager);
    ~TReminderDataSet() override;

    // Tells the listeners, in one batch, which rows are due: due rows become
    // (or stay) reminding, reminding rows that are no longer due stop. Nothing
    // happens while a check or refresh is running.
    void Check();
    // Reads the rows again and takes them as its own, telling the listeners
    // in one batch as Check does; rows that vanished are not mentioned, so the
    // listeners drop them at the batch end. Asked for while a batch is being
    // told (a listener that lets the database event in, say), it runs once
    // that batch is over; one that fails then is tried again at the next
    // check.
    void Refresh();
    // A refresh waits for the batch being told.
    bool RefreshPending() const { return FRefreshPending; }
    // A batch is being told.
    bool Processing() const { return FProcessingNotify; }

    // Whether the listeners show the row of the key.
    bool IsReminding(int32_t AReminderID) const { return FRemindingIDs.contains(AReminderID); }
    int RemindingCount() const { return static_cast<int>(FRemindingIDs.size()); }

    // ---- IDomainObserver, IDomainObserverEx
    void DomainInserted(TDomainObject* AObject) override;
    void DomainUpdated(TDomainObject* AObject) override;
    void DomainDeleted(TDomainObject* AObject) override;
    void DeletedFlagChanged(TDomainClass ADomainClass, const TIntegerDynArray& AKeys, bool ANewDeletedFlag) override;
    void RecordDeleted(TDomainClass ADomainClass, const TIntegerDynArray& AKeys) override;

private:
    TReminder* CurrentReminder() const;
    // The batches of Check (AReload false) and Refresh (true), and of every
    // refresh asked for during one of them.
    void RunBatches(bool AReload);
    // The batch of Check and Refresh over the rows as they are now.
    void ProcessReminding();
    // Appends a row with the object's values; the listeners get AddReminding
    // when it is due.
    void AppendReminder(TReminder* AReminder);
    // Removes the row of the key when the cache has it (RemoveReminding first
    // when it is reminding).
    void RemoveReminder(int32_t AReminderID);

    QSet<int32_t> FRemindingIDs;
    bool FProcessingNotify = false;
    bool FRefreshPending = false;
    TReminderManager* FReminderManager;
};

class TReminderManager : public TObject, public TNoRefInterfacedObject, public IXoDBFileObserver {
public:
    // The timer's interval and the check interval in days (ten seconds).
    static constexpr int TimerInterval = 10000;
    static constexpr double CheckIntervalOnDay = 10.0 / 86400;
    // The length of the window in days.
    static constexpr double RemindWindowDays = 10;
    // The most reminders a batch announces.
    static constexpr int MaxRemindingCount = 100;

    TReminderManager();
    // Leaves the data files' observers, the event alerter and the notifications.
    ~TReminderManager() override;
    TReminderManager(const TReminderManager&) = delete;
    TReminderManager& operator=(const TReminderManager&) = delete;

    // The single manager, made on the first call with ACreate; nullptr before.
    static TReminderManager* Sole(bool ACreate = true);
    // The start-up registration: the manager as data-file observer.
    // Unregister frees the manager, which leaves the observers.
    static void Register();
    static void Unregister();

    // Adds the listener to the single manager's list unless present (making
    // the manager); removes it when the manager exists.
    static void RegisterListener(IReminderManagerListener* AListener);
    static void UnregisterListener(IReminderManagerListener* AListener);
    const std::vector<IReminderManagerListener*>& Listeners() const { return FListeners; }

    // Checks run only while active; setting true checks at once.
    bool Active() const { return FActive; }
    void SetActive(bool AValue);

    // Reads the user's rows again now (a reload when no cache exists). Errors
    // pass on; a failed refresh is tried again at the next tick.
    void Refresh();

    // The timer's handler: with an open data file, a check while the clock is
    // inside the window, else a reload (a refresh when one failed since); with
    // no open file the window is marked run out, so the first tick after a
    // file opens reloads. Errors are reported, not raised, and the work is
    // tried again at the next tick.
    void TimerTimer();
    QTimer* Timer() const { return FTimer.get(); }

    TDateTime RemindMinDateTime() const { return FRemindMinDateTime; }
    TDateTime RemindMaxDateTime() const { return FRemindMaxDateTime; }
    // The cache; nullptr while no data file is open.
    TReminderDataSet* ReminderDataSet() const { return FReminderDataSet.get(); }
    // The database event the manager listens for while a file is open; empty
    // when it listens for none.
    const QString& EventName() const { return FEventName; }

    // ---- IXoDBFileObserver (acted on only for the open data file)
    // Inactive, reload, timer on, and the user's database event subscribed.
    // A reload that fails is reported and tried again at the next tick.
    void DBFileOpened(TXoDBFileBase* ADBFile) override;
    // Timer off, event unsubscribed, listeners cleared, cache freed.
    void DBFileClosing(TXoDBFileBase* ADBFile) override;
    TObject* GetObject() override { return this; }

private:
    friend class TReminderDataSet;

    // A new window from now, a new cache; the listeners forget what they show
    // when a cache existed; then a check. When the rows cannot be read, the old
    // cache stays and the window is marked run out. Asked for while the cache
    // tells a batch (by a listener), it is left to the next tick the same way:
    // the cache cannot go while it walks its rows.
    void Reload();
    void Check();
    // The database event's handler.
    void ReminderEventAlert();
    void SubscribeEvent(TXoDBFileBase* ADBFile);
    void UnsubscribeEvent();

    // The listeners registered now, and whether one is still registered.
    std::vector<IReminderManagerListener*> ListenerSnapshot() const { return FListeners; }
    bool IsListener(IReminderManagerListener* AListener) const;

    bool FActive = false;
    bool FRefreshPending = false;
    std::unique_ptr<QTimer> FTimer;
    TDateTime FRemindMinDateTime = 0;
    TDateTime FRemindMaxDateTime = 0;
    TDomainDataSetPtr<TReminderDataSet> FReminderDataSet;
    std::vector<IReminderManagerListener*> FListeners;
    std::weak_ptr<IDBEventAlerter> FEventAlerter;
    QString FEventName;
};
