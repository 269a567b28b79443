// A cell editor opened by a deliberate slow click only: which clicks start
// one (a second click on the row the user's own click made current, in a
// focused view, calm before the press), which only select (the click that
// gives the view the focus, the first click after the view is shown, after
// the window comes back from an editor, after a cell editor closed, on a row
// the program made current), what takes a waiting click back (a second
// press, a key, the focus gone), and the editor opening with the caret where
// the click was and no text selected. The double-click interval is counted
// on a clock the test moves.

#include "qvCxGridEditors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class SlowClickEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FView = std::make_unique<QTableView>();
        FModel = new QStandardItemModel(3, 2, FView.get());
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                FModel->setItem(row, column,
                                new QStandardItem(QStringLiteral("Harbour Works %1.%2").arg(row).arg(column)));
        FView->setModel(FModel);
        FView->setSelectionBehavior(QAbstractItemView::SelectRows);
        FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FView->setColumnWidth(0, 240);
        FView->resize(600, 300);
        FView->show();
        FView->activateWindow();
        // (the platform may make the window active a while later, which
        // would give the view its focus back in the middle of the clicks)
        QElapsedTimer deadline;
        deadline.start();
        while (QApplication::activeWindow() != FView.get() && deadline.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        FView->setFocus();
        QApplication::processEvents();
        FClicks = new TqvSlowClickEditing(FView.get());
        FClicks->SetClock([this] { return FNow; });
        FView->setCurrentIndex(FModel->index(1, 0));
        QApplication::processEvents();
        Wait();
    }
    void TearDown() override { FView.reset(); }

    // The clock moves on by more than the double-click interval.
    void Wait() { FNow += FClicks->Interval() + 1; }
    void Mouse(QEvent::Type AType, const QModelIndex& ACell, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        const QPoint point = CellPoint(ACell);
        const Qt::MouseButtons buttons = AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(AType, point, FView->viewport()->mapToGlobal(point), Qt::LeftButton, buttons, AModifiers);
        QApplication::sendEvent(FView->viewport(), &event);
    }
    void Click(const QModelIndex& ACell, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, ACell, AModifiers);
        Mouse(QEvent::MouseButtonRelease, ACell, AModifiers);
    }
    void Key(int AKey)
    {
        QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier);
        QApplication::sendEvent(FView.get(), &press);
    }
    // A point in the cell a few characters into its text.
    QPoint CellPoint(const QModelIndex& ACell) const
    {
        const QRect rect = FView->visualRect(ACell);
        return {rect.left() + 4 + FView->fontMetrics().horizontalAdvance(QStringLiteral("Harbour ")),
                rect.center().y()};
    }
    QModelIndex Cell(int ARow, int AColumn = 0) const { return FModel->index(ARow, AColumn); }

    std::unique_ptr<QTableView> FView;
    QStandardItemModel* FModel = nullptr;
    TqvSlowClickEditing* FClicks = nullptr;
    qint64 FNow = 100000;
};

} // namespace

TEST_F(SlowClickEditingTest, ASlowClickOnTheCurrentRowOpensItsCellWithTheCaretWhereTheClickWas)
{
    ASSERT_TRUE(FView->hasFocus());
    // the first click chooses the row, a slow second one edits
    Click(Cell(1, 0));
    EXPECT_FALSE(FClicks->EditPending()) << "a click on a row the program made current only selects";
    Wait();
    Click(Cell(1, 0));
    ASSERT_TRUE(FClicks->EditPending()) << "the click waits for the double-click interval";
    EXPECT_EQ(FClicks->PendingCell(), Cell(1, 0));
    EXPECT_FALSE(FView->indexWidget(Cell(1, 0))) << "nothing opens at once";
    FClicks->OpenPendingEditor();
    auto* editor = qobject_cast<QLineEdit*>(FView->indexWidget(Cell(1, 0)));
    ASSERT_TRUE(editor) << "the cell's editor opened";
    EXPECT_FALSE(editor->hasSelectedText()) << "no text is selected that a key would replace";
    EXPECT_GT(editor->cursorPosition(), 0);
    EXPECT_LT(editor->cursorPosition(), editor->text().size()) << "the caret sits where the click was";
    // a key deletes one character, not the text
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(editor, &del);
    EXPECT_EQ(editor->text().size(), QStringLiteral("Harbour Works 1.0").size() - 1);
    // Ctrl+Z gives the text back
    editor->undo();
    EXPECT_EQ(editor->text(), QStringLiteral("Harbour Works 1.0"));
}

