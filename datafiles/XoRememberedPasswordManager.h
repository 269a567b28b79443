#pragma once

// The program's remembered logins in "LoginInfo.ini" of the data folder: the
// passwords of data files, the user names and passwords of server and hosted
// connections, and the database file last used on a server. Every operation
// reads the file anew and writes it back at once after a change, so program
// instances see each other's last write. Saving an empty secret forgets the
// entry. Main thread only.
//
// Sections and arguments (CRLF is carriage return and line feed; an addition B
// joins an argument A as A + CRLF + B + CRLF, or A alone when B is empty):
//   "File", "History"  the data file's path
//   "Server"           join(server, database file) + "u" / "p": user name / password
//                      join(server, database file + ":" + user) + "p": that user's password
//                      join("", server) + "f": the database file (hex text)
//   "Cloud"            account + "u" / "p": user name / password
//                      join(account, user) + "p": that user's password

#include <QString>

class TXoRememberedPasswordManager {
public:
    TXoRememberedPasswordManager() = delete;

    // The file: "LoginInfo.ini" in the data folder.
    static QString RememberedPasswordsFile();

    static QString GetPasswordForOpenFile(const QString& AFile);
    static void SavePasswordForOpenFile(const QString& AFile, const QString& APassword);
    // Entries earlier versions wrote for every file they opened; nothing writes
    // them any more.
    static QString GetPasswordForHistoryFile(const QString& AFile);
    static void SavePasswordForHistoryFile(const QString& AFile, const QString& APassword);

    static QString GetUsernameForConnectServer(const QString& AServer, const QString& ADatabaseFile);
    static QString GetPasswordForConnectServer(const QString& AServer, const QString& ADatabaseFile);
    static void SaveUsernameAndPasswordForConnectServer(const QString& AServer, const QString& ADatabaseFile,
                                                        const QString& AUsername, const QString& APassword);
    static QString GetPasswordForUser(const QString& AServer, const QString& ADatabaseFile, const QString& AUsername);
    static void SavePasswordForUser(const QString& AServer, const QString& ADatabaseFile, const QString& AUsername,
                                    const QString& APassword);
    // The database file remembered for the server; when there is none (or it
    // cannot be read), the database file of the most recent entry of the
    // recently used list on that server (letter case ignored; hosted accounts
    // and entries without a database file skipped); else empty.
    static QString GetDatabaseFileForConnectServer(const QString& AServer);
    static void SaveDatabaseFileForConnectServer(const QString& AServer, const QString& ADatabaseFile);

    static QString GetUsernameForConnectCloud(const QString& ACloudAccountID);
    static QString GetPasswordForConnectCloud(const QString& ACloudAccountID);
    static void SaveUsernameAndPasswordForConnectCloud(const QString& ACloudAccountID, const QString& AUsername,
                                                       const QString& APassword);
    static QString GetPasswordForCloudUser(const QString& ACloudAccountID, const QString& AUsername);
    static void SavePasswordForCloudUser(const QString& ACloudAccountID, const QString& AUsername,
                                         const QString& APassword);

    // The stored form of a database file: four upper-case hex digits per UTF-16
    // code unit; and back (empty text for anything that does not read back so).
    static QString DatabaseFileToHex(const QString& ADatabaseFile);
    static QString HexToDatabaseFile(const QString& AHex);

    // Makes the data files reach the remembered server and hosted logins
    // (TXoDBFileServices); part of RegisterXoDataFileUnits.
    static void Register();
};
