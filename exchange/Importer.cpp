/*
 * Turns the records of an import file into saved records of one kind, inside a single transaction
 * that is either committed at the end or rolled back on a cancel. The importer works out once per
 * run what each file column writes to, then for each record inserts a row, converts each value by
 * the type of its database column and hands it to a helper chosen by record class. That helper
 * redirects targets that are no real columns, combines values and, before the save, brings the
 * fields into a consistent state. The run shares one helper, one row set and one growing folder
 * list, so each record must start by resetting what the last one left. A record that fails is
 * counted and skipped.
 */
#include "Importer.h"

#include "Calendar.h"
#include "CalendarArithmetic.h"
#include "CalendarMgr.h"
#include "Contact.h"
#include "ContactTypes.h"
#include "DataSet.h"
#include "DiaryTypes.h"
#include "DiaryUtils.h"
#include "LunarCalendar.h"
#include "Options.h"
#include "PasswordKinds.h"
#include "Exception.h"
#include "Folder.h"
#include "InfoTypes.h"
#include "StateKeepers.h"
#include "UserRights.h"
#include "XoDBFileBase.h"
#include "XoTypes.h"
#include "qvConnection.h"
#include "qvDataMapperBase.h"
#include "qvRichViewUtils.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The registry is a static inside the function, so it exists before the first registration
// whichever source file is initialised first. The second static makes KeepState run once, on the
// first call.
QHash<QString, TImportInfoHelper::TCreate>& Helpers()
{
    static QHash<QString, TImportInfoHelper::TCreate> helpers;
    [[maybe_unused]] static const bool kept = KeepState(helpers);
    return helpers;
}

// Decides two things: whether WriteValue reads a value with AsString, and whether a blank value
// may replace what a field holds (see TImportInfoHelper::SetFieldValue).
bool IsTextType(TFieldType AType)
{
    switch (AType) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo:
    case TFieldType::ftOraClob:
        return true;
    default:
        return false;
    }
}

// Gives a creator for the helper type T. T needs a constructor that takes the record class, since
// that is what CreateImportInfoHelper passes on.
template <class T> TImportInfoHelper::TCreate Maker()
{
    return [](TInfoClass AInfoClass) -> std::unique_ptr<TImportInfoHelper> { return std::make_unique<T>(AInfoClass); };
}

// The helpers by record class name.
const struct {
    const char* ClassName;
    // A plain pointer to a Maker instance, so the table itself builds no creator; that happens in
    // RegisterImportInfoHelpers.
    TImportInfoHelper::TCreate (*Make)();
} KindHelpers[] = {
    {"TContact", &Maker<TImportContactHelper>},
    {"TEvent", &Maker<TImportEventHelper>},
    {"TTask", &Maker<TImportTaskHelper>},
    {"TNote", &Maker<TImportNoteHelper>},
    {"TDiary", &Maker<TImportDiaryHelper>},
    {"TEmailAccount", &Maker<TImportEmailAccountHelper>},
};

// The values that the helpers store in "C_RemindType".
constexpr int RemindNone = 0;
constexpr int RemindBeforeStart = 1;
constexpr int RemindBeforeEnd = 2;
constexpr int RemindAtTime = 3;
// The number of task states: 0 to 4 are accepted, and DoPrepareSaveRecord sets a task with another
// value to 0.
constexpr int TaskStates = 5;

// Date-times are days as a double, with the time of day as the fraction: 45000.75 is day 45000 at
// 18:00, and this gives 45000.
double DatePart(double AValue)
{
    return std::floor(AValue);
}

double TimePart(double AValue)
{
    return std::fabs(AValue - std::floor(AValue));
}

// Whole minutes of a time of day (seconds dropped).
int64_t MinutesOf(double ADays)
{
    // 1440 minutes make a day. The small addend keeps a product that rounding left a hair below a
    // whole number from losing a minute: 609.9999999 counts as 610.
    return static_cast<int64_t>(std::floor(ADays * 1440.0 + 1e-6));
}

bool IsNullTime(const TField& AField)
{
    return AField.IsNull();
}

// Sets a date or time part of a date-time column: a null column takes the
// part alone, otherwise the other part is kept.
void SetDateTimePart(TField& AField, double AValue, bool ADatePart)
{
    // Because either part may come first, the order of the date and time columns in the file does
    // not matter: a time of 0.5 on a null column gives 0.5, and the date 45010 after it gives
    // 45010.5.
    if (IsNullTime(AField)) {
        AField.SetAsDateTime(ADatePart ? DatePart(AValue) : TimePart(AValue));
        return;
    }
    const double held = AField.AsDateTime();
    AField.SetAsDateTime(ADatePart ? DatePart(AValue) + TimePart(held) : DatePart(held) + TimePart(AValue));
}

// The calendar system of the record's "C_CalendarID" (the Gregorian one when
// null); nullptr when no calendars are loaded.
TCalendarArithmetic* CalendarArithmeticOf(TInfoObject& ARecord)
{
    TCalendarMgr* calendars = TCalendarMgr::Sole(false);
    if (!calendars)
        return nullptr;
    const TField* calendarID = ARecord.DataHolder()->DataSet()->FindField(QStringLiteral("C_CalendarID"));
    TCalendar* calendar = !calendarID || calendarID->IsNull() ? calendars->GregorianCalendar()
                                                             : calendars->ItemByCalendarID(calendarID->AsInteger());
    // An id that leads to no calendar gives nullptr as well. The caller then skips its range check
    // and leaves the dates as they are.
    return calendar ? calendar->CalendarArithmetic() : nullptr;
}

// An event's or task's start or end that its calendar cannot show becomes null.
void DropDatesOutOfCalendarRange(TInfoObject& ARecord, TField& AStart, TField& AEnd)
{
    // Call this before comparing start with end: a date cleared here must not move the other one.
    TCalendarArithmetic* arithmetic = CalendarArithmeticOf(ARecord);
    if (!arithmetic)
        return;
    for (TField* field : {&AStart, &AEnd})
        if (!field->IsNull() && !arithmetic->InRange(field->AsDateTime()))
            field->Clear();
}

} // namespace

