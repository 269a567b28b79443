/*
 * Shows the recently visited records of one record kind in a grid over an in-memory table.
 * RefreshList empties the table, turns the saved ids into one SQL query and hands the reader to
 * AddToTableView, which puts the rows back into the order of the ids. The grid and the table must
 * hold the same rows in the same order, because a row number of the grid is used directly as a
 * record index of the table. The constructor builds the columns, applies the saved layout and then
 * loads the list; the destructor writes the layout back while the grid still exists.
 */
#include "RecentlyVisitedRecordsFram.h"

#include "DateTimeCore.h"
#include "EditInfoForm.h"
#include "FormatDateTime.h"
#include "ImagesFrm.h"
#include "InfoTypes.h"
#include "MemDataSet.h"
#include "ViewSetting.h"
#include "XoDBFileBase.h"
#include "XoOtherUserDeletedRecordMgr.h"
#include "XoTypes.h"
#include "XoUtils.h"
#include "qvConnection.h"
#include "qvCxGrid.h"
#include "qvCxGridExtender.h"
#include "qvCxGridViewCustomizer.h"
#include "qvErrorReport.h"
#include "qvGridViewSetting.h"
#include "qvImageList.h"
#include "qvMultiLang.h"
#include "qvStrUtils.h"
#include "qvUIUtils.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A row of the list as the grid's data set presents it.
class TRecentlyVisitedRow : public TDomainObject {
    QV_DOMAIN_CLASS(TRecentlyVisitedRow, TDomainObject)
public:
    TRecentlyVisitedRow() = default;
    static QString ClassGetKeyFieldName(TDomainClass) { return QStringLiteral("ID"); }
};

// The two time names serve both the in-memory table and the query's result, while the record's id
// is C_ID in the database and ID here.
const QString IDField = QStringLiteral("ID");
const QString IconField = QStringLiteral("InfoTypeID");
const QString TitleField = QStringLiteral("Title");
const QString CreationTimeField = QStringLiteral("C_CreationTime");
const QString LastModificationTimeField = QStringLiteral("C_LastModificationTime");

// A null value and NullDateTime both give an empty cell; anything else is read as the double in
// which the table keeps its times.
QString DateTimeText(const QVariant& AValue)
{
    if (AValue.isNull())
        return QString();
    const TDateTime value = AValue.toDouble();
    return value == NullDateTime ? QString() : DateTimeToStr(value);
}

// The width of the widest date and time text of the program's format (the
// month names differ in width).
int WidestDateTimeWidth(const QFontMetrics& AMetrics)
{
    int widest = 0;
    // Day 28 exists in every month, so all twelve sample dates are valid, and 23:58:58 has two
    // digits in each part of the time.
    for (int month = 1; month <= 12; ++month)
        widest = std::max(widest, AMetrics.horizontalAdvance(DateTimeToStr(EncodeDate(2000, month, 28) +
                                                                              EncodeTime(23, 58, 58, 0))));
    return widest;
}

// The icon column: the picture of the record kind whose id is the value.
class TInfoTypeIconDelegate : public QStyledItemDelegate {
public:
    TInfoTypeIconDelegate(const TXoImageComboItems& AItems, QObject* AParent)
        : QStyledItemDelegate(AParent), FItems(AItems)
    {
    }
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        QStyledItemDelegate::paint(APainter, AOption, QModelIndex());
        const int kind = AIndex.data(TqvGridDataModel::ValueRole).toInt();
        TImagesForm* images = TImagesForm::Instance();
        if (!images)
            return;
        // The first entry with this kind and a usable image is drawn. A kind without one leaves
        // the cell with no picture.
        for (const TXoImageComboItem& item : FItems.Items) {
            if (item.Value != kind || item.ImageIndex < 0)
                continue;
            const QIcon icon = images->ilSmallMain()->Icon(item.ImageIndex);
            // Centres a 16 x 16 square in the cell. A cell of 22 x 20 at (0, 0) has its centre at
            // (10, 9), so the picture starts at (2, 1).
            const QRect area = QRect(QPoint(0, 0), QSize(16, 16)).translated(
                AOption.rect.center() - QPoint(8, 8));
            icon.paint(APainter, area);
            break;
        }
    }

