/*
 * Compares the output of the formatter with literal texts. A format text and its arguments go in
 * as a list through FormatV, with given separators where the result depends on them, or directly
 * through the variadic Format. A text and arguments that do not fit together must end in
 * EConvertError. The other tests cover the translation of Qt date patterns and the words for NaN
 * and the infinities.
 */
#include "Exception.h"
#include "Format.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <limits>

TEST(Format, PlaceholderTable)
{
    TFormatSettings s = TFormatSettings::Invariant();
    struct TCase {
        const char* Format;
        QVariantList Args;
        const char* Expected;
    };
    // An index moves the argument position and later placeholders go on from there: "%1:s %s"
    // takes b, then c. The precision of an integer is a minimum count of digits without the sign,
    // so -5 gives "-05". A value that rounds to zero loses its sign (-0.04 becomes "0.0"), and
    // "%u" shows the int -1 as its 32-bit pattern, 4294967295.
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
    // The argument's type must fit the letter: a number is not turned into text for %s.
    EXPECT_THROW(Format(QStringLiteral("%s"), 5), EConvertError);
    // The percent sign at the end opens a placeholder without a type letter; a literal one is
    // written "%%".
    EXPECT_THROW(Format(QStringLiteral("50%")), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%q"), 1), EConvertError);
}

TEST(Format, VariadicFormAcceptsMixedArguments)
{
    EXPECT_EQ(Format(QStringLiteral("%0:s has %1:d items"), QStringLiteral("List"), 3),
              QStringLiteral("List has 3 items"));
    // 2^40 does not fit 32 bits and would come out as 0 if the argument were narrowed to int.
    EXPECT_EQ(Format(QStringLiteral("%d"), qint64(1) << 40), QStringLiteral("1099511627776"));
}

TEST(FormatSettingsTest, QtPatternsBecomeTheDesignSyntax)
{
    EXPECT_EQ(TFormatSettings::FromQtPattern(QStringLiteral("dd.MM.yyyy")), QStringLiteral("dd.mm.yyyy"));
    // Qt tells months (MM) from minutes (mm) by letter case; the design syntax keeps mm for months
    // and uses nn for minutes.
    EXPECT_EQ(TFormatSettings::FromQtPattern(QStringLiteral("h:mm AP")), QStringLiteral("h:nn ampm"));
    EXPECT_EQ(TFormatSettings::FromQtPattern(QStringLiteral("HH:mm:ss")), QStringLiteral("hh:nn:ss"));
    EXPECT_EQ(TFormatSettings::FromQtPattern(QStringLiteral("d 'de' MMMM")), QStringLiteral("d \"de\" mmmm"));
}

// Format texts come from language files that users exchange: each of these is
// answered by the format error, at once and without a large allocation.
TEST(Format, HostileFormatTextsRaiseTheFormatErrorQuickly)
{
    const qlonglong minusOne = -1;
    struct TCase {
        const char* Format;
        QVariantList Args;
    };
    // Some numbers would look valid after a wrap to 32 bits: 4294967297 is 2^32 + 1 and would
    // become a precision of 1. 1025 is one past the largest width and precision accepted.
    const TCase cases[] = {
        {"%4294967295:d", {1}},
        {"%2147483648:d", {1}},
        {"%99999999999999999999:s", {QStringLiteral("x")}},
        {"%*:d", {minusOne, 5}},
        {"%*:d", {-2147483647 - 1, 5}},
        {"%*d", {-5, 5}},
        {"%.*f", {-3, 1.5}},
        {"%*d", {qlonglong(1) << 40, 5}},
        {"%1000000000d", {1}},
        {"%-1000000000s", {QStringLiteral("x")}},
        {"%99999999999999999999d", {1}},
        {"%.2000000000f", {1.5}},
        {"%.2000000000n", {1.5}},
        {"%.2000000000m", {1.5}},
        {"%.2000000000d", {1}},
        {"%.2000000000x", {1}},
        {"%.4294967297f", {1.5}},
        {"%1025d", {1}},
        {"%.1025f", {1.5}},
    };
    const long peakBefore = PeakMemoryKiB();
    for (const TCase& c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_THROW(FormatV(QString::fromUtf8(c.Format), c.Args, TFormatSettings::Invariant()), EConvertError)
            << c.Format;
        // (a bound against a run through the width or the precision; the
        // memory bound below is the finer one)
        EXPECT_LT(timer.elapsed(), 10000) << c.Format;
    }
    EXPECT_LT(PeakMemoryKiB() - peakBefore, 64 * 1024);

    // The bound itself still works.
    EXPECT_EQ(FormatV(QStringLiteral("%1024d"), {1}).size(), 1024);
    // One digit, the separator and 1024 decimals make 1026: the bound applies to the precision,
    // not to the length of the result.
    EXPECT_EQ(FormatV(QStringLiteral("%.1024f"), {1.5}).size(), 1026);
    // Each star takes its width from the list just before the value: 3 then 7, 2 then 8.
    EXPECT_EQ(FormatV(QStringLiteral("%*d|%-*d"), {3, 7, 2, 8}), QStringLiteral("  7|8 "));
}

TEST(Format, NaNAndInfinitiesHaveTheirTexts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const char* spec : {"%g", "%e", "%f", "%n", "%m", "%.3g", "%5.1f"}) {
        const QString format = QString::fromLatin1(spec);
        SCOPED_TRACE(spec);
        // Trimmed because "%5.1f" pads the three letters to five characters.
        EXPECT_EQ(FormatV(format, {nan}).trimmed(), QStringLiteral("NAN"));
        EXPECT_EQ(FormatV(format, {inf}).trimmed(), QStringLiteral("INF"));
        EXPECT_EQ(FormatV(format, {-inf}).trimmed(), QStringLiteral("-INF"));
    }
    EXPECT_EQ(FormatV(QStringLiteral("%6g|"), {inf}), QStringLiteral("   INF|"));
    for (char type : {'f', 'n', 'e', 'g'}) {
        EXPECT_EQ(FloatToStrF(nan, type, 15), QStringLiteral("NAN"));
        EXPECT_EQ(FloatToStrF(-inf, type, 15), QStringLiteral("-INF"));
    }
}
