#pragma once

#include "qvDBUserIntf.h"
#include "qvFIBDatabase.h"

// The accounts of the Firebird server (or of the embedded engine's security
// database) administered through SQL user management on the database's
// attachment. User names are upper-cased, as the server keeps them, and travel
// as quoted names; passwords and names as quoted literals. Errors of the server
// (missing rights, an unknown user, a lost connection) reach the caller.
class TFirebirdUserManager : public IDBUserManager, public IqvFIBDatabaseListener {
public:
    explicit TFirebirdUserManager(TqvFIBDatabase* ADatabase);
    ~TFirebirdUserManager() override;
    TFirebirdUserManager(const TFirebirdUserManager&) = delete;
    TFirebirdUserManager& operator=(const TFirebirdUserManager&) = delete;

    void AddUser(const QString& AUserName, const QString& APassword, const QVariant& AExtraInfo,
                 const QString& AFirstName, const QString& AMiddleName, const QString& ALastName) override;
    void ModifyUser(const QString& AUserName, const QString& AFirstName, const QString& AMiddleName,
                    const QString& ALastName, const QVariant& AExtraInfo) override;
    // Changing the password of the user the database is connected as also
    // updates the database's password, so later requests keep working.
    void ChangeUserPassword(const QString& AUserName, const QString& APassword) override;
    void DeleteUser(const QString& AUserName) override;
    TDBUserInfo GetUser(const QString& AUserName) override;
    TDBUserInfoDynArray GetUsers() override;
    bool UserExists(const QString& AUserName) override;
    // Without the engine's own attachments (garbage collector, cache writer).
    QStringList GetConnectedUserNames() override;

    void DatabaseConnected(TqvFIBDatabase*) override {}
    void DatabaseDisconnecting(TqvFIBDatabase*) override {}
    void DatabaseDestroying(TqvFIBDatabase*) override { FDatabase = nullptr; }

private:
    TqvFIBDatabase& Database() const;
    void Execute(const QString& ASQL);
    QList<QVariantList> Query(const QString& ASQL);

    TqvFIBDatabase* FDatabase;
};
