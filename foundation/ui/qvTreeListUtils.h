#pragma once

#include <QVariant>

#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Tree views whose nodes carry a record ID (in the data of column 0, role
// Qt::UserRole).
class TTreeViewUtils {
public:
    static constexpr int IDRole = Qt::UserRole;
    static void SetID(QTreeWidgetItem* ANode, int32_t AID);
    static int32_t GetID(const QTreeWidgetItem* ANode);
    // The ID of the first selected node in order; the null ID when none.
    static int32_t GetSelectedID(const QTreeWidget* ATree);
    // The first node in order with the ID; nullptr when none.
    static QTreeWidgetItem* FindNode(const QTreeWidget* ATree, int32_t AID);
    // Among the parent's children (the top nodes without parent): the first
    // node with the text (case-sensitively or not, in the user's locale) whose
    // ID is not AExcludedID; nullptr when none.
    static QTreeWidgetItem* FindNode(const QTreeWidget* ATree, const QTreeWidgetItem* AParent, const QString& AText,
                                     bool ACaseSensitive, int32_t AExcludedID);
    static void SelectNode(QTreeWidget* ATree, int32_t AID);
    static bool HasChildNode(const QTreeWidget* ATree);
    // Root lines show exactly when some node has children.
    static void AutoDetermineIfShowRoot(QTreeWidget* ATree);
};
