/*
 * Searches the chosen record kinds with one condition and shows the hits together in one sortable
 * table. The find panel gets the page as provider and executor; ExecuteFind turns the condition
 * into one query per kind and appends the rows read to the model. The model holds copies,
 * identified by kind and id together, which the domain notifications replace or remove later. The
 * column layout is applied from the file's options when the page is made and stored again when it
 * is destroyed. A bare page, made just to read the designed layout, skips options and observers.
 */
#include "GlobalSearchResultFrm.h"

#include "AdvancedFindFrm.h"
#include "DataSet.h"
#include "DataSetSource.h"
#include "EditInfoForm.h"
#include "FileOptions.h"
#include "ImagesFrm.h"
#include "InfoTypes.h"
#include "Options.h"
#include "OptionsForms.h"
#include "QvPanel.h"
#include "WorkPageIntf.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "XoModificationTrackObject.h"
#include "XoOtherUserDeletedRecordMgr.h"
#include "XoUtils.h"
#include "qvConnection.h"
#include "qvDateUtils.h"
#include "qvErrorReport.h"
#include "qvGridViewCustomizer.h"
#include "qvImageList.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// RegisterObservers walks this range of ids, while ExecuteFind walks the manager's own list. A
// kind with an id above the last one would be found but its rows would not follow later changes,
// so the range must grow with the kinds.
constexpr int32_t FirstInfoTypeID = 1;
constexpr int32_t LastInfoTypeID = 11;

// The order must match the column numbers of the model, as must the widths below. The names are
// written into the stored layout, so a renamed column would no longer be recognised there.
const char* const ColumnNames[TGlobalSearchResultModel::ColumnCount] = {
    "grdListMainViewIcon",
    "grdListMainViewType",
    "grdListMainViewTitle",
    "grdListMainViewC_CreationTime",
    "grdListMainViewC_LastModificationTime",
    "grdListMainViewID",
};

// The designed widths of the columns.
constexpr int ColumnWidths[TGlobalSearchResultModel::ColumnCount] = {24, 110, 300, 160, 160, 60};

// A missing time is shown as an empty cell.
QString ShownDateTime(TDateTime AValue)
{
    return AValue == NullDateTime ? QString() : TDateUtils::FormatShortDateTime(AValue);
}

QString TypeNameOf(int32_t AInfoTypeID)
{
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    return infoClass ? infoClass->InfoTypeName() : QString();
}

// The result header's property: the width each column hidden on screen had
// before it was hidden (column number as text, width).
constexpr const char* WidthsBeforeHiddenProperty = "qvWidthsBeforeHidden";

