/*
 * Fills submenus with one checkable item per priority and applies the picked one to the selection
 * its owner reports. Opening a submenu runs UpdateChecks, which asks for the selection with false
 * and ticks an item. A click runs PriorityItemOnClick, which keeps the pick in FSelectedPriority
 * and runs DoSetPriority, directly or through the owner's execute caller. DoSetPriority asks for
 * the selection again with true and hands the records one by one to SetPriorityOf. A language
 * change builds the items anew.
 */
#include "PriorityMenuManager.h"

#include "Event.h"
#include "EventItem.h"
#include "ImagesFrm.h"
#include "InfoViewBaseFrm.h"
#include "PriorityUtils.h"
#include "UserRights.h"
#include "XoMultiLang.h"
#include "qvBusyFrm.h"
#include "qvImageList.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QMenu>

namespace {

// The priorities are numbered 0 to 4; the number is an item's data and is cast to TXoPriority when
// the item is clicked.
constexpr int KPriorityCount = 5;

// A null class, or one without a domain class, counts as no event class.
bool IsEventClass(TInfoClass AInfoClass)
{
    return AInfoClass && AInfoClass->DomainClass() && AInfoClass->DomainClass()->InheritsFrom(TEvent::ClassType());
}

// Ownership passes from the general pointer to the narrower one. The cast is unchecked, so the
// domain class of AInfoClass must derive from TInfoObject.
TDomainObjectPtr<TInfoObject> LoadInfoObject(TInfoClass AInfoClass, int32_t AID, bool AOnline)
{
    TDomainObjectPtr<> object = AInfoClass->DomainClass()->Create(AID, AOnline);
    return TDomainObjectPtr<TInfoObject>(static_cast<TInfoObject*>(object.release()));
}

// The priority shown for a record: its changed occurrence's at the time when
// it has one there.
TXoPriority ShownPriority(TInfoObject* AInfoObject, bool AHasTime, TDateTime ATime)
{
    // The record's own priority is the answer without a time, for a record that is no event and
    // for an event without a special item at that time.
    if (AHasTime)
        if (auto* event = dynamic_cast<TEvent*>(AInfoObject); event && event->ContainsSpecialItem(ATime))
            return event->GetSpecialItem(ATime)->Priority();
    return AInfoObject->Priority();
}

} // namespace

