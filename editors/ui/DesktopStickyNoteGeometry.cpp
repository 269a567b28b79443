/*
 * Integer arithmetic on rectangles, sizes and points: nothing here keeps state or touches a
 * window, so callers pass the geometry in and apply the answer themselves. The first half corrects
 * a window's corner, turns a transparency into an alpha value and maps a mouse point to a part of
 * the window and on to Qt edges. The second half looks for a free spot: placed windows are ordered
 * by insertion, then candidates beside them are clamped into the work area and tested for overlap
 * until one is free.
 */
#include "DesktopStickyNoteGeometry.h"

QPoint TStickyNoteGeometry::ClampToDesktop(const QRect& AWindow, const QRect& ADesktop,
                                           const TStickyNoteMetrics& AMetrics)
{
    int left = AWindow.left();
    int top = AWindow.top();
    const int width = AWindow.width();
    const int height = AWindow.height();
    const int desktopLeft = ADesktop.left();
    const int desktopTop = ADesktop.top();
    // With V = 16 and a desktop starting at 0, a 200 pixel wide window at -300 moves to -182,
    // which leaves 18 columns in view.
    if (left + width < desktopLeft + AMetrics.V + 2)
        left = desktopLeft + AMetrics.V - width + 2;
    if (left > desktopLeft + ADesktop.width() - AMetrics.V - 2)
        left = desktopLeft + ADesktop.width() - AMetrics.V - 2;
    if (top + height < desktopTop + AMetrics.H + 2)
        top = desktopTop + AMetrics.H - height + 2;
    if (top > desktopTop + ADesktop.height() - AMetrics.H - 2)
        top = desktopTop + ADesktop.height() - AMetrics.H - 2;
    return {left, top};
}

QPoint TStickyNoteGeometry::EnsureInWorkArea(const QRect& AWindow, const QRect& AWorkArea)
{
    int left = AWindow.left();
    int top = AWindow.top();
    if (left < AWorkArea.left())
        left = AWorkArea.left() + 20;
    if (top < AWorkArea.top())
        top = AWorkArea.top() + 20;
    // These tests see the corner as the left and top tests left it, and they have the last word.
    // In an area from 0 to 1920 a 300 pixel wide window at 1700 goes to 1600.
    if (left + AWindow.width() > AWorkArea.left() + AWorkArea.width())
        left = AWorkArea.left() + AWorkArea.width() - AWindow.width() - 20;
    if (top + AWindow.height() > AWorkArea.top() + AWorkArea.height())
        top = AWorkArea.top() + AWorkArea.height() - AWindow.height() - 20;
    return {left, top};
}

std::optional<int> TStickyNoteGeometry::AlphaOfTransparency(int ATransparency)
{
    if (ATransparency <= 0)
        return std::nullopt;
    // The division cuts the fraction before the subtraction: 30 percent gives 7650 / 100 = 76 and
    // so 179. The result stays within 0 to 255 for percentages up to 100.
    return 255 - ATransparency * 255 / 100;
}

TStickyNoteHit TStickyNoteGeometry::HitTest(const QPoint& APoint, const QSize& ASize,
                                            const TStickyNoteMetrics& AMetrics)
{
    const int x = APoint.x();
    const int y = APoint.y();
    const int width = ASize.width();
    const int height = ASize.height();
    const int V = AMetrics.V;
    const int H = AMetrics.H;
    const int fw = AMetrics.FrameWidth;
    const int fh = AMetrics.FrameHeight;
    // The top and bottom bands are tested before the sides, so they win where they meet. Corners
    // reach V pixels along them: at a width of 200 and V = 16, x up to 16 is top left, 17 to 183
    // top, and from 184 top right.
    if (y <= fh) {
        if (x <= V)
            return TStickyNoteHit::TopLeft;
        return x < width - V ? TStickyNoteHit::Top : TStickyNoteHit::TopRight;
    }
    if (y >= height - fh) {
        if (x <= V)
            return TStickyNoteHit::BottomLeft;
        return x < width - V ? TStickyNoteHit::Bottom : TStickyNoteHit::BottomRight;
    }
    if (x >= width - fw) {
        if (y <= H)
            return TStickyNoteHit::TopRight;
        return y < height - H ? TStickyNoteHit::Right : TStickyNoteHit::BottomRight;
    }
    if (x <= fw) {
        if (y <= H)
            return TStickyNoteHit::TopLeft;
        return y < height - H ? TStickyNoteHit::Left : TStickyNoteHit::BottomLeft;
    }
    return TStickyNoteHit::Caption;
}