// The layout of the result table: its columns in display order with width
// and visibility, and the sort column.
class TResultTableCustomizer : public TGridViewCustomizer {
public:
    // AGrid must be a QTableView, since the methods below use the result of the cast directly.
    explicit TResultTableCustomizer(QObject* AGrid)
        : TGridViewCustomizer(AGrid), FTable(qobject_cast<QTableView*>(AGrid))
    {
    }
    QString GetColumnCaptionByColumnName(const QString& AColumnName) override
    {
        const int column = TGlobalSearchResultModel::ColumnOfName(AColumnName);
        return column < 0 ? QString() : FTable->model()->headerData(column, Qt::Horizontal).toString();
    }
    QString GetFieldNameByColumnName(const QString& AColumnName) override
    {
        const int column = TGlobalSearchResultModel::ColumnOfName(AColumnName);
        // Cuts the common prefix of 15 characters: "grdListMainViewC_CreationTime" becomes
        // "C_CreationTime".
        return column < 0 ? QString() : AColumnName.mid(QStringLiteral("grdListMainView").size());
    }
    bool AllowSortByColumn(const QString& AColumnName) override
    {
        const int column = TGlobalSearchResultModel::ColumnOfName(AColumnName);
        // Leaves the type, the title and the two times. An unknown name gives -1, which fails the
        // first comparison.
        return column > TGlobalSearchResultModel::colIcon && column < TGlobalSearchResultModel::colID;
    }
    void AutoSetStretchColumnWidth(const QString&) override {}
    void LoadFromGrid(TGridViewSetting* ASetting) override
    {
        QHeaderView* header = FTable->horizontalHeader();
        // a hidden column has no width on screen: it keeps the one it had
        // when it was hidden, else the one stored
        QHash<QString, int> widths;
        // The stored widths must be read before ClearColumns below drops them; they are the second
        // choice for a hidden column.
        for (int i = 0; i < ASetting->ColumnCount(); ++i)
            widths.insert(ASetting->Columns(i)->ColumnName(), ASetting->Columns(i)->Width());
        const QVariantMap widthsBeforeHidden = header->property(WidthsBeforeHiddenProperty).toMap();
        ASetting->ClearColumns();
        // Walks the positions on screen and not the column numbers, so the order of the AddColumn
        // calls is itself the stored display order.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (column == TGlobalSearchResultModel::colID)
                continue; // never offered for customisation
            const QString name = TGlobalSearchResultModel::ColumnName(column);
            const bool hidden = header->isSectionHidden(column);
            int width = header->sectionSize(column);
            // Three sources are tried in turn: the width noted when the column was hidden, the
            // stored one, the designed one. If the title (column 2) was 250 wide when hidden, the
            // property holds "2" with 250 and 250 is stored; with neither a note nor a stored
            // width it is 300.
            if (hidden)
                width = widthsBeforeHidden.value(QString::number(column), widths.value(name, ColumnWidths[column]))
                            .toInt();
            ASetting->AddColumn(name, width, !hidden, false);
        }
        ASetting->SortInfo()->Clear();
        const int sorted = header->sortIndicatorSection();
        // The sort is stored only for a column that ApplyToGrid would accept; otherwise the sort
        // info stays empty and applying the layout leaves the table's sorting alone.
        if (header->isSortIndicatorShown() && sorted > TGlobalSearchResultModel::colIcon &&
            sorted < TGlobalSearchResultModel::colID)
            ASetting->SortInfo()->AddField(TGlobalSearchResultModel::ColumnName(sorted),
                                           header->sortIndicatorOrder() == Qt::AscendingOrder
                                               ? TSortDirection::sdAscending
                                               : TSortDirection::sdDescending);
    }
    void ApplyToGrid(TGridViewSetting* ASetting) override
    {
        QHeaderView* header = FTable->horizontalHeader();
        int position = 0;
        for (int i = 0; i < ASetting->ColumnCount(); ++i) {
            const TGridColumnInfo* info = ASetting->Columns(i);
            const int column = TGlobalSearchResultModel::ColumnOfName(info->ColumnName());
            if (column < 0 || column == TGlobalSearchResultModel::colID)
                continue;
            // Skipped columns use up no position, so the known ones fill the places from the left
            // without gaps. A stored order of title, type, icon moves the title to 0, the type to
            // 1 and the icon to 2, and columns the setting does not name are pushed behind them.
            header->moveSection(header->visualIndex(column), position++);
            // The width is set before the hiding on purpose. Hiding a column that was 140 wide
            // reports a change from 140 to 0, and the handler in BuildControls notes the 140, so
            // LoadFromGrid can store it again.
            if (info->Width() > 0)
                header->resizeSection(column, info->Width());
            header->setSectionHidden(column, !info->Visible());
        }
        // The id column is hidden whatever the setting says; LoadFromGrid leaves it out as well.
        header->setSectionHidden(TGlobalSearchResultModel::colID, true);
        for (int i = 0; i < ASetting->SortInfo()->FieldCount(); ++i) {
            const int column = TGlobalSearchResultModel::ColumnOfName(ASetting->SortInfo()->GetFieldName(i));
            // An unknown field gives column -1, which has no name and is therefore refused here.
            if (!AllowSortByColumn(TGlobalSearchResultModel::ColumnName(column)))
                continue;
            FTable->sortByColumn(column, ASetting->SortInfo()->GetSortDirection(i) == TSortDirection::sdDescending
                                             ? Qt::DescendingOrder
                                             : Qt::AscendingOrder);
            // The table sorts by a single column, so the first usable field wins and the others
            // are ignored.
            break;
        }
    }

private:
    QTableView* FTable;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TGlobalSearchResultModel

TGlobalSearchResultModel::TGlobalSearchResultModel(QObject* AParent) : QAbstractTableModel(AParent) {}

QString TGlobalSearchResultModel::ColumnName(int AColumn)
{
    return AColumn >= 0 && AColumn < ColumnCount ? QString::fromLatin1(ColumnNames[AColumn]) : QString();
}

// Letter case is ignored, so a stored name is found however it is written. The result is -1 for an
// unknown name, which callers must test before using it as a column.
int TGlobalSearchResultModel::ColumnOfName(const QString& AColumnName)
{
    for (int column = 0; column < ColumnCount; ++column)
        if (AColumnName.compare(QLatin1String(ColumnNames[column]), Qt::CaseInsensitive) == 0)
            return column;
    return -1;
}

