#pragma once

#include <QString>

// The language engine: answers the texts of the interface language. While the
// language is English every text is its built-in default.
class TqvMultiLang {
public:
    static TqvMultiLang* Sole(bool ACreate = true);

    // A library text: the language file's value of AKey in section "qvStrings",
    // else ADefault; "{CrLf}" in a file value becomes a line break.
    QString GetQvString(const QString& AKey, const QString& ADefault) const;
    // A product text, from section "Strings" by the same rule.
    QString GetString(const QString& AKey, const QString& ADefault) const;
};

// The library's texts. Each text is a method named like its key; nothing is
// cached, so a language switch takes effect at the next read.
class TqvRSStore {
public:
    static TqvRSStore* Sole(bool ACreate = true);

#define QV_TEXT(AProperty, AKey, ADefault) QString AProperty() const;
#include "texts/qvStrings.def"
#undef QV_TEXT

    struct TEntry {
        const char* Property;
        const char* Key;
        const char* Default;
    };
    // The table behind the texts, in its order.
    static const TEntry* Entries();
    static int Count();
};
