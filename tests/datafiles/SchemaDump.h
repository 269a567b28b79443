#pragma once

// A database's schema and rows as sorted text, for golden files and for
// comparing two files made in different ways: the database's page size,
// dialect, character set and write mode; domains, tables (columns in their
// order with types, defaults and nullability, then keys, foreign keys, unique
// and check constraints), views, indexes, triggers and procedures with their
// sources, exceptions, generators with their values, the rights granted to
// triggers, procedures and other users, and every row of every table ordered
// by its key. What differs between two new files by nature is masked: time
// stamps, and the GUID and time-zone offset of T_Common.
//
// Golden files live in tests/data. A test compares with ExpectMatchesGolden;
// with the environment variable PIM_UPDATE_GOLDEN=1 the same test writes the
// golden file from what it got instead (then review the change with git diff).

#include "FbTestDb.h"

#include <QString>

QString DumpDatabase(TFbTestDb& ADb);
// Opens the file as SYSDBA (AUtf8: with the UTF8 connection character set) and dumps it.
QString DumpDatabaseFile(const QString& APath, bool AUtf8 = true);

// Compares a text with the golden file tests/data/<ARefName>. On a difference
// the text is saved in the test output folder and the first differing lines
// are shown. With PIM_UPDATE_GOLDEN=1 the golden file is written instead.
void ExpectMatchesGolden(const QString& AActual, const QString& ARefName);
