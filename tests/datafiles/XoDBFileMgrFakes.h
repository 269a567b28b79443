/*
 * Lets a test drive the file manager without a window, a dialog or a running application. A test
 * assigns callbacks and plain fields on the fakes, runs the manager, then compares the logs,
 * messages and counters they gathered. The client, repair and dialog fakes each keep their own
 * log, so order can be checked within one fake but not between two. The client is created by the
 * test itself, while a scope object registers the other three with the shared services and must
 * outlive the code that uses them.
 */
#pragma once

// Scripted stand-ins for what the file manager asks of the user interface and
// of the repair: each answer is a std::function the test sets (unset: the
// dialog is cancelled, the repair fails), and every call is logged by name.

#include "XoDBFileMgrIntf.h"
#include "XoDBFileMgrServices.h"

#include <QStringList>

#include <functional>
#include <memory>

class TFakeDBFileMgrClient : public IXoDBFileMgrClient {
public:
    // The list is a member of the fake, so the pointer is good only as long as the fake lives; a
    // test can read the same list through Recent.
    TXoRecentFiles* GetRecentFilesItem() override { return &Recent; }
    // Logged before the answer is given, so a refused close also leaves its entry.
    bool CanCloseDBFile() override
    {
        Log << "CanClose";
        return AllowClose;
    }
    void BeforeCloseDBFile() override { Log << "BeforeClose"; }
    // The entry is written before the callback runs, so whatever the callback triggers is logged
    // after "AfterOpen".
    void AfterOpenDBFile() override
    {
        Log << "AfterOpen";
        if (OnAfterOpen)
            OnAfterOpen();
    }
    QObject* GetDialogOwner() override { return nullptr; }

    TXoRecentFiles Recent;
    bool AllowClose = true;
    QStringList Log;
    // Runs when the window is told that a file was opened.
    std::function<void()> OnAfterOpen;
};

class TFakeDBFileRepairService : public IXoDBFileRepairService {
public:
    // The file name is part of the entry, so a test can check which file was handed over.
    // APassword reaches the script by reference, and a value set there goes back to the caller.
    TFileRepairResult Repair(const QString& AFileName, QString& APassword, bool APromptPassword) override
    {
        Log << "Repair:" + AFileName;
        return OnRepair ? OnRepair(AFileName, APassword, APromptPassword) : TFileRepairResult::frrFailure;
    }
    bool ExecuteRepairWizard(const QString& AFile, QString& APassword, QObject*) override
    {
        Log << "Wizard:" + AFile;
        return OnWizard ? OnWizard(AFile, APassword) : false;
    }

    std::function<TFileRepairResult(const QString&, QString&, bool)> OnRepair;
    std::function<bool(const QString&, QString&)> OnWizard;
    QStringList Log;
};

// The scripts receive the caller's own non-const references: what they assign is what the user
// would have typed or picked. With no script set, these arguments stay as the caller passed them.
// The owner object is not passed on to the scripts.
class TFakeDBFileMgrDialogs : public IXoDBFileMgrDialogs {
public:
    bool ExecuteStartupForm(TXoDBFileMgr*, bool AConnectToServer, bool AConnectToCloud, TXoStartupChoice& AChoice,
                            QObject*) override
    {
        Log << "Startup";
        return OnStartup ? OnStartup(AConnectToServer, AConnectToCloud, AChoice) : false;
    }
    bool ExecuteConnectToServerForm(QString& AServer, QString& AFilePathName, QString& AUsername,
                                    QString& AUserPassword, QObject*) override
    {
        Log << "ConnectToServer";
        return OnConnectToServer ? OnConnectToServer(AServer, AFilePathName, AUsername, AUserPassword) : false;
    }
    bool ExecuteConnectToCloudForm(QString& ACloudAccountID, QString& AServer, QString& AFilePathName,
                                   QString& AUsername, QString& AUserPassword, QObject*) override
    {
        Log << "ConnectToCloud";
        return OnConnectToCloud ? OnConnectToCloud(ACloudAccountID, AServer, AFilePathName, AUsername, AUserPassword)
                                : false;
    }
    bool ExecuteQueryOpenReadOnlyFileForm(QString& AFile, QObject*) override
    {
        Log << "ReadOnly";
        return OnReadOnly ? OnReadOnly(AFile) : false;
    }
    // The fake never calls ACheckPasswordFunc itself, it only hands it to the script. A script can
    // therefore return true with a wrong password and leave the rejection to the caller.
    bool ExecuteLoginForm(const QString& AFilePathName, QString& APassword, const QString& ADisplayFilePathName,
                          const TXoCheckPasswordFunc& ACheckPasswordFunc, bool AAllowRememberPassword,
                          QObject*) override
    {
        Log << "Login";
        return OnLogin
                   ? OnLogin(AFilePathName, APassword, ADisplayFilePathName, ACheckPasswordFunc, AAllowRememberPassword)
                   : false;
    }
    // The file password is the one value the script can change here; the connection data is
    // read-only.
    bool ExecuteLoginServerForm(const QString& ACloudAccountID, const QString& AServer, const QString& AFilePathName,
                                const QString& AUsername, const QString& AUserPassword, QString& AFilePassword,
                                QObject*) override
    {
        Log << "LoginServer";
        return OnLoginServer
                   ? OnLoginServer(ACloudAccountID, AServer, AFilePathName, AUsername, AUserPassword, AFilePassword)
                   : false;
    }
    bool ExecuteChangePasswordForm(const QString& AOldPassword, QString& ANewPassword, QObject*) override
    {
        Log << "ChangePassword";
        return OnChangePassword ? OnChangePassword(AOldPassword, ANewPassword) : false;
    }
    bool ExecuteOpenDialog(const TXoFileDialogParams& AParams, QString& AFileName, QObject*) override
    {
        Log << "OpenDialog";
        return OnOpenDialog ? OnOpenDialog(AParams, AFileName) : false;
    }
    bool ExecuteSaveDialog(const TXoFileDialogParams& AParams, QString& AFileName, QObject*) override
    {
        Log << "SaveDialog";
        return OnSaveDialog ? OnSaveDialog(AParams, AFileName) : false;
    }
    // The log gets only the word "Info" and the text goes to Messages, so the order of calls can
    // be compared without the wording. Clearing one list leaves the other as it was.
    void ShowInfo(const QString& AText) override
    {
        Log << "Info";
        Messages << AText;
    }
    // Both directions are logged, so SetBusy(true) followed by SetBusy(false) reads "Busy",
    // "NotBusy".
    void SetBusy(bool ABusy) override { Log << (ABusy ? "Busy" : "NotBusy"); }

