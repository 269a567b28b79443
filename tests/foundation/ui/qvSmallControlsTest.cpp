/*
 * Checks a set of small Qt controls and helpers through their public calls: two tree views, a
 * caret-hiding memo, a separator line, an image list of colours, a popup menu adapter and helpers
 * for tool bars and navigation bars. The tests build their own widgets and share no state. The
 * tree list tests take their rows from RowsModel and send mouse events with Press straight to the
 * viewport, so a click needs no real pointer. Where a control answers later than the event, the
 * test runs the event loop before it looks at the result.
 */
#include "UiTestSupport.h"
#include "qvColorImageList.h"
#include "qvDBTreeList.h"
#include "qvDxBarUtils.h"
#include "qvDxNavBarUtils.h"
#include "qvDxPopupMenu.h"
#include "qvMemo.h"
#include "qvSepLine.h"
#include "qvTreeView.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

#include <gtest/gtest.h>

// The expected heights are built from the measured height of one node and the style's own metrics,
// so they do not depend on the style or font in use. Only the empty tree is held to a fixed
// number, 25.
TEST(qvTreeView, ReportsTheHeightItsNodesNeed)
{
    TqvTreeView tree;
    tree.setHeaderHidden(true);
    EXPECT_EQ(tree.GetBestHeight(), 25);
    auto* top = new QTreeWidgetItem(&tree, {QStringLiteral("a")});
    // Nothing here expands "a", yet the sums below count three nodes: GetBestHeight includes the
    // child of a collapsed node.
    new QTreeWidgetItem(top, {QStringLiteral("b")});
    new QTreeWidgetItem(&tree, {QStringLiteral("c")});
    tree.resize(200, 200);
    tree.show();
    // An item has a rectangle only once the tree is laid out, hence the resize and show before
    // this. With a height of 0 the sums below would say nothing about the nodes, so the test stops
    // there.
    const int node = tree.visualItemRect(top).height();
    ASSERT_GT(node, 0);
    const int bar = tree.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &tree);
    tree.setFrameShape(QFrame::NoFrame);
    // With no frame the answer is three nodes plus room for a horizontal scroll bar;
    // SetNoScroll(true) then takes that room away again.
    EXPECT_EQ(tree.GetBestHeight(), 3 * node + bar);
    tree.SetNoScroll(true);
    EXPECT_EQ(tree.GetBestHeight(), 3 * node);
    EXPECT_EQ(tree.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    tree.setFrameShape(QFrame::StyledPanel);
    // The frame counts twice, at the top and at the bottom. Scrolling is still off, so no bar
    // height is added.
    EXPECT_EQ(tree.GetBestHeight(), 3 * node + 2 * tree.frameWidth());
}

