/*
 * Two lists of upcoming records, events grouped by day and tasks as a table or tree, share one
 * base frame. Refresh makes a new date-range data set, SetDataSet listens to it, and each change
 * runs FillModel, which rebuilds the item model from copied records. Column 0 of a record's row
 * carries its ID, and clicks, record commands and drags find the record through it. The base event
 * filter turns viewport mouse events into hover selection, opening, check toggling and the popup
 * menu. The task frame looks at the tree's events first, for drag and drop, and passes the others
 * on.
 */
#include "TodayEventTaskViewFram.h"

#include "DateRangeViewDataSets.h"
#include "EditInfoForm.h"
#include "Event.h"
#include "FileOptions.h"
#include "Format.h"
#include "FormatDateTime.h"
#include "GeneralFileOptions.h"
#include "InfoTypes.h"
#include "PriorityUtils.h"
#include "QueryEventKindFrm.h"
#include "Task.h"
#include "TaskViewEventHandler.h"
#include "UserRights.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvDateUtils.h"
#include "qvErrorReport.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Number of days the lists cover, today included: held within 1 to 100, and 1 when no file options
// are loaded. Both Refresh methods end the span at FToday + days - 1, so 1 covers today alone and
// 7 runs to today + 6.
int ShowDaysInToday()
{
    TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
    return options ? std::clamp(options->ShowDaysInToday(), 1, 100) : 1;
}

// False when there is no file object, so callers need no test of their own. In this mode the task
// list stays a table.
bool InternetMode()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    return file && file->InternetMode();
}

// Selected rows are drawn underlined.
class TUnderlineSelectedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call comes first because it fills in the item's own font (bold groups, struck-out
    // tasks); the underline is then added to that font. The selected flag has to be tested before
    // it is cleared below.
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override
    {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        if (AOption->state.testFlag(QStyle::State_Selected)) {
            AOption->font.setUnderline(true);
            // the list stays quiet: the row is marked by its underline only
            AOption->state &= ~QStyle::State_Selected;
            AOption->state &= ~QStyle::State_HasFocus;
        }
    }
};

