#include "XoFirebirdDBFile.h"

#include "AnsiCodePage.h"
#include "FbClient.h"
#include "Format.h"
#include "StateKeepers.h"
#include "XoDBFileCompactor.h"
#include "XoDBFileSQLProvider.h"
#include "XoMinorUpgrade.h"
#include "XoMultiLang.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvDBUtils.h"
#include "qvEncryption.h"
#include "qvFIBConnection.h"
#include "qvMultiLang.h"
#include "qvSHA1Facade.h"
#include "qvTypes.h"

#include <QRegularExpression>
#include <QtEndian>

#include <limits>

namespace {

TXoFirebirdDBFile::TUpgraderFactory& Format3UpgraderFactory()
{
    static TXoFirebirdDBFile::TUpgraderFactory factory;
    [[maybe_unused]] static const bool kept = KeepState(factory);
    return factory;
}

TXoFirebirdDBFile::TUpgraderFactory& Format5UpgraderFactory()
{
    static TXoFirebirdDBFile::TUpgraderFactory factory;
    [[maybe_unused]] static const bool kept = KeepState(factory);
    return factory;
}

TXoFirebirdDBFile::TUpgraderFactory& DefaultFormat5UpgraderFactory()
{
    static TXoFirebirdDBFile::TUpgraderFactory factory;
    [[maybe_unused]] static const bool kept = KeepState(factory);
    return factory;
}

TXoFirebirdDBFile::TMinorUpgradeProc& MinorUpgradeProc()
{
    static TXoFirebirdDBFile::TMinorUpgradeProc proc;
    [[maybe_unused]] static const bool kept = KeepState(proc);
    return proc;
}

TqvFIBConnection& FIBConnection(TqvConnectionBase* AConn)
{
    auto* conn = dynamic_cast<TqvFIBConnection*>(AConn);
    if (!conn)
        throw EInvalidOperation(QStringLiteral("A Firebird data file needs a Firebird connection"));
    return *conn;
}

// A generator value as a key; keys are 32-bit.
int32_t KeyFromGenerator(int64_t AValue, const QString& ATableName, const QString& AGeneratorName)
{
    if (AValue > std::numeric_limits<int32_t>::max() || AValue < std::numeric_limits<int32_t>::min())
        throw EqvDBException(Format(TXoRSStore::Sole()->KeyGeneratorOverflowFmt(), ATableName, AGeneratorName));
    return static_cast<int32_t>(AValue);
}

void AppendInt32(QByteArray& ABytes, int32_t AValue)
{
    char buffer[4];
    qToLittleEndian<qint32>(AValue, buffer);
    ABytes.append(buffer, 4);
}

} // namespace

// ---- Class functions --------------------------------------------------------------------------

QString TXoFirebirdDBFile::GetFileFlag() const
{
    return QString::fromLatin1(FileFlag);
}

std::unique_ptr<IDBFileUpgrader>
TXoFirebirdDBFile::UpgradeFromFileOfPreviousVer(const TCreateXoDBFileProc& AOriginalDBFile,
                                                const QString& AOriginalFile, const QString& ATargetFile) const
{
    const TUpgraderFactory factory = UpgraderFactory();
    return factory ? factory(AOriginalDBFile, AOriginalFile, ATargetFile) : nullptr;
}

TXoFirebirdDBFile::TUpgraderFactory TXoFirebirdDBFile::UpgraderFactory() const
{
    return Format3UpgraderFactory();
}

void TXoFirebirdDBFile::SetUpgraderFactory(TUpgraderFactory AFactory)
{
    Format3UpgraderFactory() = std::move(AFactory);
}

void TXoFirebirdDBFile::SetCreateDatabaseParams(QStringList& ADBParams) const
{
    // The embedded engine makes the file and needs no password: none is given.
    ADBParams.clear();
    ADBParams << QStringLiteral("USER 'SYSDBA'");
}

QString TXoFirebirdDBFile::SchemaScript() const
{
    return TXoDBFileSQLProvider::GetCreateTablesSQL(TXoDBFileSQLVer::v3);
}

