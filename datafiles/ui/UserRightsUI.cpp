/*
 * Applies a granted or denied right to lists of actions, widgets and bar items, and passes refusal
 * texts to the message box. The setters keep no state and skip null entries. With ACheckFirst the
 * new value is ANDed with the element's own, so calls for several rights in a row narrow the
 * result.
 */
#include "UserRightsUI.h"

#include "UserRights.h"
#include "qvDxBarUtils.h"
#include "qvMsgBoxUtils.h"

#include <QAction>
#include <QWidget>

void TUserRightsUI::SetActionsEnabled(const QList<QAction*>& AActions, bool AEnabled, bool ACheckFirst)
{
    for (QAction* action : AActions)
        if (action)
            action->setEnabled(AEnabled && (!ACheckFirst || action->isEnabled()));
}

void TUserRightsUI::SetActionsVisible(const QList<QAction*>& AActions, bool AVisible, bool ACheckFirst)
{
    for (QAction* action : AActions)
        if (action)
            action->setVisible(AVisible && (!ACheckFirst || action->isVisible()));
}

void TUserRightsUI::SetControlsEnabled(const QList<QWidget*>& AControls, bool AEnabled, bool ACheckFirst)
{
    // WA_ForceDisabled is the widget's own flag; isEnabled() would also report a disabled parent
    // and turn that into a lasting state of the child.
    for (QWidget* control : AControls)
        if (control)
            control->setEnabled(AEnabled && (!ACheckFirst || !control->testAttribute(Qt::WA_ForceDisabled)));
}

void TUserRightsUI::SetControlsVisible(const QList<QWidget*>& AControls, bool AVisible, bool ACheckFirst)
{
    // isVisible() would be false for a window not yet shown.
    for (QWidget* control : AControls)
        if (control)
            control->setVisible(AVisible && (!ACheckFirst || !control->isHidden()));
}

void TUserRightsUI::SetDxBarItemsVisible(const QList<QAction*>& AItems, bool AVisible, bool ACheckFirst)
{
    for (QAction* item : AItems)
        if (item)
            TqvDxBarUtils::SetVisible(item, AVisible && (!ACheckFirst || TqvDxBarUtils::GetVisible(item)));
}

void TUserRightsUI::Register()
{
    TUserRights::SetInfoShower([](const QString& AMessage) { TMsgBoxUtils::ShowInfo(AMessage); });
}
