/*
 * Keeps the user-defined columns of the record tables: the definitions are stored as XML in one
 * row of T_GlobalFileOptions, the values in real C_Custom columns of each kind's table. The
 * manager answers queries from a list read when a file opens. Changes go through ChangeList, which
 * locks and rereads the stored row, edits that fresh copy, runs an optional schema step and then
 * replaces the list in memory, so entry pointers obtained earlier become invalid. Views depend on
 * tables and the sticky note procedure on its view; columns are therefore added table first and
 * removed procedure first, each step in its own transaction.
 */
#include "CustomFields.h"

#include "DataSet.h"
#include "Format.h"
#include "ScopeGuards.h"
#include "InfoObject.h"
#include "InfoTypes.h"
#include "StringList.h"
#include "XoMultiLang.h"
#include "qvConnection.h"
#include "qvDataGatewayBase.h"
#include "qvDBUserIntf.h"
#include "qvErrorReport.h"
#include "qvFIBConnection.h"

#include <QLocale>

namespace {

// A function-local static is built at the first call, so it does not depend on the initialisation
// order of other source files.
TSoleHolder<TCustomFieldManager>& Holder()
{
    static TSoleHolder<TCustomFieldManager> holder;
    return holder;
}

// The prefix is written and also read back: NextColumnNumber cuts it off to get the number, so
// another prefix would leave existing columns unrecognised.
const QString CustomFieldPrefix = QStringLiteral("C_Custom");
const QString OptionsTable = QStringLiteral("T_GlobalFileOptions");
const QString CustomFieldsColumn = QStringLiteral("C_CustomFields");
const QString StickyNoteTable = QStringLiteral("T_StickyNote");
const QString StickyNoteView = QStringLiteral("V_StickyNote");
// In upper case because ColumnIsExposed compares it with the name in Firebird's system table,
// where unquoted identifiers are kept in upper case.
const QString StickyNoteProc = QStringLiteral("P_STICKYNOTE");

// The kind's class name without its first letter ("Note" for TNote).
QString KindName(int32_t AInfoTypeID)
{
    const QString className = TInfoClassInfo::ClassNameOfInfoTypeID(AInfoTypeID);
    return className.isEmpty() ? QString() : className.mid(1);
}

// Runs the cleanup after a failed step; an error of it is reported, not raised.
void TryCleanUp(const QString& AWhere, const std::function<void()>& AStep)
{
    // An exception of the step ends here, so Add can go on to its next undo step and still return
    // false.
    try {
        AStep();
    } catch (...) {
        ReportHandledError(AWhere);
    }
}

} // namespace

// ---- TCustomFieldInfos ----------------------------------------------------------------------------

QString TCustomFieldInfos::GetCustomDBFieldName(TCustomFieldInfo*)
{
    // The counter is raised before it is used: with FMaxID 7 this call gives C_Custom8 and the
    // next one C_Custom9, even if the first name is never used.
    ++FMaxID;
    return CustomFieldPrefix + QString::number(FMaxID);
}

bool TCustomFieldInfos::IsCustomDBFieldName(const QString& AFieldName)
{
    // Only the prefix is tested, so a name such as C_CustomX passes too; NextColumnNumber checks
    // the digits itself.
    return AFieldName.startsWith(CustomFieldPrefix, Qt::CaseInsensitive);
}

TCustomFieldInfo* TCustomFieldInfos::GetCustomFieldInfo(const QString& AFieldName) const
{
    // Both sides are lowered, so a column reported as C_CUSTOM3 finds the entry C_Custom3. The
    // search covers all kinds and the first match wins.
    const QLocale locale;
    const QString wanted = locale.toLower(AFieldName);
    for (const auto& info : FFields)
        if (locale.toLower(info->DBFieldName()) == wanted)
            return info.get();
    return nullptr;
}

void TCustomFieldInfos::DeleteStickyNoteCustomFields()
{
    // The list owns its entries, so erasing destroys them. The columns in the database are not
    // touched.
    std::erase_if(FFields, [](const std::unique_ptr<TCustomFieldInfo>& AInfo) {
        return AInfo->InfoTypeID() == TCustomFieldManager::StickyNoteInfoTypeID;
    });
}

void TCustomFieldInfos::DeleteInvalidFields(TqvConnectionBase* AConn)
{
    // Running from the end means an erase shifts only entries that were already checked. An entry
    // goes when its kind has no table name or the table lacks its column.
    for (int i = Count() - 1; i >= 0; --i) {
        TCustomFieldInfo* info = FFields[static_cast<size_t>(i)].get();
        const QString table = TCustomFieldManager::GetPhysicalTableName(info->InfoTypeID());
        if (table.isEmpty() || !AConn->TableFieldExists(table, info->DBFieldName()))
            FFields.erase(FFields.begin() + i);
    }
}

QString TCustomFieldInfos::AsXml()
{
    return TXmlSerializer::Serialize(this);
}

void TCustomFieldInfos::LoadFromXml(const QString& AText)
{
    // Blank text is not parsed, so a row without a stored definition leaves the list as it was
    // constructed.
    if (!AText.trimmed().isEmpty())
        TXmlSerializer::Deserialize(this, AText);
}

QObject* TCustomFieldInfos::AddItem()
{
    // The list keeps ownership. The returned pointer survives later growth of the vector, which
    // moves only the unique_ptr, and ends with the entry.
    FFields.push_back(std::make_unique<TCustomFieldInfo>());
    return FFields.back().get();
}

// ---- TCustomFieldManager: life --------------------------------------------------------------------