int TGlobalSearchResultModel::rowCount(const QModelIndex& AParent) const
{
    // The table is flat: Qt also asks for the children of a cell, and a valid parent must then
    // answer 0.
    return AParent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TGlobalSearchResultModel::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : ColumnCount;
}

// The unformatted values. Sorting compares these and not the shown texts, so times are ordered as
// times and not by their written form.
QVariant TGlobalSearchResultModel::Value(const TRow& ARow, int AColumn) const
{
    switch (AColumn) {
    case colIcon:
        return ARow.InfoTypeID;
    case colType:
        return ARow.TypeName;
    case colTitle:
        return ARow.Title;
    case colCreationTime:
        return ARow.CreationTime;
    case colLastModificationTime:
        return ARow.LastModificationTime;
    case colID:
        return ARow.ID;
    default:
        return {};
    }
}

QVariant TGlobalSearchResultModel::data(const QModelIndex& AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.row() >= rowCount())
        return {};
    const TRow& row = Row(AIndex.row());
    const int column = AIndex.column();
    switch (ARole) {
    case Qt::DisplayRole:
        switch (column) {
        case colIcon:
            // The icon cell shows no text; its kind id can still be had through ValueRole, and its
            // tooltip names the kind.
            return {};
        case colCreationTime:
            return ShownDateTime(row.CreationTime);
        case colLastModificationTime:
            return ShownDateTime(row.LastModificationTime);
        default:
            return Value(row, column);
        }
    case Qt::DecorationRole:
        if (column == colIcon && FIcons.contains(row.InfoTypeID))
            return FIcons.value(row.InfoTypeID);
        return {};
    case Qt::ToolTipRole:
        return column == colIcon ? QVariant(row.TypeName) : QVariant();
    case ValueRole:
        return Value(row, column);
    default:
        return {};
    }
}

QVariant TGlobalSearchResultModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal)
        return {};
    // Gives the internal name used in the layout, where the display role gives the translated
    // caption.
    if (ARole == ColumnNameRole)
        return ColumnName(ASection);
    if (ARole != Qt::DisplayRole)
        return {};
    const TXoRSStore* texts = TXoRSStore::Sole();
    switch (ASection) {
    case colType:
        return QStringLiteral("Type");
    case colTitle:
        return texts->Title();
    case colCreationTime:
        return texts->TitleOfCreationTimeField();
    case colLastModificationTime:
        return texts->TitleOfLastModificationTimeField();
    case colID:
        return QStringLiteral("ID");
    default:
        return QString();
    }
}

// Reorders FRows without telling the views, so the caller must wrap it: sort() in a layout change,
// AppendRows in a model reset. Being stable, it keeps the earlier order among equal rows; sorting
// by title and then by type leaves the titles ordered within each type.
void TGlobalSearchResultModel::SortRows()
{
    // Without a usable sort column the rows stay in the order they were added.
    if (FSortColumn <= colIcon || FSortColumn >= ColumnCount)
        return;
    const int column = FSortColumn;
    const bool ascending = FSortOrder == Qt::AscendingOrder;
    std::stable_sort(FRows.begin(), FRows.end(), [this, column, ascending](const TRow& A, const TRow& B) {
        const QVariant a = Value(A, column);
        const QVariant b = Value(B, column);
        int order = 0;
        // Names are compared by the rules of the user's language, everything else as numbers:
        // 45000.25 against 45000.5 gives -1 and comes first when ascending.
        if (column == colType || column == colTitle)
            order = a.toString().localeAwareCompare(b.toString());
        else
            order = a.toDouble() < b.toDouble() ? -1 : (b.toDouble() < a.toDouble() ? 1 : 0);
        // Equal rows give false in both directions, as std::stable_sort requires; "not less" for
        // the descending case would break it.
        return ascending ? order < 0 : order > 0;
    });
}

