/*
 * Expands format texts and turns doubles into text under the separators and currency settings
 * passed in. FormatV makes a single pass over the format text: plain characters are copied, and
 * each "%" spec is parsed, matched with an argument, turned into a piece, padded to its width and
 * appended. One argument index runs through the whole pass and is moved by specs, by "*" and by an
 * explicit index, so the order of reading matters. Number specs and FloatToStrF share the same
 * helpers, which expect finite values; both callers sort out NaN and the infinities first.
 */
#include "Format.h"

#include "Exception.h"
#include "Variants.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Format texts come from language files that users exchange: a width or
// precision beyond this, or an index beyond the arguments, is the format error.
constexpr int MaxWidthOrPrecision = 1024;

// Does not return, so the code after a failed check may rely on the condition it tested.
[[noreturn]] void FormatError(const QString& AFormat)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(AFormat));
}

// Integral values count too, so "%f" with the integer 3 gives "3.00"; the reverse does not hold,
// as "%d" refuses a float.
bool IsFloatVariant(const QVariant& AValue)
{
    return VarIsFloat(AValue) || VarIsIntegral(AValue);
}

bool IsTextVariant(const QVariant& AValue)
{
    return AValue.typeId() == QMetaType::QString || AValue.typeId() == QMetaType::QChar ||
           AValue.typeId() == QMetaType::QByteArray;
}

// Expects bare digits without sign or fraction. Counting runs from the right, so "1234567" becomes
// "1,234,567"; the test i > 0 keeps "123" from turning into ",123".
QString WithThousands(const QString& ADigits, QChar ASeparator)
{
    QString result;
    int count = 0;
    for (qsizetype i = ADigits.size() - 1; i >= 0; --i) {
        result.prepend(ADigits[i]);
        if (++count % 3 == 0 && i > 0)
            result.prepend(ASeparator);
    }
    return result;
}

// Works on the absolute value and adds the sign last, so that the grouping sees digits only. With
// two decimals and grouping, -1234.5 goes through "1234.50" and "1,234.50" to "-1,234.50".
QString FixedText(double AValue, int ADecimals, QChar ADecimal, bool AThousands, QChar AThousandSep)
{
    QString text = QString::number(std::fabs(AValue), 'f', ADecimals);
    QString intPart = text;
    QString fracPart;
    qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = text.left(dot);
        fracPart = text.mid(dot + 1);
    }
    if (AThousands)
        intPart = WithThousands(intPart, AThousandSep);
    QString result = intPart;
    if (!fracPart.isEmpty())
        result += ADecimal + fracPart;
    // "-0.00" is written without its sign, as the value shown is zero.
    bool negative = false;
    // The rounded text decides about the sign, not the value: -0.004 with two decimals has no
    // digit from 1 to 9 left and is written "0.00".
    if (std::signbit(AValue)) {
        for (QChar c : text) {
            if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) {
                negative = true;
                break;
            }
        }
    }
    return negative ? QLatin1Char('-') + result : result;
}

QString ExponentText(double AValue, int APrecision, QChar ADecimal)
{
    // "d.ddddE+ddd": APrecision significant digits, the exponent always signed
    // and at least three digits long.
    if (APrecision <= 0 || APrecision > 18)
        APrecision = 15;
    // One significant digit stands before the point, hence one decimal fewer than APrecision. With
    // precision 5, 12345.678 gives "1.2346E+04", which the padding below turns into "1.2346E+004".
    QString text = QString::number(AValue, 'E', APrecision - 1);
    qsizetype e = text.indexOf(QLatin1Char('E'));
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    QChar sign = exponent[0];
    QString digits = exponent.mid(1);
    while (digits.size() < 3)
        digits.prepend(QLatin1Char('0'));
    mantissa.replace(QLatin1Char('.'), ADecimal);
    return mantissa + QLatin1Char('E') + sign + digits;
}