// Builds a list whose selection follows the mouse: no editing, whole rows, and no expanding on
// double click, since the frame's event filter handles the mouse itself.
QTreeView* NewList(QWidget* AParent, const char* AName)
{
    auto* view = new QTreeView(AParent);
    view->setObjectName(QLatin1String(AName));
    view->setHeaderHidden(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without tracking, move events come only while a button is held, and hovering would select
    // nothing.
    view->setMouseTracking(true);
    view->setFocusPolicy(Qt::StrongFocus);
    // The view does not take ownership of a delegate, so the delegate is parented to the view to
    // be freed with it.
    view->setItemDelegate(new TUnderlineSelectedDelegate(view));
    view->setExpandsOnDoubleClick(false);
    // FillModel stretches the subject column; a stretched last section would compete with it for
    // the width.
    view->header()->setStretchLastSection(false);
    return view;
}

// The flags replace the item's defaults, which also allow editing, dragging and dropping. The cell
// is not user-checkable either, so the view never flips a check box by itself: that goes through
// ToggleCheck.
QStandardItem* NewCell(const QString& AText)
{
    auto* item = new QStandardItem(AText);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// ---- TTodayEventTaskViewBaseFrame ------------------------------------------------------------

TTodayEventTaskViewBaseFrame::TTodayEventTaskViewBaseFrame(QWidget* AOwner) : TqvBaseFrame(AOwner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FModel = new QStandardItemModel(this);
    FgrdInfo = NewList(this, "grdInfo");
    FgrdInfo->setModel(FModel);
    layout->addWidget(FgrdInfo);
    WatchView(FgrdInfo);

    FpmGrid = new QMenu(this);
    FpmGrid->setObjectName(QStringLiteral("pmGrid"));
    FactEdit = new QAction(QStringLiteral("&Edit"), this);
    FactEdit->setObjectName(QStringLiteral("actEdit"));
    FpmGrid->addAction(FactEdit);
    TUIUtils::ConnectGuarded(FpmGrid, &QMenu::aboutToShow, this, [this] { PopupShowing(); });
    // A live selection goes through OpenRecord, so a derived frame's own way of opening applies.
    // The selection may be gone by now, because leaving the viewport clears it; then the ID stored
    // by PopupShowing is used.
    TUIUtils::ConnectGuarded(FactEdit, &QAction::triggered, this, [this] {
        try {
            const QModelIndexList selected = ActiveView()->selectionModel()->selectedRows();
            if (!selected.isEmpty()) {
                OpenRecord(selected.first());
                return;
            }
            // the row remembered when the menu opened
            const int32_t id = FRecordIDForAction;
            if (id == NullID)
                return;
            if (FDataSet)
                FDataSet->CheckIfRecordDeletedByOtherUser(id, true);
            TEditInfoForms::Open(TEditInfoRequest::ForEdit(GetInfoClass(), id));
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });

    // The notification manager may be missing, here as well as in the destructor, so both ends
    // test for it. The method registered here has to be removed before the frame dies.
    if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole(false))
        options->AddOnOptionsModifiedEvent(TMethod(this, &TTodayEventTaskViewBaseFrame::OptionsModified));
    ApplyFonts();
}

// Both registrations hold a pointer to this frame. Passing null to SetDataSet takes the listener
// off the data set before the frame's members go.
TTodayEventTaskViewBaseFrame::~TTodayEventTaskViewBaseFrame()
{
    if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole(false))
        options->RemoveOnOptionsModifiedEvent(TMethod(this, &TTodayEventTaskViewBaseFrame::OptionsModified));
    SetDataSet(nullptr);
}

// Mouse events of a scroll area arrive at its viewport, not at the view, so the filter is
// installed there. A derived frame must call this for each further list it adds, or that list gets
// no hover, clicks or menu.
void TTodayEventTaskViewBaseFrame::WatchView(QTreeView* AView)
{
    AView->viewport()->installEventFilter(this);
    AView->viewport()->setMouseTracking(true);
}

// Moves the change listener from the old data set to the new one; either may be null. The listener
// leaves the old set first, so a set still held elsewhere cannot refill this list. The model is
// not touched: callers that want new rows call FillModel afterwards.
void TTodayEventTaskViewBaseFrame::SetDataSet(TInfoViewDataSetPtr ADataSet)
{
    if (FDataSet)
        FDataSet->RemoveOnChangedListener(TMethod(this, &TTodayEventTaskViewBaseFrame::DataSetChanged));
    FDataSet = std::move(ADataSet);
    if (FDataSet)
        FDataSet->AddOnChangedListener(TMethod(this, &TTodayEventTaskViewBaseFrame::DataSetChanged));
}

void TTodayEventTaskViewBaseFrame::DataSetChanged(TObject*)
{
    FillModel();
}

void TTodayEventTaskViewBaseFrame::OptionsModified(TOptionsKinds AKinds)
{
    if (AKinds.Contains(TOptionsKind::okFont))
        ApplyFonts();
}

// Derives the group font from the list's current font, so it must run again whenever that font
// changes.
void TTodayEventTaskViewBaseFrame::ApplyFonts()
{
    FstylGroup = FgrdInfo->font();
    FstylGroup.setBold(true);
    FstylGroup.setUnderline(true);
}

// Group cells hold their own copy of FstylGroup, so a new font reaches them only when the rows are
// built again.
void TTodayEventTaskViewBaseFrame::FontChanged()
{
    TqvBaseFrame::FontChanged();
    ApplyFonts();
    FillModel();
}

// The ID is stored in column 0 alone, so an index in another column is first moved there. An
// invalid index, or a row without an ID such as a day heading, gives NullID, which callers take as
// nothing to act on.
int32_t TTodayEventTaskViewBaseFrame::RecordIDOf(const QModelIndex& AIndex) const
{
    if (!AIndex.isValid())
        return NullID;
    const QModelIndex first = AIndex.siblingAtColumn(0);
    const QVariant id = first.data(RecordIDRole);
    return id.isValid() ? id.toInt() : NullID;
}

// A list without check boxes keeps this answer: a click on a record then goes to OpenRecord, and
// ToggleCheck is not reached.
bool TTodayEventTaskViewBaseFrame::IsCheckCell(const QModelIndex&, const QPoint&) const
{
    return false;
}

void TTodayEventTaskViewBaseFrame::ToggleCheck(const QModelIndex&) {}

// Opens the record for editing after the check for a deletion by another user. Rows without a
// record are ignored.
void TTodayEventTaskViewBaseFrame::OpenRecord(const QModelIndex& AIndex)
{
    const int32_t id = RecordIDOf(AIndex);
    if (id == NullID)
        return;
    if (FDataSet)
        FDataSet->CheckIfRecordDeletedByOtherUser(id, true);
    TEditInfoForms::Open(TEditInfoRequest::ForEdit(GetInfoClass(), id));
}

bool TTodayEventTaskViewBaseFrame::CanShowPopup() const
{
    return SelectedRecordID() != NullID;
}

// Only the first selected row counts, even when several are selected. A missing view, an empty
// selection or a row without an ID gives NullID.
int32_t TTodayEventTaskViewBaseFrame::SelectedRecordID() const
{
    QTreeView* view = ActiveView();
    if (!view || !view->selectionModel())
        return NullID;
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? NullID : RecordIDOf(rows.first());
}

// Prefers the live selection and falls back to the record stored when the menu opened, because the
// hover selection can vanish while the menu is up.
int32_t TTodayEventTaskViewBaseFrame::RecordIDForAction() const
{
    const int32_t selected = SelectedRecordID();
    return selected != NullID ? selected : FRecordIDForAction;
}

// Runs as the menu is about to show, while the row under the mouse is still selected. This
// overwrites the stored ID each time, so a command cannot act on the record of an earlier menu.
void TTodayEventTaskViewBaseFrame::PopupShowing()
{
    FRecordIDForAction = SelectedRecordID();
    FactEdit->setEnabled(FRecordIDForAction != NullID);
}

// Makes the row under the mouse the single selected one and sets the cursor: an arrow over a check
// cell, a pointing hand over the rest of a record. Empty space and day headings clear both.
void TTodayEventTaskViewBaseFrame::Hover(QTreeView* AView, const QPoint& APos)
{
    const QModelIndex index = AView->indexAt(APos);
    if (RecordIDOf(index) == NullID) {
        AView->viewport()->unsetCursor();
        AView->selectionModel()->clearSelection();
        return;
    }
    if (IsCheckCell(index, APos))
        AView->viewport()->setCursor(Qt::ArrowCursor);
    else
        AView->viewport()->setCursor(Qt::PointingHandCursor);
    QItemSelectionModel* selection = AView->selectionModel();
    const QModelIndexList rows = selection->selectedRows();
    // Selects only when the row really changes, as this runs on each mouse move. The parent has to
    // be compared too, because row numbers start again under each parent: row 0 of one day is not
    // row 0 of the next.
    if (rows.size() != 1 || rows.first().row() != index.row() || rows.first().parent() != index.parent())
        selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The wheel scrolls the list under the mouse.
    QWidget* focus = QApplication::focusWidget();
    // Focus is taken only from another item view in the active window, so moving the mouse across
    // the list does not pull the focus out of a text field.
    if (window()->isActiveWindow() && !AView->hasFocus() && qobject_cast<QAbstractItemView*>(focus) && focus != AView)
        AView->setFocus();
}

void TTodayEventTaskViewBaseFrame::ClearHover(QTreeView* AView)
{
    AView->viewport()->unsetCursor();
    if (AView->selectionModel())
        AView->selectionModel()->clearSelection();
}

// Maps the watched viewport back to its tree, then handles the mouse there. Returning true keeps
// the event from the view; returning false from the base call lets the view handle it too. Events
// of other objects go straight to the base class.
bool TTodayEventTaskViewBaseFrame::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    QTreeView* view = nullptr;
    for (QTreeView* candidate : findChildren<QTreeView*>())
        if (candidate->viewport() == AWatched)
            view = candidate;
    if (!view)
        return TqvBaseFrame::eventFilter(AWatched, AEvent);
    try {
        switch (AEvent->type()) {
        case QEvent::MouseMove:
            Hover(view, static_cast<QMouseEvent*>(AEvent)->position().toPoint());
            break;
        case QEvent::Leave:
            ClearHover(view);
            break;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(AEvent);
            if (mouse->button() == Qt::RightButton) {
                // The row under the cursor is selected first, because CanShowPopup and
                // PopupShowing both read the selection. On empty space Hover has cleared it and no
                // menu appears.
                Hover(view, mouse->position().toPoint());
                if (CanShowPopup())
                    FpmGrid->popup(mouse->globalPosition().toPoint());
                return true;
            }
            if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier)
                return true; // the release decides
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(AEvent);
            // Clicks with a modifier key are left to the view, on press and release alike, so Ctrl
            // and Shift still extend the selection.
            if (mouse->button() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier)
                break;
            const QPoint pos = mouse->position().toPoint();
            const QModelIndex index = view->indexAt(pos);
            if (RecordIDOf(index) == NullID)
                return true;
            // A plain click acts on release: on a check cell it toggles, elsewhere on the row it
            // opens the record.
            if (IsCheckCell(index, pos))
                ToggleCheck(index);
            else
                OpenRecord(index);
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(AEvent);
            // A double click on empty space starts a new record in the default folder of its kind.
            // On a row it does nothing more, since the release of the first click has already
            // acted.
            if (mouse->button() == Qt::LeftButton && !view->indexAt(mouse->position().toPoint()).isValid()) {
                TInfoClass infoClass = GetInfoClass();
                TEditInfoForms::Open(TEditInfoRequest::ForNew(
                    infoClass, TInfoTypeMgr::Sole()->GetDefaultFolderID(infoClass->InfoTypeID())));
            }
            return true;
        }
        default:
            break;
        }
    } catch (const EAbort&) {
        return true;
    } catch (const std::exception& e) {
        ReportHandledError(QStringLiteral("the Today list: ") + QString::fromUtf8(e.what()));
        return true;
    }
    return TqvBaseFrame::eventFilter(AWatched, AEvent);
}

