/*
 * Writes one source view's grid and general texts to other views of its record kind. The public
 * Apply methods choose the targets, by folder, by scope or by walking the folder tree, and each
 * target ends in CopyTo, which saves it. The source is a bare pointer shared by all methods, so it
 * must outlive the manager.
 */
#include "ViewSettingManager.h"

#include "DataSet.h"
#include "Folder.h"
#include "InfoTypes.h"

#include <QMenu>

#include <vector>

namespace {

// The keys of the folder rows, read before anything is written.
std::vector<int32_t> FolderKeys(const IDataSetSourcePtr& ARows)
{
    std::vector<int32_t> keys;
    for (ARows->First(); !ARows->Eof(); ARows->Next())
        keys.push_back(ARows->FieldByName(QStringLiteral("C_ID")).AsInteger());
    return keys;
}

} // namespace

TViewSettingManager::TViewSettingManager(TViewSetting* AViewSetting) : FViewSetting(AViewSetting) {}

void TViewSettingManager::CopyTo(TViewSetting* ATarget)
{
    ATarget->SetGridViewSetting(FViewSetting->GridViewSetting());
    ATarget->SetGeneralViewSetting(FViewSetting->GeneralViewSetting());
    ATarget->Save();
}

void TViewSettingManager::ApplyToView(int32_t AFolderID)
{
    // Both the type and the folder must match: a source of another scope is still copied to the
    // folder, whatever its own FolderID says.
    if (FViewSetting->ViewSettingType() == TViewSettingType::vstInfoFolder && FViewSetting->FolderID() == AFolderID)
        return;
    TDomainObjectPtr<TViewSetting> target =
        TViewSetting::Create(FViewSetting->InfoTypeID(), TViewSettingType::vstInfoFolder, AFolderID, false);
    CopyTo(target.get());
}

void TViewSettingManager::ApplyToView(TViewSettingType AViewSettingType)
{
    if (FViewSetting->ViewSettingType() == AViewSettingType)
        return;
    TDomainObjectPtr<TViewSetting> target =
        TViewSetting::Create(FViewSetting->InfoTypeID(), AViewSettingType, NullID, false);
    CopyTo(target.get());
}

void TViewSettingManager::ApplyToSubFoldersViews(int32_t AParentFolderID)
{
    // The parent counts as met from the start, so a cycle cannot lead back to it: with 5 above 7
    // and 7 above 5, a start at 5 changes 7 alone.
    std::set<int32_t> seen{AParentFolderID};
    ApplySubFolders(AParentFolderID, seen);
}

void TViewSettingManager::ApplySubFolders(int32_t AParentFolderID, std::set<int32_t>& ASeen)
{
    // The keys are copied out first, so no row set is being walked while views are saved and
    // deeper levels are read.
    const std::vector<int32_t> children = FolderKeys(
        TFolderGateway::FindChildren(FViewSetting->InfoTypeID(), AParentFolderID, TqvDataSetType::dstOffline));
    for (const int32_t child : children) {
        if (!ASeen.insert(child).second)
            continue;
        ApplyToView(child);
        ApplySubFolders(child, ASeen);
    }
}

void TViewSettingManager::ApplyToAllSubFoldersViews()
{
    ApplyToSubFoldersViews(FViewSetting->FolderID());
}

void TViewSettingManager::ApplyToAllCongenerViews()
{
    const std::vector<int32_t> folders =
        FolderKeys(TFolderGateway::FindAllByInfoTypeID(FViewSetting->InfoTypeID(), TqvDataSetType::dstOffline));
    for (const int32_t folder : folders)
        ApplyToView(folder);
    // If the source has one of these scopes, that call returns without copying, as the loop does
    // for the source's own folder.
    ApplyToView(TViewSettingType::vstAllInfos);
    ApplyToView(TViewSettingType::vstDeletedInfos);
    ApplyToView(TViewSettingType::vstFindResults);
}

void TViewSettingManager::RestoreToDefault()
{
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(FViewSetting->InfoTypeID());
    const IInfoViewFormClass* form = TViewSetting::InfoViewForm(infoClass);
    // Without a list page the grid text becomes empty, and without a record class the general
    // settings come from a default-built record.
    FViewSetting->SetGridViewSetting(form ? form->GetDefaultGridViewSetting() : QString());
    FViewSetting->SetGeneralViewSetting(TGeneralViewSetting::GetDefaultAsString(
        infoClass ? infoClass->DefaultGeneralViewSetting() : TGeneralViewSettingRec()));
    FViewSetting->Save();
}
