/*
 * Turns loosely typed QVariant values into the QVariant type that a field stores, and keeps field
 * definitions with their name lookup. CoerceFieldValue is the gate: it passes a value that already
 * has the type given by AsIsValueType, turns nulls into the invalid QVariant, and sends the rest
 * through checks and converters that return a fitting value or raise EConvertError through
 * RaiseConvert. The converters share the date-time text format of TryParseDateTimeText and
 * DateTimeToText. TFieldDefs holds a list and a TNameIndex beside it; the two must change
 * together, because the index stores positions in the list.
 */
#include "DataSetTypes.h"

#include "AnsiCodePage.h"
#include "Variants.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

EFilterExpressionError::EFilterExpressionError(const QString& AMessage, int APosition)
    : EDatabaseError(AMessage), FPosition(APosition)
{
}

TFieldStorage FieldStorageOf(TFieldType AType)
{
    // The switch lists the enumerators without a default, so a compiler that warns about unhandled
    // enum values points here when a type is added. A type left out would fall through to fsText,
    // as ftUnknown does on purpose of its case below.
    switch (AType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return TFieldStorage::fsInt32;
    case TFieldType::ftLargeint:
        return TFieldStorage::fsInt64;
    case TFieldType::ftBoolean:
        return TFieldStorage::fsBoolean;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return TFieldStorage::fsDouble;
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftOraBlob:
        return TFieldStorage::fsBytes;
    case TFieldType::ftUnknown:
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftOraClob:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo:
        break;
    }
    return TFieldStorage::fsText;
}

