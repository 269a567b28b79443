/*
 * Converts between Qt locales and the numeric pairs that Windows gives languages, with one
 * constant table for both directions. Going from a locale, the rows of its language are scored by
 * country and script, and the best row supplies the numbers. Going back, the rows with the same
 * primary number are searched for the sub-language, and the first of them steps in when it is not
 * there. Both searches run from top to bottom and prefer the earlier row, so the row order is part
 * of the behaviour.
 */
#include "qvLanguageIDs.h"

namespace {

// One row links a locale to its pair of numbers. A primary number can stand for several languages:
// Norwegian Bokmal and Nynorsk share 0x14, and Croatian, Serbian and Bosnian share 0x1A. Within
// one primary number the sub-language has to be unique, because the way back stops at the first
// row that fits.
struct TLangIDEntry {
    QLocale::Language Language;
    // Any where the script plays no part in the choice, as for German; a real script where a
    // language is listed in two of them, as for Serbian in Latin and Cyrillic.
    QLocale::Script Script;
    QLocale::Territory Territory;
    int32_t Primary;
    int32_t Sub;
};

// Marks a row whose script is not compared. Given to the QLocale constructor, the same value
// leaves the choice of script to Qt.
constexpr auto Any = QLocale::AnyScript;

// The first entry of a language is its default. Entries are grouped by language.
const TLangIDEntry LangIDTable[] = {
    {QLocale::Arabic, Any, QLocale::SaudiArabia, 0x01, 1},
    {QLocale::Arabic, Any, QLocale::Iraq, 0x01, 2},
    {QLocale::Arabic, Any, QLocale::Egypt, 0x01, 3},
    {QLocale::Arabic, Any, QLocale::Libya, 0x01, 4},
    {QLocale::Arabic, Any, QLocale::Algeria, 0x01, 5},
    {QLocale::Arabic, Any, QLocale::Morocco, 0x01, 6},
    {QLocale::Arabic, Any, QLocale::Tunisia, 0x01, 7},
    {QLocale::Arabic, Any, QLocale::Oman, 0x01, 8},
    {QLocale::Arabic, Any, QLocale::Yemen, 0x01, 9},
    {QLocale::Arabic, Any, QLocale::Syria, 0x01, 10},
    {QLocale::Arabic, Any, QLocale::Jordan, 0x01, 11},
    {QLocale::Arabic, Any, QLocale::Lebanon, 0x01, 12},
    {QLocale::Arabic, Any, QLocale::Kuwait, 0x01, 13},
    {QLocale::Arabic, Any, QLocale::UnitedArabEmirates, 0x01, 14},
    {QLocale::Arabic, Any, QLocale::Bahrain, 0x01, 15},
    {QLocale::Arabic, Any, QLocale::Qatar, 0x01, 16},
    {QLocale::Bulgarian, Any, QLocale::Bulgaria, 0x02, 1},
    {QLocale::Catalan, Any, QLocale::Spain, 0x03, 1},
    {QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China, 0x04, 2},
    {QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan, 0x04, 1},
    {QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::HongKong, 0x04, 3},
    {QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::Singapore, 0x04, 4},
    {QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Macao, 0x04, 5},
    {QLocale::Czech, Any, QLocale::CzechRepublic, 0x05, 1},
    {QLocale::Danish, Any, QLocale::Denmark, 0x06, 1},
    {QLocale::German, Any, QLocale::Germany, 0x07, 1},
    {QLocale::German, Any, QLocale::Switzerland, 0x07, 2},
    {QLocale::German, Any, QLocale::Austria, 0x07, 3},
    {QLocale::German, Any, QLocale::Luxembourg, 0x07, 4},
    {QLocale::German, Any, QLocale::Liechtenstein, 0x07, 5},
    {QLocale::Greek, Any, QLocale::Greece, 0x08, 1},
    {QLocale::English, Any, QLocale::UnitedStates, 0x09, 1},
    {QLocale::English, Any, QLocale::UnitedKingdom, 0x09, 2},
    {QLocale::English, Any, QLocale::Australia, 0x09, 3},
    {QLocale::English, Any, QLocale::Canada, 0x09, 4},
    {QLocale::English, Any, QLocale::NewZealand, 0x09, 5},
    {QLocale::English, Any, QLocale::Ireland, 0x09, 6},
    {QLocale::English, Any, QLocale::SouthAfrica, 0x09, 7},
    {QLocale::English, Any, QLocale::Jamaica, 0x09, 8},
    {QLocale::English, Any, QLocale::Belize, 0x09, 10},
    {QLocale::English, Any, QLocale::TrinidadAndTobago, 0x09, 11},
    {QLocale::English, Any, QLocale::Zimbabwe, 0x09, 12},
    {QLocale::English, Any, QLocale::Philippines, 0x09, 13},
    {QLocale::English, Any, QLocale::India, 0x09, 16},
    {QLocale::English, Any, QLocale::Malaysia, 0x09, 17},
    {QLocale::English, Any, QLocale::Singapore, 0x09, 18},
    {QLocale::Spanish, Any, QLocale::Spain, 0x0A, 3},
    {QLocale::Spanish, Any, QLocale::Mexico, 0x0A, 2},
    {QLocale::Spanish, Any, QLocale::Guatemala, 0x0A, 4},
    {QLocale::Spanish, Any, QLocale::CostaRica, 0x0A, 5},
    {QLocale::Spanish, Any, QLocale::Panama, 0x0A, 6},
    {QLocale::Spanish, Any, QLocale::DominicanRepublic, 0x0A, 7},
    {QLocale::Spanish, Any, QLocale::Venezuela, 0x0A, 8},
    {QLocale::Spanish, Any, QLocale::Colombia, 0x0A, 9},
    {QLocale::Spanish, Any, QLocale::Peru, 0x0A, 10},
    {QLocale::Spanish, Any, QLocale::Argentina, 0x0A, 11},
    {QLocale::Spanish, Any, QLocale::Ecuador, 0x0A, 12},
    {QLocale::Spanish, Any, QLocale::Chile, 0x0A, 13},
    {QLocale::Spanish, Any, QLocale::Uruguay, 0x0A, 14},
    {QLocale::Spanish, Any, QLocale::Paraguay, 0x0A, 15},
    {QLocale::Spanish, Any, QLocale::Bolivia, 0x0A, 16},
    {QLocale::Spanish, Any, QLocale::ElSalvador, 0x0A, 17},
    {QLocale::Spanish, Any, QLocale::Honduras, 0x0A, 18},
    {QLocale::Spanish, Any, QLocale::Nicaragua, 0x0A, 19},
    {QLocale::Spanish, Any, QLocale::PuertoRico, 0x0A, 20},
    {QLocale::Spanish, Any, QLocale::UnitedStates, 0x0A, 21},
    {QLocale::Finnish, Any, QLocale::Finland, 0x0B, 1},
    {QLocale::French, Any, QLocale::France, 0x0C, 1},
    {QLocale::French, Any, QLocale::Belgium, 0x0C, 2},
    {QLocale::French, Any, QLocale::Canada, 0x0C, 3},
    {QLocale::French, Any, QLocale::Switzerland, 0x0C, 4},
    {QLocale::French, Any, QLocale::Luxembourg, 0x0C, 5},
    {QLocale::French, Any, QLocale::Monaco, 0x0C, 6},
    {QLocale::Hebrew, Any, QLocale::Israel, 0x0D, 1},
    {QLocale::Hungarian, Any, QLocale::Hungary, 0x0E, 1},
    {QLocale::Icelandic, Any, QLocale::Iceland, 0x0F, 1},
    {QLocale::Italian, Any, QLocale::Italy, 0x10, 1},
    {QLocale::Italian, Any, QLocale::Switzerland, 0x10, 2},
    {QLocale::Japanese, Any, QLocale::Japan, 0x11, 1},
    {QLocale::Korean, Any, QLocale::SouthKorea, 0x12, 1},
    {QLocale::Dutch, Any, QLocale::Netherlands, 0x13, 1},
    {QLocale::Dutch, Any, QLocale::Belgium, 0x13, 2},
    {QLocale::NorwegianBokmal, Any, QLocale::Norway, 0x14, 1},
    {QLocale::NorwegianNynorsk, Any, QLocale::Norway, 0x14, 2},
    {QLocale::Polish, Any, QLocale::Poland, 0x15, 1},
    {QLocale::Portuguese, Any, QLocale::Brazil, 0x16, 1},
    {QLocale::Portuguese, Any, QLocale::Portugal, 0x16, 2},
    {QLocale::Romansh, Any, QLocale::Switzerland, 0x17, 1},
    {QLocale::Romanian, Any, QLocale::Romania, 0x18, 1},
    {QLocale::Russian, Any, QLocale::Russia, 0x19, 1},
    {QLocale::Croatian, Any, QLocale::Croatia, 0x1A, 1},
    {QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia, 0x1A, 2},
    {QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia, 0x1A, 3},
    {QLocale::Croatian, Any, QLocale::BosniaAndHerzegowina, 0x1A, 4},
    {QLocale::Bosnian, QLocale::LatinScript, QLocale::BosniaAndHerzegowina, 0x1A, 5},
    {QLocale::Bosnian, QLocale::CyrillicScript, QLocale::BosniaAndHerzegowina, 0x1A, 8},
    {QLocale::Slovak, Any, QLocale::Slovakia, 0x1B, 1},
    {QLocale::Albanian, Any, QLocale::Albania, 0x1C, 1},
    {QLocale::Swedish, Any, QLocale::Sweden, 0x1D, 1},
    {QLocale::Swedish, Any, QLocale::Finland, 0x1D, 2},
    {QLocale::Thai, Any, QLocale::Thailand, 0x1E, 1},
    {QLocale::Turkish, Any, QLocale::Turkey, 0x1F, 1},
    {QLocale::Urdu, Any, QLocale::Pakistan, 0x20, 1},
    {QLocale::Urdu, Any, QLocale::India, 0x20, 2},
    {QLocale::Indonesian, Any, QLocale::Indonesia, 0x21, 1},
    {QLocale::Ukrainian, Any, QLocale::Ukraine, 0x22, 1},
    {QLocale::Belarusian, Any, QLocale::Belarus, 0x23, 1},
    {QLocale::Slovenian, Any, QLocale::Slovenia, 0x24, 1},
    {QLocale::Estonian, Any, QLocale::Estonia, 0x25, 1},
    {QLocale::Latvian, Any, QLocale::Latvia, 0x26, 1},
    {QLocale::Lithuanian, Any, QLocale::Lithuania, 0x27, 1},
    {QLocale::Tajik, Any, QLocale::Tajikistan, 0x28, 1},
    {QLocale::Persian, Any, QLocale::Iran, 0x29, 1},
    {QLocale::Vietnamese, Any, QLocale::Vietnam, 0x2A, 1},
    {QLocale::Armenian, Any, QLocale::Armenia, 0x2B, 1},
    {QLocale::Azerbaijani, QLocale::LatinScript, QLocale::Azerbaijan, 0x2C, 1},
    {QLocale::Azerbaijani, QLocale::CyrillicScript, QLocale::Azerbaijan, 0x2C, 2},
    {QLocale::Basque, Any, QLocale::Spain, 0x2D, 1},
    {QLocale::UpperSorbian, Any, QLocale::Germany, 0x2E, 1},
    {QLocale::Macedonian, Any, QLocale::Macedonia, 0x2F, 1},
    {QLocale::Tswana, Any, QLocale::SouthAfrica, 0x32, 1},
    {QLocale::Xhosa, Any, QLocale::SouthAfrica, 0x34, 1},
    {QLocale::Zulu, Any, QLocale::SouthAfrica, 0x35, 1},
    {QLocale::Afrikaans, Any, QLocale::SouthAfrica, 0x36, 1},
    {QLocale::Georgian, Any, QLocale::Georgia, 0x37, 1},
    {QLocale::Faroese, Any, QLocale::FaroeIslands, 0x38, 1},
    {QLocale::Hindi, Any, QLocale::India, 0x39, 1},
    {QLocale::Maltese, Any, QLocale::Malta, 0x3A, 1},
    {QLocale::NorthernSami, Any, QLocale::Norway, 0x3B, 1},
    {QLocale::Irish, Any, QLocale::Ireland, 0x3C, 2},
    {QLocale::Malay, Any, QLocale::Malaysia, 0x3E, 1},
    {QLocale::Malay, Any, QLocale::Brunei, 0x3E, 2},
    {QLocale::Kazakh, Any, QLocale::Kazakhstan, 0x3F, 1},
    {QLocale::Kyrgyz, Any, QLocale::Kyrgyzstan, 0x40, 1},
    {QLocale::Swahili, Any, QLocale::Kenya, 0x41, 1},
    {QLocale::Turkmen, Any, QLocale::Turkmenistan, 0x42, 1},
    {QLocale::Uzbek, QLocale::LatinScript, QLocale::Uzbekistan, 0x43, 1},
    {QLocale::Uzbek, QLocale::CyrillicScript, QLocale::Uzbekistan, 0x43, 2},
    {QLocale::Tatar, Any, QLocale::Russia, 0x44, 1},
    {QLocale::Bangla, Any, QLocale::India, 0x45, 1},
    {QLocale::Bangla, Any, QLocale::Bangladesh, 0x45, 2},
    {QLocale::Punjabi, Any, QLocale::India, 0x46, 1},
    {QLocale::Gujarati, Any, QLocale::India, 0x47, 1},
    {QLocale::Odia, Any, QLocale::India, 0x48, 1},
    {QLocale::Tamil, Any, QLocale::India, 0x49, 1},
    {QLocale::Telugu, Any, QLocale::India, 0x4A, 1},
    {QLocale::Kannada, Any, QLocale::India, 0x4B, 1},
    {QLocale::Malayalam, Any, QLocale::India, 0x4C, 1},
    {QLocale::Assamese, Any, QLocale::India, 0x4D, 1},
    {QLocale::Marathi, Any, QLocale::India, 0x4E, 1},
    {QLocale::Mongolian, Any, QLocale::Mongolia, 0x50, 1},
    {QLocale::Tibetan, Any, QLocale::China, 0x51, 1},
    {QLocale::Welsh, Any, QLocale::UnitedKingdom, 0x52, 1},
    {QLocale::Khmer, Any, QLocale::Cambodia, 0x53, 1},
    {QLocale::Lao, Any, QLocale::Laos, 0x54, 1},
    {QLocale::Galician, Any, QLocale::Spain, 0x56, 1},
    {QLocale::Sinhala, Any, QLocale::SriLanka, 0x5B, 1},
    {QLocale::Amharic, Any, QLocale::Ethiopia, 0x5E, 1},
    {QLocale::Nepali, Any, QLocale::Nepal, 0x61, 1},
    {QLocale::WesternFrisian, Any, QLocale::Netherlands, 0x62, 1},
    {QLocale::Pashto, Any, QLocale::Afghanistan, 0x63, 1},
    {QLocale::Filipino, Any, QLocale::Philippines, 0x64, 1},
    {QLocale::Hausa, Any, QLocale::Nigeria, 0x68, 1},
    {QLocale::Yoruba, Any, QLocale::Nigeria, 0x6A, 1},
    {QLocale::Luxembourgish, Any, QLocale::Luxembourg, 0x6E, 1},
    {QLocale::Greenlandic, Any, QLocale::Greenland, 0x6F, 1},
    {QLocale::Igbo, Any, QLocale::Nigeria, 0x70, 1},
    {QLocale::Uyghur, Any, QLocale::China, 0x80, 1},
    {QLocale::Breton, Any, QLocale::France, 0x7E, 1},
    {QLocale::Kinyarwanda, Any, QLocale::Rwanda, 0x87, 1},
};

} // namespace

