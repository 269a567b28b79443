/*
 * Shows a data set's records as a table, banded table, tree list or cards, through one Qt table
 * model per view. Items describe columns or card rows; the view keeps them in display order and,
 * separately, in model column order, and the model maps each column to a data set field. Data set
 * events arrive through a data link and become model resets, repaints or row inserts, while edits
 * go through setData into the current record. TqvGrid builds a view's widget on first use, then
 * copies layout from items to header and from header back to items.
 */
#include "qvCxGrid.h"

#include "DataSet.h"
#include "DataSource.h"
#include "Exception.h"
#include "qvCustomDrawDelegate.h"
#include "qvUIUtils.h"
#include "qvDBUtils.h"
#include "qvDateUtils.h"
#include "DateTimeCore.h"
#include "FormatDateTime.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

// ---------------------------------------------------------------------------------------------
// TqvGridBand

TqvGridBand::TqvGridBand(TqvGridView* AView, const QString& ACaption, TqvGridBand* AParentBand)
    : QObject(AView), FCaption(ACaption), FParentBand(AParentBand)
{
}

// ---------------------------------------------------------------------------------------------
// TqvGridItem

TqvGridItem::TqvGridItem(TqvGridView* AView, const QString& AName, const QString& AFieldName)
    : QObject(AView), FView(AView), FCaption(AFieldName), FFieldName(AFieldName)
{
    setObjectName(AName);
}

// The view clears FView in its own destructor, so an item deleted together with its view skips
// RemoveItem. An item deleted alone takes itself out of the view's lists here, which is why
// deleting it is enough to remove its column.
TqvGridItem::~TqvGridItem()
{
    if (FView)
        FView->RemoveItem(this);
}

// The model finds fields by name once and keeps their indexes, so a changed name has no effect on
// the cells until BindFields has run again. FView is null while the owning view is being
// destroyed.
void TqvGridItem::SetFieldName(const QString& AValue)
{
    FFieldName = AValue;
    if (FView && FView->FModel)
        FView->FModel->BindFields();
}

// Gives a negative number when AItem1 stands before AItem2, as a sort comparison expects. Two
// items in different bands compare by their bands' positions: bands at 0 and 2 give -2, whatever
// the items' own places are. Items of one band compare by their place in it. If either has no
// band, the overall index decides. A null item counts as equal to the other.
int TqvGridItem::CompareViewOrder(const TqvGridItem* AItem1, const TqvGridItem* AItem2)
{
    if (!AItem1 || !AItem2)
        return 0;
    if (AItem1->IsBandedColumn() && AItem2->IsBandedColumn()) {
        if (AItem1->Band() != AItem2->Band())
            return AItem1->Band()->ColIndex() - AItem2->Band()->ColIndex();
        return AItem1->ColIndex() - AItem2->ColIndex();
    }
    return AItem1->Index() - AItem2->Index();
}

bool TqvGridItem::IsBandedColumn() const
{
    return View()->Kind() == TqvGridViewKind::gvkBandedTable && Band();
}

// The position in the view's display order, which differs from the model column once items have
// been moved; ColumnOfItem gives the latter. An item that is not in the list would yield the item
// count.
int TqvGridItem::Index() const
{
    const auto& items = FView->FItems;
    return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

// AValue is the position counted after the item has been taken out of the list, and MoveItem
// clamps it to the ends.
void TqvGridItem::SetIndex(int AValue)
{
    FView->MoveItem(this, AValue);
}

void TqvGridItem::SetSortOrder(TqvGridSortOrder AValue)
{
    FView->SetItemSortOrder(this, AValue);
}

// The place of this item among the sorted items, 0 being the first sort key, or -1 when it is not
// sorted.
int TqvGridItem::SortIndex() const
{
    const auto& sorted = FView->FSortedItems;
    const auto found = std::find(sorted.begin(), sorted.end(), this);
    return found == sorted.end() ? -1 : static_cast<int>(found - sorted.begin());
}

// Nothing is stored for this: the position is the number of items of the same band that come
// earlier in the view's order. Items without a band share the null band and so are counted
// together. Moving items in FItems therefore changes the result by itself.
int TqvGridItem::ColIndex() const
{
    int position = 0;
    for (const TqvGridItem* item : FView->FItems) {
        if (item == this)
            return position;
        if (item->FBand == FBand)
            ++position;
    }
    return -1;
}

void TqvGridItem::SetColIndex(int AValue)
{
    // The item goes before the item of its band now at that position, or after
    // the band's last item.
    std::vector<TqvGridItem*> band;
    for (TqvGridItem* item : FView->FItems)
        if (item->FBand == FBand && item != this)
            band.push_back(item);
    // Alone in its band, the item has position 0 whatever is asked for, so the view's order stays
    // as it is.
    if (band.empty())
        return;
    const int position = std::clamp(AValue, 0, static_cast<int>(band.size()));
    // The index wanted here is still counted with this item in the list. One past the last item of
    // the band places it at the band's end.
    int target = position < static_cast<int>(band.size()) ? band[static_cast<size_t>(position)]->Index()
                                                          : band.back()->Index() + 1;
    // SetIndex counts without this item, so a target behind it moves down by one. With A, B, C of
    // one band at 0, 1, 2, moving A to position 1 finds C at 2, which becomes 1; the result is B,
    // A, C.
    if (target > Index())
        --target;
    SetIndex(target);
}

// Keys are compared as text, so a field's number 1 matches a lookup key stored as the string "1".
// The first match wins. A null value, or one without a match, gives an empty text rather than the
// raw key.
QString TqvGridItem::LookupText(const QVariant& AValue) const
{
    if (AValue.isNull())
        return QString();
    for (const TqvGridLookupItem& item : FLookupItems)
        if (!item.Value.isNull() && item.Value.toString() == AValue.toString())
            return item.Text;
    return QString();
}

// The first source that is set decides: the display handler, then the data text handler, then the
// lookup list, then the default text for the field type. A handler thus hides the lookup list even
// where it returns an empty text. The model's data() calls this for DisplayRole.
QString TqvGridItem::DisplayText(const QVariant& AValue, TFieldType AFieldType) const
{
    if (OnGetDisplayText)
        return OnGetDisplayText(AValue);
    if (OnGetDataText)
        return OnGetDataText(AValue);
    if (!FLookupItems.isEmpty())
        return LookupText(AValue);
    return GridValueText(AValue, AFieldType);
}

// Copies the settings and handlers, while the item keeps its own view, object name, band and sort
// order. The field name may have changed, so the model binds its columns again at the end.
void TqvGridItem::Assign(const TqvGridItem& ASource)
{
    FCaption = ASource.FCaption;
    FFieldName = ASource.FFieldName;
    FVisible = ASource.FVisible;
    FWidth = ASource.FWidth;
    FMinWidth = ASource.FMinWidth;
    FVisibleForCustomization = ASource.FVisibleForCustomization;
    FAllowSorting = ASource.FAllowSorting;
    FAllowHorzSizing = ASource.FAllowHorzSizing;
    FEditing = ASource.FEditing;
    FFocusing = ASource.FFocusing;
    FHidden = ASource.FHidden;
    FHeaderAlignment = ASource.FHeaderAlignment;
    FAlignment = ASource.FAlignment;
    FEditPropertiesClass = ASource.FEditPropertiesClass;
    FProperties = ASource.FProperties;
    FLookupItems = ASource.FLookupItems;
    FKind = ASource.FKind;
    OnGetDataText = ASource.OnGetDataText;
    OnGetDisplayIcon = ASource.OnGetDisplayIcon;
    OnGetDisplayText = ASource.OnGetDisplayText;
    OnParseEditText = ASource.OnParseEditText;
    if (FView && FView->FModel)
        FView->FModel->BindFields();
}

// ---------------------------------------------------------------------------------------------
// Texts of dates and times

namespace {

// The text of a cell's date or time value by AFormat; empty for an empty value
// or the null date, the value's own text when it is no date.
QString CellText(const QVariant& AValue, const std::function<QString(TDateTime)>& AFormat)
{
    if (!AValue.isValid() || AValue.isNull())
        return QString();
    // TDateTime is a plain number, so Qt dates are converted and anything else is tried as a
    // number. A bare date becomes the start of its day. A text that is not a number is returned
    // unchanged instead of being lost.
    TDateTime value = 0;
    if (AValue.typeId() == QMetaType::QDateTime) {
        value = QDateTimeToDateTime(AValue.toDateTime());
    } else if (AValue.typeId() == QMetaType::QDate) {
        value = QDateTimeToDateTime(AValue.toDate().startOfDay());
    } else {
        bool ok = false;
        value = AValue.toDouble(&ok);
        if (!ok)
            return AValue.toString();
    }
    // Checked before AFormat is called, so the format functions passed in need not handle the null
    // date or a value out of range.
    if (TDBUtils::IsNullDate(value) || TDateUtils::InvalidDateTime(value))
        return QString();
    return AFormat(value);
}

} // namespace

QString GridDateText(const QVariant& AValue)
{
    return CellText(AValue, [](TDateTime AValue) { return DateToStr(TDateUtils::DateOf(AValue)); });
}

QString GridTimeText(const QVariant& AValue)
{
    return CellText(AValue, [](TDateTime AValue) { return TDateUtils::FormatShortTime(AValue); });
}

QString GridDateTimeText(const QVariant& AValue)
{
    return CellText(AValue, [](TDateTime AValue) { return TDateUtils::FormatShortDateTime(AValue); });
}

// Gives the default cell text by field type. A date-and-time value whose time part is midnight
// shows its date alone; one at noon shows date and time. Types other than dates and times use the
// variant's own text.
QString GridValueText(const QVariant& AValue, TFieldType AFieldType)
{
    switch (AFieldType) {
    case TFieldType::ftDate:
        return GridDateText(AValue);
    case TFieldType::ftTime:
        return GridTimeText(AValue);
    case TFieldType::ftDateTime:
        return CellText(AValue, [](TDateTime AValue) {
            return TDateUtils::SameTime(TDateUtils::TimeOf(AValue), 0) ? DateToStr(TDateUtils::DateOf(AValue))
                                                                       : TDateUtils::FormatShortDateTime(AValue);
        });
    default:
        return AValue.toString();
    }
}

// ---------------------------------------------------------------------------------------------
// TqvGridView

TqvGridView::TqvGridView(TqvGridViewKind AKind, const QString& AName, QObject* AParent)
    : QObject(AParent), FKind(AKind), FModel(new TqvGridDataModel(this)),
      FSelection(new QItemSelectionModel(FModel, this))
{
    setObjectName(AName);
    TUIUtils::ConnectGuarded(FSelection, &QItemSelectionModel::selectionChanged, this, [this] {
        if (OnSelectionChanged)
            OnSelectionChanged();
    });
}

// Runs before QObject deletes the children, at a time when the lists would already be gone.
// Clearing FView makes each item's destructor skip RemoveItem, which would otherwise search
// destroyed lists and send column signals from the model.
TqvGridView::~TqvGridView()
{
    // Items are children; they must not call back into a half-destroyed view.
    for (TqvGridItem* item : FItems)
        item->FView = nullptr;
    FItems.clear();
    FModelItems.clear();
    FSortedItems.clear();
}

// Takes a position in display order, from 0 to ItemCount() - 1, and throws for anything outside
// it.
TqvGridItem* TqvGridView::Items(int AIndex) const
{
    if (AIndex < 0 || AIndex >= ItemCount())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, ItemCount());
    return FItems[static_cast<size_t>(AIndex)];
}