// ---- TImportInfoHelper

TImportInfoHelper::TImportInfoHelper(TInfoClass AInfoClass) : FInfoClass(AInfoClass) {}

bool TImportInfoHelper::Is(const QString& AName, const char* AWanted)
{
    return AName.compare(QLatin1String(AWanted), Qt::CaseInsensitive) == 0;
}

// WriteValue has already turned the value of a date column into a double, which is taken as it is.
// A value on its way to a column of another type, such as a reminder date that becomes minutes,
// can still be the file's text and goes through the parser.
bool TImportInfoHelper::ReadDateTime(const QString& AFieldName, const QVariant& AValue, double& AResult) const
{
    if (AValue.typeId() == QMetaType::Double) {
        AResult = AValue.toDouble();
        return true;
    }
    return FDataParser && FDataParser->AsDateTime(AFieldName, AValue, AResult);
}

// Integers count as well, because WriteValue hands over numbers for integer columns; any number
// but 0 is yes. A value that cannot be read is no, so a caller cannot tell the two apart.
bool TImportInfoHelper::ReadBoolean(const QString& AFieldName, const QVariant& AValue) const
{
    if (AValue.typeId() == QMetaType::Bool)
        return AValue.toBool();
    if (AValue.typeId() == QMetaType::Int || AValue.typeId() == QMetaType::LongLong)
        return AValue.toLongLong() != 0;
    bool result = false;
    return FDataParser && FDataParser->AsBoolean(AFieldName, AValue, result) && result;
}

void TImportInfoHelper::DoInitNewRecord(TInfoObject&) {}

// The overrides in the kind helpers call this as their last step. The field is looked up with
// FindField because a kind may have no priority column, and a null priority becomes normal too.
void TImportInfoHelper::DoPrepareSaveRecord(TInfoObject& ARecord)
{
    // A priority outside its range becomes normal.
    TField* priority = ARecord.DataHolder()->DataSet()->FindField(QStringLiteral("C_Priority"));
    if (priority && (priority->IsNull() || priority->AsInteger() < int(TXoPriority::xopLowest) ||
                     priority->AsInteger() > int(TXoPriority::xopHighest)))
        priority->SetAsInteger(int(TXoPriority::xopNormal));
}

void TImportInfoHelper::DoAfterSaveRecord(TInfoObject&) {}

QString TImportInfoHelper::GetActualFieldName(const QString& ATargetFieldName) const
{
    return ATargetFieldName;
}

// Writes one converted value. AField is the real column and ATargetFieldName the mapped target;
// they differ where GetActualFieldName redirects, so overrides choose by the target.
void TImportInfoHelper::SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                                      const QVariant& AValue)
{
    if (Is(ATargetFieldName, "C_Comment")) {
        const QString text = AValue.toString();
        if (text.isEmpty()) {
            AField.Clear();
            return;
        }
        // A comment is held both as formatted text in AField and as plain text in the column the
        // record class names; ImportFromText is given both, so that they match.
        TRichViewUtils::ImportFromText(text, *ARecord.DataHolder()->DataSet(), nullptr,
                                       FInfoClass->GetCommentPlainTextFieldName(), QString(), AField.FieldName());
        return;
    }
    // Several file columns can share a target. An empty text must not wipe what an earlier one
    // wrote: "Smith" followed by "" stays "Smith". Fields of other types have no such guard, and a
    // text of blanks is not empty here.
    if (IsTextType(AField.DataType()) && !AField.IsNull() && !AField.AsString().isEmpty() &&
        AValue.toString().isEmpty())
        return;
    AField.SetValue(AValue);
}

void TImportInfoHelper::RegisterImportInfoHelper(const QString& AInfoClassName, TCreate ACreate)
{
    // Keys are lower-cased here, on removal and on lookup, so letter case in class names does not
    // count. Registering a name again replaces its creator.
    Helpers().insert(AInfoClassName.toLower(), std::move(ACreate));
}

void TImportInfoHelper::UnregisterImportInfoHelper(const QString& AInfoClassName)
{
    Helpers().remove(AInfoClassName.toLower());
}

std::unique_ptr<TImportInfoHelper> TImportInfoHelper::CreateImportInfoHelper(TInfoClass AInfoClass)
{
    if (!AInfoClass)
        throw EInvalidOperation(QStringLiteral("No record kind to import into"));
    const auto found = Helpers().constFind(AInfoClass->ClassName().toLower());
    // A class without a registered creator, or with an empty one, gets the plain helper, which
    // writes values straight to their columns.
    if (found != Helpers().constEnd() && *found)
        return (*found)(AInfoClass);
    return std::make_unique<TImportInfoHelper>(AInfoClass);
}

// ---- Kind helpers

void TImportContactHelper::DoInitNewRecord(TInfoObject& ARecord)
{
    TImportInfoHelper::DoInitNewRecord(ARecord);
    // One helper serves the whole run. Without this, a record whose name cannot be read would be
    // given the full name of the record before it.
    FFullName.clear();
}

void TImportContactHelper::SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                                         const QVariant& AValue)
{
    // The name is remembered and still written by the base method at the end. DoPrepareSaveRecord
    // compares the two once the other columns have been written.
    if (Is(ATargetFieldName, "C_FullName"))
        FFullName = AValue.toString();
    // The file holds a yes or no, but the column holds a calendar id. Yes stores the key of the
    // lunar calendar; no leaves the column as it was, and a null id is read as the Gregorian
    // calendar later on.
    if (Is(ATargetFieldName, "BirthdayLunarFlag") || Is(ATargetFieldName, "AnniversaryLunarFlag")) {
        if (!ReadBoolean(AField.FieldName(), AValue))
            return;
        TCalendarMgr* calendars = TCalendarMgr::Sole(false);
        if (TCalendar* lunar = calendars ? calendars->ItemByCalendarGUID(TLunarCalendar::CalendarGUID()) : nullptr)
            AField.SetAsInteger(lunar->Key());
        return;
    }
    // Street lines spread over several file columns are gathered in one field in file order: "A",
    // "" and "B" become "A", a line break and "B". Blank lines add nothing.
    if (Is(ATargetFieldName, "C_HomeStreet") || Is(ATargetFieldName, "C_BusinessStreet")) {
        const QString value = AValue.toString();
        const QString held = AField.IsNull() ? QString() : AField.AsString();
        if (held.isEmpty())
            AField.SetAsString(value);
        else if (!value.isEmpty())
            AField.SetAsString(held + QStringLiteral("\r\n") + value);
        return;
    }
    TImportInfoHelper::SetFieldValue(ARecord, AField, ATargetFieldName, AValue);
}

