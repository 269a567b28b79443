/*
 * Keeps lists of observers by the subject's class name and tells them of inserted, updated and
 * deleted objects, of changed deleted flags and of deleted records. A notification copies the list
 * under the lock and calls the observers with the lock released, so they may register or leave
 * meanwhile. Object changes are told on the main thread, with a standalone copy when the object
 * does not own its holder; the two notifications that carry only a class and keys run on the
 * caller's thread. What observers raise is gathered and reported after the last one.
 */
#include "qvDomainNotificationMgr.h"

#include "MemDataSet.h"
#include "StateKeepers.h"
#include "qvErrorReport.h"
#include "qvSole.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

// The observer lists of one kind of notification, by the subject's class name
// (letter case counts). A list is kept, possibly empty, once made.
template <class TObserver> class TDomainNotificationMgr::TSubjectObserversMap {
public:
    using TObserverType = TObserver;
    // Two pointers are kept because an interface pointer can differ from the address of the whole
    // object when a class has several bases. Registration compares the first, removal of a freed
    // object the second.
    struct TEntry {
        TObserver* Observer;
        const void* Address; // the full object, to remove it when it is freed
    };

    // Takes no lock itself: the manager holds FLock around the call, as it does for the other
    // methods of this map. A null observer or subject is ignored.
    void RegisterObserver(TObserver* AObserver, TDomainClass ASubject, bool ARegister)
    {
        if (!AObserver || !ASubject)
            return;
        const QString name = ASubject->ClassName();
        if (ARegister) {
            QList<TEntry>& list = FSubjectObserversMap[name];
            // An observer registered twice is listed once, so it is told once and one removal is
            // enough. The full address is worked out now, while the object is whole, because a
            // dynamic_cast on a freed one is not allowed.
            if (IndexOf(list, AObserver) < 0)
                list.append({AObserver, dynamic_cast<const void*>(AObserver)});
            return;
        }
        // Looked up with find, since the index operator would make an empty list for a name nobody
        // has registered.
        auto it = FSubjectObserversMap.find(name);
        if (it == FSubjectObserversMap.end())
            return;
        qsizetype index = IndexOf(*it, AObserver);
        if (index >= 0)
            it->removeAt(index);
    }

    // The copy keeps the order of registration and does not change when an observer comes or goes
    // during a notification. An unknown name gives an empty list.
    QList<TObserver*> Snapshot(const QString& ASubjectName) const
    {
        QList<TObserver*> result;
        auto it = FSubjectObserversMap.constFind(ASubjectName);
        if (it != FSubjectObserversMap.constEnd())
            for (const TEntry& entry : *it)
                result.append(entry.Observer);
        return result;
    }

    bool Contains(const QString& ASubjectName, TObserver* AObserver) const
    {
        auto it = FSubjectObserversMap.constFind(ASubjectName);
        return it != FSubjectObserversMap.constEnd() && IndexOf(*it, AObserver) >= 0;
    }

    void RemoveAddress(const void* AAddress)
    {
        // Goes through the lists of all subjects, as one object may observe several. Only
        // addresses are compared; the observer itself is not touched, for it may be on its way
        // out.
        for (QList<TEntry>& list : FSubjectObserversMap)
            list.removeIf([AAddress](const TEntry& AEntry) { return AEntry.Address == AAddress; });
    }

private:
    static qsizetype IndexOf(const QList<TEntry>& AList, TObserver* AObserver)
    {
        for (qsizetype i = 0; i < AList.size(); ++i)
            if (AList.at(i).Observer == AObserver)
                return i;
        return -1;
    }

    QHash<QString, QList<TEntry>> FSubjectObserversMap;
};

namespace {

TSoleHolder<TDomainNotificationMgr>& Holder()
{
    static TSoleHolder<TDomainNotificationMgr> holder;
    return holder;
}

TDomainNotificationMgr::TObserverErrorHandler& ErrorHandler()
{
    static TDomainNotificationMgr::TObserverErrorHandler handler;
    // Being static, this makes KeepState run on the first call only, while later calls just return
    // the handler.
    [[maybe_unused]] static const bool kept = KeepState(handler);
    return handler;
}

// Runs AProc on the main thread; a caller on another thread waits for it.
void RunOnMainThread(const std::function<void()>& AProc)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to the thread one is already on would wait for itself forever, so the
    // main thread runs AProc directly. Without an application there is no thread to hand it to.
    if (!app || QThread::currentThread() == app->thread()) {
        AProc();
        return;
    }
    // The wait keeps alive what AProc captures by reference. The main thread must be running its
    // event loop and must not be waiting for this thread, or neither goes on.
    QMetaObject::invokeMethod(app, AProc, Qt::BlockingQueuedConnection);
}

