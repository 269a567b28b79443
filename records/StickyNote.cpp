/*
 * Keeps a desktop note as a database record whose look and place are XML texts in two columns. The
 * note parses each text into an object on first use, lets callers change that object, and writes
 * it back when the text is asked for or a save is prepared. Column writes flow the other way,
 * through field-change handlers. Whether a note fits its text is found by measuring, so the note
 * keeps the fit it had at its last clean state and a save refits it if it fitted then. The
 * remaining code supplies titles, pictures, shortcuts and transparency choices.
 */
#include "StickyNote.h"

#include "Options.h"
#include "StringList.h"
#include "XoMultiLang.h"
#include "qvFont.h"
#include "qvFontOptions.h"
#include "qvFontText.h"
#include "qvXmlSerializer.h"

#include <optional>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace {

const QString ShowOnDesktopField = QStringLiteral("C_ShowOnDesktop");
const QString ContentField = QStringLiteral("C_Content");
const QString SettingsField = QStringLiteral("C_Settings");
const QString FormBoundsField = QStringLiteral("C_FormBounds");

// The desktop-note picture in the program's shared image lists.
constexpr int StickyNoteImageIndex = 45;
// Pixels per inch of the stored font heights.
constexpr int FontPixelsPerInch = 96;

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int AA, int AB, int AC)
{
    // The product is taken in 64 bits so it cannot overflow before the division. Division
    // truncates toward zero, so half the divisor is added or subtracted by sign: 10 * 96 / 72 is
    // 996 / 72 = 13.
    const int64_t product = static_cast<int64_t>(AA) * AB;
    const int64_t half = AC / 2;
    return static_cast<int>(product >= 0 ? (product + half) / AC : (product - half) / AC);
}

// The character height in pixels of a size in points.
int HeightOfSize(int ASize)
{
    // Heights made here are negative: 10 points give -13, 12 points give -16. Callers that need
    // pixels negate the result.
    return -MulDiv(ASize, FontPixelsPerInch, 72);
}

bool HasGuiApplication()
{
    // With no application object at all the cast yields nullptr too, so the answer is then false
    // and callers take the path without fonts.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

bool IsBlankOrControl(QChar AChar)
{
    // The comparison catches control characters such as NUL that isSpace does not report; isSpace
    // adds the Unicode spaces above 0x20.
    return AChar.unicode() <= 0x20 || AChar.isSpace();
}

} // namespace

// ---- TStickyNoteSettings --------------------------------------------------------------------------

TStickyNoteSettings::TStickyNoteSettings(const QString& ASettings)
{
    ReadText(ASettings);
}

// Settings are read far more often than they change and most notes share
// theirs (every window of the desktop reads its note's settings): each thread
// keeps the values the text it read last gives. The values start cleared.
void TStickyNoteSettings::ReadText(const QString& AText)
{
    // Nothing is reset here, so the caller must have cleared the values: an empty text, or one
    // that lacks a setting, leaves them as they are.
    if (AText.isEmpty())
        return;
    // A new setting must be added here, in both copies below and in Clear; otherwise a cache hit
    // would leave it at its cleared value.
    struct TRead {
        QString Text;
        TFontCharset FontCharset;
        TColor FontColor;
        int FontHeight;
        QString FontName;
        TFontPitch FontPitch;
        int FontSize;
        TFontStyles FontStyle;
        TColor BackColor;
        bool FormUseGradientBackground;
        int FormTransparency;
        bool AlwaysOnTop;
    };
    // One entry per thread needs no lock, and it is replaced whenever a different text is read.
    thread_local std::optional<TRead> last;
    if (last && last->Text == AText) {
        FFontCharset = last->FontCharset;
        FFontColor = last->FontColor;
        FFontHeight = last->FontHeight;
        FFontName = last->FontName;
        FFontPitch = last->FontPitch;
        FFontSize = last->FontSize;
        FFontStyle = last->FontStyle;
        FBackColor = last->BackColor;
        FFormUseGradientBackground = last->FormUseGradientBackground;
        FFormTransparency = last->FormTransparency;
        FAlwaysOnTop = last->AlwaysOnTop;
        return;
    }
    TXmlSerializer::Deserialize(this, AText);
    // Stored after the parse, so a Deserialize that throws leaves the previous entry intact. The
    // initialisers go by position and must keep the order of TRead's members.
    last = TRead{AText,      FFontCharset, FFontColor, FFontHeight,
                 FFontName,  FFontPitch,   FFontSize,  FFontStyle,
                 FBackColor, FFormUseGradientBackground, FFormTransparency, FAlwaysOnTop};
}

