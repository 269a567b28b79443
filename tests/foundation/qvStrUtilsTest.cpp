/*
 * Feeds literal texts and numbers to the string, character, math, ini and regex helpers and
 * compares each answer with an exact expected value. Most tests call static functions and share
 * nothing. Two settings are process-wide, though: the number formats and the legacy code page. A
 * test that needs other values declares a scope object first, which installs them and puts a known
 * state back when the test ends, also when an assertion leaves it early. Code that runs before
 * such a declaration still sees the surrounding settings.
 */
#include "AnsiCodePage.h"
#include "FormatSettings.h"
#include "IniFiles.h"
#include "qvStrUtils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Sets the process-wide number and date formats for one test.
class TSettingsScope {
public:
    // FSaved is filled in the initialiser list, before the body installs anything, so it holds the
    // formats that were in force on entry.
    explicit TSettingsScope(QChar ADecimal, QChar AThousand) : FSaved(FormatSettings())
    {
        // Starting from a copy of the saved formats leaves all but the two separators as they
        // were.
        TFormatSettings s = FSaved;
        s.DecimalSeparator = ADecimal;
        s.ThousandSeparator = AThousand;
        SetFormatSettings(s);
    }
    ~TSettingsScope() { SetFormatSettings(FSaved); }

private:
    TFormatSettings FSaved;
};

// Switches the process-wide legacy code page for the life of the object. The destructor sets
// windows-1252 by name instead of a remembered page, so an inner scope that ends would also end
// the effect of an outer one.
class TCodePageScope {
public:
    explicit TCodePageScope(const QByteArray& AName) { TAnsiCodePage::SetName(AName); }
    ~TCodePageScope() { TAnsiCodePage::SetName("WINDOWS-1252"); }
};

} // namespace

// An empty text gives no parts at all, while an empty separator gives the whole text as one part.
// Separators at the end or side by side produce empty parts, which this form keeps.
TEST(qvStrUtils, SplitAtOneSeparator)
{
    struct TCase {
        const char* Text;
        const char* Separator;
        // The largest number of parts; 0 means no limit. The last part takes the rest uncut: with
        // 2, "a,b,c" is cut once and yields "a" and "b,c".
        int Max;
        QStringList Parts;
    };
    const TCase cases[] = {
        {"a,b,c", ",", 2, {"a", "b,c"}},
        {"a,b,c", ",", 0, {"a", "b", "c"}},
        {"a,b,c", ",", 1, {"a,b,c"}},
        {"a,b,c", ",", 9, {"a", "b", "c"}},
        {"", ",", 0, {}},
        {"abc", "", 0, {"abc"}},
        {"a,,b", ",", 0, {"a", "", "b"}},
        {"a,", ",", 0, {"a", ""}},
        {",", ",", 0, {"", ""}},
        {"a::b::c", "::", 0, {"a", "b", "c"}},
        {"aXb", "x", 0, {"aXb"}}, // case-sensitive
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TStrUtils::Split(QString::fromUtf8(c.Text), QString::fromUtf8(c.Separator), c.Max), c.Parts)
            << c.Text << " / " << c.Separator << " / " << c.Max;
}

TEST(qvStrUtils, SplitAtSeveralSeparators)
{
    const QStringList separators{", ", ";"};
    // The third argument says whether empty parts are kept. Cutting "a, b;;c" at ", " and at both
    // semicolons leaves an empty part between the semicolons, present here and dropped in the next
    // check.
    EXPECT_EQ(TStrUtils::Split(QStringLiteral("a, b;;c"), separators, true), (QStringList{"a", "b", "", "c"}));
    EXPECT_EQ(TStrUtils::Split(QStringLiteral("a, b;;c"), separators, false), (QStringList{"a", "b", "c"}));
    // The maximum counts the parts kept; the rest keeps its separators.
    EXPECT_EQ(TStrUtils::Split(QStringLiteral(";;a;b;c"), separators, false, 2), (QStringList{"a", "b;c"}));
    // A tie goes to the separator listed first, whose own length is skipped.
    EXPECT_EQ(TStrUtils::Split(QStringLiteral("a--b"), QStringList{"-", "--"}, true), (QStringList{"a", "", "b"}));
    // Both separators match at the first dash. With "--" listed first two characters are skipped,
    // so no empty part arises between the dashes.
    EXPECT_EQ(TStrUtils::Split(QStringLiteral("a--b"), QStringList{"--", "-"}, true), (QStringList{"a", "b"}));
    EXPECT_EQ(TStrUtils::Split(QStringLiteral("a;"), separators, true), (QStringList{"a", ""}));
    // No text means no parts, even when empty parts are kept.
    EXPECT_EQ(TStrUtils::Split(QString(), separators, true), QStringList());
    EXPECT_EQ(TStrUtils::Split(QStringLiteral("abc"), QStringList{""}, true), QStringList{"abc"});
}

