/*
 * Draws a heading as a two-pixel etched line, dark above light, broken by a caption. The setters
 * store a changed value and ask for a repaint, while the text width and line ends are worked out
 * anew from caption, blanks and font at each paint. Only the height is fixed ahead, from the font
 * at construction and again when the font changes.
 */
#include "qvGroupLine.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int DefaultWidth = 120;

} // namespace

TqvGroupLine::TqvGroupLine(QWidget* AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    resize(DefaultWidth, height());
    AdjustHeight();
}

TqvGroupLine::TqvGroupLine(const QString& ACaption, QWidget* AParent) : TqvGroupLine(AParent)
{
    SetCaption(ACaption);
}

void TqvGroupLine::SetCaption(const QString& AValue)
{
    if (AValue == FCaption)
        return;
    FCaption = AValue;
    update();
}

void TqvGroupLine::SetLabelLeft(int AValue)
{
    if (AValue == FLabelLeft)
        return;
    FLabelLeft = AValue;
    update();
}

void TqvGroupLine::SetAddSpacesBeforeLabelCaption(int AValue)
{
    if (AValue == FAddSpacesBeforeLabelCaption)
        return;
    FAddSpacesBeforeLabelCaption = AValue;
    update();
}

void TqvGroupLine::SetAddSpacesAfterLabelCaption(int AValue)
{
    if (AValue == FAddSpacesAfterLabelCaption)
        return;
    FAddSpacesAfterLabelCaption = AValue;
    update();
}

QString TqvGroupLine::DrawnText() const
{
    return QString(qMax(0, FAddSpacesBeforeLabelCaption), QLatin1Char(' ')) + FCaption +
           QString(qMax(0, FAddSpacesAfterLabelCaption), QLatin1Char(' '));
}

int TqvGroupLine::TextWidth() const
{
    // An empty caption still leaves a gap one blank wide, whatever blanks are set around it.
    const QString text = FCaption.isEmpty() ? QStringLiteral(" ") : DrawnText();
    return fontMetrics().boundingRect(QRect(0, 0, 10000, 1000), Qt::TextSingleLine, text).width();
}

QList<TqvGroupLine::TLine> TqvGroupLine::Lines() const
{
    // The two rows sit at the middle: a height of 17 gives y = 7 for the shadow and 8 for the
    // highlight. With LabelLeft 16 and a text width of 40, the left shadow ends at 14, the left
    // highlight at 16, and both right lines start at 58.
    const int y = (height() - 2) / 2;
    const int right = FLabelLeft + TextWidth() + 2;
    return {{0, FLabelLeft - 2, y, true},
            {0, FLabelLeft, y + 1, false},
            {right, width(), y, true},
            {right, width(), y + 1, false}};
}

QSize TqvGroupLine::sizeHint() const
{
    return {qMax(DefaultWidth, FLabelLeft + TextWidth() + 4), height()};
}

void TqvGroupLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    for (const TLine& line : Lines()) {
        painter.setPen(line.Shadow ? shadow : highlight);
        painter.drawLine(line.X1, line.Y, line.X2, line.Y);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    const int textWidth = TextWidth();
    const QRect textRect(FLabelLeft, 0, textWidth, height());
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    painter.setLayoutDirection(layoutDirection());
    painter.drawText(textRect, Qt::TextSingleLine | Qt::AlignVCenter | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                     DrawnText());
}

void TqvGroupLine::changeEvent(QEvent* AEvent)
{
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::FontChange)
        AdjustHeight();
    else if (AEvent->type() == QEvent::LayoutDirectionChange)
        update();
}

void TqvGroupLine::AdjustHeight()
{
    // Equal minimum and maximum heights keep a layout from stretching the line. The width is
    // passed back unchanged, so the constructor's default width survives this call.
    const int h = fontMetrics().height() + 1;
    setMinimumHeight(h);
    setMaximumHeight(h);
    resize(width(), h);
}

#include "moc_qvGroupLine.cpp"
