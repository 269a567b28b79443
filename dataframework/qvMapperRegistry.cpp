#include "qvMapperRegistry.h"

#include "qvDomainClass.h"

#include "Exception.h"
#include "Format.h"
#include "StateKeepers.h"

#include <QHash>

namespace {

struct TRegistry {
    QHash<QString, TDataMapperClass> MapperClasses; // by case-folded class name
    TDataMapperClass DefaultMapperClass = nullptr;
};

TRegistry& Registry()
{
    static TRegistry registry;
    [[maybe_unused]] static const bool kept = KeepState(registry);
    return registry;
}

QString NameKey(TDomainClass ADomainClass)
{
    return ADomainClass->ClassName().toCaseFolded();
}

} // namespace

void TMapperRegistry::RegisterMapperClass(TDomainClass ADomainClass, TDataMapperClass AMapperClass)
{
    if (!ADomainClass)
        throw EArgumentException(QStringLiteral("A mapper class is registered for a domain class"));
    if (AMapperClass)
        Registry().MapperClasses.insert(NameKey(ADomainClass), AMapperClass);
    else
        Registry().MapperClasses.remove(NameKey(ADomainClass));
}

void TMapperRegistry::RegisterDefaultMapperClass(TDataMapperClass ADefaultMapperClass)
{
    Registry().DefaultMapperClass = ADefaultMapperClass;
}

TDataMapperClass TMapperRegistry::GetMapperClass(TDomainClass ADomainClass)
{
    const TRegistry& registry = Registry();
    if (ADomainClass) {
        auto it = registry.MapperClasses.constFind(NameKey(ADomainClass));
        if (it != registry.MapperClasses.constEnd() && it.value())
            return it.value();
    }
    return registry.DefaultMapperClass;
}

IDataMapperSourcePtr TMapperRegistry::GetMapperSource(TDomainClass ADomainClass)
{
    TDataMapperClass mapperClass = GetMapperClass(ADomainClass);
    if (!mapperClass)
        throw EInvalidOperation(Format(QStringLiteral("No data mapper is registered for the class %s"),
                                       ADomainClass ? ADomainClass->ClassName() : QString()));
    return mapperClass->NewSource(ADomainClass);
}