Qt::Edges TStickyNoteGeometry::EdgesOf(TStickyNoteHit AHit)
{
    switch (AHit) {
    case TStickyNoteHit::Caption:
        return {};
    case TStickyNoteHit::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case TStickyNoteHit::Top:
        return Qt::TopEdge;
    case TStickyNoteHit::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case TStickyNoteHit::Right:
        return Qt::RightEdge;
    case TStickyNoteHit::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case TStickyNoteHit::Bottom:
        return Qt::BottomEdge;
    case TStickyNoteHit::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case TStickyNoteHit::Left:
        return Qt::LeftEdge;
    }
    // Reached for a value outside the enumeration; without a default case the compiler can warn
    // about a part that has no case.
    return {};
}

namespace {

// Whether A is tried before B.
bool ComesBefore(const QRect& A, const QRect& B)
{
    // Both at A's top: do their horizontal extents overlap?
    const bool overlap = A.left() < B.left() + B.width() && B.left() < A.left() + A.width();
    // The rule can run in a circle: with widths of 100, a window at (0, 0) comes before one at
    // (50, 10), that one before one at (120, 20), and the third before the first as it is further
    // right. std::sort needs a strict weak order, so it must not be given this function.
    if (overlap)
        return A.top() < B.top();
    return A.left() > B.left();
}

// Whether two rectangles share a pixel.
bool Intersect(const QRect& A, const QRect& B)
{
    return A.left() < B.left() + B.width() && B.left() < A.left() + A.width() && A.top() < B.top() + B.height() &&
           B.top() < A.top() + A.height();
}

} // namespace

QList<QRect> TDesktopStickyNoteArranger::Sorted(const QList<QRect>& APlaced)
{
    QList<QRect> sorted;
    sorted.reserve(APlaced.size());
    for (const QRect& rect : APlaced)
        InsertSorted(sorted, rect);
    return sorted;
}

void TDesktopStickyNoteArranger::InsertSorted(QList<QRect>& ASorted, const QRect& AWindow)
{
    // A window that comes before none of the others goes to the end.
    qsizetype at = ASorted.size();
    for (qsizetype i = 0; i < ASorted.size(); ++i)
        if (ComesBefore(AWindow, ASorted[i])) {
            at = i;
            break;
        }
    ASorted.insert(at, AWindow);
}

QPoint TDesktopStickyNoteArranger::Place(const QList<QRect>& APlaced, const QSize& ANewSize, const QRect& AWorkArea)
{
    return PlaceAmongSorted(Sorted(APlaced), ANewSize, AWorkArea);
}

QPoint TDesktopStickyNoteArranger::PlaceAmongSorted(const QList<QRect>& ASorted, const QSize& ANewSize,
                                                    const QRect& AWorkArea)
{
    const int W = ANewSize.width();
    const int H = ANewSize.height();
    const int areaLeft = AWorkArea.left();
    const int areaTop = AWorkArea.top();
    const int areaRight = areaLeft + AWorkArea.width();
    const int areaBottom = areaTop + AWorkArea.height();
    const QList<QRect>& sorted = ASorted;
    const qsizetype count = sorted.size();
    // The search for a window in the way starts at the last one found: the
    // candidates beside one window are mostly blocked by its neighbour.
    qsizetype lastBlocker = 0;
    enum { Below, ToTheLeft, ToTheRight, Above };
    // The direction is the outer loop: the spots below all placed windows are tried before a spot
    // to the left of one.
    for (int direction : {Below, ToTheLeft, ToTheRight, Above})
        for (const QRect& placed : sorted) {
            int left = placed.left();
            int top = placed.top();
            switch (direction) {
            case Below:
                top = placed.top() + placed.height() + Margin;
                break;
            case ToTheLeft:
                left = placed.left() - placed.width() - Margin;
                break;
            case ToTheRight:
                left = placed.left() + placed.width() + Margin;
                break;
            case Above:
                top = placed.top() - placed.height() - Margin;
                break;
            }
            // Clamping precedes the overlap test because it can push a candidate onto another
            // window. In an area 1920 wide, a 250 pixel wide window tried at 1700 moves to 1650.
            if (left < areaLeft + Margin)
                left = areaLeft + Margin;
            if (left + W + Margin > areaRight)
                left = areaRight - W - Margin;
            if (top < areaTop + Margin)
                top = areaTop + Margin;
            if (top + H + Margin > areaBottom)
                top = areaBottom - H - Margin;
            const QRect candidate(left, top, W, H);
            bool free = true;
            for (qsizetype k = 0; k < count; ++k) {
                // The modulo wraps the scan, so the starting point affects the speed and not the
                // answer. count is at least 1 here, as the enclosing loop runs over the same list.
                const qsizetype at = (lastBlocker + k) % count;
                if (Intersect(candidate, sorted[at])) {
                    free = false;
                    lastBlocker = at;
                    break;
                }
            }
            if (free)
                return candidate.topLeft();
        }
    // Also the answer for an empty list: a 200 pixel wide window in an area 1920 wide goes to
    // (1700, 20).
    return {areaRight - W - Margin, areaTop + Margin};
}