// Limits the value to 0..90 and rounds down to a multiple of ten: 37 becomes 30, 95 becomes 90.
// These are the values the transparency list offers.
int TStickyNoteSettings::NormalizeFormTransparency(int AValue)
{
    if (AValue < 0)
        return 0;
    if (AValue > 90)
        return 90;
    return AValue - AValue % 10;
}

int TStickyNoteSettings::FormAlphaBlendValue() const
{
    // Turns percent transparent into opacity from 0 to 255: 30 gives 255 - 76 = 179.
    return 255 - FormTransparency() * 255 / 100;
}

void TStickyNoteSettings::SetFormAlphaBlendValue(int AValue)
{
    // The inverse of FormAlphaBlendValue. Both divisions truncate, yet each multiple of ten from 0
    // to 90 comes back unchanged: 179 gives 100 - 70 = 30.
    SetFormTransparency(100 - AValue * 100 / 255);
}

QString TStickyNoteSettings::AsString() const
{
    return TXmlSerializer::Serialize(const_cast<TStickyNoteSettings*>(this));
}

void TStickyNoteSettings::SetAsString(const QString& AValue)
{
    // Clearing first keeps settings the new text does not mention from surviving from the old one;
    // an empty text thus gives cleared values.
    Clear();
    ReadText(AValue);
}

void TStickyNoteSettings::Clear()
{
    // Zero height, zero size and an empty name mean "not set" to FontAssignTo, which then leaves
    // those parts of the target font alone.
    FFontCharset = 0;
    FFontColor = 0;
    FFontHeight = 0;
    FFontName.clear();
    FFontPitch = TFontPitch::fpDefault;
    FFontSize = 0;
    FFontStyle = TFontStyles();
    FBackColor = 0;
    FFormUseGradientBackground = false;
    FFormTransparency = 0;
    FAlwaysOnTop = false;
}

// Builds the font in layers, each overriding the one before: the default size, the application's
// font, then the font stored in the options. AlwaysOnTop is not touched and keeps its value.
void TStickyNoteSettings::SetAsDefault()
{
    TOptions* options = TOptions::Sole();
    SetBackColor(options->DefaultStickyNoteBackColor());

    // The option's font over the program's own font, as the font dialogs
    // show it.
    TqvFontText font;
    font.Size = static_cast<int>(TqvFontOptions::GetDefaultFontSize());
    if (HasGuiApplication()) {
        const QFont appFont = QGuiApplication::font();
        font.Name = appFont.family();
        // Qt reports -1 for a font sized in pixels; the default size then stands.
        if (appFont.pointSize() > 0)
            font.Size = appFont.pointSize();
    }
    font.Color = clWindowText;
    const QString stored = options->DefaultStickyNoteFontString();
    if (!stored.isEmpty())
        TqvFontText::Parse(stored, font, true); // a part that cannot be read keeps the value before it
    SetFontColor(font.Color);
    SetFontName(font.Name);
    SetFontSize(font.Size);
    // Size and height are set together so that they describe the same font, here and in SetFont.
    SetFontHeight(HeightOfSize(font.Size));
    SetFontStyle(font.Style);
    // What a fresh font gives for the parts fonts here do not have.
    SetFontCharset(DEFAULT_CHARSET);
    SetFontPitch(TFontPitch::fpDefault);

    SetFormUseGradientBackground(true);
    SetFormTransparency(30);
}

QString TStickyNoteSettings::GetDefaultStickyNoteSettings()
{
    TStickyNoteSettings settings;
    settings.SetAsDefault();
    return settings.AsString();
}