// ---- TTodayEventViewFrame -----------------------------------------------------------------------

TTodayEventViewFrame::TTodayEventViewFrame(QWidget* AOwner) : TTodayEventTaskViewBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("TTodayEventViewFrame"));
    // The days are fixed headings, not branches: no decoration, no indentation, no collapsing by
    // the user. FillModel expands them from code, which this setting does not prevent.
    FgrdInfo->setRootIsDecorated(false);
    FgrdInfo->setItemsExpandable(false);
    FgrdInfo->setIndentation(0);
}

TTodayEventViewFrame::~TTodayEventViewFrame() = default;

TInfoClass TTodayEventViewFrame::GetInfoClass() const
{
    return TEvent::InfoClass();
}

QString TTodayEventViewFrame::DateText(TDateTime AStart, TDateTime AToday)
{
    const TDateTime day = std::floor(AStart);
    TXoRSStore* texts = TXoRSStore::Sole();
    QString text;
    if (day == std::floor(AToday))
        text = texts->Today();
    else if (day == std::floor(AToday) + 1)
        text = texts->Tomorrow();
    else
        text = DateToStr(day);
    return Format(texts->DateStrWithWeekNameFmt(), text, TCalendarUtils::GetWeekdayLongName(DayOfTheWeek(day)));
}

