/*
 * Holds one user's pending reminder rows in memory and tells registered listeners which of them
 * are due. The manager opens a window of time, reads its rows into a data set, and a timer tick
 * then checks them, refreshes them or, once the clock has left the window, loads a new one. The
 * data set also follows reminder changes made inside the program, while a database event reports
 * those made by other users. The set of reminding keys ties these paths together: it decides
 * whether a due row is announced as added or as updated. Work begins when the data file opens and
 * must end before it closes.
 */
#include "ReminderManager.h"

#include "DataSet.h"
#include "DateTimeCore.h"
#include "ScopeGuards.h"
#include "XoDataGateway.h"
#include "qvDBUserIntf.h"
#include "qvDateUtils.h"
#include "qvErrorReport.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

// The holder is built on first use, so it does not depend on the order in which static objects of
// different files are initialized.
TSoleHolder<TReminderManager>& Holder()
{
    static TSoleHolder<TReminderManager> holder;
    return holder;
}

const QString RemindTimeSort = QStringLiteral("C_RemindTime");
// Must stay equal to the prefix the table's triggers post, or the alerts of other users' changes
// never arrive.
const QString EventNamePrefix = QStringLiteral("Reminder-");

// Calls every listener of the snapshot that is still registered.
template <class F> void ForEachListener(const TReminderManager& AManager, F AProc)
{
    // A copy, because a listener may register or unregister listeners while it is called, which
    // would invalidate iterators of the live list. One that is registered meanwhile is not called
    // in this round.
    const std::vector<IReminderManagerListener*> listeners = AManager.Listeners();
    for (IReminderManagerListener* listener : listeners) {
        const auto& now = AManager.Listeners();
        if (std::find(now.begin(), now.end(), listener) != now.end())
            AProc(listener);
    }
}

// The threshold of due rows taken once per pass: now minus the check interval.
TDateTime DueThreshold()
{
    // With an interval of one minute, for example, a row for 9:59:00 is due at 10:00:00, but one
    // for 9:59:30 is not yet.
    return Now() - TReminderManager::CheckIntervalOnDay;
}

// Compared to the millisecond: times read back from the database carry the
// rounding of their conversion.
bool IsDue(TReminder* AReminder, TDateTime AThreshold)
{
    return TDateUtils::CompareDateTime(AReminder->RemindTime(), AThreshold, true) <= 0;
}

} // namespace

// ---- TReminderDataSet ---------------------------------------------------------------------------

TReminderDataSet::TReminderDataSet(TReminderManager* AReminderManager)
    : TDomainDataSetEx(TReminderGateway::FindRemindsInRange(AReminderManager->RemindMaxDateTime()),
                       TReminder::ClassType(), TXoDataGateway::GetConn()),
      FReminderManager(AReminderManager)
{
    SetSort(RemindTimeSort);
    // These registrations bring in the changes made within this program; the destructor has to
    // take back all four, since the notification manager would otherwise call a destroyed data
    // set.
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole();
    mgr->InsertNotification(this, TReminder::ClassType());
    mgr->UpdateNotification(this, TReminder::ClassType());
    mgr->DeleteNotification(this, TReminder::ClassType());
    mgr->RecordDeletedNotification(this, TReminder::ClassType());
}

TReminderDataSet::~TReminderDataSet()
{
    // Asks without creating: at program end the notification manager may already be gone, and then
    // there is nothing to take back.
    if (TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(false)) {
        mgr->RemoveInsertNotification(this, TReminder::ClassType());
        mgr->RemoveUpdateNotification(this, TReminder::ClassType());
        mgr->RemoveDeleteNotification(this, TReminder::ClassType());
        mgr->RemoveRecordDeletedNotification(this, TReminder::ClassType());
    }
}

TReminder* TReminderDataSet::CurrentReminder() const
{
    return static_cast<TReminder*>(DomainObject());
}

void TReminderDataSet::Check()
{
    RunBatches(false);
}

// Rereads the rows from the database and runs a batch. Called by a listener during a batch, it
// only leaves a mark, which RunBatches picks up when that batch has ended.
void TReminderDataSet::Refresh()
{
    if (FProcessingNotify) {
        // The rows must not change under the batch being told: after it.
        FRefreshPending = true;
        return;
    }
    RunBatches(true);
}