// Lays the settings over the font passed in. Colour and the four styles are always replaced; name
// and size only when set. Charset and pitch are not applied.
void TStickyNoteSettings::FontAssignTo(TqvFont& AFont) const
{
    AFont.Color = FFontColor;
    // The sign of the height is dropped, so -13 and 13 both give 13 pixels.
    if (FFontHeight < 0)
        AFont.Font.setPixelSize(-FFontHeight);
    else if (FFontHeight > 0)
        AFont.Font.setPixelSize(FFontHeight);
    if (!FFontName.isEmpty())
        AFont.Font.setFamily(FFontName);
    // Must follow the height: in QFont a point size replaces a pixel size, so the height counts
    // only when no size is set.
    if (FFontSize > 0)
        AFont.Font.setPointSize(FFontSize);
    AFont.Font.setBold(FFontStyle.Contains(TFontStyle::fsBold));
    AFont.Font.setItalic(FFontStyle.Contains(TFontStyle::fsItalic));
    AFont.Font.setUnderline(FFontStyle.Contains(TFontStyle::fsUnderline));
    AFont.Font.setStrikeOut(FFontStyle.Contains(TFontStyle::fsStrikeOut));
}

void TStickyNoteSettings::SetFont(const TqvFont& AFont)
{
    SetFontColor(AFont.Color);
    SetFontName(AFont.Font.family());
    int size = AFont.Font.pointSize();
    // A font sized in pixels has no point size, so one is derived at 96 pixels per inch: 16 pixels
    // give 1200 / 96 = 12 points.
    if (size <= 0 && AFont.Font.pixelSize() > 0)
        size = MulDiv(AFont.Font.pixelSize(), 72, FontPixelsPerInch);
    // Without a usable size the previous size and height stay.
    if (size > 0) {
        SetFontSize(size);
        SetFontHeight(HeightOfSize(size));
    }
    TFontStyles style;
    if (AFont.Font.bold())
        style.Include(TFontStyle::fsBold);
    if (AFont.Font.italic())
        style.Include(TFontStyle::fsItalic);
    if (AFont.Font.underline())
        style.Include(TFontStyle::fsUnderline);
    if (AFont.Font.strikeOut())
        style.Include(TFontStyle::fsStrikeOut);
    SetFontStyle(style);
}

// ---- TStickyNoteFormBounds --------------------------------------------------------------------------

TStickyNoteFormBounds::TStickyNoteFormBounds(TStickyNote* AStickyNote, const QString& ASettings)
    : FStickyNote(AStickyNote)
{
    if (!ASettings.isEmpty())
        TXmlSerializer::Deserialize(this, ASettings);
}

QSize TStickyNoteFormBounds::GetAutoSize() const
{
    // Bounds made without a note have no text to measure and get the smallest square.
    if (!FStickyNote)
        return QSize(MinAutoSize, MinAutoSize);
    const TStickyNoteSettings& settings = *FStickyNote->SettingsObj();
    const QString text = FStickyNote->Content();
    TqvFont font;
    settings.FontAssignTo(font);
    // Reuses the last measurement while text and font are unchanged. Colour is left out of the
    // comparison because it does not affect the size. The first call always measures, since a
    // default QSize is invalid.
    if (FMeasuredSize.isValid() && text == FMeasuredText && font.Font == FMeasuredFont)
        return FMeasuredSize;
    FMeasuredSize = CalcAutoSize(settings, text);
    FMeasuredText = text;
    FMeasuredFont = font.Font;
    return FMeasuredSize;
}

bool TStickyNoteFormBounds::AutoSize() const
{
    // The state is derived, not stored: a note resized by hand to exactly the fitting size also
    // counts as auto-sized.
    const QSize size = GetAutoSize();
    return FWidth == size.width() && FHeight == size.height();
}

void TStickyNoteFormBounds::SetAutoSize(bool AValue)
{
    // There is no flag to switch off. The state ends when the width or height is changed to
    // something other than the fit.
    if (!AValue)
        return;
    const QSize size = GetAutoSize();
    FWidth = size.width();
    FHeight = size.height();
}

QString TStickyNoteFormBounds::AsString() const
{
    return TXmlSerializer::Serialize(const_cast<TStickyNoteFormBounds*>(this));
}

void TStickyNoteFormBounds::SetAsString(const QString& AValue)
{
    // Zeroed first, so an empty text or one lacking a value gives zeros rather than the old
    // bounds.
    FLeft = FTop = FWidth = FHeight = 0;
    if (!AValue.isEmpty())
        TXmlSerializer::Deserialize(this, AValue);
}

