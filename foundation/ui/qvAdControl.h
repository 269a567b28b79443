#pragma once

// A link label that shows its ads in turn: each ad is a text with an address
// and a display time in seconds. Every 10 seconds (its timer) the shown ad's
// remaining seconds drop by 10; once they reach 0 and the mouse is not over
// the control, the next ad shows: the one queued by AddAds when there is one,
// else the following one, wrapping to the first. A click opens the current
// ad's address with the desktop, but only an http or https address: ads may
// come from outside the program. Texts are drawn as plain text, underlined, 8
// pixels from the left in the screen's menu font: markup tags in an ad are
// left out, never followed (no picture or link of theirs loads), and
// character references such as "&amp;" are written out. The control is as
// wide as its text plus 9 pixels (none without a text).

#include "Graphics.h"

#include <QLabel>
#include <QStringList>
#include <QVector>

#include <functional>

class QFont;
class QTimer;

class TqvAdControl : public QLabel {
    Q_OBJECT
public:
    // The check interval of the rotation and the display time of an ad without one.
    static constexpr int TimerInterval = 10000;
    static constexpr int DefaultDisplaySeconds = 60;
    // The gap left of the text, in pixels.
    static constexpr int TextIndent = 8;
    // The pixels the control adds to its text's width.
    static constexpr int TextWidthMargin = 9;

    explicit TqvAdControl(QWidget* AOwner = nullptr);
    ~TqvAdControl() override;

    // Replaces the ads, shows the first and starts the rotation. A missing or
    // non-positive display time counts as the default.
    void SetAds(const QStringList& AdTexts, const QStringList& AdURLs, const QVector<int32_t>& AdDisplaySecondsArray);
    // Appends ads to the rotation (the timer stays as it is): while a text
    // shows, the first added ad is queued to show at the next change;
    // otherwise it shows at once.
    void AddAds(const QStringList& AdTexts, const QStringList& AdURLs, const QVector<int32_t>& AdDisplaySecondsArray);
    // Stops the rotation and shows exactly this one ad (for the default time).
    void SetSimpleAd(const QString& AText, const QString& AURL);
    bool HasAdToShow() const { return !FTexts.isEmpty(); }
    int AdCount() const { return FTexts.size(); }
    int CurrentIndex() const { return FIndex; }
    // The queued ad (-1: none) and the seconds the shown ad has left.
    int NextIndexToBeDisplayed() const { return FNextIndex; }
    int CurrentSecondsLeft() const { return FSecondsLeft; }
    // The shown ad's text as it came (DisplayText gives what the control draws).
    QString CurrentText() const;
    QString CurrentURL() const;
    // The widest ad text in AFont plus 24 pixels; 0 without ads.
    int GetBestSize(const QFont& AFont) const;

    // The colours of the text and of the text under the mouse (TColor).
    TColor NormalColor() const { return FNormalColor; }
    void SetNormalColor(TColor AValue);
    TColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(TColor AValue);
    bool Hovered() const { return FHovered; }

    // As wide as the shown text plus 9 pixels.
    QSize sizeHint() const override;

    // The rotation: ATicks timer ticks of TimerInterval ms each (tests drive it).
    void Tick(int ATicks = 1);
    QTimer* Timer() const { return FTimer; }

    // Opens the current ad's address; false when there is none, it is not
    // http(s) or the desktop refused it.
    bool OpenCurrentURL();
    // An ad text as the control draws it: tags out (a line break a blank),
    // character references written out, runs of blanks one blank.
    static QString DisplayText(const QString& AText);
    // Whether an address may be opened from an ad: http or https with a host.
    static bool IsOpenableURL(const QString& AURL);
    // Where addresses go (tests); empty puts the desktop back.
    static void SetUrlOpener(std::function<bool(const QString&)> AOpener);

protected:
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;

private:
    void ShowCurrent();
    void ShowAd(int AIndex);
    void UpdateColor();
    // The width of the shown text (and the cursor over it).
    void UpdateWidth();

    QStringList FTexts;
    QStringList FURLs;
    QVector<int32_t> FSeconds;
    int FIndex = -1;
    int FSecondsLeft = 0;
    int FNextIndex = -1;
    TColor FNormalColor = clWindowText;
    TColor FHoverColor = clRed;
    bool FHovered = false;
    QTimer* FTimer;
};
