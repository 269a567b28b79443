/*
 * Shows the open file's tasks beside the calendar, either as a flat grid or as a tree of tasks and
 * subtasks, over one shared data set. The grid's column and sort layout is the master; the tree
 * has a copy that is synchronised when the view type changes or the layout is stored. View kind
 * and hide choices are written to the file options, after which Refresh rebuilds the data set with
 * a new filter and binds both views again. Menu, keys and mouse lead to commands that mostly go
 * through the info view controller or load a task of their own, change it and save it.
 */
#include "CalendarTaskPaneFram.h"

#include "BusyCursors.h"
#include "CalendarViewIntf.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DomainClipboard.h"
#include "EditInfoForm.h"
#include "Exception.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoTreeModel.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewControllerHelpers.h"
#include "Options.h"
#include "OptionsForms.h"
#include "PasteInfoObjectMgr.h"
#include "Task.h"
#include "TaskViewEventHandler.h"
#include "UserRights.h"
#include "UserRightsUI.h"
#include "XoDBFileBase.h"
#include "XoOpPrompts.h"
#include "XoUtils.h"
#include "qvConnection.h"
#include "qvCxGrid.h"
#include "qvCxGridExtender.h"
#include "qvCxGridViewCustomizer.h"
#include "qvDBTreeList.h"
#include "qvErrorReport.h"
#include "qvMapperRegistry.h"
#include "qvUIUtils.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

namespace {

// These names serve both as field names in the data set and, for the two flags below, as the
// suffix of grid column names. Row lookup, the tree's nodes and the tick handling rely on them.
const QString KeyField = QStringLiteral("C_ID");
const QString CompletedFlagField = QStringLiteral("C_CompletedFlag");
const QString StateField = QStringLiteral("C_State");

// The file options of the open data file; nullptr while none is loaded.
void SaveFileOptions()
{
    if (TFileOptions* options = TFileOptions::SoleLoaded())
        options->Save();
}

// Asked with false, so the answer may be null; a file object that exists but is not active counts
// as no open file.
bool FileOpen()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    return file && file->Active();
}

// Decides two things that belong together: the data set class that CreateDataSetOnce picks and the
// flat grid that FormCreate forces.
bool OpenInInternetMode()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    return file && file->Active() && file->InternetMode();
}

// The object name is the key by which Action() finds the action again, so a name changed here must
// also be changed where it is looked up.
QAction* MakeAction(QObject* AOwner, const char* AName, const QString& ACaption)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(QLatin1String(AName));
    return action;
}

} // namespace

// The tree list as the task data set sees it: the selection and the siblings
// of a node.
class TCalendarTaskTreeListAdapter : public ITaskViewTreeList {
public:
    TCalendarTaskTreeListAdapter(TqvDBTreeList* ATreeList, TInfoTreeModel* AModel)
        : FTreeList(ATreeList), FModel(AModel)
    {
    }
    TIntegerDynArray SelectedRecordIDs() override
    {
        // Without a selection model the answer is an empty list. The selected indexes belong to
        // the sorting model and are mapped back to the task model first, because KeyOfNode works
        // on the task model's own nodes.
        TIntegerDynArray ids;
        if (!FTreeList->selectionModel())
            return ids;
        for (const QModelIndex& row : FTreeList->selectionModel()->selectedRows())
            ids << FModel->KeyOfNode(FTreeList->SortModel()->mapToSource(row));
        return ids;
    }
    int32_t NextSiblingRecordID(int32_t ARecordID) override { return Sibling(ARecordID, 1); }
    int32_t PrevSiblingRecordID(int32_t ARecordID) override { return Sibling(ARecordID, -1); }

private:
    // Steps to the neighbour in the order shown, not in stored order, and stays under the same
    // parent. With siblings displayed as 7, 3, 9, the next of 3 is 9, the previous is 7, and the
    // next of 9 is NullID because no row follows.
    int32_t Sibling(int32_t ARecordID, int AStep)
    {
        const QModelIndex node = FTreeList->SortModel()->mapFromSource(FModel->NodeOfKey(ARecordID));
        if (!node.isValid())
            return NullID;
        const QModelIndex sibling = node.sibling(node.row() + AStep, 0);
        return sibling.isValid() ? FModel->KeyOfNode(FTreeList->SortModel()->mapToSource(sibling)) : NullID;
    }
    TqvDBTreeList* FTreeList;
    TInfoTreeModel* FModel;
};

// ---------------------------------------------------------------------------------------------
// Creation

TCalendarTaskPaneFrame::TCalendarTaskPaneFrame(QWidget* AOwner, TBare)
    : TqvBaseFrame(AOwner), FdsInfo(std::make_unique<TDataSource>())
{
    // A bare pane has its controls and actions but skips FormCreate: it registers no listener,
    // applies no stored layout and makes no data set. Refresh, the key handling and the destructor
    // test this flag.
    FBare = true;
    BuildControls();
    BuildActions();
}

// FormCreate must come last, since it works on the views and actions that the two build steps
// make. Both the range callback and the page's action interface may be empty; the places that use
// them test for that.
TCalendarTaskPaneFrame::TCalendarTaskPaneFrame(QWidget* AOwner,
                                               TGetCalendarViewDateRangeProc AOnGetCalendarViewDateRange,
                                               ICalendarViewAction* ACalendarViewAction)
    : TqvBaseFrame(AOwner), FOnGetCalendarViewDateRange(std::move(AOnGetCalendarViewDateRange)),
      FCalendarViewAction(ACalendarViewAction), FdsInfo(std::make_unique<TDataSource>())
{
    BuildControls();
    BuildActions();
    FormCreate();
}

// The caller receives a plain pointer; with a null owner it has to delete the pane itself, as
// GetDefaultGridViewSetting does through a unique_ptr.
TCalendarTaskPaneFrame* TCalendarTaskPaneFrame::CreateForGetDefaultGridViewSetting(QWidget* AOwner)
{
    return new TCalendarTaskPaneFrame(AOwner, TBare{});
}

