#pragma once

// The class descriptor of domain objects (a class reference: name, parent,
// table and column names, factory), declared apart from the domain objects
// (qvDomainBase) so that the mapper registry, which the objects load and save
// through, can name a class. It is part of qvDomainBase: its members are
// defined in qvDomainBase.cpp, and QV_DOMAIN_CLASS (qvDomainBase.h) makes one
// per class.

#include "DataSetSource.h"

#include <QString>

#include <cstdint>
#include <memory>

class TDomainObject;
class TDomainClassInfo;

// The class of a domain object (a class reference).
using TDomainClass = const TDomainClassInfo*;

// Frees a domain object the way its owner must: BeforeDestruction, then delete.
struct TDomainObjectDeleter {
    void operator()(TDomainObject* AObject) const;
};
template <class T = TDomainObject> using TDomainObjectPtr = std::unique_ptr<T, TDomainObjectDeleter>;

// The descriptor of a domain class: its name, parent, the class functions that
// name its table and columns, and its factory. One static instance per class,
// made by QV_DOMAIN_CLASS.
class TDomainClassInfo {
public:
    using TClassFunction = QString (*)(TDomainClass AClass);
    using TNewInstance = TDomainObject* (*)();

    struct TClassFunctions {
        TClassFunction GetTableNameWithoutPrefix;
        TClassFunction GetTableName;
        TClassFunction GetActualTableName;
        TClassFunction GetPhysicalTableName;
        TClassFunction GetKeyFieldName;
        TClassFunction GetNameFieldName;
    };

    TDomainClassInfo(const QString& AClassName, TDomainClass AParent, const TClassFunctions& AFunctions,
                     TNewInstance ANewInstance);
    TDomainClassInfo(const TDomainClassInfo&) = delete;
    TDomainClassInfo& operator=(const TDomainClassInfo&) = delete;

    // The descriptor of T, whose class functions are the nearest ones T declares
    // or inherits.
    template <class T> static TDomainClassInfo Make(const char* AClassName, TDomainClass AParent);

    const QString& ClassName() const { return FClassName; }
    TDomainClass ClassParent() const { return FParent; }
    // This class or a descendant of AClass. The walk up the parents stops on a cycle.
    bool InheritsFrom(TDomainClass AClass) const;
    // False for a class whose objects cannot be made (an abstract class).
    bool CanCreate() const { return FNewInstance != nullptr; }

    // The class name without its first character ("TContact" gives "Contact").
    QString GetTableNameWithoutPrefix() const { return FFunctions.GetTableNameWithoutPrefix(this); }
    // The schema's table-name prefix and GetTableNameWithoutPrefix.
    QString GetTableName() const { return FFunctions.GetTableName(this); }
    // The name used in SQL statements (a per-user view in some descendants).
    QString GetActualTableName() const { return FFunctions.GetActualTableName(this); }
    // "T_" and GetTableNameWithoutPrefix, whatever the schema's prefix.
    QString GetPhysicalTableName() const { return FFunctions.GetPhysicalTableName(this); }
    // "%sID" and "%sName" with the schema's field-name prefix.
    QString GetKeyFieldName() const { return FFunctions.GetKeyFieldName(this); }
    QString GetNameFieldName() const { return FFunctions.GetNameFieldName(this); }

    // The constructors of the class (see TDomainObject). Raise EInvalidOperation
    // for a class whose objects cannot be made.
    TDomainObjectPtr<> Create(int32_t AKey, bool AOnline) const;
    TDomainObjectPtr<> Create(TDomainObject* ASource, bool AOnline) const;
    TDomainObjectPtr<> Create(const IDataSetSourcePtr& ADataHolder, bool AOwnsDataHolder, bool AOnline,
                              bool ADecodeDataHolder, bool AReadOnly) const;
    TDomainObjectPtr<> Create(const IDataSetSourcePtr& ADataHolder, int32_t AOriginalKey) const;

    // Makes an object of the class, loads the row of AKey and answers its Name
    // (or DisplayName); the object is freed also when an error passes.
    QString GetDomainObjectName(int32_t AKey) const;
    QString GetDomainObjectDisplayName(int32_t AKey) const;

private:
    TDomainObject* NewInstance() const;

    QString FClassName;
    TDomainClass FParent;
    TClassFunctions FFunctions;
    TNewInstance FNewInstance;
};
