#pragma once

// Change notifications: tells observers that an object of a domain class was
// inserted, updated or deleted, that the deleted flag of records changed (moved
// into or out of the recycle bin), or that records were deleted. Subjects are
// domain classes: an observer registered for a class hears of every object of
// exactly that class, not of its descendants.
//
// Delivery:
// - Insert, update and delete notifications reach their observers on the main
//   thread; a sender on another thread waits until they ran. An object that is
//   a view onto a shared holder (a grid's row) is sent as a standalone copy,
//   freed after the pass.
// - A pass calls the observers registered when it began, in registration order;
//   an observer that unregisters itself (or another one) during the pass does
//   not make the next one skipped, an observer unregistered before its turn is
//   not called, and one that registers during the pass is first called in the
//   next pass.
// - Every observer is told even when one raises: the errors of a pass are handed
//   to the observer error handler once all were told, and never reach the
//   sender. A save or delete that committed stands. (EAbort is not reported.)

#include "qvDomainBase.h"
#include "qvTypes.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TqvConnectionBase;

// Told of records whose deleted flag changed and of deleted records.
class IDomainObserverEx {
public:
    virtual ~IDomainObserverEx() = default;
    virtual void DeletedFlagChanged(TDomainClass ADomainClass, const TIntegerDynArray& AKeys, bool ANewDeletedFlag) = 0;
    virtual void RecordDeleted(TDomainClass ADomainClass, const TIntegerDynArray& AKeys) = 0;
};

// The observers of one subject's list, one pass: those registered when the pass
// began, each still registered when its turn comes.
template <class TObserver> class TObserversIterator {
public:
    using TCheck = std::function<bool(TObserver*)>;
    TObserversIterator(QList<TObserver*> ASnapshot, TCheck AStillRegistered)
        : FList(std::move(ASnapshot)), FStillRegistered(std::move(AStillRegistered))
    {
        First();
    }
    void First()
    {
        FCurrIndex = 0;
        Skip();
    }
    void Next()
    {
        ++FCurrIndex;
        Skip();
    }
    bool IsDone() const { return FCurrIndex >= FList.size(); }
    TObserver* Current() const { return IsDone() ? nullptr : FList.at(FCurrIndex); }

private:
    void Skip()
    {
        while (FCurrIndex < FList.size() && !FStillRegistered(FList.at(FCurrIndex)))
            ++FCurrIndex;
    }

    QList<TObserver*> FList;
    TCheck FStillRegistered;
    qsizetype FCurrIndex = 0;
};

class TDomainNotificationMgr {
public:
    // Gets the messages of the errors that observers raised in one pass.
    using TObserverErrorHandler = std::function<void(const QStringList& AErrors)>;

    TDomainNotificationMgr();
    ~TDomainNotificationMgr();
    TDomainNotificationMgr(const TDomainNotificationMgr&) = delete;
    TDomainNotificationMgr& operator=(const TDomainNotificationMgr&) = delete;

    // The manager; made on first use.
    static TDomainNotificationMgr* Sole(bool ACreate = true);

    // Where the errors of observers go; without a handler each goes to
    // ReportHandledError (logged and shown). An empty handler restores that.
    static void SetObserverErrorHandler(TObserverErrorHandler AHandler);
    static const TObserverErrorHandler& GetObserverErrorHandler();

    // Registration (ARegister true) and unregistration (false). An observer is
    // in a subject's list once; registering twice needs one unregistering.
    void InsertNotification(IDomainObserver* AObserver, TDomainClass ASubject, bool ARegister = true);
    void UpdateNotification(IDomainObserver* AObserver, TDomainClass ASubject, bool ARegister = true);
    void DeleteNotification(IDomainObserver* AObserver, TDomainClass ASubject, bool ARegister = true);
    void DeletedFlagChangedNotification(IDomainObserverEx* AObserver, TDomainClass ASubject, bool ARegister = true);
    void RecordDeletedNotification(IDomainObserverEx* AObserver, TDomainClass ASubject, bool ARegister = true);
    void RemoveInsertNotification(IDomainObserver* AObserver, TDomainClass ASubject);
    void RemoveUpdateNotification(IDomainObserver* AObserver, TDomainClass ASubject);
    void RemoveDeleteNotification(IDomainObserver* AObserver, TDomainClass ASubject);
    void RemoveDeletedFlagChangedNotification(IDomainObserverEx* AObserver, TDomainClass ASubject);
    void RemoveRecordDeletedNotification(IDomainObserverEx* AObserver, TDomainClass ASubject);
    // Removes an object (given by its full address) from every subject of every
    // kind: a domain object being freed is never called again.
    void RemoveObserver(const void* AObjectAddress);

    // The notifications. They never raise: errors go to the error handler.
    void DomainInserted(TDomainObject* AObject, TqvConnectionBase* AConn);
    void DomainUpdated(TDomainObject* AObject, TqvConnectionBase* AConn);
    void DomainDeleted(TDomainObject* AObject, TqvConnectionBase* AConn);
    void DeletedFlagChanged(TDomainClass ADomainClass, const TIntegerDynArray& AKeys, bool ANewDeletedFlag);
    void RecordDeleted(TDomainClass ADomainClass, const TIntegerDynArray& AKeys);

    // A copy of the object with a holder of its own in memory (its current row),
    // independent of the database and of any grid cursor.
    static TDomainObjectPtr<> CreateStandaloneCopy(TDomainObject* AObject);

    // The observers of a subject in one map, for a pass.
    TObserversIterator<IDomainObserver> CreateInsertIterator(TDomainClass ASubject) const;
    TObserversIterator<IDomainObserver> CreateUpdateIterator(TDomainClass ASubject) const;
    TObserversIterator<IDomainObserver> CreateDeleteIterator(TDomainClass ASubject) const;

private:
    template <class TObserver> class TSubjectObserversMap;
    enum class TKind { Insert, Update, Delete };

    void NotifyDomainChange(TKind AKind, TDomainObject* AObject);
    void ReportErrors(const QStringList& AErrors) const;
    TSubjectObserversMap<IDomainObserver>& MapOf(TKind AKind) const;

    // Guards the maps: a sender on a worker thread makes and frees the copy it
    // sends, whose registrations reach the maps from that thread.
    mutable QMutex FLock;
    std::unique_ptr<TSubjectObserversMap<IDomainObserver>> FSubjectInsertObserversMap;
    std::unique_ptr<TSubjectObserversMap<IDomainObserver>> FSubjectUpdateObserversMap;
    std::unique_ptr<TSubjectObserversMap<IDomainObserver>> FSubjectDeleteObserversMap;
    std::unique_ptr<TSubjectObserversMap<IDomainObserverEx>> FSubjectDeletedFlagChangedObserversMap;
    std::unique_ptr<TSubjectObserversMap<IDomainObserverEx>> FSubjectRecordDeletedObserversMap;
};
