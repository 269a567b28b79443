#pragma once

// What the import wizard's mapping step shows and the import takes: one row
// per column of the file, in file order, with the target field the column goes
// into (none: the column is not imported). The targets are the kind's
// importable fields; a row holds a target's field name, the view shows its
// caption. Column 0 is the file's column, column 1 the target's caption; the
// horizontal header's captions may be set (the language engine does).

#include "ImportIntf.h"

#include <QAbstractTableModel>
#include <QStringList>

class TImportFieldMappingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { SourceFieldColumn = 0, TargetFieldColumn = 1 };

    explicit TImportFieldMappingModel(QObject* AParent = nullptr);

    // The targets a row may take; the rows are emptied.
    void SetTargets(const TFieldNameDisplayNamePairDynArray& ATargets);
    const TFieldNameDisplayNamePairDynArray& Targets() const { return FTargets; }
    // One row per column, with the target the mapping proposes (none when it
    // names no target).
    void Load(const QStringList& ASourceFieldNames, const IImportFieldMapping& AMapping);
    void Clear();

    QString SourceFieldName(int ARow) const;
    // The row's target field; empty for none.
    QString TargetFieldName(int ARow) const;
    QString TargetCaption(int ARow) const;
    // Sets the row's target; a name that is no target makes it none. A row
    // outside the list is ignored.
    void SetTargetFieldName(int ARow, const QString& AFieldName);
    // At least one row has a target.
    bool HasAnyTarget() const;
    // Gives every row's target to the mapping.
    void ApplyTo(IImportFieldMapping& AMapping) const;

    // The caption of a target field; empty for a name that is no target.
    QString CaptionOf(const QString& AFieldName) const;

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    bool setHeaderData(int ASection, Qt::Orientation AOrientation, const QVariant& AValue,
                       int ARole = Qt::EditRole) override;

private:
    // The target's own spelling of a field name; empty for a name that is no target.
    QString TargetOf(const QString& AFieldName) const;
    // The first target of the field name, ignoring case; nullptr for none.
    const TFieldNameDisplayNamePair* FindTarget(const QString& AFieldName) const;

    struct TRow {
        QString SourceFieldName;
        QString TargetFieldName;
    };
    TFieldNameDisplayNamePairDynArray FTargets;
    QList<TRow> FRows;
    QStringList FHeaders{QStringLiteral("Source Field"), QStringLiteral("Target Field")};
};
