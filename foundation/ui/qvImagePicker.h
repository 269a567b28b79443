#pragma once

// A grid of the pictures of an image list from which the user picks one with
// the mouse: always 10 columns and as many rows as the pictures need, the
// picture under the mouse highlighted and the chosen one selected. The
// rich-text editor's face button shows one in its drop-down.

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

#include "qvImageList.h"

class TqvImagePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int ColCount = 10;
    // Space around a picture inside its cell (3 on each side).
    static constexpr int CellSpacing = 6;

    explicit TqvImagePicker(QWidget* AOwner = nullptr);

    // The pictures (not owned; the picker forgets a list that is destroyed).
    TqvImageList* Images() const { return FImages; }
    void SetImages(TqvImageList* AValue);
    // The selected picture, -1 for none.
    int SelImageIndex() const { return FSelImageIndex; }
    void SetSelImageIndex(int AValue);
    // The picture under the mouse, -1 for none.
    int HotImageIndex() const { return FHotImageIndex; }

    // With AutoSize the control takes the size its pictures need.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool AValue);
    // The border inside the control's edge that insets its client area.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int AValue);
    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor& AValue);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& AValue);

    int ImageCount() const;
    int RowCount() const { return (ImageCount() + ColCount - 1) / ColCount; }
    // The area the cells share: the control inset by the border.
    QRect ClientRect() const;
    // The cell of a picture (counted row by row from the top left).
    QRect CellRect(int AIndex) const;
    // The picture whose cell holds the point; -1 outside every picture.
    int ImageIndexAt(const QPoint& APoint) const;
    // The size AutoSize gives.
    QSize AutoSizeValue() const;

    QSize sizeHint() const override;

    // Runs when the user picks a picture with the left button (not while a
    // held button drags the selection, nor when the program sets it).
    std::function<void()> OnChange;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;

private:
    void SetHotImageIndex(int AValue);
    void AdjustSize();

    QPointer<TqvImageList> FImages;
    int FSelImageIndex = -1;
    int FHotImageIndex = -1;
    bool FAutoSize = true;
    int FBorderWidth = 2;
    QColor FBorderColor;
    QColor FColor;
};
