#pragma once

// What the main window and the navigators of its navigation pane say to each
// other, and what the main window knows of the pages it makes: the class of a
// work page (IWorkPageFormClass), the operations of a record-list page that
// the main window sets up (IInfoWorkPageForm), the navigators' interfaces
// (IWorkPageNavigator, IInfoNavigator, ...) and the main window's side
// (IWorkPageNavigatorListener). The record views implement the pages and the
// navigators and hand them to the main window through TWorkPageFormRegistry.

#include "InfoObject.h"
#include "DataSetSource.h"
#include "Method.h"
#include "Object.h"
#include "WorkPageIntf.h"
#include "qvTypes.h"

#include <QString>

class IWorkPageForm;
class QMenu;
class QWidget;

// The navigation pane's filter of the records (its navigators implement it).
class IInfoViewFilterInfo {
public:
    virtual ~IInfoViewFilterInfo() = default;
    // The filter as XML text.
    virtual QString GetFilterInfo() = 0;
    // Restores the filter from such a text.
    virtual void SetFilterInfo(const QString& AText) = 0;
    // The filter as an SQL condition for the list's base filter.
    virtual QString GetFilterAsSQL() = 0;
};

// The group choice of the search navigator.
class IFindInfoFoldersConditionInfo {
public:
    virtual ~IFindInfoFoldersConditionInfo() = default;
    virtual QString GetFoldersCondition() = 0;
    virtual TIntegerDynArray GetInfoTypeIDs() = 0;
};

// The class of a work page (a class reference): its name, the record class a
// record-list page lists (nullptr for the other pages) and how one is made.
class IWorkPageFormClass {
public:
    virtual ~IWorkPageFormClass() = default;
    virtual QString ClassName() const = 0;
    virtual TInfoClass GetInfoClass() const = 0;
    // A new page whose widget AOwner (the work area) holds.
    virtual IWorkPageForm* CreateWorkPage(QWidget* AOwner) const = 0;
};
using TWorkPageFormClass = const IWorkPageFormClass*;

// What the main window sets up on a record-list page it made, and asks of it.
class IInfoWorkPageForm {
public:
    virtual ~IInfoWorkPageForm() = default;
    virtual int32_t InfoTypeID() const = 0;
    virtual void SetInfoTypeID(int32_t AInfoTypeID) = 0;
    virtual void SetListPopupMenu(QMenu* AMenu) = 0;
    virtual void SetDetailsPopupMenu(QMenu* AMenu) = 0;
    virtual void SetInfoViewFilterInfo(IInfoViewFilterInfo* AValue) = 0;
    virtual void SetFindInfoFoldersConditionInfo(IFindInfoFoldersConditionInfo* AValue) = 0;
    // The page's own record navigator.
    virtual IInfoRecordNavigator* InfoRecordNavigator() = 0;
    virtual void AddOnSelectionChangedListener(const TMethod& AListener) = 0;
    virtual void RemoveOnSelectionChangedListener(const TMethod& AListener) = 0;
    // The number of records of the page's data set; -1 while it has none.
    virtual int RecordCount() = 0;
    // Stores the page's general view setting (the pane's width changed).
    virtual void UpdateGeneralViewSetting() = 0;
    virtual void CloseRichViewDialogs() = 0;

    // ----- The main window's record commands and reports (a page that does
    // not answer offers none)
    virtual bool CanInsertInfo() { return false; }
    virtual bool CanOpenEditForms() { return false; }
    virtual bool CanDeleteInfo() { return false; }
    virtual void InsertInfo() {}
    virtual void EditInfo() {}
    virtual void DeleteInfo() {}
    virtual QString GetInsertInfoCaption() { return {}; }
    virtual bool ShowImportExportFileAction() { return false; }
    virtual QString GetImportFromFileCaption() { return {}; }
    virtual QString GetExportToFileCaption() { return {}; }
    // What a report of the page lists: the selected records, the grid layout
    // as stored, the rows' source and the record list over it (the list's
    // view data set, which a report's "current view" lists).
    virtual TIntegerDynArray GetSelectedRecordIDs() { return {}; }
    virtual QString GetGridViewSetting() { return {}; }
    virtual IDataSetSourcePtr GetReportDataSetSource() { return nullptr; }
    virtual TObject* GetReportViewDataSet() { return nullptr; }
};