void TCalendarTaskPaneFrame::BuildControls()
{
    setObjectName(QStringLiteral("CalendarTaskPaneFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FgrdList = new TqvGrid(this);
    FgrdList->setObjectName(QStringLiteral("grdList"));
    layout->addWidget(FgrdList);
    FgrdListMainView = FgrdList->CreateView(TqvGridViewKind::gvkTable, QStringLiteral("grdListMainView"));
    FgrdList->SetActiveView(FgrdListMainView);
    {
        // Columns are created inside one update block. Each column is named after the view plus a
        // suffix, for example grdListMainViewC_Subject, and FormCreate later cuts that view name
        // off again to name the tree's columns.
        TqvGridViewUpdate update(FgrdListMainView);
        const QString view = FgrdListMainView->Name();
        auto column = [&](const QString& AName, const QString& AField, const QString& ACaption, bool AVisible,
                          int AWidth) {
            TqvGridItem* item = FgrdListMainView->CreateItem(view + AName, AField);
            item->SetCaption(ACaption);
            item->SetVisible(AVisible);
            item->SetWidth(AWidth);
            // Cells are not edited in place; a click on the completed column is handled by
            // GridClicked instead.
            item->SetEditing(false);
            return item;
        };
        // This narrow tick column has an empty caption, so the alternate caption set further down
        // gives it a readable name.
        TqvGridItem* completed = column(CompletedFlagField, CompletedFlagField, QString(), true, 22);
        completed->SetEditPropertiesClass(QStringLiteral("CheckBox"));
        completed->SetAllowHorzSizing(false);
        column(QStringLiteral("C_Subject"), QStringLiteral("C_Subject"), QStringLiteral("Tasks"), true, 200);
        column(QStringLiteral("C_EndTime"), QStringLiteral("C_EndTime"), QStringLiteral("Due Date"), false, 90);
        column(StateField, StateField, QStringLiteral("Status"), false, 80);
        column(QStringLiteral("C_LabelID"), QStringLiteral("C_LabelID"), QStringLiteral("Label"), false, 80);
        // Here the column name and the field name differ: the column ends in C_WholeDayFlag but
        // reads C_AllDayFlag. Lookups by field name must use the latter.
        column(QStringLiteral("C_WholeDayFlag"), QStringLiteral("C_AllDayFlag"), QStringLiteral("All Day"), false, 50);
        column(QStringLiteral("C_Order"), QStringLiteral("C_Order"), QStringLiteral("Order"), false, 50);
        TqvCxGridManager::GetTableViewWrapper(FgrdListMainView)
            ->SetQvAlternateCaption(completed, QStringLiteral("Completed"));
    }
    auto* table = qobject_cast<QTableView*>(FgrdList->ViewWidget(FgrdListMainView));
    table->setObjectName(QStringLiteral("grdListMainViewSite"));
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // Keys are watched on the table and mouse clicks on its viewport, because Qt delivers mouse
    // events of a scroll area to the viewport. The tree gets the same pair of filters.
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionsClickable(true);
    // A header click always leaves one sorted column. Clicking Subject sorts it ascending, and
    // clicking again makes it descending. If Subject is ascending but Due Date is sorted too, the
    // click gives Subject alone, ascending, because the size test fails.
    TUIUtils::ConnectGuarded(header, &QHeaderView::sectionClicked, this, [this](int ASection) {
        TqvGridItem* item = FgrdListMainView->DataController()->ItemOfColumn(ASection);
        if (!item || !item->AllowSorting())
            return;
        RunCommand([&] {
            const TqvGridSortOrder order =
                item->SortOrder() == TqvGridSortOrder::soAscending && FgrdListMainView->SortedItems().size() == 1
                    ? TqvGridSortOrder::soDescending
                    : TqvGridSortOrder::soAscending;
            {
                // The old sorting is cleared and the new one set within one update, which ends
                // before SortingChanged reads the result.
                TqvGridViewUpdate update(FgrdListMainView);
                FgrdListMainView->ClearSorting();
                item->SetSortOrder(order);
            }
            SortingChanged();
        });
    });
    TUIUtils::ConnectGuarded(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint& APos) {
        if (FpmList)
            FpmList->popup(table->viewport()->mapToGlobal(APos));
    });

    FtlList = new TqvDBTreeList(this);
    FtlList->setObjectName(QStringLiteral("tlList"));
    FtlList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FtlList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FtlList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Expanding by double click is switched off, so a double click on a task does not open or
    // close its branch.
    FtlList->setExpandsOnDoubleClick(false);
    FtlList->setContextMenuPolicy(Qt::CustomContextMenu);
    FtlList->SetKeyFieldName(KeyField);
    // The tree shows completion as a check box of the node rather than as a column, which is why
    // FormCreate keeps the completed column out of the tree's layout.
    FtlList->SetShowCheckBox(true);
    FtlList->SetCheckBoxFieldName(CompletedFlagField);
    FtlList->installEventFilter(this);
    FtlList->viewport()->installEventFilter(this);
    FtlList->hide();
    layout->addWidget(FtlList);
    // This view is never a widget on the pane; it only holds the tree's column layout, that is
    // order, width and visibility, which ApplyTreeLayout and ReadTreeLayout carry to and from the
    // real header.
    FTreeColumns = new TqvGridView(TqvGridViewKind::gvkTreeList, QStringLiteral("tlList"), this);
    FTreeModel = new TInfoTreeModel(KeyField, TTask::InfoClass()->GetParentIDFieldName(), this);
    FTreeListAdapter = std::make_unique<TCalendarTaskTreeListAdapter>(FtlList, FTreeModel);
    FtlList->setModel(FTreeModel);
    FtlList->header()->setSectionsMovable(true);
    FtlList->header()->setStretchLastSection(false);
    // ApplyTreeLayout resizes and moves sections itself, which raises these same signals. Without
    // the flag, a half applied header would be read back and would overwrite the layout being
    // applied.
    TUIUtils::ConnectGuarded(FtlList->header(), &QHeaderView::sectionResized, this, [this] {
        if (!FApplyingTreeLayout)
            ReadTreeLayout();
    });
    TUIUtils::ConnectGuarded(FtlList->header(), &QHeaderView::sectionMoved, this, [this] {
        if (!FApplyingTreeLayout)
            ReadTreeLayout();
    });
    // the tasks the user opened stay open when the nodes are made again
    TUIUtils::ConnectGuarded(FTreeModel, &QAbstractItemModel::modelAboutToBeReset, this,
                             [this] { FExpandedTaskKeys = ExpandedTaskKeys(); });
    // Model indexes do not survive a reset, so the open tasks are remembered by key beforehand.
    // The header layout is applied again here as well, since the sections are set up anew with the
    // model.
    TUIUtils::ConnectGuarded(FTreeModel, &QAbstractItemModel::modelReset, this, [this] {
        ApplyTreeLayout();
        ExpandTasks(FExpandedTaskKeys);
        FExpandedTaskKeys.clear();
    });
    // the data set's cursor follows the focused row or node
    TUIUtils::ConnectGuarded(FgrdListMainView->SelectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& ACurrent) {
                // Both views keep a current row, but only the one in use may move the data set's
                // cursor. The test of the view type stops signals of the hidden view from doing
                // so.
                if (!FTaskViewDataSet || !ACurrent.isValid() || GetGridViewType() != TGridViewType::gvtTable)
                    return;
                RunCommand([&] { FTaskViewDataSet->LocateKey(KeyOfRow(ACurrent.row())); });
            });
    TUIUtils::ConnectGuarded(FtlList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& ACurrent) {
                if (!FTaskViewDataSet || !ACurrent.isValid() || GetGridViewType() != TGridViewType::gvtTree)
                    return;
                RunCommand([&] {
                    FTaskViewDataSet->LocateKey(FTreeModel->KeyOfNode(FtlList->SortModel()->mapToSource(ACurrent)));
                });
            });
    TUIUtils::ConnectGuarded(FtlList, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        if (FpmList)
            FpmList->popup(FtlList->viewport()->mapToGlobal(APos));
    });
    resize(260, 400);
}

