#pragma once

#include "Graphics.h"

#include <QPushButton>

// A colour picker control: a button that shows its colour as a swatch (its
// red, green and blue value in the tip), and opens the colour dialog (TqvColorDialog) when
// clicked. ColorChanged fires when the colour changes, by the dialog or by
// SetColor.
class TqvColorPicker : public QPushButton {
    Q_OBJECT
public:
    explicit TqvColorPicker(QWidget* AParent = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor AColor);
    // Opens the colour dialog on the colour; true when a colour was chosen.
    bool Pick();

signals:
    void ColorChanged();

private:
    void UpdateLook();

    TColor FColor = clWhite;
};