void TImportEventTaskHelper::SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                                           const QVariant& AValue)
{
    // Recurrence patterns are not taken from a file. WriteValue still reports success, so such a
    // value is not listed as unread.
    if (Is(ATargetFieldName, "C_RecurrencePattern"))
        return;
    TImportInfoHelper::SetFieldValue(ARecord, AField, ATargetFieldName, AValue);
}

void TImportEventHelper::DoInitNewRecord(TInfoObject& ARecord)
{
    ARecord.FieldByName(QStringLiteral("C_RemindType")).SetAsInteger(RemindNone);
}

// The date and time halves of a start or end share one column, and so do the two halves of a
// reminder. The targets named here are no columns of the table; without the redirection
// PrepareColumns would look for a field of that name.
QString TImportEventHelper::GetActualFieldName(const QString& ATargetFieldName) const
{
    if (Is(ATargetFieldName, "StartTime_Date") || Is(ATargetFieldName, "StartTime_Time"))
        return QStringLiteral("C_StartTime");
    if (Is(ATargetFieldName, "EndTime_Date") || Is(ATargetFieldName, "EndTime_Time"))
        return QStringLiteral("C_EndTime");
    if (Is(ATargetFieldName, "ReminderOnOff"))
        return QStringLiteral("C_RemindType");
    if (Is(ATargetFieldName, "ReminderDate") || Is(ATargetFieldName, "ReminderTime"))
        return QStringLiteral("C_RemindBeforeMinutes");
    return TImportEventTaskHelper::GetActualFieldName(ATargetFieldName);
}

void TImportEventHelper::SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                                       const QVariant& AValue)
{
    const bool datePart = Is(ATargetFieldName, "StartTime_Date") || Is(ATargetFieldName, "EndTime_Date");
    // The halves are merged in the field itself. A value that cannot be read leaves the half
    // written before it untouched.
    if (datePart || Is(ATargetFieldName, "StartTime_Time") || Is(ATargetFieldName, "EndTime_Time")) {
        double value = 0;
        if (ReadDateTime(AField.FieldName(), AValue, value))
            SetDateTimePart(AField, value, datePart);
        return;
    }
    if (Is(ATargetFieldName, "ReminderOnOff")) {
        AField.SetAsInteger(ReadBoolean(AField.FieldName(), AValue) ? RemindBeforeStart : RemindNone);
        return;
    }
    // The reminder is stored as minutes before the start, worked out in two steps. This one takes
    // the distance from midnight of the reminder date to the start: a start on day 100 at 10:00
    // and a reminder on day 100 give 600. It reads "C_StartTime", so the start columns have to be
    // written before it.
    if (Is(ATargetFieldName, "ReminderDate")) {
        double value = 0;
        if (!ReadDateTime(AField.FieldName(), AValue, value))
            return;
        const TField& start = ARecord.FieldByName(QStringLiteral("C_StartTime"));
        AField.SetAsInteger(start.IsNull() ? 0
                                           : static_cast<int32_t>(std::llabs(MinutesOf(start.AsDateTime()) -
                                                                             MinutesOf(value))));
        return;
    }
    // The second step takes the time of day off that distance: 600 held and a reminder at 9:45,
    // which is 585, leave 15 minutes. For a reminder the day before at 9:00 it is 2040 - 540 =
    // 1500, or 25 hours. The date step has to come first, because it overwrites the field.
    if (Is(ATargetFieldName, "ReminderTime")) {
        double value = 0;
        if (!ReadDateTime(AField.FieldName(), AValue, value))
            return;
        const int64_t held = AField.IsNull() ? 0 : AField.AsInteger();
        // TimePart drops any day the parsed value carries, since the days are already in the held
        // distance.
        AField.SetAsInteger(static_cast<int32_t>(held - MinutesOf(TimePart(value))));
        return;
    }
    TImportEventTaskHelper::SetFieldValue(ARecord, AField, ATargetFieldName, AValue);
}

void TImportEventHelper::DoPrepareSaveRecord(TInfoObject& ARecord)
{
    TField& start = ARecord.FieldByName(QStringLiteral("C_StartTime"));
    TField& end = ARecord.FieldByName(QStringLiteral("C_EndTime"));
    DropDatesOutOfCalendarRange(ARecord, start, end);
    // An event may not end before it starts: a start at 10:00 with an end at 9:00 becomes an event
    // of no length at 10:00. The range check comes first because it can turn either date into
    // null.
    if (!start.IsNull() && !end.IsNull() && end.AsDateTime() < start.AsDateTime())
        end.SetAsDateTime(start.AsDateTime());
    // An event without a start, or with one in the past, gets no reminder, whatever the file said.
    if (start.IsNull() || start.AsDateTime() < Now())
        ARecord.FieldByName(QStringLiteral("C_RemindType")).SetAsInteger(RemindNone);
    TImportEventTaskHelper::DoPrepareSaveRecord(ARecord);
}

void TImportTaskHelper::DoInitNewRecord(TInfoObject& ARecord)
{
    ARecord.FieldByName(QStringLiteral("C_RemindType")).SetAsInteger(RemindNone);
}