void TReminderDataSet::RunBatches(bool AReload)
{
    if (FProcessingNotify)
        return;
    // Reset on leaving by exception too; otherwise one failed read would block every later check.
    const QScopedValueRollback<bool> processing(FProcessingNotify, true);
    // A refresh that waits (asked for during a batch, or failed) comes
    // first. One asked for during a batch runs after it, but a few rounds
    // at most: then it waits for the next check, so that a listener that
    // asks every time cannot keep the program here.
    constexpr int MaxReloads = 3;
    // For a listener that asks for a refresh in every batch, a plain check runs one batch on the
    // present rows and then three reloads with a batch each. The mark still set after that is
    // honoured by the next check.
    bool reload = AReload || FRefreshPending;
    int reloads = 0;
    for (;;) {
        if (reload) {
            // Still pending should the read fail: the next check tries again.
            FRefreshPending = true;
            // Read and sorted before it replaces the present rows, so a failing query leaves the
            // old ones in use. The reminding keys are kept across the exchange, so rows already
            // announced are updated, not added again.
            IDataSetSourcePtr rows = TReminderGateway::FindRemindsInRange(FReminderManager->RemindMaxDateTime());
            Conn()->ReSort(rows, RemindTimeSort, false);
            SetDataSetSource(rows);
            FRefreshPending = false;
            ++reloads;
        }
        ProcessReminding();
        if (!FRefreshPending || reloads >= MaxReloads)
            break;
        reload = true;
    }
}

// Runs one batch: begin, one call per row whose state matters, end. The first exception stops the
// rows but not the end calls, and is passed on once every listener still registered has had its
// end call.
void TReminderDataSet::ProcessReminding()
{
    const std::vector<IReminderManagerListener*> batch = FReminderManager->Listeners();
    // The listeners drop at the batch end what the batch did not mention, so
    // afterwards exactly the rows mentioned as due are reminding.
    QSet<int32_t> mentioned;
    std::exception_ptr error;
    try {
        for (IReminderManagerListener* listener : batch)
            listener->BeginProcessReminding();
        const TDateTime threshold = DueThreshold();
        int counter = 0;
        for (First(); !Eof(); Next()) {
            TReminder* reminder = CurrentReminder();
            const int32_t key = reminder->Key();
            if (IsDue(reminder, threshold)) {
                // Noted before the listeners are called, so the key stays in the reminding set
                // even if one of them throws.
                mentioned.insert(key);
                if (FRemindingIDs.contains(key)) {
                    ForEachListener(*FReminderManager,
                                    [&](IReminderManagerListener* L) { L->UpdateReminding(reminder); });
                } else {
                    FRemindingIDs.insert(key);
                    ForEachListener(*FReminderManager, [&](IReminderManagerListener* L) { L->AddReminding(reminder); });
                }
                ++counter;
            } else if (FRemindingIDs.contains(key)) {
                FRemindingIDs.remove(key);
                ForEachListener(*FReminderManager, [&](IReminderManagerListener* L) { L->RemoveReminding(reminder); });
                --counter;
            }
            // Due rows beyond the limit go unmentioned in this pass. One of them that was
            // reminding leaves the set below and is announced with AddReminding when a later pass
            // reaches it.
            if (counter >= TReminderManager::MaxRemindingCount)
                break;
        }
    } catch (...) {
        error = std::current_exception();
    }
    FRemindingIDs.intersect(mentioned);
    // Uses the same list that got the begin calls, so a listener registered during the batch gets
    // no end without a begin.
    for (IReminderManagerListener* listener : batch) {
        if (!FReminderManager->IsListener(listener))
            continue;
        try {
            listener->EndProcessReminding();
        } catch (...) {
            // Only one exception can be passed on, so further ones are reported here instead of
            // being lost.
            if (!error)
                error = std::current_exception();
            else
                ReportHandledError(QStringLiteral("ending a batch of reminders"));
        }
    }
    if (error)
        std::rethrow_exception(error);
}

// Adds a row and announces it at once if it is due; one that is not yet due waits for a later
// check. The listeners get the data set's own object, not the caller's, hence the search for the
// key.
void TReminderDataSet::AppendReminder(TReminder* AReminder)
{
    Add(AReminder);
    if (!IsDue(AReminder, DueThreshold()) || !LocateKey(AReminder->Key()))
        return;
    FRemindingIDs.insert(AReminder->Key());
    TReminder* reminder = CurrentReminder();
    ForEachListener(*FReminderManager, [&](IReminderManagerListener* L) { L->AddReminding(reminder); });
}

// Does nothing for NullID or a key the data set lacks. Listeners are told before the row is
// deleted, while its values can still be read.
void TReminderDataSet::RemoveReminder(int32_t AReminderID)
{
    if (AReminderID == NullID || !LocateKey(AReminderID))
        return;
    if (FRemindingIDs.remove(AReminderID)) {
        TReminder* reminder = CurrentReminder();
        ForEachListener(*FReminderManager, [&](IReminderManagerListener* L) { L->RemoveReminding(reminder); });
        // A listener may have moved the cursor.
        if (!LocateKey(AReminderID))
            return;
    }
    DataSet()->Delete();
}

