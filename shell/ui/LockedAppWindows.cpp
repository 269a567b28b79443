/*
 * Keeps the windows of a locked application off the screen with a list of weak pointers and an
 * event filter on the application. Lock hides what is visible, notes it in FHidden and installs
 * the filter for later shows. Unlock removes the filter before it shows anything, so its own shows
 * are not caught.
 */
#include "LockedAppWindows.h"

#include "qvUIUtils.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <utility>

TLockedAppWindows::TLockedAppWindows(QWidget* AMainWindow, QWidget* AContent)
    : QObject(AMainWindow), FMainWindow(AMainWindow), FContent(AContent)
{
    setObjectName(QStringLiteral("LockedAppWindows"));
}

TLockedAppWindows::~TLockedAppWindows()
{
    if (FLocked)
        qApp->removeEventFilter(this);
}

void TLockedAppWindows::Lock()
{
    if (FLocked)
        return;
    FLocked = true;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && Hides(window, false))
            HideWindow(window);
    // isHidden tells an explicit hide only, so content under a minimised window still counts as
    // shown. Content that was hidden before the lock is not shown by Unlock.
    if (FContent && !FContent->isHidden()) {
        FContent->hide();
        FContentHidden = true;
    }
    qApp->installEventFilter(this);
}

void TLockedAppWindows::Unlock()
{
    if (!FLocked)
        return;
    FLocked = false;
    qApp->removeEventFilter(this);
    if (FContent && FContentHidden)
        FContent->show();
    FContentHidden = false;
    // The list is emptied before the first show, so a Lock called during a show starts a fresh
    // one.
    const QList<QPointer<QWidget>> hidden = std::exchange(FHidden, {});
    for (const QPointer<QWidget>& window : hidden)
        if (window)
            window->QWidget::setVisible(true);
}

bool TLockedAppWindows::Hides(QWidget* AWindow, bool AShownWhileLocked) const
{
    if (!AWindow->isWindow() || AWindow == FMainWindow)
        return false;
    switch (AWindow->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        break;
    }
    return !AShownWhileLocked || AWindow->windowModality() == Qt::NonModal;
}

void TLockedAppWindows::HideWindow(QWidget* AWindow)
{
    if (!FHidden.contains(AWindow))
        FHidden << AWindow;
    // The widget's own hiding: a dialog waiting in its own event loop goes on
    // waiting (its answer is still to come), which a dialog's hide would end.
    AWindow->QWidget::setVisible(false);
}

bool TLockedAppWindows::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (FLocked && AEvent->type() == QEvent::Show && AWatched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(AWatched);
        if (Hides(window, true)) {
            // The window is put on screen after its show event: it is hidden
            // right after that.
            const QPointer<QWidget> shown(window);
            QTimer::singleShot(0, this, TUIUtils::Guarded([this, shown] {
                // Unlock or the window's deletion may come before the timer fires, so both are
                // tested again.
                if (FLocked && shown && shown->isVisible())
                    HideWindow(shown);
            }));
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}
