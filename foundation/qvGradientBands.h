#pragma once

#include "Graphics.h"

#include <QList>
#include <QRect>

enum class TqvGradientDirection { gdFromTopToBottom, gdFromLeftToRight };

// One band of a gradient: the rectangle it fills and outlines, and its colour.
struct TqvGradientBand {
    QRect Rect;
    TColor Color = clBlack;
};

// A gradient as bands of equal size along the direction. Band n of Steps
// starts at Round(n x S), S = extent / Steps, is Round(S) + 1 long and spans
// the other extent; its colour parts are the from colour's plus
// Round(n x (to - from) / Steps), so the last band ends one step short of the
// to colour. Steps 0 counts as 1.
class TqvGradientBands {
public:
    static QList<TqvGradientBand> Compute(TColor AFromColor, TColor AToColor, int ASteps, const QRect& ARect,
                                          TqvGradientDirection ADirection);
    // The nearest integer; a half goes to the even neighbour (2.5 gives 2,
    // 3.5 gives 4).
    static int Round(double AValue);
};
