#pragma once

// The start form shown while no data file is open: open or create a local
// file, reopen a recently used one, connect to a server or a hosted account,
// or leave. The file manager shows it modally and reads the result after OK.

#include "qvBaseFrm.h"

#include <functional>

class QMenu;
class QLabel;
class QPushButton;
class QToolButton;

// The file manager's file dialogs: true with the chosen file.
struct TStartupFileDialogs {
    std::function<bool(QString& AFilePathName)> ExecuteOpenDialog;
    std::function<bool(QString& AFilePathName)> ExecuteNewDialog;
};

class TStartupForm : public TqvBaseForm {
    Q_OBJECT
public:
    // With AConnectToServer (or else AConnectToCloud) the connect starts once
    // the form shows, once.
    TStartupForm(QWidget* AOwner, TStartupFileDialogs AFileDialogs, bool AConnectToServer, bool AConnectToCloud);
    ~TStartupForm() override;

    // The choice after OK.
    const QString& FilePathName() const { return FFilePathName; }
    const QString& Server() const { return FServer; }
    const QString& CloudAccountID() const { return FCloudAccountID; }
    const QString& Username() const { return FUsername; }
    const QString& UserPassword() const { return FUserPassword; }
    bool CreateNewFile() const { return FCreateNewFile; }

    QLabel* lblPrompt() const { return FPrompt; }
    QToolButton* btnOpenFile() const { return FOpenFile; }
    QPushButton* btnNewFile() const { return FNewFile; }
    QPushButton* btnExit() const { return FExit; }
    QPushButton* btnConnectToServer() const { return FConnectToServerButton; }
    QPushButton* btnConnectToCloud() const { return FConnectToCloudButton; }
    // The recently used entries; nullptr when there are none.
    QMenu* RecentFilesPopupMenu() const { return FRecentFilesPopupMenu; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    void EndLocalize() override;

private:
    void UpdatePrompt();
    void OpenFileClick();
    void NewFileClick();
    void RecentFileClick(const QString& AEntry);
    void ConnectToServerClick();
    void ConnectToCloudClick();
    void Guarded(void (TStartupForm::*AHandler)());

    TStartupFileDialogs FFileDialogs;
    bool FConnectToServer;
    bool FConnectToCloud;
    QMenu* FRecentFilesPopupMenu = nullptr;
    QString FFilePathName;
    QString FServer;
    QString FCloudAccountID;
    QString FUsername;
    QString FUserPassword;
    bool FCreateNewFile = false;
    QLabel* FPrompt;
    QToolButton* FOpenFile;
    QPushButton* FNewFile;
    QPushButton* FExit;
    QPushButton* FConnectToServerButton;
    QPushButton* FConnectToCloudButton;
};
