#pragma once

// The rules of the start form, the connect dialogs, the read-only question and
// the product's file dialogs that need no screen: what enables OK, how the
// remembered values fill the fields, how a server-information answer is read,
// which recently used entries are offered, the copy name of a read-only file,
// and the filter texts.

#include <QString>
#include <QStringList>

// The fields of the connect-to-server dialog.
struct TServerConnectValues {
    QString ServerID;
    QString Server;
    QString DatabaseFile;
    QString Username;
    QString Password;
    bool RememberPassword = false;
};

class TConnectToServerRules {
public:
    TConnectToServerRules() = delete;

    // "Get Server Info" needs a server ID.
    static bool CanGetServerInfo(const QString& AServerID);
    // Server, database file and user name (trimmed) and the password not empty.
    static bool CanAccept(const TServerConnectValues& AValues);

    // The server changed: an empty database file takes the one remembered for
    // the server.
    static void ServerChanged(TServerConnectValues& AValues);
    // The database file changed: an empty user name takes the one remembered
    // for server and file; then an empty password, with "Remember password",
    // the one remembered for that user.
    static void DatabaseFileChanged(TServerConnectValues& AValues);
    // The user name changed: with "Remember password" the password remembered
    // for that user, when there is one.
    static void UsernameChanged(TServerConnectValues& AValues);

    // The address that asks the server-information endpoint about a server
    // ID: the endpoint setting followed by the ID, or by the ID's hex form when
    // it holds anything but ASCII letters, digits and "-". Empty when the
    // endpoint is neither HTTPS nor plain HTTP to a loopback address: its
    // answer decides where the user's credentials go.
    static QString ServerInfoURL(const QString& AServerID);
    // Reads a server-information answer (lines of the maker-wide options
    // file): the remote (AUseRemoteAddress) or local address becomes the
    // server, with "/" and the port when that is not 3050; a database file in
    // the answer becomes the database file. An address that is not a valid
    // host name or IP literal, or a port outside 1 to 65535, leaves the server
    // as it is. True when anything changed.
    static bool ApplyServerInfo(const QString& AAnswer, bool AUseRemoteAddress, QString& AServer,
                                QString& ADatabaseFile);
    // A host name (labels of letters, digits and "-", at most 253 characters)
    // or an IPv4 or IPv6 literal.
    static bool IsValidHost(const QString& AHost);
};

// The fields of the connect-to-cloud dialog.
struct TCloudConnectValues {
    QString CloudAccountID;
    QString Username;
    QString Password;
    bool RememberPassword = false;
};

class TConnectToCloudRules {
public:
    TConnectToCloudRules() = delete;

    // Exactly two parts joined by "-": a whole number of at least 0 and a
    // part that is not empty.
    static bool IsValidCloudAccountID(const QString& ACloudAccountID);
    // A valid account ID, a user name and a password.
    static bool CanAccept(const TCloudConnectValues& AValues);
    // The values the dialog starts with: the account ID of the options, the
    // user name remembered for it, "Remember password" of the options and,
    // when ticked, the password remembered for that user.
    static TCloudConnectValues InitialValues();
    // The user name changed: with "Remember password" the password remembered
    // for account and user, when there is one.
    static void UsernameChanged(TCloudConnectValues& AValues);
};

class TStartupFormRules {
public:
    TStartupFormRules() = delete;

    // The recently used entries the start form offers, from the options'
    // entries 1 to 5: hosted accounts, server databases, and local files that
    // exist (a relative one taken from the program folder).
    static QStringList RecentFileEntries();
    static QStringList RecentFileEntries(const QStringList& AEntries, const QString& AExePath);
};

class TQueryOpenReadOnlyFileRules {
public:
    TQueryOpenReadOnlyFileRules() = delete;

    // Whether the read-only attribute of the file can be cleared: it is
    // cleared, checked, and set again. False on read-only media.
    static bool CanClearReadOnly(const QString& AFile);
    // The proposed copy: the file's folder and "Copy of" its name.
    static QString ProposedCopyName(const QString& AFile);
};

// The filters ("description|mask") and default extensions of the product's
// file dialogs.
class TXoDialogFilters {
public:
    TXoDialogFilters() = delete;

    static QString OpenXoBackupFileFilter();
    static QString SaveXoBackupFileFilter();
    // Without the dot.
    static QString XoBackupFileDefaultExt();
    static QString SaveXoFileFilter();
    static QString SaveXoFileDefaultExt();
    static QString OpenHolidayFileFilter();
    static QString HolidayFileDefaultExt() { return QStringLiteral("zqk"); }
};
