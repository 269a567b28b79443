/*
 * Copies an older data file into a newly made one, table by table, and gives the result the
 * target's name once it is complete. StartUpgrade drives DoStartUpgrade, whose RunCopy fills the
 * base tables first and then the records in one transaction. Tables go through CopyTable, which
 * builds a TCopyPlan and passes the rows to CopyRow, CopyFields and PostRow. Prepare has to run
 * before the copying steps, because it empties the new tables and fills the key maps and old
 * options they read. What could not be kept gathers in FLosses, which GetLostData turns into text.
 */
#include "Xo3FirebirdDBFileUpgrader.h"

#include "AnsiCodePage.h"
#include "FileOptions.h"
#include "ScopeGuards.h"
#include "StringList.h"
#include "Format.h"
#include "XoFirebirdDBFile.h"
#include "XoMultiLang.h"
#include "qvAESFacade.h"
#include "qvErrorReport.h"
#include "qvFIBConnection.h"
#include "qvFileUtils.h"
#include "qvUtils.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <new>

namespace {

// Tables read in one go: they have no C_ID to page by.
bool IsLinkTable(const QString& ATableName)
{
    static const char* const tables[] = {"T_InfoFolder", "T_InfoContact", "T_ContactEvent", "T_UserStickyNote"};
    for (const char* table : tables)
        if (ATableName.compare(QLatin1String(table), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Case is ignored because Firebird reports unquoted names in capitals, while the names in this
// code are in mixed case.
bool SameName(const QString& A, const char* B)
{
    return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

// Decides which columns MakeCopyPlan may treat as too long for their target; a column of another
// type is copied as it is.
bool IsTextField(const TField& AField)
{
    switch (AField.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
        return true;
    default:
        return false;
    }
}

// A column default as the catalogue gives it ("DEFAULT 0", "default 'x'"), as
// a value; an invalid value for anything but a number or a quoted text.
QVariant DefaultValue(const QString& ASource)
{
    // Traced: "DEFAULT 0" loses seven characters and gives the integer 0, "default 'it''s'" gives
    // it's, and "DEFAULT CURRENT_TIMESTAMP" fits no case and gives an invalid value.
    QString text = ASource.trimmed();
    if (text.startsWith(QLatin1String("DEFAULT"), Qt::CaseInsensitive))
        text = text.mid(7).trimmed();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (ok)
        return number;
    const double real = text.toDouble(&ok);
    if (ok)
        return real;
    // The length test is needed because a single quote character both starts and ends the text.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    return QVariant();
}

// A column of the source row moved to another name in the target row.
void Move(TDataSet& ASource, TDataSet& ATarget, const char* AFrom, const char* ATo)
{
    // A column missing on either side leaves the target as CopyFields left it, while a Null in the
    // source is moved as Null.
    TField* from = ASource.FindField(QLatin1String(AFrom));
    TField* to = ATarget.FindField(QLatin1String(ATo));
    if (from && to)
        to->SetValue(from->Value());
}

// Serves tasks, events, event items and reminders alike; a table that lacks one of these columns
// is no error, as Move passes over it.
void MoveEventColumns(TDataSet& ASource, TDataSet& ATarget)
{
    Move(ASource, ATarget, "C_Content", "C_Subject");
    Move(ASource, ATarget, "C_Place", "C_Location");
    Move(ASource, ATarget, "C_WholeDayFlag", "C_AllDayFlag");
    Move(ASource, ATarget, "C_RemindSoundFile", "C_RemindSound");
}

// A column the target does not have is passed over without a word, so a misspelt name here shows
// up only as a value never set.
void SetField(TDataSet& ATarget, const char* AName, const QVariant& AValue)
{
    if (TField* field = ATarget.FindField(QLatin1String(AName)))
        field->SetValue(AValue);
}

} // namespace

// How the rows of one table are copied: which target column takes which
// source column, the defaults of the columns the source lacks, and where the
// columns of the conversions are.
struct TXo3FirebirdDBFileUpgrader::TCopyPlan {
    // What a text longer than its target column of 64 characters gets.
    enum class TLongText { ltNone, ltCut, ltHome, ltBusiness, ltMobile, ltName };
    // One column copied by its index in both sets. Size is the target's width in characters,
    // against which CopyFields measures the text.
    struct TColumn {
        int Target;
        int Source;
        TLongText LongText;
        int Size;
    };
    QString TableName;
    std::vector<TColumn> Columns;
    // Target index and value. CopyRow sets these before anything else, so later steps can still
    // overwrite them.
    std::vector<std::pair<int, QVariant>> Defaults;
    // Index of C_ID in the source, or -1 for a table without a usable one; SourceKeys then names
    // the row in loss messages, and the table is not paged.
    int SourceID = -1;
    std::vector<int> SourceKeys; // the key columns of a link table
    // Source index first, target index second, with -1 for a table that has no such column. The
    // number is translated, not copied, because it refers to a row of another file.
    std::pair<int, int> InfoType{-1, -1};
    std::vector<std::pair<int, int>> Calendars;
    // -1 here and in TargetSyncFlag means that the target has no such column.
    int TargetGUID = -1;
    int TargetSyncFlag = -1;
    bool GlobalFileOptions = false;
};

// Nothing is opened yet: the opener is kept and first called by DoStartUpgrade.
TXo3FirebirdDBFileUpgrader::TXo3FirebirdDBFileUpgrader(TCreateXoDBFileProc AOriginalDBFile,
                                                       const QString& AOriginalFile, const QString& ATargetFile,
                                                       bool ARepairMode)
    : TXoCopyingDBFileUpgrader(UpgradeItemCount), FCreateXoDBFileProc(std::move(AOriginalDBFile)),
      FOriginalFile(AOriginalFile), FTargetFile(ATargetFile), FRepairMode(ARepairMode)
{
}

// Closes whatever the upgrade still holds, the new file before the old one, and lets no exception
// out of the destructor.
TXo3FirebirdDBFileUpgrader::~TXo3FirebirdDBFileUpgrader()
{
    // These options were initialised from the old file's connection, so they go before that file
    // is closed.
    FXo3GlobalFileOptions.reset();
    for (std::unique_ptr<TXoDBFileBase>* file : {&FXo5FirebirdDBFile, &FXo3FirebirdDBFile}) {
        if (!*file)
            continue;
        // A failed close is reported and the loop goes on, so the other file is still closed and
        // both objects are freed.
        try {
            (*file)->Close({}, true, false);
        } catch (...) {
            ReportHandledError(QStringLiteral("closing a data file after its upgrade"));
        }
        file->reset();
    }
}

// The titles stand in the same order as the item steps in RunCopy, from contacts to favorite URLs;
// a new kind has to be added at the same place in both.
QStringList TXo3FirebirdDBFileUpgrader::GetUpgradeItemTypes()
{
    TXoRSStore* texts = TXoRSStore::Sole();
    FUpgradeItemTypes = {texts->Contacts(),      texts->Tasks(),       texts->Events(),      texts->Diaries(),
                         texts->StickyNotes(),   texts->Notes(),       texts->Passwords(),   texts->SoftRegCodes(),
                         texts->EmailAccounts(), texts->FTPAccounts(), texts->FavoriteURLs()};
    return FUpgradeItemTypes;
}

// Builds the lines on request from FLosses, so they cover the latest run only. A secret that could
// not be decoded has no reason text, unlike a lost row or value.
QStringList TXo3FirebirdDBFileUpgrader::GetLostData()
{
    TXoRSStore* texts = TXoRSStore::Sole();
    QStringList lines;
    for (const TLoss& loss : FLosses) {
        switch (loss.Kind) {
        case TLossKind::lkRow:
            lines << Format(texts->UpgradeLostRowFmt(), loss.TableName, loss.Key, loss.Reason);
            break;
        case TLossKind::lkValue:
            lines << Format(texts->UpgradeLostValueFmt(), loss.TableName, loss.Key, loss.ColumnName, loss.Reason);
            break;
        case TLossKind::lkSecret:
            lines << Format(texts->UpgradeUndecodableSecretFmt(), loss.TableName, loss.Key, loss.ColumnName);
            break;
        }
    }
    return lines;
}

// ResetGenerators asks each of these tables for Max(C_ID), so a table without that column must not
// be listed. That is why the link tables are absent.
QStringList TXo3FirebirdDBFileUpgrader::GeneratorTables()
{
    return {QStringLiteral("T_User"),         QStringLiteral("T_FileOptions"),  QStringLiteral("T_Folder"),
            QStringLiteral("T_ViewSetting"),  QStringLiteral("T_Attachment"),   QStringLiteral("T_Contact"),
            QStringLiteral("T_ContactPhoto"), QStringLiteral("T_Event"),        QStringLiteral("T_EventItem"),
            QStringLiteral("T_Task"),         QStringLiteral("T_Reminder"),     QStringLiteral("T_Diary"),
            QStringLiteral("T_StickyNote"),   QStringLiteral("T_Note"),         QStringLiteral("T_Password"),
            QStringLiteral("T_SoftRegCode"),  QStringLiteral("T_EmailAccount"), QStringLiteral("T_FTPAccount"),
            QStringLiteral("T_FavoriteURL")};
}

// CopyTable opens every page of the source through this method, so a change here affects how all
// tables are read.
IDataSetSourcePtr TXo3FirebirdDBFileUpgrader::OpenSource(TqvConnectionBase* AConn, const QString& ASQL)
{
    return AConn->ExecuteReader(ASQL);
}

// ---- Running ---------------------------------------------------------------------------------------

void TXo3FirebirdDBFileUpgrader::StartUpgrade()
{
    // The first run uses pages of the default size. If it runs out of memory, the second starts
    // again from nothing with pages of one row, which means one query per row but the least data
    // held at a time. A failure of the second run goes to the caller.
    FMaxRecordCountsInCache = DefaultMaxRecordCountsInCache;
    try {
        DoStartUpgrade(true);
    } catch (const std::bad_alloc&) {
        FMaxRecordCountsInCache = 1;
        DoStartUpgrade(false);
    }
}

void TXo3FirebirdDBFileUpgrader::DoStartUpgrade(bool ARetryWhenOutOfMemory)
{
    // A second run copies every table again, so losses noted by the first would otherwise be
    // listed twice.
    FLosses.clear();
    // The opener is called once at most; a second run goes on with the old file that the first one
    // opened.
    if (!FOpenerCalled) {
        FOpenerCalled = true;
        if (FCreateXoDBFileProc)
            FXo3FirebirdDBFile = FCreateXoDBFileProc();
    }
    // Without an opener, or when it gives no file, the upgrade ends here with a report and no
    // exception, before anything is done to the target.
    if (!FXo3FirebirdDBFile) {
        if (FProgressReporter)
            FProgressReporter->UpgradeAborted();
        return;
    }
    // An original that is already of the new kind needs no conversion: RowProc then drops the row
    // procedures, MakeCopyPlan marks no long texts and CopyRow leaves the categories as copied.
    FOriginalIsXo5Firebird = dynamic_cast<TXo5FirebirdDBFile*>(FXo3FirebirdDBFile.get()) != nullptr;

    // The new file is built under a temporary name beside the target and
    // takes the target's name only once it is complete: a copy cut short
    // leaves no file under that name, and a file there stays until then.
    // A file that a replacement cut short set aside waits for the name: only
    // its open puts it back.
    TXoDBFileReplacement::RefuseWhileSetAsideFileWaits(FTargetFile);
    TXoDBFileReplacement::SweepLeftovers(FTargetFile);
    // In a private work folder: what an upgrade cut short leaves goes when
    // the file is next opened, the new file's own temporary files with it.
    FWorkFolder = std::make_unique<TXoDBFileWorkFolder>(FTargetFile);
    FWorkFile = FWorkFolder->FilePath(QFileInfo(FTargetFile).fileName());
    // Both flags are declared before the guard, which reads them by reference when an exception
    // leaves this method. The guard stands outside the try block, so the handler below has set
    // outOfMemory by the time it runs.
    bool made = false;
    bool outOfMemory = false;
    // A failure gives up what was made and ends the upgrade, unless it ran
    // out of memory and is tried again with a smaller cache.
    const TUndoOnError cleanedUp(
        [&] {
            CleanUpAfterFailure(made);
            // Stays silent after the first run's memory failure, because the second run will
            // report its own end.
            if (FProgressReporter && !(outOfMemory && ARetryWhenOutOfMemory))
                FProgressReporter->UpgradeAborted();
        },
        "cleaning up after a failed upgrade");
    try {
        FXo5FirebirdDBFile = TXo5FirebirdDBFile::ClassType()->Create();
        FXo5FirebirdDBFile->SetRepairMode(FRepairMode);
        // The new file gets the old file's password, and UpgradePasswordKind counts on this when
        // it uses one password for both decrypting and encrypting.
        FXo5FirebirdDBFile->New(FWorkFile, FXo3FirebirdDBFile->Password());
        // Only from here on is there a finished New whose file CleanUpAfterFailure has to delete.
        made = true;
        NewConn()->SetAutoCommit();
        RunCopy();
        CompleteNewFile();
        // The rename has already taken the finished file out of the folder, so only the folder
        // itself is given up.
        FWorkFolder.reset();
        if (FProgressReporter)
            FProgressReporter->UpgradeFinished();
    } catch (const std::bad_alloc&) {
        outOfMemory = true; // the caller tries again with a smaller cache
        throw;
    }
}

void TXo3FirebirdDBFileUpgrader::RunCopy()
{
    // The order of the steps carries their dependencies: Prepare fills the maps, users and folders
    // come before the records, and the custom fields exist before the contacts are copied. Within
    // each of the two phase groups the fraction grows to 1.
    TqvFIBConnection* conn = NewConn();
    PhaseStep(true, {}, 0);
    PhaseStep(
        true, [this] { Prepare(); }, 1.0 / 6);
    PhaseStep(
        true, [this] { UpgradeUser(); }, 1.0 / 3);
    PhaseStep(
        true, [this] { UpgradeFileOptions(); }, 1.0 / 2);
    PhaseStep(
        true, [this] { UpgradeFolder(); }, 2.0 / 3);
    PhaseStep(
        true, [this] { UpgradeViewSetting(); }, 5.0 / 6);
    // Ends automatic committing and then every open transaction level, so that the schema steps
    // for the custom fields start with nothing pending.
    conn->ClearAutoCommit();
    while (conn->InTransaction())
        conn->CommitTrans();
    // Must precede UpgradeContact: MakeCopyPlan walks the target's columns, so a custom column
    // that does not exist yet would be left out of the copy without any loss being noted.
    PhaseStep(
        true, [this] { UpgradeCustomFields(); }, 1);
    while (conn->InTransaction())
        conn->CommitTrans();

    // The records and the rest go into the new file in one transaction.
    TqvTransactionScope trans(*conn);
    conn->SetAutoCommit();
    // The kinds run one after another inside the transaction above; an exception in one of them
    // leaves before trans.Commit is reached.
    ItemStep(uiContact, [this] { UpgradeContact(); });
    ItemStep(uiTask, [this] { UpgradeTask(); });
    ItemStep(uiEvent, [this] { UpgradeEvent(); });
    ItemStep(uiDiary, [this] { UpgradeDiary(); });
    ItemStep(uiStickyNote, [this] { UpgradeStickyNote(); });
    ItemStep(uiNote, [this] { UpgradeNote(); });
    ItemStep(uiPassword, [this] { UpgradePasswordKind(uiPassword, QStringLiteral("T_Password")); });
    ItemStep(uiSoftRegCode, [this] { UpgradePasswordKind(uiSoftRegCode, QStringLiteral("T_SoftRegCode")); });
    ItemStep(uiEmailAccount, [this] { UpgradePasswordKind(uiEmailAccount, QStringLiteral("T_EmailAccount")); });
    ItemStep(uiFTPAccount, [this] { UpgradePasswordKind(uiFTPAccount, QStringLiteral("T_FTPAccount")); });
    ItemStep(uiFavoriteURL, [this] { UpgradePasswordKind(uiFavoriteURL, QStringLiteral("T_FavoriteURL")); });

    PhaseStep(false, {}, 0);
    // Links and attachments come after the item steps, when the folders, contacts and other
    // records have been copied.
    PhaseStep(
        false, [this] { UpgradeInfoFolder(); }, 0.2);
    PhaseStep(
        false, [this] { UpgradeAttachment(); }, 0.4);
    PhaseStep(
        false, [this] { UpgradeInfoContact(); }, 0.6);
    // Needs all rows in place, because it derives the next keys from the highest ones found.
    PhaseStep(
        false, [this] { ResetGenerators(); }, 0.8);
    // Comes last so that no row is added while the parent keys are being put back.
    PhaseStep(
        false, [this] { RestoreParentConstraints(); }, 1);
    trans.Commit();
    while (conn->InTransaction())
        conn->CommitTrans();
}

void TXo3FirebirdDBFileUpgrader::CompleteNewFile()
{
    // Written with synchronous writes and closed: its pages are on the disk.
    FXo5FirebirdDBFile->TempClose();
    {
        // Opened for writing because Windows flushes only a handle with write access. The block
        // closes the file again before the rename, which Windows would refuse for a file still
        // open here.
        QFile file(FWorkFile);
        if (!file.open(QIODevice::ReadWrite))
            throw EInOutError(QStringLiteral("%1: %2").arg(FWorkFile, file.errorString()));
        TFileUtils::FlushFileBuffers(file);
    }
    // Asked just before the rename, since some systems would let a rename replace a file that is
    // still open elsewhere.
    if (TXoDBFileReplacement::IsHeldOpen(FTargetFile))
        throw EInOutError(Format(TXoRSStore::Sole()->FileHeldOpenFmt(), FTargetFile));
    // This is the moment the target changes; every failure before it leaves the file under that
    // name as it was.
    if (TFileUtils::RenameFile(FWorkFile, FTargetFile) != 0)
        throw EInOutError(Format(QStringLiteral("Cannot rename \"%s\" to \"%s\". %s"), FWorkFile, FTargetFile,
                                 qt_error_string(errno)));
}

void TXo3FirebirdDBFileUpgrader::CleanUpAfterFailure(bool ANewFileMade)
{
    // Without a file object there is no transaction to roll back and nothing to close.
    if (!FXo5FirebirdDBFile)
        return;
    try {
        // The connection is asked for only while the file is active. The loop ends nested
        // transactions too, one level at a time, and an error in it does not keep the steps below
        // from running.
        TqvConnectionBase* conn = FXo5FirebirdDBFile->Active() ? FXo5FirebirdDBFile->Conn() : nullptr;
        while (conn && conn->InTransaction())
            conn->RollbackTrans();
    } catch (...) {
        ReportHandledError(QStringLiteral("rolling back the new file of an upgrade"));
    }
    try {
        FXo5FirebirdDBFile->TempClose();
    } catch (...) {
        ReportHandledError(QStringLiteral("closing the new file of an upgrade"));
    }
    // The object goes before the file is deleted, so nothing in it still holds the file; a second
    // run creates its own.
    FXo5FirebirdDBFile.reset();
    // Only the unfinished file under its temporary name goes; the target was
    // never touched.
    if (ANewFileMade && QFile::exists(FWorkFile) && !QFile::remove(FWorkFile))
        ReportHandledError(QStringLiteral("deleting the new file of a failed upgrade"),
                           std::make_exception_ptr(EInOutError(FWorkFile)));
    FWorkFolder.reset();
}

// ---- Preparing and finishing the new file --------------------------------------------------------------

void TXo3FirebirdDBFileUpgrader::Prepare()
{
    // Reads what the later steps need from both files, then clears the new file's tables that the
    // copy will fill.
    TqvConnectionBase* oldConn = OldConn();
    TqvFIBConnection* newConn = NewConn();
    auto keysByGUID = [](TqvConnectionBase* AConn, const QString& ATable, const QString& AGUIDColumn) {
        return KeysByGUID(AConn->ExecuteOffline(QStringLiteral("SELECT * FROM %1").arg(ATable)), AGUIDColumn);
    };
    const QString infoTypeGUID = QStringLiteral("C_InfoTypeGUID");
    const QString calendarGUID = QStringLiteral("C_CalendarGUID");
    const QHash<QString, int32_t> newInfoTypes = keysByGUID(newConn, QStringLiteral("T_InfoType"), infoTypeGUID);
    // Rows are paired by GUID because the same type or calendar may have a different C_ID in each
    // file. CopyRow uses the pairs to translate the numbers in the copied rows.
    FInfoTypeIDs = KeysTranslation(keysByGUID(oldConn, QStringLiteral("T_InfoType"), infoTypeGUID), newInfoTypes);
    FNewInfoTypeGUIDs.clear();
    IDataSetSourcePtr infoTypes = newConn->ExecuteOffline(QStringLiteral("SELECT * FROM T_InfoType"));
    // Maps each C_ID of the new file to its GUID, trimmed of padding; UpgradeFolder looks up the
    // default folders' GUIDs here.
    for (infoTypes->First(); !infoTypes->Eof(); infoTypes->Next())
        FNewInfoTypeGUIDs.insert(infoTypes->FieldByName(QStringLiteral("C_ID")).AsInteger(),
                                 infoTypes->FieldByName(infoTypeGUID).AsString().trimmed());
    FCalendarIDs = KeysTranslation(keysByGUID(oldConn, QStringLiteral("T_Calendar"), calendarGUID),
                                   keysByGUID(newConn, QStringLiteral("T_Calendar"), calendarGUID));
    // Kept as a member because UpgradeUser, UpgradeFolder and UpgradeCustomFields all read from it
    // later.
    FXo3GlobalFileOptions = std::make_unique<TGlobalFileOptions>();
    FXo3GlobalFileOptions->Init(oldConn);

    // The copied rows bring their own keys, so rows made by New must go first. User 1 stays, and
    // CopyTable skips that user in return. The parent keys are dropped because rows arrive in C_ID
    // order: folder 3 may have folder 7 as its parent, which does not exist yet.
    // RestoreParentConstraints puts them back.
    static const char* const statements[] = {
        "DELETE FROM T_GlobalFileOptions",
        "DELETE FROM T_FileOptions",
        "DELETE FROM T_Folder",
        "DELETE FROM T_User WHERE C_ID <> 1",
        "DELETE FROM T_EventLabel",
        "DELETE FROM T_TaskLabel",
        "ALTER TABLE T_Folder DROP CONSTRAINT FK_Folder_ParentID",
        "ALTER TABLE T_Task DROP CONSTRAINT FK_Task_ParentID",
    };
    for (const char* sql : statements)
        newConn->ExecuteNonQuery(QString::fromLatin1(sql));
    newConn->SchemaChanged();
    // The deletions have lowered the highest keys, so the generators are set for the emptied
    // tables as well.
    ResetGenerators();
}

void TXo3FirebirdDBFileUpgrader::ResetGenerators()
{
    // Copied rows keep the C_ID they had, which moves no generator. Without this step a record
    // added later could be given a key already in use.
    TqvFIBConnection* conn = NewConn();
    for (const QString& table : GeneratorTables()) {
        // Max over a table without rows still gives one row, holding Null.
        IDataSetSourcePtr rows = conn->ExecuteReader(QStringLiteral("SELECT Max(C_ID) as MaxID FROM %1").arg(table));
        rows->First();
        const int32_t maxID = rows->Eof() ? 0 : rows->FieldByName(QStringLiteral("MaxID")).AsInteger();
        FXo5FirebirdDBFile->SetNextID(conn, table, maxID);
    }
}

void TXo3FirebirdDBFileUpgrader::RestoreParentConstraints()
{
    // Undoes the two drops made in Prepare, under the same constraint names. Both tables must be
    // complete, because every parent has to be present by now.
    TqvFIBConnection* conn = NewConn();
    conn->ExecuteNonQuery(QStringLiteral(
        "ALTER TABLE T_Folder ADD CONSTRAINT FK_Folder_ParentID FOREIGN KEY (C_ParentID) REFERENCES T_Folder"));
    conn->ExecuteNonQuery(QStringLiteral(
        "ALTER TABLE T_Task ADD CONSTRAINT FK_Task_ParentID FOREIGN KEY (C_ParentID) REFERENCES T_Task"));
    conn->SchemaChanged();
}

// ---- Copying a table -----------------------------------------------------------------------------------

bool TXo3FirebirdDBFileUpgrader::OldTableExists(const QString& ATableName)
{
    // The catalogue holds unquoted names in capitals, so T_Task is looked for as T_TASK. CopyTable
    // uses the answer to pass over a table that the old file does not have.
    TqvConnectionBase* conn = OldConn();
    IDataSetSourcePtr rows =
        conn->ExecuteReader(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = %1")
                                .arg(conn->StrToSQL(ATableName.toUpper())));
    rows->First();
    return !rows->Eof();
}

// Asks the new file's catalogue, taking the column's own default before that of its domain. The
// names are stored in capitals, and MakeCopyPlan has to look them up the same way.
QHash<QString, QVariant> TXo3FirebirdDBFileUpgrader::ColumnDefaults(const QString& ATableName)
{
    TqvFIBConnection* conn = NewConn();
    QHash<QString, QVariant> defaults;
    IDataSetSourcePtr rows = conn->ExecuteReader(
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) AS C_Name, COALESCE(RF.RDB$DEFAULT_SOURCE, "
                       "F.RDB$DEFAULT_SOURCE) AS C_Default FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                       "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = %1")
            .arg(conn->StrToSQL(ATableName.toUpper())));
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const TField& source = rows->FieldByName(QStringLiteral("C_Default"));
        if (source.IsNull())
            continue;
        const QVariant value = DefaultValue(source.AsString());
        // A computed default such as CURRENT_TIMESTAMP is left out, so its column gets no value
        // from the plan.
        if (value.isValid())
            defaults.insert(rows->FieldByName(QStringLiteral("C_Name")).AsString().toUpper(), value);
    }
    return defaults;
}

// Works out once per table what would otherwise be searched by name for each row. It goes through
// the target's columns, so a source column without a namesake is dropped unless a row procedure
// moves it.
TXo3FirebirdDBFileUpgrader::TCopyPlan TXo3FirebirdDBFileUpgrader::MakeCopyPlan(const QString& ATableName,
                                                                               TDataSet& ASource, TDataSet& ATarget)
{
    using TLongText = TCopyPlan::TLongText;
    TCopyPlan plan;
    plan.TableName = ATableName;
    plan.GlobalFileOptions = SameName(ATableName, "T_GlobalFileOptions");
    const QHash<QString, QVariant> defaults = ColumnDefaults(ATableName);
    // These hold keys of rows that may be numbered differently in the new file; copied as they
    // are, they could point to the wrong type or calendar.
    static const char* const translated[] = {"C_InfoTypeID", "C_CalendarID", "C_BirthdayCalendarID",
                                             "C_AnniversaryCalendarID"};
    for (TField* target : ATarget.Fields()) {
        const QString name = target->FieldName();
        bool leftOut = false;
        for (const char* column : translated)
            leftOut = leftOut || SameName(name, column);
        TField* source = ASource.FindField(name);
        // Such a column never joins the plain ones, and when the source lacks it, its default is
        // not applied either.
        if (leftOut) {
            if (source && SameName(name, "C_InfoTypeID"))
                plan.InfoType = {source->Index(), target->Index()};
            else if (source)
                plan.Calendars.emplace_back(source->Index(), target->Index());
            continue;
        }
        if (SameName(name, "C_GUID"))
            plan.TargetGUID = target->Index();
        if (SameName(name, "C_SyncFlag"))
            plan.TargetSyncFlag = target->Index();
        if (!source) {
            const QVariant value = defaults.value(name.toUpper());
            if (value.isValid())
                plan.Defaults.emplace_back(target->Index(), value);
            continue;
        }
        TCopyPlan::TColumn column{target->Index(), source->Index(), TLongText::ltNone, target->Size()};
        // Traced: C_HomePhone of width 64 becomes ltHome, another 64-character column without any
        // of the four words is cut, and a custom column is cut at whatever width it has. Text
        // columns of other widths stay ltNone, so a text that does not fit is left to the field or
        // to Post to refuse.
        if (!FOriginalIsXo5Firebird && IsTextField(*target)) {
            const QString lower = name.toLower();
            if (target->Size() == 64) {
                if (lower.contains(QLatin1String("home")))
                    column.LongText = TLongText::ltHome;
                else if (lower.contains(QLatin1String("business")))
                    column.LongText = TLongText::ltBusiness;
                else if (lower.contains(QLatin1String("mobile")))
                    column.LongText = TLongText::ltMobile;
                else if (lower.contains(QLatin1String("name")))
                    column.LongText = TLongText::ltName;
                else
                    column.LongText = TLongText::ltCut;
            } else if (lower.startsWith(QLatin1String("c_custom"))) {
                column.LongText = TLongText::ltCut;
            }
        }
        plan.Columns.push_back(column);
    }
    // A link table goes by its key fields even if a C_ID should turn up in it, in keeping with
    // CopyTable, which does not page it.
    if (TField* id = ASource.FindField(QStringLiteral("C_ID")); id && !IsLinkTable(ATableName)) {
        plan.SourceID = id->Index();
    } else {
        for (const QString& key : TXoFirebirdDBFile::GetKeyFields(ATableName).split(QLatin1Char(';')))
            if (TField* field = ASource.FindField(key))
                plan.SourceKeys.push_back(field->Index());
    }
    return plan;
}

// Reads the old table page by page and appends its rows to the new one. APart is the share of item
// AItem that this table stands for, and ARowProc may be empty.
void TXo3FirebirdDBFileUpgrader::CopyTable(const QString& ATableName, const TRowProc& ARowProc, double APart, int AItem,
                                           bool AReportProgress)
{
    if (!OldTableExists(ATableName))
        return;
    TqvConnectionBase* oldConn = OldConn();
    TqvFIBConnection* newConn = NewConn();
    IDataSetSourcePtr count = oldConn->ExecuteReader(QStringLiteral("SELECT Count(*) FROM %1").arg(ATableName));
    count->First();
    const int64_t total = count->Eof() ? 0 : count->Fields()[0]->AsLargeInt();
    count.reset();
    // Leaving here for an empty table also keeps the progress sum below from dividing by zero.
    if (total <= 0)
        return;

    bool paged = !IsLinkTable(ATableName);
    // Each page continues after the last key read. With pages of 100 and 250 rows, the third page
    // holds 50 and ends the copy; with 200 rows, the third page is empty and ends it.
    auto sourceSQL = [&](const QString& ALastKey) {
        if (!paged)
            return QStringLiteral("SELECT * FROM %1").arg(ATableName);
        // The page alone is read: the engine stops after it.
        return QStringLiteral("SELECT FIRST %1 * FROM %2%3 ORDER BY C_ID")
            .arg(FMaxRecordCountsInCache)
            .arg(ATableName, ALastKey.isNull() ? QString() : QStringLiteral(" WHERE C_ID > %1").arg(ALastKey));
    };
    // The new rows go through a set of the table's columns that reads no row:
    // a query "WHERE 1<>1" would read the whole table, which grows with every
    // page copied.
    auto openTarget = [&]() { return newConn->CreateDataHolder(ATableName, true); };
    IDataSetSourcePtr source = OpenSource(oldConn, sourceSQL(QString()));
    IDataSetSourcePtr target = openTarget();
    const TCopyPlan plan = MakeCopyPlan(ATableName, *source->DataSet(), *target->DataSet());
    // The open reader stops after one page, so the table has to be opened again without the limit.
    if (paged && plan.SourceID < 0) {
        // Without a key to page by, the table is read in one go.
        paged = false;
        source = OpenSource(oldConn, sourceSQL(QString()));
    }
    // Prepare kept user 1 in the new file; copying the old one as well would give two rows with
    // the same key.
    const bool skipAdministrator = SameName(ATableName, "T_User");
    int64_t rowsRead = 0;
    int32_t rowsInPage = 0;
    QString lastKey;
    source->First();
    for (;;) {
        if (source->Eof()) {
            // A full page may be followed by another; the query of a page
            // ends with its last row.
            if (!paged || rowsInPage < FMaxRecordCountsInCache)
                break;
            source = OpenSource(oldConn, sourceSQL(lastKey));
            // A new target set for each page means that the appended rows never pile up beyond one
            // page.
            target = openTarget();
            rowsInPage = 0;
            source->First();
            if (source->Eof())
                break;
        }
        ++rowsInPage;
        ++rowsRead;
        TDataSet& sourceSet = *source->DataSet();
        // Taken before the row is copied or skipped, so the next page starts behind it in either
        // case.
        if (plan.SourceID >= 0)
            lastKey = sourceSet.Fields()[plan.SourceID]->AsString();
        if (!(skipAdministrator && plan.SourceID >= 0 && sourceSet.Fields()[plan.SourceID]->AsInteger() == 1))
            CopyRow(plan, sourceSet, *target->DataSet(), ARowProc);
        // Skipped rows count too, so the share still reaches APart. Traced: row 50 of 200 with a
        // part of 0.6 reports 0.15.
        if (AReportProgress)
            ReportItemProgress(AItem, static_cast<double>(rowsRead) * APart / static_cast<double>(total));
        source->Next();
    }
}

// Fills and stores one row. Each step may overwrite what an earlier one set, from the defaults up
// to the row procedure, so their order matters.
void TXo3FirebirdDBFileUpgrader::CopyRow(const TCopyPlan& APlan, TDataSet& ASource, TDataSet& ATarget,
                                         const TRowProc& ARowProc)
{
    // Names the source row in loss messages: its C_ID, or for a link table the name and value of
    // each key column.
    QString key;
    if (APlan.SourceID >= 0) {
        key = ASource.Fields()[APlan.SourceID]->AsString();
    } else {
        QStringList parts;
        for (int index : APlan.SourceKeys)
            parts << ASource.Fields()[index]->FieldName() + QLatin1Char(' ') + ASource.Fields()[index]->AsString();
        key = parts.join(QStringLiteral(", "));
    }
    ATarget.Append();
    for (const auto& [index, value] : APlan.Defaults)
        ATarget.Fields()[index]->SetValue(value);
    CopyFields(APlan, ASource, ATarget, key);
    // The old categories are bytes in an ANSI code page, so the value set by CopyFields is
    // replaced with the decoded text. A Null stays Null.
    if (APlan.GlobalFileOptions && !FOriginalIsXo5Firebird) {
        TField* from = ASource.FindField(QStringLiteral("C_Categories"));
        TField* to = ATarget.FindField(QStringLiteral("C_Categories"));
        if (from && to)
            to->SetValue(from->IsNull() ? QVariant() : QVariant(TAnsiCodePage::Decode(from->AsBytes())));
    }
    if (APlan.InfoType.first >= 0)
        ATarget.Fields()[APlan.InfoType.second]->SetValue(
            TranslateInfoType(ASource.Fields()[APlan.InfoType.first]->Value()));
    for (const auto& [from, to] : APlan.Calendars)
        ATarget.Fields()[to]->SetValue(TranslateCalendar(ASource.Fields()[from]->Value()));
    if (APlan.TargetGUID >= 0) {
        TField* guid = ATarget.Fields()[APlan.TargetGUID];
        // Gives a GUID to a row that came without one; a GUID that was copied is kept.
        if (guid->IsNull() || guid->AsString().trimmed().isEmpty())
            guid->SetAsString(TqvUtils::GetNewGUIDAsString());
    }
    // Every copied row starts with a cleared flag, whatever the old file held.
    if (APlan.TargetSyncFlag >= 0)
        ATarget.Fields()[APlan.TargetSyncFlag]->SetAsInteger(0);
    // Runs after the translations so that it can read them and override them: UpgradeFolder takes
    // the new C_InfoTypeID from the target and replaces the GUID.
    if (ARowProc)
        ARowProc(ASource, ATarget);
    PostRow(APlan, ATarget, key);
}

// Copies the plain columns, then reworks the groups in which a text was too long. A value the
// field refuses is noted as a loss and the row goes on without it.
void TXo3FirebirdDBFileUpgrader::CopyFields(const TCopyPlan& APlan, TDataSet& ASource, TDataSet& ATarget,
                                            const QString& AKey)
{
    using TLongText = TCopyPlan::TLongText;
    // Set when at least one column of the group is too long. The group is rewritten after the
    // loop, from the source, because all its columns are needed together.
    bool home = false, business = false, mobile = false, name = false;
    for (const TCopyPlan::TColumn& column : APlan.Columns) {
        TField* source = ASource.Fields()[column.Source];
        if (source->IsNull())
            continue; // the new row's field is Null already
        QVariant value = source->Value();
        if (column.LongText != TLongText::ltNone) {
            const QString text = value.toString();
            if (text.size() > column.Size) {
                switch (column.LongText) {
                case TLongText::ltCut:
                    // A plain cut is not noted as a loss.
                    value = text.left(column.Size);
                    break;
                case TLongText::ltHome:
                    home = true;
                    break;
                case TLongText::ltBusiness:
                    business = true;
                    break;
                case TLongText::ltMobile:
                    mobile = true;
                    break;
                case TLongText::ltName:
                    name = true;
                    break;
                case TLongText::ltNone:
                    break;
                }
            }
        }
        TField* target = ATarget.Fields()[column.Target];
        try {
            target->SetValue(value);
        } catch (const std::exception&) {
            NoteLoss(TLossKind::lkValue, APlan.TableName, AKey, target->FieldName(),
                     ErrorMessageOf(std::current_exception()));
        }
    }

    // Numbers that no longer fit their column are joined with their labels and
    // spread over the group's columns.
    auto spread = [&](const std::vector<std::pair<const char*, const char*>>& AColumns) {
        // Traced: a home phone of 70 characters and a second one "555" join to 70 + 5 for " P2: "
        // + 3 = 78 characters. C_HomePhone gets the first 64, C_HomePhone2 the other 14, and the
        // remaining columns of the group become Null.
        QString joined;
        for (const auto& [column, label] : AColumns) {
            const TField* field = ASource.FindField(QLatin1String(column));
            const QString text = field ? field->AsString().trimmed() : QString();
            if (text.isEmpty())
                continue;
            // The label belongs to the column about to be added, so the text never starts with
            // one; if only the second number is filled, its label is missing.
            if (!joined.isEmpty())
                joined += QLatin1String(label);
            joined += text;
        }
        constexpr int slice = 64;
        for (size_t i = 0; i < AColumns.size(); ++i) {
            TField* field = ATarget.FindField(QLatin1String(AColumns[i].first));
            if (!field)
                continue;
            const QString part = joined.mid(static_cast<qsizetype>(i) * slice, slice);
            field->SetValue(part.isEmpty() ? QVariant() : QVariant(part));
        }
        // Five columns hold 320 characters and the four mobile ones 256. Anything beyond that is
        // dropped and noted once, under the group's last column.
        const qsizetype room = static_cast<qsizetype>(AColumns.size()) * slice;
        if (joined.size() > room)
            NoteLoss(TLossKind::lkValue, APlan.TableName, AKey, QLatin1String(AColumns.back().first),
                     Format(TXoRSStore::Sole()->UpgradeTextTooLongFmt(), static_cast<int>(room)));
    };
    if (home)
        spread({{"C_HomePhone", ""},
                {"C_HomePhone2", " P2: "},
                {"C_HomePhone3", " P3: "},
                {"C_HomePhone4", " P4: "},
                {"C_HomeFax", " Fax: "}});
    if (business)
        spread({{"C_BusinessPhone", ""},
                {"C_BusinessPhone2", " P2: "},
                {"C_BusinessPhone3", " P3: "},
                {"C_BusinessPhone4", " P4: "},
                {"C_BusinessFax", " Fax: "}});
    if (mobile)
        spread({{"C_Mobile", ""}, {"C_Mobile2", " M2: "}, {"C_Mobile3", " M3: "}, {"C_Mobile4", " M4: "}});
    // 31 characters of the name and a hyphen leave 32 for the GUID text, 64 in all. Two long names
    // that begin alike therefore still end up different.
    if (name) {
        const TField* source = ASource.FindField(QStringLiteral("C_Name"));
        if (TField* target = ATarget.FindField(QStringLiteral("C_Name")); source && target)
            target->SetAsString((source->AsString().trimmed().left(31) + QLatin1Char('-') +
                                 TqvUtils::GetNewGUIDAsStringExcludePunctuations())
                                    .left(64));
    }
}

// Stores the row, and on failure chooses by table: some rows are kept at the cost of a few
// columns, the others are given up and noted.
void TXo3FirebirdDBFileUpgrader::PostRow(const TCopyPlan& APlan, TDataSet& ATarget, const QString& AKey)
{
    QString reason;
    try {
        ATarget.Post();
        return;
    } catch (const std::exception&) {
        reason = ErrorMessageOf(std::current_exception());
    }
    const QString& table = APlan.TableName;
    // Corrects the row so that it can be stored; each column it changes loses its value.
    auto replace = [&](const char* AColumn, const QVariant& AValue) {
        TField* field = ATarget.FindField(QLatin1String(AColumn));
        if (!field)
            return;
        // Checked before the new value goes in, since only a column that held something loses
        // anything. The reason is that of the first Post.
        if (!field->IsNull())
            NoteLoss(TLossKind::lkValue, table, AKey, field->FieldName(), reason);
        field->SetValue(AValue);
    };
    // For these tables the columns named are replaced by a substitute or by Null, and the row is
    // then posted once more.
    if (SameName(table, "T_User")) {
        replace("C_FullName", ATarget.FieldByName(QStringLiteral("C_Name")).Value());
    } else if (SameName(table, "T_Folder")) {
        replace("C_Name", QString::fromLatin1(UpgradeErrorFolderName));
    } else if (SameName(table, "T_GlobalFileOptions")) {
        replace("C_GeneralFileOptions", QVariant());
        replace("C_Categories", QVariant());
    } else if (SameName(table, "T_FileOptions")) {
        replace("C_GeneralFileOptions", QVariant());
        replace("C_CalendarTaskPaneGVSetting", QVariant());
        replace("C_GlobalSearchResultGVSetting", QVariant());
    } else if (SameName(table, "T_EventLabel") || SameName(table, "T_TaskLabel")) {
        replace("C_Name", QVariant());
    } else {
        // The appended row must be cancelled, or the set would still be editing it when the next
        // one is appended.
        ATarget.Cancel();
        NoteLoss(TLossKind::lkRow, table, AKey, QString(), reason);
        return;
    }
    // A second failure is not caught here: it goes to the caller instead of being noted as a lost
    // row.
    ATarget.Post();
}

// ---- The tables of each kind ------------------------------------------------------------------------------

TXo3FirebirdDBFileUpgrader::TRowProc TXo3FirebirdDBFileUpgrader::RowProc(TRowProc AProc) const
{
    // The procedures convert old columns, which an original of the new kind does not have; an
    // empty one makes CopyRow skip the step.
    return FOriginalIsXo5Firebird ? TRowProc() : std::move(AProc);
}

// The old file kept such values for all users in one list of ID=value entries: with 2=Sales and
// 3=IT, user 3 gives IT.
QString TXo3FirebirdDBFileUpgrader::OldUserValue(const QString& AList, int32_t AUserID) const
{
    TStringList list;
    list.SetDelimitedText(AList);
    return list.Values(QString::number(AUserID));
}

void TXo3FirebirdDBFileUpgrader::UpgradeUser()
{
    const TGlobalGeneralFileOptions* shared = FXo3GlobalFileOptions->GeneralFileOptionsObj();
    CopyTable(QStringLiteral("T_User"), RowProc([this, shared](TDataSet& ASource, TDataSet& ATarget) {
                  const int32_t id = ASource.FieldByName(QStringLiteral("C_ID")).AsInteger();
                  bool ok = false;
                  // Both "-1" and "4294967295" end up as the same 32 bits, all of them set. A text
                  // that is no number gives 0, whose bit 0 is clear, so RightsOfUser falls back to
                  // the default of the user's kind.
                  const qlonglong rights = OldUserValue(shared->UserRights(), id).toLongLong(&ok);
                  SetField(ATarget, "C_Department", OldUserValue(shared->UserDepartments(), id));
                  SetField(ATarget, "C_JobTitle", OldUserValue(shared->UserJobTitles(), id));
                  SetField(ATarget, "C_Rights", ok ? static_cast<int32_t>(static_cast<uint32_t>(rights)) : 0);
                  SetField(ATarget, "C_Level", 0);
              }),
              0, 0, false);
}

void TXo3FirebirdDBFileUpgrader::UpgradeFileOptions()
{
    // Prepare has emptied both tables, so the old options take the place of those that New made.
    CopyTable(QStringLiteral("T_GlobalFileOptions"), {}, 0, 0, false);
    CopyTable(QStringLiteral("T_FileOptions"), {}, 0, 0, false);
}

void TXo3FirebirdDBFileUpgrader::UpgradeFolder()
{
    const QStringList hidden = FXo3GlobalFileOptions->HiddenGroupIDArray();
    CopyTable(QStringLiteral("T_Folder"), RowProc([this, hidden](TDataSet& ASource, TDataSet& ATarget) {
                  const QString id = ASource.FieldByName(QStringLiteral("C_ID")).AsString();
                  // The old file lists the hidden folders by C_ID, while the new one keeps the
                  // state in each folder's row.
                  SetField(ATarget, "C_Visible", hidden.contains(id) ? 0 : 1);
                  // A default folder takes the GUID that the new file has for its info type. The
                  // type is read from the target because CopyRow has already translated it there;
                  // a type not in the map leaves the GUID alone.
                  if (ASource.FieldByName(QStringLiteral("C_IsDefault")).AsBoolean()) {
                      const int32_t infoType = ATarget.FieldByName(QStringLiteral("C_InfoTypeID")).AsInteger();
                      if (FNewInfoTypeGUIDs.contains(infoType))
                          SetField(ATarget, "C_GUID", FNewInfoTypeGUIDs.value(infoType));
                  }
              }),
              0, 0, false);
}

void TXo3FirebirdDBFileUpgrader::UpgradeViewSetting()
{
    CopyTable(QStringLiteral("T_ViewSetting"), {}, 0, 0, false);
}

void TXo3FirebirdDBFileUpgrader::UpgradeCustomFields()
{
    // The service has to be registered before an upgrade starts; without it the upgrade fails
    // here, before any contact is copied.
    IXoCustomFields* customFields = TXoDBFileServices::CustomFields();
    if (!customFields)
        throw EInvalidOperation(QStringLiteral("The custom fields are not registered"));
    const TGlobalGeneralFileOptions* shared = FXo3GlobalFileOptions->GeneralFileOptionsObj();
    // The eight titles are counted from 1 in the old options and keep their order in the list.
    QStringList titles;
    for (int i = 1; i <= 8; ++i)
        titles << shared->ContactCustomFieldName(i);
    // Each schema step commits on its own: a view sees a new column only once
    // the column is committed.
    customFields->AddContactCustomFields(NewConn(), titles);
    NewConn()->SchemaChanged();
}

void TXo3FirebirdDBFileUpgrader::UpgradeContact()
{
    // The parts of an item's tables add up to less than 1, here 0.6 and 0.2, so a table added to
    // an item needs a part that fits in what remains.
    CopyTable(QStringLiteral("T_Contact"), RowProc([](TDataSet& ASource, TDataSet& ATarget) {
                  Move(ASource, ATarget, "C_WorkPosition", "C_JobTitle");
                  Move(ASource, ATarget, "C_Chief", "C_Supervisor");
              }),
              0.6, uiContact, true);
    CopyTable(QStringLiteral("T_ContactPhoto"),
              RowProc([](TDataSet&, TDataSet& ATarget) { SetField(ATarget, "C_PhotoType", 0); }), 0.2, uiContact, true);
}

void TXo3FirebirdDBFileUpgrader::UpgradeTask()
{
    // Labels go in before the tasks; Prepare removed those that New had made, so the copied keys
    // meet no others.
    CopyTable(QStringLiteral("T_TaskLabel"), {}, 0.1, uiTask, true);
    CopyTable(QStringLiteral("T_Task"), RowProc([](TDataSet& ASource, TDataSet& ATarget) {
                  MoveEventColumns(ASource, ATarget);
                  Move(ASource, ATarget, "C_Modifier", "C_AssignedTo");
              }),
              0.7, uiTask, true);
}

void TXo3FirebirdDBFileUpgrader::UpgradeEvent()
{
    // Taken once, so that all event items and reminders of this run bear the same creation and
    // modification time.
    const TDateTime now = Now();
    CopyTable(QStringLiteral("T_EventLabel"), {}, 0.1, uiEvent, true);
    CopyTable(QStringLiteral("T_Event"), RowProc(MoveEventColumns), 0.5, uiEvent, true);
    CopyTable(QStringLiteral("T_EventItem"), RowProc([now](TDataSet& ASource, TDataSet& ATarget) {
                  MoveEventColumns(ASource, ATarget);
                  // The flags follow the renaming of the columns they speak of: content became
                  // subject, and place became location.
                  Move(ASource, ATarget, "C_UseOwnLabelAndColor", "C_UseOwnLabel");
                  Move(ASource, ATarget, "C_UseOwnContent", "C_UseOwnSubject");
                  Move(ASource, ATarget, "C_UseOwnPlace", "C_UseOwnLocation");
                  Move(ASource, ATarget, "C_UseOwnRemindSoundFile", "C_UseOwnRemindSound");
                  SetField(ATarget, "C_UseOwnMobileComment", 0);
                  SetField(ATarget, "C_CreationTime", now);
                  SetField(ATarget, "C_LastModificationTime", now);
              }),
              0.1, uiEvent, true);
    CopyTable(QStringLiteral("T_ContactEvent"), {}, 0.1, uiEvent, true);
    // Reminders are copied after events, event items and tasks, and get the time of the upgrade in
    // place of a creation time of their own.
    CopyTable(QStringLiteral("T_Reminder"), RowProc([now](TDataSet& ASource, TDataSet& ATarget) {
                  MoveEventColumns(ASource, ATarget);
                  SetField(ATarget, "C_CreationTime", now);
                  SetField(ATarget, "C_LastModificationTime", now);
              }),
              0.1, uiEvent, true);
}

void TXo3FirebirdDBFileUpgrader::UpgradeDiary()
{
    CopyTable(QStringLiteral("T_Diary"), {}, 0.8, uiDiary, true);
}

void TXo3FirebirdDBFileUpgrader::UpgradeStickyNote()
{
    // The notes come before the rows that tie them to users, and each table counts for half of the
    // reported share.
    CopyTable(QStringLiteral("T_StickyNote"), {}, 0.4, uiStickyNote, true);
    CopyTable(QStringLiteral("T_UserStickyNote"), {}, 0.4, uiStickyNote, true);
}

void TXo3FirebirdDBFileUpgrader::UpgradeNote()
{
    CopyTable(QStringLiteral("T_Note"), {}, 0.8, uiNote, true);
}

void TXo3FirebirdDBFileUpgrader::UpgradePasswordKind(int AItem, const QString& ATableName)
{
    // Copies one of the five password-like tables and encrypts its secret columns anew. The record
    // model must be registered, as it knows which columns those are.
    IXoRecordModel* model = TXoDBFileServices::RecordModel();
    if (!model)
        throw EInvalidOperation(QStringLiteral("The record kinds are not registered"));
    const QList<TXoPasswordKindInfo> kinds = model->PasswordKinds();
    // Relies on the item numbers following uiPassword in the same order as PasswordKinds. For a
    // number beyond that list no column counts as secret, and the rows are copied without
    // conversion.
    const int kind = AItem - uiPassword;
    const QStringList secrets = kind < kinds.size() ? kinds.at(kind).PasswordFieldNames : QStringList();
    const QString password = FXo5FirebirdDBFile->Password();
    CopyTable(ATableName, RowProc([this, secrets, password, ATableName](TDataSet&, TDataSet& ATarget) {
                  for (const QString& name : secrets) {
                      // CopyFields has already put the old encrypted text into the target, so it
                      // is converted in place; a Null stays Null.
                      TField* field = ATarget.FindField(name);
                      if (!field || field->IsNull())
                          continue;
                      const std::optional<QString> plain =
                          TryDecryptString(field->AsString(), password, TAESKeySize::ks128, false, true);
                      // The field keeps the text as copied, and the loss names the record and
                      // column without giving the content away.
                      if (!plain) {
                          NoteLoss(TLossKind::lkSecret, ATableName,
                                   ATarget.FieldByName(QStringLiteral("C_ID")).AsString(), field->FieldName(),
                                   QString());
                          continue;
                      }
                      // Same password and key size as before, but with the other mode flag, so a
                      // value must pass through here exactly once.
                      field->SetAsString(EncryptString(*plain, password, TAESKeySize::ks128, true, true));
                  }
              }),
              0.8, AItem, true);
}

void TXo3FirebirdDBFileUpgrader::UpgradeInfoFolder()
{
    CopyTable(QStringLiteral("T_InfoFolder"), {}, 0, 0, false);
}

void TXo3FirebirdDBFileUpgrader::UpgradeAttachment()
{
    CopyTable(QStringLiteral("T_Attachment"), {}, 0, 0, false);
}

void TXo3FirebirdDBFileUpgrader::UpgradeInfoContact()
{
    CopyTable(QStringLiteral("T_InfoContact"), {}, 0, 0, false);
}

// ---- Helpers ----------------------------------------------------------------------------------------------

TqvConnectionBase* TXo3FirebirdDBFileUpgrader::OldConn() const
{
    return FXo3FirebirdDBFile->Conn();
}

// The copy needs calls that only the Firebird connection has, such as SetAutoCommit and
// SchemaChanged; any other connection is refused with an exception and not a null pointer.
TqvFIBConnection* TXo3FirebirdDBFileUpgrader::NewConn() const
{
    auto* conn = dynamic_cast<TqvFIBConnection*>(FXo5FirebirdDBFile->Conn());
    if (!conn)
        throw EInvalidOperation(QStringLiteral("The new data file has no Firebird connection"));
    return conn;
}

// Only records the loss and throws nothing of its own, so the copy goes on; the texts are made
// later in GetLostData.
void TXo3FirebirdDBFileUpgrader::NoteLoss(TLossKind AKind, const QString& ATableName, const QString& AKey,
                                          const QString& AColumnName, const QString& AReason)
{
    FLosses.push_back(TLoss{AKind, ATableName, AKey, AColumnName, AReason});
}

// Makes this class the default upgrader of TXo5FirebirdDBFile. Upgraders made this way run with
// repair mode off, and each call gives a new one that the caller owns.
void RegisterXo3FirebirdDBFileUpgrader()
{
    TXo5FirebirdDBFile::SetDefaultUpgraderFactory(
        [](const TCreateXoDBFileProc& AOriginalDBFile, const QString& AOriginalFile, const QString& ATargetFile) {
            return std::unique_ptr<IDBFileUpgrader>(
                std::make_unique<TXo3FirebirdDBFileUpgrader>(AOriginalDBFile, AOriginalFile, ATargetFile, false));
        });
}
