#pragma once

// The subtasks of one task in a grid with the task list's columns: New Task
// (a child of the task), Edit, Delete and "Hide completed tasks" (kept per
// user in the data file). The list follows saves and deletions made
// elsewhere; ticking a subtask's completed box saves it at once.

#include "InfoViewDataSet.h"
#include "OptionsNotificationMgr.h"
#include "qvBaseFram.h"

#include <memory>

class QAction;
class QToolBar;
class TqvGrid;
class TqvGridView;

class TSubtasksFrame : public TqvBaseFrame, public IOptionsObserver {
    Q_OBJECT
public:
    TSubtasksFrame(QWidget* AOwner, int32_t ATaskID);
    ~TSubtasksFrame() override;

    int32_t TaskID() const { return FTaskID; }
    // Another task: the list is made again; the toggle is read again from the
    // user's option.
    void SetTaskID(int32_t AValue);

    QAction* actNewTask() const { return FactNewTask; }
    QAction* actEdit() const { return FactEdit; }
    QAction* actDelete() const { return FactDelete; }
    QAction* actHideCompletedTasks() const { return FactHideCompletedTasks; }
    QToolBar* Toolbar() const { return FToolbar; }
    TqvGrid* grdList() const { return FgrdList; }
    TqvGridView* grdListView() const { return FgrdListView; }
    TInfoViewDataSet* InfoViewDataSet() const { return FInfoViewDataSet.get(); }
    // The keys of the listed subtasks in their order.
    QList<int32_t> ListedIDs() const;
    // The focused row's key; NullID without rows.
    int32_t FocusedID() const;
    // Ticks or clears a listed subtask's completed box and saves it.
    void SetCompleted(int32_t ATaskID, bool ACompleted);

    void EndLocalize() override;
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

    // The texts of the actions without their "&" marks (as the toolbar
    // shows them).
    void StripMnemonics();

private:
    void ShowList();
    void FreeData();
    void UpdateActions();
    // Edit and Delete do nothing while the frame sits on a page that is not shown.
    bool OnHiddenPage() const;
    void NewTaskExecute();
    void EditExecute();
    void DeleteExecute();
    void HideCompletedTasksExecute();
    void CompletedEdited();

    int32_t FTaskID;
    TInfoViewDataSetPtr FInfoViewDataSet;
    QToolBar* FToolbar;
    QAction* FactNewTask;
    QAction* FactEdit;
    QAction* FactDelete;
    QAction* FactHideCompletedTasks;
    TqvGrid* FgrdList;
    TqvGridView* FgrdListView;
};
