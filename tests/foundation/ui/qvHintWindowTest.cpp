// The application's hint window: where a hint goes on the monitor, when it
// animates, its size from its text, its look, and the tooltips of widgets,
// item views and tab bars that it shows in place of Qt's own.

#include "qvHintWindow.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

using TAnimation = TqvHintWindow::THintAnimation;

// Sends the tooltip event Qt sends once the mouse rests at APos of AWidget.
void RestMouse(QWidget* AWidget, const QPoint& APos)
{
    // The event carries the position twice, in widget and in screen coordinates, and the two must
    // agree because the hint is placed by the screen one. sendEvent delivers before it returns, so
    // a test can check the hint right after the call.
    QHelpEvent help(QEvent::ToolTip, APos, AWidget->mapToGlobal(APos));
    QApplication::sendEvent(AWidget, &help);
}

// Turns the desktop's tooltip effects on or off for a test and back after it.
class TEffects {
public:
    // The initialisers read the desktop's settings before the body changes them. The general
    // switch is turned on because Qt reports the single effects as off while it is off, whatever
    // they are set to.
    TEffects(bool AAnimate, bool AFade)
        : FGeneral(QApplication::isEffectEnabled(Qt::UI_General)),
          FAnimate(QApplication::isEffectEnabled(Qt::UI_AnimateTooltip)),
          FFade(QApplication::isEffectEnabled(Qt::UI_FadeTooltip))
    {
        QApplication::setEffectEnabled(Qt::UI_General, true);
        QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, AAnimate);
        QApplication::setEffectEnabled(Qt::UI_FadeTooltip, AFade);
    }
    ~TEffects()
    {
        // Runs also when a failed assertion leaves the test early, so the settings, which belong
        // to the whole application, do not spill into other tests.
        QApplication::setEffectEnabled(Qt::UI_General, FGeneral);
        QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, FAnimate);
        QApplication::setEffectEnabled(Qt::UI_FadeTooltip, FFade);
    }

private:
    bool FGeneral;
    bool FAnimate;
    bool FFade;
};

} // namespace

TEST(qvHintWindow, FitsTheHintIntoItsMonitor)
{
    // Each hint is first made 4 pixels taller and then moved, not cut, until it fits. Past the
    // bottom: 760 + 24 = 784 exceeds 768, so the top becomes 768 - 24 = 744. Past the right edge:
    // 1000 + 80 = 1080 exceeds 1024, so the left becomes 944. A negative left or top becomes 0,
    // and only a hint larger than the monitor is shrunk, to the monitor itself.
    const QRect monitor(0, 0, 1024, 768);
    struct TCase {
        const char* Name;
        QRect Hint;
        QRect Expected;
    } cases[] = {
        // the bottom grows by 4 pixels; inside the monitor nothing else moves
        {"inside", QRect(100, 100, 80, 20), QRect(100, 100, 80, 24)},
        {"past the bottom", QRect(100, 760, 80, 20), QRect(100, 744, 80, 24)},
        {"past the right edge", QRect(1000, 100, 80, 20), QRect(944, 100, 80, 24)},
        {"left of the monitor", QRect(-30, 100, 80, 20), QRect(0, 100, 80, 24)},
        {"above the monitor", QRect(100, -60, 80, 20), QRect(100, 0, 80, 24)},
        {"wider and taller than the monitor", QRect(50, 50, 2000, 900), QRect(0, 0, 1024, 768)},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TqvHintWindow::FitToMonitor(c.Hint, monitor), c.Expected) << c.Name;
    // a monitor right of the first: its own left edge holds
    EXPECT_EQ(TqvHintWindow::FitToMonitor(QRect(1000, 10, 80, 20), QRect(1024, 0, 800, 600)), QRect(1024, 10, 80, 24));
}

TEST(qvHintWindow, AnimatesOnlyAShortHintAfterAQuietSpellWhenTheDesktopAsks)
{
    // SinceLast is in milliseconds, with -1 for no earlier hint. Length counts the characters of
    // the hint. Top is compared with a cursor height of 100, which the loop passes as the last
    // argument.
    struct TCase {
        const char* Name;
        qint64 SinceLast;
        int Length;
        bool Available;
        bool Animate;
        bool Fade;
        int Top;
        TAnimation Expected;
    } cases[] = {
        {"first hint, fading", -1, 10, true, true, true, 120, TAnimation::Fade},
        {"after 251 ms", 251, 10, true, true, true, 120, TAnimation::Fade},
        {"within 250 ms", 250, 10, true, true, true, 120, TAnimation::None},
        {"just after another", 10, 10, true, true, true, 120, TAnimation::None},
        {"99 characters", -1, 99, true, true, true, 120, TAnimation::Fade},
        {"100 characters", -1, 100, true, true, true, 120, TAnimation::None},
        {"no window animation", -1, 10, false, true, true, 120, TAnimation::None},
        {"tooltip animation off", -1, 10, true, false, true, 120, TAnimation::None},
        {"below the cursor slides down", -1, 10, true, true, false, 120, TAnimation::SlideDown},
        {"at the cursor slides down", -1, 10, true, true, false, 100, TAnimation::SlideDown},
        {"above the cursor slides up", -1, 10, true, true, false, 80, TAnimation::SlideUp},
    };
    // The rows pin both limits from either side: 250 ms is still too soon while 251 is enough, and
    // 99 characters animate while 100 do not. Fading wins over sliding when both are possible.
    // Without it the hint slides down when its top is at or below the cursor (120 and 100 against
    // 100) and up when it is above (80).
    for (const TCase& c : cases)
        EXPECT_EQ(TqvHintWindow::ChooseAnimation(c.SinceLast, c.Length, c.Available, c.Animate, c.Fade, c.Top, 100),
                  c.Expected)
            << c.Name;
}

