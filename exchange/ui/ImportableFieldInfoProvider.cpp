/*
 * Looks up the class of the kind, then its page class, and lets a temporary page fill the list;
 * the list is cleared first, so a failed lookup leaves it empty.
 */
#include "ImportableFieldInfoProvider.h"

#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"

#include <QMenu>

#include <memory>

void TImportableFieldInfoProvider::GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields)
{
    AFields.clear();
    const TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(FInfoTypeID);
    if (infoClass == nullptr)
        return;
    const TInfoViewFormClass pageClass = TInfoViewBaseForm::GetInfoViewForm(infoClass);
    if (pageClass == nullptr)
        return;
    const std::unique_ptr<TInfoViewBaseForm> page(pageClass->Create(nullptr));
    page->GetImportableFields(AFields);
}
