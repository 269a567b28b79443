/*
 * Keeps the rows of a data set and the domain objects behind them in step, in both directions.
 * Handlers chained into six data set events turn a post, delete or scroll into a check and a save
 * or delete of the object; change notifications append, refresh or remove the matching row.
 * One-shot flags absorb the notification caused by the list's own save or delete, and hook
 * suspensions keep internal posts and deletes from being handled as the user's. Hooks are set
 * before notifications are registered; teardown saves if asked to, unregisters, then unhooks.
 */
#include "qvLiveDomainDataSet.h"

#include "Format.h"
#include "ScopeGuards.h"
#include "qvConnection.h"
#include "qvDomainNotificationMgr.h"
#include "qvErrorReport.h"
#include "qvMultiLang.h"

// ---- Hooks on the data set ---------------------------------------------------------------------

namespace {

using TGetter = const TDataSetNotifyEvent& (TDataSet::*)() const;
using TSetter = void (TDataSet::*)(TDataSetNotifyEvent);

// The accessors of one event as member pointers, so hooking, unhooking and suspending can loop
// over the events by THookKind.
struct THookAccess {
    TGetter Get;
    TSetter Set;
};

// In the order of THookKind.
constexpr THookAccess HookAccess[] = {
    {&TDataSet::BeforePost, &TDataSet::SetBeforePost},     {&TDataSet::BeforeDelete, &TDataSet::SetBeforeDelete},
    {&TDataSet::BeforeScroll, &TDataSet::SetBeforeScroll}, {&TDataSet::AfterPost, &TDataSet::SetAfterPost},
    {&TDataSet::AfterDelete, &TDataSet::SetAfterDelete},   {&TDataSet::AfterScroll, &TDataSet::SetAfterScroll},
};

bool IsEditing(const TDataSet* ADataSet)
{
    return ADataSet->State() == TDataSetState::dsEdit || ADataSet->State() == TDataSetState::dsInsert;
}

// Keeps an object's field change handlers quiet for the guard's lifetime.
class THandlersDisabled {
public:
    // The object must not be null and must outlive the guard.
    explicit THandlersDisabled(TDomainObject* AObject) : FObject(AObject) { FObject->DisableFieldOnChange(); }
    ~THandlersDisabled() { FObject->EnableFieldOnChange(); }
    THandlersDisabled(const THandlersDisabled&) = delete;
    THandlersDisabled& operator=(const THandlersDisabled&) = delete;

private:
    TDomainObject* FObject;
};

// Clears a flag when the guard ends.
class TFlagReset {
public:
    // Only clears: the caller sets the flag itself. The reference must stay valid until the guard
    // ends.
    explicit TFlagReset(bool& AFlag) : FFlag(AFlag) {}
    ~TFlagReset() { FFlag = false; }
    TFlagReset(const TFlagReset&) = delete;
    TFlagReset& operator=(const TFlagReset&) = delete;

private:
    bool& FFlag;
};

// Adds a method unless the list holds it.
void AddOnce(std::unique_ptr<TMethodList>& AList, const TMethod& AMethod)
{
    // The list is made with the first listener; until then a null pointer stands for no listeners.
    if (!AList)
        AList = std::make_unique<TMethodList>();
    if (AList->IndexOf(AMethod) < 0)
        AList->Add(AMethod);
}

// The methods of a list as they are now: a listener may remove itself.
QList<TMethod> Snapshot(const TMethodList* AList)
{
    // A null list gives an empty one. A method removed during the round is still called in that
    // round, since the copy holds it.
    QList<TMethod> methods;
    if (AList)
        for (int i = 0; i < AList->Count(); ++i)
            methods << AList->Get(i);
    return methods;
}

} // namespace

// The link a hook keeps in its event's chain: the router calls the live data
// set while it is hooked, and only the handler it replaced once it let go, so
// the chain stays whole when handlers installed later are left in place.
struct TLiveDomainDataSet::THookLink {
    // Null once the live data set has let go; the link then only leads to Previous.
    TLiveDomainDataSet* Owner;
    THookKind Kind;
    // The handler found when hooking; empty when the event had none.
    TDataSetNotifyEvent Previous;
};

