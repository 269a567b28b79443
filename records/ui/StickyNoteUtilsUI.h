#pragma once

// The widget side of desktop notes: the transparency choices as menu items.

#include <functional>

class QAction;
class QWidget;

class TStickyNoteUtilsUI {
public:
    // Removes and frees the actions of AParentItem (a menu or a tool bar),
    // then adds for 0, 10, ..., 90 a checkable action with the transparency's
    // text (see TStickyNoteUtils::FormTransparencyText), the value as its data
    // and AItemOnClick as its handler (called with the action). The actions
    // belong to the parent item's owner, or to the item when it has none.
    static void AddFormTransparencyMenuItems(QWidget* AParentItem, const std::function<void(QAction*)>& AItemOnClick);
};
