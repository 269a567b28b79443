#include "qvUIUtils.h"

#include "DialogTypes.h"
#include "Exception.h"
#include "ScopeGuards.h"
#include "StateKeepers.h"
#include "qvEditorServices.h"
#include "qvErrorReport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

namespace {

QPointer<QWidget> GMainForm;
QList<QCursor> GMainFormCursorStack;
QList<bool> GMainFormHadCursorStack;
int GBusyDepth = 0;
std::function<void(std::exception_ptr)> GExceptionHandler;
std::function<void(const QString&)> GErrorMessageShower;
[[maybe_unused]] const bool GKept =
    KeepState(GMainForm) && KeepState(GExceptionHandler) && KeepState(GErrorMessageShower);

// A form: a window, or a dialog or main window that is embedded in another one.
bool IsForm(const QWidget* AWidget)
{
    return AWidget->isWindow() || qobject_cast<const QDialog*>(AWidget) || qobject_cast<const QMainWindow*>(AWidget);
}

// The text control behind a widget: a line edit, a plain or rich text edit,
// the line edit of a spin box or an editable combo box.
QWidget* TextControlOf(QWidget* AWidget)
{
    if (!AWidget)
        return nullptr;
    if (qobject_cast<QLineEdit*>(AWidget) || qobject_cast<QTextEdit*>(AWidget) ||
        qobject_cast<QPlainTextEdit*>(AWidget))
        return AWidget;
    if (auto* combo = qobject_cast<QComboBox*>(AWidget))
        return combo->lineEdit();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(AWidget))
        return spin->findChild<QLineEdit*>();
    // the viewport of a text edit gets the focus events of its edit
    if (auto* area = qobject_cast<QAbstractScrollArea*>(AWidget->parentWidget()))
        if (area->viewport() == AWidget)
            return TextControlOf(area);
    return nullptr;
}

QColor SystemColorOf(QPalette::ColorRole ARole)
{
    return QApplication::palette().color(QPalette::Active, ARole);
}

void SetBaseColor(QWidget* AEdit, QPalette::ColorRole ARole)
{
    QPalette palette = AEdit->palette();
    palette.setColor(QPalette::Base, SystemColorOf(ARole));
    AEdit->setPalette(palette);
}

// The error box of the message utilities, which the application object
// installs; without one (no application object) the error is reported.
void ShowErrorMessage(const QString& AMessage)
{
    if (GErrorMessageShower)
        GErrorMessageShower(AMessage);
    else
        ReportHandledError(QStringLiteral("an error with no error box to show it: ") + AMessage);
}

void DefaultExceptionHandler(std::exception_ptr AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const EAbort&) {
        // the silent abort: whoever refused has said why
    } catch (const Exception& e) {
        ShowErrorMessage(e.Message());
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowErrorMessage(QStringLiteral("Unknown error"));
    }
}

} // namespace

QWidget* TUIUtils::MainForm()
{
    return GMainForm;
}

void TUIUtils::SetMainForm(QWidget* AForm)
{
    GMainForm = AForm;
}

void TUIUtils::DoBusy(bool ABusy, bool /*AProcessMessages*/)
{
    if (ABusy) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QWidget* main = GMainForm;
        GMainFormHadCursorStack.append(main && main->testAttribute(Qt::WA_SetCursor));
        GMainFormCursorStack.append(main ? main->cursor() : QCursor());
        if (main)
            main->setCursor(Qt::WaitCursor);
        ++GBusyDepth;
        return;
    }
    Q_ASSERT_X(GBusyDepth > 0, "TUIUtils::DoBusy", "not busy");
    if (GBusyDepth <= 0)
        return;
    --GBusyDepth;
    QGuiApplication::restoreOverrideCursor();
    const QCursor cursor = GMainFormCursorStack.takeLast();
    const bool hadCursor = GMainFormHadCursorStack.takeLast();
    if (QWidget* main = GMainForm) {
        if (hadCursor)
            main->setCursor(cursor);
        else
            main->unsetCursor();
    }
}

