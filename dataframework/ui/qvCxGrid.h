#pragma once

// The record lists' grid: one item model over a domain data set, shown by
// views of several kinds (a table view, a table view with bands, a card view
// and a tree list). A view holds its items (columns of a table, rows of a
// card, columns of a tree list) as objects with the layout the user arranges:
// caption, visibility, width, position, sort order, band. The widget that
// shows the active view follows the items when a view's update bracket ends,
// and the items follow what the user changes in the widget's header.

#include "qvDomainDataSet.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QObject>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <QIcon>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QFontMetrics;
class QHeaderView;
class QStackedWidget;
class TDataSource;
class TqvGridDataLink;
class TqvGridView;

enum class TqvGridSortOrder { soNone, soAscending, soDescending };
// What a card row shows: a field, or the card's caption line.
enum class TqvCardRowKind { crkData, crkCaption };
enum class TqvGridViewKind { gvkTable, gvkBandedTable, gvkCard, gvkTreeList };
enum class TqvCardLayout { clHorizontal, clVertical };

// A band of a banded table view: a caption above a group of columns, inside
// an outer band or at the top.
class TqvGridBand : public QObject {
    Q_OBJECT
public:
    TqvGridBand(TqvGridView* AView, const QString& ACaption, TqvGridBand* AParentBand = nullptr);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }
    TqvGridBand* ParentBand() const { return FParentBand; }
    // The band's position among the bands of its level.
    int ColIndex() const { return FColIndex; }
    void SetColIndex(int AValue) { FColIndex = AValue; }

private:
    QString FCaption;
    TqvGridBand* FParentBand;
    int FColIndex = 0;
};

// Text of a value for display; replaces the plain conversion.
using TqvGetDisplayTextEvent = std::function<QString(const QVariant& AValue)>;

// A value a lookup column offers and the text it shows for it.
struct TqvGridLookupItem {
    QVariant Value;
    QString Text;
};
using TqvGridLookupItems = QList<TqvGridLookupItem>;

// The program's texts of a date or time cell (a day number or a date-time
// value): the short date, the short time, or both. An empty or null value
// gives an empty text, a value that is no date its own text.
// The header of a table's or tree's columns; nullptr for another view.
QHeaderView* ColumnHeaderOf(QAbstractItemView* AView);

QString GridDateText(const QVariant& AValue);
QString GridTimeText(const QVariant& AValue);
QString GridDateTimeText(const QVariant& AValue);
// The text of a value of the field type where no handler gives one: dates
// and times as above (a date-time at midnight as its date), others as they are.
QString GridValueText(const QVariant& AValue, TFieldType AFieldType);

// A column of a table view or tree list, or a row of a card view. Its
// objectName is its name, by convention the view's name and the field name.
class TqvGridItem : public QObject {
    Q_OBJECT
public:
    // Appended to the view's items.
    TqvGridItem(TqvGridView* AView, const QString& AName, const QString& AFieldName = QString());
    ~TqvGridItem() override;

