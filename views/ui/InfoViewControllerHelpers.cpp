/*
 * Lets a controller work with a record list without knowing whether a grid or a tree shows it. A
 * helper is attached to the controller, receives the data set through SetInfoViewDataSet, and then
 * answers questions about focus, selection, record IDs and sort order from the control's current
 * state. The tree helper also handles moves: the Can... methods test the selected node, and Move
 * hands the keys of its neighbours to the controller's ExecuteTreeMove. Both helpers keep plain
 * pointers to the control and the data set, so these must outlive their use here. A separate class
 * gives the controller its question boxes, busy window and busy cursor.
 */
#include "InfoViewControllerHelpers.h"

#include "InfoViewDataSet.h"
#include "UserRights.h"
#include "qvCxGrid.h"
#include "qvCxGridExtender.h"
#include "qvDBTreeList.h"
#include "qvDataSetSortInfo.h"
#include "qvMsgBoxUtils.h"
#include "qvBusyFrm.h"
#include "qvUIUtils.h"

#include <QHeaderView>
#include <QItemSelectionModel>

// ---- The controller's attachments ------------------------------------------------------------------

void SetGridView(TInfoViewController& AController, TqvGridView* AGridView)
{
    AController.SetHelper(std::make_unique<TInfoGridViewControllerHelper>(AGridView));
}

// Until the new helper is given a data set, it reports no focused or selected record and allows no
// inserts or moves.
void SetTreeList(TInfoViewController& AController, TqvDBTreeList* ATreeList)
{
    AController.SetHelper(std::make_unique<TInfoTreeListControllerHelper>(ATreeList));
}

// ---- The question boxes and busy window ---------------------------------------------------------------

bool TInfoViewControllerUI::AskYesNo(const QString& AMessage, bool AYesDefault)
{
    return TMsgBoxUtils::ShowYesNo(AMessage, AYesDefault ? TMsgBoxResult::mbrYes : TMsgBoxResult::mbrNo);
}

// Wraps the work twice: the inner lambda turns progress reports into updates of the busy form, and
// the outer one has the form start the work. AWork is captured by reference, so it must have
// finished by the time this call returns.
void TInfoViewControllerUI::RunBusy(bool AShow, const std::function<void(const TProgressProc&)>& AWork)
{
    TqvBusyForm::Show(
        nullptr, QString(),
        [&AWork] { AWork([](int APosition, int AMax) { TqvBusyForm::UpdateProgress(APosition, AMax); }); },
        [AShow] { return AShow; });
}

void TInfoViewControllerUI::SetBusyCursor(bool ABusy)
{
    TUIUtils::DoBusy(ABusy);
}

void TInfoViewControllerUI::Register()
{
    TInfoViewController::SetControllerUI(std::make_shared<TInfoViewControllerUI>());
}

// ---- Grid --------------------------------------------------------------------------------------------

TInfoGridViewControllerHelper::TInfoGridViewControllerHelper(TqvGridView* AGridView)
    : FGridView(AGridView), FExtender(std::make_unique<TqvCxGridTableViewExtender>(AGridView, nullptr))
{
}

// Defined here because the header only forward-declares the extender, and the unique_ptr needs the
// complete type to delete it.
TInfoGridViewControllerHelper::~TInfoGridViewControllerHelper() = default;

void TInfoGridViewControllerHelper::SetInfoViewDataSet(TInfoViewDataSet* AInfoViewDataSet)
{
    FInfoViewDataSet = AInfoViewDataSet;
    // The extender takes its data set at construction, so a change of data set means a new
    // extender. The new one is built before the old one is destroyed, so for a moment both exist
    // over the same view.
    FExtender = std::make_unique<TqvCxGridTableViewExtender>(FGridView, AInfoViewDataSet);
}

bool TInfoGridViewControllerHelper::HasFocusedRecord()
{
    return FExtender->HasFocusedRecord();
}

bool TInfoGridViewControllerHelper::HasSelectedRecord()
{
    return FExtender->HasSelectedRecord();
}

int TInfoGridViewControllerHelper::GetSelectedRecordCount()
{
    return static_cast<int>(FGridView->SelectedRecordIndexes().size());
}

TIntegerDynArray TInfoGridViewControllerHelper::GetSelectedRecordIDs()
{
    const std::vector<int32_t> ids = FExtender->GetSelectedRecordIDs();
    return TIntegerDynArray(ids.cbegin(), ids.cend());
}

TIntegerDynArray TInfoGridViewControllerHelper::GetSelectedRecordIDsForDelete()
{
    return GetSelectedRecordIDsForDelete(GetSelectedRecordIDs());
}