// Stored in the event by value, but copies share one link, and UnhookDataSet recognises its own
// router by that pointer.
struct TLiveDomainDataSet::THookRouter {
    std::shared_ptr<THookLink> Link;
    void operator()(TDataSet* ADataSet) const
    {
        std::shared_ptr<THookLink> link = Link; // the handler may be replaced while it runs
        // The earlier handler goes first: if it throws, the hook does not run. Owner is read only
        // afterwards, so unhooking inside that handler is respected.
        if (link->Previous)
            link->Previous(ADataSet);
        if (link->Owner)
            link->Owner->RunHook(link->Kind, ADataSet);
    }
};

// Suspends hooks for the guard's lifetime.
class TLiveDomainDataSet::THookSuspension {
public:
    // Suspensions may nest, since each kind has its own stack: the outer one saves the handler, an
    // inner one saves the empty event; the inner end puts back the empty event, the outer end the
    // handler.
    THookSuspension(TLiveDomainDataSet* AOwner, std::initializer_list<THookKind> AKinds)
        : FOwner(AOwner), FKinds(AKinds)
    {
        for (THookKind kind : FKinds)
            FOwner->SuspendHook(kind);
    }
    ~THookSuspension()
    {
        for (auto it = FKinds.rbegin(); it != FKinds.rend(); ++it)
            FOwner->RestoreHook(*it);
    }
    THookSuspension(const THookSuspension&) = delete;
    THookSuspension& operator=(const THookSuspension&) = delete;

private:
    TLiveDomainDataSet* FOwner;
    std::vector<THookKind> FKinds;
};

void TLiveDomainDataSet::HookDataSet()
{
    TDataSet* dataSet = DataSet();
    for (int i = 0; i < hkCount; ++i) {
        const THookAccess& access = HookAccess[i];
        // The loop index doubles as THookKind, so HookAccess must keep that order. The handler
        // present now becomes Previous and is still called.
        auto link = std::make_shared<THookLink>(THookLink{this, static_cast<THookKind>(i), (dataSet->*access.Get)()});
        (dataSet->*access.Set)(THookRouter{link});
        FHooks[static_cast<size_t>(i)] = std::move(link);
    }
}

void TLiveDomainDataSet::UnhookDataSet()
{
    TDataSet* dataSet = DataSet();
    for (int i = 0; i < hkCount; ++i) {
        // Moving the link out empties the slot, so a second call finds nothing to undo.
        std::shared_ptr<THookLink> link = std::move(FHooks[static_cast<size_t>(i)]);
        if (!link)
            continue;
        const THookAccess& access = HookAccess[i];
        // target() answers nullptr when the event holds some other callable or none. Only a router
        // on top with this very link may be replaced by Previous; otherwise a later handler would
        // be lost.
        const THookRouter* router = (dataSet->*access.Get)().target<THookRouter>();
        if (router && router->Link == link)
            (dataSet->*access.Set)(link->Previous);
        else
            link->Owner = nullptr; // suspended, or another handler came later: ours only passes on
    }
}

// Silences the whole event, including handlers chained before or after the hook, and keeps what
// was there for RestoreHook.
void TLiveDomainDataSet::SuspendHook(THookKind AKind)
{
    TDataSet* dataSet = DataSet();
    const THookAccess& access = HookAccess[AKind];
    FSavedHooks[AKind].Push((dataSet->*access.Get)());
    (dataSet->*access.Set)(nullptr);
}

void TLiveDomainDataSet::RestoreHook(THookKind AKind)
{
    // Needs an earlier SuspendHook of the same kind on the same data set; a handler set in between
    // is overwritten.
    TDataSet* dataSet = DataSet();
    (dataSet->*HookAccess[AKind].Set)(FSavedHooks[AKind].Pop());
}

// Calls must come in pairs, false first: true takes from the stacks what false put there.
void TLiveDomainDataSet::EnableDataSetEvents(bool AEnable)
{
    for (int i = 0; i < hkCount; ++i) {
        if (AEnable)
            RestoreHook(static_cast<THookKind>(i));
        else
            SuspendHook(static_cast<THookKind>(i));
    }
}

