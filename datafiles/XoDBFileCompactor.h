#pragma once

// Compacts a closed local Firebird data file: the engine's services write a
// backup of it and restore that into a new file, both in a folder beside it
// that only the owner may enter ("<name>.<ext>[N].fbktmp"); the new file takes
// the file's name only when it is whole (written to the disk, then renamed
// into place) and never while another process (a database server) holds the
// file. A failure anywhere leaves the file as it was, removes the folder and
// raises.

#include <QString>

class TXoDBFileCompactor {
public:
    static void Compact(const QString& AFilePathName);
    // The engine's backup of a database into AFbkFile, and its restore into a
    // new database file (which must not exist); raise the engine's error.
    static void BackupDatabase(const QString& ADatabase, const QString& AFbkFile);
    static void RestoreDatabase(const QString& AFbkFile, const QString& ADatabase);
};
