#pragma once

// The controller between a record list and the control that shows its rows
// (a grid table view or a tree list). It answers whether the list's commands
// apply (edit, delete, insert, indent, outdent, move up and down) and carries
// them out on the focused or selected records: it opens editors, deletes with
// confirmation and rewrites a record's place in the manual order. Everything
// that depends on the kind of control goes through IInfoViewControllerHelper
// (one per grid, one per tree list, a null one before a control is attached),
// so the controller's rules are the same for every control.
//
// A registry maps record classes to controller classes; a record class
// without an entry gets TInfoViewController itself. The question boxes and
// the busy window are widget code: the record views' user-interface
// registration installs them (SetControllerUI).

#include "InfoObject.h"
#include "InfoObjectMapper.h"
#include "qvTypes.h"

#include <QVariant>

#include <functional>
#include <memory>

class QObject;
class TDataSetSortInfo;
class TInfoViewDataSet;

// What the controller asks of the control that shows the list.
class IInfoViewControllerHelper {
public:
    virtual ~IInfoViewControllerHelper() = default;
    virtual void SetInfoViewDataSet(TInfoViewDataSet* AInfoViewDataSet) = 0;
    virtual bool HasFocusedRecord() = 0;
    virtual bool HasSelectedRecord() = 0;
    virtual int GetSelectedRecordCount() = 0;
    // In selection order.
    virtual TIntegerDynArray GetSelectedRecordIDs() = 0;
    // The selection (or the ids given) reduced to the records no ancestor of
    // which is in it: deleting a parent takes its children.
    virtual TIntegerDynArray GetSelectedRecordIDsForDelete() = 0;
    virtual TIntegerDynArray GetSelectedRecordIDsForDelete(const TIntegerDynArray& ASelectedRecordIDArray) = 0;
    virtual bool FocusedRecordSelected() = 0;
    virtual bool SelectedFocusedRecordOnly() = 0;
    virtual void OnlySelectFocusedRecord() = 0;
    virtual void GetSortInfo(TDataSetSortInfo* ASortInfo) = 0;
    virtual QVariant GetValueOfSelectedRecord(const QString& AFieldName) = 0;
    virtual bool CanInsertChildInfo() = 0;
    virtual bool CanInsertSameLevelInfo() = 0;
    virtual bool CanIndent() = 0;
    virtual bool CanOutdent() = 0;
    virtual bool CanMoveUp() = 0;
    virtual bool CanMoveDown() = 0;
    virtual void Indent() = 0;
    virtual void Outdent() = 0;
    virtual void MoveUp() = 0;
    virtual void MoveDown() = 0;
    virtual bool SupportsMultiSelect() = 0;
    virtual int GetRowCount() = 0;
};

// The helper before a control is attached: nothing is focused or selected,
// nothing can be done.
class TNullInfoViewControllerHelper : public IInfoViewControllerHelper {
public:
    void SetInfoViewDataSet(TInfoViewDataSet*) override {}
    bool HasFocusedRecord() override { return false; }
    bool HasSelectedRecord() override { return false; }
    int GetSelectedRecordCount() override { return 0; }
    TIntegerDynArray GetSelectedRecordIDs() override { return {}; }
    TIntegerDynArray GetSelectedRecordIDsForDelete() override { return {}; }
    TIntegerDynArray GetSelectedRecordIDsForDelete(const TIntegerDynArray&) override { return {}; }
    bool FocusedRecordSelected() override { return false; }
    bool SelectedFocusedRecordOnly() override { return false; }
    void OnlySelectFocusedRecord() override {}
    void GetSortInfo(TDataSetSortInfo*) override {}
    QVariant GetValueOfSelectedRecord(const QString&) override { return {}; }
    bool CanInsertChildInfo() override { return false; }
    bool CanInsertSameLevelInfo() override { return false; }
    bool CanIndent() override { return false; }
    bool CanOutdent() override { return false; }
    bool CanMoveUp() override { return false; }
    bool CanMoveDown() override { return false; }
    void Indent() override {}
    void Outdent() override {}
    void MoveUp() override {}
    void MoveDown() override {}
    bool SupportsMultiSelect() override { return false; }
    int GetRowCount() override { return 0; }
};

