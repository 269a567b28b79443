/*
 * Fills one or more menus with an item per label and acts on clicks in one of two modes: setting
 * the label of the selected records, or choosing which event labels the calendar shows.
 * RebuildLabelItems creates the items at Initialize and again when the labels change;
 * ParentItemPopup refreshes the check marks at each opening; LabelItemOnClick stores the clicked
 * label and either runs DoSetLabel or flips the option. Descendants supply the label class, the
 * options kind to watch and the editing right.
 */
#include "LabelMenuManager.h"

#include "CloudServerCache.h"
#include "Event.h"
#include "EventItem.h"
#include "EventLabel.h"
#include "EventTaskBaseRec.h"
#include "EventTaskLabelGatewayBase.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "TaskLabel.h"
#include "UserRights.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvBusyFrm.h"
#include "qvConnection.h"
#include "qvGraphicsUtils.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace {

// The dialogs are installed from outside through SetLabelDialogs; until then the functions are
// empty, and the actions that use them test for that.
TLabelDialogs& InstalledDialogs()
{
    static TLabelDialogs dialogs;
    return dialogs;
}

} // namespace

// The first menu's parent becomes the owner, and without menus there is none. The items are not
// built here, because the virtual methods of the descendant cannot be reached from a base
// constructor; the Create functions call Initialize afterwards.
TLabelMenuManager::TLabelMenuManager(const QList<QMenu*>& AParentItems,
                                     TGetSelectedInfoObjectsFunc AGetSelectedInfoObjectsFunc, bool AImmediatelySave,
                                     TProcParaProc AExecuteCaller,
                                     TGetSelectedEventScheduledTimesFunc AGetSelectedEventScheduledTimesFunc)
    : QObject(AParentItems.isEmpty() ? nullptr : AParentItems.first()->parent()),
      FGetSelectedInfoObjectsFunc(std::move(AGetSelectedInfoObjectsFunc)),
      FGetSelectedEventScheduledTimesFunc(std::move(AGetSelectedEventScheduledTimesFunc)),
      FImmediatelySave(AImmediatelySave), FExecuteCaller(std::move(AExecuteCaller))
{
    TOptionsNotificationMgr::Sole()->AttachObserver(this);
    for (QMenu* each : AParentItems) {
        FParentItems.append(each);
        // Exceptions are caught inside the handler, since they must not travel through Qt's event
        // handling. The same pattern guards the item and action handlers below.
        TUIUtils::ConnectGuarded(each, &QMenu::aboutToShow, this, [this, each] {
            try {
                ParentItemPopup(each);
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        });
    }
}

void TLabelMenuManager::Initialize()
{
    RebuildLabelItems();
}

TLabelMenuManager::~TLabelMenuManager()
{
    // The notification manager may already be gone, in which case there is nothing to detach from.
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole(false))
        mgr->DetachObserver(this);
    // Menus destroyed earlier have turned null in the guarded list and are passed over.
    for (const QPointer<QMenu>& each : FParentItems)
        if (each)
            disconnect(each, nullptr, this, nullptr);
}

// Swaps in a new set and returns the old one, so that a caller can put it back later.
TLabelDialogs TLabelMenuManager::SetLabelDialogs(TLabelDialogs ADialogs)
{
    TLabelDialogs previous = InstalledDialogs();
    InstalledDialogs() = std::move(ADialogs);
    return previous;
}

const TLabelDialogs& TLabelMenuManager::LabelDialogs()
{
    return InstalledDialogs();
}

void TLabelMenuManager::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    // Other option changes are ignored, which spares the menus a rebuild and the file a read.
    if (IsLabelsChanged(AModifiedOptionsKinds))
        RebuildLabelItems();
}

void TLabelMenuManager::AppLanguageChanged()
{
    // RebuildLabelItems makes just the action its mode needs, so either pointer may be null here.
    // The label items are left alone, as their names are data and not translated texts.
    if (FEditLabelsAction)
        FEditLabelsAction->setText(TXoRSStore::Sole()->EditLabels());
    if (FSelectLabelsAction)
        FSelectLabelsAction->setText(TXoRSStore::Sole()->SelectLabels());
}

