/*
 * Turns one exported value into text, choosing by the value's type first and then by field and
 * table name. FormatValue is the entry: dates and times pass through TextOfDate, whole numbers
 * through NameOfInteger, and both helpers return false when the general rule for the type should
 * apply. Table-bound rules depend on the name given at construction. The formats are private
 * copies, so switching months to numbers affects only later calls on the same formatter.
 */
#include "ExportFieldFormatter.h"

#include "ContactTypes.h"
#include "DateTimeCore.h"
#include "DiaryUtils.h"
#include "EventTaskUtils.h"
#include "FormatDateTime.h"
#include "PriorityUtils.h"
#include "Variants.h"
#include "XoDataGateway.h"
#include "XoUtils.h"
#include "qvUtils.h"

#include <QRegularExpression>

#include <QHash>

#include <cmath>
#include <memory>
#include <optional>

namespace {

bool Is(const QString& AName, const char* AWanted)
{
    return AName.compare(QLatin1String(AWanted), Qt::CaseInsensitive) == 0;
}

// The users' names as the record lists show them in their creator and
// modifier columns, read when first asked.
TExportFieldFormatter::TUserNameLookup ListUserNames()
{
    // The list is held by shared pointer, so copies of the returned function share one reading. It
    // is filled on the first call and not refreshed, so later changes to the users don't show. A
    // key not in the list gives an empty string.
    auto names = std::make_shared<std::optional<QHash<int64_t, QString>>>();
    return [names](int32_t AUserID) {
        if (!*names) {
            TXoImageComboItems users;
            TXoUtils::FillUserList(users);
            QHash<int64_t, QString> read;
            for (const TXoImageComboItem& item : users.Items)
                read.insert(item.Value, item.Description);
            *names = std::move(read);
        }
        return (*names)->value(AUserID);
    };
}

} // namespace

TExportFieldFormatter::TExportFieldFormatter(const QString& ATableName, const TFormatSettings& ASettings)
    : FTableName(ATableName)
    , FOriginal(ASettings)
    , FSettings(ASettings)
    , FUserName(ListUserNames())
{
}

QString TExportFieldFormatter::NumericMonthDateFormat(const QString& AShortDateFormat)
{
    QString result = AShortDateFormat;
    // The longer run must go first: replacing "mmm" first would turn "mmmm" into "mmm", leaving a
    // month name in the format.
    result.replace(QLatin1String("mmmm"), QLatin1String("mm"), Qt::CaseInsensitive);
    result.replace(QLatin1String("mmm"), QLatin1String("mm"), Qt::CaseInsensitive);
    return result;
}

void TExportFieldFormatter::SetMonthsAsNumbers(bool AValue)
{
    // Starts from the untouched original each time, so passing false brings the month names back.
    FSettings.ShortDateFormat =
        AValue ? NumericMonthDateFormat(FOriginal.ShortDateFormat) : FOriginal.ShortDateFormat;
}

bool TExportFieldFormatter::SameTable(const QString& ATableName1, const QString& ATableName2)
{
    // An empty name matches every table, so a formatter made without a table name applies the
    // rules of all of them.
    if (ATableName1.isEmpty() || ATableName2.isEmpty())
        return true;
    // Skipping the first character lets "V_Task" match "T_Task": both compare as "_Task".
    return QStringView(ATableName1).mid(1).compare(QStringView(ATableName2).mid(1), Qt::CaseInsensitive) == 0;
}