void TUIUtils::DoBusyProc(const std::function<void()>& AProc, bool AProcessMessages)
{
    DoBusy(true, AProcessMessages);
    const TClosingCall notBusy([AProcessMessages] { DoBusy(false, AProcessMessages); }, "ending the busy cursor");
    AProc();
}

int TUIUtils::BusyDepth()
{
    return GBusyDepth;
}

void TUIUtils::Focus(QWidget* AControl)
{
    if (!AControl)
        return;
    // make every enclosing page current, innermost first
    QWidget* child = AControl;
    for (QWidget* parent = AControl->parentWidget(); parent; child = parent, parent = parent->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
            const int index = stack->indexOf(child);
            if (index >= 0) {
                stack->setCurrentIndex(index);
                if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                    tabs->setCurrentIndex(index);
            }
        }
    }
    try {
        if (AControl->isEnabled() && AControl->focusPolicy() != Qt::NoFocus)
            AControl->setFocus(Qt::OtherFocusReason);
    } catch (...) {
        ReportHandledError(QStringLiteral("moving the focus"));
    }
}

void TUIUtils::FocusAndSelectAll(QWidget* AControl)
{
    Focus(AControl);
    QWidget* text = TextControlOf(AControl);
    if (auto* line = qobject_cast<QLineEdit*>(text))
        line->selectAll();
    else if (auto* edit = qobject_cast<QTextEdit*>(text))
        edit->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(text))
        plain->selectAll();
}

void TUIUtils::PostEditValue(QWidget* AControl)
{
    if (!AControl)
        return;
    // the control or a parent that is bound to a data set writes the value
    // while the set is being edited, or when the user changed the control
    // (it puts the set into edit state to write)
    for (QObject* o = AControl; o; o = o->parent())
        if (auto* owner = dynamic_cast<IqvDataLinkOwner*>(o))
            if (TDataLink* link = owner->GetDataLink()) {
                if (link->Active() && (link->Editing() || EditPending(AControl)))
                    owner->UpdateRecord();
                return;
            }
    // no data-aware control: tell the control that editing ended
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(AControl)) {
        spin->interpretText();
    } else if (auto* view = qobject_cast<QAbstractItemView*>(AControl)) {
        if (QWidget* editor = view->indexWidget(view->currentIndex()))
            QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget*, editor));
    } else if (auto* combo = qobject_cast<QComboBox*>(AControl)) {
        if (combo->lineEdit())
            emit combo->lineEdit()->editingFinished();
    } else if (auto* line = qobject_cast<QLineEdit*>(AControl)) {
        emit line->editingFinished();
    }
    for (QWidget* w = AControl; w; w = w->parentWidget())
        if (auto* rich = dynamic_cast<IqvDBRichViewEdit*>(w)) {
            rich->EditingFinished();
            break;
        }
}

void TUIUtils::PostEditValueOfActiveControl()
{
    if (QWidget* focused = QApplication::focusWidget())
        PostEditValue(focused);
}

bool TUIUtils::EditPending(const QWidget* ABox)
{
    if (!ABox || !ABox->isEnabled())
        return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(ABox))
        return EditPending(combo->lineEdit());
    if (qobject_cast<const QAbstractSpinBox*>(ABox))
        return EditPending(ABox->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly));
    if (const auto* line = qobject_cast<const QLineEdit*>(ABox))
        return !line->isReadOnly() && line->isModified();
    if (const auto* text = qobject_cast<const QTextEdit*>(ABox))
        return !text->isReadOnly() && text->document()->isModified();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(ABox))
        return !memo->isReadOnly() && memo->document()->isModified();
    return false;
}