// Unlike an event, a task keeps its reminder as a point in time, so both halves go to a date-time
// column and need no start date.
QString TImportTaskHelper::GetActualFieldName(const QString& ATargetFieldName) const
{
    if (Is(ATargetFieldName, "ReminderOnOff"))
        return QStringLiteral("C_RemindType");
    if (Is(ATargetFieldName, "ReminderDate") || Is(ATargetFieldName, "ReminderTime"))
        return QStringLiteral("C_RemindSpecialTime");
    return TImportEventTaskHelper::GetActualFieldName(ATargetFieldName);
}

void TImportTaskHelper::SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                                      const QVariant& AValue)
{
    // A yes selects a reminder at a set time, which DoPrepareSaveRecord takes back unless a
    // reminder time that is still to come was read as well.
    if (Is(ATargetFieldName, "ReminderOnOff")) {
        AField.SetAsInteger(ReadBoolean(AField.FieldName(), AValue) ? RemindAtTime : RemindNone);
        return;
    }
    const bool datePart = Is(ATargetFieldName, "ReminderDate");
    if (datePart || Is(ATargetFieldName, "ReminderTime")) {
        double value = 0;
        if (!ReadDateTime(AField.FieldName(), AValue, value))
            return;
        // The date replaces the whole value, including a time already held, while the time keeps
        // the date. Written date first, 45000 and then 0.375 give 45000.375, which is 9:00 on that
        // day.
        if (datePart)
            AField.SetAsDateTime(value);
        else
            SetDateTimePart(AField, value, false);
        return;
    }
    TImportEventTaskHelper::SetFieldValue(ARecord, AField, ATargetFieldName, AValue);
}

void TImportTaskHelper::DoPrepareSaveRecord(TInfoObject& ARecord)
{
    TField& start = ARecord.FieldByName(QStringLiteral("C_StartTime"));
    TField& end = ARecord.FieldByName(QStringLiteral("C_EndTime"));
    // Tasks run over whole days, so the times are cut off before the range check and the
    // comparison below see the dates.
    if (!start.IsNull())
        start.SetAsDateTime(DatePart(start.AsDateTime()));
    if (!end.IsNull())
        end.SetAsDateTime(DatePart(end.AsDateTime()));
    DropDatesOutOfCalendarRange(ARecord, start, end);
    if (!start.IsNull() && !end.IsNull() && end.AsDateTime() < start.AsDateTime())
        end.SetAsDateTime(start.AsDateTime());
    TField& state = ARecord.FieldByName(QStringLiteral("C_State"));
    if (state.IsNull() || state.AsInteger() < 0 || state.AsInteger() >= TaskStates)
        state.SetAsInteger(0);
    TField& remindType = ARecord.FieldByName(QStringLiteral("C_RemindType"));
    const double now = Now();
    // A reminder needs a task that is not over: one with neither date, with no end and a past
    // start, or with a past end loses it. When the end is null, the first condition has already
    // ruled out a null start, so the start is read only when there is one. The dates are midnights
    // by now, so an end today counts as past.
    if ((start.IsNull() && end.IsNull()) || (end.IsNull() && start.AsDateTime() < now) ||
        (!end.IsNull() && end.AsDateTime() < now))
        remindType.SetAsInteger(RemindNone);
    // A task that passed the check above still needs a reminder time of its own that is not in the
    // past.
    if (remindType.AsInteger() == RemindAtTime) {
        const TField& remindTime = ARecord.FieldByName(QStringLiteral("C_RemindSpecialTime"));
        if (remindTime.IsNull() || remindTime.AsDateTime() < now)
            remindType.SetAsInteger(RemindNone);
    }
    TField* before = ARecord.DataHolder()->DataSet()->FindField(QStringLiteral("C_RemindBeforeMinutes"));
    // A negative number of minutes before the start means a time after it. It is recounted from
    // the end: -30 with a start on day 100 and an end on day 102 is -30 + 2880 = 2850 minutes
    // before the end, the same moment.
    if (before && !before->IsNull() && before->AsInteger() < 0 && !start.IsNull() && !end.IsNull()) {
        int64_t minutes = before->AsInteger() + MinutesOf(end.AsDateTime() - start.AsDateTime());
        if (remindType.AsInteger() == RemindBeforeStart)
            remindType.SetAsInteger(RemindBeforeEnd);
        // The moment lies after the end, as with -30 on a task whose start and end are the same
        // day (-30 + 0). One day before the end is used instead.
        if (minutes < 0)
            minutes = 1440;
        before->SetAsInteger(static_cast<int32_t>(minutes));
    }
    TImportEventTaskHelper::DoPrepareSaveRecord(ARecord);
}

QString TImportContactHelper::GetActualFieldName(const QString& ATargetFieldName) const
{
    // The flags are redirected to the calendar columns that keepInRange reads before the save.
    if (Is(ATargetFieldName, "BirthdayLunarFlag"))
        return QStringLiteral("C_BirthdayCalendarID");
    if (Is(ATargetFieldName, "AnniversaryLunarFlag"))
        return QStringLiteral("C_AnniversaryCalendarID");
    return TImportInfoHelper::GetActualFieldName(ATargetFieldName);
}

