/*
 * Implements two options pages that edit fonts on working copies and write them to TOptions in
 * SaveData. Initialize loads the stored fonts into the copies, the buttons change the copies and
 * refresh the samples, and SaveData stores what differs and returns the option kind concerned, or
 * an empty set. The sticky note page also has a background colour, held by its colour edit. The
 * font page also has a display percentage, previewed on the surrounding dialog until SaveData
 * applies it to the application. Initialize must run before SaveData, or default-constructed fonts
 * would be compared and stored.
 */
#include "FontOptionsFram.h"

#include "Options.h"
#include "OptionsForms.h"
#include "OptionsPageRules.h"
#include "OptionsPageWidgets.h"
#include "StickyNote.h"
#include "XoMultiLang.h"
#include "qvBaseFrm.h"
#include "qvColorPicker.h"
#include "qvDialogs.h"
#include "qvFontUtils.h"
#include "qvGraphicsUtils.h"
#include "qvGroupLine.h"
#include "qvUIUtils.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The label both names the font and is drawn in it, so it is its own sample. The colour carried by
// TqvFont is not shown.
void ShowFontIn(QLabel* ALabel, const TqvFont& AFont)
{
    ALabel->setText(TFontUtils::GetFontDescription(AFont.Font));
    ALabel->setFont(AFont.Font);
}

void SetBackColor(QLabel* ALabel, TColor AColor)
{
    // Starts from the label's own palette so that the other colour roles survive. Without
    // autoFillBackground the label would not paint the new Window colour.
    QPalette palette = ALabel->palette();
    palette.setColor(QPalette::Window, TGraphicsUtils::ColorToQColor(AColor));
    ALabel->setPalette(palette);
    ALabel->setAutoFillBackground(true);
}

// The font dialog on a copy of the font; true when it was accepted, the font
// then taking the chosen one (its colour stays).
bool ExecuteFontDialog(QWidget* AOwner, TqvFont& AFont)
{
    TqvFontDialog dialog(AOwner);
    dialog.SetFont(AFont.Font);
    // A cancel returns before AFont is written, so the caller's copy still equals the font it
    // started from.
    if (!dialog.Execute())
        return false;
    AFont.Font = dialog.Font();
    return true;
}

} // namespace

// ---- TStickyNoteOptionsFrame -------------------------------------------------------------------

TStickyNoteOptionsFrame::TStickyNoteOptionsFrame(QWidget* AOwner) : TOptionsBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("StickyNoteOptionsFrame"));
    using W = TOptionsPageWidgets;
    // Created before its label, because the label call takes the edit as an argument.
    edtDefaultBackColor = new TqvColorEdit(this);
    edtDefaultBackColor->setObjectName(QStringLiteral("edtDefaultBackColor"));
    lblDefaultBackColor =
        W::Label(this, "lblDefaultBackColor", QStringLiteral("Default &background color:"), edtDefaultBackColor);
    btnDefaultFont = new QPushButton(QStringLiteral("Default &Font..."), this);
    btnDefaultFont->setObjectName(QStringLiteral("btnDefaultFont"));
    lblDefaultFont = W::Label(this, "lblDefaultFont", QString());
    lblDefaultFont->setFrameShape(QFrame::StyledPanel);
    lblPreviewTitle = W::Label(this, "lblPreviewTitle", QStringLiteral("Preview:"));
    lblPreview = W::Label(this, "lblPreview", QStringLiteral("Desktop Note"));
    lblPreview->setFrameShape(QFrame::StyledPanel);
    lblPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblPreview->setMinimumHeight(120);
    // The sample text is the label's caption twice.
    lblPreview->setText(lblPreview->text() + QLatin1Char('\n') + lblPreview->text());

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->addWidget(lblDefaultBackColor, 0, 0);
    grid->addWidget(edtDefaultBackColor, 0, 1, Qt::AlignLeft);
    grid->addWidget(btnDefaultFont, 1, 0);
    grid->addWidget(lblDefaultFont, 1, 1);
    grid->addWidget(lblPreviewTitle, 2, 0, 1, 2);
    grid->addWidget(lblPreview, 3, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);

    // Connected after the labels are made, since RefreshControls writes to lblPreview as well as
    // to lblDefaultFont.
    TUIUtils::ConnectGuarded(edtDefaultBackColor, &TqvColorEdit::ColorChanged, this, [this] { RefreshControls(); });
    TUIUtils::ConnectGuarded(btnDefaultFont, &QPushButton::clicked, this, &TStickyNoteOptionsFrame::ChangeDefaultFont);
}