void TLiveDomainDataSet::RunHook(THookKind AKind, TDataSet* /*ADataSet*/)
{
    switch (AKind) {
    case hkBeforePost:
        // A post is thus also the save of the object: an exception from the check or the save
        // leaves before the row is posted.
        SaveCurrentRow();
        break;
    case hkBeforeDelete:
        HookBeforeDelete();
        break;
    case hkBeforeScroll:
        HookBeforeScroll();
        break;
    case hkAfterPost:
        DoAfterPost();
        break;
    case hkAfterDelete:
        DoAfterDelete();
        break;
    case hkAfterScroll:
        HookAfterScroll();
        break;
    case hkCount:
        break;
    }
}

void TLiveDomainDataSet::HookBeforeDelete()
{
    TDomainObject* object = DomainObject();
    // Abort raises EAbort, which leaves the event handler before the object or the row is deleted.
    if (!TqvDataChecker::Check([object] { object->CheckForDelete(); }, FEditor))
        Abort();
    {
        // The delete's own notification is ignored once; when the delete fails
        // no notification comes, and the flag must not swallow another one.
        FDirectDeletedInDataSet = true;
        TFlagReset reset(FDirectDeletedInDataSet);
        // The stored object goes before its row. If this throws, the scroll flag below is not set.
        object->Delete();
    }
    // The data set scrolls next; the deleted object is not saved there.
    FDeleteScrollPending = true;
}

void TLiveDomainDataSet::HookBeforeScroll()
{
    // Skips just one scroll, the one that follows the delete.
    if (FDeleteScrollPending) {
        FDeleteScrollPending = false;
        return;
    }
    TDataSet* dataSet = DataSet();
    TDomainObject* object = DomainObject();
    // Saves only an object that reports changes while the data set reports none. Internal moves
    // run with the controls disabled and stop here as well.
    if (dataSet->ControlsDisabled() || dataSet->Modified() || !object->IsEffective() || !object->Modified())
        return;
    // Checked before anything is written; a refusal raises EAbort out of the scroll event.
    CheckCurrRecord();
    SaveCurrRecord();
    // The save put the row into edit state; the cursor must not leave it so.
    PostCurrRecord();
}

void TLiveDomainDataSet::HookAfterScroll()
{
    // Cleared even with the controls disabled, so a delete that caused no before-scroll call
    // cannot make a later scroll skip its save.
    FDeleteScrollPending = false;
    if (DataSet()->ControlsDisabled())
        return;
    for (const TMethod& method : Snapshot(FAfterScrollListeners.get()))
        method.Invoke<void(TDataSet*)>(DataSet());
}

// ---- Construction ------------------------------------------------------------------------------

TLiveDomainDataSet::TLiveDomainDataSet(const IDataSetSourcePtr& ADataSetSource, TDomainClass ADomainClass,
                                       IDataEditor* AEditor, bool AReadOnly)
    : TDomainDataSet(ADataSetSource, ADomainClass, AReadOnly), FEditor(AEditor)
{
    HookDataSet();
    // If registering throws, the destructor of this class does not run; without this guard the
    // data set would keep links to an object that no longer exists.
    const TUndoOnError unhooked([this] { UnhookDataSet(); }, "unhooking a record list that failed to register");
    RegisterDomainNotifications(true);
}

TLiveDomainDataSet::~TLiveDomainDataSet()
{
    TearDown();
}

void TLiveDomainDataSet::BeforeDestruction()
{
    // The final save calls virtual methods such as AfterSafeSave. Here they still reach a derived
    // class; from the destructor they would end in this class.
    TearDown();
    TDomainDataSet::BeforeDestruction();
}

void TLiveDomainDataSet::TearDown()
{
    if (FTornDown)
        return;
    // Set before the work starts, so the destructor's call after BeforeDestruction does nothing.
    FTornDown = true;
    // Saving comes first, while the hooks and the registration are still in place.
    if (FAutoSave)
        SafeSaveCurrRecord();
    // Reported instead of thrown: an exception leaving a destructor would end the program, and the
    // hooks below must still be removed.
    try {
        RegisterDomainNotifications(false);
    } catch (...) {
        ReportHandledError(QStringLiteral("unregistering a live data set from the change notifications"));
    }
    UnhookDataSet();
}

