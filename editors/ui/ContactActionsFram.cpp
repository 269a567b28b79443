/*
 * Shows the records linked to one contact, either as one sorted list over all kinds or as a table
 * or task tree for a single kind, with actions to edit, delete and create them. The chooser's
 * value decides: ShowInfoType detaches the old data set, loads what the value needs and shows the
 * matching widget. The list is filled by LoadList and then kept current by domain notifications,
 * while kind grids are created on first choice and kept until the contact changes. FContactID,
 * FListLoaded and FKindGrids are the state these paths share.
 */
#include "ContactActionsFram.h"
#include "qvUIUtils.h"

#include <QMenu>


#include "OptionsForms.h"
#include "EditInfoForm.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoTreeModel.h"
#include "TaskViewEventHandler.h"
#include "InfoObjectGateway.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewControllerHelpers.h"
#include "Task.h"
#include "TaskViewFrm.h"
#include "UserRights.h"
#include "XoDataGateway.h"
#include "XoOpPrompts.h"
#include "XoMultiLang.h"
#include "qvConnection.h"
#include "qvCxGrid.h"
#include "qvDBTreeList.h"
#include "qvDomainBase.h"

#include <QAction>
#include <QCollator>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int ColTitle = 0;
constexpr int ColType = 1;
constexpr int ColTypeID = 2;
// A list row is identified by two values: the type ID, as text in the hidden third column, and the
// record's key, stored under this role on the title column. The key alone is not enough, as
// records of different kinds may have equal keys.
constexpr int KeyRole = Qt::UserRole + 1;

// The records' links to contacts, as the user may see them.
QString LinkTable()
{
    return TAssociatedInfoTypeUtils::TableName(TAssociatedInfoType::iaitContact);
}

// Tries the identifiers 1 to 11 and leaves out those for which no class is registered, so callers
// need no null test.
QList<TInfoClass> AllInfoClasses()
{
    QList<TInfoClass> result;
    for (int32_t id = 1; id <= 11; ++id)
        if (TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id))
            result.append(infoClass);
    return result;
}

// Passes the insert, update and delete notifications of one kind on to the frame. The callbacks
// receive just the object, so the observer remembers the kind. It holds a plain pointer to the
// frame and must be unregistered before the frame goes.
class TKindObserver : public IDomainObserver {
public:
    TKindObserver(TContactActionsFrame* AFrame, TInfoClass AInfoClass) : FFrame(AFrame), FInfoClass(AInfoClass) {}
    void DomainInserted(TDomainObject* AObject) override { FFrame->InfoChanged(FInfoClass, AObject); }
    void DomainUpdated(TDomainObject* AObject) override { FFrame->InfoChanged(FInfoClass, AObject); }
    void DomainDeleted(TDomainObject* AObject) override { FFrame->InfoDeleted(FInfoClass, AObject); }

private:
    TContactActionsFrame* FFrame;
    TInfoClass FInfoClass;
};

} // namespace

TContactActionsFrame::TContactActionsFrame(QWidget* AOwner) : TContactActionsFrame(AOwner, nullptr, NullID) {}

// The order matters: the font and the observers need the controls, and EndLocalize fills the
// chooser whose value ShowInfoType reads to decide what to show. A null contact gives an empty
// frame until SetContactID is called.
TContactActionsFrame::TContactActionsFrame(QWidget* AOwner, QWidget* AParent, int32_t AContactID)
    : TqvBaseFrame(AOwner, AParent), FContactID(AContactID)
{
    setObjectName(QStringLiteral("ContactActionsFrame"));
    CreateControls();
    ApplyRecordListFont();
    // Observers are registered for any key and always removed in the destructor.
    RegisterObservers();
    if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole(false))
        options->AttachObserver(this);
    // The right to edit is read once, here, and governs visibility; UpdateActions separately
    // governs whether edit and delete are enabled. The edit action stays visible without the
    // right.
    const bool canEdit = TUserRights::CanEditData();
    for (QAction* action : {actNewEvent, actNewTask, actNewDiary, actNewNote, actDelete})
        action->setVisible(canEdit);
    EndLocalize();
    ShowInfoType();
}

TContactActionsFrame::~TContactActionsFrame()
{
    if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole(false))
        options->DetachObserver(this);
    // Observers go first, so no notification arrives while the grids are being freed. The grids
    // are freed explicitly because C++ destroys the frame's members before QWidget deletes its
    // children, and those child widgets would otherwise still point at data sets that are gone.
    UnRegisterObservers();
    FreeKindGrids();
}

void TContactActionsFrame::ApplyRecordListFont()
{
    const QFont font = TOptionsForms::RecordListFont(FlvList->font());
    FlvList->setFont(font);
    FgrdList->setFont(font);
    FtlList->setFont(font);
}

void TContactActionsFrame::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okFont))
        ApplyRecordListFont();
}

