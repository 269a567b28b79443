#pragma once

// The open data file of the program: a singleton whose concrete class the
// current format registers at start-up (TXo5FirebirdDBFile), through which every
// part of the program reaches the database. It owns the main connection and one
// connection per worker thread, knows the file's path, password, server, hosted
// account and logged-in user, creates new files (from the template file or from
// the schema script), opens local files and logs into files on a database
// server, checks a file's kind and version and runs in-place minor upgrades,
// tells the registered observers when a file was opened and before it closes,
// and, when a file closes, encrypts it as a whole and makes the automatic backup.
//
// A new file is built under a temporary name beside the target and takes the
// target's name only when it is complete: a failed creation never costs an
// existing file, and a creation cut short (a crash) leaves a temporary file
// whose T_Common.C_CreateOK is false, which is refused when opened. Each
// creation and each open sweeps what interrupted work left beside the same
// file, and an open by the file's name puts back a file that a replacement cut
// short set aside (XoDBFileReplacement); a creation at a name whose file waits
// to be put back so is refused.
//
// New files are copied from the template file beside the program
// (TAppInfo::TemplateFile, built with the program by the same creation
// sequence) when it carries the fingerprint of this program's sequence; a
// missing, unreadable or different template leaves the work to the script.
//
// Class functions (file flag, versions, extension, password rules) are virtual
// and answered by a class's prototype object: TDBFileClass->Prototype().

#include "Exception.h"
#include "Object.h"
#include "XoDBFileServices.h"
#include "qvConnection.h"
#include "qvDomainBase.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TXoDBFileBase;

// ---- Errors ------------------------------------------------------------------------------

class EXoDBFileException : public Exception {
public:
    using Exception::Exception;
};
// The clean-close flag of a file is false and its class checks it.
class EXoDBFileNotCloseOK : public EXoDBFileException {
public:
    using EXoDBFileException::EXoDBFileException;
};
// The file must be upgraded but this login may not do it.
class EXoDBFileCannotUpgrade : public EXoDBFileException {
public:
    using EXoDBFileException::EXoDBFileException;
};
// The file is of an older format and must be upgraded into a new file first.
class EXoDBFileNeedUpgrade : public EXoDBFileException {
public:
    EXoDBFileNeedUpgrade() : EXoDBFileException(QString()) {}
};
// An in-place upgrade of the file's format failed and was rolled back.
class EXoDBFileUpgradeFailed : public EXoDBFileException {
public:
    using EXoDBFileException::EXoDBFileException;
};

// ---- Types -------------------------------------------------------------------------------

// Told after a data file was opened or created and before it closes.
class IXoDBFileObserver {
public:
    virtual ~IXoDBFileObserver() = default;
    virtual void DBFileOpened(TXoDBFileBase* ADBFile) = 0;
    virtual void DBFileClosing(TXoDBFileBase* ADBFile) = 0;
    // The implementing object.
    virtual TObject* GetObject() = 0;
};

// Told by an upgrader how its copy goes; the upgrade dialog implements it.
class IDBFileUpgradeProgressReporter {
public:
    virtual ~IDBFileUpgradeProgressReporter() = default;
    // Shows AState as the state of the upgrade item AItemIndex and makes its
    // row the current one; processes pending events.
    virtual void SetItemState(int32_t AItemIndex, const QString& AState) = 0;
    // Shows the current activity and the progress bar at APosition (0 to 100);
    // processes pending events.
    virtual void SetProgress(const QString& AInfo, int32_t APosition) = 0;
    // The current upgrader finished its copy.
    virtual void UpgradeFinished() = 0;
    // The current upgrader stopped without a copy (cancelled, failed or without a source).
    virtual void UpgradeAborted() = 0;
    // The user wants a plain Firebird file that several users may share.
    virtual bool GetIsPureFirebirdFile() = 0;
};