// Views hold persistent indexes, such as the current row, that must follow their record to its new
// place. Each one's kind and id are noted before the sort and looked up after it: an index on row
// 4 for kind 2, id 17 moves to row 1 if that record is now there. A pair of kind and id should
// therefore occur once, as the first match is taken.
void TGlobalSearchResultModel::sort(int AColumn, Qt::SortOrder AOrder)
{
    if (AColumn <= colIcon || AColumn >= ColumnCount)
        return;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<std::pair<int32_t, int32_t>> keys;
    for (const QModelIndex& index : before)
        keys.append({Row(index.row()).InfoTypeID, Row(index.row()).ID});
    // Remembered beyond this call: AppendRows puts later rows in the same order.
    FSortColumn = AColumn;
    FSortOrder = AOrder;
    SortRows();
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after << index(IndexOf(keys.at(i).first, keys.at(i).second), before.at(i).column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void TGlobalSearchResultModel::Clear()
{
    if (FRows.empty())
        return;
    beginResetModel();
    FRows.clear();
    endResetModel();
}

// Adds the row at the end whatever the sort order is; AppendRows is the method that sorts.
void TGlobalSearchResultModel::Append(const TRow& ARow)
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    FRows.push_back(ARow);
    endInsertRows();
}

// New rows may end up anywhere among the old ones, so a reset is announced and not an insertion. A
// reset makes the view forget its current row, which is why ExecuteFind sets one afterwards.
void TGlobalSearchResultModel::AppendRows(const std::vector<TRow>& ARows)
{
    beginResetModel();
    FRows.insert(FRows.end(), ARows.begin(), ARows.end());
    SortRows();
    endResetModel();
}

// The row keeps its place even if its new title or time would sort elsewhere. A row number out of
// range is ignored.
void TGlobalSearchResultModel::SetRow(int ARow, const TRow& AValue)
{
    if (ARow < 0 || ARow >= rowCount())
        return;
    FRows[static_cast<size_t>(ARow)] = AValue;
    emit dataChanged(index(ARow, 0), index(ARow, ColumnCount - 1));
}

// A number out of range is ignored, so the -1 of IndexOf can be passed in directly.
void TGlobalSearchResultModel::RemoveRow(int ARow)
{
    if (ARow < 0 || ARow >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), ARow, ARow);
    FRows.erase(FRows.begin() + ARow);
    endRemoveRows();
}

// The id alone is not enough: each kind's ids are read from that kind's own table, so two kinds
// may share a number. The search is linear, and -1 means the record is not listed.
int TGlobalSearchResultModel::IndexOf(int32_t AInfoTypeID, int32_t AID) const
{
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].InfoTypeID == AInfoTypeID && FRows[i].ID == AID)
            return static_cast<int>(i);
    return -1;
}

// The rows carry copies of the type names, so a change of language has to write them again. The
// rows are not sorted again by this.
void TGlobalSearchResultModel::RenewTypeNames()
{
    for (TRow& row : FRows)
        row.TypeName = TypeNameOf(row.InfoTypeID);
    // The range starts at the icon column because its tooltip shows the type name too. Without
    // rows there is no last row to name, hence the test.
    if (!FRows.empty())
        emit dataChanged(index(0, colIcon), index(rowCount() - 1, colType));
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// ---------------------------------------------------------------------------------------------
// TGlobalSearchResultForm: creation

TGlobalSearchResultForm::TGlobalSearchResultForm(QWidget* AOwner, TBare) : TWorkPageBaseForm(AOwner), FBare(true)
{
    BuildControls();
}

TGlobalSearchResultForm::TGlobalSearchResultForm(QWidget* AOwner) : TWorkPageBaseForm(AOwner)
{
    // Must come first, as all the steps below use the controls it makes.
    BuildControls();
    // the panel: no record kind, the page as provider and executor
    FAdvancedFindForm->Initialize(nullptr, this, this, GetMainSearchText());
    // Changing a window's flags, as BuildControls does with this panel, hides it in Qt, so it is
    // shown explicitly.
    FAdvancedFindForm->show();
    FillInfoTypeIcons();
    ApplyRecordListFont();
    if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole())
        options->AttachObserver(this);
    // Comes after BuildControls so that the stored order, widths and sort column replace the
    // designed ones.
    ApplyGridViewSetting();
    RegisterObservers(true);
}

TGlobalSearchResultForm* TGlobalSearchResultForm::Create(QWidget* AOwner)
{
    return TqvBaseForm::Create<TGlobalSearchResultForm>(AOwner);
}

// The bare constructor only builds the controls, so the header still has the designed layout,
// untouched by the one stored in the file.
TGlobalSearchResultForm* TGlobalSearchResultForm::CreateForGetDefaultGridViewSetting(QWidget* AOwner, int)
{
    return new TGlobalSearchResultForm(AOwner, TBare{});
}

