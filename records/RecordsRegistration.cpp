#include "RecordsRegistration.h"

#include "AccessDBFileUpgrader.h"
#include "Attachment.h"
#include "CalendarMgr.h"
#include "Contact.h"
#include "ContactMapper.h"
#include "ContactPhotoObject.h"
#include "CustomFields.h"
#include "Diary.h"
#include "DiaryMapper.h"
#include "Event.h"
#include "EventMapper.h"
#include "EventItem.h"
#include "EventItemMapper.h"
#include "EventLabel.h"
#include "Folder.h"
#include "GregorianCalendar.h"
#include "InfoTypes.h"
#include "LunarCalendar.h"
#include "Note.h"
#include "NoteMapper.h"
#include "PasswordKinds.h"
#include "RecordsDataFileServices.h"
#include "StickyNote.h"
#include "StickyNoteMapper.h"
#include "Reminder.h"
#include "ReminderManager.h"
#include "Task.h"
#include "TaskLabel.h"
#include "TaskMapper.h"
#include "ViewSetting.h"
#include "XoDBFileServices.h"
#include "qvMapperRegistry.h"

void RegisterRecordUnits()
{
    TLunarCalendar::Register();
    TGregorianCalendar::Register();
    TCalendarMgr::Register();
    TDomainClassRegistry::RegisterClass(TFolder::ClassType());
    TDomainClassRegistry::RegisterClass(TInfoType::ClassType());
    TDomainClassRegistry::RegisterClass(TContact::ClassType());
    TInfoTypeRegistry::RegisterInfoType(TContact::InfoClass());
    TDomainClassRegistry::RegisterClass(TContactPhotoObject::ClassType());
    TMapperRegistry::RegisterMapperClass(TContactPhotoObject::ClassType(), TContactPhotoMapper::ClassType());
    TMapperRegistry::RegisterMapperClass(TContact::ClassType(), TContactMapper::ClassType());
    TMapperRegistry::RegisterMapperClass(TFolder::ClassType(), TFolderMapper::ClassType());
    TDomainClassRegistry::RegisterClass(TEventLabel::ClassType());
    TDomainClassRegistry::RegisterClass(TTaskLabel::ClassType());
    TMapperRegistry::RegisterMapperClass(TEventLabel::ClassType(), TEventLabelMapper::ClassType());
    TMapperRegistry::RegisterMapperClass(TTaskLabel::ClassType(), TTaskLabelMapper::ClassType());
    TDomainClassRegistry::RegisterClass(TNote::ClassType());
    TDomainClassRegistry::RegisterClass(TDiary::ClassType());
    TMapperRegistry::RegisterMapperClass(TNote::ClassType(), TNoteMapper::ClassType());
    TMapperRegistry::RegisterMapperClass(TDiary::ClassType(), TDiaryMapper::ClassType());
    TInfoTypeRegistry::RegisterInfoType(TDiary::InfoClass());
    TInfoTypeRegistry::RegisterInfoType(TNote::InfoClass());
    RegisterPasswordKinds();
    TDomainClassRegistry::RegisterClass(TAttachment::ClassType());
    TMapperRegistry::RegisterMapperClass(TAttachment::ClassType(), TAttachmentMapper::ClassType());
    TDomainClassRegistry::RegisterClass(TViewSetting::ClassType());
    TInfoObjectMapper::SetRecentlyVisitedRecordIDs(std::make_shared<TRecentlyVisitedRecordIDs>());
    TDomainClassRegistry::RegisterClass(TStickyNote::ClassType());
    TMapperRegistry::RegisterMapperClass(TStickyNote::ClassType(), TStickyNoteMapper::ClassType());
    TInfoTypeRegistry::RegisterInfoType(TStickyNote::InfoClass());
    TDomainClassRegistry::RegisterClass(TReminder::ClassType());
    TMapperRegistry::RegisterMapperClass(TReminder::ClassType(), TReminderMapper::ClassType());
    TReminderManager::Register();
    TDomainClassRegistry::RegisterClass(TEventItem::ClassType());
    TMapperRegistry::RegisterMapperClass(TEventItem::ClassType(), TEventItemMapper::ClassType());
    TDomainClassRegistry::RegisterClass(TTask::ClassType());
    TMapperRegistry::RegisterMapperClass(TTask::ClassType(), TTaskMapper::ClassType());
    TInfoTypeRegistry::RegisterInfoType(TTask::InfoClass());
    TDomainClassRegistry::RegisterClass(TEvent::ClassType());
    TMapperRegistry::RegisterMapperClass(TEvent::ClassType(), TEventMapper::ClassType());
    TInfoTypeRegistry::RegisterInfoType(TEvent::InfoClass());
    TInfoTypeMgr::Sole(true);
    TXoDBFileServices::SetRecordModel(std::make_shared<TXoRecordModel>());
    TRecordsCalendarArithmetic::Install();
    TRecordsCustomFields::Install();
    TAccessDBFileUpgrader::Register();
}

void UnregisterRecordUnits()
{
    TAccessDBFileUpgrader::Unregister();
    TRecordsCustomFields::Uninstall();
    TRecordsCalendarArithmetic::Uninstall();
    TReminderManager::Unregister();
    TXoDBFileServices::SetRecordModel(nullptr);
    TInfoObjectMapper::SetRecentlyVisitedRecordIDs(nullptr);
    TInfoTypeMgr::FreeSole();
    TInfoTypeRegistry::UnregisterInfoType(TTask::InfoClass());
    TInfoTypeRegistry::UnregisterInfoType(TEvent::InfoClass());
    TInfoTypeRegistry::UnregisterInfoType(TStickyNote::InfoClass());
    UnregisterPasswordKinds();
    TInfoTypeRegistry::UnregisterInfoType(TNote::InfoClass());
    TInfoTypeRegistry::UnregisterInfoType(TDiary::InfoClass());
    TInfoTypeRegistry::UnregisterInfoType(TContact::InfoClass());
    TCalendarMgr::Unregister();
    TGregorianCalendar::Unregister();
    TLunarCalendar::Unregister();
}