    TqvGridView* View() const { return FView; }
    // The order of two items as their view shows them (<0, 0, >0): the columns
    // of a banded view band by band, in a band by position; others by index.
    static int CompareViewOrder(const TqvGridItem* AItem1, const TqvGridItem* AItem2);
    // A column of a banded view placed in a band.
    bool IsBandedColumn() const;
    QString Name() const { return objectName(); }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }
    // The data binding's field; empty for an item without binding.
    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& AValue);
    bool HasDataBinding() const { return !FFieldName.isEmpty(); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue) { FVisible = AValue; }
    int Width() const { return FWidth; }
    void SetWidth(int AValue) { FWidth = AValue; }
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int AValue) { FMinWidth = AValue; }
    // The position among the view's items (display order).
    int Index() const;
    void SetIndex(int AValue);
    // Offered in the customisation dialog.
    bool VisibleForCustomization() const { return FVisibleForCustomization; }
    void SetVisibleForCustomization(bool AValue) { FVisibleForCustomization = AValue; }
    bool AllowSorting() const { return FAllowSorting; }
    void SetAllowSorting(bool AValue) { FAllowSorting = AValue; }
    bool AllowHorzSizing() const { return FAllowHorzSizing; }
    void SetAllowHorzSizing(bool AValue) { FAllowHorzSizing = AValue; }
    bool Editing() const { return FEditing; }
    void SetEditing(bool AValue) { FEditing = AValue; }
    bool Focusing() const { return FFocusing; }
    void SetFocusing(bool AValue) { FFocusing = AValue; }
    // A database column kept out of sight for good (not offered anywhere).
    bool Hidden() const { return FHidden; }
    void SetHidden(bool AValue) { FHidden = AValue; }
    Qt::Alignment HeaderAlignment() const { return FHeaderAlignment; }
    void SetHeaderAlignment(Qt::Alignment AValue) { FHeaderAlignment = AValue; }
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment AValue) { FAlignment = AValue; }
    // The editor kind ("ImageComboBox", "DateEdit"...) and its settings; empty
    // for plain text.
    QString EditPropertiesClass() const { return FEditPropertiesClass; }
    void SetEditPropertiesClass(const QString& AValue) { FEditPropertiesClass = AValue; }
    QVariantMap& Properties() { return FProperties; }
    const QVariantMap& Properties() const { return FProperties; }
    // The values a lookup column's editor offers, each with its text (an
    // "ImageComboBox" column's items); a value of the list shows its text
    // where no display-text handler gives one.
    const TqvGridLookupItems& LookupItems() const { return FLookupItems; }
    void SetLookupItems(const TqvGridLookupItems& AValue) { FLookupItems = AValue; }
    // The text of a value in the lookup list; empty when it is not there.
    QString LookupText(const QVariant& AValue) const;

    // Sorting: the order and the priority among the view's sorted items.
    TqvGridSortOrder SortOrder() const { return FSortOrder; }
    // A new sort order puts the item last in the sort priority; soNone takes it out.
    void SetSortOrder(TqvGridSortOrder AValue);
    int SortIndex() const;

    // Banded table views: the band and the position within it.
    TqvGridBand* Band() const { return FBand; }
    void SetBand(TqvGridBand* AValue) { FBand = AValue; }
    int ColIndex() const;
    void SetColIndex(int AValue);

    // Card views: a data row or the caption row.
    TqvCardRowKind Kind() const { return FKind; }
    void SetKind(TqvCardRowKind AValue) { FKind = AValue; }

    TqvGetDisplayTextEvent OnGetDataText;
    // The picture shown before a cell's text (picture columns); none when empty.
    std::function<QIcon(const QVariant& AValue)> OnGetDisplayIcon;
    TqvGetDisplayTextEvent OnGetDisplayText;
    // A value the user gave the item in a cell (a ticked or cleared check
    // box, a cell editor's value): the value is in the current row, which is
    // in edit. Without a handler of its own the view's handler is called.
    std::function<void(TqvGridItem* AItem)> OnEditValueChanged;
    // The value of the text typed into the item's cell editor (a plain text
    // editor that starts with the cell's text, for values typed in a form of
    // their own such as work times); a null value clears the field.
    std::function<QVariant(const QString& AText)> OnParseEditText;

    // The text the item shows for a value of its field: that of
    // OnGetDisplayText, else of OnGetDataText, else GridValueText.
    QString DisplayText(const QVariant& AValue, TFieldType AFieldType) const;

    // Copies the settings of another item (not its name, view, band or sorting).
    void Assign(const TqvGridItem& ASource);

