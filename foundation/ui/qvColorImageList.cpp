/*
 * Draws a framed colour square for each request and appends it to a list, whose positions serve as
 * the image indexes.
 */
#include "qvColorImageList.h"

#include "qvGraphicsUtils.h"

#include <QPainter>

TqvColorImageList::TqvColorImageList(QObject* AOwner) : QObject(AOwner) {}

int TqvColorImageList::IndexOfColor(TColor AColor)
{
    QPixmap swatch(16, 16);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    const QColor fill = (AColor == clDefault || AColor == clNone) ? TGraphicsUtils::ColorToQColor(clWindow)
                                                                  : TGraphicsUtils::ColorToQColor(AColor);
    painter.setPen(Qt::black);
    painter.setBrush(fill);
    painter.drawRect(1, 1, 14, 14);
    // The painter has to finish before the pixmap is copied into the list, as a pixmap should not
    // be shared while being painted on.
    painter.end();
    FImages << swatch;
    return static_cast<int>(FImages.size()) - 1;
}

#include "moc_qvColorImageList.cpp"
