/*
 * Checks the text form of a font in both directions: Format writes quoted name, size, styles and
 * an optional colour, and Parse reads them back into an existing font. The flag passed to both
 * decides whether the colour takes part. Parse fills its target as it goes, so the tests look at
 * the target after a failure as well as at the returned result.
 */
#include "qvFontText.h"

#include <gtest/gtest.h>

TEST(qvFontText, WritesNameSizeStylesAndColour)
{
    TqvFontText font{QStringLiteral("Tahoma"), 9, {TFontStyle::fsBold, TFontStyle::fsItalic}, clRed};
    EXPECT_EQ(TqvFontText::Format(font, true), QStringLiteral("\"Tahoma\", 9, [Bold|Italic], [clRed]"));
    EXPECT_EQ(TqvFontText::Format(font, false), QStringLiteral("\"Tahoma\", 9, [Bold|Italic]"));

    TqvFontText plain{QStringLiteral("Segoe UI"), 8, {}, clWindowText};
    EXPECT_EQ(TqvFontText::Format(plain, true), QStringLiteral("\"Segoe UI\", 8, [], [clWindowText]"));

    // The styles are given in reverse to show that the output order is fixed. A colour written
    // without a name appears as $ and eight hexadecimal digits.
    TqvFontText all{QStringLiteral("X"),
                    12,
                    {TFontStyle::fsStrikeOut, TFontStyle::fsUnderline, TFontStyle::fsItalic, TFontStyle::fsBold},
                    0x00102030};
    EXPECT_EQ(TqvFontText::Format(all, true),
              QStringLiteral("\"X\", 12, [Bold|Italic|Underline|Strikeout], [$00102030]"));
}

TEST(qvFontText, RoundTripsIncludingSystemAndHexadecimalColours)
{
    // The list mixes named, system and plain numeric colours, one of them with its high byte set.
    // The name holding %2 and %1 would come back altered if the text were built by chained
    // QString::arg calls that substitute into the inserted name.
    const TqvFontText fonts[] = {
        {QStringLiteral("Segoe UI"), 8, {}, clWindowText},
        {QStringLiteral("Tahoma"), 9, {TFontStyle::fsBold, TFontStyle::fsItalic}, clRed},
        {QStringLiteral("DejaVu Sans"), 11, {TFontStyle::fsUnderline}, clBtnFace},
        {QStringLiteral("Noto Serif"), 14, {TFontStyle::fsStrikeOut}, 0x00ABCDEF},
        {QStringLiteral("Mono"), 7, {}, static_cast<TColor>(0xFF000025u)},
        {QStringLiteral("Odd %2 %1 Font"), 10, {TFontStyle::fsBold}, clRed},
    };
    for (const TqvFontText& font : fonts) {
        TqvFontText back;
        EXPECT_TRUE(TqvFontText::Parse(TqvFontText::Format(font, true), back, true)) << font.Name.toStdString();
        EXPECT_EQ(back, font) << TqvFontText::Format(font, true).toStdString();
    }
}

TEST(qvFontText, ReadingWithoutColourLeavesTheColour)
{
    TqvFontText font{QStringLiteral("Old"), 1, {}, clBlue};
    // The text still carries a colour part; with the flag false it is accepted but ignored, so
    // clBlue survives.
    EXPECT_TRUE(TqvFontText::Parse(QStringLiteral("\"Arial\", 10, [Bold], [clRed]"), font, false));
    EXPECT_EQ(font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(font.Size, 10);
    EXPECT_EQ(font.Style, TFontStyles({TFontStyle::fsBold}));
    EXPECT_EQ(font.Color, clBlue);
}

TEST(qvFontText, BadTextKeepsThePartsReadBeforeTheFault)
{
    // Most faults stop the reading midway and leave the earlier parts stored. A missing colour
    // part is different: not even the name is taken, although name, size and style are well
    // formed.
    struct TCase {
        const char* Text;
        TqvFontText Expected;
    } cases[] = {
        // the size is no number: only the name was read
        {"\"Arial\", big, [Bold], [clRed]", {QStringLiteral("Arial"), 5, {TFontStyle::fsItalic}, clBlue}},
        // an unknown style: name and size were read
        {"\"Arial\", 10, [Heavy], [clRed]", {QStringLiteral("Arial"), 10, {TFontStyle::fsItalic}, clBlue}},
        // an unknown colour: all but the colour were read
        {"\"Arial\", 10, [Bold], [clPlaid]", {QStringLiteral("Arial"), 10, {TFontStyle::fsBold}, clBlue}},
        // no colour part at all
        {"\"Arial\", 10, [Bold]", {QStringLiteral("Old"), 5, {TFontStyle::fsItalic}, clBlue}},
        // nothing usable
        {"", {QStringLiteral("Old"), 5, {TFontStyle::fsItalic}, clBlue}},
    };
    for (const TCase& c : cases) {
        // Each case starts from a fresh font whose values all differ from those in the texts, so a
        // field that was overwritten, or wrongly kept, shows up.
        TqvFontText font{QStringLiteral("Old"), 5, {TFontStyle::fsItalic}, clBlue};
        EXPECT_FALSE(TqvFontText::Parse(QString::fromLatin1(c.Text), font, true)) << c.Text;
        EXPECT_EQ(font, c.Expected) << c.Text;
    }
}
