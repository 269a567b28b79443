/*
 * Switches the program's language at run time and hands out texts, fonts and language facts for
 * the current choice. A switch records the chosen file, updates the fonts, loads the language
 * file, sets the code page and then translates the registered forms and data modules. An object is
 * translated from its section of the file: its components are collected and passed to the rules
 * that match them. Texts in code are looked up by key and fall back to the default given in the
 * call. The generator makes the same walk the other way and writes sections that the file does not
 * have yet.
 */
#include "qvMultiLang.h"

#include "AnsiCodePage.h"
#include "StateKeepers.h"
#include "qvFileUtils.h"
#include "qvSole.h"
#include "qvUtils.h"
#include "qvVersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString GeneralSection = QStringLiteral("General");
const QString StringsSection = QStringLiteral("Strings");
const QString QvStringsSection = QStringLiteral("qvStrings");
const QString EnglishFileName = QStringLiteral("English.lng");
const QString CrLfMark = QStringLiteral("{CrLf}");

// ---------------------------------------------------------------------------
// Numbers of the language files

bool TryHexToInt(const QString& AText, int32_t& AValue)
{
    // "$" first, so that a sign, a blank or "0x" inside the part makes it invalid.
    return !AText.isEmpty() && TCustomIniFile::TryTextToInt(QLatin1Char('$') + AText, AValue) &&
           !AText.contains(QLatin1Char(' '));
}

// At least two digits, padded with zeros and in capitals: 9 becomes "09" and 10 becomes "0A".
// Through the cast to unsigned a negative number comes out as its eight-digit bit pattern and not
// with a sign.
QString IntToHex2(int32_t AValue)
{
    return QStringLiteral("%1").arg(static_cast<uint32_t>(AValue), 2, 16, QLatin1Char('0')).toUpper();
}

// Qt reports a point size of -1 for a font that was set in pixels; such a size is converted at 96
// DPI, so 12 pixels give 9 points. The last 9 stands in when the font has neither.
int MenuFontPointSize()
{
    const QFont font = TqvMultiLang::SystemMenuFont();
    if (font.pointSize() > 0)
        return font.pointSize();
    return font.pixelSize() > 0 ? qRound(font.pixelSize() * 72.0 / 96.0) : 9;
}

int MulDiv(int ANumber, int ANumerator, int ADenominator)
{
    if (ADenominator == 0)
        return -1;
    // Rounds half away from zero, so -11 x 144 / 96 = -16.5 gives -17. The product is formed as a
    // double and cannot overflow an int.
    return static_cast<int>(std::lround(static_cast<double>(ANumber) * ANumerator / ADenominator));
}

// ---------------------------------------------------------------------------
// Process-wide settings of the engine

QString& LanguagePathOverride()
{
    static QString path;
    [[maybe_unused]] static const bool kept = KeepState(path);
    return path;
}

std::function<QFont()>& MenuFontProvider()
{
    static std::function<QFont()> provider;
    [[maybe_unused]] static const bool kept = KeepState(provider);
    return provider;
}

std::optional<QLocale>& UserLocaleOverride()
{
    static std::optional<QLocale> locale;
    [[maybe_unused]] static const bool kept = KeepState(locale);
    return locale;
}

// ---------------------------------------------------------------------------
// Rules

struct TRuleSlot {
    TqvComponentKind Kind;
    // FindRule hands out the bare pointer and the component lists keep it, so a rule has to stay
    // registered while a translation that uses it is running.
    std::shared_ptr<IqvLocalizeRule> Rule;
};

// A frame inside a form is translated from its own section and told that the
// language changed.
class TFrameRule : public IqvLocalizeRule {
public:
    bool Matches(QObject* AComponent) const override
    {
        auto* localizable = dynamic_cast<IqvLocalizable*>(AComponent);
        return localizable && localizable->LocalizableKind() == TqvLocalizableKind::Frame;
    }
    void Localize(QObject* AComponent, const TqvLangSection& /*ASection*/, bool /*ARaise*/) override
    {
        // Looks up the frame's own section, so the section of the enclosing form is not used. The
        // frame is told of the change even when the caller's flag is false.
        TqvMultiLang::Sole()->Localize(AComponent, true);
    }
    void Generate(QObject* AComponent, TqvLangSectionWriter& /*ASection*/) override
    {
        TqvMultiLang::Sole()->GenerateLanguageFile(AComponent);
    }
    bool WalkChildren(QObject* /*AComponent*/) const override { return false; }
};

// Kept sorted by kind, as FindRule takes the first rule that matches. The frame rule is there from
// the start and can be replaced or removed like the others.
QList<TRuleSlot>& Rules()
{
    static QList<TRuleSlot> rules{{TqvComponentKind::Frame, std::make_shared<TFrameRule>()}};
    return rules;
}

IqvLocalizeRule* FindRule(QObject* AComponent)
{
    for (const TRuleSlot& slot : Rules())
        if (slot.Rule->Matches(AComponent))
            return slot.Rule.get();
    return nullptr;
}

// Object clears itself when the component is destroyed, while the other two pointers do not.
// Localizable points into the same component and may be used only after Object has been found not
// null.
struct TOwnedComponent {
    QPointer<QObject> Object;
    IqvLocalizeRule* Rule = nullptr;
    IqvLocalizable* Localizable = nullptr;
};

// Qt gives internal child widgets names that begin with "qt_"; they count as unnamed, like objects
// without a name.
bool IsNamed(const QObject* AObject)
{
    const QString& name = AObject->objectName();
    return !name.isEmpty() && !name.startsWith(QStringLiteral("qt_"));
}

