/*
 * Turns the rows of a data set into lines of text and passes them to a file writer.
 * TExporter::Execute asks a helper, chosen by record class name, which column and caption belong
 * to a field; then, row by row, the helper gives the value and the formatter makes it text.
 * Derived helpers answer for their own pseudo-fields and pass other names up to the base class.
 * The report flag changes captions and values, so a field can give different text in a printed
 * report and in a data file. The registry of helpers must be filled before a run, or the base
 * helper is used.
 */
#include "Exporter.h"

#include "Calendar.h"
#include "CalendarMgr.h"
#include "DateTimeCore.h"
#include "EventTaskBase.h"
#include "Folder.h"
#include "InfoTypes.h"
#include "MemDataSet.h"
#include "Format.h"
#include "FormatDateTime.h"
#include "LunarCalendar.h"
#include "OptionTypes.h"
#include "ScopeGuards.h"
#include "StateKeepers.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "qvDateUtils.h"
#include "qvErrorReport.h"
#include "qvRichViewUtils.h"
#include "qvTypes.h"
#include "RecurrenceInfo.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace {

// Field names match without regard to case, so "c_folderid" and "C_FolderID" select the same
// branch.
bool Is(const QString& AName, const char* AWanted)
{
    return AName.compare(QLatin1String(AWanted), Qt::CaseInsensitive) == 0;
}

// A function-local static exists from its first use, so registration works however early it is
// called.
QHash<QString, TExportInfoHelper::TCreate>& Helpers()
{
    static QHash<QString, TExportInfoHelper::TCreate> helpers;
    [[maybe_unused]] static const bool kept = KeepState(helpers);
    return helpers;
}

// The query has no sort order, so for a record linked to several folders the result is whichever
// link row comes first. NullID stands both for no link row and for a link without a folder.
int32_t FirstFolderOfRecord(int32_t AInfoTypeID, int32_t AInfoID)
{
    // Both numbers are keys, formatted as numbers.
    IDataSetSourcePtr links =
        TXoDataGateway::FindByWhere(TAssociatedInfoTypeUtils::TableName(TAssociatedInfoType::iaitFolder),
                                    Format(QStringLiteral("C_InfoTypeID=%d AND C_InfoID=%d"), AInfoTypeID, AInfoID),
                                    TqvDataSetType::dstReader, QStringLiteral("C_FolderID"));
    links->First();
    if (links->Eof() || links->FieldByName(QStringLiteral("C_FolderID")).IsNull())
        return NullID;
    return links->FieldByName(QStringLiteral("C_FolderID")).AsInteger();
}

TDateTime DateTimeOf(const TField& AField)
{
    return AField.AsDateTime();
}

// A TDateTime counts days and its fraction is the time of day: 45000.0 is midnight, 45000.5 is
// noon.
bool IsMidnight(TDateTime AValue)
{
    return AValue == std::trunc(AValue);
}

// S and E are both at midnight and differ.
bool IsWholeDayRange(TDataSet& ADataSet)
{
    const TField& start = ADataSet.FieldByName(QStringLiteral("C_StartTime"));
    const TField& end = ADataSet.FieldByName(QStringLiteral("C_EndTime"));
    if (start.IsNull() || end.IsNull())
        return false;
    const TDateTime s = DateTimeOf(start);
    const TDateTime e = DateTimeOf(end);
    // With start 45000 and end 45001 this is true. An event that starts and ends at the same
    // midnight has no length and is not taken as a whole day.
    return IsMidnight(s) && IsMidnight(e) && s != e;
}

QVariant DatePart(TDateTime AValue)
{
    return QVariant(DateTimeToQDate(AValue));
}

QVariant TimePart(TDateTime AValue)
{
    return QVariant(DateTimeToQTime(AValue));
}

} // namespace

// ---- TExportInfoHelper