// The texts of the values that have no digits.
QString NonFiniteText(double AValue)
{
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    return AValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Writes the shortest form within APrecision significant digits, plain where the exponent allows
// it and in "E" notation otherwise. A precision outside 1 to 18 counts as 15.
QString GeneralText(double AValue, int APrecision, QChar ADecimal)
{
    if (APrecision <= 0 || APrecision > 18)
        APrecision = 15;
    // Zero has to leave here, since its logarithm is minus infinity and could not be converted to
    // an int below. Negative zero also compares equal and loses its sign.
    if (AValue == 0)
        return QStringLiteral("0");
    // The decimal exponent of the leading digit: 4 for 12345. With precision 5, 1234567 has
    // exponent 6 and is written "1.2346E+006".
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(AValue))));
    if (exponent >= APrecision || exponent < -5)
        return ExponentText(AValue, APrecision, ADecimal);
    // Format 'g' changes to exponent notation earlier than the limits above, so such a text is
    // written again in plain form. With precision 15, 0.00002 has exponent -5 and gets 15 - 1 + 5
    // = 19 decimals. Rounding can cause it too: 99999.6 with precision 5 comes out as "1e+05" and
    // is rewritten with no decimals as "100000".
    QString text = QString::number(AValue, 'g', APrecision);
    if (text.contains(QLatin1Char('e')))
        text = QString::number(AValue, 'f', std::max(0, APrecision - 1 - exponent));
    // Zeros are cut only behind a decimal point; without this test "100000" would shrink to "1".
    // The point is replaced by the set separator afterwards, as the trimming looks for ".".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    text.replace(QLatin1Char('.'), ADecimal);
    return text;
}

} // namespace

QString FloatToStrF(double AValue, char AType, int APrecision, const TFormatSettings& ASettings)
{
    if (!std::isfinite(AValue))
        return NonFiniteText(AValue);
    // A precision that is too large is lowered here, while FormatV treats it as an error.
    APrecision = std::min(APrecision, MaxWidthOrPrecision);
    switch (AType) {
    case 'f':
        return FixedText(AValue, APrecision, ASettings.DecimalSeparator, false, ASettings.ThousandSeparator);
    case 'n':
        return FixedText(AValue, APrecision, ASettings.DecimalSeparator, true, ASettings.ThousandSeparator);
    case 'e':
        return ExponentText(AValue, APrecision, ASettings.DecimalSeparator);
    default:
        return GeneralText(AValue, APrecision, ASettings.DecimalSeparator);
    }
}

