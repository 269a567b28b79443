#pragma once

// The defaults that depend on the interface language: the default data-file
// name, contact-name conventions, messenger titles, calendar permissions, the
// language's help, region, holiday and import-rule files, the product and
// company names shown to the user, and the addresses of the product's web
// pages. They come from "Local.ini" in the folder of the chosen language below
// the program's "Language" folder (English when that folder is missing), so a
// language pack can change them. A reseller's "Links.ini" beside the program
// wins for the names and several addresses (TAffiliate).
//
// Every property reads the file when asked (unless its content is held); a
// missing file or key gives the built-in default.

#include "OptionTypes.h"
#include "SettingsIniFiles.h"
#include "qvMultiLang.h"
#include "qvSole.h"

#include <QLocale>
#include <QString>

#include <memory>

class TLocal : public TNoRefInterfacedObject, public IAppLanguageChangedListener {
public:
    // Opens the current language's file and listens to the language engine.
    TLocal();
    ~TLocal() override;
    TLocal(const TLocal&) = delete;
    TLocal& operator=(const TLocal&) = delete;

    // The single object, made on first use with the current language's file.
    static TLocal* Sole(bool ACreate = true);

    // The interface language changed: opens the new language's "Local.ini" when
    // its path differs from the open one.
    void AppLanguageChanged() override;
    // The "Local.ini" in use.
    QString LocalFileName() const;
    // While held, the properties are answered from the file as it was read
    // when the hold began, for work that asks the same defaults again and
    // again (an import making a new record per line). Holds nest; each
    // HoldContent needs its ReleaseContent. The file of a language chosen
    // meanwhile is held too.
    void HoldContent();
    void ReleaseContent();

    // ---- Folders and files of the current language
    // "General"/"Language" of "Language.ini" in the data folder; "English" when missing.
    static QString GetCurrLanguageName();
    // The language's folder below the program's "Language" folder, the English
    // one when the language's is missing (created when missing).
    static QString GetLocalPath();
    static QString GetLocalFile();
    static QString GetRegionInfoFile();
    static QString GetDefaultImportRulePath();
    // The language's "Holiday" folder, else the English one.
    static QString GetHolidayPath();
    // The compressed help file (Qt Help; its topics are its pages).
    // English (the engine has no language file loaded, or "English.lng"): the
    // local folder + the program's name with ".qch". Other languages: the local
    // folder + the program's name, "-", the local folder's name and ".qch";
    // the English help file when that does not exist.
    static QString GetHelpFile();
    // "HelpInfo.ini" beside the help file, else the English one.
    static QString GetHelpInfoFile();

    // ---- Section "General"
    QString DefaultFileName() const;
    QString DefaultCountry() const;
    TEnterContactNameKind DefaultEnterContactNameKind() const;
    TEnterPartialNameOrder DefaultEnterPartialNameOrder() const;
    TFullNameOrder DefaultFullNameOrder() const;
    bool SupportsMiddleName() const;
    QString DefaultIM1Title() const;
    QString DefaultIM2Title() const;
    QString DefaultIM3Title() const;
    QString DefaultIM4Title() const;
    QString DefaultAbbrArithmeticGUIDString() const;
    QString DefaultSurnameManagerGUIDString() const;
    QString DefaultSpareCalendarGUIDString() const;
    bool AllowUseAllCalendars() const;
    // "Links.ini" wins when it names one.
    QString ProductName() const;
    // The reseller's name of "Links.ini" wins when it names one.
    QString CompanyName() const;
    QString Slogan() const;
    QString CorvellanPIMProductName() const;

    // ---- Section "URL" (a non-empty "Links.ini" value wins where it has a key)
    // The addresses of the online services (version record, news, ads) are
    // empty unless configured: without one the service sends nothing.
    QString LatestVerInfoFileURL() const;
    QString CompanyWebsiteURL() const;
    QString ProductWebsiteURL() const;
    QString CorvellanPIMWebsiteURL() const;
    QString SupportEmail() const;
    QString NewsInfoURL() const;
    QString AdInfoURL() const;
    // The reseller's help address, else the product's web page; with a "/"
    // added when missing, then "help/index.htm".
    QString OnlineHelpURL() const;

    // ---- Not from "Local.ini"
    // True when the user's language is Chinese or Japanese.
    static bool DefaultSupportsPHS();
    static bool IsPHSLanguage(QLocale::Language ALanguage);
    // "General"/"AllowImportAllHolidays" of "Holiday.ini" in the holiday folder.
    static bool AllowImportAllHolidays();

private:
    QString General(const QString& AKey, const QString& ADefault) const;
    QString URL(const QString& AKey, const QString& ADefault) const;
    int32_t GeneralInteger(const QString& AKey, int32_t ADefault) const;
    bool GeneralBool(const QString& AKey, bool ADefault) const;

    std::unique_ptr<TPrivateIniFile> FLocalIniFile;
    int FHolds = 0;
};