void TUIUtils::MarkEditWritten(QWidget* ABox)
{
    if (auto* combo = qobject_cast<QComboBox*>(ABox))
        MarkEditWritten(combo->lineEdit());
    else if (auto* line = qobject_cast<QLineEdit*>(ABox))
        line->setModified(false);
    else if (auto* text = qobject_cast<QTextEdit*>(ABox))
        text->document()->setModified(false);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(ABox))
        memo->document()->setModified(false);
}

namespace {

// A box the user types into: a line (of its own, of a list, of a spin box),
// a memo or a rich text.
bool IsTextBox(const QWidget* AWidget)
{
    return qobject_cast<const QLineEdit*>(AWidget) || qobject_cast<const QTextEdit*>(AWidget) ||
           qobject_cast<const QPlainTextEdit*>(AWidget);
}

// A box holding a change of the user's, and the text a line showed then.
struct TPendingBox {
    QPointer<QWidget> Box;
    QString Text;
};

// The boxes below AParent that hold a change of the user's, in the order
// the widgets were made, but for AFocused (and what it holds), tool bars and
// windows of their own.
void CollectPendingBoxes(QWidget* AParent, QWidget* AFocused, QList<TPendingBox>& ABoxes)
{
    for (QObject* child : AParent->children()) {
        if (!child->isWidgetType())
            continue;
        auto* widget = static_cast<QWidget*>(child);
        if (widget->isWindow() || widget == AFocused || qobject_cast<QToolBar*>(widget))
            continue;
        if (IsTextBox(widget)) {
            if (TUIUtils::EditPending(widget) && !(AFocused && AFocused->isAncestorOf(widget))) {
                auto* line = qobject_cast<QLineEdit*>(widget);
                ABoxes.append({widget, line ? line->text() : QString()});
            }
            continue;
        }
        CollectPendingBoxes(widget, AFocused, ABoxes);
    }
}

// A control whose value is typed: a text box, a list that takes typed text,
// a spin box.
bool IsTypedControl(const QWidget* AWidget)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(AWidget))
        return combo->isEditable();
    return IsTextBox(AWidget) || qobject_cast<const QAbstractSpinBox*>(AWidget);
}

} // namespace

void TUIUtils::PostEditValues(QWidget* AWindow, bool AFocused)
{
    if (!AWindow)
        return;
    QWidget* focused = AWindow->focusWidget();
    // The other boxes that hold a change of the user's, with the text each
    // shows: the window's own, not those of its tool bars.
    QList<TPendingBox> changes;
    CollectPendingBoxes(AWindow, focused, changes);
    // The focused control first, when it holds a change (a typed box left as
    // it showed has nothing to enter) or is no typed control (a list, a grid).
    if (focused && AFocused && (EditPending(focused) || !IsTypedControl(focused)))
        PostEditValue(focused);
    // Then each change in turn. A posted value may rebuild parts of the
    // window and show values in other boxes: a value shown in a line that
    // held the user's own change does not replace it.
    for (const TPendingBox& change : changes) {
        QWidget* box = change.Box;
        if (!box || !box->isEnabled())
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(box); line && !line->isReadOnly() && line->text() != change.Text) {
            line->setText(change.Text);
            line->setModified(true);
        }
        if (!EditPending(box))
            continue;
        // a spin box's line is posted as its spin box
        auto* spin = qobject_cast<QAbstractSpinBox*>(box->parentWidget());
        PostEditValue(spin ? spin : box);
    }
}

void TUIUtils::DisableEvent(QObject* AObject, bool ADisabled)
{
    if (ADisabled)
        TqvEventSwitch::DisableSignals(AObject);
    else
        TqvEventSwitch::EnableSignals(AObject);
}

QWidget* TUIUtils::GetFormOfControlAt(QWidget* AControl)
{
    QWidget* form = nullptr;
    for (QWidget* w = AControl; w; w = w->parentWidget()) {
        if (IsForm(w))
            form = w;
        if (w->isWindow())
            break; // an owned window is not part of its owner
    }
    return form;
}

