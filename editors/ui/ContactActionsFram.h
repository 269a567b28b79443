#pragma once

// The records of every kind linked to one contact (the link table
// "T_InfoContact"), on the contact editor's Activities page: one sorted list
// of all linked records, kept current by the change notifications of the
// eleven record kinds, with commands to open, delete or create linked records.
// The kind chooser switches between that list and a grid of one kind's
// linked records with the columns of the kind's own list page; tasks show as
// the task page's tree of subtasks while the file's per-user option for this
// list asks for the tree.

#include "InfoObject.h"
#include "InfoViewDataSet.h"
#include "OptionsNotificationMgr.h"
#include "qvBaseFram.h"
#include "qvDomainNotificationMgr.h"

#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TInfoTreeModel;
class TInfoViewController;
class TTaskTreeListEventHandler;
class TqvDBTreeList;
class TqvGrid;
class TqvGridView;

enum class TSortColumnIndex { sciTitle = 0, sciInfoType = 1 };

class TContactActionsFrame : public TqvBaseFrame, public IDomainObserverEx, public IOptionsObserver {
    Q_OBJECT
public:
    TContactActionsFrame(QWidget* AOwner, QWidget* AParent, int32_t AContactID);
    explicit TContactActionsFrame(QWidget* AOwner = nullptr);
    ~TContactActionsFrame() override;

    int32_t ContactID() const { return FContactID; }
    // Another contact: the list is read again.
    void SetContactID(int32_t AValue);

    QComboBox* cboInfoType() const { return FcboInfoType; }
    QTreeWidget* lvList() const { return FlvList; }
    QToolBar* Toolbar() const { return FToolbar; }
    QAction* actEdit = nullptr;
    QAction* actDelete = nullptr;
    QAction* actNewEvent = nullptr;
    QAction* actNewTask = nullptr;
    QAction* actNewDiary = nullptr;
    QAction* actNewNote = nullptr;

    TSortColumnIndex SortColumnIndex() const { return FSortColumnIndex; }
    bool SortDescending() const { return FSortDescending; }
    // A click on a column header: the sorted one reverses, the other sorts ascending.
    void ColumnClicked(int AColumn);

    // The list's rows as "type id:key" in their shown order.
    QStringList ItemKeys() const;
    // The grid of the chosen kind (nullptr while "All Items" is chosen), and
    // the keys of its rows in their shown order.
    TqvGrid* grdList() const { return FgrdList; }
    TqvGridView* CurrentGridView() const;
    QList<int32_t> GridKeys() const;
    // The task tree: shown instead of the grid for tasks when the option asks
    // for it; its nodes' keys depth first, children indented by two blanks.
    TqvDBTreeList* tlList() const { return FtlList; }
    QStringList TreeKeys() const;
    // The focused record of the shown grid or tree; NullID when none.
    int32_t FocusedGridKey() const;

    // The kinds the chooser offers after "All Items", in order.
    static QStringList ChooserClassNames();

    void Edit();
    void Delete();
    void NewInfo(const QString& AClassName);

    // Inserts, updates and deletes of a record of a kind (the notified object
    // may be a plain copy of the record's row).
    void InfoChanged(TInfoClass AInfoClass, TDomainObject* AObject);
    void InfoDeleted(TInfoClass AInfoClass, TDomainObject* AObject);
    // IDomainObserverEx: a record moved to the recycle bin leaves the list.
    void DeletedFlagChanged(TDomainClass ADomainClass, const TIntegerDynArray& AKeys, bool ANewDeletedFlag) override;
    void RecordDeleted(TDomainClass ADomainClass, const TIntegerDynArray& AKeys) override;

    // The chooser texts from the text store.
    void EndLocalize() override;

    // The record-list font of the options, again after a font change.
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

private:
    void ApplyRecordListFont();
    void CreateControls();
    void RegisterObservers();
    void UnRegisterObservers();
    void ShowInfoType();
    void LoadList();
    void SortList();
    void UpdateActions();
    QTreeWidgetItem* FindItem(int32_t AInfoTypeID, int32_t AID) const;
    QTreeWidgetItem* AddItem(TInfoClass AInfoClass, int32_t AID, const QString& ATitle);
    void RemoveItems(int32_t AInfoTypeID, const TIntegerDynArray& AKeys);
    bool ActionsWork() const;
    bool IsLinked(int32_t AInfoTypeID, int32_t AID) const;
    // The per-kind grids: value 1 to 6 of the chooser.
    struct TKindGrid {
        TqvGridView* View = nullptr;
        TInfoViewDataSetPtr DataSet;
    };
    TKindGrid* ShowKindGrid(int AValue);
    void FreeKindGrids();
    void ConnectKindView(TqvGridView* AView);
    TKindGrid* CurrentKindGrid() const;
    // The tree instead of the grid for the chooser's value.
    static bool TaskTreeChosen(int AValue);
    void ShowTaskTree(TKindGrid* AGrid);
    void LayoutTaskTree(TqvGridView* AView);

    int32_t FContactID = NullID;
    TSortColumnIndex FSortColumnIndex = TSortColumnIndex::sciInfoType;
    bool FSortDescending = false;
    bool FListLoaded = false;
    bool FObserving = false;
    QComboBox* FcboInfoType = nullptr;
    QTreeWidget* FlvList = nullptr;
    QToolBar* FToolbar = nullptr;
    TqvGrid* FgrdList = nullptr;
    std::map<int, TKindGrid> FKindGrids;
    std::map<int, TqvGridView*> FKindViews;
    TqvDBTreeList* FtlList = nullptr;
    TInfoTreeModel* FTreeModel = nullptr;
    // Made the first time the tree shows.
    std::unique_ptr<TInfoViewController> FTaskViewController;
    std::unique_ptr<TTaskTreeListEventHandler> FTaskTreeListEventHandler;
    // One observer per kind, so that a notification names its kind; each
    // with the class it was registered for, so that all are removed even
    // when the kinds' list changed in between.
    std::vector<std::pair<TDomainClass, std::unique_ptr<IDomainObserver>>> FKindObservers;
};
