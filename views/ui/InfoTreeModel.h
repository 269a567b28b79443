#pragma once

// A tree over the rows of a grid view's data model: each record's node sits
// under the node of the record its parent field names (a record whose parent
// is missing, itself or in a parent cycle is top-level), children in the
// rows' order. The columns are the grid model's, followed by a key column
// whose header names the key field. The tree and the grid show the same rows
// of one model; the tree follows the model's row changes.

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>

#include <cstdint>
#include <vector>

class TqvGridDataModel;

class TInfoTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    TInfoTreeModel(const QString& AKeyFieldName, const QString& AParentFieldName, QObject* AParent = nullptr);

    // The grid model shown (nullptr: none); all its rows are fetched.
    TqvGridDataModel* SourceModel() const { return FSource; }
    void SetSourceModel(TqvGridDataModel* ASource);

    // The record key of a node; the null id for the root.
    int32_t KeyOfNode(const QModelIndex& ANode) const;
    // The node of a key (column 0); invalid when no row has it.
    QModelIndex NodeOfKey(int32_t AKey) const;
    // The grid model's row of a node; -1 for the root.
    int RecordIndexOfNode(const QModelIndex& ANode) const;
    int KeyColumn() const;

    QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& AChild) const override;
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    // A check-box column answers its value as the display text too (the tree
    // list draws its own box); the key column the key.
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    // The field names in TqvDBTreeList::FieldNameRole.
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

private:
    void Rebuild();
    void SourceDataChanged(const QModelIndex& ATopLeft, const QModelIndex& ABottomRight);
    int FieldIndex(const QString& AFieldName) const;
    int32_t RecordKey(int ARecord) const;
    int32_t RecordParent(int ARecord) const;
    const std::vector<int>& ChildrenOf(int ARecord) const;

    QString FKeyFieldName;
    QString FParentFieldName;
    QPointer<TqvGridDataModel> FSource;
    QList<QMetaObject::Connection> FConnections;
    bool FRebuilding = false;
    std::vector<int32_t> FKeys;
    std::vector<int32_t> FParents;
    std::vector<int> FParentRecord;
    std::vector<int> FPosition;
    std::vector<std::vector<int>> FChildren;
    std::vector<int> FRoots;
    QHash<int32_t, int> FRecordOfKey;
};
