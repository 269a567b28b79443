#pragma once

// The language engine, the language files and the library's text store.
//
// Every text the user sees can be replaced by a language file: a UTF-8 ini file
// "<language>.lng" in the folder "Language" beside the program. Its section
// "General" says what the language is and which fonts it wants, "Strings" and
// "qvStrings" hold the texts of the product's and the library's text stores,
// and one section per form, frame or data-module class holds the captions,
// hints and lists of its components (keys: the component's objectName, and
// objectName + ".Hint", ".Items" or ".Bands").

#include "DialogTypes.h"
#include "ScopeGuards.h"
#include "qvIniFiles.h"
#include "qvLanguageIDs.h"
#include "qvRSStore.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// A language file with typed properties over its section "General". Reads never
// fail: a missing or malformed value gives the property's default.
class TqvLanguageIniFile : public TUTF8IniFile {
public:
    using TUTF8IniFile::TUTF8IniFile;

    QString LanguageName() const;
    void SetLanguageName(const QString& AValue);
    // "LangID" read as a hexadecimal number (the primary language, "07" German);
    // 9 (English) when missing or not hexadecimal. Written with at least two digits.
    int32_t LangID() const;
    void SetLangID(int32_t AValue);
    // "SubLangIDs": hexadecimal numbers separated by ","; a part that is not
    // hexadecimal (a blank in it, or empty) gives 0; missing: no numbers.
    QList<int32_t> SubLangIDs() const;
    void SetSubLangIDs(const QList<int32_t>& AValue);
    // The raw texts of the same two keys.
    QString ISO3LangID() const;
    void SetISO3LangID(const QString& AValue);
    QStringList ISO3SubLangIDs() const;
    void SetISO3SubLangIDs(const QStringList& AValue);
    QString TranslatorName() const;
    void SetTranslatorName(const QString& AValue);
    QString TranslatorEmail() const;
    void SetTranslatorEmail(const QString& AValue);
    // An integer other than 0; true when missing or not a number.
    bool UseSystemFont() const;
    void SetUseSystemFont(bool AValue);
    // The system's menu font's family when missing.
    QString FontName() const;
    void SetFontName(const QString& AValue);
    // 1 (the default character set) when missing.
    uint8_t FontCharset() const;
    void SetFontCharset(uint8_t AValue);
    // Points; the system's menu font's size when missing.
    int32_t FontSize() const;
    void SetFontSize(int32_t AValue);
    // With UseSystemFont: the menu font's size plus "LargerFontSizeInc" (2 when
    // missing); without: "LargerFontSize" (10 when missing).
    int32_t LargerFontSize() const;
    void SetLargerFontSize(int32_t AValue);
    // With UseSystemFont: the menu font's size plus "LargestFontSizeInc" (2 when
    // missing or negative); without: "LargestFontSize" (12 when missing).
    int32_t LargestFontSize() const;
    void SetLargestFontSize(int32_t AValue);
};

// One installed language file.
struct TLanguageFileInfo {
    QString LanguageFile; // full path
    QString LanguageName;
    int32_t LangID = 9;
    QList<int32_t> SubLangIDs;
};
using TLanguageFileInfoDynArray = QList<TLanguageFileInfo>;

// Told that the interface language changed: re-read the texts that were not set
// from a form section.
class IAppLanguageChangedListener {
public:
    virtual ~IAppLanguageChangedListener() = default;
    virtual void AppLanguageChanged() = 0;
};

// What a localizable object is to the engine.
enum class TqvLocalizableKind {
    Form,       // has a caption (windowTitle) and is translated again on every switch
    Frame,      // translated from its own section wherever it sits
    DataModule, // a non-visual holder of actions; translated again on every switch
    Control     // a composite control whose inner components have a section of their own
};

// Implemented by the base form, frame and data module (and composite controls
// with a section of their own). The engine translates the object's components
// from the section LangSectionName() names, the class name as language files
// know it ("TMainForm"). The object must be a QObject.
class IqvLocalizable {
public:
    virtual ~IqvLocalizable() = default;
    virtual TqvLocalizableKind LocalizableKind() const = 0;
    virtual QString LangSectionName() const = 0;
    // Forms and frames: called before and after their components are translated
    // (EndLocalize also when translating fails); the result of the lookup (a
    // section was found) is passed to SetHasLocalizedInfo in between.
    virtual void BeginLocalize() {}
    virtual void EndLocalize() {}
    virtual void SetHasLocalizedInfo(bool /*AValue*/) {}
    // Forms and frames: whether they show English (no section was found), and
    // their pixels per inch; the font routines use them.
    virtual bool IsEnglishUI() const { return false; }
    virtual int PixelsPerInch() const { return 96; }
};

