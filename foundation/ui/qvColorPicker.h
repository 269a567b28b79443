#pragma once

#include "Graphics.h"

#include <QPushButton>
#include <QVector>
#include <QWidget>

class QMenu;

// A colour picker control: a grid of forty standard colours (eight to a
// row, darkest first) with the chosen one framed, and a "More Colors..."
// button below that opens the colour dialog (TqvColorDialog) for any other.
// Clicking a cell chooses its colour. ColorChanged fires when the colour
// changes, by the user or by SetColor; ColorPicked when the user chose a
// colour (a cell, or OK in the dialog). In a drop-down menu the picker closes
// the menu once a colour is chosen, and before the dialog opens. With colour
// hints on, a cell's tip is its red, green and blue value.
class TqvColorPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 8;
    static constexpr int CellSize = 18;
    static constexpr int CellGap = 2;

    explicit TqvColorPicker(QWidget* AParent = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor AColor);
    bool ShowColorHints() const { return FShowColorHints; }
    void SetShowColorHints(bool AValue);
    // Whether the "More Colors..." button shows (a menu that offers its own
    // command for the dialog hides it).
    bool ShowMoreColors() const { return !FMoreColors->isHidden(); }
    void SetShowMoreColors(bool AValue) { FMoreColors->setHidden(!AValue); }

    // The grid's colours, row by row.
    static const QVector<TColor>& StandardColors();
    // The cell of the grid's colour at a point of Cells() (-1: none), and a cell's rectangle there.
    int CellAt(const QPoint& APos) const;
    static QRect CellRect(int ACell);
    // The cell of the chosen colour; -1 when the grid does not hold it.
    int SelectedCell() const;
    // The widget that draws the cells, and the "More Colors..." button.
    QWidget* Cells() const { return FCells; }
    QPushButton* MoreColorsButton() const { return FMoreColors; }

    // Chooses a cell's colour as a click does.
    void PickCell(int ACell);
    // Opens the colour dialog on the colour; true when a colour was chosen.
    bool Pick();

signals:
    void ColorChanged();
    void ColorPicked();

private:
    friend class TqvColorCells;
    // Closes the drop-down menus the picker sits in.
    void CloseMenus();

    TColor FColor = clWhite;
    bool FShowColorHints = true;
    int FHotCell = -1;
    QWidget* FCells = nullptr;
    QPushButton* FMoreColors = nullptr;
};

// A colour edit: a button that shows its colour as a swatch (its red, green
// and blue value in the tip) and drops down a TqvColorPicker when clicked.
class TqvColorEdit : public QPushButton {
    Q_OBJECT
public:
    explicit TqvColorEdit(QWidget* AParent = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor AColor);
    // The drop-down menu and the picker in it.
    QMenu* DropDown() const { return FDropDown; }
    TqvColorPicker* Picker() const { return FPicker; }

signals:
    void ColorChanged();

private:
    void UpdateLook();

    TColor FColor = clWhite;
    QMenu* FDropDown = nullptr;
    TqvColorPicker* FPicker = nullptr;
};
