#include "StickyNoteUtilsUI.h"

#include "StickyNote.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QWidget>

void TStickyNoteUtilsUI::AddFormTransparencyMenuItems(QWidget* AParentItem,
                                                      const std::function<void(QAction*)>& AItemOnClick)
{
    if (!AParentItem)
        return;
    for (QAction* action : AParentItem->actions()) {
        AParentItem->removeAction(action);
        delete action;
    }
    QObject* owner = AParentItem->parent() ? AParentItem->parent() : AParentItem;
    for (int value = 0; value <= 90; value += 10) {
        auto* action = new QAction(TStickyNoteUtils::FormTransparencyText(value), owner);
        action->setCheckable(true);
        action->setData(value);
        if (AItemOnClick)
            TUIUtils::ConnectGuarded(action, &QAction::triggered, action, [action, AItemOnClick] { AItemOnClick(action); });
        AParentItem->addAction(action);
    }
}