TCustomFieldManager::TCustomFieldManager(TqvConnectionBase* AConn)
    : FConn(AConn), FFieldInfos(std::make_unique<TCustomFieldInfos>())
{
    // From here on the opening and closing of a file replace the list; the destructor ends the
    // registration.
    TXoDBFileBase::RegisterObserver(this);
    TqvConnectionBase* conn = Conn();
    QString text;
    // Without an active connection the text stays empty and LoadList returns an empty list, so
    // FFieldInfos is usable either way.
    if (conn && conn->Active())
        text =
            TDataGateway::GetFieldValue(conn, OptionsTable, QStringLiteral("C_ID"), 1, CustomFieldsColumn).toString();
    FFieldInfos = LoadList(conn, text);
}

TCustomFieldManager::~TCustomFieldManager()
{
    TXoDBFileBase::UnregisterObserver(this);
}

TCustomFieldManager* TCustomFieldManager::Sole(bool ACreate)
{
    return Holder().Get(ACreate);
}

void TCustomFieldManager::FreeSole()
{
    Holder().Free();
}

// Turns stored text into a list and repairs it in memory only; the repaired list reaches the
// database with the next save. A null connection is accepted and just leaves out the check against
// the tables.
std::unique_ptr<TCustomFieldInfos> TCustomFieldManager::LoadList(TqvConnectionBase* AConn, const QString& AText)
{
    auto infos = std::make_unique<TCustomFieldInfos>();
    infos->LoadFromXml(AText);
    if (infos->Count() > 0) {
        if (!infos->StickyNoteFieldsAreValid())
            infos->DeleteStickyNoteCustomFields();
        if (!infos->InvalidFieldsAreDeleted() && AConn && AConn->Active())
            infos->DeleteInvalidFields(AConn);
    }
    // Set for an empty list as well, so that a list that starts without fields does not count as
    // unrepaired once it has some.
    infos->SetStickyNoteFieldsAreValid(true);
    infos->SetInvalidFieldsAreDeleted(true);
    return infos;
}

void TCustomFieldManager::Reload()
{
    TqvConnectionBase* conn = Conn();
    // When nothing can be read, the present list is kept rather than emptied.
    if (!conn || !conn->Active())
        return;
    FFieldInfos = LoadList(
        conn,
        TDataGateway::GetFieldValue(conn, OptionsTable, QStringLiteral("C_ID"), 1, CustomFieldsColumn).toString());
}

QStringList TCustomFieldManager::YesNoFieldsIn(int32_t AInfoTypeID, const TDataSet& ARow)
{
    // A custom column that the list does not know means the list is older than the row, for
    // instance after another program added C_Custom5. One reload covers the whole row, hence the
    // break.
    for (int i = 0; i < ARow.FieldCount(); ++i) {
        const QString& name = ARow.Fields()[i]->FieldName();
        if (TCustomFieldInfos::IsCustomDBFieldName(name) && !FFieldInfos->GetCustomFieldInfo(name)) {
            Reload();
            break;
        }
    }
    QStringList names;
    // The entries are fetched after the possible reload, because a reload destroys those fetched
    // before it. A yes/no field that the row does not contain is left out.
    for (TCustomFieldInfo* info : GetFields(AInfoTypeID))
        if (info->FieldType() == TCustomFieldType::ctfBoolean && ARow.FindField(info->DBFieldName()))
            names << info->DBFieldName();
    return names;
}

TqvConnectionBase* TCustomFieldManager::Conn() const
{
    // A connection given at construction takes precedence. Otherwise the open file is asked at
    // each call, so a change of file is followed without storing a pointer; with no active file
    // the result is null.
    if (FConn)
        return FConn;
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    return dbFile && dbFile->Active() ? dbFile->Conn() : nullptr;
}

void TCustomFieldManager::DBFileOpened(TXoDBFileBase* ADBFile)
{
    // A manager bound to one connection ignores notices about files on another.
    if (FConn && ADBFile->Conn() != FConn)
        return;
    QString text;
    if (IXoCloudServerCache* cache = ADBFile->CloudServerCache()) {
        IDataSetSourcePtr rows = cache->GlobalFileOptions();
        // This looks for the same row that the direct read below addresses by C_ID 1. If it is
        // absent, the text and therefore the list stay empty.
        for (rows->First(); !rows->Eof(); rows->Next())
            if (rows->FieldByName(QStringLiteral("C_ID")).AsInteger() == 1) {
                text = rows->FieldByName(CustomFieldsColumn).AsString();
                break;
            }
        // The null connection makes LoadList skip the check of the physical tables.
        FFieldInfos = LoadList(nullptr, text);
        return;
    }
    TqvConnectionBase* conn = ADBFile->Conn();
    text = TDataGateway::GetFieldValue(conn, OptionsTable, QStringLiteral("C_ID"), 1, CustomFieldsColumn).toString();
    // A file opened later gets the same one-time repairs as one open at creation.
    FFieldInfos = LoadList(conn, text);
}

void TCustomFieldManager::DBFileClosing(TXoDBFileBase* ADBFile)
{
    if (FConn && ADBFile->Conn() != FConn)
        return;
    // An empty list and not null, because the queries dereference FFieldInfos without a test.
    FFieldInfos = std::make_unique<TCustomFieldInfos>();
}

// ---- Queries -------------------------------------------------------------------------------------

QList<TCustomFieldInfo*> TCustomFieldManager::GetFields(int32_t AInfoTypeID) const
{
    // The result follows list order, which Move changes. Its pointers belong to FFieldInfos and
    // are valid until the next reload, list change, opening or closing.
    QList<TCustomFieldInfo*> result;
    for (const auto& info : FFieldInfos->Fields())
        if (info->InfoTypeID() == AInfoTypeID)
            result << info.get();
    return result;
}

