#pragma once

// What the data-file layer needs of units that sit above it or come later: the
// record model (record kinds, calendars and their arithmetic, custom fields,
// view settings), the views (default grid layouts), the shell (module names,
// the minimised state), and the later units of this layer (whole-file
// encryption, automatic backup, remembered passwords, file options, users, the
// hosted server, module passwords, the application timer and status shower,
// the questions put to the user, the windows of upgrades). Each is
// a small interface that its unit implements and installs at start-up with
// TXoDBFileServices; without one the data files do without (see each getter).
// Tests install fakes.

#include "DataSetSource.h"
#include "DateTimeCore.h"
#include "Object.h"
#include "XoTypes.h"
#include "qvDomainBase.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IDBUserManager;
class TqvConnectionBase;
class TqvFIBDatabase;
class TUser;
class TXoDBFileBase;

// ---- Record model ----------------------------------------------------------------------

// A calendar system: its fixed GUID (braces) and whether it is the Gregorian one.
struct TXoCalendarSystemInfo {
    QString CalendarGUID;
    bool IsGregorian = false;
};

// A record kind whose rows hold secrets: its table (or view) and the columns
// that hold the secrets, encrypted under the file password.
struct TXoPasswordKindInfo {
    QString TableName;
    QStringList PasswordFieldNames;
};

// A record kind as pickers list it.
struct TXoInfoTypeInfo {
    int32_t InfoTypeID = 0;
    QString DisplayName;
    int ImageIndex = -1;
};

class IXoRecordModel {
public:
    virtual ~IXoRecordModel() = default;
    // The fixed GUIDs (braces) of the eleven record kinds in their order:
    // contact, event, task, diary, note, sticky note, password, software
    // registration code, e-mail account, FTP account, favourite URL.
    virtual QStringList InfoTypeGUIDs() = 0;
    // The calendar systems in registry order.
    virtual QList<TXoCalendarSystemInfo> CalendarSystems() = 0;
    // The record kinds with secrets in this order: password, software
    // registration code, e-mail account, FTP account, favourite URL.
    virtual QList<TXoPasswordKindInfo> PasswordKinds() = 0;
    // A stored secret's clear text under the password; no value when it does
    // not decrypt. EncodeSecret gives the stored form of a clear text.
    virtual std::optional<QString> DecodeSecret(const QString& AStoredText, const QString& APassword) = 0;
    virtual QString EncodeSecret(const QString& APlainText, const QString& APassword) = 0;
    // The record kinds of the open file in the info-type manager's order.
    virtual QList<TXoInfoTypeInfo> InfoTypes() = 0;
    // The saved view of the recently visited records of a kind for the login
    // user (made for the file when it has none yet); nullptr when there is none.
    virtual TDomainObjectPtr<> CreateRecentlyVisitedViewSetting(int32_t AInfoTypeID) = 0;
};

// ---- Views ----------------------------------------------------------------------------

class IXoViewDefaults {
public:
    virtual ~IXoViewDefaults() = default;
    // The default grid layouts (their XML text) that a new file stores.
    virtual QString CalendarTaskPaneGridViewSetting() = 0;
    virtual QString GlobalSearchResultGridViewSetting() = 0;
};

// ---- Shell ----------------------------------------------------------------------------

class IXoShell {
public:
    virtual ~IXoShell() = default;
    // The caption of the module's group in the navigation pane.
    virtual QString GetModuleName(TXoModuleKind AModule) = 0;
    virtual bool AppMinimized() = 0;
};

// ---- Whole-file encryption, backup, status ------------------------------------------------

class IXoDBFileEncryption {
public:
    virtual ~IXoDBFileEncryption() = default;
    // Encrypts a closed data file in place under its password; AEncryptContent
    // also scrambles its content. The encrypted file takes the mode AMode (-1:
    // the mode the file has). Raises on failure.
    virtual void Encrypt(const QString& AFilePathName, const QString& APassword, bool AEncryptContent,
                         int AMode) = 0;
};

class IXoAutoBackup {
public:
    virtual ~IXoAutoBackup() = default;
    // The automatic backup of a data file that was just closed.
    virtual void AutoBackup(const QString& AFilePathName) = 0;
};

// Shows a passing status text (the tray balloon of the main window).
class IAppStatusShower {
public:
    virtual ~IAppStatusShower() = default;
    virtual void ShowStatus(const QString& AMsg) = 0;
    virtual void HideStatus() = 0;
};

class IXoAppTimer {
public:
    virtual ~IXoAppTimer() = default;
    // When the open file was opened; the null date 3000000.0 while none is open.
    virtual void SetFileOpenedTime(TDateTime AValue) = 0;
};

// ---- Remembered passwords -------------------------------------------------------------------

class IXoRememberedPasswords {
public:
    virtual ~IXoRememberedPasswords() = default;
    virtual QString GetUsernameForConnectServer(const QString& AServer, const QString& ADatabaseFile) = 0;
    virtual QString GetPasswordForConnectServer(const QString& AServer, const QString& ADatabaseFile) = 0;
    virtual QString GetUsernameForConnectCloud(const QString& ACloudAccountID) = 0;
    virtual QString GetPasswordForConnectCloud(const QString& ACloudAccountID) = 0;
};