// The question boxes and the busy window of the controller.
class IInfoViewControllerUI {
public:
    using TProgressProc = std::function<void(int APosition, int AMax)>;
    virtual ~IInfoViewControllerUI() = default;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const QString& AMessage, bool AYesDefault) = 0;
    // Runs the work, in the busy window with its progress bar when AShow is
    // set, else directly; an error of the work reaches the caller.
    virtual void RunBusy(bool AShow, const std::function<void(const TProgressProc&)>& AWork) = 0;
    // The busy cursor on or off.
    virtual void SetBusyCursor(bool ABusy) = 0;
};

// The sibling structure of a tree list around its first selected node, as
// the tree moves need it. Ids are record keys; NullID stands for "none" and
// for the tree's root.
struct TInfoTreeMoveNode {
    int32_t NodeID = NullID;
    int32_t PrevSiblingID = NullID;
    int32_t NextSiblingID = NullID;
    // NullID for a top-level node.
    int32_t ParentID = NullID;
    // The parent's parent; NullID when the parent is top-level.
    int32_t GrandparentID = NullID;
    // The parent's next sibling.
    int32_t ParentNextSiblingID = NullID;
    // The previous sibling's last child.
    int32_t PrevSiblingLastChildID = NullID;
    bool Sorted = false;
};

enum class TInfoTreeMove { tmMoveUp, tmMoveDown, tmIndent, tmOutdent };

class TInfoViewController;
using TInfoViewControllerClass = std::function<std::unique_ptr<TInfoViewController>(TInfoViewDataSet*)>;

class TInfoViewController {
public:
    // More ids than these show the busy window: reading ancestors, deleting.
    static constexpr int BusyFormMinIDsForDeleteReduction = 50;
    static constexpr int BusyFormMinIDsForDelete = 20;
    // The most editors one edit command opens.
    static constexpr int MaxEditForms = 20;

    explicit TInfoViewController(TInfoViewDataSet* AInfoViewDataSet);
    virtual ~TInfoViewController();
    TInfoViewController(const TInfoViewController&) = delete;
    TInfoViewController& operator=(const TInfoViewController&) = delete;

    // ---- The registry of controller classes by record class --------------------------------
    // A later registration for the same record class replaces the earlier one.
    static void RegisterInfoViewController(const QString& AControllerClassName,
                                           const TInfoViewControllerClass& AInfoViewController, TInfoClass AInfoClass);
    template <class T>
    static void RegisterInfoViewController(const QString& AControllerClassName, TInfoClass AInfoClass)
    {
        RegisterInfoViewController(
            AControllerClassName, [](TInfoViewDataSet* ADataSet) { return std::make_unique<T>(ADataSet); }, AInfoClass);
    }
    // The registered class's name; "TInfoViewController" when none is.
    static QString GetInfoViewController(TInfoClass AInfoClass);
    static std::unique_ptr<TInfoViewController> CreateInfoViewController(TInfoClass AInfoClass,
                                                                         TInfoViewDataSet* AInfoViewDataSet);

    // Installs the question boxes and busy window (nullptr: none) and answers
    // the ones before. Without them the work runs directly and a question
    // raises EInvalidOperation, so nothing is deleted unasked.
    static std::shared_ptr<IInfoViewControllerUI> SetControllerUI(std::shared_ptr<IInfoViewControllerUI> AUI);

