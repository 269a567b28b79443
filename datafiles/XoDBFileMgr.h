#pragma once

// The file manager: every file command of the main window goes through it.
// It decides what to do with a file before the data-file singleton opens it
// (copy it out of the automatic-backup folder, make a read-only file
// writable, decrypt a whole-file-encrypted file, have a damaged file repaired,
// have an older format upgraded), asks for passwords, opens, creates, connects,
// closes, saves copies, backs up, restores and compacts, and keeps the
// recently used list. Dialogs, messages, the repair and the program's end are
// reached through TXoDBFileMgrServices.
//
// Every copy it makes is written under a temporary name beside the target,
// put on the disk and renamed into place, so a failed copy never costs the
// file that was there; a file another process holds open is never replaced.
// When it is made (at the program's start) it removes the private folders
// that restores cut short left behind.

#include "Object.h"
#include "XoDBFileMgrIntf.h"
#include "XoDBFileBase.h"
#include "XoDBFileMgrServices.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TToBeOpenedXoDBFile;

// The outcome of a restore.
enum class TRestoreResult { rrSuccess, rrInvalidFileFormat, rrInvalidPassword, rrCopyFileFail };

// The moments of a restore that a watcher is told of, after the open file closed.
enum class TRestoreStep {
    rsCopied,   // the backup's copy is whole in the work folder beside the target
    rsSetAside, // the file at the target's name has its second name
    rsReplaced, // the copy has the target's name
    rsOpened    // the restored file is open; the old data file is about to go
};

class TXoDBFileMgr : public TObject {
public:
    // Keeps the client (not owned) and loads the recently used list into it.
    explicit TXoDBFileMgr(IXoDBFileMgrClient* AClient);
    // Stores the recently used list.
    ~TXoDBFileMgr() override;
    TXoDBFileMgr(const TXoDBFileMgr&) = delete;
    TXoDBFileMgr& operator=(const TXoDBFileMgr&) = delete;

    // Opens what the program was started with or used last, then shows the
    // start form until something is open; False when the user left it.
    // AAllowRememberFilePassword (the hidden start) lets remembered file
    // passwords be used.
    bool OpenLastFile(bool AAllowRememberFilePassword);
    // Opens a data source: a local file, a server database or a hosted
    // account (empty: ask for a file).
    bool Open(const QString& AFileName);
    // Creates and opens a new data file (empty: ask for the name).
    bool New(const QString& AFileName);
    // Copies the open file under a new name and opens the copy. A close, copy
    // or open that fails (a full disk) is shown, answers False and opens the
    // file that was open again; a copy that cannot be opened goes.
    bool SaveAs();
    // Writes a copy of the data file for the maker's other organiser and
    // reopens the open file; False (shown) when the close or the copy failed.
    bool SaveAsCorvellanPIMFile();
    // Closes the file, then shows the start form until something is open; a
    // start form left without a choice ends the program.
    bool CloseOpenedFile(bool AConnectToServer, bool AConnectToCloud);
    void ChangePassword();
    // An empty AServer asks.
    bool ConnectToServer(const QString& AServer, const QString& AFilePathName, const QString& AUsername,
                         const QString& AUserPassword);
    // An empty ACloudAccountID asks.
    bool ConnectToCloudServer(const QString& ACloudAccountID, const QString& AServer, const QString& AFilePathName,
                              const QString& AUsername, const QString& AUserPassword);
    bool ExecuteOpenDialog(QString& AFileName);
    bool ExecuteNewDialog(QString& AFileName);
    // Whether that data source is the one open now.
    bool FileOpening(const QString& AFileName);
    bool IsConnectingToServer(const QString& AServer, const QString& AFilePathName, const QString& AUsername);
    bool IsConnectingToCloudServer(const QString& ACloudAccountID, const QString& AUsername);

    // ---- Backup, restore, compact
    // None of them renames or replaces a file that another process (a
    // database server) holds open.
    // Copies the open file to every target; True when every copy succeeded.
    // A target that is the data file itself has nothing to do (True). The
    // file is reopened in any case (a failure to reopen is shown and answers
    // False); a copy beside the data file leaves the room its reopening needs.
    bool Backup(const QStringList& ABackupToFiles);
    bool Backup(const QString& ABackupToFile);
    // The automatic backup of a closed data file: three generations in the
    // automatic-backup folder; on a removable drive at most one per day of change.
    static void AutoBackup(const QString& AFileName);
    // Replaces the open file (empty AFileName) or writes the named file from a
    // backup and opens it. The window is asked first whether the open file may
    // close; a refusal does nothing (rrInvalidPassword, as a cancelled
    // password prompt). The backup is decrypted and checked in a private copy
    // first: its password (the open file's own is tried first, then the user
    // is asked) must open it before anything is closed. The copy takes the
    // target's name in one step (XoDBFileReplacement); the file that was
    // there keeps a second name until the restored file opens: the data
    // file's own then goes, another file of that name stays
    // ("<name>[N].<ext>"). A target that another process holds, a copy that
    // fails or a restored file that does not open leaves the target as it
    // was and opens the file that was open again (rrCopyFileFail); where the
    // file that was there cannot take its name again, it is kept beside the
    // target or in the work folder, the user is told where, and the data file
    // that is not back at its name does not open. A restore over a file open
    // on a server opens the restored file through the server.
    TRestoreResult Restore(const QString& ABackupFile, const QString& AFileName = QString());
    // Compacts the open file and reopens it the way it was open.
    void Compact();

