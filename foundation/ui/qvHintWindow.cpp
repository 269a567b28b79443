/*
 * Shows tooltip texts in one shared window instead of Qt's own. A filter on the application object
 * receives tooltip events, gets the text and the area it belongs to from the widget, and hands
 * both to the window, which measures, places, animates and paints the text. The filter keeps the
 * owner and its screen area, so later mouse events can tell when the hint no longer applies.
 * Filter and window are held in two static guarded pointers; registration makes both, and removal
 * deletes the filter first.
 */
#include "qvHintWindow.h"

#include "StateKeepers.h"
#include "qvErrorReport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <limits>

namespace {

// The flags of the text as the window draws and measures it.
constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// Where the text starts inside the window (its one-pixel frame included).
constexpr int TextLeft = 3;
constexpr int TextTop = 2;
// Where a hint shows from the mouse cursor.
const QPoint CursorOffset(2, 16);

// Falls back to the screen with the smallest squared distance when the point lies on none, as in a
// gap between monitors. The result is null only when there is no screen at all, and the callers
// handle that.
QScreen* NearestScreen(const QPoint& APoint)
{
    if (QScreen* screen = QGuiApplication::screenAt(APoint))
        return screen;
    QScreen* nearest = QGuiApplication::primaryScreen();
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        // The distance along an axis is 0 inside the screen's span, otherwise the gap to the
        // nearer edge: for a screen spanning x 0 to 1919, a point at 1925 gives 6.
        const qint64 dx = std::max({area.left() - APoint.x(), 0, APoint.x() - area.right()});
        const qint64 dy = std::max({area.top() - APoint.y(), 0, APoint.y() - area.bottom()});
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest;
}

// The application's hint: the tooltip events of every widget come here.
class THintFilter : public QObject {
public:
    explicit THintFilter(QObject* AParent) : QObject(AParent)
    {
        FHideTimer.setSingleShot(true);
        connect(&FHideTimer, &QTimer::timeout, this, [] { TqvHintWindow::HideApplicationHint(); });
    }

    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    // The hint a widget gives at a point: false when the widget leaves its
    // tooltip event to Qt (the event then goes on to its parent).
    bool HintAt(QWidget* AWidget, const QPoint& APos, QString& AText, QRect& ARect) const;
    void Show(QWidget* AOwner, const QRect& AOwnerRect, const QString& AText, const QPoint& AGlobalPos);
    bool Shown() const
    {
        TqvHintWindow* hint = TqvHintWindow::Application();
        return hint && hint->isVisible();
    }

