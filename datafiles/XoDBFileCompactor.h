#pragma once

// Compacts a closed local Firebird data file: the engine's services write a
// backup of it and restore that into a new file, both in a folder beside it
// that only the owner may enter ("<name>.<ext>[N].fbktmp"). The new file takes
// the file's name only when it is whole: each service job is waited for until
// the engine says it has ended; the rebuilt file is opened and must be online
// and hold as many rows in every table as the file; it is written to the disk
// and renamed into place, the folder entry too, and only then does the
// engine's backup go. It never replaces a file another process (a database
// server) holds. A failure anywhere leaves the file as it was, removes the
// folder and raises; a rebuilt file that the engine called finished but that
// is not whole is kept beside the file, and the error names it.

#include "FbClient.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

// The engine's services manager as the compaction uses it: a job is started,
// then its output is asked for until the job has ended.
class IXoServiceSession {
public:
    virtual ~IXoServiceSession() = default;
    virtual void Start(const TFbParamBlock& AAction) = 0;
    // The engine's answer to one query for the items (isc_info_svc_...), as
    // it writes it into a buffer; a failed job raises here.
    virtual QByteArray Query(const QByteArray& AItems) = 0;
    virtual void Detach() = 0;
};

// The moments of a compaction that a watcher is told of.
enum class TCompactStep {
    csRestoring, // the engine's restore has written output (once per line)
    csRebuilt,   // the rebuilt file is whole, checked and on the disk; not yet renamed
    csReplaced   // the rebuilt file has the file's name; the engine's backup is still there
};

class TXoDBFileCompactor {
public:
    static void Compact(const QString& AFilePathName);
    // The engine's backup of a database into AFbkFile, and its restore into a
    // new database file (which must not exist); each returns once the job
    // has ended and raises the engine's error.
    static void BackupDatabase(const QString& ADatabase, const QString& AFbkFile);
    static void RestoreDatabase(const QString& AFbkFile, const QString& ADatabase);

    // The row count of every table of a closed database (that the engine
    // opens as SYSDBA), by table name. With ARequireOnline it raises for a
    // database that is not online (a restore cut short leaves it shut down
    // for maintenance).
    using TRowCounts = QMap<QString, int64_t>;
    static TRowCounts RowCounts(const QString& ADatabase, bool ARequireOnline);

    // The services manager of the embedded engine.
    static std::unique_ptr<IXoServiceSession> AttachEngineServices();
    // Replaces the services manager (tests); answers the previous factory.
    // Empty: the embedded engine's.
    using TServiceSessionFactory = std::function<std::unique_ptr<IXoServiceSession>()>;
    static TServiceSessionFactory SetServiceSessionFactory(TServiceSessionFactory AFactory);
    // Installs a watcher of the steps (tests); answers the previous one.
    using TStepObserver = std::function<void(TCompactStep)>;
    static TStepObserver SetStepObserver(TStepObserver AObserver);
};
