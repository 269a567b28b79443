#pragma once

// The repair of damaged data files and the check of automatic backups before
// one is restored.
//
// Every repair works on temporary copies beside the file. The damaged file is
// replaced only after a copy of it was set aside (its name plus ".invalid"
// beside it, and a copy in the folder of invalid files) and the replacement
// opened; every replacement is written through a copy that is put on the disk
// and renamed into place. A repaired or restored file is opened with the class
// of the kind its content shows (an Access file through the Access opener, a
// Firebird file with the class its name asks for), never blindly with the
// class of the open data file.

#include "DateTimeCore.h"
#include "XoDBFileEncryption.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What the repair asks the user, and the busy cursor it shows; the widget side
// installs it. Without one no password is asked and the work runs as it is.
class IXoDBFileRepairPrompts {
public:
    virtual ~IXoDBFileRepairPrompts() = default;
    // Asks the password of AFile, shown as ADisplayFile, without the remember
    // box. ACheck decides whether a password is accepted; a refused one is
    // told and the dialog stays open. False when the user cancelled.
    virtual bool AskPassword(const QString& AFile, const QString& ADisplayFile,
                             const std::function<bool(const QString& APassword)>& ACheck, QString& APassword) = 0;
    // Runs AWork with the busy cursor on (events processed); its error passes on.
    virtual void RunBusy(const std::function<void()>& AWork) = 0;
};

class TXoDBFileRepair {
public:
    // Repairs a damaged Access-based file through a temporary copy. With
    // APromptPassword a password that does not fit is asked again, checked by
    // running the repair with it. On frrSuccess APassword is the password that
    // opens the file, the damaged file was set aside (BackupInvalidFile) and the
    // repaired copy took its place.
    static TFileRepairResult Repair(const QString& AFileName, QString& APassword, bool APromptPassword);
    // Sets a damaged file aside: copied to its name plus ".invalid" (with
    // today's date, and then with date and time, when that name is taken), and
    // into the folder of invalid files under its own name (with the same
    // suffixes). True when both copies were made.
    static bool BackupInvalidFile(const QString& AFileName);
    // The two names BackupInvalidFile copies to now.
    static QString InvalidFileName(const QString& AFileName);
    static QString InvalidFilesFolderFileName(const QString& AFileName);

    // Opens a whole file with the class of its detected kind and closes it
    // again: an Access file through the Access opener, a Firebird file with the
    // class that AOriginalName's extension names (the current class for any
    // other). Raises what opening raises (EqvDBInvalidPassword for a wrong
    // password); EqvDBInvalidFileFormat for a file of no known kind.
    static void TrialOpen(const QString& AFile, const QString& AOriginalName, const QString& APassword);

    static IXoDBFileRepairPrompts* Prompts();
    // Answers the prompts installed before.
    static std::shared_ptr<IXoDBFileRepairPrompts> SetPrompts(std::shared_ptr<IXoDBFileRepairPrompts> APrompts);

private:
    TFileRepairResult DoRepair(const QString& AFileName, QString& APassword, bool APromptPassword);
    // The repairer on the temporary copy under the busy cursor.
    TFileRepairResult RunRepairer(const QString& APassword);

    QString FToBeRepairedXoDBFileName;
    TFileRepairResult FXoDBFileRepairResult = TFileRepairResult::frrFailure;
};

// Decides whether an automatic backup can be restored: a temporary copy is
// decrypted (asking for the password when the given one does not fit) and
// opened. On frrSuccess APassword is the password that opens the backup.
class TXoDBFileChecker {
public:
    static TFileRepairResult Check(const QString& AFileName, QString& APassword);

private:
    TFileRepairResult DoCheck(const QString& AFileName, const QString& ACopy, QString& APassword);

    std::unique_ptr<TToBeOpenedXoDBFile> FToBeOpenedXoDBFile;
};

// An automatic backup file as the repair wizard lists it.
struct TAutoBackupFileInfo {
    QString FileName;
    QString FilePath;
    TDateTime LastWriteTime = 0;
    // A backup of the damaged file (IsAutoBackupFileOf).
    bool OfDamagedFile = false;
};

class TAutoBackupFiles {
public:
    // ABackupFile is a backup of AFile: the same extension (letter case
    // ignored), a name that begins with AFile's name (letter case ignored), and
    // after it, a leading "-" dropped, nothing, six characters that read as an
    // integer, or thirteen whose first eight and whose last four read as
    // integers.
    static bool IsAutoBackupFileOf(const QString& ABackupFile, const QString& AFile);
    // The folders searched: the automatic-backup folder of the options, then
    // the two earlier default places when they differ from it.
    static QStringList Folders();
    // The files of those folders except ".invalid" ones: backups of AFile
    // first, then the others, each group newest first.
    static QList<TAutoBackupFileInfo> List(const QString& AFile);
};
