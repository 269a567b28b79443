#pragma once

// What the import and export ask of a record list: the fields a file column
// may be mapped to, and the exportable fields in the user's column order.
// The record-list pages implement the two providers; the import and export
// wizards (a layer above the record views) call them.

#include <QList>
#include <QString>

class TGridViewSetting;

// A field and the name the user sees for it.
struct TFieldNameDisplayNamePair {
    QString FieldName;
    QString DisplayName;
};
using TFieldNameDisplayNamePairDynArray = QList<TFieldNameDisplayNamePair>;

// An exportable field: its column, the name the user sees, the grid column
// showing it and that column's width.
struct TExportableFieldInfo {
    QString FieldName;
    QString DisplayName;
    QString ColumnName;
    int Width = 0;
};
using TExportableFieldInfoDynArray = QList<TExportableFieldInfo>;

class IExportableFieldInfoProvider {
public:
    virtual ~IExportableFieldInfoProvider() = default;
    // The exportable fields of the layout, in the user's column order.
    virtual void GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos) = 0;
};

class IImportableFieldInfoProvider {
public:
    virtual ~IImportableFieldInfoProvider() = default;
    // The fields a file column may be mapped to.
    virtual void GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields) = 0;
};
