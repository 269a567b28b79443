#pragma once

// The widget side of the file manager's services: the start, connect,
// read-only, login, server-login and change-password dialogs, the file
// dialogs, information boxes and the busy cursor; and the recently used list
// shown as menu items.

#include "XoDBFileMgrIntf.h"
#include "XoDBFileMgrServices.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;

class TXoDBFileMgrDialogsUI : public IXoDBFileMgrDialogs {
public:
    bool ExecuteStartupForm(TXoDBFileMgr* ADBFileMgr, bool AConnectToServer, bool AConnectToCloud,
                            TXoStartupChoice& AChoice, QObject* AOwner) override;
    bool ExecuteConnectToServerForm(QString& AServer, QString& AFilePathName, QString& AUsername,
                                    QString& AUserPassword, QObject* AOwner) override;
    bool ExecuteConnectToCloudForm(QString& ACloudAccountID, QString& AServer, QString& AFilePathName,
                                   QString& AUsername, QString& AUserPassword, QObject* AOwner) override;
    bool ExecuteQueryOpenReadOnlyFileForm(QString& AFile, QObject* AOwner) override;
    bool ExecuteLoginForm(const QString& AFilePathName, QString& APassword, const QString& ADisplayFilePathName,
                          const TXoCheckPasswordFunc& ACheckPasswordFunc, bool AAllowRememberPassword,
                          QObject* AOwner) override;
    bool ExecuteLoginServerForm(const QString& ACloudAccountID, const QString& AServer, const QString& AFilePathName,
                                const QString& AUsername, const QString& AUserPassword, QString& AFilePassword,
                                QObject* AOwner) override;
    bool ExecuteChangePasswordForm(const QString& AOldPassword, QString& ANewPassword, QObject* AOwner) override;
    bool ExecuteOpenDialog(const TXoFileDialogParams& AParams, QString& AFileName, QObject* AOwner) override;
    bool ExecuteSaveDialog(const TXoFileDialogParams& AParams, QString& AFileName, QObject* AOwner) override;
    void ShowInfo(const QString& AText) override;
    void SetBusy(bool ABusy) override;

    // Installs the dialogs and the repair (with its wizard) as the file
    // manager's (TXoDBFileMgrServices).
    static void Register();
};

// Keeps a menu's items in step with the recently used list: one item per
// entry, "&1 " and the entry for the first and so on; choosing an item calls
// AOnChoose with the entry's data-source text.
class TXoRecentFilesMenu : public QObject {
    Q_OBJECT
public:
    TXoRecentFilesMenu(TXoRecentFiles* AList, QMenu* AMenu, std::function<void(const QString&)> AOnChoose);

private:
    void Rebuild();

    QPointer<TXoRecentFiles> FList;
    QPointer<QMenu> FMenu;
    std::function<void(const QString&)> FOnChoose;
};
