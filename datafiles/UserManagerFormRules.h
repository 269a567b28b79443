#pragma once

// The rules of the user management window that need no screen: which actions
// a selection allows, the texts of a user's line, whether a user may be
// deleted, when the window asks for a new administrator password, and the
// connection text shown below the list.

#include "UserManager.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The actions that need a selected user.
struct TUserManagerActionStates {
    bool Edit = false;
    bool ChangePassword = false;
    bool Delete = false;
    bool CopyToClipboard = false;
};

// What the connection text of an own server is made of.
struct TOwnServerConnectInfo {
    QString ServerID;
    QString HostName;
    QString IPAddress;
    int32_t DBPort = 3050;
    QString FilePathName;
};

class TUserManagerFormRules {
public:
    TUserManagerFormRules() = delete;

    // Edit, change password and copy need a selected user; delete a selected
    // user who is not the administrator.
    static TUserManagerActionStates ActionStates(const std::optional<TXoUserInfo>& ASelected);
    // The line of a user: the pure name, the full name, and "Yes" or "No" for
    // active and connected (the library's texts).
    static QStringList LineTexts(const TXoUserInfo& AUser);
    // The message that refuses to delete the user (a connected user); no
    // value when the user may be deleted.
    static std::optional<QString> DeleteRefusal(const TXoUserInfo& AUser);
    // The question before a delete.
    static QString DeleteQuestion(const TXoUserInfo& AUser);
    // True when the window asks for a new administrator password: connected
    // to the server of this computer, whose stored administrator password is
    // still the factory default (letter case counts), with the prompt option on.
    static bool ShouldPromptChangeSYSDBAPassword(bool AConnectedToLocalServer, const QString& AStoredSYSDBAPassword,
                                                 bool APromptOption);
    // The connection text of the selected user (pure name): the hosted
    // account's text when ACloudAccountID is set, else the own server's; empty
    // without a selection.
    static QString ConnectText(const std::optional<TXoUserInfo>& ASelected, const QString& ACloudAccountID,
                               const TOwnServerConnectInfo& AOwnServer);
};