TCustomFieldInfo* TCustomFieldManager::GetField(int32_t AInfoTypeID, const QString& ADBFieldName) const
{
    // The name must match in letter case too, unlike in GetCustomFieldInfo, so pass it as the
    // definition holds it.
    for (const auto& info : FFieldInfos->Fields())
        if (info->InfoTypeID() == AInfoTypeID && info->DBFieldName() == ADBFieldName)
            return info.get();
    return nullptr;
}

bool TCustomFieldManager::Exists(int32_t AInfoTypeID) const
{
    return !GetFields(AInfoTypeID).isEmpty();
}

bool TCustomFieldManager::TitleExists(int32_t AInfoTypeID, const QString& ATitle) const
{
    // Titles are compared exactly and within one kind. Add accepts a repeated title, so a caller
    // that wants unique ones has to ask here first.
    for (TCustomFieldInfo* info : GetFields(AInfoTypeID))
        if (info->FieldTitle() == ATitle)
            return true;
    return false;
}

TCustomFieldInfo* TCustomFieldManager::GetLastAddedField() const
{
    // This is the last entry in list order across all kinds. Add appends, so it is the newest
    // field until Move swaps it away.
    return FFieldInfos->Fields().empty() ? nullptr : FFieldInfos->Fields().back().get();
}

bool TCustomFieldManager::CanAdd(int32_t)
{
    // No kind is refused, so the test in FillInfoTypeList currently lets each ID through.
    return true;
}

int TCustomFieldManager::IndexOf(const TCustomFieldInfos& AList, int32_t AInfoTypeID, const QString& ADBFieldName)
{
    // The position counts entries of all kinds and so indexes Fields() directly: with kinds 1, 7,
    // 1 the second field of kind 1 is at 2, not 1.
    const TCustomFieldInfoList& fields = AList.Fields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i]->InfoTypeID() == AInfoTypeID && fields[i]->DBFieldName() == ADBFieldName)
            return static_cast<int>(i);
    return -1;
}

// ---- Names and types -----------------------------------------------------------------------------

QString TCustomFieldManager::GetPhysicalTableName(int32_t AInfoTypeID)
{
    // TNote gives T_Note here and V_Note in GetViewName. An unknown kind gives the empty text
    // rather than a bare T_, and Add and DeleteInvalidFields test for that.
    const QString name = KindName(AInfoTypeID);
    return name.isEmpty() ? QString() : QStringLiteral("T_") + name;
}

QString TCustomFieldManager::GetViewName(int32_t AInfoTypeID)
{
    const QString name = KindName(AInfoTypeID);
    return name.isEmpty() ? QString() : QStringLiteral("V_") + name;
}

QString TCustomFieldManager::GetFieldTypeName(TCustomFieldType AFieldType)
{
    TXoRSStore* texts = TXoRSStore::Sole();
    switch (AFieldType) {
    case TCustomFieldType::cftText:
        return texts->CFTText();
    case TCustomFieldType::cftNumber:
        return texts->CFTNumber();
    case TCustomFieldType::ctfDate:
        return texts->CFTDate();
    case TCustomFieldType::ctfDateTime:
        return texts->CFTDateTime();
    case TCustomFieldType::ctfBoolean:
        return texts->CFTBoolean();
    }
    // Reached by a value outside the enumeration. The switch has no default, so a compiler can
    // warn when a new type lacks its case.
    return QString();
}

QString TCustomFieldManager::GetColumnType(TCustomFieldType AFieldType)
{
    switch (AFieldType) {
    case TCustomFieldType::cftText:
        return QStringLiteral("VARCHAR(128) CHARACTER SET UTF8");
    case TCustomFieldType::cftNumber:
        return QStringLiteral("NUMERIC(18,4)");
    // Both types share one column type, so only the definition in the list tells a date from a
    // date with time.
    case TCustomFieldType::ctfDate:
    case TCustomFieldType::ctfDateTime:
        return QStringLiteral("TIMESTAMP");
    case TCustomFieldType::ctfBoolean:
        // The default lets a NOT NULL column be added to a table that already has rows; those rows
        // then read as 0.
        return QStringLiteral("D_BOOLEAN DEFAULT 0 NOT NULL");
    }
    return QString();
}

QString TCustomFieldManager::GetProcColumnType(TCustomFieldType AFieldType)
{
    // An output parameter of a procedure takes no DEFAULT clause, so a yes/no column is declared
    // there with the bare domain.
    return AFieldType == TCustomFieldType::ctfBoolean ? QStringLiteral("D_BOOLEAN") : GetColumnType(AFieldType);
}

void TCustomFieldManager::FillFieldTypeList(TStringList& AStrings)
{
    AStrings.BeginUpdate();
    AStrings.Clear();
    // Only names are added, without the type as object, so an item's index can be related to its
    // type only through this order.
    for (TCustomFieldType type : {TCustomFieldType::cftText, TCustomFieldType::cftNumber, TCustomFieldType::ctfDate,
                                  TCustomFieldType::ctfDateTime, TCustomFieldType::ctfBoolean})
        AStrings.Add(GetFieldTypeName(type));
    AStrings.EndUpdate();
}

void TCustomFieldManager::FillInfoTypeList(TXoImageComboItems& AItems)
{
    AItems.Items.clear();
    // Kinds are offered in ID order; one with an ID above 11 appears only if this bound is raised.
    for (int32_t id = 1; id <= 11; ++id) {
        if (!CanAdd(id))
            continue;
        // A kind whose class is not registered has no name or picture to show.
        if (TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id))
            AItems.Items.append({infoClass->InfoTypePluralName(), id, infoClass->ImageIndex()});
    }
}

