#pragma once

// The live domain data set behind every editable grid and record list. It hooks
// the events of its data set:
// - posting a row checks the row's object (the data checker with its
//   CheckForSave and the editor: a failure shows the message, focuses the
//   field's control and stops the post silently, the row staying in edit) and
//   saves it through its mapper;
// - deleting a row checks (CheckForDelete) and deletes the object first;
// - scrolling away from an object whose associated data changed saves it;
// and it mirrors into its rows what other parts of the program save to objects
// of its class (the change notifications): new objects are appended, changed
// ones refreshed, and objects that no longer belong (AcceptObject) or were
// deleted leave the rows. The notifications of its own saves and deletes are
// ignored.
//
// Changes are never dropped without a word: a filter change first saves the
// pending row (a row that fails its checks or its save refuses the change and
// stays in edit), and a row that cannot be saved when the set goes away is
// discarded with a message naming the record.
//
// Main thread only. Free it through TDomainDataSetPtr (or Free) so that a
// descendant's hooks take part in the final save.

#include "Method.h"
#include "qvDataChecker.h"
#include "qvDomainDataSet.h"
#include "qvEventManager.h"

#include <array>
#include <memory>

// Listeners of appended objects: the live data set and the object.
using TAddedNewObjectEvent = void(TObject* ASender, TDomainObject* AObject);

class TLiveDomainDataSet : public TDomainDataSet, public TNoRefInterfacedObject, public IDomainObserver {
public:
    // The domain data set, with its data set's six events hooked and the set
    // registered for the notifications of its class. AEditor (may be nullptr)
    // is told to focus the control of a field that fails a check.
    TLiveDomainDataSet(const IDataSetSourcePtr& ADataSetSource, TDomainClass ADomainClass, IDataEditor* AEditor,
                       bool AReadOnly);
    ~TLiveDomainDataSet() override;

    // True when the data set is not editing; otherwise the checks of the
    // current object without a message box (the message is returned).
    bool Check(QString& AErrMsg);
    // Saves the current row: the value being typed reaches its field; a
    // modified object is checked (a failure shows the message and raises the
    // silent abort) and saved, and the row posted.
    void Save();
    // Saves the current row and never raises: a row that fails its checks or
    // its save is discarded, and the user is told which record lost its changes.
    void SafeSave() { SafeSaveCurrRecord(); }

    // Every field of the data set read-only (or writable again).
    bool AlwaysReadOnly() const { return FAlwaysReadOnly; }
    void SetAlwaysReadOnly(bool AValue);
    // Whether the pending row is saved when the set goes away (true at first).
    bool AutoSave() const { return FAutoSave; }
    void SetAutoSave(bool AValue) { FAutoSave = AValue; }

    // Called with the data set after the cursor moved while the bound controls
    // are enabled (signature void(TDataSet*)); each method once.
    void AddAfterScroll(const TMethod& AAfterScroll);
    void RemoveAfterScroll(const TMethod& AAfterScroll);
    // Called after a notified new object was appended (TAddedNewObjectEvent);
    // each method once.
    void AddOnAddedNewObject(const TMethod& AOnAddedNewObject);
    void RemoveOnAddedNewObject(const TMethod& AOnAddedNewObject);

    // False suspends the six hooks of the data set, true restores them (calls nest).
    void EnableDataSetEvents(bool AEnable) override;

    // ---- IDomainObserver --------------------------------------------------------------------
    void DomainInserted(TDomainObject* AObject) override { DomainObjectInserted(AObject); }
    void DomainUpdated(TDomainObject* AObject) override { DomainObjectUpdated(AObject); }
    void DomainDeleted(TDomainObject* AObject) override { DomainObjectDeleted(AObject); }

protected:
    // Saves the pending row before the filter changes; raises (refusing the
    // change) when the row fails its checks or its save.
    void BeforeFilterChange() override;
    // The observer operations; objects of other classes are ignored.
    virtual void DomainObjectInserted(TDomainObject* AObject);
    virtual void DomainObjectUpdated(TDomainObject* AObject);
    virtual void DomainObjectDeleted(TDomainObject* AObject);
    // Deletes the current row from the data set only (the object is gone already).
    virtual void DeleteCurrentRow();
    virtual void SaveAndPostCurrRecord();
    virtual void BeforeDeleteRow();
    virtual void AfterAppendRow();
    virtual void AfterUpdateRow();
    virtual void AfterDeleteRow();
    virtual void RegisterDomainNotifications(bool ARegister);
    // Unless read-only: the checks, then the save.
    virtual void SaveCurrentRow();
    virtual void DoAfterPost();
    virtual void DoAfterDelete();
    // After every save attempt of Save and SafeSave.
    virtual void AfterSafeSave();
    // Whether a notified object belongs in this set; true here.
    virtual bool AcceptObject(TDomainObject* AObject);
    // After a row was appended or refreshed from an object.
    virtual void AfterSyncRecord();

    void SetDataSetSource(const IDataSetSourcePtr& ADataSetSource) override;
    void BeforeDestruction() override;

    // The checks of the current object with the editor; a failure (the message
    // shown, the control focused) raises the silent abort.
    void CheckCurrRecord();
    // Saves the current object through its mapper with the post hooks quiet.
    void SaveCurrRecord();
    // Posts a pending edit without the hooks (the object was saved already).
    void PostCurrRecord();
    // What the user changed reaches the current object: the control with the
    // focus, and every bound box of the set with a change not yet written.
    void PostEditValues();
    void SafeSaveCurrRecord();
    // Drops the pending edit and the object's associated data.
    void CancelCurrRecord();
    void AppendObject(TDomainObject* AObject);
    void UpdateCurrRow(TDomainObject* AObject);

    IDataEditor* FEditor = nullptr;

private:
    enum THookKind { hkBeforePost, hkBeforeDelete, hkBeforeScroll, hkAfterPost, hkAfterDelete, hkAfterScroll, hkCount };
    struct THookLink;
    struct THookRouter;
    class THookSuspension;

    void HookDataSet();
    void UnhookDataSet();
    void RunHook(THookKind AKind, TDataSet* ADataSet);
    void SuspendHook(THookKind AKind);
    void RestoreHook(THookKind AKind);
    void HookBeforeDelete();
    void HookBeforeScroll();
    void HookAfterScroll();
    void TearDown();
    bool IsOwnClass(TDomainObject* AObject) const;
    // The current row is being edited and holds the key.
    bool EditingRowOf(int32_t AKey) const;
    // Tells the user that the pending changes of the current record are lost.
    void ShowChangesDiscarded(const QString& AReason);

    std::array<std::shared_ptr<THookLink>, hkCount> FHooks;
    std::unique_ptr<TMethodList> FAfterScrollListeners;
    std::unique_ptr<TMethodList> FOnAddedNewObjectListeners;
    std::array<TDataSetNotifyEventStack, hkCount> FSavedHooks;
    bool FDirectPostedInDataSet = false;
    bool FDirectDeletedInDataSet = false;
    bool FAlwaysReadOnly = false;
    bool FAutoSave = true;
    // The scroll that a delete of the data set runs after its before-delete hook.
    bool FDeleteScrollPending = false;
    bool FTornDown = false;
};
