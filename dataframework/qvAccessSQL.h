#pragma once

// The SELECT statements the data files send to an Access file, run in memory
// over the tables of an IAccessSource:
//
//   SELECT [DISTINCT] [TOP n] <list> FROM <table> [alias] [, <table> [alias]]...
//          [WHERE <condition>] [ORDER BY <column> [ASC|DESC], ...]
//
// <list> is "*", "alias.*", columns (optionally "alias.column" and "AS name"),
// Count(*), Count(column), Max(column), Min(column) and Sum(column) (an
// aggregate list gives one row). Conditions: AND, OR, NOT, parentheses,
// = <> < > <= >=, IS [NOT] NULL, [NOT] IN (list), [NOT] LIKE 'pattern' (with *
// and ? or % and _), between columns and literals (numbers, 'text', #date#,
// True, False, NULL). Names are compared without regard to case; text is
// compared as Jet does, without regard to case. A yes/no column equals -1 and
// True when yes, 0 and False when no. Anything else raises EqvAccessError
// naming the statement; nothing is ever written.

#include "qvAccessSource.h"

#include <QString>

#include <memory>

class TAccessSQL {
public:
    // The rows of ASQL, a new open row set on its first row.
    static std::unique_ptr<TAccessRowSet> Select(IAccessSource& ASource, const QString& ASQL);
};