QWidget* TUIUtils::GetFormOfComponentAt(QObject* AComponent)
{
    if (auto* widget = qobject_cast<QWidget*>(AComponent))
        return GetFormOfControlAt(widget);
    return nullptr;
}

int TUIUtils::GetWorkAreaWidth()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 0;
}

int TUIUtils::GetWorkAreaHeight()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 0;
}

QWidget* TUIUtils::GetActualActiveForm()
{
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    QWidget* outer = active;
    for (QWidget* w = active->parentWidget(); w; w = w->parentWidget())
        if (IsForm(w))
            outer = w;
    return outer == active ? active : outer;
}

QWidget* TUIUtils::GetOwner(QWidget* AOwner, TAlternateOwner AAlternateOwner)
{
    if (AOwner)
        return AOwner;
    if (AAlternateOwner == TAlternateOwner::aoMainForm)
        return MainForm();
    return GetActualActiveForm();
}

bool TUIUtils::WinControlIsActive(const QWidget* AControl)
{
    const QWidget* focused = QApplication::focusWidget();
    return AControl && focused && (focused == AControl || AControl->isAncestorOf(focused));
}

void TUIUtils::ShowForm(QWidget* AForm)
{
    if (!AForm)
        return;
    // the window state keeps "maximised" under "minimised": only the latter goes
    if (AForm->isMinimized())
        AForm->setWindowState(AForm->windowState() & ~Qt::WindowMinimized);
    AForm->show();
}

void TUIUtils::BringToFront(QWidget* AForm)
{
    if (!AForm)
        return;
    if (QWidget* owner = AForm->parentWidget())
        if (QWidget* outer = GetFormOfControlAt(owner))
            if (outer != AForm)
                BringToFront(outer);
    QWidget* window = AForm->window();
    window->raise();
    window->activateWindow();
}

void TUIUtils::DisableControl(QWidget* AControl, bool ADisabled, bool ARecursive)
{
    if (!AControl)
        return;
    AControl->setEnabled(!ADisabled);
    if (ARecursive)
        for (QWidget* child : AControl->findChildren<QWidget*>())
            child->setEnabled(!ADisabled);
}

void TUIUtils::DisableEdit(QWidget* AEdit, bool ADisabled)
{
    if (!AEdit)
        return;
    AEdit->setEnabled(!ADisabled);
    SetBaseColor(AEdit, ADisabled ? QPalette::Button : QPalette::Base);
}

void TUIUtils::SetEditCtrlReadOnly(QWidget* AEdit, bool AReadOnly)
{
    if (!AEdit)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(AEdit))
        line->setReadOnly(AReadOnly);
    else if (auto* edit = qobject_cast<QTextEdit*>(AEdit))
        edit->setReadOnly(AReadOnly);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(AEdit))
        plain->setReadOnly(AReadOnly);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(AEdit))
        spin->setReadOnly(AReadOnly);
    SetBaseColor(AEdit, AReadOnly ? QPalette::Button : QPalette::Base);
}

void TUIUtils::DisableEdits(const QList<QWidget*>& AEdits, bool ADisabled)
{
    for (QWidget* edit : AEdits)
        DisableEdit(edit, ADisabled);
}

void TUIUtils::SetEditCtrlsReadOnly(const QList<QWidget*>& AEdits, bool AReadOnly)
{
    for (QWidget* edit : AEdits)
        SetEditCtrlReadOnly(edit, AReadOnly);
}

TSelTextState TUIUtils::GetSelTextState()
{
    QWidget* text = TextControlOf(QApplication::focusWidget());
    if (!text)
        return TSelTextState::stsNoCaret;
    bool hasSelection = false;
    if (auto* line = qobject_cast<QLineEdit*>(text))
        hasSelection = line->hasSelectedText();
    else if (auto* edit = qobject_cast<QTextEdit*>(text))
        hasSelection = edit->textCursor().hasSelection();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(text))
        hasSelection = plain->textCursor().hasSelection();
    return hasSelection ? TSelTextState::stsHasSelText : TSelTextState::stsNoSelText;
}

