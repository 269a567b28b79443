#pragma once

// The users of an account of the hosted server, administered through the
// hosting service's user API in place of the server's user management. The
// names it takes and answers are the pure names (without the account's
// prefix). After a password change it keeps the logins working: a new
// password of the user the database is connected as becomes the database's
// password, and a new administrator password becomes the API's credentials.

#include "CloudServerClient.h"
#include "qvDBUserIntf.h"
#include "qvFIBDatabase.h"

#include <memory>

class TCloudFirebirdUserManager : public IDBUserManager, public IqvFIBDatabaseListener {
public:
    // The API of the account's server, with the database's current password
    // as the account password.
    TCloudFirebirdUserManager(TqvFIBDatabase* ADatabase, const QString& ACloudAccountID);
    // With a client of the caller's (tests, or an address not in the settings).
    TCloudFirebirdUserManager(TqvFIBDatabase* ADatabase, const QString& ACloudAccountID,
                              std::unique_ptr<TCloudServerClient> AClient);
    ~TCloudFirebirdUserManager() override;
    TCloudFirebirdUserManager(const TCloudFirebirdUserManager&) = delete;
    TCloudFirebirdUserManager& operator=(const TCloudFirebirdUserManager&) = delete;

    // AExtraInfo: the super-user flag.
    void AddUser(const QString& AUserName, const QString& APassword, const QVariant& AExtraInfo,
                 const QString& AFirstName, const QString& AMiddleName, const QString& ALastName) override;
    // AExtraInfo: the super-user flag (a Boolean), or a list of the flag and
    // a new password.
    void ModifyUser(const QString& AUserName, const QString& AFirstName, const QString& AMiddleName,
                    const QString& ALastName, const QVariant& AExtraInfo) override;
    void ChangeUserPassword(const QString& AUserName, const QString& APassword) override;
    void DeleteUser(const QString& AUserName) override;
    TDBUserInfo GetUser(const QString& AUserName) override;
    TDBUserInfoDynArray GetUsers() override;
    bool UserExists(const QString& AUserName) override;
    QStringList GetConnectedUserNames() override;

    TCloudServerClient& Client() { return *FCloudServerClient; }

    void DatabaseConnected(TqvFIBDatabase*) override {}
    void DatabaseDisconnecting(TqvFIBDatabase*) override {}
    void DatabaseDestroying(TqvFIBDatabase*) override { FDatabase = nullptr; }

private:
    void PasswordChanged(const QString& AUserName, const QString& APassword);

    TqvFIBDatabase* FDatabase;
    QString FCloudAccountID;
    std::unique_ptr<TCloudServerClient> FCloudServerClient;
};
