#include "XoUtils.h"

#include "Options.h"
#include "XoDBFileBase.h"
#include "XoDBFileServices.h"
#include "XoFirebirdDBFile.h"
#include "qvAESFacade.h"
#include "qvCloudServer.h"
#include "qvDBUtils.h"

#include <QFileInfo>

TqvConnectionBase* GetConn()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    return dbFile ? dbFile->Conn() : nullptr;
}

QString TXoUtils::EncryptPassword(const QString& APassword)
{
    return EncryptString(APassword, QString::fromLatin1(TXoFirebirdDBFile::FileFlag), TAESKeySize::ks128, true, true);
}

QString TXoUtils::DecryptPassword(const QString& APassword)
{
    return TryDecryptString(APassword, QString::fromLatin1(TXoFirebirdDBFile::FileFlag), TAESKeySize::ks128, true, true)
        .value_or(QString());
}

void TXoUtils::ExtractDataSource(const QString& ADataSource, QString& AServer, QString& ADatabaseFile,
                                 QString& AUsername, QString& AUserPassword, QString& ACloudAccountID)
{
    IXoRememberedPasswords* remembered = TXoDBFileServices::RememberedPasswords();
    AUsername.clear();
    AUserPassword.clear();
    if (TDBUtils::IsCloudDataSource(ADataSource)) {
        TDBUtils::ExtractCloudDataSource(ADataSource, ACloudAccountID);
        AServer.clear();
        ADatabaseFile.clear();
        if (ACloudAccountID.isEmpty())
            return;
        if (IXoCloudServices* cloud = TXoDBFileServices::Cloud())
            cloud->GetCloudServer(ACloudAccountID, AServer, ADatabaseFile);
        if (remembered) {
            AUsername = remembered->GetUsernameForConnectCloud(ACloudAccountID);
            if (!AUsername.isEmpty())
                AUsername = TqvCloudServer::GetActualUserName(ACloudAccountID, AUsername);
            AUserPassword = remembered->GetPasswordForConnectCloud(ACloudAccountID);
        }
        return;
    }
    ACloudAccountID.clear();
    TDBUtils::ExtractDataSource(ADataSource, AServer, ADatabaseFile);
    if (AServer.isEmpty() || !remembered)
        return;
    AUsername = remembered->GetUsernameForConnectServer(AServer, ADatabaseFile);
    AUserPassword = remembered->GetPasswordForConnectServer(AServer, ADatabaseFile);
}

QString TXoUtils::GetDefaultBackupFileExt()
{
    TDBFileClass cls = TXoDBFileBase::SoleClass();
    return (cls ? cls->Prototype().GetDefaultFileExt() : QString()) + QStringLiteral("bak");
}

QString TXoUtils::GetDefaultBackupFileExtWithoutDot()
{
    return GetDefaultBackupFileExt().mid(1);
}