TEST_F(SlowClickEditingTest, OnlyADeliberateClickStartsAnEdit)
{
    struct TCase {
        const char* Name;
        // what happens before the click (the clock has moved on after SetUp)
        std::function<void()> Before;
        QModelIndex Clicked;
        Qt::KeyboardModifiers Modifiers;
        bool Pending;
        // the user's click made the row current first
        bool Chosen = true;
    };
    const TCase cases[] = {
        {"a calm click on the current row", [] {}, Cell(1, 0), Qt::NoModifier, true},
        {"another cell of the current row", [] {}, Cell(1, 1), Qt::NoModifier, true},
        {"another row", [] {}, Cell(2, 0), Qt::NoModifier, false},
        {"with Ctrl held", [] {}, Cell(1, 0), Qt::ControlModifier, false},
        {"with Shift held", [] {}, Cell(1, 0), Qt::ShiftModifier, false},
        {"a row the program made current", [] {}, Cell(1, 0), Qt::NoModifier, false, false},
        {"the click that gives the view the focus",
         [this] {
             FView->clearFocus();
             QApplication::processEvents();
             // (the press's focus comes before the press)
             FView->setFocus(Qt::MouseFocusReason);
         },
         Cell(1, 0), Qt::NoModifier, false},
        {"the first click after the window came back long ago",
         [this] {
             QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
             QApplication::sendEvent(FView.get(), &focus);
             Wait();
         },
         Cell(1, 0), Qt::NoModifier, false},
        {"the first click after the view was shown again",
         [this] {
             // (as a page in the main window is hidden and shown, the
             // window staying active)
             QHideEvent hidden;
             QApplication::sendEvent(FView.get(), &hidden);
             QShowEvent shown;
             QApplication::sendEvent(FView.get(), &shown);
             Wait();
         },
         Cell(1, 0), Qt::NoModifier, false},
        {"the first click after a cell editor closed",
         [this] {
             FView->edit(Cell(1, 1));
             QWidget* editor = FView->indexWidget(Cell(1, 1));
             ASSERT_TRUE(editor);
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(editor, &enter);
             QApplication::processEvents();
             ASSERT_FALSE(FView->indexWidget(Cell(1, 1)));
             Wait();
         },
         Cell(1, 0), Qt::NoModifier, false},
        {"soon after the press that chose the row",
         [this] {
             Click(Cell(1, 0));
             FNow += FClicks->Interval() / 2;
         },
         Cell(1, 0), Qt::NoModifier, false},
        {"soon after a double-click",
         [this] {
             Mouse(QEvent::MouseButtonDblClick, Cell(1, 0));
             Mouse(QEvent::MouseButtonRelease, Cell(1, 0));
             FNow += FClicks->Interval() / 2;
         },
         Cell(1, 0), Qt::NoModifier, false},
        {"a double-click long ago",
         [this] {
             Mouse(QEvent::MouseButtonDblClick, Cell(1, 0));
             Wait();
         },
         Cell(1, 0), Qt::NoModifier, true},
        {"soon after Escape",
         [this] {
             Key(Qt::Key_Escape);
             FNow += 10;
         },
         Cell(1, 0), Qt::NoModifier, false},
        {"soon after the window came back",
         [this] {
             QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
             QApplication::sendEvent(FView.get(), &focus);
             FNow += 10;
         },
         Cell(1, 0), Qt::NoModifier, false},
        {"the view without the focus", [this] { FView->clearFocus(); }, Cell(1, 0), Qt::NoModifier, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // no row chosen by the cases before
        FView->clearFocus();
        FView->setFocus();
        FView->setCurrentIndex(Cell(1, 0));
        FView->selectionModel()->select(Cell(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
        Wait();
        if (c.Chosen) {
            Click(Cell(1, 0));
            FClicks->OpenPendingEditor();
            ASSERT_FALSE(FView->indexWidget(Cell(1, 0)));
            Wait();
        }
        c.Before();
        Click(c.Clicked, c.Modifiers);
        EXPECT_EQ(FClicks->EditPending(), c.Pending);
        FClicks->OpenPendingEditor();
        EXPECT_EQ(FView->indexWidget(c.Clicked) != nullptr, c.Pending);
        if (QWidget* editor = FView->indexWidget(c.Clicked)) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(editor, &escape);
            QApplication::processEvents(); // the editor goes
        }
        EXPECT_FALSE(FView->indexWidget(c.Clicked));
        FView->setFocus();
        QApplication::processEvents();
    }
}

TEST_F(SlowClickEditingTest, AWaitingClickIsTakenBackByASecondPressAKeyOrTheFocusGone)
{
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a second press (a double-click)", [this] { Mouse(QEvent::MouseButtonDblClick, Cell(1, 0)); }},
        {"a press elsewhere", [this] { Mouse(QEvent::MouseButtonPress, Cell(2, 0)); }},
        {"a key", [this] { Key(Qt::Key_Down); }},
        {"the focus gone",
         [this] {
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QApplication::sendEvent(FView.get(), &out);
         }},
    };
    for (const auto& [name, interrupt] : cases) {
        SCOPED_TRACE(name);
        FView->setFocus();
        FView->setCurrentIndex(Cell(1, 0));
        QApplication::processEvents();
        Wait();
        Click(Cell(1, 0));
        Wait();
        Click(Cell(1, 0));
        ASSERT_TRUE(FClicks->EditPending());
        interrupt();
        EXPECT_FALSE(FClicks->EditPending());
        FClicks->OpenPendingEditor();
        EXPECT_FALSE(FView->indexWidget(Cell(1, 0))) << "no editor opens";
    }
}

TEST_F(SlowClickEditingTest, ACellThatMayNotBeEditedOpensNothing)
{
    FModel->item(1, 0)->setEditable(false);
    Click(Cell(1, 0));
    Wait();
    Click(Cell(1, 0));
    ASSERT_TRUE(FClicks->EditPending());
    FClicks->OpenPendingEditor();
    EXPECT_FALSE(FView->indexWidget(Cell(1, 0))) << "the cell is not editable";
    bool allowed = false;
    FClicks->SetClock([this] { return FNow; });
    FClicks->SetCanEdit([&allowed](const QModelIndex&) { return allowed; });
    Wait();
    Click(Cell(1, 1));
    FClicks->OpenPendingEditor();
    EXPECT_FALSE(FView->indexWidget(Cell(1, 1))) << "the owner says no (browse mode)";
    allowed = true;
    Wait();
    Click(Cell(1, 1));
    FClicks->OpenPendingEditor();
    EXPECT_TRUE(FView->indexWidget(Cell(1, 1)));
}
