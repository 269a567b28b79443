#pragma once

// Texts, characters, floating-point comparison and number texts. Positions are
// 1-based where a name says Pos and 0-based where it says IndexOf.
// Case-insensitive comparisons use QString::compare with Qt::CaseInsensitive
// (Unicode case folding) everywhere; case changes use the user's locale.

#include "Exception.h"
#include "StringList.h"
#include "qvTypes.h"

#include <QChar>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

enum class TStrCaseKind {
    sckLowerCase,
    sckUpperCase,
    sckUpperCaseFirstCharOnly,      // first character upper, the rest lower
    sckUpperCaseFirstChar,          // first character upper, the rest unchanged
    sckUpperCaseFirstCharOfEachWord // each word's first character upper, the rest unchanged
};

class TStrUtils {
public:
    // Cuts the text at each separator, left to right, keeping empty parts. With
    // AMaxParts above 0 the last part holds the rest, separators included. Empty
    // text gives no parts; an empty separator gives the whole text.
    static TStringDynArray Split(const QString& AText, const QString& ASeparator, int AMaxParts = 0);
    // Cuts at the earliest of several separators (the first listed wins a tie);
    // empty parts are dropped unless AKeepBlankParts; AMaxParts counts the parts kept.
    static TStringDynArray Split(const QString& AText, const QStringList& ASeparators, bool AKeepBlankParts,
                                 int AMaxParts = 0);

    static QString DelimitedText(const TStringList& AStrings, const QString& ADelimiter);
    // Joins until the next item (with its delimiter) would pass AMaxLength; a
    // negative maximum means no limit.
    static QString DelimitedText(const TStringDynArray& AStrings, const QString& ADelimiter, int AMaxLength = -1);

    static QString TransformStrByCase(const QString& AText, TStrCaseKind AKind);
    // The text in the library's full-stop format ("%s." in English).
    static QString EndsWithFullStop(const QString& AText);

    // 1-based position of the earliest of the texts (0 when none; the first listed
    // wins a tie); AIndex, when given, receives that text's 0-based index and is
    // left alone when nothing is found.
    static int AnsiPos(const QStringList& ASubStrs, const QString& AText, int* AIndex = nullptr);
    // 1-based position of the last occurrence (0 when none); overlapping
    // occurrences count.
    static int AnsiReversePos(const QString& ASubStr, const QString& AText);
    static int AnsiReversePos(const QStringList& ASubStrs, const QString& AText);

    static QString IntArrayToStr(const TIntegerDynArray& AValues, const QString& ADelimiter);
    static TStringDynArray IntArrayToStrArray(const TIntegerDynArray& AValues);
    // Each part read as an integer (decimal, or hexadecimal after "$" or "0x");
    // ADefault for a part that is none.
    static TIntegerDynArray DelimitedStrToIntArray(const QString& AText, const QString& ADelimiter, int ADefault);
    static QString BoolArrayToStr(const TBooleanDynArray& AValues, const QString& ADelimiter);
    // "0" False, "1" True, any other part ADefault.
    static TBooleanDynArray DelimitedStrToBoolArray(const QString& AText, const QString& ADelimiter, bool ADefault);

    // True when the text in the legacy code page holds a byte of a double-byte character.
    static bool ContainsMultiByteChar(const QString& AText);
    static bool ContainsNonPrintChar(const QString& AText);
    static bool AllIsLatin1(const QString& AText);
    // The first line, trimmed, when the text holds a line feed; else the text unchanged.
    static QString GetFirstLine(const QString& AText);
    // The text cut to AMaxLength characters followed by "…" when it is longer.
    static QString GetDisplayText(const QString& AText, int AMaxLength);
    static QString GetOrdinalNumber(int ANumber);

    // Legacy code-page bytes as hexadecimal text, two upper-case digits a byte,
    // the low nibble first (a stored format: 0x4A is "A4").
    static QString ANSIStrToHexStr(const QString& AText);
    // The inverse; any bad input (odd length, a digit other than 0-9 or A-F) gives "".
    // Trailing characters of code 0 are removed.
    static QString HexStrToANSIStr(const QString& AHex);
    static QString BytesToHexStr(const void* ABuffer, int ASize);
    static QString BytesToHexStr(const QByteArray& ABytes);
    // False for odd length or a bad digit (the buffer untouched); when ASize is
    // below the byte count, sets it to the byte count and answers false; else
    // fills the buffer and answers true.
    static bool HexStrToBytes(const QString& AHex, void* ABuffer, int& ASize);

    static TStringDynArray StringsToDynArray(const TStringList& AStrings);
    // The value parts of name=value items.
    static TStringDynArray StringValuesToDynArray(const TStringList& AStrings);
    static TStringDynArray MakeStringDynArray(const QStringList& AStrings) { return AStrings; }
    static QString StringOfCharArray(const QList<QChar>& AChars);

    // Non-overlapping occurrences from the left; 0 for an empty ASubStr.
    static int CountSubStr(const QString& ASubStr, const QString& AText);

