/*
 * Paints the diary's weather, mood and idea pictures with vector shapes. DrawDiaryIconPicture
 * rejects kinds and sizes that have no picture, then passes DrawGridPicture a callback that runs
 * DrawKind, which builds the picture from the shared helpers. All of them work on one painter, and
 * Sun, Cloud and Head leave their pen and brush set, so later strokes depend on what ran before.
 * Shapes are painted from back to front, and later ones cover earlier ones.
 */
#include "DiaryIconPictures.h"

#include "qvGraphicsUtils.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// Every picture is drawn on a 16 x 16 grid and scaled to the asked size.
constexpr qreal GridSize = 16.0;

// The sun, face, bulb and heart each pair a fill with a darker outline; both cloud fills share one
// outline colour.
const QColor SunFill(0xFF, 0xC8, 0x3D);
const QColor SunLine(0xD9, 0x8C, 0x00);
const QColor CloudFill(0xF7, 0xF9, 0xFB);
const QColor GreyCloudFill(0xC3, 0xCB, 0xD5);
const QColor CloudLine(0x6E, 0x7B, 0x8C);
const QColor WaterBlue(0x25, 0x78, 0xDC);
const QColor FaceFill(0xFF, 0xD8, 0x4D);
const QColor FaceLine(0xB5, 0x7A, 0x00);
const QColor FaceFeature(0x4D, 0x33, 0x00);
const QColor BulbFill(0xFF, 0xF0, 0x8A);
const QColor BulbLine(0xC7, 0x93, 0x00);
const QColor BulbBase(0x8A, 0x92, 0x9E);
const QColor HeartFill(0xE2, 0x2D, 0x4B);
const QColor HeartLine(0x9E, 0x12, 0x2C);

