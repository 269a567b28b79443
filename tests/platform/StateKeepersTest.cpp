#include "StateKeepers.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

QString& KeptText()
{
    static QString text = QStringLiteral("start");
    [[maybe_unused]] static const bool kept = KeepState(text);
    return text;
}

// A state first made inside a save.
int& LateState()
{
    static int value = 7;
    [[maybe_unused]] static const bool kept = KeepState(value);
    return value;
}

} // namespace

TEST(StateKeepers, SavesNestAndPutBackTheirOwnState)
{
    // The test programs save before each test.
    EXPECT_GE(TStateKeepers::OpenSaves(), 1);
    const int open = TStateKeepers::OpenSaves();
    const QString before = KeptText();

    TStateKeepers::Save();
    KeptText() = QStringLiteral("outer");
    TStateKeepers::Save();
    KeptText() = QStringLiteral("inner");
    LateState() = 8;
    EXPECT_EQ(TStateKeepers::OpenSaves(), open + 2);
    TStateKeepers::Restore();
    EXPECT_EQ(KeptText(), QStringLiteral("outer"));
    EXPECT_EQ(LateState(), 7) << "made inside the save, put back as it was made";
    LateState() = 9;
    TStateKeepers::Restore();
    EXPECT_EQ(KeptText(), before);
    EXPECT_EQ(LateState(), 7);
    EXPECT_EQ(TStateKeepers::OpenSaves(), open);

    // What a test changes, the test program puts back after it.
    KeptText() = QStringLiteral("left behind");
}

TEST(StateKeepers, TheTestProgramPutsBackWhatATestLeft)
{
    EXPECT_NE(KeptText(), QStringLiteral("left behind"));
}
