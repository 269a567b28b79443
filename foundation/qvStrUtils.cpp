/*
 * Turns text into numbers, lists and hexadecimal digits and back, and compares floating point
 * numbers with a tolerance. The public float conversions all pass through TryStrToFloatValue,
 * which parses the text with the user's decimal mark and, if that fails, once more after
 * RepairNumberText has swapped the mark. Texts of delimited integers and booleans are cut by Split
 * first and then read part by part. Hexadecimal text has the low nibble first in both directions,
 * so BytesToHexStr and DecodeHex must change together. Nothing is remembered between calls, but
 * results depend on the locale, the format settings, the ANSI code page and the resource store.
 */
#include "qvStrUtils.h"

#include "AnsiCodePage.h"
#include "Format.h"
#include "FormatSettings.h"
#include "qvRSStore.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Upper case matters: HexStrToANSIStr refuses lower-case digits, so text written with another
// table could not be read back there.
const char HexDigits[] = "0123456789ABCDEF";

// Covers the code units 0 to 32, so tabs and line ends count, but a no-break space (U+00A0) does
// not.
bool IsBlankOrControl(QChar AChar)
{
    return AChar.unicode() <= u' ';
}

QString TrimBlanksAndControls(const QString& AText)
{
    qsizetype start = 0;
    qsizetype end = AText.size();
    while (start < end && IsBlankOrControl(AText[start]))
        ++start;
    // The test against start stops a text of nothing but blanks at start == end, which gives an
    // empty result.
    while (end > start && IsBlankOrControl(AText[end - 1]))
        --end;
    return AText.mid(start, end - start);
}

// The first character (a surrogate pair counts as one) in upper case in the user's locale.
QString UpperFirst(const QString& AText)
{
    if (AText.isEmpty())
        return AText;
    // A surrogate pair must not be cut in two, or the locale would see half a character. A high
    // surrogate standing alone as the whole text counts as one.
    qsizetype first = AText[0].isHighSurrogate() && AText.size() > 1 ? 2 : 1;
    return QLocale().toUpper(AText.left(first)) + AText.mid(first);
}

// Answers -1 for anything that is not a digit; callers test for a negative value before they
// combine nibbles.
int HexValue(QChar AChar, bool AAllowLowerCase)
{
    ushort u = AChar.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (AAllowLowerCase && u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Low nibble first: "A4" is 0x4A.
bool DecodeHex(const QString& AHex, bool AAllowLowerCase, QByteArray& ABytes)
{
    // Two digits make one byte, so an odd length cannot be decoded. An empty text passes and gives
    // no bytes.
    if (AHex.size() % 2 != 0)
        return false;
    ABytes.resize(AHex.size() / 2);
    for (qsizetype i = 0; i < ABytes.size(); ++i) {
        int low = HexValue(AHex[2 * i], AAllowLowerCase);
        int high = HexValue(AHex[2 * i + 1], AAllowLowerCase);
        // On failure ABytes is already resized and partly filled, so callers decode into a local
        // array and drop it when the answer is False.
        if (low < 0 || high < 0)
            return false;
        ABytes[i] = static_cast<char>((high << 4) | low);
    }
    return true;
}

// A number in the form [sign] digits [decimal digits] [e [sign] digits] with the
// given decimal mark, blanks around allowed; at least one mantissa digit.
bool ParseFloat(const QString& AText, QChar ADecimal, long double& AValue)
{
    // The text is checked by hand and rebuilt as plain ASCII with "." as the mark, because
    // std::from_chars knows no other mark and ignores the locale. With "," as the mark, " +1,5e+3
    // " becomes "1.5e+3" and gives 1500. AValue is written only on success.
    const QString text = TrimBlanksAndControls(AText);
    QByteArray ascii;
    ascii.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype p) { return p < n && text[p] >= u'0' && text[p] <= u'9'; };
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        // A leading "+" is dropped, since std::from_chars does not accept one in front of the
        // mantissa.
        if (text[i] == u'-')
            ascii += '-';
        ++i;
    }
    int mantissaDigits = 0;
    while (isDigit(i)) {
        ascii += static_cast<char>(text[i++].unicode());
        ++mantissaDigits;
    }
    if (i < n && text[i] == ADecimal) {
        ascii += '.';
        ++i;
        while (isDigit(i)) {
            ascii += static_cast<char>(text[i++].unicode());
            ++mantissaDigits;
        }
    }
    // Refuses "", "-", "." and "e5", while "5." and ".5" pass because one digit on either side of
    // the mark is enough.
    if (mantissaDigits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            ascii += static_cast<char>(text[i++].unicode());
        if (!isDigit(i))
            return false;
        while (isDigit(i))
            ascii += static_cast<char>(text[i++].unicode());
    }
    // Whatever is left over makes the text invalid, such as a unit, a second mark or a thousands
    // separator.
    if (i != n)
        return false;
    long double value = 0;
    auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    // A number too large for long double is reported as an error by std::from_chars and refused
    // here, so callers get finite values.
    if (error != std::errc() || end != ascii.constData() + ascii.size() || !std::isfinite(value))
        return false;
    AValue = value;
    return true;
}

