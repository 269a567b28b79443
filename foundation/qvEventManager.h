#pragma once

// Switching change handlers off while code fills controls, and on again.
//
// A handler is either a std::function member of an object (an event property)
// or the signals of a QObject. Each handler slot and each QObject keeps its own
// stack of saved states, so switches of different objects may be undone in any
// order; switching on more often than off is a programming error.

#include "DataSet.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// A last-in-first-out store of saved handlers (or saved states).
template <class T> class TqvEventStack {
public:
    void Push(T AValue) { FItems.push_back(std::move(AValue)); }
    // The top value, removed. The stack must not be empty.
    T Pop()
    {
        Q_ASSERT_X(!FItems.empty(), "TqvEventStack::Pop", "popping an empty handler stack");
        if (FItems.empty())
            return T();
        T value = std::move(FItems.back());
        FItems.pop_back();
        return value;
    }
    bool IsEmpty() const { return FItems.empty(); }
    int Count() const { return static_cast<int>(FItems.size()); }

private:
    std::vector<T> FItems;
};

// The saved blocked-signal states of an array of controls, as one stack entry.
using TNotifyEventDynArray = QList<bool>;
using TNotifyEventDynArrayStack = TqvEventStack<TNotifyEventDynArray>;

// The data-set handlers that are switched off and kept to be given back.
using TDataSetNotifyEventRec = TDataSetNotifyEvent;
using TDataSetNotifyEventStack = TqvEventStack<TDataSetNotifyEvent>;

// Switches one event of a data set off for the guard's lifetime and gives the
// handler back to that data set's event when it ends. Each guard keeps its own
// handler, so guards of different sets or events may end in any order.
class TqvDataSetEventSuspension {
public:
    using TGetter = const TDataSetNotifyEvent& (TDataSet::*)() const;
    using TSetter = void (TDataSet::*)(TDataSetNotifyEvent);
    TqvDataSetEventSuspension(TDataSet& ADataSet, TGetter AGetter, TSetter ASetter)
        : FDataSet(ADataSet), FSetter(ASetter), FSaved((ADataSet.*AGetter)())
    {
        (FDataSet.*FSetter)(nullptr);
    }
    ~TqvDataSetEventSuspension() { (FDataSet.*FSetter)(std::move(FSaved)); }
    TqvDataSetEventSuspension(const TqvDataSetEventSuspension&) = delete;
    TqvDataSetEventSuspension& operator=(const TqvDataSetEventSuspension&) = delete;

private:
    TDataSet& FDataSet;
    TSetter FSetter;
    TDataSetNotifyEvent FSaved;
};

// Saves and clears, and later gives back, one handler slot or the signals of
// one object. Every Disable must be matched by one Enable of the same slot.
class TqvEventSwitch {
public:
    template <class F> static void Disable(F& ASlot)
    {
        SlotStacks<F>()[&ASlot].Push(std::move(ASlot));
        ASlot = nullptr;
    }
    template <class F> static void Enable(F& ASlot)
    {
        auto& stacks = SlotStacks<F>();
        auto it = stacks.find(&ASlot);
        Q_ASSERT_X(it != stacks.end(), "TqvEventSwitch::Enable", "the handler was not switched off");
        if (it == stacks.end())
            return;
        ASlot = it->second.Pop();
        if (it->second.IsEmpty())
            stacks.erase(it);
    }
    // How many switches of the slot are pending.
    template <class F> static int PendingCount(const F& ASlot)
    {
        auto& stacks = SlotStacks<F>();
        auto it = stacks.find(const_cast<F*>(&ASlot));
        return it == stacks.end() ? 0 : it->second.Count();
    }

    // The same for every signal of an object: blocked while switched off.
    static void DisableSignals(QObject* AObject);
    static void EnableSignals(QObject* AObject);
    static int PendingSignalCount(const QObject* AObject);

private:
    template <class F> static std::unordered_map<F*, TqvEventStack<F>>& SlotStacks()
    {
        static std::unordered_map<F*, TqvEventStack<F>> stacks;
        return stacks;
    }
};

