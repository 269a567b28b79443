#pragma once

// What the import and export wizards ask of a record list: the fields a file's
// column may be mapped to, and the fields that can be exported in the user's
// column order. The record-list page (views) implements both interfaces and
// the wizards (exchange) use them; both reach this layer.

#include "qvGridViewSetting.h"
#include "qvTypes.h"

#include <QList>
#include <QString>

#include <cstdint>

// One exportable field: its data field, the caption shown, the grid column it
// comes from (empty for a field without a column) and that column's width.
struct TExportableFieldInfo {
    QString FieldName;
    QString DisplayName;
    QString ColumnName;
    int32_t Width = 0;
    friend bool operator==(const TExportableFieldInfo&, const TExportableFieldInfo&) = default;
};
using TExportableFieldInfoDynArray = QList<TExportableFieldInfo>;

class IExportableFieldInfoProvider {
public:
    virtual ~IExportableFieldInfoProvider() = default;
    // Fills AInfos with the exportable fields in the column order of
    // AGridViewSetting (the user's order).
    virtual void GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos) = 0;
};

class IImportableFieldInfoProvider {
public:
    virtual ~IImportableFieldInfoProvider() = default;
    // Fills AFields with the fields a file's column may be mapped to.
    virtual void GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields) = 0;
};
