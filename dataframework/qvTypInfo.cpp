/*
 * Reads and writes the declared properties of a QObject by name through Qt's meta-object, checking
 * the kind of the property first. TypeKindOf sorts a property's type into a kind, and the kind
 * decides which accessors accept it. Numbers, characters, enumerations and sets share one 64-bit
 * ordinal form, made by VariantToOrd and turned back by OrdToVariant. A mismatch raises
 * EPropertyError, which the Try functions turn into a default or into no change, while the deep
 * getters share one template that walks an object and its sub-objects. Items and iterators hold
 * the object by plain pointer, so it must outlive them.
 */
#include "qvTypInfo.h"

#include <QMetaType>

#include <cstring>
#include <set>

namespace {

// A meta-object numbers inherited properties first, so those of QObject fill the lowest indexes
// and the first one after them has QObject's count as its index.
int FirstPublishedIndex()
{
    return QObject::staticMetaObject.propertyCount();
}

bool IsObjectPointer(const QMetaType& AType)
{
    return (AType.flags() & QMetaType::PointerToQObject) != 0;
}

// The ordinal value held by a variant of an ordinal type.
int64_t VariantToOrd(const QVariant& AValue)
{
    const QMetaType type = AValue.metaType();
    switch (type.id()) {
    case QMetaType::Bool:
        return AValue.toBool() ? 1 : 0;
    case QMetaType::QChar:
        return AValue.value<QChar>().unicode();
    case QMetaType::Char:
        // Going through unsigned char keeps the ordinal in 0 to 255: the byte 0xE9 gives 233 even
        // where char is signed.
        return static_cast<unsigned char>(AValue.value<char>());
    case QMetaType::Char16:
        return AValue.value<char16_t>();
    default:
        break;
    }
    // The enumeration's bytes are read directly at its own width and then widened by its
    // signedness. The single byte 0xFF gives 255 for an unsigned enumeration and -1 for a signed
    // one.
    if (type.flags() & QMetaType::IsEnumeration) {
        const void* data = AValue.constData();
        const bool isUnsigned = (type.flags() & QMetaType::IsUnsignedEnumeration) != 0;
        switch (type.sizeOf()) {
        case 1: {
            uint8_t v;
            std::memcpy(&v, data, 1);
            return isUnsigned ? int64_t(v) : int64_t(int8_t(v));
        }
        case 2: {
            uint16_t v;
            std::memcpy(&v, data, 2);
            return isUnsigned ? int64_t(v) : int64_t(int16_t(v));
        }
        case 4: {
            uint32_t v;
            std::memcpy(&v, data, 4);
            return isUnsigned ? int64_t(v) : int64_t(int32_t(v));
        }
        default: {
            int64_t v;
            std::memcpy(&v, data, 8);
            return v;
        }
        }
    }
    // An object's ordinal is its address, and 0 when none is assigned.
    if (IsObjectPointer(type))
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(AValue.value<QObject*>()));
    // What is left must convert to a number: the text "12" gives 12, while "x" or an invalid
    // variant raises.
    bool ok = false;
    const qlonglong result = AValue.toLongLong(&ok);
    if (!ok)
        throw EPropertyError(QStringLiteral("The value is not an ordinal number"));
    return result;
}

// A variant of exactly the property's type holding an ordinal value.
QVariant OrdToVariant(const QMetaType& AType, int64_t AValue)
{
    switch (AType.id()) {
    case QMetaType::Bool:
        return QVariant(AValue != 0);
    case QMetaType::QChar:
        return QVariant::fromValue(QChar(static_cast<char16_t>(AValue)));
    case QMetaType::Char16:
        return QVariant::fromValue(static_cast<char16_t>(AValue));
    default:
        break;
    }
    if (AType.flags() & QMetaType::IsEnumeration) {
        // The buffer has the full 8 bytes, and the variant copies only as many as the type's size.
        // For a one-byte enumeration, -1 is stored as 0xFF.
        unsigned char bytes[8] = {};
        const uint64_t raw = static_cast<uint64_t>(AValue);
        // Little-endian machines only: the low bytes of the value are its narrow form.
        std::memcpy(bytes, &raw, sizeof(raw));
        return QVariant(AType, bytes);
    }
    QVariant result = QVariant::fromValue(static_cast<qlonglong>(AValue));
    if (!result.convert(AType))
        throw EPropertyError(QStringLiteral("The value cannot be stored in a property of type %1")
                                 .arg(QString::fromLatin1(AType.name())));
    return result;
}