void TImportContactHelper::DoPrepareSaveRecord(TInfoObject& ARecord)
{
    if (auto* contact = dynamic_cast<TContact*>(&ARecord)) {
        // The name read from the file has the last word: it is set again when the contact's full
        // name no longer equals it. Setting it here, after the columns, makes their order in the
        // file unimportant.
        if (!FFullName.isEmpty() && contact->FullName() != FFullName)
            contact->SetFullName(FFullName);
        TField& gender = contact->FieldByName(QStringLiteral("C_Gender"));
        if (gender.IsNull() || !TContactTypesUtils::GenderTypeInRange(gender.AsInteger()))
            contact->SetGender(TGenderType::gtUnknown);
        // Cuts the time off a contact's date and checks it against that date's own calendar. This
        // waits until the columns are written, because the lunar flag may stand behind the date in
        // the file. Birthday and anniversary each have their own calendar id.
        const auto keepInRange = [&](const char* ADateField, const char* ACalendarField) {
            TField& date = contact->FieldByName(QLatin1String(ADateField));
            if (date.IsNull() || date.AsDateTime() == NullDateTime)
                return;
            date.SetAsDateTime(std::floor(date.AsDateTime()));
            const TField& calendarID = contact->FieldByName(QLatin1String(ACalendarField));
            TCalendarMgr* calendars = TCalendarMgr::Sole(false);
            TCalendar* calendar =
                calendars ? (calendarID.IsNull() ? calendars->GregorianCalendar()
                                                 : calendars->ItemByCalendarID(calendarID.AsInteger()))
                          : nullptr;
            TCalendarArithmetic* arithmetic = calendar ? calendar->CalendarArithmetic() : nullptr;
            // Here an unusable date becomes NullDateTime, which the test at the top also takes for
            // no date; the start and end of events and tasks become null instead. Without a
            // calendar the date stays as read.
            if (arithmetic && !arithmetic->InRange(date.AsDateTime()))
                date.SetAsDateTime(NullDateTime);
        };
        keepInRange("C_Birthday", "C_BirthdayCalendarID");
        keepInRange("C_Anniversary", "C_AnniversaryCalendarID");
    }
    TImportInfoHelper::DoPrepareSaveRecord(ARecord);
}

void TImportDiaryHelper::DoPrepareSaveRecord(TInfoObject& ARecord)
{
    TDataSet& row = *ARecord.DataHolder()->DataSet();
    if (TField* date = row.FindField(QStringLiteral("C_Date")); date && !date->IsNull())
        date->SetAsDateTime(std::floor(date->AsDateTime()));
    TField* first = row.FindField(QStringLiteral("C_IconKind"));
    TField* second = row.FindField(QStringLiteral("C_IconKind2"));
    // The first column is for the weather icon and the second for the emotion icon. A file may
    // hold them the other way round, so each column takes its own value if that is of the right
    // sort, else the value of the other column, else the general icon.
    if (first && second) {
        const auto kindOf = [](const TField* AField) {
            // A null or unknown number is read as the general icon, so the cast below yields a
            // value within the enumeration's range.
            const int value = AField->IsNull() ? 0 : AField->AsInteger();
            return value >= 0 && value <= int(TDiaryIconKind::dikLove) ? static_cast<TDiaryIconKind>(value)
                                                                        : TDiaryIconKind::dikGeneral;
        };
        // Both values are read before either field is written. An emotion in the first column and
        // a weather in the second can so change places without one overwriting the other.
        const TDiaryIconKind readFirst = kindOf(first);
        const TDiaryIconKind readSecond = kindOf(second);
        TDiaryIconKind weather = readFirst;
        if (!TDiaryUtils::IsWeatherIconKind(weather) || weather == TDiaryIconKind::dikGeneral)
            weather = TDiaryUtils::IsWeatherIconKind(readSecond) ? readSecond : TDiaryIconKind::dikGeneral;
        TDiaryIconKind emotion = readSecond;
        if (!TDiaryUtils::IsEmotionIconKind(emotion) || emotion == TDiaryIconKind::dikGeneral)
            emotion = TDiaryUtils::IsEmotionIconKind(readFirst) ? readFirst : TDiaryIconKind::dikGeneral;
        first->SetAsInteger(int(weather));
        second->SetAsInteger(int(emotion));
    }
    TImportNoteHelper::DoPrepareSaveRecord(ARecord);
}

void TImportEmailAccountHelper::DoPrepareSaveRecord(TInfoObject& ARecord)
{
    // An account without a usable authentication type is saved as having none.
    if (TField* type = ARecord.DataHolder()->DataSet()->FindField(QStringLiteral("C_OutgoingAuthenticationType"));
        type && (type->IsNull() || !IsAuthenticationTypeInRange(type->AsInteger())))
        type->SetAsInteger(int(TAuthenticationType::atNone));
    TImportInfoHelper::DoPrepareSaveRecord(ARecord);
}

void TImportNoteHelper::SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                                      const QVariant& AValue)
{
    // The plain text is the source for the formatted content and, where the table has that column,
    // for the brief. An empty column name tells ImportFromText that there is no brief to fill.
    if (Is(ATargetFieldName, "C_ContentPlainText")) {
        TDataSet& row = *ARecord.DataHolder()->DataSet();
        const bool hasBrief = row.FindField(QStringLiteral("C_ContentBrief")) != nullptr;
        TRichViewUtils::ImportFromText(AValue.toString(), row, nullptr, QStringLiteral("C_ContentPlainText"),
                                       hasBrief ? QStringLiteral("C_ContentBrief") : QString(),
                                       QStringLiteral("C_Content"));
        return;
    }
    TImportInfoHelper::SetFieldValue(ARecord, AField, ATargetFieldName, AValue);
}

// To be called before an import starts; a kind that is not registered by then is imported by the
// plain helper, without its special targets and checks.
void RegisterImportInfoHelpers()
{
    for (const auto& helper : KindHelpers)
        TImportInfoHelper::RegisterImportInfoHelper(QLatin1String(helper.ClassName), helper.Make());
}

void UnregisterImportInfoHelpers()
{
    for (const auto& helper : KindHelpers)
        TImportInfoHelper::UnregisterImportInfoHelper(QLatin1String(helper.ClassName));
}

// ---- TImporter

TImportResult TImporter::Execute(const IImportFieldMappingPtr& AFieldMapping,
                                 const IImportDataProviderPtr& ADataProvider, const TOnProgressEvent& AOnProgress,
                                 bool AInfoIsPrivate, int32_t AImportToFolderID, int32_t AImportToInfoTypeID,
                                 const IImportOriginalDataParserPtr& ADataParser)
{
    TImporter importer(AFieldMapping, ADataProvider, AOnProgress, AInfoIsPrivate, AImportToFolderID,
                       AImportToInfoTypeID, ADataParser);
    return importer.Execute();
}

