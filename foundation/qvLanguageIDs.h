#pragma once

#include <QLocale>

#include <cstdint>

// Language identifiers as language files carry them: a primary language
// (English 9, German 7, Chinese 4, ...) and a sub-language for the country or
// script (Chinese 2 simplified, 1 traditional; German 1 Germany, 2 Switzerland).
// These are the numbers Windows gives its languages; the table maps them to and
// from locales.
struct TWinLangID {
    int32_t Primary = 0;
    int32_t Sub = 0;
    bool operator==(const TWinLangID&) const = default;
};

// The identifiers of a locale: its country's sub-language when the table knows
// it, else the language's default sub-language (1); the C locale counts as US
// English; a language that the table does not know gives 0 and 0.
TWinLangID LocaleToWinLangID(const QLocale& ALocale);
// The locale of a primary language and sub-language; the language's default
// country when the sub-language is unknown, the C locale for an unknown language.
QLocale WinLangIDToLocale(int32_t APrimary, int32_t ASub);
