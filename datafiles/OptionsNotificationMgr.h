#pragma once

// Tells the open windows which kinds of settings changed, so that they refresh
// at once. Whoever changes settings calls OptionsModified with the kinds; views,
// editors and frames listen as observers or with handler methods. Two database
// events, which other clients of a shared data file post when they change the
// event or the task labels ("EventLabel", "TaskLabel"), arrive as the same
// notification while the file is open.

#include "Method.h"
#include "Object.h"
#include "SmallSet.h"
#include "XoDBFileBase.h"
#include "qvSole.h"

#include <memory>
#include <vector>

class IDBEventAlerter;

enum class TOptionsKind {
    okGeneral,
    okContact,
    okCalendar,
    okTask,
    okToday,
    okEventLabel,
    okTaskLabel,
    okStickyNote,
    okFont,
    okCalendarViewKind,
    okHidePassword,
    okInfoViewMode,
    okTasksInCalendarView,
    okSubtasksView
};
// Bit n stands for the kind of ordinal n.
using TOptionsKinds = TSmallSet<TOptionsKind>;

class IOptionsObserver {
public:
    virtual ~IOptionsObserver() = default;
    virtual void OptionsModified(TOptionsKinds AModifiedOptionsKinds) = 0;
};

// A handler method of the signature void(TOptionsKinds).
using TOptionsModifiedEvent = TMethod;

class TOptionsNotificationMgr : public TObject, public TNoRefInterfacedObject, public IXoDBFileObserver {
public:
    // Registers itself as a data-file observer; the destructor unregisters it
    // (and its event handlers while a file is open).
    TOptionsNotificationMgr();
    ~TOptionsNotificationMgr() override;
    TOptionsNotificationMgr(const TOptionsNotificationMgr&) = delete;
    TOptionsNotificationMgr& operator=(const TOptionsNotificationMgr&) = delete;

    static TOptionsNotificationMgr* Sole(bool ACreate = true);

    // Adds the observer unless it is in the list.
    void AttachObserver(IOptionsObserver* AObserver);
    void DetachObserver(IOptionsObserver* AObserver);
    // Adds the handler unless the same method (object and member) is in the list.
    void AddOnOptionsModifiedEvent(const TOptionsModifiedEvent& AEvent);
    void RemoveOnOptionsModifiedEvent(const TOptionsModifiedEvent& AEvent);

    // Calls every observer in list order, then every handler in list order, each
    // with the kinds. One that is removed meanwhile is not called any more.
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds);

    // ---- IXoDBFileObserver: subscribes to the label events of the open file's
    // connection (when it has an event alerter) and unsubscribes before it closes.
    void DBFileOpened(TXoDBFileBase* ADBFile) override;
    void DBFileClosing(TXoDBFileBase* ADBFile) override;
    TObject* GetObject() override { return this; }

private:
    void EventLabelChanged();
    void TaskLabelChanged();
    void UnregisterEvents();

    std::vector<IOptionsObserver*> FObservers;
    std::unique_ptr<TMethodList> FOnOptionsModifiedEvents;
    // The alerter the label events are registered with while a file is open.
    std::weak_ptr<IDBEventAlerter> FEventAlerter;
};