    std::function<bool(bool, bool, TXoStartupChoice&)> OnStartup;
    std::function<bool(QString&, QString&, QString&, QString&)> OnConnectToServer;
    // The arguments arrive in the order account ID, server, file path, user name, user password;
    // all are QString&, so the compiler does not notice two that are swapped.
    std::function<bool(QString&, QString&, QString&, QString&, QString&)> OnConnectToCloud;
    std::function<bool(QString&)> OnReadOnly;
    std::function<bool(const QString&, QString&, const QString&, const TXoCheckPasswordFunc&, bool)> OnLogin;
    std::function<bool(const QString&, const QString&, const QString&, const QString&, const QString&, QString&)>
        OnLoginServer;
    std::function<bool(const QString&, QString&)> OnChangePassword;
    std::function<bool(const TXoFileDialogParams&, QString&)> OnOpenDialog;
    std::function<bool(const TXoFileDialogParams&, QString&)> OnSaveDialog;
    QStringList Log;
    QStringList Messages;
};

// Keeps counters instead of a log, so a test sees how often something was requested but not in
// which order.
class TFakeDBFileMgrApplication : public IXoDBFileMgrApplication {
public:
    // Only counts the request; the test process runs on, and so does the code after the call.
    void Terminate() override { ++TerminateCount; }
    void UpdateAppTitle() override {}
    void ShowConnectToServerHelp() override { ++HelpCount; }
    void PostRunUserManager() override { ++RunUserManagerCount; }
    // Reading does not use the value up: a second call gets the same file until the test changes
    // the field.
    QString ToBeOpenedFilePathName() override { return CommandLineFile; }

    int TerminateCount = 0;
    int HelpCount = 0;
    int RunUserManagerCount = 0;
    QString CommandLineFile;
};

// Installs fresh fakes for the life of the object and removes them after.
struct TDBFileMgrFakes {
    // The three fakes exist before the first one is registered, and they are registered without
    // scripts; a test adds these later through the public pointers.
    TDBFileMgrFakes()
        : Repair(std::make_shared<TFakeDBFileRepairService>()), Dialogs(std::make_shared<TFakeDBFileMgrDialogs>()),
          Application(std::make_shared<TFakeDBFileMgrApplication>())
    {
        TXoDBFileMgrServices::SetRepair(Repair);
        TXoDBFileMgrServices::SetDialogs(Dialogs);
        TXoDBFileMgrServices::SetApplication(Application);
    }
    // The body runs before the members are destroyed, so the fakes still exist while the services
    // are cleared. Services installed earlier are not put back.
    ~TDBFileMgrFakes() { TXoDBFileMgrServices::Clear(); }
    // A copy would share the same fakes, and the first of the two to be destroyed would clear the
    // services while the other is still in use.
    TDBFileMgrFakes(const TDBFileMgrFakes&) = delete;
    TDBFileMgrFakes& operator=(const TDBFileMgrFakes&) = delete;

    std::shared_ptr<TFakeDBFileRepairService> Repair;
    std::shared_ptr<TFakeDBFileMgrDialogs> Dialogs;
    std::shared_ptr<TFakeDBFileMgrApplication> Application;
};