QWidget* TUIUtils::FocusedTextControl()
{
    return TextControlOf(QApplication::focusWidget());
}

bool TUIUtils::FocusedWindowIsReadOnly()
{
    QWidget* text = TextControlOf(QApplication::focusWidget());
    if (auto* line = qobject_cast<QLineEdit*>(text))
        return line->isReadOnly();
    if (auto* edit = qobject_cast<QTextEdit*>(text))
        return edit->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(text))
        return plain->isReadOnly();
    return false;
}

bool TUIUtils::HasShowingCaretWindow()
{
    return TextControlOf(QApplication::focusWidget()) != nullptr;
}

int TUIUtils::GetBestDropDownRows(int ASuggestedRows)
{
    if (ASuggestedRows < 8)
        return 8;
    return qMin(ASuggestedRows, 64);
}

void TUIUtils::MakeTypedValueBox(QComboBox* ACombo)
{
    ACombo->setEditable(true);
    ACombo->setInsertPolicy(QComboBox::NoInsert);
    // The box's own completer completes the text inline from the list while
    // the user types ("1" becomes "100"); this one has nothing to offer. It
    // keeps the box's rule at the end of the input: a text that is an entry
    // but for its letter case takes the entry's spelling.
    auto* completer = new QCompleter(QStringList(), ACombo);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    ACombo->setCompleter(completer);
}

void TUIUtils::FitDropDownToItems(QComboBox* ACombo)
{
    QAbstractItemView* view = ACombo ? ACombo->view() : nullptr;
    if (!view || !view->model())
        return;
    const QFontMetrics metrics(view->font());
    const int iconWidth = view->iconSize().width();
    int widest = 0;
    for (int row = 0; row < ACombo->count(); ++row) {
        const QModelIndex index = view->model()->index(row, ACombo->modelColumn(), view->rootIndex());
        // a plain list row
        widest = qMax(widest, view->sizeHintForIndex(index).width());
        // a menu row: the style adds the check column (as wide as a picture)
        // and its margins to the text
        QStyleOptionMenuItem item;
        item.initFrom(view);
        item.menuItemType = QStyleOptionMenuItem::Normal;
        item.checkType = QStyleOptionMenuItem::NonExclusive;
        item.text = ACombo->itemText(row);
        item.icon = ACombo->itemIcon(row);
        item.maxIconWidth = iconWidth + 4;
        item.font = view->font();
        const QSize text(metrics.horizontalAdvance(item.text), qMax(metrics.height(), iconWidth));
        widest = qMax(widest, ACombo->style()->sizeFromContents(QStyle::CT_MenuItem, &item, text, ACombo).width());
    }
    int width = widest + 2 * view->frameWidth();
    if (QScrollBar* bar = view->verticalScrollBar(); bar && ACombo->count() > ACombo->maxVisibleItems())
        width += bar->sizeHint().width();
    view->setMinimumWidth(width);
}

int TUIUtils::TitleBarWidth(const QWidget* AWindow, const QString& ATitle)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const QStyle* style = AWindow ? AWindow->style() : QApplication::style();
    // the icon and three buttons, each a square of the bar's height, and a
    // margin as wide at the ends
    const int square = qMax(style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, AWindow), metrics.height() + 4);
    return metrics.horizontalAdvance(ATitle) + 5 * square;
}

int TUIUtils::GetTextWidth(const QFont& AFont, const QString& AText)
{
    return QFontMetrics(AFont).horizontalAdvance(AText);
}

IqvDBRichViewEdit* TUIUtils::FindActiveQvDBRichViewEdit()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* rich = dynamic_cast<IqvDBRichViewEdit*>(w))
            return rich;
    return nullptr;
}

