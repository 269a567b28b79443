#include "ProgramPicture.h"

#include "qvGraphicsUtils.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The picture is drawn on a 32 x 32 grid and scaled to the asked size.
constexpr qreal ProgramGridSize = 32.0;

const QColor OrganizerCover(0x2F, 0x6D, 0xB5);
const QColor OrganizerCoverEdge(0x1C, 0x47, 0x7A);
const QColor OrganizerPage(0xFF, 0xFF, 0xFF);
const QColor OrganizerHeader(0xD9, 0x43, 0x3B);
const QColor OrganizerDay(0x9A, 0xA5, 0xB4);
const QColor OrganizerToday(0x2F, 0x6D, 0xB5);
const QColor OrganizerRing(0x4A, 0x55, 0x68);

void DrawOrganizer(QPainter& APainter)
{
    // the binder's cover
    APainter.setPen(QPen(OrganizerCoverEdge, 1.0));
    APainter.setBrush(OrganizerCover);
    APainter.drawRoundedRect(QRectF(2.5, 2.5, 27.0, 27.0), 5.0, 5.0);
    // the calendar page with its header
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(OrganizerPage);
    APainter.drawRoundedRect(QRectF(7.0, 8.0, 18.0, 18.0), 1.5, 1.5);
    QPainterPath header;
    header.addRoundedRect(QRectF(7.0, 8.0, 18.0, 5.5), 1.5, 1.5);
    header.addRect(QRectF(7.0, 11.0, 18.0, 2.5));
    APainter.setBrush(OrganizerHeader);
    APainter.drawPath(header.simplified());
    // the days: three rows of three, the middle one today
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            APainter.setBrush(row == 1 && column == 1 ? OrganizerToday : OrganizerDay);
            APainter.drawRect(QRectF(9.5 + column * 5.0, 15.5 + row * 3.5, 3.0, 2.0));
        }
    // the rings that hold the page
    APainter.setPen(QPen(OrganizerRing, 1.6, Qt::SolidLine, Qt::RoundCap));
    APainter.setBrush(Qt::NoBrush);
    for (const qreal x : {12.0, 20.0})
        APainter.drawLine(QPointF(x, 5.5), QPointF(x, 10.5));
}

} // namespace

QPixmap DrawProgramPicture(QSize ASize)
{
    return TGraphicsUtils::DrawGridPicture(ASize, ProgramGridSize, &DrawOrganizer);
}

QIcon ProgramIcon()
{
    return TGraphicsUtils::DrawnIcon(QStringLiteral("pim-program"), {16, 22, 24, 32, 48, 64, 128, 256},
                                     &DrawProgramPicture);
}