// ---- File options of the open file ---------------------------------------------------------

class IXoFileOptions {
public:
    virtual ~IXoFileOptions() = default;
    // The file may be used by several users at once and is kept as a plain
    // Firebird file: it is not encrypted when it closes.
    virtual bool IsPureFirebirdFile() = 0;
    // The time of the last synchronisation kept in the global file options.
    virtual bool HasLastSyncTime() = 0;
    virtual TDateTime LastSyncTime() = 0;
    // Stores the time, marks it as known and saves the options.
    virtual void SetLastSyncTime(TDateTime AValue) = 0;
    // Empties the file password and its time stamp that earlier versions kept
    // in the global file options, and saves them (on the calling thread's
    // connection, inside its running transaction).
    virtual void ClearStoredFilePassword() = 0;
    // The login user's file options.
    virtual bool HideOtherUsersPrivateData() = 0;
    virtual bool HideOtherUsersTasks() = 0;
};

// ---- Users ----------------------------------------------------------------------------------

class IXoUsers {
public:
    virtual ~IXoUsers() = default;
    // The user object of a T_User row (the current row of ARow). Shared, so
    // that its holder needs nothing of the users' unit to free it.
    virtual std::shared_ptr<TUser> CreateUser(const IDataSetSourcePtr& ARow) = 0;
};

// Keeps the server accounts and the T_User rows of the open file in step.
class IXoUserManager {
public:
    virtual ~IXoUserManager() = default;
    // Sets the user's password on the server and in the user's row;
    // ASelfChange: the logged-in user changes the own password. Raises what the
    // server raises.
    virtual void ChangeUserPassword(const QString& AUsername, const QString& APassword, bool ASelfChange) = 0;
};

// ---- Hosted server --------------------------------------------------------------------------

// What the data files read of the hosted server's cache of an account.
class IXoCloudServerCache {
public:
    virtual ~IXoCloudServerCache() = default;
    // The rows of T_GlobalFileOptions.
    virtual IDataSetSourcePtr GlobalFileOptions() = 0;
    // The rows of T_EventLabel and of T_TaskLabel, every column, ordered by
    // C_ID, deleted labels included: the labels as they were when the account
    // was connected.
    virtual IDataSetSourcePtr EventLabels() = 0;
    virtual IDataSetSourcePtr TaskLabels() = 0;
};

class IXoCloudServices {
public:
    virtual ~IXoCloudServices() = default;
    virtual std::unique_ptr<IXoCloudServerCache> CreateCloudServerCache(TqvConnectionBase* AConn) = 0;
    // The server user manager of an account of the hosted server.
    virtual std::shared_ptr<IDBUserManager> CreateCloudUserManager(TqvFIBDatabase* ADatabase,
                                                                   const QString& ACloudAccountID) = 0;
    // The server and database file of an account.
    virtual void GetCloudServer(const QString& ACloudAccountID, QString& AServer, QString& ADatabaseFile) = 0;
};

// ---- Module passwords -------------------------------------------------------------------------

class IXoModulePasswords {
public:
    virtual ~IXoModulePasswords() = default;
    // Takes the new file password as the password of its blob and stores the
    // blob again (on the calling thread's connection, inside its running
    // transaction).
    virtual void ChangeMainPassword(const QString& ANewPassword) = 0;
};

// ---- Questions to the user --------------------------------------------------------------------

// How the administrator logs into a local server that refused the typed password.
struct TXoServerAdminLogin {
    // The password the server's administrator has now.
    QString CurrentPassword;
    // Change the server's administrator password to the typed one afterwards.
    bool ChangeToTypedPassword = false;
};

class IXoDBFilePrompts {
public:
    virtual ~IXoDBFilePrompts() = default;
    // "Do you want to encrypt the file '%0:s'?" (Yes is the default answer).
    virtual bool QueryEncryptFile(const QString& AFilePathName) = 0;
    // The local server refused the administrator's typed password. Asks for the
    // password the server has now and whether to change it to the typed one
    // (offered only when ATypedIsStoredPassword: the typed password is the one
    // stored in the maker-wide options). False when the user cancels.
    virtual bool AskServerAdminLogin(const QString& AServer, bool ATypedIsStoredPassword,
                                     TXoServerAdminLogin& ALogin) = 0;
};

// ---- Calendars ---------------------------------------------------------------------------------

// The two calendar systems of the program.
enum class TXoCalendarSystem { csGregorian, csLunar };

// The calendar arithmetic that the upgrades need.
class IXoCalendarArithmetic {
public:
    virtual ~IXoCalendarArithmetic() = default;
    // The whole years between the calendar years of two dates, counted in the
    // calendar system (absolute value).
    virtual int32_t YearsBetween(TXoCalendarSystem ACalendar, TDateTime ADate1, TDateTime ADate2) = 0;
};

// ---- Custom fields -------------------------------------------------------------------------------

