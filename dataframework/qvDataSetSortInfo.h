#pragma once

// The sort description of grids and lists, stored as XML with the grid
// settings and turned into an ORDER BY clause.

#include "qvSole.h"
#include "qvXmlSerializer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

enum class TSortDirection { sdNone, sdAscending, sdDescending };

// One sort field and its direction.
class TFieldSortInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(TSortDirection SortDirection READ SortDirection WRITE SetSortDirection)
public:
    explicit TFieldSortInfo(const QString& AFieldName = QString(),
                            TSortDirection ASortDirection = TSortDirection::sdAscending);

    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& AValue) { FFieldName = AValue; }
    TSortDirection SortDirection() const { return FSortDirection; }
    void SetSortDirection(TSortDirection AValue) { FSortDirection = AValue; }

private:
    QString FFieldName;
    TSortDirection FSortDirection;
};

// The sort fields in priority order. Field names come from stored settings, so
// only plain column names (letters, digits, "_", "$", optionally qualified by a
// table name, or a double-quoted name) ever reach SQL text.
class TDataSetSortInfo : public QObject, public TNoRefInterfacedObject, public ISerializableObjectList {
    Q_OBJECT
public:
    TDataSetSortInfo();
    ~TDataSetSortInfo() override;

    // Appends a field and answers it.
    TFieldSortInfo* AddField(const QString& AFieldName, TSortDirection ADirection);
    void Clear() override;
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    // Raise EArgumentOutOfRangeException for an index outside the list.
    QString GetFieldName(int AIndex) const;
    TSortDirection GetSortDirection(int AIndex) const;

    // " ORDER BY C_Name,C_Time DESC"; empty without fields, and empty when a
    // field name is not a plain column name.
    QString AsSQL() const;
    // The same, and empty unless every field is one of AColumns (case ignored).
    QString AsSQL(const QStringList& AColumns) const;
    // ASQL with its ORDER BY clause replaced by this list's.
    QString ApplyToSQL(const QString& ASQL) const;

    // Replaces the top-level ORDER BY clause of ASQL by ASort, which may begin
    // with its own "ORDER BY". An empty ASort only removes the clause. A sort
    // text that is not a list of column names, each with ASC or DESC at most,
    // leaves ASQL unchanged.
    static QString ApplyToSQL(const QString& ASQL, const QString& ASort);
    // Removes every "ORDER BY" (case ignored) and trims: the bare field list.
    static QString ExcludeOrderBy(const QString& ASQL);
    // Splits a sort text ("ORDER BY A DESC, B") into fields and directions;
    // false when it is not a list of column names with ASC or DESC at most.
    static bool ParseSort(const QString& ASort, QStringList& AFieldNames, QList<bool>& ADescending);
    // A plain column name, optionally qualified, or a double-quoted name.
    static bool IsColumnName(const QString& AName);

    // ISerializableObjectList: a new item is an ascending field without name.
    QObject* AddItem() override;
    int Count() const override { return FieldCount(); }
    QObject* Items(int AIndex) const override;

private:
    void CheckIndex(int AIndex) const;

    std::vector<std::unique_ptr<TFieldSortInfo>> FFields;
};