// The components that belong to AParent, depth first in child order. Plain
// containers are transparent (their children belong to the enclosing form, as
// the form owns everything placed on it); localizable objects own their inner
// components; other forms and data modules inside translate themselves.
void CollectOwned(QObject* AParent, QList<TOwnedComponent>& AOut)
{
    for (QObject* child : AParent->children()) {
        auto* localizable = dynamic_cast<IqvLocalizable*>(child);
        if (localizable) {
            const TqvLocalizableKind kind = localizable->LocalizableKind();
            if (kind == TqvLocalizableKind::Form || kind == TqvLocalizableKind::DataModule)
                continue;
            // A frame needs no name, since it is translated from its section and not by a key. A
            // control without a name gets no rule but is still listed, so that LocalizeComponent
            // can go on to its inner components.
            IqvLocalizeRule* rule = (IsNamed(child) || kind == TqvLocalizableKind::Frame) ? FindRule(child) : nullptr;
            AOut.append({child, rule, localizable});
            continue;
        }
        IqvLocalizeRule* rule = FindRule(child);
        if (rule && IsNamed(child))
            AOut.append({child, rule, nullptr});
        // Descends even when the component has a rule but no name. Only a rule that answers false
        // to WalkChildren closes off the children.
        if (!rule || rule->WalkChildren(child))
            CollectOwned(child, AOut);
    }
}

} // namespace