private:
    // Held by value because the list handed in is a local variable of the frame's constructor,
    // while the delegate lives as long as the view.
    TXoImageComboItems FItems;
};

} // namespace

TRecentlyVisitedRecordsFrame::TRecentlyVisitedRecordsFrame(QWidget* AOwner, int32_t AInfoTypeID)
    : TqvBaseFrame(AOwner), FInfoTypeID(AInfoTypeID)
{
    setObjectName(QStringLiteral("RecentlyVisitedRecordsFrame"));
    // Where this is null, BuildQuery gives an empty query and the list stays empty.
    FInfoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);

    // the actions, the toolbar and the pop-up menu
    FactEdit = new QAction(QStringLiteral("Edit"), this);
    FactEdit->setObjectName(QStringLiteral("actEdit"));
    FactEdit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    if (TImagesForm* images = TImagesForm::Instance())
        FactEdit->setIcon(images->ilSmallMain()->Icon(12));
    FactRefresh = new QAction(QStringLiteral("Refresh"), this);
    FactRefresh->setObjectName(QStringLiteral("actRefresh"));
    FactRefresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    FtbMain = new QToolBar(this);
    FtbMain->setObjectName(QStringLiteral("tbMain"));
    FtbMain->setMovable(false);
    FtbMain->setFloatable(false);
    FtbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FtbMain->addAction(FactEdit);
    FtbMain->addSeparator();
    FtbMain->addAction(FactRefresh);
    FpmList = new QMenu(this);
    FpmList->setObjectName(QStringLiteral("pmList"));
    FpmList->addAction(FactEdit);
    // An exception must not leave a slot and pass through Qt's signal delivery, so it is caught
    // here and handed to HandleException. The refresh action below does the same.
    TUIUtils::ConnectGuarded(FactEdit, &QAction::triggered, this, [this] {
        try {
            EditRecord();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
    TUIUtils::ConnectGuarded(FactRefresh, &QAction::triggered, this, [this] {
        try {
            RefreshList();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });

    // the rows and the grid over them
    auto rows = std::make_unique<TMemDataSet>();
    // AddToTableView passes its values to AppendRecord by position, so these definitions and that
    // call must keep the same order: id, kind, title, creation time, last modification time.
    rows->FieldDefs().Add(IDField, TFieldType::ftInteger);
    rows->FieldDefs().Add(IconField, TFieldType::ftInteger);
    rows->FieldDefs().Add(TitleField, TFieldType::ftWideString, 4000);
    rows->FieldDefs().Add(CreationTimeField, TFieldType::ftFloat);
    rows->FieldDefs().Add(LastModificationTimeField, TFieldType::ftFloat);
    rows->CreateDataSet();
    // Taken before the move below empties the unique_ptr. The frame goes on clearing, filling and
    // searching the table through this plain pointer and must not delete it.
    FRows = rows.get();
    FDataSet.reset(new TDomainDataSet(TDataSetSource::Create(std::move(rows)), TRecentlyVisitedRow::ClassType(), true));

    FgrdList = new TqvGrid(this);
    FgrdList->setObjectName(QStringLiteral("grdList"));
    FgrdListMainView = FgrdList->CreateView(TqvGridViewKind::gvkTable, QStringLiteral("grdListMainView"));
    const auto column = [this](const QString& AName, const QString& AField, const QString& ACaption, int AWidth) {
        // The full name made here, such as grdListMainViewTitle, is what EndLocalize searches for
        // and also the key of the translated caption, so a renamed column must be renamed there
        // too.
        TqvGridItem* item = FgrdListMainView->CreateItem(QStringLiteral("grdListMainView") + AName, AField);
        item->SetCaption(ACaption);
        // wide enough for the caption in the program's font
        item->SetWidth(ACaption.isEmpty() ? AWidth : std::max(AWidth, FgrdList->HeaderWidthOfCaption(ACaption)));
        item->SetEditing(false);
        // The rows stand in the order of the visits, and EditRecord uses the grid's row number as
        // an index into FRows. Sorting in the grid would upset both.
        item->SetAllowSorting(false);
        item->SetHeaderAlignment(Qt::AlignCenter);
        return item;
    };
    TqvGridItem* icon = column(QStringLiteral("Icon"), IconField, QString(), 22);
    icon->SetAllowHorzSizing(false);
    icon->SetFocusing(false);
    icon->SetHeaderAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The cell's value is the number of the kind. Its text is blanked here, and
    // TInfoTypeIconDelegate reads the number through ValueRole to draw the picture.
    icon->OnGetDisplayText = [](const QVariant&) { return QString(); };
    column(QStringLiteral("Title"), TitleField, QStringLiteral("Title"), 280);
    // the dates and times on one line
    for (TqvGridItem* time :
         {column(QStringLiteral("C_CreationTime"), CreationTimeField, QStringLiteral("Creation Time"), 120),
          column(QStringLiteral("C_LastModificationTime"), LastModificationTimeField,
                 QStringLiteral("Last Modification Time"), 160)}) {
        time->OnGetDisplayText = &DateTimeText;
        // Widens the column only when the text needs it. With a widest text of 140 pixels and a
        // header margin of 4, the need is 140 + 8 + 2 = 150: a creation column of 120 grows to
        // 150, and a modification column of 160 stays.
        time->SetWidth(std::max(time->Width(), WidestDateTimeWidth(FgrdList->fontMetrics()) +
                                                   2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 2));
    }
    // The id column is kept out of sight and out of the user's choice of columns, and BestWidth
    // leaves it out. RowIDs and EditRecord read the id from FRows, not from this column.
    TqvGridItem* id = column(QStringLiteral("ID"), IDField, QString(), 64);
    id->SetVisible(false);
    id->SetVisibleForCustomization(false);
    id->SetHidden(true);
    FgrdList->SetDomainDataSet(FDataSet.get());
    if (auto* view = FgrdList->ViewWidget(FgrdListMainView)) {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // For a scroll area Qt reports the position in viewport coordinates, so it is mapped
        // through the viewport. Mapping it through the view would shift the menu by the size of
        // the headers.
        TUIUtils::ConnectGuarded(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& APos) { FpmList->popup(view->viewport()->mapToGlobal(APos)); });
        // Qt delivers an item view's mouse events to its viewport, so a filter on the view itself
        // would miss the double-clicks.
        view->viewport()->installEventFilter(this);
        TXoImageComboItems kinds;
        TXoUtils::FillInfoTypeIconList(kinds);
        // The column number is asked of the controller instead of being assumed from the order of
        // creation. The view does not take ownership of a delegate set this way, so the delegate
        // is given the view as its parent and is deleted with it.
        view->setItemDelegateForColumn(FgrdListMainView->DataController()->ColumnOfItem(icon),
                                       new TInfoTypeIconDelegate(kinds, view));
        if (QItemSelectionModel* selection = view->selectionModel())
            TUIUtils::ConnectGuarded(selection, &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FtbMain);
    layout->addWidget(FgrdList, 1);

    // the kind's saved view: told of removed ids, and its grid layout
    if (TGeneralViewSetting* setting = RecentlyVisitedSetting())
        setting->SetOnRecentlyVisitedRecordIDRemoved(
            [this](TGeneralViewSetting* ASender, int32_t AID) { RecordIDRemoved(ASender, AID); });
    // The saved layout comes after the columns are made and given their default widths, since it
    // is applied to columns that must already exist.
    FGridViewCustomizer = std::make_unique<TcxGridViewCustomizer>(FgrdList);
    if (TViewSetting* view = RecentlyVisitedView())
        FGridViewCustomizer->ApplyToGrid(view->GridViewSettingObj());

    // Comes last because it needs the table, the view and the actions made above.
    RefreshList();
}

TRecentlyVisitedRecordsFrame::~TRecentlyVisitedRecordsFrame()
{
    // An exception that left a destructor would end the program, so a failure to store the layout
    // is only reported.
    try {
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
        // Without an open data file there is no saved view to write to, and the layout is dropped.
        if (dbFile && dbFile->Active()) {
            // The callback set in the constructor captured this frame. Left in place, it would
            // call into a deleted object when the next id is removed.
            if (TGeneralViewSetting* setting = RecentlyVisitedSetting())
                setting->SetOnRecentlyVisitedRecordIDRemoved(nullptr);
            if (TViewSetting* view = RecentlyVisitedView())
                FGridViewCustomizer->LoadFromGrid(view->GridViewSettingObj());
        }
    } catch (...) {
        ReportHandledError(QStringLiteral("storing the layout of the recently visited records"));
    }
    FGridViewCustomizer.reset();
    // FDataSet is a member and is destroyed before the QWidget base class deletes the child
    // widgets, so the grid outlives it. Detaching the grid first keeps it from using a freed data
    // set. The customizer, made over the grid, is released before that.
    FgrdList->SetDomainDataSet(nullptr);
}

// Looked up on every call and not kept, so a data file closed in the meantime gives nullptr
// instead of a stale pointer. The result is also nullptr when the setting is not a TViewSetting,
// and callers must check for it.
TViewSetting* TRecentlyVisitedRecordsFrame::RecentlyVisitedView() const
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    if (!dbFile || !dbFile->Active())
        return nullptr;
    return dynamic_cast<TViewSetting*>(dbFile->GetRecentlyVisitedViewSetting(FInfoTypeID));
}

TGeneralViewSetting* TRecentlyVisitedRecordsFrame::RecentlyVisitedSetting() const
{
    TViewSetting* view = RecentlyVisitedView();
    return view ? view->GeneralViewSettingObj() : nullptr;
}

// Adds up the current widths, so a restored layout counts as well. Columns of 22, 280, 150 and 160
// give 612; with a frame of 1 pixel and a scroll bar of 16 the result is 612 + 2 + 16 + 4 = 634.
int TRecentlyVisitedRecordsFrame::BestWidth() const
{
    int width = 0;
    for (int i = 0; i < FgrdListMainView->ItemCount(); ++i)
        if (const TqvGridItem* item = FgrdListMainView->Items(i); item->Visible() && !item->Hidden())
            width += item->Width();
    // the table's frame and its scroll bar
    return width + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
           style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
}

QWidget* TRecentlyVisitedRecordsFrame::GetBarManager()
{
    return FtbMain;
}

QString TRecentlyVisitedRecordsFrame::BuildQuery(TInfoClass AInfoClass, TqvConnectionBase& AConn,
                                                 const TIntegerDynArray& AIDs)
{
    // An empty list would produce "IN ()", which is not valid standard SQL, so there is no query
    // at all.
    if (!AInfoClass || AIDs.isEmpty())
        return QString();
    QStringList ids;
    for (int32_t id : AIDs)
        ids << QString::number(id);
    // Ids 7 and 3 end as "C_ID IN (7,3)". Records flagged as deleted are left out, so fewer rows
    // than ids may come back, and IN does not fix their order. The single arg call fills all the
    // places in one pass, so a percent sign inside an inserted name is not taken for another
    // place.
    return QStringLiteral("SELECT C_ID, %1, C_CreationTime, C_LastModificationTime FROM %2 WHERE C_DeletedFlag = %3 "
                          "AND C_ID IN (%4)")
        .arg(AInfoClass->GetNameFieldName(), AInfoClass->GetTableName(), AConn.BoolToSQL(false),
             ids.join(QLatin1Char(',')));
}

void TRecentlyVisitedRecordsFrame::ClearRows()
{
    // FRows stays the same object, so the data set and the grid built over it remain valid while
    // the rows go.
    FRows->Close();
    FRows->CreateDataSet();
}

void TRecentlyVisitedRecordsFrame::RefreshList()
{
    // Lives until the method returns, by whichever return, and so spans both the clearing and the
    // refilling. AddToTableView makes another one inside it.
    TqvGridViewUpdate update(FgrdListMainView);
    // Cleared before the checks, so a closed data file or an empty list of ids leaves an empty
    // grid and not the old rows.
    ClearRows();
    TGeneralViewSetting* setting = RecentlyVisitedSetting();
    if (!setting || setting->RecentlyVisitedRecordIDs().isEmpty())
        return;
    // the stored text is not trusted: only its numbers reach the query
    const QString sql =
        BuildQuery(FInfoClass, *TXoDBFileBase::Sole()->Conn(), setting->RecentlyVisitedRecordIDArray());
    // Empty when the class is null or no ids came out of the stored text. Nothing is counted in
    // FQueryCount then.
    if (sql.isEmpty())
        return;
    ++FQueryCount;
    AddToTableView(TXoDBFileBase::Sole()->Conn()->ExecuteReader(sql));
}

void TRecentlyVisitedRecordsFrame::AddToTableView(const IDataSetSourcePtr& ADataSetSource)
{
    // Maps each id to its place in the saved list. Saved ids 7, 3, 9 get 0, 1, 2; a reader that
    // returns 3, 7, 9 yields the orders 1, 0, 2, and the sort below restores 7, 3, 9. For an id
    // saved twice the later place counts.
    QHash<int32_t, int32_t> positions;
    if (TGeneralViewSetting* setting = RecentlyVisitedSetting()) {
        const TIntegerDynArray ids = setting->RecentlyVisitedRecordIDArray();
        for (int i = 0; i < ids.size(); ++i)
            positions.insert(ids[i], i);
    }
    QList<TRecordInfo> records;
    const QString nameField = FInfoClass ? FInfoClass->GetNameFieldName() : QString();
    ADataSetSource->First();
    while (!ADataSetSource->Eof()) {
        TRecordInfo info;
        info.ID = ADataSetSource->FieldByName(QStringLiteral("C_ID")).AsInteger();
        // An id that is not in the saved list gets 0 and lands among the first rows.
        info.Order = positions.value(info.ID, 0);
        info.Title = ADataSetSource->FieldByName(nameField).AsString();
        const TField& created = ADataSetSource->FieldByName(CreationTimeField);
        // A null time is stored as NullDateTime, which DateTimeText turns back into an empty cell.
        info.CreationTime = created.IsNull() ? NullDateTime : created.AsDateTime();
        const TField& modified = ADataSetSource->FieldByName(LastModificationTimeField);
        info.LastModificationTime = modified.IsNull() ? NullDateTime : modified.AsDateTime();
        records << info;
        ADataSetSource->Next();
    }
    // Rows with equal orders keep the sequence in which the reader returned them.
    std::stable_sort(records.begin(), records.end(),
                     [](const TRecordInfo& A, const TRecordInfo& B) { return A.Order < B.Order; });
    // All rows carry the same kind, which is the value the icon column draws from.
    const int32_t kind = FInfoClass ? FInfoClass->InfoTypeID() : FInfoTypeID;
    TqvGridViewUpdate update(FgrdListMainView);
    for (const TRecordInfo& info : records)
        FRows->AppendRecord({info.ID, kind, info.Title, info.CreationTime, info.LastModificationTime});
    FRows->First();
    UpdateActions();
}

TIntegerDynArray TRecentlyVisitedRecordsFrame::RowIDs() const
{
    TIntegerDynArray ids;
    // The count comes from the grid and the values from FRows, which works only while both hold
    // the same rows in the same order.
    const int count = FgrdListMainView->DataController()->rowCount();
    for (int i = 0; i < count; ++i)
        ids << FRows->RecordValue(i, FRows->FieldByName(IDField).Index()).toInt();
    return ids;
}

// Called by the saved view through the callback set in the constructor. An id without a row here
// changes nothing.
void TRecentlyVisitedRecordsFrame::RecordIDRemoved(TGeneralViewSetting* /*ASender*/, int32_t AID)
{
    TqvGridViewUpdate update(FgrdListMainView);
    FRows->First();
    while (!FRows->Eof()) {
        if (FRows->FieldByName(IDField).AsInteger() == AID) {
            FRows->Delete();
            // The cursor must not be moved on after the deletion; the search ends with the first
            // match.
            break;
        }
        FRows->Next();
    }
    UpdateActions();
}

bool TRecentlyVisitedRecordsFrame::CanEditRecord() const
{
    // The index can be negative when no row is focused, or past the end after rows have gone. With
    // three rows, 0 to 2 are accepted.
    const int focused = FgrdListMainView->FocusedRecordIndex();
    return focused >= 0 && focused < FgrdListMainView->DataController()->rowCount();
}

void TRecentlyVisitedRecordsFrame::UpdateActions()
{
    FactEdit->setEnabled(CanEditRecord());
}

void TRecentlyVisitedRecordsFrame::EditRecord()
{
    // A double-click comes here directly and not through the action, so the disabled state of the
    // action does not protect this method.
    if (!CanEditRecord())
        return;
    const int focused = FgrdListMainView->FocusedRecordIndex();
    const int32_t id = FRows->RecordValue(focused, FRows->FieldByName(IDField).Index()).toInt();
    // Must run before the editor opens. No result is looked at here, so an exception is what stops
    // the opening; the action's slot and eventFilter both catch it.
    TXoOtherUserDeletedRecordMgr::CheckIfRecordDeletedByOtherUser(FInfoClass->DomainClass(), id, true, true);
    TEditInfoForms::Open(TEditInfoRequest::ForEdit(FInfoClass, id));
}

bool TRecentlyVisitedRecordsFrame::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        // a plain double-click with the left button alone
        if (mouse->button() == Qt::LeftButton && mouse->buttons() == Qt::LeftButton &&
            mouse->modifiers() == Qt::NoModifier) {
            if (auto* view = FgrdList->ViewWidget(FgrdListMainView)) {
                // The event was sent to the viewport, so its position is already in the
                // coordinates indexAt expects. A click below the last row gives an invalid index
                // and opens nothing.
                const QModelIndex index = view->indexAt(mouse->position().toPoint());
                if (index.isValid()) {
                    // EditRecord takes its record from the focused index, so the clicked row must
                    // be focused first.
                    FgrdListMainView->SetFocusedRecordIndex(index.row());
                    try {
                        EditRecord();
                    } catch (...) {
                        TUIUtils::HandleException(std::current_exception());
                    }
                }
            }
        }
        // Every double-click is consumed, including those with another button or a modifier key,
        // so the view does not act on it as well.
        return true;
    }
    return TqvBaseFrame::eventFilter(AWatched, AEvent);
}