void TLiveDomainDataSet::SetDataSetSource(const IDataSetSourcePtr& ADataSetSource)
{
    // Must come before the change: afterwards DataSet() answers the new rows, and the old data set
    // would keep its routers.
    UnhookDataSet();
    {
        // Hooked again on every way out: to the new holder, or to the old one
        // when it stays.
        const TClosingCall hooked([this] { HookDataSet(); }, "hooking a record list to its rows again");
        TDomainDataSet::SetDataSetSource(ADataSetSource);
    }
    // The new data set brings its own fields, which do not yet carry the list's read-only state.
    if (FAlwaysReadOnly)
        for (TField* field : DataSet()->Fields())
            field->SetReadOnly(true);
}

void TLiveDomainDataSet::RegisterDomainNotifications(bool ARegister)
{
    // The same three registrations are made and withdrawn, so both directions must name the same
    // kinds and class.
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(true);
    mgr->InsertNotification(this, DomainClass(), ARegister);
    mgr->UpdateNotification(this, DomainClass(), ARegister);
    mgr->DeleteNotification(this, DomainClass(), ARegister);
}

// ---- Properties and listeners ----------------------------------------------------------------------

void TLiveDomainDataSet::SetAlwaysReadOnly(bool AValue)
{
    // An unchanged value leaves the fields alone, including any read-only state set on single
    // fields.
    if (AValue == FAlwaysReadOnly)
        return;
    FAlwaysReadOnly = AValue;
    for (TField* field : DataSet()->Fields())
        field->SetReadOnly(AValue);
}

void TLiveDomainDataSet::AddAfterScroll(const TMethod& AAfterScroll)
{
    AddOnce(FAfterScrollListeners, AAfterScroll);
}

void TLiveDomainDataSet::RemoveAfterScroll(const TMethod& AAfterScroll)
{
    if (FAfterScrollListeners)
        FAfterScrollListeners->Remove(AAfterScroll);
}

void TLiveDomainDataSet::AddOnAddedNewObject(const TMethod& AOnAddedNewObject)
{
    AddOnce(FOnAddedNewObjectListeners, AOnAddedNewObject);
}

void TLiveDomainDataSet::RemoveOnAddedNewObject(const TMethod& AOnAddedNewObject)
{
    if (FOnAddedNewObjectListeners)
        FOnAddedNewObjectListeners->Remove(AOnAddedNewObject);
}

// ---- Empty hooks -----------------------------------------------------------------------------------

void TLiveDomainDataSet::BeforeDeleteRow() {}

// Runs once the cursor is back on its old row and before the listeners for new objects are called.
void TLiveDomainDataSet::AfterAppendRow() {}

void TLiveDomainDataSet::AfterUpdateRow() {}

void TLiveDomainDataSet::AfterDeleteRow() {}

// Runs for posts that reach the hook; the class's own posts suspend it and do not come here.
void TLiveDomainDataSet::DoAfterPost() {}

// Also runs for a row removed by DeleteCurrentRow, which suspends only the before-delete hook.
void TLiveDomainDataSet::DoAfterDelete() {}

// Runs at the end of a save whose check passed, also when the save itself throws.
void TLiveDomainDataSet::AfterSafeSave() {}

bool TLiveDomainDataSet::AcceptObject(TDomainObject* /*AObject*/)
{
    // A derived class narrows the list here. A refusal ignores an inserted object and removes the
    // row of an updated one.
    return true;
}

// Runs while the post hooks and the field change handlers are still off.
void TLiveDomainDataSet::AfterSyncRecord() {}

// ---- Checking and saving ---------------------------------------------------------------------------

bool TLiveDomainDataSet::Check(QString& AErrMsg)
{
    AErrMsg.clear();
    // A row that is not being edited counts as valid and is not checked; the message is then
    // empty.
    if (!IsEditing(DataSet()))
        return true;
    TDomainObject* object = DomainObject();
    return TqvDataChecker::Check([object] { object->CheckForSave(); }, FEditor, AErrMsg);
}

void TLiveDomainDataSet::CheckCurrRecord()
{
    TDomainObject* object = DomainObject();
    if (!TqvDataChecker::Check([object] { object->CheckForSave(); }, FEditor))
        Abort();
}

