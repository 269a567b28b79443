#pragma once

// A new record of a kind in the kind's default group, saved.

#include "InfoObject.h"
#include "InfoTypes.h"

#include <QString>

#include <functional>

// A new record of the kind AKind named AName in its default group, its other
// fields set by AFill (may be empty), saved; its key.
inline int32_t NewRecordInDefaultGroup(int32_t AKind, const QString& AName,
                                       const std::function<void(TInfoObject&)>& AFill)
{
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AKind);
    TDomainObjectPtr<> object = infoClass->DomainClass()->Create(NullID, false);
    auto* record = static_cast<TInfoObject*>(object.get());
    record->EnsureEditMode();
    record->FieldByName(infoClass->GetNameFieldName()).SetAsString(AName);
    record->Folders()->Clear();
    record->Folders()->Add(TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(AKind)});
    if (AFill)
        AFill(*record);
    record->Save();
    return record->Key();
}
