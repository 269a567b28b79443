#pragma once

// Queries on a label table (T_EventLabel or T_TaskLabel, named by the caller),
// on the open data file's connection (EInvalidOperation when no file is open).

#include "Graphics.h"
#include "XoDataGateway.h"

class TEventTaskLabelGatewayBase : public TXoDataGateway {
public:
    // The labels in use (the removed ones) of the table.
    static IDataSetSourcePtr FindAllExcludeDeleted(const QString& ALabelTableName, TqvDataSetType ADataSetType,
                                                   const QString& AColumns = QStringLiteral("*"),
                                                   const QString& AOrderByColumns = QString());
    static IDataSetSourcePtr FindAllDeleted(const QString& ALabelTableName, TqvDataSetType ADataSetType,
                                            const QString& AColumns = QStringLiteral("*"),
                                            const QString& AOrderByColumns = QString());
    // The stored colour of the label; NoLabelColor when no label has the key.
    static TColor GetColorOfLabel(const QString& ALabelTableName, int32_t ALabelID);
    // True unless a label of the key is in use: a key no row has counts as
    // removed.
    static bool LabelHasBeenDeleted(const QString& ALabelTableName, int32_t ALabelID);
};
