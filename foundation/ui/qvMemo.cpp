#include "qvMemo.h"

#include "qvWindowMessages.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// The shared behaviour of both memos.
template <class TMemo> struct TCaretHider {
    static bool Event(TMemo* AMemo, QEvent* AEvent, int& ACount)
    {
        if (AEvent->type() != qvWindowMessages::HideCaret)
            return false;
        AMemo->setCursorWidth(0);
        ++ACount;
        return true;
    }
    static void FocusIn(TMemo* AMemo) { QCoreApplication::postEvent(AMemo, new QEvent(qvWindowMessages::HideCaret)); }
    static void FocusOut(TMemo* AMemo, int& ACount, int ACaretWidth)
    {
        ACount = 0;
        AMemo->setCursorWidth(ACaretWidth);
    }
    static void SetHideCaret(TMemo* AMemo, bool& AFlag, bool AValue, int& ACount, int ACaretWidth)
    {
        AFlag = AValue;
        if (!AValue && AMemo->hasFocus()) {
            for (; ACount > 0; --ACount)
                AMemo->setCursorWidth(ACaretWidth);
        }
    }
};

} // namespace

TqvMemo::TqvMemo(QWidget* AParent) : QPlainTextEdit(AParent), FCaretWidth(qMax(1, cursorWidth())) {}

void TqvMemo::SetHideCaret(bool AValue)
{
    TCaretHider<TqvMemo>::SetHideCaret(this, FHideCaret, AValue, FHiddenCaretCount, FCaretWidth);
}

bool TqvMemo::event(QEvent* AEvent)
{
    if (TCaretHider<TqvMemo>::Event(this, AEvent, FHiddenCaretCount))
        return true;
    return QPlainTextEdit::event(AEvent);
}

void TqvMemo::focusInEvent(QFocusEvent* AEvent)
{
    QPlainTextEdit::focusInEvent(AEvent);
    TCaretHider<TqvMemo>::FocusIn(this);
}

void TqvMemo::focusOutEvent(QFocusEvent* AEvent)
{
    QPlainTextEdit::focusOutEvent(AEvent);
    TCaretHider<TqvMemo>::FocusOut(this, FHiddenCaretCount, FCaretWidth);
}

TqvCxMemo::TqvCxMemo(QWidget* AParent) : QTextEdit(AParent), FCaretWidth(qMax(1, cursorWidth())) {}

void TqvCxMemo::SetHideCaret(bool AValue)
{
    TCaretHider<TqvCxMemo>::SetHideCaret(this, FHideCaret, AValue, FHiddenCaretCount, FCaretWidth);
}

bool TqvCxMemo::event(QEvent* AEvent)
{
    if (TCaretHider<TqvCxMemo>::Event(this, AEvent, FHiddenCaretCount))
        return true;
    return QTextEdit::event(AEvent);
}

void TqvCxMemo::focusInEvent(QFocusEvent* AEvent)
{
    QTextEdit::focusInEvent(AEvent);
    TCaretHider<TqvCxMemo>::FocusIn(this);
}

void TqvCxMemo::focusOutEvent(QFocusEvent* AEvent)
{
    QTextEdit::focusOutEvent(AEvent);
    TCaretHider<TqvCxMemo>::FocusOut(this, FHiddenCaretCount, FCaretWidth);
}