void TGlobalSearchResultForm::BuildControls()
{
    setObjectName(QStringLiteral("GlobalSearchResultForm"));
    SetWorkPageCaption(TXoRSStore::Sole()->GlobalSearchCaption());
    pnlCaption()->SetShowBottomBorder(true);
    FAdvancedFindForm = TqvBaseForm::Create<TAdvancedFindForm>(this);
    // Makes the form an ordinary child widget, so that it sits in the page's layout and does not
    // open as a window.
    FAdvancedFindForm->setWindowFlags(Qt::Widget);
    PageLayout()->addWidget(FAdvancedFindForm);

    FModel = new TGlobalSearchResultModel(this);
    FgrdList = new QTableView(this);
    FgrdList->setObjectName(QStringLiteral("grdList"));
    FgrdList->setModel(FModel);
    FgrdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FgrdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FgrdList->setSelectionMode(QAbstractItemView::SingleSelection);
    FgrdList->verticalHeader()->hide();
    FgrdList->setWordWrap(false);
    FgrdList->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = FgrdList->horizontalHeader();
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    for (int column = 0; column < TGlobalSearchResultModel::ColumnCount; ++column)
        header->resizeSection(column, ColumnWidths[column]);
    header->setSectionHidden(TGlobalSearchResultModel::colID, true);
    header->setSectionResizeMode(TGlobalSearchResultModel::colIcon, QHeaderView::Fixed);
    // a column hidden goes to no width first: the width it had is kept for the layout
    TUIUtils::ConnectGuarded(header, &QHeaderView::sectionResized, this, [header](int AColumn, int AOld, int ANew) {
        // Only a change to no width counts. When the type column goes from 110 to 0, "1" is noted
        // with 110; ordinary resizing is left to LoadFromGrid, which reads the width from the
        // header. The handler is connected after the id column was hidden above, so that column is
        // not noted.
        if (ANew != 0 || AOld <= 0)
            return;
        QVariantMap widths = header->property(WidthsBeforeHiddenProperty).toMap();
        widths.insert(QString::number(AColumn), AOld);
        header->setProperty(WidthsBeforeHiddenProperty, widths);
    });
    FgrdList->setSortingEnabled(true);
    // Takes effect although there are no rows yet: the model stores the column and direction, and
    // the rows of the first search arrive ordered by title.
    FgrdList->sortByColumn(TGlobalSearchResultModel::colTitle, Qt::AscendingOrder);
    PageLayout()->addWidget(FgrdList, 1);

    FpmList = new QMenu(this);
    FpmList->setObjectName(QStringLiteral("pmList"));
    // Ctrl+O belongs to the main window's Edit command, which opens the
    // focused result of this page; the pop-up only names the key (a second
    // owner of the key would make Qt fire neither).
    FactEdit = new QAction(QStringLiteral("&Edit") + QLatin1Char('\t') +
                               QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText),
                           this);
    FactEdit->setObjectName(QStringLiteral("actEdit"));
    FpmList->addAction(FactEdit);
    TUIUtils::ConnectGuarded(FactEdit, &QAction::triggered, this, [this] {
        // Caught here because an exception must not travel through Qt's signal delivery.
        try {
            EditInfo();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
    TUIUtils::ConnectGuarded(FpmList, &QMenu::aboutToShow, this, [this] { FactEdit->setEnabled(CanEditInfo()); });
    TUIUtils::ConnectGuarded(FgrdList, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        FactEdit->setEnabled(CanEditInfo());
        FpmList->popup(FgrdList->viewport()->mapToGlobal(APos));
    });
    // a plain left double-click on a row
    TUIUtils::ConnectGuarded(FgrdList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        if (!AIndex.isValid() || QGuiApplication::keyboardModifiers() != Qt::NoModifier ||
            QGuiApplication::mouseButtons() & ~Qt::LeftButton)
            return;
        FgrdList->setCurrentIndex(AIndex);
        FactEdit->trigger();
    });
}

TGlobalSearchResultForm::~TGlobalSearchResultForm()
{
    // A bare page has attached itself nowhere, and storing its designed layout would overwrite the
    // user's.
    if (FBare)
        return;
    if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole(false))
        options->DetachObserver(this);
    RegisterObservers(false);
    // An exception leaving a destructor would end the program, so a failure to store the layout is
    // only reported.
    try {
        StoreGridViewSetting();
    } catch (...) {
        ReportHandledError(QStringLiteral("TGlobalSearchResultForm: storing the layout"));
    }
}

