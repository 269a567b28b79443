/*
 * Shows the flat rows of a grid model as a tree while the values stay in the grid model. Rebuild
 * reads the key and parent key of each source row and derives the parent row, the position among
 * the siblings and the child lists, in arrays indexed by source row. The index, parent and count
 * methods answer from those arrays, and data goes back to the source row. An index carries its
 * source row plus one as internal id. Changes of structure in the source rebuild everything, while
 * a changed value is passed on unless it moves the node.
 */
#include "InfoTreeModel.h"

#include "DataSet.h"
#include "qvCxGrid.h"
#include "qvDBTreeList.h"
#include "qvUIUtils.h"

#include <limits>

namespace {

// The lowest int32 stands for a null or unreadable field, which leaves 0 and -1 usable as real
// keys.
constexpr int32_t NullKey = std::numeric_limits<int32_t>::min();

bool IsCheckBoxItem(const TqvGridItem* AItem)
{
    return AItem && AItem->EditPropertiesClass() == QLatin1String("CheckBox");
}

// ChildrenOf returns a reference, so an out-of-range record needs a list that outlives the call.
const std::vector<int> NoChildren;

} // namespace

TInfoTreeModel::TInfoTreeModel(const QString& AKeyFieldName, const QString& AParentFieldName, QObject* AParent)
    : QAbstractItemModel(AParent), FKeyFieldName(AKeyFieldName), FParentFieldName(AParentFieldName)
{
}

// The old source's connections are cut first, or it would go on rebuilding this model. With
// nullptr the final Rebuild leaves an empty tree.
void TInfoTreeModel::SetSourceModel(TqvGridDataModel* ASource)
{
    for (const QMetaObject::Connection& connection : FConnections)
        disconnect(connection);
    FConnections.clear();
    FSource = ASource;
    if (ASource) {
        auto rebuild = [this] { Rebuild(); };
        FConnections << TUIUtils::ConnectGuarded(ASource, &QAbstractItemModel::modelReset, this, rebuild)
                     << TUIUtils::ConnectGuarded(ASource, &QAbstractItemModel::rowsInserted, this, rebuild)
                     << TUIUtils::ConnectGuarded(ASource, &QAbstractItemModel::rowsRemoved, this, rebuild)
                     << TUIUtils::ConnectGuarded(ASource, &QAbstractItemModel::layoutChanged, this, rebuild)
                     << TUIUtils::ConnectGuarded(ASource, &QAbstractItemModel::columnsInserted, this, rebuild)
                     << TUIUtils::ConnectGuarded(ASource, &QAbstractItemModel::columnsRemoved, this, rebuild)
                     << TUIUtils::ConnectGuarded(ASource, &QAbstractItemModel::dataChanged, this, &TInfoTreeModel::SourceDataChanged)
                     << TUIUtils::ConnectGuarded(ASource, &QAbstractItemModel::headerDataChanged, this,
                                [this](Qt::Orientation AOrientation, int AFirst, int ALast) {
                                    emit headerDataChanged(AOrientation, AFirst, ALast);
                                });
    }
    Rebuild();
}

// Answers -1 while the data set is closed or lacks the field; the record's key or parent then
// reads as NullKey.
int TInfoTreeModel::FieldIndex(const QString& AFieldName) const
{
    TDataSet* dataSet = FSource ? FSource->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active())
        return -1;
    TField* field = dataSet->FindField(AFieldName);
    return field ? field->Index() : -1;
}

int32_t TInfoTreeModel::RecordKey(int ARecord) const
{
    const int field = FieldIndex(FKeyFieldName);
    const QVariant value = field >= 0 ? FSource->DataSet()->RecordValue(ARecord, field) : QVariant();
    return value.isNull() ? NullKey : value.toInt();
}

int32_t TInfoTreeModel::RecordParent(int ARecord) const
{
    const int field = FieldIndex(FParentFieldName);
    const QVariant value = field >= 0 ? FSource->DataSet()->RecordValue(ARecord, field) : QVariant();
    return value.isNull() ? NullKey : value.toInt();
}

