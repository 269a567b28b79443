/*
 * Supports record lists that show one domain data set as a table view, a card view and a tree
 * list. The extender turns a view's selection, focus and sorting into bookmarks, keys and sort
 * info. The utility routines copy columns from a table view to the other views and later carry
 * captions, layout and sorting across. Settings the grid items do not hold live in wrappers, found
 * through one shared manager and keyed by item address, so they must go when the item goes. Source
 * and target columns find each other by name, view name plus field name, so a copy has to come
 * before a sync can match anything.
 */
#include "qvCxGridExtender.h"

#include "DataSet.h"
#include "qvBusyFrm.h"
#include "qvDomainBase.h"
#include "qvEventManager.h"
#include "qvTypes.h"
#include "qvUIUtils.h"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// ColumnInSameBand looks for the bar in this text to split a caption from its band path, so a
// separator without "|" would break that comparison.
const QString BandSeparator = QStringLiteral(" | ");

// Any order other than ascending or descending counts as unsorted.
TSortDirection SortDirectionOf(TqvGridSortOrder AOrder)
{
    switch (AOrder) {
    case TqvGridSortOrder::soAscending:
        return TSortDirection::sdAscending;
    case TqvGridSortOrder::soDescending:
        return TSortDirection::sdDescending;
    default:
        return TSortDirection::sdNone;
    }
}

// Climbs from the item's own band to the outermost one, putting each caption in front, so the path
// reads from the outside in. A single band with an empty caption adds nothing, but an empty band
// below "Contact" keeps its separator: "Contact |  | Phone".
QString CaptionWithBands(TqvGridItem* AItem, const QString& ACaption)
{
    QStringList path;
    for (TqvGridBand* band = AItem->Band(); band; band = band->ParentBand())
        path.prepend(band->Caption());
    const QString bands = path.join(BandSeparator);
    return bands.isEmpty() ? ACaption : bands + BandSeparator + ACaption;
}