    // A guarded pointer, so a destroyed owner becomes null and a new widget at the same address is
    // not taken for it.
    QPointer<QWidget> FOwner;
    // In global coordinates, because mouse moves are compared by their global position, whichever
    // widget receives them.
    QRect FOwnerRect;
    QTimer FHideTimer;
};

QPointer<THintFilter>& Filter()
{
    static QPointer<THintFilter> filter;
    return filter;
}

QPointer<TqvHintWindow>& ApplicationHint()
{
    static QPointer<TqvHintWindow> hint;
    return hint;
}

// The filter goes first, so no event can reach it once the window it uses is gone. Deleting a null
// pointer does nothing, so a second call is harmless.
void UnregisterHintWindowClass()
{
    delete Filter().data();
    delete ApplicationHint().data();
}

bool THintFilter::HintAt(QWidget* AWidget, const QPoint& APos, QString& AText, QRect& ARect) const
{
    if (auto* tabs = qobject_cast<QTabBar*>(AWidget)) {
        const int tab = tabs->tabAt(APos);
        // A tab without a tip of its own falls through to the tab bar's tip at the end.
        if (tab >= 0 && !tabs->tabToolTip(tab).isEmpty()) {
            AText = tabs->tabToolTip(tab);
            ARect = tabs->tabRect(tab);
            return true;
        }
    }
    // Such a menu answers for its whole area: with no action under the mouse the text is empty but
    // the result is true, so the event is consumed and the current hint is hidden.
    if (auto* menu = qobject_cast<QMenu*>(AWidget); menu && menu->toolTipsVisible()) {
        QAction* action = menu->actionAt(APos);
        AText = action ? action->toolTip() : QString();
        ARect = action ? menu->actionGeometry(action) : QRect();
        return true;
    }
    auto* view = AWidget->parentWidget() ? qobject_cast<QAbstractItemView*>(AWidget->parentWidget()) : nullptr;
    // An item view's tooltip event arrives at its viewport, not at the view itself, so the view is
    // found through the parent. A header is also an item view, hence its own branch inside.
    if (view && view->viewport() == AWidget && view->model()) {
        if (auto* header = qobject_cast<QHeaderView*>(view)) {
            const int section = header->logicalIndexAt(APos);
            AText = section >= 0
                        ? header->model()->headerData(section, header->orientation(), Qt::ToolTipRole).toString()
                        : QString();
            const int start = section >= 0 ? header->sectionViewportPosition(section) : 0;
            const int size = section >= 0 ? header->sectionSize(section) : 0;
            ARect = header->orientation() == Qt::Horizontal ? QRect(start, 0, size, AWidget->height())
                                                            : QRect(0, start, AWidget->width(), size);
        } else {
            const QModelIndex index = view->indexAt(APos);
            AText = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
            ARect = view->visualRect(index);
        }
        // a cell without a tip: the view's own tip, as Qt gives it
        return !AText.isEmpty();
    }
    AText = AWidget->toolTip();
    ARect = AWidget->rect();
    return !AText.isEmpty();
}

// Leaves a visible hint where it is when owner, area and text are unchanged, so it doesn't follow
// the cursor; only its hide timer starts again. The time is 10 seconds plus 40 ms for each
// character above 100: a text of 150 characters stays 12 seconds.
void THintFilter::Show(QWidget* AOwner, const QRect& AOwnerRect, const QString& AText, const QPoint& AGlobalPos)
{
    TqvHintWindow* hint = TqvHintWindow::Application();
    const QRect ownerRect(AOwner->mapToGlobal(AOwnerRect.topLeft()), AOwnerRect.size());
    if (!(hint->isVisible() && FOwner == AOwner && FOwnerRect == ownerRect && hint->Caption() == AText)) {
        QScreen* screen = NearestScreen(AGlobalPos);
        QRect area = hint->CalcHintRect(screen ? screen->geometry().width() : 1024, AText);
        area.moveTopLeft(AGlobalPos + CursorOffset);
        hint->ActivateHint(area, AText);
    }
    FOwner = AOwner;
    FOwnerRect = ownerRect;
    // as long as a tooltip of the platform stays
    FHideTimer.start(10000 + 40 * std::max<qsizetype>(0, AText.size() - 100));
}

// Only a tooltip event the widget answers is consumed, which keeps Qt from showing its own tip.
// The other events are merely watched and go on to their receivers. Exceptions are reported here
// because they must not pass through Qt's event dispatch.
bool THintFilter::eventFilter(QObject* AObject, QEvent* AEvent)
{
    try {
        switch (AEvent->type()) {
        case QEvent::ToolTip: {
            auto* widget = qobject_cast<QWidget*>(AObject);
            if (!widget)
                return false;
            auto* help = static_cast<QHelpEvent*>(AEvent);
            QString text;
            QRect area;
            if (!HintAt(widget, help->pos(), text, area)) {
                TqvHintWindow::HideApplicationHint();
                return false;
            }
            if (text.isEmpty())
                TqvHintWindow::HideApplicationHint();
            else
                Show(widget, area.isValid() ? area : widget->rect(), text, help->globalPos());
            AEvent->accept();
            return true;
        }
        // Leaving some other widget doesn't count; only the hint's owner ends it.
        case QEvent::Leave:
            if (Shown() && AObject == FOwner.data())
                TqvHintWindow::HideApplicationHint();
            break;
        case QEvent::MouseMove:
            // Catches a move to another cell, tab or action within the same widget, for which no
            // Leave event comes.
            if (Shown() && !FOwnerRect.contains(static_cast<QMouseEvent*>(AEvent)->globalPosition().toPoint()))
                TqvHintWindow::HideApplicationHint();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::ApplicationDeactivate:
            if (Shown())
                TqvHintWindow::HideApplicationHint();
            break;
        default:
            break;
        }
    } catch (...) {
        ReportHandledError(QStringLiteral("TqvHintWindow"));
    }
    return false;
}

} // namespace