void TCalendarTaskPaneFrame::BuildActions()
{
    // The menu and its actions belong to the pane. An action that gets a shortcut here is not
    // answered by Qt's own shortcut handling alone; eventFilter compares the pressed keys with it,
    // as long as IsPaneShortcut lists the action's name.
    FpmList = new QMenu(this);
    FpmList->setObjectName(QStringLiteral("pmList"));
    auto add = [this](const char* AName, const QString& ACaption, const QString& AShortcut = QString()) {
        QAction* action = MakeAction(this, AName, ACaption);
        if (!AShortcut.isEmpty()) {
            action->setShortcut(QKeySequence(AShortcut));
            // the pane answers its keys itself while the focus is inside it
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        FpmList->addAction(action);
        return action;
    };
    QAction* edit = add("actEdit", QStringLiteral("&Edit"), QStringLiteral("Ctrl+O"));
    QAction* newTask = add("actNewTask", QStringLiteral("&New Task"), QStringLiteral("Ctrl+N"));
    QAction* del = add("actDelete", QStringLiteral("&Delete"), QStringLiteral("Ctrl+D"));
    FpmList->addSeparator();
    QAction* subtask = add("actNewSubtask", QStringLiteral("New &Subtask"));
    QAction* sibling = add("actNewSiblingTask", QStringLiteral("New Sibling &Task"));
    QAction* indent = add("actIndent", QStringLiteral("&Indent"));
    QAction* outdent = add("actOutdent", QStringLiteral("&Outdent"));
    FpmList->addSeparator();
    QAction* markComplete = add("actMarkComplete", QStringLiteral("&Mark Complete"));
    FpmList->addSeparator();
    QAction* hideCompleted = add("actHideCompletedTasks", QStringLiteral("&Hide Completed Tasks"));
    hideCompleted->setCheckable(true);
    FpmList->addSeparator();
    QAction* expandAll = add("actExpandAll", QStringLiteral("Expand &All"));
    QAction* collapseAll = add("actCollapseAll", QStringLiteral("&Collapse All"));
    FpmList->addSeparator();
    FsiView = FpmList->addMenu(QStringLiteral("&View"));
    FsiView->setObjectName(QStringLiteral("siView"));
    FsiView->menuAction()->setObjectName(QStringLiteral("siViewItem"));
    int count = 0;
    const TCalendarTaskPaneViewKindInfo* kinds = TCalendarTaskPaneViewKindUtils::MenuOrder(count);
    for (int i = 0; i < count; ++i) {
        QAction* action = MakeAction(this, kinds[i].ActionName, QString::fromLatin1(kinds[i].Caption));
        action->setCheckable(true);
        // The kind is stored in the action as a number so that UpdateViewMenu can tick the one
        // matching the file options. The lambda below takes its own copy of the kind, because the
        // loop variable is gone when the action is triggered.
        action->setData(static_cast<int>(kinds[i].Kind));
        FsiView->addAction(action);
        FViewActions << action;
        const TCalendarTaskPaneViewKind kind = kinds[i].Kind;
        TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this, kind] { RunCommand([&] { SetViewKind(kind); }); });
    }
    FsiView->addSeparator();
    QAction* noDue = MakeAction(this, "actShowNoEndTimeTask", QStringLiteral("&Include Tasks With No Due Date"));
    noDue->setCheckable(true);
    FsiView->addAction(noDue);

    // Enabled, ticked and visible states are worked out just before a menu opens, not when the
    // selection changes. Keys can therefore reach a command while those states are old, so the
    // commands test their own conditions again.
    TUIUtils::ConnectGuarded(FpmList.data(), &QMenu::aboutToShow, this, [this] { RunCommand([&] { UpdateListMenu(); }); });
    TUIUtils::ConnectGuarded(FsiView.data(), &QMenu::aboutToShow, this, [this] { RunCommand([&] { UpdateViewMenu(); }); });
    TUIUtils::ConnectGuarded(edit, &QAction::triggered, this, [this] { RunCommand([&] { EditTask(); }); });
    TUIUtils::ConnectGuarded(newTask, &QAction::triggered, this, [this] { RunCommand([&] { NewTask(); }); });
    TUIUtils::ConnectGuarded(del, &QAction::triggered, this, [this] { RunCommand([&] { DeleteTask(); }); });
    TUIUtils::ConnectGuarded(subtask, &QAction::triggered, this, [this] { RunCommand([&] { NewSubtask(); }); });
    TUIUtils::ConnectGuarded(sibling, &QAction::triggered, this, [this] { RunCommand([&] { NewSiblingTask(); }); });
    TUIUtils::ConnectGuarded(indent, &QAction::triggered, this, [this] {
        RunCommand([&] {
            if (FInfoViewController->CanIndent())
                FInfoViewController->Indent();
        });
    });
    TUIUtils::ConnectGuarded(outdent, &QAction::triggered, this, [this] {
        RunCommand([&] {
            if (FInfoViewController->CanOutdent())
                FInfoViewController->Outdent();
        });
    });
    TUIUtils::ConnectGuarded(markComplete, &QAction::triggered, this, [this] { RunCommand([&] { MarkComplete(); }); });
    TUIUtils::ConnectGuarded(hideCompleted, &QAction::triggered, this, [this] { RunCommand([&] { ToggleHideCompletedTasks(); }); });
    TUIUtils::ConnectGuarded(noDue, &QAction::triggered, this, [this] { RunCommand([&] { ToggleShowNoDueDateTasks(); }); });
    TUIUtils::ConnectGuarded(expandAll, &QAction::triggered, FtlList, &QTreeView::expandAll);
    TUIUtils::ConnectGuarded(collapseAll, &QAction::triggered, FtlList, &QTreeView::collapseAll);
}

void TCalendarTaskPaneFrame::FormCreate()
{
    // The flag records that the observer was attached, and the destructor detaches only when it is
    // set; a bare pane never gets here.
    TOptionsNotificationMgr::Sole()->AttachObserver(this);
    FRequireRemoveOnOptionsModifiedEvent = true;
    ApplyRecordListFont();
    TqvMultiLang::Sole()->RegisterAppLanguageChangedListener(this);
    TqvGridItem* completed = FgrdListMainView->GetItemByFieldName(CompletedFlagField);
    // This must precede the copying of the fields: once marked as not available, the completed
    // column is left out of the tree, which has its own check box for it.
    TqvCxGridManager::GetTableViewWrapper(FgrdListMainView)->SetAvailableInTreeList(completed, false);
    TqvCxGridUtils::CopyFieldsFromTableViewToTreeList(FgrdListMainView, FTreeColumns);
    // tree columns are named after the grid columns they come from
    for (int i = 0; i < FgrdListMainView->ItemCount(); ++i) {
        TqvGridItem* item = FgrdListMainView->Items(i);
        TqvGridItem* column = FTreeColumns->GetItemByFieldName(item->FieldName());
        // Replaces the view's name at the front: grdListMainViewC_Subject loses its first 15
        // characters and becomes tlListC_Subject.
        if (column && item->HasDataBinding())
            column->setObjectName(FTreeColumns->Name() + item->Name().mid(FgrdListMainView->Name().size()));
    }
    // The controller is made before SetGridViewType, which hands it the view in use, and before
    // Refresh, which gives it the data set.
    FInfoViewController = TInfoViewController::CreateInfoViewController(TTask::InfoClass(), nullptr);
    if (const TInfoViewEventHandler::TCreator creator =
            TInfoViewEventHandler::GetInfoViewEventHandler(TTask::InfoClass()))
        FTaskViewEventHandler = creator(FgrdListMainView);
    FTaskTreeListEventHandler = std::make_unique<TTaskTreeListEventHandler>(FtlList, FInfoViewController.get());
    if (TFileOptions* options = TFileOptions::SoleLoaded()) {
        TGridViewSetting* setting = options->CalendarTaskPaneGridViewSettingObj();
        // A stored setting with neither columns nor sort fields is passed over, so the columns
        // built in BuildControls stay as they are.
        if (setting->ColumnCount() > 0 || setting->SortInfo()->FieldCount() > 0)
            TGridViewCustomizer::ApplyToGrid<TcxGridViewCustomizer>(FgrdList, setting);
    }
    // The tree takes over the layout only after the stored one has been applied to the grid; the
    // other way round it would show the built-in columns.
    TqvCxGridUtils::SyncLayoutFromTableViewToTreeList(FgrdListMainView, FTreeColumns);
    TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions();
    // In internet mode, or without general options, the pane is always a flat grid. The type is
    // set before Refresh because the data set gets its tree list only when the tree is in use.
    SetGridViewType(OpenInInternetMode() || !general ? TGridViewType::gvtTable : general->CalendarTaskGridViewType());
    Refresh();
    if (GetGridViewType() == TGridViewType::gvtTree && FTreeModel->rowCount() > 0) {
        // The tree starts closed. The task focused last time is then selected, and scrolling to it
        // opens its parents. If no task was stored, or the stored one is not in the list, the
        // first top node is taken.
        FtlList->collapseAll();
        const int32_t last = general ? general->CalendarTaskPaneLastSelectedRecordID() : NullID;
        if (last == NullID || !SelectRecord(last))
            SelectRecord(FTreeModel->KeyOfNode(FtlList->SortModel()->mapToSource(FtlList->model()->index(0, 0))));
    } else if (GetGridViewType() == TGridViewType::gvtTable && general) {
        // A stored NullID or a task outside the current filter simply selects nothing here; unlike
        // the tree, the grid has no fallback to the first row.
        SelectRecord(general->CalendarTaskPaneLastSelectedRecordID());
    }
    // The actions that change data follow the user's right to edit. Edit is not in the list, as
    // its state comes from CanOpenEditForms when the menu opens.
    QList<QAction*> editing;
    for (const char* name : {"actNewTask", "actDelete", "actMarkComplete", "actNewSubtask", "actNewSiblingTask",
                             "actIndent", "actOutdent"})
        editing << Action(QLatin1String(name));
    TUserRightsUI::SetActionsVisible(editing, TUserRights::CanEditData(), true);
}

