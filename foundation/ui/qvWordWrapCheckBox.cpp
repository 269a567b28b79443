/*
 * Measures and paints a check box whose caption wraps. Height calculation and painting both take
 * the caption's left edge and width from CaptionRect and the first line's offset from the one-line
 * size hint, so they must change together or the text no longer fits the height asked for.
 * Measuring uses the caption without its key marks, while drawing passes the raw text and leaves
 * the marks to the style.
 */
#include "qvWordWrapCheckBox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

TqvWordWrapCheckBox::TqvWordWrapCheckBox(QWidget* AParent) : TqvWordWrapCheckBox(QString(), AParent) {}

TqvWordWrapCheckBox::TqvWordWrapCheckBox(const QString& AText, QWidget* AParent) : QCheckBox(AText, AParent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString TqvWordWrapCheckBox::ShownCaption() const
{
    // The match takes the character after the mark along, so a doubled mark leaves one: "R&&D &Co"
    // becomes "R&D Co".
    static const QRegularExpression keyMark(QStringLiteral("&(.)"));
    return QString(text()).replace(keyMark, QStringLiteral("\\1"));
}

QRect TqvWordWrapCheckBox::CaptionRect(int AWidth, int AHeight) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, AWidth, AHeight);
    const QRect contents = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    // Only the left edge comes from the style. The width stays at least 1 when the widget is
    // narrower than its box.
    return QRect(contents.left(), 0, std::max(1, AWidth - contents.left()), AHeight);
}

QSize TqvWordWrapCheckBox::sizeHint() const
{
    return QCheckBox::sizeHint();
}

QSize TqvWordWrapCheckBox::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& word : ShownCaption().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    const QSize line = QCheckBox::sizeHint();
    const int box = CaptionRect(line.width(), line.height()).left();
    return QSize(box + widest + 1, line.height());
}

int TqvWordWrapCheckBox::heightForWidth(int AWidth) const
{
    const QSize line = QCheckBox::sizeHint();
    if (AWidth >= line.width())
        return line.height();
    const QRect caption = CaptionRect(AWidth, line.height());
    // The height of 100000 stands for no limit, so the result is as tall as the wrapped lines.
    const QRect needed = fontMetrics().boundingRect(QRect(0, 0, caption.width(), 100000), CaptionFlags, ShownCaption());
    // the caption's first line stands where a plain check box puts its text
    const int firstLineTop = (line.height() - fontMetrics().height()) / 2;
    // The first line's offset is repeated below the text: with a one-line height of 20, a font
    // height of 16 and three lines of 16, this gives 2 + 48 + 2 = 52.
    return std::max(line.height(), firstLineTop + needed.height() + firstLineTop);
}

void TqvWordWrapCheckBox::paintEvent(QPaintEvent* /*AEvent*/)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // the box at the height of the first line
    const int lineHeight = QCheckBox::sizeHint().height();
    QStyleOptionButton box = option;
    box.text.clear();
    // Limiting the height to one line keeps the style from centring the indicator on the whole
    // wrapped caption.
    box.rect = QRect(0, 0, width(), std::min(height(), lineHeight));
    box.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, this);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
    // the caption below and after it, wrapped
    const int firstLineTop = (lineHeight - fontMetrics().height()) / 2;
    const QRect caption = CaptionRect(width(), height()).adjusted(0, firstLineTop, 0, 0);
    style()->drawItemText(&painter, caption, CaptionFlags | Qt::TextShowMnemonic, option.palette, isEnabled(),
                          text(), QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = fontMetrics()
                         .boundingRect(caption, CaptionFlags, ShownCaption())
                         .adjusted(-1, 0, 1, 0)
                         .intersected(rect());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool TqvWordWrapCheckBox::hitButton(const QPoint& APos) const
{
    return rect().contains(APos);
}

#include "moc_qvWordWrapCheckBox.cpp"
