/*
 * Draws a two-pixel separator either as the frame's own bevel or as two lines in the current
 * painter's separator colours. ApplyOrientation fixes the thickness through size limits and is run
 * again after each resize. A skin change only needs a repaint, because the colours are fetched
 * while painting.
 */
#include "qvSepLine.h"

#include "qvGraphicsUtils.h"
#include "qvOfficeTheme.h"
#include "qvWindowMessages.h"

#include <QPainter>

TqvSepLine::TqvSepLine(QWidget* AParent) : QFrame(AParent)
{
    setFrameShadow(QFrame::Sunken);
    resize(60, 2);
    ApplyOrientation();
}

void TqvSepLine::SetOrientation(TqvSepLineOrientation AOrientation)
{
    if (AOrientation == FOrientation)
        return;
    FOrientation = AOrientation;
    // Taken before ApplyOrientation, whose new limits can already change the size. A horizontal 60
    // x 2 line turns into 2 x 60.
    const QSize old = size();
    ApplyOrientation();
    if (AOrientation == TqvSepLineOrientation::sloVertical)
        resize(2, old.height() <= 2 ? 60 : old.height());
    else
        resize(old.width() <= 2 ? 60 : old.width(), 2);
}

void TqvSepLine::SetOfficeSectionStyle(bool AValue)
{
    FOfficeSectionStyle = AValue;
    update();
}

void TqvSepLine::ApplyOrientation()
{
    // Changing the limits can resize the widget, and resizeEvent calls back here; the flag ends
    // that recursion.
    if (FApplying)
        return;
    FApplying = true;
    // the thickness is a size constraint, so any later resize keeps it
    setMinimumSize(0, 0);
    // Lifts the limits of the former orientation first; otherwise a line turned vertical would
    // keep its height fixed at 2.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (FOrientation == TqvSepLineOrientation::sloHorizontal) {
        setFrameShape(QFrame::HLine);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(2);
    } else {
        setFrameShape(QFrame::VLine);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setFixedWidth(2);
    }
    FApplying = false;
}

void TqvSepLine::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    ApplyOrientation();
}

bool TqvSepLine::event(QEvent* AEvent)
{
    if (AEvent->type() == qvWindowMessages::SkinChanged) {
        update();
        return true;
    }
    return QFrame::event(AEvent);
}

void TqvSepLine::paintEvent(QPaintEvent* AEvent)
{
    if (!FOfficeSectionStyle) {
        QFrame::paintEvent(AEvent);
        return;
    }
    QPainter painter(this);
    const QColor first = TGraphicsUtils::ColorToQColor(TqvOfficeColors::GetSeparatorColor());
    const QColor second = TGraphicsUtils::ColorToQColor(TqvOfficeColors::GetSeparatorColorTo());
    if (FOrientation == TqvSepLineOrientation::sloHorizontal) {
        // Row 0 takes the first colour and row 1 the second, filling the thickness of 2; the
        // vertical case does the same with columns.
        painter.setPen(first);
        painter.drawLine(0, 0, width(), 0);
        painter.setPen(second);
        painter.drawLine(0, 1, width(), 1);
    } else {
        painter.setPen(first);
        painter.drawLine(0, 0, 0, height());
        painter.setPen(second);
        painter.drawLine(1, 0, 1, height());
    }
}

#include "moc_qvSepLine.cpp"
