#pragma once

// Keeps the two sides of a user account in step: the account on the database
// server (or the hosted server), which logs in and holds the SQL privileges,
// and the T_User row of the open data file. Works on the open data file's
// connection and its server user manager.
//
// A change that fails half-way leaves nothing half-made: the row and the
// privileges are written in one transaction that is rolled back on an error,
// and a server account created for it is removed again.

#include "Exception.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class TqvConnectionBase;

struct TXoUserInfo {
    int32_t Key = 0;
    QString Username; // the pure name
    QString FullName;
    bool Active = false;
    bool Connected = false;
    bool Super = false;
};
using TXoUserInfoDynArray = QList<TXoUserInfo>;

// Runs one privilege script on a connection (the connection's multi-statement
// run by default). Tests replace it to make a script fail.
using TPrivilegeScriptRunner = std::function<void(TqvConnectionBase& AConn, const QString& AScript)>;

class TUserManager {
public:
    TUserManager() = delete;

    static TXoUserInfoDynArray GetUsers();
    static TXoUserInfo GetUser(int32_t AKey);
    // AUsername is the pure name. Answer: the row's key.
    static int32_t AddUser(const QString& AUsername, const QString& AFullName, const QString& APassword, bool AActive,
                           bool ASuper);
    static int32_t ModifyUser(const QString& AUsername, const QString& AFullName, bool AActive, bool ASuper);
    static void ChangeUserPassword(const QString& AUsername, const QString& APassword, bool ASelfChange);
    static void DeleteUser(int32_t AKey);
    // Revokes and grants every user's privileges anew on AConn. A user whose
    // scripts fail is skipped; the names of those users are raised together
    // once every other user is done.
    static void RefreshPrivilegesForAllUsers(TqvConnectionBase* AConn);

    static TPrivilegeScriptRunner SetPrivilegeScriptRunner(TPrivilegeScriptRunner ARunner);

private:
    static int32_t SaveUser(const QString& AUsername, const QString& AFullName, bool ASetPassword,
                            const QString& APassword, bool AActive, bool ASuper);
    static void RunPrivilegeScript(TqvConnectionBase& AConn, const QString& AScript);
    static QString PrivilegeScript(const QString& AUsername, bool ASuper);
};

// The text that tells a user how to connect to the shared file, in the
// captions of the connect dialogs (hot-key marks removed).
class TUserConnectInfo {
public:
    TUserConnectInfo() = delete;
    // An own server: the server ID, the computer's host name and local IP
    // address (each followed by "/" and the port when it is not 3050), the
    // database file and the user name.
    static QString OwnServerText(const QString& AServerID, const QString& AHostName, const QString& AIPAddress,
                                 int32_t ADBPort, const QString& AFilePathName, const QString& AUsername);
    // A hosted account: its ID and the pure user name.
    static QString CloudText(const QString& ACloudAccountID, const QString& AUsername);
};

// Installs the user manager in the data files' services (for the password
// dialogs); called by RegisterXoDataFileUnits.
void RegisterUserManagerUnit();
