#pragma once

// How task lists look and, in a tree, how they answer the mouse. Every task
// list (the tasks page in table and tree view, the calendar's task pane, the
// Today page's list, the contact actions) draws its rows alike: the row's
// background takes the colour of the task's label, completed tasks are struck
// out and grey, overdue tasks red, and the completion column shows a percent
// sign.
//
// - TTaskViewEventHandler draws a grid table view's cells; it is the task
//   kind's handler in the record lists' registry of handlers per record class.
// - TTaskTreeListEventHandler draws a task tree list's cells and gives the tree
//   its mouse: a double-click opens the task (or, on empty space, starts a new
//   one), a drag reorders top-level tasks, a click on the check image
//   completes or reopens a task, and any other press asks the page to give its
//   list the keyboard focus (a queued call of the page's FocusRecordList).
//
// Both keep what the control had (its delegate, the tree's event handlers),
// call it first, and put it back when they are destroyed. "Now" is the
// program's clock (SetClock).

#include "DateTimeCore.h"
#include "EventTaskLabelColorProvider.h"
#include "GridViewDrawDelegates.h"
#include "InfoViewBaseFrm.h"
#include "qvCustomDrawDelegate.h"
#include "qvDBTreeList.h"

#include <QMetaObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

class TInfoViewController;

// The values of a task row that its look depends on.
struct TTaskRowLook {
    QVariant State;
    QVariant EndTime;
    QVariant LabelID;
    QVariant WholeDayFlag;
};

// The look of a task list's cell, the rule shared by grids and tree lists.
class TTaskCellLook {
public:
    // Grey of completed tasks (red, green and blue 128).
    static constexpr TColor CompletedColor = 0x808080;
    // Red of overdue tasks.
    static constexpr TColor OverdueColor = 0x0000FF;
    // Changes the cell for its row's values at the moment ANow. ATree: tree
    // list rules (only unselected cells turn grey or red); AFocusRect: the
    // grid shows a focus rectangle (then selected completed cells keep the
    // selection's text colour).
    static void Apply(TqvCustomDrawCell& ACell, const TTaskRowLook& ARow, TEventTaskLabelColorProvider* AProvider,
                      TDateTime ANow, bool ATree, bool AFocusRect);
    // A stored date-time value as a day count; NullDateTime for null.
    static TDateTime DateTimeOf(const QVariant& AValue);
    // The completion column's text in a tree list: "%" added unless the text
    // is empty or already ends with it.
    static QString TreePercentText(const QString& AText);
};

class TTaskViewEventHandler : public TInfoViewEventHandler {
public:
    explicit TTaskViewEventHandler(TqvGridView* AGridView);
    ~TTaskViewEventHandler() override;
    // Registers the handler for the task kind (TTask) and takes it back.
    static void Register();
    static void Unregister();

    TEventTaskLabelColorProvider* LabelColorProvider() const { return FLabelColorProvider.get(); }
    // The drawing delegate on the view's widget.
    TqvCustomDrawDelegate* Delegate() const { return FDelegates.Main(); }
    // The drawing delegate of a view (the handler's own view or an attached
    // one); nullptr for a view it does not draw.
    TqvCustomDrawDelegate* DelegateOf(TqvGridView* AView) const;

    // Draws another view of the same grid (a card view) as well, reading the
    // row's values through the items set below. Installing twice on one view
    // does nothing.
    void AttachView(TqvGridView* AView);
    // The items the look is read from: the table's columns found by their
    // fields at creation, or a card view's rows of the same names.
    void SetStateColumn(TqvGridItem* AValue) { FStateColumn = AValue; }
    void SetEndTimeColumn(TqvGridItem* AValue) { FEndTimeColumn = AValue; }
    void SetLabelIDColumn(TqvGridItem* AValue) { FLabelIDColumn = AValue; }
    void SetWholeDayFlagColumn(TqvGridItem* AValue) { FWholeDayFlagColumn = AValue; }
    TqvGridItem* StateColumn() const { return FStateColumn; }
    TqvGridItem* EndTimeColumn() const { return FEndTimeColumn; }
    TqvGridItem* LabelIDColumn() const { return FLabelIDColumn; }
    TqvGridItem* WholeDayFlagColumn() const { return FWholeDayFlagColumn; }

private:
    void CustomDrawCell(QAbstractItemView* ASender, TqvCustomDrawCell& ACell, const QModelIndex& AIndex, bool& ADone);
    QVariant ValueOf(const QModelIndex& AIndex, TqvGridItem* AColumn) const;

    std::unique_ptr<TEventTaskLabelColorProvider> FLabelColorProvider;
    // Guarded: a card view's rows go when the card view is made again.
    QPointer<TqvGridItem> FStateColumn;
    QPointer<TqvGridItem> FEndTimeColumn;
    QPointer<TqvGridItem> FLabelIDColumn;
    QPointer<TqvGridItem> FWholeDayFlagColumn;
    TqvGridItem* FCompletionColumn = nullptr;
    // The completion column's display text handler is this handler's.
    bool FOwnCompletionText = false;
    // On the own view (wrapping the delegate that was there, put back when
    // they go) and on attached views, all drawn by CustomDrawCell.
    TGridViewDrawDelegates FDelegates{
        [this](QAbstractItemView* ASender, TqvCustomDrawCell& ACell, const QModelIndex& AIndex, bool& ADone) {
            CustomDrawCell(ASender, ACell, AIndex, ADone);
        }};
};

