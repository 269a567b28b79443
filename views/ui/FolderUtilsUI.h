#pragma once

// The tree-node side of the folder trees: the nodes of the group navigators
// and the group-choosing dialogs. A node's id is in TTreeViewUtils::IDRole.

#include "FolderUtils.h"

class QTreeWidget;
class QTreeWidgetItem;
class TFolder;

class TFolderUtilsUI : public TFolderUtils {
public:
    // Fills the tree with the kind's folders, repairing unreachable ones (see
    // PlaceAndRepairFolders): the optional "all records" node first, the
    // optional "groups" node holding the top-level folders, sorted by name
    // when the kind's groups are sorted so.
    static void FillFolderList(int32_t AInfoTypeID, QTreeWidget* ATreeNodes, bool AIncludeAllInfosNode,
                               bool AIncludeMyInfosNode, bool AIncludeDefaultFolder);
    // A node for the folder as the last child of the parent node (the top
    // level for nullptr).
    static QTreeWidgetItem* AddFolderToList(TInfoClass AInfoClass, const TFolder* AFolder, QTreeWidget* ATreeNodes,
                                            QTreeWidgetItem* AParentNode);
    // Loads the folder and adds it under the node of its parent (the top level
    // when no node has the parent's id).
    static QTreeWidgetItem* AddFolderToList(TInfoClass AInfoClass, int32_t AFolderID, QTreeWidget* ATreeNodes);
    static bool IsAllInfosNode(const QTreeWidgetItem* ANode);
    static bool IsMyInfosNode(const QTreeWidgetItem* ANode);
    // Every node but the "all records" node (the "groups" node counts).
    static bool IsCommonFolderNode(const QTreeWidgetItem* ANode);
    // Sorts the top level (and every level below when ARecurse) by the folder
    // order.
    static void SortFolderList(QTreeWidget* ATreeView, int32_t ADefaultFolderID, bool ARecurse);
    static void SortFolderList(QTreeWidgetItem* ATreeNode, int32_t ADefaultFolderID, bool ARecurse);
};
