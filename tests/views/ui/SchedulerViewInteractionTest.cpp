// What the scheduler view reports when the user works on entries: in-place
// captions with a veto, drags and resizes with vetoes and target times (a copy
// with Ctrl, edges snapped to the cells, resizing only over the cells it moves
// along), Enter, Delete and the three menus. The view never applies any of it.

#include "SchedulerView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// TDateTime counts days, so hours go in as a fraction of 24. Half hours are written as decimals:
// 14.5 gives 14:30.
TDateTime D(int AYear, int AMonth, int ADay, double AHour = 0)
{
    return EncodeDate(AYear, AMonth, ADay) + AHour / 24.0;
}

// Builds one mouse event and delivers it with sendEvent, so the widget's handlers have run and its
// signals have fired when this returns.
void Mouse(QWidget* AWidget, QEvent::Type AType, QPointF APoint, Qt::KeyboardModifiers AModifiers = Qt::NoModifier,
           Qt::MouseButton AButton = Qt::LeftButton)
{
    // Follows Qt's convention that buttons() is the state after the event: nothing is held after a
    // release, while a move still has the button held but names no button of its own.
    const Qt::MouseButtons buttons = AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(AButton);
    QMouseEvent event(AType, APoint, AWidget->mapToGlobal(APoint), AType == QEvent::MouseMove ? Qt::NoButton : AButton,
                      buttons, AModifiers);
    QApplication::sendEvent(AWidget, &event);
}

// Plays a whole gesture in four events. AFrom decides what is gripped, since a point near an edge
// resizes and one further inside drags. The modifiers go only to the release, so a copy is decided
// by what is held at the drop and not at the press.
void Drag(QWidget* AWidget, QPointF AFrom, QPointF ATo, Qt::KeyboardModifiers ADropModifiers = Qt::NoModifier)
{
    Mouse(AWidget, QEvent::MouseButtonPress, AFrom);
    Mouse(AWidget, QEvent::MouseMove, (AFrom + ATo) / 2);
    Mouse(AWidget, QEvent::MouseMove, ATo);
    Mouse(AWidget, QEvent::MouseButtonRelease, ATo, ADropModifiers);
}

// Sends a key press without a release, straight to the widget given, so keyboard focus has no say
// in where it arrives. AText is what the key would type; it stays empty for keys such as F2 or
// Delete.
void Key(QWidget* AWidget, int AKey, const QString& AText = QString(), Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, AKey, AModifiers, AText);
    QApplication::sendEvent(AWidget, &press);
}

// One report of a drag or a resize. Index starts at -1 because 0 is a valid entry, and resizes
// leave Copy false as their signal has no such argument.
struct TReport {
    int Index = -1;
    TDateTime Start = 0;
    TDateTime Finish = 0;
    bool Copy = false;
};