QStringList SplitLangLines(const QString& AText)
{
    if (AText.isEmpty())
        return {};
    // The pair comes first in the pattern, otherwise a carriage return with its line feed would
    // count as two breaks.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = AText.split(breaks);
    // A break at the end closes the last line and opens no new one, so "a", break, "b", break
    // gives two lines. Just one empty line is removed: "a" followed by two breaks gives "a" and an
    // empty line.
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// ---------------------------------------------------------------------------
// TqvLanguageIniFile

QString TqvLanguageIniFile::LanguageName() const
{
    return ReadString(GeneralSection, QStringLiteral("LanguageName"), QString());
}

void TqvLanguageIniFile::SetLanguageName(const QString& AValue)
{
    WriteString(GeneralSection, QStringLiteral("LanguageName"), AValue);
}

// The text is hexadecimal, so "0A" gives 10. A missing or malformed value counts as 9, English.
int32_t TqvLanguageIniFile::LangID() const
{
    int32_t value = 0;
    return TryHexToInt(ReadString(GeneralSection, QStringLiteral("LangID"), QString()), value) ? value : 9;
}

void TqvLanguageIniFile::SetLangID(int32_t AValue)
{
    WriteString(GeneralSection, QStringLiteral("LangID"), IntToHex2(AValue));
}

// A part that is no number becomes 0 and is not dropped, so the positions stay: "01,,04" gives 1,
// 0 and 4. The first one matters for the code page, which ChooseCodePage derives from it.
QList<int32_t> TqvLanguageIniFile::SubLangIDs() const
{
    QList<int32_t> ids;
    for (const QString& part : ISO3SubLangIDs()) {
        int32_t value = 0;
        ids << (TryHexToInt(part, value) ? value : 0);
    }
    return ids;
}

void TqvLanguageIniFile::SetSubLangIDs(const QList<int32_t>& AValue)
{
    QStringList parts;
    for (int32_t id : AValue)
        parts << IntToHex2(id);
    SetISO3SubLangIDs(parts);
}

// Reads the same key as LangID, but as raw text, so a value written through one setter is seen by
// both getters.
QString TqvLanguageIniFile::ISO3LangID() const
{
    return ReadString(GeneralSection, QStringLiteral("LangID"), QString());
}

void TqvLanguageIniFile::SetISO3LangID(const QString& AValue)
{
    WriteString(GeneralSection, QStringLiteral("LangID"), AValue);
}

QStringList TqvLanguageIniFile::ISO3SubLangIDs() const
{
    const QString text = ReadString(GeneralSection, QStringLiteral("SubLangIDs"), QString());
    // A missing or empty value holds no parts; otherwise every part counts, empty ones too.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

void TqvLanguageIniFile::SetISO3SubLangIDs(const QStringList& AValue)
{
    WriteString(GeneralSection, QStringLiteral("SubLangIDs"), AValue.join(QLatin1Char(',')));
}

QString TqvLanguageIniFile::TranslatorName() const
{
    return ReadString(GeneralSection, QStringLiteral("TranslatorName"), QString());
}

void TqvLanguageIniFile::SetTranslatorName(const QString& AValue)
{
    WriteString(GeneralSection, QStringLiteral("TranslatorName"), AValue);
}

QString TqvLanguageIniFile::TranslatorEmail() const
{
    return ReadString(GeneralSection, QStringLiteral("TranslatorEmail"), QString());
}

void TqvLanguageIniFile::SetTranslatorEmail(const QString& AValue)
{
    WriteString(GeneralSection, QStringLiteral("TranslatorEmail"), AValue);
}

bool TqvLanguageIniFile::UseSystemFont() const
{
    return ReadInteger(GeneralSection, QStringLiteral("UseSystemFont"), 1) != 0;
}

void TqvLanguageIniFile::SetUseSystemFont(bool AValue)
{
    WriteBool(GeneralSection, QStringLiteral("UseSystemFont"), AValue);
}

QString TqvLanguageIniFile::FontName() const
{
    return ReadString(GeneralSection, QStringLiteral("FontName"), TqvMultiLang::SystemMenuFont().family());
}

void TqvLanguageIniFile::SetFontName(const QString& AValue)
{
    WriteString(GeneralSection, QStringLiteral("FontName"), AValue);
}

uint8_t TqvLanguageIniFile::FontCharset() const
{
    return static_cast<uint8_t>(ReadInteger(GeneralSection, QStringLiteral("FontCharset"), 1));
}

void TqvLanguageIniFile::SetFontCharset(uint8_t AValue)
{
    WriteInteger(GeneralSection, QStringLiteral("FontCharset"), AValue);
}

int32_t TqvLanguageIniFile::FontSize() const
{
    return ReadInteger(GeneralSection, QStringLiteral("FontSize"), MenuFontPointSize());
}

void TqvLanguageIniFile::SetFontSize(int32_t AValue)
{
    WriteInteger(GeneralSection, QStringLiteral("FontSize"), AValue);
}

// Two keys serve two modes. With the system font the size is the menu font's plus an increment, so
// 9 points give 11 when no increment is stored; otherwise a fixed size is read. SetLargerFontSize
// writes just the fixed size.
int32_t TqvLanguageIniFile::LargerFontSize() const
{
    if (UseSystemFont())
        return MenuFontPointSize() + ReadInteger(GeneralSection, QStringLiteral("LargerFontSizeInc"), 2);
    return ReadInteger(GeneralSection, QStringLiteral("LargerFontSize"), 10);
}

void TqvLanguageIniFile::SetLargerFontSize(int32_t AValue)
{
    WriteInteger(GeneralSection, QStringLiteral("LargerFontSize"), AValue);
}

int32_t TqvLanguageIniFile::LargestFontSize() const
{
    if (UseSystemFont()) {
        // A negative increment is replaced by 2, so the result is not smaller than the menu font.
        int32_t increment = ReadInteger(GeneralSection, QStringLiteral("LargestFontSizeInc"), 2);
        return MenuFontPointSize() + (increment < 0 ? 2 : increment);
    }
    return ReadInteger(GeneralSection, QStringLiteral("LargestFontSize"), 12);
}

void TqvLanguageIniFile::SetLargestFontSize(int32_t AValue)
{
    WriteInteger(GeneralSection, QStringLiteral("LargestFontSize"), AValue);
}

// ---------------------------------------------------------------------------
// Section readers and writers of the rules

QString TqvLangSection::Value(const QString& AKey) const
{
    return FFile.ReadString(FSection, AKey, QString());
}

QStringList TqvLangSection::Lines(const QString& AKey) const
{
    return SplitLangLines(TqvMultiLang::UnFormat(Value(AKey)));
}

void TqvLangSectionWriter::WriteValue(const QString& AKey, const QString& AValue)
{
    if (!AValue.isEmpty())
        FFile.WriteString(FSection, AKey, AValue);
}

// The lines become one value with {CrLf} marks, since an ini value takes up a single line; Lines
// reverses this.
void TqvLangSectionWriter::WriteLines(const QString& AKey, const QStringList& ALines)
{
    WriteValue(AKey, TqvMultiLang::Format(ALines.join(QStringLiteral("\r\n"))));
}

// ---------------------------------------------------------------------------
// TqvMultiLang: life and texts

TqvMultiLang::TqvMultiLang()
    : FCurrFont(SystemMenuFont()), FCurrEnglishFont(SystemMenuFont()), FSystemFontHeight96DPI(DefaultFontHeight96DPI()),
      FSystemEnglishFontHeight96DPI(-11)
{
}

TqvMultiLang::~TqvMultiLang() = default;

TqvMultiLang* TqvMultiLang::Sole(bool ACreate)
{
    static TSoleHolder<TqvMultiLang> holder;
    return holder.Get(ACreate);
}

QString TqvMultiLang::GetString(const QString& AName, const QString& ADefaultValue) const
{
    // In English the default goes back as it is, without a lookup. In another language a missing
    // key gives the default too, but {CrLf} marks in it are turned into line breaks.
    if (CurrIsEnglishLanguage())
        return ADefaultValue;
    return UnFormat(FLanguageIniFile->ReadString(StringsSection, AName, ADefaultValue));
}

QString TqvMultiLang::GetQvString(const QString& AName, const QString& ADefaultValue) const
{
    if (CurrIsEnglishLanguage())
        return ADefaultValue;
    return UnFormat(FLanguageIniFile->ReadString(QvStringsSection, AName, ADefaultValue));
}

QString TqvMultiLang::GetSectionValue(const QString& ASection, const QString& AName, const QString& ADefaultValue) const
{
    // Asks whether a file is loaded, not whether the language is English, and leaves {CrLf} marks
    // in the text.
    return FLanguageIniFile ? FLanguageIniFile->ReadString(ASection, AName, ADefaultValue) : ADefaultValue;
}

QString TqvMultiLang::ReadGeneralSetting(const QString& AName, const QString& ADefaultValue) const
{
    return GetSectionValue(GeneralSection, AName, ADefaultValue);
}

QString TqvMultiLang::GetTranslatorName() const
{
    return FLanguageIniFile ? FLanguageIniFile->TranslatorName() : QString();
}

QStringList TqvMultiLang::ReadSectionValues(const QString& ASection, bool AIncludeNames) const
{
    std::unique_ptr<TqvLanguageIniFile> temporary;
    const TqvLanguageIniFile* file = FLanguageIniFile.get();
    if (!file) {
        temporary = std::make_unique<TqvLanguageIniFile>(LanguageFilePath(FCurrLanguageFileName));
        file = temporary.get();
    }
    QStringList lines = file->ReadSectionValues(ASection);
    // Keeps what follows the first "=", so "Yes=Ja" gives "Ja". In a line without one, indexOf
    // gives -1 and mid(0) keeps the whole line.
    if (!AIncludeNames)
        for (QString& line : lines)
            line = line.mid(line.indexOf(QLatin1Char('=')) + 1);
    return lines;
}

QString TqvMultiLang::Format(const QString& AStr)
{
    QString result = AStr;
    // The pair has to go first; otherwise the next step would replace its carriage return and
    // leave the line feed behind. A lone line feed is not changed at all.
    result.replace(QStringLiteral("\r\n"), CrLfMark);
    result.replace(QLatin1Char('\r'), CrLfMark);
    return result;
}

QString TqvMultiLang::UnFormat(const QString& AStr)
{
    QString result = AStr;
    // Not an exact reverse of Format: a lone carriage return went in as {CrLf} and comes back as a
    // carriage return with a line feed.
    result.replace(CrLfMark, QStringLiteral("\r\n"), Qt::CaseSensitive);
    return result;
}

// ---------------------------------------------------------------------------
// Language files and the choice

QString TqvMultiLang::LanguagePath()
{
    // An empty override means the Language folder beside the program. The returned path ends in a
    // slash, which callers rely on when they append a file name.
    QString path = LanguagePathOverride();
    if (path.isEmpty())
        path = QCoreApplication::applicationDirPath() + QStringLiteral("/Language");
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // A folder that cannot be made is not reported here; listing it fails later.
    QDir().mkpath(path);
    return path;
}

void TqvMultiLang::SetLanguagePath(const QString& APath)
{
    LanguagePathOverride() = APath;
}

// Tries the name as given first and searches the folder when that fails. With "german.lng" asked
// for and "German.lng" on disk, a case-sensitive file system gives the path of the latter. When
// nothing fits, the path comes back anyway, so the caller still has to deal with a missing file.
QString TqvMultiLang::LanguageFilePath(const QString& AFileName)
{
    const QString folder = LanguagePath();
    const QString path = folder + AFileName;
    if (AFileName.isEmpty() || QFileInfo::exists(path))
        return path;
    // Language files are named without regard to letter case.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (name.compare(AFileName, Qt::CaseInsensitive) == 0)
            return folder + name;
    return path;
}

QString TqvMultiLang::LanguageIniFileName()
{
    const QString appData = TFileUtils::GetApplicationDataPath();
    if (TqvUtils::AppIsPortableEdition() || appData.isEmpty())
        return LanguagePath() + QStringLiteral("Language.ini");
    const QString folder = QDir(appData).filePath(
        TqvVersionInfo::GetProductName(QCoreApplication::applicationFilePath()) + QStringLiteral("/Language/"));
    // A folder that cannot be made shows when the file is written.
    QDir().mkpath(folder);
    return folder + QStringLiteral("Language.ini");
}

// Opens each .lng file in the folder to read its general data. The order by name is also the order
// in which GetBestSuitLanguageFileInfoIndex weighs the files. Throws EInOutError when the folder
// does not exist.
TLanguageFileInfoDynArray TqvMultiLang::GetLanguageFileInfos()
{
    const QString folder = LanguagePath();
    QDir dir(folder);
    if (!dir.exists())
        throw EInOutError(QStringLiteral("The folder \"%1\" does not exist.").arg(folder));
    dir.setNameFilters({QStringLiteral("*.lng")});
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name);
    TLanguageFileInfoDynArray infos;
    for (const QFileInfo& entry : dir.entryInfoList()) {
        TqvLanguageIniFile file(entry.absoluteFilePath());
        infos.append({entry.absoluteFilePath(), file.LanguageName(), file.LangID(), file.SubLangIDs()});
    }
    return infos;
}

QLocale TqvMultiLang::UserDefaultLocale()
{
    return UserLocaleOverride().value_or(QLocale::system());
}

void TqvMultiLang::SetUserDefaultLocale(const QLocale& ALocale)
{
    UserLocaleOverride() = ALocale;
}

void TqvMultiLang::ResetUserDefaultLocale()
{
    UserLocaleOverride().reset();
}

// A file with the user's primary number and sub-language wins at once. Failing that, a file with
// the primary number alone is taken, a later one replacing an earlier one, and failing that the
// first English file. For a user in Austria, 7 and 3, a German file that lists just sub-language 1
// is chosen and counts as the user's language; for a user in Japan with English and German files,
// English is chosen and the flag stays false. The result is -1 when nothing fits.
int TqvMultiLang::GetBestSuitLanguageFileInfoIndex(const TLanguageFileInfoDynArray& AFileInfos,
                                                   bool& AMatchedIsUserDefaultLang)
{
    const TWinLangID user = LocaleToWinLangID(UserDefaultLocale());
    AMatchedIsUserDefaultLang = false;
    int result = -1;
    for (int i = 0; i < AFileInfos.size(); ++i) {
        const TLanguageFileInfo& info = AFileInfos[i];
        if (info.LangID == user.Primary) {
            AMatchedIsUserDefaultLang = true;
            if (info.SubLangIDs.contains(user.Sub))
                return i;
            result = i;
        } else if (info.LangID == 9 && result == -1) {
            result = i;
        }
    }
    return result;
}

namespace {

void StoreLanguageChoice(const QString& ALanguageFile, bool AWriteIsUserDefault, bool AIsUserDefault)
{
    TIniFile ini(TqvMultiLang::LanguageIniFileName());
    const QString baseName = QFileInfo(ALanguageFile).completeBaseName();
    // Written only when the name differs in more than letter case, and without folder and suffix:
    // "/x/German.lng" is stored as "German".
    if (ini.ReadString(GeneralSection, QStringLiteral("Language"), QString()).compare(baseName, Qt::CaseInsensitive) !=
        0)
        ini.WriteString(GeneralSection, QStringLiteral("Language"), baseName);
    if (AWriteIsUserDefault)
        ini.WriteBool(GeneralSection, QStringLiteral("IsUserDefaultLang"), AIsUserDefault);
}

} // namespace

// A stored name counts only while its file exists. Otherwise the best file for the user's locale,
// if there is one, is chosen and stored at once, together with whether it is in the user's
// language.
QString TqvMultiLang::GetLastUsedLanguageFileName()
{
    TIniFile ini(LanguageIniFileName());
    QString name = ini.ReadString(GeneralSection, QStringLiteral("Language"), QString());
    if (!name.isEmpty() && !QFileInfo(LanguageFilePath(name + QStringLiteral(".lng"))).isFile())
        name.clear();
    if (name.isEmpty()) {
        const TLanguageFileInfoDynArray infos = GetLanguageFileInfos();
        if (!infos.isEmpty()) {
            bool matched = false;
            const int index = GetBestSuitLanguageFileInfoIndex(infos, matched);
            if (index >= 0)
                StoreLanguageChoice(infos[index].LanguageFile, true, matched);
        }
        name = ini.ReadString(GeneralSection, QStringLiteral("Language"), EnglishFileName);
    }
    // The store holds names without a suffix, while the default already has one: "German" gets
    // ".lng" and "English.lng" stays.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".lng");
    return name;
}

// Compares the primary number and not the sub-language, so a German file counts as the user's
// language in Austria as well. A name that is not in the language folder gives false.
bool TqvMultiLang::IsUserDefaultLanguage(const QString& ALanguageFileName)
{
    const int32_t primary = LocaleToWinLangID(UserDefaultLocale()).Primary;
    for (const TLanguageFileInfo& info : GetLanguageFileInfos())
        if (QFileInfo(info.LanguageFile).fileName().compare(ALanguageFileName, Qt::CaseInsensitive) == 0 &&
            info.LangID == primary)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Switching

void TqvMultiLang::Localize()
{
    Localize(GetLastUsedLanguageFileName(), false);
}

void TqvMultiLang::Localize(const QString& ALanguageFileName, bool ASaveCurrIsUserDefaultLangSetting)
{
    // Has to be set before the next step, since CurrIsUserDefaultLanguage may work out its answer
    // from this name. The flag in turn has to be known before UpdateFonts.
    FCurrLanguageFileName = ALanguageFileName;
    FCurrIsUserDefaultLanguage =
        ASaveCurrIsUserDefaultLangSetting ? IsUserDefaultLanguage(ALanguageFileName) : CurrIsUserDefaultLanguage();
    StoreLanguageChoice(ALanguageFileName, ASaveCurrIsUserDefaultLangSetting, FCurrIsUserDefaultLanguage);
    UpdateFonts();
    // Primary listeners run before the language file is loaded: the new name and fonts are set,
    // but a file in memory is still the previous one.
    CallListeners(FPrimaryListeners, true);
    // Applies only while no file has been loaded, when nothing has been translated yet. Going back
    // to English from another language needs the file and the full pass below, because the forms
    // then have to be translated back.
    if (!FLanguageIniFile && ALanguageFileName.compare(EnglishFileName, Qt::CaseInsensitive) == 0) {
        // English needs no file.
        ChooseCodePage();
        return;
    }
    LoadLanguageFile(ALanguageFileName);
    ChooseCodePage();
    // Date editors read their popup texts from the library store when they show
    // them, so they follow the switch without being told.
    FLocalizedForms.clear();
    // Forms that are marked through SuppressLocalize during this pass are left out when their turn
    // comes. The list is emptied before and after, so a mark does not carry over to the next
    // switch.
    TranslateRegistered(TqvLocalizableKind::Form);
    FLocalizedForms.clear();
    TranslateRegistered(TqvLocalizableKind::DataModule);
    // Comes last, so that these listeners find the forms and data modules already translated. The
    // early return for English skips them.
    CallListeners(FAppLanguageChangedListeners, false);
}

void TqvMultiLang::LoadLanguageFile(const QString& ALanguageFileName)
{
    if (FLanguageIniFile &&
        QFileInfo(FLanguageIniFile->FileName()).fileName().compare(ALanguageFileName, Qt::CaseInsensitive) == 0)
        return;
    // The new file is read before the old one goes, so a file that cannot be read
    // leaves the loaded language in place.
    auto file = std::make_unique<TqvLanguageIniFile>(LanguageFilePath(ALanguageFileName));
    FLanguageIniFile = std::move(file);
}

void TqvMultiLang::ChooseCodePage()
{
    const QList<int32_t> subs = GetCurrSubLangIDs();
    // A file without sub-languages counts as sub-language 1. Without a file the language is 9, and
    // the pair 9 and 1 gives US English.
    const QLocale locale = WinLangIDToLocale(GetCurrLangID(), subs.isEmpty() ? 1 : subs.first());
    TAnsiCodePage::SetName(TAnsiCodePage::CodePageForLanguage(locale.language(), locale.script(), locale.territory()));
}

void TqvMultiLang::UpdateFonts()
{
    const QFont menuFont = SystemMenuFont();
    // In the user's own language the size and style of the menu font are taken over too. In
    // another language only the family changes, and the size of the earlier font stays.
    if (FCurrIsUserDefaultLanguage)
        FCurrFont = menuFont;
    else
        FCurrFont.setFamily(menuFont.family());
    FCurrEnglishFont.setFamily(menuFont.family());
}

void TqvMultiLang::CallListeners(const QList<IAppLanguageChangedListener*>& AListeners, bool APrimary)
{
    // A listener may register or unregister listeners; those that left are skipped.
    const QList<IAppLanguageChangedListener*> snapshot = AListeners;
    for (IAppLanguageChangedListener* listener : snapshot) {
        // Looks at the member list and not at the snapshot, so a listener that was unregistered
        // earlier in this round is not called. The pointers are bare, so a listener has to
        // unregister before it is destroyed.
        const QList<IAppLanguageChangedListener*>& live = APrimary ? FPrimaryListeners : FAppLanguageChangedListeners;
        if (live.contains(listener))
            listener->AppLanguageChanged();
    }
}

void TqvMultiLang::TranslateRegistered(TqvLocalizableKind AKind)
{
    // The pass works on a snapshot: a form that a listener or a translated form
    // opens meanwhile was translated when it was made, and a form that closes
    // meanwhile is skipped.
    FRegistered.removeIf([](const TRegistered& AEntry) { return AEntry.Object.isNull(); });
    QList<QPointer<QObject>> snapshot;
    for (const TRegistered& entry : std::as_const(FRegistered))
        if (entry.Kind == AKind)
            snapshot << entry.Object;
    for (const QPointer<QObject>& object : std::as_const(snapshot)) {
        if (object.isNull())
            continue;
        // An object can still be alive but have been unregistered by an earlier step of this pass;
        // it is then left alone as well.
        const bool stillRegistered = std::any_of(FRegistered.cbegin(), FRegistered.cend(),
                                                 [&](const TRegistered& AEntry) { return AEntry.Object == object; });
        if (!stillRegistered || (AKind == TqvLocalizableKind::Form && IsLocalized(object)))
            continue;
        Localize(object.data(), true);
    }
}

QString TqvMultiLang::CurrLanguageFileName() const
{
    return FCurrLanguageFileName.isEmpty() ? EnglishFileName : FCurrLanguageFileName;
}

QString TqvMultiLang::CurrLanguageName() const
{
    return FLanguageIniFile ? FLanguageIniFile->LanguageName() : QString();
}

// Not a plain query: when the flag is not stored yet, it is worked out from the current file name
// and written, and later calls read the stored value.
bool TqvMultiLang::CurrIsUserDefaultLanguage()
{
    TIniFile ini(LanguageIniFileName());
    if (ini.ValueExists(GeneralSection, QStringLiteral("IsUserDefaultLang")))
        return ini.ReadBool(GeneralSection, QStringLiteral("IsUserDefaultLang"), false);
    const bool result = IsUserDefaultLanguage(CurrLanguageFileName());
    ini.WriteBool(GeneralSection, QStringLiteral("IsUserDefaultLang"), result);
    return result;
}

int32_t TqvMultiLang::GetCurrLangID() const
{
    return FLanguageIniFile ? FLanguageIniFile->LangID() : 9;
}

QList<int32_t> TqvMultiLang::GetCurrSubLangIDs() const
{
    return FLanguageIniFile ? FLanguageIniFile->SubLangIDs() : QList<int32_t>();
}

bool TqvMultiLang::CurrIsEnglishLanguage() const
{
    // Both tests are needed: before a file is loaded the defaults in the code apply, whatever name
    // is set, and with a file loaded the name decides.
    return !FLanguageIniFile || FCurrLanguageFileName.compare(EnglishFileName, Qt::CaseInsensitive) == 0;
}

bool TqvMultiLang::CurrIsSimplChineseLanguage() const
{
    return FLanguageIniFile &&
           FCurrLanguageFileName.compare(QStringLiteral("Chinese_Simpl.lng"), Qt::CaseInsensitive) == 0;
}

bool TqvMultiLang::CurrIsTradChineseLanguage() const
{
    return FLanguageIniFile &&
           FCurrLanguageFileName.compare(QStringLiteral("Chinese_Trad.lng"), Qt::CaseInsensitive) == 0;
}

bool TqvMultiLang::CurrIsChineseLanguage() const
{
    return CurrIsSimplChineseLanguage() || CurrIsTradChineseLanguage();
}

// ---------------------------------------------------------------------------
// Translating

QString TqvMultiLang::SectionNameOf(const QObject* AObject)
{
    if (const auto* localizable = dynamic_cast<const IqvLocalizable*>(AObject))
        return localizable->LangSectionName();
    // The Qt class name is that of the nearest class with Q_OBJECT, so a class without the macro
    // would use the section of its base class.
    return QString::fromLatin1(AObject->metaObject()->className());
}

void TqvMultiLang::Localize(QObject* AObject, bool ARaiseAppLanguageChanged, const QString& AClassName)
{
    auto* localizable = dynamic_cast<IqvLocalizable*>(AObject);
    const bool hooks = localizable && (localizable->LocalizableKind() == TqvLocalizableKind::Form ||
                                       localizable->LocalizableKind() == TqvLocalizableKind::Frame);
    {
        // The inner braces end this scope before AppLanguageChanged is called further down. It
        // gets null for anything but a form or a frame.
        const TqvLocalizingScope localizing(hooks ? localizable : nullptr);
        const bool found = LocalizeComponent(AObject, ARaiseAppLanguageChanged,
                                             AClassName.isEmpty() ? SectionNameOf(AObject) : AClassName);
        if (hooks)
            localizable->SetHasLocalizedInfo(found);
    }
    // Comes after the translation, so that the object can adjust texts the rules have just set.
    if (ARaiseAppLanguageChanged)
        if (auto* listener = dynamic_cast<IAppLanguageChangedListener*>(AObject))
            listener->AppLanguageChanged();
}

bool TqvMultiLang::LocalizeComponent(QObject* AComponent, bool ARaiseAppLanguageChanged, const QString& ASection)
{
    if (!FLanguageIniFile)
        return false;
    const QString sectionName = ASection.isEmpty() ? SectionNameOf(AComponent) : ASection;
    if (!FLanguageIniFile->SectionExists(sectionName))
        return false;
    const TqvLangSection section(*FLanguageIniFile, sectionName);
    const auto* localizable = dynamic_cast<IqvLocalizable*>(AComponent);
    if (localizable && localizable->LocalizableKind() == TqvLocalizableKind::Form) {
        // The title is stored under the section name without its first letter, so section
        // "TMainForm" has the key "MainForm". A missing title leaves the window's present one in
        // place.
        const QString caption = section.Value(sectionName.mid(1));
        if (!caption.isEmpty())
            AComponent->setProperty("windowTitle", caption);
    }
    // The components are taken once; one that goes away meanwhile is skipped.
    QList<TOwnedComponent> owned;
    CollectOwned(AComponent, owned);
    for (const TOwnedComponent& component : std::as_const(owned)) {
        if (component.Object.isNull())
            continue;
        // The rule can be null for a control that is listed only because of its inner components.
        if (component.Rule)
            component.Rule->Localize(component.Object.data(), section, ARaiseAppLanguageChanged);
        // A composite control's inner components have a section of its own.
        if (component.Localizable && !component.Object.isNull() &&
            component.Localizable->LocalizableKind() == TqvLocalizableKind::Control)
            LocalizeComponent(component.Object.data(), ARaiseAppLanguageChanged,
                              component.Localizable->LangSectionName());
    }
    // Tells that the section exists, not that a text was found in it; the results for inner
    // controls do not count.
    return true;
}

bool TqvMultiLang::IsLocalized(QObject* AForm) const
{
    return AForm && FLocalizedForms.contains(AForm);
}

// Works for the switch that is running, since Localize empties the list before it starts on the
// forms. The mark has to be set before the form's turn in the pass.
void TqvMultiLang::SuppressLocalize(QObject* AForm)
{
    if (AForm && !IsLocalized(AForm))
        FLocalizedForms.append(AForm);
}

void TqvMultiLang::RegisterLocalizable(QObject* AObject)
{
    if (!AObject)
        return;
    // A first guess for objects without IqvLocalizable: a widget counts as a form, another object
    // as a data module.
    TqvLocalizableKind kind = AObject->isWidgetType() ? TqvLocalizableKind::Form : TqvLocalizableKind::DataModule;
    if (const auto* localizable = dynamic_cast<const IqvLocalizable*>(AObject))
        kind = localizable->LocalizableKind();
    // Frames and controls are reached through the forms they sit on.
    if (kind != TqvLocalizableKind::Form && kind != TqvLocalizableKind::DataModule)
        return;
    // Entries of destroyed objects are cleared out here too. Registering twice has no effect, and
    // registering alone translates nothing.
    FRegistered.removeIf([](const TRegistered& AEntry) { return AEntry.Object.isNull(); });
    for (const TRegistered& entry : std::as_const(FRegistered))
        if (entry.Object == AObject)
            return;
    FRegistered.append({AObject, kind});
}

void TqvMultiLang::UnRegisterLocalizable(QObject* AObject)
{
    FRegistered.removeIf(
        [AObject](const TRegistered& AEntry) { return AEntry.Object.isNull() || AEntry.Object == AObject; });
}

void TqvMultiLang::RegisterLocalizeRule(TqvComponentKind AKind, std::shared_ptr<IqvLocalizeRule> ARule)
{
    QList<TRuleSlot>& rules = Rules();
    // A kind has at most one rule: the old one goes first, and with a null rule nothing takes its
    // place.
    rules.removeIf([AKind](const TRuleSlot& ASlot) { return ASlot.Kind == AKind; });
    if (!ARule)
        return;
    // Finds the first rule that is not of a lower kind and inserts before it. With kinds 2 and 5
    // present, kind 3 goes to position 1.
    qsizetype at = 0;
    while (at < rules.size() && rules[at].Kind < AKind)
        ++at;
    rules.insert(at, {AKind, std::move(ARule)});
}

bool TqvMultiLang::HasLocalizeRule(TqvComponentKind AKind)
{
    for (const TRuleSlot& slot : Rules())
        if (slot.Kind == AKind)
            return true;
    return false;
}

void TqvMultiLang::UnRegisterLocalizeRule(TqvComponentKind AKind)
{
    Rules().removeIf([AKind](const TRuleSlot& ASlot) { return ASlot.Kind == AKind; });
}

// ---------------------------------------------------------------------------
// Listeners

void TqvMultiLang::RegisterPrimaryListener(IAppLanguageChangedListener* AListener)
{
    // A second registration is ignored, so a listener is called once per round.
    if (AListener && !FPrimaryListeners.contains(AListener))
        FPrimaryListeners.append(AListener);
}

void TqvMultiLang::UnRegisterPrimaryListener(IAppLanguageChangedListener* AListener)
{
    FPrimaryListeners.removeAll(AListener);
}

void TqvMultiLang::RegisterAppLanguageChangedListener(IAppLanguageChangedListener* AListener)
{
    if (AListener && !FAppLanguageChangedListeners.contains(AListener))
        FAppLanguageChangedListeners.append(AListener);
}

void TqvMultiLang::UnRegisterAppLanguageChangedListener(IAppLanguageChangedListener* AListener)
{
    FAppLanguageChangedListeners.removeAll(AListener);
}

// ---------------------------------------------------------------------------
// Fonts

QFont TqvMultiLang::SystemMenuFont()
{
    // A provider, when set, decides alone; setting an empty function brings back the choice below.
    if (MenuFontProvider())
        return MenuFontProvider()();
    QCoreApplication* app = QCoreApplication::instance();
    // QFont() stands for the application's default font and so needs a GUI application. Another
    // kind of program gets a fixed font of 9 points.
    if (app && app->inherits("QGuiApplication"))
        return QFont();
    return QFont(QStringLiteral("Sans Serif"), 9);
}

void TqvMultiLang::SetSystemMenuFontProvider(std::function<QFont()> AProvider)
{
    MenuFontProvider() = std::move(AProvider);
}

int TqvMultiLang::DefaultFontHeight96DPI()
{
    const QFont font = SystemMenuFont();
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96.0 / 72.0);
    // Heights are negative here, and the result is either -12 or -11: 9 points are 12 pixels and
    // give -12, 8 points are 11 pixels and give -11, and 10 points, 13 pixels, still give -12.
    return std::clamp(-pixels, -12, -11);
}

void TqvMultiLang::AssignScaledFont(QFont& AFont, int AHeight96, int APixelsPerInch, bool AIsEnglishUI)
{
    // A reference to the shared font, so the size set next stays in it. That size is set anew on
    // each call before the font is copied.
    QFont& source = AIsEnglishUI ? FCurrEnglishFont : FCurrFont;
    // The negative height becomes a positive pixel size: -11 at 144 DPI gives -16.5, rounded to
    // -17, and so 17 pixels. The lower limit is 1, because Qt does not accept a pixel size of 0.
    source.setPixelSize(std::max(1, -MulDiv(AHeight96, APixelsPerInch, 96)));
    // When family and size already fit, the target stays untouched and keeps a weight or slant of
    // its own. Otherwise the whole font is replaced, these included.
    if (AFont.family() == source.family() && AFont.pixelSize() == source.pixelSize())
        return;
    AFont = source;
}

void TqvMultiLang::AssignGeneralFontTo(QFont& AFont, int APixelsPerInch, bool AIsEnglishUI)
{
    AssignScaledFont(AFont, AIsEnglishUI ? FSystemEnglishFontHeight96DPI : FSystemFontHeight96DPI, APixelsPerInch,
                     AIsEnglishUI);
}

void TqvMultiLang::AssignGeneralFontTo(QFont& AFont, const IqvLocalizable* AOwner)
{
    // Without an owner the size is the one for 96 DPI and the font that of the current language.
    AssignGeneralFontTo(AFont, AOwner ? AOwner->PixelsPerInch() : 96, AOwner && AOwner->IsEnglishUI());
}

void TqvMultiLang::AssignLargerFontTo(QFont& AFont, int APixelsPerInch, bool AIsEnglishUI)
{
    const int base = AIsEnglishUI ? -11 : FSystemFontHeight96DPI;
    // Cut towards zero: a base of -11 gives -13.2 and so -13, a base of -12 gives -14.4 and so
    // -14.
    AssignScaledFont(AFont, static_cast<int>(std::trunc(base * 1.2)), APixelsPerInch, AIsEnglishUI);
}

void TqvMultiLang::AssignLargerFontTo(QFont& AFont, const IqvLocalizable* AOwner)
{
    AssignLargerFontTo(AFont, AOwner ? AOwner->PixelsPerInch() : 96, AOwner && AOwner->IsEnglishUI());
}

void TqvMultiLang::AssignLargestFontTo(QFont& AFont, int APixelsPerInch, bool AIsEnglishUI)
{
    const int base = AIsEnglishUI ? -11 : FSystemFontHeight96DPI;
    // Cut the same way, so -11 gives -14 and -12 gives -15.
    AssignScaledFont(AFont, static_cast<int>(std::trunc(base * 1.3)), APixelsPerInch, AIsEnglishUI);
}

void TqvMultiLang::AssignLargestFontTo(QFont& AFont, const IqvLocalizable* AOwner)
{
    AssignLargestFontTo(AFont, AOwner ? AOwner->PixelsPerInch() : 96, AOwner && AOwner->IsEnglishUI());
}

void TqvMultiLang::AssignFontTo(QFont& AFont) const
{
    if (!FLanguageIniFile)
        return;
    AFont = SystemMenuFont();
    if (!FLanguageIniFile->UseSystemFont()) {
        AFont.setFamily(FLanguageIniFile->FontName());
        // Qt does not accept a point size of 0 or less, which a language file could contain.
        AFont.setPointSize(std::max(1, FLanguageIniFile->FontSize()));
    }
}

int TqvMultiLang::GetLargerFontSize() const
{
    return FLanguageIniFile ? FLanguageIniFile->LargerFontSize() : 10;
}

int TqvMultiLang::GetLargestFontSize() const
{
    return FLanguageIniFile ? FLanguageIniFile->LargestFontSize() : 12;
}

// ---------------------------------------------------------------------------
// Generator

void TqvMultiLang::GenerateLanguageFile(QObject* AObject)
{
    if (!FLanguageIniFile || !AObject)
        return;
    const QString section = SectionNameOf(AObject);
    // A section that exists is neither extended nor overwritten, so translations already made in
    // it are kept.
    if (FLanguageIniFile->SectionExists(section))
        return;
    GenerateSection(AObject, section);
}

void TqvMultiLang::GenerateLanguageFile(const std::function<QObject*()>& AFactory)
{
    // Takes over the object the factory makes and destroys it when the method returns. A null
    // result is caught by the check in the other overload.
    std::unique_ptr<QObject> object(AFactory());
    GenerateLanguageFile(object.get());
}

void TqvMultiLang::GenerateSection(QObject* AObject, const QString& ASection)
{
    TqvLangSectionWriter writer(*FLanguageIniFile, ASection);
    const auto* localizable = dynamic_cast<IqvLocalizable*>(AObject);
    if (localizable && localizable->LocalizableKind() == TqvLocalizableKind::Form) {
        const QString name = AObject->objectName().isEmpty() ? ASection.mid(1) : AObject->objectName();
        writer.WriteValue(name, AObject->property("windowTitle").toString());
    }
    QList<TOwnedComponent> owned;
    // The same collection as for translating, so the rules meet the same components in the same
    // order when they write.
    CollectOwned(AObject, owned);
    for (const TOwnedComponent& component : std::as_const(owned))
        if (component.Rule && !component.Object.isNull())
            component.Rule->Generate(component.Object.data(), writer);
}

void TqvMultiLang::SaveLanguageFile()
{
    if (FLanguageIniFile)
        FLanguageIniFile->SaveIniFile();
}

// ---------------------------------------------------------------------------
// TqvRSStore

TqvRSStore* TqvRSStore::Sole(bool ACreate)
{
    static TSoleHolder<TqvRSStore> holder;
    return holder.Get(ACreate);
}

// Each entry of the list becomes one method that looks up its key at the moment of the call, with
// the built-in text as the default. No text is kept here, so a caller sees a switch by asking
// again.
#define QV_TEXT(AProperty, AKey, ADefault)                                                                             \
    QString TqvRSStore::AProperty() const                                                                              \
    {                                                                                                                  \
        return TqvMultiLang::Sole()->GetQvString(QStringLiteral(AKey), QString::fromUtf8(ADefault));                   \
    }
#include "texts/qvStrings.def"
#undef QV_TEXT

QString TqvRSStore::GetMsgDlgBtnCaptions(TMsgDlgBtn AMsgDlgBtn) const
{
    // A new button needs a case of its own here, otherwise its caption is empty.
    switch (AMsgDlgBtn) {
    case TMsgDlgBtn::mbYes:
        return MsgDlgYes();
    case TMsgDlgBtn::mbNo:
        return MsgDlgNo();
    case TMsgDlgBtn::mbOK:
        return MsgDlgOK();
    case TMsgDlgBtn::mbCancel:
        return MsgDlgCancel();
    case TMsgDlgBtn::mbAbort:
        return MsgDlgAbort();
    case TMsgDlgBtn::mbRetry:
        return MsgDlgRetry();
    case TMsgDlgBtn::mbIgnore:
        return MsgDlgIgnore();
    case TMsgDlgBtn::mbAll:
        return MsgDlgAll();
    case TMsgDlgBtn::mbNoToAll:
        return MsgDlgNoToAll();
    case TMsgDlgBtn::mbYesToAll:
        return MsgDlgYesToAll();
    case TMsgDlgBtn::mbHelp:
        return MsgDlgHelp();
    case TMsgDlgBtn::mbClose:
        break;
    }
    return QString();
}

namespace {
// The same list is included again with another meaning of the macro, so the methods and this table
// cannot drift apart. The # operator turns the method name into text.
const TqvRSStore::TEntry QvEntries[] = {
#define QV_TEXT(AProperty, AKey, ADefault) {#AProperty, AKey, ADefault},
#include "texts/qvStrings.def"
#undef QV_TEXT
};
} // namespace

// The array carries no length of its own, so a walk over it has to stop at Count.
const TqvRSStore::TEntry* TqvRSStore::Entries()
{
    return QvEntries;
}

int TqvRSStore::Count()
{
    return static_cast<int>(sizeof(QvEntries) / sizeof(QvEntries[0]));
}
