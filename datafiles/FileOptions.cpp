/*
 * Holds two option rows of the open data file in memory, one from V_FileOptions and one from
 * T_GlobalFileOptions, and writes changed columns back. A loaded row stays in edit state; option
 * objects are built from its text columns on first use, and a remembered copy of their text shows
 * at save time whether they changed. Once Register has run, opening the sole file loads both rows,
 * and closing it saves and drops them. Other clients may change the shared row, so its text
 * getters refresh it first, and the setters for single users save, reload, change and save again.
 */
#include "FileOptions.h"

#include "Format.h"
#include "StringList.h"
#include "XoDBFileServices.h"
#include "XoMultiLang.h"
#include "qvConnection.h"
#include "qvDataGatewayBase.h"
#include "qvErrorReport.h"
#include "qvKeyGeneratorBase.h"

namespace {

const QString IDColumn = QStringLiteral("C_ID");
const QString GeneralColumn = QStringLiteral("C_GeneralFileOptions");
const QString TaskPaneColumn = QStringLiteral("C_CalendarTaskPaneGVSetting");
const QString SearchResultColumn = QStringLiteral("C_GlobalSearchResultGVSetting");
const QString CategoriesColumn = QStringLiteral("C_Categories");

const QString FileOptionsView = QStringLiteral("V_FileOptions");
const QString GlobalFileOptionsTable = QStringLiteral("T_GlobalFileOptions");

QString FileOptionsColumns()
{
    // No blank may follow the comma: WriteRow splits this text again and uses the parts as field
    // names.
    return QStringList{IDColumn, GeneralColumn, TaskPaneColumn, SearchResultColumn}.join(QLatin1Char(','));
}

QString GlobalFileOptionsColumns()
{
    return QStringList{IDColumn, GeneralColumn, CategoriesColumn}.join(QLatin1Char(','));
}

// The holder is built at the first call, so its use does not depend on the order in which static
// objects of different source files are initialised.
TSoleHolder<TFileOptions>& FileOptionsHolder()
{
    static TSoleHolder<TFileOptions> holder;
    return holder;
}

TSoleHolder<TGlobalFileOptions>& GlobalFileOptionsHolder()
{
    static TSoleHolder<TGlobalFileOptions> holder;
    return holder;
}

// The open data file when it is active.
TXoDBFileBase* ActiveDBFile()
{
    // A file object may exist without being active. Both cases answer null, which the callers
    // treat as "no file open".
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    return dbFile && dbFile->Active() ? dbFile : nullptr;
}

bool IsEditing(const IDataSetSourcePtr& ASource)
{
    const TDataSetState state = ASource->DataSet()->State();
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

// A row in edit or insert state counts even if the data set calls itself empty.
bool HasRow(const IDataSetSourcePtr& ASource)
{
    return ASource && (IsEditing(ASource) || !ASource->DataSet()->IsEmpty());
}

// Reads the rows into memory and puts the first in edit state.
IDataSetSourcePtr LoadRow(TqvConnectionBase* AConn, const QString& ATable, const QString& AColumns)
{
    // An empty result comes back at Eof and not in edit state; the callers test Eof to recognise a
    // missing row.
    IDataSetSourcePtr rows = TDataGateway::FindAll(AConn, ATable, TqvDataSetType::dstOffline, AColumns);
    rows->First();
    if (!rows->Eof())
        rows->Edit();
    return rows;
}

// Writes the columns AColumns of the row held in memory whose values differ
// from the stored row, in a transaction of the connection (a nested level
// inside a running one); raises what goes wrong, after the rollback. Answers
// whether the stored row now holds every value of the row in memory (it does
// not when a column that differs was left out).
bool WriteRow(TqvConnectionBase* AConn, const QString& ATable, const QString& AAllColumns,
              const IDataSetSourcePtr& ARow, const QStringList& AColumns)
{
    // An exception before Commit leaves this scope uncommitted, so the stored row keeps its old
    // values.
    TqvTransactionScope trans(*AConn);
    const int32_t key = ARow->FieldByName(IDColumn).AsInteger();
    // The row is read again inside the transaction, so the comparison below is with what is stored
    // now, not with what was loaded earlier.
    IDataSetSourcePtr stored = TDataGateway::FindByWhere(
        AConn, ATable, QStringLiteral("C_ID = %1").arg(AConn->IntToSQL(key)), TqvDataSetType::dstOnline, AAllColumns);
    stored->First();
    // A row deleted since it was loaded is an error; it is not inserted again.
    if (stored->Eof())
        throw EqvDBException(QStringLiteral("The row %1 of %2 no longer exists").arg(key).arg(ATable));
    stored->Edit();
    for (const QString& column : AColumns) {
        const TField& source = ARow->FieldByName(column);
        TField& dest = stored->FieldByName(column);
        if (source.Value() != dest.Value())
            dest.SetValue(source.Value());
    }
    stored->Post();
    trans.Commit();
    // This runs over all columns, not just AColumns, and after the commit, so false does not mean
    // a failed write. If both text columns changed in memory but AColumns names only C_Categories,
    // the categories are stored and the answer is false, which tells the caller to keep the row
    // marked as modified.
    for (const QString& column : AAllColumns.split(QLatin1Char(',')))
        if (ARow->FieldByName(column).Value() != stored->FieldByName(column).Value())
            return false;
    return true;
}

// Splitting an empty text would give a list with one empty entry, so empty text is turned into an
// empty list here.
TStringDynArray SplitList(const QString& AText)
{
    return AText.isEmpty() ? TStringDynArray() : AText.split(QLatin1Char(','));
}

} // namespace

// ---- The data files' file options --------------------------------------------------------------

// What the data-file layer reads and writes of the file options.
class TXoFileOptionsService : public IXoFileOptions {
public:
    bool IsPureFirebirdFile() override
    {
        // Answers false until a row is loaded, so default values of an object without a row are
        // not taken for the file's own.
        TGlobalFileOptions* global = TGlobalFileOptions::Sole(false);
        return global && global->Loaded() && global->GeneralFileOptionsObj()->IsPureFirebirdFile();
    }
    bool HasLastSyncTime() override
    {
        TGlobalFileOptions* global = TGlobalFileOptions::Sole(false);
        return global && global->GeneralFileOptionsObj()->HasLastSyncTime();
    }
    TDateTime LastSyncTime() override
    {
        TGlobalFileOptions* global = TGlobalFileOptions::Sole(false);
        // The 0 stands for "no options object"; HasLastSyncTime answers false in that case.
        return global ? global->GeneralFileOptionsObj()->LastSyncTime() : 0;
    }
    void SetLastSyncTime(TDateTime AValue) override
    {
        TGlobalFileOptions* global = TGlobalFileOptions::Sole();
        // These setters change only the object. Save moves its text into the general column, and
        // with false it writes that column only if IsAdministrator holds; otherwise the change
        // stays pending in memory.
        global->GeneralFileOptionsObj()->SetLastSyncTime(AValue);
        global->GeneralFileOptionsObj()->SetHasLastSyncTime(true);
        global->Save(false);
    }
    void ClearStoredFilePassword() override
    {
        TGlobalFileOptions* global = TGlobalFileOptions::Sole(false);
        if (!global || !global->Loaded())
            return;
        // Brings in what other clients have saved, so that the whole general text written below is
        // built on the current one. Pending changes of this client prevent the reload and are
        // kept.
        global->Refresh();
        TGlobalGeneralFileOptions* options = global->GeneralFileOptionsObj();
        // With both values already empty there is nothing to clear, and no transaction is started.
        if (options->T().isEmpty() && options->P().isEmpty())
            return;
        options->SetT(QString());
        options->SetP(QString());
        // Raises on failure so that the caller learns of it. The argument true lets an ordinary
        // user write the general column too, which holds both values.
        global->SaveOrRaise(true);
    }
    bool HideOtherUsersPrivateData() override
    {
        TFileOptions* options = TFileOptions::Sole(false);
        return options && options->GeneralFileOptionsObj()->HideOtherUsersPrivateData();
    }
    bool HideOtherUsersTasks() override
    {
        TFileOptions* options = TFileOptions::Sole(false);
        return options && options->GeneralFileOptionsObj()->HideOtherUsersTasks();
    }
};

// ---- TFileOptions ------------------------------------------------------------------------------------

TFileOptions::TFileOptions() = default;

TFileOptions::~TFileOptions()
{
    // Unregistering comes first so that no file event reaches an object being destroyed. Save
    // catches its own exceptions, which matters because one leaving a destructor would end the
    // program.
    TXoDBFileBase::UnregisterObserver(this);
    Save();
}

TFileOptions* TFileOptions::Sole(bool ACreate)
{
    return FileOptionsHolder().Get(ACreate);
}

TFileOptions* TFileOptions::SoleLoaded()
{
    // Does not create the object, and also answers null when it exists without a loaded row.
    TFileOptions* options = Sole(false);
    return options && options->Loaded() ? options : nullptr;
}

TGeneralFileOptions* TFileOptions::LoadedGeneralOptions()
{
    TFileOptions* options = SoleLoaded();
    return options ? options->GeneralFileOptionsObj() : nullptr;
}

void TFileOptions::Register()
{
    TXoDBFileBase::RegisterObserver(Sole());
    TXoDBFileBase::RegisterObserver(TGlobalFileOptions::Sole());
    // The service keeps no state of its own: each call looks up the sole objects again, so it
    // holds no pointer that could go stale.
    TXoDBFileServices::SetFileOptions(std::make_shared<TXoFileOptionsService>());
}

void TFileOptions::DBFileOpened(TXoDBFileBase* ADBFile)
{
    if (ADBFile && ADBFile->IsSole())
        Load();
}

void TFileOptions::DBFileClosing(TXoDBFileBase* ADBFile)
{
    if (!ADBFile || !ADBFile->IsSole())
        return;
    // Save must come before DropRow, which lets go of the row and resets the objects to empty
    // text, so nothing would be left to write.
    Save();
    DropRow();
}

// Replaces the row and resets the existing objects from it, so changes not yet saved are
// discarded. Callers that want to keep them save first.
void TFileOptions::Load()
{
    TXoDBFileBase* dbFile = ActiveDBFile();
    if (!dbFile) {
        DropRow();
        return;
    }
    TqvConnectionBase* conn = dbFile->Conn();
    IDataSetSourcePtr rows = LoadRow(conn, FileOptionsView, FileOptionsColumns());
    if (rows->Eof()) {
        // A missing row is created with defaults and then read back, so the row in memory is again
        // one that came from the view and is in edit state.
        InsertDefaultRow(dbFile, conn);
        rows = LoadRow(conn, FileOptionsView, FileOptionsColumns());
    }
    FDataSetSource = rows->Eof() ? nullptr : rows;
    ReloadObjects();
}

// Creates the first options row for the file's current user. The view defaults may be
// unregistered; both settings are then stored as NULL, as is an empty setting.
void TFileOptions::InsertDefaultRow(TXoDBFileBase* ADBFile, TqvConnectionBase* AConn)
{
    TKeyGeneratorBase* keys = TKeyGeneratorBase::Sole();
    if (!keys)
        throw EInvalidOperation(QStringLiteral("No key generator is registered"));
    IXoViewDefaults* views = TXoDBFileServices::ViewDefaults();
    auto textOrNull = [AConn](const QString& AText) {
        return AText.isEmpty() ? QStringLiteral("NULL") : AConn->StrToSQL(AText);
    };
    TqvTransactionScope trans(*AConn);
    const int32_t key = keys->NextID(FileOptionsView, IDColumn);
    // The statement names no columns, so the values must follow the column order of V_FileOptions.
    // All four go into one arg call, which replaces the markers in a single pass; with chained
    // calls, a "%4" inside the task pane setting would be replaced as well.
    AConn->ExecuteNonQuery(QStringLiteral("INSERT INTO V_FileOptions VALUES(%1,%2,NULL,%3,%4)")
                               .arg(AConn->IntToSQL(key), AConn->IntToSQL(ADBFile->UserID()),
                                    textOrNull(views ? views->CalendarTaskPaneGridViewSetting() : QString()),
                                    textOrNull(views ? views->GlobalSearchResultGridViewSetting() : QString())));
    trans.Commit();
}

void TFileOptions::EnsureEditable()
{
    // Loading can still end without a row, for instance when no file is open, so callers check
    // HasRow again afterwards.
    if (!FDataSetSource || !IsEditing(FDataSetSource))
        Load();
}

void TFileOptions::DropRow()
{
    FDataSetSource.reset();
    ReloadObjects();
}

// The objects are reset in place rather than made anew, so pointers handed out by the functions
// ending in Obj stay valid across a load or a close. Objects nobody has asked for yet are not
// built.
void TFileOptions::ReloadObjects()
{
    if (FGeneralFileOptionsObj)
        FGeneralFileOptionsObj->Reset(GeneralFileOptions());
    if (FCalendarTaskPaneGridViewSettingObj)
        FCalendarTaskPaneGridViewSettingObj->Reset(QString::fromLatin1(TaskPaneStretchColumnName),
                                                   ColumnText(TaskPaneColumn));
    if (FGlobalSearchResultGridViewSettingObj)
        FGlobalSearchResultGridViewSettingObj->Reset(QString(), ColumnText(SearchResultColumn));
    RememberObjectTexts();
}

// Remembers what each object writes, not what its column holds. The two texts may differ although
// nothing was changed, and comparing with the column alone would then make a mere read look like
// an edit.
void TFileOptions::RememberObjectTexts()
{
    if (FGeneralFileOptionsObj)
        FGeneralLoadedText = FGeneralFileOptionsObj->AsString();
    if (FCalendarTaskPaneGridViewSettingObj)
        FTaskPaneLoadedText = FCalendarTaskPaneGridViewSettingObj->AsString();
    if (FGlobalSearchResultGridViewSettingObj)
        FSearchResultLoadedText = FGlobalSearchResultGridViewSettingObj->AsString();
}

QString TFileOptions::ColumnText(const QString& AColumn) const
{
    // A missing row and an empty column both answer an empty text, from which the objects are then
    // built.
    return HasRow(FDataSetSource) ? FDataSetSource->FieldByName(AColumn).AsString() : QString();
}

// Changes only the row in memory and marks nothing in the objects; the setters that call this
// reset their object themselves. Without a row the value is not kept.
void TFileOptions::SetColumnText(const QString& AColumn, const QString& AValue)
{
    EnsureEditable();
    if (HasRow(FDataSetSource))
        FDataSetSource->FieldByName(AColumn).SetAsString(AValue);
}

void TFileOptions::Save()
{
    if (!FDataSetSource || !ActiveDBFile() || !HasRow(FDataSetSource))
        return;
    try {
        EnsureEditable();
        if (!HasRow(FDataSetSource))
            return;
        // An object changed since it was made from its column (texts compared
        // exactly) gives the column its text; one that was only read writes nothing.
        const auto store = [this](const QString& AColumn, const QString& AText, const QString& ALoadedText) {
            // The first test skips objects that were only read, the second avoids marking the row
            // modified when the column already holds the text. Loaded "A", object now "B", column
            // "A": the column gets "B". Loaded "A", object still "A", column "a": nothing is
            // assigned.
            if (AText != ALoadedText && AText != ColumnText(AColumn))
                FDataSetSource->FieldByName(AColumn).SetAsString(AText);
        };
        if (FGeneralFileOptionsObj)
            store(GeneralColumn, FGeneralFileOptionsObj->AsString(), FGeneralLoadedText);
        if (FCalendarTaskPaneGridViewSettingObj)
            store(TaskPaneColumn, FCalendarTaskPaneGridViewSettingObj->AsString(), FTaskPaneLoadedText);
        if (FGlobalSearchResultGridViewSettingObj)
            store(SearchResultColumn, FGlobalSearchResultGridViewSettingObj->AsString(), FSearchResultLoadedText);
        TDataSet* row = FDataSetSource->DataSet();
        // The flag covers both ways of changing a setting: a column set directly and an object's
        // text stored just above.
        if (!row->Modified())
            return;
        const bool stored = WriteRow(ActiveDBFile()->Conn(), FileOptionsView, FileOptionsColumns(), FDataSetSource,
                                     {GeneralColumn, TaskPaneColumn, SearchResultColumn});
        // The row in memory is never posted, so its flag has to be set by hand. If WriteRow
        // throws, neither this line nor the next is reached; the row stays modified and the next
        // Save tries again.
        row->SetModified(!stored);
        if (stored)
            RememberObjectTexts();
    } catch (...) {
        ReportHandledError(QStringLiteral("saving the file options"));
    }
}

QString TFileOptions::GeneralFileOptions() const
{
    return ColumnText(GeneralColumn);
}

void TFileOptions::SetGeneralFileOptions(const QString& AValue)
{
    // The new text replaces the column and the object alike, and the remembered text is renewed.
    // Earlier edits of the object are dropped, and the next Save does not put them over AValue.
    SetColumnText(GeneralColumn, AValue);
    if (FGeneralFileOptionsObj) {
        FGeneralFileOptionsObj->Reset(AValue);
        FGeneralLoadedText = FGeneralFileOptionsObj->AsString();
    }
}

QString TFileOptions::CalendarTaskPaneGridViewSetting() const
{
    return ColumnText(TaskPaneColumn);
}

void TFileOptions::SetCalendarTaskPaneGridViewSetting(const QString& AValue)
{
    SetColumnText(TaskPaneColumn, AValue);
    if (FCalendarTaskPaneGridViewSettingObj) {
        // Reset takes the new text, and the line below makes it the base for detecting later
        // edits.
        FCalendarTaskPaneGridViewSettingObj->Reset(QString::fromLatin1(TaskPaneStretchColumnName), AValue);
        FTaskPaneLoadedText = FCalendarTaskPaneGridViewSettingObj->AsString();
    }
}

QString TFileOptions::GlobalSearchResultGridViewSetting() const
{
    return ColumnText(SearchResultColumn);
}

void TFileOptions::SetGlobalSearchResultGridViewSetting(const QString& AValue)
{
    SetColumnText(SearchResultColumn, AValue);
    if (FGlobalSearchResultGridViewSettingObj) {
        FGlobalSearchResultGridViewSettingObj->Reset(QString(), AValue);
        FSearchResultLoadedText = FGlobalSearchResultGridViewSettingObj->AsString();
    }
}

TGeneralFileOptions* TFileOptions::GeneralFileOptionsObj()
{
    // Built on first use from the column in memory. Its text is remembered at once, before a
    // caller can change anything; ownership stays here.
    if (!FGeneralFileOptionsObj) {
        FGeneralFileOptionsObj = std::make_unique<TGeneralFileOptions>(GeneralFileOptions());
        FGeneralLoadedText = FGeneralFileOptionsObj->AsString();
    }
    return FGeneralFileOptionsObj.get();
}

TGridViewSetting* TFileOptions::CalendarTaskPaneGridViewSettingObj()
{
    if (!FCalendarTaskPaneGridViewSettingObj) {
        FCalendarTaskPaneGridViewSettingObj = std::make_unique<TGridViewSetting>(
            QString::fromLatin1(TaskPaneStretchColumnName), ColumnText(TaskPaneColumn));
        FTaskPaneLoadedText = FCalendarTaskPaneGridViewSettingObj->AsString();
    }
    return FCalendarTaskPaneGridViewSettingObj.get();
}

TGridViewSetting* TFileOptions::GlobalSearchResultGridViewSettingObj()
{
    // Built on demand like the other two, so Save passes over this setting as long as nobody has
    // asked for it.
    if (!FGlobalSearchResultGridViewSettingObj) {
        FGlobalSearchResultGridViewSettingObj =
            std::make_unique<TGridViewSetting>(QString(), ColumnText(SearchResultColumn));
        FSearchResultLoadedText = FGlobalSearchResultGridViewSettingObj->AsString();
    }
    return FGlobalSearchResultGridViewSettingObj.get();
}

// ---- TGlobalFileOptions ------------------------------------------------------------------------------

TGlobalFileOptions::TGlobalFileOptions() = default;

TGlobalFileOptions::~TGlobalFileOptions()
{
    // Unlike ~TFileOptions this does not save; the shared row is written by DBFileClosing or by
    // explicit saves.
    TXoDBFileBase::UnregisterObserver(this);
}

TGlobalFileOptions* TGlobalFileOptions::Sole(bool ACreate)
{
    return GlobalFileOptionsHolder().Get(ACreate);
}

TqvConnectionBase* TGlobalFileOptions::Conn() const
{
    // A connection given to Init takes precedence. When it is inactive the answer is null, without
    // falling back to the open file, whose row would be a different one.
    if (FConn)
        return FConn->Active() ? FConn : nullptr;
    TXoDBFileBase* dbFile = ActiveDBFile();
    return dbFile ? dbFile->Conn() : nullptr;
}

bool TGlobalFileOptions::IsAdministrator() const
{
    // A file being created or upgraded is the administrator's work.
    if (FConn)
        return true;
    TXoDBFileBase* dbFile = ActiveDBFile();
    const TXoLoginUserInfo* user = dbFile ? dbFile->LoginUserInfo() : nullptr;
    // Without login information the answer is false, which limits SaveOrRaise to the categories
    // unless its argument lifts the limit.
    return user && TXoDBFileBase::IsSYSDBA(user->Name, dbFile->CloudAccountID());
}

void TGlobalFileOptions::Init(TqvConnectionBase* AConn)
{
    // Kept as a plain pointer that Conn dereferences, so AConn must stay alive until DBFileOpened
    // clears it or another Init replaces it.
    FConn = AConn;
    Load();
}

void TGlobalFileOptions::DBFileOpened(TXoDBFileBase* ADBFile)
{
    if (!ADBFile || !ADBFile->IsSole())
        return;
    // Cleared before Load, so that the row comes from the opened file and IsAdministrator judges
    // by the logged-in user again.
    FConn = nullptr;
    Load();
}

void TGlobalFileOptions::DBFileClosing(TXoDBFileBase* ADBFile)
{
    // While a connection from Init is in use, the row in memory belongs to that connection, and
    // closing the sole file must not save or drop it.
    if (!ADBFile || !ADBFile->IsSole() || FConn)
        return;
    Save(false);
    DropRow();
}

void TGlobalFileOptions::Load()
{
    TqvConnectionBase* conn = Conn();
    if (!conn) {
        DropRow();
        return;
    }
    IDataSetSourcePtr rows = LoadRow(conn, GlobalFileOptionsTable, GlobalFileOptionsColumns());
    // Unlike TFileOptions::Load, a missing row is not created; the options then simply count as
    // having no row.
    FDataSetSource = rows->Eof() ? nullptr : rows;
    ReloadObject();
}

void TGlobalFileOptions::ReloadObject()
{
    if (FGeneralFileOptionsObj) {
        FGeneralFileOptionsObj->Reset(ColumnText(GeneralColumn));
        FGeneralLoadedText = FGeneralFileOptionsObj->AsString();
    }
}

void TGlobalFileOptions::DropRow()
{
    FDataSetSource.reset();
    ReloadObject();
}

void TGlobalFileOptions::EnsureEditable()
{
    if (!FDataSetSource || !IsEditing(FDataSetSource))
        Load();
}

// A change can sit in two places: in the row, after a column was set, or only in the object, whose
// text reaches the column no earlier than the next save. Both are checked, or Refresh would
// overwrite edits made through the object.
bool TGlobalFileOptions::HasPendingChanges()
{
    if (!HasRow(FDataSetSource))
        return false;
    if (FDataSetSource->DataSet()->Modified())
        return true;
    return FGeneralFileOptionsObj && FGeneralFileOptionsObj->AsString() != FGeneralLoadedText;
}

// Reads the row again only if one is held, so this never performs the first load. Each call
// without pending changes costs a query.
void TGlobalFileOptions::Refresh()
{
    // Unsaved changes of this client are answered as they are, not lost.
    if (FDataSetSource && !HasPendingChanges())
        Load();
}

QString TGlobalFileOptions::ColumnText(const QString& AColumn) const
{
    return HasRow(FDataSetSource) ? FDataSetSource->FieldByName(AColumn).AsString() : QString();
}

void TGlobalFileOptions::SetColumnText(const QString& AColumn, const QString& AValue)
{
    EnsureEditable();
    if (HasRow(FDataSetSource))
        FDataSetSource->FieldByName(AColumn).SetAsString(AValue);
}

// Moves the object's text into the general column, then writes the columns this user may change.
// Returns quietly when there is no row, no connection or no change; errors from the database reach
// the caller.
void TGlobalFileOptions::SaveOrRaise(bool ASaveHiddenGroupIDs)
{
    TqvConnectionBase* conn = Conn();
    if (!FDataSetSource || !conn || !HasRow(FDataSetSource))
        return;
    EnsureEditable();
    if (!HasRow(FDataSetSource))
        return;
    // A shared object changed since it was made from the column gives it its
    // text; one that was only read writes nothing.
    if (FGeneralFileOptionsObj) {
        const QString text = FGeneralFileOptionsObj->AsString();
        if (text != FGeneralLoadedText && text != ColumnText(GeneralColumn))
            FDataSetSource->FieldByName(GeneralColumn).SetAsString(text);
    }
    TDataSet* row = FDataSetSource->DataSet();
    if (!row->Modified())
        return;
    // If an ordinary user has changed both columns, a save with false writes just C_Categories and
    // WriteRow answers false. The flag stays set and the remembered text stays old, so a later
    // save with true still writes the general column.
    QStringList columns{CategoriesColumn};
    // An ordinary user may update only the categories.
    if (IsAdministrator() || ASaveHiddenGroupIDs)
        columns.prepend(GeneralColumn);
    // What was left out stays pending for a save that may write it.
    const bool stored = WriteRow(conn, GlobalFileOptionsTable, GlobalFileOptionsColumns(), FDataSetSource, columns);
    // As long as the flag stays set, Refresh keeps the row in memory instead of reading it again.
    row->SetModified(!stored);
    if (stored && FGeneralFileOptionsObj)
        FGeneralLoadedText = FGeneralFileOptionsObj->AsString();
}

void TGlobalFileOptions::Save(bool ASaveHiddenGroupIDs)
{
    try {
        SaveOrRaise(ASaveHiddenGroupIDs);
    } catch (...) {
        ReportHandledError(QStringLiteral("saving the shared file options"));
    }
}

// For saves the user has asked for: failures are raised with a readable text instead of only being
// reported as in Save.
void TGlobalFileOptions::SaveForUser(bool ASaveHiddenGroupIDs)
{
    try {
        SaveOrRaise(ASaveHiddenGroupIDs);
    } catch (const EAbort&) {
        // EAbort passes unchanged, so it does not turn into an error message about saving.
        throw;
    } catch (...) {
        throw EFileOptionsError(
            Format(TXoRSStore::Sole()->CannotSaveFileOptionsFmt(), ErrorMessageOf(std::current_exception())));
    }
}

QString TGlobalFileOptions::GeneralFileOptions()
{
    // Picks up what other clients have saved, so this getter may run a query and reset the object.
    Refresh();
    return ColumnText(GeneralColumn);
}

void TGlobalFileOptions::SetGeneralFileOptions(const QString& AValue)
{
    SetColumnText(GeneralColumn, AValue);
    if (FGeneralFileOptionsObj) {
        FGeneralFileOptionsObj->Reset(AValue);
        FGeneralLoadedText = FGeneralFileOptionsObj->AsString();
    }
}

// Does not refresh, so reading single options costs no query but may show an older state. Code
// that changes the object and saves it reloads or refreshes first, since the general column is
// written as one text.
TGlobalGeneralFileOptions* TGlobalFileOptions::GeneralFileOptionsObj()
{
    if (!FGeneralFileOptionsObj) {
        FGeneralFileOptionsObj = std::make_unique<TGlobalGeneralFileOptions>(ColumnText(GeneralColumn));
        FGeneralLoadedText = FGeneralFileOptionsObj->AsString();
    }
    return FGeneralFileOptionsObj.get();
}

QString TGlobalFileOptions::Categories()
{
    Refresh();
    return ColumnText(CategoriesColumn);
}

void TGlobalFileOptions::SetCategories(const QString& AValue)
{
    SetColumnText(CategoriesColumn, AValue);
}

TStringDynArray TGlobalFileOptions::CategoryArray()
{
    return SplitList(Categories());
}

void TGlobalFileOptions::SetCategoryArray(const TStringDynArray& AValue)
{
    // The comma is the separator, so a category must not contain one: "a,b" would come back as two
    // categories.
    SetCategories(AValue.join(QLatin1Char(',')));
}

TStringDynArray TGlobalFileOptions::HiddenGroupIDArray()
{
    return SplitList(GeneralFileOptionsObj()->HiddenGroupIDs());
}

void TGlobalFileOptions::SetHiddenGroupIDArray(const TStringDynArray& AValue)
{
    // Changes only the object; the list is stored by the next save that may write the general
    // column.
    GeneralFileOptionsObj()->SetHiddenGroupIDs(AValue.join(QLatin1Char(',')));
}

// Removes first and then adds, keeping the order and skipping duplicates. From A,B,C with B
// deleted and B,D,D added, the result is A,C,B,D. The list read is refreshed, and the result stays
// in memory until a save.
void TGlobalFileOptions::ModifyCategories(const TStringDynArray& AAdded, const TStringDynArray& ADeleted)
{
    TStringDynArray result;
    for (const QString& category : CategoryArray())
        if (!ADeleted.contains(category))
            result << category;
    for (const QString& category : AAdded)
        if (!result.contains(category))
            result << category;
    SetCategoryArray(result);
}

// ---- Per-user values -----------------------------------------------------------------------------------

bool TGlobalFileOptions::GroupIsHidden(int32_t AGroupID)
{
    // Whole entries are compared as text, so group 1 is not found in a list that holds only 12.
    return Sole()->HiddenGroupIDArray().contains(QString::number(AGroupID));
}

void TGlobalFileOptions::SetGroupHidden(int32_t AGroupID, bool AHidden)
{
    TGlobalFileOptions* options = Sole();
    // Pending changes are written first because Load discards what is in memory. Load then brings
    // in the groups other clients have hidden, so the list saved below does not drop them.
    options->SaveForUser(false);
    options->Load();
    if (!options->Loaded())
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    TStringDynArray ids = options->HiddenGroupIDArray();
    const QString id = QString::number(AGroupID);
    // The group is already in the wanted state, so the second save is skipped.
    if (AHidden == ids.contains(id))
        return;
    if (AHidden)
        ids << id;
    else
        ids.removeAll(id);
    options->SetHiddenGroupIDArray(ids);
    options->SaveForUser(true);
}

// One function serves the rights, departments and job titles: AGetter picks the list, a delimited
// text in which the decimal user ID is the name of the entry.
QString TGlobalFileOptions::GetUserValue(QString (TGlobalGeneralFileOptions::*AGetter)() const, int32_t AUserID)
{
    TStringList list;
    list.SetDelimitedText((Sole()->GeneralFileOptionsObj()->*AGetter)());
    return list.Values(QString::number(AUserID));
}

void TGlobalFileOptions::SetUserValue(QString (TGlobalGeneralFileOptions::*AGetter)() const,
                                      void (TGlobalGeneralFileOptions::*ASetter)(const QString&), int32_t AUserID,
                                      const QString& AValue)
{
    // Follows the order of SetGroupHidden for the same reason: each list holds the values of all
    // users in one text, and writing it from an old copy would undo what another client saved for
    // someone else.
    TGlobalFileOptions* options = Sole();
    options->SaveForUser(false);
    options->Load();
    if (!options->Loaded())
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    // Read after Load, which has reset the object to the stored text.
    TGlobalGeneralFileOptions* shared = options->GeneralFileOptionsObj();
    TStringList list;
    list.SetDelimitedText((shared->*AGetter)());
    list.SetValues(QString::number(AUserID), AValue);
    (shared->*ASetter)(list.DelimitedText());
    options->SaveForUser(true);
}

uint32_t TGlobalFileOptions::GetUserRights(int32_t AUserID)
{
    bool ok = false;
    // Read as 64 bits because rights use the full unsigned range: "4294967295" would not fit a
    // signed 32-bit number. A missing or unreadable entry gives 0, so not even bit 1 is set, which
    // RightsNumber includes in every number it makes.
    const qlonglong value = GetUserValue(&TGlobalGeneralFileOptions::UserRights, AUserID).toLongLong(&ok);
    return ok ? static_cast<uint32_t>(value) : 0;
}

void TGlobalFileOptions::SetUserRights(int32_t AUserID, uint32_t ARights)
{
    // Getter and setter must name the same list, or one list would be overwritten with the text of
    // another.
    SetUserValue(&TGlobalGeneralFileOptions::UserRights, &TGlobalGeneralFileOptions::SetUserRights, AUserID,
                 QString::number(ARights));
}

QString TGlobalFileOptions::GetUserDepartment(int32_t AUserID)
{
    return GetUserValue(&TGlobalGeneralFileOptions::UserDepartments, AUserID);
}

void TGlobalFileOptions::SetUserDepartment(int32_t AUserID, const QString& ADepartment)
{
    SetUserValue(&TGlobalGeneralFileOptions::UserDepartments, &TGlobalGeneralFileOptions::SetUserDepartments, AUserID,
                 ADepartment);
}

QString TGlobalFileOptions::GetUserJobTitle(int32_t AUserID)
{
    return GetUserValue(&TGlobalGeneralFileOptions::UserJobTitles, AUserID);
}

// Throws when no row is loaded or a save fails, and needs two saves and a load per call, as do the
// setters for rights and departments.
void TGlobalFileOptions::SetUserJobTitle(int32_t AUserID, const QString& AJobTitle)
{
    SetUserValue(&TGlobalGeneralFileOptions::UserJobTitles, &TGlobalGeneralFileOptions::SetUserJobTitles, AUserID,
                 AJobTitle);
}
