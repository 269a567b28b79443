/*
 * Draws task rows in a grid and in a tree by the same rules, and handles clicks and drag-and-drop
 * in the tree. Both handlers collect a row's state, end time, label and whole-day flag and pass
 * them to TTaskCellLook::Apply, which changes the cell's font and colours. The tree handler hooks
 * itself into the tree's callbacks, runs the earlier callbacks first and puts them back when it is
 * destroyed, so the tree must outlive it. Drops go through TTaskTreeDrop::Test, which serves both
 * as the check during a drag and as the move itself. Clicks on a task's check box end in
 * StateClick, which turns the completed flag over and saves the record.
 */
#include "TaskViewEventHandler.h"

#include "Exception.h"
#include "InfoObjectMapper.h"
#include "InfoViewController.h"
#include "InfoViewDataSet.h"
#include "Task.h"
#include "UserRights.h"
#include "XoOpPrompts.h"
#include "qvCxGrid.h"
#include "qvDBUtils.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMenu>
#include <QMetaObject>

namespace {

const QString StateField = QStringLiteral("C_State");
const QString EndTimeField = QStringLiteral("C_EndTime");
const QString LabelIDField = QStringLiteral("C_LabelID");
const QString WholeDayFlagField = QStringLiteral("C_AllDayFlag");
// Only the tree looks for this name, and before C_AllDayFlag; the grid finds its column by the
// field name alone.
const QString WholeDayFlagColumnName = QStringLiteral("C_WholeDayFlag");
const QString CompletionPercentField = QStringLiteral("C_CompletionPercent");

constexpr int CompletedState = static_cast<int>(TTaskState::tsCompleted);

} // namespace

// ---------------------------------------------------------------------------------------------
// TTaskCellLook

TDateTime TTaskCellLook::DateTimeOf(const QVariant& AValue)
{
    // Accepts the forms a date cell may hold: a QDateTime, a QDate, taken as the start of that
    // day, or anything that converts to a double, used as the day number itself. A missing or
    // unconvertible value gives NullDateTime, which Apply treats as having no due date.
    if (!AValue.isValid() || AValue.isNull())
        return NullDateTime;
    if (AValue.typeId() == QMetaType::QDateTime)
        return QDateTimeToDateTime(AValue.toDateTime());
    if (AValue.typeId() == QMetaType::QDate)
        return QDateTimeToDateTime(AValue.toDate().startOfDay());
    bool ok = false;
    const double value = AValue.toDouble(&ok);
    return ok ? value : NullDateTime;
}

// Adds the percent sign only where it is missing: "40" becomes "40%", while "40%" and an empty
// text stay as they are. An empty cell therefore does not show a lone sign.
QString TTaskCellLook::TreePercentText(const QString& AText)
{
    if (AText.isEmpty() || AText.endsWith(QLatin1Char('%')))
        return AText;
    return AText + QLatin1Char('%');
}

// The steps build on each other and their order matters. Strike-out and label colour apply to
// completed tasks too, but the grey step returns before the overdue test, so a task completed
// after its due date is grey and not red. ATree selects the tree's rules for selected cells, and
// AFocusRect has a say only in the grid.
void TTaskCellLook::Apply(TqvCustomDrawCell& ACell, const TTaskRowLook& ARow, TEventTaskLabelColorProvider* AProvider,
                          TDateTime ANow, bool ATree, bool AFocusRect)
{
    // 1. completed tasks are struck out
    const bool completed = !ARow.State.isNull() && ARow.State.toInt() == CompletedState;
    if (completed)
        ACell.Font.setStrikeOut(true);
    // 2. the label's colour behind unselected cells
    if (!ACell.Selected && AProvider && ARow.LabelID.isValid() && !ARow.LabelID.isNull()) {
        const TColor color = AProvider->GetColor(ARow.LabelID.toInt());
        if (color != clNone && color != clDefault)
            ACell.BrushColor = color;
    }
    // 3. completed tasks are grey, and nothing more
    if (completed) {
        // In the tree a selected cell keeps its own text colour. In the grid it keeps it only when
        // focus rectangles are drawn; without them the selected cell turns grey as well.
        if (ATree ? !ACell.Selected : (!ACell.Selected || !AFocusRect))
            ACell.FontColor = CompletedColor;
        return;
    }
    // 4. overdue tasks are red
    const TDateTime endTime = DateTimeOf(ARow.EndTime);
    if (TDBUtils::IsNullDate(endTime))
        return;
    const bool wholeDay = ARow.WholeDayFlag.isValid() && !ARow.WholeDayFlag.isNull() && ARow.WholeDayFlag.toBool();
    // A whole-day task has until the end of its due day: with an end time of 45000 it is overdue
    // from 45001 on. Otherwise the moment itself counts and the test is strict, so with 45000.5
    // the task is not yet overdue at exactly 45000.5.
    const bool overdue = wholeDay ? ANow >= endTime + 1 : ANow > endTime;
    // Unlike the tree, the grid paints overdue text red in selected cells too.
    if (overdue && (!ATree || !ACell.Selected))
        ACell.FontColor = OverdueColor;
}