// Fixture for one view with two entries. A test calls Show first, turns entries and times into
// points with Box and Cell, sends events there, and then reads what the connected signals left in
// FDragged, FSized and FEdited.
class SchedulerViewInteractionTest : public testing::Test {
protected:
    void SetUp() override
    {
        FView.resize(900, 640);
        // Wednesday 4 March 2020: a meeting from 9:00 to 10:00 and a two-day trip.
        std::vector<TSchedulerEntry> entries(2);
        // The record IDs are 1 and 2 while the indexes are 0 and 1, so a signal that sent the ID
        // in place of the index would fail the checks.
        entries[0].Key.RecordID = 1;
        entries[0].Caption = QStringLiteral("Meeting");
        entries[0].Start = D(2020, 3, 4, 9);
        entries[0].Finish = D(2020, 3, 4, 10);
        entries[1].Key.RecordID = 2;
        entries[1].Caption = QStringLiteral("Trip");
        entries[1].Start = D(2020, 3, 4);
        // Finish is exclusive: a trip on 4 and 5 March ends at midnight on the 6th.
        entries[1].Finish = D(2020, 3, 6);
        entries[1].AllDay = true;
        FView.SetEntries(entries);
        FBefore = entries;
        // Each signal overwrites the last report, so a test that makes several gestures resets the
        // optional before the next one.
        QObject::connect(&FView, &TSchedulerView::entryDragged, &FView,
                         [this](int AIndex, TDateTime AStart, TDateTime AFinish, bool ACopy) {
                             FDragged = TReport{AIndex, AStart, AFinish, ACopy};
                         });
        QObject::connect(&FView, &TSchedulerView::entrySized, &FView,
                         [this](int AIndex, TDateTime AStart, TDateTime AFinish) {
                             FSized = TReport{AIndex, AStart, AFinish, false};
                         });
        QObject::connect(&FView, &TSchedulerView::entryCaptionEdited, &FView,
                         [this](int AIndex, const QString& ACaption) { FEdited << qMakePair(AIndex, ACaption); });
    }
    // Switches the view and takes the layout the other helpers read. A month is given by its first
    // and last day, a day view by its single day. Calling SetViewKind or SetDays directly would
    // leave FLayout describing the old picture.
    void Show(TSchedulerViewKind AKind)
    {
        FView.SetViewKind(AKind);
        FView.SetDays(AKind == TSchedulerViewKind::svkMonth
                          ? std::vector<int32_t>{TSchedulerLayout::DayOf(D(2020, 3, 1)),
                                                 TSchedulerLayout::DayOf(D(2020, 3, 31))}
                          : std::vector<int32_t>{TSchedulerLayout::DayOf(D(2020, 3, 4))});
        FLayout = FView.MakeLayout(FView.rect());
    }
    // Gives the first box of the entry. ADD_FAILURE does not stop the test, so after a miss the
    // empty rectangle is returned and the test runs on as failed.
    QRectF Box(int AEntry) const
    {
        for (const TSchedulerEntryBox& box : FLayout.Boxes())
            if (box.EntryIndex == AEntry)
                return box.Rect;
        ADD_FAILURE() << "no box of entry " << AEntry;
        return {};
    }
    // The centre of the cell that starts at the time (a time slot or a day).
    QPointF Cell(TDateTime AStart, TSchedulerCellKind AKind) const
    {
        // Hour fractions are not exact in binary, so starts are compared within 1e-6 of a day,
        // which is less than a tenth of a second.
        for (const TSchedulerCell& cell : FLayout.Cells())
            if (cell.Kind == AKind && std::fabs(cell.Start - AStart) < 1e-6)
                return QPointF(cell.Rect.center().x(), cell.Rect.bottom() - 2);
        ADD_FAILURE() << "no cell at " << AStart;
        return {};
    }
    // Compares the view's entries with the copy made in SetUp. The comparison is exact because the
    // view should not have written to them at all. The size is asserted first so that the indexing
    // below stays in range.
    void ExpectEntriesUnchanged()
    {
        ASSERT_EQ(FView.Entries().size(), FBefore.size());
        for (size_t k = 0; k < FBefore.size(); ++k) {
            EXPECT_EQ(FView.Entries()[k].Caption, FBefore[k].Caption);
            EXPECT_EQ(FView.Entries()[k].Start, FBefore[k].Start);
            EXPECT_EQ(FView.Entries()[k].Finish, FBefore[k].Finish);
        }
    }

    TSchedulerView FView;
    // A snapshot from Show. It stays usable across gestures because the view only reports them and
    // leaves its entries where they were.
    TSchedulerLayout FLayout;
    std::vector<TSchedulerEntry> FBefore;
    // Empty means that no signal came, which is how the tests tell a refused gesture from one that
    // reported something.
    std::optional<TReport> FDragged;
    std::optional<TReport> FSized;
    QList<QPair<int, QString>> FEdited;
};

} // namespace

TEST_F(SchedulerViewInteractionTest, DraggingReportsTheTargetTimesACopyWithCtrlAndNothingWhenRefused)
{
    Show(TSchedulerViewKind::svkMonth);
    QList<int> asked;
    bool allow = true;
    // Captures allow by reference, so changing the variable later changes the answer without
    // setting the hook again.
    FView.SetBeforeDragFunc([&](int AIndex) {
        asked << AIndex;
        return allow;
    });
    const QPointF from = Box(0).center();
    // from Wednesday 4 to Monday 9 March: five days later
    const QPointF to = Cell(D(2020, 3, 9), TSchedulerCellKind::sckDay);
    Drag(&FView, from, to);
    ASSERT_TRUE(FDragged);
    EXPECT_EQ(FDragged->Index, 0);
    // A month cell stands for a whole day, so only the date moves: 4 March 9:00 plus five days is
    // 9 March 9:00, and the finish follows to 10:00.
    EXPECT_NEAR(FDragged->Start, D(2020, 3, 9, 9), 1e-7);
    EXPECT_NEAR(FDragged->Finish, D(2020, 3, 9, 10), 1e-7);
    EXPECT_FALSE(FDragged->Copy);
    // The gesture holds two moves, yet the veto is asked just once and gets the entry's index.
    EXPECT_EQ(asked, QList<int>{0});

    FDragged.reset();
    Drag(&FView, Box(0).center(), to, Qt::ControlModifier);
    ASSERT_TRUE(FDragged);
    EXPECT_TRUE(FDragged->Copy) << "Ctrl held at the drop copies";

    FDragged.reset();
    allow = false;
    Drag(&FView, Box(0).center(), to);
    EXPECT_FALSE(FDragged) << "a refused drag reports nothing";

    FDragged.reset();
    allow = true;
    // The point lies outside the widget, so there is no target cell. The drag itself is allowed
    // here, so the missing report comes from the drop alone.
    Drag(&FView, Box(0).center(), QPointF(-50, -50));
    EXPECT_FALSE(FDragged) << "dropped outside the cells";
    ExpectEntriesUnchanged();
}

