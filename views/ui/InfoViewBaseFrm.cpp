/*
 * Shows the records of one kind as a table, cards or a tree, with a details and a comment pane
 * below. A change of scope stores the old view, loads the setting of the new scope, creates a data
 * set for it and binds that to the view shown; the panes follow the focused record. The table view
 * is the master for columns, sorting and layout, and the card view and tree list copy from it and
 * give changes back. Edits in a cell go into the data set and are saved row by row, with failures
 * shown and the edit kept. EnsureCreated has to run before the controller, the customiser or the
 * listener lists are used. Flags such as FReducingSelection and FBuildingTree keep changes made in
 * code from being handled like the user's.
 */
#include "InfoViewBaseFrm.h"

#include "AttachmentPicture.h"
#include "BusyCursors.h"
#include "CustomFields.h"
#include "CustomizeGridColumnsFrm.h"
#include "CustomizeInfoViewFrm.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Exception.h"
#include "FileOptions.h"
#include "Folder.h"
#include "Format.h"
#include "FolderUtils.h"
#include "GeneralFileOptions.h"
#include "InfoAllFieldsFram.h"
#include "InfoCommentFram.h"
#include "InfoTypes.h"
#include "InfoViewControllerHelpers.h"
#include "InfoViewLabelMenu.h"
#include "Options.h"
#include "PriorityUtils.h"
#include "OptionsForms.h"
#include "StateKeepers.h"
#include "StringList.h"
#include "Task.h"
#include "TaskViewDataSet.h"
#include "UserRights.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "XoUtils.h"
#include "qvCxGridEditors.h"
#include "qvCxGridExtender.h"
#include "qvCxGridViewCustomizer.h"
#include "qvDBTreeList.h"
#include "qvDomainNotificationMgr.h"
#include "qvErrorReport.h"
#include "qvMapperRegistry.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"
#include "qvUpdatesLock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A static inside a function is built on first use, so page classes can register while other
// static objects are still being initialised. Keyed by the record class's name.
QHash<QString, TInfoViewFormClass>& Registry()
{
    static QHash<QString, TInfoViewFormClass> registry;
    [[maybe_unused]] static const bool kept = KeepState(registry);
    return registry;
}

QHash<QString, TInfoViewEventHandler::TCreator>& EventHandlerRegistry()
{
    static QHash<QString, TInfoViewEventHandler::TCreator> registry;
    [[maybe_unused]] static const bool kept = KeepState(registry);
    return registry;
}

// The colour of the panes' area while several records are selected.
const QColor MediumGrey(0xA0, 0xA0, 0xA4);
constexpr int SplitterWidth = 4;
constexpr int SplitterMinSize = 50;

bool IsEditing(const TDataSet* ADataSet)
{
    // A row being inserted counts as edited too; no data set counts as not editing.
    return ADataSet && (ADataSet->State() == TDataSetState::dsEdit || ADataSet->State() == TDataSetState::dsInsert);
}

// The window whose painting a page holds off while it changes: the main
// window, else the page's own window; none when not asked for.
QWidget* WindowToLock(QWidget* APage, bool ALock)
{
    if (!ALock)
        return nullptr;
    QWidget* window = TUIUtils::MainForm();
    if (!window || !window->isAncestorOf(APage))
        window = APage->window();
    return window;
}

// The tree list's rows: a cell the page lets edit takes the value typed into
// its editor through the page, which writes it into the data set.
class TInfoTreeItemModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    // Without this hook no cell can be edited.
    std::function<bool(const QModelIndex& AIndex)> OnCanEdit;
    std::function<bool(const QModelIndex& AIndex, const QVariant& AValue)> OnSetValue;

    Qt::ItemFlags flags(const QModelIndex& AIndex) const override
    {
        // The items' own editable flag is taken off first, so the hook alone decides.
        Qt::ItemFlags result = QStandardItemModel::flags(AIndex) & ~Qt::ItemIsEditable;
        if (AIndex.isValid() && OnCanEdit && OnCanEdit(AIndex))
            result |= Qt::ItemIsEditable;
        return result;
    }
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override
    {
        // Only the edit role goes to the page. The flags are asked again here, as a caller can
        // reach this without a view having checked them. Other roles are stored in the item as
        // usual.
        if (ARole == Qt::EditRole && OnSetValue)
            return (flags(AIndex) & Qt::ItemIsEditable) && OnSetValue(AIndex, AValue);
        return QStandardItemModel::setData(AIndex, AValue, ARole);
    }
};

// Calls each listener (void(TObject* ASender)) with no sender object: the
// listeners know the page they registered with. A listener may remove itself.
void CallListeners(const TMethodList& AListeners)
{
    // The calls run over a copy, since a listener that removes itself would shift the list under
    // the loop. A listener removed during the round still gets this round's call.
    QList<TMethod> listeners;
    for (int i = 0; i < AListeners.Count(); ++i)
        listeners << AListeners.Get(i);
    for (const TMethod& listener : listeners)
        listener.Invoke<void(TObject*)>(nullptr);
}

void ColourPanel(QWidget* APanel, const QColor& AColor)
{
    // A panel that already paints this colour is left alone, which spares a palette change and a
    // repaint. The fill flag is tested too, because a matching palette alone paints nothing.
    if (APanel->autoFillBackground() && APanel->palette().color(QPalette::Window) == AColor)
        return;
    QPalette palette = APanel->palette();
    palette.setColor(QPalette::Window, AColor);
    APanel->setPalette(palette);
    APanel->setAutoFillBackground(true);
}

QWidget* MakePanel(const QString& AName, QWidget* AParent)
{
    // The layout has neither margins nor spacing, so a single child fills the panel completely.
    auto* panel = new QWidget(AParent);
    panel->setObjectName(AName);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return panel;
}

