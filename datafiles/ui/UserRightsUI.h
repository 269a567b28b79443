#pragma once

// The user interface side of the user rights: switching actions, controls and
// bar items on and off by a right, and the information box that tells the
// user why a record was refused.
//
// With ACheckFirst false each element takes the given value. With ACheckFirst
// true it takes the given value and its current one, so a denied right
// switches an element off but never switches on one that other logic switched
// off.

#include <QList>

class QAction;
class QWidget;

class TUserRightsUI {
public:
    TUserRightsUI() = delete;

    static void SetActionsEnabled(const QList<QAction*>& AActions, bool AEnabled, bool ACheckFirst);
    static void SetActionsVisible(const QList<QAction*>& AActions, bool AVisible, bool ACheckFirst);
    // The widgets' own flags (a widget inside a disabled or hidden parent keeps
    // its own value).
    static void SetControlsEnabled(const QList<QWidget*>& AControls, bool AEnabled, bool ACheckFirst);
    static void SetControlsVisible(const QList<QWidget*>& AControls, bool AVisible, bool ACheckFirst);
    // Bar items are the actions that menus and toolbars show.
    static void SetDxBarItemsVisible(const QList<QAction*>& AItems, bool AVisible, bool ACheckFirst);

    // Makes the information box tell the user of refused records
    // (TUserRights::SetInfoShower); part of RegisterXoDataFileUIUnits.
    static void Register();
};
