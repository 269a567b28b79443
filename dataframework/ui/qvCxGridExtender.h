#pragma once

// What the record lists need beyond the grid itself: selection, focus and
// sorting of a table view over a domain data set; keeping a table view, a card
// view and a tree list that show the same records in step (copying columns,
// synchronising captions, layout and sorting); column lookup, ordering and
// captions with band paths; and per-column properties the grid items do not
// have (alternate captions, whether a column is offered in the card view or
// tree list, the card caption row).
//
// Naming: every item bound to a field is named by its view's name followed by
// the field name ("tvList" + "C_Subject" = "tvListC_Subject").

#include "qvCxGrid.h"
#include "qvDataSetSortInfo.h"
#include "qvGridViewSetting.h"

#include <QHash>
#include <QModelIndex>
#include <QObject>

#include <cstdint>
#include <vector>

class TDomainObject;

// Per-column properties of a table view's items; owned by the view.
class TqvCxGridTableViewWrapper : public QObject {
    Q_OBJECT
public:
    explicit TqvCxGridTableViewWrapper(TqvGridView* AView);

    // Shown when the item's caption is empty; empty when none.
    QString QvAlternateCaption(TqvGridItem* AItem) const { return FQvAlternateCaptionMap.value(AItem); }
    void SetQvAlternateCaption(TqvGridItem* AItem, const QString& AValue);
    // Offered in the card view; true when not set.
    bool AvailableInCardView(TqvGridItem* AItem) const { return FAvailableInCardViewMap.value(AItem, true); }
    void SetAvailableInCardView(TqvGridItem* AItem, bool AValue);
    // Offered in the tree list; true when not set.
    bool AvailableInTreeList(TqvGridItem* AItem) const { return FAvailableInTreeListMap.value(AItem, true); }
    void SetAvailableInTreeList(TqvGridItem* AItem, bool AValue);
    // The caption row of the card view; false when not set.
    bool IsCaptionRowInCardView(TqvGridItem* AItem) const { return FIsCaptionRowInCardViewMap.value(AItem, false); }
    void SetIsCaptionRowInCardView(TqvGridItem* AItem, bool AValue);

    // The item's caption, or its alternate caption when the caption is empty.
    QString GetActualCaption(TqvGridItem* AItem) const;

private:
    void Track(TqvGridItem* AItem);
    void Forget(QObject* AItem);

    QHash<const QObject*, QString> FQvAlternateCaptionMap;
    QHash<const QObject*, bool> FAvailableInCardViewMap;
    QHash<const QObject*, bool> FAvailableInTreeListMap;
    QHash<const QObject*, bool> FIsCaptionRowInCardViewMap;
};

// Per-column properties of a tree list's columns; owned by the tree list.
class TqvCxTreeListWrapper : public QObject {
    Q_OBJECT
public:
    explicit TqvCxTreeListWrapper(TqvGridView* ATreeList);
    // The table-view visibility of a column that the tree list does not offer;
    // false when not set.
    bool VisibleInTableView(TqvGridItem* AColumn) const { return FVisibleInTableViewMap.value(AColumn, false); }
    void SetVisibleInTableView(TqvGridItem* AColumn, bool AValue);
    // How many columns have their table-view visibility remembered.
    int TrackedColumnCount() const { return FVisibleInTableViewMap.size(); }

private:
    // A column that goes leaves the map.
    void Forget(QObject* AColumn);

    QHash<const QObject*, bool> FVisibleInTableViewMap;
};

// Keeps one wrapper per table view and per tree list.
class TqvCxGridManager : public QObject {
    Q_OBJECT
public:
    static TqvCxGridManager* Sole();
    // The view's wrapper, made (owned by the view) on first use.
    static TqvCxGridTableViewWrapper* GetTableViewWrapper(TqvGridView* ATableView);
    static TqvCxTreeListWrapper* GetTreeListWrapper(TqvGridView* ATreeList);
    int WrapperCount() const { return FTableViewWrappers.size() + FTreeListWrappers.size(); }

private:
    QHash<const QObject*, TqvCxGridTableViewWrapper*> FTableViewWrappers;
    QHash<const QObject*, TqvCxTreeListWrapper*> FTreeListWrappers;
};

// Selection, focus and sorting of a table view over a domain data set.
class TqvCxGridTableViewExtender {
public:
    // More selected records than this show the busy box while keys are read.
    static constexpr int BusyFormMinRecords = 50;

    TqvCxGridTableViewExtender(TqvGridView* AGridView, TDomainDataSet* ADomainDataSet);

