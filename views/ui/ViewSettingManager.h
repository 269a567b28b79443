#pragma once

// Copies one saved view's settings (its grid and general texts) to other saved
// views of the same record kind and user, and restores a view to the defaults
// of its kind's list page.

#include "ViewSetting.h"

#include <cstdint>
#include <set>

class TViewSettingManager {
public:
    // The source view is not owned.
    explicit TViewSettingManager(TViewSetting* AViewSetting);

    // The kind's view of the group (unless it is the source itself): made when
    // none is stored, given the source's texts and saved.
    void ApplyToView(int32_t AFolderID);
    // The kind's view of that scope (unless the source has that scope).
    void ApplyToView(TViewSettingType AViewSettingType);
    // Each sub-group of the parent, then its own sub-groups (depth first). A
    // group met before (a parent cycle in a damaged file) is passed over.
    void ApplyToSubFoldersViews(int32_t AParentFolderID);
    // From the source's group down.
    void ApplyToAllSubFoldersViews();
    // Every group of the kind, then the all-records, recycle-bin and
    // search-result views.
    void ApplyToAllCongenerViews();
    // The source takes its kind's defaults and is saved.
    void RestoreToDefault();

private:
    void ApplySubFolders(int32_t AParentFolderID, std::set<int32_t>& ASeen);
    void CopyTo(TViewSetting* ATarget);

    TViewSetting* FViewSetting;
};
