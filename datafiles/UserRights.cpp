/*
 * Answers what the logged-in user may do by reading the login of the open data file on each call,
 * so no rights are cached here. The plain rights go through CheckRight, which asks one member of a
 * TUserRightsRecord and can demand the right to edit data first. The record checks build on
 * CanEditInfoObject and add their own conditions, and their overloads with a key load the record
 * through CheckByKey. The one piece of state kept here is the installed information shower, which
 * ShowDenied uses.
 */
#include "UserRights.h"

#include "Format.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"

namespace {

// Empty until SetInfoShower fills it, and ShowDenied tests for that before calling.
TUserRightsInfoShower& InfoShower()
{
    static TUserRightsInfoShower shower;
    return shower;
}

// The logged-in user of the open data file, or nullptr.
const TXoLoginUserInfo* LoginUser(TXoDBFileBase*& ADBFile)
{
    // ADBFile is set even when the answer is null; callers use it only after a user came back.
    ADBFile = TXoDBFileBase::Sole(false);
    if (!ADBFile || !ADBFile->Active())
        return nullptr;
    return ADBFile->LoginUserInfo();
}

bool BoolField(const TDomainObject* AObject, const char* AFieldName)
{
    return AObject->FieldByName(QString::fromLatin1(AFieldName)).AsInteger() != 0;
}

int32_t IntegerField(const TDomainObject* AObject, const char* AFieldName)
{
    const TField& field = AObject->FieldByName(QString::fromLatin1(AFieldName));
    // A null key becomes NullID instead of a number that could equal a real user's key.
    return field.IsNull() ? NullID : field.AsInteger();
}

int32_t LoginUserID()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    return dbFile ? dbFile->UserID() : NullID;
}

} // namespace

std::optional<TUserRightsRecord> TUserRights::LoginUserRights()
{
    TXoDBFileBase* dbFile = nullptr;
    const TXoLoginUserInfo* user = LoginUser(dbFile);
    if (!user)
        return std::nullopt;
    // The cloud account ID takes part in telling whether the name is the administrator's.
    const bool sysdba = TXoDBFileBase::IsSYSDBA(user->Name, dbFile->CloudAccountID());
    return TUserRightsRecord(TUserRightsRecord::RightsOfUser(user->Rights, user->Super, sysdba));
}

TUserRightsInfoShower TUserRights::SetInfoShower(TUserRightsInfoShower AShower)
{
    TUserRightsInfoShower previous = std::move(InfoShower());
    // A moved-from function is in an unspecified state, so it is replaced at once.
    InfoShower() = std::move(AShower);
    return previous;
}

// ARight is the member of the rights record to ask. A user with the import right but without the
// right to edit data gets false from CanImportData, because ANeedsEditData is checked first.
bool TUserRights::CheckRight(bool (TUserRightsRecord::*ARight)() const, bool ANeedsEditData)
{
    const std::optional<TUserRightsRecord> rights = LoginUserRights();
    if (!rights)
        return false;
    if (ANeedsEditData && !rights->CanEditData())
        return false;
    return ((*rights).*ARight)();
}

bool TUserRights::CanAccessOtherUsersData()
{
    TXoDBFileBase* dbFile = nullptr;
    const TXoLoginUserInfo* user = LoginUser(dbFile);
    return user && (user->Super || TXoDBFileBase::IsSYSDBA(user->Name, dbFile->CloudAccountID()));
}

bool TUserRights::CanEditData()
{
    // Passing true would only ask the same right twice.
    return CheckRight(&TUserRightsRecord::CanEditData, false);
}

bool TUserRights::CanEditPublicData()
{
    return CheckRight(&TUserRightsRecord::CanEditPublicData, true);
}

bool TUserRights::CanEditOtherUsersData()
{
    return CheckRight(&TUserRightsRecord::CanEditOtherUsersData, true);
}

bool TUserRights::CanAssignTaskToOtherUsers()
{
    return CheckRight(&TUserRightsRecord::CanAssignTaskToOtherUsers, true);
}

bool TUserRights::CanEditGroup()
{
    return CheckRight(&TUserRightsRecord::CanEditGroup, true);
}

bool TUserRights::CanEditCategory()
{
    return CheckRight(&TUserRightsRecord::CanEditCategory, true);
}

bool TUserRights::CanImportData()
{
    return CheckRight(&TUserRightsRecord::CanImportData, true);
}

bool TUserRights::CanDeleteRecycleBinData()
{
    return CheckRight(&TUserRightsRecord::CanDeleteRecycleBinData, true);
}

bool TUserRights::CanEditTaskAssignedByOtherUser()
{
    return CheckRight(&TUserRightsRecord::CanEditTaskAssignedByOtherUser, true);
}

bool TUserRights::CanEditEventLabel()
{
    return CheckRight(&TUserRightsRecord::CanEditEventLabel, false);
}

bool TUserRights::CanEditTaskLabel()
{
    return CheckRight(&TUserRightsRecord::CanEditTaskLabel, false);
}

bool TUserRights::CanExportData()
{
    return CheckRight(&TUserRightsRecord::CanExportData, false);
}

bool TUserRights::CanPrintData()
{
    return CheckRight(&TUserRightsRecord::CanPrintData, false);
}