// The page's "&Label" sub-menu; nullptr for a page of another kind. Asked to
// check, the page reports selected records another user deleted and stops
// the command.
TInfoViewLabelMenu* LabelMenuOf(TInfoViewBaseForm& APage)
{
    // The two callbacks may be kept by the menu and run later, so they hold a guarded pointer.
    // Once the page is gone the first answers an empty selection and the second does nothing.
    QPointer<TInfoViewBaseForm> page(&APage);
    auto selected = [page](bool ACheckIfRecordsDeletedByOtherUser) {
        TSelectedInfoObjects result;
        if (!page)
            return result;
        if (ACheckIfRecordsDeletedByOtherUser)
            page->CheckIfSelectedRecordsDeletedByOtherUser();
        result.InfoClass = page->GetInfoClass();
        result.IDs = page->GetSelectedRecordIDs();
        return result;
    };
    auto batch = [page](const std::function<void()>& AProc) {
        if (page)
            page->DoBatchModifyRecords(AProc);
    };
    return TInfoViewLabelMenu::Of(APage, APage.GetInfoClass(), selected, batch);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TInfoViewFormClassInfo

QString TInfoViewFormClassInfo::GetDefaultGridViewSetting() const
{
    // The default setting is read from a page made for this call only, which the unique_ptr
    // destroys after the string has been returned.
    std::unique_ptr<TInfoViewBaseForm> page(Create(nullptr));
    return page->GetGridViewSetting();
}

void TInfoViewFormClassInfo::CopyTableViewFieldsTo(TqvGridView* ATo) const
{
    std::unique_ptr<TInfoViewBaseForm> page(Create(nullptr));
    TqvCxGridUtils::CopyTableViewFields(page->GetTableView(), ATo);
}

// ---------------------------------------------------------------------------------------------
// TInfoViewEventHandler

void TInfoViewEventHandler::RegisterInfoViewEventHandler(const TCreator& AInfoViewEventHandler, TInfoClass AInfoClass)
{
    // The class name is the registry's key, so a handler without a class cannot be stored.
    // Registering a second handler for a class replaces the first.
    if (!AInfoClass)
        throw EArgumentException(QStringLiteral("An event handler needs a record class"));
    EventHandlerRegistry().insert(AInfoClass->ClassName(), AInfoViewEventHandler);
}

TInfoViewEventHandler::TCreator TInfoViewEventHandler::GetInfoViewEventHandler(TInfoClass AInfoClass)
{
    // An unregistered class gives an empty function, which FormCreate tests before it calls it.
    return AInfoClass ? EventHandlerRegistry().value(AInfoClass->ClassName()) : TCreator();
}

// ---------------------------------------------------------------------------------------------
// TInfoViewPaneLayout

double TInfoViewPaneLayout::ClampPercent(double APercent)
{
    // Neither side of a splitter gets less than a tenth: a stored 3 becomes 10 and a stored 95
    // becomes 90.
    return std::clamp(APercent, 10.0, 90.0);
}

// A page of 480 with a search pane of 30 leaves 450; at 25 percent that is 112.5, which becomes
// 112.
int TInfoViewPaneLayout::PanesHeight(int APageHeight, int ASearchPaneHeight, double APercent)
{
    // nearbyint rounds ties to even in the default rounding mode
    return static_cast<int>(std::nearbyint((APageHeight - ASearchPaneHeight) * ClampPercent(APercent) / 100.0));
}

// The splitter's width is taken off before the share is applied: 640 wide with a splitter of 4 at
// 30 percent gives 190.8, so 191.
int TInfoViewPaneLayout::CommentWidth(int APageWidth, int ASplitterWidth, double APercent)
{
    return static_cast<int>(std::nearbyint(ClampPercent(APercent) * (APageWidth - ASplitterWidth) / 100.0));
}

// ---------------------------------------------------------------------------------------------
// TInfoViewBaseForm: registry

void TInfoViewBaseForm::RegisterInfoViewForm(TInfoViewFormClass AInfoViewForm)
{
    // The record class's name is the key under which GetInfoViewForm finds the page, so a page
    // class without one is refused. A later registration for the same record class replaces the
    // earlier one.
    if (!AInfoViewForm || !AInfoViewForm->GetInfoClass())
        throw EArgumentException(QStringLiteral("A record-list page class needs a record class"));
    Registry().insert(AInfoViewForm->GetInfoClass()->ClassName(), AInfoViewForm);
}

void TInfoViewBaseForm::UnRegisterInfoViewForm(TInfoClass AInfoClass)
{
    if (AInfoClass)
        Registry().remove(AInfoClass->ClassName());
}

TInfoViewFormClass TInfoViewBaseForm::GetInfoViewForm(TInfoClass AInfoClass)
{
    return AInfoClass ? Registry().value(AInfoClass->ClassName()) : nullptr;
}

QList<QPair<QString, TInfoViewFormClass>> TInfoViewBaseForm::GetInfoViewForms()
{
    QList<QPair<QString, TInfoViewFormClass>> result;
    for (auto it = Registry().cbegin(); it != Registry().cend(); ++it)
        result.append({it.key(), it.value()});
    // A QHash has no dependable order, so the list is sorted by class name to come out the same
    // each time.
    std::sort(result.begin(), result.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    return result;
}

// ---------------------------------------------------------------------------------------------
// Construction

TInfoViewBaseForm::TInfoViewBaseForm(QWidget* AOwner) : TInfoViewBaseForm(AOwner, TqvGridViewKind::gvkTable)
{
}

// Makes the widgets and their connections only. What depends on the record class, such as the
// columns of custom fields, the controller and the two panes' frames, waits for FormCreate.
TInfoViewBaseForm::TInfoViewBaseForm(QWidget* AOwner, TqvGridViewKind AMainViewKind)
    : TWorkPageBaseForm(AOwner), FdsInfo(std::make_unique<TDataSource>())
{
    FpnlBorder = MakePanel(QStringLiteral("pnlBorder"), this);
    FpnlBorder->layout()->setContentsMargins(1, 0, 1, 1);
    PageLayout()->addWidget(FpnlBorder, 1);

    FspltrList = new QSplitter(Qt::Vertical, FpnlBorder);
    FspltrList->setObjectName(QStringLiteral("spltrList"));
    FspltrList->setHandleWidth(SplitterWidth);
    FspltrList->setChildrenCollapsible(false);
    FpnlBorder->layout()->addWidget(FspltrList);

    FpnlList = MakePanel(QStringLiteral("pnlList"), FspltrList);
    // Together with the setting that forbids collapsing, the minimum keeps a splitter drag from
    // making the list vanish. The panes below get the same protection.
    FpnlList->setMinimumHeight(SplitterMinSize);
    FgrdList = new TqvGrid(FpnlList);
    FgrdList->setObjectName(QStringLiteral("grdList"));
    FpnlList->layout()->addWidget(FgrdList);
    // Both grid views live as long as the page. The table view holds the real columns, and the
    // card view gets copies of them when it is first shown or made again.
    FgrdListMainView = FgrdList->CreateView(AMainViewKind, QStringLiteral("grdListMainView"));
    FgrdListCardView = FgrdList->CreateView(TqvGridViewKind::gvkCard, QStringLiteral("grdListCardView"));
    FgrdList->SetActiveView(FgrdListMainView);
    ConnectViewWidget(FgrdListMainView);
    ConnectViewWidget(FgrdListCardView);
    FgrdList->SetActiveView(FgrdListMainView);

    FpnlDetailsComment = MakePanel(QStringLiteral("pnlDetailsComment"), FspltrList);
    FpnlDetailsComment->setMinimumHeight(SplitterMinSize);
    ColourPanel(FpnlDetailsComment, palette().color(QPalette::Base));
    FspltrDetails = new QSplitter(Qt::Horizontal, FpnlDetailsComment);
    FspltrDetails->setObjectName(QStringLiteral("spltrDetails"));
    FspltrDetails->setHandleWidth(SplitterWidth);
    FspltrDetails->setChildrenCollapsible(false);
    FpnlDetailsComment->layout()->addWidget(FspltrDetails);
    FpnlDetails = MakePanel(QStringLiteral("pnlDetails"), FspltrDetails);
    FpnlDetails->setMinimumWidth(SplitterMinSize);
    FpnlComment = MakePanel(QStringLiteral("pnlComment"), FspltrDetails);
    FpnlComment->setMinimumWidth(SplitterMinSize);
    FspltrDetails->addWidget(FpnlDetails);
    FspltrDetails->addWidget(FpnlComment);
    FspltrDetails->setSizes({400, 185});
    // Extra height goes to the list. The sizes below serve only until a view setting is there and
    // ApplyListSplit puts the stored share in their place.
    FspltrList->setStretchFactor(0, 1);
    FspltrList->setStretchFactor(1, 0);
    FspltrList->setSizes({300, 137});

    // Through this filter the page hears of a splitter's own resize, which can come later than the
    // page's, and applies the stored share again.
    FspltrList->installEventFilter(this);
    FspltrDetails->installEventFilter(this);
    // QSplitter reports a moved handle here but not a setSizes call, so the shares applied in code
    // are not read back as if the user had chosen them.
    TUIUtils::ConnectGuarded(FspltrList, &QSplitter::splitterMoved, this, [this] { ListSplitterMoved(); });
    TUIUtils::ConnectGuarded(FspltrDetails, &QSplitter::splitterMoved, this, [this] { DetailsSplitterMoved(); });
    resize(640, 480);
}

void TInfoViewBaseForm::ConnectViewWidget(TqvGridView* AView)
{
    // Called once for each of the two grid views. Both stay connected all the time, so the
    // handlers below compare with the active view before they act.
    QAbstractItemView* widget = FgrdList->ViewWidget(AView);
    // Key presses arrive at the view and mouse events at its viewport, so eventFilter has to watch
    // both.
    widget->installEventFilter(this);
    widget->viewport()->installEventFilter(this);
    // No editor opens by itself until ApplyBrowseMode has looked at the mode and the user's
    // rights.
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // cells edited in place: an editor per column kind, each value saved with
    // the row's checks (the custom-draw handlers wrap this delegate)
    if (AView->IsTableView())
        widget->setItemDelegate(new TqvGridEditDelegate(AView, widget));
    else if (auto* cards = qobject_cast<TqvCardDelegate*>(widget->itemDelegate()))
        cards->SetEditDelegate(new TqvGridEditDelegate(AView, widget));
    AView->SetCellEditors(true);
    // This hook can refuse a value before it counts as entered, while the next one saves the row
    // after a value has changed. A row therefore stays in edit only when its save fails.
    AView->OnAcceptEditValue = [this](TqvGridItem* AItem, const QVariant& AValue) {
        return AcceptCellValue(AItem, AValue);
    };
    AView->OnEditValueChanged = [this](TqvGridItem*) { SaveEditedRow(); };
    // a cell opens its editor on a deliberate slow click on the current row
    // (a card's line on the focused card), never on a quick one
    auto* clicks = new TqvSlowClickEditing(widget);
    // Asked at each click rather than once, so a change of mode or rights takes effect without
    // connecting again.
    clicks->SetCanEdit([this](const QModelIndex&) { return CanEditCells(); });
    // In the card view a model index found by position stands for the whole card. The line under
    // the mouse is looked up in the card and turned into the index of its row and column; a click
    // beside the lines gives an invalid index, and no editor opens.
    if (!AView->IsTableView())
        clicks->SetCellAt([AView, widget](const QPoint& APoint) {
            const QModelIndex card = widget->indexAt(APoint);
            TqvGridItem* item =
                card.isValid() ? TqvCardDelegate::ItemAt(AView, widget->visualRect(card), APoint, widget->fontMetrics())
                               : nullptr;
            return item ? AView->DataController()->index(card.row(), AView->DataController()->ColumnOfItem(item))
                        : QModelIndex();
        });
    TUIUtils::ConnectGuarded(AView->SelectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, AView](const QModelIndex& ACurrent) {
                // The view not shown may change its current row as well, for example when its data
                // set is taken away. Only the active view may move the page's record.
                if (FgrdList->ActiveView() != AView || !ACurrent.isValid())
                    return;
                FocusedRecordChanged(ACurrent.row(), true);
            });
    TUIUtils::ConnectGuarded(AView->SelectionModel(), &QItemSelectionModel::selectionChanged, this, [this, AView] {
        if (FgrdList->ActiveView() == AView)
            SelectionChanged();
    });
    TUIUtils::ConnectGuarded(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint& APos) {
        // The label sub-menu joins the shared popup menu just for this opening, so its entries act
        // on this page's selection. A page without label support shows the menu as it is.
        if (FListPopupMenu) {
            if (TInfoViewLabelMenu* labels = LabelMenuOf(*this))
                labels->JoinForOnePopup(FListPopupMenu);
            FListPopupMenu->popup(widget->viewport()->mapToGlobal(APos));
        }
    });
    // Only the table view has a header to click; for the card view the cast gives nullptr.
    if (auto* table = qobject_cast<QTableView*>(widget)) {
        QHeaderView* header = table->horizontalHeader();
        header->setSectionsClickable(true);
        TUIUtils::ConnectGuarded(header, &QHeaderView::sectionClicked, this, [this, AView](int ASection) {
            TqvGridItem* item = AView->DataController()->ItemOfColumn(ASection);
            if (!item || !item->AllowSorting())
                return;
            // Sorted by A ascending alone, a click on A gives descending. Sorted by A and B, the
            // same click gives A ascending alone, as the flip needs a single sorted column.
            try {
                // a click sorts by that column alone, flipping its direction
                const TqvGridSortOrder order = item->SortOrder() == TqvGridSortOrder::soAscending &&
                                                       AView->SortedItems().size() == 1
                                                   ? TqvGridSortOrder::soDescending
                                                   : TqvGridSortOrder::soAscending;
                {
                    // Clearing and setting form one update, and the braces end it before
                    // SortingChanged reads the new sort from the view.
                    TqvGridViewUpdate update(AView);
                    AView->ClearSorting();
                    item->SetSortOrder(order);
                }
                SortingChanged();
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        });
    }
}

void TInfoViewBaseForm::EnsureCreated()
{
    if (FCreated)
        return;
    // Set before the work starts, so a method called from FormCreate may call EnsureCreated again
    // without a second run. If FormCreate throws, it is not run again either.
    FCreated = true;
    FormCreate();
}

// Runs once, on first need. The columns are completed first, then the customiser and controller
// are made on the grid, then the panes, the listener lists and the registrations for
// notifications. The names looked up below are built from the view's name, and a page without such
// a column gets nullptr and is passed over.
void TInfoViewBaseForm::FormCreate()
{
    // 1. creator and modifier columns
    FCreatorColumn = FgrdListMainView->FindItemByName(FgrdListMainView->Name() + QStringLiteral("C_Creator"));
    FModifierColumn = FgrdListMainView->FindItemByName(FgrdListMainView->Name() + QStringLiteral("C_Modifier"));
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    // Only an open file in network mode shows who created or changed a record; in the other cases
    // both columns are taken away.
    const bool network = file && file->Active() && file->NetworkMode();
    // the creator is never changed by hand
    if (FCreatorColumn)
        FCreatorColumn->SetEditing(false);
    for (TqvGridItem* column : {FCreatorColumn, FModifierColumn}) {
        if (!column)
            continue;
        if (!network) {
            column->SetVisible(false);
            // Hiding alone would let the user bring the column back through the column chooser.
            column->SetVisibleForCustomization(false);
        }
    }
    if (network) {
        if (FCreatorColumn)
            FCreatorColumn->SetCaption(TXoRSStore::Sole()->TitleOfCreatorField());
        FillCreatorModifierColumns();
    }
    // Has to come before any stored view is applied, as a stored layout can only reach columns
    // that exist.
    AddCustomFieldColumns();
    FGridViewCustomizer = std::make_unique<TcxGridViewCustomizer>(FgrdList);
    // The controller lasts as long as the page. Data sets come and go with the scopes, and each is
    // handed over with SetInfoViewDataSet and taken back before it is freed.
    FInfoViewController = TInfoViewController::CreateInfoViewController(GetInfoClass(), nullptr);
    SetGridView(*FInfoViewController, FgrdListMainView);
    if (TInfoViewEventHandler::TCreator handler = TInfoViewEventHandler::GetInfoViewEventHandler(GetInfoClass()))
        FEventHandler = handler(FgrdListMainView);
    // 4. the details pane
    if (TInfoDetailsFrameClass frameClass =
            TInfoDetailsFrame::GetInfoDetailsFrameClass(GetInfoClass()->DomainClass())) {
        // The pane is optional: a kind without a registered frame leaves the member null, which is
        // why the code elsewhere tests it or casts it before use.
        FInfoDetailsFrame = frameClass->Create(FpnlDetails);
        FInfoDetailsFrame->setObjectName(QStringLiteral("InfoDetailsFrame"));
        FpnlDetails->layout()->addWidget(FInfoDetailsFrame);
        FInfoDetailsFrame->show();
        InitInfoDetailsFrame();
    }
    // 5. the comment pane
    FInfoCommentFrame = GetInfoCommentFrameClass()(FpnlComment);
    FInfoCommentFrame->setObjectName(QStringLiteral("InfoCommentFrame"));
    FpnlComment->layout()->addWidget(FInfoCommentFrame);
    // The frame is bound to the data source and not to a data set, so a reload only has to
    // exchange the data set inside the source.
    FInfoCommentFrame->SetDataSource(FdsInfo.get());
    FInfoCommentFrame->show();
    // Made here and not in the constructor. Adding a listener therefore creates the page first,
    // and removing one copes with a missing list.
    FInfoRecordOnChangedListeners = std::make_unique<TMethodList>();
    FSelectionChangedListeners = std::make_unique<TMethodList>();
    ApplyRecordListFont();
    InitGridColumns();
    // From here on DomainDeleted hears of deleted groups and OptionsModified of changed options.
    // The destructor withdraws both registrations.
    TDomainNotificationMgr::Sole()->DeleteNotification(this, TFolder::ClassType());
    TOptionsNotificationMgr::Sole()->AttachObserver(this);
    // Without an open file there are no rights to ask, and dragging is allowed. The lists only
    // start drags and take no drops.
    const bool mayDrag = !file || !file->Active() || TUserRights::CanEditData();
    for (TqvGridView* view : {FgrdListMainView, FgrdListCardView}) {
        QAbstractItemView* widget = FgrdList->ViewWidget(view);
        widget->setDragEnabled(mayDrag);
        widget->setDragDropMode(mayDrag ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
    }
}

void TInfoViewBaseForm::AddCustomFieldColumns()
{
    TCustomFieldManager* manager = TCustomFieldManager::Sole(false);
    const int32_t kind = GetInfoClass()->InfoTypeID();
    // A kind with a negative id or a program without the manager simply gets no extra columns.
    if (!manager || kind < 0)
        return;
    for (TCustomFieldInfo* field : manager->GetFields(kind)) {
        const QString name = TqvCxGridUtils::MakeColumnNameOfField(FgrdListMainView, field->DBFieldName());
        // A column of that name may be there already; a second one would show the same field
        // twice.
        if (FgrdListMainView->FindItemByName(name))
            continue;
        TqvGridViewUpdate update(FgrdListMainView);
        TqvGridItem* column = FgrdListMainView->CreateItem(name, field->DBFieldName());
        column->SetCaption(field->FieldTitle());
        column->SetHeaderAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // A custom field stays out of sight until a stored view or the user shows it.
        column->SetVisible(false);
        switch (field->FieldType()) {
        case TCustomFieldType::cftText:
            column->SetWidth(112);
            break;
        case TCustomFieldType::cftNumber:
            column->SetWidth(100);
            break;
        case TCustomFieldType::ctfDate:
            column->SetWidth(100);
            column->SetEditPropertiesClass(QStringLiteral("DateEdit"));
            column->OnGetDisplayText = &GridDateText;
            break;
        case TCustomFieldType::ctfDateTime:
            column->SetWidth(100);
            column->SetEditPropertiesClass(QStringLiteral("DateTimeEdit"));
            column->OnGetDisplayText = &GridDateTimeText;
            break;
        case TCustomFieldType::ctfBoolean:
            column->SetWidth(64);
            column->SetEditPropertiesClass(QStringLiteral("CheckBox"));
            // a ticked or cleared box is saved at once when the row passes its checks
            column->OnEditValueChanged = [this](TqvGridItem*) {
                if (!FInfoViewDataSet)
                    return;
                try {
                    QString message;
                    // A failed check gives a message where it has one; without one nothing is
                    // shown. In both cases the row is not saved and stays in edit.
                    if (FInfoViewDataSet->Check(message))
                        FInfoViewDataSet->Save();
                    else if (!message.isEmpty())
                        TMsgBoxUtils::ShowWarning(message);
                } catch (...) {
                    TUIUtils::HandleException(std::current_exception());
                }
            };
            break;
        }
    }
}

void TInfoViewBaseForm::FillCreatorModifierColumns()
{
    // Turns the user list into a map from id to name. The display functions keep their own copy of
    // it, so this has to run again when the users may have changed, as RefreshView does in network
    // mode.
    TXoImageComboItems users;
    TXoUtils::FillUserList(users);
    QHash<int64_t, QString> names;
    for (const TXoImageComboItem& item : users.Items)
        names.insert(item.Value, item.Description);
    for (TqvGridItem* column : {FCreatorColumn, FModifierColumn})
        if (column)
            column->OnGetDisplayText = [names](const QVariant& AValue) -> QString {
                // A null shows as empty. An id that is not in the list shows as its number, so the
                // cell still tells that somebody is set.
                if (AValue.isNull())
                    return QString();
                return names.value(AValue.toLongLong(), AValue.toString());
            };
    // the modifier (a task's assignee) is picked from the users as in the record editor
    if (FModifierColumn)
        FModifierColumn->SetLookupItems(LookupItemsOf(users));
}

TInfoViewBaseForm::~TInfoViewBaseForm()
{
    // A page that was never created has not registered for anything, so there is nothing to
    // withdraw.
    if (FCreated) {
        // Both managers are asked for with false and tested for null, as the end of a page must
        // not depend on their still being there.
        if (TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(false))
            mgr->DeleteNotification(this, TFolder::ClassType(), false);
        if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole(false))
            options->DetachObserver(this);
    }
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (file && file->Active()) {
        // An exception leaving a destructor ends the program, so a failed save of the view is only
        // reported.
        try {
            StoreViewSetting();
        } catch (...) {
            ReportHandledError(QStringLiteral("TInfoViewBaseForm::~TInfoViewBaseForm"));
        }
    }
    // The views, the panes, the data source and the controller let go of the data set before it is
    // freed. In another order one of them would hold a dangling pointer for a moment.
    UnbindViews();
    if (FInfoDetailsFrame)
        FInfoDetailsFrame->SetInfoObject(nullptr);
    if (FInfoCommentFrame)
        FInfoCommentFrame->SetDataSource(nullptr);
    FdsInfo->SetDataSet(nullptr);
    if (FInfoViewController)
        FInfoViewController->SetInfoViewDataSet(nullptr);
    FInfoViewDataSet.reset();
    FViewSetting.reset();
    FEventHandler.reset();
    // the panes go with the page's widgets; the controller's helper knows the view
    FInfoViewController.reset();
    FGridViewCustomizer.reset();
}

// ---------------------------------------------------------------------------------------------
// Properties and scopes

void TInfoViewBaseForm::SetInfoTypeID(int32_t Value)
{
    // The same id again keeps the class and the mapper as they are.
    if (FInfoTypeID == Value)
        return;
    FInfoTypeID = Value;
    FInfoClass = TInfoTypeMgr::GetInfoClass(Value);
    // An id without a record class clears the mapper as well, so class and mapper always belong
    // together.
    FInfoObjectMapperClass = FInfoClass ? TMapperRegistry::GetMapperClass(FInfoClass->DomainClass()) : nullptr;
}

QMenu* TInfoViewBaseForm::DetailsPopupMenu() const
{
    // Only the all-fields pane has such a menu. For a page with another pane, or none, the getter
    // answers nullptr and the setter does nothing.
    auto* pane = qobject_cast<TInfoAllFieldsFrame*>(FInfoDetailsFrame);
    return pane ? pane->AllFieldsPopupMenu() : nullptr;
}

void TInfoViewBaseForm::SetDetailsPopupMenu(QMenu* AValue)
{
    if (auto* pane = qobject_cast<TInfoAllFieldsFrame*>(FInfoDetailsFrame))
        pane->SetAllFieldsPopupMenu(AValue);
}

// The common way of all scope changes. A null condition means the scope is not a search, while an
// empty string still counts as one. The flags are set afresh on each call, so nothing of the
// former scope remains.
void TInfoViewBaseForm::ShowScope(int32_t AFolderID, bool AAllInfos, bool ADeletedInfos, const QString* ACondition)
{
    EnsureCreated();
    // Must come before the fields change: the views, the rows and FViewSetting still show the old
    // scope, and its layout belongs under that scope.
    StoreViewSetting();
    FFolderID = AFolderID;
    FShowAllInfos = AAllInfos;
    FShowDeletedInfos = ADeletedInfos;
    FShowInfosByCondition = ACondition != nullptr;
    FCondition = ACondition ? *ACondition : QString();
    // Tells ReloadView that the view type stored for the new scope applies and not the one on
    // screen. The closing call takes the flag back even when the reload throws.
    FScopeChanging = true;
    const TClosingCall changed([this] { FScopeChanging = false; }, "ending a change of scope");
    ReloadView();
}

void TInfoViewBaseForm::ShowInfos(int32_t AFolderID)
{
    ShowScope(AFolderID, false, false, nullptr);
}

void TInfoViewBaseForm::ShowAllInfos()
{
    ShowScope(NullID, true, false, nullptr);
}

void TInfoViewBaseForm::ShowDeletedInfos()
{
    ShowScope(NullID, false, true, nullptr);
}

void TInfoViewBaseForm::ShowInfos(const QString& ACondition)
{
    ShowScope(NullID, false, false, &ACondition);
}

void TInfoViewBaseForm::ToggleShowRecordsOfSubFolders()
{
    // Sub-groups mean something only for a list of one group. The all-records, deleted and search
    // scopes ignore the command.
    if (ShowingAdvancedFind() || FFolderID == NullID || FShowAllInfos || FShowDeletedInfos || FShowInfosByCondition)
        return;
    if (!FViewSetting)
        LoadViewSetting();
    TGeneralViewSetting* general = FViewSetting->GeneralViewSettingObj();
    general->SetShowRecordsOfSubFolders(!general->ShowRecordsOfSubFolders());
    // Showing the same group again first stores the changed choice through ShowScope, and the
    // reload then reads it back and builds the data set with it.
    ShowInfos(FFolderID);
}

TViewSettingType TInfoViewBaseForm::CurrViewSettingType() const
{
    // Picks which stored view belongs to the scope. The order matters where several flags could
    // apply: all records first, then deleted ones, then search results, and a group as the rest.
    if (FShowAllInfos)
        return TViewSettingType::vstAllInfos;
    if (FShowDeletedInfos)
        return TViewSettingType::vstDeletedInfos;
    if (FShowInfosByCondition)
        return TViewSettingType::vstFindResults;
    return TViewSettingType::vstInfoFolder;
}

TInfoObject* TInfoViewBaseForm::FocusedInfoObject() const
{
    return FInfoViewDataSet ? FInfoViewDataSet->InfoObject() : nullptr;
}

void TInfoViewBaseForm::LocateOrFilter(TLocateOrFilterType ALocateOrFilterType, const QString& ALeftStrOfInfoName)
{
    if (FInfoViewDataSet)
        FInfoViewDataSet->LocateOrFilter(ALocateOrFilterType, ALeftStrOfInfoName);
}

void TInfoViewBaseForm::CancelLocateOrFilter()
{
    if (FInfoViewDataSet)
        FInfoViewDataSet->CancelLocateOrFilter();
}

void TInfoViewBaseForm::SetInfoViewBaseFilter(const QString& ABaseFilter)
{
    if (!FInfoViewDataSet)
        return;
    // A filter never reaches the data set bare. Tasks go through one of the utility's wrappers and
    // the other kinds through its counterpart, also when the quick filter is empty.
    const bool tasks = GetInfoClass()->DomainClass()->InheritsFrom(TTask::ClassType());
    FInfoViewDataSet->SetBaseFilter(tasks ? TXoUtils::ApplyHideOtherUsersTasksFilter(ABaseFilter)
                                          : TXoUtils::ApplyHideOtherUsersPrivateDataFilter(ABaseFilter));
}

// ---------------------------------------------------------------------------------------------
// View settings

void TInfoViewBaseForm::LoadViewSetting(TGridViewType AShownType)
{
    // The old setting object is thrown away with whatever was not stored, so callers that want to
    // keep changes call StoreViewSetting first.
    FViewSetting.reset();
    FViewSetting = TViewSetting::Create(FInfoTypeID, CurrViewSettingType(), FFolderID, false);
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    TGridViewSetting* grid = FViewSetting->GridViewSettingObj();
    // gvtAuto keeps the stored type. Another value overrides it, which ReloadView uses to keep the
    // type on screen.
    if (AShownType != TGridViewType::gvtAuto)
        grid->SetGridViewType(AShownType);
    // In internet mode a stored tree is opened as a table; the other stored choices stay as they
    // are.
    if (grid->GridViewType() == TGridViewType::gvtTree && file && file->InternetMode())
        grid->SetGridViewType(TGridViewType::gvtTable);
}

// Order matters: the customiser first puts columns and sorting into the table view, and
// SetViewType comes last because it copies the table view's layout into the cards or the tree.
// Running it first would show the previous layout there.
void TInfoViewBaseForm::ApplyViewSetting()
{
    TGridViewSetting* grid = FViewSetting->GridViewSettingObj();
    FGridViewCustomizer->ApplyToGrid(grid);
    if (FInfoViewFilterInfo)
        FInfoViewFilterInfo->SetFilterInfo(grid->FilterInfo());
    TGeneralViewSetting* general = FViewSetting->GeneralViewSettingObj();
    if (auto* pane = qobject_cast<TInfoAllFieldsFrame*>(FInfoDetailsFrame))
        if (general->AllowSetShowDetailsFieldRange())
            pane->SetShowFieldRange(general->ShowDetailsFieldRange());
    ApplyPaneLayout(true);
    SetViewType(grid->GridViewType());
}

void TInfoViewBaseForm::UpdateGridViewSetting()
{
    if (!FViewSetting)
        return;
    TGridViewSetting* grid = FViewSetting->GridViewSettingObj();
    // The customiser reads the grid, not the tree list. Columns the user moved or resized in the
    // tree are therefore carried over to the table view first, or they would be lost on saving.
    if (GetViewType() == TGridViewType::gvtTree && FTreeHasColumns)
        SyncTreeLayoutToTableView();
    FGridViewCustomizer->LoadFromGrid(grid);
    grid->SetGridViewType(GetViewType());
    if (FInfoViewFilterInfo)
        grid->SetFilterInfo(FInfoViewFilterInfo->GetFilterInfo());
}

void TInfoViewBaseForm::UpdateGeneralViewSetting()
{
    // without rows there is no layout to keep (a new scope's view is being applied)
    if (!FViewSetting || !FInfoViewDataSet)
        return;
    TGeneralViewSetting* general = FViewSetting->GeneralViewSettingObj();
    if (auto* pane = qobject_cast<TInfoAllFieldsFrame*>(FInfoDetailsFrame))
        if (general->AllowSetShowDetailsFieldRange())
            general->SetShowDetailsFieldRange(pane->ShowFieldRange());
    // The panes' shares are the user's: taken when a splitter is moved, shown
    // at every size, and kept as they are here. Measured again from the panes
    // they would come back rounded, or squeezed by a window too small for
    // them, or, before the page had its size, as whatever a hidden page's
    // panes held.
    TInfoObject* focused = FocusedInfoObject();
    // An empty list stores NullID, and the next load then starts without a record to look for.
    general->SetLastSelectedRecordID(focused && FInfoViewDataSet->DataSet()->RecordCount() > 0 ? focused->Key()
                                                                                               : NullID);
}

// Collects the layout, the filter and the last record from the screen into the setting and saves
// it only if something differs. Without rows or a setting it does nothing, so it may be called at
// any time, also twice in a row.
void TInfoViewBaseForm::StoreViewSetting()
{
    if (!FInfoViewDataSet || !FViewSetting)
        return;
    UpdateGridViewSetting();
    UpdateGeneralViewSetting();
    FViewSetting->PrepareForSave();
    if (FViewSetting->Modified())
        FViewSetting->SafeSave();
}

// ---------------------------------------------------------------------------------------------
// Loading

void TInfoViewBaseForm::UnbindViews()
{
    // Has to run before the data set is freed. The grid views read from the data set directly,
    // while the tree holds copied rows that would be out of date.
    FgrdList->SetDomainDataSet(nullptr);
    if (FTreeModel)
        FTreeModel->clear();
}

void TInfoViewBaseForm::BindViews()
{
    TInfoViewDataSet* dataSet = FInfoViewDataSet.get();
    // Only the view on screen gets the rows. The others stay unbound, so they neither fetch nor
    // follow records for nothing.
    switch (GetViewType()) {
    case TGridViewType::gvtCard:
        FgrdListCardView->DataController()->SetDomainDataSet(dataSet);
        break;
    case TGridViewType::gvtTree:
        BuildTreeModel();
        break;
    default:
        FgrdListMainView->DataController()->SetDomainDataSet(dataSet);
        break;
    }
    // Done after binding, since the choice depends on how many records the scope turned out to
    // have.
    if (dataSet)
        TqvCxGridUtils::AutoSetGridModeProperty(GetCurrGridView()->DataController(), dataSet->DataSet()->RecordCount());
}

void TInfoViewBaseForm::ReloadView()
{
    // Releases the old data set, loads the scope's setting, creates the new data set and binds it
    // to the view. It serves a new scope as well as a refresh; FScopeChanging tells the two apart.
    EnsureCreated();
    ApplyBrowseMode();
    TBusyCursor busy;
    // Declared after the busy cursor, so it runs before the cursor goes back, and it runs on an
    // exception too. The record and the panes are thus brought in line however the reload ends.
    const TClosingCall finished([this] { FinishReload(); }, "finishing the reload of a record list");
    UnbindViews();
    if (FInfoDetailsFrame)
        FInfoDetailsFrame->SetInfoObject(nullptr);
    FdsInfo->SetDataSet(nullptr);
    if (FInfoViewController)
        FInfoViewController->SetInfoViewDataSet(nullptr);
    FInfoViewDataSet.reset();
    // 3. (the card view applies the scope's view once it is made again;
    // the data set takes the scope's sort and sub-group choice either way)
    const bool card = GetViewType() == TGridViewType::gvtCard;
    // the shown scope again: the type shown stays (a switch is stored
    // only with the view, so the saved one may be older); another
    // scope's saved view decides its own
    const bool sameScope = FViewSetting && !FScopeChanging;
    LoadViewSetting(sameScope ? GetViewType() : TGridViewType::gvtAuto);
    // For the table and the tree the setting is applied while no data set exists, so SetViewType
    // arranges the view without binding or searching anything.
    if (!card)
        ApplyViewSetting();
    CreateInfoViewDataSet();
    if (card) {
        // The cards are made again from the table view's columns, so they match what the page has
        // now. The setting is applied afterwards and then works on the new cards.
        RecreateCardView();
        ApplyViewSetting();
    }
    BindViews();
    if (FInfoCommentFrame)
        FInfoCommentFrame->SetDataField(GetInfoClass()->GetCommentFieldName());
    if (FInfoDetailsFrame)
        FInfoDetailsFrame->SetInfoObject(FocusedInfoObject());
    // The tree opens closed up, except for the path to the record last selected.
    if (GetViewType() == TGridViewType::gvtTree && FTreeList && FTreeModel->rowCount() > 0) {
        FTreeList->collapseAll();
        const int32_t last = FViewSetting->GeneralViewSettingObj()->LastSelectedRecordID();
        // The record stored last may have been deleted or lie outside this scope. SelectTreeNode
        // then answers false, and the first node is taken.
        if (last == NullID || !SelectTreeNode(last))
            SelectTreeNode(KeyOfNode(FTreeList->model()->index(0, 0)));
    }
    if (auto* pane = qobject_cast<TInfoAllFieldsFrame*>(FInfoDetailsFrame))
        pane->RefreshFieldsVisibleProp();
}

void TInfoViewBaseForm::FinishReload()
{
    // The tree has chosen its node in ReloadView already. For the grid views the data set goes to
    // the stored record first, and the view then follows the data set, not the other way round.
    if (GetViewType() != TGridViewType::gvtTree && FInfoViewDataSet && FViewSetting) {
        const int32_t last = FViewSetting->GeneralViewSettingObj()->LastSelectedRecordID();
        if (last != NullID)
            FInfoViewDataSet->LocateKey(last);
        SyncViewToDataSet();
        if (FInfoViewController)
            FInfoViewController->OnlySelectFocusedRecord();
    }
    ReevaluatePanesVisibility();
}

// Makes the grid's current row follow the data set's record. The tree is left out, as its nodes
// are found by key and not by row.
void TInfoViewBaseForm::SyncViewToDataSet()
{
    if (!FInfoViewDataSet || GetViewType() == TGridViewType::gvtTree)
        return;
    TqvGridView* view = GetCurrGridView();
    TDataSet* dataSet = FInfoViewDataSet->DataSet();
    if (!dataSet->Active() || dataSet->RecordCount() == 0)
        return;
    // RecNo counts from 1 and rows from 0, so record 5 is row 4. A RecNo of 0 gives -1, and
    // nothing is selected.
    const int row = dataSet->RecNo() - 1;
    if (row < 0)
        return;
    TqvGridDataModel* model = view->DataController();
    // The grid model loads its rows in portions, and a row not yet loaded would give an invalid
    // index and clear the current row.
    while (row >= model->rowCount() && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    // While this is set the selection handlers return at once. They would otherwise move the data
    // set again in answer to a change that came from it.
    FReducingSelection = true;
    view->SelectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                     QItemSelectionModel::Rows);
    FReducingSelection = false;
    if (QAbstractItemView* widget = FgrdList->ViewWidget(view))
        widget->scrollTo(model->index(row, 0));
}

void TInfoViewBaseForm::CreateDataSetOnce(const QString& ASort)
{
    TInfoViewDataSetClass dataSetClass = TInfoViewDataSet::GetInfoViewDataSetClass(GetInfoClass());
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    // Outside the tree, tasks of a file in internet mode use a data set class of their own. The
    // class depends on the view type, so SetViewType creates the data set again when it enters or
    // leaves the tree.
    if (GetInfoClass()->DomainClass()->InheritsFrom(TTask::ClassType()) && GetViewType() != TGridViewType::gvtTree &&
        file && file->InternetMode())
        dataSetClass = TNotSubtaskViewDataSet::ClassType();
    // A search knows no group and no sub-groups; its condition alone defines the rows.
    if (FShowInfosByCondition) {
        FInfoViewDataSet = dataSetClass->Create(FCondition, GetInfoClass(), ASort);
        return;
    }
    const bool subFolders = FViewSetting && FViewSetting->GeneralViewSettingObj()->ShowRecordsOfSubFolders();
    TIntegerDynArray subFolderIDs;
    // The ids of sub-groups are collected only for a real group with the option on. In the other
    // cases the list stays empty.
    if (FFolderID != NullID && subFolders)
        subFolderIDs = TFolderUtils::GetSubFolderIDs(FInfoTypeID, FFolderID, false);
    FInfoViewDataSet = dataSetClass->Create(FInfoObjectMapperClass, GetInfoClass(), FFolderID, FShowAllInfos,
                                            FShowDeletedInfos, ASort, subFolders, subFolderIDs);
}

void TInfoViewBaseForm::CreateInfoViewDataSet()
{
    // The same order of release as in ReloadView, needed here because SetViewType calls this while
    // the old data set is still bound.
    if (FInfoViewDataSet) {
        UnbindViews();
        if (FInfoDetailsFrame)
            FInfoDetailsFrame->SetInfoObject(nullptr);
        FdsInfo->SetDataSet(nullptr);
        FInfoViewController->SetInfoViewDataSet(nullptr);
        FInfoViewDataSet.reset();
    }
    TDataSetSortInfo* sortInfo = FViewSetting ? FViewSetting->GridViewSettingObj()->SortInfo() : nullptr;
    QString sort = sortInfo ? sortInfo->AsSQL() : QString();
    // a stored sort on a column the list no longer has is dropped like one that fails
    bool sortKnown = true;
    // One field without a column is enough to drop the whole stored sort, since the rest of it
    // would order the rows differently from what was saved.
    for (int i = 0; sortInfo && i < sortInfo->FieldCount(); ++i)
        if (!TqvCxGridUtils::GetColumnByFieldName(FgrdListMainView, sortInfo->GetFieldName(i)))
            sortKnown = false;
    // This can only be reached with a sort info at hand, as the loop above does not run without
    // one.
    if (!sortKnown) {
        sortInfo->Clear();
        TqvGridViewUpdate update(FgrdListMainView);
        FgrdListMainView->ClearSorting();
        sort.clear();
    }
    // 4. and 5.: a sort that fails is dropped
    try {
        // The first try uses the stored sort. An abort is passed on untouched, because it means
        // that the work is to stop and not that the sort is bad.
        CreateDataSetOnce(sort);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        // Without a sort the failure has another cause, so a second try would only fail again.
        if (sort.isEmpty())
            throw;
        if (sortInfo)
            sortInfo->Clear();
        {
            TqvGridViewUpdate update(FgrdListMainView);
            FgrdListMainView->ClearSorting();
        }
        // The second try runs unprotected: an error now reaches the caller.
        CreateDataSetOnce(QString());
    }
    FInfoViewController->SetInfoViewDataSet(FInfoViewDataSet.get());
    // The filter is set before the page's listeners are added, so the filtering does not call back
    // into a page that is only half set up.
    if (FInfoViewFilterInfo)
        SetInfoViewBaseFilter(FInfoViewFilterInfo->GetFilterAsSQL());
    FInfoViewDataSet->AddAfterScroll(TMethod(this, &TInfoViewBaseForm::AfterScroll));
    // Only pages with a tree list need to hear of new objects, as new nodes may have to be opened
    // and scrolled to.
    if (FTreeList)
        FInfoViewDataSet->AddOnAddedNewObject(TMethod(this, &TInfoViewBaseForm::NewObjectAdded));
    FInfoViewDataSet->AddOnChangedListener(TMethod(this, &TInfoViewBaseForm::DataSetChanged));
    DoInfoRecordChanged(nullptr);
    FdsInfo->SetDataSet(FInfoViewDataSet->DataSet());
}

void TInfoViewBaseForm::AfterScroll(TDataSet*)
{
    // The pane decides again for each record which of its fields to show. The rich-text dialogs
    // are closed, as they belong to the record being left.
    if (auto* pane = qobject_cast<TInfoAllFieldsFrame*>(FInfoDetailsFrame))
        pane->RefreshFieldsVisibleProp();
    CloseRichViewDialogs();
}

void TInfoViewBaseForm::NewObjectAdded(TObject*, TDomainObject* AObject)
{
    if (!AObject || !FTreeList || GetViewType() != TGridViewType::gvtTree || FBuildingTree)
        return;
    // Makes a newly added record visible in the tree. If no node has its key yet, the nodes are
    // built again with the focused record kept, and the key is looked up a second time.
    QModelIndex node = TreeNodeOfKey(AObject->Key());
    if (!node.isValid()) {
        // the tree's rows follow the data set's first
        const int32_t focused = FocusedInfoObject() ? FocusedInfoObject()->Key() : NullID;
        BuildTreeModel();
        SelectTreeNode(focused);
        node = TreeNodeOfKey(AObject->Key());
    }
    // The record may still be missing, for example when a filter leaves it out.
    if (!node.isValid())
        return;
    // A node below a closed parent cannot be seen, so the whole path up to the top level is
    // opened.
    for (QModelIndex parent = node.parent(); parent.isValid(); parent = parent.parent())
        FTreeList->expand(parent);
    FTreeList->scrollTo(node);
}

void TInfoViewBaseForm::DataSetChanged(TObject*)
{
    // the tree list's rows follow the data set's
    if (GetViewType() == TGridViewType::gvtTree && !FBuildingTree) {
        // Building the nodes again drops the selection, so the focused key is remembered before
        // and selected after. FBuildingTree keeps a change raised during the building from
        // starting another one.
        const int32_t focused = FocusedInfoObject() ? FocusedInfoObject()->Key() : NullID;
        BuildTreeModel();
        SelectTreeNode(focused);
    } else if (GetViewType() != TGridViewType::gvtTree) {
        FollowFirstRecord();
    }
    DoInfoRecordChanged(nullptr);
}

void TInfoViewBaseForm::FollowFirstRecord()
{
    // Answers whether the list has records but the grid has no current row, as after the first
    // record is added to an empty list.
    auto needed = [this] {
        if (!FInfoViewDataSet || GetViewType() == TGridViewType::gvtTree)
            return false;
        TDataSet* dataSet = FInfoViewDataSet->DataSet();
        return dataSet->Active() && dataSet->RecordCount() > 0 &&
               !GetCurrGridView()->SelectionModel()->currentIndex().isValid();
    };
    if (!needed())
        return;
    QPointer<TInfoViewBaseForm> self(this);
    QMetaObject::invokeMethod(
        this,
        TUIUtils::Guarded([self, needed] {
            // The call is queued, so the page may be gone or a row may have become current by now.
            // Both are tested again before anything is selected.
            if (!self || !needed())
                return;
            self->SyncViewToDataSet();
            if (self->FInfoViewController)
                self->FInfoViewController->OnlySelectFocusedRecord();
            // SyncViewToDataSet silences the selection handlers, so what they would have done is
            // done here by hand: the listeners, the panes and the selection listeners.
            self->DoInfoRecordChanged(nullptr);
            self->ReevaluatePanesVisibility();
            if (self->FSelectionChangedListeners)
                CallListeners(*self->FSelectionChangedListeners);
        }),
        Qt::QueuedConnection);
}

void TInfoViewBaseForm::DoInfoRecordChanged(TObject*)
{
    if (!FInfoRecordOnChangedListeners)
        return;
    CallListeners(*FInfoRecordOnChangedListeners);
}

void TInfoViewBaseForm::DomainDeleted(TDomainObject* AObject)
{
    if (!AObject || !AObject->DomainClassType()->InheritsFrom(TFolder::ClassType()))
        return;
    // Only the group on screen matters. Scopes that do not list a group stay as they are,
    // whichever group was deleted.
    if (FFolderID == NullID || FShowAllInfos || FShowDeletedInfos || FShowInfosByCondition ||
        AObject->Key() != FFolderID)
        return;
    UnbindViews();
    if (FInfoDetailsFrame)
        FInfoDetailsFrame->SetInfoObject(nullptr);
    FdsInfo->SetDataSet(nullptr);
    FInfoViewController->SetInfoViewDataSet(nullptr);
    FInfoViewDataSet.reset();
    // The setting is dropped without being stored. StoreViewSetting then finds nothing to save,
    // and no view is written for a group that no longer exists.
    FViewSetting.reset();
}

// ---------------------------------------------------------------------------------------------
// Refresh, options, close

void TInfoViewBaseForm::DoBeforeRefreshView()
{
    TWorkPageBaseForm::DoBeforeRefreshView();
    // pending input that cannot be saved stops the refresh and stays in edit
    FRefreshRefused = !SafeSaveData();
    if (FRefreshRefused)
        return;
    // The reload that follows reads the setting again from the store, so the current layout must
    // be written first.
    StoreViewSetting();
}

void TInfoViewBaseForm::RefreshView()
{
    // The refusal noted before the refresh is used up here and does not block the next one. The
    // second half covers a row that went into edit after that check, or a call without it.
    if (FRefreshRefused || (FInfoViewDataSet && IsEditing(FInfoViewDataSet->DataSet()) && !SafeSaveData())) {
        FRefreshRefused = false;
        return;
    }
    TWorkPageBaseForm::RefreshView();
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    // Other users may have been added or renamed meanwhile, and the columns work on a copied list
    // of names.
    if (file && file->Active() && file->NetworkMode())
        FillCreatorModifierColumns();
    ReloadView();
}

bool TInfoViewBaseForm::NeedRefreshViewWhenDateChanges()
{
    // The rows can depend on today's date only through the quick filter, so a page without one has
    // nothing to renew.
    return FInfoViewFilterInfo && FInfoViewDataSet;
}

void TInfoViewBaseForm::RefreshViewWhenDateChanges()
{
    if (!SafeSaveData())
        return;
    // The filter's SQL is asked for again, so that conditions relating to the current day are
    // worked out anew. The data set only gets a new filter and is not created again.
    if (FInfoViewFilterInfo)
        SetInfoViewBaseFilter(FInfoViewFilterInfo->GetFilterAsSQL());
}

bool TInfoViewBaseForm::CanProcessDateChangedEventNow()
{
    // Without an edit the date change can be handled at once. With one it must wait until the row
    // passes its check, and a check that throws counts as not passed.
    if (!FInfoViewDataSet || !IsEditing(FInfoViewDataSet->DataSet()))
        return true;
    try {
        QString message;
        return CheckData(message);
    } catch (...) {
        return false;
    }
}

void TInfoViewBaseForm::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    // Each kind of option is handled by itself, so a change of font does not touch an edit in
    // progress.
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okFont))
        ApplyRecordListFont();
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okInfoViewMode)) {
        // a row that cannot be saved keeps its edit and the mode stays
        if (!SafeSaveData())
            return;
        ApplyBrowseMode();
    }
}

