#include "XoDataFilesRegistration.h"

#include "FirebirdKeyGenerator.h"
#include "XoDataMapper.h"
#include "XoDataSchema.h"
#include "XoFirebirdDBFile.h"

void RegisterXoDataFileUnits()
{
    TXoDBFileBase::RegisterSoleClass<TXo5FirebirdDBFile>();
    TFirebirdKeyGenerator::Register();
    TXoDataSchema::Register();
    RegisterXoMapperClasses();
}
