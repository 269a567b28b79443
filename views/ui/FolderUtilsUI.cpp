// A node's pictures' indexes (in the shared small pictures) are in the roles
// below.

#include "FolderUtilsUI.h"

#include "Folder.h"
#include "ImagesFrm.h"
#include "InfoTypes.h"
#include "XoMultiLang.h"
#include "qvImageList.h"
#include "qvTreeListUtils.h"
#include "qvUpdatesLock.h"

#include <QHash>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int ImageIndexRole = TTreeViewUtils::IDRole + 1;
constexpr int SelectedIndexRole = TTreeViewUtils::IDRole + 2;

// Both indexes are stored even when no icon can be set. Only the plain index gives the icon; the
// selected one is just kept in its role. Without the images form, or with an index outside the
// list (-1, say), the node stays without a picture.
void SetNodeImages(QTreeWidgetItem* ANode, int AImageIndex, int ASelectedIndex)
{
    ANode->setData(0, ImageIndexRole, AImageIndex);
    ANode->setData(0, SelectedIndexRole, ASelectedIndex);
    if (TImagesForm* images = TImagesForm::Instance())
        if (AImageIndex >= 0 && AImageIndex < images->ilSmallMain()->Count())
            ANode->setIcon(0, images->ilSmallMain()->Icon(AImageIndex));
}

// The node is made straight under its parent or the tree, which then owns it, so it is placed last
// there. With no record kind it gets its text and id but neither of the picture roles.
QTreeWidgetItem* AddFolderNode(TInfoClass AInfoClass, int32_t AID, const QString& AName, QTreeWidget* ATreeNodes,
                               QTreeWidgetItem* AParentNode)
{
    auto* node = AParentNode ? new QTreeWidgetItem(AParentNode) : new QTreeWidgetItem(ATreeNodes);
    node->setText(0, AName);
    TTreeViewUtils::SetID(node, AID);
    if (AInfoClass)
        SetNodeImages(node, AInfoClass->ImageIndexOfSubFolder(), AInfoClass->SelectedIndexOfSubFolder());
    return node;
}

bool NodeLessThan(const QTreeWidgetItem* A, const QTreeWidgetItem* B, int32_t ADefaultFolderID)
{
    return TFolderUtils::FolderLessThan(A->text(0), TTreeViewUtils::GetID(A), B->text(0), TTreeViewUtils::GetID(B),
                                        ADefaultFolderID);
}

// The sort is stable, so nodes that compare equal stay in the order they were in.
void SortNodes(QList<QTreeWidgetItem*>& ANodes, int32_t ADefaultFolderID)
{
    std::stable_sort(ANodes.begin(), ANodes.end(),
                     [ADefaultFolderID](const auto* A, const auto* B) { return NodeLessThan(A, B, ADefaultFolderID); });
}

} // namespace

void TFolderUtilsUI::FillFolderList(int32_t AInfoTypeID, QTreeWidget* ATreeNodes, bool AIncludeAllInfosNode,
                                    bool AIncludeMyInfosNode, bool AIncludeDefaultFolder)
{
    const TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    // Lives until the function returns, so it spans the clearing, the filling and the sorting.
    TqvUpdatesLock pause(ATreeNodes);
    ATreeNodes->clear();
    const TFolderPlacement placement =
        PlaceAndRepairFolders(AInfoTypeID, AIncludeDefaultFolder, ShowHiddenFolders(AInfoTypeID));

    QTreeWidgetItem* groupsNode = nullptr;
    if (AIncludeMyInfosNode) {
        groupsNode = new QTreeWidgetItem(ATreeNodes);
        groupsNode->setText(0, TXoRSStore::Sole()->Folders());
        TTreeViewUtils::SetID(groupsNode, MyInfosNodeID);
        if (infoClass)
            SetNodeImages(groupsNode, infoClass->ImageIndexOfRootFolder(), infoClass->ImageIndexOfRootFolder());
    }
    QHash<int32_t, QTreeWidgetItem*> nodes;
    for (const TPlacedFolder& folder : placement.Nodes) {
        // The parent must come before its children in placement.Nodes: a parent not yet in the
        // hash gives nullptr and the folder lands at the top level. With folder 5 (no parent)
        // followed by folder 8 (parent 5), 5 goes under the groups node, or the top level when
        // there is none, and 8 finds the node of 5.
        QTreeWidgetItem* parent = folder.ParentID == NullID ? groupsNode : nodes.value(folder.ParentID);
        nodes.insert(folder.ID, AddFolderNode(infoClass, folder.ID, folder.Name, ATreeNodes, parent));
    }
    // Done before the "all records" node exists, so that node takes no part in the sorting. The
    // recursion is needed because the folders may all lie below the groups node.
    if (SortFoldersByName(AInfoTypeID))
        SortFolderList(ATreeNodes, placement.DefaultFolderID, true);
    if (AIncludeAllInfosNode) {
        auto* allNode = new QTreeWidgetItem();
        TTreeViewUtils::SetID(allNode, GetFolderIDOfAllInfos());
        if (infoClass) {
            allNode->setText(0, infoClass->TitleOfAll());
            SetNodeImages(allNode, infoClass->ImageIndexOfAll(), infoClass->SelectedIndexOfAll());
        }
        // Inserted at position 0 after everything else, which keeps it first whatever the folder
        // order gives.
        ATreeNodes->insertTopLevelItem(0, allNode);
    }
}