TEST(qvStrUtils, DelimitedTextStopsBeforeTheMaximum)
{
    const QStringList items{"aa", "bb", "cc"};
    // The limit counts characters of the result, separators included. "aa,bb" is exactly 5 long
    // and fits; adding ",cc" would make 8, so the joining stops at a whole item.
    EXPECT_EQ(TStrUtils::DelimitedText(items, QStringLiteral(","), 5), QStringLiteral("aa,bb"));
    EXPECT_EQ(TStrUtils::DelimitedText(items, QStringLiteral(","), 8), QStringLiteral("aa,bb,cc"));
    // The first item alone is longer than 1, and items are not cut, so nothing is left.
    EXPECT_EQ(TStrUtils::DelimitedText(items, QStringLiteral(","), 1), QString());
    // A negative maximum lifts the limit.
    EXPECT_EQ(TStrUtils::DelimitedText(items, QStringLiteral(", "), -1), QStringLiteral("aa, bb, cc"));
    EXPECT_EQ(TStrUtils::DelimitedText(TStringList(items), QStringLiteral("|")), QStringLiteral("aa|bb|cc"));
    EXPECT_EQ(TStrUtils::DelimitedText(TStringList(), QStringLiteral("|")), QString());
}

TEST(qvStrUtils, TransformStrByCase)
{
    const QString text = QStringLiteral("hELLO wORLD");
    EXPECT_EQ(TStrUtils::TransformStrByCase(text, TStrCaseKind::sckLowerCase), QStringLiteral("hello world"));
    EXPECT_EQ(TStrUtils::TransformStrByCase(text, TStrCaseKind::sckUpperCase), QStringLiteral("HELLO WORLD"));
    // This kind also lowers everything after the first character, whereas sckUpperCaseFirstChar
    // below leaves the rest as it is.
    EXPECT_EQ(TStrUtils::TransformStrByCase(text, TStrCaseKind::sckUpperCaseFirstCharOnly),
              QStringLiteral("Hello world"));
    EXPECT_EQ(TStrUtils::TransformStrByCase(text, TStrCaseKind::sckUpperCaseFirstChar), QStringLiteral("HELLO wORLD"));
    // Only the first letter of each word changes. The result is all capitals because the other
    // letters of "hELLO wORLD" already were.
    EXPECT_EQ(TStrUtils::TransformStrByCase(text, TStrCaseKind::sckUpperCaseFirstCharOfEachWord),
              QStringLiteral("HELLO WORLD"));
    // Blanks between words stay one for one; blanks before the first word go.
    EXPECT_EQ(TStrUtils::TransformStrByCase(QStringLiteral("  ab  cd "), TStrCaseKind::sckUpperCaseFirstCharOfEachWord),
              QStringLiteral("Ab  Cd "));
    EXPECT_EQ(TStrUtils::TransformStrByCase(QStringLiteral("élan"), TStrCaseKind::sckUpperCaseFirstChar),
              QStringLiteral("Élan"));
    EXPECT_EQ(TStrUtils::TransformStrByCase(QString(), TStrCaseKind::sckUpperCaseFirstCharOnly), QString());
}

TEST(qvStrUtils, LibraryTexts)
{
    EXPECT_EQ(TStrUtils::EndsWithFullStop(QStringLiteral("Done")), QStringLiteral("Done."));
    EXPECT_EQ(TStrUtils::GetOrdinalNumber(1), QStringLiteral("1st"));
    EXPECT_EQ(TStrUtils::GetOrdinalNumber(3), QStringLiteral("3rd"));
    EXPECT_EQ(TStrUtils::GetOrdinalNumber(9), QStringLiteral("9th"));
    // 11 takes "th" although it ends in 1, so the last digit alone does not decide the ending.
    // Zero and negative numbers take "th" too: -2 does not become "-2nd".
    EXPECT_EQ(TStrUtils::GetOrdinalNumber(11), QStringLiteral("11th"));
    EXPECT_EQ(TStrUtils::GetOrdinalNumber(0), QStringLiteral("0th"));
    EXPECT_EQ(TStrUtils::GetOrdinalNumber(-2), QStringLiteral("-2th"));
}

