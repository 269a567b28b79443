#pragma once

// What the file manager (TXoDBFileMgr) needs of units that sit above the
// data-file layer or come later: the repair of damaged files and its wizard,
// the start, connect, read-only, login and password dialogs, the file
// dialogs, message boxes, the busy cursor, and the application itself (its
// title, its help, its termination, its command line). Each is a small
// interface that the widget side implements and installs at start-up with
// TXoDBFileMgrServices; tests install fakes. Without one the manager does
// without: no repair (every repair fails), every dialog is cancelled, messages
// go to the handled-error log only, and nothing terminates.

#include "XoDBFileEncryption.h"

#include <QString>

#include <functional>
#include <memory>

class TXoDBFileMgr;
class QObject;

// ---- Repair -------------------------------------------------------------------------------

class IXoDBFileRepairService {
public:
    virtual ~IXoDBFileRepairService() = default;
    // Repairs a damaged data file in place through a temporary copy, setting
    // the damaged file aside first; with APromptPassword asks for the password
    // when the given one does not open it. APassword receives the password that
    // opens the repaired file. frrInvalidPassword: the user gave up at the
    // password prompt.
    virtual TFileRepairResult Repair(const QString& AFileName, QString& APassword, bool APromptPassword) = 0;
    // The repair wizard for the file: True when the file was repaired or
    // restored from a backup, with the password that opens it in APassword.
    virtual bool ExecuteRepairWizard(const QString& AFile, QString& APassword, QObject* AOwner) = 0;
};

// ---- Dialogs ------------------------------------------------------------------------------

// What the start form was closed with (OK): a hosted account, a server
// database, or a local file to open or (ACreateNewFile) to create.
struct TXoStartupChoice {
    QString CloudAccountID;
    QString Server;
    QString FilePathName;
    QString Username;
    QString UserPassword;
    bool CreateNewFile = false;
};

// Decides whether an entered password is right.
using TXoCheckPasswordFunc = std::function<bool(const QString& APassword)>;

// A file dialog of the manager. The filter is in the "description|mask|..."
// form; an empty title is the dialog's default.
struct TXoFileDialogParams {
    QString Title;
    QString Filter;
    // Without the dot.
    QString DefaultExt;
    QString InitialDir;
    // Open: the file must exist; save: ask before overwriting.
    bool MustExistOrPromptOverwrite = true;
};

class IXoDBFileMgrDialogs {
public:
    virtual ~IXoDBFileMgrDialogs() = default;
    // The start form shown while no file is open; AConnectToServer or
    // AConnectToCloud start the connect at once. True on OK with the choice.
    virtual bool ExecuteStartupForm(TXoDBFileMgr* ADBFileMgr, bool AConnectToServer, bool AConnectToCloud,
                                    TXoStartupChoice& AChoice, QObject* AOwner) = 0;
    // The connect-to-server dialog; all four values in and out. True on OK
    // (the dialog has tried the connection).
    virtual bool ExecuteConnectToServerForm(QString& AServer, QString& AFilePathName, QString& AUsername,
                                            QString& AUserPassword, QObject* AOwner) = 0;
    // The connect-to-cloud dialog: the account in and out, its server and
    // database path out, the user (with the account prefix on the way out) and
    // password in and out. True on OK.
    virtual bool ExecuteConnectToCloudForm(QString& ACloudAccountID, QString& AServer, QString& AFilePathName,
                                           QString& AUsername, QString& AUserPassword, QObject* AOwner) = 0;
    // What to do with a read-only data file: clear the attribute (AFile stays)
    // or open a writable copy (AFile becomes the copy). False on Cancel.
    virtual bool ExecuteQueryOpenReadOnlyFileForm(QString& AFile, QObject* AOwner) = 0;
    // The password of a local data file. ACheckPasswordFunc decides whether it
    // is right; without one the data-file singleton checks it by opening the
    // file. ADisplayFilePathName: the name shown (empty: AFilePathName). With
    // AAllowRememberPassword the remember box is offered. True with the
    // password on OK.
    virtual bool ExecuteLoginForm(const QString& AFilePathName, QString& APassword, const QString& ADisplayFilePathName,
                                  const TXoCheckPasswordFunc& ACheckPasswordFunc, bool AAllowRememberPassword,
                                  QObject* AOwner) = 0;
    // The file password of a database on a server or in a hosted account.
    virtual bool ExecuteLoginServerForm(const QString& ACloudAccountID, const QString& AServer,
                                        const QString& AFilePathName, const QString& AUsername,
                                        const QString& AUserPassword, QString& AFilePassword, QObject* AOwner) = 0;
    // The new password of the open file; True with it on OK.
    virtual bool ExecuteChangePasswordForm(const QString& AOldPassword, QString& ANewPassword, QObject* AOwner) = 0;
    // The file dialogs; True with the chosen file on OK.
    virtual bool ExecuteOpenDialog(const TXoFileDialogParams& AParams, QString& AFileName, QObject* AOwner) = 0;
    virtual bool ExecuteSaveDialog(const TXoFileDialogParams& AParams, QString& AFileName, QObject* AOwner) = 0;
    // An information box.
    virtual void ShowInfo(const QString& AText) = 0;
    // The busy cursor on or off.
    virtual void SetBusy(bool ABusy) = 0;
};

// ---- The application ------------------------------------------------------------------------

class IXoDBFileMgrApplication {
public:
    virtual ~IXoDBFileMgrApplication() = default;
    // Ends the program (after the start form was left without a choice).
    virtual void Terminate() = 0;
    // The main window's title follows the open file.
    virtual void UpdateAppTitle() = 0;
    // Shows the help topic of the connect-to-server dialog.
    virtual void ShowConnectToServerHelp() = 0;
    // Has the main window run its users command (after a new file went to the
    // local server).
    virtual void PostRunUserManager() = 0;
    // The data file named on the command line; empty when none or missing.
    virtual QString ToBeOpenedFilePathName() = 0;
};

// ---- The installed services -------------------------------------------------------------------

class TXoDBFileMgrServices {
public:
    static IXoDBFileRepairService* Repair();
    static void SetRepair(std::shared_ptr<IXoDBFileRepairService> AValue);
    static IXoDBFileMgrDialogs* Dialogs();
    static void SetDialogs(std::shared_ptr<IXoDBFileMgrDialogs> AValue);
    static IXoDBFileMgrApplication* Application();
    static void SetApplication(std::shared_ptr<IXoDBFileMgrApplication> AValue);
    // Removes every installed service.
    static void Clear();
};