TExportInfoHelper::TExportInfoHelper(int32_t AInfoTypeID, bool AExportForReport)
    : FInfoTypeID(AInfoTypeID)
    , FExportForReport(AExportForReport)
    , FFolderOfRecord(FirstFolderOfRecord)
{
}

QString TExportInfoHelper::GetActualFieldName(const QString& AFieldName) const
{
    // The folder is not read from a column of the row. The record's key is handed on instead, and
    // GetFieldValue uses it to look up the folder link.
    if (Is(AFieldName, "C_FolderID"))
        return QStringLiteral("C_ID");
    return AFieldName;
}

QString TExportInfoHelper::GetActualDisplayName(const QString&, const QString& ADisplayName) const
{
    return ADisplayName;
}

QVariant TExportInfoHelper::ValueOf(const TField& AField)
{
    if (AField.IsNull())
        return QVariant();
    switch (AField.DataType()) {
    case TFieldType::ftDate:
        return QVariant(DateTimeToQDate(AField.AsDateTime()));
    case TFieldType::ftTime:
        return QVariant(DateTimeToQTime(AField.AsDateTime()));
    case TFieldType::ftDateTime: {
        // A stored time is a wall-clock time of no zone: kept as it is, never
        // passed through the local zone (which reads the zone file for every
        // value and made dates the larger part of an export's time).
        const TDateTime value = AField.AsDateTime();
        // Qt::UTC is here only so that Qt does no zone arithmetic. Code that converts this value
        // to local time would shift the stored hour.
        return QVariant(QDateTime(DateTimeToQDate(value), DateTimeToQTime(value), Qt::UTC));
    }
    default:
        return AField.Value();
    }
}

// AColumnName must be what GetActualFieldName returned for the same AFieldName: the folder branch
// reads the record's key from it. Derived helpers handle their own fields first and end up here
// for the others.
QVariant TExportInfoHelper::GetFieldValue(TDataSet& ADataSet, const QString& AColumnName, const QString& AFieldName)
{
    if (Is(AFieldName, "C_Comment"))
        return TRichViewUtils::GetPlainText(ADataSet, AColumnName, false);
    const TField& field = ADataSet.FieldByName(AColumnName);
    if (Is(AFieldName, "C_FolderID")) {
        // A record without a key, or an empty lookup function, gives an empty text and not the
        // invalid variant.
        if (field.IsNull() || !FFolderOfRecord)
            return QString();
        const int32_t folderID = FFolderOfRecord(FInfoTypeID, field.AsInteger());
        if (folderID == NullID)
            return QString();
        // The folders are loaded at the first record that has one and kept as long as the helper
        // lives. Folder changes made after that do not show in the paths.
        if (!FGroups)
            FGroups = TFolderGateway::FindAllByInfoTypeID(FInfoTypeID, TqvDataSetType::dstOffline);
        return FolderPath(*FGroups->DataSet(), folderID);
    }
    return ValueOf(field);
}

// Climbs from the folder to its ancestors and puts each name in front, so the top level comes
// first. The walk moves the cursor of AGroups and does not put it back.
QString TExportInfoHelper::FolderPath(TDataSet& AGroups, int32_t AFolderID)
{
    QStringList names;
    QSet<int32_t> passed;
    int32_t id = AFolderID;
    // The set of passed keys ends a walk through folders that are each other's parent: with 5
    // under 6 and 6 under 5 the path has two names, and without the set the loop would not end.
    while (id != NullID && !passed.contains(id) && AGroups.Locate(QStringLiteral("C_ID"), id)) {
        passed.insert(id);
        const TField& isDefault = AGroups.FieldByName(QStringLiteral("C_IsDefault"));
        if (!isDefault.IsNull() && isDefault.AsBoolean()) {
            names.prepend(QStringLiteral("Default Group"));
        } else {
            QString name = AGroups.FieldByName(QStringLiteral("C_Name")).AsString();
            // Doubling keeps a bar inside a name apart from the separator: folder "a|b" under
            // "Top" gives "Top|a||b".
            name.replace(QLatin1Char('|'), QLatin1String("||"));
            names.prepend(name);
        }
        const TField& parent = AGroups.FieldByName(QStringLiteral("C_ParentID"));
        id = parent.IsNull() ? NullID : parent.AsInteger();
    }
    return names.join(QLatin1Char('|'));
}

