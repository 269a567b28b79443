/*
 * Copies an old Access data file into a newly created Firebird file. StartUpgrade fixes the order:
 * Prepare loads key translations, links and secrets into hashes, then come options, folders, view
 * settings and labels, one step per record kind, the link tables and the generators. The kinds
 * share the row loop in CopyRecords and pass it callbacks that adjust a row before it is posted or
 * add dependent rows after it. Writing runs in transactions on the new connection, and an error
 * rolls back the open one. What cannot be carried over is noted as a loss.
 */
#include "AccessDBFileUpgrader.h"

#include "ContactPhotos.h"
#include "DiaryUtils.h"
#include "Format.h"
#include "ScopeGuards.h"
#include "GeneralFileOptions.h"
#include "GregorianCalendar.h"
#include "LunarCalendar.h"
#include "RecurrenceInfo.h"
#include "RecurrencePatternFactory.h"
#include "StickyNote.h"
#include "StringList.h"
#include "Xo1AccessConversion.h"
#include "XoAccessDBFile.h"
#include "XoDBFileUpgrader.h"
#include "XoFirebirdDBFile.h"
#include "XoMultiLang.h"
#include "XoSerializedPasswords.h"
#include "qvADOConnection.h"
#include "qvAESFacade.h"
#include "qvAttachmentList.h"
#include "qvAttachmentListEx.h"
#include "qvAttachmentUtils.h"
#include "qvDateUtils.h"
#include "qvErrorReport.h"
#include "qvFIBConnection.h"
#include "qvRichViewUtils.h"
#include "qvStrUtils.h"
#include "qvTypes.h"
#include "qvUtils.h"
#include "qvXmlSerializer.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// The record kinds of the upgrade items in the order of the record model's
// kind GUIDs (contact, event, task, diary, note, sticky note, password,
// software registration code, e-mail account, FTP account, favourite URL).
int GUIDIndexOfItem(int AItem)
{
    // Only items 4 and 5 trade places: T_StickyNote is item 4 here but index 5 in the model's
    // list, and T_Note the other way round.
    static const int indexes[TAccessDBFileUpgrader::UpgradeItemCount] = {0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 10};
    return indexes[AItem];
}

// Indexed by upgrade item, so the order has to match GUIDIndexOfItem and GetUpgradeItemTypes, with
// sticky notes before notes.
const char* const KItemTables[TAccessDBFileUpgrader::UpgradeItemCount] = {
    "T_Contact",  "T_Event",       "T_Task",         "T_Diary",      "T_StickyNote", "T_Note",
    "T_Password", "T_SoftRegCode", "T_EmailAccount", "T_FTPAccount", "T_FavoriteURL"};

// Remind types.
enum { rtNoRemind, rtBeforeStartTime, rtBeforeEndTime, rtAtSpecialTime };
// The task state of a completed task.
constexpr int KTaskCompleted = 2;

// The range a stored reminder's times must lie in: 1 January 100 to the last
// moment of 31 December 9999.
constexpr double KMinReminderTime = -657434.0;
// The fraction .99999 of a day is 86399.1 seconds, so the limit falls within the last second of
// that day.
constexpr double KMaxReminderTime = 2958465.99999;

// A column the row lacks gives an invalid QVariant, for which isNull() is true and toInt() gives
// 0. Callers can therefore treat a missing column and a null one alike.
QVariant ValueOf(TDataSet& ASet, const char* AName)
{
    TField* field = ASet.FindField(QLatin1String(AName));
    return field ? field->Value() : QVariant();
}

// A column the target lacks is passed over without an error, which lets shared code such as
// SetCommonColumns serve tables with different columns.
void SetField(TDataSet& ASet, const char* AName, const QVariant& AValue)
{
    if (TField* field = ASet.FindField(QLatin1String(AName)))
        field->SetValue(AValue);
}

// Access allowed a record without a label; the new file gives it the first
// label ("None"), as its column's default does.
void NoLabelIsTheDefaultLabel(TDataSet& ARow)
{
    // Only a null is replaced, so a label copied from the old row stays. Tables without the column
    // are left alone, which is why CopyRecords can call this for every kind.
    if (TField* label = ARow.FindField(QStringLiteral("C_LabelID")); label && label->IsNull())
        label->SetAsInteger(1);
}

// An integer column's value when it lies in [AMin, AMax]; no value for a
// column the row lacks, a null, or a value that is no whole number or lies
// outside the range.
std::optional<int32_t> IntegerOf(TDataSet& ARow, const char* AName, int64_t AMin, int64_t AMax)
{
    const QVariant value = ValueOf(ARow, AName);
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The range is tested before the cast, because converting a double outside int32_t is
    // undefined behaviour. With the range 0 to 255, 12.5 is refused because it differs from its
    // floor 12, and 300 because it is too large.
    if (!ok || !std::isfinite(number) || number != std::floor(number) || number < static_cast<double>(AMin) ||
        number > static_cast<double>(AMax))
        return std::nullopt;
    return static_cast<int32_t>(number);
}

double DateTimeOf(const QVariant& AValue)
{
    return AValue.isNull() ? NullDateTime : AValue.toDouble();
}

// The settings of a repeating row as recurrence settings, with the calendar
// system the upgrader answers (no open data file is needed).
class TRowRecurrenceInfo : public TRecurrenceInfo {
public:
    // Everything needed from the row is read here and the row is not kept. The upgrader is kept by
    // reference, so it must outlive this object.
    TRowRecurrenceInfo(TDataSet& ARow, const TAccessDBFileUpgrader& AUpgrader)
        : TRecurrenceInfo(TNoDefaults{}), FUpgrader(AUpgrader)
    {
        const double start = DateTimeOf(ValueOf(ARow, "C_StartTime"));
        const double end = DateTimeOf(ValueOf(ARow, "C_EndTime"));
        const auto pattern = static_cast<TRecurrencePattern>(ValueOf(ARow, "C_RecurrencePattern").toInt());
        SetRecurrencePattern(pattern);
        SetBeginTime(TDateUtils::TimeOf(start));
        // A negative number of minutes is raised to 0, so the duration never runs backwards.
        SetDurationMinutes(std::max<int64_t>(0, TDateUtils::MinutesBetween(start, end)));
        SetRecurrenceRangeType(static_cast<TRecurrenceRangeType>(ValueOf(ARow, "C_RecurrenceRangeType").toInt()));
        const QVariant rangeStart = ValueOf(ARow, "C_RecurrenceStartDate");
        // Without a stored start of the range, the day of the event's own start is used. Either
        // way the time of day is cut off.
        SetRecurrenceStartDate(rangeStart.isNull() ? TDateUtils::DateOf(start)
                                                   : TDateUtils::DateOf(rangeStart.toDouble()));
        SetRecurrenceEndDate(DateTimeOf(ValueOf(ARow, "C_RecurrenceEndDate")));
        SetRecurrenceTimes(ValueOf(ARow, "C_RecurrenceTimes").toInt());
        // A null, zero or negative frequency counts as 1.
        SetRecurrenceFrequency(std::max(1, ValueOf(ARow, "C_RecurrenceFrequency").toInt()));
        SetCalendarID(ValueOf(ARow, "C_CalendarID").toInt());
        SetWorkdays(TDaysOfWeek::FromByte(static_cast<uint8_t>(ValueOf(ARow, "C_Workdays").toInt())));
        SetFirstDayOfWeek(std::clamp(ValueOf(ARow, "C_FirstDayOfWeek").toInt(), 1, 7));
        // One column serves all patterns, and its meaning depends on the pattern: weekdays as bits
        // for the weekly one, the number of an enum value for the daily, monthly and annual ones.
        const int sub = ValueOf(ARow, "C_RecurrenceSubPattern").toInt();
        switch (pattern) {
        case TRecurrencePattern::rpDaily:
            SetDailyPattern(static_cast<TRecurrenceDailyPattern>(sub));
            break;
        case TRecurrencePattern::rpWeekly:
            SetWeeklyPattern(TDaysOfWeek::FromByte(static_cast<uint8_t>(sub)));
            break;
        case TRecurrencePattern::rpMonthly:
            SetMonthlyPattern(static_cast<TRecurrenceMonthlyPattern>(sub));
            break;
        case TRecurrencePattern::rpAnnually:
            SetAnnuallyPattern(static_cast<TRecurrenceAnnuallyPattern>(sub));
            break;
        default:
            break;
        }
        // A null becomes -1, because toInt() would turn it into 0 and make it look like a stored
        // identifier.
        const QVariant festival = ValueOf(ARow, "C_RecurrenceFestivalIdentifier");
        SetFestivalIdentifier(festival.isNull() ? -1 : festival.toInt());
    }
    TCalendarArithmetic* GetCalendarArithmetic() const override
    {
        // The lookup goes by the new file's calendar keys, so the row given to the constructor
        // must already hold a translated C_CalendarID. A key the new file lacks gives null.
        return FUpgrader.GetCalendarArithmetic(GetCalendarID());
    }

private:
    const TAccessDBFileUpgrader& FUpgrader;
};

// The deleted occurrences of an event's text.
QList<double> DeletedOccurrences(const QString& AText)
{
    QList<double> times;
    for (const QString& line : AText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Accepts a decimal comma as well as a point: "45000,5" and "45000.5" both give 45000.5. A
        // line that is no number is skipped.
        const double value = QString(line).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            times << value;
    }
    return times;
}

bool SameOccurrence(double A, double B)
{
    // One second is 1/86400 of a day. Times that went through text or through adding a date and a
    // time of day can differ in their last digits, so an exact comparison would miss matches.
    return std::abs(A - B) < 1.0 / 86400;
}

} // namespace

