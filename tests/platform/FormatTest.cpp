#include "Exception.h"
#include "Format.h"

#include <gtest/gtest.h>

TEST(Format, PlaceholderTable)
{
    TFormatSettings s = TFormatSettings::Invariant();
    struct TCase {
        const char* Format;
        QVariantList Args;
        const char* Expected;
    };
    const TCase cases[] = {
        {"%s and %s", {QStringLiteral("a"), QStringLiteral("b")}, "a and b"},
        {"%1:s %0:s", {QStringLiteral("a"), QStringLiteral("b")}, "b a"},
        {"%1:s %s", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, "b c"},
        {"%d%%", {42}, "42%"},
        {"%.2d", {5}, "05"},
        {"%.2d", {-5}, "-05"},
        {"%5d|%-5d|", {7, 7}, "    7|7    |"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%.2f", {3.14159}, "3.14"},
        {"%.1f", {-0.04}, "0.0"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.3s", {QStringLiteral("abcdef")}, "abc"},
        {"%g", {0.5}, "0.5"},
        {"%u", {-1}, "4294967295"},
        {"no args", {}, "no args"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatV(QString::fromUtf8(c.Format), c.Args, s), QString::fromUtf8(c.Expected)) << c.Format;
}

TEST(Format, UsesTheDecimalSeparatorOfTheSettings)
{
    TFormatSettings s = TFormatSettings::Invariant();
    s.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QLatin1Char('.');
    EXPECT_EQ(FormatV(QStringLiteral("%.2f"), {2.5}, s), QStringLiteral("2,50"));
    EXPECT_EQ(FormatV(QStringLiteral("%n"), {1234.5}, s), QStringLiteral("1.234,50"));
}

TEST(Format, MismatchesRaise)
{
    EXPECT_THROW(Format(QStringLiteral("%d"), QStringLiteral("x")), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%s %s"), QStringLiteral("x")), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%s"), 5), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("50%")), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%q"), 1), EConvertError);
}

TEST(Format, VariadicFormAcceptsMixedArguments)
{
    EXPECT_EQ(Format(QStringLiteral("%0:s has %1:d items"), QStringLiteral("List"), 3),
              QStringLiteral("List has 3 items"));
    EXPECT_EQ(Format(QStringLiteral("%d"), qint64(1) << 40), QStringLiteral("1099511627776"));
}

TEST(FormatSettingsTest, QtPatternsBecomeTheDesignSyntax)
{
    EXPECT_EQ(TFormatSettings::FromQtPattern(QStringLiteral("dd.MM.yyyy")), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(TFormatSettings::FromQtPattern(QStringLiteral("h:mm AP")), QStringLiteral("h:nn ampm"));
    EXPECT_EQ(TFormatSettings::FromQtPattern(QStringLiteral("HH:mm:ss")), QStringLiteral("hh:nn:ss"));
    EXPECT_EQ(TFormatSettings::FromQtPattern(QStringLiteral("d 'de' MMMM")), QStringLiteral("d \"de\" mmmm"));
}
