// The arithmetic of the desktop notes' windows: clamping to the virtual
// desktop, the work area, the opacity, the hit test and the arranger.

#include "DesktopStickyNoteGeometry.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The tables below spell these values out as 17, 15 and 4, so a change here means working out
// their expected numbers again.
const TStickyNoteMetrics Metrics{17, 15, 4, 4};

TEST(StickyNoteGeometryTest, AWindowKeepsAtLeastVPlusTwoByHPlusTwoPixelsOnTheDesktop)
{
    const QRect primary(0, 0, 1920, 1080);
    // a second monitor left of the primary one
    const QRect twoMonitors(-1920, 0, 3840, 1080);
    // Expected is the top left corner after clamping. A 150 wide window pushed off the left edge
    // lands at 17 - 150 + 2 = -131, so columns 0 to 18 stay visible, which is V + 2 = 19. Off the
    // bottom it lands at 1080 - 15 - 2 = 1063, which leaves 17 rows, H + 2. The limits follow the
    // desktop's own edges, so a desktop that starts at -1920 or -600 shifts them by that much.
    struct Case {
        const char* Name;
        QRect Desktop;
        QRect Window;
        QPoint Expected;
    } cases[] = {
        {"inside stays", primary, QRect(100, 200, 150, 100), QPoint(100, 200)},
        {"5 px left on the left edge", primary, QRect(-145, 200, 150, 100), QPoint(17 - 150 + 2, 200)},
        {"beyond the right edge", primary, QRect(1915, 200, 150, 100), QPoint(1920 - 17 - 2, 200)},
        {"above the top", primary, QRect(100, -99, 150, 100), QPoint(100, 15 - 100 + 2)},
        {"below the bottom", primary, QRect(100, 1079, 150, 100), QPoint(100, 1080 - 15 - 2)},
        {"on the left monitor stays", twoMonitors, QRect(-1800, 50, 150, 100), QPoint(-1800, 50)},
        {"left of the left monitor", twoMonitors, QRect(-2500, 50, 150, 100), QPoint(-1920 + 17 - 150 + 2, 50)},
        {"right of the primary beside a left monitor", twoMonitors, QRect(1930, 50, 150, 100),
         QPoint(1920 - 17 - 2, 50)},
        {"above a desktop starting higher", QRect(0, -600, 1920, 1680), QRect(10, -800, 150, 100),
         QPoint(10, -600 + 15 - 100 + 2)},
    };
    for (const Case& c : cases) {
        const QPoint place = TStickyNoteGeometry::ClampToDesktop(c.Window, c.Desktop, Metrics);
        EXPECT_EQ(place, c.Expected) << c.Name;
        // at least V + 2 by H + 2 pixels on the desktop
        const QRect visible = QRect(place, c.Window.size()).intersected(c.Desktop);
        // The minimum with the window's own size covers a window smaller than the required strip,
        // which could never show that much.
        EXPECT_GE(visible.width(), std::min(c.Window.width(), Metrics.V + 2)) << c.Name;
        EXPECT_GE(visible.height(), std::min(c.Window.height(), Metrics.H + 2)) << c.Name;
    }
}