// ---- Making it ----------------------------------------------------------------------------------------

TAccessDBFileUpgrader::TAccessDBFileUpgrader(TCreateXoDBFileProc AOriginalDBFile, const QString& AOriginalFile,
                                             const QString& ATargetFile)
    : TXoCopyingDBFileUpgrader(UpgradeItemCount), FCreateXoDBFileProc(std::move(AOriginalDBFile)),
      FOriginalFile(AOriginalFile), FTargetFile(ATargetFile)
{
    if (FCreateXoDBFileProc)
        FAccessDBFile = FCreateXoDBFileProc();
    // The following line dereferences FAccessDBFile, so ::Abort must not return.
    if (!FAccessDBFile)
        ::Abort();
    // The cast also rejects files of another kind. Reading later goes through the connection's
    // source, not through the file object.
    auto* conn = dynamic_cast<TqvADOConnection*>(FAccessDBFile->Conn());
    if (!conn || !conn->Source())
        throw EXoDBFileException(QStringLiteral("The old data file has no Access connection"));
    // A file of the oldest format is read through its conversion.
    const bool format1 = TXoDBFileUpgrader::ChainPosition(FAccessDBFile->DBFileClassType()) == 0;
    // Secrets that files before revision 2.0.2 kept scrambled in their own
    // columns are left empty when the file is read: they are listed.
    if (auto* format2 = dynamic_cast<TXo2AccessDBFile*>(FAccessDBFile.get()))
        for (const TXo2AccessDBFile::TUnreadableSecret& secret : format2->UnreadableSecrets())
            FReadLosses << Format(TXoRSStore::Sole()->UpgradeLegacySecretFmt(), secret.TableName,
                                  QString::number(secret.ID), secret.FieldName);
    // Comes last because it hands on the source, password and path of the opened file and then
    // creates the new one.
    Init(conn->Source(), format1, FAccessDBFile->Password(), FAccessDBFile->FilePathName());
}

// Works on a source that is already at hand: FAccessDBFile stays empty, so the destructor has no
// old file to close and FReadLosses stays empty.
TAccessDBFileUpgrader::TAccessDBFileUpgrader(IAccessSourcePtr ASource, bool AFormat1, const QString& APassword,
                                             const QString& AFilePathName, const QString& ATargetFile)
    : TXoCopyingDBFileUpgrader(UpgradeItemCount), FOriginalFile(AFilePathName), FTargetFile(ATargetFile)
{
    Init(std::move(ASource), AFormat1, APassword, AFilePathName);
}

void TAccessDBFileUpgrader::Init(IAccessSourcePtr ASource, bool AFormat1, const QString& APassword,
                                 const QString& AFilePathName)
{
    // A source of the oldest format is wrapped in its converter, so all later steps read through
    // the same interface and need no case for the format.
    FSource =
        AFormat1 ? std::make_shared<TXo1AccessConvertedSource>(std::move(ASource), AFilePathName) : std::move(ASource);
    FPassword = APassword;
    // Taken from the old file's path, since OldFileLocation looks there for attachments stored by
    // bare name.
    FOldAttachFolder = TXoDBFileBase::GetDefaultAttachFilePath(AFilePathName, false);
    FFirebirdDBFile = TXoFirebirdDBFile::ClassType()->Create();
    auto* format3 = static_cast<TXoFirebirdDBFile*>(FFirebirdDBFile.get());
    // The callback holds format3 as a plain pointer. FFirebirdDBFile owns the object and must not
    // be replaced while the callback can still be called.
    format3->NewForPrevVer(FTargetFile, FPassword, [format3](TqvConnectionBase* AConn, const QString& APassword) {
        format3->InitFormat3Records(AConn, APassword);
    });
}

TAccessDBFileUpgrader::~TAccessDBFileUpgrader()
{
    // The new file is closed before the old one. Each has its own try block, so a failure with one
    // does not keep the other open.
    for (std::unique_ptr<TXoDBFileBase>* file : {&FFirebirdDBFile, &FAccessDBFile}) {
        if (!*file)
            continue;
        try {
            if ((*file)->Active())
                (*file)->Close({}, true, false);
        } catch (...) {
            // An exception that left a destructor would end the program, so it is reported
            // instead. The reset below still runs after a failed close.
            ReportHandledError(QStringLiteral("closing a data file after its upgrade"));
        }
        file->reset();
    }
}

void TAccessDBFileUpgrader::Register()
{
    // This copy reads files of the oldest format through their conversion:
    // no file of format 2 is ever written on the way.
    TXoDBFileUpgrader::SetChainClass(0, TXoAccessDBFile::ClassType());
    TXoDBFileUpgrader::SetChainClass(1, TXo2AccessDBFile::ClassType(), true);
    // Each upgrade gets an upgrader of its own from this factory.
    TXoFirebirdDBFile::SetUpgraderFactory(
        [](const TCreateXoDBFileProc& AOriginalDBFile, const QString& AOriginalFile, const QString& ATargetFile) {
            return std::make_unique<TAccessDBFileUpgrader>(AOriginalDBFile, AOriginalFile, ATargetFile);
        });
}

void TAccessDBFileUpgrader::Unregister()
{
    // Only the factory is withdrawn; the chain classes set by Register stay in place.
    TXoFirebirdDBFile::SetUpgraderFactory(nullptr);
}

QStringList TAccessDBFileUpgrader::GetUpgradeItemTypes()
{
    TXoRSStore* texts = TXoRSStore::Sole();
    // The position in this list is the item number, so the order must be that of KItemTables. The
    // list is built anew on each call from the current texts.
    FUpgradeItemTypes = {texts->Contacts(),      texts->Events(),      texts->Tasks(),       texts->Diaries(),
                         texts->StickyNotes(),   texts->Notes(),       texts->Passwords(),   texts->SoftRegCodes(),
                         texts->EmailAccounts(), texts->FTPAccounts(), texts->FavoriteURLs()};
    return FUpgradeItemTypes;
}

bool TAccessDBFileUpgrader::CanSetIsPureFirebirdFile()
{
    // Files kept as plain Firebird files are not offered for upgraded files.
    return false;
}

// ---- Transactions --------------------------------------------------------------------------------

void TAccessDBFileUpgrader::InTransaction(const std::function<void()>& AWork)
{
    // Commit is reached only when AWork returns normally; an exception leaves the scope without
    // it.
    TqvTransactionScope trans(*NewConn());
    AWork();
    trans.Commit();
}

void TAccessDBFileUpgrader::ExecuteDDL(const QString& ASQL)
{
    // Firebird carries out a schema change at commit, so each statement gets a transaction of its
    // own. SchemaChanged is called only after that commit, when the new schema is in force.
    TqvFIBConnection* conn = NewConn();
    TqvTransactionScope trans(*conn);
    conn->ExecuteNonQuery(ASQL);
    trans.Commit();
    conn->SchemaChanged();
}

bool TAccessDBFileUpgrader::ConstraintExists(const QString& AConstraintName)
{
    TqvFIBConnection* conn = NewConn();
    // Firebird stores unquoted names in upper case, so FK_Folder_ParentID has to be looked up as
    // FK_FOLDER_PARENTID.
    IDataSetSourcePtr rows =
        conn->ExecuteReader(QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = %1")
                                .arg(conn->StrToSQL(AConstraintName.toUpper())));
    rows->First();
    return !rows->Eof();
}

// ---- The copy -----------------------------------------------------------------------------------------