// BeginLocalize when made, EndLocalize when the scope is left (ScopeGuards.h);
// a null object makes a guard that does nothing.
class TqvLocalizingScope
    : public TScopedPair<IqvLocalizable, &IqvLocalizable::BeginLocalize, &IqvLocalizable::EndLocalize> {
public:
    explicit TqvLocalizingScope(IqvLocalizable* AObject) : TScopedPair(AObject, "ending the translation of a window") {}
};

// The kinds of components, in the order in which they are matched: the first
// rule whose kind matches a component translates it.
enum class TqvComponentKind {
    Action = 1,      // Name: caption; Name.Hint: hint when it has one
    GridTableItem,   // a grid column: caption
    EditorRow,       // a vertical-grid editor row: caption
    CategoryRow,     // a vertical-grid category row: caption
    BarEditItem,     // Name (list): descriptions of its image-combo items
    BarItem,         // a bar item without action: caption
    NavBarGroup,     // Name: caption; Name.Hint: hint when it has one
    AttachmentsEdit, // told AppLanguageChanged
    EditorListView,  // as ListView
    ListView,        // Name (list): column captions; Name.Items (list): item captions and sub-items
    TreeView,        // Name (list): node texts in depth-first order
    ImageComboBox,   // Name (list): item descriptions
    ComboBox,        // Name (list): item texts, the chosen item kept
    RadioGroup,      // Name: caption; Name.Items (list): button texts, the chosen button kept
    Frame,           // translated from its own section and told AppLanguageChanged
    BandedGridView,  // Name.Bands (list): band captions
    Control          // any other control without action: text unless it holds user data; hint
};

class TqvMultiLang;

// Reads the values of one section of the loaded language file for a rule.
class TqvLangSection {
public:
    TqvLangSection(const TqvLanguageIniFile& AFile, const QString& ASection) : FFile(AFile), FSection(ASection) {}
    const QString& Name() const { return FSection; }
    // The raw value ("" when missing): captions and hints are used as they stand.
    QString Value(const QString& AKey) const;
    // A list value: "{CrLf}" turned into line breaks, split into lines.
    QStringList Lines(const QString& AKey) const;

private:
    const TqvLanguageIniFile& FFile;
    QString FSection;
};

// Writes the values of one section for the language-file generator; empty values
// are not written.
class TqvLangSectionWriter {
public:
    TqvLangSectionWriter(TqvLanguageIniFile& AFile, const QString& ASection) : FFile(AFile), FSection(ASection) {}
    const QString& Name() const { return FSection; }
    void WriteValue(const QString& AKey, const QString& AValue);
    // Lines joined by line breaks, in the file's "{CrLf}" form.
    void WriteLines(const QString& AKey, const QStringList& ALines);

private:
    TqvLanguageIniFile& FFile;
    QString FSection;
};

// How one kind of component is translated. The widget layer registers the rules
// of the Qt widgets; units with their own controls (grids, bars) register theirs.
class IqvLocalizeRule {
public:
    virtual ~IqvLocalizeRule() = default;
    virtual bool Matches(QObject* AComponent) const = 0;
    virtual void Localize(QObject* AComponent, const TqvLangSection& ASection, bool ARaiseAppLanguageChanged) = 0;
    virtual void Generate(QObject* AComponent, TqvLangSectionWriter& ASection) = 0;
    // Whether the components inside this one belong to the enclosing form (true
    // for containers) or are the component's own parts (false: lists, combo boxes).
    virtual bool WalkChildren(QObject* /*AComponent*/) const { return true; }
};

// Lines a list value holds: split at CR LF, CR or LF; a last line break ends the
// last line and adds none.
QStringList SplitLangLines(const QString& AText);

// The language engine (main thread only).
class TqvMultiLang {
public:
    TqvMultiLang();
    ~TqvMultiLang();
    TqvMultiLang(const TqvMultiLang&) = delete;
    TqvMultiLang& operator=(const TqvMultiLang&) = delete;

    static TqvMultiLang* Sole(bool ACreate = true);

