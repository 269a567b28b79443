#pragma once

// The pages of the options dialog that set how things look: the default font
// and background colour of new desktop sticky notes, and the default fonts of
// comments, notes and diary entries with the program-wide display percentage.

#include "OptionsBaseFram.h"
#include "qvFont.h"

class QLabel;
class QPushButton;
class TqvColorEdit;
class TqvGroupLine;

class TStickyNoteOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT
public:
    explicit TStickyNoteOptionsFrame(QWidget* AOwner = nullptr);
    ~TStickyNoteOptionsFrame() override;

    // The sticky-note record kind's plural name.
    QString GetTitle() override;
    void Initialize() override;
    // okStickyNote when the font (its text form, letter case ignored) or the
    // colour differs from the stored one.
    TOptionsKinds SaveData() override;
    void FontChanged() override { RefreshControls(); }

    // The font button: the font dialog on a copy of the working font.
    void ChangeDefaultFont();
    const TqvFont& DefaultFont() const { return FDefaultFont; }
    void SetDefaultFont(const TqvFont& AFont);

private:
    void RefreshControls();

    TqvFont FDefaultFont;
    QLabel* lblDefaultBackColor = nullptr;
    TqvColorEdit* edtDefaultBackColor = nullptr;
    QPushButton* btnDefaultFont = nullptr;
    QLabel* lblDefaultFont = nullptr;
    QLabel* lblPreviewTitle = nullptr;
    QLabel* lblPreview = nullptr;
};

class TFontOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT
public:
    explicit TFontOptionsFrame(QWidget* AOwner = nullptr);
    ~TFontOptionsFrame() override;

    // "Fonts".
    QString GetTitle() override;
    void Initialize() override;
    // okFont when the percentage changed (then every open top-level form
    // takes it) or a font's text form differs (letter case ignored).
    TOptionsKinds SaveData() override;
    void FontChanged() override { RefreshSamples(); }

    // The Modify buttons and the samples' double-click: the font dialog for
    // the font the control's name names.
    void ChangeFontOf(QObject* AControl);
    // The scaling buttons: -10, +10 and 100; the holding dialog previews it.
    void DecSize();
    void IncSize();
    void Set100Size();
    int OldDpiPercent() const { return FOldDpiPercent; }
    int NewDpiPercent() const { return FNewDpiPercent; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    enum TFontIndex { fiComment, fiNote, fiDiary, fiCount };
    void SetNewDpiPercent(int APercent);
    void RefreshSizeButtons();
    void RefreshSamples();
    // The font of a control name; -1 for none.
    static int FontIndexOfName(const QString& AName);

    TqvFont FFonts[fiCount];
    QLabel* FSamples[fiCount] = {};
    QPushButton* FButtons[fiCount] = {};
    QPushButton* btnDecSize = nullptr;
    QPushButton* btnIncSize = nullptr;
    QPushButton* btn100Size = nullptr;
    int FOldDpiPercent = 100;
    int FNewDpiPercent = 100;
};