void TStickyNoteFormBounds::SetAsDefault()
{
    // NoPosition marks a note that has not been placed yet; NeedSetPosition looks for it in Left.
    FLeft = NoPosition;
    FTop = NoPosition;
    SetAutoSize(true);
}

QString TStickyNoteFormBounds::GetDefaultStickyNoteFormBounds()
{
    TStickyNoteFormBounds bounds;
    bounds.SetAsDefault();
    return bounds.AsString();
}

QSize TStickyNoteFormBounds::CalcAutoSize(const TStickyNoteSettings& ASettings, const QString& AText)
{
    if (AText.isEmpty())
        return QSize(MinAutoSize, MinAutoSize);
    // The pair comes first in the pattern so that it counts as one break: "a\r\nb" is two lines,
    // not three.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // Empty parts are kept, so blank lines and a trailing break add to the height.
    const QStringList lines = AText.split(lineBreak);
    int width = 0;
    int height = 0;
    if (HasGuiApplication()) {
        TqvFont font;
        ASettings.FontAssignTo(font);
        const QFontMetrics metrics(font.Font);
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        height = static_cast<int>(lines.size()) * metrics.lineSpacing();
    } else {
        // No fonts to measure with: an average character of 3/5 and a line
        // of 6/5 of the character height.
        int pixels = ASettings.FontSize() > 0 ? -HeightOfSize(ASettings.FontSize()) : std::abs(ASettings.FontHeight());
        // Neither size nor height is set, so the default font size stands in.
        if (pixels == 0)
            pixels = -HeightOfSize(static_cast<int>(TqvFontOptions::GetDefaultFontSize()));
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, static_cast<int>(line.size()));
        width = widest * std::max(1, (pixels * 3 + 4) / 5);
        height = static_cast<int>(lines.size()) * ((pixels * 6 + 4) / 5);
    }
    // Eight pixels are added each way, turning 160 by 32 into 168 by 40, and neither side goes
    // below MinAutoSize.
    return QSize(std::max(MinAutoSize, width + 8), std::max(MinAutoSize, height + 8));
}

// ---- TStickyNoteUtils -----------------------------------------------------------------------------

QString TStickyNoteUtils::FormTransparencyText(int AFormTransparency)
{
    if (AFormTransparency == 0)
        return TXoRSStore::Sole()->FormNotTransparent();
    return TXoRSStore::Sole()->FormatText(QStringLiteral("FormTransparencyFmt"), {AFormTransparency});
}

void TStickyNoteUtils::FillFormTransparencyList(TStringList& AStrings)
{
    const TStringListUpdate update(AStrings);
    AStrings.Clear();
    // Each of the ten items carries its percentage as its object, so the two lookups below work on
    // the number and do not depend on the translated text.
    for (int value = 0; value <= 90; value += 10)
        AStrings.AddObject(FormTransparencyText(value).toLower(), value);
}

int TStickyNoteUtils::GetFormTransparency(const TStringList& AStrings, int AItemIndex)
{
    return static_cast<int>(AStrings.Objects(AItemIndex));
}

int TStickyNoteUtils::ItemIndexOfFormTransparency(const TStringList& AStrings, int AFormTransparency)
{
    // A value between the steps, such as 35, matches no item of a list filled above.
    return AStrings.IndexOfObject(AFormTransparency);
}

// ---- TStickyNoteInfo ------------------------------------------------------------------------------

TGUID TStickyNoteInfo::InfoTypeGUID() const
{
    return TGUID(InfoTypeGUIDOfInfoTypeID(InfoTypeID()));
}

QString TStickyNoteInfo::GetCommentFieldName() const
{
    return ContentField;
}

QString TStickyNoteInfo::GetCommentFieldDisplayName() const
{
    return TXoRSStore::Sole()->StickyNoteContentFieldDisplayName();
}

QString TStickyNoteInfo::GetCommentPlainTextFieldName() const
{
    return QString();
}

QString TStickyNoteInfo::InfoTypeName() const
{
    return TXoRSStore::Sole()->StickyNote();
}

