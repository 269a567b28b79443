/*
 * Keeps server logins with their SQL privileges and the T_User rows of the open data file in step,
 * and reads both back as one list. Adding, modifying and changing a password pass through
 * UpdateServerAccount first and then write the T_User row, with a transaction round both and an
 * undo that drops a newly made login. Server calls take the pure user name while T_User is
 * searched by the actual one, so both forms travel side by side. The rest builds the text that
 * tells a user how to connect, and offers the password change as a service.
 */
#include "UserManager.h"

#include "Format.h"
#include "ScopeGuards.h"
#include "User.h"
#include "XoDBFileBase.h"
#include "XoDBFileSQLProvider.h"
#include "XoDBFileServices.h"
#include "XoMultiLang.h"
#include "qvCloudServer.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvDBUserIntf.h"
#include "qvErrorReport.h"
#include "qvMultiLang.h"
#include "qvTypes.h"

#include <exception>

namespace {

// Built empty on first use, which means the default run in RunPrivilegeScript. The reference lets
// SetPrivilegeScriptRunner replace it for the whole process.
TPrivilegeScriptRunner& ScriptRunner()
{
    static TPrivilegeScriptRunner runner;
    return runner;
}

TXoDBFileBase& DBFile()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    // Both a missing and an inactive data file end in the same exception, so callers need no null
    // test.
    if (!dbFile || !dbFile->Active())
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    return *dbFile;
}

TqvConnectionBase& Conn()
{
    TqvConnectionBase* conn = DBFile().Conn();
    if (!conn)
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    return *conn;
}

std::shared_ptr<IDBUserManager> ServerUsers()
{
    std::shared_ptr<IDBUserManager> users = Conn().UserManager();
    if (!users)
        throw EInvalidOperation(QStringLiteral("The data file has no server users"));
    return users;
}

bool CloudMode()
{
    return DBFile().CloudMode();
}

// The key of the T_User row of an actual user name; NullID for none.
int32_t UserIDByName(TqvConnectionBase& AConn, const QString& AActualName)
{
    IDataSetSourcePtr rows =
        AConn.ExecuteQuery(QStringLiteral("SELECT C_ID FROM T_User WHERE C_Name = %1").arg(AConn.StrToSQL(AActualName)),
                           TqvDataSetType::dstReader);
    rows->First();
    // No row leaves the set at its end, so Eof is tested before the field is read.
    return rows->Eof() ? NullID : rows->FieldByName(QStringLiteral("C_ID")).AsInteger();
}

// A name without a T_User row counts as not super.
bool IsSuperUser(TqvConnectionBase& AConn, const QString& AActualName)
{
    IDataSetSourcePtr rows = AConn.ExecuteQuery(
        QStringLiteral("SELECT C_Super FROM T_User WHERE C_Name = %1").arg(AConn.StrToSQL(AActualName)),
        TqvDataSetType::dstReader);
    rows->First();
    return !rows->Eof() && rows->FieldByName(QStringLiteral("C_Super")).AsInteger() != 0;
}

// The server side of an account. ACreated tells whether the account was made
// here (so that a failure afterwards can remove it again).
void UpdateServerAccount(IDBUserManager& AUsers, TqvConnectionBase& AConn, const QString& AUsername, bool ASuper,
                         bool ASetPassword, const QString& APassword, bool ASelfChange, bool& ACreated,
                         const std::function<void(const QString&, bool)>& ARunPrivileges)
{
    // Cleared first, since the caller's undo reads this flag by reference even when a call below
    // throws.
    ACreated = false;
    const bool cloud = CloudMode();
    // SYSDBA is never created here: even when the server does not list it, it is treated as an
    // existing login.
    if (!AUsers.UserExists(AUsername) && !TUser::IsSYSDBA(AUsername)) {
        // A new login needs a password, and TUserManager::ModifyUser passes none. Changing a user
        // whose server login is gone therefore stops here, before the T_User row is touched.
        if (APassword.isEmpty())
            throw EqvDBException(Format(TXoRSStore::Sole()->CannotCreateUserFmt(), AUsername));
        AUsers.AddUser(AUsername, APassword, QVariant(ASuper), QString(), QString(), QString());
        // Set only after AddUser returns, so a failed creation does not make the undo delete a
        // login.
        ACreated = true;
    } else if (cloud) {
        // The last argument is a list of super flag and password when the password changes, else
        // the bare super flag.
        AUsers.ModifyUser(AUsername, QString(), QString(), QString(),
                          ASetPassword ? QVariant(QVariantList{ASuper, APassword}) : QVariant(ASuper));
    } else if (ASetPassword) {
        AUsers.ChangeUserPassword(AUsername, APassword);
    }
    // Hosted accounts got the super flag in the calls above and run no script; on an own server
    // the script is what puts the flag into effect. A user changing their own password keeps the
    // privileges already held.
    if (!cloud && !ASelfChange)
        ARunPrivileges(AUsername, ASuper);
    (void)AConn;
}

} // namespace

