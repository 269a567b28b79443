#include "XoMultiLang.h"

#include "qvMultiLang.h"
#include "qvSole.h"

TXoRSStore* TXoRSStore::Sole(bool ACreate)
{
    static TSoleHolder<TXoRSStore> holder;
    return holder.Get(ACreate);
}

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