private:
    friend class TqvGridView;
    TqvGridView* FView;
    QString FCaption;
    QString FFieldName;
    bool FVisible = true;
    int FWidth = 64;
    int FMinWidth = 0;
    bool FVisibleForCustomization = true;
    bool FAllowSorting = true;
    bool FAllowHorzSizing = true;
    bool FEditing = true;
    bool FFocusing = true;
    bool FHidden = false;
    Qt::Alignment FHeaderAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString FEditPropertiesClass;
    QVariantMap FProperties;
    TqvGridLookupItems FLookupItems;
    TqvGridSortOrder FSortOrder = TqvGridSortOrder::soNone;
    TqvGridBand* FBand = nullptr;
    TqvCardRowKind FKind = TqvCardRowKind::crkData;
};

class TqvGridDataModel;

// The kinds of cell editor. Which one a column's cells get is decided here
// (GridCellEditorKind, the rule TqvGridCellEditors::EditorKind describes), as
// the grid's model needs it to know which cells are editable; the cell
// editors (qvCxGridEditors) make and fill the editor of that kind.
enum class TqvGridEditorKind {
    ekNone,
    // a line edit (a text field, or a column that reads its typed text itself)
    ekText,
    // the program's date box: the date alone
    ekDate,
    // the date box with a time box beside it
    ekDateTime,
    ekTime,
    ekInteger,
    ekFloat,
    // a drop-down list of the column's lookup items
    ekLookup
};

TqvGridEditorKind GridCellEditorKind(const TqvGridItem* AItem, const TField* AField);

// A view of the grid's records: its items in display order, its sorting and
// an update bracket after which the widget follows. Its objectName is its
// component name ("tvList").
class TqvGridView : public QObject {
    Q_OBJECT
public:
    TqvGridView(TqvGridViewKind AKind, const QString& AName, QObject* AParent = nullptr);
    ~TqvGridView() override;

    TqvGridViewKind Kind() const { return FKind; }
    QString Name() const { return objectName(); }
    bool IsTableView() const { return FKind == TqvGridViewKind::gvkTable || FKind == TqvGridViewKind::gvkBandedTable; }

    // ---- Items, in display order
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    TqvGridItem* Items(int AIndex) const;
    TqvGridItem* CreateItem(const QString& AName, const QString& AFieldName = QString());
    TqvGridItem* FindItemByName(const QString& AName) const;
    // The first item bound to the field (letter case ignored).
    TqvGridItem* GetItemByFieldName(const QString& AFieldName) const;
    void ClearItems();
    // Items in the order they were made: the model's columns.
    const std::vector<TqvGridItem*>& ModelItems() const { return FModelItems; }

    // ---- Bands (banded table views and tree lists)
    TqvGridBand* CreateBand(const QString& ACaption, TqvGridBand* AParentBand = nullptr);
    int BandCount() const { return static_cast<int>(FBands.size()); }
    TqvGridBand* Bands(int AIndex) const { return FBands[static_cast<size_t>(AIndex)]; }
    // The bands of a level (those inside AParentBand, or the top ones) in their order.
    std::vector<TqvGridBand*> BandsOfLevel(const TqvGridBand* AParentBand) const;
    // Moves a band to a position among the bands of its level; the others keep
    // their order and the positions are numbered again from 0.
    void MoveBand(TqvGridBand* ABand, int AColIndex);

    // ---- Sorting
    // The sorted items in sort priority.
    const std::vector<TqvGridItem*>& SortedItems() const { return FSortedItems; }
    void ClearSorting();

    // ---- Cards
    int CardWidth() const { return FCardWidth; }
    void SetCardWidth(int AValue) { FCardWidth = AValue; }
    TqvCardLayout LayoutDirection() const { return FLayoutDirection; }
    void SetLayoutDirection(TqvCardLayout AValue) { FLayoutDirection = AValue; }

    // ---- Data
    TqvGridDataModel* DataController() const { return FModel; }
    QItemSelectionModel* SelectionModel() const { return FSelection; }
    // The width of the area the columns share.
    int ClientWidth() const { return FClientWidth; }
    void SetClientWidth(int AValue) { FClientWidth = AValue; }