TEST(qvStrUtils, PositionsOfSeveralTexts)
{
    // A value no search returns, so a check can tell whether the index was written.
    int index = 99;
    // Positions count from 1 and 0 means not found. In "abcabc" the "b" at 2 comes before the "c"
    // at 3, so the earliest place wins and index receives 1, the place of "b" in the list.
    EXPECT_EQ(TStrUtils::AnsiPos({"c", "b"}, QStringLiteral("abcabc"), &index), 2);
    EXPECT_EQ(index, 1);
    // A tie goes to the text listed first.
    EXPECT_EQ(TStrUtils::AnsiPos({"bc", "b"}, QStringLiteral("abc"), &index), 2);
    EXPECT_EQ(index, 0);
    index = 99;
    // An empty text in the list matches nowhere. When nothing is found the index variable keeps
    // its old value.
    EXPECT_EQ(TStrUtils::AnsiPos({"x", ""}, QStringLiteral("abc"), &index), 0);
    EXPECT_EQ(index, 99);
    EXPECT_EQ(TStrUtils::AnsiPos({"a"}, QStringLiteral("abc")), 1);

    // The last occurrence may overlap an earlier one: "aaa" fits "aaaa" at 1 and at 2, and 2 is
    // returned.
    EXPECT_EQ(TStrUtils::AnsiReversePos(QStringLiteral("aaa"), QStringLiteral("aaaa")), 2);
    EXPECT_EQ(TStrUtils::AnsiReversePos(QStringLiteral("x"), QStringLiteral("aaaa")), 0);
    EXPECT_EQ(TStrUtils::AnsiReversePos(QString(), QStringLiteral("aaaa")), 0);
    // With several texts the rightmost start wins: the last "a" is at 3 and the last "b" at 4.
    EXPECT_EQ(TStrUtils::AnsiReversePos(QStringList{"a", "b"}, QStringLiteral("abab")), 4);

    // Unlike AnsiPos, this function counts from 0 and answers -1 when nothing is found.
    EXPECT_EQ(TStrUtils::IndexOfAny(QStringLiteral("abcabc"), {"c", "b"}), 1);
    EXPECT_EQ(TStrUtils::IndexOfAny(QStringLiteral("abcabc"), {"c", "b"}, 2), 2);
    // An occurrence must end inside the window.
    EXPECT_EQ(TStrUtils::IndexOfAny(QStringLiteral("abcabc"), {"ca"}, 0, 3), -1);
    // "ca" takes up indexes 2 and 3, so a window of four characters holds it whole, and the window
    // of three above does not.
    EXPECT_EQ(TStrUtils::IndexOfAny(QStringLiteral("abcabc"), {"ca"}, 0, 4), 2);
    EXPECT_EQ(TStrUtils::IndexOfAny(QStringLiteral("abcabc"), {"x"}), -1);
    // A start beyond the end of the text is no error, just not found.
    EXPECT_EQ(TStrUtils::IndexOfAny(QStringLiteral("abc"), {"a"}, 7), -1);

    // Occurrences are counted without overlap: "aaaa" holds "aa" twice, not three times, and in
    // "aaa" the last "a" is left over. An empty text counts as 0.
    EXPECT_EQ(TStrUtils::CountSubStr(QStringLiteral("aa"), QStringLiteral("aaaa")), 2);
    EXPECT_EQ(TStrUtils::CountSubStr(QStringLiteral("aa"), QStringLiteral("aaa")), 1);
    EXPECT_EQ(TStrUtils::CountSubStr(QString(), QStringLiteral("aaa")), 0);
}