TEST(qvHintWindow, ATextChangeSizesTheWindowButNotWhileAHintIsActivated)
{
    TqvHintWindow hint;
    hint.SetCaption(QStringLiteral("A short hint"));
    // Measures the text as the window is expected to: the width of 10000 leaves a short hint on
    // one line, and the zero height does not limit the result. The window then adds 6 pixels
    // across and 4 down as margins.
    const QRect text = hint.fontMetrics().boundingRect(QRect(0, 0, 10000, 0), Qt::AlignLeft | Qt::TextWordWrap,
                                                       QStringLiteral("A short hint"));
    EXPECT_EQ(hint.size(), QSize(text.width() + 6, text.height() + 4));

    // the rectangle ActivateHint gets, 4 pixels taller, not the text's size
    hint.ActivateHint(QRect(40, 30, 300, 60), QStringLiteral("Another hint"));
    // ActivateHint sets the caption as well, and a caption set by itself resizes the window, as
    // shown above. During activation that must not happen, or the 300 by 60 rectangle would shrink
    // to the size of the short text. The height ends as 60 + 4 = 64.
    EXPECT_EQ(hint.Caption(), QStringLiteral("Another hint"));
    EXPECT_EQ(hint.geometry(), QRect(40, 30, 300, 64));
    // The flag must be down again once ActivateHint returns. If it stayed up, later caption
    // changes would no longer size the window.
    EXPECT_FALSE(hint.Activating());
    EXPECT_GE(hint.LastActive(), 0);
    EXPECT_TRUE(hint.isVisible());
}

TEST(qvHintWindow, PaintsItsTextOnTheTooltipColourInsideAFrame)
{
    TqvHintWindow hint;
    // 800 is the widest the hint may get. The rectangle starts from the text alone, so it is moved
    // into place before it is handed on.
    const QRect area = hint.CalcHintRect(800, QStringLiteral("Go to Today"));
    hint.ActivateHint(area.translated(20, 20), QStringLiteral("Go to Today"));
    const QImage image = hint.grab().toImage();
    // The 4 extra pixels come from ActivateHint, not from CalcHintRect. An exact size also means
    // that image pixels equal widget pixels, as at a scale factor of 1, which the pixel positions
    // below rely on.
    ASSERT_EQ(image.size(), area.size() + QSize(0, 4));
    const QColor base = hint.palette().color(QPalette::ToolTipBase);
    const QColor frame = hint.palette().color(QPalette::ToolTipText);
    // The frame is one pixel wide: the corner and the middle of the right edge have its colour,
    // while the pixel one step in from the left and bottom edges already has the background.
    EXPECT_EQ(QColor(image.pixel(0, 0)), frame);
    EXPECT_EQ(QColor(image.pixel(image.width() - 1, image.height() / 2)), frame);
    EXPECT_EQ(QColor(image.pixel(1, image.height() - 2)), base);
    // the text is drawn: some pixel of its line differs from the background
    bool inked = false;
    // The loop keeps 3 columns and 2 rows away from the edges, so the frame cannot be taken for
    // text, and it stops at the first pixel that differs.
    for (int x = 3; x < image.width() - 3 && !inked; ++x)
        for (int y = 2; y < image.height() - 2 && !inked; ++y)
            inked = QColor(image.pixel(x, y)) != base;
    EXPECT_TRUE(inked);
}