bool TInfoViewBaseForm::CheckData(QString& AErrMsg)
{
    AErrMsg.clear();
    // A value still in an open cell editor is not in the data set yet; without this the check
    // would judge the old value.
    PostPendingEditor();
    if (FInfoViewDataSet)
        return FInfoViewDataSet->Check(AErrMsg);
    return true;
}

void TInfoViewBaseForm::SaveData()
{
    // Done first, because it may bring the row into edit, which the test below then sees.
    PostPendingEditor();
    if (FInfoViewDataSet && IsEditing(FInfoViewDataSet->DataSet()))
        FInfoViewDataSet->Save();
}

void TInfoViewBaseForm::PostPendingEditor()
{
    // an open cell editor of a view writes its value
    if (QWidget* focused = QApplication::focusWidget())
        if (isAncestorOf(focused))
            for (TqvGridView* view : {FgrdListMainView, FgrdListCardView}) {
                QAbstractItemView* widget = FgrdList->ViewWidget(view);
                // Moving the focus from the editor to its view makes the editor hand over its
                // value, as it does when the user clicks elsewhere. When the view itself has the
                // focus no editor is open, and nothing is done.
                if (widget->isAncestorOf(focused) && focused != widget)
                    widget->setFocus();
            }
}

bool TInfoViewBaseForm::CloseQuery()
{
    // A page whose pending input cannot be saved refuses to close, and the input stays.
    return SafeSaveData();
}

