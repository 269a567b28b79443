/*
 * Plugs the event and task label menus into the main menu services as maker functions. When a
 * maker runs, it wraps the window's selection getter in SelectionOf, creates a manager in
 * set-label mode that saves immediately, and parents it to the given owner.
 */
#include "MainMenuLabelManagers.h"

#include "LabelMenuManager.h"
#include "MainMenuIntf.h"

#include <QMenu>

namespace {

// The main window's selection as the label menus take it.
TGetSelectedInfoObjectsFunc SelectionOf(const TMainGetSelectedInfos& AGet)
{
    return [AGet](bool ACheckDeleted) {
        const TMainSelectedInfos infos = AGet(ACheckDeleted);
        TSelectedInfoObjects selected;
        selected.InfoClass = infos.InfoClass;
        // A focused-only selection is passed as an object, so without a focused record Objects
        // stays empty and Count() is 0. IDs is left unfilled here because Count() ignores it in
        // this mode.
        if (infos.FocusedOnly) {
            selected.Kind = TIDOrObjectKind::idokObject;
            if (infos.FocusedInfo)
                selected.Objects << infos.FocusedInfo;
        } else
            selected.IDs = infos.IDs;
        return selected;
    };
}

} // namespace

void RegisterMainMenuLabelManagers()
{
    TMainMenuServices::SetMenuManagerMaker(
        TMainMenuManagerKind::mmkEventLabel,
        [](const QList<QMenu*>& AMenus, QObject* AOwner, TMainGetSelectedInfos AGet, TMainBatchModifyRecords ABatch) {
            QObject* manager = TEventLabelMenuManager::CreateForSetLabel(AMenus, SelectionOf(AGet), true, ABatch);
            manager->setParent(AOwner);
            return manager;
        });
    TMainMenuServices::SetMenuManagerMaker(
        TMainMenuManagerKind::mmkTaskLabel,
        [](const QList<QMenu*>& AMenus, QObject* AOwner, TMainGetSelectedInfos AGet, TMainBatchModifyRecords ABatch) {
            QObject* manager = TTaskLabelMenuManager::CreateForSetLabel(AMenus, SelectionOf(AGet), true, ABatch);
            manager->setParent(AOwner);
            return manager;
        });
}