bool IsTextFieldType(TFieldType AType)
{
    switch (AType) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftOraClob:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

// The memo kinds and ftOraClob are true here and in IsTextFieldType too, so the two tests are not
// opposites. FieldStorageOf gives those kinds fsText; of the blob kinds, ftBlob, ftGraphic and
// ftOraBlob store bytes.
bool IsBlobFieldType(TFieldType AType)
{
    switch (AType) {
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftOraBlob:
    case TFieldType::ftOraClob:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool IsDateTimeFieldType(TFieldType AType)
{
    return AType == TFieldType::ftDate || AType == TFieldType::ftTime || AType == TFieldType::ftDateTime;
}

QString FieldTypeName(TFieldType AType)
{
    // Indexed by the enumerator's value, so the order must follow TFieldType exactly: ftLargeint
    // has the value 17 and its name stands at index 17. A new enumerator needs its name at the
    // same position.
    static const char* const names[] = {"ftUnknown",       "ftString",     "ftSmallint", "ftInteger", "ftBoolean",
                                        "ftFloat",         "ftCurrency",   "ftBCD",      "ftDate",    "ftTime",
                                        "ftDateTime",      "ftBlob",       "ftMemo",     "ftGraphic", "ftFmtMemo",
                                        "ftFixedChar",     "ftWideString", "ftLargeint", "ftOraBlob", "ftOraClob",
                                        "ftFixedWideChar", "ftWideMemo"};
    auto index = static_cast<size_t>(AType);
    // A value outside the table gives an empty string; a negative one becomes a huge size_t and
    // fails the same test.
    return index < std::size(names) ? QString::fromLatin1(names[index]) : QString();
}

namespace {

// Being noreturn, this lets the converters end in a call to it without a return statement after
// it. A value that has no text form is shown by its type name.
[[noreturn]] void RaiseConvert(const QString& AWhat, const QVariant& AValue, const QString& AFieldName)
{
    QString shown = AValue.canConvert<QString>() ? AValue.toString() : QString::fromLatin1(AValue.typeName());
    // Both texts go into one arg call, which replaces the two places in a single pass. With
    // chained calls, a value that itself contains "%2" would have that part replaced by the
    // description.
    QString text = QStringLiteral("'%1' is not a valid %2").arg(shown, AWhat);
    if (!AFieldName.isEmpty())
        text += QStringLiteral(" for field '%1'").arg(AFieldName);
    throw EConvertError(text);
}

// A date-time from the date and time types of Qt, else false.
bool TryTemporal(const QVariant& AValue, double& AResult)
{
    // Goes by the exact type held, so a text that looks like a date is not taken here. AResult is
    // left untouched when the answer is false.
    switch (AValue.typeId()) {
    case QMetaType::QDateTime:
        AResult = QDateTimeToDateTime(AValue.toDateTime());
        return true;
    case QMetaType::QDate:
        AResult = QDateToDateTime(AValue.toDate());
        return true;
    case QMetaType::QTime:
        AResult = QTimeToDateTime(AValue.toTime());
        return true;
    default:
        return false;
    }
}

// Converts by the type held and raises unless the result lies within AMin to AMax, both included.
// The callers cast the result to the field's own integer type, which is lossless only because of
// that range.
int64_t ToInteger(const QVariant& AValue, int64_t AMin, int64_t AMax, const QString& AFieldName)
{
    int id = AValue.typeId();
    if (VarIsIntegral(AValue)) {
        bool ok = false;
        qlonglong v = AValue.toLongLong(&ok);
        // An unsigned 64-bit value above the signed maximum would come out of toLongLong as a
        // negative number, so its size is tested in unsigned form before v is trusted.
        if (id == QMetaType::ULongLong || id == QMetaType::ULong)
            ok = AValue.toULongLong() <= static_cast<qulonglong>(std::numeric_limits<qlonglong>::max());
        if (ok && v >= AMin && v <= AMax)
            return v;
        RaiseConvert(QStringLiteral("integer value in range"), AValue, AFieldName);
    }
    double d = 0;
    bool isNumber = false;
    if (id == QMetaType::Double || id == QMetaType::Float) {
        d = AValue.toDouble();
        isNumber = true;
    } else if (id == QMetaType::Bool) {
        return AValue.toBool() ? 1 : 0;
    } else if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        // Text must be a whole number, blanks around it aside. The text "12.5" is refused, while
        // the double 12.5 is rounded further down to 13.
        QString text = AValue.toString().trimmed();
        bool ok = false;
        qlonglong v = text.toLongLong(&ok);
        if (ok) {
            if (v >= AMin && v <= AMax)
                return v;
            RaiseConvert(QStringLiteral("integer value in range"), AValue, AFieldName);
        }
        RaiseConvert(QStringLiteral("integer value"), AValue, AFieldName);
    } else if (TryTemporal(AValue, d)) {
        isNumber = true;
    }
    if (!isNumber)
        RaiseConvert(QStringLiteral("integer value"), AValue, AFieldName);
    // The half on either side lets through values that may still round into the range. For a small
    // integer, 32767.4 passes and rounds to 32767; 32767.5 passes too, but llround takes halves
    // away from zero, and the second test refuses the 32768. NaN and infinity stop here, before
    // llround, which has no defined result for them.
    if (!std::isfinite(d) || d < static_cast<double>(AMin) - 0.5 || d > static_cast<double>(AMax) + 0.5)
        RaiseConvert(QStringLiteral("integer value in range"), AValue, AFieldName);
    int64_t rounded = std::llround(d);
    if (rounded < AMin || rounded > AMax)
        RaiseConvert(QStringLiteral("integer value in range"), AValue, AFieldName);
    return rounded;
}

double ToFloat(const QVariant& AValue, const QString& AFieldName)
{
    int id = AValue.typeId();
    if (VarIsIntegral(AValue) || VarIsFloat(AValue))
        return AValue.toDouble();
    if (id == QMetaType::Bool)
        return AValue.toBool() ? 1.0 : 0.0;
    double d = 0;
    if (TryTemporal(AValue, d))
        return d;
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        bool ok = false;
        d = AValue.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    RaiseConvert(QStringLiteral("floating point value"), AValue, AFieldName);
}

double ToDateTime(const QVariant& AValue, const QString& AFieldName)
{
    int id = AValue.typeId();
    double d = 0;
    if (TryTemporal(AValue, d))
        return d;
    // A number is taken as a TDateTime already, days with the time as a fraction, so 2.75 is kept
    // as it is.
    if (VarIsIntegral(AValue) || VarIsFloat(AValue))
        return AValue.toDouble();
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        // Only the layouts of TryParseDateTimeText count here. A number written as text, such as
        // "45000.5", is refused, although the number itself is accepted above.
        if (TryParseDateTimeText(AValue.toString().trimmed(), d))
            return d;
    }
    RaiseConvert(QStringLiteral("date and time"), AValue, AFieldName);
}

bool ToBoolean(const QVariant& AValue, const QString& AFieldName)
{
    int id = AValue.typeId();
    if (id == QMetaType::Bool)
        return AValue.toBool();
    if (VarIsIntegral(AValue) || VarIsFloat(AValue))
        return AValue.toDouble() != 0.0;
    // Text is stricter than numbers: the number 2 is true, but the text "2" raises, as do "yes"
    // and an empty text.
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        QString text = AValue.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
            return false;
    }
    RaiseConvert(QStringLiteral("boolean value"), AValue, AFieldName);
}

QString ToText(const QVariant& AValue, const QString& AFieldName)
{
    switch (AValue.typeId()) {
    case QMetaType::QString:
        return AValue.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(AValue.toByteArray());
    case QMetaType::Bool:
        // ToBoolean compares without regard to case, so these words convert back to the same
        // values.
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QChar:
        return QString(AValue.toChar());
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime: {
        double d = 0;
        TryTemporal(AValue, d);
        // The type passed on picks the layout, so a QTime gives only a time and a QDate only a
        // date. Without it, a QTime of midnight would be written as a date, since DateTimeToText
        // drops a zero time for ftDateTime.
        return DateTimeToText(d, AValue.typeId() == QMetaType::QDate   ? TFieldType::ftDate
                                 : AValue.typeId() == QMetaType::QTime ? TFieldType::ftTime
                                                                       : TFieldType::ftDateTime);
    }
    default:
        if (VarIsIntegral(AValue) || VarIsFloat(AValue))
            return AValue.toString();
        RaiseConvert(QStringLiteral("text"), AValue, AFieldName);
    }
}

QByteArray ToBytes(const QVariant& AValue, const QString& AFieldName)
{
    switch (AValue.typeId()) {
    case QMetaType::QByteArray:
        return AValue.toByteArray();
    case QMetaType::QString:
        // Bytes are kept as they are, but text must be encoded first, and TAnsiCodePage decides
        // which bytes its characters become. Numbers, booleans and dates have no byte form here
        // and raise.
        return TAnsiCodePage::Encode(AValue.toString());
    default:
        RaiseConvert(QStringLiteral("blob value"), AValue, AFieldName);
    }
}

// Reads exactly ADigits digits at APos.
bool ReadDigits(QStringView AText, qsizetype& APos, int ADigits, int& AValue)
{
    // APos and AValue change only on success, so a caller can try a digit and carry on from the
    // same place when there is none. The length test comes first because the loop indexes without
    // further checks.
    if (APos + ADigits > AText.size())
        return false;
    int v = 0;
    for (int i = 0; i < ADigits; ++i) {
        QChar c = AText[APos + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    APos += ADigits;
    AValue = v;
    return true;
}

bool ReadTime(QStringView AText, qsizetype& APos, double& ATime)
{
    int h = 0, n = 0, s = 0, ms = 0;
    qsizetype start = APos;
    // One or two digits for the hour.
    if (!ReadDigits(AText, APos, 1, h))
        return false;
    // The second hour digit is optional: for "9:05" this read fails on the colon, leaves APos
    // there and h stays 9; for "19:05" h becomes 1 * 10 + 9 = 19.
    int second = 0;
    if (APos < AText.size() && ReadDigits(AText, APos, 1, second))
        h = h * 10 + second;
    if (APos - start > 2 || APos >= AText.size() || AText[APos] != QLatin1Char(':'))
        return false;
    ++APos;
    if (!ReadDigits(AText, APos, 2, n))
        return false;
    if (APos < AText.size() && AText[APos] == QLatin1Char(':')) {
        ++APos;
        if (!ReadDigits(AText, APos, 2, s))
            return false;
        if (APos < AText.size() && AText[APos] == QLatin1Char('.')) {
            ++APos;
            qsizetype msStart = APos;
            int digit = 0;
            // Each digit is worth a tenth of the one before, so ".25" gives 2 * 100 + 5 * 10 = 250
            // milliseconds and ".005" gives 5. From the fourth digit on the scale is 0, and the
            // length test after the loop refuses such a text.
            int scale = 100;
            while (APos < AText.size() && ReadDigits(AText, APos, 1, digit)) {
                ms += digit * scale;
                scale /= 10;
            }
            if (APos == msStart || APos - msStart > 3)
                return false;
        }
    }
    // The digits have only been read, not checked for range; whether they form a time is left to
    // TryEncodeTime.
    return TryEncodeTime(h, n, s, ms, ATime);
}

} // namespace

// Writes AValue only on success, so a caller's value survives a failed parse.
bool TryParseDateTimeText(QStringView AText, TDateTime& AValue)
{
    AText = AText.trimmed();
    qsizetype pos = 0;
    int y = 0, m = 0, d = 0;
    double date = 0, time = 0;
    bool hasDate = false;
    // Ten characters is the length of "yyyy-mm-dd", and the length test also makes index 4 valid.
    // Anything else is tried as a time alone.
    if (AText.size() >= 10 && AText[4] == QLatin1Char('-')) {
        if (!ReadDigits(AText, pos, 4, y) || pos >= AText.size() || AText[pos++] != QLatin1Char('-') ||
            !ReadDigits(AText, pos, 2, m) || pos >= AText.size() || AText[pos++] != QLatin1Char('-') ||
            !ReadDigits(AText, pos, 2, d) || !TryEncodeDate(y, m, d, date))
            return false;
        hasDate = true;
        if (pos == AText.size()) {
            AValue = date;
            return true;
        }
        if (AText[pos] != QLatin1Char(' ') && AText[pos] != QLatin1Char('T'))
            return false;
        ++pos;
    }
    // The time must use up the whole text, so "12:30 pm" fails because characters are left over. A
    // date followed by "T" and nothing more fails too, as ReadTime finds no digit.
    if (!ReadTime(AText, pos, time) || pos != AText.size())
        return false;
    AValue = hasDate ? ComposeDateTime(date, time) : time;
    return true;
}

QString DateTimeToText(TDateTime AValue, TFieldType AType)
{
    int y, m, d, h, n, s, ms;
    DecodeDateTime(AValue, y, m, d, h, n, s, ms);
    QString date = QStringLiteral("%1-%2-%3")
                       .arg(y, 4, 10, QLatin1Char('0'))
                       .arg(m, 2, 10, QLatin1Char('0'))
                       .arg(d, 2, 10, QLatin1Char('0'));
    QString time = QStringLiteral("%1:%2:%3")
                       .arg(h, 2, 10, QLatin1Char('0'))
                       .arg(n, 2, 10, QLatin1Char('0'))
                       .arg(s, 2, 10, QLatin1Char('0'));
    if (ms != 0)
        time += QStringLiteral(".%1").arg(ms, 3, 10, QLatin1Char('0'));
    if (AType == TFieldType::ftDate)
        return date;
    if (AType == TFieldType::ftTime)
        return time;
    // A date-time at midnight is written as the date alone, which TryParseDateTimeText reads back
    // as that date with no time. A time field returned earlier, so its midnight stays "00:00:00".
    if (h == 0 && n == 0 && s == 0 && ms == 0)
        return date;
    return date + QLatin1Char(' ') + time;
}

namespace {

} // namespace

QMetaType AsIsValueType(TFieldType AType)
{
    switch (AType) {
    case TFieldType::ftInteger:
        return QMetaType::fromType<int>();
    case TFieldType::ftLargeint:
        return QMetaType::fromType<qlonglong>();
    case TFieldType::ftBoolean:
        return QMetaType::fromType<bool>();
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftDateTime:
        return QMetaType::fromType<double>();
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftOraBlob:
        return QMetaType::fromType<QByteArray>();
    // These types need a look at every value: a small integer for its range, a date to cut the
    // time, a time to cut the days. The invalid type returned matches no valid value, so
    // CoerceFieldValue cannot take its shortcut for them.
    case TFieldType::ftSmallint:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
        return QMetaType();
    default:
        return QMetaType::fromType<QString>();
    }
}

QVariant CoerceFieldValue(TFieldType AType, const QVariant& AValue, const QString& AFieldName)
{
    // The common case: a value of the type the field stores.
    if (!AValue.isValid())
        return QVariant();
    // The shortcut hands back the value itself, without a conversion. It also asks isNull, because
    // a QVariant can have a type and still be null.
    const QMetaType type = AValue.metaType();
    if (type == AsIsValueType(AType) && !AValue.isNull())
        return AValue;
    // Such a typed null becomes the invalid QVariant, the only form that IsNullCell recognises as
    // Null.
    if (AValue.isNull())
        return QVariant();
    switch (AType) {
    case TFieldType::ftSmallint:
        if (AValue.typeId() == QMetaType::Int) {
            // An int may still be too large for a small integer, so it is checked before it
            // passes: 32767 is kept and 32768 raises.
            int v = AValue.toInt();
            if (v < -32768 || v > 32767)
                RaiseConvert(QStringLiteral("integer value in range"), AValue, AFieldName);
            return AValue;
        }
        return QVariant(static_cast<int>(ToInteger(AValue, -32768, 32767, AFieldName)));
    case TFieldType::ftInteger:
        if (AValue.typeId() == QMetaType::Int)
            return AValue;
        return QVariant(static_cast<int>(
            ToInteger(AValue, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), AFieldName)));
    case TFieldType::ftLargeint:
        if (AValue.typeId() == QMetaType::LongLong)
            return AValue;
        return QVariant(static_cast<qlonglong>(
            ToInteger(AValue, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), AFieldName)));
    case TFieldType::ftBoolean:
        if (AValue.typeId() == QMetaType::Bool)
            return AValue;
        return QVariant(ToBoolean(AValue, AFieldName));
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        if (AValue.typeId() == QMetaType::Double)
            return AValue;
        return QVariant(ToFloat(AValue, AFieldName));
    case TFieldType::ftDateTime:
        if (AValue.typeId() == QMetaType::Double)
            return AValue;
        return QVariant(ToDateTime(AValue, AFieldName));
    case TFieldType::ftDate:
        // Drops the time of day: 2.75 is stored as 2. Truncation goes toward zero, so -1.25
        // becomes -1, not -2.
        return QVariant(std::trunc(ToDateTime(AValue, AFieldName)));
    case TFieldType::ftTime: {
        double v = ToDateTime(AValue, AFieldName);
        // Keeps the fraction without its sign: 2.75 gives 0.75 and -1.25 gives 0.25. In a
        // TDateTime the fraction counts forward within the day even when the day number is
        // negative.
        return QVariant(std::fabs(v - std::trunc(v)));
    }
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftOraBlob:
        if (AValue.typeId() == QMetaType::QByteArray)
            return AValue;
        return QVariant(ToBytes(AValue, AFieldName));
    default:
        if (AValue.typeId() == QMetaType::QString)
            return AValue;
        return QVariant(ToText(AValue, AFieldName));
    }
}