void TInfoViewBaseForm::AppLanguageChanged()
{
    TWorkPageBaseForm::AppLanguageChanged();
    if (!FCreated)
        return;
    // The table view gets the new captions first, and the cards and the tree copy them from it.
    // Both are passed over while they have no columns of their own.
    InitGridColumns();
    if (FgrdListCardView->ItemCount() > 0)
        TqvCxGridUtils::SyncCaptionsFromTableViewToCardView(FgrdListMainView, FgrdListCardView);
    if (FTreeHasColumns)
        SyncTreeCaptions();
}

void TInfoViewBaseForm::EndLocalize()
{
    TWorkPageBaseForm::EndLocalize();
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    // The creator column's title comes from the texts of the network mode, so it is set again
    // after the base class has put in the localised captions.
    if (FCreatorColumn && file && file->Active() && file->NetworkMode())
        FCreatorColumn->SetCaption(TXoRSStore::Sole()->TitleOfCreatorField());
}

QObject* TInfoViewBaseForm::GetComponentToPrint(bool)
{
    if (GetViewType() == TGridViewType::gvtTree && FTreeList) {
        // A closed node would hide its children in the printout. The tree stays expanded
        // afterwards.
        ExpandAll();
        return FTreeList;
    }
    return FgrdList;
}

void TInfoViewBaseForm::SetActiveControl()
{
    if (GetViewType() == TGridViewType::gvtTree && FTreeList) {
        // A hidden widget cannot take the focus in a useful way, for instance while the page
        // itself is not shown.
        if (FTreeList->isVisible())
            FTreeList->setFocus();
        return;
    }
    QAbstractItemView* widget = FgrdList->ViewWidget(GetCurrGridView());
    if (widget && widget->isVisible())
        widget->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Selection

void TInfoViewBaseForm::AddOnSelectionChangedListener(const TMethod& AListener)
{
    // The listener list is made by FormCreate, so the page has to be created before anything can
    // be added.
    EnsureCreated();
    FSelectionChangedListeners->Add(AListener);
}

void TInfoViewBaseForm::RemoveOnSelectionChangedListener(const TMethod& AListener)
{
    // May be called for a page that was never created; there is nothing to remove then.
    if (FSelectionChangedListeners)
        FSelectionChangedListeners->Remove(AListener);
}

void TInfoViewBaseForm::CheckIfSelectedRecordsDeletedByOtherUser()
{
    if (FInfoViewController)
        FInfoViewController->CheckIfSelectedRecordsDeletedByOtherUser();
}

bool TInfoViewBaseForm::HasSelectedRecord()
{
    return FInfoViewController && FInfoViewController->HasSelectedRecord();
}

int TInfoViewBaseForm::GetSelectedRecordCount()
{
    return FInfoViewController ? FInfoViewController->GetSelectedRecordCount() : 0;
}

TIntegerDynArray TInfoViewBaseForm::GetSelectedRecordIDs()
{
    return FInfoViewController ? FInfoViewController->GetSelectedRecordIDs() : TIntegerDynArray();
}

bool TInfoViewBaseForm::SelectedFocusedRecordOnly()
{
    return FInfoViewController && FInfoViewController->SelectedFocusedRecordOnly();
}

TDomainObjectPtr<TInfoObject> TInfoViewBaseForm::CreateSelectedInfoObject()
{
    // Only the first selected id is used, and an empty pointer means that nothing is selected. The
    // object is a separate one and not the data set's focused object; release hands its ownership
    // to the pointer returned, which belongs to the caller.
    const TIntegerDynArray ids = GetSelectedRecordIDs();
    if (ids.isEmpty())
        return {};
    TDomainObjectPtr<> object = GetInfoClass()->DomainClass()->Create(ids.first(), true);
    return TDomainObjectPtr<TInfoObject>(static_cast<TInfoObject*>(object.release()));
}

void TInfoViewBaseForm::CloseRichViewDialogs()
{
    if (FInfoCommentFrame)
        FInfoCommentFrame->CloseRichViewDialogs();
}

TInfoObject* TInfoViewBaseForm::GetActualFocusedInfoObject()
{
    return FocusedInfoObject();
}

// Called when the grid's current row moves. It takes the data set along, reduces the selection to
// that row where needed, and then tells the listeners and the panes.
void TInfoViewBaseForm::FocusedRecordChanged(int ARow, bool AOnlySelectIt)
{
    if (FReducingSelection)
        return;
    TqvGridView* view = GetCurrGridView();
    // the data set follows the focused row
    if (FInfoViewDataSet && ARow >= 0) {
        try {
            // Skips the move when the data set is on that record already, as happens when the grid
            // is following the data set.
            if (FInfoViewDataSet->DataSet()->RecNo() - 1 != ARow)
                view->DataController()->GotoRecord(ARow);
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
            // The data set may refuse to leave its record, for instance when the pending row
            // cannot be saved. The grid then goes back, so that both stand on the same record.
            SyncViewToDataSet();
            return;
        }
    }
    bool reduced = false;
    if (AOnlySelectIt) {
        // The live keyboard state is joined with the modifiers eventFilter noted at the last
        // press, so Ctrl or Shift is respected if either source has it.
        const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers() | FInputModifiers;
        const QList<int> selected = view->SelectedRecordIndexes();
        // Acts only when the new row is not selected yet and at most one other is. With rows 2, 3
        // and 4 selected, a move to row 7 leaves the selection alone.
        if (!selected.contains(ARow) && !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) &&
            selected.size() <= 1) {
            // deferred, as the grid is still handling the move
            reduced = true;
            QPointer<TInfoViewBaseForm> self(this);
            QMetaObject::invokeMethod(
                this,
                TUIUtils::Guarded([self, ARow, view] {
                    if (self && self->GetCurrGridView() == view)
                        self->SelectOnlyRecord(ARow);
                }),
                Qt::QueuedConnection);
        }
    }
    DoInfoRecordChanged(nullptr);
    // A queued SelectOnlyRecord updates the panes itself. Doing it here as well would make them
    // flicker, since the selection is not settled yet.
    if (!reduced)
        ReevaluatePanesVisibility();
}