void TAccessDBFileUpgrader::StartUpgrade()
{
    // Starts as a copy, so losses found while opening the old file head the list and losses of an
    // earlier run are dropped.
    FLostData = FReadLosses;
    {
        // A failure rolls the new file back and ends the upgrade.
        const TUndoOnError aborted(
            [this] {
                if (FProgressReporter)
                    FProgressReporter->UpgradeAborted();
            },
            "ending a failed upgrade");
        // Guards are destroyed in reverse order of declaration. This one therefore rolls back
        // first, and the reporter hears of the abort only afterwards.
        const TUndoOnError rolledBack(
            [this] {
                // The failure may have left the new file closed, so the connection is fetched only
                // from an active file. The loop goes on until no transaction is open.
                TqvConnectionBase* conn =
                    FFirebirdDBFile && FFirebirdDBFile->Active() ? FFirebirdDBFile->Conn() : nullptr;
                while (conn && conn->InTransaction())
                    conn->RollbackTrans();
            },
            "rolling back the new file of an upgrade");
        // An old file that was not closed properly is still upgraded; the user only gets a note in
        // the list of losses.
        TCommon common(ReadOld(QStringLiteral("T_Common")));
        if (common.HasRow() && !common.CloseOK())
            NoteLoss(Format(TXoRSStore::Sole()->UpgradeNotClosedCleanlyFmt(), QFileInfo(FOriginalFile).fileName()));
        // Opens the first phase at 0 with no work. The six steps that follow each add a sixth, so
        // a step added here means new fractions for all of them.
        PhaseStep(true, {}, 0);
        PhaseStep(
            true, [this] { Prepare(); }, 1.0 / 6);
        PhaseStep(
            true, [this] { InTransaction([this] { UpgradeFileOptions(); }); }, 1.0 / 3);
        // Not wrapped in InTransaction, because UpgradeFolder changes the schema before and after
        // its copy and needs separate transactions for that. Events and tasks are called bare for
        // the same reason.
        PhaseStep(
            true, [this] { UpgradeFolder(); }, 1.0 / 2);
        PhaseStep(
            true, [this] { InTransaction([this] { UpgradeViewSetting(); }); }, 2.0 / 3);
        PhaseStep(
            true, [this] { InTransaction([this] { UpgradeLabels(QStringLiteral("T_EventLabel")); }); }, 5.0 / 6);
        PhaseStep(
            true, [this] { InTransaction([this] { UpgradeLabels(QStringLiteral("T_TaskLabel")); }); }, 1);
        ItemStep(uiContact, [this] { InTransaction([this] { UpgradeContact(); }); });
        ItemStep(uiEvent, [this] { UpgradeEvent(); });
        ItemStep(uiTask, [this] { UpgradeTask(); });
        ItemStep(uiDiary, [this] { InTransaction([this] { UpgradeDiary(); }); });
        ItemStep(uiStickyNote, [this] { InTransaction([this] { UpgradeStickyNote(); }); });
        ItemStep(uiNote, [this] { InTransaction([this] { UpgradeNote(); }); });
        // Each pair names the column to fill and the column of T_FileOptions whose secrets Prepare
        // loaded. UpgradeSecrets opens the transaction itself.
        ItemStep(uiPassword, [this] {
            UpgradeSecrets(uiPassword, QStringLiteral("T_Password"),
                           {{QStringLiteral("C_Password"), QStringLiteral("C_P1")}});
        });
        ItemStep(uiSoftRegCode, [this] {
            UpgradeSecrets(uiSoftRegCode, QStringLiteral("T_SoftRegCode"),
                           {{QStringLiteral("C_RegCode"), QStringLiteral("C_P2")}});
        });
        // The only kind with two secrets per record, each from its own blob.
        ItemStep(uiEmailAccount, [this] {
            UpgradeSecrets(uiEmailAccount, QStringLiteral("T_EmailAccount"),
                           {{QStringLiteral("C_IncomingPassword"), QStringLiteral("C_P3")},
                            {QStringLiteral("C_OutgoingPassword"), QStringLiteral("C_P4")}});
        });
        ItemStep(uiFTPAccount, [this] {
            UpgradeSecrets(uiFTPAccount, QStringLiteral("T_FTPAccount"),
                           {{QStringLiteral("C_Password"), QStringLiteral("C_P5")}});
        });
        ItemStep(uiFavoriteURL, [this] {
            UpgradeSecrets(uiFavoriteURL, QStringLiteral("T_FavoriteURL"),
                           {{QStringLiteral("C_Password"), QStringLiteral("C_P6")}});
        });
        // The link rows refer to folders, contacts and records by key, so this second phase starts
        // after all of those are copied.
        PhaseStep(false, {}, 0);
        PhaseStep(
            false, [this] { UpgradeInfoLinks(QStringLiteral("T_InfoFolder"), QStringLiteral("C_FolderID")); }, 1.0 / 3);
        PhaseStep(
            false, [this] { UpgradeInfoLinks(QStringLiteral("T_InfoContact"), QStringLiteral("C_ContactID")); },
            2.0 / 3);
        // Must follow all the copying, as the highest keys are known only then.
        PhaseStep(
            false, [this] { ResetGenerators(); }, 1);
        // The new file is complete: the next step of the chain reads it.
        FFirebirdDBFile->TempClose();
    }
    // Stands outside the block of the guards, so an exception from the reporter here neither rolls
    // back nor reports an abort.
    if (FProgressReporter)
        FProgressReporter->UpgradeFinished();
}

void TAccessDBFileUpgrader::Prepare()
{
    TqvFIBConnection* newConn = NewConn();
    IXoRecordModel* model = TXoDBFileServices::RecordModel();
    if (!model)
        throw EInvalidOperation(QStringLiteral("The record kinds are not registered"));
    const QStringList kindGUIDs = model->InfoTypeGUIDs();

    // A null connection means the old file, read through ReadOld; any other is queried directly.
    // Both ways give a hash from GUID to key.
    auto keysByGUID = [this](TqvConnectionBase* AConn, const QString& ATable, const QString& AGUIDColumn) {
        return KeysByGUID(AConn ? AConn->ExecuteOffline(QStringLiteral("SELECT * FROM %1").arg(ATable))
                                : ReadOld(ATable),
                          AGUIDColumn);
    };
    const QString kindGUID = QStringLiteral("C_InfoTypeGUID");
    // The two files may number the same kind differently, so the GUID ties an old key to its new
    // one. If a kind had key 3 before and has 12 now, rows with 3 must be written with 12.
    const QHash<QString, int32_t> oldKinds = keysByGUID(nullptr, QStringLiteral("T_InfoType"), kindGUID);
    const QHash<QString, int32_t> newKinds = keysByGUID(newConn, QStringLiteral("T_InfoType"), kindGUID);
    FInfoTypeIDs = KeysTranslation(oldKinds, newKinds);
    for (int item = 0; item < UpgradeItemCount; ++item) {
        const int index = GUIDIndexOfItem(item);
        // Trimmed and in upper case, the form the hashes must use for their keys if the lookups
        // below are to hit. A kind that a file lacks gets NullID.
        const QString guid = index < kindGUIDs.size() ? kindGUIDs.at(index).trimmed().toUpper() : QString();
        FOldKindKeys.insert(item, oldKinds.value(guid, NullID));
        FNewKindKeys.insert(item, newKinds.value(guid, NullID));
    }
    const QString calendarGUID = QStringLiteral("C_CalendarGUID");
    const QHash<QString, int32_t> newCalendars = keysByGUID(newConn, QStringLiteral("T_Calendar"), calendarGUID);
    FCalendarIDs = KeysTranslation(keysByGUID(nullptr, QStringLiteral("T_Calendar"), calendarGUID), newCalendars);
    FNewCalendarGUIDs.clear();
    // Turned round to go from new key to GUID, because GetCalendarArithmetic starts from the key
    // in a row.
    for (auto it = newCalendars.constBegin(); it != newCalendars.constEnd(); ++it)
        FNewCalendarGUIDs.insert(it.value(), it.key());
    FGregorianCalendar = std::make_unique<TGregorianCalendar>();
    FLunarCalendar = std::make_unique<TLunarCalendar>();

    // The links of records, read once.
    auto pairKey = [](TDataSet& ARow) {
        // The record key alone is not enough, since a contact and a task can both have key 5. Both
        // parts are the old file's keys, and SetCommonColumns must build the same pair to find the
        // entries.
        return qMakePair(ARow.FieldByName(QStringLiteral("C_InfoTypeID")).AsInteger(),
                         ARow.FieldByName(QStringLiteral("C_InfoID")).AsInteger());
    };
    FFolders.clear();
    IDataSetSourcePtr folders = ReadOld(QStringLiteral("T_InfoFolder"));
    // Folders are kept as keys in text form, while categories and contacts are kept by name.
    for (folders->First(); !folders->Eof(); folders->Next())
        FFolders[pairKey(*folders->DataSet())] << folders->FieldByName(QStringLiteral("C_FolderID")).AsString();
    FCategories.clear();
    // Both tables are optional in an old file. Without them FCategories stays empty, and
    // SetCommonColumns then leaves the copied category text alone.
    if (FSource->HasTable(QStringLiteral("T_Category")) && FSource->HasTable(QStringLiteral("T_InfoCategory"))) {
        QHash<int32_t, QString> names;
        IDataSetSourcePtr categories = ReadOld(QStringLiteral("T_Category"));
        for (categories->First(); !categories->Eof(); categories->Next())
            names.insert(categories->FieldByName(QStringLiteral("C_ID")).AsInteger(),
                         categories->FieldByName(QStringLiteral("C_Name")).AsString());
        IDataSetSourcePtr links = ReadOld(QStringLiteral("T_InfoCategory"));
        for (links->First(); !links->Eof(); links->Next()) {
            // A link to a category that no longer exists is left out.
            const auto it = names.constFind(links->FieldByName(QStringLiteral("C_CategoryID")).AsInteger());
            if (it != names.constEnd())
                FCategories[pairKey(*links->DataSet())] << it.value();
        }
    }
    FContacts.clear();
    QHash<int32_t, QString> fullNames;
    IDataSetSourcePtr contacts = ReadOld(QStringLiteral("T_Contact"));
    // All names are read into a hash first, so each link costs one lookup instead of a search
    // through the contacts.
    for (contacts->First(); !contacts->Eof(); contacts->Next())
        fullNames.insert(contacts->FieldByName(QStringLiteral("C_ID")).AsInteger(),
                         contacts->FieldByName(QStringLiteral("C_FullName")).AsString());
    IDataSetSourcePtr contactLinks = ReadOld(QStringLiteral("T_InfoContact"));
    for (contactLinks->First(); !contactLinks->Eof(); contactLinks->Next()) {
        const auto it = fullNames.constFind(contactLinks->FieldByName(QStringLiteral("C_ContactID")).AsInteger());
        if (it != fullNames.constEnd())
            FContacts[pairKey(*contactLinks->DataSet())] << it.value();
    }

    // The secrets of the serialized blobs, under the old file's password.
    FSecrets.clear();
    IDataSetSourcePtr options = ReadOld(QStringLiteral("T_FileOptions"));
    options->First();
    // C_P1 to C_P6 are the blobs the secret columns are filled from. Taking the entry with []
    // creates it even when the blob is missing or unreadable, so CopySecrets then finds an empty
    // hash.
    for (int n = 1; n <= 6; ++n) {
        const QString column = QStringLiteral("C_P%1").arg(n);
        QHash<int32_t, QString>& secrets = FSecrets[column];
        // An old file without an options row is handled like one whose blobs are all null.
        TField* blob = options->Eof() ? nullptr : options->DataSet()->FindField(column);
        if (!blob || blob->IsNull())
            continue;
        TIntegerStringMap pairs;
        // A blob that cannot be decrypted does not stop the upgrade. It is noted once for the
        // whole column, and its records are copied without these secrets.
        if (!TXoSerializedPasswords::DecryptPasswords(blob->AsBytes(), FPassword, pairs)) {
            NoteLoss(Format(TXoRSStore::Sole()->UpgradeUnreadableSecretsFmt(), column));
            continue;
        }
        // The key of each pair is the ID of the record the secret belongs to.
        for (int i = 0; i < pairs.Count(); ++i)
            secrets.insert(pairs.GetKeyByIndex(i), pairs.GetValueByIndex(i));
    }
}

