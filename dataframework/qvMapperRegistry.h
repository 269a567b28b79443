#pragma once

// Which mapper class serves a domain class. A domain class is mapped by its exact
// name (letter case ignored); parent classes are not searched, so a class
// without a registration of its own gets the default mapper class even when its
// parent has one. The mapper units register at start-up; the product registers
// its mapper base as the default.

#include <QString>

#include <memory>

class IDataMapperSource;
class TDataMapper;
class TDataMapperClassInfo;
class TDomainClassInfo;
using IDataMapperSourcePtr = std::shared_ptr<IDataMapperSource>;
using TDataMapperClass = const TDataMapperClassInfo*;
using TDomainClass = const TDomainClassInfo*;

// The descriptor of a mapper class: its name and its factory. One static
// instance per class, made by QV_DATA_MAPPER_CLASS.
class TDataMapperClassInfo {
public:
    using TNewInstance = TDataMapper* (*)();
    using TNewSource = IDataMapperSourcePtr (*)(TDataMapperClass AMapperClass, TDomainClass ADomainClass);

    TDataMapperClassInfo(const QString& AClassName, TNewInstance ANewInstance, TNewSource ANewSource)
        : FClassName(AClassName), FNewInstance(ANewInstance), FNewSource(ANewSource)
    {
    }
    TDataMapperClassInfo(const TDataMapperClassInfo&) = delete;
    TDataMapperClassInfo& operator=(const TDataMapperClassInfo&) = delete;

    const QString& ClassName() const { return FClassName; }
    // A new mapper of the class (the virtual constructor).
    TDataMapper* NewInstance() const { return FNewInstance(); }
    // A new mapper of the class made for ADomainClass, wrapped for one
    // operation (TDataMapper::NewSource).
    IDataMapperSourcePtr NewSource(TDomainClass ADomainClass) const { return FNewSource(this, ADomainClass); }

private:
    QString FClassName;
    TNewInstance FNewInstance;
    TNewSource FNewSource;
};

// Declares a mapper class: its descriptor ClassType(). The class needs a public
// default constructor.
#define QV_DATA_MAPPER_CLASS(AClass)                                                                                   \
public:                                                                                                                \
    static TDataMapperClass ClassType()                                                                                \
    {                                                                                                                  \
        static const TDataMapperClassInfo info(                                                                        \
            QStringLiteral(#AClass), []() -> TDataMapper* { return new AClass(); }, &TDataMapper::NewSource);          \
        return &info;                                                                                                  \
    }                                                                                                                  \
                                                                                                                       \
private:

class TMapperRegistry {
public:
    // Maps the class name of ADomainClass to AMapperClass; a later registration
    // for the same name replaces the mapper class, and nullptr takes it back.
    static void RegisterMapperClass(TDomainClass ADomainClass, TDataMapperClass AMapperClass);
    // The mapper class of every domain class without a registration; nullptr
    // takes it back.
    static void RegisterDefaultMapperClass(TDataMapperClass ADefaultMapperClass);
    // The mapper class registered for exactly that class name, else the default
    // (nullptr when there is none).
    static TDataMapperClass GetMapperClass(TDomainClass ADomainClass);
    // A new mapper of the mapper class of ADomainClass, made for it and wrapped
    // for one operation (what TDataMapper::GetDataMapper answers). Raises
    // EInvalidOperation when neither the class nor the default has a mapper class.
    static IDataMapperSourcePtr GetMapperSource(TDomainClass ADomainClass);
};
