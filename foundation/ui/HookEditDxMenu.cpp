/*
 * Replaces the built-in context menu of text edits with one shared menu. An event filter on the
 * application sees each context menu event before its receiver does; PopupAt finds the edit behind
 * the widget, checks that the menu may serve it, remembers it in FHandle and opens the menu. A
 * chosen action then goes through Execute to the step function for that edit's class. FHandle is
 * the state these parts share, so it has to be set before the actions are updated or run.
 * TEditHook is a separate filter that attaches itself to single edits.
 */
#include "HookEditDxMenu.h"

#include "qvDxBarUtils.h"
#include "qvSole.h"
#include "qvUIUtils.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// These three classes are the ones the step functions and StateOf can handle; a new kind of edit
// has to be added in all of those places. A null widget gives false.
bool IsTextEdit(const QWidget* AWidget)
{
    return qobject_cast<const QLineEdit*>(AWidget) || qobject_cast<const QTextEdit*>(AWidget) ||
           qobject_cast<const QPlainTextEdit*>(AWidget);
}

// A custom policy counts as a menu without a look at whether anything is connected to its signal.
// An actions policy counts only when the widget has at least one action, as an empty list would
// show nothing.
bool PolicyHasMenu(const QWidget* AWidget)
{
    switch (AWidget->contextMenuPolicy()) {
    case Qt::CustomContextMenu:
        return true;
    case Qt::ActionsContextMenu:
        return !AWidget->actions().isEmpty();
    default:
        return false;
    }
}

// The edit classes share no base class that offers these commands, so each step tries the casts in
// turn and does nothing for another widget. The steps have the same signature so that Execute can
// take any of them.
void Undo(QWidget* AEdit)
{
    if (auto* line = qobject_cast<QLineEdit*>(AEdit))
        line->undo();
    else if (auto* text = qobject_cast<QTextEdit*>(AEdit))
        text->undo();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(AEdit))
        plain->undo();
}

void Cut(QWidget* AEdit)
{
    if (auto* line = qobject_cast<QLineEdit*>(AEdit))
        line->cut();
    else if (auto* text = qobject_cast<QTextEdit*>(AEdit))
        text->cut();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(AEdit))
        plain->cut();
}

void Copy(QWidget* AEdit)
{
    if (auto* line = qobject_cast<QLineEdit*>(AEdit))
        line->copy();
    else if (auto* text = qobject_cast<QTextEdit*>(AEdit))
        text->copy();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(AEdit))
        plain->copy();
}

void Paste(QWidget* AEdit)
{
    if (auto* line = qobject_cast<QLineEdit*>(AEdit))
        line->paste();
    else if (auto* text = qobject_cast<QTextEdit*>(AEdit))
        text->paste();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(AEdit))
        plain->paste();
}

// Without a selection a line edit loses the character after the cursor, while the two text edits
// lose nothing. The read-only flag is tested here because a text cursor changes its document
// regardless of it. The cursor returned is a copy, but it works on the edit's own document.
void Delete(QWidget* AEdit)
{
    if (auto* line = qobject_cast<QLineEdit*>(AEdit)) {
        if (!line->isReadOnly())
            line->del();
    } else if (auto* text = qobject_cast<QTextEdit*>(AEdit)) {
        if (!text->isReadOnly())
            text->textCursor().removeSelectedText();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(AEdit)) {
        if (!plain->isReadOnly())
            plain->textCursor().removeSelectedText();
    }
}

void SelectAll(QWidget* AEdit)
{
    if (auto* line = qobject_cast<QLineEdit*>(AEdit))
        line->selectAll();
    else if (auto* text = qobject_cast<QTextEdit*>(AEdit))
        text->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(AEdit))
        plain->selectAll();
}

} // namespace

THookEditPopupMenu* THookEditPopupMenu::Sole(bool ACreate)
{
    // AfterConstruction runs on the finished object, outside the constructor. The static holder is
    // set up once, and later calls get their answer from it.
    static TSoleHolder<THookEditPopupMenu> holder([] {
        auto* menu = new THookEditPopupMenu();
        menu->AfterConstruction();
        return menu;
    });
    return holder.Get(ACreate);
}

void THookEditPopupMenu::InitiaLize(bool AHookMenu, const QString& /*ATheme*/)
{
    Sole()->FHookMenu = AHookMenu;
}