TCalendarTaskPaneFrame::~TCalendarTaskPaneFrame()
{
    // The listeners are removed first, so that no notification arrives while the pane is being
    // taken apart. Both managers may already be gone at this point, hence the null tests.
    if (FRequireRemoveOnOptionsModifiedEvent)
        if (TOptionsNotificationMgr* manager = TOptionsNotificationMgr::Sole(false))
            manager->DetachObserver(this);
    if (!FBare)
        if (TqvMultiLang* engine = TqvMultiLang::Sole(false))
            engine->UnRegisterAppLanguageChangedListener(this);
    // The layout has to be stored while the data set still exists, because the focused task is
    // read through it. An exception must not leave a destructor, so it is reported here instead.
    if (FileOpen() && FTaskViewDataSet) {
        try {
            StoreLayout();
        } catch (...) {
            ReportHandledError(QStringLiteral("TCalendarTaskPaneFrame::~TCalendarTaskPaneFrame"));
        }
    }
    // Order matters from here on: the tree's event handler holds a plain pointer to the controller
    // and goes first. Then the models, the data source and the tree list let go of the data set,
    // and the controller and the data set are destroyed last.
    FTaskTreeListEventHandler.reset();
    FTaskViewEventHandler.reset();
    FTreeModel->SetSourceModel(nullptr);
    FgrdListMainView->DataController()->SetDomainDataSet(nullptr);
    FdsInfo->SetDataSet(nullptr);
    if (TaskViewDataSet())
        TaskViewDataSet()->SetTreeList(nullptr);
    FInfoViewController.reset();
    FTaskViewDataSet.reset();
}

// The options hold one setting for both view types, and it is read from the grid. When the tree is
// in use its header is therefore read and copied to the grid first; otherwise the user's changes
// in the tree would be lost.
void TCalendarTaskPaneFrame::StoreLayout()
{
    TFileOptions* options = TFileOptions::SoleLoaded();
    if (!options)
        return;
    if (GetGridViewType() == TGridViewType::gvtTree) {
        ReadTreeLayout();
        TqvCxGridUtils::SyncLayoutFromTreeListToTableView(FTreeColumns, FgrdListMainView);
    }
    TGridViewCustomizer::LoadFromGrid<TcxGridViewCustomizer>(FgrdList, options->CalendarTaskPaneGridViewSettingObj());
    const int32_t focused = FocusedRecordID();
    // With nothing focused, the task remembered earlier stays in the options instead of being
    // replaced by NullID.
    if (focused != NullID)
        options->GeneralFileOptionsObj()->SetCalendarTaskPaneLastSelectedRecordID(focused);
    options->Save();
}

// The default layout is what a freshly built pane shows before any stored setting touches it. The
// bare pane lives only for this call.
QString TCalendarTaskPaneFrame::GetDefaultGridViewSetting()
{
    std::unique_ptr<TCalendarTaskPaneFrame> bare(CreateForGetDefaultGridViewSetting(nullptr));
    return bare->GetGridViewSetting();
}

QString TCalendarTaskPaneFrame::GetGridViewSetting()
{
    if (GetGridViewType() == TGridViewType::gvtTree) {
        ReadTreeLayout();
        TqvCxGridUtils::SyncLayoutFromTreeListToTableView(FTreeColumns, FgrdListMainView);
    }
    return TGridViewCustomizer::GetGridViewSetting<TcxGridViewCustomizer>(FgrdList);
}

// Answers null for an unknown name; many callers use the result without a test, so their names
// must match BuildActions exactly.
QAction* TCalendarTaskPaneFrame::Action(const QString& AName) const
{
    return findChild<QAction*>(AName);
}

void TCalendarTaskPaneFrame::ApplyRecordListFont()
{
    const QFont font = TOptionsForms::RecordListFont(FgrdList->font());
    FgrdList->setFont(font);
    FtlList->setFont(font);
}

// Only a font change is acted on. The pane's own options need no notice, since the commands that
// change them call Refresh themselves.
void TCalendarTaskPaneFrame::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okFont))
        ApplyRecordListFont();
}

void TCalendarTaskPaneFrame::AppLanguageChanged()
{
    SyncTreeCaptions();
}

void TCalendarTaskPaneFrame::SyncTreeCaptions()
{
    TqvCxGridUtils::SyncCaptionsFromTableViewToTreeList(FgrdListMainView, FTreeColumns);
    // The captions live in the layout view, so the tree's model has to announce that its header
    // changed. With 7 columns the range is 0 to 6; with none, the lower bound keeps it at 0
    // instead of -1.
    emit FTreeModel->headerDataChanged(Qt::Horizontal, 0, std::max(0, FTreeModel->columnCount() - 1));
}

// ---------------------------------------------------------------------------------------------
// Data set and view type

bool TCalendarTaskPaneFrame::DependsOnSelectedDays() const
{
    // Tells whether the list has to be filtered anew when other days are selected; without loaded
    // options the answer is no.
    TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions();
    return general && TCalendarTaskPaneViewKindUtils::DependsOnSelectedDays(general->CalendarTaskPaneViewKind());
}

QString TCalendarTaskPaneFrame::ViewKindFilter() const
{
    TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions();
    if (!general)
        return QString();
    // The range starts as today alone and stays so when no callback was given; otherwise the
    // callback may overwrite both ends. Dates are put into the filter through the connection, in
    // the form its SQL expects.
    const TDateTime today = Date();
    TDateTime first = today, last = today;
    if (FOnGetCalendarViewDateRange)
        FOnGetCalendarViewDateRange(first, last);
    return TCalendarTaskPaneViewKindUtils::GetFilter(general->CalendarTaskPaneViewKind(),
                                                     general->HideCompletedTaskInCalendarTaskPane(),
                                                     general->ShowNoEndTimeTaskInCalendarTaskPane(), today, first, last,
                                                     [](TDateTime AValue) { return GetConn()->DateTimeToSQL(AValue); });
}

// Rebuilds the data set from the current options; does nothing for a bare pane or without an open
// file. The view is kept from painting while it is unbound, and painting comes back when the scope
// ends, also after an exception.
void TCalendarTaskPaneFrame::Refresh()
{
    if (FBare || !FileOpen())
        return;
    QWidget* control = VisibleControl();
    control->setUpdatesEnabled(false);
    const TClosingCall painting([control] { control->setUpdatesEnabled(true); }, "painting the task pane again");
    CreateDataSet();
}

void TCalendarTaskPaneFrame::CreateDataSetOnce(const QString& ASort)
{
    // Internet mode uses the class without subtasks, which fits the flat grid. The sort is passed
    // in as SQL, so a bad stored sort shows up here as an exception that CreateDataSet deals with.
    const TInfoViewDataSetClass dataSetClass =
        OpenInInternetMode() ? TNotSubtaskViewDataSet::ClassType() : TTaskViewDataSet::ClassType();
    FTaskViewDataSet = dataSetClass->Create(TMapperRegistry::GetMapperClass(TTask::ClassType()), TTask::InfoClass(),
                                            NullID, true, false, ASort, false, {});
}

