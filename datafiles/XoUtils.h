#pragma once

// Small services of the product layer: the current connection, the legacy
// password encryption of user rows and options, data-source texts with
// remembered logins, the data-file extensions, picker lists, and the filters
// that hide other users' data.

#include "XoTypes.h"

#include <QString>

class TqvConnectionBase;

// The open data file's connection of the calling thread.
TqvConnectionBase* GetConn();

class TXoUtils {
public:
    // AES under the file-kind GUID text (128-bit key, UTF-8 text, hex output).
    // The key is public: this only hides a text from plain sight. The data files
    // write no new passwords this way; it stays to read what older versions
    // stored.
    static QString EncryptPassword(const QString& APassword);
    // The inverse; empty text when the text does not decrypt.
    static QString DecryptPassword(const QString& APassword);

    // Splits a data-source text and fills in the remembered login: for a hosted
    // account its server and database file and the remembered user (as the
    // server knows the name) and password; for a server the remembered user and
    // password of that server and file; a local file gets no user.
    static void ExtractDataSource(const QString& ADataSource, QString& AServer, QString& ADatabaseFile,
                                  QString& AUsername, QString& AUserPassword, QString& ACloudAccountID);

    // The data-file extension of the singleton's class followed by "bak".
    static QString GetDefaultBackupFileExt();
    static QString GetDefaultBackupFileExtWithoutDot();
    // Whether the file's extension (letter case ignored) is one of the data
    // files of the maker's programs.
    static bool XoDBFileExtMatches(const QString& AFileName);

    // The program is minimised, the options ask for the password when it comes
    // back and the open file has one.
    static bool AppLocked();
    static bool CanSetIsPureFirebirdFileOption() { return false; }
    static bool GetNavBarPanelActive(int /*APanel*/) { return true; }
    // The caption of the module's navigation-pane group; empty for any other value.
    static QString GetModuleName(TXoModuleKind AModule);

    // One item per record kind of the open file: its name, key and picture.
    static void FillInfoTypeIconList(TXoImageComboItems& AItems);
    // One item per active user, by display name: the user's full name (or name)
    // and key; the drop-down shows at most ten rows.
    static void FillUserList(TXoImageComboItems& AItems);

    // "(A) AND (B)" of two filters, else the one that is not empty.
    static QString MergeFilter(const QString& AFilter1, const QString& AFilter2);
    // In network mode, for a super user whose file options hide other users'
    // private data: only the user's own and public rows.
    static QString ApplyHideOtherUsersPrivateDataFilter(const QString& ASourceFilter);
    // In network mode, when the file options hide other users' tasks: only the
    // user's own rows.
    static QString ApplyHideOtherUsersTasksFilter(const QString& ASourceFilter);
    static QString ApplyNotSubtaskFilter(const QString& ASourceFilter);
};