// Round caps and joins keep the short strokes from ending in hard corners.
QPen Line(const QColor& AColor, qreal AWidth)
{
    return QPen(AColor, AWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Sun(QPainter& APainter, QPointF ACentre, qreal ARadius)
{
    APainter.setPen(Line(SunLine, 1.1));
    // Eight rays, 45 degrees apart, start at 1.4 radii and so leave a gap around the disc. With a
    // radius of 3.6 they run from 5.04 to 7.02 units from the centre; around (8, 8) the tips stay
    // inside the grid.
    for (int i = 0; i < 8; ++i) {
        const qreal angle = i * std::numbers::pi / 4;
        const QPointF direction(std::cos(angle), std::sin(angle));
        APainter.drawLine(ACentre + direction * (ARadius * 1.4), ACentre + direction * (ARadius * 1.95));
    }
    APainter.setPen(Line(SunLine, 0.9));
    APainter.setBrush(SunFill);
    APainter.drawEllipse(ACentre, ARadius, ARadius);
}

// A cloud filling ABox: a flat base with a small and a large bump on top.
void Cloud(QPainter& APainter, const QRectF& ABox, const QColor& AFill)
{
    const qreal w = ABox.width();
    const qreal h = ABox.height();
    QPainterPath base;
    // The base takes the lower 55 percent of the box, and a corner radius of about half its height
    // rounds the ends. Both bumps reach below its top edge, so the three shapes overlap.
    base.addRoundedRect(QRectF(ABox.left(), ABox.top() + h * 0.45, w, h * 0.55), h * 0.27, h * 0.27);
    QPainterPath small;
    small.addEllipse(QRectF(ABox.left() + w * 0.1, ABox.top() + h * 0.28, w * 0.42, h * 0.6));
    QPainterPath large;
    large.addEllipse(QRectF(ABox.left() + w * 0.34, ABox.top(), w * 0.52, h * 0.82));
    APainter.setPen(Line(CloudLine, 0.9));
    APainter.setBrush(AFill);
    // Uniting the shapes first gives a single outline; drawn one by one, their edges would show as
    // lines inside the cloud.
    APainter.drawPath(base.united(small).united(large));
}

// A face: the round head; the features follow.
void Head(QPainter& APainter)
{
    APainter.setPen(Line(FaceLine, 0.9));
    APainter.setBrush(FaceFill);
    APainter.drawEllipse(QPointF(8, 8), 6.9, 6.9);
    // The feature pen and the empty brush stay set for the caller: brows and mouths are drawn with
    // them, and a brush left on would fill the curves.
    APainter.setPen(Line(FaceFeature, 1.15));
    APainter.setBrush(Qt::NoBrush);
}

void OpenEyes(QPainter& APainter)
{
    // Saving and restoring brings back the pen and empty brush from Head, which the mouth drawn
    // next relies on.
    APainter.save();
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(FaceFeature);
    APainter.drawEllipse(QPointF(5.6, 6.2), 0.95, 1.15);
    APainter.drawEllipse(QPointF(10.4, 6.2), 0.95, 1.15);
    APainter.restore();
}

void Curve(QPainter& APainter, QPointF AFrom, QPointF AControl, QPointF ATo)
{
    QPainterPath path(AFrom);
    // The curve is pulled towards the control point without touching it; at its middle it is
    // halfway between the control point and the midpoint of the two ends.
    path.quadTo(AControl, ATo);
    APainter.drawPath(path);
}

void DrawKind(QPainter& APainter, TDiaryIconKind AKind)
{
    switch (AKind) {
    case TDiaryIconKind::dikFine:
        Sun(APainter, QPointF(8, 8), 3.6);
        break;
    case TDiaryIconKind::dikPartlyCloudy:
        // The sun comes first so that the cloud hides its lower right part.
        Sun(APainter, QPointF(5.6, 5.6), 2.7);
        Cloud(APainter, QRectF(3.2, 6.8, 12.2, 7.6), CloudFill);
        break;
    case TDiaryIconKind::dikCloudy:
        Cloud(APainter, QRectF(0.6, 2.2, 10.8, 7.2), GreyCloudFill);
        Cloud(APainter, QRectF(3.6, 5.8, 11.8, 8.4), CloudFill);
        break;
    case TDiaryIconKind::dikRain:
        Cloud(APainter, QRectF(1.0, 1.2, 14.0, 8.4), GreyCloudFill);
        APainter.setPen(Line(WaterBlue, 1.4));
        // Each drop slants down to the left, as from (4.8, 11.2) to (3.6, 14.6), and starts below
        // the cloud, which ends at 9.6.
        for (const qreal x : {4.8, 8.3, 11.8})
            APainter.drawLine(QPointF(x, 11.2), QPointF(x - 1.2, 14.6));
        break;
    case TDiaryIconKind::dikSnow:
        Cloud(APainter, QRectF(1.0, 1.2, 14.0, 8.4), CloudFill);
        APainter.setPen(Line(WaterBlue, 0.9));
        for (const QPointF centre : {QPointF(4.4, 12.6), QPointF(8.0, 14.0), QPointF(11.6, 12.6)})
            for (int i = 0; i < 3; ++i) {
                // Three strokes through the centre, at 90, 150 and 210 degrees, make a flake with
                // six arms of 1.5 units.
                const qreal angle = std::numbers::pi / 2 + i * std::numbers::pi / 3;
                const QPointF arm(std::cos(angle) * 1.5, std::sin(angle) * 1.5);
                APainter.drawLine(centre - arm, centre + arm);
            }
        break;
    case TDiaryIconKind::dikHappy:
        Head(APainter);
        OpenEyes(APainter);
        // Y grows downwards, so a control point below the ends makes a smile: the ends lie at 9.2
        // and the middle at 11.4.
        Curve(APainter, QPointF(4.5, 9.2), QPointF(8, 13.6), QPointF(11.5, 9.2));
        break;
    case TDiaryIconKind::dikSad:
        Head(APainter);
        OpenEyes(APainter);
        // Here the control point lies above the ends, so the middle rises to 10.4 while the
        // corners hang at 12.2.
        Curve(APainter, QPointF(4.9, 12.2), QPointF(8, 8.6), QPointF(11.1, 12.2));
        break;
    case TDiaryIconKind::dikDoubt:
        Head(APainter);
        OpenEyes(APainter);
        // one raised brow and a crooked mouth
        APainter.drawLine(QPointF(9.0, 3.9), QPointF(11.8, 3.3));
        APainter.drawLine(QPointF(5.0, 11.2), QPointF(11.0, 9.9));
        break;
    case TDiaryIconKind::dikSigh:
        Head(APainter);
        // closed eyes and a small round mouth breathing out
        Curve(APainter, QPointF(4.3, 6.4), QPointF(5.6, 7.9), QPointF(6.9, 6.4));
        Curve(APainter, QPointF(9.1, 6.4), QPointF(10.4, 7.9), QPointF(11.7, 6.4));
        // The mouth is a hollow ring because the brush is still the empty one set by Head.
        APainter.drawEllipse(QPointF(8, 11.0), 1.3, 1.5);
        break;
    case TDiaryIconKind::dikIdea: {
        APainter.setPen(Line(BulbLine, 0.9));
        APainter.setBrush(BulbFill);
        QPainterPath glass;
        glass.addEllipse(QPointF(8, 6.3), 5.0, 5.0);
        QPainterPath neck;
        neck.addRoundedRect(QRectF(5.6, 9.0, 4.8, 3.0), 0.8, 0.8);
        // As with the cloud, uniting glass and neck avoids a line where they overlap.
        APainter.drawPath(glass.united(neck));
        APainter.setPen(Line(BulbLine, 0.8));
        // Without this the filament's curve would be filled with the glass colour.
        APainter.setBrush(Qt::NoBrush);
        Curve(APainter, QPointF(6.6, 10.2), QPointF(8, 6.6), QPointF(9.4, 10.2));
        APainter.setPen(Line(BulbBase.darker(130), 0.8));
        APainter.setBrush(BulbBase);
        // The base starts at 12.0, where the neck ends, and covers the lower part of the neck's
        // outline. The line across it at 13.3 marks the middle of its height.
        APainter.drawRoundedRect(QRectF(5.9, 12.0, 4.2, 2.6), 0.8, 0.8);
        APainter.drawLine(QPointF(6.2, 13.3), QPointF(9.8, 13.3));
        break;
    }
    case TDiaryIconKind::dikLove: {
        // The outline starts at the bottom tip, climbs the left side to the notch at (8, 4.5) and
        // returns down the right side. The right half mirrors the left about x = 8, so each x
        // becomes 16 - x: 1.6 pairs with 14.4. A change to one half needs the same change in the
        // other.
        QPainterPath heart(QPointF(8, 14.4));
        heart.cubicTo(QPointF(2.4, 10.6), QPointF(0.6, 7.3), QPointF(1.6, 4.6));
        heart.cubicTo(QPointF(2.7, 1.8), QPointF(6.6, 1.4), QPointF(8, 4.5));
        heart.cubicTo(QPointF(9.4, 1.4), QPointF(13.3, 1.8), QPointF(14.4, 4.6));
        heart.cubicTo(QPointF(15.4, 7.3), QPointF(13.6, 10.6), QPointF(8, 14.4));
        APainter.setPen(Line(HeartLine, 0.9));
        APainter.setBrush(HeartFill);
        APainter.drawPath(heart);
        break;
    }
    // DrawDiaryIconPicture returns before drawing this kind, so the empty case only completes the
    // switch.
    case TDiaryIconKind::dikGeneral:
        break;
    }
}

} // namespace

QPixmap DrawDiaryIconPicture(TDiaryIconKind AKind, QSize ASize)
{
    const int ordinal = static_cast<int>(AKind);
    // The range test relies on the order of the enumeration: dikGeneral comes before the drawn
    // kinds and dikLove is the last of them. A kind added after dikLove gets a null picture until
    // this limit is moved. A size with a width or height of zero or less is empty too.
    if (ordinal <= static_cast<int>(TDiaryIconKind::dikGeneral) || ordinal > static_cast<int>(TDiaryIconKind::dikLove) ||
        ASize.isEmpty())
        return QPixmap();
    return TGraphicsUtils::DrawGridPicture(ASize, GridSize, [AKind](QPainter& APainter) { DrawKind(APainter, AKind); });
}