// ---------------------------------------------------------------------------------------------
// TTaskViewEventHandler

TTaskViewEventHandler::TTaskViewEventHandler(TqvGridView* AGridView)
    : TInfoViewEventHandler(AGridView),
      FLabelColorProvider(TEventTaskLabelColorProvider::CreateTaskLabelColorProvider())
{
    // Without a view there are no columns to find and no main view to hand to the delegates.
    if (!FGridView)
        return;
    FStateColumn = FGridView->GetItemByFieldName(StateField);
    FEndTimeColumn = FGridView->GetItemByFieldName(EndTimeField);
    FLabelIDColumn = FGridView->GetItemByFieldName(LabelIDField);
    FWholeDayFlagColumn = FGridView->GetItemByFieldName(WholeDayFlagField);
    FCompletionColumn = FGridView->GetItemByFieldName(CompletionPercentField);
    // A display text that someone else has already set is respected. FOwnCompletionText records
    // that the callback is ours, so that the destructor clears only what was installed here.
    if (FCompletionColumn && !FCompletionColumn->OnGetDisplayText) {
        FCompletionColumn->OnGetDisplayText = [](const QVariant& AValue) {
            return AValue.toString() + QLatin1Char('%');
        };
        FOwnCompletionText = true;
    }
    FDelegates.SetMainView(FGridView);
}

TTaskViewEventHandler::~TTaskViewEventHandler()
{
    FDelegates.Clear();
    // The column is touched again here, so it has to be alive still when the handler goes.
    if (FOwnCompletionText && FCompletionColumn)
        FCompletionColumn->OnGetDisplayText = nullptr;
}

void TTaskViewEventHandler::Register()
{
    // The registry gets a factory, not an instance: each call makes a new handler bound to the
    // grid view passed in.
    RegisterInfoViewEventHandler(
        [](TqvGridView* AGridView) -> std::unique_ptr<TInfoViewEventHandler> {
            return std::make_unique<TTaskViewEventHandler>(AGridView);
        },
        TTask::InfoClass());
}

void TTaskViewEventHandler::Unregister()
{
    // Registers an empty creator for the task kind, whatever creator was registered before.
    RegisterInfoViewEventHandler(TCreator(), TTask::InfoClass());
}

void TTaskViewEventHandler::AttachView(TqvGridView* AView)
{
    FDelegates.Attach(AView);
}

TqvCustomDrawDelegate* TTaskViewEventHandler::DelegateOf(TqvGridView* AView) const
{
    return FDelegates.Of(AView);
}

// Reads another column of the row being drawn, through the model's ValueRole and not the displayed
// text. It returns an empty QVariant when the column is unknown or the index comes from another
// model; Apply then finds no state, label or due date to act on.
QVariant TTaskViewEventHandler::ValueOf(const QModelIndex& AIndex, TqvGridItem* AColumn) const
{
    if (!AColumn || !AIndex.isValid() || !AColumn->View())
        return QVariant();
    // the item must belong to the view being drawn
    TqvGridDataModel* model = AColumn->View()->DataController();
    if (AIndex.model() != model)
        return QVariant();
    // The position is asked for on each call, so columns that move in the model are still read
    // correctly.
    const int column = model->ColumnOfItem(AColumn);
    if (column < 0)
        return QVariant();
    return model->index(AIndex.row(), column).data(TqvGridDataModel::ValueRole);
}