QList<TLabelMenuManager::TLabelEntry> TLabelMenuManager::ReadLabels() const
{
    QList<TLabelEntry> result;
    // Without an open file the list is empty, and the menus then hold just the separator and the
    // closing action.
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (!file || !file->Active())
        return result;
    TEventTaskLabelBaseClass labelClass = GetLabelClass();
    // If the file has a cloud server cache, the labels are taken from it and no query is run.
    if (auto* cache = dynamic_cast<TCloudServerCache*>(file->CloudServerCache())) {
        // The physical table name tells the two label kinds apart; any name other than the event
        // label table is treated as tasks.
        const bool events = labelClass->DomainClass()->GetPhysicalTableName().compare(QStringLiteral("T_EventLabel"),
                                                                                      Qt::CaseInsensitive) == 0;
        for (const TLabelInfo& each : events ? cache->GetEventLabels() : cache->GetTaskLabels())
            result.append({each.Key, each.Name, static_cast<TColor>(each.Color)});
        return result;
    }
    IDataSetSourcePtr rows = TEventTaskLabelGatewayBase::FindAllExcludeDeleted(
        labelClass->GetTableName(), TqvDataSetType::dstReader, QStringLiteral("C_ID"), QStringLiteral("C_Order"));
    TDataSet* dataSet = rows->DataSet();
    TField& idField = dataSet->FieldByName(QStringLiteral("C_ID"));
    // The keys are collected first and the label objects created after the reader has reached its
    // end, so no object is loaded in the middle of reading. The list keeps the C_Order sequence,
    // which becomes the order of the menu items.
    TIntegerDynArray ids;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        ids.append(idField.AsInteger());
    for (int32_t id : ids) {
        TDomainObjectPtr<> object = labelClass->DomainClass()->Create(id, false);
        // The unchecked cast relies on GetLabelClass naming a class whose objects descend from
        // TEventTaskLabelBase.
        auto* label = static_cast<TEventTaskLabelBase*>(object.get());
        result.append({id, label->Name(), label->Color()});
    }
    return result;
}

QIcon TLabelMenuManager::LabelGlyph(TColor AColor)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent); // the olive ground of the design stays out of view
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    // The two colours that stand for "no colour" are drawn as the window colour, so such a label
    // still gets a visible box.
    painter.setBrush(TGraphicsUtils::ColorToQColor(AColor == clDefault || AColor == clNone ? clWindow : AColor));
    // With a one-pixel pen the outline extends one pixel beyond the given size: it covers pixels 1
    // to 15 and leaves the first row and column transparent.
    painter.drawRect(1, 1, 14, 14);
    return QIcon(pixmap);
}