    // ---- Update bracket; the widget follows when the outermost ends.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    // The record indexes of the selected rows, in selection order.
    QList<int> SelectedRecordIndexes() const;
    // The focused record's index; -1 when none.
    int FocusedRecordIndex() const;
    void SetFocusedRecordIndex(int AIndex);

    // Tree lists: fired when the selection changes (disconnected while a
    // selection is restored).
    std::function<void()> OnSelectionChanged;

    // Whether the view's cells may be edited at all (on at first); each item
    // decides for itself as well (TqvGridItem::Editing).
    bool Editing() const { return FEditing; }
    void SetEditing(bool AValue) { FEditing = AValue; }
    // Whether cells other than check boxes take values in place, through an
    // editing delegate of the widget (TqvGridEditDelegate); off at first.
    bool CellEditors() const { return FCellEditors; }
    void SetCellEditors(bool AValue) { FCellEditors = AValue; }
    // A value the user gave an item without a handler of its own
    // (TqvGridItem::OnEditValueChanged).
    std::function<void(TqvGridItem* AItem)> OnEditValueChanged;
    // A value a cell editor hands back, before the row goes into edit: false
    // refuses it (the handler says why) and the cell keeps its value. Check
    // boxes are not asked.
    std::function<bool(TqvGridItem* AItem, const QVariant& AValue)> OnAcceptEditValue;

signals:
    void LayoutChanged();
    // The user moved a band by dragging its caption (inside the view's update
    // bracket: what a handler changes shows with the move).
    void BandPosChanged(TqvGridBand* ABand);

private:
    friend class TqvGridItem;
    friend class TqvGridDataModel;
    void RemoveItem(TqvGridItem* AItem);
    void MoveItem(TqvGridItem* AItem, int AIndex);
    void SetItemSortOrder(TqvGridItem* AItem, TqvGridSortOrder AOrder);
    void NotifyModelColumns();

    TqvGridViewKind FKind;
    std::vector<TqvGridItem*> FItems;
    std::vector<TqvGridItem*> FModelItems;
    std::vector<TqvGridBand*> FBands;
    std::vector<TqvGridItem*> FSortedItems;
    int FCardWidth = 200;
    TqvCardLayout FLayoutDirection = TqvCardLayout::clHorizontal;
    int FClientWidth = 0;
    int FUpdateCount = 0;
    bool FEditing = true;
    bool FCellEditors = false;
    TqvGridDataModel* FModel;
    QItemSelectionModel* FSelection;
};

// A view's updates bracketed for a scope: BeginUpdate when made, EndUpdate
// when the scope is left (ScopeGuards.h).
class TqvGridViewUpdate : public TScopedPair<TqvGridView, &TqvGridView::BeginUpdate, &TqvGridView::EndUpdate> {
public:
    explicit TqvGridViewUpdate(TqvGridView* AView) : TScopedPair(AView, "ending the update of a grid view") {}
};

