/*
 * Checks the conversion between TColor values and their texts in both directions, then the packing
 * of red, green and blue into one number. Texts that name no colour and are no number of at most
 * 32 bits must raise EConvertError.
 */
#include "Exception.h"
#include "Graphics.h"

#include <gtest/gtest.h>

TEST(Graphics, ColourTextsRoundTripByNameOrHexadecimal)
{
    struct TCase {
        TColor Color;
        const char* Text;
    } cases[] = {
        {clRed, "clRed"},
        {clWhite, "clWhite"},
        {clWindowText, "clWindowText"},
        {clBtnFace, "clBtnFace"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
        {0x123456, "$00123456"},
        {0x00ABCDEF, "$00ABCDEF"},
        {static_cast<TColor>(0xFF000025u), "$FF000025"}, // a system colour index without a name
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ColorToString(c.Color), QString::fromLatin1(c.Text)) << c.Text;
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.Text)), c.Color) << c.Text;
    }
}

TEST(Graphics, ReadsNamesWithoutRegardToCaseAndNumbersInEveryForm)
{
    EXPECT_EQ(StringToColor(QStringLiteral("CLRED")), clRed);
    EXPECT_EQ(StringToColor(QStringLiteral("255")), clRed);
    EXPECT_EQ(StringToColor(QStringLiteral("0xFF")), clRed);
    // As a 32-bit pattern -16777208 is 0xFF000008, so a signed decimal can stand for a system
    // colour.
    EXPECT_EQ(StringToColor(QStringLiteral("-16777208")), clWindowText);
}

TEST(Graphics, RejectsTextsThatAreNoColour)
{
    for (const char* text : {"", "clNoSuchColour", "$", "$XYZ", "12abc", "$1FFFFFFFF"})
        EXPECT_THROW(StringToColor(QString::fromLatin1(text)), EConvertError) << text;
}

TEST(Graphics, SplitsAndJoinsColourParts)
{
    const TColor c = RGB(0x12, 0x34, 0x56);
    // Red sits in the lowest byte: 0x12 + (0x34 << 8) + (0x56 << 16) is 0x563412, the reverse of
    // the usual web order.
    EXPECT_EQ(c, 0x563412);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_FALSE(IsSystemColor(clNone));
    EXPECT_FALSE(IsSystemColor(clWhite));
}