void TContactActionsFrame::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FToolbar = new QToolBar(this);
    FToolbar->setObjectName(QStringLiteral("Toolbar"));
    FToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FcboInfoType = new QComboBox(FToolbar);
    FcboInfoType->setObjectName(QStringLiteral("cboInfoType"));
    FToolbar->addWidget(FcboInfoType);
    // Without a hint the tooltip is the caption minus its accelerator mark, so "Ed&it" shows
    // "Edit". Each action is also added to the toolbar, in the order of the calls below.
    auto makeAction = [this](const char* AName, const QString& ACaption, const QString& AHint) {
        auto* action = new QAction(ACaption, this);
        action->setObjectName(QString::fromLatin1(AName));
        action->setToolTip(AHint.isEmpty() ? QString(ACaption).remove(QLatin1Char('&')) : AHint);
        FToolbar->addAction(action);
        return action;
    };
    actEdit = makeAction("actEdit", QStringLiteral("Ed&it"), {});
    actDelete = makeAction("actDelete", QStringLiteral("&Delete"), {});
    actNewEvent = makeAction("actNewEvent", QStringLiteral("Ne&w Event"), QStringLiteral("New Event Related to Contact"));
    actNewTask = makeAction("actNewTask", QStringLiteral("New Tas&k"), QStringLiteral("New Task Related to Contact"));
    actNewDiary = makeAction("actNewDiary", QStringLiteral("New Di&ary Entry"),
                             QStringLiteral("New Diary Entry Related to Contact"));
    actNewNote = makeAction("actNewNote", QStringLiteral("New N&ote"), QStringLiteral("New Note Related to Contact"));
    layout->addWidget(FToolbar);

    FlvList = new QTreeWidget(this);
    FlvList->setObjectName(QStringLiteral("lvList"));
    FlvList->setRootIsDecorated(false);
    FlvList->setSelectionMode(QAbstractItemView::SingleSelection);
    FlvList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlvList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlvList->setColumnCount(3);
    FlvList->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Type"), QString()});
    FlvList->setColumnHidden(ColTypeID, true);
    FlvList->header()->setSectionsClickable(true);
    FlvList->header()->setSortIndicatorShown(true);
    FlvList->setColumnWidth(ColTitle, 260);
    FlvList->setContextMenuPolicy(Qt::ActionsContextMenu);
    // With the ActionsContextMenu policy a widget's own actions form its context menu. The list,
    // the tree and the grid views share the same action objects, so enabling or hiding one takes
    // effect in the toolbar and all the menus together.
    FlvList->addActions({actEdit, actDelete, actNewEvent, actNewTask, actNewDiary, actNewNote});
    layout->addWidget(FlvList, 1);

    TUIUtils::ConnectGuarded(FlvList->header(), &QHeaderView::sectionClicked, this,
                             [this](int AColumn) { ColumnClicked(AColumn); });
    TUIUtils::ConnectGuarded(FlvList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    // A double click calls Edit directly and not through the action, so the action's enabled state
    // has to be tested here.
    TUIUtils::ConnectGuarded(FlvList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (actEdit->isEnabled())
            Edit();
    });
    FgrdList = new TqvGrid(this);
    FgrdList->setObjectName(QStringLiteral("grdList"));
    FgrdList->hide();
    layout->addWidget(FgrdList, 1);
    // The task tree over the rows of the task grid's model.
    FtlList = new TqvDBTreeList(this);
    FtlList->setObjectName(QStringLiteral("tlList"));
    FtlList->setSelectionMode(QAbstractItemView::SingleSelection);
    FtlList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FtlList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click opens the record, so it must not expand or collapse the node as well.
    FtlList->setExpandsOnDoubleClick(false);
    FtlList->SetKeyFieldName(QStringLiteral("C_ID"));
    FtlList->SetCheckBoxFieldName(QStringLiteral("C_CompletedFlag"));
    FtlList->SetShowCheckBox(true);
    FTreeModel = new TInfoTreeModel(QStringLiteral("C_ID"), TTask::InfoClass()->GetParentIDFieldName(), this);
    FtlList->setModel(FTreeModel);
    FtlList->setContextMenuPolicy(Qt::ActionsContextMenu);
    FtlList->addActions({actEdit, actDelete, actNewEvent, actNewTask, actNewDiary, actNewNote});
    FtlList->hide();
    layout->addWidget(FtlList, 1);
    // Connected after setModel, because a Qt view gets a new selection model with each model; a
    // connection made earlier would listen to the old one.
    TUIUtils::ConnectGuarded(FtlList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                             [this] { UpdateActions(); });
    TUIUtils::ConnectGuarded(FtlList, &QAbstractItemView::doubleClicked, this, [this] {
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier && actEdit->isEnabled())
            Edit();
    });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so refilling
    // the chooser in EndLocalize does not reload the view.
    TUIUtils::ConnectGuarded(FcboInfoType, qOverload<int>(&QComboBox::activated), this, [this] { ShowInfoType(); });
    TUIUtils::ConnectGuarded(actEdit, &QAction::triggered, this, [this] { Edit(); });
    TUIUtils::ConnectGuarded(actDelete, &QAction::triggered, this, [this] { Delete(); });
    TUIUtils::ConnectGuarded(actNewEvent, &QAction::triggered, this, [this] { NewInfo(QStringLiteral("TEvent")); });
    TUIUtils::ConnectGuarded(actNewTask, &QAction::triggered, this, [this] { NewInfo(QStringLiteral("TTask")); });
    TUIUtils::ConnectGuarded(actNewDiary, &QAction::triggered, this, [this] { NewInfo(QStringLiteral("TDiary")); });
    TUIUtils::ConnectGuarded(actNewNote, &QAction::triggered, this, [this] { NewInfo(QStringLiteral("TNote")); });
}

