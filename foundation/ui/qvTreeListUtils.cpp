/*
 * Ties tree nodes to records by an integer ID kept in each node, and looks nodes up by that ID or
 * by text. A reserved null key stands for a missing node, tree or ID, so callers get a value
 * instead of a failure. The searches over a whole tree go depth first, parents before children,
 * and include collapsed branches.
 */
#include "qvTreeListUtils.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <limits>

namespace {
// The value is -2147483648, so 0 and -1 remain usable as IDs. Looking up this key finds the first
// node without an ID.
constexpr int32_t NullKey = std::numeric_limits<int32_t>::min();
}

void TTreeViewUtils::SetID(QTreeWidgetItem* ANode, int32_t AID)
{
    if (ANode)
        ANode->setData(0, IDRole, AID);
}

int32_t TTreeViewUtils::GetID(const QTreeWidgetItem* ANode)
{
    if (!ANode)
        return NullKey;
    bool ok = false;
    // A node that never got an ID holds an invalid variant; ok then turns false, which tells it
    // from a stored 0.
    const int id = ANode->data(0, IDRole).toInt(&ok);
    return ok ? id : NullKey;
}

int32_t TTreeViewUtils::GetSelectedID(const QTreeWidget* ATree)
{
    if (!ATree)
        return NullKey;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(ATree)); *it; ++it)
        if ((*it)->isSelected())
            return GetID(*it);
    return NullKey;
}

QTreeWidgetItem* TTreeViewUtils::FindNode(const QTreeWidget* ATree, int32_t AID)
{
    if (!ATree)
        return nullptr;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(ATree)); *it; ++it)
        if (GetID(*it) == AID)
            return *it;
    return nullptr;
}

QTreeWidgetItem* TTreeViewUtils::FindNode(const QTreeWidget* ATree, const QTreeWidgetItem* AParent,
                                          const QString& AText, bool ACaseSensitive, int32_t AExcludedID)
{
    if (!ATree)
        return nullptr;
    const int count = AParent ? AParent->childCount() : ATree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* node = AParent ? AParent->child(i) : ATree->topLevelItem(i);
        const QString text = node->text(0);
        const bool equal = ACaseSensitive ? QString::localeAwareCompare(text, AText) == 0
                                          : QString::localeAwareCompare(text.toLower(), AText.toLower()) == 0;
        // Lets a node keep its own text: with node 7 excluded, only a sibling of that text counts
        // as a duplicate. Excluding the null key skips nodes without an ID.
        if (equal && GetID(node) != AExcludedID)
            return node;
    }
    return nullptr;
}

void TTreeViewUtils::SelectNode(QTreeWidget* ATree, int32_t AID)
{
    // FindNode answers nullptr for a null tree too, so ATree is not null inside; an unknown ID
    // leaves the current node as it was.
    if (QTreeWidgetItem* node = FindNode(ATree, AID))
        ATree->setCurrentItem(node);
}

bool TTreeViewUtils::HasChildNode(const QTreeWidget* ATree)
{
    if (!ATree)
        return false;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(ATree)); *it; ++it)
        if ((*it)->childCount() > 0)
            return true;
    return false;
}

void TTreeViewUtils::AutoDetermineIfShowRoot(QTreeWidget* ATree)
{
    if (ATree)
        ATree->setRootIsDecorated(HasChildNode(ATree));
}