QString TStickyNoteInfo::InfoTypePluralName() const
{
    return TXoRSStore::Sole()->StickyNotes();
}

QString TStickyNoteInfo::TitleOfAll() const
{
    return TXoRSStore::Sole()->AllStickyNotes();
}

QString TStickyNoteInfo::TitleOfDeleted() const
{
    return TXoRSStore::Sole()->DeletedStickyNotes();
}

QString TStickyNoteInfo::TitleOfMyInfos() const
{
    return TXoRSStore::Sole()->MyStickyNotes();
}

int TStickyNoteInfo::ImageIndex() const
{
    return StickyNoteImageIndex;
}

int TStickyNoteInfo::ImageIndexOfAll() const
{
    return StickyNoteImageIndex;
}

int TStickyNoteInfo::SelectedIndexOfAll() const
{
    return StickyNoteImageIndex;
}

QString TStickyNoteInfo::GotoShortCut() const
{
    return QStringLiteral("Ctrl+8");
}

QString TStickyNoteInfo::NewInfoShortCut() const
{
    return QStringLiteral("Shift+Ctrl+K");
}

TGeneralViewSettingRec TStickyNoteInfo::DefaultGeneralViewSetting() const
{
    // Starts from the inherited setting so that everything but the two values below stays as for
    // other kinds of info.
    TGeneralViewSettingRec setting = TInfoClassInfo::DefaultGeneralViewSetting();
    setting.ShowComment = true;
    setting.DetailsCommentHeightPercent = 50.0;
    return setting;
}

// ---- TStickyNote ----------------------------------------------------------------------------------

TStickyNote::TStickyNote() = default;
TStickyNote::~TStickyNote() = default;

QString TStickyNote::ClassGetTableName(TDomainClass /*AClass*/)
{
    return QStringLiteral("P_StickyNote");
}

QString TStickyNote::ClassGetActualTableName(TDomainClass AClass)
{
    // The qualified call goes past the override above; an unqualified one would return
    // P_StickyNote again.
    return TInfoObject::ClassGetTableName(AClass);
}

QString TStickyNote::ClassGetNameFieldName(TDomainClass /*AClass*/)
{
    // Notes have no separate title column; GetName takes the title from the content's first line.
    return ContentField;
}

bool TStickyNote::ShowOnDesktop() const
{
    return FieldByName(ShowOnDesktopField).AsBoolean();
}

void TStickyNote::SetShowOnDesktop(bool AValue)
{
    FieldByName(ShowOnDesktopField).SetAsBoolean(AValue);
}

QString TStickyNote::Content() const
{
    return FieldByName(ContentField).AsString();
}

void TStickyNote::SetContent(const QString& AValue)
{
    FieldByName(ContentField).SetAsString(AValue);
}

QString TStickyNote::Settings()
{
    // Changes made through SettingsObj reach the column only when written back, so this comes
    // before the read. A read-only note skips it and returns the column as it is.
    WriteBackSettings();
    return FieldByName(SettingsField).AsString();
}

void TStickyNote::SetSettings(const QString& AValue)
{
    FieldByName(SettingsField).SetAsString(AValue);
}

// Made from the column on first use and owned by the note. The pointer holds until ResetOtherInfo
// drops the object, so callers should not keep it across a reset.
TStickyNoteSettings* TStickyNote::SettingsObj()
{
    if (!FSettingsObj)
        FSettingsObj = std::make_unique<TStickyNoteSettings>(FieldByName(SettingsField).AsString());
    return FSettingsObj.get();
}

QString TStickyNote::FormBounds()
{
    WriteBackFormBounds();
    return FieldByName(FormBoundsField).AsString();
}

void TStickyNote::SetFormBounds(const QString& AValue)
{
    FieldByName(FormBoundsField).SetAsString(AValue);
}

TStickyNoteFormBounds* TStickyNote::FormBoundsObj()
{
    // The object gets this note so that it can measure the note's current content and font.
    if (!FFormBoundsObj)
        FFormBoundsObj = std::make_unique<TStickyNoteFormBounds>(this, FieldByName(FormBoundsField).AsString());
    return FFormBoundsObj.get();
}

bool TStickyNote::AutoSize()
{
    return FormBoundsObj()->AutoSize();
}