void TTaskViewEventHandler::CustomDrawCell(QAbstractItemView* ASender, TqvCustomDrawCell& ACell,
                                           const QModelIndex& AIndex, bool&)
{
    const TTaskRowLook row{ValueOf(AIndex, FStateColumn), ValueOf(AIndex, FEndTimeColumn),
                           ValueOf(AIndex, FLabelIDColumn), ValueOf(AIndex, FWholeDayFlagColumn)};
    TqvCustomDrawDelegate* delegate = FDelegates.DrawingInto(ASender);
    // When no delegate is found for the sender, focus rectangles are assumed, so selected cells of
    // completed tasks keep their text colour.
    TTaskCellLook::Apply(ACell, row, FLabelColorProvider.get(), Now(), false, !delegate || delegate->FocusRect());
}

// ---------------------------------------------------------------------------------------------
// TTaskTreeListEventHandler

TTaskTreeListEventHandler::TTaskTreeListEventHandler(TqvDBTreeList* ATreeList, TInfoViewController* AInfoViewController)
    : FLabelColorProvider(TEventTaskLabelColorProvider::CreateTaskLabelColorProvider()), FTreeList(ATreeList),
      FInfoViewController(AInfoViewController)
{
    // The present callbacks are saved before they are replaced, because the new ones call them and
    // the destructor restores them.
    FOldOnMouseDown = FTreeList->OnMouseDown;
    FOldOnDragOver = FTreeList->OnDragOver;
    FOldOnDragDrop = FTreeList->OnDragDrop;
    FOldMoveTo = FTreeList->OnMoveTo;
    FOldStateClick = FTreeList->OnStateClick;
    FTreeList->OnMouseDown = [this](TqvDBTreeList* ASender, QMouseEvent* AEvent) { MouseDown(ASender, AEvent); };
    FTreeList->OnDragOver = [this](TqvDBTreeList* ASender, QDropEvent* AEvent, bool AEnter, bool& AAccept) {
        DragOver(ASender, AEvent, AEnter, AAccept);
    };
    FTreeList->OnDragDrop = [this](TqvDBTreeList* ASender, QDropEvent* AEvent) { DragDrop(ASender, AEvent); };
    FTreeList->OnMoveTo = [this](TqvDBTreeList* ASender, QDropEvent* AEvent, bool& ADone) {
        MoveTo(ASender, AEvent, ADone);
    };
    FTreeList->OnStateClick = [this](TqvDBTreeList* ASender, int32_t ARecordID) {
        // The earlier state-click handler runs before the flag is changed here. For the other four
        // events the chaining is done inside the methods they call.
        if (FOldStateClick)
            FOldStateClick(ASender, ARecordID);
        StateClick(ARecordID);
    };
    FDelegate = std::make_unique<TqvCustomDrawDelegate>(
        FTreeList, [this](QAbstractItemView* ASender, TqvCustomDrawCell& ACell, const QModelIndex& AIndex,
                          bool& ADone) { CustomDrawCell(ASender, ACell, AIndex, ADone); });
    // tasks are dragged inside the tree only; the model never moves them itself
    FOldDragEnabled = FTreeList->dragEnabled();
    FOldAcceptDrops = FTreeList->acceptDrops();
    FOldDragDropMode = FTreeList->dragDropMode();
    FTreeList->setDragEnabled(true);
    FTreeList->setAcceptDrops(true);
    FTreeList->setDragDropMode(QAbstractItemView::InternalMove);
    QAbstractItemModel* model = FTreeList->model();
    // Column numbers are cached by FindColumns. Any change to the model's columns, headers or
    // layout only drops the cache, and the next draw or key lookup fills it again.
    auto forget = [this] { FColumnsFound = false; };
    FConnections << TUIUtils::ConnectGuarded(model, &QAbstractItemModel::modelReset, FTreeList, forget)
                 << TUIUtils::ConnectGuarded(model, &QAbstractItemModel::headerDataChanged, FTreeList, forget)
                 << TUIUtils::ConnectGuarded(model, &QAbstractItemModel::columnsInserted, FTreeList, forget)
                 << TUIUtils::ConnectGuarded(model, &QAbstractItemModel::columnsRemoved, FTreeList, forget)
                 << TUIUtils::ConnectGuarded(model, &QAbstractItemModel::layoutChanged, FTreeList, forget);
}