// Registers and unregisters with the same walk, so each registration has its counterpart as long
// as the range and the classes stay the same. Ids without a class are passed over.
void TGlobalSearchResultForm::RegisterObservers(bool ARegister)
{
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(ARegister);
    if (!mgr)
        return;
    for (int32_t id = FirstInfoTypeID; id <= LastInfoTypeID; ++id) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id);
        if (!infoClass)
            continue;
        mgr->InsertNotification(this, infoClass->DomainClass(), ARegister);
        mgr->UpdateNotification(this, infoClass->DomainClass(), ARegister);
        mgr->DeleteNotification(this, infoClass->DomainClass(), ARegister);
    }
}

// The icons are keyed by kind id, the value the rows carry. A kind whose image index is outside
// the list gets no entry, and data() then gives no picture for it.
void TGlobalSearchResultForm::FillInfoTypeIcons()
{
    TXoImageComboItems items;
    TXoUtils::FillInfoTypeIconList(items);
    QHash<int32_t, QIcon> icons;
    TImagesForm* images = TImagesForm::Instance();
    for (const TXoImageComboItem& item : items.Items)
        if (images && item.ImageIndex >= 0 && item.ImageIndex < images->ilSmallMain()->Count())
            icons.insert(static_cast<int32_t>(item.Value), images->ilSmallMain()->Icon(item.ImageIndex));
    FModel->SetInfoTypeIcons(icons);
}

void TGlobalSearchResultForm::ApplyRecordListFont()
{
    const QFont font = TOptionsForms::RecordListFont(FgrdList->font());
    FgrdList->setFont(font);
}

// ---------------------------------------------------------------------------------------------
// Layout

QString TGlobalSearchResultForm::GetDefaultGridViewSetting()
{
    // The page has no owner widget, so the unique_ptr alone frees it; being bare, it stores
    // nothing when it goes.
    std::unique_ptr<TGlobalSearchResultForm> page(CreateForGetDefaultGridViewSetting(nullptr, 0));
    return page->GetGridViewSetting();
}

QString TGlobalSearchResultForm::GetGridViewSetting()
{
    return TGridViewCustomizer::GetGridViewSetting<TResultTableCustomizer>(FgrdList);
}

void TGlobalSearchResultForm::ApplyGridViewSetting()
{
    TFileOptions* options = TFileOptions::Sole(false);
    // Without loaded options the designed layout stays, as it does below for a setting without
    // columns.
    if (!options || !options->Loaded())
        return;
    TGridViewSetting* setting = options->GlobalSearchResultGridViewSettingObj();
    if (setting && setting->ColumnCount() > 0)
        TGridViewCustomizer::ApplyToGrid<TResultTableCustomizer>(FgrdList, setting);
}

void TGlobalSearchResultForm::StoreGridViewSetting()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    TFileOptions* options = TFileOptions::Sole(false);
    // The layout belongs to the open file, so nothing is stored once the file is inactive or its
    // options are not loaded.
    if (!file || !file->Active() || !options || !options->Loaded())
        return;
    // Fills the options' own setting object. The widths it held until now are what LoadFromGrid
    // falls back on for hidden columns, so it must not be emptied beforehand.
    TGridViewCustomizer::LoadFromGrid<TResultTableCustomizer>(FgrdList,
                                                              options->GlobalSearchResultGridViewSettingObj());
    options->Save();
}

// ---------------------------------------------------------------------------------------------
// The page

void TGlobalSearchResultForm::AppLanguageChanged()
{
    SetWorkPageCaption(TXoRSStore::Sole()->GlobalSearchCaption());
    FillInfoTypeIcons();
    FModel->RenewTypeNames();
}

void TGlobalSearchResultForm::SetActiveControl()
{
    // The focus is left alone while the text box is not visible.
    if (FAdvancedFindForm && FAdvancedFindForm->edtTextCondition()->isVisible())
        FAdvancedFindForm->edtTextCondition()->setFocus();
}

int TGlobalSearchResultForm::FocusedRow() const
{
    const QModelIndex current = FgrdList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

bool TGlobalSearchResultForm::CanEditInfo()
{
    const int row = FocusedRow();
    return row >= 0 && row < FModel->rowCount();
}

void TGlobalSearchResultForm::EditInfo()
{
    if (!CanEditInfo())
        return;
    // A copy and not a reference: a notification that removes or replaces rows while the record is
    // being opened would pull a reference away.
    const TGlobalSearchResultModel::TRow row = FModel->Row(FocusedRow());
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(row.InfoTypeID);
    if (!infoClass)
        return;
    // Checked before the form opens, since the row dates from the search and its record may have
    // been deleted in the meantime.
    TXoOtherUserDeletedRecordMgr::CheckIfRecordDeletedByOtherUser(infoClass->DomainClass(), row.ID, true, true);
    TEditInfoForms::Open(TEditInfoRequest::ForEdit(infoClass, row.ID));
}

void TGlobalSearchResultForm::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okFont))
        ApplyRecordListFont();
}