TEST(qvHintWindow, TheDesktopsTooltipAnimationPlaysOnlyAfterAQuietSpell)
{
    // With both effects switched on the outcome no longer depends on the desktop the test runs on,
    // and fading is the animation to expect.
    const TEffects effects(true, true);
    TqvHintWindow hint;
    hint.ActivateHint(QRect(10, 10, 80, 20), QStringLiteral("First"));
    EXPECT_EQ(hint.LastAnimation(), TAnimation::Fade);
    // straight after it: no animation
    hint.ActivateHint(QRect(10, 10, 80, 20), QStringLiteral("Second"));
    // The second call follows the first at once, well inside the 250 ms during which a new hint
    // appears without animation.
    EXPECT_EQ(hint.LastAnimation(), TAnimation::None);
    TqvHintWindow other;
    // 100 characters is the shortest text that gets no animation. A separate window is used, so
    // its first hint is the one tested.
    other.ActivateHint(QRect(10, 10, 80, 20), QString(100, QLatin1Char('x')));
    EXPECT_EQ(other.LastAnimation(), TAnimation::None);
}

TEST(qvHintWindow, TheApplicationsTooltipsShowInTheHintWindow)
{
    // Called in the next test too, so that either can run by itself. When both run in one process,
    // registering twice has to work.
    RegisterHintWindowClass();
    ASSERT_TRUE(HintWindowClassRegistered());
    TqvHintWindow* hint = TqvHintWindow::Application();
    ASSERT_NE(hint, nullptr);

    QWidget window;
    window.resize(400, 300);
    auto* button = new QWidget(&window);
    button->setGeometry(10, 10, 100, 30);
    button->setToolTip(QStringLiteral("Save the record"));
    window.show();

    RestMouse(button, QPoint(20, 10));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->Caption(), QStringLiteral("Save the record"));
    // Qt's own tooltip must stay away: were the event to reach the default handling as well, two
    // hints would show for one widget.
    EXPECT_FALSE(QToolTip::isVisible());
    // Rebuilds the position step by step: the text's rectangle, limited to the monitor's width, is
    // moved to the mouse plus 2 pixels right and 16 down, and then fitted into the monitor. Using
    // the same functions keeps the check independent of the installed font and the screen size.
    const QRect expected = TqvHintWindow::FitToMonitor(
        hint->CalcHintRect(button->screen()->geometry().width(), QStringLiteral("Save the record"))
            .translated(button->mapToGlobal(QPoint(20, 10)) + QPoint(2, 16)),
        button->screen()->geometry());
    EXPECT_EQ(hint->geometry(), expected);

    // a click puts the hint away
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10), button->mapToGlobal(QPointF(20, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    EXPECT_FALSE(hint->isVisible());

    // a widget without a tip shows its parent's
    window.setToolTip(QStringLiteral("The window"));
    auto* plain = new QWidget(&window);
    plain->setGeometry(10, 100, 100, 30);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    plain->show();
    // The event goes to the child, which has no tip of its own, so the text has to be found
    // further up at the window.
    RestMouse(plain, QPoint(5, 5));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->Caption(), QStringLiteral("The window"));
    QEvent leave(QEvent::Leave);
    // The leave event goes to the window, whose tip is on show, not to the child the mouse rested
    // on.
    QApplication::sendEvent(&window, &leave);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST(qvHintWindow, CellAndTabTipsShowInTheHintWindow)
{
    RegisterHintWindowClass();
    TqvHintWindow* hint = TqvHintWindow::Application();
    ASSERT_NE(hint, nullptr);

    QListWidget list;
    list.setToolTip(QStringLiteral("The list"));
    auto* tipped = new QListWidgetItem(QStringLiteral("report.pdf"), &list);
    tipped->setToolTip(QStringLiteral("/home/user/report.pdf"));
    auto* bare = new QListWidgetItem(QStringLiteral("plain"), &list);
    list.resize(200, 200);
    list.show();

    // An item view receives its mouse and tooltip events on the viewport, and visualItemRect is in
    // viewport coordinates too. Sending the event to the list itself would miss the cells.
    RestMouse(list.viewport(), list.visualItemRect(tipped).center());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->Caption(), QStringLiteral("/home/user/report.pdf"));
    // a cell without a tip gives the list's own
    RestMouse(list.viewport(), list.visualItemRect(bare).center());
    EXPECT_EQ(hint->Caption(), QStringLiteral("The list"));
    EXPECT_FALSE(QToolTip::isVisible());

    QTabBar tabs;
    tabs.addTab(QStringLiteral("General"));
    tabs.addTab(QStringLiteral("Details"));
    tabs.setTabToolTip(1, QStringLiteral("More about the record"));
    tabs.show();
    // A tab bar has no viewport, so the event goes to the bar. The tip belongs to the tab at index
    // 1 and must be found from the position.
    RestMouse(&tabs, tabs.tabRect(1).center());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->Caption(), QStringLiteral("More about the record"));
    // moving the mouse off the tab puts it away
    const QPoint off = tabs.tabRect(0).center();
    // The target is the other tab, which has no tip. The mouse stays inside the same widget, so no
    // leave event would come, and the hint has to go on the strength of the move alone.
    QMouseEvent move(QEvent::MouseMove, QPointF(off), QPointF(tabs.mapToGlobal(off)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&tabs, &move);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(QToolTip::isVisible());
}