TEST_F(SchedulerViewInteractionTest, DayViewDragsMoveBetweenTheHoursAndTheAllDayBand)
{
    Show(TSchedulerViewKind::svkDay);
    FView.SetBeforeDragFunc([](int) { return true; });
    // the meeting, held in its 9:00 slot, to the 11:00 slot: two hours later
    Drag(&FView, QPointF(Box(0).center().x(), Box(0).top() + 8), Cell(D(2020, 3, 4, 11), TSchedulerCellKind::sckTimeSlot));
    ASSERT_TRUE(FDragged);
    // The shift is taken from the slot that was gripped: from 9:00 to 11:00 is two hours, and it
    // applies to both ends, giving 11:00 to 12:00.
    EXPECT_NEAR(FDragged->Start, D(2020, 3, 4, 11), 1e-7);
    EXPECT_NEAR(FDragged->Finish, D(2020, 3, 4, 12), 1e-7);
    // the trip into the hours: one slot from the drop
    FDragged.reset();
    Drag(&FView, Box(1).center(), Cell(D(2020, 3, 4, 14), TSchedulerCellKind::sckTimeSlot));
    ASSERT_TRUE(FDragged);
    EXPECT_NEAR(FDragged->Start, D(2020, 3, 4, 14), 1e-7);
    // An all-day entry does not keep its two days when it lands among the hours. It gets one slot
    // of 30 minutes, here 14:00 to 14:30.
    EXPECT_NEAR(FDragged->Finish, D(2020, 3, 4, 14.5), 1e-7);
    ExpectEntriesUnchanged();
}

TEST_F(SchedulerViewInteractionTest, ResizingSnapsTheEdgeToTheCellsAndOnlyOverThoseCells)
{
    Show(TSchedulerViewKind::svkDay);
    bool allow = true;
    FView.SetBeforeSizeFunc([&](int) { return allow; });
    bool dragAsked = false;
    // Would allow a drag, so if the edge were taken for the body the flag would show it.
    FView.SetBeforeDragFunc([&](int) {
        dragAsked = true;
        return true;
    });
    const QRectF box = Box(0);
    // One pixel inside the box, close enough to the bottom edge to grip the finish.
    const QPointF bottomEdge(box.center().x(), box.bottom() - 1);
    // the finish to the end of the 11:30 slot
    Drag(&FView, bottomEdge, Cell(D(2020, 3, 4, 11.5), TSchedulerCellKind::sckTimeSlot));
    ASSERT_TRUE(FSized);
    EXPECT_FALSE(dragAsked) << "an edge sizes, it does not drag";
    EXPECT_NEAR(FSized->Start, D(2020, 3, 4, 9), 1e-7);
    // The finish snaps to the end of the slot under the mouse, not to its start: the 11:30 slot
    // ends at 12:00. The start stays at 9:00.
    EXPECT_NEAR(FSized->Finish, D(2020, 3, 4, 12), 1e-7);

    // the start edge past the finish keeps one slot
    FSized.reset();
    Drag(&FView, QPointF(box.center().x(), box.top() + 1), Cell(D(2020, 3, 4, 13), TSchedulerCellKind::sckTimeSlot));
    ASSERT_TRUE(FSized);
    // The target 13:00 lies past the finish, so the start stops one slot before it: 10:00 less 30
    // minutes is 9:30.
    EXPECT_NEAR(FSized->Start, D(2020, 3, 4, 9.5), 1e-7);
    EXPECT_NEAR(FSized->Finish, D(2020, 3, 4, 10), 1e-7);

    // ending over the all-day band: no time cell, nothing
    FSized.reset();
    Drag(&FView, bottomEdge, Cell(D(2020, 3, 4), TSchedulerCellKind::sckAllDay));
    EXPECT_FALSE(FSized);

    allow = false;
    // Repeats the first gesture of this test, which did report, so only the veto can account for
    // the silence.
    Drag(&FView, bottomEdge, Cell(D(2020, 3, 4, 11.5), TSchedulerCellKind::sckTimeSlot));
    EXPECT_FALSE(FSized) << "a refused resize reports nothing";
    ExpectEntriesUnchanged();
}

