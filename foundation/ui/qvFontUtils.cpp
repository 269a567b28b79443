#include "qvFontUtils.h"

#include <QApplication>
#include <QFontInfo>

TqvFontText TFontUtils::ToFontText(const TqvFont& AFont)
{
    TqvFontText text;
    text.Name = AFont.Font.family();
    text.Size = AFont.Font.pointSize() > 0 ? AFont.Font.pointSize() : QFontInfo(AFont.Font).pointSize();
    if (AFont.Font.bold())
        text.Style.Include(TFontStyle::fsBold);
    if (AFont.Font.italic())
        text.Style.Include(TFontStyle::fsItalic);
    if (AFont.Font.underline())
        text.Style.Include(TFontStyle::fsUnderline);
    if (AFont.Font.strikeOut())
        text.Style.Include(TFontStyle::fsStrikeOut);
    text.Color = AFont.Color;
    return text;
}

void TFontUtils::FromFontText(const TqvFontText& AText, TqvFont& AFont)
{
    AFont.Font.setFamily(AText.Name);
    if (AText.Size > 0)
        AFont.Font.setPointSize(AText.Size);
    AFont.Font.setBold(AText.Style.Contains(TFontStyle::fsBold));
    AFont.Font.setItalic(AText.Style.Contains(TFontStyle::fsItalic));
    AFont.Font.setUnderline(AText.Style.Contains(TFontStyle::fsUnderline));
    AFont.Font.setStrikeOut(AText.Style.Contains(TFontStyle::fsStrikeOut));
    AFont.Color = AText.Color;
}

QString TFontUtils::FontToString(const TqvFont& AFont, bool AIncludeColor)
{
    return TqvFontText::Format(ToFontText(AFont), AIncludeColor);
}

void TFontUtils::StringToFont(const QString& AText, TqvFont& AFont, bool AIncludeColor)
{
    TqvFontText text = ToFontText(AFont);
    TqvFontText::Parse(AText, text, AIncludeColor); // a fault keeps the parts read before it
    FromFontText(text, AFont);
}

QString TFontUtils::GetFontDescription(const QFont& AFont)
{
    const int size = AFont.pointSize() > 0 ? AFont.pointSize() : QFontInfo(AFont).pointSize();
    return QStringLiteral("%1, %2").arg(AFont.family(), QString::number(size));
}

void TFontUtils::AssignDefaultEnglishFontTo(TqvFont& AFont)
{
    AFont.Font = QFont(QStringLiteral("MS Sans Serif"), 8);
    AFont.Font.setStyleHint(QFont::SansSerif);
    AFont.Color = clWindowText;
}

void TFontUtils::AssignSystemFontTo(QFont& AFont)
{
    AFont = QApplication::font("QMenu");
}