TStickyNoteOptionsFrame::~TStickyNoteOptionsFrame() = default;

QString TStickyNoteOptionsFrame::GetTitle()
{
    return TStickyNote::InfoClass()->InfoTypePluralName();
}

void TStickyNoteOptionsFrame::Initialize()
{
    // The font is loaded before the colour is set, so a refresh started by ColorChanged already
    // shows the right font. The closing RefreshControls shows the font even when no such signal
    // comes.
    TOptionsForms::GetDefaultStickyNoteFont(*TOptions::Sole(), FDefaultFont);
    edtDefaultBackColor->SetColor(TOptions::Sole()->DefaultStickyNoteBackColor());
    RefreshControls();
}

void TStickyNoteOptionsFrame::RefreshControls()
{
    // FontChanged also leads here, and the label is null until the constructor has created it.
    if (!lblDefaultFont)
        return;
    ShowFontIn(lblDefaultFont, FDefaultFont);
    SetBackColor(lblDefaultFont, edtDefaultBackColor->Color());
    SetBackColor(lblPreview, edtDefaultBackColor->Color());
    lblPreview->setFont(FDefaultFont.Font);
}

void TStickyNoteOptionsFrame::SetDefaultFont(const TqvFont& AFont)
{
    // Changes the working copy alone; TOptions keeps the former font until SaveData.
    FDefaultFont = AFont;
    RefreshControls();
}

void TStickyNoteOptionsFrame::ChangeDefaultFont()
{
    TqvFont font = FDefaultFont;
    if (ExecuteFontDialog(this, font))
        SetDefaultFont(font);
}

TOptionsKinds TStickyNoteOptionsFrame::SaveData()
{
    TOptions* options = TOptions::Sole();
    bool changed = false;
    TqvFont stored;
    // Compares with a font read afresh from TOptions rather than one remembered by Initialize, so
    // a second save without further edits finds no difference and returns an empty set.
    TOptionsForms::GetDefaultStickyNoteFont(*options, stored);
    if (!TOptionsPageRules::SameFontText(TFontUtils::FontToString(FDefaultFont, true),
                                         TFontUtils::FontToString(stored, true))) {
        TOptionsForms::SetDefaultStickyNoteFont(*options, FDefaultFont);
        changed = true;
    }
    // The colour is checked apart from the font, so a change of one does not rewrite the other,
    // while either is enough to report okStickyNote.
    if (edtDefaultBackColor->Color() != options->DefaultStickyNoteBackColor()) {
        options->SetDefaultStickyNoteBackColor(edtDefaultBackColor->Color());
        changed = true;
    }
    return changed ? TOptionsKinds{TOptionsKind::okStickyNote} : TOptionsKinds{};
}

// ---- TFontOptionsFrame -------------------------------------------------------------------------

namespace {

// Holds the object names and captions of one font section. SampleName and ButtonName must both
// contain the part that FontIndexOfName searches for, such as DefaultNoteFont, or a click on that
// control would do nothing.
struct TFontSection {
    const char* GroupName;
    const char* Caption;
    const char* SampleName;
    const char* ButtonName;
    const char* ButtonCaption;
};

// The rows stand in the order of TFontIndex, because the constructor uses one index for
// FontSections, FSamples and FButtons. The ampersand marks i, f and y in turn, so the three
// buttons have different shortcut keys.
const TFontSection FontSections[] = {
    {"glDefaultCommentFont", "Default Comment Font", "lblDefaultCommentFont", "btnChangeDefaultCommentFont",
     "Mod&ify..."},
    {"glDefaultNoteFont", "Default Note Font", "lblDefaultNoteFont", "btnChangeDefaultNoteFont", "Modi&fy..."},
    {"glDefaultDiaryFont", "Default Diary Font", "lblDefaultDiaryFont", "btnChangeDefaultDiaryFont", "Modif&y..."},
};

} // namespace

