#pragma once

#include "qvWindowMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

// Memos that hide their caret when they get the focus (read-only texts that
// should not look editable). Each focus posts the hide-caret message to the
// memo, which hides the caret and counts it; losing the focus resets the
// count; HideCaret := false while focused shows the caret again.
template <class TEditor> class TCaretHidingMemo : public TEditor {
public:
    explicit TCaretHidingMemo(QWidget* AParent) : TEditor(AParent), FCaretWidth(qMax(1, this->cursorWidth())) {}

    bool HideCaret() const { return FHideCaret; }
    void SetHideCaret(bool AValue)
    {
        FHideCaret = AValue;
        if (!AValue && this->hasFocus()) {
            for (; FHiddenCaretCount > 0; --FHiddenCaretCount)
                this->setCursorWidth(FCaretWidth);
        }
    }
    int HiddenCaretCount() const { return FHiddenCaretCount; }
    bool CaretVisible() const { return this->cursorWidth() > 0; }

protected:
    bool event(QEvent* AEvent) override
    {
        if (AEvent->type() != qvWindowMessages::HideCaret)
            return TEditor::event(AEvent);
        this->setCursorWidth(0);
        ++FHiddenCaretCount;
        return true;
    }
    void focusInEvent(QFocusEvent* AEvent) override
    {
        TEditor::focusInEvent(AEvent);
        QCoreApplication::postEvent(this, new QEvent(qvWindowMessages::HideCaret));
    }
    void focusOutEvent(QFocusEvent* AEvent) override
    {
        TEditor::focusOutEvent(AEvent);
        FHiddenCaretCount = 0;
        this->setCursorWidth(FCaretWidth);
    }

private:
    bool FHideCaret = false;
    int FHiddenCaretCount = 0;
    int FCaretWidth = 1;
};

class TqvMemo : public TCaretHidingMemo<QPlainTextEdit> {
    Q_OBJECT
public:
    explicit TqvMemo(QWidget* AParent = nullptr) : TCaretHidingMemo(AParent) {}
};

// The same for rich text.
class TqvCxMemo : public TCaretHidingMemo<QTextEdit> {
    Q_OBJECT
public:
    explicit TqvCxMemo(QWidget* AParent = nullptr) : TCaretHidingMemo(AParent) {}
};