    // The data set's current object; nullptr without data set.
    TDomainObject* CurrDomainObject() const;
    // Bookmarks of the selected records in selection order; empty without data set.
    std::vector<TBookmark> GetSelectedRecordBookmarks() const;
    // Keys of the selected records in selection order; empty without data set.
    std::vector<int32_t> GetSelectedRecordIDs() const;
    // The view's sorted items in sort priority.
    void GetSortInfo(TDataSetSortInfo* ASortInfo) const;
    bool HasFocusedRecord() const;
    bool HasSelectedRecord() const;
    // Selects the focused record alone.
    void OnlySelectFocusedRecord();
    // Exactly the focused record is selected.
    bool SelectedFocusedRecordOnly() const;

private:
    TqvGridView* FGridView;
    TDomainDataSet* FDomainDataSet;
};

// Lookups, ordering, captions and the copy and sync routines between a table
// view, a card view and a tree list (all TqvGridView; "item" = column or card row).
class TqvCxGridUtils {
public:
    static TqvGridView* GetFirstCxGridBandedTableViewInGrid(TqvGrid* AGrid);
    static TqvGridView* GetFirstCxGridTableViewInGrid(TqvGrid* AGrid);
    static TqvGridView* GetFirstCxGridCardViewInGrid(TqvGrid* AGrid);

    static QString MakeColumnNameOfField(const TqvGridView* AView, const QString& AFieldName);
    static QString ExtractFieldNameInColumnName(const TqvGridView* AView, const QString& AColumnName);

    // The field of the item's data binding; empty without binding.
    static QString GetDBDataBinding(const TqvGridItem* AItem);
    static TCardLayoutDirection GetCardLayoutDirection(TqvCardLayout AGridLayout);
    static TqvCardLayout GetCxCardLayoutDirection(TCardLayoutDirection ALayout);

    // The caption; for a banded column the band path in front ("Contact |
    // Home | Phone"). The actual form uses the alternate caption of an empty one.
    static QString GetColumnCaption(TqvGridItem* AItem);
    static QString GetColumnActualCaption(TqvGridItem* AItem);
    // The last "|" is at the same position and the texts before it are equal
    // (letter case ignored).
    static bool ColumnInSameBand(const QString& ACaption1, const QString& ACaption2);
    // Display order of two items: band index, then index within the band, for
    // banded columns; the item index otherwise; 0 when either is missing.
    static int CompareColumnOrder(TqvGridItem* AColumn1, TqvGridItem* AColumn2);
    // A card caption row goes first; a banded column takes AIndex within its band.
    static void SetColumnPosition(TqvGridItem* AItem, int AIndex);
    static TqvGridItem* GetColumnByFieldName(TqvGridView* ATableView, const QString& AFieldName,
                                             bool AOnlyCanSorting = false);
    // Tree lists: the column named by the convention.
    static TqvGridItem* GetTreeListColumnByFieldName(TqvGridView* ATreeList, const QString& AFieldName);

    // The record key of a tree-list node; the null key for the root (an
    // invalid index) and for a node without key.
    static int32_t GetRecordIDOfNode(TqvGridView* ATreeList, const QModelIndex& ANode);
    static bool IsAncestorNode(const QModelIndex& ANode1, const QModelIndex& ANode2);
    // Selects the nodes of those keys, without firing OnSelectionChanged.
    static void RestoreSelection(TqvGridView* ATreeList, const std::vector<int32_t>& ASelectedInfoIDs);

    // Grid mode on exactly when the data set holds 200 records or more.
    static void AutoSetGridModeProperty(TqvGridDataModel* ADataModeController, int ADataSetRecordCount);
    static constexpr int GridModeMinRecords = 200;

    static void CopyTableViewFields(TqvGridView* AFrom, TqvGridView* ATo);
    static void CopyFieldsFromTableViewToCardView(TqvGridView* AFrom, TqvGridView* ATo);
    static void SyncCaptionsFromTableViewToCardView(TqvGridView* AFrom, TqvGridView* ATo);
    static void SyncLayoutFromTableViewToCardView(TqvGridView* AFrom, TqvGridView* ATo);
    static void CopyFieldsFromTableViewToTreeList(TqvGridView* AFrom, TqvGridView* ATreeList);
    static void SyncCaptionsFromTableViewToTreeList(TqvGridView* AFrom, TqvGridView* ATreeList);
    static void SyncLayoutFromTableViewToTreeList(TqvGridView* AFrom, TqvGridView* ATreeList);
    static void SyncLayoutFromTreeListToTableView(TqvGridView* ATreeList, TqvGridView* ATo);
};
