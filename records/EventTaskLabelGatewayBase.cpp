#include "EventTaskLabelGatewayBase.h"

#include "EventTaskTypes.h"
#include "Format.h"
#include "qvConnection.h"

IDataSetSourcePtr TEventTaskLabelGatewayBase::FindAllExcludeDeleted(const QString& ALabelTableName,
                                                                    TqvDataSetType ADataSetType,
                                                                    const QString& AColumns,
                                                                    const QString& AOrderByColumns)
{
    return FindByWhere(ALabelTableName, Format(QStringLiteral("C_DeletedFlag = %s"), GetConn()->BoolToSQL(false)),
                       ADataSetType, AColumns, AOrderByColumns);
}

IDataSetSourcePtr TEventTaskLabelGatewayBase::FindAllDeleted(const QString& ALabelTableName,
                                                             TqvDataSetType ADataSetType, const QString& AColumns,
                                                             const QString& AOrderByColumns)
{
    return FindByWhere(ALabelTableName, Format(QStringLiteral("C_DeletedFlag = %s"), GetConn()->BoolToSQL(true)),
                       ADataSetType, AColumns, AOrderByColumns);
}

TColor TEventTaskLabelGatewayBase::GetColorOfLabel(const QString& ALabelTableName, int32_t ALabelID)
{
    const QVariant color = GetFieldValue(ALabelTableName, QStringLiteral("C_ID"), ALabelID, QStringLiteral("C_Color"));
    return color.isNull() ? NoLabelColor : static_cast<TColor>(color.toInt());
}

bool TEventTaskLabelGatewayBase::LabelHasBeenDeleted(const QString& ALabelTableName, int32_t ALabelID)
{
    return !ExistsByWhere(ALabelTableName, Format(QStringLiteral("C_ID = %d AND C_DeletedFlag = %s"), ALabelID,
                                                  GetConn()->BoolToSQL(false)));
}