void TReminderDataSet::DomainInserted(TDomainObject* AObject)
{
    auto* reminder = dynamic_cast<TReminder*>(AObject);
    if (!reminder)
        return;
    // A row the cache has already is brought up to date instead of doubled.
    if (FindKey(reminder->Key())) {
        DomainUpdated(AObject);
        return;
    }
    // A row beyond the window is left out; the reload that opens a later window reads it.
    if (reminder->RemindTime() <= FReminderManager->RemindMaxDateTime())
        AppendReminder(reminder);
}

// Compares the row's new remind time with the window and the threshold. A due reminder snoozed to
// a later time inside the window stays in the data set but is withdrawn from the listeners, and a
// later check adds it again. Snoozed past the window's end, it is removed altogether.
void TReminderDataSet::DomainUpdated(TDomainObject* AObject)
{
    auto* reminder = dynamic_cast<TReminder*>(AObject);
    if (!reminder)
        return;
    const int32_t key = reminder->Key();
    const bool inWindow = reminder->RemindTime() <= FReminderManager->RemindMaxDateTime();
    if (!LocateKey(key)) {
        if (inWindow)
            AppendReminder(reminder);
        return;
    }
    if (!inWindow) {
        RemoveReminder(key);
        return;
    }
    UpdateCurrRecord(reminder);
    TReminder* current = CurrentReminder();
    if (IsDue(current, DueThreshold())) {
        if (FRemindingIDs.contains(key)) {
            ForEachListener(*FReminderManager, [&](IReminderManagerListener* L) { L->UpdateReminding(current); });
        } else {
            FRemindingIDs.insert(key);
            ForEachListener(*FReminderManager, [&](IReminderManagerListener* L) { L->AddReminding(current); });
        }
    } else if (FRemindingIDs.remove(key)) {
        ForEachListener(*FReminderManager, [&](IReminderManagerListener* L) { L->RemoveReminding(current); });
    }
}

void TReminderDataSet::DomainDeleted(TDomainObject* AObject)
{
    if (AObject)
        RemoveReminder(AObject->Key());
}

void TReminderDataSet::DeletedFlagChanged(TDomainClass, const TIntegerDynArray&, bool)
{
    // Reminders have no deleted flag.
}

void TReminderDataSet::RecordDeleted(TDomainClass, const TIntegerDynArray& AKeys)
{
    for (int32_t key : AKeys)
        RemoveReminder(key);
}

// ---- TReminderManager ---------------------------------------------------------------------------

TReminderManager::TReminderManager() : FTimer(std::make_unique<QTimer>())
{
    FTimer->setInterval(TimerInterval);
    // Capturing the manager is sound because it owns the timer: the connection ends with the
    // timer.
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { TimerTimer(); });
}

// The observer goes first, so that no opening or closing file calls into a half-destroyed manager.
// The unsubscribing error is caught because an exception leaving a destructor ends the program.
TReminderManager::~TReminderManager()
{
    TXoDBFileBase::UnregisterObserver(this);
    FTimer->stop();
    try {
        UnsubscribeEvent();
    } catch (...) {
        ReportHandledError(QStringLiteral("unsubscribing from the reminder event"));
    }
    FReminderDataSet.reset();
}

TReminderManager* TReminderManager::Sole(bool ACreate)
{
    return Holder().Get(ACreate);
}

void TReminderManager::Register()
{
    TXoDBFileBase::RegisterObserver(Sole());
}

void TReminderManager::Unregister()
{
    Holder().Free();
}

// Creates the manager if needed; null and a listener already registered are ignored, so nobody is
// called twice.
void TReminderManager::RegisterListener(IReminderManagerListener* AListener)
{
    TReminderManager* manager = Sole();
    if (AListener && !manager->IsListener(AListener))
        manager->FListeners.push_back(AListener);
}

void TReminderManager::UnregisterListener(IReminderManagerListener* AListener)
{
    // Does not create the manager, so a listener that goes late cannot bring it back after
    // Unregister.
    if (TReminderManager* manager = Sole(false))
        std::erase(manager->FListeners, AListener);
}

bool TReminderManager::IsListener(IReminderManagerListener* AListener) const
{
    return std::find(FListeners.begin(), FListeners.end(), AListener) != FListeners.end();
}

void TReminderManager::SetActive(bool AValue)
{
    FActive = AValue;
    if (FActive)
        Check();
}

void TReminderManager::Check()
{
    if (FActive && FReminderDataSet)
        FReminderDataSet->Check();
}

