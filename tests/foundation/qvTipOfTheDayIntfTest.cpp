// The stepping rules of the tip of the day over n tips.

#include "qvTipOfTheDayIntf.h"

#include <gtest/gtest.h>

TEST(qvTipOfTheDayIntfTest, IndexRules)
{
    const struct {
        int32_t Index;
        int32_t Count;
        int32_t Clamped;
        int32_t Next;
        int32_t Previous;
    } rows[] = {
        {0, 5, 0, 1, 4},   {2, 5, 2, 3, 1}, {4, 5, 4, 0, 3},  {7, 3, 2, 0, 6},
        {-3, 3, 0, -2, 2}, {0, 1, 0, 0, 0}, {0, 0, 0, 0, -1},
    };
    // Stepping does not clamp first: 7 of 3 goes back to 6, and -3 goes on to -2. Going on from
    // the last tip gives 0; going back from 0 or below gives Count - 1, hence -1 without tips.
    for (const auto& row : rows) {
        EXPECT_EQ(ClampTipIndex(row.Index, row.Count), row.Clamped) << row.Index << " of " << row.Count;
        EXPECT_EQ(NextTipIndex(row.Index, row.Count), row.Next) << row.Index << " of " << row.Count;
        EXPECT_EQ(PreviousTipIndex(row.Index, row.Count), row.Previous) << row.Index << " of " << row.Count;
    }
    EXPECT_FALSE(CanStepTips(0));
    // One tip is enough, though both steps return to it.
    EXPECT_TRUE(CanStepTips(1));
}