// Makes a new data set instead of refiltering the old one. The focused key is read first, because
// FocusedRecordID answers NullID once the data set is gone. Then everything that points to the old
// data set is detached before it is destroyed.
void TCalendarTaskPaneFrame::CreateDataSet()
{
    const int32_t focused = FocusedRecordID();
    FTreeModel->SetSourceModel(nullptr);
    FgrdListMainView->DataController()->SetDomainDataSet(nullptr);
    FdsInfo->SetDataSet(nullptr);
    FInfoViewController->SetInfoViewDataSet(nullptr);
    if (TaskViewDataSet())
        TaskViewDataSet()->SetTreeList(nullptr);
    FTaskViewDataSet.reset();
    TGridViewSetting sortSetting;
    // The sort is taken from the grid's columns even when the tree is shown, since SortingChanged
    // keeps the grid's layout in the lead.
    TqvCxGridTableViewExtender(FgrdListMainView, nullptr).GetSortInfo(sortSetting.SortInfo());
    const QString sort = sortSetting.SortInfo()->AsSQL();
    try {
        CreateDataSetOnce(sort);
    } catch (const EAbort&) {
        // An abort is passed on as it is and must not count as an unusable sort, or the user's
        // sorting would be thrown away.
        throw;
    } catch (...) {
        // With an empty sort the failure has another cause and a second try would be the same
        // call, so the error goes on. Otherwise the sort is removed from the grid, the tree and
        // the options, and the data set is made once more without it.
        if (sort.isEmpty())
            throw;
        // a stored sort the data set cannot use is dropped
        {
            TqvGridViewUpdate update(FgrdListMainView);
            FgrdListMainView->ClearSorting();
        }
        TqvCxGridUtils::SyncLayoutFromTableViewToTreeList(FgrdListMainView, FTreeColumns);
        if (TFileOptions* options = TFileOptions::SoleLoaded())
            options->CalendarTaskPaneGridViewSettingObj()->SortInfo()->Clear();
        CreateDataSetOnce(QString());
    }
    // The base filter and the tree list are set before the data source, the controller and the
    // views are bound, so these meet a data set that is already filtered.
    FTaskViewDataSet->SetBaseFilter(TXoUtils::ApplyHideOtherUsersTasksFilter(ViewKindFilter()));
    if (GetGridViewType() == TGridViewType::gvtTree)
        TaskViewDataSet()->SetTreeList(FTreeListAdapter.get());
    FdsInfo->SetDataSet(FTaskViewDataSet->DataSet());
    FInfoViewController->SetInfoViewDataSet(FTaskViewDataSet.get());
    BindControls();
    if (focused != NullID)
        SelectRecord(focused);
}

void TCalendarTaskPaneFrame::BindControls()
{
    // The tree has no connection of its own to the data set: its source model is the grid's data
    // model, so the grid is bound in both view types. In table view the tree gets no source and
    // builds no nodes.
    TqvGridDataModel* model = FgrdListMainView->DataController();
    model->SetDomainDataSet(FTaskViewDataSet.get());
    if (FTaskViewDataSet)
        TqvCxGridUtils::AutoSetGridModeProperty(model, FTaskViewDataSet->DataSet()->RecordCount());
    FTreeModel->SetSourceModel(GetGridViewType() == TGridViewType::gvtTree && FTaskViewDataSet ? model : nullptr);
    // Siblings are ordered by the column of the order field, given as a column number of the
    // grid's model; -1 means there is no such column.
    const TqvGridItem* order = FgrdListMainView->GetItemByFieldName(TTask::InfoClass()->GetOrderFieldName());
    FtlList->SetOrderColumnIndex(order ? model->ColumnOfItem(order) : -1);
}

TGridViewType TCalendarTaskPaneFrame::GetGridViewType() const
{
    // No separate field holds the view type: it is whether the tree is hidden or not. isVisibleTo
    // ignores whether the pane itself is on screen, so the answer is also right before the pane is
    // first shown.
    return FtlList->isVisibleTo(this) ? TGridViewType::gvtTree : TGridViewType::gvtTable;
}

// Switches between grid and tree and carries layout and focus across. Values other than table and
// tree are ignored. The old type and the focused task are read at the start, as both answers
// change once the widgets are hidden or shown.
void TCalendarTaskPaneFrame::SetGridViewType(TGridViewType AValue)
{
    if (AValue != TGridViewType::gvtTable && AValue != TGridViewType::gvtTree)
        return;
    const bool wasTree = GetGridViewType() == TGridViewType::gvtTree;
    const int32_t focused = FocusedRecordID();
    if (AValue == TGridViewType::gvtTable) {
        // The tree's layout is taken over only when the tree was really in use; at the first call
        // it was not, and reading it would overwrite the grid's stored layout.
        if (wasTree) {
            ReadTreeLayout();
            TqvCxGridUtils::SyncLayoutFromTreeListToTableView(FTreeColumns, FgrdListMainView);
        }
        FtlList->hide();
        FTreeModel->SetSourceModel(nullptr);
        if (TaskViewDataSet())
            TaskViewDataSet()->SetTreeList(nullptr);
        FgrdList->show();
        if (FInfoViewController)
            SetGridView(*FInfoViewController, FgrdListMainView);
    } else {
        if (!wasTree)
            TqvCxGridUtils::SyncLayoutFromTableViewToTreeList(FgrdListMainView, FTreeColumns);
        FgrdList->hide();
        FtlList->show();
        // The data set gets its tree list before the model gets its source, so selection and
        // siblings can be asked for as soon as there are nodes.
        if (TaskViewDataSet())
            TaskViewDataSet()->SetTreeList(FTreeListAdapter.get());
        FTreeModel->SetSourceModel(FTaskViewDataSet ? FgrdListMainView->DataController() : nullptr);
        if (FInfoViewController)
            SetTreeList(*FInfoViewController, FtlList);
    }
    if (focused != NullID)
        SelectRecord(focused);
}

QWidget* TCalendarTaskPaneFrame::VisibleControl() const
{
    if (GetGridViewType() == TGridViewType::gvtTree)
        return FtlList;
    return FgrdList->ViewWidget(FgrdListMainView);
}

// Carries the layout kept in FTreeColumns to the real header. All sections are hidden first, so a
// model column without a matching layout item, the key column among them, stays hidden.
void TCalendarTaskPaneFrame::ApplyTreeLayout()
{
    FApplyingTreeLayout = true;
    QHeaderView* header = FtlList->header();
    const int count = FTreeModel->columnCount();
    // the tree shows the columns of its layout, in its order; the others hide
    QList<int> shown;
    for (int c = 0; c < count && c < header->count(); ++c)
        header->setSectionHidden(c, true);
    for (int i = 0; i < FTreeColumns->ItemCount(); ++i) {
        TqvGridItem* item = FTreeColumns->Items(i);
        for (int c = 0; c < count && c < header->count(); ++c) {
            if (c == FTreeModel->KeyColumn())
                continue;
            const QString field = FTreeModel->headerData(c, Qt::Horizontal, TqvDBTreeList::FieldNameRole).toString();
            if (field.compare(item->FieldName(), Qt::CaseInsensitive) != 0)
                continue;
            header->setSectionHidden(c, !item->Visible() || item->Hidden());
            header->resizeSection(c, item->Width());
            // The target place is the number of columns matched so far, including those that are
            // not visible: the first matched item goes to place 0, the second to 1. Moving changes
            // only the visual place, so the column number c stays valid.
            header->moveSection(header->visualIndex(c), static_cast<int>(shown.size()));
            shown << c;
            break;
        }
    }
    FApplyingTreeLayout = false;
}

QSet<int32_t> TCalendarTaskPaneFrame::ExpandedTaskKeys() const
{
    QSet<int32_t> keys;
    // Walks through the whole tree, also below closed nodes, so a branch that is open inside a
    // closed parent is remembered too. The open state belongs to the widget and is asked with the
    // sorting model's index.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& AParent) {
        for (int row = 0; row < FTreeModel->rowCount(AParent); ++row) {
            const QModelIndex node = FTreeModel->index(row, 0, AParent);
            // (no nodes while the model changes its source)
            if (!node.isValid())
                return;
            if (FtlList->isExpanded(FtlList->SortModel()->mapFromSource(node)))
                keys.insert(FTreeModel->KeyOfNode(node));
            walk(node);
        }
    };
    walk(QModelIndex());
    return keys;
}

void TCalendarTaskPaneFrame::ExpandTasks(const QSet<int32_t>& AKeys)
{
    // Keys whose task is no longer in the tree, for instance after a change of filter, give no
    // valid node and are skipped.
    for (const int32_t key : AKeys) {
        const QModelIndex node = FtlList->SortModel()->mapFromSource(FTreeModel->NodeOfKey(key));
        if (node.isValid())
            FtlList->expand(node);
    }
}

