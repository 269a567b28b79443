// The heading line of settings sections: its height follows the font, its
// lines run to the left of the caption and from its end to the right edge.

#include "qvGroupLine.h"

#include <gtest/gtest.h>

namespace {

TEST(qvGroupLineTest, TheLinesRunAroundTheCaption)
{
    TqvGroupLine line(QStringLiteral("Advanced"), nullptr);
    line.resize(200, line.height());
    EXPECT_EQ(line.height(), line.fontMetrics().height() + 1);
    EXPECT_EQ(line.DrawnText(), QStringLiteral(" Advanced "));
    const auto lines = line.Lines();
    ASSERT_EQ(lines.size(), 4);
    const int y = (line.height() - 2) / 2;
    EXPECT_EQ(lines[0].X2, 14);
    EXPECT_EQ(lines[0].Y, y);
    EXPECT_EQ(lines[1].X2, 16);
    EXPECT_EQ(lines[1].Y, y + 1);
    EXPECT_EQ(lines[2].X1, 16 + line.TextWidth() + 2);
    EXPECT_EQ(lines[3].X2, 200);
    TqvGroupLine empty(QString(), nullptr);
    EXPECT_GT(empty.TextWidth(), 0);
    line.SetLabelLeft(30);
    EXPECT_EQ(line.Lines()[1].X2, 30);
}

TEST(qvGroupLineTest, ANewLineHasItsDefaults)
{
    TqvGroupLine line;
    EXPECT_EQ(line.LabelLeft(), 16);
    EXPECT_EQ(line.AddSpacesBeforeLabelCaption(), 1);
    EXPECT_EQ(line.AddSpacesAfterLabelCaption(), 1);
    EXPECT_EQ(line.width(), 120);
    EXPECT_EQ(line.minimumHeight(), line.maximumHeight());
    line.SetAddSpacesBeforeLabelCaption(3);
    line.SetAddSpacesAfterLabelCaption(0);
    line.SetCaption(QStringLiteral("X"));
    EXPECT_EQ(line.DrawnText(), QStringLiteral("   X"));
}

} // namespace