    // ---- Texts
    // A product text (section "Strings"): ADefaultValue while the language is
    // English; else the file's value (ADefaultValue when missing) with every
    // "{CrLf}" turned into a line break.
    QString GetString(const QString& AName, const QString& ADefaultValue) const;
    // A library text (section "qvStrings"), by the same rule.
    QString GetQvString(const QString& AName, const QString& ADefaultValue) const;
    // The raw value of any key of the loaded file; ADefaultValue without a file
    // or key. Answers also while the language is English.
    QString GetSectionValue(const QString& ASection, const QString& AName, const QString& ADefaultValue) const;
    QString ReadGeneralSetting(const QString& AName, const QString& ADefaultValue) const;
    QString GetTranslatorName() const;
    // The lines of a section ("key=value" with AIncludeNames, else the values);
    // without a loaded file the current language's file is read for this call.
    QStringList ReadSectionValues(const QString& ASection, bool AIncludeNames) const;
    // CR LF, then every lone CR, become "{CrLf}"; and back.
    static QString Format(const QString& AStr);
    static QString UnFormat(const QString& AStr);

    // ---- Language files and the choice
    // The folder "Language" beside the program, with a trailing "/" (created when missing).
    static QString LanguagePath();
    // Tests and tools point the engine at another language folder; empty
    // restores the program's.
    static void SetLanguagePath(const QString& APath);
    // The language folder followed by AFileName (an existing file whose name
    // differs only in letter case is found too).
    static QString LanguageFilePath(const QString& AFileName);
    // "Language.ini": in the language folder in the portable edition, else in
    // the user's data folder under the product's name and "Language".
    static QString LanguageIniFileName();
    // Every "*.lng" file directly in the language folder, sorted by name, each
    // read completely. EFOpenError when a file cannot be read, EInOutError when
    // the folder cannot be listed.
    static TLanguageFileInfoDynArray GetLanguageFileInfos();
    // The file that fits the user's language best (-1 when none does);
    // AMatchedIsUserDefaultLang tells whether it is in the user's own language.
    static int GetBestSuitLanguageFileInfoIndex(const TLanguageFileInfoDynArray& AFileInfos,
                                                bool& AMatchedIsUserDefaultLang);
    // The language file to use: the stored choice when its file exists, else the
    // best file for the user's language (stored then), else "English.lng".
    static QString GetLastUsedLanguageFileName();
    // The user's own language: the locale that the engine compares language
    // files with (the system's unless a test sets another).
    static QLocale UserDefaultLocale();
    static void SetUserDefaultLocale(const QLocale& ALocale);
    static void ResetUserDefaultLocale();
    // True when an installed file of this name has the user's primary language.
    static bool IsUserDefaultLanguage(const QString& ALanguageFileName);

    // ---- Switching
    // The start-up switch: Localize(GetLastUsedLanguageFileName(), false).
    void Localize();
    // Switches to a language file of the language folder (extension included):
    // stores the choice, sets the fonts, tells the primary listeners, loads the
    // file, chooses the legacy code page of its language, translates every
    // registered form and data module again and tells the application listeners.
    void Localize(const QString& ALanguageFileName, bool ASaveCurrIsUserDefaultLangSetting);
    QString CurrLanguageFileName() const;
    QString CurrLanguageName() const;
    bool CurrIsUserDefaultLanguage();
    int32_t GetCurrLangID() const;
    QList<int32_t> GetCurrSubLangIDs() const;
    bool CurrIsEnglishLanguage() const;
    bool CurrIsSimplChineseLanguage() const;
    bool CurrIsTradChineseLanguage() const;
    bool CurrIsChineseLanguage() const;
    // The loaded file (nullptr while none is).
    const TqvLanguageIniFile* LanguageIniFile() const { return FLanguageIniFile.get(); }

    // ---- Translating forms, frames and data modules
    // Translates AObject's components from section AClassName, or from the
    // section its IqvLocalizable::LangSectionName() (else its class name) names.
    // Forms and frames get BeginLocalize, SetHasLocalizedInfo and EndLocalize
    // (EndLocalize also on failure). With ARaiseAppLanguageChanged an object that
    // is an IAppLanguageChangedListener is told afterwards.
    void Localize(QObject* AObject, bool ARaiseAppLanguageChanged, const QString& AClassName = QString());
    // Translates AComponent's own components from ASection (its section name
    // when empty); false when no file is loaded or the file has no such section.
    bool LocalizeComponent(QObject* AComponent, bool ARaiseAppLanguageChanged, const QString& ASection);
    bool IsLocalized(QObject* AForm) const;
    // Makes the running switch pass skip AForm (a form that translates it itself).
    void SuppressLocalize(QObject* AForm);
    // The open forms and data modules that a switch translates again, in
    // registration order. Base forms and data modules register in their
    // constructor and unregister in their destructor; a destroyed object is
    // dropped from the list on its own.
    void RegisterLocalizable(QObject* AObject);
    void UnRegisterLocalizable(QObject* AObject);

