#pragma once

// The task list beside the calendar's scheduler: the tasks of the whole file
// filtered by a view kind the user picks from its menu, hiding completed tasks
// and including tasks without due date on request, shown as a flat grid or as
// a tree of tasks and subtasks over the same rows. It offers the task commands
// (new task, subtasks, edit, delete, mark complete, indent, outdent, cut, copy,
// paste) and keeps its view kind, options, column layout, view type and last
// selected task in the data file's per-user options.
//
// The calendar page owns the pane: it gives the first and last day it shows
// and its ICalendarViewAction, and refreshes the pane when those days change
// (DependsOnSelectedDays).

#include "CalendarTaskPaneFilter.h"
#include "OptionsNotificationMgr.h"
#include "TaskViewDataSet.h"
#include "qvBaseFram.h"
#include "qvGridViewSetting.h"
#include "qvMultiLang.h"

#include <QMenu>
#include <QModelIndex>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class ICalendarViewAction;
class QAction;
class QKeyEvent;
class QMouseEvent;
class TDataSource;
class TInfoTreeModel;
class TInfoViewController;
class TInfoViewEventHandler;
class TTaskTreeListEventHandler;
class TqvDBTreeList;
class TqvGrid;
class TqvGridItem;
class TqvGridView;

// The first and last day the calendar shows.
using TGetCalendarViewDateRangeProc = std::function<void(TDateTime& AFirstDay, TDateTime& ALastDay)>;

class TCalendarTaskPaneFrame : public TqvBaseFrame, public IAppLanguageChangedListener, public IOptionsObserver {
    Q_OBJECT
public:
    TCalendarTaskPaneFrame(QWidget* AOwner, TGetCalendarViewDateRangeProc AOnGetCalendarViewDateRange,
                           ICalendarViewAction* ACalendarViewAction);
    // A bare pane as designed, only to read its default layout.
    static TCalendarTaskPaneFrame* CreateForGetDefaultGridViewSetting(QWidget* AOwner);
    // Stores the layout, the focused task and saves the file options (when a
    // data file is open and the pane has a data set).
    ~TCalendarTaskPaneFrame() override;

    // The layout text of a bare pane's grid.
    static QString GetDefaultGridViewSetting();
    // The layout text of this pane's grid.
    QString GetGridViewSetting();

    // Rebuilds the data set for the current view kind and options.
    void Refresh();
    // The view kind lists the calendar's shown days.
    bool DependsOnSelectedDays() const;
    // gvtTree while the tree list shows, else gvtTable.
    TGridViewType GetGridViewType() const;
    // gvtTable or gvtTree; other values do nothing.
    void SetGridViewType(TGridViewType AValue);

    // ---- Edit commands for the page
    void CanEdit(bool& ACut, bool& ACopy, bool& APaste, bool& ADelete, bool& ASelectAll);
    void Cut();
    void Copy();
    void Paste();
    void Delete();
    void SelectAll();
    TIntegerDynArray GetSelectedRecordIDs();

    // ---- Components
    TqvGrid* grdList() const { return FgrdList; }
    TqvGridView* grdListMainView() const { return FgrdListMainView; }
    TqvDBTreeList* tlList() const { return FtlList; }
    // The tree list's columns (their layout).
    TqvGridView* TreeColumns() const { return FTreeColumns; }
    TInfoTreeModel* TreeModel() const { return FTreeModel; }
    TDataSource* dsInfo() const { return FdsInfo.get(); }
    QMenu* pmList() const { return FpmList; }
    QMenu* siView() const { return FsiView; }
    TTaskViewDataSet* TaskViewDataSet() const { return static_cast<TTaskViewDataSet*>(FTaskViewDataSet.get()); }
    TInfoViewController* InfoViewController() const { return FInfoViewController.get(); }
    // The pane's actions by component name (actNewTask, actViewAll...); nullptr when none.
    QAction* Action(const QString& AName) const;
    // The focused task's key; NullID when none.
    int32_t FocusedRecordID() const;
    // Focuses and selects the task's row or node; false when it is not listed.
    bool SelectRecord(int32_t AKey);

