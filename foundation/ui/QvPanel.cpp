/*
 * Paints a caption or section bar and keeps its colours in step with the skin. The setters store a
 * value and ask for a repaint; switching a style on also loads that style's gradient and text
 * colour into the fields, and a skin change loads them again. Painting then works from those
 * fields, except that the caption style reads the skin directly when it supplies a pane header
 * colour. The two styles exclude each other: switching one on clears the other's flag.
 */
#include "QvPanel.h"

#include "qvGraphicsUtils.h"
#include "qvOfficeTheme.h"
#include "qvWindowMessages.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

TQvPanel::TQvPanel(QWidget* AParent) : QFrame(AParent), FFont(font())
{
    FFontColor = TGraphicsUtils::QColorToColor(palette().color(QPalette::WindowText));
}

TQvPanel::~TQvPanel() = default;

void TQvPanel::SetCaption(const QString& ACaption)
{
    FCaption = ACaption;
    update();
}

void TQvPanel::SetVerticalAlignment(Qt::Alignment AAlignment)
{
    // The mask drops horizontal bits, so the caption stays at the left whatever is passed. A value
    // without vertical bits becomes 0, which DrawCaptionText lays out at the top.
    FVerticalAlignment = AAlignment & Qt::AlignVertical_Mask;
    update();
}

void TQvPanel::SetOffice2003CaptionStyle(bool AValue)
{
    FOffice2003CaptionStyle = AValue;
    if (AValue) {
        // Cleared before the colours load, because ApplyTextColor tests the section flag first and
        // would otherwise choose the section's text colour. Switching a style off reloads nothing,
        // so its gradient and text colours stay in the fields.
        FOffice2003SectionStyle = false;
        ApplyCaptionStyle();
    }
    update();
}

void TQvPanel::SetOffice2003SectionStyle(bool AValue)
{
    FOffice2003SectionStyle = AValue;
    if (AValue) {
        FOffice2003CaptionStyle = false;
        ApplySectionStyle();
    }
    update();
}

void TQvPanel::SetNoSkin(bool AValue)
{
    FNoSkin = AValue;
    update();
}

void TQvPanel::SetShowTopBorder(bool AValue)
{
    FShowTopBorder = AValue;
    update();
}

void TQvPanel::SetShowBottomBorder(bool AValue)
{
    FShowBottomBorder = AValue;
    update();
}

void TQvPanel::SetShowLeftBorder(bool AValue)
{
    FShowLeftBorder = AValue;
    update();
}

void TQvPanel::SetShowRigthBorder(bool AValue)
{
    FShowRigthBorder = AValue;
    update();
}

void TQvPanel::SetGradientColorStart(TColor AColor)
{
    // While a style is on, the argument is dropped and the skin's current colour for that style is
    // stored instead.
    if (FOffice2003CaptionStyle)
        AColor = TqvOfficeColors::GetCaptionColor();
    else if (FOffice2003SectionStyle)
        AColor = TqvOfficeColors::GetSectionColor();
    if (FOffice2003CaptionStyle || FOffice2003SectionStyle)
        FGradientsEnabled = true;
    FGradientColorStart = AColor;
    update();
}

void TQvPanel::SetGradientColorStop(TColor AColor)
{
    if (FOffice2003CaptionStyle)
        AColor = TqvOfficeColors::GetCaptionColorTo();
    else if (FOffice2003SectionStyle)
        AColor = TqvOfficeColors::GetSectionColorTo();
    if (FOffice2003CaptionStyle || FOffice2003SectionStyle)
        FGradientsEnabled = true;
    FGradientColorStop = AColor;
    update();
}

void TQvPanel::ApplyCaptionStyle()
{
    FGradientsEnabled = true;
    FGradientColorStart = TqvOfficeColors::GetCaptionColor();
    FGradientColorStop = TqvOfficeColors::GetCaptionColorTo();
    ApplyTextColor();
}

void TQvPanel::ApplySectionStyle()
{
    FGradientsEnabled = true;
    FGradientColorStart = TqvOfficeColors::GetSectionColor();
    FGradientColorStop = TqvOfficeColors::GetSectionColorTo();
    ApplyTextColor();
}

void TQvPanel::ApplyStyles()
{
    // At most one of the two branches runs, since the setters never leave both flags on.
    if (FOffice2003CaptionStyle)
        ApplyCaptionStyle();
    if (FOffice2003SectionStyle)
        ApplySectionStyle();
    update();
}

void TQvPanel::ApplyTextColor()
{
    const TqvPainterColors painter = TqvLookAndFeel::Painter();
    // A skin may have no header text colour of its own; the caption style then takes the office
    // caption font colour.
    if (FOffice2003SectionStyle)
        FFontColor = painter.ContentTextColor;
    else if (FOffice2003CaptionStyle)
        FFontColor = painter.NavPaneHeaderTextColor.value_or(TqvOfficeColors::GetCaptionFontColor());
    const QColor color = TGraphicsUtils::ColorToQColor(FFontColor);
    // Labels, buttons and text fields read different palette roles, so three are set. A child
    // added later keeps its own palette until this runs again.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QPalette p = child->palette();
        p.setColor(QPalette::WindowText, color);
        p.setColor(QPalette::ButtonText, color);
        p.setColor(QPalette::Text, color);
        child->setPalette(p);
    }
}

bool TQvPanel::event(QEvent* AEvent)
{
    // Handled completely here: the event does not go on to QFrame.
    if (AEvent->type() == qvWindowMessages::SkinChanged) {
        ApplyStyles();
        return true;
    }
    // The flag keeps a font change raised during this handling out of the branch; such a nested
    // event goes straight to QFrame. FFont is copied again because painting uses that copy, not
    // font().
    if (AEvent->type() == QEvent::FontChange && !FDoingFontChanged) {
        FDoingFontChanged = true;
        const bool result = QFrame::event(AEvent);
        FFont = font();
        if (FOffice2003CaptionStyle || FOffice2003SectionStyle)
            ApplyTextColor();
        FDoingFontChanged = false;
        update();
        return result;
    }
    return QFrame::event(AEvent);
}