TPrivilegeScriptRunner TUserManager::SetPrivilegeScriptRunner(TPrivilegeScriptRunner ARunner)
{
    TPrivilegeScriptRunner old = std::move(ScriptRunner());
    ScriptRunner() = std::move(ARunner);
    return old;
}

// DeleteUser sends its sticky note statement through here too, so a replaced runner sees more than
// privilege scripts.
void TUserManager::RunPrivilegeScript(TqvConnectionBase& AConn, const QString& AScript)
{
    if (ScriptRunner())
        ScriptRunner()(AConn, AScript);
    else
        AConn.ExecuteMultiQuery(AScript);
}

// The revoke comes first so that a former super user loses the wider grants; run after the grant
// it would take away what was just given.
QString TUserManager::PrivilegeScript(const QString& AUsername, bool ASuper)
{
    return TXoDBFileSQLProvider::GetRevokePrivilegesSQL(AUsername) + QStringLiteral("\r\n") +
           (ASuper ? TXoDBFileSQLProvider::GetGrantPrivilegesToSuperUsersSQL(AUsername)
                   : TXoDBFileSQLProvider::GetGrantPrivilegesToStandardUsersSQL(AUsername));
}

// Matches the T_User rows against the server's connected names, both reduced to pure names and
// compared without letter case. The query sets no order, so the rows come as the server delivers
// them.
TXoUserInfoDynArray TUserManager::GetUsers()
{
    TqvConnectionBase& conn = Conn();
    QStringList connected;
    for (const QString& name : ServerUsers()->GetConnectedUserNames())
        connected << TUser::GetPureUserName(name);
    TXoUserInfoDynArray result;
    IDataSetSourcePtr rows = conn.ExecuteQuery(
        QStringLiteral("SELECT C_ID, C_Name, C_FullName, C_Active, C_Super FROM T_User"), TqvDataSetType::dstReader);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        TXoUserInfo info;
        info.Key = rows->FieldByName(QStringLiteral("C_ID")).AsInteger();
        info.Username = TUser::GetPureUserName(rows->FieldByName(QStringLiteral("C_Name")).AsString());
        info.FullName = rows->FieldByName(QStringLiteral("C_FullName")).AsString();
        info.Active = rows->FieldByName(QStringLiteral("C_Active")).AsInteger() != 0;
        info.Super = rows->FieldByName(QStringLiteral("C_Super")).AsInteger() != 0;
        info.Connected = connected.contains(info.Username, Qt::CaseInsensitive);
        result << info;
    }
    return result;
}

// Reads the whole table on each call. An unknown key gives a default record, with Key 0 and empty
// names, not an exception.
TXoUserInfo TUserManager::GetUser(int32_t AKey)
{
    for (const TXoUserInfo& info : GetUsers()) {
        if (info.Key == AKey)
            return info;
    }
    return {};
}

// An existing T_User row is updated and a missing one created, so adding a name that is already
// there changes that user.
int32_t TUserManager::SaveUser(const QString& AUsername, const QString& AFullName, bool ASetPassword,
                               const QString& APassword, bool AActive, bool ASuper)
{
    TqvConnectionBase& conn = Conn();
    std::shared_ptr<IDBUserManager> users = ServerUsers();
    const QString actualName = TUser::GetActualUserName(AUsername);
    bool created = false;
    // An account made by a change that fails afterwards goes again.
    const TUndoOnError removed(
        [&] {
            if (created)
                users->DeleteUser(AUsername);
        },
        "removing the server account of a user that could not be saved");
    // Declared after the undo, so on an error it is destroyed first: the transaction ends before
    // the new login is deleted.
    TqvTransactionScope scope(conn);
    UpdateServerAccount(
        *users, conn, AUsername, ASuper, ASetPassword, APassword, false, created,
        [&](const QString& AName, bool ASuperUser) { RunPrivilegeScript(conn, PrivilegeScript(AName, ASuperUser)); });
    const int32_t key = UserIDByName(conn, actualName);
    TDomainObjectPtr<TUser> user = key == NullID ? TUser::Create(NullID, false) : TUser::Create(key, false);
    if (key == NullID)
        user->SetName(actualName);
    if (ASetPassword)
        user->SetPassword(APassword);
    user->SetFullName(AFullName);
    user->SetActive(AActive);
    user->SetSuper(ASuper);
    // These three rights are not parameters: each save sets them anew, and label types become
    // editable for super users only.
    user->SetReadOnly(false);
    user->SetCanEditFolder(true);
    user->SetCanEditLabelType(ASuper);
    user->Save();
    scope.Commit();
    return user->Key();
}