// ---------------------------------------------------------------------------------------------
// Searching

void TGlobalSearchResultForm::GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos)
{
    const TXoRSStore* texts = TXoRSStore::Sole();
    AFindFieldInfos.clear();
    if (AFieldDataKind == TFieldDataKind::fdkText) {
        TFindUtils::AddFindFieldInfoToArray(AFindFieldInfos, texts->FieldGroupKind_Any(), QStringLiteral("Any"));
        TFindUtils::AddFindFieldInfoToArray(AFindFieldInfos, texts->Title(), QStringLiteral("Title"));
    } else {
        TFindUtils::AddFindFieldInfoToArray(AFindFieldInfos, texts->TitleOfCreationTimeField(),
                                            QStringLiteral("C_CreationTime"));
        TFindUtils::AddFindFieldInfoToArray(AFindFieldInfos, texts->TitleOfLastModificationTimeField(),
                                            QStringLiteral("C_LastModificationTime"));
    }
}

TFindCondition TGlobalSearchResultForm::ConditionForInfoType(TqvConnectionBase* AConn, TInfoClass AInfoClass,
                                                             const TFindCondition& AFindCondition)
{
    TFindCondition condition = AFindCondition;
    if (!condition.TextFieldNames.isEmpty()) {
        // The first name alone decides. "Title" becomes the kind's name field, "Any" its text
        // columns, and another name stays as it is; whichever applies, the list then passes
        // through the filter below.
        const QString first = condition.TextFieldNames.first().trimmed();
        if (first.compare(QLatin1String("Any"), Qt::CaseInsensitive) == 0)
            // the kind's text columns; never the encrypted secret columns
            condition.TextFieldNames = TFindFieldGroupInfo::GetAnyTextFieldNames(AConn, AInfoClass);
        else if (first.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0)
            condition.TextFieldNames = TStringDynArray{AInfoClass->GetNameFieldName()};
        condition.TextFieldNames = TXoFindUtils::GetFindableTextFieldNames(condition.TextFieldNames);
    }
    return condition;
}

void TGlobalSearchResultForm::SearchInfoType(TqvConnectionBase* AConn, TInfoClass AInfoClass,
                                             const TFindCondition& AFindCondition,
                                             const TFindConditionToSQLFunc& AConditionBuilder,
                                             std::vector<TGlobalSearchResultModel::TRow>& ARows)
{
    const TFindCondition condition = ConditionForInfoType(AConn, AInfoClass, AFindCondition);
    // Built for each kind anew, because the field names in the condition differ from kind to kind.
    const QString where = AConditionBuilder(condition);
    // nothing of the condition applies to the kind
    if (where.trimmed().isEmpty())
        return;
    const QString nameField = AInfoClass->GetNameFieldName();
    // The brackets round the condition matter: in "a OR b AND not deleted" the AND binds first,
    // and deleted records matching a would be listed. All four values go into a single arg() call,
    // which does not look for place marks in text already inserted; with chained calls a "%4"
    // within the condition would be replaced too.
    const QString sql =
        QStringLiteral(
            "SELECT C_ID, %1, C_CreationTime, C_LastModificationTime FROM %2 WHERE (%3) AND (C_DeletedFlag = %4)")
            .arg(nameField, AInfoClass->GetTableName(), where, AConn->BoolToSQL(false));
    IDataSetSourcePtr source = AConn->ExecuteReader(sql);
    // The data set is reached through source, which has to stay in scope for the whole loop.
    TDataSet* dataSet = source->DataSet();
    const QString typeName = AInfoClass->InfoTypeName();
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        TGlobalSearchResultModel::TRow row;
        row.ID = dataSet->FieldByName(QStringLiteral("C_ID")).AsInteger();
        row.InfoTypeID = AInfoClass->InfoTypeID();
        row.Title = dataSet->FieldByName(nameField).AsString();
        row.TypeName = typeName;
        const TField& created = dataSet->FieldByName(QStringLiteral("C_CreationTime"));
        // A missing time becomes NullDateTime, which the table shows as an empty cell.
        row.CreationTime = created.IsNull() ? NullDateTime : created.AsDateTime();
        const TField& modified = dataSet->FieldByName(QStringLiteral("C_LastModificationTime"));
        row.LastModificationTime = modified.IsNull() ? NullDateTime : modified.AsDateTime();
        // Added one at a time to the caller's list, so that the rows read before an error are
        // still there for ExecuteFind to show.
        ARows.push_back(row);
    }
}