QString TCustomFieldManager::StickyNoteProcScript(const QList<std::pair<QString, QString>>& AColumns)
{
    // For C_Custom3 of type NUMERIC(18,4) the three pieces are ",C_Custom3 NUMERIC(18,4)",
    // ",SN.C_Custom3" and ",:C_Custom3". The leading commas let them follow the fixed columns, and
    // with no custom columns they vanish without leaving a stray one.
    QString returns, selects, intos;
    for (const auto& [name, type] : AColumns) {
        returns += QStringLiteral(",") + name + QStringLiteral(" ") + type;
        selects += QStringLiteral(",SN.") + name;
        intos += QStringLiteral(",:") + name;
    }
    // Altering replaces the whole procedure, so the fixed columns are restated each time. Into
    // assigns by position: Select and Into must list the same columns in the same order. SET TERM
    // makes ^ the terminator because the body contains semicolons. The left join keeps notes
    // without a user row; where a user row has C_ShowOnDesktop, it overrides the note's own flag,
    // settings and bounds.
    const QStringList lines{
        QStringLiteral("SET TERM ^ ;"),
        QStringLiteral("Alter Procedure P_StickyNote"),
        QStringLiteral("Returns (C_ID Integer,"),
        QStringLiteral("  C_Creator Integer,"),
        QStringLiteral("  C_Modifier Integer,"),
        QStringLiteral("  C_Private D_BOOLEAN,"),
        QStringLiteral("  C_CreationTime timestamp,"),
        QStringLiteral("  C_LastModificationTime timestamp,"),
        QStringLiteral("  C_GUID D_GUID,"),
        QStringLiteral("  C_SyncFlag SMALLINT,"),
        QStringLiteral("  C_DeletedFlag D_BOOLEAN,"),
        QStringLiteral("  C_AttachmentFlag D_BOOLEAN,"),
        QStringLiteral("  C_Priority SMALLINT,"),
        QStringLiteral("  C_ShowOnDesktop D_BOOLEAN,"),
        QStringLiteral("  C_Folders VARCHAR(256) CHARACTER SET UTF8,"),
        QStringLiteral("  C_Categories VARCHAR(512) CHARACTER SET UTF8,"),
        QStringLiteral("  C_Contacts VARCHAR(512) CHARACTER SET UTF8,"),
        QStringLiteral("  C_Attachments blob sub_type TEXT CHARACTER SET UTF8,"),
        QStringLiteral("  C_Content blob sub_type TEXT CHARACTER SET UTF8,"),
        QStringLiteral("  C_Settings blob sub_type TEXT CHARACTER SET UTF8,"),
        QStringLiteral("  C_FormBounds blob sub_type TEXT CHARACTER SET UTF8 %1)").arg(returns),
        QStringLiteral("As"),
        QStringLiteral("Declare Variable ShowOnDesktop D_BOOLEAN;"),
        QStringLiteral("Declare Variable Settings blob sub_type TEXT CHARACTER SET UTF8;"),
        QStringLiteral("Declare Variable FormBounds blob sub_type TEXT CHARACTER SET UTF8;"),
        QStringLiteral("Begin"),
        QStringLiteral("For Select SN.C_ID,SN.C_Creator,SN.C_Modifier,SN.C_Private,SN.C_CreationTime,"
                       "SN.C_LastModificationTime,SN.C_GUID,SN.C_SyncFlag,SN.C_DeletedFlag,SN.C_AttachmentFlag,"
                       "SN.C_Priority,SN.C_ShowOnDesktop,SN.C_Folders,SN.C_Categories,SN.C_Contacts,"),
        QStringLiteral("SN.C_Attachments,SN.C_Content,SN.C_Settings,SN.C_FormBounds %1, "
                       "USN.C_ShowOnDesktop,USN.C_Settings,USN.C_FormBounds")
            .arg(selects),
        QStringLiteral("FROM V_StickyNote SN"),
        QStringLiteral("LEFT JOIN V_UserStickyNote USN"),
        QStringLiteral("ON SN.C_ID=USN.C_StickyNoteID"),
        QStringLiteral("Into :C_ID,:C_Creator,:C_Modifier,:C_Private,:C_CreationTime,:C_LastModificationTime,"
                       ":C_GUID,:C_SyncFlag,:C_DeletedFlag,:C_AttachmentFlag,:C_Priority,:C_ShowOnDesktop,"
                       ":C_Folders,:C_Categories,:C_Contacts,:C_Attachments,:C_Content,:C_Settings,"),
        QStringLiteral(":C_FormBounds %1,:ShowOnDesktop,:Settings,:FormBounds").arg(intos),
        QStringLiteral("Do"),
        QStringLiteral("Begin"),
        QStringLiteral("  If (ShowOnDesktop Is not Null) then"),
        QStringLiteral("  Begin"),
        QStringLiteral("    C_ShowOnDesktop = ShowOnDesktop;"),
        QStringLiteral("    C_Settings = Settings;"),
        QStringLiteral("    C_FormBounds = FormBounds;"),
        QStringLiteral("  End"),
        QStringLiteral("  Suspend;"),
        QStringLiteral("End"),
        QStringLiteral("End^"),
        QStringLiteral("SET TERM ; ^"),
    };
    QString script;
    // The line ends keep words of adjacent lines apart and leave each SET TERM on a line of its
    // own.
    for (const QString& line : lines)
        script += line + QStringLiteral(" \r\n");
    return script;
}

// ---- Saving and schema steps ---------------------------------------------------------------------

