#pragma once

// Access to an object's published properties: the Q_PROPERTY declarations of a
// QObject class (the base class's first, each class's in declaration order),
// without the properties of QObject itself.

#include "Exception.h"
#include "Method.h"

#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// The kind of a property's type. The stored XML form depends on the kind, not on
// the C++ type: bool is an enumeration, sets are QFlags, date-times are floats.
enum class TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray,
    tkUString,
    tkClassRef,
    tkPointer,
    tkProcedure
};

// A set of type kinds; bit n stands for the kind of ordinal n.
class TTypeKinds {
public:
    constexpr TTypeKinds() = default;
    constexpr TTypeKinds(std::initializer_list<TTypeKind> AKinds)
    {
        for (TTypeKind kind : AKinds)
            FBits |= Bit(kind);
    }
    constexpr bool Contains(TTypeKind AKind) const { return (FBits & Bit(AKind)) != 0; }
    constexpr TTypeKinds operator|(TTypeKinds AOther) const { return FromBits(FBits | AOther.FBits); }
    constexpr TTypeKinds operator-(TTypeKinds AOther) const { return FromBits(FBits & ~AOther.FBits); }
    constexpr bool operator==(const TTypeKinds&) const = default;

    static constexpr TTypeKinds Any() { return FromBits((uint32_t(1) << (int(TTypeKind::tkProcedure) + 1)) - 1); }

private:
    static constexpr uint32_t Bit(TTypeKind AKind) { return uint32_t(1) << int(AKind); }
    static constexpr TTypeKinds FromBits(uint32_t ABits)
    {
        TTypeKinds result;
        result.FBits = ABits;
        return result;
    }
    uint32_t FBits = 0;
};

// Kinds with an ordinal value.
inline constexpr TTypeKinds tkOrdinal{TTypeKind::tkInteger, TTypeKind::tkChar, TTypeKind::tkEnumeration,
                                      TTypeKind::tkSet, TTypeKind::tkWChar};
// Every string kind.
inline constexpr TTypeKinds tkStrings{TTypeKind::tkString, TTypeKind::tkLString, TTypeKind::tkWString,
                                      TTypeKind::tkUString};
// Every kind that holds data (no methods, no unknown kinds).
inline constexpr TTypeKinds tkProperties =
    TTypeKinds::Any() - TTypeKinds{TTypeKind::tkMethod, TTypeKind::tkUnknown, TTypeKind::tkArray, TTypeKind::tkRecord,
                                   TTypeKind::tkInterface};

// A method-typed property holds a TMethod (an identified callback).
Q_DECLARE_METATYPE(TMethod)

// A property that does not exist, or a value of the wrong kind for it.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

// The kind of a property's type.
TTypeKind TypeKindOf(const QMetaProperty& AProperty);

// A handle on one published property of one object.
class TPublishedPropItem {
public:
    // Raises EPropertyError when the object has no published property of that name
    // (the name is compared without regard to case).
    TPublishedPropItem(QObject* AObject, const QString& APropName);
    TPublishedPropItem(QObject* AObject, const QMetaProperty& APropInfo);

    // A new item for the same object and property.
    std::unique_ptr<TPublishedPropItem> Clone() const;

    QObject* Object() const { return FObject; }
    const QMetaProperty& PropInfo() const { return FPropInfo; }
    QString Name() const;
    TTypeKind TypeKind() const { return FTypeKind; }

    // The ordinal value: integers, characters, enumerations, sets and Booleans.
    int32_t AsInteger() const { return static_cast<int32_t>(GetAsOrd()); }
    void SetAsInteger(int32_t AValue) { SetAsOrd(AValue); }
    int64_t AsInt64() const;
    void SetAsInt64(int64_t AValue);
    double AsFloat() const;
    void SetAsFloat(double AValue);
    QString AsStr() const;
    void SetAsStr(const QString& AValue);
    QObject* AsObject() const;
    void SetAsObject(QObject* AValue);

    int64_t GetAsOrd() const;
    void SetAsOrd(int64_t AValue);
    TMethod GetAsMethod() const;
    void SetAsMethod(const TMethod& AValue);
    QVariant GetAsVariant() const;
    void SetAsVariant(const QVariant& AValue);
    // The object when it is of AMinClass (or derived from it), else nullptr.
    QObject* GetAsObject(const QMetaObject* AMinClass) const;

private:
    void Write(const QVariant& AValue);
    void RequireKind(TTypeKinds AKinds, const char* AWhat) const;

    QObject* FObject;
    QMetaProperty FPropInfo;
    TTypeKind FTypeKind;
};

// Walks the published properties of an object whose kinds are in a set.
class TPublishedPropIterator {
public:
    TPublishedPropIterator(QObject* AObject, TTypeKinds ATypeKinds = TTypeKinds::Any());

    void First() { FCurrItemIndex = 0; }
    void Next() { ++FCurrItemIndex; }
    bool IsDone() const { return FCurrItemIndex >= static_cast<int>(FPropItems.size()); }
    TPublishedPropItem& CurrentItem() { return FPropItems.at(FCurrItemIndex); }
    int Count() const { return static_cast<int>(FPropItems.size()); }

private:
    int FCurrItemIndex = 0;
    std::vector<TPublishedPropItem> FPropItems;
};

// Look-ups of published properties by name.
class TTypInfoUtils {
public:
    // Every QObject carries its class's meta-object; only a null object has none.
    static bool HasTypeInfo(const QObject* AObject);

    // The property's value; a null QVariant when there is no such published
    // property or reading fails. Enumerations and sets give their ordinal number.
    static QVariant TryGetPropValue(QObject* AInstance, const QString& APropName);
    // Sets a published property; does nothing when there is none; errors are swallowed.
    static void TrySetPropValue(QObject* AInstance, const QString& APropName, const QVariant& AValue);
    static bool TryGetBoolProp(QObject* AInstance, const QString& APropName, bool ADefault);
    static int32_t TryGetIntegerProp(QObject* AInstance, const QString& APropName, int32_t ADefault);

    // Deep getters: the object's own properties first, then those of its assigned
    // sub-objects, recursively, in property order; the first match wins.
    static bool DeepGetIntegerProp(QObject* AInstance, const QString& APropName, int32_t& APropValue);
    static bool DeepGetOrdProp(QObject* AInstance, const QString& APropName, int64_t& APropValue);
    static bool DeepGetInt64Prop(QObject* AInstance, const QString& APropName, int64_t& APropValue);
    static bool DeepGetFloatProp(QObject* AInstance, const QString& APropName, double& APropValue);
    static bool DeepGetStrProp(QObject* AInstance, const QString& APropName, QString& APropValue);
    static bool DeepGetVariantProp(QObject* AInstance, const QString& APropName, QVariant& APropValue);
    static bool DeepGetMethodProp(QObject* AInstance, const QString& APropName, TMethod& APropValue);
    static bool DeepGetObjectProp(QObject* AInstance, const QString& APropName, QObject*& APropValue,
                                  const QMetaObject* AMinClass);

    // The published property of that name (case ignored), or an invalid one.
    static QMetaProperty FindProperty(const QObject* AInstance, const QString& APropName);
};