TqvHintWindow::TqvHintWindow(QWidget* AParent)
    : QWidget(AParent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput)
{
    // Together with the window flags this keeps the focus where it was and lets the mouse through
    // to the widget below, so a hint under the cursor doesn't itself cause a Leave event.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setPalette(QToolTip::palette());
    // The font must be set on the window, since measuring uses its font metrics and painting its
    // font.
    setFont(QToolTip::font());
    setObjectName(QStringLiteral("HintWindow"));
}

TqvHintWindow::~TqvHintWindow() = default;

// The clock starts at the first call, so values are never negative and -1 can stand for "no
// activation yet".
qint64 TqvHintWindow::TickCount()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// A text measuring 100 x 15 gives 106 x 17 here, and 106 x 21 after ActivateHint has grown the
// bottom. The measured width is at least 1 even when AMaxWidth is smaller than the margin.
QRect TqvHintWindow::CalcHintRect(int AMaxWidth, const QString& AHint) const
{
    const QRect text =
        fontMetrics().boundingRect(QRect(0, 0, std::max(AMaxWidth - TextWidthMargin, 1), 0), TextFlags, AHint);
    // the frame and the gaps; ActivateHint grows the bottom by its 4 pixels
    return QRect(0, 0, text.width() + TextWidthMargin, text.height() + TextHeightMargin - 2);
}

void TqvHintWindow::SetCaption(const QString& AValue)
{
    if (AValue == FCaption)
        return;
    FCaption = AValue;
    TextChanged();
    update();
}

// Does nothing during an activation, where the rectangle given by the caller decides the size. The
// measuring width is so large that in practice only line breaks in the text start a new line.
void TqvHintWindow::TextChanged()
{
    if (FActivating)
        return;
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX / 2, 0), TextFlags, FCaption);
    resize(text.width() + TextWidthMargin, text.height() + TextHeightMargin);
}

// Cuts the size first, so that the moves after it can bring the rectangle in. On a 1920 x 1080
// monitor at the origin, a 100 x 20 rectangle at (1900, 1070) grows to height 24 and moves to
// (1820, 1056).
QRect TqvHintWindow::FitToMonitor(const QRect& ARect, const QRect& AMonitor)
{
    QRect area = ARect;
    area.setBottom(area.bottom() + ActivateBottomGrowth);
    area.setWidth(std::min(area.width(), AMonitor.width()));
    area.setHeight(std::min(area.height(), AMonitor.height()));
    // Edges are computed as position plus size because QRect::right() and bottom() lie one pixel
    // short of that.
    const int monitorRight = AMonitor.x() + AMonitor.width();
    const int monitorBottom = AMonitor.y() + AMonitor.height();
    if (area.y() + area.height() > monitorBottom)
        area.moveTop(monitorBottom - area.height());
    if (area.x() + area.width() > monitorRight)
        area.moveLeft(monitorRight - area.width());
    if (area.x() < AMonitor.x())
        area.moveLeft(AMonitor.x());
    if (area.y() + area.height() <= AMonitor.y())
        area.moveTop(AMonitor.y());
    return area;
}

// The tests run from the strongest reason for no animation down to the direction. Both limits are
// inclusive: a gap of exactly 250 ms or a text of exactly 100 characters shows at once. A hint
// starting at or below the cursor slides down; one pushed above it by the screen's bottom edge
// slides up.
TqvHintWindow::THintAnimation TqvHintWindow::ChooseAnimation(qint64 ASinceLastMs, int AHintLength,
                                                             bool AAnimationAvailable, bool ATooltipAnimation,
                                                             bool ATooltipFade, int AHintTop, int ACursorY)
{
    if (ASinceLastMs >= 0 && ASinceLastMs <= QuietAfterMs)
        return THintAnimation::None;
    if (AHintLength >= LongHintLength || !AAnimationAvailable || !ATooltipAnimation)
        return THintAnimation::None;
    if (ATooltipFade)
        return THintAnimation::Fade;
    return AHintTop >= ACursorY ? THintAnimation::SlideDown : THintAnimation::SlideUp;
}

