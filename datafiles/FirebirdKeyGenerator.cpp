/*
 * Builds a Firebird generator name from a table and its key column, and takes the next key from
 * that generator over the open data file's connection. Register makes this class the one behind
 * the key generator singleton.
 */
#include "FirebirdKeyGenerator.h"

#include "Format.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvFIBConnection.h"

#include <limits>

QString TFirebirdKeyGenerator::GeneratorName(const QString& ATableName, const QString& AIDFieldName)
{
    return QStringLiteral("G") + ATableName.mid(1) + QLatin1Char('_') + AIDFieldName.mid(2);
}

int32_t TFirebirdKeyGenerator::NextID(const QString& ATableName, const QString& AIDFieldName)
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    // The cast also yields null for a null connection, so one test covers no file object, no
    // connection and a connection of another kind.
    auto* conn = dbFile ? dynamic_cast<TqvFIBConnection*>(dbFile->Conn()) : nullptr;
    if (!conn)
        throw EInvalidOperation(QStringLiteral("New keys need an open Firebird data file"));
    const QString generator = GeneratorName(ATableName, AIDFieldName);
    const int64_t value = conn->Gen_ID(generator);
    // Tested while still 64 bits wide: a plain cast would turn 2147483648 into a negative key.
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        throw EqvDBException(Format(TXoRSStore::Sole()->KeyGeneratorOverflowFmt(), ATableName, generator));
    return static_cast<int32_t>(value);
}

void TFirebirdKeyGenerator::Register()
{
    TKeyGeneratorBase::RegisterSoleClass<TFirebirdKeyGenerator>();
}