// The rows of a domain data set as an item model: one row per record, one
// column per item of the view (in the order the items were made). Values come
// from the data set's stored rows without moving its cursor. In grid mode the
// rows are fetched as the view scrolls; otherwise all rows are counted.
class TqvGridDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows fetched at a time in grid mode.
    static constexpr int FetchBlockRows = 100;
    // The role of a cell's stored value.
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit TqvGridDataModel(TqvGridView* AView);
    ~TqvGridDataModel() override;

    TDomainDataSet* DomainDataSet() const { return FDomainDataSet; }
    TDataSet* DataSet() const;
    // Shows the rows of the set (nullptr: none) from its first.
    void SetDomainDataSet(TDomainDataSet* ADataSet);
    bool GridMode() const { return FGridMode; }
    void SetGridMode(bool AValue);
    // Reads the data set again (rows, fields). The model does so by itself when
    // the set opens, closes or its rows change, and repaints a row written.
    // Whenever the rows change under a highlighted row, the data set's current
    // record becomes the highlighted one (as soon as the event loop is back),
    // so the view and what shows the current record (details, comment) agree.
    void Refresh();

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    // A cell of an item that may be edited (TqvGridItem::Editing, the view's
    // Editing and CellEditors, a field the data set lets change and an editor
    // for its type) is editable; a check-box item that may be edited shows
    // and takes a check state instead.
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    // A check state (check-box items) or a value (the edit role) of an
    // editable cell: the data set goes to the record and into edit, the field
    // takes the value and the item's handler is told (else the view's). A
    // failure to go into edit or to take the value is shown, a value the
    // view's OnAcceptEditValue refuses changes nothing; false then.
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& AParent) const override;
    void fetchMore(const QModelIndex& AParent) override;

    // The item of a model column.
    TqvGridItem* ItemOfColumn(int AColumn) const;
    // The data set's field a model column is bound to; nullptr when none.
    TField* FieldOfColumn(int AColumn) const;
    // A cell's value: the stored value, or the field's value being edited
    // when the cell is in the current row and that row is in edit.
    QVariant CellValue(int ARecordIndex, int AColumn) const;
    // Whether the column's field holds dates or times (a bound column).
    bool IsDateOrTimeField(int AColumn) const;
    int ColumnOfItem(const TqvGridItem* AItem) const;
    // Moves the data set's cursor to the record (for the record's key or object).
    void GotoRecord(int ARecordIndex);
    // A record's bookmark.
    TBookmark RecordBookmark(int ARecordIndex);

private:
    friend class TqvGridView;
    friend class TqvGridItem;
    friend class TqvGridDataLink;
    void BindFields();
    void RowsChanged();
    void CurrentRecordChanged();
    // Makes the data set's current record the view's highlighted row (the
    // only one selected) when another row is highlighted; FollowCurrentRecord
    // does so once the event loop is back.
    void FollowCurrentRecord(int AColumn);
    void MakeCurrentRecordHighlighted(int AColumn);

    TqvGridView* FView;
    std::unique_ptr<TDataSource> FDataSource;
    std::unique_ptr<TqvGridDataLink> FDataLink;
    TDomainDataSet* FDomainDataSet = nullptr;
    bool FGridMode = false;
    int FRowCount = 0;
    // The data set's field index of each model column; -1 without field.
    std::vector<int> FFieldIndexes;
    bool FFollowPending = false;
    int FFollowColumn = 0;
};

// Cards: each record a box of "caption: value" lines, its caption row first.
class TqvCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TqvCardDelegate(TqvGridView* AView, QObject* AParent);
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    // The lines of a card, in row order: the caption row's value alone, then
    // "caption: value" of the visible data rows; a check-box row's value is
    // U+2611 when checked, else U+2610.
    QStringList CardLines(int ARecordIndex) const;
    // Where a card row's value shows in a card drawn in ACardRect: the caption
    // line, or a data row's line after its "caption: "; empty for a row the
    // card does not show.
    static QRect LineRect(const TqvGridView* AView, const QRect& ACardRect, const TqvGridItem* AItem,
                          const QFontMetrics& AMetrics);
    // The card row whose line is at APoint of a card drawn in ACardRect; nullptr when none.
    static TqvGridItem* ItemAt(const TqvGridView* AView, const QRect& ACardRect, const QPoint& APoint,
                               const QFontMetrics& AMetrics);

    // The delegate that makes the editor of a card row's value (not owned;
    // none: the cards are not edited). The editor covers the row's value.
    void SetEditDelegate(QAbstractItemDelegate* ADelegate) { FEditDelegate = ADelegate; }
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;
    void updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                              const QModelIndex& AIndex) const override;

private:
    TqvGridView* FView;
    QPointer<QAbstractItemDelegate> FEditDelegate;
};