void TqvHintWindow::ActivateHint(const QRect& ARect, const QString& AHint)
{
    FActivating = true;
    // Runs on every way out, an exception included. The tick is written only at the end, so the
    // animation choice below still measures from the previous activation.
    const auto done = qScopeGuard([this] {
        FLastActive = TickCount();
        FActivating = false;
    });
    // Clears a mask or partial opacity left by an unfinished animation before the window is used
    // again.
    StopAnimation();
    SetCaption(AHint);
    QScreen* screen = NearestScreen(ARect.topLeft());
    const QRect area = screen ? FitToMonitor(ARect, screen->geometry()) : ARect.adjusted(0, 0, 0, ActivateBottomGrowth);
    setGeometry(area);
    FLastAnimation = ChooseAnimation(FLastActive < 0 ? -1 : TickCount() - FLastActive, AHint.size(),
                                     QApplication::isEffectEnabled(Qt::UI_General),
                                     QApplication::isEffectEnabled(Qt::UI_AnimateTooltip),
                                     QApplication::isEffectEnabled(Qt::UI_FadeTooltip), area.top(), QCursor::pos().y());
    // Must come before show(): it applies the first frame, so the full hint doesn't flash up
    // before it fades or slides in.
    Animate(FLastAnimation);
    show();
    raise();
    update();
}

void TqvHintWindow::Animate(THintAnimation AAnimation)
{
    if (AAnimation == THintAnimation::None)
        return;
    FAnimation = new QVariantAnimation(this);
    FAnimation->setDuration(AnimationMs);
    FAnimation->setStartValue(0.0);
    FAnimation->setEndValue(1.0);
    const auto step = [this, AAnimation](const QVariant& AValue) {
        const double shown = AValue.toDouble();
        if (AAnimation == THintAnimation::Fade) {
            setWindowOpacity(shown);
            return;
        }
        // a slide: the part in view grows from the top (down) or from the bottom (up)
        const int visible = std::max(1, static_cast<int>(height() * shown));
        setMask(AAnimation == THintAnimation::SlideDown ? QRect(0, 0, width(), visible)
                                                        : QRect(0, height() - visible, width(), visible));
    };
    connect(FAnimation, &QVariantAnimation::valueChanged, this, step);
    connect(FAnimation, &QVariantAnimation::finished, this, [this] { StopAnimation(); });
    step(0.0);
    FAnimation->start();
}

// Also serves as the animation's finished handler, so the object is released with deleteLater()
// rather than deleted inside its own signal. Disconnecting before stop() keeps a signal from it
// from entering here again. Mask and opacity are reset even when nothing was running.
void TqvHintWindow::StopAnimation()
{
    if (FAnimation) {
        FAnimation->disconnect(this);
        FAnimation->stop();
        FAnimation->deleteLater();
        FAnimation = nullptr;
    }
    clearMask();
    setWindowOpacity(1.0);
}

void TqvHintWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // The side insets add up to TextWidthMargin, so the text is drawn in the width it was measured
    // for and wraps at the same words.
    painter.drawText(rect().adjusted(TextLeft, TextTop, -TextLeft, -TextTop), TextFlags, FCaption);
}

TqvHintWindow* TqvHintWindow::Application()
{
    return ApplicationHint().data();
}

void TqvHintWindow::HideApplicationHint()
{
    // Does nothing without a window. The animation is ended before hiding, so no further step
    // changes the hidden window.
    if (TqvHintWindow* hint = Application()) {
        hint->StopAnimation();
        hint->hide();
    }
}

// May be called repeatedly: it does nothing while the filter exists. Without an application object
// it installs nothing either, and a later call can still do so.
void RegisterHintWindowClass()
{
    // Registered once per process. The outer function notes whether the hint is installed at the
    // time it is called; the restore function it returns removes the hint only if it was not.
    [[maybe_unused]] static const bool kept = [] {
        TStateKeepers::Register([]() -> TStateKeepers::TRestore {
            return [registered = HintWindowClassRegistered()] {
                if (!registered)
                    UnregisterHintWindowClass();
            };
        });
        return true;
    }();
    if (HintWindowClassRegistered() || !qApp)
        return;
    Filter() = new THintFilter(qApp);
    qApp->installEventFilter(Filter().data());
    ApplicationHint() = new TqvHintWindow();
    // the window goes with the message loop, before the application object
    static bool connected = false;
    // The handler looks up filter and window when the signal comes, so this single connection also
    // covers a pair made by a later registration in the same application.
    if (!connected) {
        connected = true;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { UnregisterHintWindowClass(); });
    }
}

bool HintWindowClassRegistered()
{
    return !Filter().isNull();
}

#include "moc_qvHintWindow.cpp"