int TUIUtils::GetBestSizeOfCtrl(QWidget* AControl)
{
    if (!AControl)
        return 0;
    if (auto* check = qobject_cast<QCheckBox*>(AControl))
        return QFontMetrics(check->font()).size(Qt::TextShowMnemonic, check->text()).width() + 32;
    return AControl->width();
}

bool TUIUtils::PosAboveCtrl(const QPoint& AScreenPos, const QWidget* AControl)
{
    if (!AControl)
        return false;
    const QPoint local = AControl->mapFromGlobal(AScreenPos);
    return local.x() >= 0 && local.x() <= AControl->width() && local.y() >= 0 && local.y() <= AControl->height();
}

bool TUIUtils::PosAboveCtrl(uint32_t APackedPos, const QWidget* AControl)
{
    return PosAboveCtrl(MakePoint(APackedPos), AControl);
}

QPoint TUIUtils::MakePoint(uint32_t AValue)
{
    return QPoint(static_cast<int>(AValue & 0xFFFFu), static_cast<int>(AValue >> 16));
}

bool TUIUtils::HasScrollBar(const QAbstractScrollArea* AWindow, bool ACheckVertical, bool ACheckHorizontal)
{
    if (!AWindow)
        return false;
    auto scrolls = [](const QScrollBar* ABar) {
        return ABar && ABar->pageStep() > 0 && ABar->maximum() != ABar->minimum();
    };
    return (ACheckVertical && scrolls(AWindow->verticalScrollBar())) ||
           (ACheckHorizontal && scrolls(AWindow->horizontalScrollBar()));
}

void TUIUtils::HandleException(std::exception_ptr AError)
{
    if (!AError)
        return;
    if (GExceptionHandler)
        GExceptionHandler(AError);
    else
        DefaultExceptionHandler(AError);
}

bool TUIUtils::RunGuarded(const std::function<void()>& AProc)
{
    try {
        AProc();
        return true;
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

void TUIUtils::SetExceptionHandler(std::function<void(std::exception_ptr)> AHandler)
{
    GExceptionHandler = std::move(AHandler);
}

void TUIUtils::SetErrorMessageShower(std::function<void(const QString& AMessage)> AShower)
{
    GErrorMessageShower = std::move(AShower);
}

QAction* TUIUtils::MakeReportingAction(QObject* AOwner, const QString& AName, const QString& ACaption,
                                       std::function<void()> AHandler, std::function<void()> AAfter)
{
    auto* result = new QAction(ACaption, AOwner);
    result->setObjectName(AName);
    QObject::connect(result, &QAction::triggered, AOwner,
                     [Handler = std::move(AHandler), After = std::move(AAfter)] {
                         try {
                             Handler();
                         } catch (...) {
                             HandleException(std::current_exception());
                         }
                         if (After)
                             After();
                     });
    return result;
}

void TUIUtils::KeepSelectionVisibleWhenInactive(QAbstractItemView* AView)
{
    QPalette palette = AView->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    AView->setPalette(palette);
}

TUIUtils::TOKCancelRow TUIUtils::MakeOKCancelRow(QDialog* ADialog, QWidget* ALeading)
{
    TOKCancelRow result{new QPushButton(QStringLiteral("OK"), ADialog),
                        new QPushButton(QStringLiteral("Cancel"), ADialog), new QHBoxLayout};
    result.OK->setObjectName(QStringLiteral("btnOK"));
    result.OK->setDefault(true);
    result.Cancel->setObjectName(QStringLiteral("btnCancel"));
    result.Cancel->setAutoDefault(false);
    if (ALeading)
        result.Row->addWidget(ALeading);
    result.Row->addStretch(1);
    result.Row->addWidget(result.OK);
    result.Row->addWidget(result.Cancel);
    QObject::connect(result.Cancel, &QPushButton::clicked, ADialog, [ADialog] { ADialog->done(mrCancel); });
    return result;
}
