/*
 * Serves the product's texts from one definition list that is expanded twice, once into getter
 * methods and once into a lookup table. Both routes ask TqvMultiLang for the current text and pass
 * the built-in default along. FormatText finds its entry by key in the table and then fills in the
 * arguments.
 */
#include "XoMultiLang.h"

#include "Format.h"
#include "qvErrorReport.h"
#include "qvMultiLang.h"
#include "qvSole.h"

TXoRSStore* TXoRSStore::Sole(bool ACreate)
{
    static TSoleHolder<TXoRSStore> holder;
    return holder.Get(ACreate);
}

// Each line of the list becomes one getter, so a new text needs only a new line there.
#define XO_TEXT(AProperty, AKey, ADefault)                                                                             \
    QString TXoRSStore::AProperty() const                                                                              \
    {                                                                                                                  \
        return TqvMultiLang::Sole()->GetString(QStringLiteral(AKey), QString::fromUtf8(ADefault));                     \
    }
#include "texts/XoStrings.def"
#undef XO_TEXT

namespace {
const TXoRSStore::TEntry XoEntries[] = {
#define XO_TEXT(AProperty, AKey, ADefault) {#AProperty, AKey, ADefault},
#include "texts/XoStrings.def"
#undef XO_TEXT
};
} // namespace

const TXoRSStore::TEntry* TXoRSStore::Entries()
{
    return XoEntries;
}

int TXoRSStore::Count()
{
    return static_cast<int>(sizeof(XoEntries) / sizeof(XoEntries[0]));
}

QString TXoRSStore::FormatText(const QString& AKey, const QVariantList& AArgs) const
{
    const TEntry* entry = nullptr;
    // The scan ignores case and stops at the first match, so of two equal keys the earlier wins.
    for (int i = 0; i < Count() && !entry; ++i)
        if (AKey.compare(QLatin1String(XoEntries[i].Key), Qt::CaseInsensitive) == 0)
            entry = &XoEntries[i];
    if (!entry)
        throw EArgumentException(QStringLiteral("No text of the key '%1'").arg(AKey));
    const QString englishDefault = QString::fromUtf8(entry->Default);
    const QString text = TqvMultiLang::Sole()->GetString(QString::fromLatin1(entry->Key), englishDefault);
    try {
        return FormatV(text, AArgs);
    } catch (const EConvertError&) {
        ReportHandledError(QStringLiteral("TXoRSStore::FormatText(%1)").arg(AKey));
        // This second attempt is outside the try block: arguments that do not fit the default
        // either raise EConvertError to the caller.
        return FormatV(englishDefault, AArgs);
    }
}
