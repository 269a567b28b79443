#pragma once

// What the user logged in to the open data file may do: edit data at all, edit,
// delete and undelete a given record, edit folders, categories and labels,
// assign and edit tasks of other users, import, export, print, empty the
// recycle bin. Every answer is false while no data file is open or nobody is
// logged in. The record checks can tell the user why a record is refused; the
// interface procedures that switch actions and controls off are in
// ui/UserRightsUI.
//
// The records checked are the record kinds' domain objects, whose rows carry
// C_Private, C_DeletedFlag (in the recycle bin), C_Creator and C_Modifier (the
// T_User keys of the creating and the last modifying user); tasks are objects
// of the class named "TTask" or of a class derived from it.

#include "UserRightsRecord.h"
#include "qvDomainBase.h"

#include <QString>

#include <functional>
#include <optional>

using TUserRightsInfoShower = std::function<void(const QString& AMessage)>;

class TUserRights {
public:
    TUserRights() = delete;

    // The user is a super user or the database administrator.
    static bool CanAccessOtherUsersData();
    static bool CanEditData();
    // The following need the right to edit data as well.
    static bool CanEditPublicData();
    static bool CanEditOtherUsersData();
    static bool CanAssignTaskToOtherUsers();
    static bool CanEditGroup();
    static bool CanEditCategory();
    static bool CanImportData();
    static bool CanDeleteRecycleBinData();
    static bool CanEditTaskAssignedByOtherUser();
    // These do not need the right to edit data.
    static bool CanEditEventLabel();
    static bool CanEditTaskLabel();
    static bool CanExportData();
    static bool CanPrintData();

    // ---- Record checks. With AShowMessage a refusal is told to the user (the
    // information shower) with the record's display name. The overloads with a
    // class and a key load that record, check it and free it.
    // A new record may be edited; a saved one that is not private needs the
    // right to edit public data; a saved private one must have been last
    // modified by the user, or needs the right to edit other users' data.
    static bool CanEditInfoObject(TDomainObject* AInfoObject, bool AShowMessage);
    static bool CanEditInfoObject(TDomainClass AInfoClass, int32_t AID, bool AShowMessage);
    // Editable, and when it lies in the recycle bin the right to delete from it.
    static bool CanDeleteInfoObject(TDomainObject* AInfoObject, bool AShowMessage);
    static bool CanDeleteInfoObject(TDomainClass AInfoClass, int32_t AID, bool AShowMessage);
    // Editable; a saved task must have been last modified by the user, or needs
    // the right to assign tasks to other users.
    static bool CanUnDeleteInfoObject(TDomainObject* AInfoObject, bool AShowMessage);
    static bool CanUnDeleteInfoObject(TDomainClass AInfoClass, int32_t AID, bool AShowMessage);
    // Editable as a record, and created by the user or the right to edit tasks
    // that other users created.
    static bool CanEditTask(TDomainObject* ATask, bool AShowMessage);
    static bool CanEditTask(TDomainClass AInfoClass, int32_t AID, bool AShowMessage);

    // The logged-in user's rights; no value while no file is open or nobody is
    // logged in.
    static std::optional<TUserRightsRecord> LoginUserRights();

    // Installs what tells the user of a refusal (the user interface installs
    // its information box) and answers the one installed before. Without one a
    // refusal is only answered.
    static TUserRightsInfoShower SetInfoShower(TUserRightsInfoShower AShower);

private:
    static bool CheckRight(bool (TUserRightsRecord::*ARight)() const, bool ANeedsEditData);
    static bool IsTask(const TDomainObject* AInfoObject);
    static void ShowDenied(const QString& AFormat, const TDomainObject* AInfoObject);
    using TCheck = bool (*)(TDomainObject*, bool);
    static bool CheckByKey(TCheck ACheck, TDomainClass AInfoClass, int32_t AID, bool AShowMessage);
};
