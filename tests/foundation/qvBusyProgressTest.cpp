#include "qvBusyProgress.h"

#include <gtest/gtest.h>

TEST(qvBusyProgress, DropsTheFractionOfThePosition)
{
    TqvBusyProgress p(317);
    struct TCase {
        float Percent;
        int Position;
    } cases[] = {{0.0f, 0}, {0.5f, 158}, {0.999f, 316}, {1.0f, 317}};
    for (const TCase& c : cases)
        EXPECT_EQ(p.UpdateProgress(c.Percent), c.Position) << c.Percent;
    EXPECT_EQ(p.UpdateProgress(1, 3), 105);
    EXPECT_EQ(p.UpdateProgress(2, 3), 211);
    EXPECT_EQ(p.UpdateProgress(3, 3), 317);
}

TEST(qvBusyProgress, SubTasksReportWithinTheirShareAndCountWholeWhenEnded)
{
    TqvBusyProgress p(317);
    p.StartSubTask(0.5f);
    EXPECT_EQ(p.UpdateProgress(0.5f), 79); // 317 x 0.25 = 79.25
    p.EndSubTask();
    EXPECT_EQ(p.UpdateProgress(0.0f), 158); // the finished half, Trunc(158.5)

    // nested: a quarter of the second half; ending the outer sub-task does not
    // count the inner one's share a second time
    p.StartSubTask(0.5f);
    p.StartSubTask(0.5f);
    EXPECT_EQ(p.SubTaskDepth(), 2);
    EXPECT_EQ(p.UpdateProgress(1.0f), 158 + 79);
    p.EndSubTask();
    EXPECT_EQ(p.UpdateProgress(0.0f), 158 + 79);
    p.EndSubTask();
    EXPECT_EQ(p.SubTaskDepth(), 0);
    EXPECT_EQ(p.UpdateProgress(0.0f), 158 + 158);
}

TEST(qvBusyProgress, PositionsStayOnTheBar)
{
    TqvBusyProgress p(100);
    EXPECT_EQ(p.UpdateProgress(1.5f), 100);
    EXPECT_EQ(p.UpdateProgress(-0.5f), 0);
    EXPECT_EQ(p.UpdateProgress(5, 0), 0); // no steps: unchanged
    // sub-tasks whose shares add up to more than the whole
    for (int i = 0; i < 3; ++i) {
        p.StartSubTask(0.5f);
        p.EndSubTask();
    }
    EXPECT_EQ(p.UpdateProgress(0.5f), 100);
    EXPECT_EQ(p.UpdateProgress(std::numeric_limits<float>::quiet_NaN()), 100);
}

TEST(qvBusyProgressDeathTest, EndingASubTaskThatWasNotStartedIsAProgrammingError)
{
    TqvBusyProgress p(100);
    EXPECT_DEBUG_DEATH(p.EndSubTask(), "no sub-task");
}