// Searches depth first: an object's own properties are all tried before the first sub-object is
// entered. ARead fetches the value and returns whether the search may stop there. An exception it
// raises ends the whole search and reaches the caller.
template <class T, class TRead>
bool DeepGet(QObject* AInstance, const QString& APropName, TTypeKinds AKinds, T& AValue, TRead ARead,
             std::set<const QObject*>& AVisited)
{
    // Objects may refer to each other, as a child does to its parent. Entering each one only once
    // per search keeps such a cycle from recursing without end.
    if (!AInstance || !AVisited.insert(AInstance).second)
        return false;
    for (TPublishedPropIterator it(AInstance, AKinds); !it.IsDone(); it.Next()) {
        TPublishedPropItem& item = it.CurrentItem();
        if (item.Name().compare(APropName, Qt::CaseInsensitive) == 0) {
            if (ARead(item, AValue))
                return true;
        }
    }
    // This second pass takes object properties whatever AKinds holds, since they are the way down
    // and not the match.
    for (TPublishedPropIterator it(AInstance, {TTypeKind::tkClass}); !it.IsDone(); it.Next()) {
        QObject* sub = nullptr;
        try {
            sub = it.CurrentItem().AsObject();
        } catch (const Exception&) {
            // A sub-object that cannot be read is passed over, and its siblings are still
            // searched.
            continue;
        }
        if (sub && DeepGet(sub, APropName, AKinds, AValue, ARead, AVisited))
            return true;
    }
    return false;
}

// Starts each search with an empty visited set, which the recursion then shares by reference.
template <class T, class TRead>
bool DeepGet(QObject* AInstance, const QString& APropName, TTypeKinds AKinds, T& AValue, TRead ARead)
{
    std::set<const QObject*> visited;
    return DeepGet(AInstance, APropName, AKinds, AValue, ARead, visited);
}

} // namespace

TTypeKind TypeKindOf(const QMetaProperty& AProperty)
{
    const QMetaType type = AProperty.metaType();
    // Flags come first because Qt counts a flag type as an enumeration type too; in the other
    // order sets would be reported as tkEnumeration.
    if (AProperty.isFlagType())
        return TTypeKind::tkSet;
    if (AProperty.isEnumType())
        return TTypeKind::tkEnumeration;
    switch (type.id()) {
    case QMetaType::Bool:
        return TTypeKind::tkEnumeration;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return TTypeKind::tkInteger;
    case QMetaType::Char:
        return TTypeKind::tkChar;
    case QMetaType::QChar:
    case QMetaType::Char16:
        return TTypeKind::tkWChar;
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TTypeKind::tkInt64;
    case QMetaType::Double:
    case QMetaType::Float:
        return TTypeKind::tkFloat;
    case QMetaType::QString:
        return TTypeKind::tkUString;
    case QMetaType::QByteArray:
        return TTypeKind::tkLString;
    case QMetaType::QVariant:
        return TTypeKind::tkVariant;
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return TTypeKind::tkDynArray;
    default:
        break;
    }
    // Catches enumerations that the class's meta-object does not list, which the tests by property
    // above miss.
    if (type.flags() & QMetaType::IsEnumeration)
        return TTypeKind::tkEnumeration;
    // Object pointers are pointers as well, so this test has to precede the general one for
    // tkPointer.
    if (IsObjectPointer(type))
        return TTypeKind::tkClass;
    if (type == QMetaType::fromType<TMethod>())
        return TTypeKind::tkMethod;
    if (type.flags() & QMetaType::IsPointer)
        return TTypeKind::tkPointer;
    // The remaining known types, such as QDateTime held as itself, count as records. A new kind
    // has to be tested above this line to be reached.
    if (type.isValid())
        return TTypeKind::tkRecord;
    return TTypeKind::tkUnknown;
}