TEST_F(SchedulerViewInteractionTest, TypingEditsTheCaptionInPlaceAfterTheVeto)
{
    Show(TSchedulerViewKind::svkMonth);
    bool allow = false;
    FView.SetBeforeEditFunc([&](int) { return allow; });
    FView.show();
    // A press and release on one spot selects the entry without dragging it; the keys that follow
    // act on that selection.
    Mouse(&FView, QEvent::MouseButtonPress, Box(0).center());
    Mouse(&FView, QEvent::MouseButtonRelease, Box(0).center());
    Key(&FView, Qt::Key_X, QStringLiteral("X"));
    EXPECT_EQ(FView.InPlaceEditor(), nullptr) << "refused: no editor";

    allow = true;
    // No new click is needed, as the refusal left the entry selected.
    Key(&FView, Qt::Key_X, QStringLiteral("X"));
    ASSERT_NE(FView.InPlaceEditor(), nullptr);
    EXPECT_EQ(FView.InPlaceEditor()->text(), QStringLiteral("X")) << "the typed key starts the caption";
    FView.InPlaceEditor()->setText(QStringLiteral("Lunch"));
    // The key goes to the editor and not to the view. Return closes the editor and reports the
    // text once.
    Key(FView.InPlaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(FView.InPlaceEditor(), nullptr);
    ASSERT_EQ(FEdited.size(), 1);
    EXPECT_EQ(FEdited.front(), qMakePair(0, QStringLiteral("Lunch")));

    // F2 keeps the caption; Escape drops the edit
    Key(&FView, Qt::Key_F2);
    ASSERT_NE(FView.InPlaceEditor(), nullptr);
    // Still the old caption although "Lunch" was reported, because the view leaves applying the
    // edit to its listener.
    EXPECT_EQ(FView.InPlaceEditor()->text(), QStringLiteral("Meeting"));
    FView.InPlaceEditor()->setText(QStringLiteral("Gone"));
    Key(FView.InPlaceEditor(), Qt::Key_Escape);
    EXPECT_EQ(FView.InPlaceEditor(), nullptr);
    // The count is still 1, so Escape closed the editor without a report.
    EXPECT_EQ(FEdited.size(), 1);
    ExpectEntriesUnchanged();
}

TEST_F(SchedulerViewInteractionTest, EnterDeleteAndTheRightClickMenusAreRequests)
{
    Show(TSchedulerViewKind::svkDay);
    // The counters start at 0, but opened holds an index and starts at -1, so that entry 0 can be
    // told from no signal.
    int opened = -1, cellOpened = 0, deletes = 0, entryMenus = 0, contentMenus = 0, rulerMenus = 0;
    QObject::connect(&FView, &TSchedulerView::entryDoubleClicked, &FView, [&](int AIndex) { opened = AIndex; });
    QObject::connect(&FView, &TSchedulerView::cellDoubleClicked, &FView, [&] { ++cellOpened; });
    QObject::connect(&FView, &TSchedulerView::deleteRequested, &FView, [&] { ++deletes; });
    QObject::connect(&FView, &TSchedulerView::entryMenuRequested, &FView, [&] { ++entryMenus; });
    QObject::connect(&FView, &TSchedulerView::contentMenuRequested, &FView, [&] { ++contentMenus; });
    QObject::connect(&FView, &TSchedulerView::timeRulerMenuRequested, &FView, [&] { ++rulerMenus; });

    // a time selection: Enter asks to create, Delete does nothing
    const QPointF free = Cell(D(2020, 3, 4, 14), TSchedulerCellKind::sckTimeSlot);
    Mouse(&FView, QEvent::MouseButtonPress, free);
    Mouse(&FView, QEvent::MouseButtonRelease, free);
    // With cells selected, Return comes out as the same signal as a double click on a cell.
    Key(&FView, Qt::Key_Return);
    Key(&FView, Qt::Key_Delete);
    EXPECT_EQ(cellOpened, 1);
    EXPECT_EQ(deletes, 0);

    Mouse(&FView, QEvent::MouseButtonPress, Box(0).center());
    Mouse(&FView, QEvent::MouseButtonRelease, Box(0).center());
    // This is the keypad key, while the step above used Key_Return; both work as Enter.
    Key(&FView, Qt::Key_Enter);
    Key(&FView, Qt::Key_Delete);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(deletes, 1);

    // Sends the context menu event alone, with no mouse press before it, so any change of
    // selection comes from handling this event.
    const auto rightClick = [&](QPointF APoint) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, APoint.toPoint(), FView.mapToGlobal(APoint.toPoint()));
        QApplication::sendEvent(&FView, &event);
    };
    rightClick(Box(1).center());
    EXPECT_EQ(entryMenus, 1);
    // The meeting was selected before, so the right click replaces the selection and does not add
    // to it.
    EXPECT_EQ(FView.SelectedEntries(), std::vector<int>{1}) << "the entry under the mouse is selected";
    rightClick(free);
    EXPECT_EQ(contentMenus, 1);
    // Five pixels from the left edge lies in the time ruler. The height is taken from the last
    // cell, which puts the point beside the cells and not above them.
    rightClick(QPointF(5, FLayout.Cells().back().Rect.center().y()));
    EXPECT_EQ(rulerMenus, 1);
    ExpectEntriesUnchanged();
}