TFontOptionsFrame::TFontOptionsFrame(QWidget* AOwner) : TOptionsBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("FontOptionsFrame"));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < fiCount; ++i) {
        const TFontSection& section = FontSections[i];
        layout->addWidget(
            TOptionsPageWidgets::GroupLine(this, section.GroupName, QString::fromLatin1(section.Caption)));
        FSamples[i] = TOptionsPageWidgets::Label(this, section.SampleName, QString());
        FSamples[i]->setFrameShape(QFrame::StyledPanel);
        FSamples[i]->setMinimumHeight(36);
        // QLabel has no double-click signal, so the frame watches the label's events in
        // eventFilter.
        FSamples[i]->installEventFilter(this);
        FButtons[i] = new QPushButton(QString::fromLatin1(section.ButtonCaption), this);
        FButtons[i]->setObjectName(QLatin1String(section.ButtonName));
        // Captures i by value, as the loop variable is gone when the button is clicked. The button
        // is passed on, and ChangeFontOf finds the font from its object name.
        TUIUtils::ConnectGuarded(FButtons[i], &QPushButton::clicked, this, [this, i] { ChangeFontOf(FButtons[i]); });
        auto* row = new QHBoxLayout;
        row->addWidget(FSamples[i], 1);
        row->addWidget(FButtons[i], 0, Qt::AlignTop);
        layout->addLayout(row);
    }
    btnDecSize = new QPushButton(QStringLiteral("-"), this);
    btnDecSize->setObjectName(QStringLiteral("btnDecSize"));
    btnIncSize = new QPushButton(QStringLiteral("+"), this);
    btnIncSize->setObjectName(QStringLiteral("btnIncSize"));
    btn100Size = new QPushButton(this);
    btn100Size->setObjectName(QStringLiteral("btn100Size"));
    auto* sizes = new QHBoxLayout;
    sizes->addStretch(1);
    sizes->addWidget(btnDecSize);
    sizes->addWidget(btn100Size);
    sizes->addWidget(btnIncSize);
    layout->addLayout(sizes);
    layout->addStretch(1);
    TUIUtils::ConnectGuarded(btnDecSize, &QPushButton::clicked, this, &TFontOptionsFrame::DecSize);
    TUIUtils::ConnectGuarded(btnIncSize, &QPushButton::clicked, this, &TFontOptionsFrame::IncSize);
    TUIUtils::ConnectGuarded(btn100Size, &QPushButton::clicked, this, &TFontOptionsFrame::Set100Size);

    // The percentage is loaded here and not in Initialize. Both values start equal, so SaveData
    // leaves the percentage alone until a size button changes the new one.
    FOldDpiPercent = TOptions::Sole()->DpiPercent();
    FNewDpiPercent = FOldDpiPercent;
    RefreshSizeButtons();
}

TFontOptionsFrame::~TFontOptionsFrame() = default;

QString TFontOptionsFrame::GetTitle()
{
    return TXoRSStore::Sole()->OptionsSubTypeName_Font();
}

void TFontOptionsFrame::Initialize()
{
    const TOptions& options = *TOptions::Sole();
    // Loads just the fonts; a percentage chosen earlier on the page stays as it is.
    TOptionsForms::GetDefaultCommentFont(options, FFonts[fiComment]);
    TOptionsForms::GetDefaultNoteFont(options, FFonts[fiNote]);
    TOptionsForms::GetDefaultDiaryFont(options, FFonts[fiDiary]);
    RefreshSamples();
}

void TFontOptionsFrame::RefreshSamples()
{
    for (int i = 0; i < fiCount; ++i) {
        // FontChanged can ask for a refresh too; the sample pointers start as null and are skipped
        // until the constructor sets them.
        if (FSamples[i])
            ShowFontIn(FSamples[i], FFonts[i]);
    }
}

int TFontOptionsFrame::FontIndexOfName(const QString& AName)
{
    // One search serves samples and buttons: "lblDefaultNoteFont" and "btnChangeDefaultNoteFont"
    // both contain "DefaultNoteFont" and give fiNote, which is 1.
    if (AName.contains(QLatin1String("DefaultCommentFont"), Qt::CaseInsensitive))
        return fiComment;
    if (AName.contains(QLatin1String("DefaultNoteFont"), Qt::CaseInsensitive))
        return fiNote;
    if (AName.contains(QLatin1String("DefaultDiaryFont"), Qt::CaseInsensitive))
        return fiDiary;
    return -1;
}