// With an empty list of submenus the manager gets no parent, and its creator must delete it.
TPriorityMenuManager::TPriorityMenuManager(const QList<QMenu*>& AParentItems,
                                           TGetSelectedInfoObjectsFunc AGetSelectedInfoObjectsFunc,
                                           bool AImmediatelySave, TPriorityExecuteCaller AExecuteCaller,
                                           TGetSelectedEventScheduledTimesFunc AGetSelectedEventScheduledTimesFunc)
    : QObject(AParentItems.isEmpty() ? nullptr
                                     : (AParentItems.first()->parent() ? AParentItems.first()->parent()
                                                                       : static_cast<QObject*>(AParentItems.first()))),
      FGetSelectedInfoObjectsFunc(std::move(AGetSelectedInfoObjectsFunc)),
      FGetSelectedEventScheduledTimesFunc(std::move(AGetSelectedEventScheduledTimesFunc)),
      FImmediatelySave(AImmediatelySave), FExecuteCaller(std::move(AExecuteCaller))
{
    setObjectName(QStringLiteral("PriorityMenuManager"));
    TqvMultiLang::Sole()->RegisterAppLanguageChangedListener(this);
    for (QMenu* menu : AParentItems) {
        FParentItems.append(menu);
        // An exception must not travel through Qt's signal delivery, so it is handled inside the
        // slot.
        TUIUtils::ConnectGuarded(menu, &QMenu::aboutToShow, this, [this, menu] {
            try {
                UpdateChecks(menu);
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        });
    }
    BuildItems();
}

TPriorityMenuManager::~TPriorityMenuManager()
{
    if (TqvMultiLang* lang = TqvMultiLang::Sole(false))
        lang->UnRegisterAppLanguageChangedListener(this);
    // The entries are guarded pointers: a submenu destroyed before the manager reads as null and
    // is passed over.
    for (const QPointer<QMenu>& menu : FParentItems)
        if (menu)
            disconnect(menu, nullptr, this, nullptr);
}

TPriorityMenuManager* TPriorityMenuManager::CreateForInfoView(QMenu* AParentItem, TInfoViewBaseForm* AInfoView)
{
    // The callbacks can run after the page is gone, so they hold a guarded pointer and test it on
    // each call.
    QPointer<TInfoViewBaseForm> page(AInfoView);
    return new TPriorityMenuManager(
        {AParentItem},
        [page](bool) {
            TSelectedInfoObjects selected;
            if (page && page->GetInfoClass()->AllowSetPriority() && !page->IsBrowseMode()) {
                selected.InfoClass = page->GetInfoClass();
                selected.IDs = page->GetSelectedRecordIDs();
            }
            // The selection stays empty when the page is gone, in browse mode or for a class
            // without priorities; its count of 0 makes UpdateChecks and DoSetPriority return
            // early.
            return selected;
        },
        true,
        [page](const std::function<void()>& AChange) {
            if (!page)
                return;
            // This check comes before the batch, because DoSetPriority loads the records by id
            // inside it.
            page->CheckIfSelectedRecordsDeletedByOtherUser();
            page->DoBatchModifyRecords(AChange);
        });
}

void TPriorityMenuManager::AppLanguageChanged()
{
    BuildItems();
}

// Items are replaced, not renamed, so a pointer to an item does not outlive a language change.
void TPriorityMenuManager::BuildItems()
{
    TImagesForm* images = TImagesForm::Instance();
    for (const QPointer<QMenu>& menu : FParentItems) {
        if (!menu)
            continue;
        // actions() returns a copy of the list, so removing from the menu does not disturb the
        // loop. An action with another parent is taken out but not deleted.
        for (QAction* action : menu->actions()) {
            menu->removeAction(action);
            if (action->parent() == menu)
                delete action;
        }
    }
    for (int priority = 0; priority < KPriorityCount; ++priority)
        for (const QPointer<QMenu>& menu : FParentItems) {
            if (!menu)
                continue;
            auto* item = new QAction(TPriorityUtils::GetPriorityName(priority), menu);
            item->setObjectName(QStringLiteral("itmPriority%1").arg(priority));
            item->setCheckable(true);
            item->setData(priority);
            const int imageIndex = TPriorityUtils::GetPriorityImageIndex(priority);
            if (images && imageIndex >= 0)
                item->setIcon(images->ilSmallMain()->Icon(imageIndex));
            TUIUtils::ConnectGuarded(item, &QAction::triggered, this, [this, priority] {
                try {
                    PriorityItemOnClick(static_cast<TXoPriority>(priority));
                } catch (...) {
                    TUIUtils::HandleException(std::current_exception());
                }
            });
            menu->addAction(item);
        }
}

// The first selected record alone decides the tick. With nothing selected the ticks stay as they
// are.
void TPriorityMenuManager::UpdateChecks(QMenu* AMenu)
{
    const TSelectedInfoObjects selected = FGetSelectedInfoObjectsFunc(false);
    if (selected.Count() == 0 || !selected.InfoClass)
        return;
    QList<TDateTime> times;
    if (IsEventClass(selected.InfoClass) && FGetSelectedEventScheduledTimesFunc)
        times = FGetSelectedEventScheduledTimesFunc(false);
    // Owns a record loaded by id until the function ends, since first only points into it.
    TDomainObjectPtr<TInfoObject> loaded;
    TInfoObject* first = nullptr;
    if (selected.Kind == TIDOrObjectKind::idokObject) {
        first = selected.Objects.first();
    } else {
        loaded = LoadInfoObject(selected.InfoClass, selected.IDs.first(), false);
        first = loaded.get();
    }
    if (!first)
        return;
    // value(0) of an empty list is a default time, which ShownPriority ignores because AHasTime is
    // false then.
    const int priority = static_cast<int>(ShownPriority(first, !times.isEmpty(), times.value(0)));
    for (QAction* action : AMenu->actions())
        action->setChecked(action->data().toInt() == priority);
}

void TPriorityMenuManager::PriorityItemOnClick(TXoPriority APriority)
{
    // Stored before the change runs, because SetPriorityOf reads the pick from this field.
    FSelectedPriority = APriority;
    if (FExecuteCaller)
        FExecuteCaller([this] { DoSetPriority(); });
    else
        DoSetPriority();
}

void TPriorityMenuManager::DoSetPriority()
{
    const TSelectedInfoObjects selected = FGetSelectedInfoObjectsFunc(true);
    const int count = selected.Count();
    if (count == 0 || !selected.InfoClass)
        return;
    QList<TDateTime> times;
    if (IsEventClass(selected.InfoClass) && FGetSelectedEventScheduledTimesFunc)
        times = FGetSelectedEventScheduledTimesFunc(true);
    const bool byID = selected.Kind == TIDOrObjectKind::idokID;
    // up to the limit only the busy cursor shows
    TUIUtils::DoBusy(true);
    // A local guard, so that the busy cursor also ends when a record throws.
    struct TBusyEnd {
        ~TBusyEnd() { TUIUtils::DoBusy(false); }
    } busyEnd;
    TqvBusyForm::Show(
        TUIUtils::GetOwner(nullptr), QString(),
        [&] {
            for (int i = 0; i < count; ++i) {
                TDomainObjectPtr<TInfoObject> loaded;
                TInfoObject* record = nullptr;
                if (byID) {
                    loaded = LoadInfoObject(selected.InfoClass, selected.IDs.at(i), true);
                    record = loaded.get();
                } else {
                    record = selected.Objects.at(i);
                }
                if (!record)
                    continue;
                // Times belong to records by position. With three records and two times, the third
                // is changed as a whole record. A skipped record does not move the progress.
                if (SetPriorityOf(record, byID, i < times.size(), times.value(i)))
                    TqvBusyForm::UpdateProgress(i + 1, count);
            }
        },
        [count] { return count > KMaxRecordsWithoutWaitWindow; });
}

bool TPriorityMenuManager::SetPriorityOf(TInfoObject* AInfoObject, bool AByID, bool AHasTime, TDateTime ATime)
{
    if (!TUserRights::CanEditInfoObject(AInfoObject, true))
        return false;
    auto* event = dynamic_cast<TEvent*>(AInfoObject);
    // One flag settles the target, so the priority compared and the priority set belong to the
    // same record or occurrence.
    const bool occurrence = AHasTime && event && event->ContainsSpecialItem(ATime);
    // A record that already has the priority is not saved again.
    if (ShownPriority(AInfoObject, occurrence, ATime) == FSelectedPriority)
        return false;
    // sets the priority on a record or on its occurrence at the time
    auto apply = [this, occurrence, ATime](TInfoObject* ARecord) {
        ARecord->EnsureEditMode();
        if (occurrence) {
            // The cast holds because occurrence is true only for a TEvent, and a fresh copy is
            // loaded with the same record class.
            TEventItem* item = static_cast<TEvent*>(ARecord)->EditSpecialItem(ATime);
            item->EnsureEditMode();
            item->SetPriority(FSelectedPriority);
        } else {
            ARecord->SetPriority(FSelectedPriority);
        }
    };
    // A record given by id is saved in any case: its loaded object is dropped after this loop
    // step, and an unsaved change with it.
    if (AByID || FImmediatelySave) {
        if (AInfoObject->OwnsDataHolder()) {
            apply(AInfoObject);
            AInfoObject->Save();
        } else {
            // a view over a shared row: a fresh copy is changed and saved
            TDomainObjectPtr<TInfoObject> copy = LoadInfoObject(AInfoObject->InfoClassType(), AInfoObject->Key(), true);
            apply(copy.get());
            copy->Save();
        }
    } else {
        apply(AInfoObject);
    }
    return true;
}

#include "moc_PriorityMenuManager.cpp"
