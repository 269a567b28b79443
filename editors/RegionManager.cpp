/*
 * Answers questions about countries, states, cities and their codes from an ini file held in
 * memory. Load creates one TCountryInfo per listed country, which reads its code and language
 * identifier at once but its states and cities on the first call of States. The list and code
 * getters go through case-insensitive name lookups and give empty results for unknown names. The
 * user's language identifier is computed separately, from the system locale or the one set in its
 * place.
 */
#include "RegionManager.h"

#include "StateKeepers.h"

#include "IniFiles.h"
#include "Local.h"
#include "qvErrorReport.h"
#include "qvLanguageIDs.h"

#include <QFileInfo>

namespace {

const QString CountrySection = QStringLiteral("Country/Region");
const QString ItemsKey = QStringLiteral("Items");
const QString CountryCodeKey = QStringLiteral("Country/Region Code");
const QString LangIDKey = QStringLiteral("LangID");

QStringList SplitItems(const QString& AValue)
{
    // Splitting an empty string would give one empty entry, and so a country or state without a
    // name.
    if (AValue.isEmpty())
        return {};
    // Empty parts must stay, since cities are read in threes: in "X,,206" the missing ZIP code
    // still holds its place and 206 remains the area code.
    return AValue.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

std::optional<QLocale>& UserLocaleOverride()
{
    static std::optional<QLocale> locale;
    // Being a static's initialiser, KeepState runs once, on the first call, however often the
    // locale is asked for.
    [[maybe_unused]] static const bool kept = KeepState(locale);
    return locale;
}

} // namespace

TCountryInfo::TCountryInfo(const TMemIniFile* ARegionInfoFile, const QString& ACountryName)
    : FRegionInfoFile(ARegionInfoFile), FCountryName(ACountryName)
{
    FCountryCode = FRegionInfoFile->ReadString(FCountryName, CountryCodeKey, QString());
    bool ok = false;
    const int32_t langID = FRegionInfoFile->ReadString(FCountryName, LangIDKey, QString()).trimmed().toInt(&ok);
    // A missing or non-numeric LangID becomes 0.
    FLangID = ok ? langID : 0;
}

TCountryInfo::~TCountryInfo() = default;

const THashedNameList<TCityList>& TCountryInfo::States()
{
    if (FStates)
        return *FStates;
    FStates = std::make_unique<THashedNameList<TCityList>>();
    for (const QString& state : SplitItems(FRegionInfoFile->ReadString(FCountryName, ItemsKey, QString()))) {
        auto cities = std::make_unique<TCityList>();
        // A section that describes a country is no state's city list, even
        // when a state bears that country's name.
        if (!FRegionInfoFile->ValueExists(state, CountryCodeKey)) {
            const QStringList values = SplitItems(FRegionInfoFile->ReadString(state, ItemsKey, QString()));
            // Steps over whole triples: with 7 values it reads those at 0 to 2 and 3 to 5, then
            // stops because 6 + 2 is past the end.
            for (int i = 0; i + 2 < values.size(); i += 3)
                cities->Add(values[i], std::make_unique<TCityInfo>(values[i + 1], values[i + 2]));
        }
        FStates->Add(state, std::move(cities));
    }
    return *FStates;
}

TCityInfo* TCountryInfo::FindCity(const QString& AState, const QString& ACity)
{
    const TCityList* cities = States().Find(AState);
    return cities ? cities->Find(ACity) : nullptr;
}

TRegionManager::TRegionManager()
{
    Load(TLocal::GetRegionInfoFile());
}

TRegionManager::TRegionManager(const QString& ARegionInfoFileName)
{
    Load(ARegionInfoFileName);
}

TRegionManager::~TRegionManager() = default;

void TRegionManager::Load(const QString& AFileName)
{
    // Without a file FRegionInfoFile stays null; no country is added either, so nothing comes to
    // use that pointer.
    if (!QFileInfo(AFileName).isFile())
        return;
    try {
        FRegionInfoFile = std::make_unique<TMemIniFile>(AFileName);
    } catch (const std::exception&) {
        // An unreadable region file is treated as a missing one: no lists, no ZIP codes.
        ReportHandledError(QStringLiteral("TRegionManager::Load"));
        return;
    }
    // Each country keeps the raw file pointer for its later reading of states, so the file must
    // live as long as the countries. FRegionInfoFile is declared before FCountries and is
    // therefore destroyed after it.
    for (const QString& country : SplitItems(FRegionInfoFile->ReadString(CountrySection, ItemsKey, QString())))
        FCountries.Add(country, std::make_unique<TCountryInfo>(FRegionInfoFile.get(), country));
}

void TRegionManager::GetCountries(QStringList& AStrings) const
{
    AStrings = FCountries.Names();
}

void TRegionManager::GetStates(const QString& ACountry, QStringList& AStrings)
{
    AStrings.clear();
    if (TCountryInfo* country = FCountries.Find(ACountry))
        AStrings = country->States().Names();
}

void TRegionManager::GetCities(const QString& ACountry, const QString& AState, QStringList& AStrings)
{
    AStrings.clear();
    if (TCountryInfo* country = FCountries.Find(ACountry))
        if (const TCityList* cities = country->States().Find(AState))
            AStrings = cities->Names();
}

QString TRegionManager::GetZipCode(const QString& ACountry, const QString& AState, const QString& ACity)
{
    TCountryInfo* country = FCountries.Find(ACountry);
    const TCityInfo* city = country ? country->FindCity(AState, ACity) : nullptr;
    return city ? city->ZipCode() : QString();
}

QString TRegionManager::GetAreaCode(const QString& ACountry, const QString& AState, const QString& ACity)
{
    TCountryInfo* country = FCountries.Find(ACountry);
    const TCityInfo* city = country ? country->FindCity(AState, ACity) : nullptr;
    return city ? city->AreaCode() : QString();
}

QString TRegionManager::GetCountryCode(const QString& ACountry) const
{
    const TCountryInfo* country = FCountries.Find(ACountry);
    return country ? country->CountryCode() : QString();
}

QString TRegionManager::GetCountryByLangID(int32_t ALangID) const
{
    for (const auto& [name, country] : FCountries.Items())
        if (country->LangID() == ALangID)
            return name;
    return {};
}

bool TRegionManager::StatesLoaded(const QString& ACountry) const
{
    // Looks at the country without calling States, so asking does not itself cause the states to
    // be read.
    const TCountryInfo* country = FCountries.Find(ACountry);
    return country && country->StatesLoaded();
}

int32_t GetUserDefaultLangID()
{
    const QLocale locale = UserLocaleOverride().value_or(QLocale::system());
    const TWinLangID id = LocaleToWinLangID(locale);
    if (id.Primary == 0)
        return 0;
    // For example, sub-language 1 and primary language 9 give 1024 + 9 = 1033.
    return (id.Sub << 10) | id.Primary;
}

std::optional<QLocale> SetUserDefaultLocale(std::optional<QLocale> ALocale)
{
    // Copied before the assignment below overwrites it, so a caller can put the earlier locale
    // back.
    std::optional<QLocale> previous = UserLocaleOverride();
    UserLocaleOverride() = std::move(ALocale);
    return previous;
}
