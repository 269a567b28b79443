#pragma once

// The SELECT statements the data files send to an Access file, run in memory
// over the tables of an IAccessSource:
//
//   SELECT [DISTINCT] [TOP n] <list> FROM <table> [[AS] alias] [, <table> [alias]]...
//          [INNER JOIN <table> [alias] ON <condition>]...
//          [WHERE <condition>] [ORDER BY <column> [ASC|DESC], ...]
//
// <list> is "*", "alias.*", columns (optionally "alias.column" and "AS name"),
// Count(*), Count(column), Max(column), Min(column) and Sum(column) (a list of
// aggregates gives one row). Conditions: AND, OR, NOT, parentheses,
// = <> != < > <= >=, IS [NOT] NULL, [NOT] IN (list), [NOT] LIKE 'pattern' (with
// * and ? or % and _), between columns and literals (numbers, 'text', #date#,
// True, False, NULL). Names and text are compared without regard to case, as
// the statements written for these files expect; a comparison with NULL is
// never true. A yes/no column equals -1 and True when yes, 0 and False when
// no. Anything else raises EqvAccessError naming the statement; nothing is
// ever written.

#include "qvAccessSource.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// The rows of the tables a statement reads, read from the source once and
// kept (an Access file never changes while it is read).
class TAccessTableCache {
public:
    using TTable = TAccessTable;

    explicit TAccessTableCache(IAccessSource& ASource) : FSource(ASource) {}
    // The table (name compared without regard to case); raises
    // EqvAccessError when the source has no such table.
    const TTable& Table(const QString& ATableName);
    void Clear() { FTables.clear(); }

private:
    IAccessSource& FSource;
    QHash<QString, std::shared_ptr<TTable>> FTables; // by upper-cased name
};

class TAccessSQL {
public:
    // The rows of ASQL, a new open row set on its first row.
    static std::unique_ptr<TAccessRowSet> Select(IAccessSource& ASource, const QString& ASQL);
    // The same, reading tables through ATables.
    static std::unique_ptr<TAccessRowSet> Select(TAccessTableCache& ATables, const QString& ASQL);
};