void TCustomFieldManager::SaveToDB(const std::function<void()>& AProc)
{
    // Stores the list held in memory without rereading the row first, as ChangeList would. AProc
    // runs inside the same transaction, so its work is committed together with the list.
    TqvConnectionBase* conn = Conn();
    if (!conn)
        throw EqvDBException(TXoRSStore::Sole()->CannotSaveCustomFields());
    TqvTransactionScope trans(*conn);
    if (AProc)
        AProc();
    // The list goes in as a bound value, into the one row it is read from.
    IDataSetSourcePtr row =
        conn->ExecuteOnline(QStringLiteral("SELECT C_ID, C_CustomFields FROM T_GlobalFileOptions WHERE C_ID = 1"));
    row->First();
    // The row is edited, never inserted, so it must exist. The exception leaves before the commit.
    if (row->Eof())
        throw EqvDBException(TXoRSStore::Sole()->CannotSaveCustomFields());
    row->Edit();
    row->FieldByName(CustomFieldsColumn).SetAsString(FFieldInfos->AsXml());
    row->Post();
    trans.Commit();
}

TqvFIBConnection* TCustomFieldManager::SchemaConn() const
{
    // The cast gives null both for no connection and for one of another kind, so both end in the
    // same exception.
    auto* conn = dynamic_cast<TqvFIBConnection*>(Conn());
    if (!conn)
        throw EqvDBException(TXoRSStore::Sole()->CannotSaveCustomFields());
    return conn;
}

void TCustomFieldManager::ExecuteSchemaSQL(TqvFIBConnection* AConn, const QString& ASQL)
{
    // SET TERM is a script command, not SQL the server executes, so such text goes to the script
    // runner. The test needs it at the very start, in upper case, as StickyNoteProcScript writes
    // it.
    if (ASQL.startsWith(QStringLiteral("SET TERM")))
        AConn->ExecuteScript(ASQL);
    else
        AConn->ExecuteNonQuery(ASQL);
}

// Carries out one change in one transaction. AChange edits the freshly read list and may return
// false to give up; AStep then alters the schema; last the list is written. An empty AChange
// leaves the entries alone but still runs the step and stores the list. An exception leaves
// FFieldInfos as it was.
void TCustomFieldManager::ChangeList(const TListChange& AChange, const TSchemaStep& AStep)
{
    TqvConnectionBase* conn = Conn();
    if (!conn)
        throw EqvDBException(TXoRSStore::Sole()->CannotSaveCustomFields());
    // Only a schema step needs the Firebird connection; changes of title or order do without it.
    TqvFIBConnection* schemaConn = AStep ? SchemaConn() : nullptr;
    std::unique_ptr<TCustomFieldInfos> list;
    {
        // Cached structures and prepared statements follow the columns, on
        // every way out.
        const TClosingCall followed(
            [schemaConn] {
                if (schemaConn)
                    schemaConn->SchemaChanged();
            },
            "telling the connection that the columns changed");
        // Declared after the closing call and so destroyed before it: the transaction has ended by
        // the time the connection is told about the columns.
        TqvTransactionScope trans(*conn);
        // The row is locked before it is read: another program's change of
        // the list waits for this one's commit (or fails), and this one
        // starts from what that one stored.
        conn->ExecuteNonQuery(
            QStringLiteral("UPDATE T_GlobalFileOptions SET C_CustomFields = C_CustomFields WHERE C_ID = 1"));
        IDataSetSourcePtr row =
            conn->ExecuteOnline(QStringLiteral("SELECT C_ID, C_CustomFields FROM T_GlobalFileOptions WHERE C_ID = 1"));
        row->First();
        if (row->Eof())
            throw EqvDBException(TXoRSStore::Sole()->CannotSaveCustomFields());
        list = LoadList(conn, row->FieldByName(CustomFieldsColumn).AsString());
        // A refusal passes over the schema step, the write and the commit.
        if (!AChange || AChange(*list)) {
            // The step sees the list as AChange left it. Add relies on this when it rebuilds the
            // procedure with the failed field already removed.
            if (AStep)
                AStep(schemaConn, *list);
            row->Edit();
            row->FieldByName(CustomFieldsColumn).SetAsString(list->AsXml());
            row->Post();
            trans.Commit();
        }
    }
    // Reached after a commit and also after a refusal, when memory still takes over what was read
    // from the row. The old entries are destroyed here.
    FFieldInfos = std::move(list);
}

void TCustomFieldManager::CheckNoOtherUserConnected() const
{
    // A manager with a connection of its own skips this check, and so does a file that is not in
    // network mode.
    if (FConn)
        return;
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    if (!dbFile || !dbFile->Active() || !dbFile->NetworkMode())
        return;
    std::shared_ptr<IDBUserManager> users = dbFile->Conn()->UserManager();
    // The limit is one and not zero because this program's own user is expected among the names.
    if (users && users->GetConnectedUserNames().size() > 1)
        throw ECustomFieldsInUse(TXoRSStore::Sole()->CannotSetCustomFieldsBecauseAnotherUserConnected());
}

int32_t TCustomFieldManager::NextColumnNumber(TqvFIBConnection* AConn, const TCustomFieldInfos& AList,
                                              const QString& ATable)
{
    // The stored counter covers numbers whose columns were dropped, the table covers columns the
    // list does not know. With MaxID 4 and columns C_CUSTOM2 and C_CUSTOM6 the result is 7.
    int32_t highest = AList.MaxID();
    TStringList names;
    AConn->GetFieldNames(ATable.toUpper(), names);
    for (int i = 0; i < names.Count(); ++i) {
        if (!TCustomFieldInfos::IsCustomDBFieldName(names[i]))
            continue;
        bool ok = false;
        // For C_CUSTOM6 the rest is 6. A rest that is not an integer clears ok, and the column is
        // passed over.
        const int32_t number = names[i].mid(CustomFieldPrefix.size()).toInt(&ok);
        if (ok)
            highest = std::max(highest, number);
    }
    return highest + 1;
}