// Calls one observer and keeps what it raised.
template <class TCall> void CallObserver(TCall ACall, QStringList& AErrors)
{
    // Nothing raised leaves this function, so one failing observer does not keep the next from
    // being told. The first matching handler wins, which is why EAbort stands before the wider
    // ones.
    try {
        ACall();
    } catch (const EAbort&) {
        // The silent abort is no error to report.
    } catch (const Exception& E) {
        AErrors << E.Message();
    } catch (const std::exception& E) {
        AErrors << QString::fromUtf8(E.what());
    } catch (...) {
        AErrors << QStringLiteral("An observer of a change notification failed");
    }
}

// A standalone copy of an object that is a view onto a shared holder: an
// in-memory row with the same columns and the values of the object's row.
TDomainObjectPtr<> MakeStandaloneCopy(TDomainObject* AObject)
{
    AObject->GetKey(); // an object kept on its original row moves the holder back to it
    TDataSet* source = AObject->DataHolder()->DataSet();
    auto copy = std::make_unique<TMemDataSet>();
    // The order matters: the columns must be known before the data set is created, and it must be
    // created before a row can be inserted.
    copy->CopyStructure(*source);
    copy->CreateDataSet();
    copy->Insert();
    CopyDataHolderRow(source, copy.get(), false);
    IDataSetSourcePtr holder = TDataSetSource::Create(std::move(copy));
    // The class is asked of the object itself, so the copy is made by the factory of that class
    // and not by one the caller names.
    return AObject->DomainClassType()->Create(holder, false, false, false, false);
}

} // namespace

TDomainObjectPtr<> TDomainNotificationMgr::CreateStandaloneCopy(TDomainObject* AObject)
{
    return MakeStandaloneCopy(AObject);
}

TDomainNotificationMgr::TDomainNotificationMgr()
    : FSubjectInsertObserversMap(std::make_unique<TSubjectObserversMap<IDomainObserver>>()),
      FSubjectUpdateObserversMap(std::make_unique<TSubjectObserversMap<IDomainObserver>>()),
      FSubjectDeleteObserversMap(std::make_unique<TSubjectObserversMap<IDomainObserver>>()),
      FSubjectDeletedFlagChangedObserversMap(std::make_unique<TSubjectObserversMap<IDomainObserverEx>>()),
      FSubjectRecordDeletedObserversMap(std::make_unique<TSubjectObserversMap<IDomainObserverEx>>())
{
    // A freed object leaves the observers of the manager (the sole one, while
    // it lives) at once.
    TDomainObject::SetFreedHook([](const void* AObjectAddress) {
        // Asked for without creating it: freeing an object must not bring a manager into being
        // just to find that it has no observers.
        if (TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(false))
            mgr->RemoveObserver(AObjectAddress);
    });
}

TDomainNotificationMgr::~TDomainNotificationMgr() = default;

TDomainNotificationMgr* TDomainNotificationMgr::Sole(bool ACreate)
{
    return Holder().GetUnderLock(ACreate);
}

const TDomainNotificationMgr::TObserverErrorHandler& TDomainNotificationMgr::GetObserverErrorHandler()
{
    return ErrorHandler();
}

void TDomainNotificationMgr::SetObserverErrorHandler(TObserverErrorHandler AHandler)
{
    ErrorHandler() = std::move(AHandler);
}

// ---- Registration ----------------------------------------------------------------------------

void TDomainNotificationMgr::InsertNotification(IDomainObserver* AObserver, TDomainClass ASubject, bool ARegister)
{
    QMutexLocker locker(&FLock);
    FSubjectInsertObserversMap->RegisterObserver(AObserver, ASubject, ARegister);
}

void TDomainNotificationMgr::UpdateNotification(IDomainObserver* AObserver, TDomainClass ASubject, bool ARegister)
{
    QMutexLocker locker(&FLock);
    FSubjectUpdateObserversMap->RegisterObserver(AObserver, ASubject, ARegister);
}

void TDomainNotificationMgr::DeleteNotification(IDomainObserver* AObserver, TDomainClass ASubject, bool ARegister)
{
    QMutexLocker locker(&FLock);
    FSubjectDeleteObserversMap->RegisterObserver(AObserver, ASubject, ARegister);
}

void TDomainNotificationMgr::DeletedFlagChangedNotification(IDomainObserverEx* AObserver, TDomainClass ASubject,
                                                            bool ARegister)
{
    QMutexLocker locker(&FLock);
    FSubjectDeletedFlagChangedObserversMap->RegisterObserver(AObserver, ASubject, ARegister);
}

