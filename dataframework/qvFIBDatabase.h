#pragma once

// The database of a Firebird connection: its connect parameters and its one
// attachment. A local path opens with the embedded engine (user SYSDBA, no
// password); "server[/port]:path" opens on a server with the given user and
// password. Always SQL dialect 3.

#include "FbClient.h"

#include <QString>

#include <memory>
#include <vector>

class TqvFIBDatabase;

// Told when the attachment comes and goes, also when a lost connection is
// re-established (the event alerter registers again).
class IqvFIBDatabaseListener {
public:
    virtual ~IqvFIBDatabaseListener() = default;
    virtual void DatabaseConnected(TqvFIBDatabase* ADatabase) = 0;
    // Before the attachment goes; it may already be dead.
    virtual void DatabaseDisconnecting(TqvFIBDatabase* ADatabase) = 0;
    // The database object itself goes; listeners forget it.
    virtual void DatabaseDestroying(TqvFIBDatabase* ADatabase) = 0;
};

class TqvFIBDatabase {
public:
    TqvFIBDatabase();
    ~TqvFIBDatabase();
    TqvFIBDatabase(const TqvFIBDatabase&) = delete;
    TqvFIBDatabase& operator=(const TqvFIBDatabase&) = delete;

    // --- Connect parameters ----------------------------------------------------------------
    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& AValue) { FDatabaseName = AValue; }
    const QString& ConnectUserName() const { return FUserName; }
    void SetConnectUserName(const QString& AValue) { FUserName = AValue; }
    // The password of the connect parameters. It is sent only to a server.
    const QString& ConnectPassword() const { return FConnectPassword; }
    void SetConnectPassword(const QString& AValue) { FConnectPassword = AValue; }
    // Connect with the character set UTF8; otherwise text travels in the legacy code page.
    bool UTF8() const { return FUTF8; }
    void SetUTF8(bool AValue) { FUTF8 = AValue; }
    TFbTextEncoding TextEncoding() const { return FUTF8 ? TFbTextEncoding::Utf8 : TFbTextEncoding::AnsiCodePage; }

    // The server part of the database name ("host" or "host/port"), empty for a local file.
    QString ServerName() const;
    // The database file: the path on the server, or the local path.
    QString DatabaseFile() const;
    bool IsLocal() const { return ServerName().isEmpty(); }

    // The password with which the database was last opened, kept for the server
    // user manager.
    QString Password;

    // --- Attachment ------------------------------------------------------------------------
    // Attaches with the connect parameters; raises EFirebirdError.
    void Connect();
    // Lets go of the attachment (and everything kept for it); never raises.
    void Disconnect() noexcept;
    bool Connected() const { return FAttachment.Active(); }
    // Raises EInvalidOperation when not connected.
    Firebird::IAttachment* Handle() const;
    TFbAttachment& Attachment();
    // Counts the attachments made; statements prepared on an older one are stale.
    uint64_t Generation() const { return FGeneration; }

    // Set once an open succeeded, cleared when the connection is closed.
    bool Opened() const { return FOpened; }
    void SetOpened(bool AValue) { FOpened = AValue; }

    void AddListener(IqvFIBDatabaseListener* AListener);
    void RemoveListener(IqvFIBDatabaseListener* AListener);
    // Keeps an object alive until the current attachment is gone (event
    // callbacks must outlive the attachment they were queued on).
    void KeepUntilDetached(std::shared_ptr<void> AObject);

private:
    QString FDatabaseName;
    QString FUserName;
    QString FConnectPassword;
    bool FUTF8 = true;
    bool FOpened = false;
    uint64_t FGeneration = 0;
    TFbAttachment FAttachment;
    std::vector<IqvFIBDatabaseListener*> FListeners;
    std::vector<std::shared_ptr<void>> FKeptAlive;
};
