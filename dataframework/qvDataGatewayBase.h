#pragma once

// The table gateway: class methods that build a SELECT statement for one table
// and answer its rows as a data holder of the kind asked (reader, offline copy,
// online row set). Gateways of the record kinds derive from it and add their
// own queries; mappers load the row of a key through Find.
//
// Table, column and ORDER BY texts are put into the statements unchanged: they
// come from the program, never from the user. Values are written with the
// connection's literal functions.

#include "DataSetSource.h"
#include "qvConnection.h"
#include "qvTypes.h"

#include <QString>
#include <QVariant>

class TDataGateway {
public:
    // "SELECT <columns> FROM <table> [ORDER BY <order>]".
    static IDataSetSourcePtr FindAll(TqvConnectionBase* AConn, const QString& ATableName, TqvDataSetType ADataSetType,
                                     const QString& AColumns = QStringLiteral("*"),
                                     const QString& AOrderByColumns = QString());
    // The row of a key.
    static IDataSetSourcePtr Find(TqvConnectionBase* AConn, const QString& ATableName, const QString& AKeyFieldName,
                                  int32_t AKey, TqvDataSetType ADataSetType,
                                  const QString& AColumns = QStringLiteral("*"));
    // The rows of the keys; no keys match no row.
    static IDataSetSourcePtr FindByKeys(TqvConnectionBase* AConn, const QString& ATableName,
                                        const QString& AKeyFieldName, const TIntegerDynArray& AKeys,
                                        TqvDataSetType ADataSetType, const QString& AColumns = QStringLiteral("*"));
    // The rows of a condition; an empty condition gives every row.
    static IDataSetSourcePtr FindByWhere(TqvConnectionBase* AConn, const QString& ATableName, const QString& AWhere,
                                         TqvDataSetType ADataSetType, const QString& AColumns = QStringLiteral("*"),
                                         const QString& AOrderByColumns = QString());
    static IDataSetSourcePtr FindByFieldValue(TqvConnectionBase* AConn, const QString& ATableName,
                                              const QString& AFieldName, int32_t AFieldValue,
                                              TqvDataSetType ADataSetType,
                                              const QString& AColumns = QStringLiteral("*"));
    static IDataSetSourcePtr FindByFieldValue(TqvConnectionBase* AConn, const QString& ATableName,
                                              const QString& AFieldName, const QString& AFieldValue,
                                              TqvDataSetType ADataSetType,
                                              const QString& AColumns = QStringLiteral("*"));
    // Whether a row meets the condition (the statement reads one row at most).
    static bool ExistsByWhere(TqvConnectionBase* AConn, const QString& ATableName, const QString& AWhere,
                              const QString& AColumns = QStringLiteral("*"));
    static bool FieldValueExists(TqvConnectionBase* AConn, const QString& ATableName, const QString& AFieldName,
                                 const QString& AFieldValue);
    // A field of the row of a key; Null when no row has the key.
    static QVariant GetFieldValue(TqvConnectionBase* AConn, const QString& ATableName, const QString& AKeyFieldName,
                                  int32_t AKey, const QString& AFieldName);

    // The statements the methods above run.
    static QString FindAllSQL(const QString& ATableName, const QString& AColumns, const QString& AOrderByColumns);
    static QString FindSQL(const QString& ATableName, const QString& AKeyFieldName, int32_t AKey,
                           const QString& AColumns);
    static QString FindByKeysSQL(TqvConnectionBase* AConn, const QString& ATableName, const QString& AKeyFieldName,
                                 const TIntegerDynArray& AKeys, const QString& AColumns);
    static QString FindByWhereSQL(const QString& ATableName, const QString& AWhere, const QString& AColumns,
                                  const QString& AOrderByColumns);
    static QString ExistsByWhereSQL(TqvConnectionBase* AConn, const QString& ATableName, const QString& AWhere,
                                    const QString& AColumns);

    // The most keys one IN list holds; longer key lists are split into lists
    // joined by OR (the engine refuses longer lists).
    static constexpr int MaxInListSize = 1500;
};
