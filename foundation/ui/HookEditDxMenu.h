#pragma once

#include "qvBaseDM.h"
#include "qvEditMenuRules.h"

#include <QFont>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

// One shared context menu for the plain text edits of the whole program:
// Undo, Cut, Copy, Paste, Delete and Select All, with captions that follow
// the language. A right-click or the menu key over an edit that has no menu
// of its own opens it instead of the edit's built-in menu.
class THookEditPopupMenu : public TqvBaseDataModule {
    Q_OBJECT
public:
    // The one instance; made on first use.
    static THookEditPopupMenu* Sole(bool ACreate = true);
    // Makes the instance when there is none; AHookMenu switches the menu on
    // or off. ATheme is not used.
    static void InitiaLize(bool AHookMenu, const QString& ATheme = QString());

    THookEditPopupMenu();
    ~THookEditPopupMenu() override;

    QMenu* tbxEditMenu() const { return FMenu; }
    QAction* acUnDo() const { return FUndo; }
    QAction* acEditCut() const { return FCut; }
    QAction* acEditCopy() const { return FCopy; }
    QAction* acEditPaste() const { return FPaste; }
    QAction* acEditDel() const { return FDelete; }
    QAction* acSelectAll() const { return FSelectAll; }
    bool HookMenu() const { return FHookMenu; }
    // The edit the menu works on.
    QWidget* EditWindow() const { return FHandle; }

    // Opens the menu for the edit at a screen point when it qualifies;
    // answers whether it opened.
    bool PopupAt(QWidget* AWindow, const QPoint& AGlobalPos);
    // Sets the actions' enabling for the edit.
    void UpdateActions();
    // The state of an edit's commands.
    static TqvEditMenuState StateOf(QWidget* AEdit);
    // The edit window a widget stands for (a text edit's viewport, a spin
    // box's line edit), and whether the menu serves it.
    static QWidget* EditOf(QWidget* AWindow);
    static bool IsEditWindow(QWidget* AWindow);
    // The control has a context menu of its own, or its parent has one.
    static bool HasOwnPopupMenu(QWidget* AWindow);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QAction* MakeAction(const char* AName, const QString& ACaption, const QKeySequence& AShortcut);
    void Execute(void (*AStep)(QWidget*));

    QMenu* FMenu = nullptr;
    QAction* FUndo = nullptr;
    QAction* FCut = nullptr;
    QAction* FCopy = nullptr;
    QAction* FPaste = nullptr;
    QAction* FDelete = nullptr;
    QAction* FSelectAll = nullptr;
    QPointer<QWidget> FHandle;
    bool FHookMenu = true;
};

// Applies a font to the shared edit menu (the main window calls it when its
// font changes).
void UpdateEditMenuFont(const QFont& AFont);

// A component that watches one edit (or every edit of a form or panel) and
// hands every event on unchanged.
class TEditHook : public QObject {
    Q_OBJECT
public:
    TEditHook(QObject* AOwner, QWidget* AEdit);
    // An edit or combo box is hooked; a form or panel is searched for them.
    static void Hook(QObject* AControl);
    static void CreateHook(QWidget* AControl);
    QWidget* EditHandle() const { return FEditHandle; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QPointer<QWidget> FEditHandle;
};