// The band captions above a banded table's column header: one row per band
// level, each band over the columns it holds (its own and its inner bands').
// A band is moved by dragging its caption sideways among the bands of its
// level (an inner band stays inside its outer band); a line marks where it
// goes, and releasing the button far above or below the captions leaves it.
class TqvGridBandHeader : public QWidget {
    Q_OBJECT
public:
    TqvGridBandHeader(TqvGridView* AView, QHeaderView* AColumnHeader, QWidget* AParent);
    TqvGridView* View() const { return FView; }
    // Where the band shows; empty when none of its columns shows.
    QRect BandRect(TqvGridBand* ABand) const;
    // The band whose caption is at APoint; nullptr when none.
    TqvGridBand* BandAt(const QPoint& APoint) const;
    // The captions of a level as they show from left to right.
    QStringList ShownCaptions(const TqvGridBand* AParentBand = nullptr) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    int RowHeight() const;
    int LevelCount() const;
    // The position among the bands of the dragged band's level that a drop at
    // AX gives it; -1 when the drop leaves the band where it is.
    int DropColIndex(int AX) const;
    // Where the drop line of a position shows.
    int DropLineX(int AColIndex) const;
    void EndDrag();

    TqvGridView* FView;
    QHeaderView* FColumnHeader;
    QPointer<TqvGridBand> FPressedBand;
    QPoint FPressPos;
    bool FDragging = false;
    int FDropIndex = -1;
};

// The grid control: its views and the widget that shows the active one.
class TqvGrid : public QWidget {
    Q_OBJECT
public:
    explicit TqvGrid(QWidget* AParent = nullptr);
    ~TqvGrid() override;

    TqvGridView* CreateView(TqvGridViewKind AKind, const QString& AName);
    int ViewCount() const { return static_cast<int>(FViews.size()); }
    TqvGridView* Views(int AIndex) const { return FViews[static_cast<size_t>(AIndex)]; }
    // Shows the rows of the set in every view.
    void SetDomainDataSet(TDomainDataSet* ADataSet);

    TqvGridView* ActiveView() const { return FActiveView; }
    void SetActiveView(TqvGridView* AView);
    // The widget showing a view: a table view, a list of cards or a tree.
    QAbstractItemView* ViewWidget(TqvGridView* AView);
    // The band captions of a banded table view; nullptr for other views.
    TqvGridBandHeader* BandHeader(TqvGridView* AView);
    // The width a column's header needs to show a caption whole: the caption
    // in bold (as the header draws its sections over a selected row), the
    // style's margins and room for the sort mark.
    int HeaderWidthOfCaption(const QString& ACaption) const;
    // A column's width: AWidth, or the width its caption needs when wider.
    int ColumnWidthForCaption(const QString& ACaption, int AWidth) const
    {
        return ACaption.isEmpty() ? AWidth : std::max(AWidth, HeaderWidthOfCaption(ACaption));
    }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() { --FUpdateCount; }
    bool Updating() const { return FUpdateCount > 0; }

private:
    void ApplyLayout(TqvGridView* AView);
    void ReadLayout(TqvGridView* AView);

    std::vector<TqvGridView*> FViews;
    std::vector<QAbstractItemView*> FWidgets;
    // What the stack shows for each view: its widget, or the widget under its band header.
    std::vector<QWidget*> FPages;
    std::vector<TqvGridBandHeader*> FBandHeaders;
    TqvGridView* FActiveView = nullptr;
    QStackedWidget* FStack;
    int FUpdateCount = 0;
    bool FApplying = false;
};

// BeginUpdate when made, EndUpdate when the scope is left (ScopeGuards.h); a
// null grid makes a guard that does nothing.
class TqvGridUpdate : public TScopedPair<TqvGrid, &TqvGrid::BeginUpdate, &TqvGrid::EndUpdate> {
public:
    explicit TqvGridUpdate(TqvGrid* AGrid) : TScopedPair(AGrid, "ending the update of a grid") {}
};