// A number typed with the other decimal mark ("12.5" where the user's mark is
// ","): exactly one "." or "," between digits, optionally signed. A mark followed
// by exactly three digits after one to three leading digits (not starting with 0)
// may be a thousands separator ("1,234"), so it is not repaired.
bool RepairNumberText(const QString& AText, QChar ADecimal, QString& ARepaired)
{
    const QString text = TrimBlanksAndControls(AText);
    qsizetype i = 0;
    QString sign;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        sign = text[i++];
    qsizetype mark = -1;
    for (qsizetype p = i; p < text.size(); ++p) {
        QChar c = text[p];
        if (c >= u'0' && c <= u'9')
            continue;
        if ((c == u'.' || c == u',') && mark < 0) {
            mark = p;
            continue;
        }
        // An exponent also ends up here: "1.5e3" typed with the wrong mark is not repaired.
        return false;
    }
    if (mark < 0)
        return false;
    const QString before = text.mid(i, mark - i);
    const QString after = text.mid(mark + 1);
    // One side may be empty, so ".5" and "5." are repaired, but a mark without digits is not a
    // number.
    if (before.isEmpty() && after.isEmpty())
        return false;
    // With "," as the user's mark, "1.234" is refused as ambiguous. "0.125" and "1234.567" cannot
    // be grouped thousands and become "0,125" and "1234,567".
    if (after.size() == 3 && before.size() >= 1 && before.size() <= 3 && before[0] != u'0')
        return false;
    ARepaired = sign + before + ADecimal + after;
    return true;
}

// The text is tried as typed first, so the user's own mark takes precedence: with "," as the mark,
// "1,234" is 1.234 and never reaches the repair. "12.5" fails the first parse, is repaired to
// "12,5" and gives 12.5.
bool TryStrToFloatValue(const QString& AText, long double& AValue)
{
    const QChar decimal = FormatSettings().DecimalSeparator;
    if (ParseFloat(AText, decimal, AValue))
        return true;
    QString repaired;
    return RepairNumberText(AText, decimal, repaired) && ParseFloat(repaired, decimal, AValue);
}

} // namespace