// One step of the upgrade of an older data file: the copy of a file of the
// previous format into a new file of the format that made the upgrader. The
// upgrade dialog runs it.
class IDBFileUpgrader {
public:
    virtual ~IDBFileUpgrader() = default;
    // Runs the whole copy, reporting through the progress reporter; ends with
    // the reporter's UpgradeFinished, or with UpgradeAborted (and raises what
    // stopped it: the silent abort after Abort).
    virtual void StartUpgrade() = 0;
    // Sets the cancel flag; the running copy checks it between units of work.
    virtual void Abort() = 0;
    // The old file as the user knows it (the display name).
    virtual QString GetOriginalFile() = 0;
    // The captions of the upgrade items, in the upgrader's order.
    virtual QStringList GetUpgradeItemTypes() = 0;
    // Whether the dialog offers the plain-Firebird option.
    virtual bool CanSetIsPureFirebirdFile() = 0;
    virtual bool IsUpgradeItemVisible(int32_t AIndex) = 0;
    // Keeps the reporter (not owned).
    virtual void SetProgressReporter(IDBFileUpgradeProgressReporter* AReporter) = 0;
    // What the finished copy could not carry over, a line each (the old file
    // still holds it); empty when everything was copied.
    virtual QStringList GetLostData() { return {}; }
};

// The upgraders of one upgrade in chain order (not owned).
using TDBFileUpgraderDynArray = std::vector<IDBFileUpgrader*>;

// Writes the first rows of a new file.
using TInitDBFileRecordsProc = std::function<void(TqvConnectionBase* AConn, const QString& APassword)>;
// Opens the older file of an upgrade step; nullptr when it cannot.
using TCreateXoDBFileProc = std::function<std::unique_ptr<TXoDBFileBase>()>;
// Runs just before the previous file's connection closes.
using TXoProc = std::function<void()>;

// The class of a data file: its name, a factory, and a prototype object that
// answers the class functions.
class TXoDBFileClassInfo {
public:
    using TNewInstance = std::function<TXoDBFileBase*()>;
    TXoDBFileClassInfo(const QString& AClassName, TNewInstance ANewInstance);
    ~TXoDBFileClassInfo();
    TXoDBFileClassInfo(const TXoDBFileClassInfo&) = delete;
    TXoDBFileClassInfo& operator=(const TXoDBFileClassInfo&) = delete;

    const QString& ClassName() const { return FClassName; }
    std::unique_ptr<TXoDBFileBase> Create() const;
    // A closed object of the class, made on first use and kept.
    const TXoDBFileBase& Prototype() const;

private:
    QString FClassName;
    TNewInstance FNewInstance;
    mutable std::once_flag FPrototypeOnce;
    mutable std::unique_ptr<TXoDBFileBase> FPrototype;
};
using TDBFileClass = const TXoDBFileClassInfo*;

