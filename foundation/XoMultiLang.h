#pragma once

#include <QString>
#include <QVariantList>

// The product's texts: names of record kinds, pages and groups, questions,
// errors and progress messages, captions made in code, and the format texts of
// dates, recurrences and reminders. Each text is a method named like its key
// (completed reads the key "Completed"); the language file's section "Strings"
// may replace it. Nothing is cached, so a language switch takes effect at the
// next read.
class TXoRSStore {
public:
    static TXoRSStore* Sole(bool ACreate = true);

#define XO_TEXT(AProperty, AKey, ADefault) QString AProperty() const;
#include "texts/XoStrings.def"
#undef XO_TEXT

    // The text of a key formatted with the arguments. A text of the language
    // file whose placeholders do not fit the arguments gives way to the key's
    // English default; a key outside the table raises EArgumentException.
    QString FormatText(const QString& AKey, const QVariantList& AArgs) const;

    struct TEntry {
        const char* Property;
        const char* Key;
        const char* Default;
    };
    // The table behind the texts, in its order.
    static const TEntry* Entries();
    static int Count();
};