TEST(qvStrUtils, NumberAndBooleanArrays)
{
    EXPECT_EQ(TStrUtils::IntArrayToStr({1, -2, 30}, QStringLiteral(",")), QStringLiteral("1,-2,30"));
    EXPECT_EQ(TStrUtils::IntArrayToStr({}, QStringLiteral(",")), QString());
    EXPECT_EQ(TStrUtils::IntArrayToStrArray({4, 5}), (QStringList{"4", "5"}));
    // The last argument replaces each part that is no integer, here "x" and the empty part. "$1F"
    // is read as hexadecimal 31, and the blank before 8 is ignored.
    EXPECT_EQ(TStrUtils::DelimitedStrToIntArray(QStringLiteral("1,$1F,x,,-7, 8"), QStringLiteral(","), -1),
              (TIntegerDynArray{1, 31, -1, -1, -7, 8}));
    EXPECT_EQ(TStrUtils::DelimitedStrToIntArray(QString(), QStringLiteral(","), 0), TIntegerDynArray());
    // Out of the 32-bit range is no integer.
    EXPECT_EQ(TStrUtils::DelimitedStrToIntArray(QStringLiteral("2147483648;-2147483648"), QStringLiteral(";"), 0),
              (TIntegerDynArray{0, std::numeric_limits<int32_t>::min()}));

    EXPECT_EQ(TStrUtils::BoolArrayToStr({true, false, true}, QStringLiteral(";")), QStringLiteral("1;0;1"));
    // The default is true, so "yes" and the empty part after the last semicolon both come out
    // true, while "0" stays false.
    EXPECT_EQ(TStrUtils::DelimitedStrToBoolArray(QStringLiteral("1;0;yes;"), QStringLiteral(";"), true),
              (TBooleanDynArray{true, false, true, true}));
}

// The digit, letter and print classes cover ASCII only, so characters that Unicode calls digits or
// letters fail them. Code 127 and control characters such as the tab are not printable.
TEST(qvStrUtils, CharacterClasses)
{
    EXPECT_TRUE(TCharUtils::IsDigit(u'7'));
    EXPECT_FALSE(TCharUtils::IsDigit(QChar(0x0663))); // Arabic-Indic three
    EXPECT_TRUE(TCharUtils::IsLetter(u'Z'));
    EXPECT_FALSE(TCharUtils::IsLetter(u'é'));
    EXPECT_TRUE(TCharUtils::IsPrintChar(u'~'));
    EXPECT_FALSE(TCharUtils::IsPrintChar(QChar(127)));
    EXPECT_FALSE(TCharUtils::IsPrintChar(u'\t'));

    EXPECT_FALSE(TStrUtils::ContainsNonPrintChar(QStringLiteral("plain text")));
    EXPECT_TRUE(TStrUtils::ContainsNonPrintChar(QStringLiteral("tab\there")));
    // "é" is a visible character but lies outside ASCII, so it counts as non-printing here.
    EXPECT_TRUE(TStrUtils::ContainsNonPrintChar(QStringLiteral("café")));
    EXPECT_TRUE(TStrUtils::AllIsLatin1(QString()));
    // "ÿ" is U+00FF, the last Latin-1 character. The euro sign, U+20AC, lies beyond it although
    // windows-1252 has a byte for it.
    EXPECT_TRUE(TStrUtils::AllIsLatin1(QStringLiteral("café ÿ")));
    EXPECT_FALSE(TStrUtils::AllIsLatin1(QStringLiteral("€")));
}

TEST(qvStrUtils, MultiByteCharactersOfTheLegacyCodePage)
{
    // This check has to come before the scope below: it relies on a single-byte code page being in
    // force, under which no character takes two bytes.
    EXPECT_FALSE(TStrUtils::ContainsMultiByteChar(QStringLiteral("中文")));
    TCodePageScope scope("CP936");
    EXPECT_TRUE(TStrUtils::ContainsMultiByteChar(QStringLiteral("ab中")));
    EXPECT_FALSE(TStrUtils::ContainsMultiByteChar(QStringLiteral("abc")));
}