void TLiveDomainDataSet::SaveCurrRecord()
{
    TDataSetControlsGuard quiet(DataSet());
    // Saving can write back to the row; with the before-post hook active, a post from there would
    // start the save again.
    THookSuspension hooks(this, {hkBeforePost, hkAfterPost});
    // The save's own notification is ignored once; a failed save sends none,
    // and the flag must not swallow the next, unrelated one.
    FDirectPostedInDataSet = true;
    // Takes effect on success too: a save that sent no notification leaves no flag behind.
    TFlagReset reset(FDirectPostedInDataSet);
    DomainObject()->Save();
}

void TLiveDomainDataSet::SaveCurrentRow()
{
    // A read-only list lets the row be posted without checking or saving the object.
    if (FReadOnly)
        return;
    CheckCurrRecord();
    SaveCurrRecord();
}

void TLiveDomainDataSet::PostCurrRecord()
{
    if (!IsEditing(DataSet()))
        return;
    // The object was saved by the caller; with the hook active this post would save it a second
    // time.
    THookSuspension hooks(this, {hkBeforePost, hkAfterPost});
    DataSet()->Post();
}

void TLiveDomainDataSet::SaveAndPostCurrRecord()
{
    SaveCurrRecord();
    PostCurrRecord();
}

void TLiveDomainDataSet::Save()
{
    TDomainObject* object = DomainObject();
    // Values still in an edit box have to arrive first, since they may be what makes the object
    // modified.
    if (object->IsEffective())
        PostEditValues();
    if (!object->Modified())
        return;
    if (!TqvDataChecker::Check([object] { object->CheckForSave(); }, FEditor))
        Abort();
    // Set up only after the check, so a refused record does not count as an ended save.
    const TClosingCall afterSave([this] { AfterSafeSave(); }, "ending a safe save");
    SaveAndPostCurrRecord();
}

void TLiveDomainDataSet::CancelCurrRecord()
{
    if (IsEditing(DataSet()))
        DataSet()->Cancel();
    // Done even when no row is in edit state, since the object can hold changes while the data set
    // is only browsing.
    ResetOtherInfoOf(DomainObject());
}

void TLiveDomainDataSet::ShowChangesDiscarded(const QString& AReason)
{
    QString name;
    // Reading the name can fail for the very record that could not be saved; the user then still
    // gets the message, with the placeholder name.
    try {
        name = DomainObject()->DisplayName();
    } catch (...) {
        ReportHandledError(QStringLiteral("reading the name of a record whose changes were discarded"));
        name = TqvRSStore::Sole()->NoName();
    }
    TqvDataFrameworkUI::ShowInfo(Format(TqvRSStore::Sole()->RecordChangesDiscardedFmt(), name, AReason));
}

void TLiveDomainDataSet::PostEditValues()
{
    TqvDataFrameworkUI::PostEditValueOfActiveControl();
    // the bound boxes that do not have the focus write what the user changed
    // in them (text dropped onto a record list's comment pane)
    DataSet()->UpdateRecord();
}

// The variant of Save for places that cannot refuse, such as teardown: what cannot be saved is
// discarded, and a failure ends in a message or a report.
void TLiveDomainDataSet::SafeSaveCurrRecord()
{
    QString reason;
    bool discard = false;
    try {
        TDomainObject* object = DomainObject();
        if (object->IsEffective())
            PostEditValues();
        if (object->Modified()) {
            // This form of the check hands back the reason, which is shown once below together
            // with the news that the changes are gone.
            if (TqvDataChecker::Check([object] { object->CheckForSave(); }, FEditor, reason)) {
                {
                    const TClosingCall afterSave([this] { AfterSafeSave(); }, "ending a safe save");
                    SaveAndPostCurrRecord();
                }
            } else {
                discard = true;
            }
        }
    } catch (const EAbort&) {
        // A step the user cancelled: the changes go without another message.
        discard = true;
        reason.clear();
    } catch (...) {
        discard = true;
        reason = ErrorMessageOf(std::current_exception());
    }
    if (!discard)
        return;
    try {
        // Shown before the cancel, while the record whose name it reads is still the current one.
        if (!reason.isEmpty())
            ShowChangesDiscarded(reason);
        CancelCurrRecord();
    } catch (...) {
        ReportHandledError(QStringLiteral("discarding the changes of a record that could not be saved"));
    }
}