    // ---- Names
    // The name of the data file that an automatic backup copies: without
    // "-old", "-old-2" or a "-yymmdd" suffix.
    static QString GetOriginalNameOfAutoBackupFile(const QString& AFileName);
    // The name itself when free, else the first free "name<n>.ext".
    static QString GetUnusedFileName(const QString& AFileName);
    // Where a new data file goes when the program has none yet.
    static QString GetDefaultNewFileName();

    // ---- Copies
    // Readies a whole temporary copy before it takes its name (False with
    // AError stops the copy).
    using TPrepareCopyFunc = std::function<bool(const QString& ACopy, QString& AError)>;
    // Copies ASource to ADest through a temporary file beside ADest, put on
    // the disk and renamed into place (an existing ADest is replaced whole or
    // stays); AError receives the system's message on failure. A name whose
    // file a replacement cut short set aside, which waits to take the name
    // again, is refused (AError says where it is). Only its owner
    // may read the temporary copy, which a copy cut short leaves behind (the
    // next SweepLeftovers of ADest removes it); the copy at its name takes
    // the source's permissions, writable for its owner. APrepare, when given,
    // readies the temporary copy before it takes its name.
    static bool CopyFileSafely(const QString& ASource, const QString& ADest, QString& AError,
                               const TPrepareCopyFunc& APrepare = {});
    // Replaces the copy routine (tests); answers the previous one. An empty
    // function puts the default back.
    using TCopyFileFunc = std::function<bool(const QString& ASource, const QString& ADest, QString& AError)>;
    static TCopyFileFunc SetCopyFileFunc(TCopyFileFunc AFunc);
    // Whether the automatic-backup folder lies on a removable drive (tests
    // replace it); answers the previous test. Empty: the default.
    using TRemovableDriveFunc = std::function<bool(const QString& AFileName)>;
    static TRemovableDriveFunc SetRemovableDriveFunc(TRemovableDriveFunc AFunc);
    // The bytes free for this user in a folder (tests replace it); answers the
    // previous function. Empty: the file system's own answer.
    using TFreeSpaceFunc = std::function<qint64(const QString& AFolder)>;
    static TFreeSpaceFunc SetFreeSpaceFunc(TFreeSpaceFunc AFunc);
    // Installs a watcher of the steps of a restore (tests); answers the previous one.
    using TRestoreStepObserver = std::function<void(TRestoreStep)>;
    static TRestoreStepObserver SetRestoreStepObserver(TRestoreStepObserver AObserver);

    // Installs AutoBackup as the data files' automatic backup.
    static void RegisterAutoBackup();

private:
    bool OpenLocalFile(const QString& AFileName, bool AAllowRetryFormat1);
    bool RepairOrShowWizard(const QString& AFileName, QString& APassword);
    bool CheckToBeOpenedPassword(const QString& APassword);
    // The login on the decrypted copy ACopyName of the encrypted file
    // AFileName: whether it opens with APassword, asking for it (as the
    // password of AFileName) until it does, on one connection to the copy
    // (TXoDBFileBase::CheckWithLogin). False when the user gave up; raises
    // when the copy fails for another reason (EqvDBInvalidFileFormat for a
    // file the program cannot open): the file then stays encrypted.
    bool AskPasswordOfDecryptedCopy(const QString& AFileName, const QString& ACopyName, QString& APassword);
    bool ExecuteSaveAsDialog(QString& AFileName, const QString& AInitialDir);
    bool ExecuteSaveAsCorvellanPIMFileDialog(QString& AFileName);
    // Runs the start form until something is open or it is left without a choice.
    bool RunStartupForm(bool AConnectToServer, bool AConnectToCloud, bool ATerminateOnCancel);
    bool CarryOutStartupChoice(const TXoStartupChoice& AChoice);
    // Stops at the first copy that fails, or that would leave less than
    // AReserve bytes free on the data file's file system.
    // APrepare readies each copy before it takes its name.
    bool BackupToFiles(const QString& ASource, const QStringList& ABackupToFiles, qint64 AReserve,
                       const TPrepareCopyFunc& APrepare = {});
    void StoreRecentFiles();
    void AddRecentFile(const QString& ADataSource, bool ASetMaxCount);
    void ShowInfo(const QString& AText);
    void ShowCannotOpen(const QString& AFileName, const QString& AReason);
    // Opens a file again after the manager closed it (AOpen) and tells the
    // window; an open that fails is shown for AFileName: False.
    bool OpenAgain(const std::function<void()>& AOpen, const QString& AFileName);
    // Closes the open file so that it can be copied to ACopyName (encrypted,
    // as every close of the manager leaves it). A close that fails (a full
    // disk) is shown as the copy's failure and the file opens again: False.
    bool CloseForCopy(const QString& ACopyName);
    void SetBusy(bool ABusy);
    void UpdateAppTitle();
    TXoProc BeforeClosePrevConnProc();

    IXoDBFileMgrClient* FClient;
    bool FAllowRememberFilePassword = false;
    std::unique_ptr<TToBeOpenedXoDBFile> FToBeOpenedXoDBFile;
};
