/*
 * Puts together SELECT statements as text and runs them on the connection passed in, keeping no
 * state between calls. The methods that run a query get their text from a matching method ending
 * in SQL, either directly or by way of FindByWhere or ExistsByWhere, so a statement can also be
 * had without running it. Lookups by a field's value just build a condition and hand it to those
 * two. The existence checks and GetFieldValue look at the returned holder's position to tell
 * whether a row came back.
 */
#include "qvDataGatewayBase.h"

#include "Format.h"
#include "qvStrUtils.h"

namespace {

// With "Name" this gives "ORDER BY Name". With no columns it gives empty text, so the statement
// around it simply ends in a space.
QString OrderByClause(const QString& AOrderByColumns)
{
    return AOrderByColumns.isEmpty() ? QString() : Format(QStringLiteral("ORDER BY %s"), AOrderByColumns);
}

// Bof alone is also true on the first row of a filled set; both flags together mean that there is
// no row.
bool HasRows(const IDataSetSourcePtr& AHolder)
{
    return !(AHolder->Bof() && AHolder->Eof());
}

} // namespace

QString TDataGateway::FindAllSQL(const QString& ATableName, const QString& AColumns, const QString& AOrderByColumns)
{
    // The number before the colon is the zero-based argument index, so the table comes first as an
    // argument but second in the text. "T", "A,B" and "A" give "SELECT A,B FROM T ORDER BY A".
    return Format(QStringLiteral("SELECT %1:s FROM %0:s %2:s"), ATableName, AColumns, OrderByClause(AOrderByColumns));
}

QString TDataGateway::FindSQL(const QString& ATableName, const QString& AKeyFieldName, int32_t AKey,
                              const QString& AColumns)
{
    return Format(QStringLiteral("SELECT %3:s FROM %0:s WHERE %1:s = %2:d"), ATableName, AKeyFieldName, AKey, AColumns);
}

QString TDataGateway::FindByKeysSQL(TqvConnectionBase* AConn, const QString& ATableName, const QString& AKeyFieldName,
                                    const TIntegerDynArray& AKeys, const QString& AColumns)
{
    // "IN ()" is not valid SQL, so an empty key list gets a condition that is false for any row
    // while the columns stay as asked.
    if (AKeys.isEmpty())
        return Format(QStringLiteral("SELECT %1:s FROM %0:s WHERE 1<>1"), ATableName, AColumns);
    // 1500 keys still fit the single list below; 1501 come here. KeysToInCondition receives the
    // field name and returns the whole condition, so this template has no IN of its own.
    if (AKeys.size() > MaxInListSize)
        return Format(QStringLiteral("SELECT %2:s FROM %0:s WHERE %1:s"), ATableName,
                      AConn->KeysToInCondition(AKeyFieldName, AKeys, MaxInListSize), AColumns);
    // Keys 3 and 7 on field Id give "Id IN (3,7)".
    return Format(QStringLiteral("SELECT %3:s FROM %0:s WHERE %1:s IN (%2:s)"), ATableName, AKeyFieldName,
                  TStrUtils::IntArrayToStr(AKeys, QStringLiteral(",")), AColumns);
}

QString TDataGateway::FindByWhereSQL(const QString& ATableName, const QString& AWhere, const QString& AColumns,
                                     const QString& AOrderByColumns)
{
    QString sql = Format(QStringLiteral("SELECT %2:s FROM %0:s WHERE %1:s %3:s"), ATableName, AWhere, AColumns,
                         OrderByClause(AOrderByColumns));
    // The template writes WHERE in any case. For an empty condition "SELECT * FROM T WHERE  ORDER
    // BY A" becomes "SELECT * FROM T  ORDER BY A"; a condition of blanks does not count as empty.
    if (AWhere.isEmpty())
        sql.remove(QStringLiteral("WHERE "));
    return sql;
}

QString TDataGateway::ExistsByWhereSQL(TqvConnectionBase* AConn, const QString& ATableName, const QString& AWhere,
                                       const QString& AColumns)
{
    // The literal 1 is the row limit that follows the connection's top clause. AWhere must hold a
    // condition, because WHERE stays in the text here.
    return Format(QStringLiteral("SELECT %3:s 1 %2:s FROM %0:s WHERE %1:s"), ATableName, AWhere, AColumns,
                  AConn->GetTopClause());
}