void TAccessDBFileUpgrader::UpgradeFileOptions()
{
    IDataSetSourcePtr old = ReadOld(QStringLiteral("T_FileOptions"));
    old->First();
    const QString general = old->Eof() ? QString() : ValueOf(*old->DataSet(), "C_GeneralFileOptions").toString();
    TqvFIBConnection* conn = NewConn();

    // The one old options text is read twice, here for the global row and below as
    // TGeneralFileOptions for the user's row. Each class writes its own text back.
    TGlobalGeneralFileOptions globalOptions(general);
    // Without a progress reporter the answer is false.
    globalOptions.SetIsPureFirebirdFile(FProgressReporter && FProgressReporter->GetIsPureFirebirdFile());
    IDataSetSourcePtr global = conn->ExecuteOnline(QStringLiteral("SELECT * FROM T_GlobalFileOptions"));
    global->First();
    // The rows are edited, not added: they must already be in the new file, otherwise nothing is
    // written.
    if (!global->Eof()) {
        global->Edit();
        global->FieldByName(QStringLiteral("C_GeneralFileOptions")).SetAsString(globalOptions.AsString());
        // The old C_P7 moves unchanged to C_ModuleOptions; an old file without an options row
        // gives a null here.
        const QVariant modules = old->Eof() ? QVariant() : ValueOf(*old->DataSet(), "C_P7");
        global->FieldByName(QStringLiteral("C_ModuleOptions")).SetValue(modules);
        global->Post();
    }

    TGeneralFileOptions userOptions(general);
    IDataSetSourcePtr options = conn->ExecuteOnline(QStringLiteral("SELECT * FROM T_FileOptions"));
    options->First();
    if (!options->Eof()) {
        options->Edit();
        options->FieldByName(QStringLiteral("C_GeneralFileOptions")).SetAsString(userOptions.AsString());
        // The column names differ between the files, so these two are carried over by hand.
        // Without an old row the values of the new file stay.
        if (!old->Eof()) {
            options->FieldByName(QStringLiteral("C_CalendarTaskPaneGVSetting"))
                .SetValue(ValueOf(*old->DataSet(), "C_CalendarTaskPaneGridViewSetting"));
            options->FieldByName(QStringLiteral("C_GlobalSearchResultGVSetting"))
                .SetValue(ValueOf(*old->DataSet(), "C_GlobalSearchResultGridViewSetting"));
        }
        options->Post();
    }
}

void TAccessDBFileUpgrader::UpgradeFolder()
{
    TqvFIBConnection* conn = NewConn();
    // The folders the new file was created with are removed first, because the old ones come in
    // with their own keys, which the rows of T_InfoFolder refer to.
    InTransaction([conn] { conn->ExecuteNonQuery(QStringLiteral("DELETE FROM T_Folder")); });
    // The constraint points from T_Folder to itself. A subfolder that is read before its parent
    // would be refused, so it is dropped for the copy.
    const bool hasParentConstraint = ConstraintExists(QStringLiteral("FK_Folder_ParentID"));
    if (hasParentConstraint)
        ExecuteDDL(QStringLiteral("ALTER TABLE T_Folder DROP CONSTRAINT FK_Folder_ParentID"));
    InTransaction([this, conn] { CopyFolders(conn); });
    // Adding the constraint makes Firebird check the copied rows, so a folder whose parent does
    // not exist ends the upgrade here.
    if (hasParentConstraint)
        ExecuteDDL(QStringLiteral(
            "ALTER TABLE T_Folder ADD CONSTRAINT FK_Folder_ParentID FOREIGN KEY (C_ParentID) REFERENCES T_Folder"));
}

void TAccessDBFileUpgrader::CopyFolders(TqvFIBConnection* conn)
{
    IDataSetSourcePtr old = ReadOld(QStringLiteral("T_Folder"));
    // The condition is false for every row, so the dataset opens empty and serves only for
    // appending.
    IDataSetSourcePtr target = conn->ExecuteOnline(QStringLiteral("SELECT * FROM T_Folder WHERE 1<>1"));
    // The names in use, by kind and parent.
    QHash<QPair<int32_t, QString>, QStringList> used;
    for (old->First(); !old->Eof(); old->Next()) {
        TDataSet& row = *old->DataSet();
        const QVariant kind = TranslateInfoType(row.FieldByName(QStringLiteral("C_InfoTypeID")).Value());
        const bool isDefault = ValueOf(row, "C_IsDefault").toBool();
        // Kept as text, so a folder without a parent also gets a usable key in the hash of names.
        const QString parent = ValueOf(row, "C_ParentID").toString();
        QString name = ValueOf(row, "C_Name").toString();
        if (!isDefault) {
            QStringList& names = used[qMakePair(kind.toInt(), parent)];
            // Names must differ within one kind and parent. Three folders "Work" in the same place
            // become "Work", "Work1" and "Work2". The comparison respects case, so "work" and
            // "Work" can stand side by side.
            if (names.contains(name)) {
                QString free;
                for (int n = 1; n <= 9999 && free.isEmpty(); ++n)
                    if (!names.contains(name + QString::number(n)))
                        free = name + QString::number(n);
                // If all 9999 numbers are taken, a new GUID becomes the name.
                name = free.isEmpty() ? TqvUtils::GetNewGUIDAsString() : free;
            }
            names << name;
        }
        TDataSet& dest = *target->DataSet();
        dest.Append();
        // The copy comes first and the assignments below overwrite it; the other way round, the
        // old values would win.
        TDataSetUtils::CopyDataSetValues(row, dest);
        // A default folder gets a null name and takes no part in the check for equal names.
        SetField(dest, "C_Name", isDefault ? QVariant() : QVariant(name));
        SetField(dest, "C_Creator", FFirebirdDBFile->UserID());
        SetField(dest, "C_Modifier", FFirebirdDBFile->UserID());
        SetField(dest, "C_InfoTypeID", kind);
        dest.Post();
    }
}

void TAccessDBFileUpgrader::UpgradeViewSetting()
{
    IDataSetSourcePtr old = ReadOld(QStringLiteral("T_ViewSetting"));
    IDataSetSourcePtr target = NewConn()->ExecuteOnline(QStringLiteral("SELECT * FROM T_ViewSetting WHERE 1<>1"));
    for (old->First(); !old->Eof(); old->Next()) {
        TDataSet& dest = *target->DataSet();
        dest.Append();
        TDataSetUtils::CopyDataSetValues(*old->DataSet(), dest);
        // The setting is assigned to the user of the new file, whatever user the copied row named.
        SetField(dest, "C_UserID", FFirebirdDBFile->UserID());
        SetField(dest, "C_InfoTypeID", TranslateInfoType(ValueOf(*old->DataSet(), "C_InfoTypeID")));
        dest.Post();
    }
}

void TAccessDBFileUpgrader::UpgradeLabels(const QString& ATableName)
{
    IDataSetSourcePtr old = ReadOld(ATableName);
    IDataSetSourcePtr target = NewConn()->ExecuteOnline(QStringLiteral("SELECT * FROM %1").arg(ATableName));
    for (old->First(); !old->Eof(); old->Next()) {
        // The new file already has its label rows, so only the name is carried over, to the first
        // row of the same type. An old label whose type the new file lacks has no row to go to and
        // is passed over.
        const int type = ValueOf(*old->DataSet(), "C_LabelType").toInt();
        for (target->First(); !target->Eof(); target->Next()) {
            if (target->FieldByName(QStringLiteral("C_LabelType")).AsInteger() != type)
                continue;
            target->Edit();
            target->FieldByName(QStringLiteral("C_Name")).SetValue(ValueOf(*old->DataSet(), "C_Name"));
            target->Post();
            break;
        }
    }
}

void TAccessDBFileUpgrader::CopyRecords(int AItem, const QString& ATableName, const TRowProc& ASpecial,
                                        const TAfterPostProc& AAfterPost)
{
    IDataSetSourcePtr old = ReadOld(ATableName);
    IDataSetSourcePtr target = NewConn()->ExecuteOnline(QStringLiteral("SELECT * FROM %1 WHERE 1<>1").arg(ATableName));
    int total = 0;
    // A first pass counts the rows for the progress. The division by total below happens only
    // inside the second loop, so an empty table never divides by zero.
    for (old->First(); !old->Eof(); old->Next())
        ++total;
    int copied = 0;
    for (old->First(); !old->Eof(); old->Next()) {
        TDataSet& row = *old->DataSet();
        TDataSet& dest = *target->DataSet();
        dest.Append();
        TDataSetUtils::CopyDataSetValues(row, dest);
        NoLabelIsTheDefaultLabel(dest);
        // Runs after the plain copy, so it can replace copied values, and before SetCommonColumns,
        // which has the last word on the columns it sets.
        if (ASpecial)
            ASpecial(row, dest);
        SetCommonColumns(AItem, row, dest);
        dest.Post();
        // Called once the record is posted, because the rows added here, such as reminders and
        // contact links, refer to it by key.
        if (AAfterPost)
            AAfterPost(row, dest);
        ++copied;
        // Row 25 of 50 reports 0.4 and the last row 0.8. The rest is left for what follows the
        // loop, such as the commit.
        ReportItemProgress(AItem, static_cast<double>(copied) * 0.8 / total);
    }
}