// The new item goes to the end of both orders. Display order may change later through MoveItem,
// but the model column stays the same until an earlier column is removed.
TqvGridItem* TqvGridView::CreateItem(const QString& AName, const QString& AFieldName)
{
    auto* item = new TqvGridItem(this, AName, AFieldName);
    FModel->beginInsertColumns(QModelIndex(), static_cast<int>(FModelItems.size()),
                               static_cast<int>(FModelItems.size()));
    FItems.push_back(item);
    FModelItems.push_back(item);
    // Must come before endInsertColumns: attached widgets may ask for the new column's data as
    // soon as that is called, and FFieldIndexes needs an entry for it by then.
    FModel->BindFields();
    FModel->endInsertColumns();
    return item;
}

TqvGridItem* TqvGridView::FindItemByName(const QString& AName) const
{
    for (TqvGridItem* item : FItems)
        if (item->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

// Searches in model column order, so where two items show the same field, the one created first is
// found, even after the user has dragged columns about. Items without a data binding are passed
// over.
TqvGridItem* TqvGridView::GetItemByFieldName(const QString& AFieldName) const
{
    for (TqvGridItem* item : FModelItems)
        if (item->HasDataBinding() && item->FieldName().compare(AFieldName, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

void TqvGridView::ClearItems()
{
    BeginUpdate();
    // The item's destructor calls RemoveItem, which shrinks FItems; that is what ends this loop.
    // Iterating over the list instead would break, since it changes with the deletion.
    while (!FItems.empty())
        delete FItems.back();
    EndUpdate();
}

// Called from the item's destructor, so AItem serves as a pointer to search for. The item leaves
// FModelItems between the begin and end calls, and the fields are bound again in between, so that
// the model's columns and FFieldIndexes agree when widgets are told.
void TqvGridView::RemoveItem(TqvGridItem* AItem)
{
    const auto column = std::find(FModelItems.begin(), FModelItems.end(), AItem);
    if (column != FModelItems.end()) {
        const int index = static_cast<int>(column - FModelItems.begin());
        FModel->beginRemoveColumns(QModelIndex(), index, index);
        FModelItems.erase(column);
        FModel->BindFields();
        FModel->endRemoveColumns();
    }
    FItems.erase(std::remove(FItems.begin(), FItems.end(), AItem), FItems.end());
    FSortedItems.erase(std::remove(FSortedItems.begin(), FSortedItems.end(), AItem), FSortedItems.end());
}

// Changes the display order alone. FModelItems keeps its order, so field bindings and model
// indexes stay valid. No LayoutChanged is emitted here; the header follows when ApplyLayout next
// runs.
void TqvGridView::MoveItem(TqvGridItem* AItem, int AIndex)
{
    const auto found = std::find(FItems.begin(), FItems.end(), AItem);
    if (found == FItems.end())
        return;
    FItems.erase(found);
    // The size is that of the list without the item, so the largest index allowed appends it at
    // the end.
    const int index = std::clamp(AIndex, 0, static_cast<int>(FItems.size()));
    FItems.insert(FItems.begin() + index, AItem);
}

// Records the sort state and does not reorder records itself. The item is removed first, so it
// appears once at most, and setting an order again makes it the last key: with A, B sorted,
// setting A gives B, A. soNone just removes it.
void TqvGridView::SetItemSortOrder(TqvGridItem* AItem, TqvGridSortOrder AOrder)
{
    FSortedItems.erase(std::remove(FSortedItems.begin(), FSortedItems.end(), AItem), FSortedItems.end());
    AItem->FSortOrder = AOrder;
    if (AOrder != TqvGridSortOrder::soNone)
        FSortedItems.push_back(AItem);
}

// The band is placed last among the bands with the same parent: with two siblings present, it gets
// position 2. Top-level bands have a null parent and form a level of their own.
TqvGridBand* TqvGridView::CreateBand(const QString& ACaption, TqvGridBand* AParentBand)
{
    auto* band = new TqvGridBand(this, ACaption, AParentBand);
    int level = 0;
    for (const TqvGridBand* other : FBands)
        if (other->ParentBand() == AParentBand)
            ++level;
    band->SetColIndex(level);
    FBands.push_back(band);
    return band;
}

// FBands stays in creation order, so the order on screen is worked out here from the positions.
// Bands with equal positions keep their creation order.
std::vector<TqvGridBand*> TqvGridView::BandsOfLevel(const TqvGridBand* AParentBand) const
{
    std::vector<TqvGridBand*> result;
    for (TqvGridBand* band : FBands)
        if (band->ParentBand() == AParentBand)
            result.push_back(band);
    std::stable_sort(result.begin(), result.end(),
                     [](const TqvGridBand* A, const TqvGridBand* B) { return A->ColIndex() < B->ColIndex(); });
    return result;
}

// AColIndex counts the siblings without ABand, the same way DropColIndex does. The whole level is
// then renumbered from 0 without gaps: for A, B, C, moving C to 0 gives C 0, A 1, B 2. Bands under
// other parents are not touched.
void TqvGridView::MoveBand(TqvGridBand* ABand, int AColIndex)
{
    std::vector<TqvGridBand*> level = BandsOfLevel(ABand->ParentBand());
    level.erase(std::remove(level.begin(), level.end(), ABand), level.end());
    const auto position = static_cast<size_t>(std::clamp(AColIndex, 0, static_cast<int>(level.size())));
    level.insert(level.begin() + static_cast<std::ptrdiff_t>(position), ABand);
    TqvGridViewUpdate update(this);
    for (size_t i = 0; i < level.size(); ++i)
        level[i]->SetColIndex(static_cast<int>(i));
}

void TqvGridView::ClearSorting()
{
    for (TqvGridItem* item : FSortedItems)
        item->FSortOrder = TqvGridSortOrder::soNone;
    FSortedItems.clear();
}

// Calls nest, and the signal goes out when the outermost one ends, so a batch of changes gives one
// layout pass. A call without a matching BeginUpdate finds the count at 0 and does nothing.
void TqvGridView::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        emit LayoutChanged();
}

// A selection can hold several ranges over the same row, for instance in different columns, so a
// row already listed is skipped. The rows come in the order of the ranges and are not sorted.
QList<int> TqvGridView::SelectedRecordIndexes() const
{
    QList<int> rows;
    for (const QItemSelectionRange& range : FSelection->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (!rows.contains(row))
                rows.append(row);
    return rows;
}

int TqvGridView::FocusedRecordIndex() const
{
    const QModelIndex current = FSelection->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// NoUpdate moves the current index and leaves the selected rows as they are. This does not move
// the data set's current record; GotoRecord does that.
void TqvGridView::SetFocusedRecordIndex(int AIndex)
{
    FSelection->setCurrentIndex(FModel->index(AIndex, 0), QItemSelectionModel::NoUpdate);
}

// ---------------------------------------------------------------------------------------------
// TqvGridDataModel

// Tells the model what happens to its data set.
class TqvGridDataLink : public TDataLink {
public:
    explicit TqvGridDataLink(TqvGridDataModel* AModel) : FModel(AModel) {}

protected:
    // Opening or closing can change the fields as well as the rows, so this needs the full reset,
    // while the two events below try to get by with a repaint.
    void ActiveChanged() override { FModel->Refresh(); }
    void DataSetChanged() override { FModel->RowsChanged(); }
    void RecordChanged(TField*) override { FModel->CurrentRecordChanged(); }

private:
    TqvGridDataModel* FModel;
};

TqvGridDataModel::TqvGridDataModel(TqvGridView* AView)
    : QAbstractTableModel(AView), FView(AView), FDataSource(std::make_unique<TDataSource>()),
      FDataLink(std::make_unique<TqvGridDataLink>(this))
{
    // The link listens to the model's own data source. Another data set is later put into that
    // source, so the link itself stays connected for the model's whole life.
    FDataLink->SetDataSource(FDataSource.get());
}

TqvGridDataModel::~TqvGridDataModel()
{
    // Detached first, so that no event reaches the model through the link while its members are
    // being destroyed.
    FDataLink->SetDataSource(nullptr);
}

TDataSet* TqvGridDataModel::DataSet() const
{
    return FDomainDataSet ? FDomainDataSet->DataSet() : nullptr;
}

// Assigning the same set again still refreshes the rows. For another set, FDomainDataSet must
// change first, since DataSet() reads it and the link's callbacks use DataSet().
void TqvGridDataModel::SetDomainDataSet(TDomainDataSet* ADataSet)
{
    if (ADataSet != FDomainDataSet) {
        FDomainDataSet = ADataSet;
        // Grid mode fetches at least as many rows as were shown before. Without this reset, a new
        // set would be asked for the row count of the old one.
        FRowCount = 0;
        // Binding reports the new set through the link, which reads it.
        FDataSource->SetDataSet(DataSet());
    }
    Refresh();
}

void TqvGridDataModel::SetGridMode(bool AValue)
{
    if (FGridMode == AValue)
        return;
    FGridMode = AValue;
    Refresh();
}

// Rebuilds the model: fields are bound again and rows counted again inside a reset. In grid mode
// the count is what could be fetched so far; otherwise it is the full record count. A missing or
// closed set gives 0 rows.
void TqvGridDataModel::Refresh()
{
    // Read before the reset, which clears the selection model's current index. The column is
    // remembered so that the highlight returns to the same column; -1 means nothing was
    // highlighted, and then nothing will be.
    const QModelIndex current = FView->SelectionModel()->currentIndex();
    const int currentColumn = current.isValid() ? current.column() : -1;
    beginResetModel();
    BindFields();
    if (DataSet() && DataSet()->Active()) {
        // Grid mode keeps the rows already shown, so the view keeps its place.
        FRowCount = FGridMode ? DataSet()->FetchRecords(qMax(FRowCount, FetchBlockRows)) : DataSet()->RecordCount();
    } else {
        FRowCount = 0;
    }
    endResetModel();
    // a row was highlighted: it is the data set's current record again
    if (currentColumn >= 0)
        FollowCurrentRecord(currentColumn);
}

// Several requests before the event loop runs again end in one call: FFollowPending stops a second
// one from being queued, while FFollowColumn takes the newest column.
void TqvGridDataModel::FollowCurrentRecord(int AColumn)
{
    // once the change is through (a cell editor that saved its row closes
    // first), with the cursor where it is then
    FFollowColumn = AColumn;
    if (FFollowPending)
        return;
    FFollowPending = true;
    QMetaObject::invokeMethod(this, TUIUtils::Guarded([this] {
                                  // Cleared before the work, so that a change set off by moving
                                  // the highlight can queue a new call.
                                  FFollowPending = false;
                                  MakeCurrentRecordHighlighted(FFollowColumn);
                              }),
                              Qt::QueuedConnection);
}

// Moves the highlight to the data set's current record. The state is checked anew because the call
// is queued and the set may have been closed or emptied since.
void TqvGridDataModel::MakeCurrentRecordHighlighted(int AColumn)
{
    TDataSet* dataSet = DataSet();
    QItemSelectionModel* selection = FView->SelectionModel();
    if (!dataSet || !dataSet->Active() || FRowCount == 0 || columnCount() == 0)
        return;
    // RecNo counts from 1 and rows from 0, so record 1 is row 0. A RecNo of 0 gives -1, no row to
    // highlight.
    const int row = dataSet->RecNo() - 1;
    const QModelIndex current = selection->currentIndex();
    // Already on that row, the highlight is left alone, which keeps the user's column and a
    // selection of several rows.
    if (row < 0 || (current.isValid() && current.row() == row))
        return;
    // In grid mode the record may lie beyond the rows loaded so far. If a block were 100 rows,
    // with 100 loaded and row 250 wanted, the count would go to 200 and then to 300. Outside grid
    // mode canFetchMore is false and the loop does not run.
    while (row >= FRowCount && canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
    if (row >= FRowCount)
        return;
    const int column = std::clamp(AColumn, 0, columnCount() - 1);
    // AColumn may come from before columns were removed, so it is clamped to those that exist now.
    selection->setCurrentIndex(index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Prefers a repaint to a reset, since a reset loses the scroll position and the selection. The
// count is taken the same way as in Refresh, so that the two numbers can be compared.
void TqvGridDataModel::RowsChanged()
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active()) {
        Refresh();
        return;
    }
    const int count = FGridMode ? dataSet->FetchRecords(qMax(FRowCount, FetchBlockRows)) : dataSet->RecordCount();
    if (count != FRowCount) {
        Refresh();
        return;
    }
    // As many rows as before (values changed, rows moved): a repaint keeps the
    // place of the view; the highlighted row follows the current record where
    // the rows moved (a saved value re-sorted them).
    if (count > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(count - 1, columnCount() - 1));
    const QModelIndex current = FView->SelectionModel()->currentIndex();
    if (current.isValid())
        FollowCurrentRecord(current.column());
}

// Repaints one row when a field of the current record changes. A record with no row yet, such as
// one beyond the fetched rows, fails the range test and needs no repaint.
void TqvGridDataModel::CurrentRecordChanged()
{
    TDataSet* dataSet = DataSet();
    const int row = dataSet ? dataSet->RecNo() - 1 : -1;
    if (row >= 0 && row < FRowCount)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Builds one entry per model column, in the order of FModelItems: the index of the field with the
// item's name, ignoring case, or -1 when there is none. It must run after a change to the columns,
// a field name or the data set, because the cell methods use these indexes without looking at
// names again.
void TqvGridDataModel::BindFields()
{
    FFieldIndexes.clear();
    TDataSet* dataSet = DataSet();
    for (const TqvGridItem* item : FView->FModelItems) {
        int index = -1;
        if (dataSet && item->HasDataBinding()) {
            const TFields& fields = dataSet->Fields();
            for (int i = 0; i < fields.Count(); ++i)
                if (fields[i]->FieldName().compare(item->FieldName(), Qt::CaseInsensitive) == 0) {
                    index = i;
                    break;
                }
        }
        FFieldIndexes.push_back(index);
    }
}

// Records have no children, so a valid parent has no rows. Qt asks this of tree views too, and a
// count here would make records look expandable.
int TqvGridDataModel::rowCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : FRowCount;
}

int TqvGridDataModel::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : static_cast<int>(FView->FModelItems.size());
}

namespace {

bool IsCheckBoxItem(const TqvGridItem* AItem)
{
    return AItem && AItem->EditPropertiesClass() == QLatin1String("CheckBox");
}

} // namespace

// A cell can be changed when the item, the view, the domain data set, the data set and the field
// all allow it. A check-box cell becomes checkable and not editable, so it is toggled in place and
// opens no editor. Other cells need cell editors switched on in the view and an editor kind other
// than ekNone. setData relies on these same flags.
Qt::ItemFlags TqvGridDataModel::flags(const QModelIndex& AIndex) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(AIndex);
    if (!AIndex.isValid())
        return result;
    const TqvGridItem* item = ItemOfColumn(AIndex.column());
    TField* field = FieldOfColumn(AIndex.column());
    if (!item || !field || !item->Editing() || !FView->Editing() || !FDomainDataSet || FDomainDataSet->ReadOnly() ||
        !DataSet()->CanModify() || field->ReadOnly())
        return result;
    if (IsCheckBoxItem(item))
        result |= Qt::ItemIsUserCheckable;
    else if (FView->CellEditors() && GridCellEditorKind(item, field) != TqvGridEditorKind::ekNone)
        result |= Qt::ItemIsEditable;
    return result;
}

// Writes a value into the record of AIndex, moving the data set's cursor there first. The record
// is put into edit state and is not posted here, so until it is saved CellValue shows the new
// value from the field. False means that nothing was written.
bool TqvGridDataModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole)
{
    const Qt::ItemFlags cellFlags = flags(AIndex);
    // The role has to match the kind of cell: a check state for check boxes, an edit value for the
    // rest. Another combination is refused.
    const bool check = ARole == Qt::CheckStateRole && (cellFlags & Qt::ItemIsUserCheckable);
    if (!check && !(ARole == Qt::EditRole && (cellFlags & Qt::ItemIsEditable)))
        return false;
    TqvGridItem* item = ItemOfColumn(AIndex.column());
    TDataSet* dataSet = DataSet();
    // reached from an editor or a click inside the event loop: a failure is
    // shown, never thrown through it
    try {
        // Asked before the cursor moves, so a refused value leaves the current record and its
        // state unchanged. It is asked for edit values, not for check-box clicks.
        if (!check && FView->OnAcceptEditValue && !FView->OnAcceptEditValue(item, AValue))
            return false;
        GotoRecord(AIndex.row());
        // The move may not have ended on the wanted record. Writing anyway would change a
        // different record from the one the user edited.
        if (dataSet->RecNo() - 1 != AIndex.row())
            return false;
        // the moved-to record's own rights decide (a field made read-only for it)
        TField* field = FieldOfColumn(AIndex.column());
        if (!field || field->ReadOnly())
            return false;
        dataSet->Edit();
        // A check box is stored as 1 or 0; a partly checked state counts as 0.
        if (check)
            field->SetAsInteger(AValue.toInt() == static_cast<int>(Qt::Checked) ? 1 : 0);
        else
            field->SetValue(AValue);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
        return false;
    }
    // The whole row is repainted, since other cells may depend on the changed field.
    emit dataChanged(index(AIndex.row(), 0), index(AIndex.row(), columnCount() - 1));
    // A handler on the item takes the place of the view's handler; they are not both called.
    if (item->OnEditValueChanged)
        item->OnEditValueChanged(item);
    else if (FView->OnEditValueChanged)
        FView->OnEditValueChanged(item);
    return true;
}

// Gives null without a data set, for a column out of range and for a column without a field, so
// callers need one test for the three cases.
TField* TqvGridDataModel::FieldOfColumn(int AColumn) const
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || AColumn < 0 || AColumn >= static_cast<int>(FFieldIndexes.size()) ||
        FFieldIndexes[static_cast<size_t>(AColumn)] < 0)
        return nullptr;
    return dataSet->Fields()[FFieldIndexes[static_cast<size_t>(AColumn)]];
}

// AColumn must have a field and a data set must be present; the callers in data() check the field
// index first. A record is read by its index and the cursor stays where it is, so painting does
// not move the current record.
QVariant TqvGridDataModel::CellValue(int ARecordIndex, int AColumn) const
{
    TDataSet* dataSet = DataSet();
    const int field = FFieldIndexes[static_cast<size_t>(AColumn)];
    const TDataSetState state = dataSet->State();
    // the row being edited shows what was typed, which is not stored yet
    if ((state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) && dataSet->RecNo() - 1 == ARecordIndex)
        return dataSet->Fields()[field]->Value();
    return dataSet->RecordValue(ARecordIndex, field);
}

// Check states and icons are answered first, for the items that have them. ValueRole and EditRole
// give the raw field value, and DisplayRole gives the text. A column without a field gives an
// empty variant for these roles.
QVariant TqvGridDataModel::data(const QModelIndex& AIndex, int ARole) const
{
    if (ARole == Qt::CheckStateRole) {
        const TqvGridItem* item = AIndex.isValid() ? ItemOfColumn(AIndex.column()) : nullptr;
        if (!IsCheckBoxItem(item) || FFieldIndexes[AIndex.column()] < 0)
            return QVariant();
        const QVariant value = CellValue(AIndex.row(), AIndex.column());
        // Null and 0 show as unchecked, any other number as checked.
        return (!value.isNull() && value.toInt() != 0) ? Qt::Checked : Qt::Unchecked;
    }
    if (ARole == Qt::DecorationRole) {
        const TqvGridItem* item = AIndex.isValid() ? ItemOfColumn(AIndex.column()) : nullptr;
        if (!item || !item->OnGetDisplayIcon || FFieldIndexes[AIndex.column()] < 0)
            return QVariant();
        const QIcon icon = item->OnGetDisplayIcon(CellValue(AIndex.row(), AIndex.column()));
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    if (ARole != Qt::DisplayRole && ARole != ValueRole && ARole != Qt::EditRole)
        return QVariant();
    // A check-box cell shows its box alone; without this, the stored 1 or 0 would appear beside
    // it.
    if (ARole == Qt::DisplayRole && IsCheckBoxItem(ItemOfColumn(AIndex.column())))
        return QVariant();
    const int column = AIndex.column();
    if (!AIndex.isValid() || column >= static_cast<int>(FFieldIndexes.size()) || FFieldIndexes[column] < 0)
        return QVariant();
    QVariant value = CellValue(AIndex.row(), column);
    if (ARole != Qt::DisplayRole)
        return value;
    const TqvGridItem* item = FView->FModelItems[static_cast<size_t>(column)];
    // With no text source of its own and no date, the raw value is passed on, so the delegate
    // formats numbers in its own way. Turning them into text here would take that choice from it.
    if (!item->OnGetDisplayText && !item->OnGetDataText && item->LookupItems().isEmpty() && !IsDateOrTimeField(column))
        return value;
    return item->DisplayText(value, DataSet()->Fields()[FFieldIndexes[static_cast<size_t>(column)]]->DataType());
}

bool TqvGridDataModel::IsDateOrTimeField(int AColumn) const
{
    const TFieldType type = DataSet()->Fields()[FFieldIndexes[static_cast<size_t>(AColumn)]]->DataType();
    return type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime;
}

// Sections are model columns, so a moved header section still finds its own item. The row header
// and sections out of range are left to the base class.
QVariant TqvGridDataModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= columnCount())
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    const TqvGridItem* item = FView->FModelItems[static_cast<size_t>(ASection)];
    if (ARole == Qt::DisplayRole)
        return item->Caption();
    if (ARole == Qt::TextAlignmentRole)
        return QVariant::fromValue(item->HeaderAlignment());
    return QVariant();
}

// Part of Qt's fetch-on-scroll protocol: views ask this near the end of the rows and then call
// fetchMore. Outside grid mode the rows are counted in full from the start, so there is nothing to
// add.
bool TqvGridDataModel::canFetchMore(const QModelIndex& AParent) const
{
    return !AParent.isValid() && FGridMode && DataSet() && DataSet()->Active() && !DataSet()->AllRecordsFetched();
}

void TqvGridDataModel::fetchMore(const QModelIndex& AParent)
{
    if (!canFetchMore(AParent))
        return;
    // The argument and the result are totals, not numbers of added rows. The records are fetched
    // before beginInsertRows because that call needs the real last row: going from 100 to 150
    // announces rows 100 to 149.
    const int fetched = DataSet()->FetchRecords(FRowCount + FetchBlockRows);
    if (fetched <= FRowCount)
        return;
    beginInsertRows(QModelIndex(), FRowCount, fetched - 1);
    FRowCount = fetched;
    endInsertRows();
}

// Takes a model column, not a display position, and gives null when it is out of range.
// ColumnOfItem is its inverse and gives -1 for an item it does not find.
TqvGridItem* TqvGridDataModel::ItemOfColumn(int AColumn) const
{
    if (AColumn < 0 || AColumn >= columnCount())
        return nullptr;
    return FView->FModelItems[static_cast<size_t>(AColumn)];
}

int TqvGridDataModel::ColumnOfItem(const TqvGridItem* AItem) const
{
    const auto& items = FView->FModelItems;
    const auto found = std::find(items.begin(), items.end(), AItem);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

void TqvGridDataModel::GotoRecord(int ARecordIndex)
{
    TDataSet* dataSet = DataSet();
    if (!dataSet)
        return;
    // The record may not be loaded yet in grid mode, so it is fetched before the cursor is set.
    // Row 0 is record 1, hence the added 1 in both calls.
    dataSet->FetchRecords(ARecordIndex + 1);
    dataSet->SetRecNo(ARecordIndex + 1);
}

// Needs a data set. The cursor stays on the record afterwards, so a caller that wants its old
// place back must keep it beforehand.
TBookmark TqvGridDataModel::RecordBookmark(int ARecordIndex)
{
    GotoRecord(ARecordIndex);
    return DataSet()->GetBookmark();
}

// ---------------------------------------------------------------------------------------------
// TqvCardDelegate

TqvCardDelegate::TqvCardDelegate(TqvGridView* AView, QObject* AParent) : QStyledItemDelegate(AParent), FView(AView) {}

// Builds a card's texts in drawing order: a caption row's value goes to the top without its label,
// and data rows follow as label and value. A caption row holding Box and a row Size holding 3 give
// "Box" and "Size: 3". Hidden items are left out. Both paint and sizeHint use this list, so drawn
// lines and reserved height agree.
QStringList TqvCardDelegate::CardLines(int ARecordIndex) const
{
    QStringList lines;
    TqvGridDataModel* model = FView->DataController();
    // a custom-draw handler on the card widget gives each line's text as it
    // gives a table cell's
    auto* widget = qobject_cast<QAbstractItemView*>(parent());
    auto* custom = widget ? qobject_cast<TqvCustomDrawDelegate*>(widget->itemDelegate()) : nullptr;
    for (int i = 0; i < FView->ItemCount(); ++i) {
        TqvGridItem* item = FView->Items(i);
        if (!item->Visible())
            continue;
        const QModelIndex index = model->index(ARecordIndex, model->ColumnOfItem(item));
        // a check-box row has no text of its own: its box is drawn as a ballot-box character
        const QString value =
            IsCheckBoxItem(item)
                ? (model->data(index, Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral(u"\u2611")
                                                                                  : QStringLiteral(u"\u2610"))
            : custom ? custom->CellLook(index).Text
                     : model->data(index, Qt::DisplayRole).toString();
        if (item->Kind() == TqvCardRowKind::crkCaption)
            lines.prepend(value);
        else
            lines.append(item->Caption() + QStringLiteral(": ") + value);
    }
    return lines;
}

// Draws the whole card of a record, so the row of AIndex matters and its column does not. LineRect
// repeats the insets used here, 2 pixels around the box, 2 above the first line and 4 at the left;
// a change to one needs the same change in the other.
void TqvCardDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const
{
    APainter->save();
    // the card's font as a custom-draw handler left it (struck out, say)
    APainter->setFont(AOption.font);
    const QRect box = AOption.rect.adjusted(2, 2, -2, -2);
    // the selection, else a background a custom-draw handler gave the card
    const bool selected = AOption.state.testFlag(QStyle::State_Selected);
    if (selected)
        APainter->fillRect(box, AOption.palette.brush(QPalette::Highlight));
    else if (AOption.backgroundBrush.style() != Qt::NoBrush)
        APainter->fillRect(box, AOption.backgroundBrush);
    APainter->setPen(AOption.palette.color(QPalette::Mid));
    APainter->drawRect(box);
    APainter->setPen(AOption.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const int lineHeight = AOption.fontMetrics.height();
    int y = box.top() + 2;
    for (const QString& line : CardLines(AIndex.row())) {
        // Longer texts are shortened with an ellipsis to keep them inside the box, which leaves 4
        // pixels free on either side.
        APainter->drawText(QRect(box.left() + 4, y, box.width() - 8, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                           AOption.fontMetrics.elidedText(line, Qt::ElideRight, box.width() - 8));
        y += lineHeight;
    }
    APainter->restore();
}

// One line height more than the texts need makes room for the frame and the insets. Three lines of
// 16 pixels give a height of 64.
QSize TqvCardDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const
{
    return QSize(FView->CardWidth(), (CardLines(AIndex.row()).size() + 1) * AOption.fontMetrics.height());
}

namespace {

// The line of each row a card shows: the caption row first, then the visible
// data rows in the view's order (as CardLines lists them); -1 when not shown.
int CardLineOf(const TqvGridView* AView, const TqvGridItem* AItem)
{
    bool caption = false;
    int line = 0;
    int found = -1;
    for (int i = 0; i < AView->ItemCount(); ++i) {
        const TqvGridItem* item = AView->Items(i);
        if (!item->Visible())
            continue;
        if (item->Kind() == TqvCardRowKind::crkCaption) {
            caption = true;
            if (item == AItem)
                return 0;
            continue;
        }
        if (item == AItem)
            found = line;
        ++line;
    }
    return found < 0 ? -1 : found + (caption ? 1 : 0);
}

} // namespace

// Finds the part of a card where an item's value stands, for placing its editor and for finding
// the item under a point. An item that is not shown, or an empty card rectangle, gives a null
// rectangle.
QRect TqvCardDelegate::LineRect(const TqvGridView* AView, const QRect& ACardRect, const TqvGridItem* AItem,
                                const QFontMetrics& AMetrics)
{
    const int line = AItem ? CardLineOf(AView, AItem) : -1;
    if (line < 0 || ACardRect.isNull())
        return QRect();
    // as paint places the lines
    const QRect box = ACardRect.adjusted(2, 2, -2, -2);
    QRect rect(box.left() + 4, box.top() + 2 + line * AMetrics.height(), box.width() - 8, AMetrics.height());
    // The editor should cover the value and not the label, so the left edge moves past the label,
    // but stops 40 pixels short of the right edge. In a card 200 pixels wide at x 0, the line runs
    // from 6 to 193; a label of 50 moves its left edge to 56, and one of 170 stops at 153 instead
    // of 176.
    if (AItem->Kind() == TqvCardRowKind::crkData)
        rect.setLeft(std::min(rect.right() - 40,
                              rect.left() + AMetrics.horizontalAdvance(AItem->Caption() + QStringLiteral(": "))));
    return rect;
}

// Looks for the shown item whose line contains the point. ACardRect and APoint must use the same
// coordinates, and AMetrics must be those the card was drawn with, or the lines will not match.
TqvGridItem* TqvCardDelegate::ItemAt(const TqvGridView* AView, const QRect& ACardRect, const QPoint& APoint,
                                     const QFontMetrics& AMetrics)
{
    for (int i = 0; i < AView->ItemCount(); ++i) {
        TqvGridItem* item = AView->Items(i);
        QRect line = LineRect(AView, ACardRect, item, AMetrics);
        // the whole line, its caption too
        line.setLeft(ACardRect.left());
        if (item->Visible() && line.contains(APoint))
            return item;
    }
    return nullptr;
}

// This and the next two methods hand the work to the edit delegate. Without one, no editor opens.
QWidget* TqvCardDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                       const QModelIndex& AIndex) const
{
    return FEditDelegate ? FEditDelegate->createEditor(AParent, AOption, AIndex) : nullptr;
}

void TqvCardDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const
{
    if (FEditDelegate)
        FEditDelegate->setEditorData(AEditor, AIndex);
}

void TqvCardDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const
{
    if (FEditDelegate)
        FEditDelegate->setModelData(AEditor, AModel, AIndex);
}

// A text line can be lower than an input field needs, so the editor grows to its size hint and may
// cover part of the next line while it is open.
void TqvCardDelegate::updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                                           const QModelIndex& AIndex) const
{
    // the card list gives a row's cell the place of its line (TqvCardListView)
    QRect rect = AOption.rect;
    rect.setHeight(std::max(rect.height(), AEditor->sizeHint().height()));
    rect.setWidth(std::max(rect.width(), AEditor->sizeHint().width()));
    AEditor->setGeometry(rect);
    Q_UNUSED(AIndex);
}

// ---------------------------------------------------------------------------------------------
// TqvGridBandHeader

namespace {

// Counts the parents: a top-level band is 0, a band inside it 1. The level is also the band's row
// in the header, counted from the top.
int BandLevel(const TqvGridBand* ABand)
{
    int level = 0;
    for (const TqvGridBand* outer = ABand->ParentBand(); outer; outer = outer->ParentBand())
        ++level;
    return level;
}

// Walks outwards from the column's band, so a column counts for its own band and for the bands
// around it. A column without a band belongs to none.
bool BandHolds(const TqvGridBand* ABand, const TqvGridBand* AColumnBand)
{
    for (const TqvGridBand* band = AColumnBand; band; band = band->ParentBand())
        if (band == ABand)
            return true;
    return false;
}

} // namespace

TqvGridBandHeader::TqvGridBandHeader(TqvGridView* AView, QHeaderView* AColumnHeader, QWidget* AParent)
    : QWidget(AParent), FView(AView), FColumnHeader(AColumnHeader)
{
    // The height follows from sizeHint, one row per level, and must not stretch, or the layout
    // would give the bands space meant for the table.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int TqvGridBandHeader::RowHeight() const
{
    return fontMetrics().height() + 6;
}

// The depth of the deepest band. Without bands it is 0, which makes the header's height 0 as well.
int TqvGridBandHeader::LevelCount() const
{
    int levels = 0;
    for (int i = 0; i < FView->BandCount(); ++i)
        levels = qMax(levels, BandLevel(FView->Bands(i)) + 1);
    return levels;
}

QSize TqvGridBandHeader::sizeHint() const
{
    return QSize(FColumnHeader->length(), LevelCount() * RowHeight());
}

// Joins the rectangles of the band's shown columns, in this widget's coordinates: columns at 0 to
// 80 and 80 to 200 give a band 200 wide. Positions come from the column header's viewport, so they
// move with scrolling and may be negative. A null result means that none of its columns shows, and
// callers use it as that test.
QRect TqvGridBandHeader::BandRect(TqvGridBand* ABand) const
{
    TqvGridDataModel* model = FView->DataController();
    const int offset = FColumnHeader->parentWidget() ? FColumnHeader->geometry().left() : 0;
    QRect area;
    for (int i = 0; i < FView->ItemCount(); ++i) {
        TqvGridItem* item = FView->Items(i);
        const int section = model->ColumnOfItem(item);
        if (!BandHolds(ABand, item->Band()) || FColumnHeader->isSectionHidden(section))
            continue;
        const QRect column(offset + FColumnHeader->sectionViewportPosition(section), BandLevel(ABand) * RowHeight(),
                           FColumnHeader->sectionSize(section), RowHeight());
        area = area.isNull() ? column : area.united(column);
    }
    return area;
}

// A band and its parent lie in different rows, so a point in a nested band does not also hit the
// band around it.
TqvGridBand* TqvGridBandHeader::BandAt(const QPoint& APoint) const
{
    for (int i = 0; i < FView->BandCount(); ++i) {
        TqvGridBand* band = FView->Bands(i);
        if (BandRect(band).contains(APoint))
            return band;
    }
    return nullptr;
}

// Sorted by where the bands actually stand on screen, which can differ from their stored positions
// when columns have been dragged in the header.
QStringList TqvGridBandHeader::ShownCaptions(const TqvGridBand* AParentBand) const
{
    std::vector<std::pair<int, QString>> shown;
    for (TqvGridBand* band : FView->BandsOfLevel(AParentBand))
        if (const QRect area = BandRect(band); !area.isNull())
            shown.emplace_back(area.left(), band->Caption());
    std::stable_sort(shown.begin(), shown.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    QStringList result;
    for (const auto& each : shown)
        result << each.second;
    return result;
}

void TqvGridBandHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    for (int i = 0; i < FView->BandCount(); ++i) {
        TqvGridBand* band = FView->Bands(i);
        const QRect area = BandRect(band);
        if (area.isNull())
            continue;
        if (FDragging && band == FPressedBand)
            painter.fillRect(area, palette().color(QPalette::Mid));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        // the caption in the middle of the part that shows
        const QRect shown = area.intersected(rect());
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(shown, Qt::AlignCenter,
                         fontMetrics().elidedText(band->Caption(), Qt::ElideRight, shown.width()));
    }
    // The drop line marks the place the band would take. FDropIndex is -1 when a drop would change
    // nothing, and then no line is drawn.
    if (FDragging && FPressedBand && FDropIndex >= 0) {
        const QRect area = BandRect(FPressedBand);
        const int x = DropLineX(FDropIndex);
        painter.fillRect(QRect(x - 1, area.top(), 3, area.height()), palette().color(QPalette::Highlight));
    }
}

void TqvGridBandHeader::mousePressEvent(QMouseEvent* AEvent)
{
    // Ends a drag still under way, so pressing another button in the middle of one cancels it.
    EndDrag();
    if (AEvent->button() == Qt::LeftButton) {
        FPressedBand = BandAt(AEvent->position().toPoint());
        FPressPos = AEvent->position().toPoint();
    }
    QWidget::mousePressEvent(AEvent);
}

void TqvGridBandHeader::mouseMoveEvent(QMouseEvent* AEvent)
{
    QWidget::mouseMoveEvent(AEvent);
    if (!FPressedBand || !AEvent->buttons().testFlag(Qt::LeftButton))
        return;
    const QPoint position = AEvent->position().toPoint();
    // Small movements during a click must not start a drag. Once one has begun, the distance no
    // longer counts, so moving back to the start does not end it.
    if (!FDragging && (position - FPressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    FDragging = true;
    FDropIndex = DropColIndex(position.x());
    // More than one row height above or below the header, a release is ignored; the cursor shows
    // this in advance. mouseReleaseEvent uses the same limits.
    const bool far = position.y() < -RowHeight() || position.y() > height() + RowHeight();
    setCursor(far ? Qt::ForbiddenCursor : Qt::SizeHorCursor);
    update();
}

void TqvGridBandHeader::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QWidget::mouseReleaseEvent(AEvent);
    if (AEvent->button() != Qt::LeftButton)
        return;
    // The drag's state is copied and the target worked out before EndDrag, which clears
    // FPressedBand; DropColIndex would give -1 after that.
    QPointer<TqvGridBand> band = FPressedBand;
    const bool dragged = FDragging;
    const QPoint position = AEvent->position().toPoint();
    const int target = DropColIndex(position.x());
    EndDrag();
    if (!band || !dragged || target < 0 || position.y() < -RowHeight() || position.y() > height() + RowHeight())
        return;
    TqvGridViewUpdate update(FView);
    FView->MoveBand(band, target);
    emit FView->BandPosChanged(band);
}

// The result counts the siblings without the dragged band, as MoveBand expects, and is -1 when the
// band would stay where it is. With A, B, C each 100 wide and A dragged to x 170, the middle of B
// at 149 is passed and that of C is not, so the target is 1 and the order becomes B, A, C. At x
// 120 the target is 0, A's own place, hence -1.
int TqvGridBandHeader::DropColIndex(int AX) const
{
    if (!FPressedBand)
        return -1;
    // The other bands of the level in order; the drop goes after each shown
    // one whose middle lies left of AX.
    std::vector<TqvGridBand*> others = FView->BandsOfLevel(FPressedBand->ParentBand());
    others.erase(std::remove(others.begin(), others.end(), FPressedBand.data()), others.end());
    int target = 0;
    for (size_t i = 0; i < others.size(); ++i)
        if (const QRect area = BandRect(others[i]); !area.isNull() && area.center().x() < AX)
            target = static_cast<int>(i) + 1;
    const std::vector<TqvGridBand*> level = FView->BandsOfLevel(FPressedBand->ParentBand());
    const int current = static_cast<int>(std::find(level.begin(), level.end(), FPressedBand.data()) - level.begin());
    return target == current ? -1 : target;
}

// Turns a drop position into the x of the marker line. It needs a pressed band and a position from
// DropColIndex. Bands without a shown column have no place on screen and are skipped: first to the
// right, then to the left.
int TqvGridBandHeader::DropLineX(int AColIndex) const
{
    std::vector<TqvGridBand*> others = FView->BandsOfLevel(FPressedBand->ParentBand());
    others.erase(std::remove(others.begin(), others.end(), FPressedBand.data()), others.end());
    // before the first shown band at or after the position, else after the last shown one
    for (size_t i = static_cast<size_t>(AColIndex); i < others.size(); ++i)
        if (const QRect area = BandRect(others[i]); !area.isNull())
            return area.left();
    for (size_t i = others.size(); i-- > 0;)
        if (const QRect area = BandRect(others[i]); !area.isNull())
            return area.right() + 1;
    return 0;
}

// Also called on a press without a drag, so it must work in any state. The cursor is reset just
// when a drag had changed it.
void TqvGridBandHeader::EndDrag()
{
    if (FDragging)
        unsetCursor();
    FDragging = false;
    FDropIndex = -1;
    FPressedBand = nullptr;
    update();
}

// ---------------------------------------------------------------------------------------------
// TqvGrid

namespace {

// The cards: a record's cell of another row than the shown column has the
// place of that row's line in the record's card, where its editor opens.
class TqvCardListView : public QListView {
public:
    TqvCardListView(TqvGridView* AView, QWidget* AParent) : QListView(AParent), FView(AView) {}
    QRect visualRect(const QModelIndex& AIndex) const override
    {
        // A card is one item in the list's model column, and Qt knows no place for the record's
        // other columns. For those, the card's rectangle is narrowed to the line of the item.
        if (!AIndex.isValid() || AIndex.column() == modelColumn())
            return QListView::visualRect(AIndex);
        const QRect card = QListView::visualRect(AIndex.siblingAtColumn(modelColumn()));
        return TqvCardDelegate::LineRect(FView, card, FView->DataController()->ItemOfColumn(AIndex.column()),
                                         fontMetrics());
    }

private:
    TqvGridView* FView;
};

} // namespace

TqvGrid::TqvGrid(QWidget* AParent) : QWidget(AParent), FStack(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FStack);
}

TqvGrid::~TqvGrid()
{
    // The widgets use the views' models: they go first.
    for (QWidget* page : FPages)
        delete page;
    FPages.clear();
    FWidgets.clear();
    FBandHeaders.clear();
}

// The four lists run in parallel, one entry per view at the same position, so they must grow
// together. The widget's entry stays null until ViewWidget builds it. The first view becomes the
// active one, which builds its widget at once.
TqvGridView* TqvGrid::CreateView(TqvGridViewKind AKind, const QString& AName)
{
    auto* view = new TqvGridView(AKind, AName, this);
    FViews.push_back(view);
    FWidgets.push_back(nullptr);
    FPages.push_back(nullptr);
    FBandHeaders.push_back(nullptr);
    TUIUtils::ConnectGuarded(view, &TqvGridView::LayoutChanged, this, [this, view] { ApplyLayout(view); });
    if (!FActiveView)
        SetActiveView(view);
    return view;
}

// Reaches the views that exist now; a view created afterwards gets no data set from this call.
void TqvGrid::SetDomainDataSet(TDomainDataSet* ADataSet)
{
    for (TqvGridView* view : FViews)
        view->DataController()->SetDomainDataSet(ADataSet);
}

// ViewWidget is called first because it builds the page on first use; FPages holds null until
// then. A null view leaves the stack on its present page.
void TqvGrid::SetActiveView(TqvGridView* AView)
{
    FActiveView = AView;
    if (ViewWidget(AView))
        FStack->setCurrentWidget(
            FPages[static_cast<size_t>(std::find(FViews.begin(), FViews.end(), AView) - FViews.begin())]);
}

// Gives null for views that are not banded. Asking builds the view's widget if it does not exist
// yet.
TqvGridBandHeader* TqvGrid::BandHeader(TqvGridView* AView)
{
    if (!ViewWidget(AView))
        return nullptr;
    return FBandHeaders[static_cast<size_t>(std::find(FViews.begin(), FViews.end(), AView) - FViews.begin())];
}

// The width a column needs to show its caption in full, measured in bold, with room for the sort
// mark. A text of 60 with a margin of 4 and a mark of 8 gives 60 + 8 + 8 + 4 = 80.
int TqvGrid::HeaderWidthOfCaption(const QString& ACaption) const
{
    QFont bold = font();
    bold.setBold(true);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    const int mark = style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this);
    return QFontMetrics(bold).horizontalAdvance(ACaption) + 2 * margin + mark + margin;
}

// Builds the widget for a view on the first call and returns the same one afterwards; a view that
// is not in this grid gives null.
QAbstractItemView* TqvGrid::ViewWidget(TqvGridView* AView)
{
    const auto found = std::find(FViews.begin(), FViews.end(), AView);
    if (found == FViews.end())
        return nullptr;
    const auto position = static_cast<size_t>(found - FViews.begin());
    // A reference into the list, so assigning it below stores the new widget. That has to happen
    // before ApplyLayout at the end, which looks the widget up in FWidgets.
    QAbstractItemView*& widget = FWidgets[position];
    if (widget)
        return widget;
    QHeaderView* header = nullptr;
    QWidget* page = nullptr;
    switch (AView->Kind()) {
    case TqvGridViewKind::gvkTable:
    case TqvGridViewKind::gvkBandedTable: {
        auto* table = new QTableView(FStack);
        table->setModel(AView->DataController());
        table->verticalHeader()->hide();
        header = table->horizontalHeader();
        widget = table;
        if (AView->Kind() == TqvGridViewKind::gvkBandedTable) {
            page = new QWidget(FStack);
            auto* layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            auto* bands = new TqvGridBandHeader(AView, header, page);
            bands->setObjectName(AView->Name() + QStringLiteral("Bands"));
            layout->addWidget(bands);
            table->setParent(page);
            layout->addWidget(table);
            FBandHeaders[position] = bands;
            // Band positions depend on the table's scroll offset, so the bands must be drawn again
            // when the table scrolls sideways.
            TUIUtils::ConnectGuarded(table->horizontalScrollBar(), &QScrollBar::valueChanged, bands, qOverload<>(&QWidget::update));
        }
        break;
    }
    case TqvGridViewKind::gvkTreeList: {
        auto* tree = new QTreeView(FStack);
        tree->setRootIsDecorated(false);
        tree->setModel(AView->DataController());
        header = tree->header();
        widget = tree;
        break;
    }
    case TqvGridViewKind::gvkCard: {
        auto* cards = new TqvCardListView(AView, FStack);
        cards->setViewMode(QListView::IconMode);
        cards->setResizeMode(QListView::Adjust);
        cards->setModel(AView->DataController());
        cards->setItemDelegate(new TqvCardDelegate(AView, cards));
        widget = cards;
        break;
    }
    }
    widget->setObjectName(AView->Name());
    // Must follow setModel, which gives the widget a selection model of its own. The view's model
    // is shared, so its focus and selection methods work on what the user sees.
    widget->setSelectionModel(AView->SelectionModel());
    widget->setSelectionBehavior(QAbstractItemView::SelectRows);
    widget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FPages[position] = page ? page : widget;
    FStack->addWidget(FPages[position]);
    if (header) {
        // Movable sections let the user reorder columns; the two signals bring new widths and
        // places back to the items.
        header->setSectionsMovable(true);
        TUIUtils::ConnectGuarded(header, &QHeaderView::sectionResized, this, [this, AView] { ReadLayout(AView); });
        TUIUtils::ConnectGuarded(header, &QHeaderView::sectionMoved, this, [this, AView] { ReadLayout(AView); });
    }
    ApplyLayout(AView);
    return widget;
}

// Gives null for a card list, which has no column header; callers use that to skip the column
// layout.
QHeaderView* ColumnHeaderOf(QAbstractItemView* AView)
{
    if (auto* table = qobject_cast<QTableView*>(AView))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(AView))
        return tree->header();
    return nullptr;
}

// Copies the items' order, widths, visibility and sort mark to the header. It runs when the view
// emits LayoutChanged and once when the widget is built; before that there is nothing to lay out
// and it returns early.
void TqvGrid::ApplyLayout(TqvGridView* AView)
{
    const auto found = std::find(FViews.begin(), FViews.end(), AView);
    if (found == FViews.end())
        return;
    QAbstractItemView* widget = FWidgets[static_cast<size_t>(found - FViews.begin())];
    if (!widget)
        return;
    QHeaderView* header = ColumnHeaderOf(widget);
    if (!header) {
        widget->doItemsLayout();
        return;
    }
    // Resizing and moving sections send the same signals as the user's own dragging. Without this
    // flag ReadLayout would run in the middle of the loop and write the half-applied order back to
    // the items.
    FApplying = true;
    TqvGridDataModel* model = AView->DataController();
    // Columns of bands show band by band, in each band by their position.
    std::vector<TqvGridItem*> order;
    for (int i = 0; i < AView->ItemCount(); ++i)
        order.push_back(AView->Items(i));
    if (AView->Kind() == TqvGridViewKind::gvkBandedTable)
        std::stable_sort(order.begin(), order.end(),
                         [](TqvGridItem* A, TqvGridItem* B) { return TqvGridItem::CompareViewOrder(A, B) < 0; });
    for (size_t i = 0; i < order.size(); ++i) {
        TqvGridItem* item = order[i];
        const int section = model->ColumnOfItem(item);
        header->setSectionHidden(section, !item->Visible() || item->Hidden());
        header->resizeSection(section, item->Width());
        // Places are filled from the left, so those before i are final and the section is moved
        // from i or further right. That leaves the finished part undisturbed.
        header->moveSection(header->visualIndex(section), static_cast<int>(i));
    }
    const std::vector<TqvGridItem*>& sorted = AView->SortedItems();
    if (sorted.empty()) {
        header->setSortIndicatorShown(false);
    } else {
        header->setSortIndicatorShown(true);
        // The header can show one sort mark, so with several sorted items the first key gets it.
        header->setSortIndicator(model->ColumnOfItem(sorted.front()),
                                 sorted.front()->SortOrder() == TqvGridSortOrder::soDescending ? Qt::DescendingOrder
                                                                                               : Qt::AscendingOrder);
    }
    FApplying = false;
    if (TqvGridBandHeader* bands = FBandHeaders[static_cast<size_t>(found - FViews.begin())]) {
        // The number of band levels, and with it the header's height, may have changed, so the
        // layout is told before the repaint.
        bands->updateGeometry();
        bands->update();
    }
}

// The reverse of ApplyLayout: after the user drags or resizes a column, the items take over the
// header's state. It is skipped while a layout is being applied or an update is open, when the
// header does not yet show the items' state.
void TqvGrid::ReadLayout(TqvGridView* AView)
{
    if (FApplying || AView->Updating())
        return;
    QHeaderView* header = ColumnHeaderOf(ViewWidget(AView));
    if (!header)
        return;
    TqvGridDataModel* model = AView->DataController();
    std::vector<TqvGridItem*> order(static_cast<size_t>(header->count()), nullptr);
    for (int section = 0; section < header->count(); ++section) {
        TqvGridItem* item = model->ItemOfColumn(section);
        if (!item)
            continue;
        // A hidden section reports size 0. Storing that would lose the width the column should
        // have when it is shown again.
        if (!header->isSectionHidden(section))
            item->SetWidth(header->sectionSize(section));
        order[static_cast<size_t>(header->visualIndex(section))] = item;
    }
    // Going up from 0 keeps the places already set, since later items are inserted behind them. If
    // the third column was dragged to the front, the sections read 2, 0, 1 from the left and the
    // items take that order. Positions within bands follow, as ColIndex is counted from this list.
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i])
            order[i]->SetIndex(static_cast<int>(i));
    if (TqvGridBandHeader* bands = BandHeader(AView))
        bands->update();
}