IDataSetSourcePtr TDataGateway::FindAll(TqvConnectionBase* AConn, const QString& ATableName,
                                        TqvDataSetType ADataSetType, const QString& AColumns,
                                        const QString& AOrderByColumns)
{
    return AConn->ExecuteQuery(FindAllSQL(ATableName, AColumns, AOrderByColumns), ADataSetType);
}

IDataSetSourcePtr TDataGateway::Find(TqvConnectionBase* AConn, const QString& ATableName, const QString& AKeyFieldName,
                                     int32_t AKey, TqvDataSetType ADataSetType, const QString& AColumns)
{
    return AConn->ExecuteQuery(FindSQL(ATableName, AKeyFieldName, AKey, AColumns), ADataSetType);
}

IDataSetSourcePtr TDataGateway::FindByKeys(TqvConnectionBase* AConn, const QString& ATableName,
                                           const QString& AKeyFieldName, const TIntegerDynArray& AKeys,
                                           TqvDataSetType ADataSetType, const QString& AColumns)
{
    return AConn->ExecuteQuery(FindByKeysSQL(AConn, ATableName, AKeyFieldName, AKeys, AColumns), ADataSetType);
}

IDataSetSourcePtr TDataGateway::FindByWhere(TqvConnectionBase* AConn, const QString& ATableName, const QString& AWhere,
                                            TqvDataSetType ADataSetType, const QString& AColumns,
                                            const QString& AOrderByColumns)
{
    return AConn->ExecuteQuery(FindByWhereSQL(ATableName, AWhere, AColumns, AOrderByColumns), ADataSetType);
}

IDataSetSourcePtr TDataGateway::FindByFieldValue(TqvConnectionBase* AConn, const QString& ATableName,
                                                 const QString& AFieldName, int32_t AFieldValue,
                                                 TqvDataSetType ADataSetType, const QString& AColumns)
{
    // The value 5 for field Kind gives "Kind = 5". No order is passed on, so the database decides
    // the order of the rows.
    return FindByWhere(AConn, ATableName, Format(QStringLiteral("%s = %d"), AFieldName, AFieldValue), ADataSetType,
                       AColumns);
}

IDataSetSourcePtr TDataGateway::FindByFieldValue(TqvConnectionBase* AConn, const QString& ATableName,
                                                 const QString& AFieldName, const QString& AFieldValue,
                                                 TqvDataSetType ADataSetType, const QString& AColumns)
{
    // The format puts no quotes around the value: StrToSQL must return a complete literal.
    return FindByWhere(AConn, ATableName, Format(QStringLiteral("%s = %s"), AFieldName, AConn->StrToSQL(AFieldValue)),
                       ADataSetType, AColumns);
}

bool TDataGateway::ExistsByWhere(TqvConnectionBase* AConn, const QString& ATableName, const QString& AWhere,
                                 const QString& AColumns)
{
    return HasRows(
        AConn->ExecuteQuery(ExistsByWhereSQL(AConn, ATableName, AWhere, AColumns), TqvDataSetType::dstReader));
}

bool TDataGateway::FieldValueExists(TqvConnectionBase* AConn, const QString& ATableName, const QString& AFieldName,
                                    const QString& AFieldValue)
{
    // Reads just the tested column instead of the default "*".
    return ExistsByWhere(AConn, ATableName, Format(QStringLiteral("%s = %s"), AFieldName, AConn->StrToSQL(AFieldValue)),
                         AFieldName);
}

QVariant TDataGateway::GetFieldValue(TqvConnectionBase* AConn, const QString& ATableName, const QString& AKeyFieldName,
                                     int32_t AKey, const QString& AFieldName)
{
    IDataSetSourcePtr holder = Find(AConn, ATableName, AKeyFieldName, AKey, TqvDataSetType::dstReader, AFieldName);
    if (!HasRows(holder))
        return QVariant();
    // AFieldName was the whole column list of the query, so its value is field 0.
    return holder->Fields()[0]->Value();
}