// Keeps its state when the scope ends, also on errors.
class TFinally {
public:
    // AProc must be callable and must not throw, since it runs in a destructor, where an escaping
    // exception ends the program. Whatever it captures by reference has to be declared before the
    // guard, so that it still exists when the guard runs.
    explicit TFinally(std::function<void()> AProc) : FProc(std::move(AProc)) {}
    ~TFinally() { FProc(); }
    TFinally(const TFinally&) = delete;
    TFinally& operator=(const TFinally&) = delete;

private:
    std::function<void()> FProc;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Wrappers and their manager

TqvCxGridTableViewWrapper::TqvCxGridTableViewWrapper(TqvGridView* AView) : QObject(AView) {}

// Every setter calls this, possibly many times for one item. The unique connection keeps a single
// link per item, and it works because the slot is a member function; Qt cannot apply it to a
// lambda.
void TqvCxGridTableViewWrapper::Track(TqvGridItem* AItem)
{
    connect(AItem, &QObject::destroyed, this, &TqvCxGridTableViewWrapper::Forget, Qt::UniqueConnection);
}

// By the time destroyed is emitted the item is no more than a QObject, so the pointer serves as a
// map key and is not used otherwise. Without the removal, a new item allocated at the same address
// would inherit the old one's settings.
void TqvCxGridTableViewWrapper::Forget(QObject* AItem)
{
    FQvAlternateCaptionMap.remove(AItem);
    FAvailableInCardViewMap.remove(AItem);
    FAvailableInTreeListMap.remove(AItem);
    FIsCaptionRowInCardViewMap.remove(AItem);
}

void TqvCxGridTableViewWrapper::SetQvAlternateCaption(TqvGridItem* AItem, const QString& AValue)
{
    Track(AItem);
    FQvAlternateCaptionMap.insert(AItem, AValue);
}

void TqvCxGridTableViewWrapper::SetAvailableInCardView(TqvGridItem* AItem, bool AValue)
{
    Track(AItem);
    FAvailableInCardViewMap.insert(AItem, AValue);
}

void TqvCxGridTableViewWrapper::SetAvailableInTreeList(TqvGridItem* AItem, bool AValue)
{
    Track(AItem);
    FAvailableInTreeListMap.insert(AItem, AValue);
}

void TqvCxGridTableViewWrapper::SetIsCaptionRowInCardView(TqvGridItem* AItem, bool AValue)
{
    Track(AItem);
    FIsCaptionRowInCardViewMap.insert(AItem, AValue);
}

// The result can still be empty, when neither caption is set.
QString TqvCxGridTableViewWrapper::GetActualCaption(TqvGridItem* AItem) const
{
    return AItem->Caption().isEmpty() ? QvAlternateCaption(AItem) : AItem->Caption();
}

TqvCxTreeListWrapper::TqvCxTreeListWrapper(TqvGridView* ATreeList) : QObject(ATreeList) {}

// The value is kept apart from the column's own visibility, which is the one in the tree list.
// ApplyTreeVisibility stores it and SyncLayoutFromTreeListToTableView reads it back.
void TqvCxTreeListWrapper::SetVisibleInTableView(TqvGridItem* AColumn, bool AValue)
{
    connect(AColumn, &QObject::destroyed, this, &TqvCxTreeListWrapper::Forget, Qt::UniqueConnection);
    FVisibleInTableViewMap.insert(AColumn, AValue);
}

void TqvCxTreeListWrapper::Forget(QObject* AColumn)
{
    FVisibleInTableViewMap.remove(AColumn);
}

TqvCxGridManager* TqvCxGridManager::Sole()
{
    static TSoleHolder<TqvCxGridManager> holder;
    return holder.Get(true);
}

// The view owns the wrapper as its parent, while the manager merely holds a pointer to it. The
// entry must therefore leave the map with the view, or a later view at the same address would be
// given a deleted wrapper.
TqvCxGridTableViewWrapper* TqvCxGridManager::GetTableViewWrapper(TqvGridView* ATableView)
{
    TqvCxGridManager* manager = Sole();
    if (TqvCxGridTableViewWrapper* wrapper = manager->FTableViewWrappers.value(ATableView))
        return wrapper;
    auto* wrapper = new TqvCxGridTableViewWrapper(ATableView);
    manager->FTableViewWrappers.insert(ATableView, wrapper);
    // QObject emits destroyed before it deletes its children, so the entry is gone before the
    // wrapper is. The lambda uses the view's address alone, as the derived parts of the view no
    // longer exist.
    TUIUtils::ConnectGuarded(ATableView, &QObject::destroyed, manager,
            [manager](QObject* AView) { manager->FTableViewWrappers.remove(AView); });
    return wrapper;
}

// Works as GetTableViewWrapper does, with a map of its own, so the two kinds of wrapper do not
// mix.
TqvCxTreeListWrapper* TqvCxGridManager::GetTreeListWrapper(TqvGridView* ATreeList)
{
    TqvCxGridManager* manager = Sole();
    if (TqvCxTreeListWrapper* wrapper = manager->FTreeListWrappers.value(ATreeList))
        return wrapper;
    auto* wrapper = new TqvCxTreeListWrapper(ATreeList);
    manager->FTreeListWrappers.insert(ATreeList, wrapper);
    TUIUtils::ConnectGuarded(ATreeList, &QObject::destroyed, manager,
            [manager](QObject* AList) { manager->FTreeListWrappers.remove(AList); });
    return wrapper;
}

// ---------------------------------------------------------------------------------------------
// TqvCxGridTableViewExtender

TqvCxGridTableViewExtender::TqvCxGridTableViewExtender(TqvGridView* AGridView, TDomainDataSet* ADomainDataSet)
    : FGridView(AGridView), FDomainDataSet(ADomainDataSet)
{
}

TDomainObject* TqvCxGridTableViewExtender::CurrDomainObject() const
{
    return FDomainDataSet ? FDomainDataSet->DomainObject() : nullptr;
}

// The data set's position is noted before the rows are read and put back afterwards, with its
// controls held quiet in between, so the caller finds the same current record.
std::vector<TBookmark> TqvCxGridTableViewExtender::GetSelectedRecordBookmarks() const
{
    std::vector<TBookmark> bookmarks;
    if (!FDomainDataSet)
        return bookmarks;
    TDataSet* dataSet = FDomainDataSet->DataSet();
    TDataSetControlsGuard quiet(dataSet);
    const TBookmark current = dataSet->GetBookmark();
    for (const int row : FGridView->SelectedRecordIndexes())
        bookmarks.push_back(FGridView->DataController()->RecordBookmark(row));
    if (dataSet->BookmarkValid(current))
        dataSet->GotoBookmark(current);
    return bookmarks;
}

// There are two ways to the keys. In grid mode the data set is moved to each selected record and
// the domain object is asked for its key; otherwise the key field is read by row number and the
// cursor stays where it is.
std::vector<int32_t> TqvCxGridTableViewExtender::GetSelectedRecordIDs() const
{
    std::vector<int32_t> keys;
    if (!FDomainDataSet)
        return keys;
    TqvGridDataModel* controller = FGridView->DataController();
    if (controller->GridMode()) {
        // The list is complete before the cursor starts to move, so the loop below does not depend
        // on the selection while it visits the records.
        const std::vector<TBookmark> bookmarks = GetSelectedRecordBookmarks();
        TqvGridViewUpdate update(FGridView);
        TDataSetControlsGuard quiet(FDomainDataSet->DataSet());
        FDomainDataSet->BackupState();
        // Guards end in reverse order, so the state is restored first, while the controls are
        // still quiet and the view's update is still open. It also happens when reading a record
        // throws.
        TFinally restore([this] { FDomainDataSet->RestoreState(); });
        // The busy form works through a list of numbers, here positions in the bookmarks: three
        // bookmarks give 0, 1 and 2.
        QList<int> indexes;
        for (int i = 0; i < static_cast<int>(bookmarks.size()); ++i)
            indexes.append(i);
        const int count = static_cast<int>(indexes.size());
        // The procedure fills keys by reference and keys is returned right after, so this relies
        // on the work being finished when Show returns. The condition is strict: 50 records do not
        // ask for the busy box, 51 do.
        TqvBusyForm::Show<int>(nullptr, QString(), std::function<void(const int&)>([&](const int& AIndex) {
                                   FDomainDataSet->DataSet()->GotoBookmark(bookmarks[static_cast<size_t>(AIndex)]);
                                   keys.push_back(FDomainDataSet->DomainObject()->Key());
                               }),
                               indexes, [count] { return count > BusyFormMinRecords; });
        return keys;
    }
    // All records are in the view: the record's key straight from its row.
    TDataSet* dataSet = FDomainDataSet->DataSet();
    const TField* keyField = dataSet->FindField(FDomainDataSet->DomainClass()->GetKeyFieldName());
    // Without a key field the index is -1 and every selected row yields NullID, so the result
    // still has one entry per selected row.
    const int keyIndex = keyField ? keyField->Index() : -1;
    for (const int row : FGridView->SelectedRecordIndexes()) {
        const QVariant key = keyIndex >= 0 ? dataSet->RecordValue(row, keyIndex) : QVariant();
        keys.push_back(key.isNull() ? NullID : key.toInt());
    }
    return keys;
}

// The order in which fields are added carries the sort priority. An item without a field goes in
// under its own name, which GetColumnByFieldName accepts too, so the entry can be traced back to
// its item.
void TqvCxGridTableViewExtender::GetSortInfo(TDataSetSortInfo* ASortInfo) const
{
    ASortInfo->Clear();
    for (TqvGridItem* item : FGridView->SortedItems())
        ASortInfo->AddField(item->HasDataBinding() ? item->FieldName() : item->Name(),
                            SortDirectionOf(item->SortOrder()));
}

bool TqvCxGridTableViewExtender::HasFocusedRecord() const
{
    return FDomainDataSet && FGridView->FocusedRecordIndex() >= 0;
}

bool TqvCxGridTableViewExtender::HasSelectedRecord() const
{
    return FDomainDataSet && !FGridView->SelectedRecordIndexes().isEmpty();
}

// Without a focused record the selection ends up empty. The index names column 0, and the Rows
// flag widens it to the whole record.
void TqvCxGridTableViewExtender::OnlySelectFocusedRecord()
{
    if (!FDomainDataSet)
        return;
    QItemSelectionModel* selection = FGridView->SelectionModel();
    selection->clearSelection();
    const int focused = FGridView->FocusedRecordIndex();
    if (focused >= 0)
        selection->select(FGridView->DataController()->index(focused, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool TqvCxGridTableViewExtender::SelectedFocusedRecordOnly() const
{
    if (!FDomainDataSet)
        return false;
    const QList<int> selected = FGridView->SelectedRecordIndexes();
    const int focused = FGridView->FocusedRecordIndex();
    // The size is tested first because front() must not be called on an empty list.
    return selected.size() == 1 && focused >= 0 && selected.front() == focused;
}

// ---------------------------------------------------------------------------------------------
// TqvCxGridUtils: lookups and captions

namespace {

// Goes through the views in index order and compares the exact kind, so a search for a plain table
// passes over a banded one. Gives nullptr when the grid has no such view.
TqvGridView* FirstView(TqvGrid* AGrid, TqvGridViewKind AKind)
{
    for (int i = 0; i < AGrid->ViewCount(); ++i)
        if (AGrid->Views(i)->Kind() == AKind)
            return AGrid->Views(i);
    return nullptr;
}

} // namespace

TqvGridView* TqvCxGridUtils::GetFirstCxGridBandedTableViewInGrid(TqvGrid* AGrid)
{
    return FirstView(AGrid, TqvGridViewKind::gvkBandedTable);
}

TqvGridView* TqvCxGridUtils::GetFirstCxGridTableViewInGrid(TqvGrid* AGrid)
{
    return FirstView(AGrid, TqvGridViewKind::gvkTable);
}

TqvGridView* TqvCxGridUtils::GetFirstCxGridCardViewInGrid(TqvGrid* AGrid)
{
    return FirstView(AGrid, TqvGridViewKind::gvkCard);
}

QString TqvCxGridUtils::MakeColumnNameOfField(const TqvGridView* AView, const QString& AFieldName)
{
    return AView->Name() + AFieldName;
}

// Cuts off as many characters as the view's name has, without checking that they are that name:
// with "tvList", six characters go and "tvListC_Subject" becomes "C_Subject". Callers must pass a
// name built with this view's prefix; CardRowName tests for it first.
QString TqvCxGridUtils::ExtractFieldNameInColumnName(const TqvGridView* AView, const QString& AColumnName)
{
    return AColumnName.mid(AView->Name().size());
}

QString TqvCxGridUtils::GetDBDataBinding(const TqvGridItem* AItem)
{
    return AItem ? AItem->FieldName() : QString();
}

// Everything but vertical becomes horizontal, here and in the reverse conversion.
TCardLayoutDirection TqvCxGridUtils::GetCardLayoutDirection(TqvCardLayout AGridLayout)
{
    return AGridLayout == TqvCardLayout::clVertical ? TCardLayoutDirection::cldVertical
                                                    : TCardLayoutDirection::cldHorizontal;
}

TqvCardLayout TqvCxGridUtils::GetCxCardLayoutDirection(TCardLayoutDirection ALayout)
{
    return ALayout == TCardLayoutDirection::cldVertical ? TqvCardLayout::clVertical : TqvCardLayout::clHorizontal;
}

QString TqvCxGridUtils::GetColumnCaption(TqvGridItem* AItem)
{
    return AItem->IsBandedColumn() ? CaptionWithBands(AItem, AItem->Caption()) : AItem->Caption();
}

// The wrapper is asked for table views alone, so other views use the plain caption and get no
// wrapper made for them. The band path goes in front after the alternate caption has been chosen.
QString TqvCxGridUtils::GetColumnActualCaption(TqvGridItem* AItem)
{
    QString caption = AItem->Caption();
    if (AItem->View()->IsTableView())
        caption = TqvCxGridManager::GetTableViewWrapper(AItem->View())->GetActualCaption(AItem);
    return AItem->IsBandedColumn() ? CaptionWithBands(AItem, caption) : caption;
}

// "Contact | Home | Phone" and "Contact | Home | Fax" both have their last bar at 15 and the same
// text before it, so they match. "Contact | Work | Phone" also has its bar at 15 but differs
// before it. Two captions without a bar both give -1 and count as the same band.
bool TqvCxGridUtils::ColumnInSameBand(const QString& ACaption1, const QString& ACaption2)
{
    const qsizetype bar1 = ACaption1.lastIndexOf(QLatin1Char('|'));
    const qsizetype bar2 = ACaption2.lastIndexOf(QLatin1Char('|'));
    if (bar1 != bar2)
        return false;
    return bar1 < 0 || ACaption1.left(bar1).compare(ACaption2.left(bar2), Qt::CaseInsensitive) == 0;
}

int TqvCxGridUtils::CompareColumnOrder(TqvGridItem* AColumn1, TqvGridItem* AColumn2)
{
    return TqvGridItem::CompareViewOrder(AColumn1, AColumn2);
}

void TqvCxGridUtils::SetColumnPosition(TqvGridItem* AItem, int AIndex)
{
    int index = AIndex;
    if (AItem->View()->Kind() == TqvGridViewKind::gvkCard && AItem->Kind() == TqvCardRowKind::crkCaption)
        index = 0;
    if (AItem->IsBandedColumn()) {
        AItem->SetColIndex(index);
        return;
    }
    AItem->SetIndex(index);
}

// The first match in item order wins, ignoring letter case. With AOnlyCanSorting a match that
// cannot be sorted is passed over and the search goes on, so a later column on the same field can
// still be found. Gives nullptr when there is none.
TqvGridItem* TqvCxGridUtils::GetColumnByFieldName(TqvGridView* ATableView, const QString& AFieldName,
                                                  bool AOnlyCanSorting)
{
    for (int i = 0; i < ATableView->ItemCount(); ++i) {
        TqvGridItem* item = ATableView->Items(i);
        const QString name = item->HasDataBinding() ? item->FieldName() : item->Name();
        if (name.compare(AFieldName, Qt::CaseInsensitive) == 0 && (!AOnlyCanSorting || item->AllowSorting()))
            return item;
    }
    return nullptr;
}

TqvGridItem* TqvCxGridUtils::GetTreeListColumnByFieldName(TqvGridView* ATreeList, const QString& AFieldName)
{
    return ATreeList->FindItemByName(MakeColumnNameOfField(ATreeList, AFieldName));
}

int32_t TqvCxGridUtils::GetRecordIDOfNode(TqvGridView* ATreeList, const QModelIndex& ANode)
{
    TqvGridDataModel* model = ATreeList->DataController();
    if (!ANode.isValid() || !model->DomainDataSet())
        return NullID;
    TDataSet* dataSet = model->DataSet();
    const TField* keyField = dataSet->FindField(model->DomainDataSet()->DomainClass()->GetKeyFieldName());
    if (!keyField)
        return NullID;
    // The node's row number serves as the record number in the data set, just as
    // GetSelectedRecordIDs does outside grid mode.
    const QVariant key = dataSet->RecordValue(ANode.row(), keyField->Index());
    return key.isNull() ? NullID : key.toInt();
}

// An invalid index stands for the root: it is an ancestor of every valid node but not of itself.
// Otherwise the walk starts at the parent of ANode2, so a node is not its own ancestor. Index
// equality includes the column, so ANode1 must be in the column that parent() reports.
bool TqvCxGridUtils::IsAncestorNode(const QModelIndex& ANode1, const QModelIndex& ANode2)
{
    if (!ANode1.isValid())
        return ANode2.isValid();
    for (QModelIndex parent = ANode2.parent(); parent.isValid(); parent = parent.parent())
        if (parent == ANode1)
            return true;
    return false;
}

// Keys that no row has are ignored, and duplicates change nothing. If the list contains NullID,
// the rows without a key are selected.
void TqvCxGridUtils::RestoreSelection(TqvGridView* ATreeList, const std::vector<int32_t>& ASelectedInfoIDs)
{
    std::function<void()> handler = std::move(ATreeList->OnSelectionChanged);
    // A moved-from function has no specified content, so it is emptied explicitly to make sure
    // nothing fires.
    ATreeList->OnSelectionChanged = nullptr;
    // Declared before the update guard and so run after it: the update ends while the handler is
    // still off, and only then does the handler come back.
    TFinally reconnect([&] { ATreeList->OnSelectionChanged = std::move(handler); });
    TqvGridViewUpdate update(ATreeList);
    QItemSelectionModel* selection = ATreeList->SelectionModel();
    TqvGridDataModel* model = ATreeList->DataController();
    selection->clearSelection();
    for (int row = 0; row < model->rowCount(); ++row) {
        const int32_t key = GetRecordIDOfNode(ATreeList, model->index(row, 0));
        // The list is searched once per row, so the cost is rows times keys: 1000 rows and 50 keys
        // take up to 50,000 comparisons.
        if (std::find(ASelectedInfoIDs.begin(), ASelectedInfoIDs.end(), key) != ASelectedInfoIDs.end())
            selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// 199 records turn grid mode off and 200 turn it on. The switch also decides which way
// GetSelectedRecordIDs reads its keys.
void TqvCxGridUtils::AutoSetGridModeProperty(TqvGridDataModel* ADataModeController, int ADataSetRecordCount)
{
    ADataModeController->SetGridMode(ADataSetRecordCount >= GridModeMinRecords);
}

// ---------------------------------------------------------------------------------------------
// TqvCxGridUtils: copying and synchronising views

void TqvCxGridUtils::CopyTableViewFields(TqvGridView* AFrom, TqvGridView* ATo)
{
    TqvGridViewUpdate update(ATo);
    ATo->ClearItems();
    for (int i = 0; i < AFrom->ItemCount(); ++i) {
        TqvGridItem* source = AFrom->Items(i);
        TqvGridItem* column = ATo->CreateItem(MakeColumnNameOfField(ATo, source->FieldName()));
        column->Assign(*source);
        // Cleared after Assign, so the copy ends up without these handlers whatever Assign brings
        // over.
        column->OnGetDataText = nullptr;
        column->OnGetDisplayIcon = nullptr;
        column->OnGetDisplayText = nullptr;
    }
}

namespace {

// A card row is named after its table column with the card view's prefix,
// as the view customizer finds it: columns sharing a field keep their own
// rows. A column not named with the table's prefix goes by its field.
QString CardRowName(const TqvGridView* AFrom, const TqvGridView* ATo, const TqvGridItem* AItem)
{
    // With a card view named "cvList", "tvListC_Subject" gives "cvListC_Subject", and a second
    // column on that field, "tvListC_Subject2", gives "cvListC_Subject2". A name that is just the
    // prefix would leave nothing to append, so it falls back to the field.
    if (AItem->Name().startsWith(AFrom->Name()) && AItem->Name().size() > AFrom->Name().size())
        return TqvCxGridUtils::MakeColumnNameOfField(
            ATo, TqvCxGridUtils::ExtractFieldNameInColumnName(AFrom, AItem->Name()));
    return TqvCxGridUtils::MakeColumnNameOfField(ATo, AItem->FieldName());
}

} // namespace

// Replaces the card view's rows with one per column that is offered there. The later card syncs
// find these rows through the same CardRowName, so both sides have to keep using it.
void TqvCxGridUtils::CopyFieldsFromTableViewToCardView(TqvGridView* AFrom, TqvGridView* ATo)
{
    TqvGridViewUpdate update(ATo);
    ATo->ClearItems();
    TqvCxGridTableViewWrapper* wrapper = TqvCxGridManager::GetTableViewWrapper(AFrom);
    for (int i = 0; i < AFrom->ItemCount(); ++i) {
        TqvGridItem* item = AFrom->Items(i);
        if (!wrapper->AvailableInCardView(item))
            continue;
        // The field is passed separately because the row's name need not end in it.
        TqvGridItem* row = ATo->CreateItem(CardRowName(AFrom, ATo, item), item->FieldName());
        // The band path and the alternate caption are resolved into plain text here, so a later
        // change to either reaches the card through SyncCaptionsFromTableViewToCardView.
        row->SetCaption(GetColumnActualCaption(item));
        row->SetEditPropertiesClass(item->EditPropertiesClass());
        row->Properties() = item->Properties();
        row->SetHidden(item->Hidden());
        // The caption row is shown even when its column is hidden in the table, and it is placed
        // ahead of the rows made before it.
        if (wrapper->IsCaptionRowInCardView(item)) {
            row->SetKind(TqvCardRowKind::crkCaption);
            row->SetVisible(true);
            row->SetIndex(0);
        } else {
            row->SetKind(TqvCardRowKind::crkData);
            row->SetVisible(item->Visible());
        }
        row->SetEditing(item->Editing());
        if (!item->EditPropertiesClass().isEmpty()) {
            row->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // This has to follow the copy of the properties above, which would overwrite the added
            // entry. It goes into the row's own set, as the column's is left unchanged.
            if (item->EditPropertiesClass() == QLatin1String("ImageComboBox"))
                row->Properties().insert(QStringLiteral("ShowDescriptions"), true);
        }
        // Unlike in CopyTableViewFields, the row shares the column's text handlers, so what they
        // capture must live as long as the card row.
        row->OnGetDataText = item->OnGetDataText;
        row->OnGetDisplayText = item->OnGetDisplayText;
        row->SetLookupItems(item->LookupItems());
        row->OnParseEditText = item->OnParseEditText;
    }
}

void TqvCxGridUtils::SyncCaptionsFromTableViewToCardView(TqvGridView* AFrom, TqvGridView* ATo)
{
    TqvCxGridTableViewWrapper* wrapper = TqvCxGridManager::GetTableViewWrapper(AFrom);
    for (int i = 0; i < AFrom->ItemCount(); ++i) {
        TqvGridItem* item = AFrom->Items(i);
        if (!wrapper->AvailableInCardView(item))
            continue;
        if (TqvGridItem* row = ATo->FindItemByName(CardRowName(AFrom, ATo, item)))
            row->SetCaption(GetColumnActualCaption(item));
    }
}

// Carries positions and nothing else; visibility stays as the card view has it. A caption row asks
// for index 0 whatever its column's index is.
void TqvCxGridUtils::SyncLayoutFromTableViewToCardView(TqvGridView* AFrom, TqvGridView* ATo)
{
    TqvCxGridTableViewWrapper* wrapper = TqvCxGridManager::GetTableViewWrapper(AFrom);
    TqvGridViewUpdate update(ATo);
    for (int i = 0; i < AFrom->ItemCount(); ++i) {
        TqvGridItem* item = AFrom->Items(i);
        if (!wrapper->AvailableInCardView(item))
            continue;
        if (TqvGridItem* row = ATo->FindItemByName(CardRowName(AFrom, ATo, item)))
            row->SetIndex(row->Kind() == TqvCardRowKind::crkCaption ? 0 : item->Index());
    }
}

namespace {

// An empty caption becomes a single space. The plain caption is used, so alternate captions do not
// reach the tree list.
QString TreeCaption(TqvGridItem* AItem)
{
    const QString caption = TqvCxGridUtils::GetColumnCaption(AItem);
    return caption.isEmpty() ? QStringLiteral(" ") : caption;
}

// A tree-list column's visibility from its table-view item.
void ApplyTreeVisibility(TqvCxGridTableViewWrapper* AWrapper, TqvCxTreeListWrapper* ATreeWrapper, TqvGridItem* AItem,
                         TqvGridItem* AColumn)
{
    // A column that is not offered is hidden in the tree, which loses whether the table shows it.
    // The tree wrapper keeps that, so the sync back to the table can restore it.
    if (AWrapper->AvailableInTreeList(AItem)) {
        AColumn->SetVisible(AItem->Visible() && !AItem->Hidden());
    } else {
        AColumn->SetVisible(false);
        ATreeWrapper->SetVisibleInTableView(AColumn, AItem->Visible());
    }
}

// Sort orders are set in the source's priority order, and items without a match drop out: sorting
// by A, B and C with no B in the target gives A, then C. The target is cleared before the source
// is read, so the two must be different views.
void ApplySorting(TqvGridView* AFrom, TqvGridView* ATo, const std::function<TqvGridItem*(TqvGridItem*)>& AMatch)
{
    ATo->ClearSorting();
    const std::vector<TqvGridItem*> sorted = AFrom->SortedItems();
    for (TqvGridItem* item : sorted)
        if (TqvGridItem* match = AMatch(item))
            match->SetSortOrder(item->SortOrder());
}

} // namespace

// Adds to the columns the tree list already has: unlike the card view copy, it does not clear the
// target first.
void TqvCxGridUtils::CopyFieldsFromTableViewToTreeList(TqvGridView* AFrom, TqvGridView* ATreeList)
{
    TqvGridViewUpdate update(ATreeList);
    TqvCxGridTableViewWrapper* wrapper = TqvCxGridManager::GetTableViewWrapper(AFrom);
    TqvCxTreeListWrapper* treeWrapper = TqvCxGridManager::GetTreeListWrapper(ATreeList);
    for (int i = 0; i < AFrom->ItemCount(); ++i) {
        TqvGridItem* item = AFrom->Items(i);
        TqvGridItem* column =
            ATreeList->CreateItem(MakeColumnNameOfField(ATreeList, item->FieldName()), item->FieldName());
        column->SetCaption(TreeCaption(item));
        column->SetHeaderAlignment(item->HeaderAlignment());
        column->SetWidth(item->Width());
        column->SetMinWidth(item->MinWidth());
        column->SetEditing(item->Editing());
        column->SetFocusing(item->Focusing());
        column->SetAllowHorzSizing(item->AllowHorzSizing());
        column->SetAllowSorting(item->AllowSorting());
        column->SetEditPropertiesClass(item->EditPropertiesClass());
        column->Properties() = item->Properties();
        column->SetLookupItems(item->LookupItems());
        column->OnParseEditText = item->OnParseEditText;
        column->SetHidden(item->Hidden());
        ApplyTreeVisibility(wrapper, treeWrapper, item, column);
    }
    // Sorting comes last because it looks its columns up by name, so they all have to exist.
    ApplySorting(AFrom, ATreeList, [ATreeList](TqvGridItem* AItem) {
        return GetTreeListColumnByFieldName(ATreeList, AItem->FieldName());
    });
}

void TqvCxGridUtils::SyncCaptionsFromTableViewToTreeList(TqvGridView* AFrom, TqvGridView* ATreeList)
{
    for (int i = 0; i < AFrom->ItemCount(); ++i) {
        TqvGridItem* item = AFrom->Items(i);
        if (TqvGridItem* column = GetTreeListColumnByFieldName(ATreeList, item->FieldName()))
            column->SetCaption(TreeCaption(item));
    }
}

void TqvCxGridUtils::SyncLayoutFromTableViewToTreeList(TqvGridView* AFrom, TqvGridView* ATreeList)
{
    TqvGridViewUpdate update(ATreeList);
    TqvCxGridTableViewWrapper* wrapper = TqvCxGridManager::GetTableViewWrapper(AFrom);
    TqvCxTreeListWrapper* treeWrapper = TqvCxGridManager::GetTreeListWrapper(ATreeList);
    // Positions are taken in table order, so each column lands where its item is.
    std::vector<std::pair<TqvGridItem*, TqvGridItem*>> pairs;
    for (int i = 0; i < AFrom->ItemCount(); ++i) {
        TqvGridItem* item = AFrom->Items(i);
        if (TqvGridItem* column = GetTreeListColumnByFieldName(ATreeList, item->FieldName()))
            pairs.emplace_back(item, column);
    }
    for (const auto& [item, column] : pairs) {
        column->SetWidth(item->Width());
        // Columns that are not offered still get their width and position along with the hidden
        // state, since the sync back to the table reads both from every matched column.
        ApplyTreeVisibility(wrapper, treeWrapper, item, column);
        column->SetIndex(item->Index());
    }
    ApplySorting(AFrom, ATreeList, [ATreeList](TqvGridItem* AItem) {
        return GetTreeListColumnByFieldName(ATreeList, AItem->FieldName());
    });
}

void TqvCxGridUtils::SyncLayoutFromTreeListToTableView(TqvGridView* ATreeList, TqvGridView* ATo)
{
    // Without this an empty tree list would wipe the table's sorting, as ApplySorting clears the
    // target before it looks for anything to sort by.
    if (ATreeList->ItemCount() == 0)
        return;
    TqvGridViewUpdate update(ATo);
    TqvCxTreeListWrapper* treeWrapper = TqvCxGridManager::GetTreeListWrapper(ATreeList);
    std::vector<std::pair<TqvGridItem*, TqvGridItem*>> pairs;
    for (int i = 0; i < ATreeList->ItemCount(); ++i) {
        TqvGridItem* column = ATreeList->Items(i);
        // Swaps one prefix for the other: in a tree list named "tlList", "tlListC_Subject" gives
        // "C_Subject", and the table's item is then "tvListC_Subject". Table columns named
        // differently are left as they are.
        const QString field = ExtractFieldNameInColumnName(ATreeList, column->Name());
        if (TqvGridItem* item = ATo->FindItemByName(MakeColumnNameOfField(ATo, field)))
            pairs.emplace_back(column, item);
    }
    for (const auto& [column, item] : pairs) {
        item->SetWidth(column->Width());
        // An offered column brings its own visibility. One that is not offered is invisible in the
        // tree, so the remembered value decides: a column the table was showing gives false or
        // true, and stays visible. With nothing remembered the second part is false.
        item->SetVisible(column->Visible() || treeWrapper->VisibleInTableView(column));
        item->SetIndex(column->Index());
    }
    // The sort runs the other way here, so the match also goes from the tree's column name to the
    // table's.
    ApplySorting(ATreeList, ATo, [ATreeList, ATo](TqvGridItem* AColumn) {
        return ATo->FindItemByName(
            MakeColumnNameOfField(ATo, ExtractFieldNameInColumnName(ATreeList, AColumn->Name())));
    });
}

#include "moc_qvCxGridExtender.cpp"