TEST(qvStrUtils, FirstLineAndDisplayText)
{
    // Blanks around the first line are trimmed only when a line break ends it. The next check has
    // no line break, and its text comes back with its blanks.
    EXPECT_EQ(TStrUtils::GetFirstLine(QStringLiteral("  first \t\r\nsecond")), QStringLiteral("first"));
    EXPECT_EQ(TStrUtils::GetFirstLine(QStringLiteral("  only  ")), QStringLiteral("  only  "));
    EXPECT_EQ(TStrUtils::GetFirstLine(QStringLiteral("\nsecond")), QString());

    const QString ten = QStringLiteral("0123456789");
    EXPECT_EQ(TStrUtils::GetDisplayText(ten, 10), ten);
    // The limit counts the characters kept, and the ellipsis comes on top, so the result is five
    // characters long. A text of exactly the limit is left alone.
    EXPECT_EQ(TStrUtils::GetDisplayText(ten, 4), QStringLiteral("0123") + QChar(0x2026));
    EXPECT_EQ(TStrUtils::GetDisplayText(ten, 0), QString(QChar(0x2026)));
}

TEST(qvStrUtils, HexTextsAreLowNibbleFirst)
{
    // "J" is byte 0x4A, and each byte is written with its low half first, giving "A4" and not
    // "4A".
    EXPECT_EQ(TStrUtils::ANSIStrToHexStr(QStringLiteral("J")), QStringLiteral("A4"));
    EXPECT_EQ(TStrUtils::HexStrToANSIStr(QStringLiteral("A4")), QStringLiteral("J"));
    // Legacy code page bytes: é is 0xE9, € is 0x80 in windows-1252.
    EXPECT_EQ(TStrUtils::ANSIStrToHexStr(QStringLiteral("é€")), QStringLiteral("9E08"));
    EXPECT_EQ(TStrUtils::HexStrToANSIStr(QStringLiteral("9E08")), QStringLiteral("é€"));
    // Characters the code page lacks become "?".
    EXPECT_EQ(TStrUtils::ANSIStrToHexStr(QStringLiteral("中")), QStringLiteral("F3"));
    // Trailing characters of code 0 are dropped.
    EXPECT_EQ(TStrUtils::HexStrToANSIStr(QStringLiteral("A40000")), QStringLiteral("J"));
    // Bad input gives "".
    for (const char* bad : {"A", "a4", "G4", "A4 ", "-1"})
        EXPECT_EQ(TStrUtils::HexStrToANSIStr(QString::fromUtf8(bad)), QString()) << bad;

    // These bytes show the swapped order: 0x1F becomes "F1" and 0xA5 becomes "5A", while 0x00 and
    // 0xFF read the same either way.
    const unsigned char bytes[] = {0x00, 0x1F, 0xA5, 0xFF};
    EXPECT_EQ(TStrUtils::BytesToHexStr(bytes, 4), QStringLiteral("00F15AFF"));
    unsigned char buffer[4] = {1, 2, 3, 4};
    int size = 2;
    // The caller passes the buffer size in and gets the needed size back. Two bytes cannot hold
    // eight digits, so the call fails but sets size to 4, and the same call then succeeds with
    // that size.
    EXPECT_FALSE(TStrUtils::HexStrToBytes(QStringLiteral("00F15AFF"), buffer, size));
    EXPECT_EQ(size, 4);
    EXPECT_TRUE(TStrUtils::HexStrToBytes(QStringLiteral("00F15AFF"), buffer, size));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), 4), QByteArray(reinterpret_cast<const char*>(bytes), 4));
    EXPECT_EQ(size, 4);
    // Odd length or a bad digit: false, and the buffer is untouched.
    EXPECT_FALSE(TStrUtils::HexStrToBytes(QStringLiteral("123"), buffer, size));
    EXPECT_FALSE(TStrUtils::HexStrToBytes(QStringLiteral("11ZZ"), buffer, size));
    // The bytes of the successful call are still there. "11ZZ" begins with a valid pair, so a
    // conversion that stored bytes before checking all digits would have left 0x11 here.
    EXPECT_EQ(buffer[0], 0x00);
    EXPECT_EQ(buffer[1], 0x1F);
}

TEST(qvStrUtils, StringListConversions)
{
    TStringList list(QStringList{"a=1", "b=2", "plain"});
    EXPECT_EQ(TStrUtils::StringsToDynArray(list), (QStringList{"a=1", "b=2", "plain"}));
    // The value is what follows the equals sign. A line without one still gives an entry, an empty
    // one, so the result keeps the positions of the list.
    EXPECT_EQ(TStrUtils::StringValuesToDynArray(list), (QStringList{"1", "2", ""}));
    EXPECT_EQ(TStrUtils::StringOfCharArray({u'o', u'k'}), QStringLiteral("ok"));
}

