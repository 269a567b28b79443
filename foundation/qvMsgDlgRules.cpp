/*
 * Decides what a message dialog shows and where, from plain values and without touching a window.
 * A table of buttons drives the button lists and names, fixed preference lists pick the default
 * and cancel buttons, and captions come from the text store. The layout works from measured text
 * sizes: dialog units become pixels first, then comes the client size, then the rectangles inside
 * it.
 */
#include "qvMsgDlgRules.h"

#include "qvMultiLang.h"

#include <cstdlib>

namespace {

struct TButtonInfo {
    TMsgDlgBtn Button;
    const char* Name;
};

// InfoOf uses the enum value as the index, so the rows have to stay in enum order without gaps.
// AllButtons takes the same order for placement.
constexpr TButtonInfo ButtonInfos[] = {
    {TMsgDlgBtn::mbYes, "Yes"},           {TMsgDlgBtn::mbNo, "No"},       {TMsgDlgBtn::mbOK, "OK"},
    {TMsgDlgBtn::mbCancel, "Cancel"},     {TMsgDlgBtn::mbAbort, "Abort"}, {TMsgDlgBtn::mbRetry, "Retry"},
    {TMsgDlgBtn::mbIgnore, "Ignore"},     {TMsgDlgBtn::mbAll, "All"},     {TMsgDlgBtn::mbNoToAll, "NoToAll"},
    {TMsgDlgBtn::mbYesToAll, "YesToAll"}, {TMsgDlgBtn::mbHelp, "Help"},   {TMsgDlgBtn::mbClose, "Close"},
};

const TButtonInfo& InfoOf(TMsgDlgBtn AButton)
{
    return ButtonInfos[static_cast<int>(AButton)];
}

} // namespace

const QList<TMsgDlgBtn>& TqvMsgDlgRules::AllButtons()
{
    // Built once, on the first call, so the returned reference stays valid afterwards.
    static const QList<TMsgDlgBtn> all = [] {
        QList<TMsgDlgBtn> list;
        for (const TButtonInfo& info : ButtonInfos)
            list << info.Button;
        return list;
    }();
    return all;
}

QList<TMsgDlgBtn> TqvMsgDlgRules::ButtonsOf(const TMsgDlgButtons& AButtons)
{
    QList<TMsgDlgBtn> list;
    for (TMsgDlgBtn button : AllButtons())
        if (AButtons.Contains(button))
            list << button;
    return list;
}

QString TqvMsgDlgRules::ButtonName(TMsgDlgBtn AButton)
{
    return QString::fromLatin1(InfoOf(AButton).Name);
}

QString TqvMsgDlgRules::ButtonCaption(TMsgDlgBtn AButton)
{
    return TqvRSStore::Sole()->GetMsgDlgBtnCaptions(AButton);
}

TModalResult TqvMsgDlgRules::ButtonModalResult(TMsgDlgBtn AButton)
{
    return ModalResultOf(AButton);
}

std::optional<TMsgDlgBtn> TqvMsgDlgRules::DefaultButton(const TMsgDlgButtons& AButtons)
{
    // The order of the list is the preference. Yes and No together give Yes here and No in
    // CancelButton; OK alone is both.
    for (TMsgDlgBtn button : {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbRetry})
        if (AButtons.Contains(button))
            return button;
    return std::nullopt;
}

std::optional<TMsgDlgBtn> TqvMsgDlgRules::CancelButton(const TMsgDlgButtons& AButtons)
{
    for (TMsgDlgBtn button : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK})
        if (AButtons.Contains(button))
            return button;
    return std::nullopt;
}

QString TqvMsgDlgRules::FormText(const QString& ACaption, const QString& AMessage, const QStringList& AButtonCaptions)
{
    const QString divider = QString(27, QLatin1Char('-')) + QStringLiteral("\r\n");
    QString buttons;
    // A copy is changed, not the caller's caption: "&Yes" comes out as "Yes" and three blanks.
    for (const QString& caption : AButtonCaptions)
        buttons += QString(caption).remove(QLatin1Char('&')) + QStringLiteral("   ");
    return divider + ACaption + QStringLiteral("\r\n") + divider + AMessage + QStringLiteral("\r\n") + divider +
           buttons + QStringLiteral("\r\n") + divider;
}