// The reverse of ApplyTreeLayout: copies widths and order from the header to FTreeColumns. A model
// without columns changes nothing, so the layout survives while the tree has no source.
void TCalendarTaskPaneFrame::ReadTreeLayout()
{
    QHeaderView* header = FtlList->header();
    if (FTreeModel->columnCount() == 0)
        return;
    std::vector<std::pair<int, TqvGridItem*>> order;
    for (int i = 0; i < FTreeColumns->ItemCount(); ++i) {
        TqvGridItem* item = FTreeColumns->Items(i);
        for (int c = 0; c < FTreeModel->KeyColumn() && c < header->count(); ++c) {
            const QString field = FTreeModel->headerData(c, Qt::Horizontal, TqvDBTreeList::FieldNameRole).toString();
            if (field.compare(item->FieldName(), Qt::CaseInsensitive) != 0)
                continue;
            // Qt gives a hidden section the size 0; taking it over would leave the column without
            // width when it is shown again.
            if (!header->isSectionHidden(c))
                item->SetWidth(header->sectionSize(c));
            order.push_back({header->visualIndex(c), item});
            break;
        }
    }
    // Visual places may have gaps, because sections without a layout item are left out. Places 4,
    // 0 and 2 are sorted to 0, 2, 4 and the items get the indexes 0, 1 and 2.
    std::sort(order.begin(), order.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (size_t i = 0; i < order.size(); ++i)
        order[i].second->SetIndex(static_cast<int>(i));
}

// Brings a new grid sort to the tree's layout, to the options and to the data set. The options are
// changed in memory only; nothing is saved here, whereas StoreLayout does save them.
void TCalendarTaskPaneFrame::SortingChanged()
{
    TqvCxGridUtils::SyncLayoutFromTableViewToTreeList(FgrdListMainView, FTreeColumns);
    TGridViewSetting setting;
    TqvCxGridTableViewExtender(FgrdListMainView, nullptr).GetSortInfo(setting.SortInfo());
    if (TFileOptions* options = TFileOptions::SoleLoaded())
        TqvCxGridTableViewExtender(FgrdListMainView, nullptr)
            .GetSortInfo(options->CalendarTaskPaneGridViewSettingObj()->SortInfo());
    if (FTaskViewDataSet)
        FTaskViewDataSet->SetSort(setting.SortInfo()->AsSQL());
}

// ---------------------------------------------------------------------------------------------
// Selection

int32_t TCalendarTaskPaneFrame::FocusedRecordID() const
{
    // The key of the task with the focus in the view in use, or NullID. It is the currency for
    // keeping the position: callers read it before a change and pass it to SelectRecord
    // afterwards.
    if (!FTaskViewDataSet)
        return NullID;
    if (GetGridViewType() == TGridViewType::gvtTree) {
        const QModelIndex current = FtlList->currentIndex();
        return current.isValid() ? FTreeModel->KeyOfNode(FtlList->SortModel()->mapToSource(current)) : NullID;
    }
    return KeyOfRow(FgrdListMainView->FocusedRecordIndex());
}

// Turns a row of the data set into a task key. An inactive data set, a missing key field, a row
// below 0 or past the last record and a null value all give NullID, so callers need not check the
// row.
int32_t TCalendarTaskPaneFrame::KeyOfRow(int ARow) const
{
    TDataSet* dataSet = FTaskViewDataSet ? FTaskViewDataSet->DataSet() : nullptr;
    TField* key = dataSet && dataSet->Active() ? dataSet->FindField(KeyField) : nullptr;
    if (!key || ARow < 0 || ARow >= dataSet->RecordCount())
        return NullID;
    const QVariant value = dataSet->RecordValue(ARow, key->Index());
    return value.isNull() ? NullID : value.toInt();
}

// Makes the task the only selected and current one in the view in use. Answers false and changes
// nothing if the task is not in the list, which FormCreate uses for its fallback.
bool TCalendarTaskPaneFrame::SelectRecord(int32_t AKey)
{
    const QModelIndex index = IndexOfKey(AKey);
    if (!index.isValid())
        return false;
    const bool tree = GetGridViewType() == TGridViewType::gvtTree;
    QAbstractItemView* widget =
        tree ? static_cast<QAbstractItemView*>(FtlList) : FgrdList->ViewWidget(FgrdListMainView);
    QItemSelectionModel* selection = tree ? FtlList->selectionModel() : FgrdListMainView->SelectionModel();
    widget->scrollTo(index);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The selection signals a change only when the current row really changes, so the cursor is
    // set here as well for a task that was already current.
    FTaskViewDataSet->LocateKey(AKey);
    return true;
}

TIntegerDynArray TCalendarTaskPaneFrame::GetSelectedRecordIDs()
{
    return FInfoViewController ? FInfoViewController->GetSelectedRecordIDs() : TIntegerDynArray();
}

int32_t TCalendarTaskPaneFrame::FirstSelectedTaskID()
{
    // When the selection is just the focused record, its key is read directly; otherwise the first
    // of the selected keys counts, or NullID if there are none.
    if (FInfoViewController->SelectedFocusedRecordOnly())
        return FocusedRecordID();
    const TIntegerDynArray ids = FInfoViewController->GetSelectedRecordIDs();
    return ids.isEmpty() ? NullID : ids.first();
}

// ---------------------------------------------------------------------------------------------
// Menus

void TCalendarTaskPaneFrame::UpdateViewMenu()
{
    TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions();
    // Without loaded options the kind is taken as 0. The choice about tasks without a due date
    // makes no sense when the list shows just those, so it is hidden for that kind.
    const int kind = general ? static_cast<int>(general->CalendarTaskPaneViewKind()) : 0;
    for (QAction* action : FViewActions)
        action->setChecked(action->data().toInt() == kind);
    QAction* noDue = Action(QStringLiteral("actShowNoEndTimeTask"));
    noDue->setChecked(general && general->ShowNoEndTimeTaskInCalendarTaskPane());
    noDue->setVisible(kind != static_cast<int>(TCalendarTaskPaneViewKind::ctpvkNoDueDate));
}

void TCalendarTaskPaneFrame::UpdateListMenu()
{
    TInfoViewController* c = FInfoViewController.get();
    QAction* edit = Action(QStringLiteral("actEdit"));
    QAction* del = Action(QStringLiteral("actDelete"));
    edit->setEnabled(c && c->CanOpenEditForms());
    del->setEnabled(c && c->CanDeleteInfo());
    Action(QStringLiteral("actNewSubtask"))->setEnabled(c && c->CanInsertChildInfo());
    Action(QStringLiteral("actNewSiblingTask"))->setEnabled(c && c->CanInsertSameLevelInfo());
    Action(QStringLiteral("actIndent"))->setEnabled(c && c->CanIndent());
    Action(QStringLiteral("actOutdent"))->setEnabled(c && c->CanOutdent());
    // For several selected tasks the command stays available even if some are completed, since
    // CompleteTask passes over those. Only a single task is looked at more closely.
    bool markComplete = c && c->CanEditInfo();
    if (markComplete && c->GetSelectedRecordCount() == 1) {
        // a single task that is completed already
        QVariant state;
        if (c->FocusedRecordSelected() && FTaskViewDataSet && FTaskViewDataSet->InfoObject())
            state = FTaskViewDataSet->InfoObject()->FieldByName(StateField).AsInteger();
        else
            state = c->GetValueOfSelectedRecord(StateField);
        markComplete = state.toInt() != static_cast<int>(TTaskState::tsCompleted);
    }
    Action(QStringLiteral("actMarkComplete"))->setEnabled(markComplete);
    TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions();
    Action(QStringLiteral("actHideCompletedTasks"))
        ->setChecked(general && general->HideCompletedTaskInCalendarTaskPane());
    // Expand All and Collapse All appear only for a tree in which some task has children.
    const bool tree = GetGridViewType() == TGridViewType::gvtTree && FtlList->HasChildren();
    Action(QStringLiteral("actExpandAll"))->setVisible(tree);
    Action(QStringLiteral("actCollapseAll"))->setVisible(tree);
    // a disabled Edit goes just before Delete, so New Task comes first
    FpmList->removeAction(edit);
    if (edit->isEnabled())
        FpmList->insertAction(FpmList->actions().value(0), edit);
    else
        FpmList->insertAction(del, edit);
}

// ---------------------------------------------------------------------------------------------
// Commands

template <class F> void TCalendarTaskPaneFrame::RunCommand(F&& ACommand)
{
    // The last stop for exceptions of a command started from a signal or an event filter: they are
    // shown to the user here and do not travel on into Qt's event loop.
    try {
        ACommand();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

// The pane itself or any widget inside it counts; with the focus elsewhere, New Task, Edit and
// Delete do nothing.
bool TCalendarTaskPaneFrame::FocusInPane() const
{
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

// Creation is left to the calendar page, which may be absent; unlike NewTaskAt, the selected task
// plays no part here.
void TCalendarTaskPaneFrame::NewTask()
{
    if (!FocusInPane() || !FCalendarViewAction)
        return;
    FCalendarViewAction->NewTask();
}

void TCalendarTaskPaneFrame::EditTask()
{
    if (!FocusInPane() || !FInfoViewController || !FInfoViewController->CanOpenEditForms())
        return;
    FInfoViewController->EditInfo(NullID);
}

void TCalendarTaskPaneFrame::DeleteTask()
{
    if (!FocusInPane() || !FInfoViewController || !FInfoViewController->CanDeleteInfo())
        return;
    FInfoViewController->DeleteInfo();
}

void TCalendarTaskPaneFrame::NewSubtask()
{
    NewTaskAt(false);
}

void TCalendarTaskPaneFrame::NewSiblingTask()
{
    NewTaskAt(true);
}

// Opens the form for a new task placed relative to the first selected one. If task 12 has parent
// 5, a subtask gets parent 12 and a sibling gets parent 5; in both cases the new task takes over
// the folders of task 12.
void TCalendarTaskPaneFrame::NewTaskAt(bool AAsSibling)
{
    if (!FInfoViewController || !FTaskViewDataSet)
        return;
    if (AAsSibling ? !FInfoViewController->CanInsertSameLevelInfo() : !FInfoViewController->CanInsertChildInfo())
        return;
    FInfoViewController->CheckIfSelectedRecordsDeletedByOtherUser();
    const int32_t id = FirstSelectedTaskID();
    if (id == NullID)
        return;
    TDomainObjectPtr<TTask> task = TTask::Create(id, false);
    const int32_t parent = AAsSibling ? task->ParentID() : task->Key();
    const TIntegerDynArray folders = task->Folders()->IDs();
    // Parent and folders are captured by value, so the form can use them without the task object
    // loaded above, which lives only until this method ends.
    TEditInfoForms::Open(TEditInfoRequest::ForNew(TTask::InfoClass(), NullID, [parent, folders](TInfoObject* ANew) {
        ANew->SetParentID(parent);
        ANew->Folders()->Clear();
        ANew->Folders()->Add(folders);
    }));
}

// Works on an object of its own, loaded by key, not on the data set's current record. A task that
// is already completed, or that the user may not edit, is left without a save.
void TCalendarTaskPaneFrame::CompleteTask(int32_t ATaskID)
{
    TDomainObjectPtr<TTask> task = TTask::Create(ATaskID, false);
    if (task->State() == TTaskState::tsCompleted || !TUserRights::CanEditInfoObject(task.get(), true))
        return;
    task->EnsureEditMode();
    task->SetState(TTaskState::tsCompleted);
    task->Save();
}

// Completes the selected tasks one by one. The data set is saved first, so pending changes are
// stored before the tasks are loaded again as separate objects.
void TCalendarTaskPaneFrame::MarkComplete()
{
    if (!FInfoViewController || !FTaskViewDataSet || !FInfoViewController->CanEditInfo())
        return;
    FInfoViewController->CheckIfSelectedRecordsDeletedByOtherUser();
    FTaskViewDataSet->Save();
    if (FInfoViewController->SelectedFocusedRecordOnly()) {
        CompleteTask(FocusedRecordID());
        return;
    }
    // Keys and focus are collected before the first task is changed, because each save may alter
    // the list and with it the selection.
    const TIntegerDynArray ids = FInfoViewController->GetSelectedRecordIDs();
    const int32_t focused = FocusedRecordID();
    {
        TBusyCursor busy;
        for (int32_t id : ids)
            CompleteTask(id);
    }
    // the position and the selection come back
    if (focused != NullID)
        SelectRecord(focused);
    QItemSelectionModel* selection =
        GetGridViewType() == TGridViewType::gvtTree ? FtlList->selectionModel() : FgrdListMainView->SelectionModel();
    for (int32_t id : ids) {
        const QModelIndex index = IndexOfKey(id);
        if (index.isValid())
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Finds a task in the view in use; the index belongs to the sorting model for the tree and to the
// data model for the grid. An unknown key gives an invalid index.
QModelIndex TCalendarTaskPaneFrame::IndexOfKey(int32_t AKey) const
{
    if (!FTaskViewDataSet || AKey == NullID)
        return QModelIndex();
    if (GetGridViewType() == TGridViewType::gvtTree)
        return FtlList->SortModel()->mapFromSource(FTreeModel->NodeOfKey(AKey));
    TDataSet* dataSet = FTaskViewDataSet->DataSet();
    TField* key = dataSet->Active() ? dataSet->FindField(KeyField) : nullptr;
    if (!key)
        return QModelIndex();
    TqvGridDataModel* model = FgrdListMainView->DataController();
    // Fetches all records so that a task far down is found too, then compares key by key; the cost
    // grows with the length of the list.
    const int count = dataSet->FetchRecords(std::numeric_limits<int>::max());
    for (int row = 0; row < count; ++row) {
        const QVariant value = dataSet->RecordValue(row, key->Index());
        if (value.isNull() || value.toInt() != AKey)
            continue;
        // The grid's model may have handed out fewer rows than the data set holds. If the task is
        // in row 250 and the model has 100 rows, more are fetched until row 250 exists, as an
        // index for it would be invalid before.
        while (row >= model->rowCount() && model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        return model->index(row, 0);
    }
    return QModelIndex();
}

// Turns completion on or off for one task. Any state other than completed becomes completed, and
// completed becomes not started, so the state before completion does not come back on the second
// click.
void TCalendarTaskPaneFrame::SwitchTaskCompleted(int32_t ATaskID)
{
    if (ATaskID == NullID || !FTaskViewDataSet)
        return;
    TDomainObjectPtr<TTask> task = TTask::Create(ATaskID, false);
    if (!TUserRights::CanEditInfoObject(task.get(), true))
        return;
    task->EnsureEditMode();
    task->SetState(task->State() == TTaskState::tsCompleted ? TTaskState::tsNotStarted : TTaskState::tsCompleted);
    // a failed save leaves the stored task as it was; the copy goes
    task->Save();
}

// The option is stored before Refresh, because the filter is built from the options and not from
// the argument. The two toggles below follow the same order.
void TCalendarTaskPaneFrame::SetViewKind(TCalendarTaskPaneViewKind AKind)
{
    TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions();
    if (!general)
        return;
    general->SetCalendarTaskPaneViewKind(AKind);
    SaveFileOptions();
    Refresh();
}

void TCalendarTaskPaneFrame::ToggleHideCompletedTasks()
{
    TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions();
    if (!general)
        return;
    general->SetHideCompletedTaskInCalendarTaskPane(!general->HideCompletedTaskInCalendarTaskPane());
    SaveFileOptions();
    Refresh();
}

void TCalendarTaskPaneFrame::ToggleShowNoDueDateTasks()
{
    TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions();
    if (!general)
        return;
    general->SetShowNoEndTimeTaskInCalendarTaskPane(!general->ShowNoEndTimeTaskInCalendarTaskPane());
    SaveFileOptions();
    Refresh();
}

// ---------------------------------------------------------------------------------------------
// Edit commands for the page

void TCalendarTaskPaneFrame::CanEdit(bool& ACut, bool& ACopy, bool& APaste, bool& ADelete, bool& ASelectAll)
{
    // Answers for the page's edit commands. Pasting needs no selection, just a data set and tasks
    // on the clipboard; selecting all needs at least one row and a view that allows several.
    const bool selected = FInfoViewController && FInfoViewController->HasSelectedRecord();
    ACut = selected;
    ACopy = selected;
    ADelete = selected;
    APaste = FTaskViewDataSet && TDomainClipboard::Sole()->CanPaste(TTask::ClassType());
    ASelectAll =
        FInfoViewController && FInfoViewController->SupportsMultiSelect() && FInfoViewController->GetRowCount() > 0;
}

// A single focused task is copied as an object, several as a list of keys. The data set is saved
// before, so the copy includes changes still pending there.
void TCalendarTaskPaneFrame::Copy()
{
    if (!FInfoViewController || !FTaskViewDataSet || !FInfoViewController->HasSelectedRecord())
        return;
    FInfoViewController->CheckIfSelectedRecordsDeletedByOtherUser();
    FTaskViewDataSet->Save();
    if (FInfoViewController->SelectedFocusedRecordOnly()) {
        TDomainObjectPtr<TTask> task = TTask::Create(FocusedRecordID(), false);
        TDomainClipboard::Sole()->Copy(task.get());
        return;
    }
    TBusyCursor busy;
    TDomainClipboard::Sole()->Copy(TTask::ClassType(), FInfoViewController->GetSelectedRecordIDs());
}

void TCalendarTaskPaneFrame::Cut()
{
    if (!FInfoViewController || !FTaskViewDataSet || !FInfoViewController->HasSelectedRecord())
        return;
    FInfoViewController->CheckIfSelectedRecordsDeletedByOtherUser();
    FTaskViewDataSet->Save();
    if (FInfoViewController->SelectedFocusedRecordOnly()) {
        TDomainObjectPtr<TTask> task = TTask::Create(FocusedRecordID(), false);
        // The question comes before the clipboard is touched, so a refusal leaves its content as
        // it was. One task is named in the question; several get a general one.
        if (!TXoOpPrompts::ConfirmCutRecord(task->DisplayName()))
            return;
        TDomainClipboard::Sole()->Cut(task.get(), nullptr);
        return;
    }
    if (!TXoOpPrompts::ConfirmCutRecords())
        return;
    TBusyCursor busy;
    TDomainClipboard::Sole()->Cut(TTask::ClassType(), FInfoViewController->GetSelectedRecordIDs(), nullptr);
}

void TCalendarTaskPaneFrame::Paste()
{
    if (!FTaskViewDataSet)
        return;
    FTaskViewDataSet->Save();
    TBusyCursor busy;
    // The default folder is set before pasting starts, because the paste manager is called back
    // for each object through BeforePaste.
    TPasteInfoObjectMgr::Sole()->SetDefaultFolderID(NullID);
    TDomainClipboard::Sole()->Paste(
        TTask::ClassType(), [](TDomainObject* AObject) { TPasteInfoObjectMgr::Sole()->BeforePaste(AObject); }, nullptr);
}

// Called for the page and for the Delete key in the tree; it does not ask where the focus is,
// unlike DeleteTask, which serves the menu and the shortcut.
void TCalendarTaskPaneFrame::Delete()
{
    if (FInfoViewController && FInfoViewController->CanDeleteInfo())
        FInfoViewController->DeleteInfo();
}

void TCalendarTaskPaneFrame::SelectAll()
{
    if (GetGridViewType() == TGridViewType::gvtTree)
        FtlList->selectAll();
    else
        FgrdList->ViewWidget(FgrdListMainView)->selectAll();
}

// ---------------------------------------------------------------------------------------------
// Keys and mouse

bool TCalendarTaskPaneFrame::IsPaneShortcut(QKeyEvent* AEvent, QAction** AAction) const
{
    // The comparison includes the modifiers, so Ctrl+Shift+N does not match Ctrl+N. The keys are
    // read from the actions, so a changed shortcut in BuildActions is followed here without
    // further work.
    const QKeySequence pressed(AEvent->keyCombination());
    for (const char* name : {"actNewTask", "actEdit", "actDelete"}) {
        QAction* action = Action(QLatin1String(name));
        if (action && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
            *AAction = action;
            return true;
        }
    }
    return false;
}

// A double click on a task edits it and one on empty space starts a new task. A single click
// matters only in the completed column, where it switches the task of that row.
void TCalendarTaskPaneFrame::GridClicked(QMouseEvent* AEvent, bool ADouble)
{
    auto* table = qobject_cast<QTableView*>(FgrdList->ViewWidget(FgrdListMainView));
    const QModelIndex index = table->indexAt(AEvent->position().toPoint());
    TqvGridDataModel* model = FgrdListMainView->DataController();
    if (ADouble) {
        if (index.isValid()) {
            if (FInfoViewController && FInfoViewController->CanEditInfo())
                Action(QStringLiteral("actEdit"))->trigger();
        } else {
            QAction* newTask = Action(QStringLiteral("actNewTask"));
            if (newTask->isEnabled() && newTask->isVisible())
                newTask->trigger();
        }
        return;
    }
    const TqvGridItem* item = index.isValid() ? model->ItemOfColumn(index.column()) : nullptr;
    if (!item || item->FieldName() != CompletedFlagField)
        return;
    // the clicked row's task, whatever else is selected
    TDataSet* dataSet = FTaskViewDataSet ? FTaskViewDataSet->DataSet() : nullptr;
    TField* key = dataSet ? dataSet->FindField(KeyField) : nullptr;
    if (!key)
        return;
    // The key is read from the clicked row rather than from the focus, since the filter runs
    // before the table has handled the click and moved its current row.
    const QVariant id = dataSet->RecordValue(index.row(), key->Index());
    if (!id.isNull())
        SwitchTaskCompleted(id.toInt());
}

bool TCalendarTaskPaneFrame::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Events can arrive while the controls are still being built, so both views are tested for
    // null before they are compared.
    QAbstractItemView* table = FgrdList ? FgrdList->ViewWidget(FgrdListMainView) : nullptr;
    const bool onTable = table && (AWatched == table || AWatched == table->viewport());
    const bool onTree = FtlList && (AWatched == FtlList || AWatched == FtlList->viewport());
    if (!onTable && !onTree)
        return TqvBaseFrame::eventFilter(AWatched, AEvent);
    switch (AEvent->type()) {
    case QEvent::ShortcutOverride: {
        // Ctrl+N, Ctrl+O and Ctrl+D belong to the pane while it has the focus
        QAction* action = nullptr;
        if (!FBare && IsPaneShortcut(static_cast<QKeyEvent*>(AEvent), &action)) {
            // Accepting this event tells Qt to deliver the keys as an ordinary key press to the
            // focused widget instead of using them for a shortcut elsewhere in the window; the
            // KeyPress case below then acts on them.
            AEvent->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        QAction* action = nullptr;
        if (!FBare && IsPaneShortcut(key, &action)) {
            // The keys are used up even when the action is disabled or hidden, so they do not
            // start something else in the view.
            if (action->isEnabled() && action->isVisible())
                action->trigger();
            return true;
        }
        if (onTree && key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            RunCommand([&] { Delete(); });
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        // Clicks with Ctrl or Shift serve to extend the selection and must not switch a task's
        // completion.
        if (FBare || mouse->button() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier)
            break;
        const bool isDouble = AEvent->type() == QEvent::MouseButtonDblClick;
        if (onTable && AWatched == table->viewport()) {
            RunCommand([&] { GridClicked(mouse, isDouble); });
        }
        // The click is not used up: it goes on to the table, which still sets focus and selection
        // as usual.
        break;
    }
    default:
        break;
    }
    return TqvBaseFrame::eventFilter(AWatched, AEvent);
}

#include "moc_CalendarTaskPaneFram.cpp"
