#pragma once

#include <QString>

#include <cstdint>
#include "SmallSet.h"

// Colours and font styles as the program stores them.

// A colour as the data files store it: the Windows colour value, red in the low
// byte, then green, then blue (0x00BBGGRR). System colours carry 0xFF in the
// high byte and the system colour's index below it; they take their value from
// the current palette only when painted.
using TColor = int32_t;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr bool IsSystemColor(TColor AColor)
{
    return (static_cast<uint32_t>(AColor) & 0xFF000000u) == 0xFF000000u;
}

// Red, green and blue parts of a plain colour (0 to 255).
constexpr int GetRValue(TColor AColor)
{
    return AColor & 0xFF;
}
constexpr int GetGValue(TColor AColor)
{
    return (AColor >> 8) & 0xFF;
}
constexpr int GetBValue(TColor AColor)
{
    return (AColor >> 16) & 0xFF;
}
constexpr TColor RGB(int ARed, int AGreen, int ABlue)
{
    return (ARed & 0xFF) | ((AGreen & 0xFF) << 8) | ((ABlue & 0xFF) << 16);
}

// The colour's name ("clRed", "clWindowText"); false for a colour without one.
bool ColorToIdent(TColor AColor, QString& AIdent);
// The colour of a name, compared without regard to case; false for an unknown name.
bool IdentToColor(const QString& AIdent, TColor& AColor);
// The name of a colour, or "$" and eight upper-case hexadecimal digits.
QString ColorToString(TColor AColor);
// A colour name, a "$" hexadecimal number or a decimal number; raises
// EConvertError for anything else.
TColor StringToColor(const QString& AText);

// The styles of a font; a set of them is a small bit set (bit n = ordinal n).
enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

using TFontStyles = TSmallSet<TFontStyle>;
