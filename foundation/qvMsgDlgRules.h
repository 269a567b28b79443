#pragma once

#include "DialogTypes.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the library's message dialog that need no screen: which buttons
// it has and what they are called, which button is the default and which the
// cancel button, where everything goes, and the text it copies.
class TqvMsgDlgRules {
public:
    // Every button in the order of the set and of placement, left to right.
    static const QList<TMsgDlgBtn>& AllButtons();
    // The buttons of a set, in placement order.
    static QList<TMsgDlgBtn> ButtonsOf(const TMsgDlgButtons& AButtons);
    // The component name of a button ("Yes", "NoToAll", ...).
    static QString ButtonName(TMsgDlgBtn AButton);
    // The caption from the library's text store (empty for Close).
    static QString ButtonCaption(TMsgDlgBtn AButton);
    // The modal result a button gives (0 for Help and Close).
    static TModalResult ButtonModalResult(TMsgDlgBtn AButton);

    // OK when requested, else Yes, else Retry; none otherwise.
    static std::optional<TMsgDlgBtn> DefaultButton(const TMsgDlgButtons& AButtons);
    // Cancel when requested, else No, else OK; none otherwise.
    static std::optional<TMsgDlgBtn> CancelButton(const TMsgDlgButtons& AButtons);

    // The text the dialog copies to the clipboard: between divider lines of 27
    // dashes the caption, the message, and the button captions (without "&"),
    // each followed by three blanks.
    static QString FormText(const QString& ACaption, const QString& AMessage, const QStringList& AButtonCaptions);
};

// What the layout of the message dialog is computed from.
struct TqvMsgDlgMetrics {
    int AvgCharWidth = 0;  // text width of "A".."Z" and "a".."z" divided by 52
    int AvgCharHeight = 0; // that text's height
    int TextWidth = 0;     // the message, word-wrapped in half the screen's width
    int TextHeight = 0;
    bool HasIcon = false;
    int ButtonCount = 0;
    int WidestButtonCaption = 0; // the widest cached caption width of the buttons
    bool ShowCheckBox = false;
    bool RightToLeft = false;
    int TitleWidth = 0; // what the title bar needs for the whole title
};

// Where the parts of the message dialog go, in client coordinates.
struct TqvMsgDlgLayout {
    int HorzMargin = 0;
    int VertMargin = 0;
    int HorzSpacing = 0;
    int VertSpacing = 0;
    int ButtonWidth = 0;
    int ButtonHeight = 0;
    int ButtonSpacing = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    QRect IconRect; // empty without icon
    QRect MessageRect;
    QRect CheckBoxRect; // empty without check box; its height is left to the caller
    QList<QRect> ButtonRects;

    static TqvMsgDlgLayout Compute(const TqvMsgDlgMetrics& AMetrics);
    // A x B / C rounded half away from zero, without overflowing on the
    // product; -1 when C is 0. Dialog units and font heights scale by it.
    static int MulDiv(int A, int B, int C);
};
