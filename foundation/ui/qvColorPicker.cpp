/*
 * Lets the user choose a colour from a fixed grid or a dialog, either directly or through a button
 * with a drop-down. The cell widget turns mouse positions into cell indexes and calls PickCell on
 * the picker, which owns the chosen colour and the hot cell; the dialog path goes through Pick.
 * Both paths end in SetColor followed by ColorPicked. The edit keeps a colour of its own: it
 * copies it into the picker before the menu shows and takes it back on ColorPicked.
 */
#include "qvColorPicker.h"

#include "qvDialogs.h"
#include "qvErrorReport.h"
#include "qvGraphicsUtils.h"
#include "qvUIUtils.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Lets the table below be written in red, green, blue order. For example 0x993300 becomes
// 0x003399: red 99 moves to the low byte, green 33 stays and blue 00 goes to the high byte.
constexpr TColor Rgb(uint32_t ARgb)
{
    // a TColor keeps blue, green and red from the high byte down
    return static_cast<TColor>(((ARgb & 0xFF) << 16) | (ARgb & 0xFF00) | ((ARgb >> 16) & 0xFF));
}

QString HexName(TColor AColor)
{
    return TGraphicsUtils::ColorToQColor(AColor).name().toUpper();
}

} // namespace

// The grid of the picker: paints the cells, follows the mouse, and hands a
// click to the picker.
class TqvColorCells : public QWidget {
public:
    explicit TqvColorCells(TqvColorPicker* APicker) : QWidget(APicker), FPicker(APicker)
    {
        setObjectName(QStringLiteral("ColorCells"));
        // Without tracking, move events arrive only while a button is held, and the hot cell would
        // not follow a plain hover.
        setMouseTracking(true);
        // Rounds up so that a partly filled last row still gets space. Forty colours give (40 + 7)
        // / 8 = 5 rows, hence a widget of 8 * 20 + 2 = 162 by 5 * 20 + 2 = 102 pixels.
        const int rows =
            (TqvColorPicker::StandardColors().size() + TqvColorPicker::Columns - 1) / TqvColorPicker::Columns;
        setFixedSize(TqvColorPicker::Columns * (TqvColorPicker::CellSize + TqvColorPicker::CellGap) +
                         TqvColorPicker::CellGap,
                     rows * (TqvColorPicker::CellSize + TqvColorPicker::CellGap) + TqvColorPicker::CellGap);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QVector<TColor>& colors = TqvColorPicker::StandardColors();
        const int selected = FPicker->SelectedCell();
        for (int i = 0; i < colors.size(); ++i) {
            const QRect cell = TqvColorPicker::CellRect(i);
            if (i == selected || i == FPicker->FHotCell) {
                // the chosen cell in a frame of the selection's colour; the
                // cell under the mouse in a frame of the text's
                painter.setPen(Qt::NoPen);
                // The frame is a filled rectangle two pixels larger on each side, which takes up
                // exactly the gap between cells; the colour is then painted over its middle. A
                // cell that is both selected and hot gets the selection's colour.
                painter.setBrush(palette().color(i == selected ? QPalette::Highlight : QPalette::WindowText));
                painter.drawRect(cell.adjusted(-2, -2, 2, 2));
            }
            painter.fillRect(cell, TGraphicsUtils::ColorToQColor(colors.at(i)));
            painter.setPen(palette().color(QPalette::Mid));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }

    void mouseMoveEvent(QMouseEvent* AEvent) override
    {
        SetHotCell(FPicker->CellAt(AEvent->position().toPoint()));
        QWidget::mouseMoveEvent(AEvent);
    }

    void leaveEvent(QEvent* AEvent) override
    {
        SetHotCell(-1);
        QWidget::leaveEvent(AEvent);
    }

    void mouseReleaseEvent(QMouseEvent* AEvent) override
    {
        // Slots connected to the picker's signals run inside this call, and an exception must not
        // leave a Qt event handler, so it is reported here.
        try {
            const int cell = FPicker->CellAt(AEvent->position().toPoint());
            // The cell under the release point counts, wherever the button was pressed; a release
            // in a gap gives -1 and picks nothing.
            if (AEvent->button() == Qt::LeftButton && cell >= 0)
                FPicker->PickCell(cell);
        } catch (...) {
            ReportHandledError(QStringLiteral("TqvColorPicker"));
        }
        QWidget::mouseReleaseEvent(AEvent);
    }

private:
    // Moves within one cell return early, which saves a repaint per mouse event. The index lives
    // in the picker, where -1 means no cell.
    void SetHotCell(int ACell)
    {
        if (ACell == FPicker->FHotCell)
            return;
        FPicker->FHotCell = ACell;
        setToolTip(FPicker->ShowColorHints() && ACell >= 0 ? HexName(TqvColorPicker::StandardColors().at(ACell))
                                                           : QString());
        update();
    }

    TqvColorPicker* FPicker;
};

TqvColorPicker::TqvColorPicker(QWidget* AParent) : QWidget(AParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    FCells = new TqvColorCells(this);
    layout->addWidget(FCells);
    FMoreColors = new QPushButton(QStringLiteral("&More Colors..."), this);
    FMoreColors->setObjectName(QStringLiteral("btnMoreColors"));
    // In a dialog a push button is auto-default unless told otherwise, and could then be triggered
    // by Enter.
    FMoreColors->setAutoDefault(false);
    layout->addWidget(FMoreColors);
    TUIUtils::ConnectGuarded(FMoreColors, &QPushButton::clicked, this, [this] {
        try {
            // The popup menus have to go before the modal dialog opens.
            CloseMenus();
            Pick();
        } catch (...) {
            ReportHandledError(QStringLiteral("TqvColorPicker"));
        }
    });
}

// The position in this list is the cell number used by CellRect, CellAt and SelectedCell, so
// reordering the entries rearranges the grid. The list is built once, on first use.
const QVector<TColor>& TqvColorPicker::StandardColors()
{
    static const QVector<TColor> colors = {
        Rgb(0x000000), Rgb(0x993300), Rgb(0x333300), Rgb(0x003300), Rgb(0x003366), Rgb(0x000080), Rgb(0x333399),
        Rgb(0x333333), Rgb(0x800000), Rgb(0xFF6600), Rgb(0x808000), Rgb(0x008000), Rgb(0x008080), Rgb(0x0000FF),
        Rgb(0x666699), Rgb(0x808080), Rgb(0xFF0000), Rgb(0xFF9900), Rgb(0x99CC00), Rgb(0x339966), Rgb(0x33CCCC),
        Rgb(0x3366FF), Rgb(0x800080), Rgb(0x969696), Rgb(0xFF00FF), Rgb(0xFFCC00), Rgb(0xFFFF00), Rgb(0x00FF00),
        Rgb(0x00FFFF), Rgb(0x00CCFF), Rgb(0x993366), Rgb(0xC0C0C0), Rgb(0xFF99CC), Rgb(0xFFCC99), Rgb(0xFFFF99),
        Rgb(0xCCFFCC), Rgb(0xCCFFFF), Rgb(0x99CCFF), Rgb(0xCC99FF), Rgb(0xFFFFFF)};
    return colors;
}

// Cells are 20 pixels apart, counting the gap. Cell 11 is column 3 of row 1, so its rectangle
// starts at x = 2 + 3 * 20 = 62 and y = 2 + 20 = 22. The index is not checked here.
QRect TqvColorPicker::CellRect(int ACell)
{
    const int column = ACell % Columns;
    const int row = ACell / Columns;
    return QRect(CellGap + column * (CellSize + CellGap), CellGap + row * (CellSize + CellGap), CellSize, CellSize);
}

// Gaps belong to no cell: cell 0 covers x from 2 to 19, so a point at x = 20 gives -1.
int TqvColorPicker::CellAt(const QPoint& APos) const
{
    for (int i = 0; i < StandardColors().size(); ++i)
        if (CellRect(i).contains(APos))
            return i;
    return -1;
}

int TqvColorPicker::SelectedCell() const
{
    // Stored values are compared, not the shades they resolve to, so a colour that merely looks
    // like a grid colour is not found.
    return static_cast<int>(StandardColors().indexOf(FColor));
}

void TqvColorPicker::SetColor(TColor AColor)
{
    // Setting the same colour emits nothing, which also ends chains of listeners that set the
    // colour back.
    if (AColor == FColor)
        return;
    FColor = AColor;
    FCells->update();
    emit ColorChanged();
}

// Turning hints off clears the current tip at once. After turning them on, a tip appears when the
// hot cell next changes, because SetHotCell is what sets it.
void TqvColorPicker::SetShowColorHints(bool AValue)
{
    FShowColorHints = AValue;
    if (!AValue)
        FCells->setToolTip(QString());
}

void TqvColorPicker::PickCell(int ACell)
{
    if (ACell < 0 || ACell >= StandardColors().size())
        return;
    // The colour is stored before ColorPicked is emitted, so listeners read the new value from
    // Color. ColorPicked fires even when the cell already holds the current colour, while
    // ColorChanged does not.
    CloseMenus();
    SetColor(StandardColors().at(ACell));
    emit ColorPicked();
}

bool TqvColorPicker::Pick()
{
    TqvColorDialog dialog(this);
    dialog.SetColor(FColor);
    // Cancelling leaves the colour as it was and emits no signal.
    if (!dialog.Execute())
        return false;
    SetColor(dialog.Color());
    emit ColorPicked();
    return true;
}

void TqvColorPicker::CloseMenus()
{
    // Climbs from the picker's window through the parent menus, hiding each one, and stops at the
    // first window that is not a menu or when there is no parent. Outside a menu the loop does not
    // run at all.
    for (QWidget* window = this->window(); auto* menu = qobject_cast<QMenu*>(window);) {
        menu->hide();
        window = menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
    }
}

TqvColorEdit::TqvColorEdit(QWidget* AParent) : QPushButton(AParent)
{
    FDropDown = new QMenu(this);
    FDropDown->setObjectName(QStringLiteral("ColorDropDown"));
    FPicker = new TqvColorPicker(FDropDown);
    FPicker->setObjectName(QStringLiteral("ColorPicker"));
    // A menu shows actions, not plain widgets; the widget action is what places the picker in it,
    // and it takes ownership of the picker.
    auto* item = new QWidgetAction(FDropDown);
    item->setDefaultWidget(FPicker);
    FDropDown->addAction(item);
    setMenu(FDropDown);
    // Each opening starts from the edit's colour, so the frame in the grid is right even after
    // SetColor was called on the edit.
    TUIUtils::ConnectGuarded(FDropDown, &QMenu::aboutToShow, this, [this] { FPicker->SetColor(FColor); });
    // Listens to ColorPicked and not ColorChanged, so that copying the colour in before the menu
    // shows is not taken for a choice by the user.
    TUIUtils::ConnectGuarded(FPicker, &TqvColorPicker::ColorPicked, this, [this] { SetColor(FPicker->Color()); });
    // Needed for the initial white, because SetColor returns early when given the colour already
    // held.
    UpdateLook();
}

void TqvColorEdit::SetColor(TColor AColor)
{
    if (AColor == FColor)
        return;
    FColor = AColor;
    UpdateLook();
    emit ColorChanged();
}

void TqvColorEdit::UpdateLook()
{
    // the colour as a bar; its value (as red, green and blue) for the tip
    const QColor color = TGraphicsUtils::ColorToQColor(FColor);
    const QSize bar(48, 14);
    QPixmap swatch(bar);
    swatch.fill(color);
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    // The outline adds a pixel to the right and bottom, so 47 by 13 just fits the 48 by 14 pixmap.
    painter.drawRect(0, 0, bar.width() - 1, bar.height() - 1);
    painter.end();
    setIconSize(bar);
    setIcon(QIcon(swatch));
    setText(QString());
    setToolTip(HexName(FColor));
    // The icon conveys the colour by sight alone; the accessible name gives assistive tools its
    // value.
    setAccessibleName(HexName(FColor));
}

#include "moc_qvColorPicker.cpp"
