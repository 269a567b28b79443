#pragma once

#include "Graphics.h"
#include "qvFont.h"
#include "qvFontText.h"

#include <QFont>
#include <QString>

// Fonts as text, and the program's standard fonts.
class TFontUtils {
public:
    // "Name", size, [styles] and, with AIncludeColor, [colour] (see TqvFontText).
    static QString FontToString(const TqvFont& AFont, bool AIncludeColor);
    // Reads the text back into AFont; a part that cannot be read is skipped
    // together with the parts after it, leaving the font as set so far.
    static void StringToFont(const QString& AText, TqvFont& AFont, bool AIncludeColor);
    // "%s, %d" of name and size in points.
    static QString GetFontDescription(const QFont& AFont);
    static void AssignDefaultEnglishFontTo(TqvFont& AFont);
    // The system's menu font.
    static void AssignSystemFontTo(QFont& AFont);

    static TqvFontText ToFontText(const TqvFont& AFont);
    static void FromFontText(const TqvFontText& AText, TqvFont& AFont);
};
