/*
 * Carries a grid's layout to and from a TGridViewSetting: column order, widths, visibility,
 * sorting, and the card view's width and direction. The constructor looks up the table view and
 * the card view once; the other methods work on those two pointers, either of which may be null.
 * LoadFromGrid reads columns from the table view alone, so the settings hold that view's column
 * names. ApplyToGrid runs ApplyToView over the table view and then the card view, where those
 * names are translated through the data field.
 */
#include "qvCxGridViewCustomizer.h"

#include "qvCxGridExtender.h"

#include <functional>

TcxGridViewCustomizer::TcxGridViewCustomizer(QObject* AGrid)
    : TGridViewCustomizer(AGrid), FCxGrid(qobject_cast<TqvGrid*>(AGrid))
{
    // An object that is no TqvGrid leaves both views null; the column lookups then answer empty or
    // false.
    if (!FCxGrid)
        return;
    FTableView = TqvCxGridUtils::GetFirstCxGridBandedTableViewInGrid(FCxGrid);
    if (!FTableView)
        FTableView = TqvCxGridUtils::GetFirstCxGridTableViewInGrid(FCxGrid);
    FCardView = TqvCxGridUtils::GetFirstCxGridCardViewInGrid(FCxGrid);
}

QString TcxGridViewCustomizer::GetColumnCaptionByColumnName(const QString& AColumnName)
{
    TqvGridItem* item = FTableView ? FTableView->FindItemByName(AColumnName) : nullptr;
    return item ? TqvCxGridUtils::GetColumnActualCaption(item) : QString();
}

QString TcxGridViewCustomizer::GetFieldNameByColumnName(const QString& AColumnName)
{
    TqvGridItem* item = FTableView ? FTableView->FindItemByName(AColumnName) : nullptr;
    return item ? item->FieldName() : QString();
}

bool TcxGridViewCustomizer::AllowSortByColumn(const QString& AColumnName)
{
    TqvGridItem* item = FTableView ? FTableView->FindItemByName(AColumnName) : nullptr;
    return item && item->AllowSorting() && item->VisibleForCustomization();
}

void TcxGridViewCustomizer::AutoSetStretchColumnWidth(const QString& AStretchColumnName)
{
    TqvGridItem* stretch = FTableView ? FTableView->FindItemByName(AStretchColumnName) : nullptr;
    if (!stretch || !stretch->Visible())
        return;
    int others = 0;
    for (int i = 0; i < FTableView->ItemCount(); ++i) {
        TqvGridItem* item = FTableView->Items(i);
        if (item != stretch && item->Visible())
            others += item->Width();
    }
    TqvGridViewUpdate update(FTableView);
    // The column takes what the other visible ones leave: with a client width of 800 and others of
    // 200 and 150 it gets 450.
    stretch->SetWidth(FTableView->ClientWidth() - others);
}

void TcxGridViewCustomizer::LoadFromGrid(TGridViewSetting* AGridViewSetting)
{
    if (FCardView) {
        AGridViewSetting->SetCardWidth(FCardView->CardWidth());
        AGridViewSetting->SetCardLayoutDirection(TqvCxGridUtils::GetCardLayoutDirection(FCardView->LayoutDirection()));
    }
    // Cleared before the test for a table view, so a grid without one yields an empty list and no
    // leftovers from an earlier load.
    AGridViewSetting->ClearColumns();
    if (!FTableView)
        return;
    for (TqvGridItem* item : FTableView->ModelItems())
        AGridViewSetting->AddColumn(item->Name(), item->Width(), item->Visible(), !item->VisibleForCustomization());
    TqvGridView* view = FTableView;
    // The columns were added in the order of ModelItems; this puts them in the order
    // CompareColumnOrder gives, which ApplyToView later uses as positions.
    AGridViewSetting->SortColumn([view](const QString& AName1, const QString& AName2) {
        return TqvCxGridUtils::CompareColumnOrder(view->FindItemByName(AName1), view->FindItemByName(AName2));
    });
    TqvCxGridTableViewExtender(FTableView, nullptr).GetSortInfo(AGridViewSetting->SortInfo());
}

