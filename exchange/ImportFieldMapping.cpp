/*
 * Decides which target field a column of an import file goes into, and turns the values of those
 * columns into the types the database takes. The mapping asks the match rules once, at
 * construction, and keeps two parallel lists of source and target names, with a hash from the
 * folded source name to the position in both; later reads and edits go through that hash. The
 * value parser does not use the mapping. Its conversions return false for a value they cannot
 * read, and the 32-bit one falls back on a table of enumerated columns, searched by the table name
 * given at construction.
 */
#include "ImportFieldMapping.h"

#include "ContactTypes.h"
#include "DiaryUtils.h"
#include "EventTaskUtils.h"
#include "FormatDateTime.h"
#include "PasswordKinds.h"
#include "PriorityUtils.h"
#include "Variants.h"
#include "XoMultiLang.h"
#include "DateTimeCore.h"
#include "qvStrUtils.h"
#include "qvUtils.h"

#include <QRegularExpression>

#include <limits>

namespace {

// The form in which column names are hashed. Insertion and lookup must both go through it, or
// names differing in letter case would become separate columns.
QString Folded(const QString& AName)
{
    return AName.toCaseFolded();
}

bool SameText(const QString& A, const QString& B)
{
    return QString::compare(A, B, Qt::CaseInsensitive) == 0;
}

// "T_Contact" and "V_Contact" are the same table.
QString TableKey(const QString& ATableName)
{
    // Drops everything up to the first underscore: "V_Contact" gives "Contact". A name without an
    // underscore is its own key.
    const qsizetype underscore = ATableName.indexOf(u'_');
    return underscore < 0 ? ATableName : ATableName.mid(underscore + 1);
}

using TEnumConverter = int32_t (*)(const QString&);

// This and the next four functions give the converters one signature, so that the column table can
// hold them as plain function pointers. The enumeration's number is the value handed to the
// importer.
int32_t Priority(const QString& AText)
{
    return static_cast<int32_t>(TPriorityUtils::StrToPriority(AText));
}
int32_t Gender(const QString& AText)
{
    return static_cast<int32_t>(TContactTypesUtils::StrToGenderType(AText));
}
int32_t TaskState(const QString& AText)
{
    return static_cast<int32_t>(TEventTaskUtils::StrToTaskState(AText));
}
int32_t DiaryIcon(const QString& AText)
{
    return static_cast<int32_t>(TDiaryUtils::StrToDiaryIconKind(AText));
}
int32_t Authentication(const QString& AText)
{
    return TImportOriginalDataParser::StrToEmailAccountOutgoingServerAuthenticationType(AText);
}

struct TEnumeratedColumn {
    const char* Table;
    const char* Column;
    TEnumConverter Converter;
};

// The columns whose values may be given by name. A column absent from this table accepts digits
// only when its value is text. The pairs are unique, so their order does not matter.
const TEnumeratedColumn EnumeratedColumns[] = {
    {"T_Contact", "C_Gender", Gender},
    {"T_Contact", "C_Priority", Priority},
    {"T_Event", "C_Priority", Priority},
    {"T_Task", "C_Priority", Priority},
    {"T_Task", "C_State", TaskState},
    {"T_Diary", "C_IconKind", DiaryIcon},
    {"T_Diary", "C_IconKind2", DiaryIcon},
    {"T_Diary", "C_Priority", Priority},
    {"T_Note", "C_Priority", Priority},
    {"T_StickyNote", "C_Priority", Priority},
    {"T_Password", "C_Priority", Priority},
    {"T_SoftRegCode", "C_Priority", Priority},
    {"T_EmailAccount", "C_Priority", Priority},
    {"T_FTPAccount", "C_Priority", Priority},
    {"T_FavoriteURL", "C_Priority", Priority},
    {"T_EmailAccount", "C_OutgoingAuthenticationType", Authentication},
};

// Tests the stored type, not whether a conversion is possible: a number that could be shown as
// text does not count.
bool IsText(const QVariant& AValue)
{
    return AValue.typeId() == QMetaType::QString;
}

} // namespace

// ---- Mapping ---------------------------------------------------------------------------------