void TLiveDomainDataSet::BeforeFilterChange()
{
    // A row that cannot be saved keeps its changes and refuses the change of filter.
    Save();
}

// ---- Notifications -----------------------------------------------------------------------------------

bool TLiveDomainDataSet::IsOwnClass(TDomainObject* AObject) const
{
    // The class must match exactly; an object of a derived class is not taken, nor is a null
    // pointer.
    return AObject && AObject->DomainClassType() == DomainClass();
}

bool TLiveDomainDataSet::EditingRowOf(int32_t AKey) const
{
    // Only dsEdit counts, not a row being inserted. RecNo is tested first, so the key is read only
    // when there is a current row.
    return DataSet()->State() == TDataSetState::dsEdit && DataSet()->RecNo() > 0 && CurrentKey() == AKey;
}

void TLiveDomainDataSet::DomainObjectInserted(TDomainObject* AObject)
{
    if (!IsOwnClass(AObject))
        return;
    // The list's own save has already put the object in its row; appending it here would show it
    // twice. The flag is used up, so the next notification counts.
    if (FDirectPostedInDataSet) {
        FDirectPostedInDataSet = false;
        return;
    }
    if (AcceptObject(AObject))
        AppendObject(AObject);
}

void TLiveDomainDataSet::DomainObjectUpdated(TDomainObject* AObject)
{
    if (!IsOwnClass(AObject))
        return;
    if (FDirectPostedInDataSet) {
        FDirectPostedInDataSet = false;
        return;
    }
    TDataSet* dataSet = DataSet();
    const int32_t key = AObject->Key();
    const bool accepted = AcceptObject(AObject);
    // With the controls disabled, the scroll hooks return early, so the moves below neither save a
    // record nor call the listeners.
    TDataSetControlsGuard quiet(dataSet);
    if (EditingRowOf(key)) {
        // The row the user is editing: refreshed in place, so that moving the
        // cursor does not post the user's edits first.
        if (accepted)
            UpdateCurrRow(AObject);
        else
            DeleteCurrentRow();
        return;
    }

    // Both are kept, so GotoValidBookmark has the record number as well as the bookmark.
    const TBookmark bookmark = dataSet->GetBookmark();
    const int recNo = dataSet->RecNo();
    const bool filtered = dataSet->Filtered();
    bool deletedCurrent = false;
    // A row hidden by the filter must be found too: otherwise an updated object with key 7 whose
    // row is filtered out would be appended as a second row 7.
    dataSet->SetFiltered(false);
    {
        const TUndoOnError restored(
            [&] {
                dataSet->SetFiltered(filtered);
                GotoValidBookmark(bookmark, recNo);
            },
            "putting the cursor back after a failed refresh");
        // Four cases: accepted and missing is appended, accepted and found is refreshed, refused
        // and found is removed, refused and missing needs nothing.
        const bool found = LocateKey(key);
        if (accepted && !found) {
            AppendObject(AObject);
        } else if (accepted) {
            UpdateCurrRow(AObject);
        } else if (found) {
            // Asked before the delete, while both bookmarks still name rows. If the user's own row
            // goes, there is no place to return to.
            deletedCurrent = dataSet->GetBookmark() == bookmark;
            DeleteCurrentRow();
        }
    }
    // The filter comes back before the cursor, so the position is looked up among the rows the
    // user sees.
    dataSet->SetFiltered(filtered);
    if (!deletedCurrent)
        GotoValidBookmark(bookmark, recNo);
}

void TLiveDomainDataSet::DomainObjectDeleted(TDomainObject* AObject)
{
    if (!IsOwnClass(AObject))
        return;
    // The row of a delete started in this list is removed by the data set itself, right after the
    // before-delete hook.
    if (FDirectDeletedInDataSet) {
        FDirectDeletedInDataSet = false;
        return;
    }
    TDataSet* dataSet = DataSet();
    const int32_t key = AObject->Key();
    TDataSetControlsGuard quiet(dataSet);
    const TBookmark bookmark = dataSet->GetBookmark();
    const int recNo = dataSet->RecNo();
    const bool filtered = dataSet->Filtered();
    bool deletedCurrent = false;
    // As in an update, the filter would hide the row from LocateKey, and it would reappear when
    // the filter is taken off.
    dataSet->SetFiltered(false);
    {
        const TUndoOnError restored(
            [&] {
                dataSet->SetFiltered(filtered);
                GotoValidBookmark(bookmark, recNo);
            },
            "putting the cursor back after a failed refresh");
        if (LocateKey(key)) {
            deletedCurrent = dataSet->GetBookmark() == bookmark;
            DeleteCurrentRow();
        }
    }
    dataSet->SetFiltered(filtered);
    if (!deletedCurrent)
        GotoValidBookmark(bookmark, recNo);
}

