#pragma once

// TEST SCAFFOLDING. A minimal statement runner over Firebird's C++ interface
// for the schema tests of this folder: create or attach a database (the
// embedded engine trusts any user name, so names stand for users), run
// statements, read rows back, fill rows of any table, and watch database
// events. The program's own connection layer is built elsewhere.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <firebird/Interface.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

// A failed Firebird call: the engine's message and the statement.
class EFbTest : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using TFbRow = std::vector<QVariant>;

class TFbTestDb {
public:
    // A new database file: 8192-byte pages, dialect 3, user SYSDBA; AUtf8
    // makes UTF8 its default character set and the connection's.
    static std::unique_ptr<TFbTestDb> Create(const QString& APath, bool AUtf8 = true);
    // Another attachment under a user name (no password: the embedded engine
    // trusts it).
    static std::unique_ptr<TFbTestDb> Attach(const QString& APath, const QString& AUser, bool AUtf8 = true);
    ~TFbTestDb();
    TFbTestDb(const TFbTestDb&) = delete;
    TFbTestDb& operator=(const TFbTestDb&) = delete;

    // One statement in a transaction of its own, committed.
    void Execute(const QString& ASql);
    // Statements in one transaction, committed at the end; rolled back on the
    // first error, which is raised with the statement that failed.
    void ExecuteAll(const QStringList& AStatements);
    // The rows of a query: integers as qint64, texts as QString, text blobs as
    // QString, byte blobs as QByteArray, timestamps as QDateTime, NULL as a
    // null QVariant.
    std::vector<TFbRow> Query(const QString& ASql);
    // The first column of the first row (null when there is no row).
    QVariant Scalar(const QString& ASql);
    qint64 Count(const QString& AFromWhere)
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + AFromWhere).toLongLong();
    }

    // Inserts a row into ATable: the given column values (SQL literals), and
    // for every other NOT NULL column without a default a value of its type
    // (1 for integers, so keys named 1 must exist; 0 for small integers and
    // Booleans; the current time; a fresh GUID text for CHAR(38); 'x' for
    // other texts). AShapeOf names the table whose columns to read when
    // ATable is a view over it.
    void InsertRow(const QString& ATable, const QMap<QString, QString>& AValues, const QString& AShapeOf = QString());

    Firebird::IAttachment* Attachment() const { return FAttachment; }
    const QString& Path() const { return FPath; }

private:
    TFbTestDb();
    [[noreturn]] void Raise(const Firebird::FbException& AError, const QString& AContext);
    QVariant ReadColumn(Firebird::ITransaction* ATransaction, Firebird::IMessageMetadata* AMeta, unsigned AIndex,
                        const unsigned char* ARow);

    Firebird::IMaster* FMaster;
    Firebird::IProvider* FProvider;
    Firebird::IUtil* FUtil;
    Firebird::ThrowStatusWrapper FStatus;
    Firebird::IAttachment* FAttachment = nullptr;
    QString FPath;
};

// Counts database events on an attachment of its own. Each Collect posts a
// marker event after everything committed so far and waits (bounded) until
// the marker arrives, so every event committed before it has been counted:
// no fixed sleeps.
class TFbEventWatcher final : public Firebird::IEventCallbackImpl<TFbEventWatcher, Firebird::CheckStatusWrapper> {
public:
    TFbEventWatcher(const QString& APath, const QStringList& ANames, bool AUtf8 = true);
    ~TFbEventWatcher() override;

    // The number of times each watched event was posted (and committed) since
    // the previous Collect; names that did not occur are left out.
    QMap<QString, int> Collect();

    // The engine's callback (on one of its threads).
    void eventCallbackFunction(unsigned ALength, const unsigned char* AEvents) override;
    void addRef() override {}
    int release() override { return 1; }

private:
    void Queue();
    void WaitAndCount(QMap<QString, int>& ATotals);

    QStringList FNames;
    std::unique_ptr<TFbTestDb> FDb;
    Firebird::CheckStatusWrapper FStatus;
    Firebird::IEvents* FEvents = nullptr;
    std::vector<unsigned char> FBuffer;  // the counts last seen
    std::vector<unsigned char> FArrived; // the block of the last callback
    bool FFired = false;
    std::mutex FLock;
    std::condition_variable FSignal;
};
