#pragma once

// The client of the hosted server's user API: adds, changes, lists and removes
// the users of one account. Every request carries the account's credentials as
// HTTP Basic authentication; bodies are JSON objects. Calls are synchronous
// (a local event loop) and give up after a timeout.
//
// Credentials travel only over HTTPS; plain HTTP is accepted only to this
// computer's loopback address. User names go into the path as one
// percent-encoded segment.

#include "Exception.h"
#include "Object.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QNetworkAccessManager;

// An unexpected answer of the user API ("Operation failed!"), an address that
// is not allowed, a network failure or an answer that is not the expected JSON.
class TCloudServerClientException : public Exception {
public:
    using Exception::Exception;
};

struct TCloudUserInfo {
    QString Username;
    bool IsConnected = false;
    friend bool operator==(const TCloudUserInfo&, const TCloudUserInfo&) = default;
};
using TCloudUserInfoDynArray = QList<TCloudUserInfo>;

class TCloudServerClient : public TObject {
public:
    // A missing final "/" is added to the base address.
    TCloudServerClient(const QString& AServer, const QString& ACloudAccountID, const QString& ACloudAccountPassword);
    ~TCloudServerClient() override;
    TCloudServerClient(const TCloudServerClient&) = delete;
    TCloudServerClient& operator=(const TCloudServerClient&) = delete;

    void AddUser(const QString& AUsername, const QString& APassword, bool ASuper);
    void ModifyUser(const QString& AUsername, bool ASuper, bool AChangePassword, const QString& ANewPassword);
    void ChangeUserPassword(const QString& AUsername, const QString& APassword);
    void DeleteUser(const QString& AUsername);
    // A user that does not exist: an empty name, not connected.
    TCloudUserInfo GetUser(const QString& AUsername);
    TCloudUserInfoDynArray GetUsers();
    QStringList GetConnectedUsers();
    bool UserExists(const QString& AUsername);

    const QString& Server() const { return FServer; }
    const QString& CloudAccountID() const { return FCloudAccountID; }
    const QString& CloudAccountPassword() const { return FCloudAccountPassword; }
    void SetCloudAccountPassword(const QString& AValue) { FCloudAccountPassword = AValue; }

    // How long one request may take without progress.
    static int TimeoutMs() { return FTimeoutMs; }
    // Answers the earlier value.
    static int SetTimeoutMs(int AValue);

private:
    struct TReply {
        int Status = 0;
        QByteArray Body;
    };
    TReply Request(const QByteArray& AVerb, const QString& APath, const QByteArray& ABody = QByteArray());
    static QString UserPath(const QString& AUsername);
    static TCloudUserInfo ParseUser(const QByteArray& ABody);
    static TCloudUserInfoDynArray ParseUsers(const QByteArray& ABody);
    [[noreturn]] static void RaiseOperationFailed();
    static void CheckOK(const TReply& AReply);

    QString FServer;
    QString FCloudAccountID;
    QString FCloudAccountPassword;
    std::unique_ptr<QNetworkAccessManager> FHttpClient;
    static inline int FTimeoutMs = 30000;
};
