// The record-list page's commands: new, edit, delete and restore records,
// child and sibling records and the tree moves, copy to a group, groups,
#include "BusyCursors.h"
// categories and related contacts, moving records dropped on a group, the
// private flag and the modifier, attachments and file links, the comment's
// import from and export to files, and the edit commands over the record
// clipboard.

#include "InfoViewBaseFrm.h"

#include "AppInfo.h"
#include "DataSet.h"
#include "DomainClipboard.h"
#include "EditInfoForm.h"
#include "Exception.h"
#include "Folder.h"
#include "Format.h"
#include "FormatDateTime.h"
#include "InfoObjectMapper.h"
#include "InfoPickerForms.h"
#include "PasteInfoObjectMgr.h"
#include "UserRights.h"
#include "XoDataGateway.h"
#include "XoModificationTrackObject.h"
#include "XoMultiLang.h"
#include "XoOpPrompts.h"
#include "XoOtherUserDeletedRecordMgr.h"
#include "qvDBTreeList.h"
#include "qvDialogFactory.h"
#include "qvDialogs.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvMsgBoxUtils.h"
#include "qvRichViewUtils.h"
#include "qvUIUtils.h"
#include "qvUpdatesLock.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryFile>

#include <memory>

namespace {

// Runs a procedure when it goes, also when an error passes.
class TOnScopeExit {
public:
    // The guard is made right after the state it undoes has been changed. Several guards in one
    // scope run in reverse order of creation, so the innermost state is put back first.
    explicit TOnScopeExit(std::function<void()> AProc) : FProc(std::move(AProc)) {}
    ~TOnScopeExit()
    {
        // A destructor that lets an exception out ends the program, above all while another
        // exception is already unwinding the stack. A failing clean-up is therefore reported here,
        // and the error that ended the command travels on unchanged.
        try {
            FProc();
        } catch (...) {
            ReportHandledError(QStringLiteral("TInfoViewBaseForm command clean-up"));
        }
    }
    // A copy would run the same procedure a second time, for example calling EnableControls twice
    // for one DisableControls.
    TOnScopeExit(const TOnScopeExit&) = delete;
    TOnScopeExit& operator=(const TOnScopeExit&) = delete;

private:
    std::function<void()> FProc;
};

// Whether two column values differ, as variants compare: Null differs from
// every value, Booleans compare as truth values and numbers as numbers.
bool ValuesDiffer(const QVariant& AOld, const QVariant& ANew)
{
    // Two Nulls count as equal. Null against false counts as different, although both would read
    // as false, so setting an empty column to false is still a change.
    if (AOld.isNull() || ANew.isNull())
        return AOld.isNull() != ANew.isNull();
    // One Boolean side is enough to compare truth values, because a flag column may hold a number
    // while the new value is a bool: a stored 1 against true is no difference, a stored 0 is.
    if (AOld.typeId() == QMetaType::Bool || ANew.typeId() == QMetaType::Bool)
        return AOld.toBool() != ANew.toBool();
    bool oldIsNumber = false;
    bool newIsNumber = false;
    const double oldNumber = AOld.toDouble(&oldIsNumber);
    const double newNumber = ANew.toDouble(&newIsNumber);
    if (oldIsNumber && newIsNumber && AOld.typeId() != QMetaType::QString && ANew.typeId() != QMetaType::QString)
        return oldNumber != newNumber;
    return AOld != ANew;
}

QWidget* MainWindow()
{
    return TUIUtils::MainForm();
}

// The record object a single-record command works on, freed afterwards when
// it is not the list's own.
class TActualFocusedInfoObject {
public:
    // AObject may be the list's own focused object or a separately loaded one, and only the
    // pointer comparison tells them apart. The list's object stays with the list, and a different
    // one is taken over and freed with this holder. Null is accepted, so callers test Get() before
    // using it.
    TActualFocusedInfoObject(TInfoObject* AObject, TInfoObject* AFocused) : FObject(AObject)
    {
        if (AObject && AObject != AFocused)
            FOwned.reset(AObject);
    }
    TInfoObject* Get() const { return FObject; }

private:
    TInfoObject* FObject;
    TDomainObjectPtr<TInfoObject> FOwned;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Whether the commands apply

bool TInfoViewBaseForm::CanInsertInfo()
{
    // This and the similar tests below answer no while the page has no controller. The Do methods
    // call FInfoViewController without testing it, so they rely on this answer having been asked
    // first.
    return FInfoViewController && FInfoViewController->CanInsertInfo();
}

bool TInfoViewBaseForm::CanOpenEditForms()
{
    return FInfoViewController && FInfoViewController->CanOpenEditForms();
}

bool TInfoViewBaseForm::CanEditInfo()
{
    return FInfoViewController && FInfoViewController->CanEditInfo();
}

bool TInfoViewBaseForm::CanDeleteInfo()
{
    return FInfoViewController && FInfoViewController->CanDeleteInfo();
}

// Decided by the page itself and not by the controller: restoring applies only while the list
// shows deleted records and something is selected.
bool TInfoViewBaseForm::CanUndeleteInfo()
{
    return FInfoViewDataSet && FShowDeletedInfos && HasSelectedRecord();
}

bool TInfoViewBaseForm::CanInsertChildInfo()
{
    return FInfoViewController && FInfoViewController->CanInsertChildInfo();
}

bool TInfoViewBaseForm::CanInsertSameLevelInfo()
{
    return FInfoViewController && FInfoViewController->CanInsertSameLevelInfo();
}

bool TInfoViewBaseForm::CanIndent()
{
    return FInfoViewController && FInfoViewController->CanIndent();
}

bool TInfoViewBaseForm::CanOutdent()
{
    return FInfoViewController && FInfoViewController->CanOutdent();
}

// Moves by hand apply only while no column sorts the list. Under a sort the column values decide
// where a row stands, so a changed position among siblings would not show.
bool TInfoViewBaseForm::CanMoveUp()
{
    return SortedItemCount() == 0 && FInfoViewController && FInfoViewController->CanMoveUp();
}

bool TInfoViewBaseForm::CanMoveDown()
{
    return SortedItemCount() == 0 && FInfoViewController && FInfoViewController->CanMoveDown();
}

bool TInfoViewBaseForm::CanCopyInfoTo()
{
    return CanEditInfo();
}

bool TInfoViewBaseForm::CanSetInfoFolders()
{
    return CanEditInfo();
}

bool TInfoViewBaseForm::CanSetInfoCategories()
{
    return CanEditInfo();
}

bool TInfoViewBaseForm::CanSetInfoContacts()
{
    return CanEditInfo();
}

bool TInfoViewBaseForm::CanInsertAttachFile()
{
    // Attaching takes exactly one record, the focused one, and not from the list of deleted
    // records. The rights test gets false as its second argument here, while the commands that go
    // on to change a record pass true.
    if (FShowDeletedInfos || !SelectedFocusedRecordOnly())
        return false;
    TInfoObject* focused = FocusedInfoObject();
    return focused && TUserRights::CanEditInfoObject(focused, false);
}

bool TInfoViewBaseForm::ShowUndeleteInfoAction()
{
    return FShowDeletedInfos;
}

bool TInfoViewBaseForm::ShowImportExportFileAction()
{
    return false;
}

QString TInfoViewBaseForm::GetInsertInfoCaption()
{
    return Format(TXoRSStore::Sole()->InsertInfoCaptionFmt(), GetInfoClass()->InfoTypeName());
}

QString TInfoViewBaseForm::GetImportFromFileCaption()
{
    return Format(TXoRSStore::Sole()->ImportFileToNewInfoCaptionFmt(), GetInfoClass()->InfoTypeName());
}

QString TInfoViewBaseForm::GetExportToFileCaption()
{
    return Format(TXoRSStore::Sole()->ExportInfoToFileCaptionFmt(), GetInfoClass()->InfoTypeName());
}

// Both group IDs are ignored, so the answer is the same for every target. Whether a drop changes
// anything for a particular record is settled later in MoveInfoObjectToFolder.
bool TInfoViewBaseForm::CanMoveSelectedInfoObjectToFolder(int32_t, int32_t)
{
    return CanSetInfoFolders();
}

// ---------------------------------------------------------------------------------------------
// The public commands

void TInfoViewBaseForm::InsertInfo()
{
    if (CanInsertInfo())
        DoInsertInfo();
}

void TInfoViewBaseForm::EditInfo()
{
    if (CanEditInfo())
        DoEditInfo();
}

void TInfoViewBaseForm::DeleteInfo()
{
    if (CanDeleteInfo())
        DoDeleteInfo();
}

void TInfoViewBaseForm::UndeleteInfo()
{
    if (CanUndeleteInfo())
        DoUndeleteInfo();
}

void TInfoViewBaseForm::InsertChildInfo()
{
    if (CanInsertChildInfo())
        DoInsertChildInfo();
}

void TInfoViewBaseForm::InsertSameLevelInfo()
{
    if (CanInsertSameLevelInfo())
        DoInsertSameLevelInfo();
}

void TInfoViewBaseForm::Indent()
{
    if (CanIndent())
        DoIndent();
}

void TInfoViewBaseForm::Outdent()
{
    if (CanOutdent())
        DoOutdent();
}

void TInfoViewBaseForm::MoveUp()
{
    if (CanMoveUp())
        DoMoveUp();
}

void TInfoViewBaseForm::MoveDown()
{
    if (CanMoveDown())
        DoMoveDown();
}

void TInfoViewBaseForm::CopyInfoTo()
{
    if (CanCopyInfoTo())
        DoCopyInfoTo();
}

void TInfoViewBaseForm::SetInfoFolders()
{
    if (CanSetInfoFolders())
        DoSetInfoFolders();
}

void TInfoViewBaseForm::SetInfoCategories()
{
    if (CanSetInfoCategories())
        DoSetInfoCategories();
}

void TInfoViewBaseForm::SetInfoContacts()
{
    if (CanSetInfoContacts())
        DoSetInfoContacts();
}

void TInfoViewBaseForm::InsertAttachFile()
{
    if (CanInsertAttachFile())
        InsertFiles(true);
}

void TInfoViewBaseForm::InsertLinkToFile()
{
    InsertFiles(false);
}

void TInfoViewBaseForm::ImportFromFile()
{
    DoImportFromFile();
}

void TInfoViewBaseForm::ExportToFile()
{
    DoExportToFile();
}

void TInfoViewBaseForm::DoBatchModifyRecords(const std::function<void()>& AProc)
{
    // Calling an empty std::function throws, so a missing procedure is passed over. The base
    // version adds nothing around the call.
    if (AProc)
        AProc();
}

// ---------------------------------------------------------------------------------------------
// Shared steps

void TInfoViewBaseForm::BeginRecordCommand()
{
    // The selection is checked before pending edits are saved. The save matters to the commands
    // that follow, since many of them load records again by ID and would otherwise work on values
    // from before the user's last edits.
    CheckIfSelectedRecordsDeletedByOtherUser();
    if (FInfoViewDataSet)
        FInfoViewDataSet->Save();
}

void TInfoViewBaseForm::SaveInfoObject(TInfoObject* AInfoObject)
{
    // The focused object belongs to the list's data set and is saved through it, so that list and
    // record stay in step. An object loaded apart from the list saves itself.
    if (FInfoViewDataSet && AInfoObject == FocusedInfoObject())
        FInfoViewDataSet->Save();
    else
        AInfoObject->Save();
}

// Selects again by key after a command that may have rebuilt the tree, since model indexes taken
// before it can no longer be relied on. IDs without a node are passed over, and a record shown at
// several nodes is selected at each of them.
void TInfoViewBaseForm::RestoreTreeSelection(const TIntegerDynArray& AIDs)
{
    if (!FTreeList || !FTreeList->selectionModel())
        return;
    QItemSelectionModel* selection = FTreeList->selectionModel();
    selection->clearSelection();
    bool first = true;
    for (const QModelIndex& node : TreeNodes()) {
        if (!AIDs.contains(KeyOfNode(node)))
            continue;
        // The first match in tree order, not in the order of AIDs, becomes the current node: with
        // IDs 7 and 3 and node 3 higher in the tree, 3 is current. The flags hold Select without
        // Clear, so later nodes add to the selection instead of replacing it.
        if (first)
            selection->setCurrentIndex(node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        else
            selection->select(node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        first = false;
    }
}

// ---------------------------------------------------------------------------------------------
// New, edit, delete and restore

void TInfoViewBaseForm::DoInsertInfo()
{
    TEditInfoForms::Open(TEditInfoRequest::ForNew(GetInfoClass(), FFolderID));
}

void TInfoViewBaseForm::DoEditInfo()
{
    FInfoViewController->EditInfo(FFolderID);
}

void TInfoViewBaseForm::DoDeleteInfo()
{
    // Painting is held on the widget that is actually showing, the tree or the current grid view,
    // until the delete has finished, so the rows do not flicker while they go.
    TqvUpdatesLock locked(FTreeList && GetViewType() == TGridViewType::gvtTree
                                  ? static_cast<QWidget*>(FTreeList)
                                  : FgrdList->ViewWidget(GetCurrGridView()));
    FInfoViewController->DeleteInfo();
}

void TInfoViewBaseForm::DoUndeleteInfo()
{
    // The IDs are taken before any record is restored, because restoring changes which records the
    // list holds and so what is selected.
    const TIntegerDynArray ids = GetSelectedRecordIDs();
    FInfoViewController->CheckIfSelectedRecordsDeletedByOtherUser(ids);
    TqvUpdatesLock locked(FTreeList && GetViewType() == TGridViewType::gvtTree
                                  ? static_cast<QWidget*>(FTreeList)
                                  : FgrdList->ViewWidget(GetCurrGridView()));
    TInfoViewDataSet* dataSet = FInfoViewDataSet.get();
    {
        // The list of deleted records is read-only, and that has to be lifted for the restore. The
        // guard puts it back before the controls are connected again, also when a restore fails.
        dataSet->DataSet()->DisableControls();
        dataSet->SetAlwaysReadOnly(false);
        TOnScopeExit finally([dataSet] {
            dataSet->SetAlwaysReadOnly(true);
            dataSet->DataSet()->EnableControls();
        });
        if (SelectedFocusedRecordOnly()) {
            if (TInfoObject* focused = FocusedInfoObject())
                TInfoObjectMapper::ExecuteUnDelete(focused);
        } else {
            TBusyCursor busy;
            // Walking the selection moves the data set's current record, so its state is kept
            // first. This inner guard runs before the outer one, which means the position is back
            // before the controls look at the data again.
            dataSet->BackupState();
            TOnScopeExit restore([dataSet] { dataSet->RestoreState(); });
            const int count = static_cast<int>(ids.size());
            // The progress display is asked for only when the count is above
            // BusyFormMinIDsForDelete; at the limit itself the work runs without it.
            TInfoViewController::ControllerUI()->RunBusy(count > TInfoViewController::BusyFormMinIDsForDelete,
                                                         [&](const IInfoViewControllerUI::TProgressProc& AProgress) {
                                                             for (int i = 0; i < count; ++i) {
                                                                 // ExecuteUnDelete works on the data set's current
                                                                 // record, so it runs only after the key was found.
                                                                 // Progress moves on for a missing ID too, so with
                                                                 // three IDs it reaches 3 of 3 even if one is gone.
                                                                 if (dataSet->LocateKey(ids[i]))
                                                                     TInfoObjectMapper::ExecuteUnDelete(
                                                                         dataSet->InfoObject());
                                                                 AProgress(i + 1, count);
                                                             }
                                                         });
        }
    }
    // Runs after the block above has closed, when the data set is read-only again and the controls
    // are connected, so the selection is set on the list as it now stands.
    if (FInfoViewController)
        FInfoViewController->OnlySelectFocusedRecord();
}

// ---------------------------------------------------------------------------------------------
// Child and sibling records, tree moves

void TInfoViewBaseForm::DoInsertChildInfo()
{
    CheckIfSelectedRecordsDeletedByOtherUser();
    TDomainObjectPtr<TInfoObject> loaded;
    // The focused record serves as the parent when it is the whole selection. Otherwise the
    // selected record is loaded separately and owned by loaded, and with neither the command ends
    // without opening a form.
    TInfoObject* base = SelectedFocusedRecordOnly() ? FocusedInfoObject() : nullptr;
    if (!base) {
        loaded = CreateSelectedInfoObject();
        base = loaded.get();
    }
    if (!base)
        return;
    const int32_t parentID = base->Key();
    // The parent's groups are copied into plain values because the parent object may be freed
    // below, before the form uses them. For the same reason the procedure given to the form
    // captures its data by value and holds no pointer to the parent.
    struct TFolderEntry {
        int32_t ID;
        QString Name;
        bool IsDefault;
    };
    QList<TFolderEntry> folders;
    TInfoFolders* baseFolders = base->Folders();
    for (int i = 0; i < baseFolders->Count(); ++i)
        folders.append(
            {baseFolders->Folders(i)->ID(), baseFolders->Folders(i)->Name(), baseFolders->Folders(i)->IsDefault()});
    loaded.reset();
    TEditInfoForms::Open(TEditInfoRequest::ForNew(GetInfoClass(), FFolderID, [parentID, folders](TInfoObject* ANew) {
        ANew->SetParentID(parentID);
        TInfoFolders* newFolders = ANew->Folders();
        // The groups the new record starts with are dropped, so it ends up in exactly the parent's
        // groups. With the page on group 4 and a parent in 4 and 9, the child gets 4 and 9, each
        // once.
        newFolders->Clear();
        for (const TFolderEntry& folder : folders)
            newFolders->Add(folder.ID, folder.Name, folder.IsDefault);
    }));
}

void TInfoViewBaseForm::DoInsertSameLevelInfo()
{
    CheckIfSelectedRecordsDeletedByOtherUser();
    TDomainObjectPtr<TInfoObject> loaded;
    TInfoObject* base = SelectedFocusedRecordOnly() ? FocusedInfoObject() : nullptr;
    if (!base) {
        loaded = CreateSelectedInfoObject();
        base = loaded.get();
    }
    if (!base)
        return;
    // Taking the parent of the selected record, not its own key, makes the new record a sibling.
    // Unlike for a child record, the groups are not copied, so they come from the request made
    // with FFolderID.
    const int32_t parentID = base->ParentID();
    loaded.reset();
    TEditInfoForms::Open(TEditInfoRequest::ForNew(GetInfoClass(), FFolderID,
                                                  [parentID](TInfoObject* ANew) { ANew->SetParentID(parentID); }));
}

void TInfoViewBaseForm::DoIndent()
{
    FInfoViewController->Indent();
}

void TInfoViewBaseForm::DoOutdent()
{
    FInfoViewController->Outdent();
}

void TInfoViewBaseForm::DoMoveUp()
{
    FInfoViewController->MoveUp();
}

void TInfoViewBaseForm::DoMoveDown()
{
    FInfoViewController->MoveDown();
}

// ---------------------------------------------------------------------------------------------
// Copy to a group; groups, categories, contacts

void TInfoViewBaseForm::DoCopyInfoTo()
{
    BeginRecordCommand();
    const bool tree = FTreeList && GetViewType() == TGridViewType::gvtTree;
    const TIntegerDynArray selected = GetSelectedRecordIDs();
    // The row at the top edge of the tree is remembered by its key, because its index may not
    // outlive the copying. Outside the tree, NullID marks that there is nothing to scroll back to.
    const int32_t topVisible = tree ? KeyOfNode(FTreeList->indexAt(QPoint(0, 0))) : NullID;
    bool copied = false;
    {
        TqvUpdatesLock locked(tree ? FTreeList : nullptr);
        if (SelectedFocusedRecordOnly()) {
            TActualFocusedInfoObject object(GetActualFocusedInfoObject(), FocusedInfoObject());
            if (!object.Get())
                return;
            // The picker starts at the page's group. If the page stands on none, it starts at the
            // record's first group, and for a record without groups the default stays NullID.
            int32_t defaultFolderID = FFolderID;
            if (defaultFolderID == NullID && object.Get()->Folders()->Count() > 0)
                defaultFolderID = object.Get()->Folders()->Folders(0)->ID();
            copied =
                TInfoPickerForms::SelectFolderForm().ExecuteForCopyInfoTo(object.Get(), defaultFolderID, MainWindow());
        } else {
            if (selected.isEmpty())
                return;
            copied = TInfoPickerForms::SelectFolderForm().ExecuteForCopyInfoTo(GetInfoClass(), selected, MainWindow(),
                                                                               FFolderID);
        }
    }
    // A cancelled copy leaves the tree as it was, so the scroll position and selection are put
    // back only after a copy was made.
    if (!tree || !copied)
        return;
    for (const QModelIndex& node : TreeNodes())
        if (topVisible != NullID && KeyOfNode(node) == topVisible) {
            FTreeList->scrollTo(node, QAbstractItemView::PositionAtTop);
            break;
        }
    RestoreTreeSelection(selected);
}

void TInfoViewBaseForm::DoSetInfoFolders()
{
    BeginRecordCommand();
    // For one record the picker changes the object in memory, and it is saved here only when the
    // picker was accepted. For several records the picker is given the class and the IDs, and
    // nothing is left to save here.
    if (SelectedFocusedRecordOnly()) {
        TActualFocusedInfoObject object(GetActualFocusedInfoObject(), FocusedInfoObject());
        if (object.Get() && TInfoPickerForms::SelectFoldersForm().Execute(object.Get(), MainWindow()))
            SaveInfoObject(object.Get());
        return;
    }
    const TIntegerDynArray selected = GetSelectedRecordIDs();
    if (selected.isEmpty())
        return;
    if (TInfoPickerForms::SelectFoldersForm().Execute(GetInfoClass(), selected, MainWindow()) &&
        GetViewType() == TGridViewType::gvtTree)
        RestoreTreeSelection(selected);
}

void TInfoViewBaseForm::DoSetInfoContacts()
{
    BeginRecordCommand();
    // Follows the same split as the groups command: a single object is saved here after the picker
    // was accepted, a selection of several is handed over as IDs.
    if (SelectedFocusedRecordOnly()) {
        TActualFocusedInfoObject object(GetActualFocusedInfoObject(), FocusedInfoObject());
        if (object.Get() && TInfoPickerForms::SelectContactsForm().Execute(object.Get()))
            SaveInfoObject(object.Get());
        return;
    }
    const TIntegerDynArray selected = GetSelectedRecordIDs();
    if (selected.isEmpty())
        return;
    if (TInfoPickerForms::SelectContactsForm().Execute(GetInfoClass(), selected, MainWindow()) &&
        GetViewType() == TGridViewType::gvtTree)
        RestoreTreeSelection(selected);
}

void TInfoViewBaseForm::DoSetInfoCategories()
{
    BeginRecordCommand();
    // Categories are set for one record at a time; with several selected the command ends here,
    // after the check and the save of pending edits.
    if (!SelectedFocusedRecordOnly())
        return;
    TActualFocusedInfoObject object(GetActualFocusedInfoObject(), FocusedInfoObject());
    if (object.Get() && TInfoPickerForms::SelectCategoriesForm().Execute(object.Get(), MainWindow()))
        SaveInfoObject(object.Get());
}

// ---------------------------------------------------------------------------------------------
// Records dropped on a group

void TInfoViewBaseForm::MoveSelectedInfoObjectToFolder(int32_t ACurrFolderID, int32_t AMoveToFolderID, bool AMapTo)
{
    // The group the records come from and the one they go to are checked first, ahead of the check
    // and save of the selected records.
    TXoOtherUserDeletedRecordMgr::CheckIfRecordsDeletedByOtherUser(TFolder::ClassType(),
                                                                   {ACurrFolderID, AMoveToFolderID}, false, true);
    BeginRecordCommand();
    if (SelectedFocusedRecordOnly()) {
        TActualFocusedInfoObject object(GetActualFocusedInfoObject(), FocusedInfoObject());
        if (object.Get())
            MoveInfoObjectToFolder(object.Get(), ACurrFolderID, AMoveToFolderID, AMapTo);
        return;
    }
    TBusyCursor busy;
    const TIntegerDynArray selected = GetSelectedRecordIDs();
    TInfoViewDataSet* dataSet = FInfoViewDataSet.get();
    {
        // The records are visited by moving the data set's own position, with the controls
        // disconnected so they do not follow each step. The guard restores the position before it
        // connects them again. IDs that can no longer be located are skipped.
        dataSet->DataSet()->DisableControls();
        dataSet->BackupState();
        TOnScopeExit finally([dataSet] {
            dataSet->RestoreState();
            dataSet->DataSet()->EnableControls();
        });
        for (int32_t id : selected)
            if (dataSet->LocateKey(id))
                MoveInfoObjectToFolder(dataSet->InfoObject(), ACurrFolderID, AMoveToFolderID, AMapTo);
    }
    if (GetViewType() == TGridViewType::gvtTree)
        RestoreTreeSelection(selected);
}

void TInfoViewBaseForm::MoveInfoObjectToFolder(TInfoObject* AInfoObject, int32_t ACurrFolderID, int32_t AMoveToFolderID,
                                               bool AMapTo)
{
    TInfoFolders* folders = AInfoObject->Folders();
    // Nothing is left to do when the record is already in the target and is only being added, was
    // dragged within the same group, or has no other group to leave. A record in 4 and 9 moved
    // from 4 to 9 passes on, since it still has to leave 4.
    if (folders->ContainsID(AMoveToFolderID) && (AMapTo || ACurrFolderID == AMoveToFolderID || folders->Count() == 1))
        return;
    // Rights are asked only once a change is due, so a drop that alters nothing ends before this
    // test.
    if (!TUserRights::CanEditInfoObject(AInfoObject, true))
        return;
    // A move takes the record out of the source group. If it is not in that group, its only group
    // is given up instead, so a record in 2 moved from 7 to 9 ends in 9. With several groups none
    // can be singled out, so one in 2 and 5 ends in 2, 5 and 9.
    if (!AMapTo) {
        if (folders->ContainsID(ACurrFolderID))
            folders->DeleteByID(ACurrFolderID);
        else if (folders->Count() == 1)
            folders->Delete(0);
    }
    // Tested again because a moved record may already be in the target, and adding it twice would
    // leave a duplicate entry.
    if (!folders->ContainsID(AMoveToFolderID))
        folders->Add(AMoveToFolderID);
    SaveInfoObject(AInfoObject);
}

// ---------------------------------------------------------------------------------------------
// Private flag and modifier

bool TInfoViewBaseForm::CurrInfoIsPrivate()
{
    // With several records selected the first one answers for all. The flag is read through the
    // gateway by key, so an edit not yet saved in the list does not count.
    const TIntegerDynArray ids = GetSelectedRecordIDs();
    if (ids.isEmpty())
        return false;
    const QVariant value = TXoDataGateway::GetFieldValue(
        GetInfoClass()->GetTableName(), GetInfoClass()->GetKeyFieldName(), ids.first(), QStringLiteral("C_Private"));
    // The column may come back as a Boolean or as a number. As a number only 1 means private, and
    // Null means not private.
    return !value.isNull() && (value.typeId() == QMetaType::Bool ? value.toBool() : value.toInt() == 1);
}

void TInfoViewBaseForm::SetInfoAccess(bool APrivate)
{
    SetSelectedInfosFieldValue(QStringLiteral("C_Private"), QVariant(APrivate));
}

bool TInfoViewBaseForm::ModifierOfCurrInfoIs(int32_t AUserID)
{
    const TIntegerDynArray ids = GetSelectedRecordIDs();
    if (ids.isEmpty())
        return false;
    const QVariant value = TXoDataGateway::GetFieldValue(
        GetInfoClass()->GetTableName(), GetInfoClass()->GetKeyFieldName(), ids.first(), QStringLiteral("C_Modifier"));
    bool number = false;
    // toInt gives 0 for a value that is not a number, which would match a user ID of 0. The
    // separate number flag and the Null test keep such a value from counting as a match.
    const int modifier = value.toInt(&number);
    return !value.isNull() && number && modifier == AUserID;
}

void TInfoViewBaseForm::SetInfoModifier(int32_t AUserID)
{
    SetSelectedInfosFieldValue(QStringLiteral("C_Modifier"), QVariant(AUserID));
}

void TInfoViewBaseForm::SetSelectedInfosFieldValue(const QString& AFieldName, const QVariant& AValue)
{
    BeginRecordCommand();
    // The values are compared first, so rights are asked only for records that would really
    // change. A record that already holds the value is neither put in edit mode nor saved.
    auto changeable = [&](TInfoObject* AObject) {
        return ValuesDiffer(AObject->FieldByName(AFieldName).Value(), AValue) &&
               TUserRights::CanEditInfoObject(AObject, true);
    };
    if (SelectedFocusedRecordOnly()) {
        TActualFocusedInfoObject object(GetActualFocusedInfoObject(), FocusedInfoObject());
        TInfoObject* record = object.Get();
        if (!record || !changeable(record))
            return;
        // Edit mode has to be entered before the field is written. The record is then saved
        // through the list's data set if it is the list's own, or by itself if it was loaded
        // apart.
        record->EnsureEditMode();
        record->FieldByName(AFieldName).SetValue(AValue);
        if (FInfoViewDataSet && record == FocusedInfoObject())
            FInfoViewDataSet->Save();
        else
            record->Save();
        return;
    }
    const TIntegerDynArray selected = GetSelectedRecordIDs();
    {
        TBusyCursor busy;
        for (int32_t id : selected) {
            // Each record of a larger selection is loaded afresh by its ID and freed at the end of
            // its turn, so the list's own position does not move. One that reports itself new
            // after loading is skipped, so the save cannot add a record.
            TDomainObjectPtr<> loaded = GetInfoClass()->DomainClass()->Create(id, true);
            auto* record = static_cast<TInfoObject*>(loaded.get());
            if (record->IsNew() || !changeable(record))
                continue;
            record->EnsureEditMode();
            record->FieldByName(AFieldName).SetValue(AValue);
            record->Save();
        }
    }
    if (GetViewType() == TGridViewType::gvtTree)
        RestoreTreeSelection(selected);
}

// ---------------------------------------------------------------------------------------------
// Attachments and file links

void TInfoViewBaseForm::InsertFiles(bool AAttach)
{
    CheckIfSelectedRecordsDeletedByOtherUser();
    // A link for the one focused record goes straight into the list's own object and is not saved
    // here. Attachments, and links for any other selection, go through a separately loaded record
    // below.
    if (!AAttach && SelectedFocusedRecordOnly()) {
        if (TInfoObject* focused = FocusedInfoObject())
            focused->InsertLinkToFile();
        return;
    }
    // Pending edits are saved before the record is loaded a second time, so that the copy starts
    // from them and its later save does not put older values back.
    if (FInfoViewDataSet)
        FInfoViewDataSet->Save();
    TDomainObjectPtr<TInfoObject> record = CreateSelectedInfoObject();
    if (!record)
        return;
    if (AAttach)
        record->InsertAttachFile();
    else
        record->InsertLinkToFile();
    // An unmodified record means that no file was added, for example because the choice was
    // cancelled, so neither the list nor the database is touched.
    if (!record->Modified())
        return;
    const bool tree = GetViewType() == TGridViewType::gvtTree;
    const TIntegerDynArray selected = tree ? GetSelectedRecordIDs() : TIntegerDynArray();
    {
        // The record saved here is not the list's own object. The list's position is kept and its
        // controls are disconnected around the save, then both are put back even if the save
        // fails.
        TInfoViewDataSet* dataSet = FInfoViewDataSet.get();
        dataSet->DataSet()->DisableControls();
        dataSet->BackupState();
        TOnScopeExit finally([dataSet] {
            dataSet->RestoreState();
            dataSet->DataSet()->EnableControls();
        });
        record->Save();
    }
    if (tree)
        RestoreTreeSelection(selected);
}

// ---------------------------------------------------------------------------------------------
// Comments to and from files

void TInfoViewBaseForm::GetExportFileName(TDomainObject* ARecord, QString& AFileName)
{
    // The first letter of the class name is dropped and the creation date is added when the record
    // tracks one: a class TNote created on 5 March 2024 gives Note240305. Records of one class and
    // day share the name, so the caller has to make it unique.
    AFileName = ARecord->DomainClassType()->ClassName().mid(1);
    if (auto* tracked = dynamic_cast<TXoModificationTrackObjectBase*>(ARecord))
        AFileName += FormatDateTime(QStringLiteral("yymmdd"), tracked->CreationTime());
}

bool TInfoViewBaseForm::ExportCommentToNewFile(const QString& AFileName)
{
    // Written whole under a temporary name of the folder, then given the name
    // only when no file has it: an existing file is never replaced.
    const QFileInfo target(AFileName);
    // Placed in the target's own folder so that the final rename stays on one volume and needs no
    // copying. Opening it only reserves the name; it is closed before the export writes to it by
    // that name. If the export fails, the object's destructor removes the file.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.export-XXXXXX.rtf"));
    if (!temporary.open())
        return false;
    const QString temporaryName = temporary.fileName();
    temporary.close();
    if (!TRichViewUtils::ExportToFile(*FInfoViewDataSet->DataSet(), GetInfoClass()->GetCommentFieldName(),
                                      temporaryName))
        return false;
    // the temporary file was made for the owner alone; the export is an ordinary file
    QFile::setPermissions(temporaryName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ReadOther);
    // The static rename fails when the target exists. It also leaves the temporary object with its
    // old name, so its destructor finds nothing to remove; the object's own rename would make it
    // delete the finished export.
    return QFile::rename(temporaryName, AFileName);
}

void TInfoViewBaseForm::DoExportToFile()
{
    if (!FInfoViewDataSet)
        return;
    const QString commentField = GetInfoClass()->GetCommentFieldName();
    if (GetSelectedRecordCount() == 1) {
        TDomainObjectPtr<TInfoObject> loaded;
        // The focused record is exported from its own data set as it stands. If another record has
        // to be loaded, pending edits are saved first so that the loaded copy has them.
        TInfoObject* record = SelectedFocusedRecordOnly() ? FocusedInfoObject() : nullptr;
        if (!record) {
            FInfoViewDataSet->Save();
            loaded = CreateSelectedInfoObject();
            record = loaded.get();
        }
        if (!record)
            return;
        std::unique_ptr<TqvSaveDialog> dialog(TDialogFactory::CreateSaveRichViewSupportedFileDialog(MainWindow()));
        if (!dialog->Execute())
            return;
        const QString fileName = dialog->FileName();
        if (TRichViewUtils::ExportToFile(*record->DataHolder()->DataSet(), commentField, fileName))
            TMsgBoxUtils::ShowInfo(Format(TXoRSStore::Sole()->ExportToFileSuccessPromptFmt(), fileName));
        else
            TMsgBoxUtils::ShowWarning(Format(TXoRSStore::Sole()->ExportToFileFailPrompt(), fileName));
        return;
    }

    FInfoViewDataSet->Save();
    const TIntegerDynArray selected = GetSelectedRecordIDs();
    if (selected.isEmpty())
        return;
    // The default folder is only a starting point for the dialog and is dropped when it does not
    // exist. An empty result counts as cancelled even if the dialog reports success.
    QString folder = TAppInfo::DefaultExportPath();
    if (!QDir(folder).exists())
        folder.clear();
    if (!SelectDirectory(TUIUtils::GetActualActiveForm(), QString(), QString(), folder) || folder.isEmpty())
        return;
    // File names are appended directly, so the separator is needed: without it /out and
    // Note240305.rtf would become /outNote240305.rtf.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    int written = 0;
    QStringList failed;
    {
        TBusyCursor busy;
        TInfoViewDataSet* dataSet = FInfoViewDataSet.get();
        dataSet->DataSet()->DisableControls();
        dataSet->BackupState();
        TOnScopeExit finally([dataSet] {
            dataSet->RestoreState();
            dataSet->DataSet()->EnableControls();
        });
        for (int32_t id : selected) {
            // The export reads the data set's current record, so each record has to be located
            // first. One that is gone counts neither as written nor as failed: of five selected
            // with one gone and one failing, the message reports three written and names one file.
            if (!dataSet->LocateKey(id))
                continue;
            QString name;
            GetExportFileName(dataSet->InfoObject(), name);
            // A free name is picked for each record just before it is written, so records with the
            // same class and date do not collide with each other or with older exports.
            const QString fileName = TFileUtils::GetUniqueFileName(folder + name + QStringLiteral(".rtf"));
            if (ExportCommentToNewFile(fileName))
                ++written;
            else
                failed << fileName;
        }
    }
    if (failed.isEmpty())
        TMsgBoxUtils::ShowInfo(Format(TXoRSStore::Sole()->ExportSuccessPromptFmt(), written));
    else
        TMsgBoxUtils::ShowWarning(
            Format(TXoRSStore::Sole()->ExportFilesFailPromptFmt(), written, failed.join(QStringLiteral("\r\n"))));
}

void TInfoViewBaseForm::DoImportFromFile()
{
    std::unique_ptr<TqvOpenDialog> dialog(TDialogFactory::CreateOpenRichViewSupportedFileDialog(MainWindow()));
    if (!dialog->Execute())
        return;
    const QString fileName = dialog->FileName();
    // Waits until the chosen file can be read, and gives up before any form opens if it cannot.
    if (!TFileUtils::WaitForReadFile(fileName))
        return;
    FToBeImportedFile = fileName;
    // The member holds the file name only while the form is being opened and is cleared on every
    // way out. The procedure below therefore captures its own copy of the name and does not read
    // the member.
    TOnScopeExit finally([this] { FToBeImportedFile.clear(); });
    QFont font;
    GetDefaultImportFont(font);
    TEditInfoForms::Open(TEditInfoRequest::ForNew(GetInfoClass(), FFolderID, [fileName, font](TInfoObject* ANew) {
        // The import fills three columns that share one base name: the comment itself, its plain
        // text and its brief form. The record is put in edit mode first, and is marked modified
        // afterwards because the import writes to its data set directly.
        const QString comment = ANew->InfoClassType()->GetCommentFieldName();
        ANew->EnsureEditMode();
        TRichViewUtils::ImportFromFile(fileName, *ANew->DataHolder()->DataSet(), &font,
                                       comment + QStringLiteral("PlainText"), comment + QStringLiteral("Brief"),
                                       comment);
        ANew->SetModified(true);
    }));
}

// ---------------------------------------------------------------------------------------------
// The edit commands

void TInfoViewBaseForm::DoCanEdit(bool& ACut, bool& ACopy, bool& APaste, bool& ADelete, bool& ASelectAll)
{
    // Every answer starts as no, so a page without a data set or controller offers none of the
    // commands. In the list of deleted records cut, copy and paste stay off, while delete remains
    // possible.
    ACut = ACopy = APaste = ADelete = ASelectAll = false;
    if (!FInfoViewDataSet || !FInfoViewController)
        return;
    const bool selected = HasSelectedRecord();
    ACut = ACopy = !FShowDeletedInfos && selected;
    // Asked with false, the clipboard may come back null, so it is tested before use; without one
    // there is nothing to paste.
    TDomainClipboard* clipboard = TDomainClipboard::Sole(false);
    APaste = !FShowDeletedInfos && clipboard && clipboard->CanPaste(GetInfoClass()->DomainClass());
    ADelete = selected;
    ASelectAll = FInfoViewController->SupportsMultiSelect() && FInfoViewController->GetRowCount() > 0;
}

void TInfoViewBaseForm::DoCopy()
{
    BeginRecordCommand();
    // The focused record is copied from the object at hand; a larger selection is passed as a
    // class and a list of IDs.
    if (SelectedFocusedRecordOnly()) {
        if (TInfoObject* focused = FocusedInfoObject())
            TDomainClipboard::Sole()->Copy(focused);
        return;
    }
    TBusyCursor busy;
    TDomainClipboard::Sole()->Copy(GetInfoClass()->DomainClass(), GetSelectedRecordIDs());
}

void TInfoViewBaseForm::DoCut()
{
    BeginRecordCommand();
    if (SelectedFocusedRecordOnly()) {
        TInfoObject* focused = FocusedInfoObject();
        // The question comes before the clipboard is touched, so a refusal leaves its earlier
        // content in place. A single record is named in the question, several are asked about
        // together.
        if (focused && TXoOpPrompts::ConfirmCutRecord(focused->DisplayName()))
            TDomainClipboard::Sole()->Cut(focused, nullptr);
        return;
    }
    if (!TXoOpPrompts::ConfirmCutRecords())
        return;
    TBusyCursor busy;
    TDomainClipboard::Sole()->Cut(GetInfoClass()->DomainClass(), GetSelectedRecordIDs(), nullptr);
}

void TInfoViewBaseForm::DoPaste()
{
    if (FInfoViewDataSet)
        FInfoViewDataSet->Save();
    TBusyCursor busy;
    TPasteInfoObjectMgr* manager = TPasteInfoObjectMgr::Sole();
    // The manager is shared, so the page's group is set only for this paste and reset to NullID
    // even when the paste fails. Otherwise a later paste elsewhere could still put records into
    // this group. BeforePaste is called for each pasted object to prepare it.
    manager->SetDefaultFolderID(FFolderID);
    TOnScopeExit reset([manager] { manager->SetDefaultFolderID(NullID); });
    TDomainClipboard::Sole()->Paste(
        GetInfoClass()->DomainClass(), [manager](TDomainObject* AObject) { manager->BeforePaste(AObject); }, nullptr);
}

void TInfoViewBaseForm::DoDelete()
{
    // Goes through the public command, so CanDeleteInfo is asked here too and the edit command
    // cannot get round it.
    DeleteInfo();
}

void TInfoViewBaseForm::DoSelectAll()
{
    if (FTreeList && GetViewType() == TGridViewType::gvtTree) {
        FTreeList->selectAll();
        return;
    }
    TqvGridView* view = GetCurrGridView();
    TqvGridDataModel* model = view->DataController();
    // An empty list would give a last row of -1, which is no valid index.
    if (model->rowCount() == 0)
        return;
    // The range covers the first column only, and the Rows flag widens it to whole rows: with five
    // rows it runs from row 0 to row 4.
    view->SelectionModel()->select(QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