// Checks what the run needs before any data is touched; a missing part or an unknown kind raises
// EInvalidOperation.
TImporter::TImporter(const IImportFieldMappingPtr& AFieldMapping, const IImportDataProviderPtr& ADataProvider,
                     const TOnProgressEvent& AOnProgress, bool AInfoIsPrivate, int32_t AImportToFolderID,
                     int32_t AImportToInfoTypeID, const IImportOriginalDataParserPtr& ADataParser)
    : FFieldMapping(AFieldMapping)
    , FDataProvider(ADataProvider)
    , FDataParser(ADataParser)
    , FOnProgress(AOnProgress)
    , FInfoIsPrivate(AInfoIsPrivate)
    , FImportToFolderID(AImportToFolderID)
    , FImportToInfoTypeID(AImportToInfoTypeID)
{
    if (!FFieldMapping || !FDataProvider || !FDataParser)
        throw EInvalidOperation(QStringLiteral("The import lacks its mapping, file or value parser"));
    // One entry per file column, in file order and empty for a column without a target.
    // PrepareColumns keeps this order, so the index of an entry is also the index for
    // GetFieldValue.
    for (int i = 0; i < FDataProvider->GetFieldCount(); ++i)
        FTargetFieldNames.append(FFieldMapping->GetTargetFieldName(FDataProvider->GetFieldName(i)));
    FInfoClass = TInfoTypeMgr::GetInfoClass(FImportToInfoTypeID);
    if (!FInfoClass)
        throw EInvalidOperation(QStringLiteral("Records of kind %1 cannot be imported").arg(FImportToInfoTypeID));
    FImportInfoHelper = TImportInfoHelper::CreateImportInfoHelper(FInfoClass);
    FImportInfoHelper->SetDataParser(FDataParser);
}

TImporter::~TImporter() = default;

// True means that the user wants to stop. Without a progress handler the run cannot be cancelled.
bool TImporter::Progress(int APosition)
{
    bool abort = false;
    if (FOnProgress)
        FOnProgress(APosition, FDataProvider->GetRecordCount(), abort);
    return abort;
}

TImportResult TImporter::Execute()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    TqvConnectionBase* conn = dbFile && dbFile->Active() ? dbFile->Conn() : nullptr;
    if (!conn)
        throw EInvalidOperation(QStringLiteral("No data file is open"));

    TImportResult result;
    // Opened before the folders are read and held until the end, so a cancel takes back every
    // record and folder of the run.
    TqvTransactionScope trans(*conn);
    // The kind's folders as they are inside the run's transaction.
    FInfoTypeFolders.clear();
    FInfoTypeDefaultFolderID = NullID;
    IDataSetSourcePtr folders = TFolderGateway::FindAllByInfoTypeID(FImportToInfoTypeID, TqvDataSetType::dstReader);
    for (folders->First(); !folders->Eof(); folders->Next()) {
        const TField& parent = folders->FieldByName(QStringLiteral("C_ParentID"));
        const int32_t id = folders->FieldByName(QStringLiteral("C_ID")).AsInteger();
        FInfoTypeFolders.append({id, parent.IsNull() ? NullID : parent.AsInteger(),
                                 folders->FieldByName(QStringLiteral("C_Name")).AsString()});
        const TField& isDefault = folders->FieldByName(QStringLiteral("C_IsDefault"));
        // A kind without a default folder keeps NullID here, and ImportRecord then sets no folder
        // unless one was chosen or found.
        if (!isDefault.IsNull() && isDefault.AsBoolean())
            FInfoTypeDefaultFolderID = id;
    }

    PrepareColumns(*conn);
    // New contacts take their defaults from the settings: read once for the run.
    TOptions::TReadOnceScope settings(*TOptions::Sole());

    auto cancel = [&] {
        trans.Rollback();
        // A fresh result, because the counts gathered so far describe records that the rollback
        // has just removed.
        TImportResult cancelled;
        cancelled.Cancelled = true;
        return cancelled;
    };
    // A record needs a save point of its own only where it writes more than
    // its save: the folders its folder column creates. The save writes the
    // row and everything that belongs to it under a save point of its own.
    const bool foldersFromFile = std::any_of(
        FColumns.cbegin(), FColumns.cend(), [](const TColumn& AColumn) { return AColumn.Kind == TColumnKind::Folder; });
    if (Progress(0))
        return cancel();
    int done = 0;
    for (FDataProvider->First(); !FDataProvider->Eof(); FDataProvider->Next()) {
        // Folders are appended to the list as they are made, so its length is enough to undo a
        // failed record: with 8 folders known and 2 made for the record, the list is cut back from
        // 10 to 8.
        const qsizetype knownFolders = FInfoTypeFolders.size();
        try {
            // Declared inside the try block so that an exception destroys it, and with it the
            // record's save point, before the handler runs.
            std::optional<TqvTransactionScope> record;
            if (foldersFromFile)
                record.emplace(*conn);
            // Local to the record: what it could not take is added to the result only after it has
            // been saved, so a skipped record counts as skipped and not as unread values too.
            QList<TImportUnreadValue> unread;
            ImportRecord(done + 1, unread);
            if (record)
                record->Commit();
            ++result.ImportedCount;
            // The values an imported record could not take are told.
            result.UnreadValueCount += static_cast<int>(unread.size());
            // The list is capped while UnreadValueCount goes on counting, so the count can be
            // larger than the list.
            for (const TImportUnreadValue& value : std::as_const(unread))
                if (result.UnreadValues.size() < TImportResult::MaxUnreadValuesKept)
                    result.UnreadValues.append(value);
        } catch (...) {
            // The record's save point is rolled back: nothing of it remains,
            // not even the folders its path created.
            FInfoTypeFolders.resize(knownFolders);
            // One bad record does not end the run. The list was cut back first, since a later
            // record with the same path would otherwise be linked to a folder that no longer
            // exists.
            ++result.SkippedCount;
        }
        // The row is written (or given up): the set keeps no copy of it.
        TDataSet& table = *FInfoTable->DataSet();
        table.Cancel();
        table.DropRows();
        ++done;
        if (Progress(done))
            return cancel();
    }
    // The last chance to cancel before the commit. It is also reached when the file has no
    // records.
    if (Progress(FDataProvider->GetRecordCount()))
        return cancel();
    trans.Commit();
    return result;
}

