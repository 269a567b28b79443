#include "RecordsRegistration.h"

#include "AccessDBFileUpgrader.h"
#include "Attachment.h"
#include "CalendarMgr.h"
#include "CalendarRegistry.h"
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
#include "InfoObjectMapper.h"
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
#include "qvDataMapperBase.h"
#include "qvMapperRegistry.h"
#include "qvUtils.h"

// ---- TXoRecordModel --------------------------------------------------------------------------------------

QStringList TXoRecordModel::InfoTypeGUIDs()
{
    QStringList result;
    for (int32_t id = 1; id <= 11; ++id)
        result << TInfoClassInfo::InfoTypeGUIDOfInfoTypeID(id);
    return result;
}

QList<TXoCalendarSystemInfo> TXoRecordModel::CalendarSystems()
{
    // The Gregorian calendar first: new files number their calendar rows so.
    QList<TXoCalendarSystemInfo> result;
    for (const TGUID& guid : TCalendarRegistry::GetCalendarGUIDs())
        if (TCalendarRegistry::IsGregorianCalendar(guid))
            result.append({TqvUtils::GUIDToString(guid), true});
    for (const TGUID& guid : TCalendarRegistry::GetCalendarGUIDs())
        if (!TCalendarRegistry::IsGregorianCalendar(guid))
            result.append({TqvUtils::GUIDToString(guid), false});
    return result;
}

QList<TXoPasswordKindInfo> TXoRecordModel::PasswordKinds()
{
    QList<TXoPasswordKindInfo> result;
    for (TInfoClass kind : {TPassword::InfoClass(), TSoftRegCode::InfoClass(), TEmailAccount::InfoClass(),
                            TFTPAccount::InfoClass(), TFavoriteURL::InfoClass()})
        result.append({kind->GetTableName(), static_cast<const TPasswordObjectInfo*>(kind)->GetPasswordFieldNames()});
    return result;
}

std::optional<QString> TXoRecordModel::DecodeSecret(const QString& AStoredText, const QString& APassword)
{
    return TPasswordDataSetConverter::TryDecodeText(AStoredText, APassword, true);
}

QString TXoRecordModel::EncodeSecret(const QString& APlainText, const QString& APassword)
{
    return TPasswordDataSetConverter::EncodeText(APlainText, APassword, true);
}

QList<TXoInfoTypeInfo> TXoRecordModel::InfoTypes()
{
    QList<TXoInfoTypeInfo> result;
    TInfoTypeMgr* mgr = TInfoTypeMgr::Sole(false);
    if (!mgr)
        return result;
    for (int i = 0; i < mgr->Count(); ++i) {
        TInfoType* item = mgr->InfoTypes(i);
        if (TInfoClass infoClass = item->InfoClass())
            result.append({item->Key(), infoClass->InfoTypeName(), infoClass->ImageIndex()});
    }
    return result;
}

TDomainObjectPtr<> TXoRecordModel::CreateRecentlyVisitedViewSetting(int32_t AInfoTypeID)
{
    return TViewSetting::Create(AInfoTypeID, TViewSettingType::vstRecentlyVisited, NullID, false);
}

namespace {

// What records ask of the contacts, the folders, the record mapper, the kinds
// and the custom fields.
class TInfoObjectAssociates : public IInfoObjectAssociates {
public:
    TDomainClass ContactClass() override { return TContact::ClassType(); }
    TDomainClass FolderClass() override { return TFolder::ClassType(); }
    void GetFolder(int32_t AID, QString& AName, bool& AIsDefault) override
    {
        TDomainObjectPtr<TFolder> folder = TFolder::Create(AID, false);
        AName = folder->Name();
        AIsDefault = folder->IsDefault();
    }
    void LoadInfoContacts(TInfoContacts* AList) override
    {
        IDataMapperSourcePtr source = TDataMapper::GetDataMapper(AList->InfoObject()->DomainClassType());
        if (auto* mapper = dynamic_cast<TInfoObjectMapper*>(source->DataMapper()))
            mapper->GetInfoContacts(AList);
        else
            TInfoObjectMapper::FillInfoContacts(AList);
    }
    void LoadInfoFolders(TInfoFolders* AList) override
    {
        IDataMapperSourcePtr source = TDataMapper::GetDataMapper(AList->InfoObject()->DomainClassType());
        if (auto* mapper = dynamic_cast<TInfoObjectMapper*>(source->DataMapper()))
            mapper->GetInfoFolders(AList);
        else
            TInfoObjectMapper::FillInfoFolders(AList);
    }
    void GetDefaultFolder(int32_t AInfoTypeID, int32_t& AID, QString& AName) override
    {
        const TDefaultFolderInfo folder = TInfoTypeMgr::Sole()->GetDefaultFolder(AInfoTypeID);
        AID = folder.ID;
        AName = folder.Name;
    }
    QStringList YesNoFieldsIn(int32_t AInfoTypeID, const TDataSet& ARow) override
    {
        return TCustomFieldManager::Sole()->YesNoFieldsIn(AInfoTypeID, ARow);
    }
};

} // namespace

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
    TInfoObject::SetAssociates(std::make_shared<TInfoObjectAssociates>());
    TInfoTypeMgr::SetDefaultFoldersReader(
        [](TqvConnectionBase* AConn) { return TFolderGateway::FindAllDefaults(TqvDataSetType::dstOffline, AConn); });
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
    TInfoTypeMgr::SetDefaultFoldersReader(nullptr);
    TInfoObject::SetAssociates(nullptr);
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
