#include "qvMultiLang.h"

#include "qvSole.h"

TqvMultiLang* TqvMultiLang::Sole(bool ACreate)
{
    static TSoleHolder<TqvMultiLang> holder;
    return holder.Get(ACreate);
}

QString TqvMultiLang::GetQvString(const QString& /*AKey*/, const QString& ADefault) const
{
    return ADefault;
}

QString TqvMultiLang::GetString(const QString& /*AKey*/, const QString& ADefault) const
{
    return ADefault;
}

TqvRSStore* TqvRSStore::Sole(bool ACreate)
{
    static TSoleHolder<TqvRSStore> holder;
    return holder.Get(ACreate);
}

#define QV_TEXT(AProperty, AKey, ADefault)                                                                             \
    QString TqvRSStore::AProperty() const                                                                              \
    {                                                                                                                  \
        return TqvMultiLang::Sole()->GetQvString(QStringLiteral(AKey), QString::fromUtf8(ADefault));                   \
    }
#include "texts/qvStrings.def"
#undef QV_TEXT

namespace {
const TqvRSStore::TEntry QvEntries[] = {
#define QV_TEXT(AProperty, AKey, ADefault) {#AProperty, AKey, ADefault},
#include "texts/qvStrings.def"
#undef QV_TEXT
};
} // namespace

const TqvRSStore::TEntry* TqvRSStore::Entries()
{
    return QvEntries;
}

int TqvRSStore::Count()
{
    return static_cast<int>(sizeof(QvEntries) / sizeof(QvEntries[0]));
}