// Declares a data-file class: ClassType() and the virtual DBFileClassType().
#define XO_DBFILE_CLASS(AClass)                                                                                        \
public:                                                                                                                \
    static TDBFileClass ClassType()                                                                                    \
    {                                                                                                                  \
        static const TXoDBFileClassInfo info(QStringLiteral(#AClass),                                                  \
                                             []() -> TXoDBFileBase* { return new AClass(); });                         \
        return &info;                                                                                                  \
    }                                                                                                                  \
    TDBFileClass DBFileClassType() const override                                                                      \
    {                                                                                                                  \
        return ClassType();                                                                                            \
    }                                                                                                                  \
                                                                                                                       \
private:

// The single row of T_Common, read through the holder it keeps.
class TCommon {
public:
    explicit TCommon(const IDataSetSourcePtr& ADSSource);

    // Empty for a file without the column (format 3).
    QString GUID() const;
    // -32768 when the column is null or missing.
    int16_t Timezone() const;
    QString FileFlag() const;
    int32_t MajorVer() const;
    int32_t MinorVer() const;
    int32_t RevisionVer() const;
    bool CreateOK() const;
    // True for a format without the column.
    bool CloseOK() const;
    // False when the table has no row.
    bool HasRow() const;

private:
    QVariant Value(const char* AFieldName) const;
    IDataSetSourcePtr FDSSource;
};

// The logged-in user as the T_User row gives it.
struct TXoLoginUserInfo {
    int32_t ID = 0;
    QString Name;
    bool Active = false;
    bool Super = false;
    // C_Rights as stored (0 when null).
    uint32_t Rights = 0;
};

// ---- The data file ---------------------------------------------------------------------------

class TXoDBFileBase : public TObject {
public:
    TXoDBFileBase();
    ~TXoDBFileBase() override;

    virtual TDBFileClass DBFileClassType() const = 0;

    // ---- The singleton
    // Frees the current singleton (closing its file) and makes AClass its class.
    static void RegisterSoleClass(TDBFileClass AClass);
    template <class T> static void RegisterSoleClass() { RegisterSoleClass(T::ClassType()); }
    // The singleton; made on first use with ACreate (nullptr while no class is registered).
    static TXoDBFileBase* Sole(bool ACreate = true);
    // True when a data file is open, through a server.
    static bool SoleInNetworkMode();
    static TDBFileClass SoleClass();
    bool IsSole() const;

    // ---- Observers (main thread only)
    static void RegisterObserver(IXoDBFileObserver* AObserver);
    static void UnregisterObserver(IXoDBFileObserver* AObserver);

    // ---- Class functions
    virtual QString GetFileFlag() const = 0;
    virtual int32_t GetMajorVer() const = 0;
    virtual int32_t GetMinorVer() const = 0;
    virtual int32_t GetRevisionVer() const = 0;
    // True: the clean-close flag is written and tested.
    virtual bool RequireCloseOKCheck() const;
    // The text that the real password adds to the user's password.
    virtual QString GetFixedPasswordPart() const = 0;
    virtual int32_t GetMaxRealPasswordLen() const = 0;
    // The extension with its dot.
    virtual QString GetDefaultFileExt() const = 0;
    // The upgrader that turns a file of the previous format into one of this
    // class; nullptr for none.
    virtual std::unique_ptr<IDBFileUpgrader> UpgradeFromFileOfPreviousVer(const TCreateXoDBFileProc& AOriginalDBFile,
                                                                          const QString& AOriginalFile,
                                                                          const QString& ATargetFile) const;
    // The password the database engine gets.
    virtual QString GetRealPassword(const QString& APassword) const = 0;
    // The seed of the whole-file encryption of the class's files.
    virtual int32_t GetEncryptionSeed() const = 0;

    QString GetDefaultFileExtWithoutDot() const;
    // The longest password a user may give.
    int32_t GetMaxPasswordLen() const;
    // The local time's offset from UTC in whole minutes (positive east of Greenwich).
    static int16_t LocalTimezoneOffset();
    // The server's administrator: the name (without a hosted account's prefix)
    // is "SYSDBA", letter case ignored.
    static bool IsSYSDBA(const QString& AUserName, const QString& ACloudAccountID);
    // The attachment folder of a data file: the whole file name plus ".attach/";
    // empty for an empty path; made with its parents when ACreateDir.
    static QString GetDefaultAttachFilePath(const QString& AFilePathName, bool ACreateDir);

    // ---- Opening, creating, closing (each replaces the open file)
    void New(const QString& AFilePathName, const QString& APassword, const TXoProc& ACallProcBeforeClosePrevConn = {});
    // A new file of this class whose first rows AInitDBFileRecordsProc writes;
    // the observers are not told.
    void NewForPrevVer(const QString& AFilePathName, const QString& APassword,
                       const TInitDBFileRecordsProc& AInitDBFileRecordsProc);
    void Open(const QString& AFilePathName, const QString& APassword, const TXoProc& ACallProcBeforeClosePrevConn = {});
    void ConnectToServer(const QString& AServer, const QString& AFilePathName, const QString& AUsername,
                         const QString& AUserPassword, const QString& AFilePassword,
                         const TXoProc& ACallProcBeforeClosePrevConn = {});
    void ConnectToCloudServer(const QString& ACloudAccountID, const QString& AServer, const QString& AFilePathName,
                              const QString& AUsername, const QString& AUserPassword, const QString& AFilePassword,
                              const TXoProc& ACallProcBeforeClosePrevConn = {});
    // AEndSession: the program closes because the user logs off or the system
    // shuts down. A password-protected local file is encrypted then too (without
    // asking and without scrambling its content).
    void Close(const TXoProc& ACallProcBeforeClosePrevConn, bool AEncryptFile, bool AEndSession);
    // Close without encryption.
    void TempClose(const TXoProc& ACallProcBeforeClosePrevConn = {});
    // The mode the open local file had in its encrypted form, which its open
    // decrypted (its clear form is its owner's alone); -1 for none. When the
    // close encrypts the file again, the encrypted file takes this mode (else
    // the mode of the clear file). Forgotten when the file closes.
    void SetEncryptedFileMode(int AMode) { FEncryptedFileMode = AMode; }
    int EncryptedFileMode() const { return FEncryptedFileMode; }
    void TempSetCloseOK(bool ACloseOK);

    // Opens the file on a connection of its own and frees it; raises what
    // opening raises.
    void Check(const QString& AFilePathName, const QString& APassword);
    // The login that asks the user for a password: answers the password typed
    // (APassword) and true, or false when it was cancelled. It gets the check
    // of a password, which the login form runs on each password typed: true
    // once the password is right (or the file fails for another reason, which
    // CheckWithLogin then raises).
    using TLoginFunc = std::function<bool(const std::function<bool(const QString& APassword)>& ACheck,
                                          QString& APassword)>;
    // A login on the file before it is opened by its name (the decrypted copy
    // of a protected file, which takes the file's name only once it succeeded):
    // checks the file as Check does, on one connection, with APassword and
    // then with each password ALogin gives until one is right, so that the
    // file is opened once however often the password is checked. True with
    // the right password in APassword; false when ALogin was cancelled.
    // Raises what the check raises for anything but a wrong password (a file
    // of a newer version, one whose creation did not finish, a damaged one),
    // at once, before a password is asked for; a file not closed properly
    // passes (its open repairs it).
    bool CheckWithLogin(const QString& AFilePathName, QString& APassword, const TLoginFunc& ALogin);
    // Connects to a database on a server (or in a hosted account, with
    // ACloudAccountID) as the user, on a connection of its own, and closes it
    // again; answers the server text that worked. Raises what the connection
    // raises. Leaves the object as it was.
    QString TestConnectToServer(const QString& ACloudAccountID, const QString& AServer, const QString& AFilePathName,
                                const QString& AUsername, const QString& AUserPassword);
    // True only when the file refuses the empty password (EqvDBInvalidPassword).
    bool RequirePassword(const QString& AFilePathName);
    // False when the file opens with the empty password or refuses it only for
    // its password or an unclean close; true for any other failure.
    bool InvalidFileFormat(const QString& AFilePathName);
    // Operations on a closed file.
    void ChangePassword(const QString& AFilePathName, const QString& AOldPassword, const QString& ANewPassword);
    void Compact(const QString& AFilePathName, const QString& AOldPassword, const QString& ANewPassword);
    void Repair(const QString& AFilePathName, const QString& AOldPassword, const QString& ANewPassword);
    // Changes the password of the open file.
    void ChangePassword(const QString& AOldPassword, const QString& ANewPassword);

    // ---- Connections
    // The connection of the calling thread: the main connection on the main
    // thread; a worker thread gets a connection of its own on its first call
    // (to a server file with the logged-in user's name and password).
    TqvConnectionBase* Conn();
    // A worker thread gives up its connection; nothing on the main thread.
    void CloseConn(TqvConnectionBase* AConn);
    // In cloud mode the connection to the local companion file (made when
    // missing); nullptr otherwise.
    TqvConnectionBase* CloudLocalConn();
    TqvConnectionBase* GetCloudLocalConn() { return CloudLocalConn(); }

    // ---- Properties
    const QString& FilePathName() const { return FFilePathName; }
    const QString& Password() const { return FPassword; }
    const QString& UserPassword() const { return FUserPassword; }
    void SetUserPassword(const QString& AValue) { FUserPassword = AValue; }
    bool RepairMode() const { return FRepairMode; }
    void SetRepairMode(bool AValue) { FRepairMode = AValue; }
    const QString& CloudAccountID() const { return FCloudAccountID; }
    void SetCloudAccountID(const QString& AValue) { FCloudAccountID = AValue; }
    const QString& Server() const { return FServer; }
    int32_t UserID() const { return FUserID; }
    // The upper-cased name the logged-in user connected with; empty for a local file.
    const QString& UserName() const { return FUserName; }
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool AValue) { FExclusive = AValue; }
    bool Active() const;
    // The hosted account in cloud mode, else the file name without folder.
    QString FileNameOnly() const;

    // ---- The rows that hold parts of records
    // The tables of the rows that hold parts of records and the views through
    // which the program reads and writes them: changed occurrences,
    // attachments and contact photos as their records may be seen, every
    // user's reminders of the records that may be seen (with the user's own),
    // and the links of the records that may be seen: to groups, to contacts,
    // a contact's to its birthday and anniversary events.
    static const QList<std::pair<QString, QString>>& PartRowsViews();
    // The tables of what users share besides records, groups and labels, and
    // the plain views through which users who are not super users write them
    // (the tables they only read: nobody locks their rows).
    static const QList<std::pair<QString, QString>>& SharedRowsViews();
    // The relation the program names for such a table: its view when the
    // open file has it (and when no file is open: a new file has them); the
    // table itself in a file written before it, which its users still read
    // until the administrator upgrades it, and for any other table. The link
    // tables, which every list of a group reads, are named themselves for a
    // user who may read them (the administrator, super users): their views
    // would show such a user every row, only more slowly. The same for the
    // tables of SharedRowsViews.
    static QString PartRowsRelation(const QString& ATableName);
    QString GUID();
    int16_t Timezone();
    // The attachment folder of the open file (created when missing).
    QString AttachFilePath() { return GetAttachFilePath(true); }
    QString GetAttachFilePath(bool ACreateDir) const;
    bool AttachFileDirExists() const;
    int32_t EncryptionSeed() const { return GetEncryptionSeed(); }
    bool NetworkMode() const { return !FServer.isEmpty(); }
    bool CloudMode() const { return !FCloudAccountID.isEmpty(); }
    // Network mode on the hosted server or on a server with a public address.
    bool InternetMode() const;
    bool ConnectedToLocalServer() const;
    // The logged-in user's row (loaded on first request); nullptr when none.
    const TXoLoginUserInfo* LoginUserInfo();
    // The logged-in user's object (made by the users' unit on the same row as
    // LoginUserInfo); nullptr when nobody is logged in or no users' unit is
    // installed.
    TUser* LoginUser();
    IXoCloudServerCache* CloudServerCache() const { return FCloudServerCache.get(); }
    void FreeCloudServerCache();

    // ---- Recently visited records, synchronisation stamps
    TDomainObject* GetRecentlyVisitedViewSetting(int32_t AInfoTypeID);
    void UpdateLastSyncTime();
    // ANow, or one second after the last synchronisation when ANow is not later
    // than it, so every record written after a synchronisation carries a later stamp.
    TDateTime GetAdjustedCreationTimeOfInfo(TDateTime ANow);
    TDateTime GetAdjustedModifyTimeOfInfo(TDateTime ANow);

    // ---- New files and the template
    // A digest of everything a new file of the class is made from: its kind and
    // version, its schema and the data of its first rows that the installed
    // services give (but the default grid layouts, which every copy takes
    // anew). The template carries the digest of the sequence that made it and
    // is copied only while the digest is this program's.
    QString NewFileFingerprint() const;
    // Makes a template for new files of the class at AFilePathName (replacing
    // it): a new file without password made by the schema script, marked with
    // NewFileFingerprint, whose C_CreateOK stays false until a copy was made a
    // file of its own. Uses neither the singleton nor the open file.
    void MakeTemplateFile(const QString& AFilePathName);
    // ---- Test and format hooks
    // The keys of a table's rows for updates.
    virtual int32_t GetNextID(TqvConnectionBase* AConn, const QString& ATableName);
    virtual void SetNextID(TqvConnectionBase* AConn, const QString& ATableName, int32_t AValue);
    // The clean-close flag in a transaction of its own; never raises.
    void SetCloseOK(TqvConnectionBase* AConn, bool ACloseOK);
    // Whether the file of the given versions can be upgraded in place.
    virtual bool CanMinorUpgrade(int32_t AMajor, int32_t AMinor, int32_t ARevision) const;

protected:
    // Called from a catch block while a file is checked: passes on the errors
    // that already tell what is wrong with the file; any other means a missing
    // table or column, raised as not a data file of this format.
    [[noreturn]] static void RaiseCheckError();

    // ---- Operations of the formats
    // Runs when the singleton's file was opened or created, before the observers hear of it.
    virtual void AfterOpen();
    virtual void CheckDBFile(TqvConnectionBase* AConn, const QString& APassword, const QString& AUsername,
                             const QString& AServer, const QString& ACloudAccountID);
    // Tests the file password once the file is known to be of the class, before
    // anything is upgraded; raises EqvDBInvalidPassword. Empty here.
    virtual void CheckPassword(TqvConnectionBase* AConn, const QString& APassword, const QString& ACloudAccountID);
    // In-place upgrade steps inside the check's transaction.
    virtual void MinorUpgrade(TqvConnectionBase* AConn, int32_t AMajor, int32_t AMinor, int32_t ARevision,
                              const QString& APassword);
    // Makes the empty database file; raises when the file exists.
    virtual void CreateDBFile(const QString& AFilePathName, const QString& APassword) = 0;
    // Runs the schema script.
    virtual void CreateTables(TqvConnectionBase* AConn) = 0;
    // Makes a new file that was built completely ready for work (its settings
    // for safe writing, its content on the disk) before it takes its name.
    virtual void CompleteDBFile(const QString& AFilePathName);
    // The first rows of a new file.
    virtual void InitDBFileRecords(TqvConnectionBase* AConn, const QString& APassword);
    // A new, closed connection of the format's engine.
    virtual std::unique_ptr<TqvConnectionBase> CreateConn() = 0;
    virtual std::unique_ptr<TqvConnectionBase> DoNew(const QString& AFilePathName, const QString& APassword);
    virtual std::unique_ptr<TqvConnectionBase> DoOpen(const QString& AFilePathName, const QString& APassword);
    virtual void OpenConn(const QString& ADataSource, const QString& APassword, TqvConnectionBase* AConn);
    virtual void DoClose();
    virtual void DoChangePassword(const QString& AOldPassword, const QString& ANewPassword);
    virtual void DoChangeFilePassword(const QString& AFilePathName, const QString& AOldPassword,
                                      const QString& ANewPassword, const QString& ARealOldPassword,
                                      const QString& ARealNewPassword);
    virtual void DoCompact(const QString& AFilePathName, const QString& AOldPassword, const QString& ANewPassword,
                           const QString& ARealOldPassword, const QString& ARealNewPassword);
    virtual void DoRepair(const QString& AFilePathName, const QString& AOldPassword, const QString& ANewPassword,
                          const QString& ARealOldPassword, const QString& ARealNewPassword);
    // Opens AConn on a server; AActualServer receives the server name as
    // connected and APassword the password that opened it.
    virtual void TryConnectToServer(TqvConnectionBase* AConn, const QString& ACloudAccountID, const QString& AServer,
                                    const QString& AFilePathName, const QString& AUsername, QString& APassword,
                                    QString& AActualServer);
    // Prepares a new connection to a server file of the hosted account (a worker
    // thread's); empty here.
    virtual void PrepareServerConn(TqvConnectionBase* AConn, const QString& ACloudAccountID);
    // The lines ("name=value") of the recipe that NewFileFingerprint digests.
    virtual void AddNewFileRecipe(QStringList& ARecipe) const;
    // The fingerprint a file carries (empty for none), and marks a file with
    // one (an empty text removes it) inside the running transaction. The base
    // keeps none, so its template is never used.
    virtual QString ReadNewFileFingerprint(TqvConnectionBase* AConn);
    virtual void WriteNewFileFingerprint(TqvConnectionBase* AConn, const QString& AFingerprint);
    // Makes a copy of the template a file of its own, inside the running
    // transaction: a new GUID, the local time-zone offset, C_CreateOK true, the
    // root folders' times now, the default grid layouts of the installed view
    // defaults (the template's builder has none), no fingerprint, and (in the
    // formats with one) the password record of APassword.
    virtual void ResetFileIdentity(TqvConnectionBase* AConn, const QString& APassword);

    // ---- Shared steps
    // The new-file sequence: the empty database under a temporary name beside
    // the target, the schema in one transaction, the first rows (AInitProc, or
    // InitDBFileRecords) and C_CreateOK in a second; then the complete file
    // takes the target's name and is opened there. On failure the temporary
    // file goes and the target is untouched.
    std::unique_ptr<TqvConnectionBase> CreateNewFile(const QString& AFilePathName, const QString& APassword,
                                                     const TInitDBFileRecordsProc& AInitProc);
    // Closes the open file and makes AConn the main connection. ANewLocalFile
    // names the local file AConn is open on: when it is the open file itself, the
    // file is not encrypted or backed up as its previous connection closes.
    void SetConn(std::unique_ptr<TqvConnectionBase> AConn, const TXoProc& ACallProcBeforeClosePrevConn,
                 const QString& ANewLocalFile = QString());
    // The default event and task labels of a new file.
    static void InsertDefaultLabels(TqvConnectionBase* AConn);
    // Whether the file being checked may have its schema changed in place now:
    // a local file always; a server file only when the administrator opens it
    // and no other user is connected.
    bool MayUpgradeInPlace(TqvConnectionBase* AConn, const QString& AUsername, const QString& ACloudAccountID);
    // Runs in-place upgrade work in a transaction of its own (the work may
    // commit and begin another); a failure rolls back what its transaction
    // holds and raises EXoDBFileUpgradeFailed naming the file being checked.
    void RunInPlaceUpgrade(TqvConnectionBase* AConn, const std::function<void()>& AWork);

private:
    // False when the template cannot be used (nothing was changed then).
    bool CreateFromTemplate(const QString& AFilePathName, const QString& APassword,
                            const TXoProc& ACallProcBeforeClosePrevConn);
    void DoConnectToServer(const QString& ACloudAccountID, const QString& AServer, const QString& AFilePathName,
                           const QString& AUsername, const QString& AUserPassword, const QString& AFilePassword,
                           const TXoProc& ACallProcBeforeClosePrevConn);
    void CheckCanMinorUpgrade(TqvConnectionBase* AConn, const QString& AUsername, const QString& ACloudAccountID);
    void CheckCanUpgradeOlderFile(TqvConnectionBase* AConn, const QString& AUsername, const QString& AServer,
                                  const QString& ACloudAccountID);
    void RunMinorUpgrade(TqvConnectionBase* AConn, const TCommon& ACommon, const QString& APassword);
    void NotifyOpened();
    void NotifyClosing();
    void AfterCloseFile(const QString& AFilePathName, const QString& APassword, const QString& AServer,
                        bool ACanEncrypt, bool AEncryptFile, bool AEndSession, int AEncryptedFileMode);
    void EncryptClosedFile(const QString& AFilePathName, const QString& APassword, bool AEncryptContent,
                           int AEncryptedFileMode);
    // The clean-close flag as SetCloseOK writes it, whatever the class.
    void WriteCloseOK(TqvConnectionBase* AConn, bool ACloseOK);
    void ClearState();
    bool IsMainThread() const;
    std::unique_ptr<TqvConnectionBase> CreateThreadConn();
    void SetLoginUser(const IDataSetSourcePtr& ARow);
    void CheckNotCreatingOverOpenFile(const QString& AFilePathName) const;
    // Which views of PartRowsViews the open file has (bit n: view n), and
    // whether its user may read the link tables (bit 30); asked once per
    // connection.
    int PartRowsRelationsOf();

    QString FFilePathName;
    QString FPassword;
    int FEncryptedFileMode = -1;
    QString FUserPassword;
    bool FRepairMode = false;
    std::mutex FThreadConnLock;
    std::map<std::thread::id, std::unique_ptr<TqvConnectionBase>> FThreadConnDict;
    std::map<int32_t, TDomainObjectPtr<>> FRecentlyVisitedViewSettings;
    QString FCloudAccountID;
    QString FServer;
    QString FUserName;
    int32_t FUserID = 1;
    std::unique_ptr<TXoLoginUserInfo> FLoginUserInfo;
    std::shared_ptr<TUser> FLoginUser;
    std::unique_ptr<TqvConnectionBase> FCloudLocalConn;
    std::unique_ptr<IXoCloudServerCache> FCloudServerCache;
    std::unique_ptr<TqvConnectionBase> FConn;
    // RequireCloseOKCheck as the class answered it when FConn was set.
    bool FConnCloseOKCheck = false;
    // PartRowsRelationsOf FConn: -1 not asked yet.
    std::atomic<int> FPartRowsViews{-1};
    bool FExclusive = true;
    // Made by Sole: only the singleton tells observers and encrypts on close.
    bool FIsSole = false;
    // The file being checked, for messages.
    QString FCheckedFilePathName;
    std::thread::id FCreatorThread;
};
