#include "qvGraphicsUtils.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>
#include <array>
#include <vector>

namespace {

QPalette::ColorRole RoleOf(TColor ASystemColor, QPalette::ColorGroup& AGroup)
{
    AGroup = QPalette::Active;
    switch (ASystemColor) {
    case clScrollBar:
    case clBtnFace:
    case clMenu:
    case clMenuBar:
    case clActiveBorder:
    case clInactiveBorder:
        return QPalette::Button;
    case clBackground:
    case clAppWorkSpace:
        return QPalette::Window;
    case clActiveCaption:
    case clGradientActiveCaption:
    case clMenuHighlight:
    case clHighlight:
        return QPalette::Highlight;
    case clInactiveCaption:
    case clGradientInactiveCaption:
        AGroup = QPalette::Inactive;
        return QPalette::Highlight;
    case clWindow:
        return QPalette::Base;
    case clWindowFrame:
    case clBtnShadow:
        return QPalette::Mid;
    case cl3DDkShadow:
        return QPalette::Shadow;
    case clMenuText:
    case clWindowText:
        return QPalette::Text;
    case clCaptionText:
    case clHighlightText:
        return QPalette::HighlightedText;
    case clInactiveCaptionText:
        AGroup = QPalette::Inactive;
        return QPalette::HighlightedText;
    case clGrayText:
        AGroup = QPalette::Disabled;
        return QPalette::Text;
    case clBtnText:
        return QPalette::ButtonText;
    case clBtnHighlight:
        return QPalette::Light;
    case cl3DLight:
        return QPalette::Midlight;
    case clInfoText:
        return QPalette::ToolTipText;
    case clInfoBk:
        return QPalette::ToolTipBase;
    case clHotLight:
        return QPalette::Link;
    default:
        return QPalette::Window;
    }
}

// The bands of a gradient filled into one picture, and where it goes.
struct TGradientPicture {
    QPoint Origin;
    QImage Image;
};

TGradientPicture GradientPicture(TColor AFromColor, TColor AToColor, int ASteps, const QRect& ARect,
                                 TqvGradientDirection ADirection)
{
    // Windows of one look (notes of the default colour and size) paint the
    // same picture again and again: the last few pictures made are kept, each
    // by all that decides its pixels. Pictures are kept per thread, as
    // painting on images may happen on any.
    constexpr size_t Kept = 8;
    constexpr qsizetype LargestKept = 512 * 1024; // pixels
    struct TEntry {
        TColor From = 0;
        TColor To = 0;
        int Steps = 0;
        QRect Rect;
        TqvGradientDirection Direction = TqvGradientDirection::gdFromTopToBottom;
        TGradientPicture Picture;
    };
    thread_local std::array<TEntry, Kept> kept;
    thread_local size_t next = 0;
    for (const TEntry& entry : kept)
        if (!entry.Picture.Image.isNull() && entry.From == AFromColor && entry.To == AToColor &&
            entry.Steps == ASteps && entry.Rect == ARect && entry.Direction == ADirection)
            return entry.Picture;

    const QList<TqvGradientBand> bands = TqvGradientBands::Compute(AFromColor, AToColor, ASteps, ARect, ADirection);
    QRect area;
    for (const TqvGradientBand& band : bands)
        area |= band.Rect;
    TGradientPicture picture;
    if (!area.isEmpty()) {
        const bool horizontal = ADirection == TqvGradientDirection::gdFromLeftToRight;
        const int length = horizontal ? area.width() : area.height();
        std::vector<QRgb> line(static_cast<size_t>(length));
        for (const TqvGradientBand& band : bands) {
            const int from = horizontal ? band.Rect.left() - area.left() : band.Rect.top() - area.top();
            const int count = horizontal ? band.Rect.width() : band.Rect.height();
            const QRgb color = qRgb(GetRValue(band.Color), GetGValue(band.Color), GetBValue(band.Color));
            std::fill(line.begin() + std::clamp(from, 0, length), line.begin() + std::clamp(from + count, 0, length),
                      color);
        }
        QImage image(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            if (horizontal)
                std::copy(line.begin(), line.end(), row);
            else
                std::fill_n(row, area.width(), line[static_cast<size_t>(y)]);
        }
        picture = TGradientPicture{area.topLeft(), image};
    }
    if (picture.Image.isNull() || picture.Image.width() * qsizetype(picture.Image.height()) > LargestKept)
        return picture;
    kept[next] = TEntry{AFromColor, AToColor, ASteps, ARect, ADirection, picture};
    next = (next + 1) % Kept;
    return picture;
}

} // namespace

void TGraphicsUtils::DrawGradient(QPainter& APainter, TColor AFromColor, TColor AToColor, int ASteps,
                                  const QRect& ARect, TqvGradientDirection ADirection)
{
    // The bands run across the whole rectangle and are opaque: on a plain
    // painter they are filled into one picture of the area, put down as it
    // is, which gives the pixels the bands one after the other give.
    const bool plain = APainter.worldTransform().type() <= QTransform::TxTranslate && APainter.opacity() == 1.0 &&
                       APainter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!plain) {
        for (const TqvGradientBand& band : TqvGradientBands::Compute(AFromColor, AToColor, ASteps, ARect, ADirection))
            APainter.fillRect(band.Rect, ColorToQColor(band.Color));
        return;
    }
    const TGradientPicture picture = GradientPicture(AFromColor, AToColor, ASteps, ARect, ADirection);
    if (!picture.Image.isNull())
        APainter.drawImage(picture.Origin, picture.Image);
}

QColor TGraphicsUtils::ColorToQColor(TColor AColor)
{
    return ColorToQColor(AColor, QApplication::palette());
}

QColor TGraphicsUtils::ColorToQColor(TColor AColor, const QPalette& APalette)
{
    if (AColor == clNone)
        return QColor(Qt::transparent);
    if (AColor == clDefault)
        return QColor();
    if (IsSystemColor(AColor)) {
        QPalette::ColorGroup group;
        const QPalette::ColorRole role = RoleOf(AColor, group);
        return APalette.color(group, role);
    }
    return QColor(GetRValue(AColor), GetGValue(AColor), GetBValue(AColor));
}

TColor TGraphicsUtils::QColorToColor(const QColor& AColor)
{
    if (!AColor.isValid())
        return clDefault;
    const QColor rgb = AColor.toRgb();
    return RGB(rgb.red(), rgb.green(), rgb.blue());
}

QPixmap TGraphicsUtils::DrawGridPicture(QSize ASize, qreal AGridSize, const std::function<void(QPainter&)>& ADraw)
{
    if (ASize.isEmpty())
        return QPixmap();
    QImage image(ASize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ASize.width() / AGridSize, ASize.height() / AGridSize);
        ADraw(painter);
    }
    return QPixmap::fromImage(image);
}

QIcon TGraphicsUtils::DrawnIcon(const QString& AKey, std::initializer_list<int> ASizes,
                                const std::function<QPixmap(QSize)>& ADraw)
{
    QIcon icon;
    for (const int size : ASizes) {
        const QString key = AKey + QLatin1Char('-') + QString::number(size);
        QPixmap picture;
        if (!QPixmapCache::find(key, &picture)) {
            picture = ADraw(QSize(size, size));
            QPixmapCache::insert(key, picture);
        }
        icon.addPixmap(picture);
    }
    return icon;
}
