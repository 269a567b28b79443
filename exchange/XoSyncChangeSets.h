#pragma once

// The change sets of a synchronisation run: the row-set form of query
// results, the collection of a kind's local changes since the agreed moment,
// and the applying of a peer's change set by GUID (inserts, updates under the
// conflict rule, deletions, folder links, parents, rich text and secrets).
//
// Row set: {"HasData": bool, "Fields": [names], "Data": [[values], ...]}.
// Change set: {"Updated": row set, "Deleted": row set of C_InfoGUID}.
// Every statement binds its values; table and column names come only from
// the fixed table of kinds and the local table's own columns.

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>

class TqvConnectionBase;
class TqvFIBConnection;

// The order in which the record kinds are exchanged.
enum class TSyncStep {
    Folder,
    Contact,
    Event,
    EventItem,
    Task,
    Reminder,
    Diary,
    StickyNote,
    Note,
    Password,
    SoftRegCode,
    EmailAccount,
    FTPAccount,
    FavoriteURL,
    Other,
    Done
};

// What the change sets ask of the run they belong to (TXoDBSynchronizer): its
// data file, the agreed moments, what the peer is, and where they report.
class ISyncRun {
public:
    virtual ~ISyncRun() = default;
    virtual TqvConnectionBase* RunConnection() const = 0;
    // The data file has a password: the key of its secret columns.
    virtual bool FileHasPassword() const = 0;
    // The logged-in user: creator and modifier of inserted records.
    virtual int32_t RunUserID() const = 0;
    virtual double LastSyncLocalToRemoteTime() const = 0;
    // The moment a record inserted by this run is made at.
    virtual double CreationTimeOfNewRecord() const = 0;
    // Both files prove the same key: the peer's secrets may be taken over.
    virtual bool KeyCheckAgrees() const = 0;
    // The peer is the mobile app (its plain texts come in mobile columns).
    virtual bool PeerIsMobile() const = 0;
    // Applying stops after the current record.
    virtual bool Terminated() const = 0;
    virtual void TableModified(const QString& ATable) = 0;
    virtual void ReportStatus(const QString& AStatus, bool ASyncDone) = 0;
    virtual void ReportProgress(int AMax, int APosition) = 0;
};

// The column names of a "Fields" array, found without regard to case, and
// typed readers of one row (a JSON array) with a default for a JSON null.
class TJSONDataSetFields {
public:
    explicit TJSONDataSetFields(const QJsonArray& AFields);

    int Count() const { return FNames.size(); }
    const QStringList& Names() const { return FNames; }
    // -1 when the name is not there.
    int GetFieldIndex(const QString& AFieldName) const;

    // Reading a name that is not there raises EArgumentException.
    bool GetBoolValue(const QJsonArray& ARow, const QString& AFieldName) const;
    double GetDateTimeValue(const QJsonArray& ARow, const QString& AFieldName) const;
    double GetFloatValue(const QJsonArray& ARow, const QString& AFieldName) const;
    int32_t GetIDValue(const QJsonArray& ARow, const QString& AFieldName) const;
    int64_t GetInt64Value(const QJsonArray& ARow, const QString& AFieldName) const;
    int32_t GetIntValue(const QJsonArray& ARow, const QString& AFieldName) const;
    uint32_t GetLongWordValue(const QJsonArray& ARow, const QString& AFieldName) const;
    QString GetStrValue(const QJsonArray& ARow, const QString& AFieldName) const;
    bool IsNullValue(const QJsonArray& ARow, const QString& AFieldName) const;
    // The same by position (a position outside the row reads as null).
    static bool BoolAt(const QJsonArray& ARow, int AIndex);
    static double FloatAt(const QJsonArray& ARow, int AIndex, double ADefault = 0);
    static int64_t Int64At(const QJsonArray& ARow, int AIndex);
    static QString StrAt(const QJsonArray& ARow, int AIndex);

private:
    int RequireIndex(const QString& AFieldName) const;
    QStringList FNames;
    QHash<QString, int> FIndexes; // upper-case name -> position
};

class TXoDBSyncChangeSets {
public:
    explicit TXoDBSyncChangeSets(ISyncRun& ARun);

    // The table of kinds.
    static QString KindTableName(TSyncStep AStep);
    static QString KindPluralName(TSyncStep AStep);
    // The kind's C_InfoTypeID (folders -1, changed occurrences -2, reminders -3).
    static int KindTypeID(TSyncStep AStep);
    // The step of a table-name command; -1 for another command.
    static int StepOfTableName(const QString& ACommand);
    // The secret columns of a password-type kind (empty for other kinds).
    static QStringList KindSecretColumns(TSyncStep AStep);

    // The rows of a query (values bound) as a row set.
    static QByteArray RowSetJSON(TqvConnectionBase& AConn, const QString& ASQL, const QVariantList& AParams);

    // The kind's change set; empty when nothing changed.
    QString BuildChangeSet(TSyncStep AStep);
    // Applies a received change set; false when it cannot be read (nothing
    // of it is applied). Database errors raise.
    bool ApplyChangeSet(TSyncStep AStep, const QString& APayload);

    int SecretsKeptLocal() const { return FSecretsKeptLocal; }

private:
    // Applies one received change set (XoSyncChangeSets.cpp).
    class TApplier;

    TqvFIBConnection& Conn() const;
    int32_t IDByGUID(const QString& ATable, const QString& AGUID);
    int32_t DefaultFolderID(int AInfoTypeID);
    void DeleteRow(TSyncStep AStep, const QString& AGUID);
    void MarkModified(const QString& ATable);

    ISyncRun& FRun;
    int FSecretsKeptLocal = 0;
    QHash<int, int32_t> FDefaultFolders;
};