void TLiveDomainDataSet::DeleteCurrentRow()
{
    BeforeDeleteRow();
    {
        // Only the row goes. With the hook active, the delete would also check and delete the
        // stored object.
        THookSuspension hooks(this, {hkBeforeDelete});
        DataSet()->Delete();
    }
    AfterDeleteRow();
}

void TLiveDomainDataSet::AppendObject(TDomainObject* AObject)
{
    TDataSet* dataSet = DataSet();
    // A pending edit is saved through the normal post (checks and save) before
    // the new row comes: posted without its save it would look stored when it
    // is not.
    if (IsEditing(dataSet))
        dataSet->CheckBrowseMode();
    // Read after the pending edit is settled, since that save can fail and leave the method.
    TDataSet* source = RowOf(AObject);
    BackupBookmark();
    {
        const TUndoOnError restored(
            [this] {
                // The failure may come after the bookmark was already used, so the stack is asked
                // first.
                if (BookmarkCount() > 0)
                    RestoreBookmark();
            },
            "putting the cursor back after a failed append");
        // The object is stored already; with the hooks active, posting its copy would save it
        // again.
        THookSuspension postHooks(this, {hkBeforePost, hkAfterPost});
        TDataSetControlsGuard quiet(dataSet);
        {
            // Copied values are not user input, so the field change handlers must not react to
            // them.
            THandlersDisabled handlers(DomainObject());
            THookSuspension scrollHook(this, {hkAfterScroll});
            {
                // On failure the half-filled row is cancelled while the hooks are still suspended,
                // before the outer guard moves the cursor.
                const TUndoOnError cancelled(
                    [dataSet] {
                        if (IsEditing(dataSet))
                            dataSet->Cancel();
                    },
                    "cancelling a row that failed to append");
                dataSet->Append();
                TDataSetUtils::CopyDataSetValues(*source, *dataSet);
                dataSet->Post();
            }
            AfterSyncRecord();
        }
        // The hook missed the move to the new row: it runs once now.
        if (const TDataSetNotifyEvent afterScroll = dataSet->AfterScroll())
            afterScroll(dataSet);
        RestoreBookmark();
    }
    AfterAppendRow();
    // Called last, when the cursor is back and the row is complete, so a listener may move the
    // cursor or remove itself.
    for (const TMethod& method : Snapshot(FOnAddedNewObjectListeners.get()))
        method.Invoke<TAddedNewObjectEvent>(this, AObject);
}

void TLiveDomainDataSet::UpdateCurrRow(TDomainObject* AObject)
{
    TDataSet* dataSet = DataSet();
    TDataSet* source = RowOf(AObject);
    {
        THookSuspension hooks(this, {hkBeforePost, hkAfterPost});
        THandlersDisabled handlers(DomainObject());
        // A browsing row takes all values and is posted; a row in edit state stays there and takes
        // new values only in fields the user has not changed.
        if (!IsEditing(dataSet)) {
            dataSet->Edit();
            // Declared after Edit, so it cancels only an edit that this method began.
            const TUndoOnError cancelled([dataSet] { dataSet->Cancel(); }, "cancelling a row that failed to refresh");
            TDataSetUtils::CopyDataSetValues(*source, *dataSet);
            dataSet->Post();
        } else {
            TDataSetUtils::SyncUnChangedFieldValues(*source, *dataSet);
        }
        // A read-only list skips this; it does not save its objects either.
        if (!FReadOnly)
            ResetOtherInfoOf(DomainObject());
        AfterSyncRecord();
    }
    AfterUpdateRow();
}