// Keys are stored in upper case, and the two functions below convert the name in the same way.
// Registering a name again replaces its earlier function.
void TExportInfoHelper::RegisterExportInfoHelper(const QString& AInfoClassName, TCreate ACreate)
{
    Helpers().insert(AInfoClassName.toUpper(), std::move(ACreate));
}

void TExportInfoHelper::UnregisterExportInfoHelper(const QString& AInfoClassName)
{
    Helpers().remove(AInfoClassName.toUpper());
}

std::unique_ptr<TExportInfoHelper> TExportInfoHelper::CreateExportInfoHelper(const QString& AInfoClassName,
                                                                             int32_t AInfoTypeID, bool AExportForReport)
{
    const auto it = Helpers().constFind(AInfoClassName.toUpper());
    // A name registered with an empty function is treated like an unknown name, since calling an
    // empty std::function would throw.
    if (it != Helpers().constEnd() && *it)
        return (*it)(AInfoTypeID, AExportForReport);
    return std::make_unique<TExportInfoHelper>(AInfoTypeID, AExportForReport);
}

// ---- Events and tasks

bool TExportEventTaskHelper::IsReminderField(const QString& AFieldName)
{
    return Is(AFieldName, "ReminderOnOff") || Is(AFieldName, "ReminderDate") || Is(AFieldName, "ReminderTime");
}

// The switch reads the remind type, while date and time both read the offset in minutes. The event
// helper relies on this split, because its GetFieldValue takes the meaning of the number from the
// field name.
QString TExportEventTaskHelper::GetActualFieldName(const QString& AFieldName) const
{
    if (Is(AFieldName, "ReminderOnOff"))
        return QStringLiteral("C_RemindType");
    if (Is(AFieldName, "ReminderDate") || Is(AFieldName, "ReminderTime"))
        return QStringLiteral("C_RemindBeforeMinutes");
    return TExportInfoHelper::GetActualFieldName(AFieldName);
}

QVariant TExportEventTaskHelper::GetFieldValue(TDataSet& ADataSet, const QString& AColumnName,
                                              const QString& AFieldName)
{
    if (Is(AFieldName, "C_RecurrencePattern"))
        return RecurrenceText(ADataSet);
    return TExportInfoHelper::GetFieldValue(ADataSet, AColumnName, AFieldName);
}

// Copies the current row into a data set of its own and lets a record object of the kind describe
// the recurrence. An unknown kind, or one whose record is not a TEventTaskBase, gives the invalid
// variant.
QVariant TExportEventTaskHelper::RecurrenceText(TDataSet& ADataSet) const
{
    const TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(InfoTypeID());
    if (infoClass == nullptr)
        return QVariant();
    auto row = std::make_unique<TMemDataSet>();
    // The structure has to be there before the data set is created, and the data set before the
    // row is added. The values are matched by position, so they are collected in the field order
    // of the source.
    row->CopyStructure(ADataSet);
    row->CreateDataSet();
    QVariantList values;
    values.reserve(ADataSet.FieldCount());
    for (int i = 0; i < ADataSet.FieldCount(); ++i)
        values.append(ADataSet.Fields()[i]->Value());
    row->AppendRecord(values);
    // The holder takes over the copied row, so the record object below works on it and not on the
    // exported data set.
    const IDataSetSourcePtr holder = TDataSetSource::Create(std::move(row));
    const TDomainObjectPtr<> object = infoClass->DomainClass()->Create(holder, false, false, false, true);
    const auto* record = dynamic_cast<const TEventTaskBase*>(object.get());
    if (record == nullptr)
        return QVariant();
    return record->CreateRecurrenceInfo()->GetDescriptionOfRecurrenceInfo();
}