// The position in this list is the chooser's value less one: "TEvent" is 1, "TTask" is 2,
// "TContact" is 6. EndLocalize hands out the values in this order and ShowKindGrid and
// TaskTreeChosen index back into it, so all three depend on it.
QStringList TContactActionsFrame::ChooserClassNames()
{
    return {QStringLiteral("TEvent"), QStringLiteral("TTask"), QStringLiteral("TDiary"),
            QStringLiteral("TNote"), QStringLiteral("TStickyNote"), QStringLiteral("TContact")};
}

void TContactActionsFrame::EndLocalize()
{
    TqvBaseFrame::EndLocalize();
    if (!FcboInfoType)
        return;
    // Refilling loses the current choice, so its index is kept and set again. On the first call
    // the chooser is empty and its index is -1, which becomes 0, the entry for all items.
    const int current = std::max(0, FcboInfoType->currentIndex());
    FcboInfoType->clear();
    FcboInfoType->addItem(TXoRSStore::Sole()->AllItems(), 0);
    int value = 1;
    for (const QString& className : ChooserClassNames()) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(TInfoClassInfo::InfoTypeIDOfClassName(className));
        // The value rises even when the class is not registered and its bare name is shown, which
        // keeps values and list positions in step.
        FcboInfoType->addItem(infoClass ? infoClass->InfoTypePluralName() : className, value++);
    }
    FcboInfoType->setCurrentIndex(current);
}

// Two routes are set up for each kind. Inserts, updates and deletes go to a TKindObserver, which
// supplies the kind; changes of the deleted flag and removed records come straight to the frame,
// since those callbacks carry the domain class themselves.
void TContactActionsFrame::RegisterObservers()
{
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole();
    for (TInfoClass infoClass : AllInfoClasses()) {
        auto observer = std::make_unique<TKindObserver>(this, infoClass);
        mgr->InsertNotification(observer.get(), infoClass->DomainClass());
        mgr->UpdateNotification(observer.get(), infoClass->DomainClass());
        mgr->DeleteNotification(observer.get(), infoClass->DomainClass());
        // Moving the unique_ptr does not move the observer, so the pointer registered above stays
        // valid.
        FKindObservers.emplace_back(infoClass->DomainClass(), std::move(observer));
        mgr->DeletedFlagChangedNotification(this, infoClass->DomainClass());
        mgr->RecordDeletedNotification(this, infoClass->DomainClass());
    }
    FObserving = true;
}

void TContactActionsFrame::UnRegisterObservers()
{
    if (!FObserving)
        return;
    // A second call does nothing, as the flag is cleared first. The removals must mirror
    // RegisterObservers pair by pair; the observers are destroyed after the loop, when the manager
    // no longer refers to them.
    FObserving = false;
    // The argument false asks for an existing manager, and the answer may be null; then there is
    // nothing to unregister from and the observers are just freed.
    if (TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(false)) {
        for (const auto& [subject, observer] : FKindObservers) {
            mgr->RemoveInsertNotification(observer.get(), subject);
            mgr->RemoveUpdateNotification(observer.get(), subject);
            mgr->RemoveDeleteNotification(observer.get(), subject);
            mgr->RemoveDeletedFlagChangedNotification(this, subject);
            mgr->RemoveRecordDeletedNotification(this, subject);
        }
    }
    FKindObservers.clear();
}

void TContactActionsFrame::SetContactID(int32_t AValue)
{
    // Everything loaded belongs to the old contact and is dropped before the new one is set.
    // Setting the same contact again keeps the list and the data sets and merely refreshes what is
    // shown.
    if (AValue != FContactID) {
        FListLoaded = false;
        FlvList->clear();
        FreeKindGrids();
    }
    FContactID = AValue;
    ShowInfoType();
}