int32_t TUserManager::AddUser(const QString& AUsername, const QString& AFullName, const QString& APassword,
                              bool AActive, bool ASuper)
{
    return SaveUser(AUsername, AFullName, true, APassword, AActive, ASuper);
}

int32_t TUserManager::ModifyUser(const QString& AUsername, const QString& AFullName, bool AActive, bool ASuper)
{
    return SaveUser(AUsername, AFullName, false, QString(), AActive, ASuper);
}

// The super flag is read from T_User and passed on unchanged, so that the privilege script grants
// the same level again. An account without a T_User row still gets its new server password.
void TUserManager::ChangeUserPassword(const QString& AUsername, const QString& APassword, bool ASelfChange)
{
    TqvConnectionBase& conn = Conn();
    std::shared_ptr<IDBUserManager> users = ServerUsers();
    const QString actualName = TUser::GetActualUserName(AUsername);
    const bool super = IsSuperUser(conn, actualName);
    bool created = false;
    {
        // An account made by a change that fails afterwards goes again.
        const TUndoOnError removed(
            [&] {
                if (created)
                    users->DeleteUser(AUsername);
            },
            "removing the server account of a user that could not be saved");
        TqvTransactionScope scope(conn);
        UpdateServerAccount(*users, conn, AUsername, super, true, APassword, ASelfChange, created,
                            [&](const QString& AName, bool ASuperUser) {
                                RunPrivilegeScript(conn, PrivilegeScript(AName, ASuperUser));
                            });
        const int32_t key = UserIDByName(conn, actualName);
        if (key != NullID) {
            TDomainObjectPtr<TUser> user = TUser::Create(key, false);
            user->SetPassword(APassword);
            user->Save();
        }
        scope.Commit();
    }
    // Placed after the block, so the stored SYSDBA password changes only once the transaction has
    // been committed.
    if (TUser::IsSYSDBA(AUsername))
        TCSOptions::Sole()->SetSYSDBAPassword(APassword);
}

// Removes the sticky notes, the row and the privileges in one transaction. On an own server this
// method only revokes the login's privileges and does not ask the server to delete it.
void TUserManager::DeleteUser(int32_t AKey)
{
    TqvConnectionBase& conn = Conn();
    std::shared_ptr<IDBUserManager> users = ServerUsers();
    const bool cloud = CloudMode();
    QString pureName;
    {
        TqvTransactionScope scope(conn);
        RunPrivilegeScript(conn, Format(QStringLiteral("DELETE FROM T_UserStickyNote WHERE C_UserID=%d"), AKey));
        TDomainObjectPtr<TUser> user = TUser::Create(AKey, false);
        // Taken before the delete, because the server calls below still need it.
        pureName = user->PureUserName();
        user->Delete();
        if (!cloud && users->UserExists(pureName))
            RunPrivilegeScript(conn, TXoDBFileSQLProvider::GetRevokePrivilegesSQL(pureName));
        scope.Commit();
    }
    // The hosted login goes last, so a delete that is rolled back leaves it in place.
    if (cloud)
        users->DeleteUser(pureName);
}

void TUserManager::RefreshPrivilegesForAllUsers(TqvConnectionBase* AConn)
{
    TqvConnectionBase& conn = AConn ? *AConn : Conn();
    IDataSetSourcePtr rows = conn.ExecuteQuery(QStringLiteral("SELECT * FROM T_User"), TqvDataSetType::dstOffline);
    QStringList failed;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString name = rows->FieldByName(QStringLiteral("C_Name")).AsString();
        const bool super = rows->FieldByName(QStringLiteral("C_Super")).AsInteger() != 0;
        try {
            // One transaction per user: if bob's script fails between ann's and cat's, bob keeps
            // his old privileges, ann and cat get theirs anew, and the exception at the end names
            // only bob.
            TqvTransactionScope scope(conn);
            RunPrivilegeScript(conn, PrivilegeScript(name, super));
            scope.Commit();
        } catch (const std::exception&) {
            ReportHandledError(QStringLiteral("refreshing the privileges of user ") + name);
            failed << name;
        }
    }
    if (!failed.isEmpty())
        throw EqvDBException(
            Format(TXoRSStore::Sole()->CannotRefreshPrivilegesFmt(), failed.join(QStringLiteral(", "))));
}

