// The widget side of the user options: window bounds stored and restored
// through the plain arithmetic of FormBounds.

#include "FormBounds.h"
#include "Options.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

QString FormKey(const QWidget* AForm)
{
    return QString::fromLatin1(AForm->metaObject()->className());
}

bool IsSizeable(const QWidget* AForm)
{
    return AForm->minimumSize() != AForm->maximumSize() &&
           !AForm->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

QScreen* ScreenOf(const QWidget* AForm)
{
    QScreen* screen = AForm->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

void TOptions::SaveFormBoundsToOptions(QWidget* AForm)
{
    if (!AForm)
        return;
    const Qt::WindowStates state = AForm->windowState();
    int windowState = TFormBounds::wsNormal;
    QRect bounds = AForm->geometry();
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // The place the window returns to when it is restored.
        if (AForm->normalGeometry().isValid())
            bounds = AForm->normalGeometry();
        if (state & Qt::WindowMaximized)
            windowState = TFormBounds::wsMaximized;
    }
    SetFormBounds(FormKey(AForm), windowState, bounds.left(), bounds.top(), bounds.width(), bounds.height(),
                  AForm->logicalDpiY());
}

void TOptions::LoadFormBoundsByOptions(QWidget* AForm, bool AIsMainForm)
{
    if (!AForm)
        return;
    const TFormBounds stored =
        TFormBounds::Parse(IniFile().ReadString(QStringLiteral("FormBounds"), FormKey(AForm), QString()));
    QScreen* screen = ScreenOf(AForm);
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    const QRect workArea = screen ? screen->availableGeometry() : desktop;
    const bool sizeable = IsSizeable(AForm);
    const int captionHeight = AForm->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, AForm);
    if (stored.HasBounds()) {
        const TFormBounds scaled = stored.ScaledTo(AForm->logicalDpiY());
        QRect bounds = scaled.Rect();
        if (!sizeable)
            bounds.setSize(AForm->size());
        AForm->setGeometry(TFormBounds::Clamp(bounds, desktop, captionHeight));
    } else if (AIsMainForm) {
        AForm->setGeometry(TFormBounds::Clamp(TFormBounds::DefaultMainFormRect(workArea), desktop, captionHeight));
    }
    if (stored.WindowState == TFormBounds::wsMaximized || (AIsMainForm && !stored.HasBounds()))
        AForm->setWindowState(AForm->windowState() | Qt::WindowMaximized);
}
