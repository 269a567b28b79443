#pragma once

// The stored bounds of a window and the arithmetic that restores them, free of
// widgets so it runs without a screen. The stored text is six integers joined by
// ",": window state (0 normal, 2 maximized), left, top, width, height and the
// pixels per inch the bounds were measured at. Left and top are those of the
// window's frame (its title bar's corner), width and height those of its
// client area: the place a window manager is asked for and the size the
// window itself sets.

#include <QRect>
#include <QString>

struct TFormBounds {
    int WindowState = 0;
    int Left = -1;
    int Top = -1;
    int Width = -1;
    int Height = -1;
    int PixelsPerInch = -1;

    static constexpr int wsNormal = 0;
    static constexpr int wsMaximized = 2;

    // Reads a stored text. Parts that are no integer read as -1; with at least
    // five parts the first five are taken and the pixels per inch are the sixth
    // part, or 96 when there are only five. Fewer parts leave every value at its
    // start (state 0, the rest -1).
    static TFormBounds Parse(const QString& AText);
    QString ToString() const;
    // True when the text held a width and a height to restore.
    bool HasBounds() const { return Width >= 0 && Height >= 0; }
    QRect Rect() const { return QRect(Left, Top, Width, Height); }

    // The bounds measured at AToPixelsPerInch: left, top, width and height scaled
    // by AToPixelsPerInch / PixelsPerInch, rounded to the nearest whole number.
    // Unchanged when the densities are the same or the stored one is no density.
    TFormBounds ScaledTo(int AToPixelsPerInch) const;

    // Keeps a window reachable on the desktop: width and height at least 1 and
    // at most the desktop's; at least a quarter of the width inside the
    // desktop's left and right edges (so at most three quarters off the left);
    // the top no higher than 2 - ACaptionHeight above the desktop's top and at
    // least a quarter of the height above its bottom.
    static QRect Clamp(const QRect& ABounds, const QRect& ADesktop, int ACaptionHeight);
    // Puts a window's frame wholly inside a screen's work area (the screen
    // less its panels): a frame larger than the area is cut to it, one that
    // reaches past an edge is moved back in. The title bar thus always stays
    // within reach of the mouse.
    static QRect FitFrame(const QRect& AFrame, const QRect& AWorkArea);
    // The place of a main window without stored bounds: 80 % of the work area's
    // width and height, centred in it.
    static QRect DefaultMainFormRect(const QRect& AWorkArea);
};
