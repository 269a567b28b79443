/*
 * Follows the show and hide events of the whole application to keep the set of modal windows, and
 * records the message box, dialog and modal forms on display. The event filter feeds the set;
 * guards and setters feed the rest. Bringing a dialog to the front tries the message box first,
 * then the dialog, then the innermost form. Recorded widgets are held through QPointer, so one
 * that is destroyed reads as null. The nesting depth of events is counted here too.
 */
#include "qvApplicationEvents.h"

#include "qvSole.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QEvent>

TqvApplicationEvents::TqvApplicationEvents(QObject* AParent) : QObject(AParent)
{
    // A filter on the application object sees the events of the main thread's objects. An object
    // made before the application exists installs nothing here and does not try again later.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

TqvApplicationEvents::~TqvApplicationEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TqvApplicationEvents::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::Show || AEvent->type() == QEvent::Hide) {
        auto* widget = qobject_cast<QWidget*>(AWatched);
        if (widget && widget->isWindow()) {
            // The set check makes a second Show without a Hide between them count once. Modality
            // is read at Show only; at Hide, membership in the set decides, so each ModalBegin
            // keeps its ModalEnd even if the window's modality changed meanwhile.
            if (AEvent->type() == QEvent::Show && widget->isModal() && !FModalWindows.contains(widget)) {
                FModalWindows.insert(widget);
                connect(widget, &QObject::destroyed, this, &TqvApplicationEvents::Forget);
                emit ModalBegin();
            } else if (AEvent->type() == QEvent::Hide && FModalWindows.contains(widget)) {
                Forget(widget);
            }
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

void TqvApplicationEvents::Forget(QObject* AWindow)
{
    // Hide and destruction may both arrive for one window; remove() succeeds for the first only,
    // so ModalEnd is emitted once. When called from destroyed, the widget part of the object is
    // already gone, so AWindow may be used only as a QObject and as a key.
    if (FModalWindows.remove(AWindow)) {
        disconnect(AWindow, &QObject::destroyed, this, &TqvApplicationEvents::Forget);
        emit ModalEnd();
    }
}

TModalFormMonitor* TModalFormMonitor::Sole(bool ACreate)
{
    static TSoleHolder<TModalFormMonitor> holder;
    return holder.Get(ACreate);
}

TModalFormMonitor::TModalFormMonitor() = default;
TModalFormMonitor::~TModalFormMonitor() = default;

void TModalFormMonitor::AddShowingModalForm(QWidget* AForm)
{
    FShowingModalForms.append(QPointer<QWidget>(AForm));
}

void TModalFormMonitor::RemoveShowingModalForm(QWidget* AForm)
{
    // Searching from the end takes the latest entry of a form added twice. A guard whose form has
    // died passes null, which matches an emptied entry.
    for (qsizetype i = FShowingModalForms.size() - 1; i >= 0; --i)
        if (FShowingModalForms[i] == AForm) {
            FShowingModalForms.removeAt(i);
            break;
        }
    // forms freed without being removed leave empty entries behind
    FShowingModalForms.removeAll(QPointer<QWidget>());
}

QWidget* TModalFormMonitor::ShowingModalForm() const
{
    for (qsizetype i = FShowingModalForms.size() - 1; i >= 0; --i)
        if (FShowingModalForms[i])
            return FShowingModalForms[i];
    return nullptr;
}

int TModalFormMonitor::ShowingModalFormStackSize() const
{
    int count = 0;
    for (const QPointer<QWidget>& form : FShowingModalForms)
        if (form)
            ++count;
    return count;
}

bool TModalFormMonitor::HasShowingDialog() const
{
    return !FShowingDialogObject.isNull();
}

IqvShownDialog* TModalFormMonitor::ShowingDialog() const
{
    // The raw pointer is not cleared when the dialog is freed, so the QPointer decides whether it
    // may be handed out.
    return FShowingDialogObject.isNull() ? nullptr : FShowingDialog;
}

void TModalFormMonitor::SetShowingDialog(IqvShownDialog* ADialog)
{
    FShowingDialog = ADialog;
    // The cast gives null for nullptr and for a dialog that is not a QObject; either then counts
    // as no dialog showing.
    FShowingDialogObject = dynamic_cast<QObject*>(ADialog);
}

void TModalFormMonitor::SetOwnerWndHandleOfShowingMessageBox(QWidget* AOwner, QWidget* ABox)
{
    FOwnerWndHandleOfShowingMessageBox = AOwner;
    // A message box counts as showing by its owner alone, so the box is dropped when there is no
    // owner.
    FShowingMessageBox = AOwner ? ABox : nullptr;
}

bool TModalFormMonitor::HasCurrDialogWindow() const
{
    return HasShowingMessageBox() || HasShowingDialog() || HasShowingModalForm();
}

QWidget* TModalFormMonitor::CurrDialogWindow() const
{
    if (FOwnerWndHandleOfShowingMessageBox)
        return FOwnerWndHandleOfShowingMessageBox;
    // A dialog without a window falls through to the top form of the stack. The result can be null
    // while HasCurrDialogWindow() is true, as that also counts modal windows which no guard has
    // pushed.
    if (ShowingDialog() && ShowingDialog()->ShownWindow())
        return ShowingDialog()->ShownWindow();
    return ShowingModalForm();
}

bool TModalFormMonitor::IsAncestorOfCurrDialogWindow(const QWidget* AWindow) const
{
    if (!AWindow)
        return false;
    for (const QWidget* w = CurrDialogWindow(); w; w = w->parentWidget())
        if (w == AWindow)
            return true;
    return false;
}

void TModalFormMonitor::BringCurrDialogWindowToFront()
{
    if (FInBringCurrDialogWindowToFront)
        return;
    FInBringCurrDialogWindowToFront = true;
    // Clears the flag on every way out, exceptions included; if it stayed set, all later calls
    // would return at once.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FInBringCurrDialogWindowToFront};

    if (FOwnerWndHandleOfShowingMessageBox) {
        // The owner's form is raised before the box, so that the box ends up above it.
        TUIUtils::BringToFront(TUIUtils::GetFormOfControlAt(FOwnerWndHandleOfShowingMessageBox));
        QWidget* box = FShowingMessageBox ? FShowingMessageBox.data() : FOwnerWndHandleOfShowingMessageBox.data();
        box->raise();
        box->activateWindow();
    } else if (IqvShownDialog* dialog = ShowingDialog()) {
        TUIUtils::BringToFront(TUIUtils::GetFormOfComponentAt(FShowingDialogObject->parent()));
        if (QWidget* window = dialog->ShownWindow()) {
            window->raise();
            window->activateWindow();
        }
    } else if (QWidget* form = ShowingModalForm()) {
        TUIUtils::BringToFront(form);
    }
}

TqvShowingModalFormGuard::TqvShowingModalFormGuard(QWidget* AForm) : FForm(AForm)
{
    TModalFormMonitor::Sole()->AddShowingModalForm(AForm);
}

TqvShowingModalFormGuard::~TqvShowingModalFormGuard()
{
    // Asks for the monitor without creating one; with none there is no stack to take the form
    // from.
    if (TModalFormMonitor* monitor = TModalFormMonitor::Sole(false))
        monitor->RemoveShowingModalForm(FForm);
}

// ---- TqvEventDepth --------------------------------------------------------------------------------

namespace {

// Not atomic, so only the main thread may count. A handler at depth 1 that opens a modal loop sees
// that loop's events at depth 2, and depth 1 again once they are handled.
int GEventDepth = 0;

} // namespace

TqvEventDepth::TqvEventDepth()
{
    ++GEventDepth;
}

TqvEventDepth::~TqvEventDepth()
{
    --GEventDepth;
}

int TqvEventDepth::Current()
{
    return GEventDepth;
}

#include "moc_qvApplicationEvents.cpp"
