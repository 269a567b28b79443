// The check box whose caption wraps: one line when there is room, more lines
// (and the height for them) when there is not, the box at the first line, the
// caption drawn in full and clickable everywhere.

#include "qvWordWrapCheckBox.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// How many pixels of a row range of the picture differ from its top left
// pixel (the background).
int InkIn(const QImage& APicture, int ATop, int ABottom, int ALeft)
{
    const QRgb background = APicture.pixel(APicture.width() - 1, 0);
    int ink = 0;
    for (int y = std::max(0, ATop); y < std::min(APicture.height(), ABottom); ++y)
        for (int x = ALeft; x < APicture.width(); ++x)
            ink += APicture.pixel(x, y) != background ? 1 : 0;
    return ink;
}

} // namespace

TEST(qvWordWrapCheckBox, WrapsItsCaptionWhenNarrowerThanItsLine)
{
    QWidget pane;
    auto* layout = new QVBoxLayout(&pane);
    auto* box = new TqvWordWrapCheckBox(QStringLiteral("&Include tasks with no due date"), &pane);
    layout->addWidget(box);
    layout->addStretch(1);
    const QSize line = box->sizeHint();
    // room for the whole line: one line high
    EXPECT_EQ(box->heightForWidth(line.width()), line.height());
    EXPECT_LT(box->minimumSizeHint().width(), line.width() / 2);
    EXPECT_EQ(box->text(), QStringLiteral("&Include tasks with no due date"));

    // about two thirds of the line: the layout gives it the height of two lines
    const int narrow = line.width() * 2 / 3;
    pane.resize(narrow + layout->contentsMargins().left() + layout->contentsMargins().right(), 200);
    pane.show();
    QApplication::processEvents();
    EXPECT_EQ(box->width(), narrow);
    EXPECT_GE(box->height(), line.height() + box->fontMetrics().height());
    EXPECT_EQ(box->height(), box->heightForWidth(narrow));

    // the second line carries caption pixels
    const QImage picture = box->grab().toImage();
    const int secondLine = line.height();
    EXPECT_GT(InkIn(picture, secondLine, picture.height(), 0), 20);

    // a click on the second line ticks the box
    const QPoint onSecondLine(box->width() / 3, box->height() - 3);
    QMouseEvent press(QEvent::MouseButtonPress, onSecondLine, box->mapToGlobal(onSecondLine), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, onSecondLine, box->mapToGlobal(onSecondLine), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
    EXPECT_TRUE(box->isChecked());
}