// A whole-day event's end is taken as the midnight after its last day. Start 100 with end 101
// gives 100 == 101 - 1, a single whole day; end 103 gives 100 against 102, a multi-day event.
// Other events show start and end times.
QString TTodayEventViewFrame::TimeText(TDateTime AStart, TDateTime AEnd, bool AWholeDay)
{
    TXoRSStore* texts = TXoRSStore::Sole();
    if (AWholeDay)
        return std::floor(AStart) == std::floor(AEnd) - 1 ? texts->WholeDayEvent() : texts->MultiDayEvent();
    const QString format = FormatSettings().ShortTimeFormat;
    return Format(texts->StartTimeEndTimeFmt(), FormatDateTime(format, AStart), FormatDateTime(format, AEnd));
}

// A place of blanks only counts as none, so the subject stands alone without the format's extra
// text.
QString TTodayEventViewFrame::SubjectText(const QString& ASubject, const QString& APlace)
{
    if (APlace.trimmed().isEmpty())
        return ASubject;
    return Format(TXoRSStore::Sole()->EventContentWithPlaceFmt(), ASubject, APlace);
}

// The old data set is dropped first, so with no file options loaded the list ends up empty instead
// of showing old rows. FToday is set before filling because the grouping and the day names depend
// on it.
void TTodayEventViewFrame::Refresh()
{
    FToday = Date();
    SetDataSet(nullptr);
    if (TFileOptions::LoadedGeneralOptions())
        SetDataSet(TDateRangeEventViewDataSet::Create(FToday, FToday + ShowDaysInToday() - 1));
    FillModel();
}

// Copies the records into entries, sorts them by start and builds one heading row per day with the
// events as its children. Without a data set only the empty columns remain.
void TTodayEventViewFrame::FillModel()
{
    FModel->clear();
    FModel->setColumnCount(2);
    FModel->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Subject")});
    if (!FDataSet)
        return;
    struct TEntry {
        int32_t ID;
        TDateTime Start, End, Scheduled;
        bool WholeDay;
        QString Subject, Place;
    };
    QList<TEntry> entries;
    TDataSet* dataSet = FDataSet->DataSet();
    // Reading moves the data set's cursor through all records, so the position is remembered here
    // and restored after the loop; the guard keeps attached controls still meanwhile.
    const TBookmark bookmark = dataSet->GetBookmark();
    TDataSetControlsGuard quiet(dataSet);
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        TEntry entry;
        entry.ID = dataSet->FieldByName(QStringLiteral("C_ID")).AsInteger();
        entry.Start = dataSet->FieldByName(QStringLiteral("C_StartTime")).AsFloat();
        entry.End = dataSet->FieldByName(QStringLiteral("C_EndTime")).AsFloat();
        TField* scheduled = dataSet->FindField(TDateRangeEventViewDataSet::ScheduledTimeFieldName());
        // OpenRecord later uses this time to name one occurrence of a recurring event. Where the
        // field is missing or null, the start time stands in.
        entry.Scheduled = scheduled && !scheduled->IsNull() ? scheduled->AsFloat() : entry.Start;
        entry.WholeDay = dataSet->FieldByName(QStringLiteral("C_AllDayFlag")).AsBoolean();
        entry.Subject = dataSet->FieldByName(QStringLiteral("C_Subject")).AsString();
        entry.Place = dataSet->FieldByName(QStringLiteral("C_Location")).AsString();
        entries << entry;
    }
    if (!bookmark.IsNull())
        dataSet->GotoBookmark(bookmark);
    // The grouping below relies on this order: days only move forward, so a day gets one heading.
    // Events with equal starts keep the data set's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TEntry& A, const TEntry& B) { return A.Start < B.Start; });
    QStandardItem* group = nullptr;
    TDateTime groupDay = -1;
    for (const TEntry& entry : std::as_const(entries)) {
        // A row that began before the span shows under its first day.
        const TDateTime day = std::max(std::floor(entry.Start), std::floor(FToday));
        if (!group || day != groupDay) {
            group = NewCell(DateText(day, FToday));
            group->setFont(FstylGroup);
            // Headings are not selectable and carry no ID, so hover, clicks and the menu pass them
            // by.
            group->setFlags(Qt::ItemIsEnabled);
            FModel->appendRow({group, NewCell(QString())});
            // Spanning needs the heading's row number, which exists only once the row is in the
            // model.
            FgrdInfo->setFirstColumnSpanned(group->row(), QModelIndex(), true);
            groupDay = day;
        }
        QStandardItem* time = NewCell(TimeText(entry.Start, entry.End, entry.WholeDay));
        time->setData(entry.ID, RecordIDRole);
        time->setData(entry.Scheduled, ScheduledTimeRole);
        group->appendRow({time, NewCell(SubjectText(entry.Subject, entry.Place))});
    }
    FgrdInfo->expandAll();
    // Clearing the model dropped the columns, so their resize modes are set again after each fill,
    // and only once the columns exist.
    FgrdInfo->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FgrdInfo->header()->setSectionResizeMode(1, QHeaderView::Stretch);
}