// ---------------------------------------------------------------------------------------------
// TNameIndex

namespace {

// The fold has to agree with the case-insensitive comparison in Find; a name folded differently
// would be filed under another hash and not be found. ASCII letters take the short way, adding 32
// to turn 'A' into 'a'.
inline char16_t FoldChar(char16_t AChar)
{
    if (AChar < 0x80)
        return (AChar >= u'A' && AChar <= u'Z') ? static_cast<char16_t>(AChar + 32) : AChar;
    return QChar::toCaseFolded(AChar);
}

} // namespace

// Mixes in one folded character at a time, so "ID" and "id" hash alike without a lowered copy of
// the name. The multiplication makes the order of the characters count, and its unsigned overflow
// simply wraps.
size_t TNameIndex::FoldedHash(QStringView AName)
{
    size_t hash = 1469598103934665603ull;
    for (QChar c : AName) {
        hash ^= FoldChar(c.unicode());
        hash *= 1099511628211ull;
    }
    return hash;
}

void TNameIndex::Clear()
{
    FEntries.clear();
}

void TNameIndex::Add(const QString& AName, int AIndex)
{
    TEntry entry{FoldedHash(AName), AIndex, AName};
    // Inserting after the entries of equal hash keeps the list sorted, which the binary search in
    // Find depends on. This class does not refuse duplicates: Find would return the one added
    // first, and TFieldDefs::Add checks before it adds.
    auto pos = std::upper_bound(FEntries.begin(), FEntries.end(), entry.Hash,
                                [](size_t AHash, const TEntry& AEntry) { return AHash < AEntry.Hash; });
    FEntries.insert(pos, std::move(entry));
}