bool TExportFieldFormatter::NameOfInteger(const QString& AFieldName, qint64 AValue, QString& AText) const
{
    // Checked before each cast to an enumeration, so a number outside the known values is written
    // as a number.
    auto inRange = [AValue](int ALast) { return AValue >= 0 && AValue <= ALast; };
    if (Is(AFieldName, "C_Priority")) {
        // Without this check the cast could narrow a large value to a wrong but valid one:
        // 4294967297 would become 1.
        if (AValue < INT32_MIN || AValue > INT32_MAX)
            return false;
        AText = TPriorityUtils::GetPriorityName(static_cast<int>(AValue));
        // An empty name counts as not found, and the caller then writes the number itself.
        return !AText.isEmpty();
    }
    if (SameTable(FTableName, QStringLiteral("T_Contact")) && Is(AFieldName, "C_Gender")) {
        if (!inRange(static_cast<int>(TGenderType::gtUnknown)))
            return false;
        AText = TContactTypesUtils::GenderTypeToStr(static_cast<TGenderType>(AValue));
        return true;
    }
    if (SameTable(FTableName, QStringLiteral("T_Task")) && Is(AFieldName, "C_State")) {
        if (!inRange(static_cast<int>(TTaskState::tsPostponed)))
            return false;
        AText = TEventTaskUtils::GetTaskStateName(static_cast<TTaskState>(AValue));
        return true;
    }
    if (SameTable(FTableName, QStringLiteral("T_Diary")) && (Is(AFieldName, "C_IconKind") || Is(AFieldName, "C_IconKind2"))) {
        if (!inRange(static_cast<int>(TDiaryIconKind::dikLove)))
            return false;
        AText = TDiaryUtils::GetDiaryIconKindName(static_cast<TDiaryIconKind>(AValue));
        return true;
    }
    // No table test here: these two fields are looked up for every kind.
    if (Is(AFieldName, "C_Creator") || Is(AFieldName, "C_Modifier")) {
        if (AValue < INT32_MIN || AValue > INT32_MAX || !FUserName)
            return false;
        AText = FUserName(static_cast<int32_t>(AValue));
        return !AText.isEmpty();
    }
    return false;
}

bool TExportFieldFormatter::TextOfDate(const QString& AFieldName, double AValue, QString& AText) const
{
    const bool event = SameTable(FTableName, QStringLiteral("T_Event"));
    const bool task = SameTable(FTableName, QStringLiteral("T_Task"));
    if ((event && (Is(AFieldName, "StartTime_Date") || Is(AFieldName, "EndTime_Date") || Is(AFieldName, "ReminderDate")))
        || (task && Is(AFieldName, "ReminderDate"))) {
        AText = DateToStr(AValue, FSettings);
        return true;
    }
    if ((event && (Is(AFieldName, "StartTime_Time") || Is(AFieldName, "EndTime_Time") || Is(AFieldName, "ReminderTime")))
        || (task && Is(AFieldName, "ReminderTime"))) {
        AText = FormatDateTime(FSettings.ShortTimeFormat, AValue, FSettings);
        return true;
    }
    return false;
}

QString TExportFieldFormatter::FormatValue(const QString& AFieldName, const QVariant& AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return QString();
    QString text;
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return TqvUtils::BoolToLocalYesNoStr(AValue.toBool());
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime: {
        double value = 0;
        if (AValue.typeId() == QMetaType::QDateTime)
            value = QDateTimeToDateTime(AValue.toDateTime());
        else if (AValue.typeId() == QMetaType::QDate)
            value = QDateToDateTime(AValue.toDate());
        else
            value = QTimeToDateTime(AValue.toTime());
        // The field name outranks the value's type: a full date and time in StartTime_Date gives
        // only the date.
        if (TextOfDate(AFieldName, value, text))
            return text;
        // Must come before the whole-number test, since midnight is 0 and would otherwise be
        // written as a date.
        if (AValue.typeId() == QMetaType::QTime)
            return TimeToStr(value, FSettings);
        // The fraction is the time of day: 45000.5 is noon and gets both parts, while 45000.0,
        // midnight, is written as a date alone.
        if (value == std::trunc(value))
            return DateToStr(value, FSettings);
        return DateTimeToStr(value, FSettings);
    }
    default:
        break;
    }
    if (VarIsIntegral(AValue) && NameOfInteger(AFieldName, AValue.toLongLong(), text))
        return text;
    return AValue.toString();
}
