/*
 * Supplies helpers for arrays, variant comparison, GUID texts, yes/no words, version texts and the
 * application title. Both public variant comparisons end in VarSameValue, which raises for values
 * it cannot compare: SameValue lets that pass after treating date pairs and floating-point pairs
 * itself, while SafeVarSameValue answers false instead. Text to GUID goes through BracedGUIDText,
 * which brings the accepted spellings to one form before Qt parses it. The title is the one piece
 * of state, reached only through AppTitleText.
 */
#include "qvUtils.h"

#include "StateKeepers.h"

#include "Format.h"
#include "Variants.h"
#include "qvRSStore.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>

namespace {

bool IsText(const QVariant& AValue)
{
    return AValue.typeId() == QMetaType::QString || AValue.typeId() == QMetaType::QChar;
}

bool IsDate(const QVariant& AValue)
{
    return AValue.typeId() == QMetaType::QDate || AValue.typeId() == QMetaType::QTime ||
           AValue.typeId() == QMetaType::QDateTime;
}

bool IsList(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QByteArrayList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return true;
    default:
        return false;
    }
}

// Callers test IsDate first, so the default branch only meets a QDateTime.
TDateTime DateValue(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::QDate:
        return QDateToDateTime(AValue.toDate());
    case QMetaType::QTime:
        return QTimeToDateTime(AValue.toTime());
    default:
        return QDateTimeToDateTime(AValue.toDateTime());
    }
}

long double NumberValue(const QVariant& AValue)
{
    if (VarIsFloat(AValue))
        return AValue.toDouble();
    // Unsigned 64-bit values are read apart, because those above the signed maximum would come out
    // negative through toLongLong.
    if (AValue.typeId() == QMetaType::ULongLong || AValue.typeId() == QMetaType::ULong)
        return static_cast<long double>(AValue.toULongLong());
    return static_cast<long double>(AValue.toLongLong());
}

long double TextAsNumber(const QVariant& AText)
{
    long double value = 0;
    if (!TStrUtils::TryStrToFloat(AText.toString(), value))
        throw EConvertError(QStringLiteral("Could not convert variant '%1' into a number").arg(AText.toString()));
    return value;
}

// The plain variant test. Raises EConvertError for values it cannot compare.
bool VarSameValue(const QVariant& A, const QVariant& B)
{
    const bool nullA = A.isNull();
    const bool nullB = B.isNull();
    // Settled before any conversion: null equals only null, so null against 0 or against text is
    // false and raises nothing.
    if (nullA || nullB)
        return nullA && nullB;
    if (IsList(A) || IsList(B))
        throw EConvertError(QStringLiteral("Invalid variant operation"));
    if (VarIsNumeric(A) && VarIsNumeric(B))
        return NumberValue(A) == NumberValue(B);
    // A number against text compares as numbers, so 5 equals "5" and "5.0" where the decimal mark
    // is a full stop; text that is no number raises.
    if (VarIsNumeric(A) && IsText(B))
        return NumberValue(A) == TextAsNumber(B);
    if (IsText(A) && VarIsNumeric(B))
        return TextAsNumber(A) == NumberValue(B);
    if (IsText(A) && IsText(B))
        return A.toString() == B.toString();
    if (IsDate(A) && IsDate(B))
        return DateValue(A) == DateValue(B);
    return A == B;
}

bool IsHexDigit(QChar AChar)
{
    return (AChar >= u'0' && AChar <= u'9') || (AChar >= u'A' && AChar <= u'F') || (AChar >= u'a' && AChar <= u'f');
}

bool IsBracedGUIDText(const QString& AText)
{
    // 38 is 32 digits, 4 hyphens and 2 braces. The length is tested first, which keeps the fixed
    // indexes below in range.
    if (AText.size() != 38 || AText[0] != u'{' || AText[37] != u'}')
        return false;
    for (int i = 1; i < 37; ++i) {
        // The hyphens follow groups of 8, 4, 4 and 4 digits, counted from the brace at index 0.
        const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
        if (hyphen ? AText[i] != u'-' : !IsHexDigit(AText[i]))
            return false;
    }
    return true;
}

