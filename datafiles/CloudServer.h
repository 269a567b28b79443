#pragma once

// Where an account of the hosted server lives: which of the two hosted
// servers, the database file on it, the base address of its user API, and the
// user names of the account.
//
// The addresses of the hosting service are named settings
// (TCloudServerSettings), not part of the code's logic: the service lies
// outside the program, and tests point them at a server of their own.

#include "Object.h"

#include <QString>

class TCloudServerSettings {
public:
    TCloudServerSettings() = delete;
    // The host names of the two hosted servers (the database server text).
    static QString FirstServer();
    static QString SecondServer();
    // The base addresses of their user APIs (scheme and host).
    static QString FirstWebApiUrl();
    static QString SecondWebApiUrl();
    // The server-information endpoint: the address to which a server ID is appended.
    static QString ServerInfoUrl();

    // Each setter answers the value it replaced; an empty value restores the default.
    static QString SetFirstServer(const QString& AValue);
    static QString SetSecondServer(const QString& AValue);
    static QString SetFirstWebApiUrl(const QString& AValue);
    static QString SetSecondWebApiUrl(const QString& AValue);
    static QString SetServerInfoUrl(const QString& AValue);
};

class TCloudServer : public TObject {
public:
    explicit TCloudServer(const QString& ACloudAccountID) : FCloudAccountID(ACloudAccountID) {}

    const QString& CloudAccountID() const { return FCloudAccountID; }
    // The account ID is two parts joined by "-" whose first part is a number
    // (an unreadable first part counts as 1); such an account with an even
    // number lives on the first server, every other account on the second.
    bool OnFirstServer() const;
    QString ActualServer() const;
    // The database file on the server: the hosted folder, "cvqw", the ID and ".fdb".
    QString ActualFilePathName() const;
    QString WebApiUrl() const;
    // The user name with the account's prefix.
    QString GetActualUserName(const QString& AUserName) const;

    static QString GetActualServer(const QString& ACloudAccountID);
    static QString GetActualFilePathName(const QString& ACloudAccountID);
    static QString GetWebApiUrl(const QString& ACloudAccountID);
    static QString GetActualUserName(const QString& ACloudAccountID, const QString& AUserName);

private:
    QString FCloudAccountID;
};
