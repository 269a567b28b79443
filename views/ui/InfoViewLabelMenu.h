#pragma once

// The "&Label" sub-menu of an event or task list: while the list's menu is
// open it holds one item per label (set-label mode, TLabelMenuManager), which
// gives the selected records that label through the page's batch of changes.
// The list's menu is shared by every page, so the sub-menu joins it for one
// opening only.

#include <QObject>

class QMenu;
class TInfoViewBaseForm;
class TLabelMenuManager;

class TInfoViewLabelMenu : public QObject {
    Q_OBJECT
public:
    // The page's sub-menu, made on first use; nullptr for a page of another
    // kind. The page owns it.
    static TInfoViewLabelMenu* Of(TInfoViewBaseForm& APage);

    QMenu* Menu() const { return FMenu; }
    TLabelMenuManager* Manager() const { return FManager; }
    // Adds the sub-menu to the list's menu until that closes.
    void JoinForOnePopup(QMenu* AListMenu);

private:
    explicit TInfoViewLabelMenu(TInfoViewBaseForm& APage);

    QMenu* FMenu;
    TLabelMenuManager* FManager = nullptr;
};
