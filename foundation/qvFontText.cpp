/*
 * Writes a font description as one line of text and reads such a line back. Format and Parse both
 * go through AllStyles and StyleName, so a style is recognised by the same word it is written
 * with. Parse splits the line at commas and assigns each field once that part has been read, so a
 * caller that must keep its old font on failure has to parse into a copy.
 */
#include "qvFontText.h"

#include "Exception.h"

#include <QStringList>

namespace {

// The order here is the order of the names in the text. A style left out of this table would be
// neither written nor recognised.
constexpr TFontStyle AllStyles[] = {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline,
                                    TFontStyle::fsStrikeOut};

// The text between the brackets of "[...]"; false when the part is not bracketed.
bool Unbracket(const QString& APart, QString& AInner)
{
    const QString part = APart.trimmed();
    if (part.size() < 2 || !part.startsWith(QLatin1Char('[')) || !part.endsWith(QLatin1Char(']')))
        return false;
    // "[]" gives an empty text and still counts as bracketed, which is how a font without styles
    // passes.
    AInner = part.mid(1, part.size() - 2).trimmed();
    return true;
}

} // namespace

QString TqvFontText::StyleName(TFontStyle AStyle)
{
    switch (AStyle) {
    case TFontStyle::fsBold:
        return QStringLiteral("Bold");
    case TFontStyle::fsItalic:
        return QStringLiteral("Italic");
    case TFontStyle::fsUnderline:
        return QStringLiteral("Underline");
    case TFontStyle::fsStrikeOut:
        return QStringLiteral("Strikeout");
    }
    return QString();
}

QString TqvFontText::Format(const TqvFontText& AFont, bool AIncludeColor)
{
    QStringList styles;
    for (TFontStyle style : AllStyles)
        if (AFont.Style.Contains(style))
            styles << StyleName(style);
    QString text =
        QStringLiteral("\"%1\", %2, [%3]").arg(AFont.Name, QString::number(AFont.Size), styles.join(QLatin1Char('|')));
    if (AIncludeColor)
        text += QStringLiteral(", [%1]").arg(ColorToString(AFont.Color));
    return text;
}

bool TqvFontText::Parse(const QString& AText, TqvFontText& AFont, bool AIncludeColor)
{
    const QStringList parts = AText.split(QLatin1Char(','));
    // Parts beyond the needed ones are ignored, so a line with a colour can also be read without
    // it.
    if (parts.size() < 3 || (AIncludeColor && parts.size() < 4))
        return false;

    QString name = parts[0].trimmed();
    // The quotes are optional when reading, and blanks inside them stay part of the name.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    if (name.isEmpty())
        return false;
    AFont.Name = name;

    bool ok = false;
    const int size = parts[1].trimmed().toInt(&ok);
    if (!ok)
        return false;
    AFont.Size = size;

    QString inner;
    if (!Unbracket(parts[2], inner))
        return false;
    // Collected apart from AFont, so an unknown name leaves the old styles in place. "[Bold|]"
    // fails too, because the empty piece after the bar matches no style.
    TFontStyles styles;
    if (!inner.isEmpty())
        for (const QString& styleName : inner.split(QLatin1Char('|'))) {
            bool known = false;
            for (TFontStyle style : AllStyles)
                if (styleName.trimmed().compare(StyleName(style), Qt::CaseInsensitive) == 0) {
                    styles.Include(style);
                    known = true;
                }
            if (!known)
                return false;
        }
    AFont.Style = styles;

    if (!AIncludeColor)
        return true;
    if (!Unbracket(parts[3], inner))
        return false;
    try {
        AFont.Color = StringToColor(inner);
    } catch (const EConvertError&) {
        return false;
    }
    return true;
}