TIntegerDynArray
TInfoGridViewControllerHelper::GetSelectedRecordIDsForDelete(const TIntegerDynArray& ASelectedRecordIDArray)
{
    // Without a data set there is no info class to reduce by, so the IDs come back unchanged.
    if (!FInfoViewDataSet)
        return ASelectedRecordIDArray;
    return TInfoViewController::ReduceIDsForDelete(FInfoViewDataSet->InfoClass(), ASelectedRecordIDArray);
}

bool TInfoGridViewControllerHelper::FocusedRecordSelected()
{
    // A negative index means that no row has the focus.
    const int focused = FGridView->FocusedRecordIndex();
    return focused >= 0 && FGridView->SelectedRecordIndexes().contains(focused);
}

bool TInfoGridViewControllerHelper::SelectedFocusedRecordOnly()
{
    return FExtender->SelectedFocusedRecordOnly();
}

void TInfoGridViewControllerHelper::OnlySelectFocusedRecord()
{
    FExtender->OnlySelectFocusedRecord();
}

void TInfoGridViewControllerHelper::GetSortInfo(TDataSetSortInfo* ASortInfo)
{
    FExtender->GetSortInfo(ASortInfo);
}

QVariant TInfoGridViewControllerHelper::GetValueOfSelectedRecord(const QString& AFieldName)
{
    const QList<int> selected = FGridView->SelectedRecordIndexes();
    TqvGridItem* item = FGridView->FindItemByName(TqvCxGridUtils::MakeColumnNameOfField(FGridView, AFieldName));
    // This check must come before the read below, which takes the first selected row and needs an
    // existing column item.
    if (selected.isEmpty() || !item)
        return {};
    TqvGridDataModel* model = FGridView->DataController();
    return model->index(selected.first(), model->ColumnOfItem(item)).data(TqvGridDataModel::ValueRole);
}

bool TInfoGridViewControllerHelper::SupportsMultiSelect()
{
    // The grid's views always select several rows.
    return true;
}

int TInfoGridViewControllerHelper::GetRowCount()
{
    return FGridView->DataController()->rowCount();
}

// ---- Tree list -------------------------------------------------------------------------------------------

namespace {

// Counts the nodes at all levels below AParent, each row adding itself and its own subtree. Two
// top-level nodes, the first with three leaf children, give (1 + 3) + (1 + 0) = 5.
int CountNodes(const QAbstractItemModel* AModel, const QModelIndex& AParent)
{
    int count = 0;
    const int rows = AModel->rowCount(AParent);
    for (int i = 0; i < rows; ++i)
        count += 1 + CountNodes(AModel, AModel->index(i, 0, AParent));
    return count;
}

} // namespace

TInfoTreeListControllerHelper::TInfoTreeListControllerHelper(TqvDBTreeList* ATreeList) : FTreeList(ATreeList) {}

