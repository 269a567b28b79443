#pragma once

#include "Graphics.h"

#include <QFont>
#include <QFrame>

// A panel that paints itself as a caption bar (the title bars of panes) or as
// a section background in the colours of the skin, writes its caption in the
// skin's text colour and follows skin changes.
class TQvPanel : public QFrame {
    Q_OBJECT
public:
    explicit TQvPanel(QWidget* AParent = nullptr);
    ~TQvPanel() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption);
    // Where the caption sits vertically (top, centre or bottom).
    Qt::Alignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(Qt::Alignment AAlignment);

    bool Office2003CaptionStyle() const { return FOffice2003CaptionStyle; }
    // On: caption colours, the section style off.
    void SetOffice2003CaptionStyle(bool AValue);
    bool Office2003SectionStyle() const { return FOffice2003SectionStyle; }
    void SetOffice2003SectionStyle(bool AValue);
    // No caption style and NoSkin: the panel paints nothing itself.
    bool NoSkin() const { return FNoSkin; }
    void SetNoSkin(bool AValue);
    // On: the caption is drawn as a label's text, "&&" as one "&" and a single
    // "&" marking the next letter (off: the caption is drawn as it is).
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool AValue);

    bool ShowTopBorder() const { return FShowTopBorder; }
    void SetShowTopBorder(bool AValue);
    bool ShowBottomBorder() const { return FShowBottomBorder; }
    void SetShowBottomBorder(bool AValue);
    bool ShowLeftBorder() const { return FShowLeftBorder; }
    void SetShowLeftBorder(bool AValue);
    bool ShowRigthBorder() const { return FShowRigthBorder; }
    void SetShowRigthBorder(bool AValue);

    // The gradient of the plain painting; while a style is on, the style's
    // colours win over the ones given.
    TColor GradientColorStart() const { return FGradientColorStart; }
    void SetGradientColorStart(TColor AColor);
    TColor GradientColorStop() const { return FGradientColorStop; }
    void SetGradientColorStop(TColor AColor);
    bool GradientsEnabled() const { return FGradientsEnabled; }

    // The caption font as painted, and its colour.
    QFont CaptionFont() const { return FFont; }
    TColor GetFontColor() const { return FFontColor; }

    // The rectangle the caption style paints: the panel widened by 5 pixels
    // beyond each edge whose border is hidden.
    QRect CaptionPaintRect() const;
    // Applies the styles that are on again (the skin changed).
    void ApplyStyles();

protected:
    bool event(QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void ApplyCaptionStyle();
    void ApplySectionStyle();
    void ApplyTextColor();
    void PaintPlain(QPainter& APainter);
    void DrawCaptionText(QPainter& APainter, const QRect& ARect);

    QString FCaption;
    Qt::Alignment FVerticalAlignment = Qt::AlignVCenter;
    QFont FFont;
    TColor FFontColor = clWindowText;
    bool FShowTopBorder = true;
    bool FShowBottomBorder = true;
    bool FShowLeftBorder = true;
    bool FShowRigthBorder = true;
    bool FOffice2003CaptionStyle = false;
    bool FOffice2003SectionStyle = false;
    bool FNoSkin = false;
    bool FShowAccelChar = false;
    bool FGradientsEnabled = false;
    TColor FGradientColorStart = clBtnFace;
    TColor FGradientColorStop = clBtnFace;
    bool FDoingFontChanged = false;
};
