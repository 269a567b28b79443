#pragma once

// The application's hint window: every hint of the program (a widget's tip,
// an item view's cell tip, a tab's tip) shows in one TqvHintWindow instead of
// Qt's own tooltip. ActivateHint places the hint inside the monitor nearest
// to it, shows it on top of everything without taking the focus and, unless
// the previous hint showed less than 250 ms before or the text is 100
// characters or longer, plays the desktop's tooltip animation (a fade or a
// slide) for 100 ms. A text change while no hint is being activated sizes the
// window to the text.
//
// RegisterHintWindowClass makes it the application's hint window: a filter on
// the application takes the tooltip events and shows their texts here; the
// hint goes away when the mouse leaves what it belongs to, on a click, a key,
// the wheel or after the usual time of a tooltip.

#include <QRect>
#include <QString>
#include <QWidget>

class QVariantAnimation;

class TqvHintWindow : public QWidget {
    Q_OBJECT
public:
    // How a hint comes into view.
    enum class THintAnimation { None, Fade, SlideDown, SlideUp };

    // The pixels the window adds to the text's width and height, and to the
    // height of the rectangle ActivateHint gets.
    static constexpr int TextWidthMargin = 6;
    static constexpr int TextHeightMargin = 4;
    static constexpr int ActivateBottomGrowth = 4;
    // The animation's rules.
    static constexpr int AnimationMs = 100;
    static constexpr int QuietAfterMs = 250;
    static constexpr int LongHintLength = 100;

    explicit TqvHintWindow(QWidget* AParent = nullptr);
    ~TqvHintWindow() override;

    // Shows AHint in ARect (its bottom grown by 4 pixels), kept inside the
    // monitor nearest to the rectangle's top-left corner.
    void ActivateHint(const QRect& ARect, const QString& AHint);
    // The rectangle a hint's text needs at the origin, no wider than
    // AMaxWidth (wrapped at words); ActivateHint adds its 4 pixels.
    QRect CalcHintRect(int AMaxWidth, const QString& AHint) const;

    QString Caption() const { return FCaption; }
    // Sets the text; outside ActivateHint the window takes the text's size.
    void SetCaption(const QString& AValue);

    bool Activating() const { return FActivating; }
    // The tick (ms of the process's steady clock) the last activation ended;
    // -1 before the first.
    qint64 LastActive() const { return FLastActive; }
    // The animation the last activation chose.
    THintAnimation LastAnimation() const { return FLastAnimation; }

    // Step 2 of ActivateHint: ARect with its bottom grown by 4 pixels, cut to
    // the monitor's size and moved inside AMonitor.
    static QRect FitToMonitor(const QRect& ARect, const QRect& AMonitor);
    // Step 4: the animation for a hint of AHintLength characters shown
    // ASinceLastMs after the previous one (negative: there was none), with
    // the desktop's animation available and its tooltip animation and fade
    // settings, the hint's top and the mouse cursor's y.
    static THintAnimation ChooseAnimation(qint64 ASinceLastMs, int AHintLength, bool AAnimationAvailable,
                                          bool ATooltipAnimation, bool ATooltipFade, int AHintTop, int ACursorY);
    // The process's steady clock in ms.
    static qint64 TickCount();

    // The application's hint window (made by the registration; nullptr before).
    static TqvHintWindow* Application();
    // Hides the application's hint.
    static void HideApplicationHint();

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void Animate(THintAnimation AAnimation);
    void StopAnimation();
    // The text-changed handler: the window takes the text's size.
    void TextChanged();

    bool FActivating = false;
    qint64 FLastActive = -1;
    THintAnimation FLastAnimation = THintAnimation::None;
    QString FCaption;
    QVariantAnimation* FAnimation = nullptr;
};

// Makes TqvHintWindow the application's hint window (the start-up
// registration of the unit); the tests' kept state takes it out again.
void RegisterHintWindowClass();
// Whether the application's tooltips go to TqvHintWindow.
bool HintWindowClassRegistered();