// Switches a handler slot off for the guard's lifetime.
template <class F> class TqvEventSuspension {
public:
    explicit TqvEventSuspension(F& ASlot) : FSlot(ASlot) { TqvEventSwitch::Disable(FSlot); }
    ~TqvEventSuspension() { TqvEventSwitch::Enable(FSlot); }
    TqvEventSuspension(const TqvEventSuspension&) = delete;
    TqvEventSuspension& operator=(const TqvEventSuspension&) = delete;

private:
    F& FSlot;
};

// Blocks an object's signals for the guard's lifetime; nests.
class TqvSignalSuspension {
public:
    explicit TqvSignalSuspension(QObject* AObject) : FObject(AObject) { TqvEventSwitch::DisableSignals(AObject); }
    ~TqvSignalSuspension() { TqvEventSwitch::EnableSignals(FObject); }
    TqvSignalSuspension(const TqvSignalSuspension&) = delete;
    TqvSignalSuspension& operator=(const TqvSignalSuspension&) = delete;

private:
    QObject* FObject;
};

// One managed handler of TOnChangedEventManager.
class TObjectEventInfo {
public:
    virtual ~TObjectEventInfo() = default;
    virtual void Disable() = 0;
    virtual void Enable() = 0;
};

// Switches off, in one call, the change handlers of a known set of controls,
// and back on. Calls nest: an inner pair saves and restores the already
// cleared state, the outer Enable restores what was set before the first
// Disable. The managed set must not change between a Disable and its Enable.
class TOnChangedEventManager {
public:
    TOnChangedEventManager();
    ~TOnChangedEventManager();
    TOnChangedEventManager(const TOnChangedEventManager&) = delete;
    TOnChangedEventManager& operator=(const TOnChangedEventManager&) = delete;

    // The radio buttons whose click handling is managed (a copy of the list).
    void SetRadioButtonArray(const QList<QObject*>& ARadioButtons);
    // The editors whose value-changed handling is managed (a copy of the list).
    void SetEditPropertiesArray(const QList<QObject*>& AEditProperties);
    // Every signal of an object.
    void AddObjectEvent(QObject* AObject);
    // A handler member of any object.
    template <class F> void AddObjectEvent(F& AEvent)
    {
        struct TSlotInfo : TObjectEventInfo {
            explicit TSlotInfo(F& ASlot) : Slot(ASlot) {}
            void Disable() override { TqvEventSwitch::Disable(Slot); }
            void Enable() override { TqvEventSwitch::Enable(Slot); }
            F& Slot;
        };
        FObjectEventInfos.push_back(std::make_unique<TSlotInfo>(AEvent));
    }

    void DisableEvents();
    void EnableEvents();
    // Number of Disable calls not yet matched.
    int DisableDepth() const { return FRadioButtonOnClickEventsStack.Count(); }

    // Disables the manager's events for the guard's lifetime.
    class TSuspension {
    public:
        explicit TSuspension(TOnChangedEventManager& AManager) : FManager(AManager) { FManager.DisableEvents(); }
        ~TSuspension() { FManager.EnableEvents(); }
        TSuspension(const TSuspension&) = delete;
        TSuspension& operator=(const TSuspension&) = delete;

    private:
        TOnChangedEventManager& FManager;
    };

private:
    static TNotifyEventDynArray SaveAndBlock(const QList<QPointer<QObject>>& AObjects);
    static void Restore(const QList<QPointer<QObject>>& AObjects, const TNotifyEventDynArray& AStates);

    std::vector<std::unique_ptr<TObjectEventInfo>> FObjectEventInfos;
    QList<QPointer<QObject>> FRadioButtons;
    QList<QPointer<QObject>> FEditPropertiesArray;
    TNotifyEventDynArrayStack FRadioButtonOnClickEventsStack;
    TNotifyEventDynArrayStack FEditPropertiesOnChangedEventsStack;
};
