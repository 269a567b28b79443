// The face picker: its grid, its size and how the mouse picks a picture.

#include "qvImageList.h"
#include "qvImagePicker.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<TqvImageList> Images(int ACount, int ASize)
{
    QList<TqvImageListEntry> entries;
    for (int i = 0; i < ACount; ++i)
        entries.append({QStringLiteral("Image%1").arg(i), QString()});
    return std::make_unique<TqvImageList>(nullptr, QStringLiteral("ilTest"), QSize(ASize, ASize), entries);
}

void Send(QWidget& AWidget, QEvent::Type AType, const QPoint& APoint, Qt::MouseButton AButton,
          Qt::MouseButtons AButtons)
{
    QMouseEvent event(AType, APoint, AWidget.mapToGlobal(APoint), AButton, AButtons, Qt::NoModifier);
    QCoreApplication::sendEvent(&AWidget, &event);
}

QPoint CentreOf(const TqvImagePicker& APicker, int AIndex)
{
    return APicker.CellRect(AIndex).center();
}

} // namespace

TEST(qvImagePicker, TheControlTakesTenColumnsAndTheRowsItsPicturesNeed)
{
    struct TCase {
        int Count;
        int Size;
        int Border;
        QSize Expected;
        int Rows;
    } cases[] = {
        {25, 16, 2, {224, 70}, 3},  // 2*2 + 10*22, 2*2 + 3*22
        {85, 20, 2, {264, 238}, 9}, // the face list
        {10, 16, 2, {224, 26}, 1},  // one full row
        {11, 16, 0, {220, 44}, 2},  // one more begins a row
        {0, 16, 2, {224, 4}, 0},    // no pictures: the border alone
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Count << " images of " << c.Size);
        auto images = Images(c.Count, c.Size);
        TqvImagePicker picker;
        picker.SetBorderWidth(c.Border);
        picker.SetImages(images.get());
        EXPECT_EQ(picker.RowCount(), c.Rows);
        EXPECT_EQ(picker.size(), c.Expected);
        // images are counted row by row from the top left; each cell lies
        // inside the client area
        if (c.Count > 0) {
            EXPECT_EQ(picker.CellRect(0).topLeft(), QPoint(c.Border, c.Border));
            EXPECT_EQ(picker.ImageIndexAt(CentreOf(picker, c.Count - 1)), c.Count - 1);
            EXPECT_TRUE(picker.ClientRect().contains(picker.CellRect(c.Count - 1)));
        }
        if (c.Border > 0) {
            EXPECT_EQ(picker.ImageIndexAt(QPoint(0, 0)), -1) << "the border belongs to no picture";
        }
    }
}

TEST(qvImagePicker, APressPicksWhileADragMovesTheSelectionSilently)
{
    auto images = Images(25, 16);
    TqvImagePicker picker;
    picker.SetImages(images.get());
    int changes = 0;
    picker.OnChange = [&] { ++changes; };
    EXPECT_EQ(picker.SelImageIndex(), -1);

    // the empty sixth cell of the third row changes nothing
    const QPoint empty = picker.CellRect(25).center();
    EXPECT_EQ(picker.ImageIndexAt(empty), -1);
    Send(picker, QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton);
    Send(picker, QEvent::MouseButtonRelease, empty, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(picker.SelImageIndex(), -1);
    EXPECT_EQ(changes, 0);

    // the right button picks nothing
    Send(picker, QEvent::MouseButtonPress, CentreOf(picker, 4), Qt::RightButton, Qt::RightButton);
    Send(picker, QEvent::MouseButtonRelease, CentreOf(picker, 4), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(picker.SelImageIndex(), -1);

    // a left press picks and tells
    Send(picker, QEvent::MouseButtonPress, CentreOf(picker, 3), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(picker.SelImageIndex(), 3);
    EXPECT_EQ(changes, 1);
    // dragging with the button held moves the selection without telling,
    // and over no picture keeps it
    Send(picker, QEvent::MouseMove, CentreOf(picker, 17), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(picker.SelImageIndex(), 17);
    Send(picker, QEvent::MouseMove, empty, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(picker.SelImageIndex(), 17);
    Send(picker, QEvent::MouseButtonRelease, CentreOf(picker, 17), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(changes, 1);

    // moving without a button highlights; leaving removes the highlight
    Send(picker, QEvent::MouseMove, CentreOf(picker, 8), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(picker.HotImageIndex(), 8);
    EXPECT_EQ(picker.SelImageIndex(), 17);
    Send(picker, QEvent::MouseMove, empty, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(picker.HotImageIndex(), -1);
    Send(picker, QEvent::MouseMove, CentreOf(picker, 8), Qt::NoButton, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&picker, &leave);
    EXPECT_EQ(picker.HotImageIndex(), -1);

    // the program sets the selection without telling
    picker.SetSelImageIndex(12);
    EXPECT_EQ(picker.SelImageIndex(), 12);
    EXPECT_EQ(changes, 1);
    // the picture drawn at its cell's corner inset by 3
    const QImage shot = picker.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

TEST(qvImagePicker, APickerForgetsItsImageListWhenTheListGoes)
{
    auto images = Images(25, 16);
    TqvImagePicker picker;
    picker.SetImages(images.get());
    ASSERT_EQ(picker.size(), QSize(224, 70));
    images.reset();
    EXPECT_EQ(picker.Images(), nullptr);
    EXPECT_EQ(picker.ImageCount(), 0);
    EXPECT_EQ(picker.size(), QSize(64, 4)) << "the border and the cells' spacing";
    EXPECT_EQ(picker.ImageIndexAt(QPoint(10, 3)), -1);
    picker.grab(); // paints without pictures
}
