#pragma once

// The heading line of a settings section: an etched line across the control
// with its caption set into it at LabelLeft. The height follows the font.

#include <QString>
#include <QWidget>

class TqvGroupLine : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int LabelLeft READ LabelLeft WRITE SetLabelLeft)
    Q_PROPERTY(int AddSpacesBeforeLabelCaption READ AddSpacesBeforeLabelCaption WRITE SetAddSpacesBeforeLabelCaption)
    Q_PROPERTY(int AddSpacesAfterLabelCaption READ AddSpacesAfterLabelCaption WRITE SetAddSpacesAfterLabelCaption)
public:
    explicit TqvGroupLine(QWidget* AParent = nullptr);
    TqvGroupLine(const QString& ACaption, QWidget* AParent);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    int LabelLeft() const { return FLabelLeft; }
    void SetLabelLeft(int AValue);
    int AddSpacesBeforeLabelCaption() const { return FAddSpacesBeforeLabelCaption; }
    void SetAddSpacesBeforeLabelCaption(int AValue);
    int AddSpacesAfterLabelCaption() const { return FAddSpacesAfterLabelCaption; }
    void SetAddSpacesAfterLabelCaption(int AValue);

    // The caption with its blanks before and after, as drawn.
    QString DrawnText() const;
    // The width of the drawn text (an empty caption measures as one blank).
    int TextWidth() const;
    // The lines drawn, in order: shadow left, highlight left, shadow right,
    // highlight right (from x1 to x2 at y, in the control's coordinates).
    struct TLine {
        int X1;
        int X2;
        int Y;
        bool Shadow;
    };
    QList<TLine> Lines() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    void AdjustHeight();

    QString FCaption;
    int FLabelLeft = 16;
    int FAddSpacesBeforeLabelCaption = 1;
    int FAddSpacesAfterLabelCaption = 1;
};