void TDomainNotificationMgr::RecordDeletedNotification(IDomainObserverEx* AObserver, TDomainClass ASubject,
                                                       bool ARegister)
{
    QMutexLocker locker(&FLock);
    FSubjectRecordDeletedObserversMap->RegisterObserver(AObserver, ASubject, ARegister);
}

// The removing methods go through the registering ones and take no lock here. FLock is locked
// there, and a QMutex locked twice by one thread blocks it for good.
void TDomainNotificationMgr::RemoveInsertNotification(IDomainObserver* AObserver, TDomainClass ASubject)
{
    InsertNotification(AObserver, ASubject, false);
}

void TDomainNotificationMgr::RemoveUpdateNotification(IDomainObserver* AObserver, TDomainClass ASubject)
{
    UpdateNotification(AObserver, ASubject, false);
}

void TDomainNotificationMgr::RemoveDeleteNotification(IDomainObserver* AObserver, TDomainClass ASubject)
{
    DeleteNotification(AObserver, ASubject, false);
}

void TDomainNotificationMgr::RemoveDeletedFlagChangedNotification(IDomainObserverEx* AObserver, TDomainClass ASubject)
{
    DeletedFlagChangedNotification(AObserver, ASubject, false);
}

void TDomainNotificationMgr::RemoveRecordDeletedNotification(IDomainObserverEx* AObserver, TDomainClass ASubject)
{
    RecordDeletedNotification(AObserver, ASubject, false);
}

// Expects the address of the full object, as dynamic_cast to a void pointer gives it, not an
// interface pointer, which might match no entry.
void TDomainNotificationMgr::RemoveObserver(const void* AObjectAddress)
{
    if (!AObjectAddress)
        return;
    // One lock spans the five removals, so no other thread can find the observer gone from one map
    // and still present in another.
    QMutexLocker locker(&FLock);
    FSubjectInsertObserversMap->RemoveAddress(AObjectAddress);
    FSubjectUpdateObserversMap->RemoveAddress(AObjectAddress);
    FSubjectDeleteObserversMap->RemoveAddress(AObjectAddress);
    FSubjectDeletedFlagChangedObserversMap->RemoveAddress(AObjectAddress);
    FSubjectRecordDeletedObserversMap->RemoveAddress(AObjectAddress);
}

// ---- Iterators -------------------------------------------------------------------------------

TDomainNotificationMgr::TSubjectObserversMap<IDomainObserver>& TDomainNotificationMgr::MapOf(TKind AKind) const
{
    // Delete leaves the switch and shares the final return, so the function ends with a map for
    // each kind. The other two maps hold another observer type and cannot be answered here.
    switch (AKind) {
    case TKind::Insert:
        return *FSubjectInsertObserversMap;
    case TKind::Update:
        return *FSubjectUpdateObserversMap;
    case TKind::Delete:
        break;
    }
    return *FSubjectDeleteObserversMap;
}

namespace {

template <class TMap>
TObserversIterator<typename TMap::TObserverType> MakeIterator(QMutex& ALock, const TMap& AMap, TDomainClass ASubject)
{
    using TObserver = typename TMap::TObserverType;
    // Without a class there is no name to look up, so the iterator is empty and its check refuses
    // any observer.
    if (!ASubject)
        return TObserversIterator<TObserver>({}, [](TObserver*) { return false; });
    const QString name = ASubject->ClassName();
    QList<TObserver*> snapshot;
    {
        // Locked for the copy alone. Were the lock still held while observers run, one that
        // registers or leaves on the same thread would block on it.
        QMutexLocker locker(&ALock);
        snapshot = AMap.Snapshot(name);
    }
    // The check looks the observer up again at the time it is asked. With A, B and C in the
    // snapshot, a call to A that removes B makes the check for B answer false. The lock and the
    // map are held by reference, so the iterator must not outlive the manager; the name is its own
    // copy.
    return TObserversIterator<TObserver>(std::move(snapshot), [&ALock, &AMap, name](TObserver* AObserver) {
        QMutexLocker locker(&ALock);
        return AMap.Contains(name, AObserver);
    });
}

} // namespace

TObserversIterator<IDomainObserver> TDomainNotificationMgr::CreateInsertIterator(TDomainClass ASubject) const
{
    return MakeIterator(FLock, *FSubjectInsertObserversMap, ASubject);
}

TObserversIterator<IDomainObserver> TDomainNotificationMgr::CreateUpdateIterator(TDomainClass ASubject) const
{
    return MakeIterator(FLock, *FSubjectUpdateObserversMap, ASubject);
}

TObserversIterator<IDomainObserver> TDomainNotificationMgr::CreateDeleteIterator(TDomainClass ASubject) const
{
    return MakeIterator(FLock, *FSubjectDeleteObserversMap, ASubject);
}