QString TExportEventHelper::GetActualFieldName(const QString& AFieldName) const
{
    // Two pseudo-fields share one column; GetFieldValue later takes the date or the time out of
    // the same stored value.
    if (Is(AFieldName, "StartTime_Date") || Is(AFieldName, "StartTime_Time"))
        return QStringLiteral("C_StartTime");
    if (Is(AFieldName, "EndTime_Date") || Is(AFieldName, "EndTime_Time"))
        return QStringLiteral("C_EndTime");
    return TExportEventTaskHelper::GetActualFieldName(AFieldName);
}

QString TExportEventHelper::GetActualDisplayName(const QString& AFieldName, const QString& ADisplayName) const
{
    if (ExportForReport() && Is(AFieldName, "StartTime_Date"))
        return QStringLiteral("Date");
    if (ExportForReport() && Is(AFieldName, "StartTime_Time"))
        return QStringLiteral("Time");
    return ADisplayName;
}

QVariant TExportEventHelper::GetFieldValue(TDataSet& ADataSet, const QString& AColumnName, const QString& AFieldName)
{
    const TField& field = ADataSet.FieldByName(AColumnName);
    // A null column goes straight to the inherited code, so an event without a start or end time
    // gives the invalid variant for its date and time parts, and the branches below can read the
    // field without a null check.
    if (field.IsNull())
        return TExportEventTaskHelper::GetFieldValue(ADataSet, AColumnName, AFieldName);
    const bool dateField = Is(AFieldName, "StartTime_Date") || Is(AFieldName, "EndTime_Date");
    const bool timeField = Is(AFieldName, "StartTime_Time") || Is(AFieldName, "EndTime_Time");
    if (dateField) {
        const TDateTime value = DateTimeOf(field);
        // The stored end is the midnight after the last day. An event from 45000 to 45002 covers
        // days 45000 and 45001, so a report shows 45001. Data files keep the stored end date.
        if (ExportForReport() && Is(AFieldName, "EndTime_Date") && IsWholeDayRange(ADataSet))
            return DatePart(value - 1);
        return DatePart(value);
    }
    if (timeField) {
        // A data file gets the plain time of the field's own column. In a report both time fields
        // give the same text, which describes the whole span from start to end.
        if (!ExportForReport())
            return TimePart(DateTimeOf(field));
        const TDateTime s = DateTimeOf(ADataSet.FieldByName(QStringLiteral("C_StartTime")));
        const TDateTime e = DateTimeOf(ADataSet.FieldByName(QStringLiteral("C_EndTime")));
        TXoRSStore* texts = TXoRSStore::Sole();
        // A difference of exactly 1 is a single day; from 45000 to 45002 the difference is 2 and
        // the text is the one for several days.
        if (IsWholeDayRange(ADataSet))
            return e - s == 1 ? texts->WholeDay() : texts->MultiDay();
        return FormatV(texts->StartTimeEndTimeFmt(),
                       {TDateUtils::FormatShortTime(s), TDateUtils::FormatShortTime(e)});
    }
    if (!ExportForReport() && IsReminderField(AFieldName)) {
        // For this field name the column is the remind type, so the number is compared with an
        // enum value and not read as minutes.
        if (Is(AFieldName, "ReminderOnOff"))
            return field.AsInteger() != static_cast<int>(TRemindType::rtNoRemind);
        const TField& start = ADataSet.FieldByName(QStringLiteral("C_StartTime"));
        if (start.IsNull())
            return QVariant();
        // Minutes become a fraction of a day: 90 / 1440 is 0.0625, so a start of 45000.25 (06:00)
        // gives 45000.1875 (04:30). The date has to come from this moment too, because a reminder
        // shortly after midnight can fall on the day before.
        const TDateTime moment = DateTimeOf(start) - field.AsInteger() / (24.0 * 60.0);
        return Is(AFieldName, "ReminderDate") ? DatePart(moment) : TimePart(moment);
    }
    return TExportEventTaskHelper::GetFieldValue(ADataSet, AColumnName, AFieldName);
}