namespace {

// A caption of a connect dialog as the language gives it, hot-key marks removed.
QString Caption(const QString& ADialog, const QString& AComponent, const QString& ADefault)
{
    TqvMultiLang* language = TqvMultiLang::Sole(false);
    // The section is the dialog name with a T in front, such as TConnectToServerForm. Without a
    // language object the default is used, and either text loses its marks: "Server &ID:" becomes
    // "Server ID:".
    QString text = language ? language->GetSectionValue(QLatin1Char('T') + ADialog, AComponent, ADefault) : ADefault;
    text.remove(QLatin1Char('&'));
    return text;
}

QString ServerCaption(const QString& AComponent, const QString& ADefault)
{
    return Caption(QStringLiteral("ConnectToServerForm"), AComponent, ADefault);
}

QString CloudCaption(const QString& AComponent, const QString& ADefault)
{
    return Caption(QStringLiteral("ConnectToCloudForm"), AComponent, ADefault);
}

} // namespace

QString TUserConnectInfo::OwnServerText(const QString& AServerID, const QString& AHostName, const QString& AIPAddress,
                                        int32_t ADBPort, const QString& AFilePathName, const QString& AUsername)
{
    // Port 3051 gives "/3051" after both the host name and the IP address; the default port adds
    // nothing.
    const QString port = ADBPort == TCSOptions::DefaultDBPort ? QString() : QLatin1Char('/') + QString::number(ADBPort);
    QStringList lines;
    // The component named like the dialog gives the heading. It gets its colon here, while the
    // default captions below bring their own, and the empty string makes a blank line.
    lines << ServerCaption(QStringLiteral("ConnectToServerForm"), QStringLiteral("Connect to Server")) +
                 QLatin1Char(':')
          << QString();
    lines << ServerCaption(QStringLiteral("lblServerID"), QStringLiteral("Server &ID:")) + QLatin1Char(' ') + AServerID;
    lines << ServerCaption(QStringLiteral("lblServer"), QStringLiteral("&Server:")) + QLatin1Char(' ') + AHostName +
                 port + QStringLiteral(" or ") + AIPAddress + port;
    lines << ServerCaption(QStringLiteral("lblDatabaseFile"), QStringLiteral("&Database file:")) + QLatin1Char(' ') +
                 AFilePathName;
    lines << ServerCaption(QStringLiteral("lblUsername"), QStringLiteral("&Username:")) + QLatin1Char(' ') + AUsername;
    // The stars are fixed text; the password is not passed in.
    lines << ServerCaption(QStringLiteral("lblPassword"), QStringLiteral("&Password:")) + QStringLiteral(" ******");
    return lines.join(QLatin1Char('\n'));
}

QString TUserConnectInfo::CloudText(const QString& ACloudAccountID, const QString& AUsername)
{
    QStringList lines;
    lines << CloudCaption(QStringLiteral("ConnectToCloudForm"), QStringLiteral("Connect to Cloud Server")) +
                 QLatin1Char(':')
          << QString();
    lines << CloudCaption(QStringLiteral("lblCloudAccountID"), QStringLiteral("Cloud Account &ID:")) +
                 QLatin1Char(' ') + ACloudAccountID;
    lines << CloudCaption(QStringLiteral("lblUsername"), QStringLiteral("&Username:")) + QLatin1Char(' ') + AUsername;
    lines << CloudCaption(QStringLiteral("lblPassword"), QStringLiteral("&Password:")) + QStringLiteral(" ******");
    return lines.join(QLatin1Char('\n'));
}

namespace {

// The password dialogs reach the user manager through the data files' services.
class TXoUserManagerService : public IXoUserManager {
public:
    void ChangeUserPassword(const QString& AUsername, const QString& APassword, bool ASelfChange) override
    {
        TUserManager::ChangeUserPassword(AUsername, APassword, ASelfChange);
    }
};

} // namespace

void RegisterUserManagerUnit()
{
    // The service object holds no state and only forwards to the static method, so one shared
    // instance is enough.
    TXoDBFileServices::SetUserManager(std::make_shared<TXoUserManagerService>());
}
