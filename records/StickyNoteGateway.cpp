#include "StickyNoteGateway.h"

#include "Format.h"
#include "StickyNote.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"

IDataSetSourcePtr TStickyNoteGateway::FindShowOnDesktop(TqvDataSetType ADataSetType)
{
    TqvConnectionBase* conn = GetConn();
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    if (!conn || !dbFile)
        throw EInvalidOperation(QStringLiteral("Desktop notes are read from an open data file"));
    return FindByWhere(TStickyNote::ClassType()->GetTableName(),
                       Format(QStringLiteral("C_DeletedFlag = %s AND C_ShowOnDesktop = %s AND (C_Private = 0 OR "
                                             "C_Modifier = %s)"),
                              conn->BoolToSQL(false), conn->BoolToSQL(true), conn->IntToSQL(dbFile->UserID())),
                       ADataSetType);
}
