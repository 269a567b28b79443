#pragma once

#include <QString>
#include <QStringList>

// Splits SQL scripts into statements. A statement ends at the terminator (";"
// at first) outside quoted text ('...' with '' inside, "..." identifiers) and
// outside comments (-- to the end of the line, /* ... */). "SET TERM x" ended
// by the current terminator makes x the terminator; the SET TERM statements
// themselves are not returned. Comments are dropped, each statement is trimmed
// and empty statements are left out. Unterminated quoted text or comments raise
// EConvertError naming the line, so a damaged script runs no statement at all.
class TqvSQLScript {
public:
    static QStringList SplitStatements(const QString& AScript);
};
