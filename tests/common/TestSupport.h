#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

// Prepares the process for tests: a private home for Qt's standard paths
// (XDG_*), so tests never touch the user's files. The embedded engine then
// takes its lock folder below that private runtime folder, as the program's
// does below the user's: one per process, so that a test process killed
// while it held one of the engine's shared mutexes stops no other, and tests
// neither depend on nor disturb the machine's own Firebird. Called by the
// test main before the application object exists.
void PrepareTestEnvironment();

// A temporary folder for one test, removed with the object.
class TTestDir {
public:
    TTestDir();
    bool IsValid() const { return FDir.isValid(); }
    // The folder, without a trailing separator.
    QString Path() const { return FDir.path(); }
    // A path inside the folder.
    QString FilePath(const QString& AName) const { return FDir.filePath(AName); }
    // Writes bytes to a file inside the folder and answers its path.
    QString WriteFile(const QString& AName, const QByteArray& AContent) const;

private:
    QTemporaryDir FDir;
};

// Reads a whole file; empty when it cannot be read.
QByteArray ReadWholeFile(const QString& APath);

// The largest resident memory the process has had so far, in KiB: a test that
// must not allocate much compares it before and after.
long PeakMemoryKiB();

// Runs the pending events and deferred deletions a few rounds, so that queued
// calls have run and windows freed with deleteLater are gone.
void ProcessEventsAndDeletes(int ARounds = 5);

// The folder of the shared test data files (tests/data).
QString TestDataPath(const QString& AName = QString());
// A folder under the build tree where tests leave files for people to look at
// (screenshots, reports); created when missing.
QString TestOutputPath(const QString& AName = QString());