TTaskTreeListEventHandler::~TTaskTreeListEventHandler()
{
    // The connected lambdas and the delegate's callback hold this object's pointer while the tree
    // lives on, so they are cut before anything else is restored.
    for (const QMetaObject::Connection& connection : FConnections)
        QObject::disconnect(connection);
    FDelegate.reset();
    FTreeList->OnMouseDown = FOldOnMouseDown;
    FTreeList->OnDragOver = FOldOnDragOver;
    FTreeList->OnDragDrop = FOldOnDragDrop;
    FTreeList->OnMoveTo = FOldMoveTo;
    FTreeList->OnStateClick = FOldStateClick;
    // The mode goes first because setDragDropMode also sets the drag-enabled and accept-drops
    // flags. Restored in the other order, the two saved flags would be overwritten.
    FTreeList->setDragDropMode(FOldDragDropMode);
    FTreeList->setDragEnabled(FOldDragEnabled);
    FTreeList->setAcceptDrops(FOldAcceptDrops);
}

TInfoViewDataSet* TTaskTreeListEventHandler::DataSet() const
{
    return FInfoViewController ? FInfoViewController->InfoViewDataSet() : nullptr;
}

bool TTaskTreeListEventHandler::InRecycleBin() const
{
    // Gives false without a data set as well, which is why the callers test DataSet() separately.
    TInfoViewDataSet* dataSet = DataSet();
    return dataSet && dataSet->ShowDeletedInfos();
}

// A tree sorted by the user or by the data set's Sort does not show the records' own order, so a
// drop position would mean nothing; the drop test refuses drops while this is true. A Sort of
// blanks only counts as unsorted.
bool TTaskTreeListEventHandler::TreeSorted() const
{
    if (FTreeList->UserSorted())
        return true;
    TInfoViewDataSet* dataSet = DataSet();
    return dataSet && !dataSet->Sort().trimmed().isEmpty();
}

void TTaskTreeListEventHandler::FindColumns()
{
    if (FColumnsFound)
        return;
    FStateColumn = FTreeList->ColumnOfField(StateField);
    FLabelIDColumn = FTreeList->ColumnOfField(LabelIDField);
    FEndTimeColumn = FTreeList->ColumnOfField(EndTimeField);
    // the whole-day column is named after the design's column, bound to C_AllDayFlag
    FWholeDayFlagColumn = FTreeList->ColumnOfField(WholeDayFlagColumnName);
    if (FWholeDayFlagColumn < 0)
        FWholeDayFlagColumn = FTreeList->ColumnOfField(WholeDayFlagField);
    FCompletionColumn = FTreeList->ColumnOfField(CompletionPercentField);
    FKeyColumn = FTreeList->ColumnOfField(FTreeList->KeyFieldName());
    FColumnsFound = true;
}

QVariant TTaskTreeListEventHandler::ValueOf(const QModelIndex& AIndex, int AColumn) const
{
    if (AColumn < 0 || !AIndex.isValid())
        return QVariant();
    const QModelIndex cell = AIndex.siblingAtColumn(AColumn);
    const QVariant value = cell.data(TqvDBTreeList::ValueRole);
    // Falls back to the displayed text where the node has no separate raw value, so Apply still
    // gets something to convert.
    return value.isValid() ? value : cell.data(Qt::DisplayRole);
}

// Reads the record key from the text of the key column. NullID stands for an invalid node, a
// missing key column or a text that is not a number.
int32_t TTaskTreeListEventHandler::NodeID(const QModelIndex& ANode) const
{
    // The lookup only fills the column cache, hence the cast in a const method. Node keys may be
    // needed before the first cell is drawn.
    const_cast<TTaskTreeListEventHandler*>(this)->FindColumns();
    if (!ANode.isValid() || FKeyColumn < 0)
        return NullID;
    bool ok = false;
    const int32_t key = ANode.siblingAtColumn(FKeyColumn).data().toInt(&ok);
    return ok ? key : NullID;
}