    // Reads a number in the user's format (FormatSettings().DecimalSeparator, an
    // optional sign and exponent, blanks around). When that fails, a number typed
    // with the other decimal mark is accepted once: exactly one "." or "," that
    // cannot be a thousands separator (not followed by exactly three digits after
    // one to three leading digits). Anything else raises EConvertError, so "1,234"
    // or "12 500" never turn into a wrong value.
    static double StrToFloat(const QString& AText);
    static double StrToFloatDef(const QString& AText, double ADefault);
    static bool TryStrToFloat(const QString& AText, long double& AValue);
    static bool TryStrToFloat(const QString& AText, double& AValue);
    static bool TryStrToFloat(const QString& AText, float& AValue);

    // The text without accelerator marks: "&Open" gives "Open", "&&" gives "&",
    // "Save (&S)" gives "Save ".
    static QString StripHotkey(const QString& AText);
    // 0-based index of the earliest of the texts that lies wholly inside the window
    // of ACount characters (-1: to the end) from AStartIndex; -1 when none.
    static int IndexOfAny(const QString& AText, const QStringList& ASubStrs, int AStartIndex = 0, int ACount = -1);
};

// Integers in the object slots of string lists.
class TStringsUtils {
public:
    static void AddObject(TStringList& AStrings, const QString& AText, int AValue);
    // The item's integer; -1 for a negative index.
    static int GetObject(const TStringList& AStrings, int AIndex);
    static void SetObject(TStringList& AStrings, int AIndex, int AValue);
    static int IndexOfObject(const TStringList& AStrings, int AValue);
    // Equal texts, case-sensitively, after every carriage return is removed.
    static bool SameStr(const QString& A, const QString& B);
};

class TCharUtils {
public:
    static bool IsDigit(QChar AChar) { return AChar >= u'0' && AChar <= u'9'; }
    static bool IsLetter(QChar AChar) { return (AChar >= u'a' && AChar <= u'z') || (AChar >= u'A' && AChar <= u'Z'); }
    static bool IsPrintChar(QChar AChar) { return AChar.unicode() >= 32 && AChar.unicode() <= 126; }
};

// Comparisons with a tolerance. Two values are the same when they differ by at
// most AEpsilon; an AEpsilon of 0 stands for max(min(|A|, |B|) * R, R), with R
// 1E-16 for long double, 1E-12 for double and 1E-4 for float.
class TMathUtils {
public:
    static bool SameValue(long double A, long double B, long double AEpsilon = 0);
    static bool SameValue(double A, double B, double AEpsilon = 0);
    static bool SameValue(float A, float B, float AEpsilon = 0);

    static bool GreaterThan(long double A, long double B, long double AEpsilon = 0);
    static bool GreaterThan(double A, double B, double AEpsilon = 0);
    static bool GreaterThan(float A, float B, float AEpsilon = 0);
    static bool GreaterThanOrEquals(long double A, long double B, long double AEpsilon = 0);
    static bool GreaterThanOrEquals(double A, double B, double AEpsilon = 0);
    static bool GreaterThanOrEquals(float A, float B, float AEpsilon = 0);
    static bool LessThan(long double A, long double B, long double AEpsilon = 0);
    static bool LessThan(double A, double B, double AEpsilon = 0);
    static bool LessThan(float A, float B, float AEpsilon = 0);
    static bool LessThanOrEquals(long double A, long double B, long double AEpsilon = 0);
    static bool LessThanOrEquals(double A, double B, double AEpsilon = 0);
    static bool LessThanOrEquals(float A, float B, float AEpsilon = 0);
};

class TIniUtils {
public:
    // Reads a number from any ini object with ReadString(section, key, default):
    // empty or missing gives ADefault, and so does a text that is no number; any
    // other error passes on.
    template <class TIni>
    static double ReadFloat(TIni& AIniFile, const QString& ASection, const QString& AKey, double ADefault)
    {
        const QString text = AIniFile.ReadString(ASection, AKey, QString());
        if (text.isEmpty())
            return ADefault;
        try {
            return TStrUtils::StrToFloat(text);
        } catch (const EConvertError&) {
            return ADefault;
        }
    }
    template <class TIni>
    static double ReadFloat(TIni* AIniFile, const QString& ASection, const QString& AKey, double ADefault)
    {
        return ReadFloat(*AIniFile, ASection, AKey, ADefault);
    }
};

// Matches the pattern once. AMatched tells whether it matched; AValues gets one
// entry per requested group number, in the order asked: the group's text when
// the match succeeded and the pattern has that group (0 is the whole match), else
// "". A pattern that does not compile raises EArgumentException.
void GetRegexGroupValues(const QString& AInput, const QString& APattern, QRegularExpression::PatternOptions AOptions,
                         const TIntegerDynArray& AGroupNumbers, TStringDynArray& AValues, bool& AMatched);

// Reads a 32-bit integer in the run-time library's syntax: optional blanks and
// sign, then decimal digits, or hexadecimal digits after "$" or "0x".
bool TryStrToInt(const QString& AText, int& AValue);
