#pragma once

// A check box whose caption wraps at word breaks when the box is narrower
// than its caption on one line, as a label that wraps does: it asks its
// layout for the height its width needs (heightForWidth). The box stands at
// the first line; the caption, its key and a click anywhere on it work as on
// a plain check box.

#include <QCheckBox>

class TqvWordWrapCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TqvWordWrapCheckBox(QWidget* AParent = nullptr);
    TqvWordWrapCheckBox(const QString& AText, QWidget* AParent = nullptr);

    // The caption on one line.
    QSize sizeHint() const override;
    // The box and the caption's widest word.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int AWidth) const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    bool hitButton(const QPoint& APos) const override;

private:
    // Where the caption stands at a width: right of the box, from the top.
    QRect CaptionRect(int AWidth, int AHeight) const;
    // The caption as drawn (a single "&" marks the key and is not drawn).
    QString ShownCaption() const;
    static constexpr int CaptionFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
};