QString FormatV(const QString& AFormat, const QVariantList& AArgs, const TFormatSettings& ASettings)
{
    QString result;
    result.reserve(AFormat.size() + 16 * AArgs.size());
    // The next argument to use. It is shared by values and "*", so "%*d" takes the width from one
    // argument and the value from the one after it: 5 and 42 give "   42".
    qsizetype argIndex = 0;
    const qsizetype n = AFormat.size();
    qsizetype i = 0;
    while (i < n) {
        QChar c = AFormat[i];
        if (c != QLatin1Char('%')) {
            result += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= n)
            FormatError(AFormat);
        if (AFormat[i] == QLatin1Char('%')) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        // Optional "index:" or width, which share a leading number. A number
        // (written or taken from an argument by "*") is never negative and
        // stops growing past the largest int, which no index or width reaches.
        auto readNumber = [&](int& AValue) -> bool {
            if (i < n && AFormat[i] == QLatin1Char('*')) {
                if (argIndex >= AArgs.size() || !VarIsIntegral(AArgs[argIndex]))
                    FormatError(AFormat);
                const qlonglong value = AArgs[argIndex++].toLongLong();
                if (value < 0)
                    FormatError(AFormat);
                AValue = static_cast<int>(std::min<qlonglong>(value, std::numeric_limits<int>::max()));
                ++i;
                return true;
            }
            bool any = false;
            AValue = 0;
            while (i < n && AFormat[i].isDigit()) {
                const int digit = AFormat[i].digitValue();
                // Tests before multiplying, so the int cannot overflow. At 214748364 a following 7
                // still fits and gives 2147483647, while an 8 stays at the largest int.
                AValue = AValue > (std::numeric_limits<int>::max() - digit) / 10 ? std::numeric_limits<int>::max()
                                                                                 : AValue * 10 + digit;
                ++i;
                any = true;
            }
            return any;
        };
        int number = 0;
        bool leftAlign = false;
        int width = -1;
        int precision = -1;
        // A leading "-" can only start an alignment, so no number is read before it. Otherwise the
        // number is an index if a ":" follows and the width if not.
        if (AFormat[i] != QLatin1Char('-') && readNumber(number)) {
            if (i < n && AFormat[i] == QLatin1Char(':')) {
                argIndex = number;
                ++i;
            } else {
                width = number;
            }
        }
        // A width still below zero means that none was read yet, either because an index came
        // first or because there was no number. This is where "%-8s" and "%1:-8s" get their
        // alignment and width.
        if (width < 0) {
            if (i < n && AFormat[i] == QLatin1Char('-')) {
                leftAlign = true;
                ++i;
            }
            int w = 0;
            if (readNumber(w))
                width = w;
        }
        if (i < n && AFormat[i] == QLatin1Char('.')) {
            ++i;
            int p = 0;
            // The result is ignored on purpose of the syntax: a "." without digits leaves p at 0,
            // so "%.f" means no decimals, whereas a missing "." leaves the precision at -1 and
            // selects the default of the type.
            readNumber(p);
            precision = p;
        }
        if (i >= n || width > MaxWidthOrPrecision || precision > MaxWidthOrPrecision)
            FormatError(AFormat);
        QChar type = AFormat[i].toLower();
        ++i;
        // An explicit index is checked only here, after the whole spec has been read.
        if (argIndex < 0 || argIndex >= AArgs.size())
            FormatError(AFormat);
        const QVariant& arg = AArgs[argIndex++];
        QString piece;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            if (!VarIsIntegral(arg))
                FormatError(AFormat);
            qlonglong v = arg.toLongLong();
            if (type == QLatin1Char('u') && v < 0)
                v = static_cast<qlonglong>(static_cast<quint32>(v));
            // The magnitude is negated as an unsigned number, because the smallest 64-bit value
            // has no positive counterpart in the signed type.
            QString digits = QString::number(v < 0 ? -static_cast<qulonglong>(v) : static_cast<qulonglong>(v));
            // Zeros are added before the sign, so -5 with "%.3d" becomes "-005".
            while (precision > 0 && digits.size() < precision)
                digits.prepend(QLatin1Char('0'));
            piece = v < 0 ? QLatin1Char('-') + digits : digits;
            break;
        }
        case 'x': {
            if (!VarIsIntegral(arg))
                FormatError(AFormat);
            qlonglong v = arg.toLongLong();
            // The stored type sets the number of bits shown: -1 held as an int gives "FFFFFFFF",
            // held as a LongLong sixteen "F".
            QString digits = arg.typeId() == QMetaType::LongLong || arg.typeId() == QMetaType::ULongLong
                                 ? QString::number(static_cast<qulonglong>(v), 16)
                                 : QString::number(static_cast<quint32>(v), 16);
            digits = digits.toUpper();
            while (precision > 0 && digits.size() < precision)
                digits.prepend(QLatin1Char('0'));
            piece = digits;
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            if (!IsFloatVariant(arg))
                FormatError(AFormat);
            double v = arg.toDouble();
            // Values without digits bypass the helpers, and "m" writes them without the currency
            // text.
            if (!std::isfinite(v))
                piece = NonFiniteText(v);
            else if (type == QLatin1Char('e'))
                piece = ExponentText(v, precision < 0 ? 15 : precision, ASettings.DecimalSeparator);
            else if (type == QLatin1Char('f'))
                piece = FixedText(v, precision < 0 ? 2 : precision, ASettings.DecimalSeparator, false,
                                  ASettings.ThousandSeparator);
            else if (type == QLatin1Char('g'))
                piece = GeneralText(v, precision < 0 ? 15 : precision, ASettings.DecimalSeparator);
            else if (type == QLatin1Char('n'))
                piece = FixedText(v, precision < 0 ? 2 : precision, ASettings.DecimalSeparator, true,
                                  ASettings.ThousandSeparator);
            else
                piece =
                    ASettings.CurrencyString + FixedText(v, precision < 0 ? ASettings.CurrencyDecimals : precision,
                                                         ASettings.DecimalSeparator, true, ASettings.ThousandSeparator);
            break;
        }
        case 's': {
            if (!IsTextVariant(arg))
                FormatError(AFormat);
            piece = arg.typeId() == QMetaType::QByteArray ? QString::fromUtf8(arg.toByteArray()) : arg.toString();
            // The limit counts UTF-16 units of the decoded text, not the bytes of a byte array.
            if (precision >= 0 && piece.size() > precision)
                piece.truncate(precision);
            break;
        }
        case 'p': {
            piece = QStringLiteral("%1").arg(arg.toULongLong(), 16, 16, QLatin1Char('0')).toUpper();
            break;
        }
        default:
            FormatError(AFormat);
        }
        // The width is a minimum; a longer piece is kept whole.
        if (width > piece.size())
            piece = leftAlign ? piece.leftJustified(width) : piece.rightJustified(width);
        result += piece;
    }
    return result;
}