void TAccessDBFileUpgrader::SetCommonColumns(int AItem, TDataSet& AOld, TDataSet& ANew)
{
    SetField(ANew, "C_Creator", FFirebirdDBFile->UserID());
    SetField(ANew, "C_Modifier", FFirebirdDBFile->UserID());
    SetField(ANew, "C_Private", false);
    // Uses the old kind key, because the hashes were filled from the old link tables.
    const auto key = qMakePair(OldKindKey(AItem), AOld.FieldByName(QStringLiteral("C_ID")).AsInteger());
    auto joined = [&](const char* AColumn, const QStringList& AParts, const QString& ADelimiter) {
        TField* field = ANew.FindField(QLatin1String(AColumn));
        if (!field)
            return;
        // The column's size goes along as a bound, or -1 where the field reports no size. An empty
        // result is stored as null.
        const QString text = TStrUtils::DelimitedText(AParts, ADelimiter, field->Size() > 0 ? field->Size() : -1);
        field->SetValue(text.isEmpty() ? QVariant() : QVariant(text));
    };
    joined("C_Folders", FFolders.value(key), QStringLiteral(","));
    // Written only when links were found, so otherwise the text copied from the old row remains.
    // Folders and contacts are set in any case and become null when there are none.
    if (FCategories.contains(key))
        joined("C_Categories", FCategories.value(key), QStringLiteral(", "));
    joined("C_Contacts", FContacts.value(key), QStringLiteral(", "));
    // Has to happen while the new row is still being edited, because it sets columns of that row.
    if (ANew.FindField(QStringLiteral("C_Attachments")))
        UpgradeAttachments(AItem, AOld, ANew);
    // Derived afresh from the old rich text in C_Comment; a comment without any text gives null.
    if (TField* plain = ANew.FindField(QStringLiteral("C_CommentPlainText"))) {
        const QVariant comment = ValueOf(AOld, "C_Comment");
        const QString text = comment.isNull() ? QString() : TRichViewUtils::GetPlainText(comment.toByteArray(), true);
        plain->SetValue(text.isEmpty() ? QVariant() : QVariant(text));
    }
}

// ---- Attachments and photos -------------------------------------------------------------------------

QString TAccessDBFileUpgrader::OldFileLocation(const QString& AEntry) const
{
    // A bare name such as "a.txt" lies in the old attachment folder. An entry with either kind of
    // slash is taken as a path and used unchanged.
    const bool hasFolder = AEntry.contains(QLatin1Char('/')) || AEntry.contains(QLatin1Char('\\'));
    return hasFolder ? AEntry : QDir(FOldAttachFolder).filePath(AEntry);
}

std::optional<QByteArray> TAccessDBFileUpgrader::ReadRegularFile(const QString& AFile, int64_t AMaxSize)
{
    const QFileInfo info(AFile);
    // A FIFO or a device would block or never end: only regular files are read.
    if (!info.isFile() || info.size() > AMaxSize)
        return std::nullopt;
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The size is fixed before reading. A file that has become shorter gives no value instead of
    // half its content, and one that grows is read only up to this size. An empty file gives empty
    // data, not a missing value.
    const qint64 size = info.size();
    QByteArray data = file.read(size);
    if (data.size() != size)
        return std::nullopt;
    return data;
}

void TAccessDBFileUpgrader::UpgradeAttachments(int AItem, TDataSet& AOld, TDataSet& ANew)
{
    const QString table = QString::fromLatin1(KItemTables[AItem]);
    const QString recordKey = AOld.FieldByName(QStringLiteral("C_ID")).AsString();
    const QString text = ValueOf(AOld, "C_Attachments").toString();
    TqvAttachmentListEx list;
    // Each line of the old text is one file. It ends up dropped, kept as a link to its place on
    // disk, or stored as a row of T_Attachment.
    for (const QString& entry : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts)) {
        const QString location = OldFileLocation(entry.trimmed());
        const QFileInfo info(location);
        if (entry.trimmed().isEmpty())
            continue;
        // A file that is gone is noted as a loss and dropped, so no link to nothing is carried
        // over.
        if (!info.exists()) {
            NoteLoss(Format(TXoRSStore::Sole()->UpgradeDroppedAttachmentFmt(), table, recordKey, entry.trimmed()));
            continue;
        }
        // An entry with a folder part was a link before and stays one. A bare name is stored,
        // unless it is no regular file or cannot be read, in which case it too becomes a link.
        const bool isLink = entry.contains(QLatin1Char('/')) || entry.contains(QLatin1Char('\\'));
        if (isLink || !info.isFile() || !info.isReadable()) {
            list.AddLink(location);
            continue;
        }
        bool store = true;
        // A file above the limit is stored only if the user says so. Without a user interface
        // there is nobody to ask, and it becomes a link.
        if (info.size() > MaxAttachFileSize) {
            IqvAttachmentListUI* ui = TqvAttachmentUtils::AttachmentListUI();
            bool insertAsAttach = false;
            if (ui && !ui->PromptLargeFile(location, MaxAttachFileSizeMBytes, insertAsAttach))
                continue; // the user skipped the file
            store = ui && insertAsAttach;
        }
        if (!store) {
            list.AddLink(location);
            continue;
        }
        // The size was settled above, so no further limit is set. A file that fails to read in
        // spite of the earlier checks still survives as a link.
        const std::optional<QByteArray> data = ReadRegularFile(location, std::numeric_limits<int64_t>::max());
        if (!data) {
            list.AddLink(location);
            continue;
        }
        const int index = list.Add(location);
        TqvFIBConnection* conn = NewConn();
        // The attachment's key is drawn before the row is written, because the list has to record
        // it as well.
        const int32_t attachmentID = FFirebirdDBFile->GetNextID(conn, QStringLiteral("T_Attachment"));
        IDataSetSourcePtr rows = conn->ExecuteOnline(QStringLiteral("SELECT * FROM T_Attachment WHERE 1<>1"));
        rows->DataSet()->Append();
        rows->FieldByName(QStringLiteral("C_ID")).SetAsInteger(attachmentID);
        // The kind is the new file's key, while the record key below is the old one, since records
        // keep their keys.
        rows->FieldByName(QStringLiteral("C_InfoTypeID")).SetAsInteger(NewKindKey(AItem));
        rows->FieldByName(QStringLiteral("C_InfoID")).SetValue(AOld.FieldByName(QStringLiteral("C_ID")).Value());
        rows->FieldByName(QStringLiteral("C_Data")).SetValue(*data);
        rows->Post();
        // Set only after the post, so the list names no attachment whose row could not be written.
        // The text stored in C_Attachments is made from the list afterwards.
        list.SetKey(index, attachmentID);
    }
    // When no entry survives, the column is null, and the flag always agrees with the list.
    SetField(ANew, "C_Attachments", list.Count() > 0 ? QVariant(list.AsDBString()) : QVariant());
    SetField(ANew, "C_AttachmentFlag", list.Count() > 0);
}

void TAccessDBFileUpgrader::UpgradePhotos(TDataSet& AOld, TDataSet& ANew)
{
    const QString key = AOld.FieldByName(QStringLiteral("C_ID")).AsString();
    TContactPhotos photos;
    photos.SetAsString(ValueOf(AOld, "C_Photos").toString());
    // Goes backwards because Delete moves the later photos down by one; forwards, the photo after
    // a deleted one would be skipped.
    for (int i = photos.Count() - 1; i >= 0; --i) {
        TContactPhoto* photo = photos.GetPhoto(i);
        const QString location = OldFileLocation(photo->PhotoFilePathName());
        const std::optional<QByteArray> data = ReadRegularFile(location, std::numeric_limits<int64_t>::max());
        // Unlike an attachment, a photo that cannot be read does not become a link: it is noted
        // and removed.
        if (!data) {
            NoteLoss(Format(TXoRSStore::Sole()->UpgradeDroppedAttachmentFmt(), QStringLiteral("T_Contact"), key,
                            photo->PhotoFilePathName()));
            photos.Delete(i);
            continue;
        }
        TqvFIBConnection* conn = NewConn();
        const int32_t photoID = FFirebirdDBFile->GetNextID(conn, QStringLiteral("T_ContactPhoto"));
        IDataSetSourcePtr rows = conn->ExecuteOnline(QStringLiteral("SELECT * FROM T_ContactPhoto WHERE 1<>1"));
        rows->DataSet()->Append();
        rows->FieldByName(QStringLiteral("C_ID")).SetAsInteger(photoID);
        rows->FieldByName(QStringLiteral("C_ContactID")).SetValue(AOld.FieldByName(QStringLiteral("C_ID")).Value());
        rows->FieldByName(QStringLiteral("C_Data")).SetValue(*data);
        rows->Post();
        // AsString is called after the loop, so the stored text is built from photos that already
        // have their new keys.
        photo->SetKey(photoID);
    }
    const QString text = photos.AsString();
    SetField(ANew, "C_Photos", photos.Count() > 0 ? QVariant(text) : QVariant());
    SetField(ANew, "C_PhotoFlag", photos.Count() > 0);
}

// ---- The kinds ----------------------------------------------------------------------------------------

