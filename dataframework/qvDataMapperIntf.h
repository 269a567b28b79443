#pragma once

// What a domain object loads, saves, checks and deletes through: the mapper of
// its class wrapped for one operation. The mapper base (qvDataMapperBase)
// implements it; the mapper registry makes it for a class (TMapperRegistry::
// GetMapperSource).

#include "DataSetSource.h"

#include <cstdint>
#include <memory>

class TDataMapper;
class TDomainObject;

// The wrapped mapper of one operation; it frees the mapper with itself.
class IDataMapperSource {
public:
    virtual ~IDataMapperSource() = default;
    virtual TDataMapper* DataMapper() const = 0;
    virtual void Get(int32_t AKey, TDomainObject* AObject, bool AOnline) = 0;
    virtual void Save(TDomainObject* AObject) = 0;
    virtual void Delete(TDomainObject* AObject) = 0;
    virtual void CheckForSave(TDomainObject* AObject) = 0;
    virtual void CheckForDelete(TDomainObject* AObject) = 0;
    // CheckForDelete turned into an answer: false when it raised.
    virtual bool CanDelete(TDomainObject* AObject) = 0;
    virtual void CopyDataHolder(const IDataSetSourcePtr& ASource, const IDataSetSourcePtr& ADest,
                                bool ACopyOnlyModifedFields) = 0;
};
using IDataMapperSourcePtr = std::shared_ptr<IDataMapperSource>;
