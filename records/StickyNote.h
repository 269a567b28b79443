#pragma once

// Desktop notes: short plain texts (C_Content) that can stand on the desktop
// as small windows. Whether a note is shown, how its window looks and where it
// stands are kept per user: the note row holds the values given when the note
// was created, and a user who changes them gets a row of their own in
// T_UserStickyNote. Notes are read through the procedure P_StickyNote, which
// gives each user their own values, and written through the view V_StickyNote.
//
// The look and the place are two small objects written as XML into C_Settings
// (TStickyNoteSettings) and C_FormBounds (TStickyNoteFormBounds). A note makes
// each object from its column on first use and keeps the two in step: a change
// of the object is written back into the column before a save (or when the
// column text is read), a change of the column from outside is read into the
// object.

#include "Graphics.h"
#include "InfoObject.h"

#include <QFont>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <limits>
#include <memory>
#include <optional>

struct TqvFont;
class TStickyNote;
class TStringList;

namespace FontTypes {
Q_NAMESPACE
// A font's pitch; stored as its ordinal.
enum class TFontPitch { fpDefault, fpVariable, fpFixed };
Q_ENUM_NS(TFontPitch)
} // namespace FontTypes
using FontTypes::TFontPitch;

// A font's character set as stored settings keep it; fonts here have none, so
// the number is only kept.
using TFontCharset = uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1;

// How a note's window looks. The properties are written to the XML in this order.
class TStickyNoteSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(int FontCharset READ FontCharset WRITE SetFontCharset)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(FontTypes::TFontPitch FontPitch READ FontPitch WRITE SetFontPitch)
    Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize)
    Q_PROPERTY(int FontStyle READ FontStyleBits WRITE SetFontStyleBits)
    Q_PROPERTY(int BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(bool FormUseGradientBackground READ FormUseGradientBackground WRITE SetFormUseGradientBackground)
    Q_PROPERTY(int FormTransparency READ FormTransparency WRITE SetFormTransparency)
    Q_PROPERTY(bool AlwaysOnTop READ AlwaysOnTop WRITE SetAlwaysOnTop)
public:
    // Reads the XML when it is not empty; otherwise every value is zero,
    // empty or false.
    explicit TStickyNoteSettings(const QString& ASettings = QString());

    int FontCharset() const { return FFontCharset; }
    void SetFontCharset(int AValue) { FFontCharset = static_cast<TFontCharset>(AValue); }
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor AValue) { FFontColor = AValue; }
    // In pixels at 96 per inch, negative for the character height.
    int FontHeight() const { return FFontHeight; }
    void SetFontHeight(int AValue) { FFontHeight = AValue; }
    QString FontName() const { return FFontName; }
    void SetFontName(const QString& AValue) { FFontName = AValue; }
    TFontPitch FontPitch() const { return FFontPitch; }
    void SetFontPitch(TFontPitch AValue) { FFontPitch = AValue; }
    // In points.
    int FontSize() const { return FFontSize; }
    void SetFontSize(int AValue) { FFontSize = AValue; }
    TFontStyles FontStyle() const { return FFontStyle; }
    void SetFontStyle(TFontStyles AValue) { FFontStyle = AValue; }
    int FontStyleBits() const { return static_cast<int>(FFontStyle.Bits()); }
    void SetFontStyleBits(int AValue) { FFontStyle = TFontStyles::FromBits(static_cast<unsigned>(AValue) & 0xF); }
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor AValue) { FBackColor = AValue; }
    bool FormUseGradientBackground() const { return FFormUseGradientBackground; }
    void SetFormUseGradientBackground(bool AValue) { FFormUseGradientBackground = AValue; }
    // Percent, always one of 0, 10, ..., 90 (see NormalizeFormTransparency).
    int FormTransparency() const { return NormalizeFormTransparency(FFormTransparency); }
    void SetFormTransparency(int AValue) { FFormTransparency = NormalizeFormTransparency(AValue); }
    bool AlwaysOnTop() const { return FAlwaysOnTop; }
    void SetAlwaysOnTop(bool AValue) { FAlwaysOnTop = AValue; }

    // Whether the window is drawn partly transparent.
    bool FormAlphaBlend() const { return FormTransparency() > 0; }
    // The window's opacity, 0 to 255: 255 - transparency * 255 div 100.
    int FormAlphaBlendValue() const;
    // Stores 100 - value * 100 div 255 as the transparency.
    void SetFormAlphaBlendValue(int AValue);

    // The XML; setting it makes every value zero, empty or false and then
    // reads the text.
    QString AsString() const;
    void SetAsString(const QString& AValue);

    // The user's defaults: back colour and font from the options, gradient,
    // 30 percent transparent. AlwaysOnTop is left as it is.
    void SetAsDefault();
    // The XML of a new object after SetAsDefault.
    static QString GetDefaultStickyNoteSettings();

    // Sets on the font, in this order, colour, height, name, size (which wins
    // over the height) and style. Character set and pitch have no counterpart.
    void FontAssignTo(TqvFont& AFont) const;
    // Reads colour, name, size and style from the font; the height follows the
    // size. Character set and pitch keep their values.
    void SetFont(const TqvFont& AFont);

    // Below 0 gives 0, above 90 gives 90, otherwise the largest multiple of 10
    // not above the value.
    static int NormalizeFormTransparency(int AValue);