TImportTableDataFieldMapping::TImportTableDataFieldMapping(const QStringList& ASourceFieldNames,
                                                           IImportFieldMatchRule& AMatchRule,
                                                           const TFieldNameDisplayNamePairDynArray& ATargets)
{
    for (const QString& source : ASourceFieldNames) {
        // A repeated name must not add a second entry, since FIndex, FSourceFieldNames and
        // FTargetFieldNames have to stay in step.
        if (IndexOf(source) >= 0)
            continue;
        // The size is taken before the append below, so it is the position the name is about to
        // get.
        FIndex.insert(Folded(source), FSourceFieldNames.size());
        FSourceFieldNames.append(source);
        FTargetFieldNames.append(QString());
    }
    // Rules are asked for every column in file order, a repeated name included:
    // its answer overwrites the first.
    for (const QString& source : ASourceFieldNames) {
        // Starts empty for each column, so a repeated name that matches nothing also clears the
        // target its first occurrence got.
        QString target;
        for (const TFieldNameDisplayNamePair& pair : ATargets)
            if (AMatchRule.Match(source, pair)) {
                target = pair.FieldName;
                // The order of ATargets settles a tie between targets. Nothing here stops two
                // columns from getting the same target.
                break;
            }
        FTargetFieldNames[IndexOf(source)] = target;
    }
}

qsizetype TImportTableDataFieldMapping::IndexOf(const QString& ASourceFieldName) const
{
    return FIndex.value(Folded(ASourceFieldName), -1);
}

QString TImportTableDataFieldMapping::GetTargetFieldName(const QString& ASourceFieldName) const
{
    const qsizetype index = IndexOf(ASourceFieldName);
    // An unknown column and an unmapped one look alike to the caller: both give the empty text.
    return index < 0 ? QString() : FTargetFieldNames[index];
}

void TImportTableDataFieldMapping::SetTargetFieldName(const QString& ASourceFieldName, const QString& ATargetFieldName)
{
    const qsizetype index = IndexOf(ASourceFieldName);
    // A name that is not a column of the file is ignored; no entry is added for it.
    if (index >= 0)
        FTargetFieldNames[index] = ATargetFieldName;
}

// ---- Value parser ----------------------------------------------------------------------------

TImportOriginalDataParser::TImportOriginalDataParser(const QString& ATableName) : FTableName(ATableName) {}

bool TImportOriginalDataParser::AsString(const QString&, const QVariant& AValue, QString& AResult)
{
    AResult = AValue.isNull() ? QString() : AValue.toString();
    return true;
}

bool TImportOriginalDataParser::AsDateTime(const QString&, const QVariant& AValue, double& AResult)
{
    switch (AValue.typeId()) {
    case QMetaType::QDateTime:
        // AResult is assigned before validity is known, so callers must go by the returned value
        // and not by AResult.
        AResult = QDateTimeToDateTime(AValue.toDateTime());
        return AValue.toDateTime().isValid();
    case QMetaType::QDate:
        AResult = QDateTimeToDateTime(AValue.toDate().startOfDay());
        return AValue.toDate().isValid();
    case QMetaType::QString: {
        // A date in ISO 8601 ("1990-03-15", with a time after "T" or a blank)
        // reads so whatever the program's date format; anything else in that
        // format.
        static const QRegularExpression iso(
            QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[T ](\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,3})?)?))?$"));
        // The blanks are trimmed for the ISO test only; the format settings below get the text as
        // it came.
        const QString text = AValue.toString().trimmed();
        if (const QRegularExpressionMatch match = iso.match(text); match.hasMatch()) {
            const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
            const QTime time =
                match.captured(2).isEmpty() ? QTime(0, 0) : QTime::fromString(match.captured(2), Qt::ISODateWithMs);
            // The expression checks the digits' layout, not the calendar: "1990-02-30" gets this
            // far and is refused here, without a second try in the program's format.
            if (!date.isValid() || !time.isValid())
                return false;
            // The date is the whole days and the time the fraction of a day, so "1990-03-15 12:00"
            // gives that day's number plus 0.5.
            AResult = QDateToDateTime(date) + QTimeToDateTime(time);
            return true;
        }
        // A local value keeps AResult untouched when the text cannot be read.
        TDateTime value = 0;
        if (!TryStrToDateTime(AValue.toString(), value))
            return false;
        AResult = value;
        return true;
    }
    default:
        return false;
    }
}