void TContactActionsFrame::ShowInfoType()
{
    // Value 0: the list of every linked record; 1 to 6: the kind's grid, or
    // for tasks the tree when the option asks for it.
    const int value = FcboInfoType->currentData().toInt();
    // The grid, the tree and the controller all let go of the previous data set before another is
    // attached, so a widget that ends up hidden keeps no hold on it.
    FgrdList->SetDomainDataSet(nullptr);
    FTreeModel->SetSourceModel(nullptr);
    if (FTaskViewController)
        FTaskViewController->SetInfoViewDataSet(nullptr);
    if (value <= 0) {
        // The list is read when it is first shown, and again after SetContactID or a restored
        // record has reset the flag; switching back from a kind's grid costs no query.
        if (!FListLoaded)
            LoadList();
        FgrdList->hide();
        FtlList->hide();
        FlvList->show();
    } else {
        FlvList->hide();
        TKindGrid* grid = ShowKindGrid(value);
        // There is no grid when no contact is set or the kind is not registered. The view then
        // stays without a data set.
        if (grid) {
            FgrdList->SetActiveView(grid->View);
            FgrdList->SetDomainDataSet(grid->DataSet.get());
        }
        if (TaskTreeChosen(value)) {
            FgrdList->hide();
            ShowTaskTree(grid);
            FtlList->show();
        } else {
            FtlList->hide();
            FgrdList->show();
        }
    }
    UpdateActions();
}

bool TContactActionsFrame::TaskTreeChosen(int AValue)
{
    if (ChooserClassNames().value(AValue - 1) != QLatin1String("TTask"))
        return false;
    // The tree needs file options that exist and are loaded; otherwise tasks are shown in the
    // table.
    TFileOptions* options = TFileOptions::Sole(false);
    return options && options->Loaded() &&
           options->GeneralFileOptionsObj()->ContactActionsTaskGridViewType() == TGridViewType::gvtTree;
}

void TContactActionsFrame::ShowTaskTree(TKindGrid* AGrid)
{
    if (!AGrid)
        return;
    TqvGridDataModel* model = AGrid->View->DataController();
    // The model comes before the layout, because the header's sections that LayoutTaskTree
    // arranges are the columns of this model.
    FTreeModel->SetSourceModel(model);
    LayoutTaskTree(AGrid->View);
    if (const TqvGridItem* order = AGrid->View->GetItemByFieldName(TTask::InfoClass()->GetOrderFieldName()))
        FtlList->SetOrderColumnIndex(model->ColumnOfItem(order));
    // The controller and its event handler are created with the first tree shown and then kept;
    // later calls just give the controller another data set. ShowInfoType and FreeKindGrids take
    // that data set away again.
    if (!FTaskViewController) {
        FTaskViewController = TInfoViewController::CreateInfoViewController(TTask::InfoClass(), nullptr);
        SetTreeList(*FTaskViewController, FtlList);
        FTaskTreeListEventHandler = std::make_unique<TTaskTreeListEventHandler>(FtlList, FTaskViewController.get());
        // the tasks keep their places: no drag in this list
        FtlList->setDragEnabled(false);
        FtlList->setAcceptDrops(false);
        FtlList->setDragDropMode(QAbstractItemView::NoDragDrop);
    }
    FTaskViewController->SetInfoViewDataSet(AGrid->DataSet.get());
    // the first node is the focused one
    const QModelIndex first = FtlList->model()->index(0, 0);
    // An empty tree has no valid first index, and then nothing becomes current.
    if (first.isValid())
        FtlList->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
}

void TContactActionsFrame::LayoutTaskTree(TqvGridView* AView)
{
    // the task grid's columns as the table shows them, without the icon (the
    // page's one column over the key, named after that field in the copy) and
    // the completed flag (the tree draws its own check box); the key column hides
    TqvGridDataModel* model = AView->DataController();
    // All sections are hidden first and the wanted ones revealed below, so columns from an earlier
    // layout do not linger.
    QHeaderView* header = FtlList->header();
    for (int c = 0; c < header->count(); ++c)
        header->setSectionHidden(c, true);
    int shown = 0;
    for (int i = 0; i < AView->ItemCount(); ++i) {
        TqvGridItem* item = AView->Items(i);
        const int column = model->ColumnOfItem(item);
        if (column < 0 || column >= header->count() || !item->Visible() || item->Hidden() ||
            item->FieldName().compare(TTask::InfoClass()->GetKeyFieldName(), Qt::CaseInsensitive) == 0 ||
            item->FieldName().compare(QStringLiteral("C_CompletedFlag"), Qt::CaseInsensitive) == 0)
            continue;
        header->setSectionHidden(column, false);
        header->resizeSection(column, item->Width());
        // moveSection counts in visual positions, so the model column is mapped first. If columns
        // 3 and 5 are to be shown, 3 moves to place 0 and 5 to place 1; shown is then 1 after the
        // first move, which is how the test below recognises the column for the branches.
        header->moveSection(header->visualIndex(column), shown++);
        // the nodes' branches in the first column shown
        if (shown == 1)
            FtlList->setTreePosition(column);
    }
}

// Lists the keys depth first in the tree's displayed order, indented by two spaces per level: task
// 7 with a subtask 12 gives "7" and "  12". Nodes are indexes of the sort model and must be mapped
// to the source before FTreeModel can tell their key.
QStringList TContactActionsFrame::TreeKeys() const
{
    QStringList keys;
    const QAbstractItemModel* model = FtlList->model();
    // A std::function and not a plain lambda, because the function calls itself by name.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& AParent, int ADepth) {
        for (int row = 0; row < model->rowCount(AParent); ++row) {
            const QModelIndex node = model->index(row, 0, AParent);
            keys << QString(ADepth * 2, QLatin1Char(' ')) +
                        QString::number(FTreeModel->KeyOfNode(FtlList->SortModel()->mapToSource(node)));
            walk(node, ADepth + 1);
        }
    };
    walk(QModelIndex(), 0);
    return keys;
}

