#pragma once

// The customizer of the record lists' grid (TqvGrid): its first banded table
// view (else its first table view) and its first card view.

#include "qvCxGrid.h"
#include "qvGridViewCustomizer.h"

class TcxGridViewCustomizer : public TGridViewCustomizer {
public:
    explicit TcxGridViewCustomizer(QObject* AGrid);

    // The caption the column shows; empty when the table view has no such item.
    QString GetColumnCaptionByColumnName(const QString& AColumnName) override;
    // The item's data field; empty when there is no such item.
    QString GetFieldNameByColumnName(const QString& AColumnName) override;
    // The item exists, allows sorting and is offered for customisation.
    bool AllowSortByColumn(const QString& AColumnName) override;
    void AutoSetStretchColumnWidth(const QString& AStretchColumnName) override;
    void LoadFromGrid(TGridViewSetting* AGridViewSetting) override;
    void ApplyToGrid(TGridViewSetting* AGridViewSetting) override;

    TqvGridView* TableView() const { return FTableView; }
    TqvGridView* CardView() const { return FCardView; }

private:
    void ApplyToView(TqvGridView* AView, TGridViewSetting* AGridViewSetting);

    TqvGrid* FCxGrid;
    TqvGridView* FTableView = nullptr;
    TqvGridView* FCardView = nullptr;
};