void TFontOptionsFrame::ChangeFontOf(QObject* AControl)
{
    // A null control, or one whose name matches no font, gives -1 and is ignored, which keeps the
    // index into FFonts within range.
    const int index = AControl ? FontIndexOfName(AControl->objectName()) : -1;
    if (index < 0)
        return;
    // The dialog works on a copy, so a cancel leaves FFonts and the samples untouched.
    TqvFont font = FFonts[index];
    if (!ExecuteFontDialog(this, font))
        return;
    FFonts[index] = font;
    RefreshSamples();
}

bool TFontOptionsFrame::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Returning true stops a double-click on a sample from going further. Other events, and
    // double-clicks on other objects, go to the base class.
    if (AEvent->type() == QEvent::MouseButtonDblClick) {
        for (QLabel* sample : FSamples) {
            if (AWatched == sample) {
                ChangeFontOf(sample);
                return true;
            }
        }
    }
    return TOptionsBaseFrame::eventFilter(AWatched, AEvent);
}

void TFontOptionsFrame::DecSize()
{
    // Steps from the working percentage, not from the saved one, so repeated presses add up.
    SetNewDpiPercent(FNewDpiPercent - TOptionsPageRules::DpiPercentStep);
}

void TFontOptionsFrame::IncSize()
{
    SetNewDpiPercent(FNewDpiPercent + TOptionsPageRules::DpiPercentStep);
}

void TFontOptionsFrame::Set100Size()
{
    SetNewDpiPercent(100);
}

void TFontOptionsFrame::SetNewDpiPercent(int APercent)
{
    // Clamped first, so the button states, the preview and a later SaveData all use the same
    // permitted value.
    FNewDpiPercent = TOptionsPageRules::ClampDpiPercent(APercent);
    RefreshSizeButtons();
    // A preview: only the dialog that holds the page takes the percentage.
    if (auto* form = qobject_cast<TqvBaseForm*>(window()))
        form->ChangeDpiPercent(FNewDpiPercent);
}

void TFontOptionsFrame::RefreshSizeButtons()
{
    // Disables a button when no further step in its direction is allowed; the middle button shows
    // the current percentage and resets it to 100.
    btnIncSize->setEnabled(TOptionsPageRules::CanIncDpiPercent(FNewDpiPercent));
    btnDecSize->setEnabled(TOptionsPageRules::CanDecDpiPercent(FNewDpiPercent));
    btn100Size->setText(TOptionsPageRules::DpiPercentCaption(FNewDpiPercent));
}

TOptionsKinds TFontOptionsFrame::SaveData()
{
    TOptions& options = *TOptions::Sole();
    bool changed = false;
    // The option is stored before the forms are told, so code that reads TOptions during the
    // change sees the new percentage. Moving FOldDpiPercent along keeps a second save from
    // applying it again.
    if (FNewDpiPercent != FOldDpiPercent) {
        options.SetDpiPercent(FNewDpiPercent);
        FOldDpiPercent = FNewDpiPercent;
        TqvBaseForm::ChangeAppDpiPercent(FNewDpiPercent);
        changed = true;
    }
    using TGetter = void (*)(const TOptions&, TqvFont&);
    using TSetter = void (*)(TOptions&, const TqvFont&);
    // Getter and setter pairs in TFontIndex order, so accessors[i] belongs to FFonts[i]. A further
    // font needs an entry here as well as in FontSections, Initialize and FontIndexOfName.
    const std::pair<TGetter, TSetter> accessors[fiCount] = {
        {&TOptionsForms::GetDefaultCommentFont, &TOptionsForms::SetDefaultCommentFont},
        {&TOptionsForms::GetDefaultNoteFont, &TOptionsForms::SetDefaultNoteFont},
        {&TOptionsForms::GetDefaultDiaryFont, &TOptionsForms::SetDefaultDiaryFont},
    };
    for (int i = 0; i < fiCount; ++i) {
        TqvFont stored;
        accessors[i].first(options, stored);
        // Fonts with the same text form are not written back. If just the diary font differs, the
        // first two passes end here, the third stores it, and the result is okFont.
        if (TOptionsPageRules::SameFontText(TFontUtils::FontToString(FFonts[i], true),
                                            TFontUtils::FontToString(stored, true)))
            continue;
        accessors[i].second(options, FFonts[i]);
        changed = true;
    }
    return changed ? TOptionsKinds{TOptionsKind::okFont} : TOptionsKinds{};
}

#include "moc_FontOptionsFram.cpp"