int TNameIndex::Find(QStringView AName) const
{
    size_t hash = FoldedHash(AName);
    auto pos = std::lower_bound(FEntries.begin(), FEntries.end(), hash,
                                [](const TEntry& AEntry, size_t AHash) { return AEntry.Hash < AHash; });
    // Different names can share a hash, so the whole run of equal hashes is walked and the names
    // themselves decide.
    for (; pos != FEntries.end() && pos->Hash == hash; ++pos)
        if (QStringView(pos->Name).compare(AName, Qt::CaseInsensitive) == 0)
            return pos->Index;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// TFieldDefs

const TFieldDef& TFieldDefs::Items(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, Count());
    return FItems.at(AIndex);
}

const TFieldDef& TFieldDefs::Add(const QString& AName, TFieldType ADataType, int ASize, bool ARequired)
{
    // Trimming serves only this test; the name is stored with any blanks around it.
    if (AName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("A field needs a name"));
    // The lookup ignores case, so "ID" is a duplicate of "Id".
    if (FIndex.Find(AName) >= 0)
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(AName));
    // Count() is the position the new definition is about to take, so the index entry must be
    // added before the list grows.
    FIndex.Add(AName, Count());
    FItems.emplace_back(AName, ADataType, ASize, ARequired);
    // The reference points into the list and is good only until the definitions next change.
    return FItems.constLast();
}

// Returns nullptr for an unknown name, unlike Items, which raises for a bad index. The pointer,
// too, lasts only until the list changes.
const TFieldDef* TFieldDefs::Find(QStringView AName) const
{
    int index = IndexOf(AName);
    return index < 0 ? nullptr : &FItems.at(index);
}

void TFieldDefs::Clear()
{
    FItems.clear();
    FIndex.Clear();
}

void TFieldDefs::Assign(const TFieldDefs& ASource)
{
    if (&ASource == this)
        return;
    // QList shares its data until one side writes, so both assignments are cheap. List and index
    // are taken together to keep the stored positions right.
    FItems = ASource.FItems;
    FIndex = ASource.FIndex;
}
