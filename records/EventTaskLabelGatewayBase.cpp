#include "EventTaskLabelGatewayBase.h"

#include "EventTaskTypes.h"
#include "Format.h"
#include "XoDBFileBase.h"

TqvConnectionBase* TEventTaskLabelGatewayBase::Conn()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    TqvConnectionBase* conn = dbFile ? dbFile->Conn() : nullptr;
    if (!conn)
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    return conn;
}

IDataSetSourcePtr TEventTaskLabelGatewayBase::FindAllExcludeDeleted(const QString& ALabelTableName,
                                                                    TqvDataSetType ADataSetType,
                                                                    const QString& AColumns,
                                                                    const QString& AOrderByColumns)
{
    TqvConnectionBase* conn = Conn();
    return FindByWhere(conn, ALabelTableName, Format(QStringLiteral("C_DeletedFlag = %s"), conn->BoolToSQL(false)),
                       ADataSetType, AColumns, AOrderByColumns);
}

IDataSetSourcePtr TEventTaskLabelGatewayBase::FindAllDeleted(const QString& ALabelTableName,
                                                             TqvDataSetType ADataSetType, const QString& AColumns,
                                                             const QString& AOrderByColumns)
{
    TqvConnectionBase* conn = Conn();
    return FindByWhere(conn, ALabelTableName, Format(QStringLiteral("C_DeletedFlag = %s"), conn->BoolToSQL(true)),
                       ADataSetType, AColumns, AOrderByColumns);
}

TColor TEventTaskLabelGatewayBase::GetColorOfLabel(const QString& ALabelTableName, int32_t ALabelID)
{
    const QVariant color =
        GetFieldValue(Conn(), ALabelTableName, QStringLiteral("C_ID"), ALabelID, QStringLiteral("C_Color"));
    return color.isNull() ? NoLabelColor : static_cast<TColor>(color.toInt());
}

bool TEventTaskLabelGatewayBase::LabelHasBeenDeleted(const QString& ALabelTableName, int32_t ALabelID)
{
    TqvConnectionBase* conn = Conn();
    return !ExistsByWhere(conn, ALabelTableName,
                          Format(QStringLiteral("C_ID = %d AND C_DeletedFlag = %s"), ALabelID, conn->BoolToSQL(false)));
}
