/*
 * Helpers that build a one-column tree, trim a typed name, find a kind's default folder and
 * flatten a tree into a list, plus a guard for the wait cursor. They share no state.
 */
#include "FolderDialogSupport.h"

#include "FolderUtils.h"
#include "qvTypes.h"

#include <QApplication>
#include <QCursor>
#include <QTreeWidget>

namespace FolderDialogSupport {

QTreeWidget* NewFolderTree(QWidget* AParent, const QString& AName)
{
    auto* tree = new QTreeWidget(AParent);
    tree->setObjectName(AName);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setMinimumSize(260, 220);
    return tree;
}

QString CleanFolderName(const QString& AText)
{
    qsizetype first = 0;
    qsizetype last = AText.size() - 1;
    while (first <= last && AText.at(first).unicode() <= u' ')
        ++first;
    while (last >= first && AText.at(last).unicode() <= u' ')
        --last;
    // For " ab " first is 1 and last is 2, so mid(1, 2) gives "ab". For two blanks first stops at
    // 2 with last at 1, and the length is 0.
    return AText.mid(first, last - first + 1);
}

int32_t DefaultFolderID(int32_t AInfoTypeID)
{
    for (const TFolderRow& row : TFolderUtils::ReadFolderRows(AInfoTypeID))
        if (row.IsDefault)
            return row.ID;
    return NullID;
}

namespace {
void Collect(QTreeWidgetItem* ANode, QList<QTreeWidgetItem*>& ANodes)
{
    ANodes.append(ANode);
    for (int i = 0; i < ANode->childCount(); ++i)
        Collect(ANode->child(i), ANodes);
}
} // namespace

QList<QTreeWidgetItem*> AllNodes(const QTreeWidget* ATree)
{
    QList<QTreeWidgetItem*> nodes;
    for (int i = 0; i < ATree->topLevelItemCount(); ++i)
        Collect(ATree->topLevelItem(i), nodes);
    return nodes;
}

THourGlass::THourGlass()
{
    // Qt stacks override cursors, so guards may nest: each destructor pops one.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

THourGlass::~THourGlass()
{
    QApplication::restoreOverrideCursor();
}

} // namespace FolderDialogSupport