void TStickyNote::SetAutoSize(bool AValue)
{
    FormBoundsObj()->SetAutoSize(AValue);
}

void TStickyNote::FontAssignTo(TqvFont& AFont)
{
    SettingsObj()->FontAssignTo(AFont);
}

void TStickyNote::SetFont(const TqvFont& AFont)
{
    SettingsObj()->SetFont(AFont);
}

bool TStickyNote::NeedSetPosition()
{
    return FormBoundsObj()->Left() == TStickyNoteFormBounds::NoPosition;
}

bool TStickyNote::NeedUpdateLastModificationTime() const
{
    // Moving, resizing or recolouring a note does not count; a change of the content does.
    return FContentChanged;
}

bool TStickyNote::SettingsChanged() const
{
    // Both sides pass through the same serialiser, so a column text that is merely written
    // differently is not a change. Without an object there can be no pending change.
    return FSettingsObj &&
           FSettingsObj->AsString() != TStickyNoteSettings(FieldByName(SettingsField).AsString()).AsString();
}

bool TStickyNote::FormBoundsChanged() const
{
    return FFormBoundsObj && FFormBoundsObj->AsString() !=
                                 TStickyNoteFormBounds(nullptr, FieldByName(FormBoundsField).AsString()).AsString();
}

bool TStickyNote::GetModified() const
{
    // Changes still held in the two objects count as well, or a note that was just moved or
    // recoloured would look unmodified.
    return TInherited::GetModified() || SettingsChanged() || FormBoundsChanged();
}

void TStickyNote::SetModified(bool AValue)
{
    TInherited::SetModified(AValue);
    // The note is clean from here, so its present state becomes the baseline for the next save.
    if (!AValue) {
        FContentChanged = false;
        StoreOldIsAutoSize();
    }
}

void TStickyNote::StoreOldIsAutoSize()
{
    if (!ReadOnly() && DataHolder() && IsEffective()) {
        // A leftover source would make OldIsAutoSize overwrite the state stored just below.
        FOldSizeSource.reset();
        // A note whose look or place is in use has most likely measured its
        // text already.
        if (FSettingsObj || FFormBoundsObj) {
            FOldIsAutoSize = AutoSize();
            return;
        }
        // Else what the state follows from, as it is now: measuring the text
        // waits until a save asks (most notes read are never saved).
        FOldSizeSource = TOldSizeSource{Content(), FieldByName(SettingsField).AsString(),
                                        FieldByName(FormBoundsField).AsString()};
    }
}

bool TStickyNote::OldIsAutoSize()
{
    if (FOldSizeSource) {
        const TStickyNoteSettings settings(FOldSizeSource->Settings);
        // No note is passed, because the bounds would measure its current content; the fit is
        // computed from the remembered content instead.
        const TStickyNoteFormBounds bounds(nullptr, FOldSizeSource->FormBounds);
        const QSize fit = TStickyNoteFormBounds::CalcAutoSize(settings, FOldSizeSource->Content);
        FOldIsAutoSize = bounds.Width() == fit.width() && bounds.Height() == fit.height();
        // Dropping the source keeps the answer, so the text is measured once per baseline.
        FOldSizeSource.reset();
    }
    return FOldIsAutoSize;
}

void TStickyNote::WriteColumn(const QString& AFieldName, const QString& AText)
{
    TField& field = FieldByName(AFieldName);
    // An equal text leaves the record out of edit mode. A null column is still written, even with
    // an empty text.
    if (!field.IsNull() && field.AsString() == AText)
        return;
    EnsureEditMode();
    // Silences the change handlers until this method returns; otherwise the column would be parsed
    // straight back into the object the text came from.
    const TFieldOnChangeGuard quiet(this);
    field.SetAsString(AText);
}

void TStickyNote::WriteBackSettings()
{
    if (FSettingsObj && !ReadOnly())
        WriteColumn(SettingsField, FSettingsObj->AsString());
}

void TStickyNote::WriteBackFormBounds()
{
    if (FFormBoundsObj && !ReadOnly())
        WriteColumn(FormBoundsField, FFormBoundsObj->AsString());
}