// --- TPublishedPropItem ---------------------------------------------------------

TPublishedPropItem::TPublishedPropItem(QObject* AObject, const QString& APropName)
    : FObject(AObject), FPropInfo(TTypInfoUtils::FindProperty(AObject, APropName)), FTypeKind(TTypeKind::tkUnknown)
{
    // The look-up gives an invalid property for a null object as well as for an unknown name, so
    // both end in this error.
    if (!FPropInfo.isValid())
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(APropName));
    FTypeKind = TypeKindOf(FPropInfo);
}

// Takes the property as it is, without a validity check; callers look it up first.
TPublishedPropItem::TPublishedPropItem(QObject* AObject, const QMetaProperty& APropInfo)
    : FObject(AObject), FPropInfo(APropInfo), FTypeKind(TypeKindOf(APropInfo))
{
}

std::unique_ptr<TPublishedPropItem> TPublishedPropItem::Clone() const
{
    // Only the handle is duplicated: both items act on the same object.
    return std::make_unique<TPublishedPropItem>(FObject, FPropInfo);
}

QString TPublishedPropItem::Name() const
{
    return QString::fromLatin1(FPropInfo.name());
}

// AWhat brings its own article, as "an ordinal" gives "is not of an ordinal type".
void TPublishedPropItem::RequireKind(TTypeKinds AKinds, const char* AWhat) const
{
    if (!AKinds.Contains(FTypeKind))
        throw EPropertyError(QStringLiteral("Property %1 is not of %2 type").arg(Name(), QLatin1String(AWhat)));
}

// The setters all end here, so a read-only property and a refused value raise the same exception
// class with different messages.
void TPublishedPropItem::Write(const QVariant& AValue)
{
    if (!FPropInfo.isWritable())
        throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(Name()));
    if (!FPropInfo.write(FObject, AValue))
        throw EPropertyError(QStringLiteral("Property %1 cannot take the value").arg(Name()));
}

int64_t TPublishedPropItem::GetAsOrd() const
{
    // Object properties may be read as an ordinal, giving the address, but SetAsOrd leaves them
    // out, so an address cannot be written back as a number.
    RequireKind(tkOrdinal | TTypeKinds{TTypeKind::tkClass}, "an ordinal");
    return VariantToOrd(FPropInfo.read(FObject));
}

void TPublishedPropItem::SetAsOrd(int64_t AValue)
{
    RequireKind(tkOrdinal, "an ordinal");
    Write(OrdToVariant(FPropInfo.metaType(), AValue));
}

int64_t TPublishedPropItem::AsInt64() const
{
    // tkInt64 is not part of tkOrdinal, so GetAsOrd would reject a 64-bit property. This method
    // accepts both and passes the narrower kinds on.
    RequireKind(TTypeKinds{TTypeKind::tkInt64} | tkOrdinal, "an integer");
    if (FTypeKind != TTypeKind::tkInt64)
        return GetAsOrd();
    return FPropInfo.read(FObject).toLongLong();
}

void TPublishedPropItem::SetAsInt64(int64_t AValue)
{
    RequireKind(TTypeKinds{TTypeKind::tkInt64} | tkOrdinal, "an integer");
    if (FTypeKind != TTypeKind::tkInt64) {
        SetAsOrd(AValue);
        return;
    }
    Write(OrdToVariant(FPropInfo.metaType(), AValue));
}

double TPublishedPropItem::AsFloat() const
{
    RequireKind({TTypeKind::tkFloat}, "a floating-point");
    return FPropInfo.read(FObject).toDouble();
}