// ---- Notifications ---------------------------------------------------------------------------

void TDomainNotificationMgr::DomainInserted(TDomainObject* AObject, TqvConnectionBase* /*AConn*/)
{
    NotifyDomainChange(TKind::Insert, AObject);
}

void TDomainNotificationMgr::DomainUpdated(TDomainObject* AObject, TqvConnectionBase* /*AConn*/)
{
    NotifyDomainChange(TKind::Update, AObject);
}

void TDomainNotificationMgr::DomainDeleted(TDomainObject* AObject, TqvConnectionBase* /*AConn*/)
{
    NotifyDomainChange(TKind::Delete, AObject);
}

void TDomainNotificationMgr::NotifyDomainChange(TKind AKind, TDomainObject* AObject)
{
    if (!AObject)
        return;
    QStringList errors;
    // Observers get an object independent of any grid cursor. The copy is made
    // and freed on the sender's thread, which owns the holder it reads.
    TDomainObjectPtr<> copy;
    TDomainObject* subject = AObject;
    // Used here for its catching alone: an error while copying lands in the list and does not
    // reach the sender, whose change is already made known by this call.
    CallObserver(
        [&] {
            // An object that owns its holder depends on no shared cursor and is passed on as it
            // is.
            if (!AObject->OwnsDataHolder()) {
                copy = MakeStandaloneCopy(AObject);
                subject = copy.get();
            }
        },
        errors);
    // When the copy failed, no observer is called, as there is no independent object to show them;
    // only the error is reported.
    if (!errors.isEmpty()) {
        RunOnMainThread([&] { ReportErrors(errors); });
        return;
    }

    // Capturing by reference works because the call returns only when the procedure has ended. The
    // copy is then freed on the sender's thread.
    RunOnMainThread([&] {
        // The snapshot is taken inside the main-thread call, so observers that left while the call
        // was queued are not in it.
        TObserversIterator<IDomainObserver> it = MakeIterator(FLock, MapOf(AKind), subject->DomainClassType());
        for (; !it.IsDone(); it.Next()) {
            IDomainObserver* observer = it.Current();
            CallObserver(
                [&] {
                    switch (AKind) {
                    case TKind::Insert:
                        observer->DomainInserted(subject);
                        break;
                    case TKind::Update:
                        observer->DomainUpdated(subject);
                        break;
                    case TKind::Delete:
                        observer->DomainDeleted(subject);
                        break;
                    }
                },
                errors);
        }
        // One report covers the whole round: if two of three observers fail, the handler gets a
        // single list of two messages.
        if (!errors.isEmpty())
            ReportErrors(errors);
    });
}

void TDomainNotificationMgr::DeletedFlagChanged(TDomainClass ADomainClass, const TIntegerDynArray& AKeys,
                                                bool ANewDeletedFlag)
{
    QStringList errors;
    // Needs no copy and no change of thread for an object, since observers receive only the class,
    // the keys and the new flag.
    auto it = MakeIterator(FLock, *FSubjectDeletedFlagChangedObserversMap, ADomainClass);
    for (; !it.IsDone(); it.Next()) {
        IDomainObserverEx* observer = it.Current();
        CallObserver([&] { observer->DeletedFlagChanged(ADomainClass, AKeys, ANewDeletedFlag); }, errors);
    }
    if (!errors.isEmpty())
        ReportErrors(errors);
}

void TDomainNotificationMgr::RecordDeleted(TDomainClass ADomainClass, const TIntegerDynArray& AKeys)
{
    QStringList errors;
    // Works like DeletedFlagChanged, but on the map of its own, so an observer of one is not told
    // of the other unless registered for both.
    auto it = MakeIterator(FLock, *FSubjectRecordDeletedObserversMap, ADomainClass);
    for (; !it.IsDone(); it.Next()) {
        IDomainObserverEx* observer = it.Current();
        CallObserver([&] { observer->RecordDeleted(ADomainClass, AKeys); }, errors);
    }
    if (!errors.isEmpty())
        ReportErrors(errors);
}

void TDomainNotificationMgr::ReportErrors(const QStringList& AErrors) const
{
    const TObserverErrorHandler& handler = ErrorHandler();
    if (handler) {
        // With a handler set, it gets all messages in one call and the default reports below are
        // skipped, even if it raises.
        try {
            handler(AErrors);
        } catch (...) {
            // The report of a failure must not become one.
            ReportHandledError(QStringLiteral("reporting the errors of change observers"));
        }
        return;
    }
    // Only the texts were kept, so each is wrapped in a new exception to be reported, one report
    // per message.
    for (const QString& error : AErrors)
        ReportHandledError(QStringLiteral("telling observers of a change"), std::make_exception_ptr(Exception(error)));
}