void TAccessDBFileUpgrader::UpgradeContact()
{
    CopyRecords(uiContact, QStringLiteral("T_Contact"), [this](TDataSet& AOld, TDataSet& ANew) {
        // The values of C_PAS and C_Pager move to two custom fields under other names, so the copy
        // by name cannot carry them.
        SetField(ANew, "C_Custom7", ValueOf(AOld, "C_PAS"));
        SetField(ANew, "C_Custom8", ValueOf(AOld, "C_Pager"));
        // The plain copy left the old file's calendar key in the row; it is replaced here by the
        // key of the same calendar in the new file.
        SetField(ANew, "C_BirthdayCalendarID", TranslateCalendar(ValueOf(AOld, "C_BirthdayCalendarID")));
        SetField(ANew, "C_AnniversaryCalendarID", TranslateCalendar(ValueOf(AOld, "C_AnniversaryCalendarID")));
        UpgradePhotos(AOld, ANew);
    });
}

void TAccessDBFileUpgrader::UpgradeEvent()
{
    TqvFIBConnection* conn = NewConn();
    // CopyEvents writes the changed occurrences before their events, which this constraint would
    // refuse. It is dropped for the copy and added again after the commit.
    const bool hasConstraint = ConstraintExists(QStringLiteral("FK_EventItem_EventID"));
    if (hasConstraint)
        ExecuteDDL(QStringLiteral("ALTER TABLE T_EventItem DROP CONSTRAINT FK_EventItem_EventID"));
    InTransaction([this, conn] { CopyEvents(conn); });
    if (hasConstraint)
        ExecuteDDL(QStringLiteral("ALTER TABLE T_EventItem ADD CONSTRAINT FK_EventItem_EventID FOREIGN KEY "
                                  "(C_EventID) REFERENCES T_Event ON DELETE CASCADE"));
}

void TAccessDBFileUpgrader::CopyEvents(TqvFIBConnection* conn)
{
    // Changed occurrences first.
    FEventItems.clear();
    // These must be complete before the first event is posted, because InsertEventReminder looks
    // in FEventItems for an occurrence with its own settings.
    IDataSetSourcePtr items = ReadOld(QStringLiteral("T_EventItem"));
    IDataSetSourcePtr newItems = conn->ExecuteOnline(QStringLiteral("SELECT * FROM T_EventItem WHERE 1<>1"));
    for (items->First(); !items->Eof(); items->Next()) {
        TDataSet& row = *items->DataSet();
        TDataSet& dest = *newItems->DataSet();
        dest.Append();
        TDataSetUtils::CopyDataSetValues(row, dest);
        NoLabelIsTheDefaultLabel(dest);
        SetField(dest, "C_UseOwnRemindActions", false);
        dest.Post();
        QVariantHash values;
        // Column names go in as upper case, and the lookups in InsertEventReminder convert theirs
        // in the same way. A lookup in mixed case would find nothing.
        for (TField* field : row.Fields())
            values.insert(field->FieldName().toUpper(), field->Value());
        FEventItems[row.FieldByName(QStringLiteral("C_EventID")).AsInteger()] << values;
    }
    CopyRecords(
        uiEvent, QStringLiteral("T_Event"),
        [this](TDataSet& AOld, TDataSet& ANew) {
            SetField(ANew, "C_CalendarID", TranslateCalendar(ValueOf(AOld, "C_CalendarID")));
        },
        [this, conn](TDataSet& AOld, TDataSet& ANew) {
            // The old event row named its anniversary contact itself; the new file keeps this in
            // T_ContactEvent. The event has to be posted before that row can refer to it.
            const QVariant contact = ValueOf(AOld, "C_AnniversaryContactID");
            if (!contact.isNull())
                conn->ExecuteNonQuery(
                    QStringLiteral("INSERT INTO T_ContactEvent (C_ContactID,C_EventID,C_AnniversaryType) VALUES "
                                   "(%1,%2,%3)")
                        .arg(contact.toInt())
                        .arg(ANew.FieldByName(QStringLiteral("C_ID")).AsInteger())
                        .arg(ValueOf(AOld, "C_AnniversaryType").toInt()));
            // An event marked as deleted is copied but gets no reminder.
            if (!ValueOf(AOld, "C_DeletedFlag").toBool())
                InsertEventReminder(AOld, ANew);
        });
}

void TAccessDBFileUpgrader::InsertEventReminder(TDataSet& AOld, TDataSet& ANew)
{
    const int remindType = ValueOf(ANew, "C_RemindType").toInt();
    const auto pattern = static_cast<TRecurrencePattern>(ValueOf(ANew, "C_RecurrencePattern").toInt());
    // Only a single event can be dismissed this early. A repeating one without a reminder goes on,
    // because a changed occurrence may have a remind setting of its own.
    if (remindType == rtNoRemind && pattern == TRecurrencePattern::rpOnce)
        return;
    const int32_t eventID = ANew.FieldByName(QStringLiteral("C_ID")).AsInteger();
    QString content = ValueOf(ANew, "C_Content").toString();
    QString place = ValueOf(ANew, "C_Place").toString();
    QString sound = ValueOf(ANew, "C_RemindSoundFile").toString();
    bool wholeDay = ValueOf(ANew, "C_WholeDayFlag").toBool();
    const double start = DateTimeOf(ValueOf(ANew, "C_StartTime"));
    const double end = DateTimeOf(ValueOf(ANew, "C_EndTime"));
    // Held in days despite the name, to match the date values: 15 minutes are 15/1440, about
    // 0.0104.
    const double minutes = ValueOf(ANew, "C_RemindBeforeMinutes").toDouble() / 1440.0;
    const int32_t kind = NewKindKey(uiEvent);

    if (pattern == TRecurrencePattern::rpOnce) {
        double remind = NullDateTime;
        switch (remindType) {
        case rtBeforeStartTime:
            remind = start - minutes;
            break;
        case rtBeforeEndTime:
            remind = end - minutes;
            break;
        case rtAtSpecialTime:
            remind = DateTimeOf(ValueOf(ANew, "C_RemindSpecialTime"));
            break;
        }
        // The reminder is due at the end when it counts from the end, or has a special time and
        // the event has an end. Otherwise it is due at the start.
        double due =
            remindType == rtBeforeEndTime || (remindType == rtAtSpecialTime && end != NullDateTime) ? end : start;
        // For a whole-day event the due day is one before the stored end: an end of 45002 is due
        // at 45001, while the remind time still counts back from 45002.
        if (remindType == rtBeforeEndTime && wholeDay)
            due -= 1;
        // The scheduled time is null because a single event has no occurrences to tell apart.
        InsertReminder(kind, eventID, sound, remind, due, NullDateTime, wholeDay, place, content);
        return;
    }

    // A repeating event reminds of one occurrence.
    TRowRecurrenceInfo info(ANew, *this);
    std::unique_ptr<TRecurrencePatternBase> recurrence = TRecurrencePatternFactory::CreateRecurrencePattern(info);
    if (!recurrence)
        return;
    const QList<double> deleted = DeletedOccurrences(ValueOf(ANew, "C_DeletedEventItems").toString());
    // The pattern supplies the day and the event's start the time: day 45010 with a start of
    // 45000.375 gives 45010.375. An invalid date becomes NullDateTime, which ends the search
    // below.
    auto withStartTime = [&](double ADate) {
        return TDateUtils::InvalidDateTime(ADate) ? NullDateTime
                                                  : TDateUtils::DateOf(ADate) + TDateUtils::TimeOf(start);
    };
    auto isDeleted = [&](double ATime) {
        return std::any_of(deleted.begin(), deleted.end(), [ATime](double A) { return SameOccurrence(A, ATime); });
    };
    const double today = Date();
    const double lastDismissed = DateTimeOf(ValueOf(AOld, "C_LastDismissedScheduledTime"));
    const double rangeStart = info.GetRecurrenceStartDate();
    double occurrence = NullDateTime;
    // The search resumes after the last dismissed occurrence only if that lies between the start
    // of the range and today. Otherwise it begins with today, and an occurrence today counts too.
    if (lastDismissed != NullDateTime && TDateUtils::DateOf(lastDismissed) >= TDateUtils::DateOf(rangeStart) &&
        TDateUtils::DateOf(lastDismissed) <= today)
        occurrence = withStartTime(recurrence->GetNextDueDate(lastDismissed));
    else
        occurrence = withStartTime(recurrence->GetThisOrNextDueDate(today));
    // Deleted occurrences are passed over.
    for (int guard = 0; occurrence != NullDateTime && isDeleted(occurrence) && guard < 10000; ++guard)
        occurrence = withStartTime(recurrence->GetNextDueDate(occurrence));
    // The series has no occurrence left, so there is nothing to remind of.
    if (occurrence == NullDateTime || TDateUtils::InvalidDateTime(occurrence))
        return;

    std::optional<QVariantHash> item;
    if (ValueOf(ANew, "C_HasSpecialItem").toBool()) {
        // Matched by the scheduled time, which is the occurrence's place in the series. Its own
        // start may have been moved and would not match.
        for (const QVariantHash& candidate : FEventItems.value(eventID))
            if (SameOccurrence(DateTimeOf(candidate.value(QStringLiteral("C_SCHEDULEDTIME"))), occurrence)) {
                item = candidate;
                break;
            }
    }
    auto own = [&](const char* AFlag) { return item && item->value(QString::fromLatin1(AFlag).toUpper()).toBool(); };
    // Dereferences item without a test, so it may be called only after own() has answered true,
    // which implies that there is an item.
    auto itemValue = [&](const char* AColumn) { return item->value(QString::fromLatin1(AColumn).toUpper()); };
    // Unless the occurrence has its own times, it lasts as long as the event itself: 90 minutes
    // add 0.0625 to the start.
    double occurrenceStart = occurrence;
    double occurrenceEnd =
        occurrence + static_cast<double>(std::max<int64_t>(0, TDateUtils::MinutesBetween(start, end))) / 1440.0;
    if (own("C_UseOwnTimeSetting")) {
        occurrenceStart = DateTimeOf(itemValue("C_StartTime"));
        occurrenceEnd = DateTimeOf(itemValue("C_EndTime"));
        wholeDay = itemValue("C_WholeDayFlag").toBool();
    }
    int type = remindType;
    double before = minutes;
    // The occurrence's own setting replaces the event's altogether. It can switch a reminder on
    // where the event has none, or off where it has one.
    if (own("C_UseOwnRemindSetting")) {
        type = itemValue("C_RemindType").toInt();
        before = itemValue("C_RemindBeforeMinutes").toDouble() / 1440.0;
    }
    double due = NullDateTime;
    double remind = NullDateTime;
    if (type == rtBeforeStartTime) {
        due = occurrenceStart;
        remind = occurrenceStart - before;
    } else if (type == rtBeforeEndTime) {
        // As for a single event, only the due time of a whole-day occurrence moves back by a day;
        // the remind time counts from the unchanged end.
        due = wholeDay ? occurrenceEnd - 1 : occurrenceEnd;
        remind = occurrenceEnd - before;
    } else {
        // No reminder, or one at a special time, gives a repeating event no row.
        return;
    }
    // Content, place and sound each have a flag of their own, so an occurrence can change one and
    // keep the event's value for the others.
    if (own("C_UseOwnContent"))
        content = itemValue("C_Content").toString();
    if (own("C_UseOwnPlace"))
        place = itemValue("C_Place").toString();
    if (own("C_UseOwnRemindSoundFile"))
        sound = itemValue("C_RemindSoundFile").toString();
    // The scheduled time passed on is the place in the series even when the occurrence was moved,
    // so the reminder can still be matched to it.
    InsertReminder(kind, eventID, sound, remind, due, occurrence, wholeDay, place, content);
}

