#pragma once

// The "Tasks" record-list page: the task columns, a tree list of tasks and
// their subtasks, the state and percent-complete commands for the focused
// task or a batch of selected ones, work times shown and typed as text
// ("1 day 2 hours") by the options' working day and week, and the rights on
// other users' tasks in a shared file.

#include "EventTaskTypes.h"
#include "InfoViewBaseFrm.h"
#include "MainMenuIntf.h"

#include <memory>

class TTaskTreeListEventHandler;
class TTaskViewDataSet;
class TTaskViewEventHandler;
class TTaskViewTreeListAdapter;

class TTaskViewForm : public TInfoViewBaseForm, public ITaskListCommands {
    Q_OBJECT
public:
    explicit TTaskViewForm(QWidget* AOwner = nullptr);
    ~TTaskViewForm() override;
    TInfoClass GetInfoClass() const override;

    static TInfoViewFormClass ClassType();
    // Registers the page, its details pane, its filter frame and the drawing
    // of task grids for the task kind.
    static void Register();
    static void Unregister();

    TTaskViewDataSet* TaskViewDataSet() const;
    TTaskViewEventHandler* TaskViewEventHandler() const;
    TTaskTreeListEventHandler* TaskTreeListEventHandler() const { return FTaskTreeListEventHandler.get(); }

    // ---- The task menus
    // The focused task's value when it alone is selected, else the value the
    // selection shares (the first selected task's).
    TTaskState GetState() override;
    TCompletionPercent GetCompletionPercent() override;
    int SelectedCount() override { return GetSelectedRecordCount(); }
    // The focused task alone: changed in its row, posted only when it is now
    // completed. A selection: each task that differs and may be edited,
    // posted one by one, with the views frozen; a busy window with progress
    // above BusyWindowThreshold tasks.
    void SetState(TTaskState AState) override;
    void SetCompletionPercent(TCompletionPercent AValue) override;
    static constexpr int BusyWindowThreshold = 20;
    static bool NeedsBusyWindow(int ACount) { return ACount > BusyWindowThreshold; }
    // How many busy windows the batches showed (tests read it).
    static int BusyWindowsShown();

    // ---- Work times as text ("C_TotalWorkMinutes", "C_ActualWorkMinutes")
    static QString WorkTimeText(const QVariant& AMinutes);
    // Gives a view with the task columns their texts: dates without time,
    // state names, the attachment mark, work times, no key in the icon column.
    static void ApplyColumnTexts(TqvGridView* AView);
    // The minutes of a typed work time: each number with its unit word
    // ("1 day 2 hours") by the options' working day and week, added up; -1
    // for a text without a number (it clears the value).
    static int32_t WorkTextToMinutes(const QString& AText);
    // The focused row's work time typed as text: the row goes into edit; a
    // text that does not parse clears the value, an equal value changes
    // nothing, another is stored in minutes.
    void SetWorkTimeText(const QString& AFieldName, const QString& AText);

    bool NeedRefreshViewWhenDateChanges() override { return true; }
    void AppLanguageChanged() override;
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;
    void GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields) override;
    void GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos) override;
    TqvDBTreeList* GetTreeList() const override;
    void DoBatchModifyRecords(const std::function<void()>& AProc) override;
    // The table, card or tree view; the task drawing follows to the table
    // or the cards.
    void SetViewType(TGridViewType AGridViewType) override;
    // Makes the card view's rows again from the table's columns; in card
    // mode the drawing reads from the new rows.
    void RecreateCardView() override;

protected:
    void CreateInfoViewDataSet() override;
    void InitGridColumns() override;
    void GetPriorityColumnCaption(QString& AText) override;
    bool IsExportableColumn(TqvGridItem* AColumn) override;
    int GetExportableColumnWidth(TqvGridItem* AColumn) override;

private:
    void FillStateLists();
    void EnsureTreeListEventHandler();
    // The drawing reads state, due date, label and whole-day flag from the
    // items of the shown view: the table's columns, or the card view's rows
    // of the same names.
    void BindEventHandlerItems();
    void SetFieldOfTasks(const QString& AFieldName, int AValue);
    // Sets the field of the data set's current task; false when skipped.
    bool ApplyToCurrentTask(const QString& AFieldName, int AValue, bool AForcePost);
    // The views frozen around a change of many rows.
    void RunFrozen(const TIntegerDynArray& AIDs, const std::function<void()>& AProc);
    void AfterScrollRights(TDataSet* ADataSet);
    void CompletedFlagEdited();

    std::unique_ptr<TTaskTreeListEventHandler> FTaskTreeListEventHandler;
    std::unique_ptr<TTaskViewTreeListAdapter> FTreeListAdapter;
    bool FRightsAfterScroll = false;
};
