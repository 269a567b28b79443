#pragma once

// The two lists of the Today page: the events of the next days grouped by
// day, and the tasks of those days (a flat table or the tree of subtasks).
// Both sit on one base frame that turns a read-only list into a hover-driven
// one: the row under the mouse is the only selected row and is drawn
// underlined, a click opens its record, a double click on free space makes a
// new record of the list's kind. The number of days is the file option
// "ShowDaysInToday".

#include "DateTimeCore.h"
#include "InfoObject.h"
#include "InfoViewDataSet.h"
#include "OptionsNotificationMgr.h"
#include "qvBaseFram.h"
#include "qvGridViewSetting.h"

#include <QModelIndex>
#include <QPersistentModelIndex>

class QAction;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

class TTodayEventTaskViewBaseFrame : public TqvBaseFrame {
    Q_OBJECT
public:
    // The roles of a row's first cell: its record id and the scheduled time
    // of the occurrence it shows (events).
    static constexpr int RecordIDRole = Qt::UserRole + 1;
    static constexpr int ScheduledTimeRole = Qt::UserRole + 2;

    explicit TTodayEventTaskViewBaseFrame(QWidget* AOwner = nullptr);
    ~TTodayEventTaskViewBaseFrame() override;

    QTreeView* grdInfo() const { return FgrdInfo; }
    QStandardItemModel* Model() const { return FModel; }
    QMenu* pmGrid() const { return FpmGrid; }
    QAction* actEdit() const { return FactEdit; }
    // The data set of the rows; nullptr before the first refresh.
    TInfoViewDataSet* InfoViewDataSet() const { return FDataSet.get(); }

    // The control that shows the rows now (the grid, or a task tree).
    virtual QTreeView* ActiveView() const { return FgrdInfo; }
    // The record id of the selected row; NullID when none.
    int32_t SelectedRecordID() const;
    // Reads the rows again.
    virtual void Refresh() = 0;

    // ---- Virtual operations, in slot order
    virtual TInfoClass GetInfoClass() const = 0;
    // The id of the row of the index; NullID for a group row or none.
    virtual int32_t RecordIDOf(const QModelIndex& AIndex) const;
    // Whether the index is a check-box cell.
    virtual bool IsCheckCell(const QModelIndex& AIndex, const QPoint& APos) const;
    // A click on a check-box cell; nothing here.
    virtual void ToggleCheck(const QModelIndex& AIndex);
    // Opens the record of the row.
    virtual void OpenRecord(const QModelIndex& AIndex);
    virtual void ApplyFonts();
    // A record is selected.
    virtual bool CanShowPopup() const;

    void FontChanged() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    // Watches the view's viewport for hover and clicks.
    void WatchView(QTreeView* AView);
    // The rows are built anew from the data set.
    virtual void FillModel() = 0;
    void SetDataSet(TInfoViewDataSetPtr ADataSet);
    void OptionsModified(TOptionsKinds AKinds);
    virtual void PopupShowing();
    // The record id the popup's commands work on.
    int32_t RecordIDForAction() const;

    TInfoViewDataSetPtr FDataSet;
    QStandardItemModel* FModel = nullptr;
    QTreeView* FgrdInfo = nullptr;
    QMenu* FpmGrid = nullptr;
    QAction* FactEdit = nullptr;
    QFont FstylGroup;
    int32_t FRecordIDForAction = NullID;
    TDateTime FToday = 0;

private:
    void DataSetChanged(TObject* ASender);
    void Hover(QTreeView* AView, const QPoint& APos);
    void ClearHover(QTreeView* AView);
};

class TTodayEventViewFrame : public TTodayEventTaskViewBaseFrame {
    Q_OBJECT
public:
    explicit TTodayEventViewFrame(QWidget* AOwner = nullptr);
    ~TTodayEventViewFrame() override;

    void Refresh() override;
    TInfoClass GetInfoClass() const override;
    void OpenRecord(const QModelIndex& AIndex) override;

    // The texts of a row: the day's group caption, "Time" and "Subject".
    static QString DateText(TDateTime AStart, TDateTime AToday);
    static QString TimeText(TDateTime AStart, TDateTime AEnd, bool AWholeDay);
    static QString SubjectText(const QString& ASubject, const QString& APlace);

protected:
    void FillModel() override;
};

class TTodayTaskViewFrame : public TTodayEventTaskViewBaseFrame {
    Q_OBJECT
public:
    explicit TTodayTaskViewFrame(QWidget* AOwner = nullptr);
    ~TTodayTaskViewFrame() override;

    QTreeView* tlList() const { return FtlList; }
    QAction* actMarkAsCompleted() const { return FactMarkAsCompleted; }
    QAction* actExpandAll() const { return FactExpandAll; }
    QAction* actCollapseAll() const { return FactCollapseAll; }

    void Refresh() override;
    TInfoClass GetInfoClass() const override;
    QTreeView* ActiveView() const override;
    bool IsCheckCell(const QModelIndex& AIndex, const QPoint& APos) const override;
    // Completes an open task or reopens a completed one, after the checks of
    // Mark Complete; refused (with the message) without the right to edit it.
    void ToggleCheck(const QModelIndex& AIndex) override;
    // The selected task completed (nothing for a completed one).
    void MarkAsCompleted();

    // gvtTree while the tree shows, else gvtTable.
    TGridViewType GetGridViewType() const;
    void SetGridViewType(TGridViewType AValue);

    // A task dragged in the tree onto ATarget (an invalid index: empty
    // space), by the drop rule of every task tree; the tree is always sorted
    // by its date column and the tasks' order, and the rule moves nothing in
    // a sorted tree. APerform carries an allowed move out and reads the rows
    // again. True when the drop moves (or moved) the task.
    bool DropTest(const QModelIndex& ATarget, int32_t ASourceID, bool AAlt, bool APerform);
    // The tree is sorted (by the due or start date, then the tasks' order).
    bool TreeSorted() const { return true; }
    // The mime type of a task dragged in the tree.
    static QString DragMimeType();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void FillModel() override;
    void PopupShowing() override;

private:
    // Loads the task after the deleted-by-other-user check; the rights check
    // with its message. nullptr when refused.
    TDomainObjectPtr<> LoadEditableTask(int32_t ATaskID);

    QTreeView* FtlList = nullptr;
    QAction* FactMarkAsCompleted = nullptr;
    QAction* FactExpandAll = nullptr;
    QAction* FactCollapseAll = nullptr;
    bool FShowTree = false;
    // The node pressed in the tree, a drag's source, and where it was pressed.
    int32_t FDragSourceFocusedNode = NullID;
    QPoint FDragStartPos;

    // Drag and drop inside the tree; true when the event was answered.
    bool TreeDragEvent(QEvent* AEvent);
};