private:
    void Clear();
    // Reads the text over cleared values.
    void ReadText(const QString& AText);

    TFontCharset FFontCharset = 0;
    TColor FFontColor = 0;
    int FFontHeight = 0;
    QString FFontName;
    TFontPitch FFontPitch = TFontPitch::fpDefault;
    int FFontSize = 0;
    TFontStyles FFontStyle;
    TColor FBackColor = 0;
    bool FFormUseGradientBackground = false;
    int FFormTransparency = 0;
    bool FAlwaysOnTop = false;
};

// Where a note's window stands, in screen pixels. Left = NoPosition: the
// window has not been placed yet.
class TStickyNoteFormBounds : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
public:
    static constexpr int NoPosition = std::numeric_limits<int32_t>::min();
    // The smallest auto size, and the size of an empty text.
    static constexpr int MinAutoSize = 20;

    // Keeps the note whose text sizes the window (may be nullptr) and reads
    // the XML when it is not empty.
    explicit TStickyNoteFormBounds(TStickyNote* AStickyNote = nullptr, const QString& ASettings = QString());

    int Left() const { return FLeft; }
    void SetLeft(int AValue) { FLeft = AValue; }
    int Top() const { return FTop; }
    void SetTop(int AValue) { FTop = AValue; }
    int Width() const { return FWidth; }
    void SetWidth(int AValue) { FWidth = AValue; }
    int Height() const { return FHeight; }
    void SetHeight(int AValue) { FHeight = AValue; }

    // True exactly when the size is the note text's auto size; setting it
    // true gives the window that size, false changes nothing.
    bool AutoSize() const;
    void SetAutoSize(bool AValue);
    // The size that fits the note's text (see CalcAutoSize); 20 by 20 without
    // a note.
    QSize GetAutoSize() const;

    QString AsString() const;
    void SetAsString(const QString& AValue);

    // No position, auto size.
    void SetAsDefault();
    // The XML of a new object without note after SetAsDefault (20 by 20).
    static QString GetDefaultStickyNoteFormBounds();

    QRect GetRect() const { return QRect(FLeft, FTop, FWidth, FHeight); }

    // The size that fits a text in the settings' font: the widest line plus 8
    // by the lines' height (line spacing with leading) plus 8, each at least
    // 20; 20 by 20 for an empty text. Lines end at CR LF, CR or LF. Fonts are
    // measured when the program has a graphical application object; without
    // one (a program without a screen) the size is estimated from the font
    // size.
    static QSize CalcAutoSize(const TStickyNoteSettings& ASettings, const QString& AText);

private:
    TStickyNote* FStickyNote;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    // The last auto size measured and the font and text it was measured for
    // (a window asks several times while it opens and is placed).
    mutable QFont FMeasuredFont;
    mutable QString FMeasuredText;
    mutable QSize FMeasuredSize;
};

// The transparency choices of menus and lists.
class TStickyNoteUtils {
public:
    // "Opaque" for 0, else "<n>% Transparent" (the language's texts).
    static QString FormTransparencyText(int AFormTransparency);
    // Clears the strings and adds, for 0, 10, ..., 90, the text in lower case
    // with the value as the item's object.
    static void FillFormTransparencyList(TStringList& AStrings);
    // The value the item carries; an index outside the list raises.
    static int GetFormTransparency(const TStringList& AStrings, int AItemIndex);
    // The index of the item carrying the value, -1 when none does.
    static int ItemIndexOfFormTransparency(const TStringList& AStrings, int AFormTransparency);
};