TEST(qvStrUtils, StrToFloatWithTheUsersDecimalPoint)
{
    // Parsing reads the process-wide separators, so the results below hold only with a decimal
    // point and a thousands comma.
    TSettingsScope scope(QLatin1Char('.'), QLatin1Char(','));
    struct TCase {
        const char* Text;
        double Value;
    };
    // A comma is taken as the decimal mark when grouping rules it out: one digit after it in
    // "12,5", a lone zero before it in "0,125", four digits before it in "1234,567", none in
    // ",75".
    const TCase good[] = {
        {"12.5", 12.5},
        {" -3.25 ", -3.25},
        {"+7", 7},
        {"1e3", 1000},
        {"2.5E-2", 0.025},
        {".5", 0.5},
        {"5.", 5},
        // Repairs of the other decimal mark, when it cannot be a thousands separator.
        {"12,5", 12.5},
        {"-1,5", -1.5},
        {"0,125", 0.125},
        {"1234,567", 1234.567},
        {",75", 0.75},
    };
    for (const TCase& c : good)
        EXPECT_DOUBLE_EQ(TStrUtils::StrToFloat(QString::fromUtf8(c.Text)), c.Value) << c.Text;
    // Ambiguous or broken texts are conversion errors, never a wrong value.
    const char* bad[] = {"1,234", "12 500", "1.234.5", "1,234.5", "1.2,3", "",     " ",
                         "abc",   "1e",     "--1",     "1,2,3",   ",",     "1e999"};
    // All three forms must refuse the same texts. "1,234" could mean 1234 or 1.234, so it is
    // refused rather than guessed; "1,234.5" is refused although its grouping is regular, and
    // "1e999" exceeds the range of a double.
    for (const char* text : bad) {
        EXPECT_THROW(TStrUtils::StrToFloat(QString::fromUtf8(text)), EConvertError) << text;
        EXPECT_EQ(TStrUtils::StrToFloatDef(QString::fromUtf8(text), -9), -9) << text;
        // A failed try must leave the caller's variable alone, so it starts with a value that no
        // text here stands for.
        double value = 42;
        EXPECT_FALSE(TStrUtils::TryStrToFloat(QString::fromUtf8(text), value)) << text;
        EXPECT_EQ(value, 42) << text;
    }
}

TEST(qvStrUtils, StrToFloatWithADecimalComma)
{
    TSettingsScope scope(QLatin1Char(','), QLatin1Char('.'));
    EXPECT_DOUBLE_EQ(TStrUtils::StrToFloat(QStringLiteral("12,5")), 12.5);
    // The repair works the other way round too: a point followed by one digit cannot group
    // thousands, so it is read as the decimal mark. "1.234" below stays ambiguous and raises.
    EXPECT_DOUBLE_EQ(TStrUtils::StrToFloat(QStringLiteral("12.5")), 12.5);
    EXPECT_THROW(TStrUtils::StrToFloat(QStringLiteral("1.234")), EConvertError);
    EXPECT_THROW(TStrUtils::StrToFloat(QStringLiteral("1.234.5")), EConvertError);
    EXPECT_THROW(TStrUtils::StrToFloat(QStringLiteral("1.234,5")), EConvertError);
}

TEST(qvStrUtils, TryStrToFloatRangesOfEachPrecision)
{
    TSettingsScope scope(QLatin1Char('.'), QLatin1Char(','));
    float single = 0;
    EXPECT_TRUE(TStrUtils::TryStrToFloat(QStringLiteral("3.5"), single));
    EXPECT_EQ(single, 3.5f);
    // The range is that of the target type: a float ends near 3.4e38, so 1e39 fails here but fits
    // the double below, which ends near 1.8e308.
    EXPECT_FALSE(TStrUtils::TryStrToFloat(QStringLiteral("1e39"), single));
    double dbl = 0;
    EXPECT_TRUE(TStrUtils::TryStrToFloat(QStringLiteral("1e39"), dbl));
    EXPECT_FALSE(TStrUtils::TryStrToFloat(QStringLiteral("1e309"), dbl));
    long double extended = 0;
    // Passes only where long double has a wider range than double, as the 80-bit x87 format has.
    EXPECT_TRUE(TStrUtils::TryStrToFloat(QStringLiteral("1e309"), extended));
}