// Reads blanks, a sign, an optional "$" or "0x" prefix and then digits up to the end of the text;
// a trailing blank makes it invalid. The sign stands before the prefix, so "-$10" is -16. AValue
// is left alone on failure.
bool TryStrToInt(const QString& AText, int& AValue)
{
    qsizetype i = 0;
    const qsizetype n = AText.size();
    while (i < n && AText[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (AText[i] == u'-' || AText[i] == u'+'))
        negative = AText[i++] == u'-';
    bool hex = false;
    if (i < n && AText[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && AText[i] == u'0' && (AText[i + 1] == u'x' || AText[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Catches an empty text, a lone sign and a prefix without digits, which would otherwise pass
    // as 0.
    if (i >= n)
        return false;
    quint64 value = 0;
    // A negative decimal may be one larger in magnitude, so that "-2147483648" is accepted while
    // "2147483648" is not.
    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    for (; i < n; ++i) {
        int digit = hex ? HexValue(AText[i], true) : (TCharUtils::IsDigit(AText[i]) ? AText[i].unicode() - '0' : -1);
        if (digit < 0)
            return false;
        value = value * (hex ? 16 : 10) + static_cast<quint64>(digit);
        // Testing after each digit keeps value within 32 bits before the next multiplication, so
        // the 64-bit arithmetic cannot wrap however long the text is.
        if (value > limit)
            return false;
    }
    // Hexadecimal texts give the 32 bits as written ("$FFFFFFFF" is -1).
    qint64 signedValue =
        hex ? static_cast<qint64>(static_cast<int32_t>(static_cast<uint32_t>(value))) : static_cast<qint64>(value);
    // The sign is applied in 64 bits, because 2147483648 does not fit an int until it is negated.
    AValue = static_cast<int>(negative ? -signedValue : signedValue);
    return true;
}

// An empty text gives no parts at all, while "a," gives "a" and an empty part. A positive
// AMaxParts leaves the rest uncut in the last part: "a,b,c" with 2 gives "a" and "b,c". Zero or
// less means no limit.
TStringDynArray TStrUtils::Split(const QString& AText, const QString& ASeparator, int AMaxParts)
{
    TStringDynArray parts;
    if (AText.isEmpty())
        return parts;
    // An empty separator would be found at pos again and again without moving on, and the loop
    // would not end.
    if (ASeparator.isEmpty())
        return {AText};
    qsizetype pos = 0;
    for (;;) {
        if (AMaxParts > 0 && parts.size() == AMaxParts - 1) {
            parts.append(AText.mid(pos));
            break;
        }
        qsizetype found = AText.indexOf(ASeparator, pos);
        if (found < 0) {
            parts.append(AText.mid(pos));
            break;
        }
        parts.append(AText.mid(pos, found - pos));
        pos = found + ASeparator.size();
    }
    return parts;
}

TStringDynArray TStrUtils::Split(const QString& AText, const QStringList& ASeparators, bool AKeepBlankParts,
                                 int AMaxParts)
{
    TStringDynArray parts;
    if (AText.isEmpty())
        return parts;
    // Dropped blank parts do not count towards AMaxParts, since the limit is compared with the
    // parts kept: ",,a,b" with 2 and no blanks gives "a" and "b".
    auto keep = [&](const QString& APart) {
        if (AKeepBlankParts || !APart.isEmpty())
            parts.append(APart);
    };
    qsizetype pos = 0;
    for (;;) {
        if (AMaxParts > 0 && parts.size() == AMaxParts - 1) {
            keep(AText.mid(pos));
            break;
        }
        qsizetype best = -1;
        qsizetype bestLength = 0;
        for (const QString& separator : ASeparators) {
            if (separator.isEmpty())
                continue;
            qsizetype found = AText.indexOf(separator, pos);
            // The separator found earliest wins, and at the same place the one listed first. A
            // separator that begins with another must therefore come before it: with CR listed
            // ahead of CR LF, the line feed would stay at the start of the next part.
            if (found >= 0 && (best < 0 || found < best)) {
                best = found;
                bestLength = separator.size();
            }
        }
        if (best < 0) {
            keep(AText.mid(pos));
            break;
        }
        keep(AText.mid(pos, best - pos));
        pos = best + bestLength;
    }
    return parts;
}

QString TStrUtils::DelimitedText(const TStringList& AStrings, const QString& ADelimiter)
{
    return AStrings.ToStringList().join(ADelimiter);
}

QString TStrUtils::DelimitedText(const TStringDynArray& AStrings, const QString& ADelimiter, int AMaxLength)
{
    QString result;
    for (qsizetype i = 0; i < AStrings.size(); ++i) {
        const qsizetype added = AStrings[i].size() + (i > 0 ? ADelimiter.size() : 0);
        // Stops at the first string that does not fit, delimiter included, and does not try
        // shorter ones behind it. "ab", "cd", "e" with "," and a limit of 5 give "ab,cd". A
        // negative limit means none.
        if (AMaxLength >= 0 && result.size() + added > AMaxLength)
            break;
        if (i > 0)
            result += ADelimiter;
        result += AStrings[i];
    }
    return result;
}

QString TStrUtils::TransformStrByCase(const QString& AText, TStrCaseKind AKind)
{
    QLocale locale;
    switch (AKind) {
    case TStrCaseKind::sckLowerCase:
        return locale.toLower(AText);
    case TStrCaseKind::sckUpperCase:
        return locale.toUpper(AText);
    case TStrCaseKind::sckUpperCaseFirstCharOnly: {
        if (AText.isEmpty())
            return AText;
        qsizetype first = AText[0].isHighSurrogate() && AText.size() > 1 ? 2 : 1;
        // The rest is put in lower case here, unlike in sckUpperCaseFirstChar: "hELLO" becomes
        // "Hello" here and "HELLO" there.
        return locale.toUpper(AText.left(first)) + locale.toLower(AText.mid(first));
    }
    case TStrCaseKind::sckUpperCaseFirstChar:
        return UpperFirst(AText);
    case TStrCaseKind::sckUpperCaseFirstCharOfEachWord: {
        // Words lie between single blanks; blanks before the first word are dropped.
        QStringList words = AText.split(QLatin1Char(' '));
        // Blanks between words survive as empty words that the join turns back into blanks: "  a
        // b" becomes "A  B". A text of blanks alone becomes empty.
        while (!words.isEmpty() && words.first().isEmpty())
            words.removeFirst();
        for (QString& word : words)
            word = UpperFirst(word);
        return words.join(QLatin1Char(' '));
    }
    }
    return AText;
}

QString TStrUtils::EndsWithFullStop(const QString& AText)
{
    return Format(TqvRSStore::Sole()->EndsWithFullStopFmt(), AText);
}

// Answers the 1-based position of the leftmost match, or 0 when there is none. At equal positions
// the lower index wins. For "c" and "b" in "abc" the answer is 2 with *AIndex = 1; without a match
// *AIndex is not written.
int TStrUtils::AnsiPos(const QStringList& ASubStrs, const QString& AText, int* AIndex)
{
    qsizetype best = -1;
    int bestIndex = -1;
    for (int i = 0; i < ASubStrs.size(); ++i) {
        if (ASubStrs[i].isEmpty())
            continue;
        qsizetype found = AText.indexOf(ASubStrs[i]);
        if (found >= 0 && (best < 0 || found < best)) {
            best = found;
            bestIndex = i;
        }
    }
    if (best < 0)
        return 0;
    if (AIndex)
        *AIndex = bestIndex;
    return static_cast<int>(best + 1);
}

int TStrUtils::AnsiReversePos(const QString& ASubStr, const QString& AText)
{
    // An empty text would count as found, so it is ruled out first. Otherwise the -1 of a failed
    // search plus 1 gives the 0 that means not found.
    if (ASubStr.isEmpty())
        return 0;
    return static_cast<int>(AText.lastIndexOf(ASubStr) + 1);
}

// The match that starts furthest right decides, whichever text it belongs to; 0 when none occurs.
int TStrUtils::AnsiReversePos(const QStringList& ASubStrs, const QString& AText)
{
    int result = 0;
    for (const QString& sub : ASubStrs)
        result = std::max(result, AnsiReversePos(sub, AText));
    return result;
}

QString TStrUtils::IntArrayToStr(const TIntegerDynArray& AValues, const QString& ADelimiter)
{
    return IntArrayToStrArray(AValues).join(ADelimiter);
}

TStringDynArray TStrUtils::IntArrayToStrArray(const TIntegerDynArray& AValues)
{
    TStringDynArray result;
    result.reserve(AValues.size());
    for (int32_t v : AValues)
        result.append(QString::number(v));
    return result;
}

// A part that is no integer becomes ADefault instead of being left out, so the positions still
// match the text: "1,,x" with -1 gives 1, -1, -1. An empty text gives an empty array, not one
// default.
TIntegerDynArray TStrUtils::DelimitedStrToIntArray(const QString& AText, const QString& ADelimiter, int ADefault)
{
    TIntegerDynArray result;
    for (const QString& part : Split(AText, ADelimiter)) {
        int value = 0;
        result.append(TryStrToInt(part, value) ? value : ADefault);
    }
    return result;
}

QString TStrUtils::BoolArrayToStr(const TBooleanDynArray& AValues, const QString& ADelimiter)
{
    QStringList parts;
    for (bool v : AValues)
        parts.append(v ? QStringLiteral("1") : QStringLiteral("0"));
    return parts.join(ADelimiter);
}

// Only the exact parts "0" and "1" are read; " 1" or "true" give ADefault.
TBooleanDynArray TStrUtils::DelimitedStrToBoolArray(const QString& AText, const QString& ADelimiter, bool ADefault)
{
    TBooleanDynArray result;
    for (const QString& part : Split(AText, ADelimiter)) {
        if (part == QLatin1String("0"))
            result.append(false);
        else if (part == QLatin1String("1"))
            result.append(true);
        else
            result.append(ADefault);
    }
    return result;
}

bool TStrUtils::ContainsMultiByteChar(const QString& AText)
{
    if (!TAnsiCodePage::IsMultiByte())
        return false;
    const QByteArray bytes = TAnsiCodePage::Encode(AText);
    for (char b : bytes) {
        // Trail bytes are tested too, which does no harm: a trail byte follows its lead byte, and
        // that one has already answered True.
        if (TAnsiCodePage::IsLeadByte(static_cast<unsigned char>(b)))
            return true;
    }
    return false;
}

bool TStrUtils::ContainsNonPrintChar(const QString& AText)
{
    for (QChar c : AText) {
        if (!TCharUtils::IsPrintChar(c))
            return true;
    }
    return false;
}

// True for an empty text as well, since no character speaks against it.
bool TStrUtils::AllIsLatin1(const QString& AText)
{
    for (QChar c : AText) {
        if (c.unicode() > 255)
            return false;
    }
    return true;
}

QString TStrUtils::GetFirstLine(const QString& AText)
{
    qsizetype lineFeed = AText.indexOf(QLatin1Char('\n'));
    if (lineFeed < 0)
        return AText;
    // Trimming takes off the CR of a CR LF, and also blanks at both ends of the line. A text
    // without a line feed is returned above untouched, blanks included.
    return TrimBlanksAndControls(AText.left(lineFeed));
}

QString TStrUtils::GetDisplayText(const QString& AText, int AMaxLength)
{
    if (AText.size() <= AMaxLength)
        return AText;
    // The ellipsis comes on top of the limit: "abcdef" with 3 gives four characters. A negative
    // limit is raised to 0 because QString::left answers the whole text for a negative length.
    return AText.left(std::max(AMaxLength, 0)) + QChar(0x2026);
}

QString TStrUtils::GetOrdinalNumber(int ANumber)
{
    TqvRSStore* store = TqvRSStore::Sole();
    switch (ANumber) {
    case 1:
        return store->OrdinalNumber1();
    case 2:
        return store->OrdinalNumber2();
    case 3:
        return store->OrdinalNumber3();
    case 4:
        return store->OrdinalNumber4();
    case 5:
        return store->OrdinalNumber5();
    case 6:
        return store->OrdinalNumber6();
    case 7:
        return store->OrdinalNumber7();
    case 8:
        return store->OrdinalNumber8();
    case 9:
        return store->OrdinalNumber9();
    default:
        // Any number outside 1 to 9 takes this path, 0 and negative ones included.
        return Format(store->OrdinalNumberFmt(), ANumber);
    }
}

QString TStrUtils::ANSIStrToHexStr(const QString& AText)
{
    return BytesToHexStr(TAnsiCodePage::Encode(AText));
}

QString TStrUtils::HexStrToANSIStr(const QString& AHex)
{
    QByteArray bytes;
    // Malformed text, lower-case digits included, gives the same empty result as an empty input,
    // so callers cannot tell them apart.
    if (!DecodeHex(AHex, false, bytes))
        return QString();
    QString text = TAnsiCodePage::Decode(bytes);
    // Zero characters are removed at the end only; those inside the text stay. "1400" holds the
    // bytes 0x41 and 0x00 and gives "A".
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// Writes the low nibble first, as DecodeHex expects: the byte 0x4A becomes "A4". With a size of 0
// or less the buffer is not read and the result is empty.
QString TStrUtils::BytesToHexStr(const void* ABuffer, int ASize)
{
    QString result;
    result.reserve(2 * std::max(ASize, 0));
    const unsigned char* bytes = static_cast<const unsigned char*>(ABuffer);
    for (int i = 0; i < ASize; ++i) {
        result += QLatin1Char(HexDigits[bytes[i] & 0x0F]);
        result += QLatin1Char(HexDigits[bytes[i] >> 4]);
    }
    return result;
}

QString TStrUtils::BytesToHexStr(const QByteArray& ABytes)
{
    return BytesToHexStr(ABytes.constData(), static_cast<int>(ABytes.size()));
}

// ASize holds the room in ABuffer on entry. When that is too small nothing is copied, ASize
// becomes the size needed and the answer is False: "A4B5" with room for 1 sets it to 2. Malformed
// text also answers False but leaves ASize as it was, as does success. Lower-case digits are
// accepted.
bool TStrUtils::HexStrToBytes(const QString& AHex, void* ABuffer, int& ASize)
{
    QByteArray bytes;
    if (!DecodeHex(AHex, true, bytes))
        return false;
    if (ASize < bytes.size()) {
        ASize = static_cast<int>(bytes.size());
        return false;
    }
    // memcpy must not be given a null pointer even for zero bytes, so an empty result leaves
    // ABuffer unused.
    if (!bytes.isEmpty())
        memcpy(ABuffer, bytes.constData(), bytes.size());
    return true;
}

TStringDynArray TStrUtils::StringsToDynArray(const TStringList& AStrings)
{
    return AStrings.ToStringList();
}

TStringDynArray TStrUtils::StringValuesToDynArray(const TStringList& AStrings)
{
    TStringDynArray result;
    for (int i = 0; i < AStrings.Count(); ++i)
        result.append(AStrings.ValueFromIndex(i));
    return result;
}

QString TStrUtils::StringOfCharArray(const QList<QChar>& AChars)
{
    // The length is passed along, so the characters need no terminator and zero characters among
    // them are kept.
    return QString(AChars.constData(), AChars.size());
}

int TStrUtils::CountSubStr(const QString& ASubStr, const QString& AText)
{
    if (ASubStr.isEmpty())
        return 0;
    int count = 0;
    qsizetype pos = AText.indexOf(ASubStr);
    while (pos >= 0) {
        ++count;
        // The search goes on behind the match, so overlapping matches are not counted: "aa" occurs
        // twice in "aaaa" and once in "aaa". An empty ASubStr would never move on, hence the test
        // above.
        pos = AText.indexOf(ASubStr, pos + ASubStr.size());
    }
    return count;
}

// The raising form: invalid text, or a number beyond the range of double, ends in EConvertError.
double TStrUtils::StrToFloat(const QString& AText)
{
    double value = 0;
    if (!TryStrToFloat(AText, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(AText));
    return value;
}

double TStrUtils::StrToFloatDef(const QString& AText, double ADefault)
{
    double value = 0;
    return TryStrToFloat(AText, value) ? value : ADefault;
}

bool TStrUtils::TryStrToFloat(const QString& AText, long double& AValue)
{
    return TryStrToFloatValue(AText, AValue);
}

bool TStrUtils::TryStrToFloat(const QString& AText, double& AValue)
{
    long double value = 0;
    // The range is tested before narrowing, so that a number too large for a double is refused
    // instead of becoming infinite. AValue is then left unchanged.
    if (!TryStrToFloatValue(AText, value) || std::fabs(value) > std::numeric_limits<double>::max())
        return false;
    AValue = static_cast<double>(value);
    return true;
}

bool TStrUtils::TryStrToFloat(const QString& AText, float& AValue)
{
    long double value = 0;
    // The float range is much smaller: "1e39" is refused here though it is a valid double. Numbers
    // too small for a float are not refused and round to 0.
    if (!TryStrToFloatValue(AText, value) || std::fabs(value) > std::numeric_limits<float>::max())
        return false;
    AValue = static_cast<float>(value);
    return true;
}

QString TStrUtils::StripHotkey(const QString& AText)
{
    QString result = AText;
    qsizetype i = 0;
    while (i < result.size()) {
        if (result[i] == u'&') {
            // A hotkey in parentheses goes as a whole: "Open(&O)" becomes "Open". Any other "&"
            // goes alone, and a doubled one leaves a single "&", so "A && B" becomes "A & B".
            if (i > 0 && i + 2 < result.size() && result[i - 1] == u'(' && result[i + 2] == u')')
                result.remove(i - 1, 4);
            else
                result.remove(i, 1);
        }
        // The character that took the place of a removed "&" is not examined.
        ++i;
    }
    return result;
}

// Answers a 0-based position, or -1, unlike the 1-based AnsiPos. A negative ACount searches to the
// end of the text.
int TStrUtils::IndexOfAny(const QString& AText, const QStringList& ASubStrs, int AStartIndex, int ACount)
{
    if (AStartIndex < 0 || AStartIndex > AText.size())
        return -1;
    const qsizetype count = ACount < 0 ? AText.size() : ACount;
    const qsizetype end = std::min<qsizetype>(AText.size(), AStartIndex + count);
    qsizetype best = -1;
    for (const QString& sub : ASubStrs) {
        if (sub.isEmpty())
            continue;
        qsizetype found = AText.indexOf(sub, AStartIndex);
        // The match must lie wholly inside the range: "de" in "abcdef" with start 0 and count 4 is
        // found at 3 but ends at 5, so it does not count. Later occurrences end further right
        // still, so checking the first one is enough.
        if (found >= 0 && found + sub.size() <= end && (best < 0 || found < best))
            best = found;
    }
    return static_cast<int>(best);
}

void TStringsUtils::AddObject(TStringList& AStrings, const QString& AText, int AValue)
{
    AStrings.AddObject(AText, AValue);
}

int TStringsUtils::GetObject(const TStringList& AStrings, int AIndex)
{
    // A negative index, such as a failed search gives, answers -1 without touching the list.
    if (AIndex < 0)
        return -1;
    return static_cast<int>(AStrings.Objects(AIndex));
}

void TStringsUtils::SetObject(TStringList& AStrings, int AIndex, int AValue)
{
    AStrings.SetObjects(AIndex, AValue);
}

int TStringsUtils::IndexOfObject(const TStringList& AStrings, int AValue)
{
    return AStrings.IndexOfObject(AValue);
}

// Carriage returns are ignored wherever they stand, so texts with CR LF and LF line ends compare
// as equal. Case still matters.
bool TStringsUtils::SameStr(const QString& A, const QString& B)
{
    QString a = A;
    QString b = B;
    a.remove(QLatin1Char('\r'));
    b.remove(QLatin1Char('\r'));
    return a == b;
}

namespace {

template <class T> bool SameValueT(T A, T B, T AEpsilon, T AResolution)
{
    // An epsilon of 0 asks for a tolerance that grows with the smaller magnitude but never falls
    // below the resolution itself. For doubles near 1E6 it is 1E-6; for values below 1 it stays
    // 1E-12, so 0 and 1E-13 are the same.
    if (AEpsilon == 0)
        AEpsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * AResolution, AResolution);
    // Subtracting the smaller from the larger avoids a negative difference, which would always
    // pass. NaN fails the comparison and equals nothing, not even itself.
    return A > B ? (A - B) <= AEpsilon : (B - A) <= AEpsilon;
}

// The tolerances get coarser as the type holds fewer digits; one below a type's own rounding error
// would make the comparison nearly exact.
constexpr long double ExtendedResolution = 1E-16L;
constexpr double DoubleResolution = 1E-12;
constexpr float SingleResolution = 1E-4f;

} // namespace

bool TMathUtils::SameValue(long double A, long double B, long double AEpsilon)
{
    return SameValueT(A, B, AEpsilon, ExtendedResolution);
}

bool TMathUtils::SameValue(double A, double B, double AEpsilon)
{
    return SameValueT(A, B, AEpsilon, DoubleResolution);
}

bool TMathUtils::SameValue(float A, float B, float AEpsilon)
{
    return SameValueT(A, B, AEpsilon, SingleResolution);
}

// Values within the tolerance count as equal before their order is looked at. For the floats
// 1.00001 and 1 with epsilon 0, GreaterThan is False while both "OrEquals" forms are True. The
// type of the arguments selects the SameValue overload and with it the default tolerance.
#define QV_MATH_COMPARISONS(TYPE)                                                                                      \
    bool TMathUtils::GreaterThan(TYPE A, TYPE B, TYPE AEpsilon)                                                        \
    {                                                                                                                  \
        return A > B && !SameValue(A, B, AEpsilon);                                                                    \
    }                                                                                                                  \
    bool TMathUtils::GreaterThanOrEquals(TYPE A, TYPE B, TYPE AEpsilon)                                                \
    {                                                                                                                  \
        return A > B || SameValue(A, B, AEpsilon);                                                                     \
    }                                                                                                                  \
    bool TMathUtils::LessThan(TYPE A, TYPE B, TYPE AEpsilon)                                                           \
    {                                                                                                                  \
        return A < B && !SameValue(A, B, AEpsilon);                                                                    \
    }                                                                                                                  \
    bool TMathUtils::LessThanOrEquals(TYPE A, TYPE B, TYPE AEpsilon)                                                   \
    {                                                                                                                  \
        return A < B || SameValue(A, B, AEpsilon);                                                                     \
    }

QV_MATH_COMPARISONS(long double)
QV_MATH_COMPARISONS(double)
QV_MATH_COMPARISONS(float)
#undef QV_MATH_COMPARISONS

void GetRegexGroupValues(const QString& AInput, const QString& APattern, QRegularExpression::PatternOptions AOptions,
                         const TIntegerDynArray& AGroupNumbers, TStringDynArray& AValues, bool& AMatched)
{
    // An invalid pattern raises before AValues or AMatched is changed. Otherwise AValues gets one
    // entry per requested number, in the order asked, so that callers can index it by position
    // even without a match. Pattern "(a)(b)?" on "a" with groups 1, 2 and 5 gives "a" and two
    // empty texts.
    QRegularExpression expression(APattern, AOptions);
    if (!expression.isValid())
        throw EArgumentException(
            QStringLiteral("Invalid regular expression '%1': %2").arg(APattern, expression.errorString()));
    const QRegularExpressionMatch match = expression.match(AInput);
    AMatched = match.hasMatch();
    // captureCount leaves out group 0, the whole match, so one is added to make 0 up to the last
    // group valid numbers.
    const int groupCount = expression.captureCount() + 1;
    AValues.clear();
    for (int group : AGroupNumbers)
        AValues.append(AMatched && group >= 0 && group < groupCount ? match.captured(group) : QString());
}
