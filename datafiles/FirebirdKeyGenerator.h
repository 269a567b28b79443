#pragma once

// New keys from the database: one Firebird generator per table, "G" + the
// table name without its first letter + "_" + the key column without its
// first two letters (T_Contact and C_ID give G_Contact_ID), stepped by one on
// the calling thread's connection of the open data file. Keys are 32-bit: a
// generator past the largest key raises instead of wrapping.

#include "qvKeyGeneratorBase.h"

class TFirebirdKeyGenerator : public TKeyGeneratorBase {
public:
    int32_t NextID(const QString& ATableName, const QString& AIDFieldName) override;

    // The generator of a table's key column.
    static QString GeneratorName(const QString& ATableName, const QString& AIDFieldName);
    // Registers the class as the key generator singleton's.
    static void Register();
};