    // ---- The control --------------------------------------------------------------------------
    TInfoViewDataSet* InfoViewDataSet() const { return FInfoViewDataSet; }
    void SetInfoViewDataSet(TInfoViewDataSet* AInfoViewDataSet);
    // Attaches a helper (nullptr: the null helper); the old one is freed.
    // The helpers over the grid and the tree list are widget code, attached
    // by SetGridView and SetTreeList (views/ui/InfoViewControllerHelpers.h).
    void SetHelper(std::unique_ptr<IInfoViewControllerHelper> AHelper);
    IInfoViewControllerHelper* Helper() const { return FHelper.get(); }

    TInfoObject* FocusedInfoObject() const;

    // ---- Forwarded to the helper ---------------------------------------------------------------
    bool HasFocusedRecord() { return FHelper->HasFocusedRecord(); }
    bool HasSelectedRecord() { return FHelper->HasSelectedRecord(); }
    int GetSelectedRecordCount() { return FHelper->GetSelectedRecordCount(); }
    TIntegerDynArray GetSelectedRecordIDs() { return FHelper->GetSelectedRecordIDs(); }
    TIntegerDynArray GetSelectedRecordIDsForDelete() { return FHelper->GetSelectedRecordIDsForDelete(); }
    TIntegerDynArray GetSelectedRecordIDsForDelete(const TIntegerDynArray& AIDs)
    {
        return FHelper->GetSelectedRecordIDsForDelete(AIDs);
    }
    bool FocusedRecordSelected() { return FHelper->FocusedRecordSelected(); }
    bool SelectedFocusedRecordOnly() { return FHelper->SelectedFocusedRecordOnly(); }
    void OnlySelectFocusedRecord() { FHelper->OnlySelectFocusedRecord(); }
    void GetSortInfo(TDataSetSortInfo* ASortInfo) { FHelper->GetSortInfo(ASortInfo); }
    QVariant GetValueOfSelectedRecord(const QString& AFieldName)
    {
        return FHelper->GetValueOfSelectedRecord(AFieldName);
    }
    bool SupportsMultiSelect() { return FHelper->SupportsMultiSelect(); }
    int GetRowCount() { return FHelper->GetRowCount(); }

    // ---- Whether the commands apply -------------------------------------------------------------
    bool CanEditInfo();
    bool CanOpenEditForms();
    bool CanDeleteInfo();
    bool CanInsertInfo();
    bool CanInsertChildInfo();
    bool CanInsertSameLevelInfo();
    bool CanIndent();
    bool CanOutdent();
    bool CanMoveUp();
    bool CanMoveDown();

    // ---- The commands ---------------------------------------------------------------------------
    void InsertInfo();
    virtual void EditInfo(int32_t AFolderID);
    virtual void DeleteInfo();
    void Indent();
    void Outdent();
    void MoveUp();
    void MoveDown();

    // In a shared file: aborts (EAbort, after telling the user and removing
    // the rows) when a record involved was deleted by another user.
    void CheckIfSelectedRecordsDeletedByOtherUser();
    void CheckIfSelectedRecordsDeletedByOtherUser(const TIntegerDynArray& ASelectedRecordIDArray);

    // ---- Shared by the helpers -----------------------------------------------------------------
    // The ids reduced to those none of whose ancestors (read from the kind's
    // table) is among them, in order; unchanged for a kind without parent
    // column. More than BusyFormMinIDsForDeleteReduction ids show the busy window.
    static TIntegerDynArray ReduceIDsForDelete(TInfoClass AInfoClass, const TIntegerDynArray& AIDs);
    // Carries out a tree move of the node: checks the records involved for
    // deletion by another user, then changes the parent only (sorted tree)
    // or rewrites the manual order.
    static void ExecuteTreeMove(TInfoViewDataSet* AInfoViewDataSet, const TInfoTreeMoveNode& ANode,
                                TInfoTreeMove AMove);
    // The question boxes and busy window installed (never nullptr).
    static IInfoViewControllerUI* ControllerUI();

protected:
    bool InRecycleBin() const;

private:
    std::unique_ptr<IInfoViewControllerHelper> FHelper;
    TInfoViewDataSet* FInfoViewDataSet = nullptr;
};