// Opens a one-time event directly. For a recurring one the user first chooses between the whole
// event and the single occurrence; cancelling opens nothing.
void TTodayEventViewFrame::OpenRecord(const QModelIndex& AIndex)
{
    const int32_t id = RecordIDOf(AIndex);
    if (id == NullID)
        return;
    // Read before anything else can run: a change of the data set refills the model, and the index
    // would then no longer be valid.
    const TDateTime scheduled = AIndex.siblingAtColumn(0).data(ScheduledTimeRole).toDouble();
    if (FDataSet)
        FDataSet->CheckIfRecordDeletedByOtherUser(id, true);
    TDomainObjectPtr<> object = TEvent::ClassType()->Create(id, false);
    auto* event = static_cast<TEvent*>(object.get());
    if (event->RecurrencePattern() == TRecurrencePattern::rpOnce) {
        TEditInfoForms::Open(TEditInfoRequest::ForEdit(TEvent::InfoClass(), id));
        return;
    }
    TEditEventKind kind = TEditEventKind::eekEvent;
    if (!TQueryEditEventKindForm::Execute(event->DisplayName(), kind, this))
        return;
    // The scheduled time tells the form which occurrence is meant; without it the form gets the
    // record alone.
    if (kind == TEditEventKind::eekEventItem)
        TEditInfoForms::Open(TEditInfoRequest::ForEdit(TEvent::InfoClass(), id, NullID, QVariant(scheduled)));
    else
        TEditInfoForms::Open(TEditInfoRequest::ForEdit(TEvent::InfoClass(), id));
}

// ---- TTodayTaskViewFrame ------------------------------------------------------------------------