THookEditPopupMenu::THookEditPopupMenu()
{
    setObjectName(QStringLiteral("HookEditPopupMenu"));
    // The menu has no parent widget, so the destructor deletes it; the actions belong to this
    // object and not to the menu.
    FMenu = new QMenu();
    FMenu->setObjectName(QStringLiteral("tbxEditMenu"));
    FUndo = MakeAction("acUnDo", QStringLiteral("&Undo"), QKeySequence(QStringLiteral("Ctrl+Z")));
    FCut = MakeAction("acEditCut", QStringLiteral("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X")));
    FCopy = MakeAction("acEditCopy", QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
    FPaste = MakeAction("acEditPaste", QStringLiteral("&Paste"), QKeySequence(QStringLiteral("Ctrl+V")));
    FDelete = MakeAction("acEditDel", QStringLiteral("&Delete"), QKeySequence(QStringLiteral("Del")));
    FSelectAll = MakeAction("acSelectAll", QStringLiteral("Select &All"), QKeySequence());
    FMenu->addAction(FUndo);
    FMenu->addSeparator();
    FMenu->addAction(FCut);
    FMenu->addAction(FCopy);
    FMenu->addAction(FPaste);
    FMenu->addAction(FDelete);
    FMenu->addSeparator();
    FMenu->addAction(FSelectAll);
    TUIUtils::ConnectGuarded(FUndo, &QAction::triggered, this, [this] { Execute(Undo); });
    TUIUtils::ConnectGuarded(FCut, &QAction::triggered, this, [this] { Execute(Cut); });
    TUIUtils::ConnectGuarded(FCopy, &QAction::triggered, this, [this] { Execute(Copy); });
    TUIUtils::ConnectGuarded(FPaste, &QAction::triggered, this, [this] { Execute(Paste); });
    TUIUtils::ConnectGuarded(FDelete, &QAction::triggered, this, [this] { Execute(Delete); });
    TUIUtils::ConnectGuarded(FSelectAll, &QAction::triggered, this, [this] { Execute(SelectAll); });
    TUIUtils::ConnectGuarded(FMenu, &QMenu::aboutToShow, this, &THookEditPopupMenu::UpdateActions);
    // Installed on the application object, the filter needs no registration by the edits, and
    // edits created later are covered too. Without an application object there is nothing to
    // install on, and the menu opens only through PopupAt.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

THookEditPopupMenu::~THookEditPopupMenu()
{
    // The holder is a static object, so this can run after the application object has gone; hence
    // the test.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    delete FMenu;
}

QAction* THookEditPopupMenu::MakeAction(const char* AName, const QString& ACaption, const QKeySequence& AShortcut)
{
    auto* action = new QAction(ACaption, this);
    action->setObjectName(QString::fromLatin1(AName));
    // the shortcut is only shown: the edit itself handles the keys
    action->setShortcut(AShortcut);
    // The narrow context keeps Ctrl+C and the others from being claimed for the whole window,
    // where they would compete with the focused edit.
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

QWidget* THookEditPopupMenu::EditOf(QWidget* AWindow)
{
    if (!AWindow)
        return nullptr;
    // A right-click in a scrolling edit arrives at its viewport, not at the edit itself. The
    // comparison leaves out other children of the area, such as its scroll bars.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(AWindow->parentWidget()))
        if (area->viewport() == AWindow)
            return area;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(AWindow))
        if (auto* line = spin->findChild<QLineEdit*>())
            return line;
    return AWindow;
}

bool THookEditPopupMenu::IsEditWindow(QWidget* AWindow)
{
    QWidget* edit = EditOf(AWindow);
    if (!edit)
        return false;
    // The rules judge by class name, and the second test makes sure that a name they accept is
    // still a widget the steps can work on.
    return TqvEditWindowRules::IsEditWindow(QString::fromLatin1(edit->metaObject()->className()), IsTextEdit(edit)) &&
           IsTextEdit(edit);
}

bool THookEditPopupMenu::HasOwnPopupMenu(QWidget* AWindow)
{
    QWidget* edit = EditOf(AWindow);
    if (!edit)
        return false;
    if (PolicyHasMenu(edit))
        return true;
    // With these policies the edit shows no menu itself, so the parent's policy decides. Only the
    // direct parent is asked, not the whole chain.
    if (edit->contextMenuPolicy() == Qt::NoContextMenu || edit->contextMenuPolicy() == Qt::PreventContextMenu)
        if (QWidget* parent = edit->parentWidget())
            return PolicyHasMenu(parent);
    return false;
}

// The values passed are, in order, selection, hidden text, read-only, text on the clipboard and
// undo available. Any echo mode other than Normal counts as hidden text, which only a line edit
// can have. A null or foreign widget is described as an empty read-only edit.
TqvEditMenuState THookEditPopupMenu::StateOf(QWidget* AEdit)
{
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    const bool clipboardText = clipboard && clipboard->hasText();
    if (auto* line = qobject_cast<QLineEdit*>(AEdit))
        return TqvEditMenuState::Of(line->hasSelectedText(), line->echoMode() != QLineEdit::Normal, line->isReadOnly(),
                                    clipboardText, line->isUndoAvailable());
    if (auto* text = qobject_cast<QTextEdit*>(AEdit))
        return TqvEditMenuState::Of(text->textCursor().hasSelection(), false, text->isReadOnly(), clipboardText,
                                    text->document()->isUndoAvailable());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(AEdit))
        return TqvEditMenuState::Of(plain->textCursor().hasSelection(), false, plain->isReadOnly(), clipboardText,
                                    plain->document()->isUndoAvailable());
    return TqvEditMenuState::Of(false, false, true, false, false);
}

