#pragma once

// What the group dialogs share: their folder tree, the cleaning of a typed
// group name, the hourglass while records are worked on and the kind's
// default group.

#include <QString>

#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace FolderDialogSupport {

// A folder tree of a group dialog: no header, one column, named AName.
QTreeWidget* NewFolderTree(QWidget* AParent, const QString& AName);
// The name without leading and trailing blanks and control characters.
QString CleanFolderName(const QString& AText);
// The id of the kind's default group; NullID when it has none.
int32_t DefaultFolderID(int32_t AInfoTypeID);
// Every node of the tree, each before its children.
QList<QTreeWidgetItem*> AllNodes(const QTreeWidget* ATree);

// The hourglass cursor for the guard's lifetime.
class THourGlass {
public:
    THourGlass();
    ~THourGlass();
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;
};

} // namespace FolderDialogSupport