QString TCustomFieldManager::ViewSQL(const QString& AView, const QString& AColumns, const QString& ATable) const
{
    // A row is visible when it is not private, when the database user is marked C_Super, or when
    // that user last modified it. Firebird expands * when the view is defined, so a column added
    // to the table later shows only after the view is altered again.
    return QStringLiteral("ALTER VIEW %1 AS SELECT %2 FROM %3 WHERE (C_Private = 0) or ((SELECT C_Super FROM T_User "
                          "WHERE C_Name = USER) = 1) or ((SELECT C_ID FROM T_User WHERE C_Name=USER) = C_Modifier)")
        .arg(AView, AColumns, ATable);
}

void TCustomFieldManager::RebuildStickyNoteProc(TqvFIBConnection* AConn, const TCustomFieldInfos& AList,
                                                const QString& AExclude)
{
    // Column names come from the table and their types from AList, so a field lacking either one
    // is left out of the procedure.
    TStringList names;
    AConn->GetFieldNames(StickyNoteTable, names);
    QList<std::pair<QString, QString>> columns;
    for (int i = 0; i < names.Count(); ++i) {
        const QString name = names[i];
        // AExclude names a column that is still in the table but is about to be dropped.
        if (!AExclude.isEmpty() && name.compare(AExclude, Qt::CaseInsensitive) == 0)
            continue;
        const TCustomFieldInfo* info = AList.GetCustomFieldInfo(name);
        // The lookup goes by name alone and may return an entry of another kind, so the kind is
        // checked as well.
        if (info && info->InfoTypeID() == StickyNoteInfoTypeID)
            columns.append({name, GetProcColumnType(info->FieldType())});
    }
    ExecuteSchemaSQL(AConn, StickyNoteProcScript(columns));
}

void TCustomFieldManager::RemoveColumnFromView(int32_t AInfoTypeID, const QString& AColumn)
{
    // The procedure reads the view's columns, so it lets go of the column first.
    if (AInfoTypeID == StickyNoteInfoTypeID)
        ChangeList({}, [&](TqvFIBConnection* AConn, TCustomFieldInfos& AList) {
            RebuildStickyNoteProc(AConn, AList, AColumn);
        });
    // A second ChangeList, so that the procedure without the column is already committed when the
    // view is altered.
    ChangeList({},
               [&](TqvFIBConnection* AConn, TCustomFieldInfos&) { ViewWithoutColumn(AConn, AInfoTypeID, AColumn); });
}

void TCustomFieldManager::ViewWithoutColumn(TqvFIBConnection* AConn, int32_t AInfoTypeID, const QString& AColumn)
{
    // SQL has no way to select all columns but one, so the others are named: C_ID, C_Content and
    // C_Custom3 without C_CUSTOM3 give "C_ID,C_Content".
    const QString table = GetPhysicalTableName(AInfoTypeID);
    TStringList names;
    AConn->GetFieldNames(table.toUpper(), names);
    QStringList kept;
    for (int i = 0; i < names.Count(); ++i)
        if (names[i].compare(AColumn, Qt::CaseInsensitive) != 0)
            kept << names[i];
    ExecuteSchemaSQL(AConn, ViewSQL(GetViewName(AInfoTypeID), kept.join(QLatin1Char(',')), table));
}

void TCustomFieldManager::RestoreView(int32_t AInfoTypeID)
{
    const QString table = GetPhysicalTableName(AInfoTypeID);
    // The reverse of RemoveColumnFromView: the view regains the column first, because the
    // procedure selects its columns from the view.
    ChangeList({}, [&](TqvFIBConnection* AConn, TCustomFieldInfos&) {
        ExecuteSchemaSQL(AConn, ViewSQL(GetViewName(AInfoTypeID), QStringLiteral("*"), table));
    });
    if (AInfoTypeID == StickyNoteInfoTypeID)
        ChangeList({}, [&](TqvFIBConnection* AConn, TCustomFieldInfos& AList) {
            RebuildStickyNoteProc(AConn, AList, QString());
        });
}

bool TCustomFieldManager::ColumnIsExposed(int32_t AInfoTypeID, const QString& AColumn)
{
    // A column counts as exposed when the table and the view have it and, for sticky notes, the
    // procedure returns it too.
    TqvFIBConnection* conn = SchemaConn();
    if (!conn->TableFieldExists(GetPhysicalTableName(AInfoTypeID), AColumn))
        return false;
    if (!conn->TableFieldExists(GetViewName(AInfoTypeID), AColumn))
        return false;
    if (AInfoTypeID != StickyNoteInfoTypeID)
        return true;
    // Parameter type 1 marks outputs in Firebird's system table. Names there are padded with
    // blanks and in upper case, hence TRIM and toUpper.
    IDataSetSourcePtr rows = conn->ExecuteQuery(
        QStringLiteral("SELECT COUNT(*) AS N FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = %1 "
                       "AND RDB$PARAMETER_TYPE = 1 AND TRIM(RDB$PARAMETER_NAME) = %2")
            .arg(conn->StrToSQL(StickyNoteProc), conn->StrToSQL(AColumn.toUpper())),
        TqvDataSetType::dstReader);
    rows->First();
    return !rows->Eof() && rows->FieldByName(QStringLiteral("N")).AsInteger() > 0;
}

// ---- Changes of the list ---------------------------------------------------------------------------

