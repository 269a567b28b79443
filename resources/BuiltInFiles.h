#pragma once

#include <QByteArray>
#include <QString>

// Files built into the program as Qt resources. The schema scripts of the data
// files are ":/sql/FIREBIRDSQL.sql" (the current format) and
// ":/sql/FIREBIRDSQLV3.sql" (format 3): 7-bit text with CR LF line ends, read
// byte for byte as stored.
inline constexpr char BuiltInFirebirdSqlScript[] = ":/sql/FIREBIRDSQL.sql";
inline constexpr char BuiltInFirebirdSqlV3Script[] = ":/sql/FIREBIRDSQLV3.sql";

// Reads a built-in file whole. AFound, when given, tells whether the file
// exists; a missing file answers empty bytes.
QByteArray ReadBuiltInFile(const QString& APath, bool* AFound = nullptr);