// Opens a new window starting now and replaces the data set. During a batch the data set must not
// be destroyed, so the reload is put off to the next tick.
void TReminderManager::Reload()
{
    if (FReminderDataSet && FReminderDataSet->Processing()) {
        // Marked run out, so that the next tick reloads.
        FRemindMaxDateTime = FRemindMinDateTime - 1;
        return;
    }
    // Set before the data set is built, because its constructor reads the end of the window for
    // its query.
    FRemindMinDateTime = Now();
    FRemindMaxDateTime = FRemindMinDateTime + RemindWindowDays;
    TDomainDataSetPtr<TReminderDataSet> fresh;
    {
        // The next tick reloads.
        const TUndoOnError runOut([this] { FRemindMaxDateTime = FRemindMinDateTime - 1; },
                                  "marking the reminders for a reload");
        fresh.reset(new TReminderDataSet(this));
    }
    const bool existed = FReminderDataSet != nullptr;
    FReminderDataSet = std::move(fresh);
    FRefreshPending = false;
    // The new data set starts with no reminding keys and will announce every due row as added, so
    // listeners must first drop what the old one gave them.
    if (existed)
        ForEachListener(*this, [](IReminderManagerListener* L) { L->ClearReminding(); });
    Check();
}

void TReminderManager::Refresh()
{
    if (!FReminderDataSet) {
        Reload();
        return;
    }
    {
        // If the refresh throws, the mark makes the next tick repeat the refresh instead of only
        // checking the old rows.
        const TUndoOnError pending([this] { FRefreshPending = true; }, "marking the reminders for a refresh");
        FReminderDataSet->Refresh();
    }
    FRefreshPending = false;
}

void TReminderManager::TimerTimer()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    const TDateTime now = Now();
    if (!dbFile || !dbFile->Active()) {
        FRemindMaxDateTime = now - 1;
        return;
    }
    try {
        // The lower bound matters when the clock is set back. It also makes the run-out mark work:
        // with a start of 100 and an end of 99 no moment lies in the window, so the tick reloads.
        if (now >= FRemindMinDateTime && now <= FRemindMaxDateTime) {
            if (FRefreshPending)
                Refresh();
            else
                Check();
        } else {
            Reload();
        }
    } catch (...) {
        // Caught here because Qt does not support exceptions passing from a slot through its event
        // loop.
        ReportHandledError(QStringLiteral("checking the reminders"));
    }
}

void TReminderManager::ReminderEventAlert()
{
    try {
        Refresh();
    } catch (...) {
        ReportHandledError(QStringLiteral("reading the reminders after another user changed them"));
    }
}

void TReminderManager::DBFileOpened(TXoDBFileBase* ADBFile)
{
    if (!ADBFile || ADBFile != TXoDBFileBase::Sole(false))
        return;
    // While inactive, the check at the end of Reload does nothing: the rows are read, but that
    // load announces none until SetActive(true).
    SetActive(false);
    try {
        Reload();
    } catch (...) {
        ReportHandledError(QStringLiteral("reading the reminders of the opened data file"));
    }
    // Started even when the read failed: the window is then marked run out, so the first tick
    // tries again.
    FTimer->start();
    SubscribeEvent(ADBFile);
}

void TReminderManager::DBFileClosing(TXoDBFileBase* ADBFile)
{
    if (!ADBFile || ADBFile != TXoDBFileBase::Sole(false))
        return;
    // The timer and the event stop first, so neither starts another read while the file closes.
    // Listeners are cleared before the data set goes, since they were handed its objects.
    FTimer->stop();
    UnsubscribeEvent();
    ForEachListener(*this, [](IReminderManagerListener* L) { L->ClearReminding(); });
    FReminderDataSet.reset();
    FRefreshPending = false;
}

void TReminderManager::SubscribeEvent(TXoDBFileBase* ADBFile)
{
    UnsubscribeEvent();
    TqvConnectionBase* conn = ADBFile->Conn();
    std::shared_ptr<IDBEventAlerter> alerter = conn ? conn->EventAlerter() : nullptr;
    const TXoLoginUserInfo* user = alerter ? ADBFile->LoginUserInfo() : nullptr;
    // Without an alerter or a user name there is no subscription, and changes by others show only
    // at the next reload.
    if (!user || user->Name.isEmpty())
        return;
    const QString name = EventNamePrefix + user->Name;
    alerter->RegisterEvents({name}, TMethod(this, &TReminderManager::ReminderEventAlert));
    // Remembered only after registering succeeded, so a failed registration leaves nothing to
    // unregister.
    FEventAlerter = alerter;
    FEventName = name;
}

void TReminderManager::UnsubscribeEvent()
{
    // The reference is weak: if the connection has already released its alerter, this yields null
    // and only the members are cleared. They are cleared before the call, so a second call does
    // nothing even if this one throws.
    std::shared_ptr<IDBEventAlerter> alerter = FEventAlerter.lock();
    const QString name = FEventName;
    FEventAlerter.reset();
    FEventName.clear();
    if (alerter)
        alerter->UnregisterEvents({name}, TMethod(this, &TReminderManager::ReminderEventAlert));
}