// ---- Record checks -----------------------------------------------------------------------------------

bool TUserRights::IsTask(const TDomainObject* AInfoObject)
{
    // The walk stops on a cycle of parents, as InheritsFrom does.
    int depth = 0;
    // The object's own class is tested first, then its ancestors, 64 classes at most.
    for (TDomainClass cls = AInfoObject->DomainClassType(); cls && depth < 64; cls = cls->ClassParent(), ++depth)
        if (cls->ClassName() == QLatin1String("TTask"))
            return true;
    return false;
}

void TUserRights::ShowDenied(const QString& AFormat, const TDomainObject* AInfoObject)
{
    // Without a record there is nothing to name.
    if (InfoShower() && AInfoObject)
        InfoShower()(Format(AFormat, AInfoObject->DisplayName()));
}

// On a saved private record last modified by user 7, user 7 passes, and user 9 passes only with
// the right to edit other users' data. Nobody passes without the right to edit data, not even for
// a new record.
bool TUserRights::CanEditInfoObject(TDomainObject* AInfoObject, bool AShowMessage)
{
    bool result = false;
    if (AInfoObject && CanEditData()) {
        if (AInfoObject->IsNew())
            result = true;
        else if (!BoolField(AInfoObject, "C_Private"))
            result = CanEditPublicData();
        else
            result = IntegerField(AInfoObject, "C_Modifier") == LoginUserID() || CanEditOtherUsersData();
    }
    if (!result && AShowMessage)
        ShowDenied(TXoRSStore::Sole()->EditDenyMsgFmt(), AInfoObject);
    return result;
}

bool TUserRights::CanDeleteInfoObject(TDomainObject* AInfoObject, bool AShowMessage)
{
    // Asked without a message, so that a refusal is told once, with the delete text. A true result
    // also proves that the object is not null, which the calls on it below depend on.
    bool result = CanEditInfoObject(AInfoObject, false);
    if (result && !AInfoObject->IsNew() && BoolField(AInfoObject, "C_DeletedFlag"))
        result = CanDeleteRecycleBinData();
    if (!result && AShowMessage)
        ShowDenied(TXoRSStore::Sole()->DeleteDenyMsgFmt(), AInfoObject);
    return result;
}

bool TUserRights::CanUnDeleteInfoObject(TDomainObject* AInfoObject, bool AShowMessage)
{
    bool result = CanEditInfoObject(AInfoObject, false);
    // A new object, or one that is no task, needs nothing beyond being editable.
    if (result && !AInfoObject->IsNew() && IsTask(AInfoObject))
        result = IntegerField(AInfoObject, "C_Modifier") == LoginUserID() || CanAssignTaskToOtherUsers();
    if (!result && AShowMessage)
        ShowDenied(TXoRSStore::Sole()->UnDeleteDenyMsgFmt(), AInfoObject);
    return result;
}

bool TUserRights::CanEditTask(TDomainObject* ATask, bool AShowMessage)
{
    bool result = CanEditInfoObject(ATask, false);
    // There is no exception for a new task: its C_Creator is compared too.
    if (result)
        result = IntegerField(ATask, "C_Creator") == LoginUserID() || CanEditTaskAssignedByOtherUser();
    if (!result && AShowMessage)
        ShowDenied(TXoRSStore::Sole()->EditDenyMsgFmt(), ATask);
    return result;
}

bool TUserRights::CheckByKey(TCheck ACheck, TDomainClass AInfoClass, int32_t AID, bool AShowMessage)
{
    // With nobody logged in the answer is false before the record is loaded, and no message is
    // shown even with AShowMessage.
    if (!AInfoClass || !LoginUserRights())
        return false;
    TDomainObjectPtr<> record = AInfoClass->Create(AID, false);
    return ACheck(record.get(), AShowMessage);
}

bool TUserRights::CanEditInfoObject(TDomainClass AInfoClass, int32_t AID, bool AShowMessage)
{
    // The lambda picks the overload that takes an object, and having no captures it converts to
    // the plain function pointer TCheck.
    return CheckByKey([](TDomainObject* AObject, bool AShow) { return CanEditInfoObject(AObject, AShow); }, AInfoClass,
                      AID, AShowMessage);
}

bool TUserRights::CanDeleteInfoObject(TDomainClass AInfoClass, int32_t AID, bool AShowMessage)
{
    return CheckByKey([](TDomainObject* AObject, bool AShow) { return CanDeleteInfoObject(AObject, AShow); },
                      AInfoClass, AID, AShowMessage);
}

bool TUserRights::CanUnDeleteInfoObject(TDomainClass AInfoClass, int32_t AID, bool AShowMessage)
{
    return CheckByKey([](TDomainObject* AObject, bool AShow) { return CanUnDeleteInfoObject(AObject, AShow); },
                      AInfoClass, AID, AShowMessage);
}

bool TUserRights::CanEditTask(TDomainClass AInfoClass, int32_t AID, bool AShowMessage)
{
    return CheckByKey([](TDomainObject* AObject, bool AShow) { return CanEditTask(AObject, AShow); }, AInfoClass, AID,
                      AShowMessage);
}