int TqvMsgDlgLayout::MulDiv(int A, int B, int C)
{
    if (C == 0)
        return -1;
    // Widened before the product is formed. Half the divisor is added to the magnitudes and the
    // sign is put back afterwards: 10 x 7 / 4 is 17.5 and gives 18, and with -10 it gives -18.
    const long long product = static_cast<long long>(A) * B;
    const long long half = std::llabs(static_cast<long long>(C)) / 2;
    const bool negative = (product < 0) != (C < 0);
    const long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(C));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

TqvMsgDlgLayout TqvMsgDlgLayout::Compute(const TqvMsgDlgMetrics& AMetrics)
{
    TqvMsgDlgLayout l;
    const int w = AMetrics.AvgCharWidth;
    const int h = AMetrics.AvgCharHeight;
    // With letters 6 wide and 13 high this gives margins of 12 and 13, buttons of 75 by 23 and a
    // gap of 6 between them.
    l.HorzMargin = MulDiv(8, w, 4);
    l.VertMargin = MulDiv(8, h, 8);
    l.HorzSpacing = MulDiv(10, w, 4);
    l.VertSpacing = MulDiv(10, h, 8);
    l.ButtonWidth = qMax(MulDiv(50, w, 4), AMetrics.WidestButtonCaption);
    l.ButtonHeight = MulDiv(14, h, 8);
    l.ButtonSpacing = MulDiv(4, w, 4);

    int iconTextWidth = AMetrics.TextWidth;
    int iconTextHeight = AMetrics.TextHeight;
    if (AMetrics.HasIcon) {
        iconTextWidth += 32 + l.HorzSpacing;
        iconTextHeight = qMax(iconTextHeight, 32);
    }
    const int n = AMetrics.ButtonCount;
    // Without buttons the width is 0, not minus one spacing.
    const int groupWidth = n > 0 ? n * l.ButtonWidth + (n - 1) * l.ButtonSpacing : 0;

    l.ClientWidth = qMax(qMax(300, AMetrics.TitleWidth), qMax(iconTextWidth, groupWidth) + 2 * l.HorzMargin);
    l.ClientHeight = iconTextHeight + l.ButtonHeight + l.VertSpacing + 2 * l.VertMargin;
    if (AMetrics.ShowCheckBox)
        l.ClientHeight += 33;

    // Measures from the other edge for right-to-left text, so ClientWidth has to be final by now.
    // The buttons are not mirrored and keep their order from left to right.
    auto mirrored = [&](const QRect& ARect) {
        if (!AMetrics.RightToLeft)
            return ARect;
        return QRect(l.ClientWidth - ARect.left() - ARect.width(), ARect.top(), ARect.width(), ARect.height());
    };
    if (AMetrics.HasIcon)
        l.IconRect = mirrored(QRect(l.HorzMargin, l.VertMargin, 32, 32));
    l.MessageRect = mirrored(QRect(iconTextWidth - AMetrics.TextWidth + l.HorzMargin, l.VertMargin, AMetrics.TextWidth,
                                   AMetrics.TextHeight));

    const int belowText = iconTextHeight + l.VertMargin + l.VertSpacing;
    if (AMetrics.ShowCheckBox)
        l.CheckBoxRect = QRect(l.HorzMargin, belowText, l.ClientWidth - 2 * l.HorzMargin, 0);
    // Three buttons of 75 with gaps of 6 make 237, so in a client width of 300 the row starts at
    // 31.
    int left = (l.ClientWidth - groupWidth) / 2;
    const int top = belowText + (AMetrics.ShowCheckBox ? 29 : 0);
    for (int i = 0; i < n; ++i) {
        l.ButtonRects << QRect(left, top, l.ButtonWidth, l.ButtonHeight);
        left += l.ButtonWidth + l.ButtonSpacing;
    }
    return l;
}
