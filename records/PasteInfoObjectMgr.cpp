#include "PasteInfoObjectMgr.h"

#include "DateTimeCore.h"
#include "Folder.h"
#include "InfoObject.h"
#include "InfoTypes.h"
#include "XoDataGateway.h"
#include "qvSole.h"

#include <QVariant>

namespace {

TSoleHolder<TPasteInfoObjectMgr>& Holder()
{
    static TSoleHolder<TPasteInfoObjectMgr> holder;
    return holder;
}

} // namespace

TPasteInfoObjectMgr* TPasteInfoObjectMgr::Sole(bool ACreate)
{
    return Holder().Get(ACreate);
}

void TPasteInfoObjectMgr::FreeSole()
{
    Holder().Free();
}

void TPasteInfoObjectMgr::BeforePaste(TDomainObject* ADomainObject)
{
    auto* info = dynamic_cast<TInfoObject*>(ADomainObject);
    if (!info)
        return;
    TInfoClass infoClass = info->InfoClassType();

    const TDateTime now = Now();
    info->SetCreationTime(now);
    info->SetLastModificationTime(now);
    info->SetDeletedFlag(false);

    TInfoFolders* folders = info->Folders();
    if (FDefaultFolderID != NullID && !folders->ContainsID(FDefaultFolderID)) {
        folders->Clear();
        folders->Add(FDefaultFolderID);
    } else {
        for (int i = folders->Count() - 1; i >= 0; --i)
            if (!TXoDataGateway::ContainsDomainObject(TFolder::ClassType(), folders->Folders(i)->ID()))
                folders->Delete(i);
        if (folders->Count() == 0) {
            const int32_t defaultFolderID = TInfoTypeMgr::Sole()->GetDefaultFolderID(info->InfoTypeID());
            if (defaultFolderID != NullID)
                folders->Add(defaultFolderID, TInfoTypeMgr::GetDefaultFolderName(infoClass), true);
        }
    }

    if (infoClass->CanShowAsTreeView() && info->ParentID() != NullID) {
        TDomainObjectPtr<> parent = infoClass->DomainClass()->Create(info->ParentID(), false);
        auto* parentInfo = dynamic_cast<TInfoObject*>(parent.get());
        if (!parentInfo || parentInfo->IsNew() || parentInfo->DeletedFlag())
            info->SetParentID(NullID);
    }

    const QString orderField = infoClass->GetOrderFieldName();
    if (!orderField.isEmpty())
        info->FieldByName(orderField).Clear();
}