class TStickyNoteInfo : public TInfoClassInfo {
public:
    using TInfoClassInfo::TInfoClassInfo;
    TGUID InfoTypeGUID() const override;
    QString GetCommentFieldName() const override;
    QString GetCommentFieldDisplayName() const override;
    QString GetCommentPlainTextFieldName() const override;
    QString InfoTypeName() const override;
    QString InfoTypePluralName() const override;
    QString TitleOfAll() const override;
    QString TitleOfDeleted() const override;
    QString TitleOfMyInfos() const override;
    int ImageIndex() const override;
    int ImageIndexOfAll() const override;
    int SelectedIndexOfAll() const override;
    QString GotoShortCut() const override;
    QString NewInfoShortCut() const override;
    TGeneralViewSettingRec DefaultGeneralViewSetting() const override;
};

class TStickyNote : public TInfoObject {
    QV_DOMAIN_CLASS(TStickyNote, TInfoObject)
    QV_INFO_CLASS(TStickyNote, TStickyNoteInfo)
public:
    TStickyNote();
    ~TStickyNote() override;

    // Notes are read through the procedure that gives each user their own
    // desktop values, and written through the per-user view.
    static QString ClassGetTableName(TDomainClass AClass);
    static QString ClassGetActualTableName(TDomainClass AClass);
    static QString ClassGetNameFieldName(TDomainClass AClass);

    bool ShowOnDesktop() const;
    void SetShowOnDesktop(bool AValue);
    QString Content() const;
    void SetContent(const QString& AValue);
    // The column text; a loaded settings object is written back first, so the
    // text always matches the object.
    QString Settings();
    void SetSettings(const QString& AValue);
    // Made from C_Settings on first use; owned by the note.
    TStickyNoteSettings* SettingsObj();
    QString FormBounds();
    void SetFormBounds(const QString& AValue);
    TStickyNoteFormBounds* FormBoundsObj();
    bool AutoSize();
    void SetAutoSize(bool AValue);

    void FontAssignTo(TqvFont& AFont);
    void SetFont(const TqvFont& AFont);
    // Whether the window has not been placed yet.
    bool NeedSetPosition();

    // Only a change of the text moves the modification time.
    bool NeedUpdateLastModificationTime() const override;
    // Also when the settings or the bounds object changed.
    bool GetModified() const override;
    void SetModified(bool AValue) override;
    // An auto-sized (or new) window takes the size of the text, then both
    // objects are written back when they changed.
    void PrepareForSave() override;
    // Content := "Copy of <content>".
    void SetNameAsCopy() override;

protected:
    // The content trimmed of blanks and control characters, up to its first
    // line break.
    QString GetName() const override;
    // Shown on the desktop, default look, no position, auto size.
    void InitNewObject() override;
    void CopyOtherInfo(TDomainObject* ASource) override;
    void ResetOtherInfo() override;
    void RegisterFieldOnChanges() override;
    void AfterConstruction() override;

private:
    friend class TStickyNoteMapper; // a stored window place counts as saved
    bool SettingsChanged() const;
    bool FormBoundsChanged() const;
    void WriteBackSettings();
    void WriteBackFormBounds();
    // Writes the text into the column with the field change handlers off.
    void WriteColumn(const QString& AFieldName, const QString& AText);
    void StoreOldIsAutoSize();
    // Whether the window was auto-sized when the note was read or last stored.
    bool OldIsAutoSize();
    void ContentChanged();
    void SettingsFieldChanged();
    void FormBoundsFieldChanged();

    bool FOldIsAutoSize = false;
    // The values the state above follows from while it is not worked out yet.
    struct TOldSizeSource {
        QString Content;
        QString Settings;
        QString FormBounds;
    };
    std::optional<TOldSizeSource> FOldSizeSource;
    std::unique_ptr<TStickyNoteSettings> FSettingsObj;
    std::unique_ptr<TStickyNoteFormBounds> FFormBoundsObj;
    bool FContentChanged = false;
};
