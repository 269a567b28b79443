/*
 * Lays out an image list as a ten-column grid and turns mouse positions into a hot and a selected
 * index. Painting and hit testing both take their cells from CellRect, so what is drawn and what
 * reacts to the mouse agree. Changes to the list or the border recompute the fixed size while
 * automatic sizing is on; index changes only repaint.
 */
#include "qvImagePicker.h"

#include "qvImageList.h"
#include "qvUIUtils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

TqvImagePicker::TqvImagePicker(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("qvImagePicker"));
    // Holds because paintEvent fills the whole control first; Qt then doesn't erase the
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is down and no hot picture would show.
    setMouseTracking(true);
    FColor = palette().color(QPalette::Base);
    FBorderColor = palette().color(QPalette::Mid);
    AdjustSize();
}

void TqvImagePicker::SetImages(TqvImageList* AValue)
{
    if (FImages == AValue)
        return;
    FImages = AValue;
    // QPointer is already null when destroyed() is emitted, so AdjustSize computes the size of an
    // empty picker: 64 x 4 with the default border.
    if (AValue)
        TUIUtils::ConnectGuarded(AValue, &QObject::destroyed, this, [this] {
            FHotImageIndex = -1;
            AdjustSize();
        });
    FHotImageIndex = -1;
    AdjustSize();
    update();
}

// Takes any index unchecked; one without a picture simply shows no selection. OnChange is not run
// here but by the mouse press.
void TqvImagePicker::SetSelImageIndex(int AValue)
{
    if (AValue == FSelImageIndex)
        return;
    FSelImageIndex = AValue;
    update();
}

void TqvImagePicker::SetHotImageIndex(int AValue)
{
    if (AValue == FHotImageIndex)
        return;
    FHotImageIndex = AValue;
    update();
}

void TqvImagePicker::SetAutoSize(bool AValue)
{
    FAutoSize = AValue;
    AdjustSize();
}

void TqvImagePicker::SetBorderWidth(int AValue)
{
    FBorderWidth = qMax(0, AValue);
    AdjustSize();
    update();
}

void TqvImagePicker::SetBorderColor(const QColor& AValue)
{
    FBorderColor = AValue;
    update();
}

void TqvImagePicker::SetColor(const QColor& AValue)
{
    FColor = AValue;
    update();
}

int TqvImagePicker::ImageCount() const
{
    return FImages ? FImages->Count() : 0;
}

QRect TqvImagePicker::ClientRect() const
{
    return rect().adjusted(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
}

// Each edge is computed from the whole client width or height, so neighbouring cells meet without
// gaps and spread the remainder: a client width of 105 gives columns starting at 0, 10, 21 and 31.
// An index past the last picture isn't rejected here. No rows gives an empty rectangle and avoids
// a division by zero.
QRect TqvImagePicker::CellRect(int AIndex) const
{
    const int rows = RowCount();
    if (AIndex < 0 || rows == 0)
        return {};
    const QRect client = ClientRect();
    const int col = AIndex % ColCount;
    const int row = AIndex / ColCount;
    const int left = client.left() + col * client.width() / ColCount;
    const int right = client.left() + (col + 1) * client.width() / ColCount;
    const int top = client.top() + row * client.height() / rows;
    const int bottom = client.top() + (row + 1) * client.height() / rows;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Points on the border or in the unused cells of the last row give -1; with 85 pictures that row
// has five of those.
int TqvImagePicker::ImageIndexAt(const QPoint& APoint) const
{
    for (int i = 0; i < ImageCount(); ++i)
        if (CellRect(i).contains(APoint))
            return i;
    return -1;
}

// With 85 pictures of 20 x 20 and a border of 2, there are 9 rows and the size is 264 x 238.
QSize TqvImagePicker::AutoSizeValue() const
{
    const QSize image = FImages ? FImages->ImageSize() : QSize(0, 0);
    return {2 * FBorderWidth + ColCount * (image.width() + CellSpacing),
            2 * FBorderWidth + RowCount() * (image.height() + CellSpacing)};
}

QSize TqvImagePicker::sizeHint() const
{
    return AutoSizeValue();
}

void TqvImagePicker::AdjustSize()
{
    if (!FAutoSize)
        return;
    setFixedSize(AutoSizeValue());
    updateGeometry();
}

void TqvImagePicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), FColor);
    // The border: a line in the border colour at the control's edge.
    if (FBorderWidth > 0) {
        // The line stays one pixel wide whatever FBorderWidth is; the width only sets how far the
        // cells are inset.
        painter.setPen(FBorderColor);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QPalette& colors = palette();
    for (int i = 0; i < ImageCount(); ++i) {
        const QRect cell = CellRect(i);
        // Selection wins over the hot state, so a selected picture under the mouse gets no raised
        // edge.
        if (i == FSelImageIndex) {
            QColor fill = colors.color(QPalette::Highlight);
            fill.setAlpha(60);
            painter.fillRect(cell, fill);
            painter.setPen(colors.color(QPalette::Highlight));
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        } else if (i == FHotImageIndex) {
            // a raised edge: light above and left, dark below and right
            painter.setPen(colors.color(QPalette::Light));
            painter.drawLine(cell.topLeft(), cell.topRight());
            painter.drawLine(cell.topLeft(), cell.bottomLeft());
            painter.setPen(colors.color(QPalette::Dark));
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
            painter.drawLine(cell.topRight(), cell.bottomRight());
        }
        painter.drawPixmap(cell.topLeft() + QPoint(CellSpacing / 2, CellSpacing / 2), FImages->Image(i));
    }
}

void TqvImagePicker::mousePressEvent(QMouseEvent* AEvent)
{
    QWidget::mousePressEvent(AEvent);
    if (AEvent->button() != Qt::LeftButton)
        return;
    const int index = ImageIndexAt(AEvent->position().toPoint());
    if (index < 0)
        return;
    SetSelImageIndex(index);
    // Runs even when the picture was already selected, so clicking the same one again counts as a
    // pick. It comes last, when the new selection can already be read.
    if (OnChange)
        OnChange();
}

void TqvImagePicker::mouseMoveEvent(QMouseEvent* AEvent)
{
    QWidget::mouseMoveEvent(AEvent);
    const int index = ImageIndexAt(AEvent->position().toPoint());
    // Dragging off the pictures keeps the last selection. The hot index changes only with no
    // button held, so it stays as it was during a drag.
    if (AEvent->buttons() & Qt::LeftButton) {
        if (index >= 0)
            SetSelImageIndex(index);
    } else if (AEvent->buttons() == Qt::NoButton) {
        SetHotImageIndex(index);
    }
}

void TqvImagePicker::leaveEvent(QEvent* AEvent)
{
    QWidget::leaveEvent(AEvent);
    SetHotImageIndex(-1);
}

#include "moc_qvImagePicker.cpp"
