// The colour picker's grid of colours with the chosen one framed, its "More
// Colors..." dialog, its drop-down menus, and the colour edit that drops it
// down.

#include "qvColorPicker.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"
#include "qvGraphicsUtils.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// The events go through sendEvent, so the picker's handlers and the signals they raise have run by
// the time this returns, and a test can check results on its next line without an event loop. The
// global position is given too, as a handler may read either one.
void ClickAt(QWidget* AWidget, const QPoint& APos)
{
    const QPointF local(APos);
    const QPointF global(AWidget->mapToGlobal(APos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &press);
    // By Qt's rule the buttons argument holds the state after the event, so the release names the
    // left button as its cause but reports none as held.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &release);
}

// Moves with no button held. The event goes straight to the widget, so the real cursor stays put
// and the result does not depend on where it happens to be.
void MoveTo(QWidget* AWidget, const QPoint& APos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(APos), QPointF(AWidget->mapToGlobal(APos)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(AWidget, &move);
}

// Counts a signal's emissions.
struct TCount {
    // The connection keeps this counter's address for as long as AObject lives. A counter must
    // therefore stay where it was made, not be copied or moved, and no signal may arrive after it
    // is gone. The lambda takes no arguments, so signals with arguments fit too.
    template <class O, class S> TCount(O* AObject, S ASignal)
    {
        QObject::connect(AObject, ASignal, AObject, [this] { ++Value; });
    }
    int size() const { return Value; }
    int Value = 0;
};

// Gives -1 for a colour that is not in the grid, so callers that pass the result to CellRect must
// use a colour known to be there.
int CellOf(TColor AColor)
{
    return static_cast<int>(TqvColorPicker::StandardColors().indexOf(AColor));
}

// Answers the colour dialog with a colour, or cancels it.
class ColorPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FAnswerer.OnCommonDialog = [this](TqvCommonDialog& ADialog, bool& AAccepted) {
            ++Dialogs;
            auto* colors = qobject_cast<TqvColorDialog*>(&ADialog);
            AAccepted = colors && Chosen.has_value();
            if (AAccepted)
                colors->SetColor(*Chosen);
            return true;
        };
        // The answerer is a member of the fixture and is registered by address, so TearDown has to
        // unregister it before the fixture is destroyed.
        TqvDialogAnswers::SetAnswerer(&FAnswerer);
    }
    void TearDown() override { TqvDialogAnswers::SetAnswerer(nullptr); }

    // Empty stands for a user who cancels the dialog.
    std::optional<TColor> Chosen;
    int Dialogs = 0;

private:
    TqvFunctionDialogAnswerer FAnswerer;
};

} // namespace

TEST_F(ColorPickerTest, TheGridHoldsFortyColoursEightToARow)
{
    const QVector<TColor>& colors = TqvColorPicker::StandardColors();
    ASSERT_EQ(colors.size(), 40);
    EXPECT_EQ(colors.first(), clBlack);
    EXPECT_EQ(colors.last(), clWhite);
    // the red and the pale yellow of new desktop notes are there
    EXPECT_GE(CellOf(clRed), 0);
    // TColor keeps blue in the higher byte and red in the lowest: 0x0099FFFF is blue 0x99, green
    // 0xFF, red 0xFF.
    EXPECT_GE(CellOf(TColor(0x0099FFFF)), 0);
    TqvColorPicker picker;
    for (int i = 0; i < colors.size(); ++i) {
        EXPECT_EQ(picker.CellAt(TqvColorPicker::CellRect(i).center()), i);
        // Rows are 20 pixels apart. Cell 19 is in column 19 % 8 = 3 and row 19 / 8 = 2, so its top
        // must be 40 pixels below that of cell 3.
        EXPECT_EQ(TqvColorPicker::CellRect(i).top(), TqvColorPicker::CellRect(i % 8).top() + (i / 8) * 20) << i;
    }
    // the gap between two cells is no cell
    EXPECT_EQ(picker.CellAt(TqvColorPicker::CellRect(0).topRight() + QPoint(1, 0)), -1);
    EXPECT_TRUE(picker.Cells()->rect().contains(TqvColorPicker::CellRect(39)));
}

TEST_F(ColorPickerTest, TheChosenColoursCellIsFramedAndEveryCellPaintsItsColour)
{
    TqvColorPicker picker;
    picker.SetColor(clRed);
    picker.show();
    // The pixels are read with widget coordinates, which match the image as long as the device
    // pixel ratio is 1.
    const QImage image = picker.Cells()->grab().toImage();
    const QColor highlight = picker.palette().color(QPalette::Highlight);
    const int selected = CellOf(clRed);
    for (int i = 0; i < TqvColorPicker::StandardColors().size(); ++i) {
        const QRect cell = TqvColorPicker::CellRect(i);
        EXPECT_EQ(QColor(image.pixel(cell.center())),
                  TGraphicsUtils::ColorToQColor(TqvColorPicker::StandardColors()[i]))
            << i;
        // the gap around a cell: the frame's colour only next to the chosen colour's cell
        const bool nextToSelected = std::abs(i / 8 - selected / 8) <= 1 && std::abs(i % 8 - selected % 8) <= 1;
        if (i == selected || !nextToSelected) {
            for (const QPoint outside :
                 {QPoint(cell.left() - 1, cell.center().y()), QPoint(cell.right() + 1, cell.center().y()),
                  QPoint(cell.center().x(), cell.top() - 1), QPoint(cell.center().x(), cell.bottom() + 1)}) {
                EXPECT_EQ(QColor(image.pixel(outside)) == highlight, i == selected) << i;
            }
        }
    }
    EXPECT_EQ(picker.SelectedCell(), CellOf(clRed));
    picker.SetColor(TColor(0x123456));
    // A colour outside the grid selects nothing; there is no fallback to the nearest cell.
    EXPECT_EQ(picker.SelectedCell(), -1);
}