// The node takes the folder's key and name and no pointer to the folder, so the folder may be
// freed after the call, as the overload below does with the one it loads.
QTreeWidgetItem* TFolderUtilsUI::AddFolderToList(TInfoClass AInfoClass, const TFolder* AFolder, QTreeWidget* ATreeNodes,
                                                 QTreeWidgetItem* AParentNode)
{
    return AddFolderNode(AInfoClass, AFolder->Key(), AFolder->Name(), ATreeNodes, AParentNode);
}

QTreeWidgetItem* TFolderUtilsUI::AddFolderToList(TInfoClass AInfoClass, int32_t AFolderID, QTreeWidget* ATreeNodes)
{
    TDomainObjectPtr<TFolder> folder = TFolder::Create(AFolderID, false);
    QTreeWidgetItem* parent =
        folder->ParentID() == NullID ? nullptr : TTreeViewUtils::FindNode(ATreeNodes, folder->ParentID());
    return AddFolderToList(AInfoClass, folder.get(), ATreeNodes, parent);
}

bool TFolderUtilsUI::IsAllInfosNode(const QTreeWidgetItem* ANode)
{
    return ANode && TTreeViewUtils::GetID(ANode) == GetFolderIDOfAllInfos();
}

bool TFolderUtilsUI::IsMyInfosNode(const QTreeWidgetItem* ANode)
{
    return ANode && TTreeViewUtils::GetID(ANode) == MyInfosNodeID;
}

bool TFolderUtilsUI::IsCommonFolderNode(const QTreeWidgetItem* ANode)
{
    return ANode && !IsAllInfosNode(ANode);
}

// The nodes are taken out of the tree with their subtrees, sorted as a plain list and handed back.
// Between the two steps the list alone holds them, so nothing may leave the function there.
void TFolderUtilsUI::SortFolderList(QTreeWidget* ATreeView, int32_t ADefaultFolderID, bool ARecurse)
{
    QList<QTreeWidgetItem*> nodes;
    while (ATreeView->topLevelItemCount() > 0)
        nodes.append(ATreeView->takeTopLevelItem(0));
    SortNodes(nodes, ADefaultFolderID);
    ATreeView->addTopLevelItems(nodes);
    if (ARecurse)
        for (QTreeWidgetItem* node : nodes)
            SortFolderList(node, ADefaultFolderID, true);
}

// Works as the overload for the whole tree does, one node at a time. A node without children
// yields an empty list, which ends the recursion.
void TFolderUtilsUI::SortFolderList(QTreeWidgetItem* ATreeNode, int32_t ADefaultFolderID, bool ARecurse)
{
    QList<QTreeWidgetItem*> nodes = ATreeNode->takeChildren();
    SortNodes(nodes, ADefaultFolderID);
    ATreeNode->addChildren(nodes);
    if (ARecurse)
        for (QTreeWidgetItem* node : nodes)
            SortFolderList(node, ADefaultFolderID, true);
}