void TAccessDBFileUpgrader::UpgradeTask()
{
    // Both constraints point from T_Task to itself. With them in force, a task read before the one
    // it refers to would be refused.
    for (const char* constraint : {"FK_Task_ParentID", "FK_Task_RegularTaskID"})
        if (ConstraintExists(QLatin1String(constraint)))
            ExecuteDDL(QStringLiteral("ALTER TABLE T_Task DROP CONSTRAINT %1").arg(QLatin1String(constraint)));
    InTransaction([this] {
        CopyRecords(
            uiTask, QStringLiteral("T_Task"),
            [this](TDataSet& AOld, TDataSet& ANew) {
                SetField(ANew, "C_CalendarID", TranslateCalendar(ValueOf(AOld, "C_CalendarID")));
            },
            [this](TDataSet&, TDataSet& ANew) { InsertTaskReminder(ANew); });
    });
    // Both are added whether or not the check above found them, so the new file has them in either
    // case. The rules differ: deleting a parent task takes its subtasks along, while deleting a
    // regular task only clears the reference to it.
    ExecuteDDL(QStringLiteral(
        "ALTER TABLE T_Task ADD CONSTRAINT FK_Task_ParentID FOREIGN KEY (C_ParentID) REFERENCES T_Task ON DELETE "
        "CASCADE"));
    ExecuteDDL(QStringLiteral("ALTER TABLE T_Task ADD CONSTRAINT FK_Task_RegularTaskID FOREIGN KEY "
                              "(C_RegularTaskID) REFERENCES T_Task ON DELETE SET NULL"));
}

void TAccessDBFileUpgrader::InsertTaskReminder(TDataSet& ANew)
{
    const int remindType = ValueOf(ANew, "C_RemindType").toInt();
    // Deleted and completed tasks are copied but get no reminder.
    if (ValueOf(ANew, "C_DeletedFlag").toBool() || remindType == rtNoRemind ||
        ValueOf(ANew, "C_State").toInt() == KTaskCompleted)
        return;
    const double start = DateTimeOf(ValueOf(ANew, "C_StartTime"));
    const double end = DateTimeOf(ValueOf(ANew, "C_EndTime"));
    const double minutes = ValueOf(ANew, "C_RemindBeforeMinutes").toDouble() / 1440.0;
    double remind = NullDateTime;
    switch (remindType) {
    case rtBeforeStartTime:
        // Subtracting from NullDateTime could give a number that no longer equals the mark and
        // would pass the test in InsertReminder, so a missing start is kept as it is.
        remind = start == NullDateTime ? NullDateTime : start - minutes;
        break;
    case rtBeforeEndTime:
        remind = end == NullDateTime ? NullDateTime : end - minutes;
        break;
    case rtAtSpecialTime:
        remind = DateTimeOf(ValueOf(ANew, "C_RemindSpecialTime"));
        break;
    }
    // May still be NullDateTime when the task lacks that time; InsertReminder then writes nothing.
    const double due =
        remindType == rtBeforeEndTime || (remindType == rtAtSpecialTime && end != NullDateTime) ? end : start;
    InsertReminder(NewKindKey(uiTask), ANew.FieldByName(QStringLiteral("C_ID")).AsInteger(),
                   ValueOf(ANew, "C_RemindSoundFile").toString(), remind, due, NullDateTime,
                   ValueOf(ANew, "C_WholeDayFlag").toBool(), ValueOf(ANew, "C_Place").toString(),
                   ValueOf(ANew, "C_Content").toString());
}

void TAccessDBFileUpgrader::InsertReminder(int32_t AInfoTypeID, int32_t AInfoID, const QString& ASoundFile,
                                           double ARemindTime, double ADueTime, double AScheduledTime, bool AWholeDay,
                                           const QString& APlace, const QString& AContent)
{
    // A reminder needs both times. Callers rely on this test and pass a missing time on as
    // NullDateTime.
    if (ADueTime == NullDateTime || ARemindTime == NullDateTime)
        return;
    // One time outside the range discards the whole reminder, but not the record it belongs to.
    // After the test above, only the scheduled time can still be null here.
    for (double time : {AScheduledTime, ADueTime, ARemindTime})
        if (time != NullDateTime && (time < KMinReminderTime || time > KMaxReminderTime))
            return;
    TqvFIBConnection* conn = NewConn();
    const int32_t id = FFirebirdDBFile->GetNextID(conn, QStringLiteral("T_Reminder"));
    // The four numbers are filled in one by one, then the seven texts in a single arg call. That
    // call replaces all its markers in one pass, so a content that holds "%8" is not mistaken for
    // a marker.
    conn->ExecuteNonQuery(
        QStringLiteral("INSERT INTO T_Reminder (C_ID,C_UserID,C_InfoTypeID,C_InfoID,C_Content,C_Place,C_WholeDayFlag,"
                       "C_ScheduledTime,C_DueTime,C_RemindTime,C_RemindSoundFile) VALUES "
                       "(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11)")
            .arg(id)
            .arg(FFirebirdDBFile->UserID())
            .arg(AInfoTypeID)
            .arg(AInfoID)
            .arg(conn->StrToSQL(AContent), conn->StrToSQL(APlace), conn->BoolToSQL(AWholeDay),
                 AScheduledTime == NullDateTime ? QStringLiteral("NULL") : conn->DateTimeToSQL(AScheduledTime),
                 conn->DateTimeToSQL(ADueTime), conn->DateTimeToSQL(ARemindTime), conn->StrToSQL(ASoundFile)));
}

void TAccessDBFileUpgrader::UpgradeDiary()
{
    CopyRecords(uiDiary, QStringLiteral("T_Diary"), [](TDataSet& AOld, TDataSet& ANew) {
        const QVariant icon = ValueOf(AOld, "C_IconKind");
        // The old single icon is split over two columns. A weather icon stays in C_IconKind and
        // C_IconKind2 becomes 0; any other icon moves to C_IconKind2 and C_IconKind becomes 0.
        // Without an icon both are 0.
        if (!icon.isNull() && TDiaryUtils::IsWeatherIconKind(static_cast<TDiaryIconKind>(icon.toInt()))) {
            SetField(ANew, "C_IconKind2", 0);
        } else {
            SetField(ANew, "C_IconKind2", icon.isNull() ? QVariant(0) : icon);
            SetField(ANew, "C_IconKind", 0);
        }
    });
}

void TAccessDBFileUpgrader::UpgradeStickyNote()
{
    CopyRecords(uiStickyNote, QStringLiteral("T_StickyNote"),
                [this](TDataSet& AOld, TDataSet& ANew) { UpgradeStickyNoteLook(AOld, ANew); });
}