// Returns the cached grid of the chosen kind or builds it: the view once per kind, the data set
// once per kind and contact. The result is null without a contact or a registered class, and
// nothing is cached then.
TContactActionsFrame::TKindGrid* TContactActionsFrame::ShowKindGrid(int AValue)
{
    const auto found = FKindGrids.find(AValue);
    if (found != FKindGrids.end())
        return &found->second;
    const QString className = ChooserClassNames().value(AValue - 1);
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(TInfoClassInfo::InfoTypeIDOfClassName(className));
    if (!infoClass || FContactID == NullID)
        return nullptr;
    TKindGrid grid;
    // Indexing creates a null entry on the first request for a kind; the new view is stored there
    // below. For "TTask" it is named "grdListTaskView", as mid(1) drops the leading T.
    grid.View = FKindViews[AValue];
    if (!grid.View) {
        // The columns of the kind's own list page; the view stays for later contacts.
        grid.View = FgrdList->CreateView(TqvGridViewKind::gvkTable,
                                         QStringLiteral("grdList") + className.mid(1) + QStringLiteral("View"));
        FKindViews[AValue] = grid.View;
        if (TInfoViewFormClass page = TInfoViewBaseForm::GetInfoViewForm(infoClass))
            page->CopyTableViewFieldsTo(grid.View);
        // the task columns' texts as the task page shows them (state names, work times)
        if (className == QLatin1String("TTask"))
            TTaskViewForm::ApplyColumnTexts(grid.View);
        // Done just once, when the view is created. Connecting again for each contact would make
        // one double click open the editor several times.
        ConnectKindView(grid.View);
    }
    // The condition below captures this copy and not the frame, so a data set goes on testing
    // against the contact it was made for, even after FContactID changes.
    const int32_t contactID = FContactID;
    // The kind's linked records not in the recycle bin; a record saved later
    // belongs when its contacts hold this contact.
    grid.DataSet = TInfoViewDataSet::GetInfoViewDataSetClass(infoClass)->Create(
        TInfoObjectGateway::FindByContactID(infoClass->DomainClass()->GetActualTableName(), infoClass->InfoTypeID(),
                                            contactID, TqvDataSetType::dstOffline),
        infoClass, QString(),
        [contactID](TDomainObject* AObject) {
            auto* record = dynamic_cast<TInfoObject*>(AObject);
            return record && record->Contacts()->ContainsID(contactID);
        },
        false);
    return &FKindGrids.emplace(AValue, std::move(grid)).first->second;
}

void TContactActionsFrame::ConnectKindView(TqvGridView* AView)
{
    QAbstractItemView* view = FgrdList->ViewWidget(AView);
    if (!view)
        return;
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addActions({actEdit, actDelete, actNewEvent, actNewTask, actNewDiary, actNewNote});
    TUIUtils::ConnectGuarded(view, &QAbstractItemView::doubleClicked, this, [this] {
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier && actEdit->isEnabled())
            Edit();
    });
    // A click refreshes the actions, because their state depends on the focused row.
    TUIUtils::ConnectGuarded(view, &QAbstractItemView::clicked, this, [this] { UpdateActions(); });
}

void TContactActionsFrame::FreeKindGrids()
{
    // The model, the controller and the grid are detached before clear destroys the data sets they
    // point to. The null tests let this run when some of them were not created.
    if (FTreeModel)
        FTreeModel->SetSourceModel(nullptr);
    if (FTaskViewController)
        FTaskViewController->SetInfoViewDataSet(nullptr);
    if (FgrdList)
        FgrdList->SetDomainDataSet(nullptr);
    // the views stay with the grid and get a data set again when chosen
    FKindGrids.clear();
}

// Null means that the list is chosen, or a kind whose grid could not be made. Callers that must
// tell the two apart look at the chooser's value as well, as ActionsWork does.
TContactActionsFrame::TKindGrid* TContactActionsFrame::CurrentKindGrid() const
{
    const int value = FcboInfoType->currentData().toInt();
    const auto found = FKindGrids.find(value);
    return value > 0 && found != FKindGrids.end() ? const_cast<TKindGrid*>(&found->second) : nullptr;
}

TqvGridView* TContactActionsFrame::CurrentGridView() const
{
    TKindGrid* grid = CurrentKindGrid();
    return grid ? grid->View : nullptr;
}

