#pragma once

// The arithmetic of the desktop notes' windows, free of widgets: keeping a
// window partly on the virtual desktop, bringing it into the work area, the
// opacity of a transparency, the answer of a point to the mouse (move or
// resize at which edges), and where a new window goes beside the placed ones.
// Every rectangle is in screen pixels; desktops and work areas need not start
// at (0, 0) (a monitor may stand left of or above the primary one).

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// The system's measures the hit test and the clamps use: V the width of a
// vertical scroll bar, H the height of a horizontal one, and the sizing
// frame's width and height.
struct TStickyNoteMetrics {
    int V = 16;
    int H = 16;
    int FrameWidth = 4;
    int FrameHeight = 4;
};

// Where a point of a note's window lies: the inside moves the window, the
// others resize it at their edges.
enum class TStickyNoteHit {
    Caption,
    TopLeft,
    Top,
    TopRight,
    Right,
    BottomRight,
    Bottom,
    BottomLeft,
    Left,
};

class TStickyNoteGeometry {
public:
    // The window's place once at least V + 2 pixels of its width and H + 2 of
    // its height stay on the virtual desktop.
    static QPoint ClampToDesktop(const QRect& AWindow, const QRect& ADesktop, const TStickyNoteMetrics& AMetrics);
    // The window's place once it lies in the work area, 20 pixels off an edge
    // it crossed.
    static QPoint EnsureInWorkArea(const QRect& AWindow, const QRect& AWorkArea);
    // The window's opacity for a transparency in percent: 255 - t * 255 div 100
    // of 255; nullopt for 0 (no transparency at all).
    static std::optional<int> AlphaOfTransparency(int ATransparency);
    // The part of a window of ASize that APoint (window coordinates) hits.
    static TStickyNoteHit HitTest(const QPoint& APoint, const QSize& ASize, const TStickyNoteMetrics& AMetrics);
    // The window edges a resize from that part moves; none for the caption.
    static Qt::Edges EdgesOf(TStickyNoteHit AHit);
};

// Places a new note's window beside the windows already placed.
class TDesktopStickyNoteArranger {
public:
    static constexpr int Margin = 20;
    // The placed windows in the order candidates are tried: a window comes
    // before another whose horizontal extent overlaps its own when it is
    // higher, and before one beside it when it is further right. The rule is
    // no strict order over every layout, so the list is built by insertion
    // (each window goes before the first one it comes before), which is
    // defined for any layout.
    static QList<QRect> Sorted(const QList<QRect>& APlaced);
    // Puts a window into a sorted list where Sorted would put it last.
    static void InsertSorted(QList<QRect>& ASorted, const QRect& AWindow);
    // The new window's top-left corner: below, left of, right of or above a
    // placed window (in sorted order, 20 pixels apart, kept 20 pixels inside
    // the work area), the first that overlaps none; else the work area's top
    // right corner.
    static QPoint Place(const QList<QRect>& APlaced, const QSize& ANewSize, const QRect& AWorkArea);
    // The same over windows sorted already.
    static QPoint PlaceAmongSorted(const QList<QRect>& ASorted, const QSize& ANewSize, const QRect& AWorkArea);
};
