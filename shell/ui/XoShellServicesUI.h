#pragma once

// The questions and messages that the lower layers put to the user through
// interfaces, answered with the program's dialogs:
// - the lost connection to the database server: the reconnect prompt with its
//   Abort button, and the message before the program ends;
// - the wait message behind which a commit with attachments runs;
// - the Retry/Cancel question of a file that cannot be read yet;
// - the question whether to encrypt a data file as it closes, and the
//   administrator's login to the server of this computer;
// - errors of change observers and errors deliberately not raised;
// - what the file manager asks of the application (its end, its title, the
//   connect help, the users command, the file of the command line).

#include "XoDBFileMgrServices.h"
#include "XoDBFileServices.h"
#include "qvFIBConnection.h"

#include <QString>
#include <QStringList>

#include <functional>

class TLostConnectionPromptUI : public IqvLostConnectionPrompt {
public:
    // The message dialog with the single button Abort; ATryReconnect runs 100 ms
    // after it appears and then every 10 seconds until it succeeds (true) or
    // the user aborts (false).
    bool WaitForReconnect(const QString& AText, const std::function<bool()>& ATryReconnect) override;
    void ShowLostConnectionMessage(const QString& AText) override;
    static constexpr int RetrySeconds = 10;
};

class TXoDBFilePromptsUI : public IXoDBFilePrompts {
public:
    bool QueryEncryptFile(const QString& AFilePathName) override;
    bool AskServerAdminLogin(const QString& AServer, bool ATypedIsStoredPassword, TXoServerAdminLogin& ALogin) override;
};

class TXoDBFileMgrApplicationUI : public IXoDBFileMgrApplication {
public:
    // Closes the main window through its normal path (the program ends with it).
    void Terminate() override;
    void UpdateAppTitle() override;
    void ShowConnectToServerHelp() override;
    // The users window, as a queued call once the current handler returned.
    void PostRunUserManager() override;
    QString ToBeOpenedFilePathName() override;
};

class TXoShellServicesUI {
public:
    // Shows AMessage without buttons while ACommit runs (with the busy cursor),
    // then closes; an error of ACommit reaches the caller after the window
    // closed. A commit the window did not run (an answered dialog) runs after it.
    static void ShowCommitMessage(const QString& AMessage, const std::function<void()>& ACommit);
    // Retry (the default) or Cancel; true for Retry.
    static bool AskRetry(const QString& AMessage);
    // The errors of the observers of one change, in one box.
    static void ShowObserverErrors(const QStringList& AErrors);
    // An error deliberately not raised: logged where it happened and shown
    // once the current handler returned; the same message is not stacked
    // while it waits or shows.
    static void ShowHandledError(const QString& AWhere, const QString& AMessage);
};
