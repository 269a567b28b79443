#include "FormBounds.h"

#include <gtest/gtest.h>

namespace {

TEST(FormBounds, ParsesStoredTexts)
{
    struct TCase {
        const char* Text;
        TFormBounds Expected;
    } cases[] = {
        {"2,10,20,800,600,120", {2, 10, 20, 800, 600, 120}},
        // Five numbers: measured at 96 pixels per inch.
        {"0,10,20,800,600", {0, 10, 20, 800, 600, 96}},
        {" 0 , -300 , 5 , 640 , 480 , 144 , 7", {0, -300, 5, 640, 480, 144}},
        // Parts that are no integer read as -1.
        {"0,x,20,800,600,y", {0, -1, 20, 800, 600, -1}},
        // No list of five: nothing.
        {"", {0, -1, -1, -1, -1, -1}},
        {"garbage", {0, -1, -1, -1, -1, -1}},
        {"1,2,3,4", {0, -1, -1, -1, -1, -1}},
    };
    for (const TCase& c : cases) {
        const TFormBounds b = TFormBounds::Parse(QString::fromUtf8(c.Text));
        EXPECT_EQ(b.ToString(), c.Expected.ToString()) << c.Text;
    }
    EXPECT_TRUE(TFormBounds::Parse(QStringLiteral("0,0,0,800,600")).HasBounds());
    EXPECT_FALSE(TFormBounds::Parse(QStringLiteral("garbage")).HasBounds());
    EXPECT_FALSE(TFormBounds::Parse(QStringLiteral("a,b,c,d,e")).HasBounds());
    EXPECT_FALSE(TFormBounds::Parse(QStringLiteral("0,10,10,500,x")).HasBounds());
}

TEST(FormBounds, ScalesToAnotherPixelDensity)
{
    const TFormBounds stored{0, 100, 50, 801, 600, 96};
    EXPECT_EQ(stored.ScaledTo(144).ToString(), QStringLiteral("0,150,75,1202,900,144"));
    EXPECT_EQ(stored.ScaledTo(96).ToString(), stored.ToString());
    const TFormBounds high{2, -30, 40, 1600, 1200, 192};
    EXPECT_EQ(high.ScaledTo(96).ToString(), QStringLiteral("2,-15,20,800,600,96"));
    // A stored density that is none leaves the bounds as they are (no division by zero).
    for (int ppi : {0, -1}) {
        const TFormBounds odd{0, 10, 20, 300, 200, ppi};
        EXPECT_EQ(odd.ScaledTo(120).ToString(), odd.ToString());
    }
    // Huge values do not overflow.
    const TFormBounds huge{0, 2000000000, 0, 2000000000, 10, 1};
    const TFormBounds scaled = huge.ScaledTo(1000);
    EXPECT_GT(scaled.Width, 0);
    EXPECT_GT(scaled.Left, 0);
}

TEST(FormBounds, AWindowStaysReachable)
{
    const QRect desktop(0, 0, 1920, 1080);
    const int caption = 30;
    struct TCase {
        QRect Bounds;
        QRect Expected;
    } cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},
        // Larger than the desktop: cut to it.
        {{0, 0, 5000, 3000}, {0, 0, 1920, 1080}},
        // Three quarters may hang off the left, no more.
        {{-700, 100, 800, 600}, {-600, 100, 800, 600}},
        // A quarter stays inside the right and bottom edges.
        {{1900, 1070, 800, 600}, {1720, 930, 800, 600}},
        // The caption stays reachable at the top.
        {{100, -500, 800, 600}, {100, -28, 800, 600}},
        // Nothing is smaller than one pixel.
        {{10, 10, 0, -5}, {10, 10, 1, 1}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TFormBounds::Clamp(c.Bounds, desktop, caption), c.Expected) << c.Bounds.x() << "," << c.Bounds.y();
    // A desktop that begins left of the primary screen.
    EXPECT_EQ(TFormBounds::Clamp(QRect(-3000, 0, 800, 600), QRect(-1920, 0, 3840, 1080), caption),
              QRect(-2520, 0, 800, 600));
}

TEST(FormBounds, AFrameIsPutWhollyInsideTheWorkArea)
{
    // a screen of 1920 x 1080 with a panel of 40 pixels along its top
    const QRect work(0, 40, 1920, 1040);
    struct TCase {
        const char* Name;
        QRect Frame;
        QRect Expected;
    } cases[] = {
        {"inside stays", {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"the title bar above the area comes down", {100, 0, 800, 600}, {100, 40, 800, 600}},
        {"above the screen", {100, -500, 800, 600}, {100, 40, 800, 600}},
        {"off the left edge", {-700, 100, 800, 600}, {0, 100, 800, 600}},
        {"past the right and bottom edges", {1900, 1070, 800, 600}, {1120, 480, 800, 600}},
        {"larger than the area is cut to it", {-10, -10, 5000, 3000}, {0, 40, 1920, 1040}},
        {"nothing is smaller than one pixel", {10, 50, 0, -5}, {10, 50, 1, 1}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TFormBounds::FitFrame(c.Frame, work), c.Expected) << c.Name;
    // a second screen right of the first
    EXPECT_EQ(TFormBounds::FitFrame(QRect(3800, 100, 400, 300), QRect(1920, 0, 1920, 1080)),
              QRect(3440, 100, 400, 300));
    // no work area known: the frame as it is
    EXPECT_EQ(TFormBounds::FitFrame(QRect(-5, -5, 400, 300), QRect()), QRect(-5, -5, 400, 300));
}

TEST(FormBounds, TheMainWindowWithoutBoundsTakesEightyPercentCentred)
{
    EXPECT_EQ(TFormBounds::DefaultMainFormRect(QRect(0, 0, 1000, 800)), QRect(100, 80, 800, 640));
    EXPECT_EQ(TFormBounds::DefaultMainFormRect(QRect(0, 40, 1920, 1040)), QRect(192, 144, 1536, 832));
}

} // namespace
