#pragma once

// The "&Label" sub-menu of an event or task list: while the list's menu is
// open it holds one item per label (set-label mode, TLabelMenuManager), which
// gives the selected records that label through the page's batch of changes.
// The list's menu is shared by every page, so the sub-menu joins it for one
// opening only.

#include "LabelMenuManager.h"

#include <QObject>

class QMenu;

class TInfoViewLabelMenu : public QObject {
    Q_OBJECT
public:
    // The sub-menu of a page showing records of AInfoClass, made on first use;
    // nullptr for a kind other than events and tasks. The page owns it. The
    // page answers its selected records and runs a procedure in its batch of
    // changes.
    static TInfoViewLabelMenu* Of(QWidget& APage, TInfoClass AInfoClass, TGetSelectedInfoObjectsFunc ASelected,
                                  TProcParaProc ABatch);
    // The page's sub-menu when it was made; nullptr otherwise.
    static TInfoViewLabelMenu* Find(const QWidget& APage);

    QMenu* Menu() const { return FMenu; }
    TLabelMenuManager* Manager() const { return FManager; }
    // Adds the sub-menu to the list's menu until that closes.
    void JoinForOnePopup(QMenu* AListMenu);

private:
    TInfoViewLabelMenu(QWidget& APage, bool ATasks, TGetSelectedInfoObjectsFunc ASelected, TProcParaProc ABatch);

    QMenu* FMenu;
    TLabelMenuManager* FManager = nullptr;
};