void TLabelMenuManager::RebuildLabelItems()
{
    // The labels are read before the menus are touched, so a failing read leaves the old items in
    // place.
    const QList<TLabelEntry> labels = ReadLabels();
    for (const QPointer<QMenu>& menu : FParentItems) {
        if (!menu)
            continue;
        // the menu's own items go; clear() would delete them before they are looked at
        const QList<QAction*> old = menu->actions();
        for (QAction* each : old) {
            menu->removeAction(each);
            // The two closing actions belong to the manager and are used again below, so they must
            // survive. The parent test limits deletion to what the menu owns, namely its label
            // items and the separator.
            if (each != FEditLabelsAction && each != FSelectLabelsAction && each->parent() == menu)
                delete each;
        }
    }
    for (const TLabelEntry& label : labels)
        for (const QPointer<QMenu>& menu : FParentItems) {
            if (!menu)
                continue;
            // Each menu gets an action of its own, with the menu as parent; the clean-up above
            // recognises it by that parent.
            auto* item = new QAction(label.Name, menu);
            item->setObjectName(QStringLiteral("LabelItem%1").arg(label.ID));
            // Qt toggles a checkable item when it is clicked; ParentItemPopup sets the mark afresh
            // at the next opening.
            item->setCheckable(true);
            // The label's key travels in the item's data, where ParentItemPopup and
            // LabelItemOnClick read it back.
            item->setData(label.ID);
            if (SetLabelMode())
                item->setIcon(LabelGlyph(label.Color));
            TUIUtils::ConnectGuarded(item, &QAction::triggered, this, [this, item] {
                try {
                    LabelItemOnClick(item);
                } catch (...) {
                    TUIUtils::HandleException(std::current_exception());
                }
            });
            menu->addAction(item);
        }
    // The action is made once, kept through later rebuilds and shared by the menus. The editing
    // right is asked at that moment and decides whether it is visible.
    if (SetLabelMode() && !FEditLabelsAction) {
        FEditLabelsAction = new QAction(TXoRSStore::Sole()->EditLabels(), this);
        FEditLabelsAction->setObjectName(QStringLiteral("actEditLabels"));
        FEditLabelsAction->setVisible(CanEditLabels());
        TUIUtils::ConnectGuarded(FEditLabelsAction, &QAction::triggered, this, [this] {
            try {
                // The exception is caught just below and goes to the common handler, so a missing
                // dialog is reported instead of the click doing nothing.
                if (!LabelDialogs().ExecuteLabelManager)
                    throw EInvalidOperation(QStringLiteral("No label manager is installed"));
                LabelDialogs().ExecuteLabelManager(GetLabelClass());
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        });
    } else if (!SetLabelMode() && !FSelectLabelsAction) {
        FSelectLabelsAction = new QAction(TXoRSStore::Sole()->SelectLabels(), this);
        FSelectLabelsAction->setObjectName(QStringLiteral("actSelectLabels"));
        TUIUtils::ConnectGuarded(FSelectLabelsAction, &QAction::triggered, this, [this] {
            try {
                if (!LabelDialogs().ExecuteSelectLabels)
                    throw EInvalidOperation(QStringLiteral("No label picker is installed"));
                TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
                if (!options)
                    return;
                // The picker works on this local list, and the options receive it only when the
                // picker answers true.
                TIntegerDynArray ids = options->ShowInCalendarEventLabelIDs();
                if (LabelDialogs().ExecuteSelectLabels(GetLabelClass(), ids)) {
                    options->SetShowInCalendarEventLabelIDs(ids);
                    // Sent after the options hold the new list, so observers that read them at
                    // once see the new state.
                    TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okCalendar});
                }
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        });
    }
    for (const QPointer<QMenu>& menu : FParentItems) {
        if (!menu)
            continue;
        // Exactly two actions, the separator and the closing one, must end each menu, because
        // LabelItems cuts off the last two.
        menu->addSeparator();
        menu->addAction(SetLabelMode() ? FEditLabelsAction : FSelectLabelsAction);
    }
}

QList<QAction*> TLabelMenuManager::LabelItems(QMenu* AParentItem) const
{
    QList<QAction*> result = AParentItem->actions();
    // With five labels a menu holds seven actions and the first five are returned. The lower limit
    // of 0 covers a menu with fewer than two actions.
    return result.mid(0, std::max<qsizetype>(0, result.size() - 2));
}

void TLabelMenuManager::ParentItemPopup(QMenu* AParentItem)
{
    if (SetLabelMode()) {
        const TSelectedInfoObjects selected = FGetSelectedInfoObjectsFunc(false);
        if (selected.Count() == 0)
            return;
        // Keeps a record loaded by key alive until the method ends, because record is just a bare
        // pointer to it.
        TDomainObjectPtr<> loaded;
        TInfoObject* record = nullptr;
        if (selected.Kind == TIDOrObjectKind::idokObject) {
            // The first selected record alone decides which label is marked, even when several are
            // selected.
            record = selected.Objects.first();
        } else if (selected.InfoClass) {
            loaded = selected.InfoClass->DomainClass()->Create(selected.IDs.first(), false);
            record = dynamic_cast<TInfoObject*>(loaded.get());
        }
        auto* eventTask = dynamic_cast<TEventTaskBaseRec*>(record);
        if (!eventTask)
            return;
        int32_t current = eventTask->LabelID();
        // An occurrence of an event may carry its own label. If the first selected time has such a
        // special item, its label replaces that of the event: with 2 on the event and 5 on the
        // occurrence, item 5 is marked.
        if (auto* event = dynamic_cast<TEvent*>(record); event && FGetSelectedEventScheduledTimesFunc) {
            const QList<TDateTime> times = FGetSelectedEventScheduledTimesFunc(false);
            if (!times.isEmpty() && event->ContainsSpecialItem(times.first()))
                current = event->GetSpecialItem(times.first())->LabelID();
        }
        // Setting the mark in code does not emit triggered, so no label is assigned while the menu
        // opens.
        for (QAction* each : LabelItems(AParentItem))
            each->setChecked(each->data().toInt() == current);
        return;
    }
    TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
    // In select mode several items may be marked. Without loaded options the marks are all
    // cleared.
    for (QAction* each : LabelItems(AParentItem))
        each->setChecked(options && options->GetEventLabelShowInCalendar(each->data().toInt()));
}

