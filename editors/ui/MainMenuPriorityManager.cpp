/*
 * Registers a maker that builds a priority menu manager for the given menus and adapts the owner's
 * selection callback to what that manager takes.
 */
#include "MainMenuPriorityManager.h"

#include "MainMenuIntf.h"
#include "PriorityMenuManager.h"

#include <QMenu>

void RegisterMainMenuPriorityManager()
{
    TMainMenuServices::SetMenuManagerMaker(
        TMainMenuManagerKind::mmkPriority,
        [](const QList<QMenu*>& AMenus, QObject* AOwner, TMainGetSelectedInfos AGet, TMainBatchModifyRecords ABatch) {
            // Captures AGet by value, because the manager calls it after the maker has returned.
            auto get = [AGet](bool AForChange) {
                const TMainSelectedInfos infos = AGet(AForChange);
                TSelectedInfoObjects selected;
                selected.InfoClass = infos.InfoClass;
                if (infos.FocusedOnly) {
                    // The focused record is passed as an object, with an empty list if there is
                    // none; otherwise only ids are passed.
                    selected.Kind = TIDOrObjectKind::idokObject;
                    if (infos.FocusedInfo)
                        selected.Objects << infos.FocusedInfo;
                } else
                    selected.IDs = infos.IDs;
                return selected;
            };
            // the occurrences at their times, when the owner names them
            auto times = [AGet](bool AForChange) { return AGet(AForChange).ScheduledTimes; };
            auto* manager = new TPriorityMenuManager(AMenus, get, true, ABatch, times);
            // As Qt parent, AOwner deletes the manager.
            manager->setParent(AOwner);
            return static_cast<QObject*>(manager);
        });
}