// With keys 5, 7, 9 and parents null, 5, 7 the parent rows become -1, 0, 1 and row 0 is the only
// root.
void TInfoTreeModel::Rebuild()
{
    if (FRebuilding)
        return;
    // Set before the fetching below: fetched rows make the source report inserted rows, which is
    // connected to this method.
    FRebuilding = true;
    beginResetModel();
    FKeys.clear();
    FParents.clear();
    FParentRecord.clear();
    FPosition.clear();
    FChildren.clear();
    FRoots.clear();
    FRecordOfKey.clear();
    if (FSource && FSource->DataSet() && FSource->DataSet()->Active()) {
        // A parent may stand in any later row, so a partly fetched source would turn its children
        // into top-level nodes.
        while (FSource->canFetchMore(QModelIndex()))
            FSource->fetchMore(QModelIndex());
        const int count = FSource->rowCount();
        FKeys.resize(static_cast<size_t>(count));
        FParents.resize(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) {
            FKeys[static_cast<size_t>(r)] = RecordKey(r);
            FParents[static_cast<size_t>(r)] = RecordParent(r);
            // With duplicate keys the last row wins, and children are attached to that one.
            FRecordOfKey.insert(FKeys[static_cast<size_t>(r)], r);
        }
        FParentRecord.assign(static_cast<size_t>(count), -1);
        for (int r = 0; r < count; ++r) {
            const int parent = FRecordOfKey.value(FParents[static_cast<size_t>(r)], -1);
            if (parent < 0 || parent == r)
                continue;
            // a record on a parent cycle is top-level
            bool cycle = false;
            // Climbs from the parent until the top or the record itself is reached. The step limit
            // ends the climb for a record that merely hangs below a cycle: with 1 under 2, 2 under
            // 1 and 3 under 1, records 1 and 2 become top-level and 3 stays under 1.
            for (int up = parent, steps = 0; up >= 0 && steps <= count; ++steps) {
                if (up == r) {
                    cycle = true;
                    break;
                }
                up = FRecordOfKey.value(FParents[static_cast<size_t>(up)], -1);
            }
            if (!cycle)
                FParentRecord[static_cast<size_t>(r)] = parent;
        }
        FChildren.assign(static_cast<size_t>(count), {});
        FPosition.assign(static_cast<size_t>(count), 0);
        // Rows are attached in ascending order, so the size of the sibling list before the append
        // is the row's position.
        for (int r = 0; r < count; ++r) {
            const int parent = FParentRecord[static_cast<size_t>(r)];
            std::vector<int>& siblings = parent < 0 ? FRoots : FChildren[static_cast<size_t>(parent)];
            FPosition[static_cast<size_t>(r)] = static_cast<int>(siblings.size());
            siblings.push_back(r);
        }
    }
    endResetModel();
    FRebuilding = false;
}

void TInfoTreeModel::SourceDataChanged(const QModelIndex& ATopLeft, const QModelIndex& ABottomRight)
{
    if (FRebuilding)
        return;
    for (int r = ATopLeft.row(); r <= ABottomRight.row(); ++r) {
        if (r < 0 || r >= static_cast<int>(FKeys.size()))
            continue;
        // A changed key or parent moves the node, perhaps with its children. The reset covers the
        // rest of the range, so the loop ends here.
        if (RecordKey(r) != FKeys[static_cast<size_t>(r)] || RecordParent(r) != FParents[static_cast<size_t>(r)]) {
            Rebuild();
            return;
        }
        const int row = FPosition[static_cast<size_t>(r)];
        // The whole row is reported up to the key column, whichever of its columns changed.
        emit dataChanged(createIndex(row, 0, quintptr(r + 1)), createIndex(row, KeyColumn(), quintptr(r + 1)));
    }
}

const std::vector<int>& TInfoTreeModel::ChildrenOf(int ARecord) const
{
    // A negative record means the root, matching what RecordIndexOfNode answers for an invalid
    // index.
    if (ARecord < 0)
        return FRoots;
    return ARecord < static_cast<int>(FChildren.size()) ? FChildren[static_cast<size_t>(ARecord)] : NoChildren;
}

int TInfoTreeModel::RecordIndexOfNode(const QModelIndex& ANode) const
{
    if (!ANode.isValid() || ANode.model() != this)
        return -1;
    // Undoes the plus one of createIndex, which keeps the id of row 0 apart from an id of 0.
    return static_cast<int>(ANode.internalId()) - 1;
}

