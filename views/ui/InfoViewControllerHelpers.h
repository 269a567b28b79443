#pragma once

// The controller helpers over the record lists' controls: a grid table view
// and a data-aware tree list.

#include "InfoViewController.h"

#include <QModelIndex>

class TqvCxGridTableViewExtender;
class TqvDBTreeList;
class TqvGridView;

// A new helper over the grid table view or the tree list for the controller;
// the old one is freed.
void SetGridView(TInfoViewController& AController, TqvGridView* AGridView);
void SetTreeList(TInfoViewController& AController, TqvDBTreeList* ATreeList);

// The message boxes and busy window of the program.
class TInfoViewControllerUI : public IInfoViewControllerUI {
public:
    bool AskYesNo(const QString& AMessage, bool AYesDefault) override;
    void RunBusy(bool AShow, const std::function<void(const TProgressProc&)>& AWork) override;
    void SetBusyCursor(bool ABusy) override;
    // Installs it as the controller's.
    static void Register();
};

// Over a grid table view: selection through the view's extender; a grid
// never offers child inserts or moves.
class TInfoGridViewControllerHelper : public IInfoViewControllerHelper {
public:
    explicit TInfoGridViewControllerHelper(TqvGridView* AGridView);
    ~TInfoGridViewControllerHelper() override;

    void SetInfoViewDataSet(TInfoViewDataSet* AInfoViewDataSet) override;
    bool HasFocusedRecord() override;
    bool HasSelectedRecord() override;
    int GetSelectedRecordCount() override;
    TIntegerDynArray GetSelectedRecordIDs() override;
    TIntegerDynArray GetSelectedRecordIDsForDelete() override;
    TIntegerDynArray GetSelectedRecordIDsForDelete(const TIntegerDynArray& ASelectedRecordIDArray) override;
    bool FocusedRecordSelected() override;
    bool SelectedFocusedRecordOnly() override;
    void OnlySelectFocusedRecord() override;
    void GetSortInfo(TDataSetSortInfo* ASortInfo) override;
    QVariant GetValueOfSelectedRecord(const QString& AFieldName) override;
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
    bool SupportsMultiSelect() override;
    int GetRowCount() override;

private:
    TqvGridView* FGridView;
    TInfoViewDataSet* FInfoViewDataSet = nullptr;
    std::unique_ptr<TqvCxGridTableViewExtender> FExtender;
};

// Over a tree list whose key column names the records: the first selected
// node is the one the tree operations work on.
class TInfoTreeListControllerHelper : public IInfoViewControllerHelper {
public:
    explicit TInfoTreeListControllerHelper(TqvDBTreeList* ATreeList);

    void SetInfoViewDataSet(TInfoViewDataSet* AInfoViewDataSet) override { FInfoViewDataSet = AInfoViewDataSet; }
    bool HasFocusedRecord() override;
    bool HasSelectedRecord() override;
    int GetSelectedRecordCount() override;
    TIntegerDynArray GetSelectedRecordIDs() override;
    TIntegerDynArray GetSelectedRecordIDsForDelete() override;
    TIntegerDynArray GetSelectedRecordIDsForDelete(const TIntegerDynArray& ASelectedRecordIDArray) override;
    bool FocusedRecordSelected() override;
    bool SelectedFocusedRecordOnly() override;
    void OnlySelectFocusedRecord() override;
    void GetSortInfo(TDataSetSortInfo* ASortInfo) override;
    QVariant GetValueOfSelectedRecord(const QString& AFieldName) override;
    bool CanInsertChildInfo() override;
    bool CanInsertSameLevelInfo() override;
    bool CanIndent() override;
    bool CanOutdent() override;
    bool CanMoveUp() override;
    bool CanMoveDown() override;
    void Indent() override;
    void Outdent() override;
    void MoveUp() override;
    void MoveDown() override;
    bool SupportsMultiSelect() override;
    int GetRowCount() override;

    // The record key of a node; NullID for the root and a node without key.
    int32_t NodeID(const QModelIndex& ANode) const;
    // The first selected node and its neighbours.
    TInfoTreeMoveNode MoveNode() const;

private:
    QModelIndexList SelectedNodes() const;
    int ColumnOfField(const QString& AFieldName) const;
    // Exactly one node selected, a data set, not the recycle bin.
    bool OneNodeForMoves() const;
    bool MayEditNode() const;
    void Move(TInfoTreeMove AMove);

    TqvDBTreeList* FTreeList;
    TInfoViewDataSet* FInfoViewDataSet = nullptr;
};
