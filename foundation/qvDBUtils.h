#pragma once

// The library's rules for null values, blob text, bookmarks and the data-source
// text that names a data file:
// - a local file: its path ("/home/me/My.cvqw", "C:\Data\My.cvqw");
// - a file on a database server: the server, ":" and the database file's path on
//   the server; the server may carry a port as "host/3051" ("dbhost/3051:/data/My.cvqw");
// - a hosted database: "Cloud|", the account ID and "|:".

#include "DateTimeCore.h"

#include <QString>

class TBookmark;
class TDataSet;
class TField;

#include <cstdint>

class TDBUtils {
public:
    static constexpr int32_t DefaultDBPort = 3050;

    static bool IsNullID(int32_t AValue);
    static bool IsNullDate(TDateTime AValue);
    static bool IsNullTime(TDateTime AValue);
    static bool IsNullDateTime(TDateTime AValue);

    // True when the stored bytes of both blob fields are the same (no
    // decompression: compare flagged compressed fields with TCompressedField).
    static bool SameValue(const TField& AField1, const TField& AField2);
    // Moves to the bookmark when the data set reports it valid; never raises.
    static void SafeSetBookmark(TDataSet& ADataSet, const TBookmark& ABookmark);
    // The stored bytes decoded in the legacy code page.
    static QString ReadStringFromBlobField(const TField& AField);
    // Stores the text encoded in the legacy code page.
    static void WriteStringToBlobField(TField& AField, const QString& AText);

    // Server, ":", database file.
    static QString GenerateDataSource(const QString& AServer, const QString& ADBFile);
    // "Cloud|", the account ID, "|:".
    static QString GenerateCloudDataSource(const QString& AAccountID);
    // Begins with "Cloud|" and ends with "|:" (both letter case included).
    static bool IsCloudDataSource(const QString& ADataSource);
    // The account ID of a cloud text; empty for any other text.
    static void ExtractCloudDataSource(const QString& ADataSource, QString& AAccountID);
    // Splits a data-source text into server and database file; a text without a
    // server (a local path, a cloud text) gives an empty server and the whole text
    // as the file. The server is the part before the first ":" when more colons
    // follow ("srv:C:\x.cvqw"), or when one colon joins a server name of two or
    // more characters to a path beginning with "/" ("srv:/data/x.cvqw") or a
    // server with a port to any file ("server/3051:path"); a single
    // letter before one colon is a drive ("C:\x.cvqw"). A part that begins with
    // "/" or holds "\" is a path, never a server. Never raises.
    static void ExtractDataSource(const QString& ADataSource, QString& AServer, QString& ADBFile);
    static bool DataSourceContainsServerInfo(const QString& ADataSource);
    // "host/3051" gives "host" and 3051; without a numeric last part after "/" the
    // host is the whole text and the port 3050.
    static void ExtractServerPort(const QString& AServer, QString& AHost, int32_t& APort);
    // True for "localhost", "127.0.0.1", one of the computer's IPv4 addresses or
    // its host name (letter case ignored).
    static bool IsLocalHostServer(const QString& AServer);
    // A server on this computer with the port of the maker-wide options: the host
    // alone for port 3050, else "host/port"; any other server text unchanged.
    static QString GetRealLocalHostServer(const QString& AServer);
};
