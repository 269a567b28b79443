#include "qvGraphicsUtils.h"

#include <QApplication>
#include <QPainter>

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

} // namespace

void TGraphicsUtils::DrawGradient(QPainter& APainter, TColor AFromColor, TColor AToColor, int ASteps,
                                  const QRect& ARect, TqvGradientDirection ADirection)
{
    APainter.save();
    for (const TqvGradientBand& band : TqvGradientBands::Compute(AFromColor, AToColor, ASteps, ARect, ADirection)) {
        const QColor color = ColorToQColor(band.Color);
        APainter.fillRect(band.Rect, color);
    }
    APainter.restore();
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