// Searches the whole tree depth first, each node before its children, and returns the first match
// in column 0, or an invalid index. The cost grows with the number of nodes.
QModelIndex TTaskTreeListEventHandler::NodeOf(int32_t AKey) const
{
    // NodeID gives NullID for nodes without a readable key, so searching for NullID would match
    // one of those by accident.
    if (AKey == NullID)
        return QModelIndex();
    QAbstractItemModel* model = FTreeList->model();
    std::function<QModelIndex(const QModelIndex&)> find = [&](const QModelIndex& AParent) -> QModelIndex {
        for (int r = 0; r < model->rowCount(AParent); ++r) {
            const QModelIndex node = model->index(r, 0, AParent);
            if (NodeID(node) == AKey)
                return node;
            const QModelIndex below = find(node);
            if (below.isValid())
                return below;
        }
        return QModelIndex();
    };
    return find(QModelIndex());
}

void TTaskTreeListEventHandler::CustomDrawCell(QAbstractItemView*, TqvCustomDrawCell& ACell, const QModelIndex& AIndex,
                                               bool&)
{
    FindColumns();
    const TTaskRowLook row{ValueOf(AIndex, FStateColumn), ValueOf(AIndex, FEndTimeColumn),
                           ValueOf(AIndex, FLabelIDColumn), ValueOf(AIndex, FWholeDayFlagColumn)};
    TTaskCellLook::Apply(ACell, row, FLabelColorProvider.get(), Now(), true, true);
    // The sign is added to the drawn text only; the value in the model stays unchanged.
    if (FCompletionColumn >= 0 && AIndex.column() == FCompletionColumn)
        ACell.Text = TTaskCellLook::TreePercentText(ACell.Text);
}

void TTaskTreeListEventHandler::PostFocusRecordList()
{
    // Walks up to the nearest ancestor that has a FocusRecordList() method known to Qt's
    // meta-object system, so that window's class need not be known here. The call is queued and
    // runs only after the current mouse event has been handled.
    for (QWidget* owner = FTreeList->parentWidget(); owner; owner = owner->parentWidget())
        if (owner->metaObject()->indexOfMethod("FocusRecordList()") >= 0) {
            QMetaObject::invokeMethod(owner, "FocusRecordList", Qt::QueuedConnection);
            return;
        }
}

void TTaskTreeListEventHandler::MouseDown(TqvDBTreeList* ASender, QMouseEvent* AEvent)
{
    if (FOldOnMouseDown)
        FOldOnMouseDown(ASender, AEvent);
    // Only a left double-click with no other button and no modifier key edits or inserts; every
    // other press just passes the focus on.
    const bool plainDoubleClick = AEvent->type() == QEvent::MouseButtonDblClick && AEvent->button() == Qt::LeftButton &&
                                  AEvent->buttons() == Qt::LeftButton && AEvent->modifiers() == Qt::NoModifier;
    if (!plainDoubleClick) {
        PostFocusRecordList();
        return;
    }
    if (!FInfoViewController)
        return;
    const QModelIndex node = FTreeList->indexAt(AEvent->position().toPoint());
    // A double-click on a task edits, one on the empty area inserts a new record, each only if the
    // controller permits it.
    if (node.isValid()) {
        if (FInfoViewController->CanEditInfo())
            FInfoViewController->EditInfo(NullID);
    } else if (FInfoViewController->CanInsertInfo()) {
        FInfoViewController->InsertInfo();
    }
}