void TPublishedPropItem::SetAsFloat(double AValue)
{
    RequireKind({TTypeKind::tkFloat}, "a floating-point");
    QVariant value(AValue);
    // For a float property the double is narrowed here, so the value written has exactly the
    // property's type.
    value.convert(FPropInfo.metaType());
    Write(value);
}

QString TPublishedPropItem::AsStr() const
{
    RequireKind(tkStrings, "a string");
    const QVariant value = FPropInfo.read(FObject);
    // Byte arrays hold UTF-8 in both directions: SetAsStr encodes the way this decodes.
    if (value.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

void TPublishedPropItem::SetAsStr(const QString& AValue)
{
    RequireKind(tkStrings, "a string");
    if (FPropInfo.metaType().id() == QMetaType::QByteArray)
        Write(QVariant(AValue.toUtf8()));
    else
        Write(QVariant(AValue));
}

QObject* TPublishedPropItem::AsObject() const
{
    RequireKind({TTypeKind::tkClass}, "a class");
    return FPropInfo.read(FObject).value<QObject*>();
}

void TPublishedPropItem::SetAsObject(QObject* AValue)
{
    RequireKind({TTypeKind::tkClass}, "a class");
    QVariant value = QVariant::fromValue(AValue);
    // The conversion to the property's pointer type checks the object's actual class, so an object
    // of an unrelated class is refused before anything is written.
    if (!value.convert(FPropInfo.metaType()))
        throw EPropertyError(QStringLiteral("Property %1 cannot take an object of that class").arg(Name()));
    Write(value);
}

QObject* TPublishedPropItem::GetAsObject(const QMetaObject* AMinClass) const
{
    QObject* object = AsObject();
    // A null AMinClass accepts every class. With a class given, nullptr means either that nothing
    // is assigned or that the object is of another class.
    if (object && AMinClass && !object->metaObject()->inherits(AMinClass))
        return nullptr;
    return object;
}

TMethod TPublishedPropItem::GetAsMethod() const
{
    RequireKind({TTypeKind::tkMethod}, "a method");
    return FPropInfo.read(FObject).value<TMethod>();
}

void TPublishedPropItem::SetAsMethod(const TMethod& AValue)
{
    RequireKind({TTypeKind::tkMethod}, "a method");
    Write(QVariant::fromValue(AValue));
}

QVariant TPublishedPropItem::GetAsVariant() const
{
    const QVariant value = FPropInfo.read(FObject);
    // A Boolean keeps its type although its kind is tkEnumeration, because TryGetBoolProp accepts
    // nothing but a Bool variant.
    if (FTypeKind == TTypeKind::tkEnumeration && value.metaType().id() == QMetaType::Bool)
        return value;
    // Other enumerations and sets become plain int, which lets TryGetIntegerProp read them.
    if (FTypeKind == TTypeKind::tkEnumeration || FTypeKind == TTypeKind::tkSet)
        return QVariant::fromValue(static_cast<int>(VariantToOrd(value)));
    return value;
}

void TPublishedPropItem::SetAsVariant(const QVariant& AValue)
{
    switch (FTypeKind) {
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
        // Text for an enumeration is taken as a name only, so "2" raises unless it is a key. A
        // Boolean has no such names, and text for it goes to the numeric path below, where "1"
        // sets true.
        if (FPropInfo.metaType().id() != QMetaType::Bool && AValue.metaType().id() == QMetaType::QString) {
            // A name of the enumeration (or "A|B" for a set).
            bool ok = false;
            const QMetaEnum meta = FPropInfo.enumerator();
            const QByteArray key = AValue.toString().toUtf8();
            const int value =
                meta.isFlag() ? meta.keysToValue(key.constData(), &ok) : meta.keyToValue(key.constData(), &ok);
            if (!ok)
                throw EPropertyError(QStringLiteral("%1 is no value of property %2").arg(AValue.toString(), Name()));
            SetAsOrd(value);
            return;
        }
        SetAsOrd(VariantToOrd(AValue));
        return;
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
        // Going by the ordinal lets a character, an enumeration value or a number serve as the
        // source alike.
        SetAsOrd(VariantToOrd(AValue));
        return;
    default: {
        // Conversion changes a variant in place, hence the copy. A property declared as QVariant
        // takes the value with whatever type it has, and one of equal type needs no conversion.
        QVariant value = AValue;
        if (value.metaType() != FPropInfo.metaType() && FPropInfo.metaType().id() != QMetaType::QVariant &&
            !value.convert(FPropInfo.metaType()))
            throw EPropertyError(QStringLiteral("Property %1 cannot take the value").arg(Name()));
        Write(value);
    }
    }
}

// --- TPublishedPropIterator -----------------------------------------------------

TPublishedPropIterator::TPublishedPropIterator(QObject* AObject, TTypeKinds ATypeKinds)
{
    // A null object leaves the list empty, so IsDone is true from the start.
    if (!TTypInfoUtils::HasTypeInfo(AObject))
        return;
    const QMetaObject* meta = AObject->metaObject();
    // The count before filtering by kind is the upper limit, so the vector does not grow while it
    // is filled.
    FPropItems.reserve(static_cast<size_t>(std::max(0, meta->propertyCount() - FirstPublishedIndex())));
    // The list of properties is fixed here, but values are read only when an item is asked for
    // one, so changes made during a walk are seen.
    for (int i = FirstPublishedIndex(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (ATypeKinds.Contains(TypeKindOf(property)))
            FPropItems.emplace_back(AObject, property);
    }
}

// --- TTypInfoUtils --------------------------------------------------------------

bool TTypInfoUtils::HasTypeInfo(const QObject* AObject)
{
    return AObject != nullptr;
}

QMetaProperty TTypInfoUtils::FindProperty(const QObject* AInstance, const QString& APropName)
{
    if (!AInstance)
        return QMetaProperty();
    const QMetaObject* meta = AInstance->metaObject();
    const QByteArray name = APropName.toLatin1();
    for (int i = FirstPublishedIndex(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // The first match wins. As inherited properties have lower indexes, a base class's
        // property is found before one of the same name, apart from case, in a derived class.
        if (qstricmp(property.name(), name.constData()) == 0)
            return property;
    }
    return QMetaProperty();
}

QVariant TTypInfoUtils::TryGetPropValue(QObject* AInstance, const QString& APropName)
{
    try {
        const QMetaProperty property = FindProperty(AInstance, APropName);
        // Tested here because the item constructor that takes a QMetaProperty does not test it.
        if (!property.isValid())
            return QVariant();
        return TPublishedPropItem(AInstance, property).GetAsVariant();
    } catch (const Exception&) {
        return QVariant();
    }
}

void TTypInfoUtils::TrySetPropValue(QObject* AInstance, const QString& APropName, const QVariant& AValue)
{
    try {
        const QMetaProperty property = FindProperty(AInstance, APropName);
        if (property.isValid())
            TPublishedPropItem(AInstance, property).SetAsVariant(AValue);
    } catch (const Exception&) {
        // A try, as its callers ask: a value the property cannot take leaves it as it was.
    }
}

bool TTypInfoUtils::TryGetBoolProp(QObject* AInstance, const QString& APropName, bool ADefault)
{
    const QVariant value = TryGetPropValue(AInstance, APropName);
    // The type must be Bool exactly: an integer property holding 1 gives ADefault.
    return value.metaType().id() == QMetaType::Bool ? value.toBool() : ADefault;
}

int32_t TTypInfoUtils::TryGetIntegerProp(QObject* AInstance, const QString& APropName, int32_t ADefault)
{
    const QVariant value = TryGetPropValue(AInstance, APropName);
    // Nothing is converted from other types: a 64-bit property or a text holding "5" gives
    // ADefault.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return value.toInt();
    default:
        return ADefault;
    }
}

// Properties of 64-bit type do not match and the search goes on past them. A wider ordinal is cut
// to 32 bits, so an unsigned 4294967295 arrives as -1. When nothing is found APropValue keeps its
// old value.
bool TTypInfoUtils::DeepGetIntegerProp(QObject* AInstance, const QString& APropName, int32_t& APropValue)
{
    return DeepGet(AInstance, APropName, tkOrdinal, APropValue, [](TPublishedPropItem& AItem, int32_t& AValue) {
        AValue = AItem.AsInteger();
        return true;
    });
}

bool TTypInfoUtils::DeepGetOrdProp(QObject* AInstance, const QString& APropName, int64_t& APropValue)
{
    // Object properties match too and give their address. An unassigned one gives 0 and still
    // counts as found, unlike in DeepGetObjectProp.
    return DeepGet(AInstance, APropName, tkOrdinal | TTypeKinds{TTypeKind::tkClass}, APropValue,
                   [](TPublishedPropItem& AItem, int64_t& AValue) {
                       AValue = AItem.GetAsOrd();
                       return true;
                   });
}

bool TTypInfoUtils::DeepGetInt64Prop(QObject* AInstance, const QString& APropName, int64_t& APropValue)
{
    // Matches 64-bit properties alone, although AsInt64 itself would read the narrower ones too.
    return DeepGet(AInstance, APropName, {TTypeKind::tkInt64}, APropValue,
                   [](TPublishedPropItem& AItem, int64_t& AValue) {
                       AValue = AItem.AsInt64();
                       return true;
                   });
}

bool TTypInfoUtils::DeepGetFloatProp(QObject* AInstance, const QString& APropName, double& APropValue)
{
    return DeepGet(AInstance, APropName, {TTypeKind::tkFloat}, APropValue,
                   [](TPublishedPropItem& AItem, double& AValue) {
                       AValue = AItem.AsFloat();
                       return true;
                   });
}

bool TTypInfoUtils::DeepGetStrProp(QObject* AInstance, const QString& APropName, QString& APropValue)
{
    // Clearing first means that a failed search leaves an empty text and not the caller's earlier
    // one.
    APropValue.clear();
    return DeepGet(AInstance, APropName, tkStrings, APropValue, [](TPublishedPropItem& AItem, QString& AValue) {
        AValue = AItem.AsStr();
        return true;
    });
}

bool TTypInfoUtils::DeepGetVariantProp(QObject* AInstance, const QString& APropName, QVariant& APropValue)
{
    APropValue.clear();
    // Only properties declared as QVariant match; one of the same name with a concrete type is
    // passed over.
    return DeepGet(AInstance, APropName, {TTypeKind::tkVariant}, APropValue,
                   [](TPublishedPropItem& AItem, QVariant& AValue) {
                       AValue = AItem.GetAsVariant();
                       return true;
                   });
}

bool TTypInfoUtils::DeepGetMethodProp(QObject* AInstance, const QString& APropName, TMethod& APropValue)
{
    return DeepGet(AInstance, APropName, {TTypeKind::tkMethod}, APropValue,
                   [](TPublishedPropItem& AItem, TMethod& AValue) {
                       AValue = AItem.GetAsMethod();
                       return true;
                   });
}

bool TTypInfoUtils::DeepGetObjectProp(QObject* AInstance, const QString& APropName, QObject*& APropValue,
                                      const QMetaObject* AMinClass)
{
    // The first property of that name decides; an unassigned object or one of
    // another class answers false.
    bool found = false;
    // Found objects go into a local variable first, so APropValue changes only when the result is
    // true.
    QObject* value = nullptr;
    const bool matched = DeepGet(AInstance, APropName, {TTypeKind::tkClass}, value,
                                 [&found](TPublishedPropItem& AItem, QObject*& AValue) {
                                     found = true;
                                     AValue = AItem.AsObject();
                                     // Answering true even for an unassigned object stops the
                                     // search, so a property of the same name deeper down is not
                                     // taken instead.
                                     return true;
                                 });
    if (!matched || !found || !value)
        return false;
    if (AMinClass && !value->metaObject()->inherits(AMinClass))
        return false;
    APropValue = value;
    return true;
}