QString TExportTaskHelper::GetActualDisplayName(const QString& AFieldName, const QString& ADisplayName) const
{
    if (ExportForReport() && Is(AFieldName, "C_CompletionPercent"))
        return TXoRSStore::Sole()->ReportTitle_CompletionPercent();
    return ADisplayName;
}

// Reminder fields of a task are worked out from several columns of the row, so AColumnName is not
// used for them. Reports and other fields take the inherited way.
QVariant TExportTaskHelper::GetFieldValue(TDataSet& ADataSet, const QString& AColumnName, const QString& AFieldName)
{
    if (ExportForReport() || !IsReminderField(AFieldName))
        return TExportEventTaskHelper::GetFieldValue(ADataSet, AColumnName, AFieldName);
    const int remindType = ADataSet.FieldByName(QStringLiteral("C_RemindType")).AsInteger();
    if (Is(AFieldName, "ReminderOnOff"))
        return remindType != static_cast<int>(TRemindType::rtNoRemind);
    // The special time and the end time are fetched with FindField and tested for null, so a data
    // set without these columns still gets a reminder from the others.
    const TField* special = ADataSet.FindField(QStringLiteral("C_RemindSpecialTime"));
    TDateTime moment = 0;
    // The moment is chosen in this order: the special time if the type asks for it and one is
    // stored, the start if the type counts from the start, then the end, then the start again.
    // With start 45000.5, end 45001.5 and 360 minutes (0.25), a reminder before the start gives
    // 45000.25 and one counted from the end 45001.25. A special-time reminder without a stored
    // time falls through to the end or start.
    if (remindType == static_cast<int>(TRemindType::rtAtSpecialTime) && special != nullptr && !special->IsNull()) {
        moment = DateTimeOf(*special);
    } else {
        const TField& offsetField = ADataSet.FieldByName(QStringLiteral("C_RemindBeforeMinutes"));
        // A missing offset counts as zero, so the reminder falls on the start or end itself.
        const double offset = offsetField.IsNull() ? 0 : offsetField.AsInteger() / (24.0 * 60.0);
        const TField& start = ADataSet.FieldByName(QStringLiteral("C_StartTime"));
        const TField* end = ADataSet.FindField(QStringLiteral("C_EndTime"));
        if (remindType == static_cast<int>(TRemindType::rtBeforeStartTime) && !start.IsNull())
            moment = DateTimeOf(start) - offset;
        else if (end != nullptr && !end->IsNull())
            moment = DateTimeOf(*end) - offset;
        else if (!start.IsNull())
            moment = DateTimeOf(start) - offset;
        else
            return QVariant();
    }
    return Is(AFieldName, "ReminderDate") ? DatePart(moment) : TimePart(moment);
}

// ---- Contacts

QString TExportContactHelper::GetActualFieldName(const QString& AFieldName) const
{
    if (Is(AFieldName, "BirthdayLunarFlag"))
        return QStringLiteral("C_BirthdayCalendarID");
    if (Is(AFieldName, "AnniversaryLunarFlag"))
        return QStringLiteral("C_AnniversaryCalendarID");
    return TExportInfoHelper::GetActualFieldName(AFieldName);
}

