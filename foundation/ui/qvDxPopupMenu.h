#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>

// Lets any control open a shared menu as its context menu.
class TqvDxPopupMenu : public QObject {
    Q_OBJECT
public:
    explicit TqvDxPopupMenu(QObject* AOwner = nullptr);
    // The menu it opens (not owned; cleared when the menu is freed).
    QMenu* DxPopupMenu() const { return FMenu; }
    void SetDxPopupMenu(QMenu* AMenu) { FMenu = AMenu; }
    // Opens the menu at the screen point; nothing without menu.
    void Popup(int X, int Y);
    // Makes it the context menu of a control.
    void AttachTo(QWidget* AControl);

private:
    QPointer<QMenu> FMenu;
};
