#include "AttachmentPicture.h"

#include "qvGraphicsUtils.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// The picture is drawn on a 16 x 16 grid and scaled to the asked size.
constexpr qreal GridSize = 16.0;

const QColor WireColor(0x4A, 0x55, 0x68);

// An upright clip of three wires and two bends, tilted afterwards.
QPainterPath Clip()
{
    QPainterPath path;
    path.moveTo(6.5, 5.0);
    path.lineTo(6.5, 11.0);
    // the inner bend at the bottom
    path.arcTo(QRectF(6.5, 9.5, 3.0, 3.0), 180.0, 180.0);
    path.lineTo(9.5, 3.5);
    // the outer bend at the top
    path.arcTo(QRectF(4.5, 1.0, 5.0, 5.0), 0.0, 180.0);
    path.lineTo(4.5, 12.0);
    return path;
}

} // namespace

QPixmap DrawAttachmentPicture(QSize ASize)
{
    return TGraphicsUtils::DrawGridPicture(ASize, GridSize, [](QPainter& APainter) {
        APainter.translate(GridSize / 2, GridSize / 2);
        APainter.rotate(40.0);
        APainter.scale(1.2, 1.2);
        APainter.translate(-7.0, -6.75);
        APainter.setPen(QPen(WireColor, 1.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        APainter.setBrush(Qt::NoBrush);
        APainter.drawPath(Clip());
    });
}

QIcon AttachmentIcon()
{
    return TGraphicsUtils::DrawnIcon(QStringLiteral("qv-attachment"), {16, 32}, &DrawAttachmentPicture);
}
