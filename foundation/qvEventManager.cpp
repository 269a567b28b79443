/*
 * Blocks the signals of objects and later gives them back their former blocked state.
 * TqvEventSwitch keeps a stack per object in one table for the whole process, which TSignalsInfo
 * uses too, while TOnChangedEventManager saves its radio buttons and editors in two stacks of its
 * own. DisableEvents pushes one entry on both stacks and then switches the added objects;
 * EnableEvents pops them again, so the two calls must come in pairs.
 */
#include "qvEventManager.h"

#include <QHash>

namespace {

QHash<const QObject*, TqvEventStack<bool>>& SignalStacks()
{
    static QHash<const QObject*, TqvEventStack<bool>> stacks;
    return stacks;
}

} // namespace

void TqvEventSwitch::DisableSignals(QObject* AObject)
{
    if (!AObject)
        return;
    // The state is saved before blocking, so nested calls unwind properly: two switches push false
    // and then true, and the first EnableSignals gives back true, which keeps the object blocked
    // until the second.
    SignalStacks()[AObject].Push(AObject->signalsBlocked());
    AObject->blockSignals(true);
}

void TqvEventSwitch::EnableSignals(QObject* AObject)
{
    if (!AObject)
        return;
    auto& stacks = SignalStacks();
    auto it = stacks.find(AObject);
    Q_ASSERT_X(it != stacks.end(), "TqvEventSwitch::EnableSignals", "the object's signals were not switched off");
    if (it == stacks.end())
        return;
    AObject->blockSignals(it->Pop());
    // An emptied entry is erased, so that a surplus EnableSignals meets the check above.
    if (it->IsEmpty())
        stacks.erase(it);
}

int TqvEventSwitch::PendingSignalCount(const QObject* AObject)
{
    auto& stacks = SignalStacks();
    auto it = stacks.constFind(AObject);
    return it == stacks.constEnd() ? 0 : it->Count();
}

namespace {

class TSignalsInfo : public TObjectEventInfo {
public:
    explicit TSignalsInfo(QObject* AObject) : FObject(AObject) {}
    void Disable() override { TqvEventSwitch::DisableSignals(FObject); }
    void Enable() override { TqvEventSwitch::EnableSignals(FObject); }

private:
    // A plain pointer, unlike the QPointer lists, so the object must outlive its use by the
    // manager.
    QObject* FObject;
};

} // namespace

TOnChangedEventManager::TOnChangedEventManager() = default;
TOnChangedEventManager::~TOnChangedEventManager() = default;

void TOnChangedEventManager::SetRadioButtonArray(const QList<QObject*>& ARadioButtons)
{
    FRadioButtons.clear();
    for (QObject* button : ARadioButtons)
        FRadioButtons << QPointer<QObject>(button);
}

void TOnChangedEventManager::SetEditPropertiesArray(const QList<QObject*>& AEditProperties)
{
    FEditPropertiesArray.clear();
    for (QObject* editor : AEditProperties)
        FEditPropertiesArray << QPointer<QObject>(editor);
}

void TOnChangedEventManager::AddObjectEvent(QObject* AObject)
{
    FObjectEventInfos.push_back(std::make_unique<TSignalsInfo>(AObject));
}

TNotifyEventDynArray TOnChangedEventManager::SaveAndBlock(const QList<QPointer<QObject>>& AObjects)
{
    TNotifyEventDynArray states;
    for (const QPointer<QObject>& object : AObjects) {
        // A control deleted meanwhile still adds an entry, so that an index means the same control
        // in Restore.
        states << (object ? object->signalsBlocked() : false);
        if (object)
            object->blockSignals(true);
    }
    return states;
}

void TOnChangedEventManager::Restore(const QList<QPointer<QObject>>& AObjects, const TNotifyEventDynArray& AStates)
{
    for (qsizetype i = 0; i < AObjects.size() && i < AStates.size(); ++i)
        if (AObjects[i])
            AObjects[i]->blockSignals(AStates[i]);
}

void TOnChangedEventManager::DisableEvents()
{
    FRadioButtonOnClickEventsStack.Push(SaveAndBlock(FRadioButtons));
    FEditPropertiesOnChangedEventsStack.Push(SaveAndBlock(FEditPropertiesArray));
    for (const auto& info : FObjectEventInfos)
        info->Disable();
}

void TOnChangedEventManager::EnableEvents()
{
    Q_ASSERT_X(!FRadioButtonOnClickEventsStack.IsEmpty(), "TOnChangedEventManager::EnableEvents",
               "EnableEvents without DisableEvents");
    // Testing one stack is enough, since both are pushed and popped together.
    if (FRadioButtonOnClickEventsStack.IsEmpty())
        return;
    Restore(FRadioButtons, FRadioButtonOnClickEventsStack.Pop());
    Restore(FEditPropertiesArray, FEditPropertiesOnChangedEventsStack.Pop());
    for (auto it = FObjectEventInfos.rbegin(); it != FObjectEventInfos.rend(); ++it)
        (*it)->Enable();
}