void THookEditPopupMenu::UpdateActions()
{
    // PopupAt has already set the edit; the focused widget is the fallback when the menu is shown
    // another way or the remembered edit was destroyed.
    if (!FHandle)
        FHandle = EditOf(QApplication::focusWidget());
    const TqvEditMenuState state = StateOf(FHandle);
    FUndo->setEnabled(state.Undo);
    FCut->setEnabled(state.Cut);
    FCopy->setEnabled(state.Copy);
    FPaste->setEnabled(state.Paste);
    FDelete->setEnabled(state.Delete);
    FSelectAll->setEnabled(state.SelectAll);
}

// FHandle turns null when the edit is destroyed, so an action chosen after that does nothing.
void THookEditPopupMenu::Execute(void (*AStep)(QWidget*))
{
    if (FHandle)
        AStep(FHandle);
}

bool THookEditPopupMenu::PopupAt(QWidget* AWindow, const QPoint& AGlobalPos)
{
    if (!IsEditWindow(AWindow) || HasOwnPopupMenu(AWindow))
        return false;
    FHandle = EditOf(AWindow);
    FHandle->setFocus(Qt::OtherFocusReason);
    UpdateActions();
    // popup returns at once, while the menu is still open; the chosen action arrives later and
    // finds its edit in FHandle.
    FMenu->popup(AGlobalPos);
    return true;
}

bool THookEditPopupMenu::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The menu key sends this event type as well as the mouse. When PopupAt declines, the event
    // goes on and the widget's own handling applies.
    if (AEvent->type() == QEvent::ContextMenu && FHookMenu) {
        if (auto* window = qobject_cast<QWidget*>(AWatched)) {
            auto* menuEvent = static_cast<QContextMenuEvent*>(AEvent);
            if (PopupAt(window, menuEvent->globalPos())) {
                AEvent->accept();
                return true; // the edit's own menu does not open
            }
        }
    }
    return TqvBaseDataModule::eventFilter(AWatched, AEvent);
}

void UpdateEditMenuFont(const QFont& AFont)
{
    // Passing false avoids making the menu just to give it a font.
    if (THookEditPopupMenu* menu = THookEditPopupMenu::Sole(false))
        TqvDxBarUtils::UpdateFont(menu->tbxEditMenu(), AFont);
}

// ---------------------------------------------------------------------------

TEditHook::TEditHook(QObject* AOwner, QWidget* AEdit) : QObject(AOwner), FEditHandle(AEdit)
{
    if (AEdit)
        AEdit->installEventFilter(this);
}

void TEditHook::Hook(QObject* AControl)
{
    auto* widget = qobject_cast<QWidget*>(AControl);
    if (!widget)
        return;
    // The search stops at an edit or combo box, so a combo box's inner line edit is not hooked a
    // second time as its child. Null and objects that are not widgets, such as layouts, were
    // dropped above.
    if (IsTextEdit(widget) || qobject_cast<QComboBox*>(widget)) {
        CreateHook(widget);
        return;
    }
    // a form or panel: every part of it
    for (QObject* child : widget->children())
        Hook(child);
}

void TEditHook::CreateHook(QWidget* AControl)
{
    // A combo box that cannot be edited has no line edit and gets no hook. Each hook is a child of
    // its control and is deleted with it; no one else keeps the pointer.
    if (auto* combo = qobject_cast<QComboBox*>(AControl)) {
        if (QLineEdit* edit = combo->lineEdit())
            new TEditHook(combo, edit);
        return;
    }
    new TEditHook(AControl, AControl);
}

bool TEditHook::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    return QObject::eventFilter(AWatched, AEvent);
}

#include "moc_HookEditDxMenu.cpp"