// The custom-field definitions kept in a data file, as far as the upgrades
// write them. Both take the contact fields' titles in order: field n is the
// text field of contacts in the column "C_Custom" + n.
class IXoCustomFields {
public:
    virtual ~IXoCustomFields() = default;
    // The stored text (T_GlobalFileOptions.C_CustomFields) of a list that
    // holds exactly these fields.
    virtual QString ContactCustomFieldsText(const QStringList& ATitles) = 0;
    // Adds the fields to the file open on AConn: a column of T_Contact each,
    // and their definitions stored in the file. Called outside a transaction:
    // each schema step commits on its own. Raises when a field cannot be added.
    virtual void AddContactCustomFields(TqvConnectionBase* AConn, const QStringList& ATitles) = 0;
};

// ---- The windows of upgrades -------------------------------------------------------------------

class IDBFileUpgrader;
using TXoProgressProc = std::function<void(int APosition, int AMax)>;

// What the upgrades show the user and ask of him; the widget side installs it.
class IXoDBFileUpgradeUI {
public:
    virtual ~IXoDBFileUpgradeUI() = default;
    // An information box.
    virtual void ShowInformation(const QString& AText) = 0;
    // The save dialog for the name of a new file (the filter in the
    // "description|mask" form); empty when the user cancelled.
    virtual QString AskNewFileName(const QString& AFilter, const QString& AProposedFileName) = 0;
    // Asks the password of an older file; ADBFile is the file's object of its
    // own class, which checks a password (Check). False when the user cancelled.
    virtual bool AskPassword(const QString& AFileName, TXoDBFileBase* ADBFile, QString& APassword) = 0;
    // Shows the upgrade dialog for the upgraders, which the user starts
    // there; true when it closed after the last one finished.
    virtual bool ExecuteUpgradeForm(const std::vector<IDBFileUpgrader*>& AUpgraders,
                                    bool AShowIsPureFirebirdFileOption) = 0;
    // The busy cursor.
    virtual void SetBusy(bool ABusy) = 0;
    // Runs AWork in the busy window with the text AInfo; AWork moves its
    // progress bar through the procedure it gets. An error of AWork reaches
    // the caller.
    virtual void RunBusy(const QString& AInfo, const std::function<void(const TXoProgressProc&)>& AWork) = 0;
};

// ---- The installed services ---------------------------------------------------------------

class TXoDBFileServices {
public:
    // Each getter answers nullptr while none is installed; the callers then do
    // without (no encryption, backup, prompt or status text; file options read
    // as their defaults; no user objects; upgrades run without windows and
    // answer no question). A new file needs the record model; the upgrade
    // steps that need calendar arithmetic or custom fields fail without them.
    static IXoRecordModel* RecordModel();
    static void SetRecordModel(std::shared_ptr<IXoRecordModel> AValue);
    static IXoViewDefaults* ViewDefaults();
    static void SetViewDefaults(std::shared_ptr<IXoViewDefaults> AValue);
    static IXoShell* Shell();
    static void SetShell(std::shared_ptr<IXoShell> AValue);
    static IXoDBFileEncryption* Encryption();
    static void SetEncryption(std::shared_ptr<IXoDBFileEncryption> AValue);
    static IXoAutoBackup* AutoBackup();
    static void SetAutoBackup(std::shared_ptr<IXoAutoBackup> AValue);
    static IAppStatusShower* StatusShower();
    static void SetStatusShower(std::shared_ptr<IAppStatusShower> AValue);
    static IXoAppTimer* AppTimer();
    static void SetAppTimer(std::shared_ptr<IXoAppTimer> AValue);
    static IXoRememberedPasswords* RememberedPasswords();
    static void SetRememberedPasswords(std::shared_ptr<IXoRememberedPasswords> AValue);
    static IXoFileOptions* FileOptions();
    static void SetFileOptions(std::shared_ptr<IXoFileOptions> AValue);
    static IXoUsers* Users();
    static void SetUsers(std::shared_ptr<IXoUsers> AValue);
    static IXoUserManager* UserManager();
    static void SetUserManager(std::shared_ptr<IXoUserManager> AValue);
    static IXoCloudServices* Cloud();
    static void SetCloud(std::shared_ptr<IXoCloudServices> AValue);
    static IXoModulePasswords* ModulePasswords();
    static void SetModulePasswords(std::shared_ptr<IXoModulePasswords> AValue);
    static IXoDBFilePrompts* Prompts();
    static void SetPrompts(std::shared_ptr<IXoDBFilePrompts> AValue);
    static IXoCalendarArithmetic* CalendarArithmetic();
    static void SetCalendarArithmetic(std::shared_ptr<IXoCalendarArithmetic> AValue);
    static IXoCustomFields* CustomFields();
    static void SetCustomFields(std::shared_ptr<IXoCustomFields> AValue);
    static IXoDBFileUpgradeUI* UpgradeUI();
    static void SetUpgradeUI(std::shared_ptr<IXoDBFileUpgradeUI> AValue);
    // Removes every installed service.
    static void Clear();
};
