/*
 * Tests the rules of a message dialog that can be checked without a window: default and cancel
 * button, button order, captions and results, the copied text and the pixel layout. The layout
 * tests fill a TqvMsgDlgMetrics with measured sizes, pass it to TqvMsgDlgLayout::Compute and
 * compare the rectangles it returns. MulDiv, the rounding helper behind the expected sizes, has
 * its own test at the end. The tests share no state and can run in any order.
 */
#include "qvMsgDlgRules.h"

#include <gtest/gtest.h>

using B = TMsgDlgBtn;

TEST(qvMsgDlgRules, ChoosesTheDefaultAndTheCancelButton)
{
    // An empty optional means that no button qualifies. OK is the default even when Yes is
    // present. For cancelling, mbCancel goes before No and OK, and without it No or OK serves.
    // Abort, Retry and Ignore leave the dialog without a cancel button.
    struct TCase {
        TMsgDlgButtons Buttons;
        std::optional<B> Default;
        std::optional<B> Cancel;
    } cases[] = {
        {{B::mbOK}, B::mbOK, B::mbOK},
        {{B::mbYes, B::mbNo}, B::mbYes, B::mbNo},
        {{B::mbYes, B::mbNo, B::mbCancel}, B::mbYes, B::mbCancel},
        {{B::mbOK, B::mbCancel}, B::mbOK, B::mbCancel},
        {{B::mbRetry, B::mbCancel}, B::mbRetry, B::mbCancel},
        {{B::mbAbort, B::mbRetry, B::mbIgnore}, B::mbRetry, std::nullopt},
        {{B::mbYes, B::mbOK, B::mbRetry}, B::mbOK, B::mbOK},
        {{}, std::nullopt, std::nullopt},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TqvMsgDlgRules::DefaultButton(c.Buttons), c.Default) << c.Buttons.Bits();
        EXPECT_EQ(TqvMsgDlgRules::CancelButton(c.Buttons), c.Cancel) << c.Buttons.Bits();
    }
}

TEST(qvMsgDlgRules, ButtonsKeepTheirOrderNamesCaptionsAndResults)
{
    // The buttons are given out of order on purpose, since ButtonsOf answers in its own fixed
    // order.
    EXPECT_EQ(TqvMsgDlgRules::ButtonsOf({B::mbCancel, B::mbYes, B::mbHelp, B::mbNo}),
              QList<B>({B::mbYes, B::mbNo, B::mbCancel, B::mbHelp}));
    // An ampersand marks the key letter of a caption. Help and Close have the result 0, and Close
    // has a name but an empty caption.
    struct TCase {
        B Button;
        const char* Name;
        const char* Caption;
        TModalResult Result;
    } cases[] = {
        {B::mbYes, "Yes", "&Yes", 6},
        {B::mbNo, "No", "&No", 7},
        {B::mbOK, "OK", "OK", 1},
        {B::mbCancel, "Cancel", "Cancel", 2},
        {B::mbAbort, "Abort", "&Abort", 3},
        {B::mbRetry, "Retry", "&Retry", 4},
        {B::mbIgnore, "Ignore", "&Ignore", 5},
        {B::mbAll, "All", "&All", 12},
        {B::mbNoToAll, "NoToAll", "N&o to All", 13},
        {B::mbYesToAll, "YesToAll", "Yes to &All", 14},
        {B::mbHelp, "Help", "&Help", 0},
        {B::mbClose, "Close", "", 0},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TqvMsgDlgRules::ButtonName(c.Button), QString::fromLatin1(c.Name));
        EXPECT_EQ(TqvMsgDlgRules::ButtonCaption(c.Button), QString::fromLatin1(c.Caption));
        EXPECT_EQ(TqvMsgDlgRules::ButtonModalResult(c.Button), c.Result);
    }
}

TEST(qvMsgDlgRules, CopiedTextHasCaptionMessageAndButtonsBetweenDividers)
{
    const QString divider = QString(27, QLatin1Char('-')) + QStringLiteral("\r\n");
    // The ampersands are removed and three blanks follow each caption, the last one included. A
    // divider also closes the text.
    EXPECT_EQ(TqvMsgDlgRules::FormText(QStringLiteral("Organizer"), QStringLiteral("Save changes?"),
                                       {QStringLiteral("&Yes"), QStringLiteral("&No")}),
              divider + QStringLiteral("Organizer\r\n") + divider + QStringLiteral("Save changes?\r\n") + divider +
                  QStringLiteral("Yes   No   \r\n") + divider);
}