void TLabelMenuManager::LabelItemOnClick(QAction* AItem)
{
    // Kept in a member because DoSetLabel takes no arguments and is handed on as a plain
    // procedure.
    FSelectedLabelID = AItem->data().toInt();
    if (SetLabelMode()) {
        // The caller's wrapper, when given, surrounds the whole change, so the selection is read
        // and the records are edited inside it.
        if (FExecuteCaller)
            FExecuteCaller([this] { DoSetLabel(); });
        else
            DoSetLabel();
        return;
    }
    if (TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions()) {
        // The stored option is flipped, not the item's mark: a label that is shown now becomes
        // hidden, and the other way round.
        options->SetEventLabelShowInCalendar(FSelectedLabelID,
                                             !options->GetEventLabelShowInCalendar(FSelectedLabelID));
        TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okCalendar});
    }
}

// Gives one record, or one occurrence of an event, the clicked label and answers true only if
// something changed. AOwnedByUs marks a record that the caller loaded itself; ASaveNow decides
// whether saving happens here or is left to the caller's data set.
bool TLabelMenuManager::SetLabelOf(TInfoObject* ARecord, bool AOwnedByUs, bool AHasTime, TDateTime ATime,
                                   bool ASaveNow)
{
    auto* event = dynamic_cast<TEvent*>(ARecord);
    // Only an occurrence that already has a special item is changed by itself; for other times the
    // label goes to the event as a whole.
    const bool occurrence = AHasTime && event && event->ContainsSpecialItem(ATime);
    auto* eventTask = dynamic_cast<TEventTaskBaseRec*>(ARecord);
    if (!eventTask)
        return false;
    const int32_t current = occurrence ? event->GetSpecialItem(ATime)->LabelID() : eventTask->LabelID();
    // A record that already has the label is neither put into edit mode nor saved.
    if (current == FSelectedLabelID)
        return false;
    // Edit mode comes before the label is set. The casts are not tested because the checks above
    // have already established the type, and the copy made below is of the same domain class.
    auto apply = [this, occurrence, ATime](TInfoObject* ATarget) {
        ATarget->EnsureEditMode();
        if (occurrence)
            static_cast<TEvent*>(ATarget)->EditSpecialItem(ATime)->SetLabelID(FSelectedLabelID);
        else
            dynamic_cast<TEventTaskBaseRec*>(ATarget)->SetLabelID(FSelectedLabelID);
    };
    if (!ASaveNow) {
        apply(ARecord); // the caller's data set saves it
        return true;
    }
    // A record with its own data holder can be changed and saved directly, as no list shares its
    // data.
    if (AOwnedByUs || ARecord->OwnsDataHolder()) {
        apply(ARecord);
        ARecord->Save();
        return true;
    }
    // a row of a list's data set is left alone: a fresh copy is saved
    TDomainObjectPtr<> copy = ARecord->DomainClassType()->Create(ARecord->Key(), false);
    auto* record = dynamic_cast<TInfoObject*>(copy.get());
    if (!record)
        return false;
    // The label is set on the copy; ARecord is not edited on this path.
    apply(record);
    record->Save();
    return true;
}