QVariant TExportContactHelper::GetFieldValue(TDataSet& ADataSet, const QString& AColumnName, const QString& AFieldName)
{
    // The column holds a calendar's key; the flag is true when that calendar has the GUID of the
    // lunar calendar. A key that no calendar has gives false, while a null column gives the
    // invalid variant, so "not lunar" and "not set" stay apart.
    if (Is(AFieldName, "BirthdayLunarFlag") || Is(AFieldName, "AnniversaryLunarFlag")) {
        const TField& field = ADataSet.FieldByName(AColumnName);
        if (field.IsNull())
            return QVariant();
        const TCalendar* calendar = TCalendarMgr::Sole()->ItemByCalendarID(field.AsInteger());
        return calendar != nullptr && calendar->CalendarGUID() == TLunarCalendar::CalendarGUID();
    }
    return TExportInfoHelper::GetFieldValue(ADataSet, AColumnName, AFieldName);
}

// Has to run before an export that relies on these helpers. For a class name not registered,
// CreateExportInfoHelper returns the base helper, which knows none of the pseudo-fields for dates,
// reminders or lunar flags.
void RegisterExportInfoHelpers()
{
    TExportInfoHelper::RegisterExportInfoHelper(QStringLiteral("TContact"), [](int32_t AInfoTypeID, bool AForReport) {
        return std::make_unique<TExportContactHelper>(AInfoTypeID, AForReport);
    });
    TExportInfoHelper::RegisterExportInfoHelper(QStringLiteral("TEvent"), [](int32_t AInfoTypeID, bool AForReport) {
        return std::make_unique<TExportEventHelper>(AInfoTypeID, AForReport);
    });
    TExportInfoHelper::RegisterExportInfoHelper(QStringLiteral("TTask"), [](int32_t AInfoTypeID, bool AForReport) {
        return std::make_unique<TExportTaskHelper>(AInfoTypeID, AForReport);
    });
}

void UnregisterExportInfoHelpers()
{
    for (const char* name : {"TContact", "TEvent", "TTask"})
        TExportInfoHelper::UnregisterExportInfoHelper(QLatin1String(name));
}

// ---- TExporter

namespace {

// Puts the data set back as the run found it: on its row, controls enabled,
// scroll handlers in place.
class TFrozenDataSet {
public:
    // The handlers and the bookmark are saved by the initializers, before the body clears the
    // handlers. With them cleared, walking the rows does not run the scroll code of whoever owns
    // the data set.
    explicit TFrozenDataSet(TDataSet& ADataSet)
        : FDataSet(ADataSet)
        , FBeforeScroll(ADataSet.BeforeScroll())
        , FAfterScroll(ADataSet.AfterScroll())
        , FBookmark(ADataSet.GetBookmark())
    {
        FDataSet.DisableControls();
        FDataSet.SetBeforeScroll(nullptr);
        FDataSet.SetAfterScroll(nullptr);
    }
    ~TFrozenDataSet()
    {
        // The handlers and controls come back also when the cursor cannot.
        try {
            // The cursor goes back while the scroll handlers are still cleared, so the jump does
            // not trigger them either.
            if (FDataSet.BookmarkValid(FBookmark))
                FDataSet.GotoBookmark(FBookmark);
        } catch (...) {
            // The error is reported and goes no further: an exception leaving a destructor would
            // end the program.
            ReportHandledError(QStringLiteral("putting the cursor back after an export"));
        }
        FDataSet.SetBeforeScroll(FBeforeScroll);
        FDataSet.SetAfterScroll(FAfterScroll);
        FDataSet.EnableControls();
    }
    // A copy would restore the data set a second time, so copying is ruled out.
    TFrozenDataSet(const TFrozenDataSet&) = delete;
    TFrozenDataSet& operator=(const TFrozenDataSet&) = delete;

private:
    // Only a reference is kept, so the data set must outlive this object.
    TDataSet& FDataSet;
    TDataSetNotifyEvent FBeforeScroll;
    TDataSetNotifyEvent FAfterScroll;
    TBookmark FBookmark;
};

} // namespace

