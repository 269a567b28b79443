/*
 * Supplies the defaults that vary with the interface language, and the paths of that language's
 * files. The static path functions start from the language name, which they look up in
 * "Language.ini" on each call, and turn it into a folder with English as the fallback. The value
 * getters instead go through one open ini file, FLocalIniFile, picked in the constructor and
 * replaced only in AppLanguageChanged, so a newly chosen language reaches them once the language
 * engine has notified this object. Some getters let a non-empty reseller value win over that file.
 * The TAppInfo functions at the end build on these results and, for the product and company names,
 * fall back to the version information.
 */
#include "Local.h"

#include "Affiliate.h"
#include "AppInfo.h"
#include "qvVersionInfo.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString English = QStringLiteral("English");

QString GeneralSection()
{
    return QStringLiteral("General");
}

TSoleHolder<TLocal>& Holder()
{
    // Built on the first call, so use from another file's static initialisation does not depend on
    // the order in which files are initialised.
    static TSoleHolder<TLocal> holder;
    return holder;
}

// The program file's name without its extension.
QString ProgramBaseName()
{
    return ChangeFileExt(TAppInfo::ProgramFileName(), QString());
}

// The text of "Links.ini" when it is not empty, else the locale file's value.
QString Overridden(const QString& AAffiliateValue, const QString& ALocalValue)
{
    // Both arguments are evaluated before the call, so the locale file is asked even when the
    // reseller's value wins.
    return AAffiliateValue.isEmpty() ? ALocalValue : AAffiliateValue;
}

} // namespace

TLocal::TLocal()
{
    // The file is opened before registering, so a language change reported from then on finds a
    // current file to compare with.
    FLocalIniFile = std::make_unique<TPrivateIniFile>(GetLocalFile());
    TqvMultiLang::Sole()->RegisterPrimaryListener(this);
}

TLocal::~TLocal()
{
    // Asks for the engine without having it created; a null result means there is nothing to
    // unregister from.
    if (TqvMultiLang* engine = TqvMultiLang::Sole(false))
        engine->UnRegisterPrimaryListener(this);
}

TLocal* TLocal::Sole(bool ACreate)
{
    return Holder().Get(ACreate);
}

void TLocal::AppLanguageChanged()
{
    // GetLocalFile resolves the newly chosen language. Two languages that both lack a folder
    // resolve to the English file, so switching between them keeps the open file and its holds.
    const QString fileName = GetLocalFile();
    // Paths are compared as the file system compares them: letter case counts.
    if (!FLocalIniFile || FLocalIniFile->FileName() != fileName) {
        auto file = std::make_unique<TPrivateIniFile>(fileName);
        // Carries the open holds over to the new file before it replaces the old one. With FHolds
        // at 2 the new file is held twice, so the two ReleaseContent calls still to come balance
        // on it.
        for (int i = 0; i < FHolds; ++i)
            file->HoldContent();
        FLocalIniFile = std::move(file);
    }
}

QString TLocal::LocalFileName() const
{
    return FLocalIniFile->FileName();
}

void TLocal::HoldContent()
{
    // Counted here as well as passed on, because a file opened later by AppLanguageChanged needs
    // the same number of holds.
    ++FHolds;
    FLocalIniFile->HoldContent();
}

void TLocal::ReleaseContent()
{
    // A release without a matching hold is ignored, which keeps the count from going negative and
    // the file from getting an extra release.
    if (FHolds == 0)
        return;
    --FHolds;
    FLocalIniFile->ReleaseContent();
}

// ---------------------------------------------------------------------------

QString TLocal::GetCurrLanguageName()
{
    TIniFile ini(TAppInfo::LanguageIniFile());
    const QString name = ini.ReadString(GeneralSection(), QStringLiteral("Language"), English);
    // The default given to ReadString covers a missing key; this covers a key that is present with
    // no value.
    return name.isEmpty() ? English : name;
}

QString TLocal::GetLocalPath()
{
    const QString languagePath = TAppInfo::LanguagePath();
    const QString name = GetCurrLanguageName();
    QString path = languagePath + name + QLatin1Char('/');
    // A name that would leave the language folder is no language.
    if (name.contains(QLatin1Char('/')) || name == QStringLiteral("..") || !QFileInfo(path).isDir())
        path = languagePath + English + QLatin1Char('/');
    // Any other language's folder was just found to exist, so this can only create the English
    // one. Asking for a path may therefore write to disk.
    QDir().mkpath(path);
    return path;
}

QString TLocal::GetLocalFile()
{
    return GetLocalPath() + QStringLiteral("Local.ini");
}

QString TLocal::GetRegionInfoFile()
{
    return GetLocalPath() + QStringLiteral("RegionInfo.ini");
}

QString TLocal::GetDefaultImportRulePath()
{
    return GetLocalPath() + QStringLiteral("DefaultImportRule/");
}

