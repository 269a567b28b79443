#pragma once

// Server users and database events of a connection.

#include "Method.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct TDBUserInfo {
    QString Username;
    QString FirstName;
    QString MiddleName;
    QString LastName;
    friend bool operator==(const TDBUserInfo&, const TDBUserInfo&) = default;
};
using TDBUserInfoDynArray = QList<TDBUserInfo>;

// Lists, adds, changes and removes the accounts of a database server.
class IDBUserManager {
public:
    virtual ~IDBUserManager() = default;
    // AExtraInfo carries what only some implementations need (the hosted
    // server's super-user flag); callers pass empty names when they have none.
    virtual void AddUser(const QString& AUserName, const QString& APassword, const QVariant& AExtraInfo,
                         const QString& AFirstName, const QString& AMiddleName, const QString& ALastName) = 0;
    // Changes the names; the password is not sent.
    virtual void ModifyUser(const QString& AUserName, const QString& AFirstName, const QString& AMiddleName,
                            const QString& ALastName, const QVariant& AExtraInfo) = 0;
    virtual void ChangeUserPassword(const QString& AUserName, const QString& APassword) = 0;
    virtual void DeleteUser(const QString& AUserName) = 0;
    // The user's record; four empty texts for a user that does not exist.
    virtual TDBUserInfo GetUser(const QString& AUserName) = 0;
    virtual TDBUserInfoDynArray GetUsers() = 0;
    // Raises when the server cannot be asked; never answers false for a failure.
    virtual bool UserExists(const QString& AUserName) = 0;
    // The users attached to the database now, one entry per attachment.
    virtual QStringList GetConnectedUserNames() = 0;
};

// Subscriptions to named database events. Handlers are methods without
// arguments (TMethod of signature void()); they run on the main thread.
class IDBEventAlerter {
public:
    virtual ~IDBEventAlerter() = default;
    // A method registered twice for a name is called twice.
    virtual void RegisterEvents(const QStringList& AEventNames, const TMethod& AMethod) = 0;
    // Removes one registration of the method per name.
    virtual void UnregisterEvents(const QStringList& AEventNames, const TMethod& AMethod) = 0;
};