QRect TQvPanel::CaptionPaintRect() const
{
    // Each setter moves one edge and leaves the others. A panel 100 x 20 with only its top border
    // hidden gives top -5 and bottom 19, so a rectangle 100 x 25.
    QRect r = rect();
    if (!FShowLeftBorder)
        r.setLeft(r.left() - 5);
    if (!FShowTopBorder)
        r.setTop(r.top() - 5);
    if (!FShowRigthBorder)
        r.setRight(r.right() + 5);
    if (!FShowBottomBorder)
        r.setBottom(r.bottom() + 5);
    return r;
}

void TQvPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (FOffice2003CaptionStyle) {
        const TqvPainterColors colors = TqvLookAndFeel::Painter();
        if (colors.NavPaneHeaderColor) {
            // the skin's pane header, drawn past the hidden borders so that no
            // frame line shows on those edges
            const QRect r = CaptionPaintRect();
            QLinearGradient gradient(r.topLeft(), r.bottomLeft());
            gradient.setColorAt(0, TGraphicsUtils::ColorToQColor(*colors.NavPaneHeaderColor));
            // Without an end colour the start colour is used twice, which gives an even fill.
            gradient.setColorAt(
                1, TGraphicsUtils::ColorToQColor(colors.NavPaneHeaderColorTo.value_or(*colors.NavPaneHeaderColor)));
            painter.fillRect(r, gradient);
            painter.setPen(TGraphicsUtils::ColorToQColor(colors.BorderColor));
            // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width
            // and height, hence the -1 at the right and bottom.
            painter.drawRect(r.adjusted(0, 0, -1, -1));
            // The text is laid out in the panel's own rectangle, not the widened one. With the top
            // border shown and the bottom one hidden its top moves to -5: in a panel 20 high, a
            // centred text 10 high then starts at -5 + (25 - 10) / 2 = 2 instead of 5.
            QRect text = rect();
            if (FShowTopBorder && !FShowBottomBorder)
                text.setTop(text.top() - 5);
            else if (!FShowTopBorder && FShowBottomBorder)
                text.setBottom(height() + 5);
            DrawCaptionText(painter, text);
            return;
        }
        // A skin without a pane header colour gets the plain painting with the gradient loaded by
        // ApplyCaptionStyle; FNoSkin has no say here.
        PaintPlain(painter);
        return;
    }
    // The section style does not override FNoSkin: with both on, nothing is painted here.
    if (!FNoSkin)
        PaintPlain(painter);
}

void TQvPanel::PaintPlain(QPainter& APainter)
{
    const QRect r = rect();
    if (FGradientsEnabled) {
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0, TGraphicsUtils::ColorToQColor(FGradientColorStart));
        gradient.setColorAt(1, TGraphicsUtils::ColorToQColor(FGradientColorStop));
        APainter.fillRect(r, gradient);
    } else {
        APainter.fillRect(r, palette().color(QPalette::Window));
    }
    // The border lines follow the fill, which covers the whole panel and would otherwise hide
    // them.
    APainter.setPen(TGraphicsUtils::ColorToQColor(TqvOfficeColors::GetBorderColor()));
    if (FShowTopBorder)
        APainter.drawLine(r.topLeft(), r.topRight());
    if (FShowBottomBorder)
        APainter.drawLine(r.bottomLeft(), r.bottomRight());
    if (FShowLeftBorder)
        APainter.drawLine(r.topLeft(), r.bottomLeft());
    if (FShowRigthBorder)
        APainter.drawLine(r.topRight(), r.bottomRight());
    DrawCaptionText(APainter, r);
}

void TQvPanel::SetShowAccelChar(bool AValue)
{
    if (FShowAccelChar == AValue)
        return;
    FShowAccelChar = AValue;
    update();
}

void TQvPanel::DrawCaptionText(QPainter& APainter, const QRect& ARect)
{
    if (FCaption.isEmpty())
        return;
    APainter.setFont(FFont);
    const int flags =
        Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft | (FShowAccelChar ? int(Qt::TextShowMnemonic) : 0);
    QRect text = ARect.adjusted(1, 0, 0, 0);
    // Measured with the same font and flags as the drawing below, so wrapped lines count towards
    // the height that places the text.
    const int textHeight = APainter.boundingRect(text, flags, FCaption).height();
    // In a rectangle 20 high with its top at 0, a text 10 high starts at 5 when centred and at 19
    // - 1 - 10 = 8 at the bottom. A text higher than the rectangle starts above it.
    if (FVerticalAlignment & Qt::AlignVCenter)
        text.setTop(ARect.top() + (ARect.height() - textHeight) / 2);
    else if (FVerticalAlignment & Qt::AlignBottom)
        text.setTop(ARect.bottom() - 1 - textHeight);
    // setTop moved only the upper edge, so the height is set back to that of the text.
    text.setHeight(textHeight);
    if (!isEnabled()) {
        // A disabled caption looks engraved: a light copy one pixel down and right, then the text
        // in the mid colour over it.
        APainter.setPen(palette().color(QPalette::Light));
        APainter.drawText(text.translated(1, 1), flags, FCaption);
        APainter.setPen(palette().color(QPalette::Mid));
    } else {
        APainter.setPen(TGraphicsUtils::ColorToQColor(FFontColor));
    }
    APainter.drawText(text, flags, FCaption);
}

#include "moc_QvPanel.cpp"
