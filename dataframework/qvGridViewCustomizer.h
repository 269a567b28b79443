#pragma once

// The bridge between a saved grid layout (TGridViewSetting) and a grid
// control: a customizer reads a grid's layout into a setting and applies a
// setting to a grid. Each kind of grid has its own customizer class; the class
// functions make one for a grid, use it and free it.

#include "Object.h"
#include "qvGridViewSetting.h"

#include <QObject>
#include <QString>

class TGridViewCustomizer : public TObject {
public:
    explicit TGridViewCustomizer(QObject* AGrid) : FGrid(AGrid) {}

    virtual QString GetColumnCaptionByColumnName(const QString& AColumnName) = 0;
    virtual QString GetFieldNameByColumnName(const QString& AColumnName) = 0;
    virtual bool AllowSortByColumn(const QString& AColumnName) = 0;
    // The named column takes the width the other visible columns leave.
    virtual void AutoSetStretchColumnWidth(const QString& AStretchColumnName) = 0;
    virtual void LoadFromGrid(TGridViewSetting* AGridViewSetting) = 0;
    virtual void ApplyToGrid(TGridViewSetting* AGridViewSetting) = 0;

    // The class functions, for the customizer class TCustomizer: a new default
    // setting loaded from the grid, as text; loading; applying.
    template <class TCustomizer> static QString GetGridViewSetting(QObject* AGrid)
    {
        TGridViewSetting setting;
        TCustomizer(AGrid).LoadFromGrid(&setting);
        return setting.AsString();
    }
    template <class TCustomizer> static void LoadFromGrid(QObject* AGrid, TGridViewSetting* AGridViewSetting)
    {
        TCustomizer(AGrid).LoadFromGrid(AGridViewSetting);
    }
    template <class TCustomizer> static void ApplyToGrid(QObject* AGrid, TGridViewSetting* AGridViewSetting)
    {
        TCustomizer(AGrid).ApplyToGrid(AGridViewSetting);
    }

protected:
    QObject* FGrid;
};