// ---------------------------------------------------------------------------------------------
// The cell editors' kinds

TqvGridEditorKind GridCellEditorKind(const TqvGridItem* AItem, const TField* AField)
{
    if (!AItem || !AField)
        return TqvGridEditorKind::ekNone;
    const QString editClass = AItem->EditPropertiesClass();
    // Check boxes are toggled in place and icon columns show no text to type over, so neither
    // opens an editor, even with a lookup list.
    if (editClass == QLatin1String("CheckBox") || AItem->OnGetDisplayIcon)
        return TqvGridEditorKind::ekNone;
    if (!AItem->LookupItems().isEmpty())
        return TqvGridEditorKind::ekLookup;
    // The handler can turn typed text into a value, so a plain text editor serves whatever the
    // field type is.
    if (AItem->OnParseEditText)
        return TqvGridEditorKind::ekText;
    if (editClass == QLatin1String("ImageComboBox"))
        return TqvGridEditorKind::ekNone; // nothing to choose from
    if (editClass == QLatin1String("DateEdit"))
        return TqvGridEditorKind::ekDate;
    if (editClass == QLatin1String("DateTimeEdit"))
        return TqvGridEditorKind::ekDateTime;
    if (editClass == QLatin1String("TimeEdit"))
        return TqvGridEditorKind::ekTime;
    const TFieldType type = AField->DataType();
    const bool dateOrTime = type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime;
    const bool number = type == TFieldType::ftSmallint || type == TFieldType::ftInteger ||
                        type == TFieldType::ftLargeint || type == TFieldType::ftFloat ||
                        type == TFieldType::ftCurrency || type == TFieldType::ftBCD;
    // a column that shows a text of its own for the value (other than a date
    // or a number, as a percentage) cannot be typed into
    if ((AItem->OnGetDisplayText || AItem->OnGetDataText) && !dateOrTime && !number)
        return TqvGridEditorKind::ekNone;
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        return TqvGridEditorKind::ekText;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        return TqvGridEditorKind::ekInteger;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return TqvGridEditorKind::ekFloat;
    case TFieldType::ftDate:
    // A date-and-time field gets the date editor unless its edit class, tested above, asks for
    // date and time.
    case TFieldType::ftDateTime:
        return TqvGridEditorKind::ekDate;
    case TFieldType::ftTime:
        return TqvGridEditorKind::ekTime;
    default:
        return TqvGridEditorKind::ekNone;
    }
}

#include "moc_qvCxGrid.cpp"
