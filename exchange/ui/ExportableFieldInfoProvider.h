#pragma once

// The exportable fields of a kind: the kind's registered record-list page,
// made without owner only to be asked, answers for the grid settings of the
// chosen range. A page that answers itself (IExportableFieldInfoProvider) is
// asked; any other page answers by the base rule: the columns of the settings
// in their saved order that its table view holds, binds to a field and lets
// edit, then the comment (when the kind's comment column is "C_Comment") and
// the group, both without a grid column. A kind without page has none.

#include "ImportExportFieldInfo.h"

#include <cstdint>

class TInfoViewBaseForm;

class TExportableFieldInfoProvider : public IExportableFieldInfoProvider {
public:
    explicit TExportableFieldInfoProvider(int32_t AInfoTypeID) : FInfoTypeID(AInfoTypeID) {}

    void GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos) override;

    // The base rule over a page.
    static void GetBaseExportableFieldInfos(TInfoViewBaseForm& APage, TGridViewSetting* AGridViewSetting,
                                            TExportableFieldInfoDynArray& AInfos);

private:
    int32_t FInfoTypeID;
};