int TGlobalSearchResultForm::ExecuteFind(const QString& ACondition, const TFindCondition& AFindCondition,
                                         const TFindConditionToSQLFunc& AConditionBuilder)
{
    FgrdList->setUpdatesEnabled(false);
    // The destructor turns painting on again, also when a query throws; otherwise the table would
    // stay frozen.
    struct TEndUpdate {
        QTableView* Table;
        ~TEndUpdate() { Table->setUpdatesEnabled(true); }
    } endUpdate{FgrdList};
    // The old result goes first, so an empty condition, or no choice of kinds, leaves an empty
    // list and returns 0.
    FModel->Clear();
    if (!ACondition.trimmed().isEmpty() && FFindInfoFoldersConditionInfo) {
        const TIntegerDynArray chosen = FFindInfoFoldersConditionInfo->GetInfoTypeIDs();
        TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
        TInfoTypeMgr* infoTypes = TInfoTypeMgr::Sole();
        // Walks the manager's kinds and picks the chosen ones, so the kinds are queried in the
        // manager's order and a kind chosen twice is still queried once.
        for (int i = 0; i < infoTypes->Count(); ++i) {
            TInfoClass infoClass = infoTypes->InfoTypes(i)->InfoClass();
            if (!infoClass || !chosen.contains(infoClass->InfoTypeID()))
                continue;
            // Must be declared before the closing call: locals are destroyed in reverse order, so
            // the call still finds the rows alive. Each kind has its own list, and the model
            // merges it into the sort order.
            std::vector<TGlobalSearchResultModel::TRow> rows;
            // the rows read are shown, also those read before an error
            const TClosingCall shown([this, &rows] { FModel->AppendRows(rows); }, "showing the rows found");
            SearchInfoType(conn, infoClass, AFindCondition, AConditionBuilder, rows);
        }
    }
    const int count = FModel->rowCount();
    // Gives the Edit command a row to work on, since adding the rows has reset the current one.
    if (count > 0)
        FgrdList->setCurrentIndex(FModel->index(0, TGlobalSearchResultModel::colTitle));
    return count;
}

void TGlobalSearchResultForm::ClearFindResult()
{
    FModel->Clear();
}

// ---------------------------------------------------------------------------------------------
// Keeping the rows current

void TGlobalSearchResultForm::DomainUpdated(TDomainObject* AObject)
{
    // Objects that are no records, and records not in the list, are ignored. A changed record is
    // not tested against the condition again: it is not added if it matches now, nor removed if it
    // no longer does.
    auto* record = dynamic_cast<TInfoObject*>(AObject);
    if (!record)
        return;
    const int32_t infoTypeID = record->InfoTypeID();
    const int row = FModel->IndexOf(infoTypeID, record->Key());
    if (row < 0)
        return;
    // A record marked as deleted leaves the list at once, in line with the query, which reads only
    // unmarked ones.
    if (record->DeletedFlag()) {
        FModel->RemoveRow(row);
        return;
    }
    TGlobalSearchResultModel::TRow value;
    value.ID = record->Key();
    value.InfoTypeID = infoTypeID;
    // The same name field that SearchInfoType selects, so the title stays comparable with the rows
    // read from the database.
    value.Title = record->FieldByName(record->InfoClassType()->GetNameFieldName()).AsString();
    value.TypeName = record->InfoClassType()->InfoTypeName();
    value.CreationTime = record->CreationTime();
    value.LastModificationTime = record->LastModificationTime();
    FModel->SetRow(row, value);
}

void TGlobalSearchResultForm::DomainDeleted(TDomainObject* AObject)
{
    auto* record = dynamic_cast<TInfoObject*>(AObject);
    if (!record)
        return;
    // For a record that is not listed IndexOf gives -1, which RemoveRow ignores.
    FModel->RemoveRow(FModel->IndexOf(record->InfoTypeID(), record->Key()));
}

#include "moc_GlobalSearchResultFrm.cpp"
