#include "RecordsRegistration.h"

#include "CalendarMgr.h"
#include "Folder.h"
#include "GregorianCalendar.h"
#include "InfoTypes.h"
#include "LunarCalendar.h"
#include "RecordsDataFileServices.h"
#include "XoDBFileServices.h"
#include "qvMapperRegistry.h"

void RegisterRecordUnits()
{
    TLunarCalendar::Register();
    TGregorianCalendar::Register();
    TCalendarMgr::Register();
    TDomainClassRegistry::RegisterClass(TFolder::ClassType());
    TDomainClassRegistry::RegisterClass(TInfoType::ClassType());
    TMapperRegistry::RegisterMapperClass(TFolder::ClassType(), TFolderMapper::ClassType());
    TInfoTypeMgr::Sole(true);
    TXoDBFileServices::SetRecordModel(std::make_shared<TXoRecordModel>());
    TRecordsCalendarArithmetic::Install();
}

void UnregisterRecordUnits()
{
    TRecordsCalendarArithmetic::Uninstall();
    TXoDBFileServices::SetRecordModel(nullptr);
    TInfoTypeMgr::FreeSole();
    TCalendarMgr::Unregister();
    TGregorianCalendar::Unregister();
    TLunarCalendar::Unregister();
}