// Works out per file column what ImportRecord has to do, so that names are compared and fields
// looked up once and not for each record. It runs inside the transaction, before the first row is
// inserted.
void TImporter::PrepareColumns(TqvConnectionBase& AConn)
{
    // Yes/No columns are small integers of a Boolean domain: they read the
    // file's text as a Boolean.
    QSet<QString> booleanColumns;
    // Asks Firebird's system tables which columns use the Boolean domain, because the field type
    // alone shows a small integer. Names are stored there padded and, unless quoted, in upper
    // case, hence the trimming and the upper-case table name.
    IDataSetSourcePtr booleans = AConn.ExecuteReader(
        QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) AS C_Name FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ") +
        AConn.StrToSQL(FInfoClass->DomainClass()->GetPhysicalTableName().toUpper()) +
        QStringLiteral(" AND RDB$FIELD_SOURCE = 'D_BOOLEAN'"));
    for (booleans->First(); !booleans->Eof(); booleans->Next())
        booleanColumns.insert(booleans->FieldByName(QStringLiteral("C_Name")).AsString().trimmed().toUpper());

    // One row set of the kind's table for the whole run; its fields stay, so
    // each column finds its field once.
    FInfoTable = AConn.CreateDataHolder(FInfoClass->DomainClass()->GetActualTableName(), true);
    TDataSet& table = *FInfoTable->DataSet();
    FColumns.clear();
    for (const QString& target : std::as_const(FTargetFieldNames)) {
        TColumn column;
        column.Target = target;
        // Columns without a target are skipped, and so are those naming the creator, the modifier
        // or the assigned user: these are not taken from a file.
        if (target.isEmpty() || target.compare(QLatin1String("C_Creator"), Qt::CaseInsensitive) == 0 ||
            target.compare(QLatin1String("C_Modifier"), Qt::CaseInsensitive) == 0 ||
            target.compare(QLatin1String("C_AssignedTo"), Qt::CaseInsensitive) == 0) {
            column.Kind = TColumnKind::Skip;
        } else if (target.compare(QLatin1String("C_FolderID"), Qt::CaseInsensitive) == 0) {
            column.Kind = TColumnKind::Folder;
        } else {
            column.Kind = TColumnKind::Value;
            // The helpers keep no state: a target writes the same column in
            // every record.
            column.ActualName = FImportInfoHelper->GetActualFieldName(target);
            // The pointer belongs to the row set and is used for every record, so FInfoTable must
            // stay the same object until the run ends. It is null when the table has no such
            // column; ImportRecord then passes the value over without reporting it.
            column.Field = table.FindField(column.ActualName);
            column.IsBoolean = booleanColumns.contains(column.ActualName.toUpper());
        }
        // Skipped columns are added as well: dropping one would shift the others against the
        // file's field indexes.
        FColumns.append(column);
    }
}

// Builds and saves one record. The order matters: the helper's defaults come before the values,
// its checks after the values and before the save. An exception leaves the method and makes
// Execute skip the record. ARecord is the 1-based number used in the list of unread values.
void TImporter::ImportRecord(int ARecord, QList<TImportUnreadValue>& AUnread)
{
    // A new row of the kind's table, and the record over it.
    FInfoTable->DataSet()->Insert();
    TDomainObjectPtr<> object = FInfoClass->DomainClass()->Create(FInfoTable, false, true, false, false);
    auto* record = dynamic_cast<TInfoObject*>(object.get());
    if (!record)
        throw EInvalidOperation(QStringLiteral("The kind's records cannot be imported"));
    record->EnsureEditMode();
    record->SetIsPrivate(FInfoIsPrivate);
    FImportInfoHelper->DoInitNewRecord(*record);
    // Without a chosen folder the record goes to the kind's default folder.
    int32_t folderID = FImportToFolderID != NullID ? FImportToFolderID : FInfoTypeDefaultFolderID;
    // Values are written in file order, so the helper sees what earlier columns left in the
    // record.
    for (int i = 0; i < FColumns.size(); ++i) {
        const TColumn& column = FColumns.at(i);
        switch (column.Kind) {
        case TColumnKind::Skip:
            break;
        case TColumnKind::Folder: {
            // A folder the user may not make leaves the record where a record
            // without one goes, and is told.
            const QString path = FDataProvider->GetFieldValue(i).toString();
            // The test is whether there is an answer, not whether the id is set: the answer may be
            // NullID when the kind has no default folder. If several columns give a folder, the
            // last one counts.
            if (const std::optional<int32_t> found = ResolveFolderPath(path))
                folderID = *found;
            else
                AUnread.append({ARecord, FDataProvider->GetFieldName(i), path});
            break;
        }
        case TColumnKind::Value:
            if (column.Field) {
                const QVariant value = FDataProvider->GetFieldValue(i);
                if (!WriteValue(*record, column, value))
                    AUnread.append({ARecord, FDataProvider->GetFieldName(i), value.toString()});
            }
            break;
        }
    }
    // The list is cleared first so that the record ends up in this one folder and not also in one
    // it was created with.
    if (folderID != NullID) {
        record->Folders()->Clear();
        record->Folders()->Add(folderID, QString(), folderID == FInfoTypeDefaultFolderID);
    }
    // Comes after the last column, because the checks compare fields with each other, such as
    // start with end or a date with its calendar.
    FImportInfoHelper->DoPrepareSaveRecord(*record);
    // The row, its folder link, its reminder rows and a contact's birthday and
    // anniversary events, through the kind's mapper. The views are not told
    // record by record: the caller refreshes them once the run committed (new
    // folders and the reminder rows are still told).
    {
        TDataMapper::TBulkSaveScope bulk;
        record->Save();
    }
    FImportInfoHelper->DoAfterSaveRecord(*record);
}