class IWorkPageNavigator;

// The main window, as every navigator sees it.
class IWorkPageNavigatorListener {
public:
    virtual ~IWorkPageNavigatorListener() = default;
    // 1. Makes the page of that class current and answers it.
    virtual IWorkPageForm* ShowWorkPageOfClass(TWorkPageFormClass APageClass) = 0;
    // 2. Finishes a page switch.
    virtual void WorkPageShown() = 0;
    // 3. The current page or the empty page.
    virtual IWorkPageForm* CurrWorkPage() const = 0;
    // 4. The navigator of the active group.
    virtual IWorkPageNavigator* GetActiveWorkPageNavigator() = 0;
    // 5-6. The current page's CheckData and SaveData.
    virtual bool CheckCurrWorkPageData(QString& AErrMsg) = 0;
    virtual void SaveCurrWorkPageData() = 0;
    // 7. The page's caption and the window's.
    virtual void SetCurrWorkPageCaption(const QString& ACaption) = 0;
};

// A navigator of a group of the navigation pane.
class IWorkPageNavigator {
public:
    virtual ~IWorkPageNavigator() = default;
    virtual IWorkPageNavigatorListener* GetListener() = 0;
    virtual void SetListener(IWorkPageNavigatorListener* AListener) = 0;
    // Asks the listener to show the page of the navigator's current selection.
    virtual void ActivateWorkPage() = 0;
};

// The navigator of a record kind: its groups (folders).
class IInfoNavigator : public IWorkPageNavigator {
public:
    virtual void SetInfoTypeID(int32_t AInfoTypeID) = 0;
    // The selected group's id, or NullID.
    virtual int32_t GetCurrFolderID() = 0;
    // 0 by name, 1 by order.
    virtual int GetFolderSortKind() = 0;
    virtual void SetFolderSortKind(int AValue) = 0;
    virtual bool GetShowHiddenFolders() = 0;
    virtual void SetShowHiddenFolders(bool AValue) = 0;
    virtual void SetFolderPopupMenu(QMenu* AMenu) = 0;
    virtual bool CanNewFolder() = 0;
    virtual bool CanNewSubFolder() = 0;
    virtual bool CanDeleteFolder() = 0;
    virtual bool CanToggleFolderHidden() = 0;
    virtual bool CanRenameFolder() = 0;
    virtual bool CanMoveFolderUp() = 0;
    virtual bool CanMoveFolderDown() = 0;
    virtual bool CanMoveFolderTo() = 0;
    virtual bool CanExpandAllFolders() = 0;
    virtual bool CanCollapseAllFolders() = 0;
    virtual bool CanSortFolders() = 0;
    virtual void NewFolder() = 0;
    virtual void NewSubFolder() = 0;
    virtual void DeleteFolder() = 0;
    virtual void ToggleFolderHidden() = 0;
    virtual void RenameFolder() = 0;
    virtual void MoveFolderUp() = 0;
    virtual void MoveFolderDown() = 0;
    virtual void MoveFolderTo() = 0;
    virtual void ExpandAllFolders() = 0;
    virtual void CollapseAllFolders() = 0;
    // The group being dragged in the navigator's tree dropped on another
    // group (NullID: the top level). A navigator without group trees refuses.
    virtual bool CanMoveFolderToParent(int32_t AParentFolderID)
    {
        (void)AParentFolderID;
        return false;
    }
    virtual void MoveFolderToParent(int32_t AParentFolderID) { (void)AParentFolderID; }
};

// A navigator that can read its tree again.
class IWorkPageNavigatorRefreshable {
public:
    virtual ~IWorkPageNavigatorRefreshable() = default;
    virtual void Refresh() = 0;
};

// The diary's navigator: by date or by group.
class IDiaryNavigator {
public:
    virtual ~IDiaryNavigator() = default;
    // 0 the date view, 1 the group view.
    virtual void SetDiaryViewKind(int AKind) = 0;
    virtual int GetDiaryViewKind() = 0;
};