void TStickyNote::PrepareForSave()
{
    TInherited::PrepareForSave();
    // This must come before the bounds are compared and written below. A note that fitted its text
    // at the baseline grows or shrinks with the new text, while one sized by hand keeps its size;
    // a new note is always fitted. The order of the tests avoids measuring for unmodified and new
    // notes.
    if (Modified() && (IsNew() || OldIsAutoSize()))
        FormBoundsObj()->SetAutoSize(true);
    if (SettingsChanged())
        WriteBackSettings();
    if (FormBoundsChanged())
        WriteBackFormBounds();
}

void TStickyNote::SetNameAsCopy()
{
    SetContent(TXoRSStore::Sole()->FormatText(QStringLiteral("CopiedNameFmt"), {Content()}));
}

// Returns the first line that has visible text, without leading blanks: "\r\n  Buy milk\r\n2 l"
// gives "Buy milk". Content that is all blanks gives an empty name.
QString TStickyNote::GetName() const
{
    const QString content = Content();
    qsizetype first = 0;
    qsizetype last = content.size();
    while (first < last && IsBlankOrControl(content.at(first)))
        ++first;
    while (last > first && IsBlankOrControl(content.at(last - 1)))
        --last;
    qsizetype end = first;
    while (end < last && content.at(end) != QLatin1Char('\r') && content.at(end) != QLatin1Char('\n'))
        ++end;
    return content.mid(first, end - first);
}

void TStickyNote::InitNewObject()
{
    TInherited::InitNewObject();
    SetShowOnDesktop(true);
    // Settings come before bounds because the default size is measured with the note's own font.
    SettingsObj()->SetAsDefault();
    WriteBackSettings();
    FormBoundsObj()->SetAsDefault();
    WriteBackFormBounds();
}

void TStickyNote::CopyOtherInfo(TDomainObject* ASource)
{
    TInherited::CopyOtherInfo(ASource);
    // The source's objects may hold changes not yet in its columns.
    auto* source = dynamic_cast<TStickyNote*>(ASource);
    if (!source)
        return;
    // The member is read directly: SettingsObj() would create an object in the source, and
    // Settings() could write to the source's columns.
    if (source->FSettingsObj) {
        SettingsObj()->SetAsString(source->FSettingsObj->AsString());
        WriteBackSettings();
    }
    if (source->FFormBoundsObj) {
        FormBoundsObj()->SetAsString(source->FFormBoundsObj->AsString());
        WriteBackFormBounds();
    }
}

void TStickyNote::ResetOtherInfo()
{
    TInherited::ResetOtherInfo();
    // Both objects go before the baseline is taken, so StoreOldIsAutoSize records the column texts
    // and does not measure. Unwritten changes in the objects are lost, and the next use reads the
    // columns anew.
    FSettingsObj.reset();
    FFormBoundsObj.reset();
    FContentChanged = false;
    StoreOldIsAutoSize();
}

void TStickyNote::RegisterFieldOnChanges()
{
    TInherited::RegisterFieldOnChanges();
    // These handlers keep the objects and the content flag in step when a column is set directly,
    // as SetSettings and SetFormBounds do.
    RegisterFieldOnChange(ContentField, TMethod(this, &TStickyNote::ContentChanged));
    RegisterFieldOnChange(SettingsField, TMethod(this, &TStickyNote::SettingsFieldChanged));
    RegisterFieldOnChange(FormBoundsField, TMethod(this, &TStickyNote::FormBoundsFieldChanged));
}

void TStickyNote::AfterConstruction()
{
    TInherited::AfterConstruction();
    StoreOldIsAutoSize();
}

void TStickyNote::ContentChanged()
{
    // Stays set until SetModified(false) or ResetOtherInfo clears it.
    FContentChanged = true;
}

void TStickyNote::SettingsFieldChanged()
{
    // Without an object there is nothing to update, since SettingsObj reads the column when it
    // makes one. An existing object takes the new text and loses changes not yet written back.
    if (FSettingsObj)
        FSettingsObj->SetAsString(FieldByName(SettingsField).AsString());
}

void TStickyNote::FormBoundsFieldChanged()
{
    if (FFormBoundsObj)
        FFormBoundsObj->SetAsString(FieldByName(FormBoundsField).AsString());
}

#include "moc_StickyNote.cpp"