    // The rules that translate components, by kind. Registering a rule for a kind
    // that has one replaces it.
    static void RegisterLocalizeRule(TqvComponentKind AKind, std::shared_ptr<IqvLocalizeRule> ARule);
    static void UnRegisterLocalizeRule(TqvComponentKind AKind);
    static bool HasLocalizeRule(TqvComponentKind AKind);
    // The section name of an object: LangSectionName() of an IqvLocalizable, else
    // its class name.
    static QString SectionNameOf(const QObject* AObject);

    // ---- Listeners (not owned; added once, in order)
    void RegisterPrimaryListener(IAppLanguageChangedListener* AListener);
    void UnRegisterPrimaryListener(IAppLanguageChangedListener* AListener);
    void RegisterAppLanguageChangedListener(IAppLanguageChangedListener* AListener);
    void UnRegisterAppLanguageChangedListener(IAppLanguageChangedListener* AListener);

    // ---- Fonts
    // The system's menu font (the user interface sets the source; without one a
    // 9-point sans-serif font).
    static QFont SystemMenuFont();
    static void SetSystemMenuFontProvider(std::function<QFont()> AProvider);
    // The menu font's height at 96 DPI as a negative pixel height, limited to -11 or -12.
    static int DefaultFontHeight96DPI();
    // The general font of a form or frame: the English font when it shows
    // English, else the language's; its pixel height scaled to the owner's
    // pixels per inch. AFont is left alone when it has that family and size.
    void AssignGeneralFontTo(QFont& AFont, const IqvLocalizable* AOwner);
    void AssignGeneralFontTo(QFont& AFont, int APixelsPerInch, bool AIsEnglishUI);
    // The same 1.2 and 1.3 times as high (titles and links).
    void AssignLargerFontTo(QFont& AFont, const IqvLocalizable* AOwner);
    void AssignLargerFontTo(QFont& AFont, int APixelsPerInch, bool AIsEnglishUI);
    void AssignLargestFontTo(QFont& AFont, const IqvLocalizable* AOwner);
    void AssignLargestFontTo(QFont& AFont, int APixelsPerInch, bool AIsEnglishUI);
    // The language file's own font; nothing without a file.
    void AssignFontTo(QFont& AFont) const;
    int GetLargerFontSize() const;
    int GetLargestFontSize() const;
    const QFont& CurrFont() const { return FCurrFont; }
    const QFont& CurrEnglishFont() const { return FCurrEnglishFont; }

    // ---- Language-file generator (a tool for producing form sections)
    // Adds the section of the object's class to the loaded file unless it has
    // one already; nothing without a loaded file.
    void GenerateLanguageFile(QObject* AObject);
    // Makes an object with AFactory, generates its section and frees it.
    void GenerateLanguageFile(const std::function<QObject*()>& AFactory);
    // Writes the loaded file back to its own name; nothing without a file.
    void SaveLanguageFile();

private:
    struct TRegistered {
        QPointer<QObject> Object;
        TqvLocalizableKind Kind;
    };

    void LoadLanguageFile(const QString& ALanguageFileName);
    void UpdateFonts();
    void ChooseCodePage();
    void CallListeners(const QList<IAppLanguageChangedListener*>& AListeners, bool APrimary);
    void TranslateRegistered(TqvLocalizableKind AKind);
    void GenerateSection(QObject* AObject, const QString& ASection);
    void AssignScaledFont(QFont& AFont, int AHeight96, int APixelsPerInch, bool AIsEnglishUI);

    QString FCurrLanguageFileName;
    std::unique_ptr<TqvLanguageIniFile> FLanguageIniFile;
    QList<IAppLanguageChangedListener*> FPrimaryListeners;
    QList<IAppLanguageChangedListener*> FAppLanguageChangedListeners;
    QList<QPointer<QObject>> FLocalizedForms;
    QList<TRegistered> FRegistered;
    bool FCurrIsUserDefaultLanguage = false;
    QFont FCurrFont;
    QFont FCurrEnglishFont;
    int FSystemFontHeight96DPI;
    int FSystemEnglishFontHeight96DPI;
};