void TRecentlyVisitedRecordsFrame::EndLocalize()
{
    TqvBaseFrame::EndLocalize();
    TqvMultiLang* lang = TqvMultiLang::Sole();
    // The captions are borrowed from the sections of two other forms, the search results and the
    // main form, so a changed key there affects this frame. The last argument of each call is the
    // English default.
    const QString search = QStringLiteral("TGlobalSearchResultForm");
    FactEdit->setText(TStrUtils::StripHotkey(lang->GetSectionValue(search, QStringLiteral("actEdit"), QStringLiteral("Edit"))));
    FactRefresh->setText(TStrUtils::StripHotkey(
        lang->GetSectionValue(QStringLiteral("TMainForm"), QStringLiteral("actViewRefresh"), QStringLiteral("Refresh"))));
    const struct {
        const char* Column;
        const char* Default;
    } columns[] = {{"grdListMainViewTitle", "Title"},
                   {"grdListMainViewC_CreationTime", "Creation Time"},
                   {"grdListMainViewC_LastModificationTime", "Last Modification Time"}};
    TqvGridViewUpdate update(FgrdListMainView);
    for (const auto& column : columns) {
        if (TqvGridItem* item = FgrdListMainView->FindItemByName(QLatin1String(column.Column)))
            item->SetCaption(lang->GetSectionValue(search, QLatin1String(column.Column), QLatin1String(column.Default)));
    }
}

#include "moc_RecentlyVisitedRecordsFram.cpp"