void TcxGridViewCustomizer::ApplyToGrid(TGridViewSetting* AGridViewSetting)
{
    TqvGridUpdate update(FCxGrid);
    if (FTableView)
        ApplyToView(FTableView, AGridViewSetting);
    if (FCardView) {
        ApplyToView(FCardView, AGridViewSetting);
        TqvGridViewUpdate cardUpdate(FCardView);
        FCardView->SetLayoutDirection(
            TqvCxGridUtils::GetCxCardLayoutDirection(AGridViewSetting->CardLayoutDirection()));
        FCardView->SetCardWidth(AGridViewSetting->CardWidth());
    }
}

void TcxGridViewCustomizer::ApplyToView(TqvGridView* AView, TGridViewSetting* AGridViewSetting)
{
    const bool isCard = AView->Kind() == TqvGridViewKind::gvkCard;
    if (isCard && AView->ItemCount() == 0)
        return;
    TqvGridViewUpdate update(AView);
    TqvGridBand* previousBand = nullptr;
    int bandNumber = 0;
    for (int i = 0; i < AGridViewSetting->ColumnCount(); ++i) {
        TGridColumnInfo* column = AGridViewSetting->Columns(i);
        TqvGridItem* item = nullptr;
        if (isCard) {
            // The settings name the table view's columns, so a card row is found in two steps:
            // table column to data field, then field to the card view's item name.
            const QString field =
                FTableView ? TqvCxGridUtils::ExtractFieldNameInColumnName(FTableView, column->ColumnName()) : QString();
            item = AView->FindItemByName(TqvCxGridUtils::MakeColumnNameOfField(AView, field));
        } else {
            item = AView->FindItemByName(column->ColumnName());
        }
        if (!item)
            continue;
        // Bands are numbered as the settings' columns reach them: columns in bands A, A, B give A
        // index 0 and B index 1. This stands before the skip below, so a fixed hidden column still
        // places its band.
        if (AView->Kind() == TqvGridViewKind::gvkBandedTable && item->Band() && item->Band() != previousBand) {
            item->Band()->SetColIndex(bandNumber++);
            previousBand = item->Band();
        }
        if (!item->VisibleForCustomization() && column->Fixed())
            continue; // fixed in place and hidden from the user
        if (isCard && item->Kind() == TqvCardRowKind::crkCaption)
            item->SetVisible(true);
        else
            item->SetVisible(column->Visible());
        // The order of these assignments decides: being fixed overrides the stored visibility, and
        // a column not offered for customisation ends up hidden whatever was set before.
        if (item->VisibleForCustomization() && column->Fixed())
            item->SetVisible(true);
        if (!item->VisibleForCustomization())
            item->SetVisible(false);
        if (!isCard && item->AllowHorzSizing())
            item->SetWidth(column->Width());
        TqvCxGridUtils::SetColumnPosition(item, i);
    }
    if (AView->IsTableView()) {
        // Old sort orders go first, as a column absent from the settings' sort fields is not
        // visited below.
        AView->ClearSorting();
        TDataSetSortInfo* sort = AGridViewSetting->SortInfo();
        for (int i = 0; i < sort->FieldCount(); ++i) {
            TqvGridItem* item = TqvCxGridUtils::GetColumnByFieldName(AView, sort->GetFieldName(i));
            if (!item)
                continue;
            switch (sort->GetSortDirection(i)) {
            case TSortDirection::sdAscending:
                item->SetSortOrder(TqvGridSortOrder::soAscending);
                break;
            case TSortDirection::sdDescending:
                item->SetSortOrder(TqvGridSortOrder::soDescending);
                break;
            default:
                item->SetSortOrder(TqvGridSortOrder::soNone);
                break;
            }
        }
    }
}
