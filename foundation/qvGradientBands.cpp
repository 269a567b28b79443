/*
 * Cuts a rectangle into coloured strips that a caller can paint one after another as a gradient.
 * Compute works out position and colour of each strip from its index, not from the strip before,
 * so rounding errors do not add up.
 */
#include "qvGradientBands.h"

#include <cmath>

int TqvGradientBands::Round(double AValue)
{
    // Halves to the even neighbour: adding and taking away 1.5 * 2^52 leaves
    // the value rounded as the processor rounds, without a library call.
    constexpr double Shift = 6755399441055744.0;
    // Below this limit the shifted sum stays where neighbouring doubles are exactly 1 apart, so
    // the addition itself drops the fraction.
    if (std::fabs(AValue) < 1e15)
        return static_cast<int>((AValue + Shift) - Shift);
    return static_cast<int>(std::nearbyint(AValue));
}

QList<TqvGradientBand> TqvGradientBands::Compute(TColor AFromColor, TColor AToColor, int ASteps, const QRect& ARect,
                                                 TqvGradientDirection ADirection)
{
    const int steps = ASteps <= 0 ? 1 : ASteps;
    const bool horizontal = ADirection == TqvGradientDirection::gdFromLeftToRight;
    const int extent = horizontal ? ARect.width() : ARect.height();
    const double size = static_cast<double>(extent) / steps;
    const int fromParts[3] = {GetRValue(AFromColor), GetGValue(AFromColor), GetBValue(AFromColor)};
    const int toParts[3] = {GetRValue(AToColor), GetGValue(AToColor), GetBValue(AToColor)};

    QList<TqvGradientBand> bands;
    bands.reserve(steps);
    for (int n = 0; n < steps; ++n) {
        int parts[3];
        // From 0 to 255 in 4 steps this gives 0, 64, 128 and 191.
        for (int i = 0; i < 3; ++i)
            parts[i] = fromParts[i] + Round(static_cast<double>(n) * (toParts[i] - fromParts[i]) / steps);
        const int start = Round(n * size);
        // The extra pixel closes gaps left by rounding. An extent of 10 in 4 steps has size 2.5
        // and starts 0, 2, 5 and 8; with length 2, pixels 4 and 7 would stay bare.
        const int length = Round(size) + 1;
        TqvGradientBand band;
        band.Rect = horizontal ? QRect(ARect.left() + start, ARect.top(), length, ARect.height())
                               : QRect(ARect.left(), ARect.top() + start, ARect.width(), length);
        band.Color = RGB(parts[0], parts[1], parts[2]);
        bands << band;
    }
    return bands;
}
