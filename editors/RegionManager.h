#pragma once

// The region data of the chosen language, "RegionInfo.ini" in its locale
// folder: countries with their codes and language identifiers, the states of
// each country, and each state's cities with ZIP and area codes. The contact
// editor asks it for its country, state and city lists and fills ZIP codes
// from it. The file is only read.
//
// Format (an ini file read whole into memory):
//   [Country/Region] Items=<country>,<country>,...
//   [<country>]      Country/Region Code=<code>  LangID=<decimal>  Items=<state>,...
//   [<state>]        Items=<city>,<zip>,<area code>,<city>,<zip>,<area code>,...
// Lists are split at every ","; parts are not trimmed; an empty Items gives no
// entries; an incomplete trailing triple is ignored. A state section is found
// by the state's name alone. Name lookups ignore letter case and find the
// first of equal names; lists keep the file's order. A country's states (and
// their cities) are read on the first question that needs them.

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TMemIniFile;

// Names to values in file order; lookups ignore letter case and find the first.
template <class T> class THashedNameList {
public:
    T* Find(const QString& AName) const
    {
        const auto it = FIndex.constFind(AName.toCaseFolded());
        return it == FIndex.constEnd() ? nullptr : FItems[*it].second.get();
    }
    void Add(const QString& AName, std::unique_ptr<T> AValue)
    {
        const QString key = AName.toCaseFolded();
        if (!FIndex.contains(key))
            FIndex.insert(key, static_cast<int>(FItems.size()));
        FItems.emplace_back(AName, std::move(AValue));
    }
    QStringList Names() const
    {
        QStringList result;
        result.reserve(static_cast<int>(FItems.size()));
        for (const auto& item : FItems)
            result.append(item.first);
        return result;
    }
    const std::vector<std::pair<QString, std::unique_ptr<T>>>& Items() const { return FItems; }

private:
    std::vector<std::pair<QString, std::unique_ptr<T>>> FItems;
    QHash<QString, int> FIndex;
};

class TCityInfo {
public:
    TCityInfo(const QString& AZipCode, const QString& AAreaCode) : FZipCode(AZipCode), FAreaCode(AAreaCode) {}
    const QString& ZipCode() const { return FZipCode; }
    const QString& AreaCode() const { return FAreaCode; }

private:
    QString FZipCode;
    QString FAreaCode;
};

using TCityList = THashedNameList<TCityInfo>;

class TCountryInfo {
public:
    // ARegionInfoFile is shared, not owned.
    TCountryInfo(const TMemIniFile* ARegionInfoFile, const QString& ACountryName);
    ~TCountryInfo();

    const QString& CountryName() const { return FCountryName; }
    const QString& CountryCode() const { return FCountryCode; }
    int32_t LangID() const { return FLangID; }
    bool StatesLoaded() const { return FStates != nullptr; }
    // The states, read on first use.
    const THashedNameList<TCityList>& States();
    TCityInfo* FindCity(const QString& AState, const QString& ACity);

private:
    const TMemIniFile* FRegionInfoFile;
    QString FCountryName;
    QString FCountryCode;
    int32_t FLangID = 0;
    std::unique_ptr<THashedNameList<TCityList>> FStates;
};

class TRegionManager {
public:
    // Reads the countries of TLocal::GetRegionInfoFile(); an empty manager when
    // the file does not exist.
    TRegionManager();
    // The same over a given file (tests and tools).
    explicit TRegionManager(const QString& ARegionInfoFileName);
    ~TRegionManager();
    TRegionManager(const TRegionManager&) = delete;
    TRegionManager& operator=(const TRegionManager&) = delete;

    void GetCountries(QStringList& AStrings) const;
    void GetStates(const QString& ACountry, QStringList& AStrings);
    void GetCities(const QString& ACountry, const QString& AState, QStringList& AStrings);
    QString GetZipCode(const QString& ACountry, const QString& AState, const QString& ACity);
    QString GetAreaCode(const QString& ACountry, const QString& AState, const QString& ACity);
    QString GetCountryCode(const QString& ACountry) const;
    // The first country in file order whose "LangID" is ALangID; empty when none.
    QString GetCountryByLangID(int32_t ALangID) const;
    // Whether the country's states were read already.
    bool StatesLoaded(const QString& ACountry) const;

private:
    void Load(const QString& AFileName);

    std::unique_ptr<TMemIniFile> FRegionInfoFile;
    THashedNameList<TCountryInfo> FCountries;
};

// Windows language identifier (sub-language << 10 | primary language) of the
// user's locale (QLocale::system()), from the program's language-id table; 0
// when the table does not know the language.
int32_t GetUserDefaultLangID();
// Puts another locale in the system's place for GetUserDefaultLangID (tests);
// answers the previous one. std::nullopt goes back to the system's.
std::optional<QLocale> SetUserDefaultLocale(std::optional<QLocale> ALocale);