    // ---- Commands (the actions run them)
    void NewTask();
    void EditTask();
    void DeleteTask();
    void NewSubtask();
    void NewSiblingTask();
    void MarkComplete();
    void SetViewKind(TCalendarTaskPaneViewKind AKind);
    void ToggleHideCompletedTasks();
    void ToggleShowNoDueDateTasks();
    // Switches the completed state of the clicked task (a click on its check
    // box): completed becomes not started, anything else completed. Nothing
    // is saved when the user may not edit the task (told so) or the save fails.
    void SwitchTaskCompleted(int32_t ATaskID);
    // Brings the menus up to date as when they open.
    void UpdateViewMenu();
    void UpdateListMenu();

    // ---- IAppLanguageChangedListener: the tree's captions again from the grid's.
    void AppLanguageChanged() override;
    // ---- IOptionsObserver: the record-list font.
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TBare {};
    TCalendarTaskPaneFrame(QWidget* AOwner, TBare);
    void BuildControls();
    void BuildActions();
    void FormCreate();
    void ApplyRecordListFont();
    void CreateDataSet();
    void CreateDataSetOnce(const QString& ASort);
    QString ViewKindFilter() const;
    void BindControls();
    void ApplyTreeLayout();
    void ReadTreeLayout();
    void SyncTreeCaptions();
    // The keys of the tasks whose nodes are open; opens the nodes of keys.
    QSet<int32_t> ExpandedTaskKeys() const;
    void ExpandTasks(const QSet<int32_t>& AKeys);
    void SortingChanged();
    void StoreLayout();
    bool FocusInPane() const;
    QWidget* VisibleControl() const;
    bool IsPaneShortcut(QKeyEvent* AEvent, QAction** AAction) const;
    // A task made new in the editor below (AAsSibling: beside) the selected task.
    void NewTaskAt(bool AAsSibling);
    int32_t FirstSelectedTaskID();
    int32_t KeyOfRow(int ARow) const;
    // The row or node of the task in the visible control; invalid when not listed.
    QModelIndex IndexOfKey(int32_t AKey) const;
    void CompleteTask(int32_t ATaskID);
    void GridClicked(QMouseEvent* AEvent, bool ADouble);
    template <class F> void RunCommand(F&& ACommand);

    bool FBare = false;
    TGetCalendarViewDateRangeProc FOnGetCalendarViewDateRange;
    ICalendarViewAction* FCalendarViewAction = nullptr;
    bool FRequireRemoveOnOptionsModifiedEvent = false;
    bool FApplyingTreeLayout = false;

    TqvGrid* FgrdList = nullptr;
    TqvGridView* FgrdListMainView = nullptr;
    TqvDBTreeList* FtlList = nullptr;
    TqvGridView* FTreeColumns = nullptr;
    TInfoTreeModel* FTreeModel = nullptr;
    // The tasks open while the tree's nodes are made again.
    QSet<int32_t> FExpandedTaskKeys;
    std::unique_ptr<TDataSource> FdsInfo;
    QPointer<QMenu> FpmList;
    QPointer<QMenu> FsiView;
    QList<QAction*> FViewActions;

    TInfoViewDataSetPtr FTaskViewDataSet;
    std::unique_ptr<TInfoViewController> FInfoViewController;
    // The grid view's drawing handler (the one registered for tasks) and the
    // tree list's drawing and mouse handler.
    std::unique_ptr<TInfoViewEventHandler> FTaskViewEventHandler;
    std::unique_ptr<TTaskTreeListEventHandler> FTaskTreeListEventHandler;
    // The tree list as the task data set sees it.
    std::unique_ptr<ITaskViewTreeList> FTreeListAdapter;
};