// Gives the keys in the data set's record order. FocusedGridKey relies on this when it uses the
// view's focused record index as a position in the result.
QList<int32_t> TContactActionsFrame::GridKeys() const
{
    QList<int32_t> keys;
    TKindGrid* grid = CurrentKindGrid();
    if (!grid || !grid->DataSet)
        return keys;
    TDataSet* rows = grid->DataSet->DataSet();
    const int key = rows->FieldByName(QStringLiteral("C_ID")).Index();
    for (int i = 0; i < rows->RecordCount(); ++i)
        keys.append(rows->RecordValue(i, key).toInt());
    return keys;
}

int32_t TContactActionsFrame::FocusedGridKey() const
{
    TKindGrid* grid = CurrentKindGrid();
    if (!grid || !grid->DataSet || grid->DataSet->DataSet()->IsEmpty())
        return NullID;
    // isVisibleTo asks whether the tree would show if the frame did, so the tree is recognised
    // even while the frame itself is hidden.
    if (FtlList->isVisibleTo(this)) {
        const QModelIndex current = FtlList->currentIndex();
        return current.isValid() ? FTreeModel->KeyOfNode(FtlList->SortModel()->mapToSource(current)) : NullID;
    }
    const QList<int32_t> keys = GridKeys();
    const int row = grid->View->FocusedRecordIndex();
    // The index is checked against the number of keys; no focused row gives NullID.
    return row >= 0 && row < keys.size() ? keys.at(row) : NullID;
}

void TContactActionsFrame::LoadList()
{
    // Set before the early returns, so an empty list counts as loaded too and is not queried again
    // on each switch back to it.
    FListLoaded = true;
    FlvList->clear();
    if (FContactID == NullID)
        return;
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    if (!conn)
        return;
    // The linked records of each kind through a join on the link rows: no
    // list of keys in the statement, however many records are linked.
    IDataSetSourcePtr kinds = conn->ExecuteReader(
        QStringLiteral("SELECT DISTINCT C_InfoTypeID FROM %1 WHERE C_ContactID = %2").arg(LinkTable()).arg(FContactID));
    QList<int32_t> typeIDs;
    // The outer loop runs at most once: its condition moves to the first row and tests for an
    // empty result, the inner loop reads all rows, and break leaves.
    for (TDataSet* set = kinds->DataSet(); (set->First(), true) && !set->Eof();) {
        for (; !set->Eof(); set->Next())
            typeIDs.append(set->FieldByName(QStringLiteral("C_InfoTypeID")).AsInteger());
        break;
    }
    FlvList->setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> items;
    for (int32_t typeID : typeIDs) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(typeID);
        if (!infoClass)
            continue;
        const QString nameField = infoClass->GetNameFieldName();
        const QString keyField = infoClass->GetKeyFieldName();
        // The first arg call fills %1 to %4 in one go, and each later call fills the lowest number
        // left: %5 contact, %6 kind, %7 the deleted flag in the database's own notation. The kind
        // must be tested beside the key, since the link table holds the keys of all kinds in one
        // column.
        IDataSetSourcePtr rows = conn->ExecuteReader(
            QStringLiteral("SELECT i.%1 AS C_Key, i.%2 AS C_Title FROM %3 ic JOIN %4 i ON i.%1 = ic.C_InfoID "
                           "WHERE ic.C_ContactID = %5 AND ic.C_InfoTypeID = %6 AND i.C_DeletedFlag = %7")
                .arg(keyField, nameField, LinkTable(), infoClass->GetTableName())
                .arg(FContactID)
                .arg(typeID)
                .arg(conn->BoolToSQL(false)));
        TDataSet* set = rows->DataSet();
        const QString typeName = infoClass->InfoTypeName();
        const QString typeText = QString::number(typeID);
        for (set->First(); !set->Eof(); set->Next()) {
            auto* item = new QTreeWidgetItem(
                QStringList{set->FieldByName(QStringLiteral("C_Title")).AsString(), typeName, typeText});
            item->setData(ColTitle, KeyRole, set->FieldByName(QStringLiteral("C_Key")).AsInteger());
            items.append(item);
        }
    }
    // The rows are added in one step and sorted afterwards, with painting switched off until the
    // order is final.
    FlvList->addTopLevelItems(items);
    SortList();
    FlvList->setUpdatesEnabled(true);
}

void TContactActionsFrame::ColumnClicked(int AColumn)
{
    const auto column = AColumn == ColType ? TSortColumnIndex::sciInfoType : TSortColumnIndex::sciTitle;
    // A second click on the same column reverses the order; another column starts ascending.
    // Whatever is not the type column counts as the title.
    if (column == FSortColumnIndex)
        FSortDescending = !FSortDescending;
    else {
        FSortColumnIndex = column;
        FSortDescending = false;
    }
    SortList();
}