TEST(StickyNoteGeometryTest, EnsureInWorkAreaBringsTheWindowInside)
{
    // The top is 30 and the exclusive bottom 800, so a mix-up of height and bottom edge would
    // show. A window that has to move ends 20 pixels inside the edge it crossed: top 30 + 20 = 50,
    // left 1280 - 200 - 20 = 1060. One already inside is not moved.
    const QRect area(0, 30, 1280, 770);
    const QRect leftArea(-1920, 0, 1920, 1040);
    struct Case {
        const char* Name;
        QRect Area;
        QRect Window;
        QPoint Expected;
    } cases[] = {
        {"inside stays", area, QRect(100, 100, 200, 100), QPoint(100, 100)},
        {"negative left and top", area, QRect(-50, -10, 200, 100), QPoint(20, 50)},
        {"beyond right and bottom", area, QRect(1200, 750, 200, 100), QPoint(1280 - 200 - 20, 800 - 100 - 20)},
        {"on a monitor left of the primary stays", leftArea, QRect(-1500, 300, 200, 100), QPoint(-1500, 300)},
        {"left of that monitor", leftArea, QRect(-2000, 300, 200, 100), QPoint(-1900, 300)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TStickyNoteGeometry::EnsureInWorkArea(c.Window, c.Area), c.Expected) << c.Name;
}

TEST(StickyNoteGeometryTest, TheOpacityOfATransparency)
{
    // No transparency yields no alpha at all rather than 255. The other values are 255 * (100 - t)
    // / 100 with halves rounded up: 10 gives 229.5 and so 230, 30 gives 178.5 and so 179.
    EXPECT_EQ(TStickyNoteGeometry::AlphaOfTransparency(0), std::nullopt);
    EXPECT_EQ(TStickyNoteGeometry::AlphaOfTransparency(10), 230);
    EXPECT_EQ(TStickyNoteGeometry::AlphaOfTransparency(30), 179);
    EXPECT_EQ(TStickyNoteGeometry::AlphaOfTransparency(90), 26);
}

TEST(StickyNoteGeometryTest, TheHitTestTable)
{
    // a 200 x 100 window, V 17, H 15, sizing frame 4 x 4
    const QSize size(200, 100);
    using H = TStickyNoteHit;
    // The points sit in pairs on both sides of each boundary. Along the top, x up to 17 is the
    // left corner, 18 to 182 the edge, and from 200 - 17 = 183 the right corner. Down the right
    // side the corners end at y 15 and begin again at 100 - 15 = 85. The left and top frame take
    // in pixel 4, while the right and bottom frame begin at 196 and 96.
    struct Case {
        QPoint Point;
        H Expected;
    } cases[] = {
        {{0, 0}, H::TopLeft},         {{17, 4}, H::TopLeft},       {{18, 4}, H::Top},
        {{182, 0}, H::Top},           {{183, 2}, H::TopRight},     {{199, 4}, H::TopRight},
        {{5, 5}, H::Caption},         {{100, 50}, H::Caption},     {{195, 95}, H::Caption},
        {{196, 5}, H::TopRight},      {{196, 15}, H::TopRight},    {{196, 16}, H::Right},
        {{199, 84}, H::Right},        {{196, 85}, H::BottomRight}, {{4, 15}, H::TopLeft},
        {{0, 50}, H::Left},           {{3, 85}, H::BottomLeft},    {{0, 96}, H::BottomLeft},
        {{17, 99}, H::BottomLeft},    {{18, 96}, H::Bottom},       {{182, 99}, H::Bottom},
        {{183, 96}, H::BottomRight},  {{199, 99}, H::BottomRight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TStickyNoteGeometry::HitTest(c.Point, size, Metrics), c.Expected)
            << c.Point.x() << "," << c.Point.y();
    // A corner gives two edges, a side one, and the caption none, so an empty set means that
    // nothing is to be resized.
    EXPECT_EQ(TStickyNoteGeometry::EdgesOf(H::Caption), Qt::Edges());
    EXPECT_EQ(TStickyNoteGeometry::EdgesOf(H::TopRight), Qt::TopEdge | Qt::RightEdge);
    EXPECT_EQ(TStickyNoteGeometry::EdgesOf(H::Left), Qt::Edges(Qt::LeftEdge));
    EXPECT_EQ(TStickyNoteGeometry::EdgesOf(H::BottomLeft), Qt::BottomEdge | Qt::LeftEdge);
}

TEST(StickyNoteArrangementTest, ANewWindowGoesBelowTheRightMostOfTwoAtTheTopRight)
{
    const QRect area(0, 0, 1280, 770);
    const QRect rightMost(1280 - 20 - 150, 20, 150, 80);
    const QRect beside(rightMost.left() - 20 - 150, 20, 150, 80);
    // The new window is aligned with the left edge of the right-most one, not with the work area:
    // x is 1280 - 20 - 150 = 1110 and y is 20 + 80 + 20 = 120, although it is only 100 wide.
    const QPoint place = TDesktopStickyNoteArranger::Place({beside, rightMost}, QSize(100, 60), area);
    EXPECT_EQ(place, QPoint(rightMost.left(), rightMost.top() + 80 + 20));
}

TEST(StickyNoteArrangementTest, OnAnEmptyDesktopTheTopRightCornerOfTheWorkArea)
{
    // The corner is the exclusive right edge less the width and a margin of 20: 1280 - 100 - 20 =
    // 1160. In the second area that edge is 0, hence -120, and the top is 40 + 20.
    EXPECT_EQ(TDesktopStickyNoteArranger::Place({}, QSize(100, 60), QRect(0, 0, 1280, 770)), QPoint(1160, 20));
    // a work area beside a panel and a monitor left of the primary one
    EXPECT_EQ(TDesktopStickyNoteArranger::Place({}, QSize(100, 60), QRect(-1920, 40, 1920, 1000)), QPoint(-120, 60));
}

TEST(StickyNoteArrangementTest, TheOrderTriesHigherWindowsFirstAndRightMostBeforeThoseBeside)
{
    const QRect top(1000, 20, 100, 50);
    const QRect below(1000, 200, 100, 50);
    const QRect left(500, 20, 100, 50);
    // The window at y 200 comes before the one at y 20 because it stands further right; height
    // decides only between the two that share x 1000.
    EXPECT_EQ(TDesktopStickyNoteArranger::Sorted({below, left, top}), (QList<QRect>{top, below, left}));
    // The rule is no strict order: a chain where the pairs disagree still
    // sorts, deterministically.
    const QRect a(0, 300, 100, 50);
    const QRect b(80, 0, 100, 50);
    const QRect c(170, 100, 100, 50);
    // Only the count and the repeatability are checked, not a particular order.
    const QList<QRect> once = TDesktopStickyNoteArranger::Sorted({a, b, c});
    EXPECT_EQ(once.size(), 3);
    EXPECT_EQ(TDesktopStickyNoteArranger::Sorted({a, b, c}), once);
}

TEST(StickyNoteArrangementTest, RandomLayoutsNeverOverlapAPlacedWindowWhereThereIsRoom)
{
    // The fixed seed gives the same 50 layouts in every run, so a reported layout number can be
    // reproduced.
    QRandomGenerator random(4711);
    const QRect area(0, 0, 1600, 1000);
    for (int layout = 0; layout < 50; ++layout) {
        QList<QRect> placed;
        // The upper bound is exclusive, so a layout has 0 to 11 windows, and some of them reach
        // beyond the work area.
        const int count = random.bounded(0, 12);
        for (int i = 0; i < count; ++i)
            placed << QRect(random.bounded(-100, 1600), random.bounded(-100, 1000), random.bounded(20, 300),
                            random.bounded(20, 200));
        const QSize size(random.bounded(20, 200), random.bounded(20, 120));
        const QPoint place = TDesktopStickyNoteArranger::Place(placed, size, area);
        const QRect candidate(place, size);
        // either free of every placed window, or the fallback corner
        bool free = true;
        for (const QRect& other : placed)
            free = free && !candidate.intersects(other);
        // QRect::right() is the last column inside, 1599 here, so 1 is added to get the exclusive
        // edge before the width and the margin are taken off.
        const QPoint corner(area.right() + 1 - size.width() - 20, 20);
        EXPECT_TRUE(free || place == corner) << "layout " << layout;
        if (free) {
            // The fallback corner may cover other windows; a place found free must also lie wholly
            // inside the area.
            EXPECT_TRUE(area.contains(candidate)) << "layout " << layout;
        }
    }
}

} // namespace
