#pragma once

#include "Graphics.h"

#include <QString>

// A font as the settings files keep it:
//   "Tahoma", 9, [Bold|Italic], [clRed]
// a double-quoted name, the size in points, the styles joined by "|" between
// brackets ("[]" for none), and optionally the colour between brackets, as its
// name or as "$" and eight hexadecimal digits. Font names hold no commas.
struct TqvFontText {
    QString Name;
    int Size = 0;
    TFontStyles Style;
    TColor Color = clWindowText;

    bool operator==(const TqvFontText&) const = default;

    // The text form; the colour part only with AIncludeColor.
    static QString Format(const TqvFontText& AFont, bool AIncludeColor);
    // Reads the text form into AFont part by part: name, size, styles and, with
    // AIncludeColor, the colour. Reading stops at the first part that cannot be
    // read, leaving the parts read so far; answers whether every part was read.
    static bool Parse(const QString& AText, TqvFontText& AFont, bool AIncludeColor);
    // The style names in their order: "Bold", "Italic", "Underline", "Strikeout".
    static QString StyleName(TFontStyle AStyle);
};
