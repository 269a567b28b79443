#pragma once

// The column chooser: which columns of a grid layout show and in which order.
// Every column of the layout that is not fixed sits in an invisible check list
// (FAllColumns) in the layout's order; the visible check list shows those the
// current view type can show, with the same checks. Saving writes the order
// and the checks into a layout. Used inside the Customize View dialog and
// alone in the Show Fields dialog.

#include "qvBaseFram.h"
#include "qvGridViewSetting.h"

#include <QStringList>

class QAction;
class QListWidget;
class QListWidgetItem;
class QToolBar;
class TGridViewCustomizer;

class TCustomizeGridColumnsFrame : public TqvBaseFrame {
    Q_OBJECT
public:
    // Neither the setting nor the customizer is owned.
    TCustomizeGridColumnsFrame(QWidget* AOwner, TGridViewSetting* AGridViewSetting,
                               TGridViewCustomizer* AGridViewCustomizer, TGridViewType AGridViewType);
    ~TCustomizeGridColumnsFrame() override;

    // Whether the column at AIndex of the shown captions may move by ADelta
    // (-1 up, +1 down): the neighbour exists and both are in the same band.
    static bool CanMoveColumn(const QStringList& ACaptions, int AIndex, int ADelta);

    TGridViewType GridViewType() const { return FGridViewType; }
    // Shows the columns the view type can show (the checks stay).
    void SetGridViewType(TGridViewType AValue);
    // Without a ticked column: says so and aborts (EAbort).
    void CheckData();
    // The order and the checks into the frame's own setting, or into another
    // setting (its columns found by name). Fixed columns are not touched:
    // they keep their places, and the chosen order fills the others.
    void SaveData();
    void SaveData(TGridViewSetting* AGridViewSetting);

    QListWidget* clbColumns() const { return FclbColumns; }
    // The invisible list of every column that is not fixed.
    QListWidget* AllColumns() const { return FAllColumns; }
    QToolBar* tbColumns() const { return FtbColumns; }
    QAction* actMoveUp() const { return FactMoveUp; }
    QAction* actMoveDown() const { return FactMoveDown; }
    // The column an item of either list carries.
    static TGridColumnInfo* ColumnOf(const QListWidgetItem* AItem);

private:
    bool ShownFor(TGridColumnInfo* AColumn, TGridViewType AGridViewType) const;
    void FillAllColumns();
    void RebuildVisibleList();
    void ItemChanged(QListWidgetItem* AItem);
    void UpdateActions();
    void Move(int ADelta);
    int AllColumnsIndexOf(const TGridColumnInfo* AColumn) const;
    QStringList VisibleCaptions() const;

    TGridViewSetting* FGridViewSetting;
    TGridViewCustomizer* FGridViewCustomizer;
    TGridViewType FGridViewType;
    QListWidget* FAllColumns;
    QListWidget* FclbColumns;
    QToolBar* FtbColumns;
    QAction* FactMoveUp;
    QAction* FactMoveDown;
    bool FFilling = false;
};
