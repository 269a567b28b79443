#include "XoDataFilesRegistration.h"

#include "FileOptions.h"
#include "XoAccessDBFile.h"
#include "FirebirdKeyGenerator.h"
#include "OptionsNotificationMgr.h"
#include "XoAttachmentOptions.h"
#include "XoDataMapper.h"
#include "XoDBFileEncryption.h"
#include "XoDataSchema.h"
#include "Xo3FirebirdDBFileUpgrader.h"
#include "XoFirebirdDBFile.h"
#include "XoModulePasswords.h"
#include "XoRememberedPasswordManager.h"
#include "XoTimer.h"
#include "CloudServerCache.h"
#include "User.h"
#include "UserManager.h"

void RegisterXoDataFileUnits()
{
    TXoDBFileBase::RegisterSoleClass<TXo5FirebirdDBFile>();
    RegisterXo3FirebirdDBFileUpgrader();
    TFirebirdKeyGenerator::Register();
    TXoDataSchema::Register();
    RegisterXoMapperClasses();
    TXoDBFileEncryptionFacade::Register();
    TXoTimer::Register();
    TXoModulePasswords3X::Register();
    TXoSerializedPasswordsManager::Register();
    TFileOptions::Register();
    TOptionsNotificationMgr::Sole();
    TXoAttachmentOptions::Register();
    RegisterUserUnit();
    RegisterUserManagerUnit();
    RegisterCloudServerUnit();
    TXoRememberedPasswordManager::Register();
    RegisterXoAccessDBFileUnit();
}