TEST_F(ColorPickerTest, AClickOnACellChoosesItsColour)
{
    TqvColorPicker picker;
    picker.show();
    TCount changed(&picker, &TqvColorPicker::ColorChanged);
    TCount picked(&picker, &TqvColorPicker::ColorPicked);
    ClickAt(picker.Cells(), TqvColorPicker::CellRect(CellOf(clBlue)).center());
    EXPECT_EQ(picker.Color(), clBlue);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(picked.size(), 1);
    // the same colour again is a choice, not a change
    ClickAt(picker.Cells(), TqvColorPicker::CellRect(CellOf(clBlue)).center());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(picked.size(), 2);
    // a click between the cells chooses nothing
    ClickAt(picker.Cells(), TqvColorPicker::CellRect(0).topLeft() - QPoint(1, 1));
    EXPECT_EQ(picked.size(), 2);
    // SetColor changes without a choice
    picker.SetColor(clGreen);
    // Green differs from the blue chosen before, so the change is counted, but code that sets the
    // colour must not look like a user's choice.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(picked.size(), 2);
}

TEST_F(ColorPickerTest, MoreColorsOpensTheColourDialogForAnyOtherColour)
{
    TqvColorPicker picker;
    picker.SetColor(clRed);
    TCount picked(&picker, &TqvColorPicker::ColorPicked);
    // cancelled: the colour stays
    picker.MoreColorsButton()->click();
    EXPECT_EQ(Dialogs, 1);
    EXPECT_EQ(picker.Color(), clRed);
    EXPECT_EQ(picked.size(), 0);
    Chosen = TColor(0x123456);
    picker.MoreColorsButton()->click();
    EXPECT_EQ(picker.Color(), TColor(0x123456));
    EXPECT_EQ(picked.size(), 1);
    EXPECT_EQ(picker.MoreColorsButton()->text(), QStringLiteral("&More Colors..."));
}

TEST_F(ColorPickerTest, APickerInADropDownMenuClosesItsMenusOnAChoice)
{
    QMenu menu;
    QMenu* colors = menu.addMenu(QStringLiteral("&Background Color"));
    // Nothing is deleted by hand: the widget action takes ownership of the picker, and the action
    // belongs to the submenu, which goes with the menu on the stack.
    auto* picker = new TqvColorPicker(colors);
    auto* item = new QWidgetAction(colors);
    item->setDefaultWidget(picker);
    colors->addAction(item);
    // The two passes choose different colours, lime and then yellow, so the second cannot succeed
    // on what the first left behind.
    for (const bool dialog : {false, true}) {
        // Unlike exec, popup returns at once, which lets the test go on while both menus are open.
        menu.popup(QPoint(10, 10));
        colors->popup(QPoint(120, 10));
        ASSERT_TRUE(menu.isVisible());
        ASSERT_TRUE(colors->isVisible());
        if (dialog) {
            // the menus close before the dialog opens
            Chosen = clYellow;
            picker->MoreColorsButton()->click();
            EXPECT_EQ(picker->Color(), clYellow);
        } else {
            ClickAt(picker->Cells(), TqvColorPicker::CellRect(CellOf(clLime)).center());
            EXPECT_EQ(picker->Color(), clLime);
        }
        EXPECT_FALSE(colors->isVisible()) << dialog;
        EXPECT_FALSE(menu.isVisible()) << dialog;
    }
}

TEST_F(ColorPickerTest, ColourHintsNameTheCellUnderTheMouseUnlessSwitchedOff)
{
    TqvColorPicker picker;
    picker.show();
    MoveTo(picker.Cells(), TqvColorPicker::CellRect(CellOf(clRed)).center());
    EXPECT_EQ(picker.Cells()->toolTip(), QStringLiteral("#FF0000"));
    picker.SetShowColorHints(false);
    // Switching the hints off must also clear the one already set, not just stop the next mouse
    // move from setting another.
    EXPECT_TRUE(picker.Cells()->toolTip().isEmpty());
    MoveTo(picker.Cells(), TqvColorPicker::CellRect(CellOf(clBlue)).center());
    EXPECT_TRUE(picker.Cells()->toolTip().isEmpty());
}

TEST_F(ColorPickerTest, TheColourEditDropsDownThePickerOnItsColour)
{
    TqvColorEdit edit;
    edit.SetColor(TColor(0x0099FFFF));
    edit.show();
    ASSERT_EQ(edit.menu(), edit.DropDown());
    TCount changed(&edit, &TqvColorEdit::ColorChanged);
    edit.DropDown()->popup(edit.mapToGlobal(QPoint(0, edit.height())));
    EXPECT_EQ(edit.Picker()->Color(), TColor(0x0099FFFF));
    EXPECT_EQ(edit.Picker()->SelectedCell(), CellOf(TColor(0x0099FFFF)));
    ClickAt(edit.Picker()->Cells(), TqvColorPicker::CellRect(CellOf(clRed)).center());
    EXPECT_FALSE(edit.DropDown()->isVisible());
    EXPECT_EQ(edit.Color(), clRed);
    // The counter was connected after the first SetColor, so this one change comes from the click,
    // passed from the picker to the edit.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(edit.toolTip(), QStringLiteral("#FF0000"));
    // the swatch shows the colour
    const QImage swatch = edit.icon().pixmap(edit.iconSize()).toImage();
    EXPECT_EQ(QColor(swatch.pixel(swatch.width() / 2, swatch.height() / 2)), QColor(Qt::red));
}