QString TLocal::GetHolidayPath()
{
    // Does not build on GetLocalPath, since a language folder may exist without a "Holiday" folder
    // in it; the fallback is decided for "Holiday" itself. The English path is returned without
    // checking or creating it.
    const QString languagePath = TAppInfo::LanguagePath();
    const QString name = GetCurrLanguageName();
    const QString path = languagePath + name + QStringLiteral("/Holiday/");
    if (!name.contains(QLatin1Char('/')) && name != QStringLiteral("..") && QFileInfo(path).isDir())
        return path;
    return languagePath + English + QStringLiteral("/Holiday/");
}

QString TLocal::GetHelpFile()
{
    // The help is a compressed help file (Qt Help) shown in the help window.
    const QString page = QStringLiteral(".qch");
    const QString localPath = GetLocalPath();
    const QString englishHelp = TAppInfo::LanguagePath() + English + QLatin1Char('/') + ProgramBaseName() + page;
    // This asks the engine, not "Language.ini", so the folder and the file name pattern are
    // decided by two separate sources.
    if (TqvMultiLang::Sole()->CurrIsEnglishLanguage())
        return localPath + ProgramBaseName() + page;
    // Taken from the resolved folder, not the language name. For a program "App" and the folder
    // "French" the file is "App-French.qch"; when the folder fell back to English,
    // "App-English.qch" is tried before the plain English "App.qch".
    const QString folderName = QDir(localPath).dirName();
    const QString help = localPath + ProgramBaseName() + QLatin1Char('-') + folderName + page;
    return QFileInfo::exists(help) ? help : englishHelp;
}

QString TLocal::GetHelpInfoFile()
{
    // GetHelpFile may already have fallen back to English, in which case this is the English
    // folder too.
    const QString file = QFileInfo(GetHelpFile()).absolutePath() + QStringLiteral("/HelpInfo.ini");
    if (QFileInfo::exists(file))
        return file;
    return TAppInfo::LanguagePath() + English + QStringLiteral("/HelpInfo.ini");
}

// ---------------------------------------------------------------------------

QString TLocal::General(const QString& AKey, const QString& ADefault) const
{
    return FLocalIniFile->ReadString(GeneralSection(), AKey, ADefault);
}

QString TLocal::URL(const QString& AKey, const QString& ADefault) const
{
    return FLocalIniFile->ReadString(QStringLiteral("URL"), AKey, ADefault);
}

int32_t TLocal::GeneralInteger(const QString& AKey, int32_t ADefault) const
{
    return FLocalIniFile->ReadInteger(GeneralSection(), AKey, ADefault);
}

bool TLocal::GeneralBool(const QString& AKey, bool ADefault) const
{
    return FLocalIniFile->ReadBool(GeneralSection(), AKey, ADefault);
}

QString TLocal::DefaultFileName() const
{
    return General(QStringLiteral("DefaultFileName"), QStringLiteral("My Information"));
}

QString TLocal::DefaultCountry() const
{
    return General(QStringLiteral("DefaultCountry"), QString());
}

TEnterContactNameKind TLocal::DefaultEnterContactNameKind() const
{
    const auto fallback = TEnterContactNameKind::ecnkEnterPartialName;
    // A missing key is read as ordinal 0; the fallback is handed over separately for
    // OrdinalToEnum.
    return OrdinalToEnum(GeneralInteger(QStringLiteral("DefaultEnterContactNameKind"), 0),
                         TEnterContactNameKind::ecnkEnterFullName, fallback);
}

TEnterPartialNameOrder TLocal::DefaultEnterPartialNameOrder() const
{
    const auto fallback = TEnterPartialNameOrder::epnoFirstNameLastName;
    return OrdinalToEnum(GeneralInteger(QStringLiteral("DefaultEnterPartialNameOrder"), 0),
                         TEnterPartialNameOrder::epnoLastNameFirstName, fallback);
}

TFullNameOrder TLocal::DefaultFullNameOrder() const
{
    // Here a missing key reads as 1, unlike the 0 of the two getters above.
    return OrdinalToEnum(GeneralInteger(QStringLiteral("DefaultFullNameOrder"), 1), TFullNameOrder::fnoFLCompact,
                         TFullNameOrder::fnoFML);
}

bool TLocal::SupportsMiddleName() const
{
    return GeneralBool(QStringLiteral("SupportsMiddleName"), true);
}

QString TLocal::DefaultIM1Title() const
{
    return General(QStringLiteral("DefaultIM1Title"), QStringLiteral("ICQ"));
}

QString TLocal::DefaultIM2Title() const
{
    return General(QStringLiteral("DefaultIM2Title"), QStringLiteral("AOL Messenger"));
}

QString TLocal::DefaultIM3Title() const
{
    return General(QStringLiteral("DefaultIM3Title"), QStringLiteral("MSN Messenger"));
}

