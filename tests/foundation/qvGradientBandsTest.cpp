/*
 * Checks how a gradient is cut into bands, each a rectangle with one colour, and how fractional
 * positions and colour parts become integers. Compute gets the two colours, a step count, the
 * rectangle and a direction; Round is tested separately.
 */
#include "qvGradientBands.h"

#include <gtest/gtest.h>

TEST(qvGradientBands, SplitsTheRectangleIntoOverlappingBandsOfStepColours)
{
    const auto bands = TqvGradientBands::Compute(RGB(0, 0, 0), RGB(100, 200, 40), 4, QRect(10, 20, 30, 100),
                                                 TqvGradientDirection::gdFromTopToBottom);
    ASSERT_EQ(bands.size(), 4);
    // S = 25: bands start at 0, 25, 50, 75 and are 26 high
    for (int n = 0; n < 4; ++n) {
        // The extra pixel makes neighbours overlap; the last band ends at 95 + 26 = 121, one past
        // the rectangle's end at 120.
        EXPECT_EQ(bands[n].Rect, QRect(10, 20 + 25 * n, 30, 26)) << n;
    }
    EXPECT_EQ(bands[0].Color, RGB(0, 0, 0));
    EXPECT_EQ(bands[1].Color, RGB(25, 50, 10));
    EXPECT_EQ(bands[3].Color, RGB(75, 150, 30)); // one step short of the to colour
}

TEST(qvGradientBands, RunsLeftToRightAndCountsZeroStepsAsOne)
{
    const auto one =
        TqvGradientBands::Compute(clRed, clBlue, 0, QRect(0, 0, 50, 10), TqvGradientDirection::gdFromLeftToRight);
    ASSERT_EQ(one.size(), 1);
    // One band covers the whole width of 50, plus the overlapping pixel.
    EXPECT_EQ(one[0].Rect, QRect(0, 0, 51, 10));
    EXPECT_EQ(one[0].Color, clRed);

    // S = 33.33: starts Round(0), Round(33.3) = 33, Round(66.7) = 67; falling parts round too
    const auto three = TqvGradientBands::Compute(RGB(255, 0, 0), RGB(0, 0, 0), 3, QRect(0, 0, 100, 10),
                                                 TqvGradientDirection::gdFromLeftToRight);
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three[1].Rect.left(), 33);
    EXPECT_EQ(three[2].Rect.left(), 67);
    EXPECT_EQ(three[2].Rect.width(), 34);
    // Red falls by 255 / 3 = 85 per band.
    EXPECT_EQ(GetRValue(three[1].Color), 255 - 85);
    EXPECT_EQ(GetRValue(three[2].Color), 255 - 170);
}

TEST(qvGradientBands, RoundsHalvesToTheEvenNeighbour)
{
    // 0.49999999999999994 catches rounding done by adding 0.5 and flooring, as that sum becomes
    // 1.0 in double arithmetic. The last value is the largest int.
    const std::pair<double, int> cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},     {-0.5, 0},    {-1.5, -2},  {-2.5, -2},  {33.333, 33},
        {66.667, 67}, {0.49999999999999994, 0}, {1e9 + 0.5, 1000000000}, {-7.51, -8}, {2147483647.0, 2147483647},
    };
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(TqvGradientBands::Round(value), rounded) << value;
}
