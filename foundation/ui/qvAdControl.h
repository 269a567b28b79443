#pragma once

// A link label that shows its ads in turn: each ad is a text with an address
// and a display time in seconds. The control checks every 10 seconds (its
// timer) whether the current ad has been shown long enough and then moves to
// the next. A click opens the current ad's address with the desktop, but only
// an http or https address: ads may come from outside the program. Texts are
// shown as plain text, never as markup.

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

    explicit TqvAdControl(QWidget* AOwner = nullptr);
    ~TqvAdControl() override;

    // Replaces the ads; the first shows at once. A missing or non-positive
    // display time counts as the default.
    void SetAds(const QStringList& AdTexts, const QStringList& AdURLs, const QVector<int32_t>& AdDisplaySecondsArray);
    // Appends ads to the rotation; the first ad shows when none showed.
    void AddAds(const QStringList& AdTexts, const QStringList& AdURLs, const QVector<int32_t>& AdDisplaySecondsArray);
    bool HasAdToShow() const { return !FTexts.isEmpty(); }
    int AdCount() const { return FTexts.size(); }
    int CurrentIndex() const { return FIndex; }
    QString CurrentText() const;
    QString CurrentURL() const;
    // The widest ad text in AFont plus 24 pixels.
    int GetBestSize(const QFont& AFont) const;

    // The colours of the text and of the text under the mouse (TColor).
    TColor NormalColor() const { return FNormalColor; }
    void SetNormalColor(TColor AValue);
    TColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(TColor AValue);
    bool Hovered() const { return FHovered; }

    // The rotation: ATicks timer ticks of TimerInterval ms each (tests drive it).
    void Tick(int ATicks = 1);
    QTimer* Timer() const { return FTimer; }

    // Opens the current ad's address; false when there is none, it is not
    // http(s) or the desktop refused it.
    bool OpenCurrentURL();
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
    void UpdateColor();

    QStringList FTexts;
    QStringList FURLs;
    QVector<int32_t> FSeconds;
    int FIndex = -1;
    int FShownMs = 0;
    TColor FNormalColor = clWindowText;
    TColor FHoverColor = clRed;
    bool FHovered = false;
    QTimer* FTimer;
};