void TContactActionsFrame::SortList()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int first = FSortColumnIndex == TSortColumnIndex::sciTitle ? ColTitle : ColType;
    // The other column breaks ties: sorted by type, records of one type follow by title.
    // Descending order reverses both comparisons.
    const int second = first == ColTitle ? ColType : ColTitle;
    struct TEntry {
        QTreeWidgetItem* Item;
        QCollatorSortKey First;
        QCollatorSortKey Second;
    };
    std::vector<TEntry> entries;
    entries.reserve(static_cast<size_t>(FlvList->topLevelItemCount()));
    // The kinds' names repeat: one sort key per distinct text.
    QHash<QString, QCollatorSortKey> keys;
    // Sort keys are computed once per text and then compared directly, which is cheaper than
    // collating two strings at every comparison. Folding the case first makes texts that differ
    // only in case share a sort key.
    auto keyOf = [&](const QString& AText) {
        auto it = keys.find(AText);
        if (it == keys.end())
            it = keys.insert(AText, collator.sortKey(AText.toCaseFolded()));
        return *it;
    };
    // takeChildren detaches the rows without deleting them. Until addTopLevelItems puts them back,
    // the tree does not own them, so nothing between the two may return early.
    const QList<QTreeWidgetItem*> items = FlvList->invisibleRootItem()->takeChildren();
    for (QTreeWidgetItem* item : items)
        entries.push_back({item, keyOf(item->text(first)), keyOf(item->text(second))});
    std::stable_sort(entries.begin(), entries.end(), [this](const TEntry& A, const TEntry& B) {
        int c = A.First.compare(B.First);
        if (c == 0)
            c = A.Second.compare(B.Second);
        // Equal entries must give false in both directions, as std::stable_sort requires a strict
        // order. Hence the direct test for greater instead of negating the ascending one.
        return FSortDescending ? c > 0 : c < 0;
    });
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(static_cast<qsizetype>(entries.size()));
    for (const TEntry& entry : entries)
        sorted.append(entry.Item);
    FlvList->addTopLevelItems(sorted);
    FlvList->header()->setSortIndicator(first, FSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Gives the rows in displayed order as "type:key", so record 42 of type 3 reads "3:42". Hidden
// rows are left out.
QStringList TContactActionsFrame::ItemKeys() const
{
    QStringList result;
    for (int i = 0; i < FlvList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FlvList->topLevelItem(i);
        if (!item->isHidden())
            result.append(item->text(ColTypeID) + QLatin1Char(':') + item->data(ColTitle, KeyRole).toString());
    }
    return result;
}

QTreeWidgetItem* TContactActionsFrame::FindItem(int32_t AInfoTypeID, int32_t AID) const
{
    const QString typeText = QString::number(AInfoTypeID);
    for (int i = 0; i < FlvList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FlvList->topLevelItem(i);
        if (item->text(ColTypeID) == typeText && item->data(ColTitle, KeyRole).toInt() == AID)
            return item;
    }
    return nullptr;
}

// Appends the row at the end; the caller has to sort afterwards, as InfoChanged does.
QTreeWidgetItem* TContactActionsFrame::AddItem(TInfoClass AInfoClass, int32_t AID, const QString& ATitle)
{
    auto* item = new QTreeWidgetItem(
        QStringList{ATitle, AInfoClass->InfoTypeName(), QString::number(AInfoClass->InfoTypeID())});
    item->setData(ColTitle, KeyRole, AID);
    FlvList->addTopLevelItem(item);
    return item;
}

void TContactActionsFrame::RemoveItems(int32_t AInfoTypeID, const TIntegerDynArray& AKeys)
{
    // Deleting a QTreeWidgetItem also takes it out of its tree, and deleting null does nothing, so
    // keys without a row need no test.
    for (int32_t key : AKeys)
        delete FindItem(AInfoTypeID, key);
    UpdateActions();
}

void TContactActionsFrame::InfoChanged(TInfoClass AInfoClass, TDomainObject* AObject)
{
    // A list that is not loaded needs no update, since LoadList will read the current state
    // anyway.
    if (!AObject || !FListLoaded || FContactID == NullID)
        return;
    const int32_t id = AObject->Key();
    const QString deletedField = QStringLiteral("C_DeletedFlag");
    const bool deleted = AObject->FieldByName(deletedField).AsBoolean();
    QTreeWidgetItem* item = FindItem(AInfoClass->InfoTypeID(), id);
    // The link is looked up in the database and not in the object, and only for a record outside
    // the recycle bin. The outcome picks one of three steps: remove the row if there is one,
    // retitle it, or add it.
    const bool linked = !deleted && IsLinked(AInfoClass->InfoTypeID(), id);
    const QString title = AObject->FieldByName(AInfoClass->GetNameFieldName()).AsString();
    if (!linked)
        delete item;
    else if (item)
        item->setText(ColTitle, title);
    else
        AddItem(AInfoClass, id, title);
    // A new or retitled row may belong elsewhere, so the order is restored before the view is
    // refreshed.
    SortList();
    ShowInfoType();
}

void TContactActionsFrame::InfoDeleted(TInfoClass AInfoClass, TDomainObject* AObject)
{
    if (AObject)
        RemoveItems(AInfoClass->InfoTypeID(), {AObject->Key()});
}

bool TContactActionsFrame::IsLinked(int32_t AInfoTypeID, int32_t AID) const
{
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    if (!conn)
        return false;
    IDataSetSourcePtr rows = conn->ExecuteReader(
        QStringLiteral("SELECT C_InfoID FROM %1 WHERE C_InfoTypeID = %2 AND C_InfoID = %3 AND C_ContactID = %4")
            .arg(LinkTable())
            .arg(AInfoTypeID)
            .arg(AID)
            .arg(FContactID));
    TDataSet* set = rows->DataSet();
    set->First();
    return !set->Eof();
}

void TContactActionsFrame::DeletedFlagChanged(TDomainClass ADomainClass, const TIntegerDynArray& AKeys,
                                              bool ANewDeletedFlag)
{
    // The callback names a domain class while rows carry a type ID, so the class name is
    // translated first.
    const int32_t typeID = TInfoClassInfo::InfoTypeIDOfClassName(ADomainClass->ClassName());
    if (ANewDeletedFlag) {
        RemoveItems(typeID, AKeys);
        return;
    }
    // Restored from the recycle bin: read again when it is linked.
    FListLoaded = false;
    ShowInfoType();
}

void TContactActionsFrame::RecordDeleted(TDomainClass ADomainClass, const TIntegerDynArray& AKeys)
{
    RemoveItems(TInfoClassInfo::InfoTypeIDOfClassName(ADomainClass->ClassName()), AKeys);
}

bool TContactActionsFrame::ActionsWork() const
{
    if (CurrentKindGrid())
        return FocusedGridKey() != NullID;
    // Without a kind grid the list's selection counts only if the list is chosen. A selection left
    // in the hidden list must not enable the actions when a kind is chosen that has no grid.
    return FcboInfoType->currentData().toInt() <= 0 && !FlvList->selectedItems().isEmpty();
}

void TContactActionsFrame::UpdateActions()
{
    const bool selected = ActionsWork();
    actEdit->setEnabled(selected);
    actDelete->setEnabled(selected);
}

void TContactActionsFrame::Edit()
{
    if (TKindGrid* grid = CurrentKindGrid()) {
        const int32_t id = FocusedGridKey();
        // The data set is put on the focused record before a controller is made over it; if the
        // record cannot be found there, nothing happens.
        if (id == NullID || !grid->DataSet->LocateKey(id))
            return;
        // A controller for this one operation, tied to whichever of tree and table is shown. The
        // list has no data set of its own and opens the editor by kind and key further down.
        TInfoViewController controller(grid->DataSet.get());
        if (FtlList->isVisibleTo(this))
            SetTreeList(controller, FtlList);
        else
            SetGridView(controller, grid->View);
        controller.EditInfo(NullID);
        return;
    }
    const QList<QTreeWidgetItem*> selected = FlvList->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected.first();
    if (TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(item->text(ColTypeID).toInt()))
        TEditInfoForms::Open(TEditInfoRequest::ForEdit(infoClass, item->data(ColTitle, KeyRole).toInt()));
}

void TContactActionsFrame::Delete()
{
    if (TKindGrid* grid = CurrentKindGrid()) {
        const int32_t id = FocusedGridKey();
        if (id == NullID || !grid->DataSet->LocateKey(id))
            return;
        TInfoViewController controller(grid->DataSet.get());
        if (FtlList->isVisibleTo(this))
            SetTreeList(controller, FtlList);
        else
            SetGridView(controller, grid->View);
        controller.DeleteInfo();
        UpdateActions();
        return;
    }
    const QList<QTreeWidgetItem*> selected = FlvList->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected.first();
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(item->text(ColTypeID).toInt());
    if (!infoClass)
        return;
    // The list knows just kind and key, so the record is created from them, both to name it in the
    // question and to delete it.
    TDomainObjectPtr<> record = infoClass->DomainClass()->Create(item->data(ColTitle, KeyRole).toInt(), false);
    if (!TXoOpPrompts::ConfirmDeleteRecord(static_cast<TInfoObject*>(record.get())->Name()))
        return;
    // No row is removed here; that is left to InfoDeleted, DeletedFlagChanged and RecordDeleted
    // when the notification arrives.
    record->Delete();
}

void TContactActionsFrame::NewInfo(const QString& AClassName)
{
    const int32_t typeID = TInfoClassInfo::InfoTypeIDOfClassName(AClassName);
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(typeID);
    if (!infoClass || FContactID == NullID)
        return;
    // The contact's key and name are copied now and captured by value, so the callback that links
    // the new record does not depend on the frame or on a contact chosen in it later.
    const int32_t contactID = FContactID;
    const QString contactName = TInfoObject::ContactClass()->GetDomainObjectName(contactID);
    TInfoTypeMgr* mgr = TInfoTypeMgr::Sole(false);
    // Without a type manager the record is requested with no default folder.
    const int32_t folderID = mgr ? mgr->GetDefaultFolderID(typeID) : NullID;
    TEditInfoForms::Open(TEditInfoRequest::ForNew(infoClass, folderID, [contactID, contactName](TInfoObject* ARecord) {
        ARecord->Contacts()->Add(contactID, contactName);
    }));
}

#include "moc_ContactActionsFram.cpp"