int32_t TInfoTreeModel::KeyOfNode(const QModelIndex& ANode) const
{
    const int record = RecordIndexOfNode(ANode);
    return record >= 0 && record < static_cast<int>(FKeys.size()) ? FKeys[static_cast<size_t>(record)] : NullKey;
}

QModelIndex TInfoTreeModel::NodeOfKey(int32_t AKey) const
{
    const int record = FRecordOfKey.value(AKey, -1);
    if (record < 0)
        return QModelIndex();
    return createIndex(FPosition[static_cast<size_t>(record)], 0, quintptr(record + 1));
}

int TInfoTreeModel::KeyColumn() const
{
    // The key column follows the source's last column, so its number moves when the source gains
    // or loses columns.
    return FSource ? FSource->columnCount() : 0;
}

QModelIndex TInfoTreeModel::index(int ARow, int AColumn, const QModelIndex& AParent) const
{
    // Only cells of column 0 have children; rowCount keeps to the same rule.
    if (AColumn < 0 || AColumn >= columnCount() || (AParent.isValid() && AParent.column() != 0))
        return QModelIndex();
    const std::vector<int>& siblings = ChildrenOf(RecordIndexOfNode(AParent));
    if (ARow < 0 || ARow >= static_cast<int>(siblings.size()))
        return QModelIndex();
    return createIndex(ARow, AColumn, quintptr(siblings[static_cast<size_t>(ARow)] + 1));
}

QModelIndex TInfoTreeModel::parent(const QModelIndex& AChild) const
{
    const int record = RecordIndexOfNode(AChild);
    if (record < 0 || record >= static_cast<int>(FParentRecord.size()))
        return QModelIndex();
    const int parent = FParentRecord[static_cast<size_t>(record)];
    if (parent < 0)
        return QModelIndex();
    // The parent is given in column 0, the column that carries the children.
    return createIndex(FPosition[static_cast<size_t>(parent)], 0, quintptr(parent + 1));
}

int TInfoTreeModel::rowCount(const QModelIndex& AParent) const
{
    if (AParent.isValid() && AParent.column() != 0)
        return 0;
    return static_cast<int>(ChildrenOf(RecordIndexOfNode(AParent)).size());
}

int TInfoTreeModel::columnCount(const QModelIndex&) const
{
    return FSource ? FSource->columnCount() + 1 : 0;
}

QVariant TInfoTreeModel::data(const QModelIndex& AIndex, int ARole) const
{
    const int record = RecordIndexOfNode(AIndex);
    if (record < 0 || !FSource)
        return QVariant();
    // The key column exists only here, so it is answered before a source index is made.
    if (AIndex.column() == KeyColumn())
        return ARole == Qt::DisplayRole || ARole == Qt::EditRole ? QVariant(KeyOfNode(AIndex)) : QVariant();
    const QModelIndex source = FSource->index(record, AIndex.column());
    if (ARole == Qt::DisplayRole && IsCheckBoxItem(FSource->ItemOfColumn(AIndex.column()))) {
        const QVariant value = FSource->data(source, TqvGridDataModel::ValueRole);
        return !value.isNull() && value.toInt() != 0;
    }
    // No column reports a check state, or a view would draw a second box beside the tree list's
    // own.
    if (ARole == Qt::CheckStateRole)
        return QVariant();
    return FSource->data(source, ARole);
}

QVariant TInfoTreeModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal || !FSource || ASection < 0 || ASection >= columnCount())
        return QAbstractItemModel::headerData(ASection, AOrientation, ARole);
    if (ASection == KeyColumn())
        return ARole == Qt::DisplayRole || ARole == TqvDBTreeList::FieldNameRole ? QVariant(FKeyFieldName) : QVariant();
    if (ARole == TqvDBTreeList::FieldNameRole) {
        const TqvGridItem* item = FSource->ItemOfColumn(ASection);
        return item ? QVariant(item->FieldName()) : QVariant();
    }
    return FSource->headerData(ASection, AOrientation, ARole);
}

Qt::ItemFlags TInfoTreeModel::flags(const QModelIndex& AIndex) const
{
    // The invalid index is the empty area around the nodes, which accepts drops too.
    if (!AIndex.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

#include "moc_InfoTreeModel.cpp"
