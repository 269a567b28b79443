/*
 * Checks that font levels and sizes come from static functions backed by an optional provider. A
 * counting provider records each read and write, which lets the tests tell a held level from a
 * fresh query. The registration is static state that outlives a test, so each test that depends on
 * it registers what it needs first.
 */
#include "qvFontOptions.h"

#include <gtest/gtest.h>

namespace {

class TCountingFontOptions : public IFontOptions {
public:
    TFontSizeLevel GetFontSizeLevel() override
    {
        ++Reads;
        return Level;
    }
    void SetFontSizeLevel(TFontSizeLevel AValue) override
    {
        ++Writes;
        Level = AValue;
    }
    TFontSizeLevel Level = TFontSizeLevel::fslStandard;
    int Reads = 0;
    int Writes = 0;
};

TEST(qvFontOptions, WithoutAProviderTheLevelIsLargeAndCannotChange)
{
    TqvFontOptions::RegisterFontOptions(nullptr);
    EXPECT_EQ(TqvFontOptions::GetFontSizeLevel(), TFontSizeLevel::fslLarge);
    // With no size passed the standard is 8, and the large level adds 2.
    EXPECT_FLOAT_EQ(TqvFontOptions::GetFontSize(), 10.0f);
    TqvFontOptions::SetFontSizeLevel(TFontSizeLevel::fslSmall);
    EXPECT_EQ(TqvFontOptions::GetFontSizeLevel(), TFontSizeLevel::fslLarge);
}

TEST(qvFontOptions, SizesOfTheLevels)
{
    // The expected values fit a fixed offset per level, from -2 to +6 in steps of 2; fslLarger on
    // 9 gives 9 + 4 = 13.
    struct TCase {
        TFontSizeLevel Level;
        float Standard;
        float Expected;
    } cases[] = {{TFontSizeLevel::fslSmall, 8, 6},
                 {TFontSizeLevel::fslStandard, 8, 8},
                 {TFontSizeLevel::fslLarge, 8, 10},
                 {TFontSizeLevel::fslLarger, 9, 13},
                 {TFontSizeLevel::fslLargest, 9, 15}};
    for (const TCase& c : cases)
        EXPECT_FLOAT_EQ(TqvFontOptions::GetFontSize(c.Level, c.Standard), c.Expected);
}

TEST(qvFontOptions, TheProviderIsReadOnceAndToldOnlyOfChanges)
{
    TCountingFontOptions provider;
    TqvFontOptions::RegisterFontOptions(&provider);
    EXPECT_EQ(provider.Reads, 1);
    EXPECT_EQ(TqvFontOptions::GetFontSizeLevel(), TFontSizeLevel::fslStandard);
    EXPECT_FLOAT_EQ(TqvFontOptions::GetFontSize(), 8.0f);
    EXPECT_FLOAT_EQ(TqvFontOptions::GetFontSize(12.0f), 12.0f);
    TqvFontOptions::SetFontSizeLevel(TFontSizeLevel::fslStandard);
    // Setting the level already held is not passed on to the provider.
    EXPECT_EQ(provider.Writes, 0);
    TqvFontOptions::SetFontSizeLevel(TFontSizeLevel::fslLargest);
    EXPECT_EQ(provider.Writes, 1);
    EXPECT_EQ(provider.Level, TFontSizeLevel::fslLargest);
    // A change made on the provider itself is seen at the next registration.
    provider.Level = TFontSizeLevel::fslSmall;
    EXPECT_EQ(TqvFontOptions::GetFontSizeLevel(), TFontSizeLevel::fslLargest);
    EXPECT_EQ(provider.Reads, 1);
    TqvFontOptions::RegisterFontOptions(&provider);
    EXPECT_EQ(TqvFontOptions::GetFontSizeLevel(), TFontSizeLevel::fslSmall);
    // The provider is a local object, so it must be detached before it is destroyed; later calls
    // would otherwise hold a dangling pointer.
    TqvFontOptions::RegisterFontOptions(nullptr);
}

} // namespace
