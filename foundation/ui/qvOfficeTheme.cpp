/*
 * Supplies the colours for self-painted parts from one of two sources: a skin record held in a
 * file-level optional, or a record computed from the application palette when that optional is
 * empty. SetSkinPainter stores or clears the record, Painter picks the source, and GetColors
 * reduces its result to the smaller record the single-colour getters read. Nothing is cached, so a
 * changed skin or palette takes effect at the next request; storing a skin repaints nothing by
 * itself.
 */
#include "qvOfficeTheme.h"

#include "qvGraphicsUtils.h"

#include <QApplication>

namespace {

std::optional<TqvPainterColors> GSkinPainter;

// Reads the Active group unless told otherwise, so the colours do not vary with window focus.
TColor Of(const QPalette& APalette, QPalette::ColorRole ARole, QPalette::ColorGroup AGroup = QPalette::Active)
{
    return TGraphicsUtils::QColorToColor(APalette.color(AGroup, ARole));
}

} // namespace

// The optional NavPaneHeader colours stay unset here, which tells painting code to use the header
// gradient.
TqvPainterColors TqvPainterColors::FromPalette(const QPalette& APalette)
{
    TqvPainterColors c;
    c.HeaderColor = Of(APalette, QPalette::Button);
    c.HeaderColorTo = Of(APalette, QPalette::Midlight);
    c.HeaderTextColor = Of(APalette, QPalette::ButtonText);
    c.ContentColor = Of(APalette, QPalette::Base);
    // Both ends take Base, so a content gradient comes out as one flat colour.
    c.ContentColorTo = Of(APalette, QPalette::Base);
    c.ContentTextColor = Of(APalette, QPalette::Text);
    c.ContentEvenColor = Of(APalette, QPalette::Base);
    c.ContentOddColor = Of(APalette, QPalette::AlternateBase);
    c.BorderColor = Of(APalette, QPalette::Mid);
    c.SeparatorColor = Of(APalette, QPalette::Mid);
    c.SeparatorColorTo = Of(APalette, QPalette::Light);
    c.SizeGripAreaColor = Of(APalette, QPalette::Window);
    c.FormContentColor = Of(APalette, QPalette::Window);
    c.FormContentTextColor = Of(APalette, QPalette::WindowText);
    c.FooterTextColor = Of(APalette, QPalette::WindowText);
    return c;
}

TqvPainterColors TqvLookAndFeel::Painter()
{
    if (GSkinPainter)
        return *GSkinPainter;
    return TqvPainterColors::FromPalette(QApplication::palette());
}

bool TqvLookAndFeel::SkinActive()
{
    return GSkinPainter.has_value();
}

void TqvLookAndFeel::SetSkinPainter(const std::optional<TqvPainterColors>& APainter)
{
    GSkinPainter = APainter;
}

// Painter is called once, so all fields of a record come from the same source.
TqvOfficeColorsRecord TqvOfficeColors::GetColors()
{
    const TqvPainterColors p = TqvLookAndFeel::Painter();
    TqvOfficeColorsRecord r;
    r.CaptionColor = p.HeaderColor;
    r.CaptionColorTo = p.HeaderColorTo;
    r.CaptionFontColor = p.HeaderTextColor;
    r.SectionColor = p.ContentColor;
    r.SectionColorTo = p.ContentColorTo;
    r.BorderColor = p.BorderColor;
    r.SeparatorColor = p.SeparatorColor;
    r.SeparatorColorTo = p.SeparatorColorTo;
    r.SplitterColor = p.SizeGripAreaColor;
    return r;
}

TColor TqvOfficeColors::GetCaptionColor()
{
    return GetColors().CaptionColor;
}

TColor TqvOfficeColors::GetCaptionColorTo()
{
    return GetColors().CaptionColorTo;
}

TColor TqvOfficeColors::GetCaptionFontColor()
{
    return GetColors().CaptionFontColor;
}

TColor TqvOfficeColors::GetSectionColor()
{
    return GetColors().SectionColor;
}

TColor TqvOfficeColors::GetSectionColorTo()
{
    return GetColors().SectionColorTo;
}

TColor TqvOfficeColors::GetBorderColor()
{
    return GetColors().BorderColor;
}

TColor TqvOfficeColors::GetSeparatorColor()
{
    return GetColors().SeparatorColor;
}

TColor TqvOfficeColors::GetSeparatorColorTo()
{
    return GetColors().SeparatorColorTo;
}

TColor TqvOfficeColors::GetSplitterColor()
{
    return GetColors().SplitterColor;
}
