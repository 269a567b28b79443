#pragma once

#include "Graphics.h"

#include <QPalette>
#include <QString>

#include <optional>

// The colours the program paints with itself (pane captions, section
// backgrounds, separators, grid rows): those of the active skin, or, without
// a skin, colours taken from the application's palette (the plain look).
struct TqvPainterColors {
    TColor HeaderColor = clBtnFace;   // caption bars and headers
    TColor HeaderColorTo = clBtnFace; // their gradient's end
    TColor HeaderTextColor = clBtnText;
    TColor ContentColor = clWindow; // sections and content areas
    TColor ContentColorTo = clWindow;
    TColor ContentTextColor = clWindowText;
    TColor ContentEvenColor = clWindow; // rows of grids and tree lists
    TColor ContentOddColor = clWindow;
    TColor BorderColor = clBtnShadow;
    TColor SeparatorColor = clBtnShadow;
    TColor SeparatorColorTo = clBtnHighlight;
    TColor SizeGripAreaColor = clBtnFace; // splitters
    TColor FormContentColor = clBtnFace;
    TColor FormContentTextColor = clWindowText;
    TColor FooterTextColor = clWindowText; // status bars
    // The navigation-pane header of a skin that has one: pane captions paint
    // with it instead of the header gradient.
    std::optional<TColor> NavPaneHeaderColor;
    std::optional<TColor> NavPaneHeaderColorTo;
    std::optional<TColor> NavPaneHeaderTextColor;

    // The plain look's colours for a palette.
    static TqvPainterColors FromPalette(const QPalette& APalette);
};

// The painter the program paints with: the active skin's, else the plain look.
class TqvLookAndFeel {
public:
    static TqvPainterColors Painter();
    // Whether a skin paints the program.
    static bool SkinActive();
    // Sets the skin's colours (none: the plain look).
    static void SetSkinPainter(const std::optional<TqvPainterColors>& APainter);
};

// The nine colours of the current painter that panes and separators use.
struct TqvOfficeColorsRecord {
    TColor CaptionColor = clNone;
    TColor CaptionColorTo = clNone;
    TColor CaptionFontColor = clNone;
    TColor SectionColor = clNone;
    TColor SectionColorTo = clNone;
    TColor BorderColor = clNone;
    TColor SeparatorColor = clNone;
    TColor SeparatorColorTo = clNone;
    TColor SplitterColor = clNone;
};

class TqvOfficeColors {
public:
    static TqvOfficeColorsRecord GetColors();
    static TColor GetCaptionColor();
    static TColor GetCaptionColorTo();
    static TColor GetCaptionFontColor();
    static TColor GetSectionColor();
    static TColor GetSectionColorTo();
    static TColor GetBorderColor();
    static TColor GetSeparatorColor();
    static TColor GetSeparatorColorTo();
    static TColor GetSplitterColor();
};
