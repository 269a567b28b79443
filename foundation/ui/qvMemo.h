#pragma once

#include <QPlainTextEdit>
#include <QTextEdit>

// Memos that hide their caret when they get the focus (read-only texts that
// should not look editable). Each focus posts the hide-caret message to the
// memo, which hides the caret and counts it; losing the focus resets the
// count; HideCaret := false while focused shows the caret again.
class TqvMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TqvMemo(QWidget* AParent = nullptr);
    bool HideCaret() const { return FHideCaret; }
    void SetHideCaret(bool AValue);
    int HiddenCaretCount() const { return FHiddenCaretCount; }
    bool CaretVisible() const { return cursorWidth() > 0; }

protected:
    bool event(QEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    bool FHideCaret = false;
    int FHiddenCaretCount = 0;
    int FCaretWidth = 1;
};

// The same for rich text.
class TqvCxMemo : public QTextEdit {
    Q_OBJECT
public:
    explicit TqvCxMemo(QWidget* AParent = nullptr);
    bool HideCaret() const { return FHideCaret; }
    void SetHideCaret(bool AValue);
    int HiddenCaretCount() const { return FHiddenCaretCount; }
    bool CaretVisible() const { return cursorWidth() > 0; }

protected:
    bool event(QEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    bool FHideCaret = false;
    int FHiddenCaretCount = 0;
    int FCaretWidth = 1;
};