// The braced form of any accepted GUID text, or "" when the text is none.
QString BracedGUIDText(const QString& AText)
{
    QString braced = AText;
    // 32 characters are taken as bare digits and cut into groups; 36 lack only the braces. Any
    // other length stays as it is, and the final test checks the characters in all cases.
    if (AText.size() == 32) {
        braced = QLatin1Char('{') + AText.mid(0, 8) + QLatin1Char('-') + AText.mid(8, 4) + QLatin1Char('-') +
                 AText.mid(12, 4) + QLatin1Char('-') + AText.mid(16, 4) + QLatin1Char('-') + AText.mid(20, 12) +
                 QLatin1Char('}');
    } else if (AText.size() == 36) {
        braced = QLatin1Char('{') + AText + QLatin1Char('}');
    }
    return IsBracedGUIDText(braced) ? braced : QString();
}

// 0 stays "0", 5 becomes "05" and 12 stays "12".
QString TwoDigits(int AValue)
{
    return AValue == 0 ? QStringLiteral("0") : Format(QStringLiteral("%.2d"), AValue);
}

} // namespace

bool TqvUtils::InDynArray(int32_t AValue, const TIntegerDynArray& AArray)
{
    return AArray.contains(AValue);
}

// True when at least one value is shared, so an empty array on either side gives false.
bool TqvUtils::InDynArray(const TIntegerDynArray& AValues, const TIntegerDynArray& AArray)
{
    return std::any_of(AValues.begin(), AValues.end(), [&](int32_t v) { return AArray.contains(v); });
}