void TAccessDBFileUpgrader::UpgradeStickyNoteLook(TDataSet& AOld, TDataSet& ANew)
{
    constexpr int64_t minInt = std::numeric_limits<int32_t>::min();
    constexpr int64_t maxInt = std::numeric_limits<int32_t>::max();
    // The old columns that could not be read: each takes the value a new
    // note gets.
    QStringList unreadable;
    auto integer = [&](const char* AColumn, int64_t AMin, int64_t AMax) {
        // Notes the column as unreadable whenever it gives no value, and the caller then takes the
        // default. Asking twice for one column would list it twice.
        const std::optional<int32_t> value = IntegerOf(AOld, AColumn, AMin, AMax);
        if (!value)
            unreadable << QLatin1String(AColumn);
        return value;
    };
    TStickyNoteSettings defaults;
    defaults.SetAsDefault();

    // The old settings text holds what the columns do not (gradient,
    // transparency, always on top); without one those stay off, as the old
    // windows showed them.
    const QString stored = ValueOf(AOld, "C_Settings").toString();
    QDomDocument document;
    if (!stored.trimmed().isEmpty() && !TXmlSerializer::ParseDocument(stored.toUtf8(), document))
        unreadable << QStringLiteral("C_Settings");
    // Starts from the stored text, and the columns then overwrite the font and the back colour, so
    // the columns win where both hold a value.
    TStickyNoteSettings settings(stored);
    settings.SetFontCharset(integer("C_FontCharset", 0, 255).value_or(defaults.FontCharset()));
    settings.SetFontColor(integer("C_FontColor", minInt, maxInt).value_or(defaults.FontColor()));
    // Set before the height, whose fallback reads this size. Size 10 gives -(960 + 36) / 72, which
    // is -13; the 36 rounds to the nearest pixel.
    settings.SetFontSize(integer("C_FontSize", 1, 1638).value_or(defaults.FontSize()));
    // A height that cannot be read follows the size (in pixels at 96 per inch).
    settings.SetFontHeight(integer("C_FontHeight", -32768, 32767).value_or(-(settings.FontSize() * 96 + 36) / 72));
    const QString fontName = ValueOf(AOld, "C_FontName").toString().trimmed();
    if (fontName.isEmpty())
        unreadable << QStringLiteral("C_FontName");
    settings.SetFontName(fontName.isEmpty() ? defaults.FontName() : fontName);
    // The range check keeps the cast below within the values of TFontPitch.
    const std::optional<int32_t> pitch = integer("C_FontPitch", 0, static_cast<int>(TFontPitch::fpFixed));
    settings.SetFontPitch(pitch ? static_cast<TFontPitch>(*pitch) : defaults.FontPitch());
    const std::optional<int32_t> style = integer("C_FontStyle", 0, 15);
    settings.SetFontStyleBits(style.value_or(defaults.FontStyleBits()));
    settings.SetBackColor(integer("C_BackColor", minInt, maxInt).value_or(defaults.BackColor()));

    // A place or a size that cannot be read as a whole is that of a new note:
    // no position (the window is placed when first shown), the size of the
    // text.
    TStickyNoteFormBounds bounds;
    // Both coordinates are read before either is used, so each unreadable one is listed, and one
    // good coordinate is never combined with a default.
    const std::optional<int32_t> left = integer("C_FormLeft", minInt, maxInt);
    const std::optional<int32_t> top = integer("C_FormTop", minInt, maxInt);
    bounds.SetLeft(left && top ? *left : TStickyNoteFormBounds::NoPosition);
    bounds.SetTop(left && top ? *top : TStickyNoteFormBounds::NoPosition);
    const std::optional<int32_t> width = integer("C_FormWidth", 1, maxInt);
    const std::optional<int32_t> height = integer("C_FormHeight", 1, maxInt);
    // The automatic size is worked out from the settings and the text, so the font must have been
    // set by now.
    const QSize size = width && height
                           ? QSize(*width, *height)
                           : TStickyNoteFormBounds::CalcAutoSize(settings, ValueOf(AOld, "C_Content").toString());
    bounds.SetWidth(size.width());
    bounds.SetHeight(size.height());

    SetField(ANew, "C_Settings", settings.AsString());
    SetField(ANew, "C_FormBounds", bounds.AsString());
    // One entry per note names all the columns that fell back to a default, instead of one entry
    // per column.
    if (!unreadable.isEmpty())
        NoteLoss(Format(TXoRSStore::Sole()->UpgradeDefaultLookFmt(), QStringLiteral("T_StickyNote"),
                        AOld.FieldByName(QStringLiteral("C_ID")).AsString(), unreadable.join(QStringLiteral(", "))));
}

void TAccessDBFileUpgrader::UpgradeNote()
{
    // Notes need no callback: the copy by column name and SetCommonColumns do all the work.
    CopyRecords(uiNote, QStringLiteral("T_Note"), {});
}

void TAccessDBFileUpgrader::UpgradeSecrets(int AItem, const QString& ATableName,
                                           const QList<QPair<QString, QString>>& AColumns)
{
    InTransaction([&] { CopySecrets(AItem, ATableName, AColumns); });
}

void TAccessDBFileUpgrader::CopySecrets(int AItem, const QString& ATableName,
                                        const QList<QPair<QString, QString>>& AColumns)
{
    CopyRecords(AItem, ATableName, [this, AColumns, ATableName](TDataSet& AOld, TDataSet& ANew) {
        const int32_t key = AOld.FieldByName(QStringLiteral("C_ID")).AsInteger();
        // The first name of a pair is the column in both files, the second the blob, which is also
        // the key into FSecrets.
        for (const auto& [column, blob] : AColumns) {
            TField* field = ANew.FindField(column);
            if (!field)
                continue;
            const auto secrets = FSecrets.constFind(blob);
            const QString secret = secrets == FSecrets.constEnd() ? QString() : secrets->value(key);
            if (!secret.isEmpty()) {
                // The old file kept its secrets together in a blob. The new one keeps each in its
                // record, encrypted with the new file's password.
                field->SetAsString(EncryptString(secret, FFirebirdDBFile->Password(), TAESKeySize::ks128, false, true));
                continue;
            }
            // A value left in the record's own column is the scrambled form of
            // the oldest versions, which cannot be read back: never written as
            // the secret.
            const QString legacy = ValueOf(AOld, column.toLatin1().constData()).toString();
            // The plain copy may already have put the old column's value into the new row, so the
            // field has to be emptied and not just left alone. A loss is noted only if the old
            // column held something.
            field->Clear();
            if (!legacy.isEmpty())
                NoteLoss(
                    Format(TXoRSStore::Sole()->UpgradeLegacySecretFmt(), ATableName, QString::number(key), column));
        }
    });
}

void TAccessDBFileUpgrader::UpgradeInfoLinks(const QString& ATableName, const QString& ALinkColumn)
{
    TqvFIBConnection* conn = NewConn();
    TqvTransactionScope trans(*conn);
    IDataSetSourcePtr old = ReadOld(ATableName);
    for (old->First(); !old->Eof(); old->Next()) {
        const QVariant kind = TranslateInfoType(old->FieldByName(QStringLiteral("C_InfoTypeID")).Value());
        // A link whose kind has no counterpart in the new file is left out.
        if (kind.isNull())
            continue;
        // Only the kind is translated; the record and the folder or contact keep their old keys.
        // The table and column names go straight into the statement, so they must be fixed names,
        // as StartUpgrade passes them.
        conn->ExecuteNonQuery(QStringLiteral("INSERT INTO %1(C_InfoTypeID,C_InfoID,%2) VALUES (%3,%4,%5)")
                                  .arg(ATableName, ALinkColumn)
                                  .arg(kind.toInt())
                                  .arg(old->FieldByName(QStringLiteral("C_InfoID")).AsInteger())
                                  .arg(old->FieldByName(ALinkColumn).AsInteger()));
    }
    trans.Commit();
}

void TAccessDBFileUpgrader::ResetGenerators()
{
    static_cast<TXoFirebirdDBFile*>(FFirebirdDBFile.get())->ResetGenerators();
    // The rows of these three tables got their keys from GetNextID during the upgrade, and each
    // counter is set here from the highest key in use. If that is 40, SetNextID is given 40, not
    // 41.
    for (const char* table : {"T_Attachment", "T_ContactPhoto", "T_Reminder"}) {
        IDataSetSourcePtr rows =
            NewConn()->ExecuteReader(QStringLiteral("SELECT Max(C_ID) as MaxID FROM %1").arg(QLatin1String(table)));
        rows->First();
        const int32_t maxID = rows->Eof() ? 0 : rows->FieldByName(QStringLiteral("MaxID")).AsInteger();
        FFirebirdDBFile->SetNextID(NewConn(), QString::fromLatin1(table), maxID);
    }
}

// ---- Helpers ------------------------------------------------------------------------------------------

IDataSetSourcePtr TAccessDBFileUpgrader::ReadOld(const QString& ATableName) const
{
    // All reading of the old file's tables goes through FSource, so this works alike for a
    // converted source and a direct one.
    return TDataSetSource::Create(FSource->ReadTable(ATableName));
}

TqvFIBConnection* TAccessDBFileUpgrader::NewConn() const
{
    // Looked up on each call and not stored. Callers never get null: a file without a Firebird
    // connection raises an error.
    auto* conn = dynamic_cast<TqvFIBConnection*>(FFirebirdDBFile->Conn());
    if (!conn)
        throw EInvalidOperation(QStringLiteral("The new data file has no Firebird connection"));
    return conn;
}

TCalendarArithmetic* TAccessDBFileUpgrader::GetCalendarArithmetic(int32_t ACalendarID) const
{
    // Expects a key of the new file. A key it does not know gives null, the lunar calendar's GUID
    // gives the lunar one, and any other calendar is treated as Gregorian. The upgrader owns the
    // objects returned.
    const auto it = FNewCalendarGUIDs.constFind(ACalendarID);
    if (it == FNewCalendarGUIDs.constEnd())
        return nullptr;
    if (it.value().compare(TqvUtils::GUIDToString(TLunarCalendar::CalendarGUID()), Qt::CaseInsensitive) == 0)
        return FLunarCalendar.get();
    return FGregorianCalendar.get();
}

int32_t TAccessDBFileUpgrader::OldKindKey(int AItem) const
{
    // For lookups in data read from the old file; NullID when that file lacks the kind.
    return FOldKindKeys.value(AItem, NullID);
}

int32_t TAccessDBFileUpgrader::NewKindKey(int AItem) const
{
    // For rows written to the new file, where the same kind can have another key.
    return FNewKindKeys.value(AItem, NullID);
}