QString TXoFirebirdDBFile::GetKeyFields(const QString& ATableName)
{
    static const std::pair<const char*, const char*> keys[] = {
        {"T_InfoFolder", "C_InfoTypeID;C_InfoID;C_FolderID"},
        {"T_InfoContact", "C_InfoTypeID;C_InfoID;C_ContactID"},
        {"T_ContactEvent", "C_ContactID;C_EventID;C_AnniversaryType"},
        {"T_UserStickyNote", "C_StickyNoteID;C_UserID"},
    };
    for (const auto& [table, fields] : keys)
        if (ATableName.compare(QLatin1String(table), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(fields);
    return QStringLiteral("C_ID");
}

// ---- Making a file ------------------------------------------------------------------------------

void TXoFirebirdDBFile::CreateDBFile(const QString& AFilePathName, const QString&)
{
    QStringList params;
    SetCreateDatabaseParams(params);
    TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
    dpb.Tag(isc_dpb_utf8_filename);
    dpb.Int(isc_dpb_sql_dialect, 3);
    // The file is built under a temporary name and is nobody's until it is
    // complete: it is written without waiting for the disk at every page, and
    // CompleteDBFile switches synchronous writes on before it takes its name.
    dpb.Int(isc_dpb_force_write, 0);
    static const QRegularExpression userParam(QStringLiteral("^USER\\s+'(.*)'$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pageSizeParam(QStringLiteral("^PAGE_SIZE\\s*=?\\s*(\\d+)$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression charsetParam(QStringLiteral("^DEFAULT\\s+CHARACTER\\s+SET\\s+(\\w+)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    bool hasUser = false;
    for (const QString& param : params) {
        QRegularExpressionMatch match;
        if ((match = userParam.match(param.trimmed())).hasMatch()) {
            dpb.String(isc_dpb_user_name, match.captured(1));
            hasUser = true;
        } else if ((match = pageSizeParam.match(param.trimmed())).hasMatch()) {
            dpb.Int(isc_dpb_page_size, match.captured(1).toInt());
        } else if ((match = charsetParam.match(param.trimmed())).hasMatch()) {
            dpb.String(isc_dpb_set_db_charset, match.captured(1).toLatin1());
            dpb.String(isc_dpb_lc_ctype, match.captured(1).toLatin1());
        }
    }
    if (!hasUser)
        dpb.String(isc_dpb_user_name, QStringLiteral("SYSDBA"));
    TFbAttachment attachment = TFbAttachment::Create(AFilePathName, dpb);
    attachment.Detach();
}

void TXoFirebirdDBFile::CompleteDBFile(const QString& AFilePathName)
{
    TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
    dpb.Tag(isc_dpb_utf8_filename);
    dpb.String(isc_dpb_user_name, QStringLiteral("SYSDBA"));
    dpb.Int(isc_dpb_force_write, 1);
    TFbAttachment attachment = TFbAttachment::Attach(AFilePathName, dpb);
    attachment.Detach();
    TXoDBFileBase::CompleteDBFile(AFilePathName);
}

void TXoFirebirdDBFile::CreateTables(TqvConnectionBase* AConn)
{
    FIBConnection(AConn).ExecuteScript(SchemaScript());
    AConn->SchemaChanged();
}

std::unique_ptr<TqvConnectionBase> TXoFirebirdDBFile::CreateConn()
{
    auto conn = std::make_unique<TqvFIBConnection>(IsUTF8Connect());
    conn->SetOnGetKeyFields(&TXoFirebirdDBFile::GetKeyFields);
    return conn;
}

int32_t TXoFirebirdDBFile::GetNextID(TqvConnectionBase* AConn, const QString& ATableName)
{
    const QString generator = QStringLiteral("G") + ATableName.mid(1) + QStringLiteral("_ID");
    return KeyFromGenerator(FIBConnection(AConn).Gen_ID(generator), ATableName, generator);
}

void TXoFirebirdDBFile::SetNextID(TqvConnectionBase* AConn, const QString& ATableName, int32_t AValue)
{
    AConn->ExecuteNonQueryInTrans(QStringLiteral("SET GENERATOR %1 TO %2")
                                      .arg(QStringLiteral("G_") + ATableName.mid(2) + QStringLiteral("_ID"))
                                      .arg(AValue));
}

void TXoFirebirdDBFile::InitDBFileRecords(TqvConnectionBase* AConn, const QString& APassword)
{
    TXoDBFileBase::InitDBFileRecords(AConn, APassword);
    // The rows so far are committed within the caller's transaction level,
    // which goes on (and which the caller's scope ends).
    if (AConn->InTransaction()) {
        AConn->CommitTrans();
        AConn->BeginTrans();
    }
    SavePasswordRecord(AConn, APassword);
}

void TXoFirebirdDBFile::AddNewFileRecipe(QStringList& ARecipe) const
{
    TXoDBFileBase::AddNewFileRecipe(ARecipe);
    QStringList params;
    SetCreateDatabaseParams(params);
    ARecipe << QStringLiteral("database=") + params.join(QLatin1Char('|'))
            << QStringLiteral("utf8=%1").arg(IsUTF8Connect()) << QStringLiteral("script=") + SchemaScript();
}

QString TXoFirebirdDBFile::ReadNewFileFingerprint(TqvConnectionBase* AConn)
{
    IDataSetSourcePtr rows =
        AConn->ExecuteQuery(QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$DATABASE"), TqvDataSetType::dstReader);
    rows->First();
    return rows->Eof() ? QString() : rows->Fields()[0]->AsString();
}

void TXoFirebirdDBFile::WriteNewFileFingerprint(TqvConnectionBase* AConn, const QString& AFingerprint)
{
    AConn->ExecuteNonQuery(QStringLiteral("COMMENT ON DATABASE IS ") +
                           (AFingerprint.isEmpty() ? QStringLiteral("NULL") : AConn->StrToSQL(AFingerprint)));
}

void TXoFirebirdDBFile::ResetFileIdentity(TqvConnectionBase* AConn, const QString& APassword)
{
    TXoDBFileBase::ResetFileIdentity(AConn, APassword);
    // The template holds the record of the empty password.
    if (!APassword.isEmpty())
        SavePasswordRecord(AConn, APassword);
}

void TXoFirebirdDBFile::InitFormat3Records(TqvConnectionBase* AConn, const QString& APassword)
{
    IXoRecordModel* model = TXoDBFileServices::RecordModel();
    if (!model)
        throw EInvalidOperation(QStringLiteral("A new data file needs the record kinds, which are not registered"));
    const QStringList infoTypeGUIDs = model->InfoTypeGUIDs();
    TqvConnectionBase& c = *AConn;
    auto exec = [&c](const QString& ASQL) { c.ExecuteNonQuery(ASQL); };
    auto textOrNull = [&c](const QString& AText) {
        return AText.isEmpty() ? QStringLiteral("NULL") : c.StrToSQL(AText);
    };

    exec(QStringLiteral("INSERT INTO T_Common VALUES(1, %1, 3, 0, 0, %2)")
             .arg(c.StrToSQL(GetFileFlag()), c.BoolToSQL(false)));
    const int32_t admin = GetNextID(AConn, QStringLiteral("T_User"));
    exec(QStringLiteral("INSERT INTO T_User VALUES(%1, 'SYSDBA', NULL,%2, %3, %4, %5, %6)")
             .arg(c.IntToSQL(admin), c.BoolToSQL(true), c.BoolToSQL(true), c.BoolToSQL(false), c.BoolToSQL(true),
                  c.BoolToSQL(true)));
    exec(QStringLiteral("INSERT INTO T_GlobalFileOptions VALUES(1, NULL, NULL, NULL, NULL)"));
    IXoViewDefaults* views = TXoDBFileServices::ViewDefaults();
    exec(QStringLiteral("INSERT INTO T_FileOptions VALUES(%1, %2, NULL,%3, %4)")
             .arg(c.IntToSQL(GetNextID(AConn, QStringLiteral("T_FileOptions"))), c.IntToSQL(admin),
                  textOrNull(views ? views->CalendarTaskPaneGridViewSetting() : QString()),
                  textOrNull(views ? views->GlobalSearchResultGridViewSetting() : QString())));
    for (const TXoCalendarSystemInfo& calendar : model->CalendarSystems())
        exec(QStringLiteral("INSERT INTO T_Calendar VALUES (%1, %2, NULL,%3)")
                 .arg(c.IntToSQL(GetNextID(AConn, QStringLiteral("T_Calendar"))), c.StrToSQL(calendar.CalendarGUID),
                      c.BoolToSQL(calendar.IsGregorian)));
    const QString now = c.DateTimeToSQL(Now());
    for (int n = 1; n <= infoTypeGUIDs.size(); ++n) {
        exec(QStringLiteral("INSERT INTO T_InfoType VALUES (%1, %2)")
                 .arg(c.IntToSQL(n), c.StrToSQL(infoTypeGUIDs.at(n - 1))));
        exec(QStringLiteral("INSERT INTO T_Folder VALUES (%1, %2, %2, %3, %3, NULL, %1, %1, NULL,%4)")
                 .arg(c.IntToSQL(n), c.IntToSQL(admin), now, c.BoolToSQL(true)));
    }
    SetNextID(AConn, QStringLiteral("T_InfoType"), 11);
    SetNextID(AConn, QStringLiteral("T_Folder"), 11);
    InsertDefaultLabels(AConn);
    // The rows so far are committed within the caller's transaction level,
    // which goes on (and which the caller's scope ends).
    if (AConn->InTransaction()) {
        AConn->CommitTrans();
        AConn->BeginTrans();
    }
    SavePasswordRecord(AConn, APassword);
}

void TXoFirebirdDBFile::ResetGenerators()
{
    static const char* const tables[] = {"T_Folder",     "T_ViewSetting", "T_Contact",     "T_Event",
                                         "T_EventItem",  "T_Task",        "T_Diary",       "T_StickyNote",
                                         "T_Note",       "T_Password",    "T_SoftRegCode", "T_EmailAccount",
                                         "T_FTPAccount", "T_FavoriteURL"};
    TqvConnectionBase* conn = Conn();
    for (const char* table : tables) {
        IDataSetSourcePtr rows = conn->ExecuteQuery(
            QStringLiteral("SELECT Max(C_ID) as MaxID FROM %1").arg(QLatin1String(table)), TqvDataSetType::dstReader);
        rows->First();
        const int32_t maxID = rows->Eof() ? 0 : rows->FieldByName(QStringLiteral("MaxID")).AsInteger();
        SetNextID(conn, QString::fromLatin1(table), maxID);
    }
}

// ---- The password record ----------------------------------------------------------------------------

QByteArray TXoFirebirdDBFile::BuildPasswordRecord(const QString& APassword)
{
    // One record of the serialized-passwords stream: ID, length, text.
    const QByteArray digest = TAnsiCodePage::Encode(SHA1HexOfString(APassword));
    QByteArray record;
    AppendInt32(record, PasswordRecordID);
    AppendInt32(record, static_cast<int32_t>(digest.size()));
    record.append(digest);
    TqvEncryption::Encode(record.data(), record.size(), PasswordRecordSeed);
    return record;
}

std::optional<QString> TXoFirebirdDBFile::ReadPasswordRecord(const QByteArray& AStored)
{
    QByteArray record = AStored;
    TqvEncryption::Decode(record.data(), record.size(), PasswordRecordSeed);
    if (record.size() < 8)
        return std::nullopt;
    const int32_t length = qFromLittleEndian<qint32>(record.constData() + 4);
    if (length <= 0)
        return QString();
    if (length > record.size() - 8)
        return std::nullopt;
    return TAnsiCodePage::Decode(record.mid(8, length));
}

void TXoFirebirdDBFile::SavePasswordRecord(TqvConnectionBase* AConn, const QString& APassword)
{
    IDataSetSourcePtr rows =
        AConn->ExecuteQuery(QStringLiteral("SELECT * FROM T_GlobalFileOptions"), TqvDataSetType::dstOnline);
    rows->First();
    if (rows->Eof())
        return;
    TField* field = rows->DataSet()->FindField(QStringLiteral("C_OtherOptions"));
    if (!field)
        return;
    rows->Edit();
    field->SetAsBytes(BuildPasswordRecord(APassword));
    rows->Post();
}

bool TXoFirebirdDBFile::IsValidPassword(TqvConnectionBase* AConn, const QString& APassword)
{
    return IsValidPasswordOf(AConn, APassword, CloudMode());
}

bool TXoFirebirdDBFile::IsValidPasswordOf(TqvConnectionBase* AConn, const QString& APassword, bool AFromCloudCache)
{
    try {
        IDataSetSourcePtr rows;
        if (AFromCloudCache && CloudServerCache())
            rows = CloudServerCache()->GlobalFileOptions();
        else
            rows = AConn->ExecuteQuery(QStringLiteral("SELECT * FROM T_GlobalFileOptions"), TqvDataSetType::dstReader);
        if (!rows)
            return true;
        rows->First();
        if (rows->Eof())
            return true;
        TField* field = rows->DataSet()->FindField(QStringLiteral("C_OtherOptions"));
        if (!field || field->IsNull())
            return true;
        const std::optional<QString> digest = ReadPasswordRecord(field->AsBytes());
        return digest && *digest == SHA1HexOfString(APassword);
    } catch (const std::exception&) {
        return false;
    }
}

void TXoFirebirdDBFile::CheckPassword(TqvConnectionBase* AConn, const QString& APassword,
                                      const QString& ACloudAccountID)
{
    if (!IsValidPasswordOf(AConn, APassword, !ACloudAccountID.isEmpty()))
        throw EqvDBInvalidPassword(TqvRSStore::Sole()->InvalidPassword());
}

// ---- Changing the password ----------------------------------------------------------------------------

void TXoFirebirdDBFile::DoCompact(const QString& AFilePathName, const QString&, const QString&, const QString&,
                                  const QString&)
{
    TXoDBFileCompactor::Compact(AFilePathName);
}

void TXoFirebirdDBFile::DoChangePassword(const QString& AOldPassword, const QString& ANewPassword)
{
    TqvConnectionBase* conn = Conn();
    if (!conn)
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    TqvTransactionScope trans(*conn);
    SavePasswordRecord(conn, ANewPassword);
    ReEncryptSecrets(conn, AOldPassword, ANewPassword);
    if (IXoModulePasswords* modules = TXoDBFileServices::ModulePasswords())
        modules->ChangeMainPassword(ANewPassword);
    // Earlier versions kept the file password, recoverable, in the options
    // every user can read; a changed password leaves no such copy behind.
    if (AOldPassword != ANewPassword)
        if (IXoFileOptions* options = TXoDBFileServices::FileOptions())
            options->ClearStoredFilePassword();
    trans.Commit();
}

void TXoFirebirdDBFile::ReEncryptSecrets(TqvConnectionBase* AConn, const QString& AOldPassword,
                                         const QString& ANewPassword)
{
    IXoRecordModel* model = TXoDBFileServices::RecordModel();
    if (!model)
        return;
    for (const TXoPasswordKindInfo& kind : model->PasswordKinds()) {
        IDataSetSourcePtr rows =
            AConn->ExecuteQuery(QStringLiteral("SELECT * FROM %1").arg(kind.TableName), TqvDataSetType::dstOnline);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            bool editing = false;
            for (const QString& fieldName : kind.PasswordFieldNames) {
                TField& field = rows->FieldByName(fieldName);
                const QString stored = field.AsString();
                if (field.IsNull() || stored.isEmpty())
                    continue;
                const std::optional<QString> plain = model->DecodeSecret(stored, AOldPassword);
                if (!plain)
                    throw EXoDBFileException(Format(TXoRSStore::Sole()->SecretCannotBeReEncryptedFmt(), kind.TableName,
                                                    rows->FieldByName(QStringLiteral("C_ID")).AsInteger()));
                if (!editing) {
                    rows->Edit();
                    editing = true;
                }
                field.SetAsString(model->EncodeSecret(*plain, ANewPassword));
            }
            if (editing)
                rows->Post();
        }
    }
}

// ---- Servers ----------------------------------------------------------------------------------------

std::shared_ptr<IDBUserManager> TXoFirebirdDBFile::CreateCloudUserManager(TqvFIBDatabase* ADatabase,
                                                                          const QString& ACloudAccountID)
{
    IXoCloudServices* cloud = TXoDBFileServices::Cloud();
    return cloud ? cloud->CreateCloudUserManager(ADatabase, ACloudAccountID) : nullptr;
}

void TXoFirebirdDBFile::PrepareServerConn(TqvConnectionBase* AConn, const QString& ACloudAccountID)
{
    TqvFIBConnection& conn = FIBConnection(AConn);
    conn.SetCloudAccountID(ACloudAccountID);
    conn.SetCloudFirebirdUserManagerCreator(&TXoFirebirdDBFile::CreateCloudUserManager);
}

void TXoFirebirdDBFile::TryConnectToServer(TqvConnectionBase* AConn, const QString& ACloudAccountID,
                                           const QString& AServer, const QString& AFilePathName,
                                           const QString& AUsername, QString& APassword, QString& AActualServer)
{
    const QString userName = AUsername.toUpper();
    QString host;
    int32_t port = 0;
    TDBUtils::ExtractServerPort(AServer, host, port);
    if (!ACloudAccountID.isEmpty() || !TDBUtils::IsLocalHostServer(host)) {
        PrepareServerConn(AConn, ACloudAccountID);
        AConn->Open(TDBUtils::GenerateDataSource(AServer, AFilePathName), userName, APassword, false);
        AActualServer = AServer;
        return;
    }
    // The server on this computer listens on the port of the maker-wide options.
    QString server = host;
    const int32_t dbPort = TCSOptions::Sole()->DBPort();
    if (dbPort != TCSOptions::DefaultDBPort)
        server += QLatin1Char('/') + QString::number(dbPort);
    const QString dataSource = TDBUtils::GenerateDataSource(server, AFilePathName);
    try {
        AConn->Open(dataSource, userName, APassword, false);
        AActualServer = server;
        return;
    } catch (const std::exception&) {
        // Only the administrator is helped on; the built-in password is never
        // tried: the user is asked for the server's password.
        IXoDBFilePrompts* prompts = TXoDBFileServices::Prompts();
        if (!IsSYSDBA(userName, QString()) || !prompts)
            throw;
        const std::optional<QString> stored = TCSOptions::Sole()->StoredSYSDBAPassword();
        const bool typedIsStored = stored.has_value() && *stored == APassword && !APassword.isEmpty();
        TXoServerAdminLogin login;
        if (!prompts->AskServerAdminLogin(server, typedIsStored, login))
            throw;
        AConn->Open(dataSource, userName, login.CurrentPassword, false);
        APassword = login.CurrentPassword;
        if (login.ChangeToTypedPassword && typedIsStored && login.CurrentPassword != *stored) {
            std::shared_ptr<IDBUserManager> users = AConn->UserManager();
            if (!users)
                throw EqvDBException(QStringLiteral("The server's users cannot be managed"));
            users->ChangeUserPassword(userName, *stored);
            AConn->Close();
            AConn->Open(dataSource, userName, *stored, false);
            APassword = *stored;
        }
        AActualServer = server;
    }
}

// ---- Format 5 ------------------------------------------------------------------------------------------

void TXo5FirebirdDBFile::SetCreateDatabaseParams(QStringList& ADBParams) const
{
    TXoFirebirdDBFile::SetCreateDatabaseParams(ADBParams);
    ADBParams << QStringLiteral("PAGE_SIZE = 8192") << QStringLiteral("DEFAULT CHARACTER SET UTF8");
}

bool TXo5FirebirdDBFile::CanMinorUpgrade(int32_t AMajor, int32_t AMinor, int32_t ARevision) const
{
    if (TXoFirebirdDBFile::CanMinorUpgrade(AMajor, AMinor, ARevision))
        return true;
    return AMajor == GetMajorVer() && (AMinor == 0 || (AMinor == 1 && GetMinorVer() == 2));
}

QString TXo5FirebirdDBFile::SchemaScript() const
{
    return TXoDBFileSQLProvider::GetCreateTablesSQL(TXoDBFileSQLVer::current);
}

TXoFirebirdDBFile::TUpgraderFactory TXo5FirebirdDBFile::UpgraderFactory() const
{
    return Format5UpgraderFactory();
}

std::unique_ptr<IDBFileUpgrader>
TXo5FirebirdDBFile::UpgradeFromFileOfPreviousVer(const TCreateXoDBFileProc& AOriginalDBFile,
                                                 const QString& AOriginalFile, const QString& ATargetFile) const
{
    if (const TUpgraderFactory factory = UpgraderFactory())
        return factory(AOriginalDBFile, AOriginalFile, ATargetFile);
    if (const TUpgraderFactory& factory = DefaultFormat5UpgraderFactory())
        return factory(AOriginalDBFile, AOriginalFile, ATargetFile);
    return nullptr;
}

void TXo5FirebirdDBFile::SetUpgraderFactory(TUpgraderFactory AFactory)
{
    Format5UpgraderFactory() = std::move(AFactory);
}

void TXo5FirebirdDBFile::SetDefaultUpgraderFactory(TUpgraderFactory AFactory)
{
    DefaultFormat5UpgraderFactory() = std::move(AFactory);
}

void TXo5FirebirdDBFile::SetMinorUpgradeProc(TMinorUpgradeProc AProc)
{
    MinorUpgradeProc() = std::move(AProc);
}

void TXo5FirebirdDBFile::MinorUpgrade(TqvConnectionBase* AConn, int32_t AMajor, int32_t AMinor, int32_t ARevision,
                                      const QString& APassword)
{
    if (MinorUpgradeProc())
        MinorUpgradeProc()(AConn, AMajor, AMinor, ARevision, APassword);
    else
        TXo5MinorUpgrade::Run(AConn, ARevision);
}

void TXo5FirebirdDBFile::CheckDBFile(TqvConnectionBase* AConn, const QString& APassword, const QString& AUsername,
                                     const QString& AServer, const QString& ACloudAccountID)
{
    TXoFirebirdDBFile::CheckDBFile(AConn, APassword, AUsername, AServer, ACloudAccountID);
    if (!ACloudAccountID.isEmpty())
        return;
    bool hasConstraint = false;
    try {
        IDataSetSourcePtr rows = AConn->ExecuteQuery(
            QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$REF_CONSTRAINTS WHERE UPPER(RDB$CONSTRAINT_NAME)=%1")
                .arg(AConn->StrToSQL(QStringLiteral("FK_TASK_PARENTID"))),
            TqvDataSetType::dstReader);
        rows->First();
        hasConstraint = !rows->Eof();
    } catch (const std::exception&) {
        // A file whose catalogue cannot be read is refused below like one
        // without the constraint.
        hasConstraint = false;
    }
    if (!hasConstraint)
        throw EqvDBInvalidFileFormat(TqvRSStore::Sole()->InvalidFileFormat());
    // A file of this revision written before the database kept the record
    // rights itself gets that guard now, when its schema may be changed.
    if (TXo5MinorUpgrade::RecordRightsMissing(AConn) && MayUpgradeInPlace(AConn, AUsername, ACloudAccountID))
        RunInPlaceUpgrade(AConn, [AConn] { TXo5MinorUpgrade::AddRecordRights(AConn); });
}
