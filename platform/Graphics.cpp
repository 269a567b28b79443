/*
 * Converts colour values to text and back through one table of values and names. ColorToString
 * looks for a name first and falls back to a hexadecimal number; StringToColor tries the same
 * names first and then reads a number. What ColorToString writes is therefore read back as the
 * same value. System colours have their top bit set and are negative as TColor, which is why the
 * number conversions pass through uint32_t.
 */
#include "Graphics.h"

#include "Exception.h"

#include <iterator>

namespace {

struct TColorIdent {
    TColor Color;
    const char* Ident;
};

// The named colours, in the order their names are looked up for a value.
constexpr TColorIdent ColorIdents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

} // namespace

// Scans the table in order and stops at the first equal value. AIdent keeps its old content when
// the answer is false.
bool ColorToIdent(TColor AColor, QString& AIdent)
{
    for (const TColorIdent& entry : ColorIdents)
        if (entry.Color == AColor) {
            AIdent = QString::fromLatin1(entry.Ident);
            return true;
        }
    return false;
}

// AColor is set only on a match, so a caller's preset value survives an unknown name.
bool IdentToColor(const QString& AIdent, TColor& AColor)
{
    for (const TColorIdent& entry : ColorIdents)
        if (AIdent.compare(QLatin1String(entry.Ident), Qt::CaseInsensitive) == 0) {
            AColor = entry.Color;
            return true;
        }
    return false;
}

QString ColorToString(TColor AColor)
{
    QString ident;
    if (ColorToIdent(AColor, ident))
        return ident;
    // The unsigned cast keeps negative values to eight digits: -2 gives "$FFFFFFFE", while
    // 0x123456 is padded to "$00123456".
    return QStringLiteral("$%1").arg(static_cast<uint32_t>(AColor), 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString& AText)
{
    TColor color = 0;
    if (IdentToColor(AText, color))
        return color;
    const QString text = AText.trimmed();
    bool ok = false;
    // Held in 64 bits so that a number too large for 32 bits is seen by the range check and not
    // cut off.
    qlonglong value = 0;
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toLongLong(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok, 10);
    // The range covers the signed and the unsigned spelling of 32 bits, so clWindow can be given
    // as -16777211 or as 4278190085.
    if (!ok || value < INT32_MIN || value > static_cast<qlonglong>(UINT32_MAX))
        throw EConvertError(QStringLiteral("'%1' is not a valid colour").arg(AText));
    // Conversion to uint32_t works modulo 2^32, which brings both spellings to the same bits.
    return static_cast<TColor>(static_cast<uint32_t>(value));
}