// Makes one pass over the table and keeps the row with the highest score, from 0 for a row that
// only shares the language to 3 for country and script together. Traditional Chinese in Hong Kong
// scores 0 on the China row, 1 on the Taiwan row and 3 on the Hong Kong row, which gives 4 and 3.
// The way back can lose the country: German in Italy has no row of its own and gives 7 and 1,
// which converts back to Germany.
TWinLangID LocaleToWinLangID(const QLocale& ALocale)
{
    const QLocale::Language language = ALocale.language();
    // These two values name no real language, so the table has no row for them and the search
    // would end in 0 and 0. They are answered up front with the numbers of US English.
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return {0x09, 1};
    const QLocale::Script script = ALocale.script();
    const QLocale::Territory territory = ALocale.territory();
    const TLangIDEntry* best = nullptr;
    // Below the lowest possible score, so that the first row of the language is taken even when
    // neither its country nor its script fits.
    int bestScore = -1;
    for (const TLangIDEntry& entry : LangIDTable) {
        if (entry.Language != language)
            continue;
        // The country counts most, then the script; the first entry is the default.
        int score = 0;
        // Two points outweigh the single one for the script, so a row for the right country beats
        // a row that only has the right script. Serbian in Cyrillic script in Serbia gets 2 on the
        // Latin row and 3 on the Cyrillic row, which gives 0x1A and 3.
        if (entry.Territory == territory)
            score += 2;
        // A row with Any gets no point here, as it says nothing about the script. For a country
        // without a row the script alone can decide: Simplified Chinese in Malaysia gets 1 on the
        // China row and so 4 and 2.
        if (entry.Script != Any && entry.Script == script)
            score += 1;
        // Strictly greater, so that of equal rows the earlier one stays. Traditional Chinese in a
        // country without a row scores 1 on Taiwan, Hong Kong and Macao alike, and Taiwan, being
        // first, is kept.
        if (score > bestScore) {
            best = &entry;
            bestScore = score;
        }
    }
    // No row has this language at all. Primary number 0 appears in no row, so converting the pair
    // back gives the C locale and not some other language.
    if (!best)
        return {0, 0};
    // A country the table does not list for the language gets its default sub-language.
    return {best->Primary, bestScore == 0 ? 1 : best->Sub};
}

// Needs no scoring, because both numbers together point to one row: 0x14 and 2 give Norwegian
// Nynorsk, 7 and 3 give German in Austria. A sub-language without a row falls back to the first
// row of the primary number: 7 and 9 give Germany, and 0x0A and 1 give Spain, whose own row
// carries the 3.
QLocale WinLangIDToLocale(int32_t APrimary, int32_t ASub)
{
    const TLangIDEntry* first = nullptr;
    for (const TLangIDEntry& entry : LangIDTable) {
        // Compares the number and not the language, so the candidates can belong to more than one
        // language. An unlisted sub-language of 0x1A ends at Croatian in Croatia, the first row
        // with that number.
        if (entry.Primary != APrimary)
            continue;
        if (entry.Sub == ASub)
            return QLocale(entry.Language, entry.Script, entry.Territory);
        if (!first)
            first = &entry;
    }
    // A null pointer means that no row had the primary number, as with 0 or 0x7F.
    return first ? QLocale(first->Language, first->Script, first->Territory) : QLocale::c();
}