void TLabelMenuManager::DoSetLabel()
{
    const TSelectedInfoObjects selected = FGetSelectedInfoObjectsFunc(true);
    const int count = selected.Count();
    if (count == 0)
        return;
    // Times and records are matched by index. The list stays empty for records other than events
    // and when no callback was given.
    QList<TDateTime> times;
    if (FGetSelectedEventScheduledTimesFunc && selected.InfoClass &&
        selected.InfoClass->DomainClass()->InheritsFrom(TEvent::ClassType()))
        times = FGetSelectedEventScheduledTimesFunc(true);
    const bool byID = selected.Kind == TIDOrObjectKind::idokID;
    // Records loaded by key exist for one pass of the loop only, so they must be saved at once or
    // the change would be lost.
    const bool saveNow = FImmediatelySave || byID;
    TqvBusyForm::Show(
        nullptr, QString(),
        [&] {
            // the bar moves (and the events run) once per percent
            int shownPercent = -1;
            for (int i = 0; i < count; ++i) {
                // Declared inside the loop so that a loaded record is freed before the next one is
                // read; a large selection is not held in memory as a whole.
                TDomainObjectPtr<> loaded;
                TInfoObject* record = nullptr;
                if (byID) {
                    loaded = selected.InfoClass->DomainClass()->Create(selected.IDs.at(i), false);
                    record = dynamic_cast<TInfoObject*>(loaded.get());
                } else {
                    record = selected.Objects.at(i);
                }
                // A record that could not be loaded or that the user may not edit is skipped, and
                // the rest are still processed.
                if (!record || !TUserRights::CanEditInfoObject(record, true))
                    continue;
                // The list of times may be shorter than the selection; the records beyond its end
                // are labelled without a time.
                const bool hasTime = i < times.size();
                if (!SetLabelOf(record, byID, hasTime, hasTime ? times.at(i) : TDateTime(), saveNow))
                    continue;
                // With 400 records the first gives 0 percent and is reported, the second and third
                // give 0 again and are not, and the fourth gives 1. The 64-bit factor keeps the
                // product from overflowing for very large selections.
                const int percent = static_cast<int>((i + 1) * 100LL / count);
                if (percent != shownPercent) {
                    shownPercent = percent;
                    TqvBusyForm::UpdateProgress(i + 1, count);
                }
            }
        },
        [count] { return count > BusyFormRecordCount; });
}

// ---------------------------------------------------------------------------

TEventLabelMenuManager* TEventLabelMenuManager::CreateForSetLabel(
    const QList<QMenu*>& AParentItems, TGetSelectedInfoObjectsFunc AGetSelectedInfoObjectsFunc, bool AImmediatelySave,
    TProcParaProc AExecuteCaller, TGetSelectedEventScheduledTimesFunc AGetTimes)
{
    auto* result = new TEventLabelMenuManager(AParentItems, std::move(AGetSelectedInfoObjectsFunc), AImmediatelySave,
                                              std::move(AExecuteCaller), std::move(AGetTimes));
    // Called on the finished object, so that building the items reaches this class's label class
    // and rights.
    result->Initialize();
    return result;
}

TEventLabelMenuManager* TEventLabelMenuManager::CreateForSelectLabels(const QList<QMenu*>& AParentItems)
{
    // In select mode opening and clicking work on the file options alone, so no callbacks for
    // records are needed.
    auto* result = new TEventLabelMenuManager(AParentItems, {}, false, {}, {});
    result->Initialize();
    return result;
}

TEventTaskLabelBaseClass TEventLabelMenuManager::GetLabelClass() const
{
    return TEventLabel::LabelClass();
}

bool TEventLabelMenuManager::IsLabelsChanged(TOptionsKinds AChangedKinds) const
{
    // The calendar kind that this manager itself reports after a click is not included, so a click
    // does not by itself lead to its item being deleted while its handler is still running.
    return AChangedKinds.Contains(TOptionsKind::okEventLabel);
}

bool TEventLabelMenuManager::CanEditLabels() const
{
    return TUserRights::CanEditEventLabel();
}

TTaskLabelMenuManager* TTaskLabelMenuManager::CreateForSetLabel(const QList<QMenu*>& AParentItems,
                                                                TGetSelectedInfoObjectsFunc AGetSelectedInfoObjectsFunc,
                                                                bool AImmediatelySave, TProcParaProc AExecuteCaller)
{
    // Tasks have no occurrences to label separately, so the function for scheduled times is empty
    // and the task as a whole is changed.
    auto* result = new TTaskLabelMenuManager(AParentItems, std::move(AGetSelectedInfoObjectsFunc), AImmediatelySave,
                                             std::move(AExecuteCaller), {});
    result->Initialize();
    return result;
}

TEventTaskLabelBaseClass TTaskLabelMenuManager::GetLabelClass() const
{
    return TTaskLabel::LabelClass();
}

bool TTaskLabelMenuManager::IsLabelsChanged(TOptionsKinds AChangedKinds) const
{
    // Changes to event labels do not rebuild a task menu, as the two kinds are reported
    // separately.
    return AChangedKinds.Contains(TOptionsKind::okTaskLabel);
}

bool TTaskLabelMenuManager::CanEditLabels() const
{
    // Task labels have a right of their own, so a user may be able to edit one kind of label and
    // not the other.
    return TUserRights::CanEditTaskLabel();
}

#include "moc_LabelMenuManager.cpp"