QString TLocal::DefaultIM4Title() const
{
    return General(QStringLiteral("DefaultIM4Title"), QStringLiteral("Custom Messenger"));
}

QString TLocal::DefaultAbbrArithmeticGUIDString() const
{
    return General(QStringLiteral("DefaultAbbrArithmetic"), QString());
}

QString TLocal::DefaultSurnameManagerGUIDString() const
{
    return General(QStringLiteral("DefaultSurnameManager"), QString());
}

QString TLocal::DefaultSpareCalendarGUIDString() const
{
    return General(QStringLiteral("DefaultSpareCalendar"), QString());
}

bool TLocal::AllowUseAllCalendars() const
{
    return GeneralBool(QStringLiteral("AllowUseAllCalendars"), false);
}

QString TLocal::ProductName() const
{
    // The built-in default is left empty on purpose: TAppInfo::ProductName takes an empty result
    // as the sign to use the version information. CompanyName works the same way.
    return Overridden(TAffiliate::ProductName(), General(QStringLiteral("ProductName"), QString()));
}

QString TLocal::CompanyName() const
{
    return Overridden(TAffiliate::ResellerName(), General(QStringLiteral("CompanyName"), QString()));
}

QString TLocal::Slogan() const
{
    return General(QStringLiteral("Slogan"), QString());
}

QString TLocal::CorvellanPIMProductName() const
{
    return General(QStringLiteral("CorvellanPIMProductName"), QStringLiteral("Corvellan PIM"));
}

QString TLocal::LatestVerInfoFileURL() const
{
    return URL(QStringLiteral("LatestVerInfoFileURL"), QString());
}

QString TLocal::CompanyWebsiteURL() const
{
    return Overridden(TAffiliate::CompanyWebsiteURL(),
                      URL(QStringLiteral("CompanyWebsiteURL"), QStringLiteral("https://www.corvellan.com/")));
}

QString TLocal::ProductWebsiteURL() const
{
    return Overridden(TAffiliate::ProductWebsiteURL(),
                      URL(QStringLiteral("ProductWebsiteURL"), QStringLiteral("https://www.corvellan.com/organizer/")));
}

QString TLocal::CorvellanPIMWebsiteURL() const
{
    return URL(QStringLiteral("CorvellanPIMWebsiteURL"), QStringLiteral("https://www.corvellan.com/pim/"));
}

QString TLocal::SupportEmail() const
{
    return Overridden(TAffiliate::SupportEmail(),
                      URL(QStringLiteral("SupportEmail"), QStringLiteral("support@corvellan.com")));
}

QString TLocal::NewsInfoURL() const
{
    return Overridden(TAffiliate::NewsInfoURL(), URL(QStringLiteral("NewsInfoURL"), QString()));
}

QString TLocal::AdInfoURL() const
{
    return Overridden(TAffiliate::AdInfoURL(), URL(QStringLiteral("AdInfoURL"), QString()));
}

QString TLocal::OnlineHelpURL() const
{
    QString url = TAffiliate::OnlineHelpURL();
    // ProductWebsiteURL itself prefers the reseller's product page, so the order is reseller's
    // help, reseller's product page, "Local.ini", built-in address.
    if (url.isEmpty())
        url = ProductWebsiteURL();
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url + QStringLiteral("help/index.htm");
}

bool TLocal::IsPHSLanguage(QLocale::Language ALanguage)
{
    return ALanguage == QLocale::Chinese || ALanguage == QLocale::Japanese;
}

bool TLocal::DefaultSupportsPHS()
{
    // QLocale() is the application's default locale, so the language named in "Language.ini" plays
    // no part here.
    return IsPHSLanguage(QLocale().language());
}

bool TLocal::AllowImportAllHolidays()
{
    // Opens its own file on each call, so HoldContent has no effect on this value.
    TIniFile ini(GetHolidayPath() + QStringLiteral("Holiday.ini"));
    return ini.ReadBool(GeneralSection(), QStringLiteral("AllowImportAllHolidays"), false);
}

// ---------------------------------------------------------------------------
// What the program's information (TAppInfo) takes from the locale defaults:
// defined here, with the defaults, as the locale defaults read their file from
// the folders TAppInfo gives.

QString TAppInfo::HelpFile()
{
    return TLocal::GetHelpFile();
}

QString TAppInfo::DefaultXoDBFileName()
{
    return TLocal::Sole()->DefaultFileName();
}

QString TAppInfo::ProductName()
{
    // Sole() may construct TLocal here, and its constructor asks TAppInfo for the language
    // folders. Those folder functions must not call back into this one, or the construction would
    // re-enter itself.
    const QString name = TLocal::Sole()->ProductName();
    return name.isEmpty() ? TqvVersionInfo().ProductName() : name;
}

QString TAppInfo::CompanyName()
{
    const QString name = TLocal::Sole()->CompanyName();
    return name.isEmpty() ? TqvVersionInfo().CompanyName() : name;
}