int TInfoTreeListControllerHelper::ColumnOfField(const QString& AFieldName) const
{
    const QAbstractItemModel* model = FTreeList->model();
    // An empty name has to be refused here, since it would otherwise match the first column that
    // has no field name.
    if (!model || AFieldName.isEmpty())
        return -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QVariant field = model->headerData(c, Qt::Horizontal, TqvDBTreeList::FieldNameRole);
        if (field.toString().compare(AFieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// ANode may lie in any column, as the key is read from the key column of the same row. An invalid
// index or a value that is not an integer also gives NullID, so callers can pass a missing
// neighbour without checking it first.
int32_t TInfoTreeListControllerHelper::NodeID(const QModelIndex& ANode) const
{
    const int column = ColumnOfField(FTreeList->KeyFieldName());
    if (!ANode.isValid() || column < 0)
        return NullID;
    bool ok = false;
    const int32_t key = ANode.siblingAtColumn(column).data().toInt(&ok);
    return ok ? key : NullID;
}

QModelIndexList TInfoTreeListControllerHelper::SelectedNodes() const
{
    // One index in column 0 for each fully selected row. Nothing here sorts them, so "first" means
    // first in the selection model's list, not necessarily the topmost on screen.
    QItemSelectionModel* selection = FTreeList->selectionModel();
    return selection ? selection->selectedRows() : QModelIndexList();
}

bool TInfoTreeListControllerHelper::HasFocusedRecord()
{
    return FInfoViewDataSet && FTreeList->currentIndex().isValid();
}

bool TInfoTreeListControllerHelper::HasSelectedRecord()
{
    return FInfoViewDataSet && !SelectedNodes().isEmpty();
}

int TInfoTreeListControllerHelper::GetSelectedRecordCount()
{
    // Needs no data set, unlike HasSelectedRecord, so the count can be above zero while that
    // method answers false.
    return static_cast<int>(SelectedNodes().size());
}

TIntegerDynArray TInfoTreeListControllerHelper::GetSelectedRecordIDs()
{
    TIntegerDynArray ids;
    if (!FInfoViewDataSet)
        return ids;
    for (const QModelIndex& node : SelectedNodes())
        ids << NodeID(node);
    return ids;
}

// Leaves out a node when an ancestor at any level is selected too, so no ID in the result lies
// below another. With 10 selected, its grandchild 12 and an unrelated node 20, the result is 10
// and 20, even if the node between 10 and 12 is not selected.
TIntegerDynArray TInfoTreeListControllerHelper::GetSelectedRecordIDsForDelete()
{
    TIntegerDynArray ids;
    if (!FInfoViewDataSet)
        return ids;
    const QModelIndexList nodes = SelectedNodes();
    // Used below without a null check: SelectedNodes returns an empty list when there is no
    // selection model, and then the loop never runs.
    QItemSelectionModel* selection = FTreeList->selectionModel();
    for (const QModelIndex& node : nodes) {
        bool ancestorSelected = false;
        for (QModelIndex parent = node.parent(); parent.isValid(); parent = parent.parent())
            if (selection->isRowSelected(parent.row(), parent.parent())) {
                ancestorSelected = true;
                break;
            }
        if (!ancestorSelected)
            ids << NodeID(node);
    }
    return ids;
}

// Only IDs are given here, not nodes, so the reduction goes through the controller and the info
// class instead of the tree's selection.
TIntegerDynArray
TInfoTreeListControllerHelper::GetSelectedRecordIDsForDelete(const TIntegerDynArray& ASelectedRecordIDArray)
{
    if (!FInfoViewDataSet)
        return ASelectedRecordIDArray;
    return TInfoViewController::ReduceIDsForDelete(FInfoViewDataSet->InfoClass(), ASelectedRecordIDArray);
}

bool TInfoTreeListControllerHelper::FocusedRecordSelected()
{
    const QModelIndex focused = FTreeList->currentIndex();
    // A valid current index comes from the selection model, so that model exists here.
    return focused.isValid() && FTreeList->selectionModel()->isRowSelected(focused.row(), focused.parent());
}

bool TInfoTreeListControllerHelper::SelectedFocusedRecordOnly()
{
    // Focus and selection are independent, so a count of one is not enough: the single selected
    // row must also be the focused one.
    return FInfoViewDataSet && SelectedNodes().size() == 1 && FocusedRecordSelected();
}

void TInfoTreeListControllerHelper::OnlySelectFocusedRecord()
{
    const QModelIndex focused = FTreeList->currentIndex();
    if (!FInfoViewDataSet || !focused.isValid())
        return;
    FTreeList->selectionModel()->select(focused, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TInfoTreeListControllerHelper::GetSortInfo(TDataSetSortInfo* ASortInfo)
{
    // Cleared first, so that an early return leaves an empty sort info, meaning no sort by field.
    ASortInfo->Clear();
    const TqvTreeListSortModel* sort = FTreeList->SortModel();
    if (sort->ManualOrder() || sort->sortColumn() < 0)
        return;
    const QString field =
        FTreeList->model()->headerData(sort->sortColumn(), Qt::Horizontal, TqvDBTreeList::FieldNameRole).toString();
    if (!field.isEmpty())
        ASortInfo->AddField(field, sort->sortOrder() == Qt::AscendingOrder ? TSortDirection::sdAscending
                                                                           : TSortDirection::sdDescending);
}

QVariant TInfoTreeListControllerHelper::GetValueOfSelectedRecord(const QString& AFieldName)
{
    const QModelIndexList nodes = SelectedNodes();
    const int column = ColumnOfField(AFieldName);
    if (nodes.isEmpty() || column < 0)
        return {};
    // Reads the display value, whereas the grid helper reads its model's ValueRole.
    return nodes.first().siblingAtColumn(column).data();
}

bool TInfoTreeListControllerHelper::OneNodeForMoves() const
{
    return FInfoViewDataSet && !FInfoViewDataSet->ShowDeletedInfos() && SelectedNodes().size() == 1;
}

// Call this only after OneNodeForMoves has returned true: it uses the data set and the first
// selected node unchecked. The && chains in the Can... methods keep that order.
bool TInfoTreeListControllerHelper::MayEditNode() const
{
    return TUserRights::CanEditInfoObject(FInfoViewDataSet->InfoClass()->DomainClass(), NodeID(SelectedNodes().first()),
                                          false);
}

bool TInfoTreeListControllerHelper::CanInsertChildInfo()
{
    return FInfoViewDataSet && !FInfoViewDataSet->ShowDeletedInfos() && SelectedNodes().size() == 1;
}

bool TInfoTreeListControllerHelper::CanInsertSameLevelInfo()
{
    // A top-level node is enough, since no parent is asked for. With nothing selected, as in an
    // empty tree, the answer is false.
    return CanInsertChildInfo();
}

bool TInfoTreeListControllerHelper::CanIndent()
{
    // The first child of a parent has no previous sibling and gets NullID, which rules the move
    // out. A previous sibling without a readable key does the same.
    return OneNodeForMoves() && MoveNode().PrevSiblingID != NullID && MayEditNode();
}

bool TInfoTreeListControllerHelper::CanMoveUp()
{
    return CanIndent();
}

bool TInfoTreeListControllerHelper::CanMoveDown()
{
    return OneNodeForMoves() && MoveNode().NextSiblingID != NullID && MayEditNode();
}

bool TInfoTreeListControllerHelper::CanOutdent()
{
    // Tests the parent's index, not its key; a top-level node has no valid parent.
    return OneNodeForMoves() && SelectedNodes().first().parent().isValid() && MayEditNode();
}

// Takes neighbours in the order the view's model holds them. Say top-level nodes 5 and 6 exist, 5
// has the children 10, 11 and 12, and 10 has the children 20 and 21. For 11 this gives previous
// 10, next 12, last child of the previous 21, parent 5, grandparent NullID and parent's next
// sibling 6.
TInfoTreeMoveNode TInfoTreeListControllerHelper::MoveNode() const
{
    TInfoTreeMoveNode result;
    const QModelIndexList nodes = SelectedNodes();
    if (nodes.isEmpty())
        return result;
    // Child rows are looked up under column 0, so the node is brought to that column first.
    const QModelIndex node = nodes.first().siblingAtColumn(0);
    const QAbstractItemModel* model = node.model();
    const QModelIndex parent = node.parent();
    result.NodeID = NodeID(node);
    const QModelIndex prev = node.row() > 0 ? model->index(node.row() - 1, 0, parent) : QModelIndex();
    const QModelIndex next =
        node.row() + 1 < model->rowCount(parent) ? model->index(node.row() + 1, 0, parent) : QModelIndex();
    result.PrevSiblingID = NodeID(prev);
    result.NextSiblingID = NodeID(next);
    if (prev.isValid()) {
        const int children = model->rowCount(prev);
        if (children > 0)
            result.PrevSiblingLastChildID = NodeID(model->index(children - 1, 0, prev));
    }
    if (parent.isValid()) {
        result.ParentID = NodeID(parent);
        result.GrandparentID = NodeID(parent.parent());
        // Invalid for a top-level parent, in which case rowCount and index work on the top-level
        // rows.
        const QModelIndex grand = parent.parent();
        if (parent.row() + 1 < model->rowCount(grand))
            result.ParentNextSiblingID = NodeID(model->index(parent.row() + 1, 0, grand));
    }
    const TqvTreeListSortModel* sort = FTreeList->SortModel();
    // True when a column determines the order, the same test by which GetSortInfo decides to
    // report a field.
    result.Sorted = !sort->ManualOrder() && sort->sortColumn() >= 0;
    return result;
}

// Checks only the data set; the conditions on selection, position and rights are in the Can...
// methods. The neighbours are read afresh on each call, before the move changes them.
void TInfoTreeListControllerHelper::Move(TInfoTreeMove AMove)
{
    if (!FInfoViewDataSet)
        return;
    TInfoViewController::ExecuteTreeMove(FInfoViewDataSet, MoveNode(), AMove);
}

void TInfoTreeListControllerHelper::Indent()
{
    Move(TInfoTreeMove::tmIndent);
}

void TInfoTreeListControllerHelper::Outdent()
{
    Move(TInfoTreeMove::tmOutdent);
}

void TInfoTreeListControllerHelper::MoveUp()
{
    Move(TInfoTreeMove::tmMoveUp);
}

void TInfoTreeListControllerHelper::MoveDown()
{
    Move(TInfoTreeMove::tmMoveDown);
}

bool TInfoTreeListControllerHelper::SupportsMultiSelect()
{
    return FTreeList->selectionMode() == QAbstractItemView::ExtendedSelection ||
           FTreeList->selectionMode() == QAbstractItemView::MultiSelection;
}

int TInfoTreeListControllerHelper::GetRowCount()
{
    // Walks the whole tree on each call and includes nodes under collapsed parents.
    return FTreeList->model() ? CountNodes(FTreeList->model(), QModelIndex()) : 0;
}
