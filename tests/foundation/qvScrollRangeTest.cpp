/*
 * Checks how a scroll bar's visibility, page, steps and position follow from the content height,
 * the client height and a wanted position.
 */
#include "qvScrollRange.h"

#include <gtest/gtest.h>

TEST(qvScrollBarState, ContentHigherThanTheClientShowsTheBar)
{
    const TqvScrollBarState s = TqvScrollBarState::Compute(900, 300, 0);
    EXPECT_TRUE(s.Visible);
    EXPECT_EQ(s.Max, 900);
    // One more than the client height, so the last position, 900 - 301 + 1, is 600.
    EXPECT_EQ(s.PageSize, 301);
    // Nine tenths of the client's 300; the small step is a tenth of that, 27.
    EXPECT_EQ(s.LargeChange, 270);
    EXPECT_EQ(s.SmallChange, 27);
}

TEST(qvScrollBarState, ContentThatFitsHidesTheBar)
{
    for (int content : {0, 200, 300}) {
        const TqvScrollBarState s = TqvScrollBarState::Compute(content, 300, 50);
        EXPECT_EQ(s.Max, 0) << content;
        EXPECT_FALSE(s.Visible) << content;
        EXPECT_EQ(s.Position, 0) << content;
    }
    // a client area of a few pixels still scrolls in steps of at least one
    const TqvScrollBarState tiny = TqvScrollBarState::Compute(100, 5, 0);
    EXPECT_EQ(tiny.LargeChange, 4);
    // A tenth of 4 would round down to 0 and the arrows would not move.
    EXPECT_EQ(tiny.SmallChange, 1);
}

TEST(qvScrollBarState, PositionsStayInsideTheContent)
{
    EXPECT_EQ(TqvScrollBarState::Compute(900, 300, 800).Position, 600); // content shrank under the bar
    EXPECT_EQ(TqvScrollBarState::LimitPosition(1000, 900, 300), 600);
    EXPECT_EQ(TqvScrollBarState::LimitPosition(-20, 900, 300), 0);
    EXPECT_EQ(TqvScrollBarState::LimitPosition(250, 900, 300), 250);
}
