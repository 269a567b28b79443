/*
 * Narrows the shared SQL for linked infos to undeleted contacts and runs it on the gateway's
 * connection.
 */
#include "ContactGateway.h"

#include "qvConnection.h"

IDataSetSourcePtr TContactGateway::FindByInfoID(int32_t AInfoTypeID, int32_t AInfoID, TqvDataSetType ADataSetType)
{
    TqvConnectionBase* conn = GetConn();
    // The shared SQL must end inside its WHERE clause, because the AND condition is appended as
    // plain text.
    const QString sql = TAssociatedInfoTypeUtils::GetFindAssociatedInfosSQL(
                            TAssociatedInfoType::iaitContact, QStringLiteral("C_FullName"), AInfoTypeID, AInfoID) +
                        QStringLiteral(" AND C_DeletedFlag = ") + conn->BoolToSQL(false);
    return conn->ExecuteQuery(sql, ADataSetType);
}
