/*
 * Holds an editable copy of a column mapping between its proposal and the import. SetTargets comes
 * first, because Load looks up the proposed names in the target list; SetTargetFieldName then
 * changes single rows, and ApplyTo copies the result back into a mapping. Names coming in pass
 * through FindTarget, so a row holds either a target's own spelling or the empty text.
 */
#include "ImportFieldMappingModel.h"

TImportFieldMappingModel::TImportFieldMappingModel(QObject* AParent) : QAbstractTableModel(AParent) {}

void TImportFieldMappingModel::SetTargets(const TFieldNameDisplayNamePairDynArray& ATargets)
{
    beginResetModel();
    FTargets = ATargets;
    // The old rows may name fields the new list lacks, so they go within the same reset; Load must
    // follow to fill the view again.
    FRows.clear();
    endResetModel();
}

void TImportFieldMappingModel::Load(const QStringList& ASourceFieldNames, const IImportFieldMapping& AMapping)
{
    beginResetModel();
    FRows.clear();
    for (const QString& column : ASourceFieldNames)
        FRows.append({column, TargetOf(AMapping.GetTargetFieldName(column))});
    endResetModel();
}

void TImportFieldMappingModel::Clear()
{
    beginResetModel();
    FRows.clear();
    endResetModel();
}

QString TImportFieldMappingModel::SourceFieldName(int ARow) const
{
    // A row outside the list, such as -1 for no selection, gives the empty text.
    return ARow >= 0 && ARow < FRows.size() ? FRows[ARow].SourceFieldName : QString();
}

QString TImportFieldMappingModel::TargetFieldName(int ARow) const
{
    return ARow >= 0 && ARow < FRows.size() ? FRows[ARow].TargetFieldName : QString();
}

QString TImportFieldMappingModel::TargetCaption(int ARow) const
{
    return CaptionOf(TargetFieldName(ARow));
}

void TImportFieldMappingModel::SetTargetFieldName(int ARow, const QString& AFieldName)
{
    if (ARow < 0 || ARow >= FRows.size())
        return;
    FRows[ARow].TargetFieldName = TargetOf(AFieldName);
    const QModelIndex cell = index(ARow, TargetFieldColumn);
    // Tells attached views to redraw the cell; without it they would go on showing the old
    // caption.
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

bool TImportFieldMappingModel::HasAnyTarget() const
{
    for (const TRow& row : FRows)
        if (!row.TargetFieldName.isEmpty())
            return true;
    return false;
}

void TImportFieldMappingModel::ApplyTo(IImportFieldMapping& AMapping) const
{
    // Rows without a target are passed on too, so that clearing a row also removes the target the
    // rules had proposed.
    for (const TRow& row : FRows)
        AMapping.SetTargetFieldName(row.SourceFieldName, row.TargetFieldName);
}

QString TImportFieldMappingModel::CaptionOf(const QString& AFieldName) const
{
    const TFieldNameDisplayNamePair* target = FindTarget(AFieldName);
    return target ? target->DisplayName : QString();
}

QString TImportFieldMappingModel::TargetOf(const QString& AFieldName) const
{
    const TFieldNameDisplayNamePair* target = FindTarget(AFieldName);
    return target ? target->FieldName : QString();
}

const TFieldNameDisplayNamePair* TImportFieldMappingModel::FindTarget(const QString& AFieldName) const
{
    // The empty name stands for "no target" and must not match an entry of the list.
    if (AFieldName.isEmpty())
        return nullptr;
    // The pointer returned leads into FTargets and holds only until that list changes; the callers
    // here copy a text from it at once.
    for (const TFieldNameDisplayNamePair& target : FTargets)
        if (target.FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return &target;
    return nullptr;
}

int TImportFieldMappingModel::rowCount(const QModelIndex& AParent) const
{
    // Qt asks for the children of a cell through a valid parent; a table has none.
    return AParent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TImportFieldMappingModel::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : 2;
}

QVariant TImportFieldMappingModel::data(const QModelIndex& AIndex, int ARole) const
{
    // A valid index has no negative row, so only the upper bound needs a check.
    if (!AIndex.isValid() || AIndex.row() >= FRows.size() || ARole != Qt::DisplayRole)
        return QVariant();
    return AIndex.column() == SourceFieldColumn ? FRows[AIndex.row()].SourceFieldName : TargetCaption(AIndex.row());
}

QVariant TImportFieldMappingModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && ASection >= 0 && ASection < FHeaders.size())
        return FHeaders[ASection];
    return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
}

bool TImportFieldMappingModel::setHeaderData(int ASection, Qt::Orientation AOrientation, const QVariant& AValue,
                                             int ARole)
{
    // Accepts the edit role as well, because it is the default of this method, although headerData
    // gives the caption out under the display role.
    if (AOrientation != Qt::Horizontal || (ARole != Qt::DisplayRole && ARole != Qt::EditRole) || ASection < 0 ||
        ASection >= FHeaders.size())
        return false;
    FHeaders[ASection] = AValue.toString();
    emit headerDataChanged(AOrientation, ASection, ASection);
    return true;
}

#include "moc_ImportFieldMappingModel.cpp"