TEST(qvStrUtils, StripHotkey)
{
    struct TCase {
        const char* Text;
        const char* Expected;
    };
    // A doubled ampersand becomes one and a single one disappears. A complete "(&S)" goes with its
    // brackets but leaves the blank before it; "(&)" has no letter and "(&S" no closing bracket,
    // so these lose only the ampersand.
    const TCase cases[] = {
        {"&Open", "Open"}, {"&&", "&"},   {"Save (&S)", "Save "}, {"Fish && Chips", "Fish & Chips"},
        {"&", ""},         {"(&)", "()"}, {"A&b&c", "Abc"},       {"(&S", "(S"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TStrUtils::StripHotkey(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Expected)) << c.Text;
}

TEST(qvStrUtils, IntegersInStringListObjects)
{
    TStringList list;
    TStringsUtils::AddObject(list, QStringLiteral("a"), 5);
    TStringsUtils::AddObject(list, QStringLiteral("b"), -3);
    EXPECT_EQ(TStringsUtils::GetObject(list, 1), -3);
    // Index -1 answers -1 instead of raising, so a failed search result can be passed straight in.
    // An index past the end, as in the last call, does raise.
    EXPECT_EQ(TStringsUtils::GetObject(list, -1), -1);
    TStringsUtils::SetObject(list, 0, 9);
    EXPECT_EQ(TStringsUtils::IndexOfObject(list, 9), 0);
    // SetObject replaced the 5, so it can no longer be found.
    EXPECT_EQ(TStringsUtils::IndexOfObject(list, 5), -1);
    EXPECT_THROW(TStringsUtils::GetObject(list, 2), EArgumentOutOfRangeException);

    // The two kinds of line break count as equal, but upper and lower case do not.
    EXPECT_TRUE(TStringsUtils::SameStr(QStringLiteral("a\r\nb"), QStringLiteral("a\nb")));
    EXPECT_FALSE(TStringsUtils::SameStr(QStringLiteral("a\nb"), QStringLiteral("A\nb")));
}

TEST(qvStrUtils, MathComparisonsWithTolerance)
{
    // Epsilon 0: the tolerance scales with the smaller magnitude.
    EXPECT_TRUE(TMathUtils::SameValue(1.0, 1.0 + 1e-13));
    // Near 1 the double tolerance lies between 1e-13 and 1e-11. At 1e6 a difference of 1e-7 still
    // passes, as it is the same 1e-13 in proportion.
    EXPECT_FALSE(TMathUtils::SameValue(1.0, 1.0 + 1e-11));
    EXPECT_TRUE(TMathUtils::SameValue(1e6, 1e6 + 1e-7));
    // Scaling by the smaller magnitude would give a tolerance of 0 here, so this holds only
    // because there is a lower bound on it.
    EXPECT_TRUE(TMathUtils::SameValue(0.0, 1e-12));
    // Each precision has its own tolerance: a float accepts 0.00005 at 1, far more than a double,
    // and a long double refuses 1e-15, which is finer than a double's limit.
    EXPECT_TRUE(TMathUtils::SameValue(1.0f, 1.00005f));
    EXPECT_FALSE(TMathUtils::SameValue(1.0f, 1.001f));
    EXPECT_TRUE(TMathUtils::SameValue(1.0L, 1.0L + 1e-17L));
    EXPECT_FALSE(TMathUtils::SameValue(1.0L, 1.0L + 1e-15L));
    // A tolerance given by the caller is absolute: 0.4 apart is within 0.5.
    EXPECT_TRUE(TMathUtils::SameValue(1.0, 1.4, 0.5));

    struct TCase {
        double A, B;
        bool Greater, GreaterOrEqual, Less, LessOrEqual;
    };
    // The last two rows differ by 1e-14, which counts as equal. Both strict comparisons are
    // therefore false and both inclusive ones true, whichever side is larger.
    const TCase cases[] = {
        {2, 1, true, true, false, false},
        {1, 2, false, false, true, true},
        {1, 1 + 1e-14, false, true, false, true},
        {1 + 1e-14, 1, false, true, false, true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TMathUtils::GreaterThan(c.A, c.B), c.Greater) << c.A << " " << c.B;
        EXPECT_EQ(TMathUtils::GreaterThanOrEquals(c.A, c.B), c.GreaterOrEqual) << c.A << " " << c.B;
        EXPECT_EQ(TMathUtils::LessThan(c.A, c.B), c.Less) << c.A << " " << c.B;
        EXPECT_EQ(TMathUtils::LessThanOrEquals(c.A, c.B), c.LessOrEqual) << c.A << " " << c.B;
    }
}

namespace {
// Any ini object with ReadString(section, key, default) will do.
struct TFakeIni {
    QString ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const
    {
        // Stands for a read failure, to show that ReadFloat catches only number errors.
        if (ASection == QLatin1String("Raise"))
            throw EInOutError(QStringLiteral("disk gone"));
        return AKey == QLatin1String("Present") ? FValue : ADefault;
    }
    // The text returned for the key "Present"; the test changes it between calls.
    QString FValue;
};
} // namespace

TEST(qvStrUtils, IniReadFloat)
{
    TSettingsScope scope(QLatin1Char('.'), QLatin1Char(','));
    TFakeIni ini{QStringLiteral("2.75")};
    // ReadFloat takes the ini object by reference or, as in the next call, by pointer.
    EXPECT_DOUBLE_EQ(TIniUtils::ReadFloat(ini, QStringLiteral("S"), QStringLiteral("Present"), 1), 2.75);
    EXPECT_DOUBLE_EQ(TIniUtils::ReadFloat(&ini, QStringLiteral("S"), QStringLiteral("Missing"), 1), 1);
    // A key that exists but holds no number gives the default, just as a missing key does, and so
    // does an empty value.
    ini.FValue = QStringLiteral("n/a");
    EXPECT_DOUBLE_EQ(TIniUtils::ReadFloat(ini, QStringLiteral("S"), QStringLiteral("Present"), 1), 1);
    ini.FValue = QString();
    EXPECT_DOUBLE_EQ(TIniUtils::ReadFloat(ini, QStringLiteral("S"), QStringLiteral("Present"), 3), 3);
    // Errors other than a bad number pass on.
    EXPECT_THROW(TIniUtils::ReadFloat(ini, QStringLiteral("Raise"), QStringLiteral("Present"), 1), EInOutError);

    // The project's ini class, through its base.
    TMemIniFile memIni;
    // The comma repair applies to ini values too: "1,5" reads as 1.5, while "1,500" is ambiguous
    // and falls back to the default.
    memIni.SetStrings({"[View]", "Zoom=1,5", "Bad=1,500", "Empty="});
    const TCustomIniFile& custom = memIni;
    EXPECT_DOUBLE_EQ(TIniUtils::ReadFloat(custom, QStringLiteral("View"), QStringLiteral("Zoom"), 1), 1.5);
    EXPECT_DOUBLE_EQ(TIniUtils::ReadFloat(custom, QStringLiteral("View"), QStringLiteral("Bad"), 1), 1);
    EXPECT_DOUBLE_EQ(TIniUtils::ReadFloat(custom, QStringLiteral("View"), QStringLiteral("Empty"), 2), 2);
}

TEST(qvStrUtils, RegexGroupValues)
{
    QStringList values;
    bool matched = false;
    // The pattern matches "3 Days" only because case is ignored. Its optional tail wants an "m",
    // so "4h" leaves group 2 unset. That group and the numbers 5 and -1, which name no group, each
    // give an empty text, so values keeps one entry per number asked for.
    GetRegexGroupValues(QStringLiteral("3 Days 4h"), QStringLiteral("(\\d+)\\s*days?(?:\\s+(\\d+)m)?"),
                        QRegularExpression::CaseInsensitiveOption, {1, 0, 2, 5, -1}, values, matched);
    EXPECT_TRUE(matched);
    EXPECT_EQ(values, (QStringList{"3", "3 Days", "", "", ""}));

    // Without a match the old values are replaced by one empty text per group asked for, not left
    // over or cleared.
    GetRegexGroupValues(QStringLiteral("none"), QStringLiteral("(\\d+)"), {}, {0, 1}, values, matched);
    EXPECT_FALSE(matched);
    EXPECT_EQ(values, (QStringList{"", ""}));

    // A pattern that does not compile raises, so it cannot be mistaken for a text without a match.
    EXPECT_THROW(GetRegexGroupValues(QStringLiteral("x"), QStringLiteral("(unclosed"), {}, {0}, values, matched),
                 EArgumentException);
}