// Converts one value by the type of its column and lets the helper write it. The answer is false
// when the value has to be listed as unread, which is why each failed conversion returns blank:
// "abc" in a date column is told, "  " is not.
bool TImporter::WriteValue(TInfoObject& ARecord, const TColumn& AColumn, const QVariant& AValue)
{
    // A value that cannot be read or written leaves the field as it was and
    // is told, unless it is blank: a blank value gives nothing to read.
    const bool blank =
        AValue.isNull() || (AValue.typeId() == QMetaType::QString && AValue.toString().trimmed().isEmpty());
    try {
        const QString& column = AColumn.ActualName;
        TField& target = *AColumn.Field;
        IImportOriginalDataParser& parser = *FDataParser;
        const TFieldType type = target.DataType();
        QVariant converted;
        switch (type) {
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime: {
            double value = 0;
            if (!parser.AsDateTime(column, AValue, value))
                return blank;
            converted = value;
            break;
        }
        case TFieldType::ftBoolean: {
            bool value = false;
            if (!parser.AsBoolean(column, AValue, value))
                return blank;
            converted = value;
            break;
        }
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger: {
            int32_t value = 0;
            bool flag = false;
            // Yes/No columns are stored as 1 and 0, so a text that the parser takes for yes
            // becomes 1.
            if (AColumn.IsBoolean) {
                if (!parser.AsBoolean(column, AValue, flag))
                    return blank;
                converted = int32_t(flag ? 1 : 0);
                break;
            }
            // A text that is no number is passed on unchanged, because some targets of integer
            // columns are not numbers in the file: a reminder date becomes minutes and a lunar
            // flag becomes a calendar id. The helper reads such a text itself.
            converted = parser.AsInteger(column, AValue, value) ? QVariant(value) : AValue;
            break;
        }
        case TFieldType::ftLargeint: {
            int64_t value = 0;
            if (!parser.AsInt64(column, AValue, value))
                return blank;
            // The cast is needed because int64_t is long on some platforms, and QVariant has no
            // constructor for long.
            converted = QVariant(qlonglong(value));
            break;
        }
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftBCD: {
            double value = 0;
            if (!parser.AsFloat(column, AValue, value))
                return blank;
            converted = value;
            break;
        }
        default:
            if (IsTextType(type)) {
                QString value;
                if (!parser.AsString(column, AValue, value))
                    return blank;
                converted = value;
            } else {
                converted = AValue;
            }
        }
        // The helper gets the target and not the column's real name, since only the target tells a
        // start date from a start time.
        FImportInfoHelper->SetFieldValue(ARecord, target, AColumn.Target, converted);
        return true;
    } catch (...) {
        // Not raised on: the field keeps what the new row had.
        return blank;
    }
}

// Splits at "|", with "||" standing for one "|" within a name: "Work|A||B" gives "Work" and "A|B".
// Pairs are taken from the left, so "a|||b" gives "a|" and "b". There is always at least one part,
// an empty one for an empty path, which lets ResolveFolderPath use first().
QStringList TImporter::SplitFolderPath(const QString& APath)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < APath.size(); ++i) {
        if (APath.at(i) == QLatin1Char('|')) {
            if (i + 1 < APath.size() && APath.at(i + 1) == QLatin1Char('|')) {
                current += QLatin1Char('|');
                ++i;
                continue;
            }
            parts.append(current);
            current.clear();
            continue;
        }
        current += APath.at(i);
    }
    parts.append(current);
    return parts;
}

// Walks down the path from the top level and makes the folders that are missing. No answer means
// that a folder was needed which the user may not create; a folder found higher up the path is not
// used in its place.
std::optional<int32_t> TImporter::ResolveFolderPath(const QString& APath)
{
    const QStringList parts = SplitFolderPath(APath);
    // A single name may mean the default folder, under its fixed English name or the name the
    // program has for this kind. In a longer path these names are ordinary folders.
    if (parts.size() == 1) {
        const QString name = parts.first().trimmed();
        if (name.compare(QLatin1String("Default Group"), Qt::CaseInsensitive) == 0 ||
            name.compare(TInfoTypeMgr::GetDefaultFolderName(FImportToInfoTypeID), Qt::CaseInsensitive) == 0)
            return FInfoTypeDefaultFolderID;
    }
    int32_t result = FInfoTypeDefaultFolderID;
    int32_t parent = NullID;
    for (const QString& part : parts) {
        const QString name = part.trimmed();
        // An empty part ends the path: "Work| |X" gives "Work", and a blank path gives the default
        // folder.
        if (name.isEmpty())
            break;
        int32_t found = NullID;
        for (const TFolderEntry& folder : std::as_const(FInfoTypeFolders)) {
            // The parent is compared too, since folders of the same name may exist in different
            // branches. The top level has NullID as its parent.
            if (folder.ParentID == parent && folder.Name.compare(name, Qt::CaseInsensitive) == 0) {
                found = folder.ID;
                break;
            }
        }
        if (found == NullID) {
            // The right is checked only when a folder has to be made, so a user without it can
            // still import into folders that exist.
            if (!TUserRights::CanEditGroup())
                return std::nullopt;
            TDomainObjectPtr<TFolder> folder = TFolder::Create(NullID, false);
            folder->EnsureEditMode();
            folder->SetInfoTypeID(FImportToInfoTypeID);
            folder->SetParentID(parent);
            folder->FieldByName(QStringLiteral("C_Name")).SetAsString(name);
            // Saved at once, because the next part of the path needs this folder's key as its
            // parent.
            folder->Save();
            found = folder->Key();
            // Later records with the same path find the folder here and do not make it again.
            // Execute takes the entry out if this record fails.
            FInfoTypeFolders.append({found, parent, name});
        }
        result = found;
        parent = found;
    }
    return result;
}