bool TCustomFieldManager::Add(int32_t AInfoTypeID, const QString& AFieldTitle, TCustomFieldType AFieldType)
{
    const QString table = GetPhysicalTableName(AInfoTypeID);
    const QString view = GetViewName(AInfoTypeID);
    if (table.isEmpty())
        return false;
    // Called outside the try block, so ECustomFieldsInUse reaches the caller instead of turning
    // into a false result.
    CheckNoOtherUserConnected();

    // The number is raised in the list that is stored with the column.
    QString column;
    // These variables carry the state between the transactions: a number above 0 says one was
    // chosen, columnAdded says the column was committed. The undo branch below is picked from
    // them.
    int32_t number = 0;
    bool columnAdded = false;
    try {
        ChangeList(
            [&](TCustomFieldInfos& AList) {
                // The number is chosen while ChangeList holds the options row locked, so another
                // program using the same lock cannot pick the same one.
                number = NextColumnNumber(SchemaConn(), AList, table);
                column = CustomFieldPrefix + QString::number(number);
                AList.SetMaxID(number);
                return true;
            },
            [&](TqvFIBConnection* AConn, TCustomFieldInfos&) {
                // This transaction stores the raised counter and the column, but not the
                // definition yet.
                ExecuteSchemaSQL(
                    AConn, QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column, GetColumnType(AFieldType)));
            });
        // Set only once ChangeList has returned, that is after its commit.
        columnAdded = true;
        // The view (and procedure) steps store the list with the new field.
        ChangeList(
            [&](TCustomFieldInfos& AList) {
                // The entry is put into the list as just reread, so definitions stored by others
                // in the meantime are kept.
                auto info = std::make_unique<TCustomFieldInfo>(AInfoTypeID, AFieldTitle, AFieldType);
                info->SetDBFieldName(column);
                AList.Fields().push_back(std::move(info));
                // The reread list may already hold a higher number, which must not be lowered.
                AList.SetMaxID(std::max(AList.MaxID(), number));
                return true;
            },
            [&](TqvFIBConnection* AConn, TCustomFieldInfos&) {
                // The condition is never true, so no rows are read, but the statement is still
                // prepared against the table with its new column.
                AConn->ExecuteReader(QStringLiteral("SELECT * FROM %1 WHERE 1<>1").arg(table));
                ExecuteSchemaSQL(AConn, ViewSQL(view, QStringLiteral("*"), table));
            });
        // This is a separate transaction after the view's, because the procedure selects the new
        // column from the view.
        if (AInfoTypeID == StickyNoteInfoTypeID)
            ChangeList({}, [&](TqvFIBConnection* AConn, TCustomFieldInfos& AList) {
                RebuildStickyNoteProc(AConn, AList, QString());
            });
    } catch (...) {
        // The error is reported and not passed on; whether the field was added is decided by the
        // check that follows.
        ReportHandledError(QStringLiteral("adding a custom field"));
    }

    // Success is read from the database itself, not from the absence of an exception.
    if (columnAdded && ColumnIsExposed(AInfoTypeID, column))
        return true;

    // The field did not make it: the list loses it and the table its column
    // (only a column this call added).
    auto dropEntry = [&](TCustomFieldInfos& AList) {
        const int index = IndexOf(AList, AInfoTypeID, column);
        if (index >= 0)
            AList.Fields().erase(AList.Fields().begin() + index);
        // True even when the entry is already gone. Each undo step rereads the list and applies
        // this again, and a false would make ChangeList skip the schema step.
        return true;
    };
    if (columnAdded) {
        // Each undo step is tried whatever the one before did: the step that
        // failed may have left the procedure or the view as they were.
        if (AInfoTypeID == StickyNoteInfoTypeID)
            TryCleanUp(QStringLiteral("taking a custom field out of the desktop notes' procedure"), [&] {
                ChangeList(dropEntry, [&](TqvFIBConnection* AConn, TCustomFieldInfos& AList) {
                    // The table still has the column at this point, so it must be excluded by
                    // name.
                    RebuildStickyNoteProc(AConn, AList, column);
                });
            });
        TryCleanUp(QStringLiteral("taking a custom field out of its view"), [&] {
            ChangeList(dropEntry, [&](TqvFIBConnection* AConn, TCustomFieldInfos&) {
                ViewWithoutColumn(AConn, AInfoTypeID, column);
            });
        });
        // Comes last because Firebird refuses to drop a column that a view or procedure still
        // uses.
        TryCleanUp(QStringLiteral("dropping a custom field column"), [&] {
            ChangeList(dropEntry, [&](TqvFIBConnection* AConn, TCustomFieldInfos&) {
                ExecuteSchemaSQL(AConn, QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, column));
            });
        });
    } else if (number > 0) {
        // The raised number is stored so that it is never handed out again.
        TryCleanUp(QStringLiteral("saving the custom fields"), [&] {
            ChangeList([&](TCustomFieldInfos& AList) {
                // The failed transaction did not store its raised counter. The larger value is
                // taken in case another program has stored a higher one since.
                AList.SetMaxID(std::max(AList.MaxID(), number));
                return true;
            });
        });
    }
    return false;
}