namespace {

// Rows with a key, a caption, a check flag and a manual order.
QStandardItemModel* RowsModel(QObject* AOwner)
{
    // The model belongs to AOwner and is freed with it; the tests pass the list that shows it.
    auto* model = new QStandardItemModel(0, 4, AOwner);
    const QStringList fields = {"ID", "Caption", "Done", "Order"};
    // The list is told its key and check box columns by field name, so the header sections carry
    // those names under FieldNameRole. "Done" sits in section 2, which is what CheckBoxColumn has
    // to find.
    for (int c = 0; c < 4; ++c)
        model->setHeaderData(c, Qt::Horizontal, fields[c], TqvDBTreeList::FieldNameRole);
    // The rows stand as 17, 5, 9 while their order values 30, 10, 20 sort them as 5, 9, 17, so a
    // sorted list can be told from an unsorted one.
    struct TRow {
        int Key;
        const char* Caption;
        bool Done;
        int Order;
    } rows[] = {{17, "Seventeen", false, 30}, {5, "Five", true, 10}, {9, "Nine", false, 20}};
    for (const TRow& r : rows) {
        QList<QStandardItem*> items;
        items << new QStandardItem << new QStandardItem(QString::fromLatin1(r.Caption)) << new QStandardItem
              << new QStandardItem;
        // Stored as int and bool instead of text, so that the order values compare as numbers and
        // the check flag reads back with toBool.
        items[0]->setData(r.Key, Qt::DisplayRole);
        items[2]->setData(r.Done, Qt::DisplayRole);
        items[3]->setData(r.Order, Qt::DisplayRole);
        model->appendRow(items);
    }
    return model;
}

// Sends a left click to AViewport, with APos in the viewport's own coordinates, as visualRect
// gives them. sendEvent delivers directly, so the handlers have run when this returns, while
// anything they posted still waits for the event loop. The release names the left button but lists
// no button as held, since it has just gone up.
void Press(QWidget* AViewport, const QPoint& APos)
{
    QMouseEvent press(QEvent::MouseButtonPress, APos, AViewport->mapToGlobal(APos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(AViewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, APos, AViewport->mapToGlobal(APos), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(AViewport, &release);
}

} // namespace

// The click and its report are two steps: OnStateClick must not have been called when Press
// returns, only after processEvents. By then the model already holds the new value, so a handler
// may read it.
TEST(qvDBTreeList, APressOnACheckBoxTogglesItAndReportsTheKeyAfterwards)
{
    TqvDBTreeList list;
    QStandardItemModel* model = RowsModel(&list);
    list.setModel(model);
    list.SetKeyFieldName(QStringLiteral("ID"));
    list.SetCheckBoxFieldName(QStringLiteral("Done"));
    list.SetShowCheckBox(true);
    list.resize(400, 300);
    list.show();
    QList<int32_t> reported;
    bool toggledBeforeReport = false;
    // Reads the flag from the source model in row 0, the row of key 17, at the very moment of the
    // report.
    list.OnStateClick = [&](TqvDBTreeList*, int32_t AKey) {
        reported << AKey;
        toggledBeforeReport = model->item(0, 2)->data(Qt::DisplayRole).toBool();
    };
    EXPECT_EQ(list.CheckBoxColumn(), 2);

    const QModelIndex seventeen = list.model()->index(0, 0);
    // The state index is 0 for an unchecked row, 2 for a checked one, and -1 once the check boxes
    // are switched off.
    EXPECT_EQ(list.StateIndex(seventeen), 0);
    Press(list.viewport(), list.CheckBoxRect(seventeen).center());
    EXPECT_TRUE(reported.isEmpty()); // reported once the press was handled
    QApplication::processEvents();
    // The report carries the value of the key field, 17, and not the row number, which is 0.
    EXPECT_EQ(reported, QList<int32_t>({17}));
    EXPECT_TRUE(toggledBeforeReport);
    EXPECT_EQ(list.StateIndex(list.model()->index(0, 0)), 2);

    // a press elsewhere on the row reports nothing
    const QRect caption = list.visualRect(list.model()->index(0, 1));
    Press(list.viewport(), caption.center());
    QApplication::processEvents();
    EXPECT_EQ(reported.size(), 1);

    list.SetShowCheckBox(false);
    EXPECT_EQ(list.StateIndex(seventeen), -1);
    EXPECT_FALSE(list.HasChildren());
}

TEST(qvDBTreeList, ManualOrderIsTheDefaultSortAndAHeaderSortOverridesIt)
{
    TqvDBTreeList list;
    list.setModel(RowsModel(&list));
    // Reads the keys through list.model(), the model as the view sees it, so the result is in
    // shown order and not in the order the rows were added.
    auto keys = [&] {
        QList<int> result;
        for (int r = 0; r < list.model()->rowCount(); ++r)
            result << list.model()->index(r, 0).data().toInt();
        return result;
    };
    EXPECT_EQ(keys(), QList<int>({17, 5, 9}));
    list.SetOrderColumnIndex(3);
    EXPECT_EQ(keys(), QList<int>({5, 9, 17}));
    // By caption, Five, Nine, Seventeen gives the same keys as the manual order, so it is the
    // descending sort after it, 17, 9, 5, that shows the header sort taking over.
    list.SortByColumn(1, Qt::AscendingOrder); // by caption
    EXPECT_EQ(keys(), QList<int>({5, 9, 17}));
    list.SortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(keys(), QList<int>({17, 9, 5}));
    // Column -1 means no header sort, and the order column set earlier takes effect again without
    // being set anew.
    list.SortByColumn(-1, Qt::AscendingOrder); // back to the manual order
    EXPECT_EQ(keys(), QList<int>({5, 9, 17}));
}

// The expander and the indentation of the levels stand in the first column
// the tree shows, wherever the columns were moved and whichever are hidden
// (a list whose key column is hidden showed its subtasks at their parent's
// indent, with no expander); the check box follows the indentation.
TEST(qvDBTreeList, TheLevelsAreIndentedWithAnExpanderInTheFirstShownColumn)
{
    // TreeColumn is the logical column expected to carry the levels: the first entry of Order that
    // is not in Hidden. In the last case column 2 is moved first but hidden, the shown order is 1,
    // 0, 3, and so the answer is 1.
    struct TCase {
        const char* Name;
        QList<int> Hidden;
        // the columns in their shown order (all four, hidden ones included)
        QList<int> Order;
        int TreeColumn;
    } cases[] = {
        {"all shown", {}, {0, 1, 2, 3}, 0},
        {"the key hidden", {0}, {0, 1, 2, 3}, 1},
        {"the key and the caption hidden", {0, 1}, {0, 1, 2, 3}, 2},
        {"the order moved first", {0}, {3, 0, 1, 2}, 3},
        {"a hidden column moved first", {2}, {2, 1, 0, 3}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TqvDBTreeList list;
        QStandardItemModel* model = RowsModel(&list);
        QList<QStandardItem*> child;
        child << new QStandardItem << new QStandardItem(QStringLiteral("Child of seventeen")) << new QStandardItem
              << new QStandardItem;
        child[0]->setData(23, Qt::DisplayRole);
        child[3]->setData(5, Qt::DisplayRole);
        // Child rows hang under the item in column 0, even when that column is hidden. That is why
        // the checks below go through siblingAtColumn(0) to count, open or reach the child.
        model->item(0, 0)->appendRow(child);
        list.setModel(model);
        list.SetKeyFieldName(QStringLiteral("ID"));
        list.SetCheckBoxFieldName(QStringLiteral("Done"));
        list.SetShowCheckBox(true);
        list.resize(500, 300);
        list.show();
        for (int column : c.Hidden)
            list.header()->setSectionHidden(column, true);
        // moveSection works on visual positions, so each pass looks up where the wanted column
        // stands now. Positions before the current one are final already. For 3, 0, 1, 2 the first
        // pass moves column 3 from place 3 to 0, and the later passes find their columns in place.
        for (int visual = 0; visual < c.Order.size(); ++visual)
            list.header()->moveSection(list.header()->visualIndex(c.Order[visual]), visual);
        QApplication::processEvents();

        EXPECT_EQ(list.treePosition(), c.TreeColumn);
        const QModelIndex parent = list.model()->index(0, c.TreeColumn);
        ASSERT_EQ(list.model()->rowCount(parent.siblingAtColumn(0)), 1);
        EXPECT_FALSE(list.isExpanded(parent));
        // a click on the expander opens the level, the child indented by one step
        const QRect cell = list.visualRect(parent);
        // The expander lies in the indentation step just left of the cell's rectangle, so half a
        // step back from the cell's left edge is the middle of it.
        Press(list.viewport(), QPoint(cell.left() - list.indentation() / 2, cell.center().y()));
        QApplication::processEvents();
        ASSERT_TRUE(list.isExpanded(parent.siblingAtColumn(0))) << "the expander is where the click was";
        const QModelIndex childCell = list.model()->index(0, c.TreeColumn, parent.siblingAtColumn(0));
        EXPECT_EQ(list.visualRect(childCell).left() - cell.left(), list.indentation());
        EXPECT_GE(list.CheckBoxRect(childCell).left(), list.visualRect(childCell).left())
            << "the check box stands after the indentation";
        // Left closes it again, Right opens it
        list.setCurrentIndex(parent);
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        // Keys go to the view itself, unlike the mouse events, which go to its viewport. They act
        // on the current index, set just before.
        QApplication::sendEvent(&list, &left);
        EXPECT_FALSE(list.isExpanded(parent.siblingAtColumn(0)));
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(&list, &right);
        EXPECT_TRUE(list.isExpanded(parent.siblingAtColumn(0)));
    }
}

// The focus alone puts the hidden count to 1. After a further SetHideCaret(true), a single
// SetHideCaret(false) brings it to 0, so the calls do not add up as nested pairs.
TEST(qvMemo, HidesItsCaretOnFocusAndShowsItAgainWhenAsked)
{
    QWidget window;
    auto* memo = new TqvMemo(&window);
    auto* other = new TqvCxMemo(&window);
    window.show();
    window.activateWindow();
    // A widget gets the keyboard focus only in the active window, so the window is made active
    // before setFocus.
    QApplication::setActiveWindow(&window);
    memo->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(memo->HiddenCaretCount(), 1);
    EXPECT_FALSE(memo->CaretVisible());
    memo->SetHideCaret(true);
    memo->SetHideCaret(false);
    EXPECT_TRUE(memo->CaretVisible());
    EXPECT_EQ(memo->HiddenCaretCount(), 0);

    memo->clearFocus();
    // Coming back to the memo hides the caret again, although it had been made visible before the
    // focus left.
    memo->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(memo->CaretVisible());
    other->setFocus(); // losing the focus resets the count
    QApplication::processEvents();
    EXPECT_EQ(memo->HiddenCaretCount(), 0);
    EXPECT_EQ(other->HiddenCaretCount(), 1);
    EXPECT_FALSE(other->CaretVisible());
}

TEST(qvSepLine, KeepsTwoPixelsAcrossItsDirection)
{
    TqvSepLine line;
    EXPECT_EQ(line.size(), QSize(60, 2));
    line.resize(80, 30);
    EXPECT_EQ(line.height(), 2);
    // Back to a length of 60, so that the turn below has known numbers: 60 by 2 becomes 2 by 60,
    // length and thickness changing places.
    line.resize(60, 2);
    line.SetOrientation(TqvSepLineOrientation::sloVertical);
    EXPECT_EQ(line.size(), QSize(2, 60));
    EXPECT_EQ(line.frameShape(), QFrame::VLine);
    line.SetOrientation(TqvSepLineOrientation::sloHorizontal);
    EXPECT_EQ(line.size(), QSize(60, 2));
}

// IndexOfColor does not look for an earlier swatch of the same colour: asking for clRed twice
// gives 0 and then 1.
TEST(qvColorImageList, AddsASwatchPerCall)
{
    TqvColorImageList images;
    EXPECT_EQ(images.IndexOfColor(clRed), 0);
    EXPECT_EQ(images.IndexOfColor(clRed), 1);
    EXPECT_EQ(images.IndexOfColor(clNone), 2);
    const QImage red = images.Image(0).toImage();
    EXPECT_EQ(red.size(), QSize(16, 16));
    // From the middle outwards a swatch is its colour at (8, 8), a black frame at (1, 1) and
    // transparent at (0, 0).
    EXPECT_EQ(QColor(red.pixel(8, 8)), QColor(Qt::red));
    EXPECT_EQ(QColor(red.pixel(1, 1)), QColor(Qt::black));
    EXPECT_EQ(qAlpha(red.pixel(0, 0)), 0); // the mask around the frame
    // clNone has no colour of its own to show, so its swatch is filled with the palette's Base
    // colour.
    EXPECT_EQ(QColor(images.Image(2).toImage().pixel(8, 8)), QApplication::palette().color(QPalette::Base));
}

TEST(qvDxPopupMenu, OpensItsMenuAndForgetsAFreedOne)
{
    TqvDxPopupMenu adapter;
    adapter.Popup(10, 10); // no menu: nothing
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("x"));
    adapter.SetDxPopupMenu(menu);
    // The call returns while the menu is still open, which lets the next line find it visible.
    adapter.Popup(10, 10);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    // The adapter does not own the menu. After the delete it must answer null and not keep the old
    // address.
    delete menu;
    EXPECT_EQ(adapter.DxPopupMenu(), nullptr);
}

TEST(qvDxBarUtils, StripsHotKeysOfCaptionButtonsAndGivesThemBack)
{
    QToolBar bar;
    bar.setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction* save = bar.addAction(QStringLiteral("&Save"));                           // no image: shows its caption
    QAction* print = bar.addAction(QIcon(QPixmap(16, 16)), QStringLiteral("&Print")); // glyph only
    auto* saveButton = qobject_cast<QToolButton*>(bar.widgetForAction(save));
    auto* printButton = qobject_cast<QToolButton*>(bar.widgetForAction(print));
    // Qt fills a tool button's text from the action's icon text, which drops the ampersand. The
    // marked caption is set by hand, so that finding it unchanged shows that a glyph-only button
    // was passed over.
    printButton->setText(QStringLiteral("&Print"));
    TqvDxBarUtils::StripHotKey(&bar);
    EXPECT_EQ(saveButton->text(), QStringLiteral("Save"));
    EXPECT_EQ(printButton->text(), QStringLiteral("&Print"));
    EXPECT_EQ(save->text(), QStringLiteral("&Save")); // the action keeps it
    TqvDxBarUtils::UnStripHotKey(&bar);
    EXPECT_EQ(saveButton->text(), QStringLiteral("&Save"));

    // A single ampersand goes, a doubled one becomes one literal ampersand, and one at the end has
    // no letter to mark and goes too.
    struct TCase {
        const char* Caption;
        const char* Stripped;
    } cases[] = {
        {"&Save", "Save"}, {"Save && Close", "Save & Close"}, {"E&xit", "Exit"}, {"Plain", "Plain"}, {"End&", "End"}};
    for (const TCase& c : cases)
        EXPECT_EQ(TqvDxBarUtils::StripHotKeyText(QString::fromLatin1(c.Caption)), QString::fromLatin1(c.Stripped));

    EXPECT_EQ(TqvDxBarUtils::IndexOf(&bar, print), 1);
    TqvDxBarUtils::SetVisible(print, false);
    EXPECT_FALSE(TqvDxBarUtils::GetVisible(print));
    // The last argument false takes the action off the bar without freeing it. The print action,
    // though hidden, keeps its place in the count and moves from 1 to 0.
    TqvDxBarUtils::Delete(&bar, 0, false);
    EXPECT_EQ(TqvDxBarUtils::IndexOf(&bar, print), 0);
    EXPECT_EQ(save->parent(), &bar); // taken off the bar, not freed
    TqvDxBarUtils::Clear(&bar, true);
    EXPECT_TRUE(bar.actions().isEmpty());
}

TEST(qvDxBarUtils, ABarStrippedWhileItsWindowDrawsNothingDrawsAgainAfterwards)
{
    QWidget window;
    auto* bar = new QToolBar(&window);
    bar->addAction(QStringLiteral("&Save"));
    // the window's drawing is locked around the change, as a page switch does
    window.setUpdatesEnabled(false);
    // In Qt a child of a widget with updates off reports its own updates as off too. Restoring
    // that reported value on the bar would switch the bar itself off, and it would stay so after
    // the window draws again.
    TqvDxBarUtils::StripHotKey(bar);
    TqvDxBarUtils::UnStripHotKey(bar);
    window.setUpdatesEnabled(true);
    EXPECT_TRUE(bar->updatesEnabled());
    // a bar switched off by its owner stays off
    bar->setUpdatesEnabled(false);
    TqvDxBarUtils::StripHotKey(bar);
    EXPECT_FALSE(bar->updatesEnabled());
}

TEST(qvDxNavBarUtils, FindsGroupsByNameAndSetsTheirFont)
{
    QToolBox bar;
    auto* contacts = new QWidget;
    contacts->setObjectName(QStringLiteral("grpContacts"));
    bar.addItem(contacts, QStringLiteral("Contacts"));
    // The group is found by its page's object name with case ignored; an unknown name gives null.
    EXPECT_EQ(TqvDxNavBarUtils::FindNavBarGroup(&bar, QStringLiteral("GRPCONTACTS")), contacts);
    EXPECT_EQ(TqvDxNavBarUtils::FindNavBarGroup(&bar, QStringLiteral("grpTasks")), nullptr);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    TqvDxNavBarUtils::UpdateFont(&bar, font);
    // The font must reach the page inside the tool box as well as the box itself.
    EXPECT_EQ(contacts->font().pixelSize(), 15);
    EXPECT_EQ(bar.font().family(), font.family());
}