// Decides whether ASource may be dropped at ATarget and, with APerform, moves the record too.
// Without APerform nothing is changed or asked, so it can run on every drag movement. With it,
// true means that the move was carried out, and false may also mean that the record could not be
// loaded or the user declined.
bool TTaskTreeDrop::Test(TInfoClass AInfoClass, const QAbstractItemModel* AModel, bool ASorted,
                         const QModelIndex& ASource, const QModelIndex& ATarget, bool AAlt, bool APerform,
                         const std::function<int32_t(const QModelIndex&)>& AIDOf)
{
    if (!AInfoClass || !AModel || ASorted)
        return false;
    const QModelIndex source = ASource.isValid() ? ASource.siblingAtColumn(0) : QModelIndex();
    if (!source.isValid())
        return false;
    // Both indexes are brought to column 0, so that the comparison of target and source and the
    // child counts concern rows, whichever cell the mouse is over.
    QModelIndex target = ATarget.isValid() ? ATarget.siblingAtColumn(0) : QModelIndex();
    // The source goes before the target, or after it with Alt. This is settled before an invalid
    // target is replaced below, so a drop on the empty area always means after the last top-level
    // row.
    const bool before = target.isValid() && !AAlt;
    if (!target.isValid()) {
        const int count = AModel->rowCount();
        if (count == 0)
            return false;
        target = AModel->index(count - 1, 0);
    }
    // top-level tasks without subtasks only
    if (target.parent().isValid() || AModel->rowCount(target) > 0)
        return false;
    if (source.parent().isValid() || AModel->rowCount(source) > 0)
        return false;
    if (target == source)
        return false;
    const int32_t sourceID = AIDOf(source);
    if (sourceID == NullID || !TUserRights::CanEditInfoObject(AInfoClass->DomainClass(), sourceID, false))
        return false;
    const int32_t newParentID = target.parent().isValid() ? AIDOf(target.parent()) : NullID;
    // already in place
    if (source.parent() == target.parent()) {
        if (before && source.row() + 1 == target.row())
            return false;
        if (!before && target.row() + 1 == source.row())
            return false;
    }
    if (!APerform)
        return true;
    // The record is loaded to learn its stored parent, which can differ from what the tree shows:
    // a task shown at top level but stored with parent 7 would move to NullID, and the user has to
    // confirm that change of level first.
    TDomainObjectPtr<> record = AInfoClass->DomainClass()->Create(sourceID, false);
    auto* info = dynamic_cast<TInfoObject*>(record.get());
    if (!info || info->IsNew())
        return false;
    const int32_t oldParentID = info->ParentID();
    const bool needsSetNewParentID = newParentID != oldParentID;
    if (needsSetNewParentID && !TXoOpPrompts::ConfirmChangeRecordLevel())
        return false;
    TInfoObjectMapper::ExecuteMoveRecord(AInfoClass, sourceID, AIDOf(target),
                                         before ? TMoveRecordPosition::mrpBefore : TMoveRecordPosition::mrpAfter,
                                         newParentID, needsSetNewParentID);
    return true;
}

bool TTaskTreeListEventHandler::DropTest(const QModelIndex& ATarget, int32_t ASourceID, bool AAlt, bool APerform)
{
    TInfoViewDataSet* dataSet = DataSet();
    if (!dataSet)
        return false;
    // The source is found again by its key, since the node's index may have changed since the drag
    // began.
    return TTaskTreeDrop::Test(dataSet->InfoClass(), FTreeList->model(), TreeSorted(), NodeOf(ASourceID), ATarget,
                               AAlt, APerform, [this](const QModelIndex& ANode) { return NodeID(ANode); });
}

void TTaskTreeListEventHandler::DragOver(TqvDBTreeList* ASender, QDropEvent* AEvent, bool AEnter, bool& AAccept)
{
    if (FOldOnDragOver)
        FOldOnDragOver(ASender, AEvent, AEnter, AAccept);
    // Drags from elsewhere, the recycle bin and a missing data set leave AAccept as the earlier
    // handler set it.
    if (AEvent->source() != FTreeList || InRecycleBin() || !DataSet())
        return;
    // On entering, the focused task is remembered as the one being dragged, and DragDrop relies on
    // this key later. The enter event is accepted without a test because Qt sends no move events
    // to a widget that refused it.
    if (AEnter) {
        FDragSourceFocusedNode = NodeID(FTreeList->currentIndex());
        AAccept = true;
        return;
    }
    // Only a single task can be placed, so with several rows selected the movement is not accepted
    // here.
    if (FTreeList->selectionModel()->selectedRows().size() > 1)
        return;
    const bool alt = AEvent->modifiers().testFlag(Qt::AltModifier);
    if (DropTest(FTreeList->indexAt(AEvent->position().toPoint()), FDragSourceFocusedNode, alt, false))
        AAccept = true;
}