// The name is used again after ChangeList has replaced FFieldInfos, so it must not refer to text
// inside an entry of that list.
void TCustomFieldManager::Delete(int32_t AInfoTypeID, const QString& ADBFieldName)
{
    if (!GetField(AInfoTypeID, ADBFieldName))
        return;
    CheckNoOtherUserConnected();
    const QString table = GetPhysicalTableName(AInfoTypeID);
    auto dropEntry = [&](TCustomFieldInfos& AList) {
        const int index = IndexOf(AList, AInfoTypeID, ADBFieldName);
        // False makes ChangeList store nothing, which suits the case where another program has
        // already removed the entry.
        if (index < 0)
            return false;
        AList.Fields().erase(AList.Fields().begin() + index);
        return true;
    };

    // With the column already gone only the definition is left to remove, and no view or procedure
    // needs altering.
    if (!SchemaConn()->TableFieldExists(table, ADBFieldName)) {
        ChangeList(dropEntry);
        return;
    }

    // The guard is set up before the view is touched, so that a failure in either step below
    // brings the column back into the view and procedure. After a successful delete the view keeps
    // its explicit column names until a later Add defines it with * again.
    const TUndoOnError viewRestored([&] { RestoreView(AInfoTypeID); }, "restoring the view of a custom field");
    RemoveColumnFromView(AInfoTypeID, ADBFieldName);
    // The definition leaves the stored list in the commit that drops the column.
    ChangeList(
        [&](TCustomFieldInfos& AList) {
            // The result is ignored on purpose: the column still has to be dropped when the reread
            // list no longer has the entry.
            dropEntry(AList);
            return true;
        },
        [&](TqvFIBConnection* AConn, TCustomFieldInfos&) {
            ExecuteSchemaSQL(AConn, QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, ADBFieldName));
        });
}

void TCustomFieldManager::ChangeTitle(int32_t AInfoTypeID, const QString& ADBFieldName, const QString& ANewTitle)
{
    if (!GetField(AInfoTypeID, ADBFieldName))
        return;
    // A title exists only in the list, so neither a schema step nor the check for other users is
    // needed.
    ChangeList([&](TCustomFieldInfos& AList) {
        const int index = IndexOf(AList, AInfoTypeID, ADBFieldName);
        // The field was in the list in memory but may be missing from the one just reread; then
        // nothing is stored.
        if (index < 0)
            return false;
        AList.Fields()[static_cast<size_t>(index)]->SetFieldTitle(ANewTitle);
        return true;
    });
}

void TCustomFieldManager::Move(int32_t AInfoTypeID, const QString& ADBFieldName, bool AUp)
{
    if (!GetField(AInfoTypeID, ADBFieldName))
        return;
    ChangeList([&](TCustomFieldInfos& AList) {
        TCustomFieldInfoList& fields = AList.Fields();
        const int count = static_cast<int>(fields.size());
        int found = -1;
        for (int i = count - 1; i >= 0 && found < 0; --i)
            if (fields[static_cast<size_t>(i)]->InfoTypeID() == AInfoTypeID &&
                fields[static_cast<size_t>(i)]->DBFieldName() == ADBFieldName)
                found = i;
        if (found < 0)
            return false;
        int other = -1;
        // Entries of other kinds are stepped over. With kinds 1, 7, 1, moving the last one up
        // passes index 1 and stops at 0; the swap of 2 and 0 leaves the entry of kind 7 in place.
        for (int i = AUp ? found - 1 : found + 1; i >= 0 && i < count; i += AUp ? -1 : 1)
            if (fields[static_cast<size_t>(i)]->InfoTypeID() == AInfoTypeID) {
                other = i;
                break;
            }
        // The field is already the first or last of its kind, so the stored list stays as it is.
        if (other < 0)
            return false;
        // Only the owning pointers change places; the entries themselves are not copied.
        std::swap(fields[static_cast<size_t>(found)], fields[static_cast<size_t>(other)]);
        return true;
    });
}

void TCustomFieldManager::MoveUp(int32_t AInfoTypeID, const QString& ADBFieldName)
{
    Move(AInfoTypeID, ADBFieldName, true);
}

void TCustomFieldManager::MoveDown(int32_t AInfoTypeID, const QString& ADBFieldName)
{
    Move(AInfoTypeID, ADBFieldName, false);
}

// ---- TRecordsCustomFields ------------------------------------------------------------------------

QString TRecordsCustomFields::ContactCustomFieldsText(const QStringList& ATitles)
{
    // Builds the text without a database. Two titles become C_Custom1 and C_Custom2 with a counter
    // of 2; the columns themselves are not created here.
    TCustomFieldInfos infos;
    for (int i = 0; i < ATitles.size(); ++i) {
        // The cast is valid because AddItem creates a TCustomFieldInfo. The list still owns the
        // entry.
        auto* info = static_cast<TCustomFieldInfo*>(infos.AddItem());
        info->SetInfoTypeID(1);
        info->SetFieldTitle(ATitles[i]);
        info->SetDBFieldName(CustomFieldPrefix + QString::number(i + 1));
        info->SetFieldType(TCustomFieldType::cftText);
    }
    // The counter has to match the names given above, so that the next name taken from it is a new
    // one.
    infos.SetMaxID(static_cast<int32_t>(ATitles.size()));
    return infos.AsXml();
}

void TRecordsCustomFields::AddContactCustomFields(TqvConnectionBase* AConn, const QStringList& ATitles)
{
    // A separate manager bound to the given connection is used, which also means Add skips the
    // check for other users.
    TCustomFieldManager manager(AConn);
    // Each Add commits by itself, so when one title fails the exception leaves the fields of the
    // earlier titles in the database.
    for (const QString& title : ATitles)
        if (!manager.Add(1, title, TCustomFieldType::cftText))
            throw EqvDBException(Format(TXoRSStore::Sole()->CannotAddCustomFieldFmt(), title));
}

void TRecordsCustomFields::Install()
{
    TXoDBFileServices::SetCustomFields(std::make_shared<TRecordsCustomFields>());
}

void TRecordsCustomFields::Uninstall()
{
    // Null withdraws the object that Install handed over.
    TXoDBFileServices::SetCustomFields(nullptr);
}

#include "moc_CustomFields.cpp"