bool TqvUtils::InDynArray(const QString& AText, const TStringDynArray& AArray, bool AIgnoreCase)
{
    return AArray.contains(AText, AIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

TIntegerDynArray TqvUtils::ReverseDynArray(const TIntegerDynArray& AArray)
{
    TIntegerDynArray result(AArray.rbegin(), AArray.rend());
    return result;
}

TStringDynArray TqvUtils::CombineDynArray(const TStringDynArray& AFirst, const TStringDynArray& ASecond)
{
    return AFirst + ASecond;
}

// Drops every occurrence of a listed text, matching case; the rest keep their order and
// duplicates.
TStringDynArray TqvUtils::RemoveFromDynArray(const TStringDynArray& AArray, const TStringDynArray& ARemove)
{
    TStringDynArray result;
    for (const QString& s : AArray) {
        if (!ARemove.contains(s, Qt::CaseSensitive))
            result.append(s);
    }
    return result;
}

bool TqvUtils::SameSet(const TIntegerDynArray& A, const TIntegerDynArray& B)
{
    // Duplicates count: {1, 2, 2} equals {2, 1, 2} but neither {1, 2} nor {1, 1, 2}. Sorting works
    // on copies, so the arguments keep their order.
    if (A.size() != B.size())
        return false;
    TIntegerDynArray a = A;
    TIntegerDynArray b = B;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

TIntegerDynArray TqvUtils::InFirstNotInSecond(const TIntegerDynArray& AFirst, const TIntegerDynArray& ASecond)
{
    TIntegerDynArray result;
    for (int32_t v : AFirst) {
        if (!ASecond.contains(v))
            result.append(v);
    }
    return result;
}

bool TqvUtils::SameValue(const QVariant& A, const QVariant& B)
{
    if (IsDate(A) && IsDate(B))
        return TDateUtils::SameDateTime(DateValue(A), DateValue(B));
    // The tolerance needs floating-point values on both sides; an integer against a double falls
    // through to the exact comparison.
    if (VarIsFloat(A) && VarIsFloat(B))
        return TMathUtils::SameValue(A.toDouble(), B.toDouble());
    return VarSameValue(A, B);
}

bool TqvUtils::SafeVarSameValue(const QVariant& A, const QVariant& B)
{
    // Tested ahead of the nulls, so a list is never the same as anything, itself included.
    if (IsList(A) || IsList(B))
        return false;
    try {
        return VarSameValue(A, B);
    } catch (const Exception&) {
        return false;
    }
}

QString TqvUtils::GUIDToString(const TGUID& AGUID)
{
    return AGUID.toString(QUuid::WithBraces).toUpper();
}

QString TqvUtils::GUIDToStringExcludeBraces(const TGUID& AGUID)
{
    return AGUID.toString(QUuid::WithoutBraces).toUpper();
}

TGUID TqvUtils::StringToGUID(const QString& AText)
{
    TGUID result;
    if (!TryStringToGUID(AText, result))
        throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(AText));
    return result;
}

bool TqvUtils::TryStringToGUID(const QString& AText, TGUID& AGUID)
{
    // On failure AGUID is left untouched.
    const QString braced = BracedGUIDText(AText);
    if (braced.isEmpty())
        return false;
    AGUID = QUuid::fromString(braced);
    return true;
}

bool TqvUtils::IsValidGUIDString(const QString& AText, bool AMustIncludeBraces)
{
    if (AMustIncludeBraces)
        return IsBracedGUIDText(AText);
    return !BracedGUIDText(AText).isEmpty();
}

QString TqvUtils::GetNewGUIDAsString()
{
    return GUIDToString(QUuid::createUuid());
}

QString TqvUtils::GetNewGUIDAsStringExcludeBraces()
{
    return GUIDToStringExcludeBraces(QUuid::createUuid());
}

QString TqvUtils::GetNewGUIDAsStringExcludePunctuations()
{
    // Gives 32 digits without braces or hyphens, a form TryStringToGUID reads back.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

bool TqvUtils::StrToBool(const QString& AText)
{
    TqvRSStore* store = TqvRSStore::Sole();
    // The English words count beside the store's own, so "Yes" is true whatever the store returns.
    const QString words[] = {store->Yes(),           store->True(),       QStringLiteral("Yes"),
                             QStringLiteral("True"), QStringLiteral("Y"), QStringLiteral("T")};
    for (const QString& word : words) {
        // Without the test for an empty word, an empty store text would make empty input true.
        if (!word.isEmpty() && QString::compare(AText, word, Qt::CaseInsensitive) == 0)
            return true;
    }
    int value = 0;
    // Any non-zero integer is true, such as "-1" or "$F"; "0" and text that is no integer are
    // false.
    return TryStrToInt(AText, value) && value != 0;
}

QString TqvUtils::BoolToLocalYesNoStr(bool AValue)
{
    return AValue ? TqvRSStore::Sole()->Yes() : TqvRSStore::Sole()->No();
}

QString TqvUtils::FormatVersion(int AMajor, int AMinor, int ARelease, int ABuild)
{
    // A release of 0 is left out: 3, 5, 0, 120 gives "3.05 (Build 120)", while release 2 gives
    // "3.05.02 (Build 120)".
    if (ARelease == 0)
        return QStringLiteral("%1.%2 (Build %3)").arg(AMajor).arg(TwoDigits(AMinor)).arg(ABuild);
    return QStringLiteral("%1.%2.%3 (Build %4)").arg(AMajor).arg(TwoDigits(AMinor), TwoDigits(ARelease)).arg(ABuild);
}

namespace {

QString& AppTitleText()
{
    static QString title;
    // Being the initializer of a static, KeepState runs once, on the first call, and not on each
    // access.
    [[maybe_unused]] static const bool kept = KeepState(title);
    return title;
}

} // namespace

QString TqvUtils::AppTitle()
{
    // Setting an empty title brings the application name back.
    return AppTitleText().isEmpty() ? QCoreApplication::applicationName() : AppTitleText();
}

void TqvUtils::SetAppTitle(const QString& AValue)
{
    AppTitleText() = AValue;
}

QString TqvUtils::GetProductNameFromAppTitle()
{
    return GetProductNameFromAppTitle(AppTitle());
}

QString TqvUtils::GetProductNameFromAppTitle(const QString& ATitle)
{
    // The last separator counts, so "Letter - Draft - Suite" gives "Suite"; the 3 added skips the
    // separator itself. A title without one is returned whole.
    const qsizetype pos = ATitle.lastIndexOf(QLatin1String(" - "));
    return pos < 0 ? ATitle : ATitle.mid(pos + 3);
}