// The drop rule of every task tree: a drag of the node ASource onto ATarget
// (an invalid index: empty space, where the last top-level node stands in),
// with the Alt key down or not. Only top-level tasks without subtasks move,
// never in a sorted tree, never onto themselves or where they already are, and
// only for a user who may edit the dragged task; APerform carries the move out
// (after the level-change question where the parent changes). AIDOf gives a
// node's record id. True when the drop moves (or moved) the task.
struct TTaskTreeDrop {
    static bool Test(TInfoClass AInfoClass, const QAbstractItemModel* AModel, bool ASorted,
                     const QModelIndex& ASource, const QModelIndex& ATarget, bool AAlt, bool APerform,
                     const std::function<int32_t(const QModelIndex&)>& AIDOf);
};

class TTaskTreeListEventHandler {
public:
    TTaskTreeListEventHandler(TqvDBTreeList* ATreeList, TInfoViewController* AInfoViewController);
    ~TTaskTreeListEventHandler();
    TTaskTreeListEventHandler(const TTaskTreeListEventHandler&) = delete;
    TTaskTreeListEventHandler& operator=(const TTaskTreeListEventHandler&) = delete;

    TqvDBTreeList* TreeList() const { return FTreeList; }
    TEventTaskLabelColorProvider* LabelColorProvider() const { return FLabelColorProvider.get(); }
    TqvCustomDrawDelegate* Delegate() const { return FDelegate.get(); }

    // The drop test of a drag of the node of ASourceID onto ATarget (an
    // invalid index: empty space, where the last top-level node stands in),
    // with the Alt key down or not; APerform carries the move out (after the
    // level-change question where the parent changes). True when the drop
    // moves (or moved) the task.
    bool DropTest(const QModelIndex& ATarget, int32_t ASourceID, bool AAlt, bool APerform);
    // The check image of the record's node was clicked.
    void StateClick(int32_t ARecordID);

private:
    void CustomDrawCell(QAbstractItemView* ASender, TqvCustomDrawCell& ACell, const QModelIndex& AIndex, bool& ADone);
    void MouseDown(TqvDBTreeList* ASender, QMouseEvent* AEvent);
    void DragOver(TqvDBTreeList* ASender, QDropEvent* AEvent, bool AEnter, bool& AAccept);
    void DragDrop(TqvDBTreeList* ASender, QDropEvent* AEvent);
    void MoveTo(TqvDBTreeList* ASender, QDropEvent* AEvent, bool& ADone);
    // The record list's data set; nullptr without one.
    TInfoViewDataSet* DataSet() const;
    bool InRecycleBin() const;
    bool TreeSorted() const;
    // The columns of the fields, found again after the tree's columns changed.
    void FindColumns();
    QVariant ValueOf(const QModelIndex& AIndex, int AColumn) const;
    int32_t NodeID(const QModelIndex& ANode) const;
    QModelIndex NodeOf(int32_t AKey) const;
    // Asks the page that owns the tree to give its list the focus (queued).
    void PostFocusRecordList();
    // Keeps the tree's top visible node while AWork saves.
    template <class TWork> void KeepTopNode(TWork AWork);
    // The node's check image shows the record's flag again.
    void ShowCompletedFlag(int32_t ARecordID, bool AFlag);

    std::unique_ptr<TEventTaskLabelColorProvider> FLabelColorProvider;
    TqvDBTreeList* FTreeList;
    TInfoViewController* FInfoViewController;
    bool FColumnsFound = false;
    int FStateColumn = -1;
    int FLabelIDColumn = -1;
    int FEndTimeColumn = -1;
    int FWholeDayFlagColumn = -1;
    int FCompletionColumn = -1;
    int FKeyColumn = -1;
    TqvDBTreeList::TOnTreeListMouseEvent FOldOnMouseDown;
    TqvDBTreeList::TOnTreeListDragOverEvent FOldOnDragOver;
    TqvDBTreeList::TOnTreeListDragDropEvent FOldOnDragDrop;
    TqvDBTreeList::TOnTreeListMoveToEvent FOldMoveTo;
    TqvDBTreeList::TOnTreeListStateClickEvent FOldStateClick;
    std::unique_ptr<TqvCustomDrawDelegate> FDelegate;
    int32_t FDragSourceFocusedNode = NullID;
    // The tree's drag settings before, put back at the end.
    bool FOldDragEnabled = false;
    bool FOldAcceptDrops = false;
    QAbstractItemView::DragDropMode FOldDragDropMode = QAbstractItemView::NoDragDrop;
    QList<QMetaObject::Connection> FConnections;
};