bool TImportOriginalDataParser::AsBoolean(const QString&, const QVariant& AValue, bool& AResult)
{
    if (AValue.typeId() == QMetaType::Bool) {
        AResult = AValue.toBool();
        return true;
    }
    if (IsText(AValue)) {
        AResult = TqvUtils::StrToBool(AValue.toString());
        return true;
    }
    return false;
}

bool TImportOriginalDataParser::AsInteger(const QString& AFieldName, const QVariant& AValue, int32_t& AResult)
{
    if (IsText(AValue)) {
        bool ok = false;
        // Digits win over names: "2" in an enumerated column is taken as 2 without asking its
        // converter. Text that is no 32-bit number, such as "High" or "3000000000", goes on to the
        // enumerated columns.
        const int32_t value = AValue.toString().trimmed().toInt(&ok, 10);
        if (ok) {
            AResult = value;
            return true;
        }
        return ConvertEnumerated(FTableName, AFieldName, AValue.toString(), AResult);
    }
    if (VarIsOrdinal(AValue)) {
        bool ok = false;
        const qlonglong value = AValue.toLongLong(&ok);
        // Refuses a value outside 32 bits, such as 3000000000, which the cast below would
        // otherwise change into another number.
        if (!ok || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
            return false;
        AResult = static_cast<int32_t>(value);
        return true;
    }
    return false;
}

bool TImportOriginalDataParser::AsInt64(const QString&, const QVariant& AValue, int64_t& AResult)
{
    // Stays false for the types neither branch takes. Unsigned 64-bit values are among them, since
    // their upper half does not fit the signed result.
    bool ok = false;
    qlonglong value = 0;
    if (IsText(AValue))
        value = AValue.toString().trimmed().toLongLong(&ok, 10);
    else if (VarIsIntegral(AValue) && AValue.typeId() != QMetaType::ULongLong)
        value = AValue.toLongLong(&ok);
    if (!ok)
        return false;
    AResult = value;
    return true;
}

bool TImportOriginalDataParser::AsFloat(const QString&, const QVariant& AValue, double& AResult)
{
    if (IsText(AValue)) {
        double value = 0;
        if (!TStrUtils::TryStrToFloat(AValue.toString(), value))
            return false;
        AResult = value;
        return true;
    }
    if (VarIsNumeric(AValue)) {
        AResult = AValue.toDouble();
        return true;
    }
    return false;
}

bool TImportOriginalDataParser::ConvertEnumerated(const QString& ATableName, const QString& AFieldName,
                                                  const QString& AText, int32_t& AResult)
{
    // Both sides are reduced to the key, so a parser made for "V_Contact" finds the rows listed
    // under "T_Contact".
    const QString table = TableKey(ATableName);
    for (const TEnumeratedColumn& column : EnumeratedColumns)
        if (SameText(table, TableKey(QLatin1String(column.Table))) &&
            SameText(AFieldName, QLatin1String(column.Column))) {
            // The converter has no way to report failure, so true means that the column is
            // enumerated, not that the name was known.
            AResult = column.Converter(AText);
            return true;
        }
    return false;
}

int32_t TImportOriginalDataParser::StrToEmailAccountOutgoingServerAuthenticationType(const QString& AText)
{
    const QString text = AText.trimmed();
    for (const QString& none : {TXoRSStore::Sole()->OutgoingServerAuthenticationType_None(), QStringLiteral("None"),
                                QStringLiteral("No"), QStringLiteral("Not Require Authentication")})
        if (SameText(text, none))
            return static_cast<int32_t>(TAuthenticationType::atNone);
    // A text matching none of the names above counts as login, so a misspelt "Nome" gives login
    // too.
    return static_cast<int32_t>(TAuthenticationType::atLogin);
}