TEST(qvMsgDlgLayout, AShortMessageWithOnlyOKIsThreeHundredWideWithOKCentred)
{
    TqvMsgDlgMetrics m;
    m.AvgCharWidth = 7;
    m.AvgCharHeight = 16;
    m.TextWidth = 30;
    m.TextHeight = 16;
    m.HasIcon = true;
    m.ButtonCount = 1;
    m.WidestButtonCaption = 30;
    const TqvMsgDlgLayout l = TqvMsgDlgLayout::Compute(m);
    // The content needs only 32 + 18 + 30 plus two margins of 14, which is 108, so the 300 is a
    // minimum width.
    EXPECT_EQ(l.ClientWidth, 300);
    EXPECT_EQ(l.HorzMargin, 14);
    EXPECT_EQ(l.VertMargin, 16);
    EXPECT_EQ(l.HorzSpacing, 18); // MulDiv(10, 7, 4) = 17.5 rounded up
    EXPECT_EQ(l.VertSpacing, 20);
    EXPECT_EQ(l.ButtonWidth, 88); // MulDiv(50, 7, 4) = 87.5 rounded up
    EXPECT_EQ(l.ButtonHeight, 28);
    ASSERT_EQ(l.ButtonRects.size(), 1);
    EXPECT_EQ(l.ButtonRects[0].left(), (300 - 88) / 2);
    EXPECT_EQ(l.IconRect, QRect(14, 16, 32, 32));
    EXPECT_EQ(l.MessageRect, QRect(32 + 18 + 14, 16, 30, 16));
    // The icon is 32 high and the text only 16, so the taller icon decides where the buttons
    // start: 32 + 16 + 20 = 68.
    EXPECT_EQ(l.ButtonRects[0].top(), 32 + 16 + 20);
    EXPECT_EQ(l.ClientHeight, 32 + 28 + 20 + 2 * 16);
}

TEST(qvMsgDlgLayout, TheCheckBoxMovesTheButtonsDownAndMakesTheFormHigher)
{
    TqvMsgDlgMetrics m;
    m.AvgCharWidth = 6;
    m.AvgCharHeight = 13;
    m.TextWidth = 400;
    m.TextHeight = 45;
    m.ButtonCount = 3;
    m.WidestButtonCaption = 100; // a long translated caption widens every button
    const TqvMsgDlgLayout without = TqvMsgDlgLayout::Compute(m);
    m.ShowCheckBox = true;
    const TqvMsgDlgLayout with = TqvMsgDlgLayout::Compute(m);
    // Only ShowCheckBox differs between the two layouts. The form grows by 33 but the buttons move
    // by 29, so 4 of the new pixels lie below them. The check box takes the place where the
    // buttons were.
    EXPECT_EQ(with.ClientHeight, without.ClientHeight + 33);
    EXPECT_EQ(with.ButtonRects[0].top(), without.ButtonRects[0].top() + 29);
    EXPECT_EQ(with.CheckBoxRect.top(), without.ButtonRects[0].top());
    EXPECT_EQ(with.CheckBoxRect.left(), with.HorzMargin);
    EXPECT_EQ(with.CheckBoxRect.width(), with.ClientWidth - 2 * with.HorzMargin);
    EXPECT_EQ(with.ButtonWidth, 100);
    // QRect::right() is left + width - 1, so one more has to be subtracted to get the real gap.
    EXPECT_EQ(with.ButtonRects[1].left() - with.ButtonRects[0].right() - 1, with.ButtonSpacing);
    // no icon: the text starts at the margin, and the widest part sets the width
    EXPECT_EQ(with.MessageRect.left(), with.HorzMargin);
    EXPECT_EQ(with.ClientWidth, 400 + 2 * with.HorzMargin);
}

TEST(qvMsgDlgLayout, MulDivRoundsHalvesAwayFromZero)
{
    // 70 / 4 = 17.5 becomes 18 and -5 / 2 = -2.5 becomes -3, so negative font heights round like
    // positive ones. A divisor of zero is answered with -1.
    EXPECT_EQ(TqvMsgDlgLayout::MulDiv(10, 7, 4), 18);
    EXPECT_EQ(TqvMsgDlgLayout::MulDiv(-12, 120, 96), -15);
    EXPECT_EQ(TqvMsgDlgLayout::MulDiv(-11, 120, 96), -14); // -13.75
    EXPECT_EQ(TqvMsgDlgLayout::MulDiv(5, 1, 2), 3);
    EXPECT_EQ(TqvMsgDlgLayout::MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(TqvMsgDlgLayout::MulDiv(1, 1, 0), -1);
}