void TTaskTreeListEventHandler::DragDrop(TqvDBTreeList* ASender, QDropEvent* AEvent)
{
    if (FOldOnDragDrop)
        FOldOnDragDrop(ASender, AEvent);
    if (AEvent->source() != FTreeList || InRecycleBin() || !DataSet())
        return;
    const bool alt = AEvent->modifiers().testFlag(Qt::AltModifier);
    // A completed move leaves by EAbort instead of returning, so the caller must be ready for the
    // exception; a refused drop returns normally.
    if (DropTest(FTreeList->indexAt(AEvent->position().toPoint()), FDragSourceFocusedNode, alt, true))
        throw EAbort(QStringLiteral("The task was moved"));
}

void TTaskTreeListEventHandler::MoveTo(TqvDBTreeList* ASender, QDropEvent* AEvent, bool& ADone)
{
    if (FOldMoveTo)
        FOldMoveTo(ASender, AEvent, ADone);
    // nodes never move by themselves: the records' order moves them
    ADone = true;
}

// Runs AWork and then scrolls the task that was at the top back there. It is remembered by key,
// not by index, because saving can rebuild the rows. If the tree was empty or the task is gone
// afterwards, the scroll position is left alone.
template <class TWork> void TTaskTreeListEventHandler::KeepTopNode(TWork AWork)
{
    const int32_t top = NodeID(FTreeList->indexAt(QPoint(1, 1)));
    AWork();
    const QModelIndex node = NodeOf(top);
    if (node.isValid())
        FTreeList->scrollTo(node, QAbstractItemView::PositionAtTop);
}

// Writes the flag into the node's check-box cell, both as the text "1" or "0" and as the raw
// value, so that display and ValueRole agree. It changes the tree's model only and saves nothing.
void TTaskTreeListEventHandler::ShowCompletedFlag(int32_t ARecordID, bool AFlag)
{
    const int column = FTreeList->CheckBoxColumn();
    const QModelIndex node = NodeOf(ARecordID);
    if (column < 0 || !node.isValid())
        return;
    const QModelIndex cell = node.siblingAtColumn(column);
    FTreeList->model()->setData(cell, QString::number(AFlag ? 1 : 0));
    FTreeList->model()->setData(cell, AFlag, TqvDBTreeList::ValueRole);
}

// Takes one of two ways. If the clicked task is the data set's current record, that object is
// edited, so input already pending in it is checked and saved along with the flag. Any other task
// is loaded into an object of its own, changed and saved there. Where editing is not permitted,
// the check box is set back to the task's unchanged flag.
void TTaskTreeListEventHandler::StateClick(int32_t ARecordID)
{
    TInfoViewDataSet* dataSet = DataSet();
    if (!dataSet || InRecycleBin() || ARecordID == NullID)
        return;
    const TDomainClass domainClass = dataSet->InfoClass()->DomainClass();
    auto* current = dynamic_cast<TTask*>(dataSet->InfoObject());
    if (current && dataSet->DataSet()->RecordCount() > 0 && current->Key() == ARecordID) {
        // The old flag is kept because it is needed twice: to toggle, and to undo the toggle if
        // the check fails.
        const bool flag = current->CompletedFlag();
        if (!TUserRights::CanEditInfoObject(domainClass, ARecordID, true)) {
            ShowCompletedFlag(ARecordID, flag);
            return;
        }
        current->EnsureEditMode();
        current->SetCompletedFlag(!flag);
        QString message;
        if (dataSet->Check(message)) {
            KeepTopNode([&] { dataSet->Save(); });
            return;
        }
        if (!message.isEmpty())
            TMsgBoxUtils::ShowWarning(message);
        // the flag goes back; the row's other pending input stays in edit
        current->SetCompletedFlag(flag);
        ShowCompletedFlag(ARecordID, flag);
        return;
    }
    TDomainObjectPtr<> record = domainClass->Create(ARecordID, false);
    auto* task = dynamic_cast<TTask*>(record.get());
    if (!task || task->IsNew())
        return;
    if (!TUserRights::CanEditInfoObject(domainClass, ARecordID, true)) {
        ShowCompletedFlag(ARecordID, task->CompletedFlag());
        return;
    }
    task->EnsureEditMode();
    task->SetCompletedFlag(!task->CompletedFlag());
    KeepTopNode([&] { task->Save(); });
    // This object is not the data set's current one, so the node is updated by hand, using the
    // flag the task holds after saving.
    ShowCompletedFlag(ARecordID, task->CompletedFlag());
}