bool TXoUtils::XoDBFileExtMatches(const QString& AFileName)
{
    // The two oldest formats of this program, then the data files of the
    // maker's other programs.
    static const char* const extensions[] = {".xof", ".cvq",  ".cvn",  ".cvp",  ".cvd",
                                             ".cvr", ".cvnx", ".cvpx", ".cvdx", ".cvrx"};
    const QString suffix = QFileInfo(AFileName).suffix();
    if (suffix.isEmpty())
        return false;
    const QString ext = QLatin1Char('.') + suffix;
    for (const char* candidate : extensions)
        if (ext.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TXoUtils::AppLocked()
{
    IXoShell* shell = TXoDBFileServices::Shell();
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    if (!shell || !dbFile || !shell->AppMinimized())
        return false;
    TOptions* options = TOptions::Sole();
    return options->MinimizeToSystemTray() && options->RequireLoginFromMinimum() && !dbFile->Password().isEmpty();
}

QString TXoUtils::GetModuleName(TXoModuleKind AModule)
{
    IXoShell* shell = TXoDBFileServices::Shell();
    switch (AModule) {
    case TXoModuleKind::mkDiary:
    case TXoModuleKind::mkNotes:
    case TXoModuleKind::mkPasswordManager:
        return shell ? shell->GetModuleName(AModule) : QString();
    }
    return QString();
}

void TXoUtils::FillInfoTypeIconList(TXoImageComboItems& AItems)
{
    AItems.Items.clear();
    IXoRecordModel* model = TXoDBFileServices::RecordModel();
    if (!model)
        return;
    for (const TXoInfoTypeInfo& infoType : model->InfoTypes())
        AItems.Items.append({infoType.DisplayName, infoType.InfoTypeID, infoType.ImageIndex});
}

void TXoUtils::FillUserList(TXoImageComboItems& AItems)
{
    AItems.Items.clear();
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    TqvConnectionBase* conn = dbFile ? dbFile->Conn() : nullptr;
    if (conn) {
        IDataSetSourcePtr rows = conn->ExecuteQuery(
            QStringLiteral("SELECT C_ID,C_Name,C_FullName,IIF(CHAR_LENGTH(C_FullName)>0,UPPER(C_FullName),"
                           "UPPER(C_Name)) as DisplayName FROM T_User WHERE C_Active = %1 ORDER BY DisplayName")
                .arg(conn->BoolToSQL(true)),
            TqvDataSetType::dstReader);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            QString name = rows->FieldByName(QStringLiteral("C_FullName")).AsString();
            if (name.isEmpty()) {
                name = rows->FieldByName(QStringLiteral("C_Name")).AsString();
                if (dbFile->CloudMode())
                    name = TqvCloudServer::GetPureUserName(dbFile->CloudAccountID(), name);
            }
            AItems.Items.append({name, rows->FieldByName(QStringLiteral("C_ID")).AsInteger(), -1});
        }
    }
    AItems.DropDownRows = std::min<int>(10, static_cast<int>(AItems.Items.size()));
}

QString TXoUtils::MergeFilter(const QString& AFilter1, const QString& AFilter2)
{
    if (!AFilter1.isEmpty() && !AFilter2.isEmpty())
        return QStringLiteral("(%1) AND (%2)").arg(AFilter1, AFilter2);
    return AFilter1.isEmpty() ? AFilter2 : AFilter1;
}

QString TXoUtils::ApplyHideOtherUsersPrivateDataFilter(const QString& ASourceFilter)
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    IXoFileOptions* options = TXoDBFileServices::FileOptions();
    if (!dbFile || !dbFile->NetworkMode() || !options)
        return ASourceFilter;
    const TXoLoginUserInfo* user = dbFile->LoginUserInfo();
    if (!user || !user->Super || !options->HideOtherUsersPrivateData())
        return ASourceFilter;
    const QString condition =
        QStringLiteral("C_Modifier=%1 OR C_Private=%2").arg(dbFile->UserID()).arg(dbFile->Conn()->BoolToSQL(false));
    return ASourceFilter.isEmpty() ? condition : QStringLiteral("(%1) AND (%2)").arg(ASourceFilter, condition);
}

QString TXoUtils::ApplyHideOtherUsersTasksFilter(const QString& ASourceFilter)
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    IXoFileOptions* options = TXoDBFileServices::FileOptions();
    if (!dbFile || !dbFile->NetworkMode() || !options || !options->HideOtherUsersTasks())
        return ASourceFilter;
    const QString condition = QStringLiteral("C_Modifier=%1").arg(dbFile->UserID());
    return ASourceFilter.isEmpty() ? condition : QStringLiteral("(%1) AND %2").arg(ASourceFilter, condition);
}

QString TXoUtils::ApplyNotSubtaskFilter(const QString& ASourceFilter)
{
    const QString condition = QStringLiteral("C_ParentID IS NULL");
    return ASourceFilter.isEmpty() ? condition : QStringLiteral("(%1) AND %2").arg(ASourceFilter, condition);
}