TTodayTaskViewFrame::TTodayTaskViewFrame(QWidget* AOwner) : TTodayEventTaskViewBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("TTodayTaskViewFrame"));
    FgrdInfo->setRootIsDecorated(false);
    FgrdInfo->setIndentation(0);
    FtlList = NewList(this, "tlList");
    FtlList->setModel(FModel);
    FtlList->hide();
    // tasks are dragged inside the tree only; the rows never move by themselves
    FtlList->setDragEnabled(true);
    FtlList->setAcceptDrops(true);
    FtlList->setDragDropMode(QAbstractItemView::InternalMove);
    layout()->addWidget(FtlList);
    WatchView(FtlList);

    FactMarkAsCompleted = new QAction(QStringLiteral("&Mark Complete"), this);
    FactMarkAsCompleted->setObjectName(QStringLiteral("actMarkAsCompleted"));
    FactExpandAll = new QAction(QStringLiteral("Expand &All"), this);
    FactExpandAll->setObjectName(QStringLiteral("actExpandAll"));
    FactCollapseAll = new QAction(QStringLiteral("&Collapse All"), this);
    FactCollapseAll->setObjectName(QStringLiteral("actCollapseAll"));
    FpmGrid->addAction(FactMarkAsCompleted);
    FpmGrid->addSeparator();
    FpmGrid->addAction(FactExpandAll);
    FpmGrid->addAction(FactCollapseAll);
    TUIUtils::ConnectGuarded(FactMarkAsCompleted, &QAction::triggered, this, [this] {
        try {
            MarkAsCompleted();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
    TUIUtils::ConnectGuarded(FactExpandAll, &QAction::triggered, FtlList, &QTreeView::expandAll);
    TUIUtils::ConnectGuarded(FactCollapseAll, &QAction::triggered, FtlList, &QTreeView::collapseAll);

    TGridViewType type = TGridViewType::gvtTable;
    // The stored view type is read only outside internet mode; there, or without loaded options,
    // the table is used.
    if (!InternetMode())
        if (TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions())
            type = options->TodayTaskGridViewType();
    FShowTree = type == TGridViewType::gvtTree;
    FgrdInfo->setVisible(!FShowTree);
    FtlList->setVisible(FShowTree);
}

TTodayTaskViewFrame::~TTodayTaskViewFrame() = default;

TInfoClass TTodayTaskViewFrame::GetInfoClass() const
{
    return TTask::InfoClass();
}

QTreeView* TTodayTaskViewFrame::ActiveView() const
{
    return FShowTree ? FtlList : FgrdInfo;
}

TGridViewType TTodayTaskViewFrame::GetGridViewType() const
{
    return FShowTree ? TGridViewType::gvtTree : TGridViewType::gvtTable;
}

// A request for the tree gives the table in internet mode, and any type other than the tree counts
// as the table. Nothing happens when the view stays the same.
void TTodayTaskViewFrame::SetGridViewType(TGridViewType AValue)
{
    const bool tree = AValue == TGridViewType::gvtTree && !InternetMode();
    if (tree == FShowTree)
        return;
    FShowTree = tree;
    FgrdInfo->setVisible(!tree);
    FtlList->setVisible(tree);
    // The two layouts differ in their columns (the table has one more, for the check box), and
    // FillModel reads FShowTree, so the flag must be set before this call.
    FillModel();
    if (tree) {
        FtlList->selectionModel()->clearSelection();
        FtlList->collapseAll();
    }
}

// As with the events, the old set goes first. The options decide whether tasks without an end time
// and completed tasks are included at all, so FillModel does no filtering.
void TTodayTaskViewFrame::Refresh()
{
    FToday = Date();
    SetDataSet(nullptr);
    if (TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions())
        SetDataSet(TDateRangeTaskViewDataSet::Create(FToday, FToday + ShowDaysInToday() - 1,
                                                     options->ShowNoEndTimeTaskInTodayTaskView(),
                                                     options->HideCompletedTaskInTodayTaskView(), InternetMode()));
    FillModel();
}

// Copies the tasks, sorts them, then adds them flat to the table or nested to the tree. One option
// picks start or due date, and that choice sets the heading, the field read and the sort order
// together.
void TTodayTaskViewFrame::FillModel()
{
    FModel->clear();
    const bool showStart = TFileOptions::LoadedGeneralOptions() && TFileOptions::LoadedGeneralOptions()->ShowStartTimeInTodayTaskList();
    QStringList headers;
    // The table has a check box column of its own, four columns in all; the tree has three, with
    // the box inside the subject cell.
    if (!FShowTree)
        headers << QString();
    headers << QStringLiteral("Subject") << (showStart ? QStringLiteral("Start Date") : QStringLiteral("Due Date"))
            << QStringLiteral("Priority");
    FModel->setColumnCount(headers.size());
    FModel->setHorizontalHeaderLabels(headers);
    if (!FDataSet)
        return;
    struct TEntry {
        int32_t ID, ParentID;
        double Order;
        TDateTime Date;
        bool Completed;
        QString Subject;
        int Priority;
    };
    QList<TEntry> entries;
    TDataSet* dataSet = FDataSet->DataSet();
    const TBookmark bookmark = dataSet->GetBookmark();
    {
        // The guard ends with this block, after the cursor is back in place and before the model
        // is built from the copies.
        TDataSetControlsGuard quiet(dataSet);
        const QString dateField = showStart ? QStringLiteral("C_StartTime") : QStringLiteral("C_EndTime");
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            TEntry entry;
            entry.ID = dataSet->FieldByName(QStringLiteral("C_ID")).AsInteger();
            TField& parent = dataSet->FieldByName(QStringLiteral("C_ParentID"));
            entry.ParentID = parent.IsNull() ? NullID : parent.AsInteger();
            TField* order = dataSet->FindField(QStringLiteral("C_Order"));
            entry.Order = order && !order->IsNull() ? order->AsFloat() : 0;
            TField& date = dataSet->FieldByName(dateField);
            entry.Date = date.IsNull() ? NullDateTime : date.AsFloat();
            entry.Completed = dataSet->FieldByName(QStringLiteral("C_State")).AsInteger() ==
                              static_cast<int>(TTaskState::tsCompleted);
            entry.Subject = dataSet->FieldByName(QStringLiteral("C_Subject")).AsString();
            entry.Priority = dataSet->FieldByName(QStringLiteral("C_Priority")).AsInteger();
            entries << entry;
        }
        if (!bookmark.IsNull())
            dataSet->GotoBookmark(bookmark);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const TEntry& A, const TEntry& B) {
        // no due date last
        const bool aNull = A.Date == NullDateTime, bNull = B.Date == NullDateTime;
        // When just one date is missing, the task with a date goes first: a missing B puts A
        // ahead, a missing A puts it behind. Equal dates fall back to C_Order, then to the data
        // set's order.
        if (aNull != bNull)
            return bNull;
        if (A.Date != B.Date)
            return A.Date < B.Date;
        return A.Order < B.Order;
    });
    const bool canEdit = TUserRights::CanEditData();
    QHash<int32_t, QStandardItem*> nodes;
    QSet<int32_t> ids;
    // All IDs are gathered before any row is placed, so a task whose parent is not in the list can
    // be told apart from one whose parent is merely still to come. The first goes to the top
    // level, the second waits.
    for (const TEntry& entry : std::as_const(entries))
        ids.insert(entry.ID);
    auto rowOf = [&](const TEntry& entry) {
        QList<QStandardItem*> row;
        QStandardItem* check = FShowTree ? NewCell(entry.Subject) : NewCell(QString());
        // This role also serves as the record of completion: PopupShowing reads it back to decide
        // whether the task can still be marked.
        check->setData(entry.Completed ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        check->setData(entry.ID, RecordIDRole);
        // the box answers clicks only for those who may change tasks
        if (!canEdit)
            check->setFlags(check->flags() & ~Qt::ItemIsEnabled);
        row << check;
        if (!FShowTree)
            row << NewCell(entry.Subject);
        const QString date = entry.Date == NullDateTime ? QString() : DateToStr(std::floor(entry.Date));
        row << NewCell(date) << NewCell(TPriorityUtils::GetPriorityName(entry.Priority));
        if (entry.Completed)
            for (QStandardItem* item : row) {
                QFont font = item->font();
                font.setStrikeOut(true);
                item->setFont(font);
                item->setForeground(QColor(Qt::gray));
            }
        return row;
    };
    if (!FShowTree) {
        for (const TEntry& entry : std::as_const(entries))
            FModel->appendRow(rowOf(entry));
    } else {
        // parents first: a node whose parent is listed goes under it
        QList<TEntry> pending = entries;
        bool progress = true;
        // Each pass places the tasks whose parent already has a node. With C under B under A,
        // sorted C, B, A, the first pass places A, the second B, the third C. Tasks that are each
        // other's parent are never placed, so a pass without progress ends the loop.
        while (!pending.isEmpty() && progress) {
            progress = false;
            for (int i = 0; i < pending.size();) {
                const TEntry& entry = pending[i];
                const bool underParent = entry.ParentID != NullID && ids.contains(entry.ParentID);
                if (underParent && !nodes.contains(entry.ParentID)) {
                    ++i;
                    continue;
                }
                QList<QStandardItem*> row = rowOf(entry);
                if (underParent)
                    nodes.value(entry.ParentID)->appendRow(row);
                else
                    FModel->appendRow(row);
                nodes.insert(entry.ID, row.first());
                // The index stays put after a removal, since the next task has moved into this
                // place; only a waiting task advances it.
                pending.removeAt(i);
                progress = true;
            }
        }
        for (const TEntry& entry : std::as_const(pending)) // a damaged parent chain
            FModel->appendRow(rowOf(entry));
    }
    QTreeView* view = ActiveView();
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The subject takes the remaining width: column 0 in the tree, column 1 in the table behind
    // the check box.
    view->header()->setSectionResizeMode(FShowTree ? 0 : 1, QHeaderView::Stretch);
}

// In the table the whole of column 0 is the check box. In the tree the box shares the subject
// cell, so a square of the row's height plus 4 pixels counts: with left 20 and height 18, clicks
// at x below 42 toggle and the others open the task.
bool TTodayTaskViewFrame::IsCheckCell(const QModelIndex& AIndex, const QPoint& APos) const
{
    if (!AIndex.isValid() || AIndex.column() != 0)
        return false;
    if (!FShowTree)
        return true;
    const QRect rect = FtlList->visualRect(AIndex);
    return APos.x() < rect.left() + rect.height() + 4;
}

// Gives null when the user may not edit this particular task, so callers must test the result
// before using it.
TDomainObjectPtr<> TTodayTaskViewFrame::LoadEditableTask(int32_t ATaskID)
{
    if (FDataSet)
        FDataSet->CheckIfRecordDeletedByOtherUser(ATaskID, true);
    TDomainObjectPtr<> task = TTask::ClassType()->Create(ATaskID, false);
    if (!TUserRights::CanEditInfoObject(task.get(), true))
        return nullptr;
    return task;
}

// A completed task goes back to not started, and any other state becomes completed; a task in
// progress that is checked and unchecked therefore ends as not started. The item's box is not
// changed here, only by FillModel.
void TTodayTaskViewFrame::ToggleCheck(const QModelIndex& AIndex)
{
    const int32_t id = RecordIDOf(AIndex);
    if (id == NullID)
        return;
    TDomainObjectPtr<> object = LoadEditableTask(id);
    if (!object)
        return;
    auto* task = static_cast<TTask*>(object.get());
    task->EnsureEditMode();
    task->SetState(task->State() == TTaskState::tsCompleted ? TTaskState::tsNotStarted : TTaskState::tsCompleted);
    task->Save();
}

// Works on the menu's record even after the hover selection is gone. The state is taken from the
// task object, not from the shown row, and an already completed task is left alone without asking
// for rights.
void TTodayTaskViewFrame::MarkAsCompleted()
{
    const int32_t id = RecordIDForAction();
    if (id == NullID)
        return;
    if (FDataSet)
        FDataSet->CheckIfRecordDeletedByOtherUser(id, true);
    TDomainObjectPtr<> object = TTask::ClassType()->Create(id, false);
    auto* task = static_cast<TTask*>(object.get());
    if (task->State() == TTaskState::tsCompleted || !TUserRights::CanEditInfoObject(task, true))
        return;
    task->EnsureEditMode();
    task->SetState(TTaskState::tsCompleted);
    task->Save();
}

// The base part must run first, as it stores the record ID that the rest depends on.
void TTodayTaskViewFrame::PopupShowing()
{
    TTodayEventTaskViewBaseFrame::PopupShowing();
    bool completed = false;
    if (FRecordIDForAction != NullID && FModel->rowCount() > 0) {
        // The search starts at the first cell and goes down through the children, since the task
        // may be nested. An empty model has no first cell, hence the row count test above.
        const QModelIndexList found = FModel->match(FModel->index(0, 0), RecordIDRole, FRecordIDForAction, 1,
                                                    Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty())
            completed = found.first().data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    FactMarkAsCompleted->setEnabled(FRecordIDForAction != NullID && !completed);
    FactEdit->setVisible(FRecordIDForAction != NullID);
    FactMarkAsCompleted->setVisible(FactEdit->isVisible());
    // Looking at the top level is enough: a nested parent has an ancestor there that has children
    // too.
    bool hasChildren = false;
    for (int row = 0; row < FModel->rowCount(); ++row)
        hasChildren = hasChildren || FModel->item(row)->hasChildren();
    FactExpandAll->setVisible(FShowTree && hasChildren);
    FactCollapseAll->setVisible(FShowTree && hasChildren);
}

QString TTodayTaskViewFrame::DragMimeType()
{
    return QStringLiteral("application/x-today-task-id");
}

// Tests a move in the tree, or carries it out when APerform is set. The source is looked up by its
// ID, not by a kept index, as a refill during the drag would make an index invalid. Only a move
// that was really made reloads the list.
bool TTodayTaskViewFrame::DropTest(const QModelIndex& ATarget, int32_t ASourceID, bool AAlt, bool APerform)
{
    if (!FShowTree || !FDataSet || ASourceID == NullID)
        return false;
    const QModelIndexList found = FModel->rowCount() == 0
                                      ? QModelIndexList()
                                      : FModel->match(FModel->index(0, 0), RecordIDRole, ASourceID, 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    const bool moved = TTaskTreeDrop::Test(GetInfoClass(), FModel, TreeSorted(), found.first(), ATarget, AAlt,
                                           APerform, [this](const QModelIndex& ANode) { return RecordIDOf(ANode); });
    if (moved && APerform)
        Refresh();
    return moved;
}

// True means the event is used up; false lets the base filter see it. A press returns false after
// noting the start, so the usual click handling still follows.
bool TTodayTaskViewFrame::TreeDragEvent(QEvent* AEvent)
{
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = FtlList->indexAt(pos);
        FDragSourceFocusedNode = NullID;
        // A press on a check box leaves no source, so the box can be clicked but not dragged.
        if (mouse->button() == Qt::LeftButton && !IsCheckCell(index, pos))
            FDragSourceFocusedNode = RecordIDOf(index);
        FDragStartPos = pos;
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        // A drag begins once the horizontal and vertical distances together reach the system's
        // limit: with a limit of 10, a move of 4 and 5 is still a click, while 6 and 5 starts it.
        if (!mouse->buttons().testFlag(Qt::LeftButton) || FDragSourceFocusedNode == NullID ||
            (mouse->position().toPoint() - FDragStartPos).manhattanLength() < QApplication::startDragDistance())
            return false;
        auto* mime = new QMimeData;
        mime->setData(DragMimeType(), QByteArray::number(FDragSourceFocusedNode));
        auto* drag = new QDrag(FtlList);
        drag->setMimeData(mime);
        // This call returns only when the drag is over. The drag and drop events arrive meanwhile
        // and read FDragSourceFocusedNode, so it may be cleared only afterwards.
        drag->exec(Qt::MoveAction);
        FDragSourceFocusedNode = NullID;
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(AEvent);
        const bool ours = drag->source() == FtlList && drag->mimeData()->hasFormat(DragMimeType());
        // Entering is accepted without looking at the target, because refusing here would stop the
        // move events that test each position.
        if (ours && AEvent->type() == QEvent::DragEnter) {
            drag->acceptProposedAction();
            return true;
        }
        const bool alt = drag->modifiers().testFlag(Qt::AltModifier);
        // A trial run without changes decides whether the cursor shows a permitted drop. With more
        // than one row selected no drop is offered.
        if (ours && FtlList->selectionModel()->selectedRows().size() <= 1 &&
            DropTest(FtlList->indexAt(drag->position().toPoint()), FDragSourceFocusedNode, alt, false))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(AEvent);
        const bool ours = drop->source() == FtlList && drop->mimeData()->hasFormat(DragMimeType());
        const bool alt = drop->modifiers().testFlag(Qt::AltModifier);
        // the rows never move by themselves: a move reads them again
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        if (ours)
            DropTest(FtlList->indexAt(drop->position().toPoint()), FDragSourceFocusedNode, alt, true);
        return true;
    }
    case QEvent::DragLeave:
        return true;
    default:
        return false;
    }
}

// Only the visible tree's viewport takes part in dragging; its unused events and those of the
// table go on to the base. An error is shown and the event counted as handled, so nothing is
// thrown into the event loop.
bool TTodayTaskViewFrame::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FtlList->viewport() && FShowTree) {
        try {
            if (TreeDragEvent(AEvent))
                return true;
        } catch (const EAbort&) {
            return true;
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
            return true;
        }
    }
    return TTodayEventTaskViewBaseFrame::eventFilter(AWatched, AEvent);
}

#include "moc_TodayEventTaskViewFram.cpp"