void TInfoViewBaseForm::SelectOnlyRecord(int ARow)
{
    TqvGridView* view = GetCurrGridView();
    TqvGridDataModel* model = view->DataController();
    // The call was queued, and rows may have gone since.
    if (ARow < 0 || ARow >= model->rowCount())
        return;
    // Silences the page's own handlers, so the panes and the selection listeners are called
    // explicitly afterwards, once and with the final selection.
    FReducingSelection = true;
    view->SelectionModel()->select(model->index(ARow, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FReducingSelection = false;
    ReevaluatePanesVisibility();
    if (FSelectionChangedListeners)
        CallListeners(*FSelectionChangedListeners);
}

void TInfoViewBaseForm::SelectionChanged()
{
    if (FReducingSelection)
        return;
    // The full layout is done only when the answer changes. Growing a selection from two to five
    // records leaves the panes as they are.
    if (CanShowPanes() != FLastCanShowDetailsCommentCtrls)
        ApplyPaneLayout(true);
}

bool TInfoViewBaseForm::CanShowPanes()
{
    // The panes describe the focused record, so they show only while that one record is the whole
    // selection.
    return FInfoViewController && FInfoViewController->SelectedFocusedRecordOnly();
}

void TInfoViewBaseForm::ReevaluatePanesVisibility()
{
    if (!FViewSetting)
        return;
    const bool canShow = CanShowPanes();
    // Visibility is right already, so the widgets are not touched and only the background may need
    // a new colour.
    if (canShow == FLastCanShowDetailsCommentCtrls) {
        // the selection may have gone from several records to none
        ColourPanel(FpnlDetailsComment, PanesColor(canShow));
        return;
    }
    FLastCanShowDetailsCommentCtrls = canShow;
    // Painting is held while both panes change, or the user would see them disappear one after the
    // other.
    TqvUpdatesLock lock(WindowToLock(this, true));
    TGeneralViewSetting* general = FViewSetting->GeneralViewSettingObj();
    // A pane shows only if the selection permits it and the user has switched it on.
    FpnlDetails->setVisible(canShow && general->ShowDetails());
    FpnlComment->setVisible(canShow && general->ShowComment());
    ColourPanel(FpnlDetailsComment, PanesColor(canShow));
}

QColor TInfoViewBaseForm::PanesColor(bool ACanShow)
{
    // without the panes it is grey only while records are selected (several,
    // or one that is not the focused one); nothing selected keeps the colour
    const bool selected = FInfoViewController && FInfoViewController->GetSelectedRecordCount() > 0;
    return ACanShow || !selected ? palette().color(QPalette::Base) : MediumGrey;
}

// ---------------------------------------------------------------------------------------------
// Panes

int TInfoViewBaseForm::PanesAreaHeight() const
{
    return height() - SearchPaneHeight();
}

void TInfoViewBaseForm::ApplyPaneLayout(bool ALockWindow)
{
    // Re-entry is common: applying the layout resizes widgets, and ApplyViewSetting, called below,
    // calls this method again. The inner call returns, and the outer one finishes the job.
    if (FApplyingLayout)
        return;
    FApplyingLayout = true;
    // A local object clears the flag on every way out. If it stayed set after an exception, the
    // panes would never be arranged again.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FApplyingLayout};
    // A page whose native window does not exist yet has nothing on screen to hold still, so no
    // lock is taken for it.
    TqvUpdatesLock lock(WindowToLock(this, ALockWindow && testAttribute(Qt::WA_WState_Created)));
    // The first layout may be asked for before a scope was shown. The setting is then loaded and
    // applied, and the rest goes on with it.
    if (!FViewSetting) {
        LoadViewSetting();
        ApplyViewSetting();
    }
    TGeneralViewSetting* general = FViewSetting->GeneralViewSettingObj();
    // Without a data set no selection can exist, and the panes are shown empty as the user has
    // arranged them.
    const bool canShow = CanShowPanes() || !FInfoViewDataSet;
    FLastCanShowDetailsCommentCtrls = canShow;
    const bool details = general->ShowDetails();
    const bool comment = general->ShowComment();
    if (details || comment) {
        FpnlDetailsComment->show();
        // The height is divided after the panel is shown, as a splitter gives a hidden child no
        // space.
        ApplyListSplit();
        if (details && !comment) {
            FpnlComment->hide();
            FpnlDetails->setVisible(canShow);
        } else if (details && comment) {
            // the comment to the right of the details when they are at the left
            FspltrDetails->insertWidget(general->ShowDetailsAtLeft() ? 0 : 1, FpnlDetails);
            // Comes after the panes are in their order, because the split looks up which of them
            // stands first.
            ApplyDetailsSplit();
            FpnlDetails->setVisible(canShow);
            FpnlComment->setVisible(canShow);
        } else {
            FpnlDetails->hide();
            FpnlComment->setVisible(canShow);
        }
    } else {
        // With both panes switched off the whole lower area goes, and the list gets its height.
        FpnlDetailsComment->hide();
    }
    ColourPanel(FpnlDetailsComment, PanesColor(canShow));
}

void TInfoViewBaseForm::ApplyListSplit()
{
    if (!FViewSetting)
        return;
    // The zero is right for the search pane, since PanesAreaHeight has taken its height off
    // already.
    const int panesHeight = TInfoViewPaneLayout::PanesHeight(
        PanesAreaHeight(), 0, FViewSetting->GeneralViewSettingObj()->DetailsCommentHeightPercent());
    // A page of 480 without a search pane and 30 percent gives panes of 144. A splitter 479 high
    // with a handle of 4 leaves 475, so the list gets 331.
    const int total = FspltrList->height() - FspltrList->handleWidth();
    FspltrList->setSizes({qMax(total - panesHeight, 0), panesHeight});
}

void TInfoViewBaseForm::ApplyDetailsSplit()
{
    if (!FViewSetting)
        return;
    const TGeneralViewSetting* general = FViewSetting->GeneralViewSettingObj();
    // the splitter's own width: the panes' panel may not have been laid out
    // yet when the page got its size while hidden
    const int total = FspltrDetails->width();
    const int commentWidth = TInfoViewPaneLayout::CommentWidth(total, SplitterWidth, general->CommentWidthPercent());
    // A width of 640 at 30 percent gives the comment 191 and leaves 445 for the details. The
    // larger part follows the pane and not the place, so the sizes are swapped when the comment
    // stands first.
    const int rest = qMax(total - SplitterWidth - commentWidth, 0);
    FspltrDetails->setSizes(FspltrDetails->indexOf(FpnlDetails) == 0 ? QList<int>{rest, commentWidth}
                                                                     : QList<int>{commentWidth, rest});
}

void TInfoViewBaseForm::ListSplitterMoved()
{
    // The share is taken only from a layout that shows the panes; a hidden panel or a page without
    // height would give a meaningless number or a division by zero.
    if (!FInfoViewDataSet || !FViewSetting || FpnlDetailsComment->isHidden() || PanesAreaHeight() <= 0)
        return;
    // The opposite of ApplyListSplit: panes 120 high in an area of 480 store 25 percent.
    FViewSetting->GeneralViewSettingObj()->SetDetailsCommentHeightPercent(FpnlDetailsComment->height() * 100.0 /
                                                                          PanesAreaHeight());
}

void TInfoViewBaseForm::DetailsSplitterMoved()
{
    // With one pane hidden the other fills the splitter, and its width says nothing about the
    // share between them.
    if (!FInfoViewDataSet || !FViewSetting || FpnlDetails->isHidden() || FpnlComment->isHidden())
        return;
    const int available = FspltrDetails->width() - SplitterWidth;
    if (available <= 0)
        return;
    // Mirrors CommentWidth: a comment 159 wide in a splitter of 640 is 159 of 636, which stores 25
    // percent.
    FViewSetting->GeneralViewSettingObj()->SetCommentWidthPercent(FpnlComment->width() * 100.0 / available);
}

// The setting is changed first and the screen follows from it in ApplyPaneLayout. Nothing is
// written to the store here; that happens with the next StoreViewSetting. The other two pane
// commands work the same way.
void TInfoViewBaseForm::ToggleShowDetails()
{
    EnsureCreated();
    UpdateGeneralViewSetting();
    if (!FViewSetting)
        LoadViewSetting();
    TGeneralViewSetting* general = FViewSetting->GeneralViewSettingObj();
    general->SetShowDetails(!general->ShowDetails());
    ApplyPaneLayout(true);
}

void TInfoViewBaseForm::ToggleShowComment()
{
    EnsureCreated();
    UpdateGeneralViewSetting();
    if (!FViewSetting)
        LoadViewSetting();
    TGeneralViewSetting* general = FViewSetting->GeneralViewSettingObj();
    general->SetShowComment(!general->ShowComment());
    ApplyPaneLayout(true);
}

void TInfoViewBaseForm::ShowDetailsAtLeft(bool AShowAtLeft)
{
    EnsureCreated();
    UpdateGeneralViewSetting();
    if (!FViewSetting)
        LoadViewSetting();
    FViewSetting->GeneralViewSettingObj()->SetShowDetailsAtLeft(AShowAtLeft);
    ApplyPaneLayout(true);
}

void TInfoViewBaseForm::SetShowDetailsFieldRange(int AShowFieldRange)
{
    if (auto* pane = qobject_cast<TInfoAllFieldsFrame*>(FInfoDetailsFrame))
        pane->SetShowFieldRange(AShowFieldRange);
}

void TInfoViewBaseForm::GetShowInfoFieldRangeTypes(TStringList& ARangeTypes)
{
    if (auto* pane = qobject_cast<TInfoAllFieldsFrame*>(FInfoDetailsFrame))
        pane->GetShowInfoFieldRangeTypes(ARangeTypes);
}

bool TInfoViewBaseForm::CurrShowInfoFieldRangeIs(int AShowFieldRange)
{
    if (auto* pane = qobject_cast<TInfoAllFieldsFrame*>(FInfoDetailsFrame))
        return pane->ShowFieldRange() == AShowFieldRange;
    // A page without the all-fields pane has no ranges to choose from and counts as being at range
    // 0.
    return AShowFieldRange == 0;
}

void TInfoViewBaseForm::resizeEvent(QResizeEvent* AEvent)
{
    TWorkPageBaseForm::resizeEvent(AEvent);
    // Before a setting is loaded there are no shares to apply. The window is not locked, as it is
    // being repainted for the resize anyway.
    if (FViewSetting)
        ApplyPaneLayout(false);
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

bool TInfoViewBaseForm::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A page made and sized while hidden lays its panes out only as it is
    // shown: each splitter takes the stored share again once it has its own
    // size, and at every size after (the user's drag stores a new share).
    if (AEvent->type() == QEvent::Resize && FViewSetting && (AWatched == FspltrList || AWatched == FspltrDetails)) {
        const TGeneralViewSetting* general = FViewSetting->GeneralViewSettingObj();
        // Each splitter is set only when it divides something: the upper one needs at least one
        // pane, the lower one both.
        if (AWatched == FspltrList && (general->ShowDetails() || general->ShowComment()))
            ApplyListSplit();
        else if (AWatched == FspltrDetails && general->ShowDetails() && general->ShowComment())
            ApplyDetailsSplit();
    }
    for (TqvGridView* view : {FgrdListMainView, FgrdListCardView}) {
        QAbstractItemView* widget = FgrdList->ViewWidget(view);
        if (AWatched == widget->viewport()) {
            if (AEvent->type() == QEvent::MouseButtonDblClick) {
                auto* mouse = static_cast<QMouseEvent*>(AEvent);
                // With Shift, Ctrl or Alt held the double click belongs to the view's own
                // selection handling and is passed on.
                const bool plain = !(mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
                if (mouse->button() == Qt::LeftButton && plain) {
                    const QModelIndex index = widget->indexAt(mouse->position().toPoint());
                    try {
                        // A double click on empty space inserts a record and one on a record opens
                        // it, each only if the page allows it at the moment.
                        if (!index.isValid()) {
                            if (CanInsertInfo())
                                DoInsertInfo();
                        } else if (CanEditInfo()) {
                            DoEditInfo();
                        }
                    } catch (...) {
                        TUIUtils::HandleException(std::current_exception());
                    }
                    // The event ends here even when neither command was allowed, so the view does
                    // not treat the double click in its own way too.
                    return true;
                }
            } else if (AEvent->type() == QEvent::MouseButtonPress) {
                // Remembered for FocusedRecordChanged, which runs while the view handles this
                // press.
                FInputModifiers = static_cast<QMouseEvent*>(AEvent)->modifiers();
                QPointer<QAbstractItemView> target(widget);
                // Queued, so the view deals with the press first and may open a cell editor. The
                // focus is then moved only if neither the view nor something inside it has it.
                QMetaObject::invokeMethod(this, TUIUtils::Guarded([target] {
                                              // (a cell editor open in the view keeps the focus)
                                              const QWidget* focus = QApplication::focusWidget();
                                              if (target && target->isVisible() && !target->hasFocus() &&
                                                  !(focus && target->isAncestorOf(focus)))
                                                  target->setFocus();
                                          }),
                                          Qt::QueuedConnection);
            }
        } else if (AWatched == widget && AEvent->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            // Keyboard moves through the list need the same record of modifiers as mouse presses.
            FInputModifiers = key->modifiers();
            const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
            // Escape drops the edit a row kept (a value that could not be saved)
            if (key->key() == Qt::Key_Escape && plain && FInfoViewDataSet && IsEditing(FInfoViewDataSet->DataSet())) {
                // The key is used up only when a row is in edit; otherwise Escape goes on to the
                // view and the window.
                CancelEditedRow();
                return true;
            }
            // Only the bare key deletes. The event is used up even after an error was shown, so it
            // cannot trigger anything further.
            if (key->key() == Qt::Key_Delete && plain && CanDeleteInfo()) {
                try {
                    DoDeleteInfo();
                } catch (...) {
                    TUIUtils::HandleException(std::current_exception());
                }
                return true;
            }
        }
    }
    return TWorkPageBaseForm::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------------------------------------
// Browse mode

bool TInfoViewBaseForm::IsBrowseMode() const
{
    // Deleted records are read-only whatever the file's option says.
    if (FShowDeletedInfos)
        return true;
    // For other scopes the mode is an option of the open file; without a file or its options the
    // page is not in browse mode.
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (!file || !file->Active())
        return false;
    TFileOptions* options = TFileOptions::Sole(false);
    if (!options)
        return false;
    TGeneralFileOptions* general = options->GeneralFileOptionsObj();
    return general && general->InfoViewMode() == TInfoViewMode::ivmBrowse;
}

bool TInfoViewBaseForm::CanEditCells() const
{
    if (FReadOnly)
        return false;
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    // The rights are asked only for an open file. The mode comes first, since browsing excludes
    // editing for every user.
    return !file || !file->Active() || TUserRights::CanEditData();
}

void TInfoViewBaseForm::ApplyBrowseMode()
{
    const bool readOnly = IsBrowseMode();
    // Has to be stored before CanEditCells is asked, as that reads it.
    FReadOnly = readOnly;
    // the view's own switch: each column keeps whether it may be edited at all
    const bool editable = CanEditCells();
    const QAbstractItemView::EditTriggers triggers =
        editable ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                 : QAbstractItemView::NoEditTriggers;
    for (TqvGridView* view : {FgrdListMainView, FgrdListCardView}) {
        view->SetEditing(editable);
        // The triggers are set for table views only; in the cards an editor opens through the slow
        // click, which asks CanEditCells itself.
        if (view->IsTableView())
            FgrdList->ViewWidget(view)->setEditTriggers(triggers);
    }
    // The tree's columns and widget exist only on pages that called CreateTreeList, but they
    // follow the same switch as the grid.
    if (FTreeColumns)
        FTreeColumns->SetEditing(editable);
    if (FTreeList)
        FTreeList->setEditTriggers(triggers);
    if (FInfoDetailsFrame)
        FInfoDetailsFrame->SetReadOnly(readOnly);
    if (FInfoCommentFrame)
        FInfoCommentFrame->SetReadOnly(readOnly);
}

bool TInfoViewBaseForm::AcceptCellValue(const TqvGridItem* AItem, const QVariant& AValue)
{
    // Only the field holding the record's name is checked; the other fields may be emptied freely
    // here. The comparison ignores letter case, as field names do.
    if (!AItem || AItem->FieldName().compare(GetInfoClass()->GetNameFieldName(), Qt::CaseInsensitive) != 0)
        return true;
    // A name made up of blanks alone is as good as empty and is refused too.
    if (!AValue.isNull() && !AValue.toString().trimmed().isEmpty())
        return true;
    QString caption = AItem->Caption();
    // The caption may mark a shortcut letter, so \"&Subject\" has to appear in the message as
    // \"Subject\".
    caption.remove(QLatin1Char('&'));
    TMsgBoxUtils::ShowInfo(Format(TqvRSStore::Sole()->FieldCannotBeNullFmt(), caption), this);
    return false;
}

void TInfoViewBaseForm::SaveEditedRow()
{
    // Called after a cell's value has changed, by the grid directly and by the tree through a
    // queued call. A row saved in the meantime is no longer in edit and is left alone.
    if (!FInfoViewDataSet || !IsEditing(FInfoViewDataSet->DataSet()))
        return;
    // a check that fails shows its message and aborts silently, a save the
    // database refuses is shown; either way the row keeps its edit and the
    // value typed
    try {
        FInfoViewDataSet->Save();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TInfoViewBaseForm::CancelEditedRow()
{
    if (!FInfoViewDataSet || !IsEditing(FInfoViewDataSet->DataSet()))
        return;
    // the values typed go; a cell's edit touches nothing beside the row
    try {
        // Cancel puts the row's stored values back, which is what Escape in the list asks for.
        FInfoViewDataSet->DataSet()->Cancel();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

// ---------------------------------------------------------------------------------------------
// Virtual operations with base behaviour

void TInfoViewBaseForm::GetDefaultImportFont(QFont& AFont) { AFont = QApplication::font("QMenu"); }

// Throws the card lines away and copies them from the table view. The whole exchange is one
// update, so the half-filled view is not shown.
void TInfoViewBaseForm::RecreateCardView()
{
    TqvGridViewUpdate update(FgrdListCardView);
    FgrdListCardView->ClearItems();
    TqvCxGridUtils::CopyFieldsFromTableViewToCardView(FgrdListMainView, FgrdListCardView);
    QAbstractItemView* widget = FgrdList->ViewWidget(FgrdListCardView);
    const bool mayDrag = TUserRights::CanEditData();
    widget->setDragEnabled(mayDrag);
}

void TInfoViewBaseForm::ApplyRecordListFont()
{
    const QFont font = TOptionsForms::RecordListFont(FgrdList->font());
    FgrdList->setFont(font);
    // The tree is no part of the grid widget and would not inherit the grid's font.
    if (FTreeList)
        FTreeList->setFont(font);
}

// Sets captions and abilities for the well-known columns, as far as this page has them. It runs
// again after a change of language, so it replaces texts and display functions instead of adding
// to them.
void TInfoViewBaseForm::InitGridColumns()
{
    TqvCxGridTableViewWrapper* wrapper = TqvCxGridManager::GetTableViewWrapper(FgrdListMainView);
    const QString view = FgrdListMainView->Name();
    const TXoRSStore* texts = TXoRSStore::Sole();
    if (TqvGridItem* icon = FgrdListMainView->FindItemByName(view + QStringLiteral("Icon"))) {
        wrapper->SetQvAlternateCaption(icon, texts->Icon());
        // The icon column can be shown only in the table, so it is withdrawn from both the cards
        // and the tree.
        wrapper->SetAvailableInCardView(icon, false);
        wrapper->SetAvailableInTreeList(icon, false);
    }
    if (TqvGridItem* attachment = FgrdListMainView->FindItemByName(view + QStringLiteral("C_AttachmentFlag"))) {
        wrapper->SetQvAlternateCaption(attachment, texts->AttachmentFlag());
        wrapper->SetAvailableInCardView(attachment, false);
    }
    if (TqvGridItem* name = FgrdListMainView->GetItemByFieldName(GetInfoClass()->GetNameFieldName()))
        wrapper->SetIsCaptionRowInCardView(name, true);
    if (TqvGridItem* priority = FgrdListMainView->FindItemByName(view + QStringLiteral("C_Priority"))) {
        QString caption = texts->Importance();
        // The page may put its own caption in place of the general one here.
        GetPriorityColumnCaption(caption);
        wrapper->SetQvAlternateCaption(priority, caption);
        // the priorities' names in the current language
        TXoImageComboItems items;
        TPriorityUtils::FillPriorityList(items);
        QHash<int64_t, QString> names;
        for (const TXoImageComboItem& item : items.Items)
            names.insert(item.Value, item.Description);
        // The names are copied into the function, so a change of language reaches the cells only
        // because this method runs again. A value without a name shows as its number.
        priority->OnGetDisplayText = [names](const QVariant& AValue) -> QString {
            return AValue.isNull() ? QString() : names.value(AValue.toLongLong(), AValue.toString());
        };
        // edited in place from the same list as in the record editor
        priority->SetLookupItems(LookupItemsOf(items));
    }
}

TqvGridLookupItems TInfoViewBaseForm::LookupItemsOf(const TXoImageComboItems& AItems)
{
    TqvGridLookupItems result;
    for (const TXoImageComboItem& item : AItems.Items)
        result.append({QVariant(static_cast<qlonglong>(item.Value)), item.Description});
    return result;
}

void TInfoViewBaseForm::ShowAttachmentFlagAsPicture(TqvGridItem* AColumn)
{
    if (!AColumn)
        return;
    // The text is blanked so that the cell shows just the icon, which appears for a value other
    // than null and 0.
    AColumn->OnGetDisplayText = [](const QVariant&) { return QString(); };
    AColumn->OnGetDisplayIcon = [](const QVariant& AValue) {
        return !AValue.isNull() && AValue.toInt() != 0 ? AttachmentIcon() : QIcon();
    };
}

void TInfoViewBaseForm::GetPriorityColumnCaption(QString& AText)
{
    AText = TXoRSStore::Sole()->Importance();
}

TqvGridView* TInfoViewBaseForm::GetTableView() const
{
    return FgrdListMainView;
}

TqvDBTreeList* TInfoViewBaseForm::GetTreeList() const
{
    return FTreeList;
}

void TInfoViewBaseForm::SetListPopupMenu(QMenu* Value)
{
    FListPopupMenu = Value;
    for (TqvGridView* view : {FgrdListMainView, FgrdListCardView}) {
        QAbstractItemView* widget = FgrdList->ViewWidget(view);
        // The custom policy makes the widget send the signal that opens the menu. Without a menu
        // the default handling is put back.
        widget->setContextMenuPolicy(Value ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    }
    if (FTreeList) {
        FTreeList->setContextMenuPolicy(Value ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
        // The signal is connected once only. A second call with another menu would otherwise open
        // the popup twice; the handler reads the current menu, so it needs no new connection.
        if (Value && !FTreeMenuConnected) {
            FTreeMenuConnected = true;
            TUIUtils::ConnectGuarded(FTreeList, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
                if (FListPopupMenu) {
                    if (TInfoViewLabelMenu* labels = LabelMenuOf(*this))
                        labels->JoinForOnePopup(FListPopupMenu);
                    FListPopupMenu->popup(FTreeList->viewport()->mapToGlobal(APos));
                }
            });
        }
    }
}

TInfoViewBaseForm::TInfoCommentFrameClass TInfoViewBaseForm::GetInfoCommentFrameClass()
{
    // Answers a function that makes the frame and not the frame itself, because the parent panel
    // is known only to FormCreate.
    return [](QWidget* AOwner) -> TInfoCommentFrame* {
        return TqvBaseFrame::Create<TInfoRichViewEditCommentFrame>(AOwner);
    };
}

void TInfoViewBaseForm::InitInfoDetailsFrame() {}

// ---------------------------------------------------------------------------------------------
// View modes

TGridViewType TInfoViewBaseForm::GetViewType() const
{
    // The type is not stored but read from the widgets. isHidden is used and not isVisible, since
    // on a page not yet shown the tree is invisible even when it is the chosen view.
    if (FTreeList && !FTreeList->isHidden())
        return TGridViewType::gvtTree;
    if (FgrdList->ActiveView() == FgrdListCardView)
        return TGridViewType::gvtCard;
    return TGridViewType::gvtTable;
}

TqvGridView* TInfoViewBaseForm::GetCurrGridView() const
{
    // While the tree is shown this answers the grid view that was active before it, and not
    // nullptr.
    return FgrdList->ActiveView() == FgrdListCardView ? FgrdListCardView : FgrdListMainView;
}

TCardLayoutDirection TInfoViewBaseForm::GetCardLayoutDirection() const
{
    return TqvCxGridUtils::GetCardLayoutDirection(FgrdListCardView->LayoutDirection());
}

void TInfoViewBaseForm::SetCardLayoutDirection(TCardLayoutDirection AValue)
{
    TqvGridViewUpdate update(FgrdListCardView);
    FgrdListCardView->SetLayoutDirection(TqvCxGridUtils::GetCxCardLayoutDirection(AValue));
}

QString TInfoViewBaseForm::GetGridViewSetting()
{
    EnsureCreated();
    TGridViewSetting setting(QString(), TGridViewCustomizer::GetGridViewSetting<TcxGridViewCustomizer>(FgrdList));
    // The default type comes from the record class: kinds that can form a tree start as a tree,
    // the others as a table.
    setting.SetGridViewType(GetInfoClass()->CanShowAsTreeView() ? TGridViewType::gvtTree : TGridViewType::gvtTable);
    return setting.AsString();
}

void TInfoViewBaseForm::ExpandAll()
{
    if (FTreeList)
        FTreeList->expandAll();
}

void TInfoViewBaseForm::CollapseAll()
{
    if (FTreeList)
        FTreeList->collapseAll();
}

void TInfoViewBaseForm::ShowGrid(bool AShow)
{
    FgrdList->setVisible(AShow);
    // The grid and the tree are never shown together, which GetViewType relies on.
    if (FTreeList)
        FTreeList->setVisible(!AShow);
}

void TInfoViewBaseForm::SetViewType(TGridViewType AGridViewType)
{
    // Switches between table, cards and tree. Pending input is saved first, the layout is carried
    // over by way of the table view, and the view left loses its data while the new one is bound.
    // At the end the panes and listeners are told, even if the type stayed the same.
    EnsureCreated();
    // Taken before anything is hidden, as hiding the focused widget moves the focus away. At the
    // end it goes to the new view if the list had it.
    const bool hadFocus = TUIUtils::WinControlIsActive(FpnlList);
    const TGridViewType previous = GetViewType();
    SaveData();
    UpdateGeneralViewSetting();
    if (AGridViewType == TGridViewType::gvtAuto)
        AGridViewType = TGridViewType::gvtTable;
    // A page that never made a tree list shows a table instead.
    if (AGridViewType == TGridViewType::gvtTree && !FTreeList)
        AGridViewType = TGridViewType::gvtTable;
    if (AGridViewType == TGridViewType::gvtTree) {
        FgrdList->SetDomainDataSet(nullptr);
        // The first switch creates the tree's columns from the table view; later ones only carry
        // over order, width and sorting, so the tree's columns stay the same objects.
        if (FTreeHasColumns) {
            TqvCxGridUtils::SyncLayoutFromTableViewToTreeList(FgrdListMainView, FTreeColumns);
        } else {
            TqvCxGridUtils::CopyFieldsFromTableViewToTreeList(FgrdListMainView, FTreeColumns);
            FTreeHasColumns = true;
        }
        // From here on GetViewType answers tree, and the creation of the data set below depends on
        // that.
        ShowGrid(false);
        SetTreeList(*FInfoViewController, FTreeList);
        // The data set's class can differ between the tree and the grid, so it is made again on
        // entering the tree, but not when the tree was shown already.
        if (FInfoViewDataSet && previous != TGridViewType::gvtTree) {
            CreateInfoViewDataSet();
        }
        BuildTreeModel();
    } else {
        // Must run before the cards are filled, since they copy their layout from the table view.
        if (previous == TGridViewType::gvtTree && FTreeHasColumns)
            SyncTreeLayoutToTableView();
        if (FTreeModel)
            FTreeModel->clear();
        if (AGridViewType == TGridViewType::gvtCard) {
            // As with the tree, the cards are created once and afterwards only brought in line
            // with the table view.
            if (FgrdListCardView->ItemCount() > 0)
                TqvCxGridUtils::SyncLayoutFromTableViewToCardView(FgrdListMainView, FgrdListCardView);
            else
                TqvCxGridUtils::CopyFieldsFromTableViewToCardView(FgrdListMainView, FgrdListCardView);
            FgrdListMainView->DataController()->SetDomainDataSet(nullptr);
            FgrdList->SetActiveView(FgrdListCardView);
        } else {
            FgrdListCardView->DataController()->SetDomainDataSet(nullptr);
            FgrdList->SetActiveView(FgrdListMainView);
        }
        ShowGrid(true);
        SetGridView(*FInfoViewController, GetCurrGridView());
        if (FInfoViewDataSet) {
            // Leaving the tree needs the grid's kind of data set again; between table and cards
            // the same one is kept.
            if (previous == TGridViewType::gvtTree)
                CreateInfoViewDataSet();
            GetCurrGridView()->DataController()->SetDomainDataSet(FInfoViewDataSet.get());
            TqvCxGridUtils::AutoSetGridModeProperty(GetCurrGridView()->DataController(),
                                                    FInfoViewDataSet->DataSet()->RecordCount());
            const int32_t last =
                FViewSetting ? FViewSetting->GeneralViewSettingObj()->LastSelectedRecordID() : NullID;
            // A fresh data set starts at its first record, so the last one the user had is looked
            // up before the view follows.
            if (last != NullID)
                FInfoViewDataSet->LocateKey(last);
            SyncViewToDataSet();
            FInfoViewController->OnlySelectFocusedRecord();
        }
    }
    if (FInfoViewDataSet && FInfoDetailsFrame)
        FInfoDetailsFrame->SetInfoObject(FocusedInfoObject());
    DoInfoRecordChanged(nullptr);
    // Set to the opposite of the truth on purpose. ReevaluatePanesVisibility returns early when
    // nothing seems to have changed, and this makes it set both panes again.
    FLastCanShowDetailsCommentCtrls = !CanShowPanes();
    ReevaluatePanesVisibility();
    if (hadFocus)
        SetActiveControl();
}

bool TInfoViewBaseForm::CustomizeCurrView()
{
    EnsureCreated();
    const bool hadFocus = TUIUtils::WinControlIsActive(FpnlList);
    // The dialog works on the setting object, so what the user has changed on screen is put into
    // it first.
    StoreViewSetting();
    if (!FViewSetting)
        return false;
    // The dialog calls back to apply the setting to the page, which shows its effect on the real
    // list.
    const bool result = TCustomizeInfoViewForm::Execute(
        FViewSetting.get(), FGridViewCustomizer.get(), [this] { ApplyViewSetting(); }, nullptr);
    if (result) {
        // The customiser changes the table view, and the tree has to take over the result.
        if (FTreeList && FTreeHasColumns)
            TqvCxGridUtils::SyncLayoutFromTableViewToTreeList(FgrdListMainView, FTreeColumns);
        if (GetViewType() == TGridViewType::gvtCard) {
            // Saved before the cards are rebuilt, because LoadViewSetting reads the setting from
            // the store again and would otherwise bring back the old one.
            StoreViewSetting();
            RecreateCardView();
            FgrdListCardView->DataController()->SetDomainDataSet(FInfoViewDataSet.get());
            LoadViewSetting();
            ApplyViewSetting();
        }
    }
    if (hadFocus)
        SetActiveControl();
    return result;
}

bool TInfoViewBaseForm::SetShowFields()
{
    EnsureCreated();
    StoreViewSetting();
    if (!FViewSetting)
        return false;
    const bool result =
        TCustomizeGridColumnsForm::Execute(FViewSetting->GridViewSettingObj(), FGridViewCustomizer.get(), nullptr);
    // As after the full customiser, the tree copies the new choice of columns from the table view.
    // The cards are not touched here.
    if (result && FTreeList && FTreeHasColumns)
        TqvCxGridUtils::SyncLayoutFromTableViewToTreeList(FgrdListMainView, FTreeColumns);
    return result;
}

// ---------------------------------------------------------------------------------------------
// The tree list

TqvDBTreeList* TInfoViewBaseForm::CreateTreeList()
{
    // Made once; later calls answer the same tree list, so a page may call this freely.
    if (FTreeList)
        return FTreeList;
    FTreeColumns = new TqvGridView(TqvGridViewKind::gvkTreeList, QStringLiteral("tlList"), this);
    FTreeList = new TqvDBTreeList(FpnlList);
    FTreeList->setObjectName(QStringLiteral("tlList"));
    FTreeList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTreeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTreeList->SetKeyFieldName(QStringLiteral("C_ID"));
    // Hidden at first, so GetViewType goes on answering one of the grid types until SetViewType
    // shows the tree.
    FTreeList->hide();
    FpnlList->layout()->addWidget(FTreeList);
    auto* treeModel = new TInfoTreeItemModel(this);
    // The model knows nothing of records or rights. It asks the page whether a cell may be edited
    // and hands typed values to it.
    treeModel->OnCanEdit = [this](const QModelIndex& AIndex) { return TreeCellEditable(AIndex); };
    treeModel->OnSetValue = [this](const QModelIndex& AIndex, const QVariant& AValue) {
        return SetTreeCellValue(AIndex, AValue);
    };
    FTreeModel = treeModel;
    FTreeList->setModel(FTreeModel);
    // a cell opens its editor on a deliberate slow click, as in the table view
    auto* clicks = new TqvSlowClickEditing(FTreeList);
    clicks->SetCanEdit([this](const QModelIndex&) { return CanEditCells(); });
    // cells edited in place as in the table view (the proxy of the tree's
    // sorting passes each cell's column on)
    FTreeList->setItemDelegate(
        new TqvGridEditDelegate([this](const QModelIndex& AIndex) { return TreeCellItem(AIndex); },
                                [this](const QModelIndex& AIndex) { return TreeCellField(AIndex); }, FTreeList));
    TUIUtils::ConnectGuarded(FTreeList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& ACurrent) { TreeCurrentChanged(ACurrent); });
    TUIUtils::ConnectGuarded(FTreeList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The same rule as for the grid's selection: a new layout only when the panes may now show
        // and could not before, or the reverse.
        if (!FReducingSelection && CanShowPanes() != FLastCanShowDetailsCommentCtrls)
            ApplyPaneLayout(true);
    });
    // a row posted (a check image clicked, a pane's edit saved) shows its new values in the tree
    FdsInfo->SetOnStateChange([this](TDataSource* ASource) {
        TDataSet* dataSet = ASource->DataSet();
        // Only a return to browsing means that a row was saved or cancelled. While a row is in
        // edit the nodes must stay, as an editor may be open on one of them.
        if (!dataSet || dataSet->State() != TDataSetState::dsBrowse || FBuildingTree ||
            GetViewType() != TGridViewType::gvtTree)
            return;
        const int32_t focused = FocusedInfoObject() ? FocusedInfoObject()->Key() : NullID;
        BuildTreeModel();
        SelectTreeNode(focused);
    });
    QHeaderView* header = FTreeList->header();
    header->setSectionsMovable(true);
    header->setStretchLastSection(false);
    TUIUtils::ConnectGuarded(header, &QHeaderView::sectionResized, this, [this] {
        // The header also signals while ApplyTreeLayout is moving its sections. Reading the layout
        // in the middle of that would overwrite the columns' real order and widths.
        if (!FApplyingTreeLayout)
            ReadTreeLayout();
    });
    TUIUtils::ConnectGuarded(header, &QHeaderView::sectionMoved, this, [this] {
        if (!FApplyingTreeLayout)
            ReadTreeLayout();
    });
    return FTreeList;
}

// Makes all nodes anew from the data set: it reads keys and parents, sorts the rows into children
// and roots, and adds the nodes from the top down. Nodes and indexes held from before are invalid
// afterwards. The selection is lost, so callers select the focused key again.
void TInfoViewBaseForm::BuildTreeModel()
{
    if (!FTreeList)
        return;
    // Both flags stay set to the end. The first keeps the vanishing current node from moving the
    // data set, the second keeps changes in the data set from starting this again.
    FReducingSelection = true;
    FBuildingTree = true;
    // the records the user opened stay open in the new nodes
    QSet<int32_t> expanded;
    for (const QModelIndex& node : TreeNodes())
        if (FTreeList->isExpanded(node))
            expanded.insert(KeyOfNode(node));
    FTreeModel->clear();
    const std::vector<TqvGridItem*>& columns = FTreeColumns->ModelItems();
    // The key gets a column of its own after the last real one, where KeyOfNode looks for it.
    const int keyColumn = static_cast<int>(columns.size());
    FTreeModel->setColumnCount(keyColumn + 1);
    for (int c = 0; c < keyColumn; ++c) {
        FTreeModel->setHeaderData(c, Qt::Horizontal, columns[static_cast<size_t>(c)]->Caption());
        FTreeModel->setHeaderData(c, Qt::Horizontal, columns[static_cast<size_t>(c)]->FieldName(),
                                  TqvDBTreeList::FieldNameRole);
    }
    FTreeModel->setHeaderData(keyColumn, Qt::Horizontal, QStringLiteral("C_ID"));
    FTreeModel->setHeaderData(keyColumn, Qt::Horizontal, QStringLiteral("C_ID"), TqvDBTreeList::FieldNameRole);
    TDataSet* dataSet = FInfoViewDataSet ? FInfoViewDataSet->DataSet() : nullptr;
    if (dataSet && dataSet->Active()) {
        // All records are fetched, as a child may come long before its parent in the rows' order.
        const int count = dataSet->FetchRecords(std::numeric_limits<int>::max());
        auto fieldIndex = [dataSet](const QString& AName) {
            const TFields& fields = dataSet->Fields();
            for (int i = 0; i < fields.Count(); ++i)
                if (fields[i]->FieldName().compare(AName, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        const int keyField = fieldIndex(GetInfoClass()->GetKeyFieldName());
        const int parentField = fieldIndex(GetInfoClass()->GetParentIDFieldName());
        std::vector<int> fields;
        // A column without a field, or with one the data set lacks, is marked -1 and later shows
        // the text for an empty value.
        for (TqvGridItem* column : columns)
            fields.push_back(column->HasDataBinding() ? fieldIndex(column->FieldName()) : -1);
        QHash<int32_t, int> rowOfKey;
        std::vector<int32_t> keys(static_cast<size_t>(count)), parents(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) {
            const QVariant key = keyField >= 0 ? dataSet->RecordValue(r, keyField) : QVariant();
            const QVariant parent = parentField >= 0 ? dataSet->RecordValue(r, parentField) : QVariant();
            keys[static_cast<size_t>(r)] = key.isNull() ? NullID : key.toInt();
            parents[static_cast<size_t>(r)] = parent.isNull() ? NullID : parent.toInt();
            rowOfKey.insert(keys[static_cast<size_t>(r)], r);
        }
        QHash<int32_t, QList<int>> children;
        QList<int> roots;
        for (int r = 0; r < count; ++r) {
            const int32_t parent = parents[static_cast<size_t>(r)];
            // A record stands under its parent only if that parent is among the rows and is not
            // the record itself. With keys 1, 2, 3 and parents null, 1, 9, rows 0 and 2 become
            // roots and row 1 goes under the first.
            if (parent != NullID && parent != keys[static_cast<size_t>(r)] && rowOfKey.contains(parent))
                children[parent].append(r);
            else
                roots.append(r);
        }
        // Makes one row of items and appends the children to its first item, as only column 0
        // carries children. The depth starts at 0, and nodes are made down to depth 64.
        std::function<QList<QStandardItem*>(int, int)> makeRow = [&](int ARecord, int ADepth) {
            QList<QStandardItem*> items;
            for (size_t c = 0; c < columns.size(); ++c) {
                const QVariant value = fields[c] >= 0 ? dataSet->RecordValue(ARecord, fields[c]) : QVariant();
                const TqvGridItem* column = columns[c];
                const QString text =
                    column->DisplayText(value, fields[c] >= 0 ? dataSet->Fields()[fields[c]]->DataType()
                                                              : TFieldType::ftUnknown);
                auto* item = new QStandardItem(text);
                // The raw value is kept beside the formatted text, so that code needing the value
                // does not have to read it back from the text.
                item->setData(value, TqvDBTreeList::ValueRole);
                if (column->OnGetDisplayIcon)
                    item->setIcon(column->OnGetDisplayIcon(value));
                item->setEditable(false);
                items.append(item);
            }
            auto* keyItem = new QStandardItem(QString::number(keys[static_cast<size_t>(ARecord)]));
            // The number is also stored as data, so reading the key does not depend on the
            // displayed text.
            keyItem->setData(keys[static_cast<size_t>(ARecord)], Qt::UserRole);
            items.append(keyItem);
            // a parent cycle cannot recurse forever
            if (ADepth < 64)
                for (int child : children.value(keys[static_cast<size_t>(ARecord)]))
                    items.first()->appendRow(makeRow(child, ADepth + 1));
            return items;
        };
        for (int root : roots)
            FTreeModel->appendRow(makeRow(root, 0));
    }
    // The opened nodes are found again by key, since the old indexes are gone. Records that have
    // left the list simply do not turn up.
    if (!expanded.isEmpty())
        for (const QModelIndex& node : TreeNodes())
            if (expanded.contains(KeyOfNode(node)))
                FTreeList->expand(node);
    ApplyTreeLayout();
    FBuildingTree = false;
    FReducingSelection = false;
}

void TInfoViewBaseForm::ApplyTreeLayout()
{
    if (!FTreeList)
        return;
    // Tells the header's handlers that these moves come from the columns, so they do not read them
    // back.
    FApplyingTreeLayout = true;
    QHeaderView* header = FTreeList->header();
    const std::vector<TqvGridItem*>& modelItems = FTreeColumns->ModelItems();
    for (int i = 0; i < FTreeColumns->ItemCount(); ++i) {
        TqvGridItem* item = FTreeColumns->Items(i);
        const int section =
            static_cast<int>(std::find(modelItems.begin(), modelItems.end(), item) - modelItems.begin());
        // The header can have fewer sections than there are columns while the model is empty.
        if (section >= header->count())
            continue;
        header->setSectionHidden(section, !item->Visible() || item->Hidden());
        header->resizeSection(section, item->Width());
        // Columns are placed from left to right, so moving one to place i never disturbs those
        // before it.
        header->moveSection(header->visualIndex(section), i);
    }
    // The key column serves the code only and is hidden whenever it exists.
    if (header->count() > static_cast<int>(modelItems.size()))
        header->setSectionHidden(static_cast<int>(modelItems.size()), true);
    FApplyingTreeLayout = false;
}

void TInfoViewBaseForm::ReadTreeLayout()
{
    // The way back from ApplyTreeLayout: takes width and order from the header after the user has
    // dragged something.
    QHeaderView* header = FTreeList->header();
    const std::vector<TqvGridItem*>& modelItems = FTreeColumns->ModelItems();
    std::vector<std::pair<int, TqvGridItem*>> order;
    for (size_t section = 0; section < modelItems.size() && static_cast<int>(section) < header->count(); ++section) {
        TqvGridItem* item = modelItems[section];
        // A hidden section reports a size of 0, which would destroy the width the column should
        // have when it is shown again.
        if (!header->isSectionHidden(static_cast<int>(section)))
            item->SetWidth(header->sectionSize(static_cast<int>(section)));
        order.push_back({header->visualIndex(static_cast<int>(section)), item});
    }
    // All places are collected and sorted before the first SetIndex, as each such call can
    // renumber the other columns.
    std::sort(order.begin(), order.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (size_t i = 0; i < order.size(); ++i)
        order[i].second->SetIndex(static_cast<int>(i));
}

void TInfoViewBaseForm::SyncTreeLayoutToTableView()
{
    if (!FTreeList || !FTreeHasColumns)
        return;
    // After a clear the model has no columns, and the header nothing to read; the columns then
    // keep the layout read last.
    if (FTreeModel->columnCount() > 0)
        ReadTreeLayout();
    TqvCxGridUtils::SyncLayoutFromTreeListToTableView(FTreeColumns, FgrdListMainView);
}

void TInfoViewBaseForm::SyncTreeCaptions()
{
    if (!FTreeHasColumns)
        return;
    TqvCxGridUtils::SyncCaptionsFromTableViewToTreeList(FgrdListMainView, FTreeColumns);
    const std::vector<TqvGridItem*>& columns = FTreeColumns->ModelItems();
    // The captions are changed in place, so a change of language needs no new nodes and keeps the
    // selection.
    for (size_t c = 0; c < columns.size() && static_cast<int>(c) < FTreeModel->columnCount(); ++c)
        FTreeModel->setHeaderData(static_cast<int>(c), Qt::Horizontal, columns[c]->Caption());
}

int32_t TInfoViewBaseForm::KeyOfNode(const QModelIndex& ANode) const
{
    if (!ANode.isValid() || !FTreeList)
        return NullID;
    // Uses the model of the view, which may be a proxy, so any cell of the row will do, and the
    // key comes from the last column. A node without key data answers NullID.
    const QModelIndex keyIndex = ANode.siblingAtColumn(FTreeList->model()->columnCount(ANode.parent()) - 1);
    const QVariant key = keyIndex.data(Qt::UserRole);
    return key.isValid() ? key.toInt() : NullID;
}

TqvGridItem* TInfoViewBaseForm::TreeCellItem(const QModelIndex& AIndex) const
{
    // A cell of the key column or of a column without a field has no item and can therefore not be
    // edited.
    if (!FTreeColumns || !AIndex.isValid())
        return nullptr;
    const std::vector<TqvGridItem*>& columns = FTreeColumns->ModelItems();
    if (AIndex.column() < 0 || AIndex.column() >= static_cast<int>(columns.size()))
        return nullptr;
    // the table view's column of the field: its lookup list and typed-text reader
    TqvGridItem* column = columns[static_cast<size_t>(AIndex.column())];
    if (!column->HasDataBinding())
        return nullptr;
    TqvGridItem* tableColumn = FgrdListMainView->GetItemByFieldName(column->FieldName());
    return tableColumn ? tableColumn : column;
}

TField* TInfoViewBaseForm::TreeCellField(const QModelIndex& AIndex) const
{
    TqvGridItem* item = TreeCellItem(AIndex);
    // The field is looked up at each call and never kept, as it belongs to a data set that is
    // replaced on every reload.
    if (!item || !FInfoViewDataSet || !FInfoViewDataSet->DataSet()->Active())
        return nullptr;
    return FInfoViewDataSet->DataSet()->FindField(item->FieldName());
}

bool TInfoViewBaseForm::TreeCellEditable(const QModelIndex& AIndex) const
{
    // The cheap general conditions come first: the tree's switch, the user's rights and the data
    // set. After them come the column and the field itself.
    if (!FTreeColumns || !FTreeColumns->Editing() || !CanEditCells() || !FInfoViewDataSet ||
        FInfoViewDataSet->ReadOnly() || !FInfoViewDataSet->DataSet()->CanModify())
        return false;
    const std::vector<TqvGridItem*>& columns = FTreeColumns->ModelItems();
    if (AIndex.column() >= static_cast<int>(columns.size()) ||
        !columns[static_cast<size_t>(AIndex.column())]->Editing())
        return false;
    // Both the tree's column and the table view's column of the same field must permit editing.
    // Check boxes are left out, as they need no text editor.
    TqvGridItem* item = TreeCellItem(AIndex);
    TField* field = TreeCellField(AIndex);
    return item && field && item->Editing() && !field->ReadOnly() &&
           item->EditPropertiesClass() != QLatin1String("CheckBox") &&
           TqvGridCellEditors::EditorKind(item, field) != TqvGridEditorKind::ekNone;
}

bool TInfoViewBaseForm::SetTreeCellValue(const QModelIndex& AIndex, const QVariant& AValue)
{
    TqvGridItem* item = TreeCellItem(AIndex);
    if (!item || !FInfoViewDataSet)
        return false;
    // The index here belongs to FTreeModel itself and not to the view's proxy, so the last column
    // is counted on that model.
    const int32_t key = AIndex.siblingAtColumn(FTreeModel->columnCount(AIndex.parent()) - 1).data(Qt::UserRole).toInt();
    // reached from the tree's editor: a failure is shown, never thrown
    try {
        // The value is judged before the data set moves, so a refused one leaves the record and
        // its edit state untouched.
        if (!AcceptCellValue(item, AValue))
            return false;
        // The edited cell need not belong to the data set's current record. If the record cannot
        // be found, the value is refused and not written into another one.
        if (!FInfoViewDataSet->LocateKey(key))
            return false;
        TField* field = TreeCellField(AIndex);
        // the record's own rights decide (a field made read-only for it)
        if (!field || field->ReadOnly())
            return false;
        FInfoViewDataSet->DataSet()->Edit();
        field->SetValue(AValue);
        // the node shows the value typed while the row is in edit
        if (QStandardItem* cell = FTreeModel->itemFromIndex(AIndex)) {
            // The field's value is read back and not the typed one, since the field may convert
            // it.
            cell->setData(field->Value(), TqvDBTreeList::ValueRole);
            cell->setText(item->DisplayText(field->Value(), field->DataType()));
        }
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
        return false;
    }
    // saved once the editor is gone: a saved row rebuilds the tree's nodes
    QPointer<TInfoViewBaseForm> self(this);
    QMetaObject::invokeMethod(
        this,
        TUIUtils::Guarded([self] {
            if (self)
                self->SaveEditedRow();
        }),
        Qt::QueuedConnection);
    // True means that the row has taken the value. The save comes later; if it fails,
    // SaveEditedRow shows why and the row stays in edit.
    return true;
}

QList<QModelIndex> TInfoViewBaseForm::TreeNodes() const
{
    QList<QModelIndex> nodes;
    if (!FTreeList)
        return nodes;
    QAbstractItemModel* model = FTreeList->model();
    // Walks each node before its children, so the list is in the order seen with everything
    // expanded, closed branches included. The record navigator moves along this order.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& AParent) {
        for (int r = 0; r < model->rowCount(AParent); ++r) {
            const QModelIndex node = model->index(r, 0, AParent);
            nodes.append(node);
            walk(node);
        }
    };
    walk(QModelIndex());
    return nodes;
}

QModelIndex TInfoViewBaseForm::TreeNodeOfKey(int32_t AKey) const
{
    // NullID stands for no record, so it is not searched for; a row with a null key carries the
    // same value.
    if (!FTreeList || AKey == NullID)
        return QModelIndex();
    for (const QModelIndex& node : TreeNodes())
        if (KeyOfNode(node) == AKey)
            return node;
    return QModelIndex();
}

// Making the node current triggers TreeCurrentChanged, which takes the data set to the same record
// unless the selection is silenced at that moment. Answers false when no node has the key, and the
// selection then stays.
bool TInfoViewBaseForm::SelectTreeNode(int32_t AKey)
{
    if (!FTreeList || AKey == NullID)
        return false;
    for (const QModelIndex& node : TreeNodes())
        if (KeyOfNode(node) == AKey) {
            FTreeList->scrollTo(node);
            FTreeList->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
            return true;
        }
    return false;
}

void TInfoViewBaseForm::TreeCurrentChanged(const QModelIndex& ACurrent)
{
    // While nodes are being rebuilt the current one changes by itself, and that must not move the
    // data set.
    if (FReducingSelection || !FInfoViewDataSet || !ACurrent.isValid())
        return;
    try {
        FInfoViewDataSet->LocateKey(KeyOfNode(ACurrent));
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
    DoInfoRecordChanged(nullptr);
    ReevaluatePanesVisibility();
}

// ---------------------------------------------------------------------------------------------
// Sorting and columns

int TInfoViewBaseForm::SortedItemCount() const
{
    return static_cast<int>(FgrdListMainView->SortedItems().size());
}

TqvGridItem* TInfoViewBaseForm::GetSortedItems(int AIndex) const
{
    // An index outside the sorted columns throws, so callers stay below SortedItemCount.
    return FgrdListMainView->SortedItems().at(static_cast<size_t>(AIndex));
}

void TInfoViewBaseForm::SortBy(TqvGridItem* AColumn)
{
    // The new column takes over the present direction: descending only if every sorted column is
    // descending. Without a sort, or with a mixed one, the result is ascending.
    bool descending = false, ascending = false;
    for (TqvGridItem* item : FgrdListMainView->SortedItems()) {
        descending = descending || item->SortOrder() == TqvGridSortOrder::soDescending;
        ascending = ascending || item->SortOrder() == TqvGridSortOrder::soAscending;
    }
    {
        TqvGridViewUpdate update(FgrdListMainView);
        FgrdListMainView->ClearSorting();
        AColumn->SetSortOrder(descending && !ascending ? TqvGridSortOrder::soDescending
                                                       : TqvGridSortOrder::soAscending);
    }
    SortingChanged();
}

void TInfoViewBaseForm::SortDirection(TSortDirection ADirection)
{
    {
        TqvGridViewUpdate update(FgrdListMainView);
        // Copied, because ClearSorting empties the view's own list. Setting the orders again in
        // the same sequence keeps which column sorts first.
        const std::vector<TqvGridItem*> sorted = FgrdListMainView->SortedItems();
        FgrdListMainView->ClearSorting();
        for (TqvGridItem* item : sorted)
            item->SetSortOrder(ADirection == TSortDirection::sdDescending ? TqvGridSortOrder::soDescending
                                                                          : TqvGridSortOrder::soAscending);
    }
    SortingChanged();
}

void TInfoViewBaseForm::RemoveSorting()
{
    {
        TqvGridViewUpdate update(FgrdListMainView);
        FgrdListMainView->ClearSorting();
    }
    SortingChanged();
}

bool TInfoViewBaseForm::SortByDirection(TSortDirection ADirection) const
{
    if (ADirection == TSortDirection::sdNone)
        return false;
    const TqvGridSortOrder order =
        ADirection == TSortDirection::sdDescending ? TqvGridSortOrder::soDescending : TqvGridSortOrder::soAscending;
    // One column in that direction is enough, so with A ascending and B descending both directions
    // answer true.
    for (TqvGridItem* item : FgrdListMainView->SortedItems())
        if (item->SortOrder() == order)
            return true;
    return false;
}

bool TInfoViewBaseForm::SortByInfoListColumn(TqvGridItem* AColumn) const
{
    const std::vector<TqvGridItem*>& sorted = FgrdListMainView->SortedItems();
    return std::find(sorted.begin(), sorted.end(), AColumn) != sorted.end();
}

void TInfoViewBaseForm::SortingChanged()
{
    // Done before the test for a data set, so the tree's columns know the sort even while no rows
    // are loaded.
    if (FTreeHasColumns)
        TqvCxGridUtils::SyncLayoutFromTableViewToTreeList(FgrdListMainView, FTreeColumns);
    if (!FInfoViewDataSet)
        return;
    // A throwaway setting serves to turn the view's sort into SQL. The stored setting takes the
    // sort over later, in UpdateGridViewSetting.
    TGridViewSetting setting;
    TqvCxGridTableViewExtender(FgrdListMainView, FInfoViewDataSet.get()).GetSortInfo(setting.SortInfo());
    {
        const TqvGridUpdate update(FgrdList);
        FInfoViewDataSet->SetSort(setting.SortInfo()->AsSQL());
    }
    // Sorting gives the current record another row, so the grid has to look it up again. The tree
    // copies its rows and is built anew.
    SyncViewToDataSet();
    if (GetViewType() == TGridViewType::gvtTree)
        BuildTreeModel();
}

void TInfoViewBaseForm::GetInfoListColumns(QStringList& ACaptions, std::vector<TqvGridItem*>& AColumns) const
{
    // Both lists are filled side by side, so the same index gives a caption and its column. Hidden
    // columns are included.
    ACaptions.clear();
    AColumns.clear();
    for (int i = 0; i < FgrdListMainView->ItemCount(); ++i) {
        TqvGridItem* item = FgrdListMainView->Items(i);
        ACaptions << TqvCxGridUtils::GetColumnActualCaption(item);
        AColumns.push_back(item);
    }
}

// ---------------------------------------------------------------------------------------------
// Record navigator

void TInfoViewBaseForm::AddOnChangedListener(const TMethod& AListener)
{
    // As with the selection listeners, the list exists only once the page is created.
    EnsureCreated();
    FInfoRecordOnChangedListeners->Add(AListener);
}

void TInfoViewBaseForm::RemoveOnChangedListener(const TMethod& AListener)
{
    if (FInfoRecordOnChangedListeners)
        FInfoRecordOnChangedListeners->Remove(AListener);
}

namespace {

int FirstSelectedRow(TqvGridView* AView)
{
    const QList<int> rows = AView->SelectedRecordIndexes();
    // The selected rows come in no promised order, so the topmost is searched for. With none
    // selected the answer is -1.
    return rows.isEmpty() ? -1 : *std::min_element(rows.begin(), rows.end());
}

} // namespace

int32_t TInfoViewBaseForm::KeyOfRow(int ARow) const
{
    if (!FInfoViewDataSet)
        return NullID;
    TDataSet* dataSet = FInfoViewDataSet->DataSet();
    const TFields& fields = dataSet->Fields();
    for (int i = 0; i < fields.Count(); ++i)
        if (fields[i]->FieldName().compare(GetInfoClass()->GetKeyFieldName(), Qt::CaseInsensitive) == 0) {
            // The key is read from the given row without moving the data set. A missing key field
            // or a null key gives NullID.
            const QVariant key = dataSet->RecordValue(ARow, i);
            return key.isNull() ? NullID : key.toInt();
        }
    return NullID;
}

bool TInfoViewBaseForm::CanViewFirstRecord(int32_t)
{
    if (!FInfoViewDataSet)
        return false;
    if (GetViewType() == TGridViewType::gvtTree) {
        const QList<QModelIndex> nodes = TreeNodes();
        // In the tree the command is offered until the first node is selected, even with nothing
        // selected.
        return !nodes.isEmpty() && !FTreeList->selectionModel()->isSelected(nodes.first());
    }
    const int row = FirstSelectedRow(GetCurrGridView());
    // In the grid row 0 means already there and -1 that nothing is selected; both answer false.
    return row > 0;
}

bool TInfoViewBaseForm::CanViewLastRecord(int32_t)
{
    if (!FInfoViewDataSet)
        return false;
    if (GetViewType() == TGridViewType::gvtTree) {
        const QList<QModelIndex> nodes = TreeNodes();
        return !nodes.isEmpty() && !FTreeList->selectionModel()->isSelected(nodes.last());
    }
    const int row = FirstSelectedRow(GetCurrGridView());
    // Compares with the number of records and not with the rows of the grid model, which may not
    // have loaded them all.
    return row >= 0 && row != FInfoViewDataSet->DataSet()->RecordCount() - 1;
}

bool TInfoViewBaseForm::CanViewNextRecord(int32_t)
{
    if (!FInfoViewDataSet)
        return false;
    if (GetViewType() == TGridViewType::gvtTree) {
        const QList<QModelIndex> nodes = TreeNodes();
        const QModelIndexList selected = FTreeList->selectionModel()->selectedRows();
        if (selected.isEmpty())
            return false;
        // The next node is the next one in the walk of TreeNodes, so a parent is followed by its
        // first child even while it is closed.
        return nodes.indexOf(selected.first().siblingAtColumn(0)) < nodes.size() - 1;
    }
    const int row = FirstSelectedRow(GetCurrGridView());
    return row >= 0 && row < FInfoViewDataSet->DataSet()->RecordCount() - 1;
}

bool TInfoViewBaseForm::CanViewPriorRecord(int32_t)
{
    if (!FInfoViewDataSet)
        return false;
    if (GetViewType() == TGridViewType::gvtTree) {
        const QList<QModelIndex> nodes = TreeNodes();
        const QModelIndexList selected = FTreeList->selectionModel()->selectedRows();
        if (selected.isEmpty())
            return false;
        return nodes.indexOf(selected.first().siblingAtColumn(0)) > 0;
    }
    return FirstSelectedRow(GetCurrGridView()) > 0;
}

// The way taken by all four moves in the grid. Answers the key of the record reached, or NullID
// when there is nowhere to go or the row is selected already, so callers may pass a row one past
// either end.
int32_t TInfoViewBaseForm::GridMove(int ATargetRow)
{
    TqvGridView* view = GetCurrGridView();
    TqvGridDataModel* model = view->DataController();
    const int count = FInfoViewDataSet->DataSet()->RecordCount();
    if (ATargetRow < 0 || ATargetRow >= count || ATargetRow == FirstSelectedRow(view))
        return NullID;
    while (ATargetRow >= model->rowCount() && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    // The change of the current row runs through FocusedRecordChanged, which moves the data set,
    // so the focused object read below is the new record.
    view->SelectionModel()->setCurrentIndex(model->index(ATargetRow, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FInfoViewDataSet->CheckIfRecordsDeletedByOtherUser(GetSelectedRecordIDs(), false);
    TInfoObject* focused = FocusedInfoObject();
    return focused ? focused->Key() : NullID;
}

int32_t TInfoViewBaseForm::TreeMove(const QModelIndex& ATarget)
{
    if (!ATarget.isValid())
        return NullID;
    // The key is read before the selection changes, while the index is sure to be valid, and the
    // same key is the answer.
    const int32_t key = KeyOfNode(ATarget);
    SelectTreeNode(key);
    FInfoViewDataSet->CheckIfRecordsDeletedByOtherUser(GetSelectedRecordIDs(), false);
    return key;
}

int32_t TInfoViewBaseForm::ViewFirstRecord(int32_t)
{
    if (!FInfoViewDataSet)
        return NullID;
    if (GetViewType() == TGridViewType::gvtTree) {
        const QList<QModelIndex> nodes = TreeNodes();
        return nodes.isEmpty() ? NullID : TreeMove(nodes.first());
    }
    return GridMove(0);
}

int32_t TInfoViewBaseForm::ViewLastRecord(int32_t)
{
    if (!FInfoViewDataSet)
        return NullID;
    if (GetViewType() == TGridViewType::gvtTree) {
        const QList<QModelIndex> nodes = TreeNodes();
        return nodes.isEmpty() ? NullID : TreeMove(nodes.last());
    }
    // An empty list gives row -1 here, which GridMove refuses.
    return GridMove(FInfoViewDataSet->DataSet()->RecordCount() - 1);
}

int32_t TInfoViewBaseForm::ViewNextRecord(int32_t)
{
    if (!FInfoViewDataSet)
        return NullID;
    if (GetViewType() == TGridViewType::gvtTree) {
        const QList<QModelIndex> nodes = TreeNodes();
        const QModelIndexList selected = FTreeList->selectionModel()->selectedRows();
        if (selected.isEmpty())
            return NullID;
        const int index = nodes.indexOf(selected.first().siblingAtColumn(0));
        // A selected node missing from the list would have index -1, and without the first test
        // the move would start at the top.
        return index >= 0 && index + 1 < nodes.size() ? TreeMove(nodes.at(index + 1)) : NullID;
    }
    const int row = FirstSelectedRow(GetCurrGridView());
    // With no row selected -1 + 1 would lead to row 0, so that case is turned away here. Past the
    // last row GridMove answers NullID.
    return row < 0 ? NullID : GridMove(row + 1);
}

int32_t TInfoViewBaseForm::ViewPriorRecord(int32_t)
{
    if (!FInfoViewDataSet)
        return NullID;
    if (GetViewType() == TGridViewType::gvtTree) {
        const QList<QModelIndex> nodes = TreeNodes();
        const QModelIndexList selected = FTreeList->selectionModel()->selectedRows();
        if (selected.isEmpty())
            return NullID;
        const int index = nodes.indexOf(selected.first().siblingAtColumn(0));
        // Index 0 is the first node and has none before it; -1 is excluded by the same test.
        return index > 0 ? TreeMove(nodes.at(index - 1)) : NullID;
    }
    const int row = FirstSelectedRow(GetCurrGridView());
    return row <= 0 ? NullID : GridMove(row - 1);
}

void TInfoViewBaseForm::FocusRecordList()
{
    QWidget* list = GetViewType() == TGridViewType::gvtTree && FTreeList ? static_cast<QWidget*>(FTreeList)
                                                                         : FgrdList->ViewWidget(GetCurrGridView());
    // The focus is set only where the widget can take it and does not have it yet, which avoids
    // needless focus events.
    if (list && list->isVisible() && list->isEnabled() && list->focusPolicy() != Qt::NoFocus && !list->hasFocus())
        list->setFocus();
}

#include "moc_InfoViewBaseFrm.cpp"
