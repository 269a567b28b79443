/*
 * Turns a window's stored bounds into a rectangle that can be used on the present screen. Parse
 * reads the text, ScaledTo converts between pixel densities, and Clamp and FitFrame move or shrink
 * a rectangle to suit a desktop or a work area. The functions share no state and return new
 * values.
 */
#include "FormBounds.h"

#include "IniFiles.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>

TFormBounds TFormBounds::Parse(const QString& AText)
{
    TFormBounds result;
    const QStringList parts = AText.split(QLatin1Char(','));
    if (AText.trimmed().isEmpty() || parts.size() < 5)
        return result;
    auto number = [&](int AIndex) {
        int32_t value = 0;
        return TCustomIniFile::TryTextToInt(parts[AIndex], value) ? value : -1;
    };
    result.WindowState = number(0);
    result.Left = number(1);
    result.Top = number(2);
    result.Width = number(3);
    result.Height = number(4);
    // A sixth part that is no integer gives -1 rather than 96, and ScaledTo then leaves the bounds
    // as they are.
    result.PixelsPerInch = parts.size() >= 6 ? number(5) : 96;
    return result;
}

QString TFormBounds::ToString() const
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(WindowState)
        .arg(Left)
        .arg(Top)
        .arg(Width)
        .arg(Height)
        .arg(PixelsPerInch);
}

TFormBounds TFormBounds::ScaledTo(int AToPixelsPerInch) const
{
    if (PixelsPerInch <= 0 || AToPixelsPerInch <= 0 || PixelsPerInch == AToPixelsPerInch)
        return *this;
    // Halves round away from zero: 101 taken from 96 to 144 is 151.5 and becomes 152. Working in
    // double and limiting the result keeps the cast to int within range.
    auto scale = [&](int AValue) {
        const double scaled = std::round(static_cast<double>(AValue) * AToPixelsPerInch / PixelsPerInch);
        return static_cast<int>(std::clamp(scaled, -1e9, 1e9));
    };
    TFormBounds result = *this;
    result.Left = scale(Left);
    result.Top = scale(Top);
    result.Width = scale(Width);
    result.Height = scale(Height);
    result.PixelsPerInch = AToPixelsPerInch;
    return result;
}

QRect TFormBounds::Clamp(const QRect& ABounds, const QRect& ADesktop, int ACaptionHeight)
{
    // The inner max keeps the upper limit at 1 or more, because std::clamp needs its limits in
    // order even for an empty desktop.
    const int width = std::clamp(ABounds.width(), 1, std::max(1, ADesktop.width()));
    const int height = std::clamp(ABounds.height(), 1, std::max(1, ADesktop.height()));
    const int quarterWidth = width / 4;
    const int quarterHeight = height / 4;
    // With a width of 800 on a desktop from 0 to 1920, left stays between -600 and 1720. The edge
    // is computed as left plus width because QRect::right() is one less.
    int left = std::max(ABounds.left(), ADesktop.left() - quarterWidth * 3);
    if (left + quarterWidth > ADesktop.left() + ADesktop.width())
        left = ADesktop.left() + ADesktop.width() - quarterWidth;
    // A caption of 30 lets the top go up to -28, which leaves its lowest 2 pixels on the desktop.
    // The bottom limit is applied last and wins if the two conflict.
    int top = std::max(ABounds.top(), ADesktop.top() + 2 - ACaptionHeight);
    if (top + quarterHeight > ADesktop.top() + ADesktop.height())
        top = ADesktop.top() + ADesktop.height() - quarterHeight;
    return QRect(left, top, width, height);
}

QRect TFormBounds::FitFrame(const QRect& AFrame, const QRect& AWorkArea)
{
    if (AWorkArea.isEmpty())
        return AFrame;
    const int width = std::clamp(AFrame.width(), 1, AWorkArea.width());
    const int height = std::clamp(AFrame.height(), 1, AWorkArea.height());
    // The size was cut to the area first, so the upper limit cannot fall below the lower one, as
    // std::clamp requires.
    const int left = std::clamp(AFrame.left(), AWorkArea.left(), AWorkArea.left() + AWorkArea.width() - width);
    const int top = std::clamp(AFrame.top(), AWorkArea.top(), AWorkArea.top() + AWorkArea.height() - height);
    return QRect(left, top, width, height);
}

QRect TFormBounds::DefaultMainFormRect(const QRect& AWorkArea)
{
    // A work area of 1920 x 1040 gives 1536 x 832, set in by 192 and 104.
    const int width = AWorkArea.width() * 8 / 10;
    const int height = AWorkArea.height() * 8 / 10;
    return QRect(AWorkArea.left() + (AWorkArea.width() - width) / 2,
                 AWorkArea.top() + (AWorkArea.height() - height) / 2, width, height);
}