bool TExporter::Execute(int32_t AInfoTypeID, const QString& AInfoClassName, TDataSet& ADataSet,
                        const TOnProgressEvent& AOnProgress, IExportFieldFormatter& AFieldFormatter,
                        IExportFileWriter& AFileWriter, const TExportableFieldInfoDynArray& AExportFields,
                        TGridViewSetting* AGridViewSetting, std::unique_ptr<TExportInfoHelper> AHelper)
{
    const bool forReport = AFileWriter.IsForReport();
    // A helper passed in keeps the report flag it was built with. Only a helper created here takes
    // the flag from the writer.
    std::unique_ptr<TExportInfoHelper> helper =
        AHelper ? std::move(AHelper) : TExportInfoHelper::CreateExportInfoHelper(AInfoClassName, AInfoTypeID, forReport);
    // Captions are changed in a copy, so the caller's list keeps its own. From here on fields and
    // columns run in parallel: index i is the same field in both.
    TExportableFieldInfoDynArray fields = AExportFields;
    QStringList columns;
    for (TExportableFieldInfo& field : fields) {
        field.DisplayName = helper->GetActualDisplayName(field.FieldName, field.DisplayName);
        columns.append(helper->GetActualFieldName(field.FieldName));
    }

    // Months as numbers in files that programs read back: the formatter's own
    // formats, never the program's.
    AFieldFormatter.SetMonthsAsNumbers(!forReport);
    // The destructor switches the months back on every way out: normal end, cancel or exception.
    // It always sets false and does not remember an earlier setting.
    struct TRestoreMonths {
        IExportFieldFormatter& Formatter;
        ~TRestoreMonths() { Formatter.SetMonthsAsNumbers(false); }
    } restoreMonths{AFieldFormatter};

    const int count = ADataSet.RecordCount();
    bool cancelled = false;
    // A cancel, once asked for, stays: a later report cannot take it back.
    auto progress = [&](int APosition) {
        if (!AOnProgress)
            return;
        // The handler is given the current state, so it can see that a cancel has already been
        // asked for.
        bool abort = cancelled;
        AOnProgress(APosition, count, abort);
        cancelled = cancelled || abort;
    };
    // A cancel at position 0 ends the run before the writer has been given anything.
    progress(0);
    if (cancelled)
        return false;

    // The grid settings go first because a writer may need them when it gets the fields: the HTML
    // writer decides in SetFields which columns are visible.
    AFileWriter.SetGridViewSetting(AGridViewSetting);
    AFileWriter.SetFields(fields);
    {
        // A failing row ends the run; what was written so far is saved (a
        // save that fails too is reported: the row's error reaches the caller).
        const TUndoOnError saveOnError(
            [&AFileWriter, &cancelled] {
                // An error that follows a cancel must not create the file after all.
                if (!cancelled)
                    AFileWriter.SaveToFile();
            },
            "saving what an export wrote before an error");

        // Declared after saveOnError and therefore destroyed before it: after an error the data
        // set is back in its old state before the file is saved.
        TFrozenDataSet frozen(ADataSet);
        ADataSet.First();
        int done = 0;
        QStringList texts;
        while (!ADataSet.Eof()) {
            texts.clear();
            for (qsizetype i = 0; i < fields.size(); ++i) {
                const QVariant value = helper->GetFieldValue(ADataSet, columns.at(i), fields.at(i).FieldName);
                texts.append(AFieldFormatter.FormatValue(fields.at(i).FieldName, value));
            }
            AFileWriter.WriteRecord(texts);
            ++done;
            // Reported after the record is handed over, so the position counts finished records. A
            // cancel at 3 of 10 leaves three records in the writer, and they are not saved.
            progress(done);
            if (cancelled)
                break;
            ADataSet.Next();
        }
    }
    // Also reached after a cancel in the loop. For a complete run this is the last chance to
    // cancel before the file is written.
    progress(count);
    if (cancelled)
        return false;
    // Stands outside the scope of saveOnError, so a save that fails here is not tried a second
    // time.
    AFileWriter.SaveToFile();
    return true;
}
