#include "EventItemMapper.h"

#include "EventItemRec.h"
#include "qvDataMapperBase.h"

void TEventItemMapper::DoInsert(TDomainObject* AObject)
{
    TXoModificationTrackObjectMapperBase::DoInsert(AObject);
    UpdateHasSpecialItemInfo(AObject);
}

void TEventItemMapper::DoUpdate(TDomainObject* AObject)
{
    TXoModificationTrackObjectMapperBase::DoUpdate(AObject);
    UpdateHasSpecialItemInfo(AObject);
}

void TEventItemMapper::DoDelete(TDomainObject* AObject)
{
    TXoModificationTrackObjectMapperBase::DoDelete(AObject);
    UpdateHasSpecialItemInfo(AObject);
}

void TEventItemMapper::UpdateHasSpecialItemInfo(TDomainObject* AObject)
{
    auto* item = dynamic_cast<TEventItemRec*>(AObject);
    TDomainClass eventClass = TDomainClassRegistry::FindClass(QStringLiteral("TEvent"));
    if (!item || !eventClass || !TMapperRegistry::GetMapperClass(eventClass))
        return;
    IDataMapperSourcePtr mapper = TDataMapper::GetDataMapper(eventClass);
    if (auto* updater = dynamic_cast<IEventSpecialItemInfoUpdater*>(mapper->DataMapper()))
        updater->UpdateHasSpecialItemInfo(item->EventID());
}
