/*
 * Shows the groups of one record kind in stacked panels and loads the current page with the
 * selected one. Two trees share one selection: a single row for all records, and the groups;
 * FLastSelectedNode names the node last accepted. A click first asks the page whether it can be
 * left, then clears the other tree and loads the records; a refusal puts the former node back.
 * Code that changes the trees itself holds a TSuspend to keep the selection handlers quiet. Group
 * notifications edit the nodes in place. SetInfoTypeID must choose a kind before ActivateWorkPage
 * can show its page.
 */
#include "InfoNavigatorFram.h"

#include "Exception.h"
#include "FileOptions.h"
#include "Folder.h"
#include "FolderCommandForms.h"
#include "FolderUtilsUI.h"
#include "Format.h"
#include "GeneralFileOptions.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewFilterFram.h"
#include "NavigatorFactory.h"
#include "StandInNavigatorFram.h"
#include "UserRights.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "WorkPageFormRegistry.h"
#include "XoOtherUserDeletedRecordMgr.h"
#include "qvDomainNotificationMgr.h"
#include "qvErrorReport.h"
#include "qvMsgBoxUtils.h"
#include "qvOtherUserDeletedRecordMgr.h"
#include "qvTreeListUtils.h"
#include "qvUIUtils.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

constexpr int AllInfosBorder = 2;
constexpr int FilterBorder = 2;

TGeneralFileOptions* GeneralOptions()
{
    return TFileOptions::Sole()->GeneralFileOptionsObj();
}

// Walks from the object up through its parents and answers the first one of type T, the object
// itself included; nullptr when there is none or the source is null. A drag reports the inner
// widget it started from, and this finds the form around it.
template <class T> T* OwningObject(QObject* ASource)
{
    for (QObject* object = ASource; object; object = object->parent())
        if (auto* found = dynamic_cast<T*>(object))
            return found;
    return nullptr;
}

QWidget* MakePanel(QWidget* AParent, const char* AName)
{
    auto* panel = new QWidget(AParent);
    panel->setObjectName(QLatin1String(AName));
    return panel;
}

QWidget* MakeSepBar(QWidget* AParent, const char* AName, int AHeight)
{
    auto* bar = new QFrame(AParent);
    bar->setObjectName(QLatin1String(AName));
    bar->setFrameShape(QFrame::NoFrame);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Mid));
    bar->setPalette(palette);
    // Just the height matters here: ArrangeCtrls sets the width later and stacks the bar by its
    // current height.
    bar->resize(bar->width(), AHeight);
    return bar;
}

// The nodes of a tree, depth first.
QList<QTreeWidgetItem*> AllNodes(const QTreeWidget* ATree)
{
    QList<QTreeWidgetItem*> nodes;
    // The iterator takes a non-const tree, hence the cast; the nodes themselves are not changed
    // here.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(ATree)); *it; ++it)
        nodes << *it;
    return nodes;
}

// Strictly below: a node is not below itself, so callers compare for equality separately. A null
// node answers false, which lets RemoveFolderNodes pass FLastSelectedNode without a check.
bool IsBelow(const QTreeWidgetItem* ANode, const QTreeWidgetItem* AAncestor)
{
    for (const QTreeWidgetItem* node = ANode ? ANode->parent() : nullptr; node; node = node->parent())
        if (node == AAncestor)
            return true;
    return false;
}

} // namespace

// ----- TInfoNavigatorTreeView

TInfoNavigatorTreeView::TInfoNavigatorTreeView(QWidget* AParent, bool AGroupTree)
    : QTreeWidget(AParent), FGroupTree(AGroupTree)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    // No scroll bars are needed because the navigator makes the panel as high as BestHeight says;
    // the tree has to be resized whenever its shown rows change.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Groups can be dragged and dropped on; the all-records row is a drop target but cannot be
    // dragged.
    setDragDropMode(AGroupTree ? QAbstractItemView::DragDrop : QAbstractItemView::DropOnly);
}

// The height that shows the expanded rows without scrolling. A row counts when its ancestors are
// all expanded, so a collapsed parent with five children adds one row, not six. With three shown
// rows of 20 pixels the answer is 60 plus the frame on both sides.
int TInfoNavigatorTreeView::BestHeight() const
{
    int rows = 0;
    for (QTreeWidgetItemIterator it(const_cast<TInfoNavigatorTreeView*>(this)); *it; ++it) {
        bool shown = true;
        for (QTreeWidgetItem* parent = (*it)->parent(); parent && shown; parent = parent->parent())
            shown = parent->isExpanded();
        if (shown)
            ++rows;
    }
    // An empty tree has no row to measure, and a row may report no usable height; the font height
    // plus 4 stands in for it then.
    int rowHeight = topLevelItemCount() > 0 ? sizeHintForRow(0) : 0;
    if (rowHeight <= 0)
        rowHeight = fontMetrics().height() + 4;
    return rows * rowHeight + 2 * frameWidth();
}

QStringList TInfoNavigatorTreeView::mimeTypes() const
{
    // Without the installed command forms the list stays empty, as the two format names come from
    // them.
    QStringList types;
    if (TFolderCommandForms::Installed()) {
        types << TFolderCommandForms::Forms().FolderMimeType() << TFolderCommandForms::Forms().InfoObjectsMimeType();
    }
    return types;
}

QMimeData* TInfoNavigatorTreeView::mimeData(const QList<QTreeWidgetItem*>& AItems) const
{
    // A null result stops Qt from starting a drag, so the all-records row cannot be dragged even
    // if its drag mode were changed.
    if (!FGroupTree || AItems.isEmpty() || !TFolderCommandForms::Installed())
        return nullptr;
    auto* data = new QMimeData;
    // The payload is the group's ID as decimal text: group 42 travels as the two characters "42".
    data->setData(TFolderCommandForms::Forms().FolderMimeType(),
                  QByteArray::number(TTreeViewUtils::GetID(AItems.first())));
    return data;
}

// Decides for the node under the mouse and marks the event accordingly. An empty area below the
// rows, or a tree without an OnCanDrop handler, refuses the drop.
bool TInfoNavigatorTreeView::AcceptAt(QDropEvent* AEvent)
{
    QTreeWidgetItem* node = itemAt(AEvent->position().toPoint());
    const bool accept = node && OnCanDrop && OnCanDrop(TTreeViewUtils::GetID(node), AEvent);
    if (accept) {
        // A copy, not a move: after a finished move Qt's item view removes the dragged rows from
        // the source by itself, and here the navigator does the moving.
        AEvent->setDropAction(Qt::CopyAction);
        AEvent->accept();
    } else
        AEvent->ignore();
    return accept;
}

void TInfoNavigatorTreeView::dragEnterEvent(QDragEnterEvent* AEvent)
{
    // the target is decided node by node while moving
    AEvent->accept();
}

void TInfoNavigatorTreeView::dragMoveEvent(QDragMoveEvent* AEvent)
{
    AcceptAt(AEvent);
}

void TInfoNavigatorTreeView::dropEvent(QDropEvent* AEvent)
{
    // never Qt's own move of the rows: the navigator moves the nodes itself
    if (!AcceptAt(AEvent))
        return;
    // The node is looked up again because AcceptAt answers only whether the drop is allowed, not
    // where.
    QTreeWidgetItem* node = itemAt(AEvent->position().toPoint());
    if (node && OnDrop)
        OnDrop(TTreeViewUtils::GetID(node), AEvent);
}

void TInfoNavigatorTreeView::mousePressEvent(QMouseEvent* AEvent)
{
    // a right click selects the node under the mouse before its menu opens
    QTreeWidget::mousePressEvent(AEvent);
}

// ----- TInfoNavigatorFrame

class TInfoNavigatorFrame::TSuspend {
public:
    // Holds the selection handlers back for as long as the object lives. It is a counter, not a
    // flag, so that nested holders work: SetInfoTypeID holds one while FillFolderTree takes a
    // second, and the handlers stay quiet until the outer one ends. The tree signals its selection
    // changes at once, so they fall inside the holder's scope. The destructor also undoes the
    // count when an exception leaves the scope.
    explicit TSuspend(TInfoNavigatorFrame* AFrame) : FFrame(AFrame) { ++FFrame->FSuspended; }
    ~TSuspend() { --FFrame->FSuspended; }
    TSuspend(const TSuspend&) = delete;
    TSuspend& operator=(const TSuspend&) = delete;

private:
    // Not owned; the frame has to outlive the holder.
    TInfoNavigatorFrame* FFrame;
};

TInfoNavigatorFrame::TInfoNavigatorFrame(QWidget* AOwner) : TqvBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("InfoNavigatorFrame"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    FpnlMyInfo = new QLabel(this);
    FpnlMyInfo->setObjectName(QStringLiteral("pnlMyInfo"));
    FpnlMyInfo->setAutoFillBackground(true);
    FpnlMyInfo->setBackgroundRole(QPalette::Button);
    FpnlMyInfo->setTextFormat(Qt::PlainText);
    QFont captionFont = FpnlMyInfo->font();
    captionFont.setBold(true);
    FpnlMyInfo->setFont(captionFont);

    FpnlAllInfos = MakePanel(this, "pnlAllInfos");
    auto* allLayout = new QVBoxLayout(FpnlAllInfos);
    allLayout->setContentsMargins(AllInfosBorder, AllInfosBorder, AllInfosBorder, AllInfosBorder);
    FtvAllInfos = new TInfoNavigatorTreeView(FpnlAllInfos, false);
    FtvAllInfos->setObjectName(QStringLiteral("tvAllInfos"));
    FtvAllInfos->setRootIsDecorated(false);
    FtvAllInfos->setItemsExpandable(false);
    allLayout->addWidget(FtvAllInfos);
    // The one row of this tree. Other methods fetch it with topLevelItem(0) and use it without a
    // null check, so it must stay in place for the frame's whole life; its text is filled in by
    // UpdateTitles.
    auto* allNode = new QTreeWidgetItem(FtvAllInfos);
    TTreeViewUtils::SetID(allNode, TFolderUtils::GetFolderIDOfAllInfos());

    FpnlInfoFolderSepBar = MakeSepBar(this, "pnlInfoFolderSepBar", 1);
    FpnlInfoFolder = MakePanel(this, "pnlInfoFolder");
    auto* folderLayout = new QVBoxLayout(FpnlInfoFolder);
    folderLayout->setContentsMargins(FFolderPanelBorder, FFolderPanelBorder, FFolderPanelBorder, FFolderPanelBorder);
    FtvInfoFolder = new TInfoNavigatorTreeView(FpnlInfoFolder, true);
    FtvInfoFolder->setObjectName(QStringLiteral("tvInfoFolder"));
    folderLayout->addWidget(FtvInfoFolder);

    FpnlFilterSepBar = MakeSepBar(this, "pnlFilterSepBar", 2);
    FpnlFilter = MakePanel(this, "pnlFilter");
    // The layout is made here although the panel is still empty: RecreateFilterFrame puts the
    // kind's filter into it later.
    auto* filterLayout = new QVBoxLayout(FpnlFilter);
    filterLayout->setContentsMargins(FilterBorder, FilterBorder, FilterBorder, FilterBorder);

    FpnlLinksSepBar = MakeSepBar(this, "pnlLinksSepBar", 2);
    FpnlLinks = MakePanel(this, "pnlLinks");
    auto* linksLayout = new QVBoxLayout(FpnlLinks);
    linksLayout->setContentsMargins(6, 4, 6, 4);
    FlblCustomizeCurrView = new QLabel(FpnlLinks);
    FlblCustomizeCurrView->setObjectName(QStringLiteral("lblCustomizeCurrView"));
    FlblCustomizeCurrView->setTextFormat(Qt::RichText);
    FlblCustomizeCurrView->setText(QStringLiteral("<a href=\"#\" style=\"color:blue\">Customize Current View...</a>"));
    FlblCustomizeCurrView->setCursor(Qt::PointingHandCursor);
    linksLayout->addWidget(FlblCustomizeCurrView);
    TUIUtils::ConnectGuarded(FlblCustomizeCurrView, &QLabel::linkActivated, this, [this] { CustomizeCurrView(); });

    // Both trees hand their drops and context menus to the same code; the target's ID tells a
    // group from the all-records row.
    for (TInfoNavigatorTreeView* tree : {FtvAllInfos, FtvInfoFolder}) {
        tree->OnCanDrop = [this](int32_t ATargetID, QDropEvent* AEvent) { return CanDropOn(ATargetID, AEvent); };
        tree->OnDrop = [this](int32_t ATargetID, QDropEvent* AEvent) { DropOn(ATargetID, AEvent); };
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        TUIUtils::ConnectGuarded(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& APos) {
            // The menu is looked up when it is asked for, so one set after construction works and
            // a missing one shows nothing.
            if (FFolderPopupMenu)
                FFolderPopupMenu->popup(tree->viewport()->mapToGlobal(APos));
        });
    }
    TUIUtils::ConnectGuarded(FtvAllInfos, &QTreeWidget::itemSelectionChanged, this, [this] {
        try {
            AllInfosSelectionChanged();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
    TUIUtils::ConnectGuarded(FtvInfoFolder, &QTreeWidget::itemSelectionChanged, this, [this] {
        try {
            FolderSelectionChanged();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
    // Opening or closing a node changes the number of shown rows, so the panel gets a new height
    // and the panels below it move.
    for (auto signal : {&QTreeWidget::itemExpanded, &QTreeWidget::itemCollapsed})
        TUIUtils::ConnectGuarded(FtvInfoFolder, signal, this, [this] {
            if (FFolderPanelVisible) {
                ResizeFolderPanel();
                ArrangeCtrls();
            }
        });

    // What is registered from here on is taken back in the destructor; a new registration needs
    // its counterpart there.
    TOptionsNotificationMgr::Sole()->AddOnOptionsModifiedEvent(TMethod(this, &TInfoNavigatorFrame::OptionsModified));
    TDomainNotificationMgr* notifications = TDomainNotificationMgr::Sole();
    notifications->InsertNotification(this, TFolder::ClassType());
    notifications->UpdateNotification(this, TFolder::ClassType());
    notifications->DeleteNotification(this, TFolder::ClassType());
    TqvMultiLang::Sole()->RegisterAppLanguageChangedListener(this);

    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    // A user who may not edit groups can still drop on them but cannot drag one.
    if (file && file->Active() && !CanEditGroup())
        FtvInfoFolder->setDragDropMode(QAbstractItemView::DropOnly);
    FpnlFilterSepBar->hide();
    FpnlFilter->hide();
    FpnlInfoFolderSepBar->hide();
    FpnlInfoFolder->hide();
    // The height must be set before ArrangeCtrls, which stacks the panels by the heights they
    // have.
    ResizeAllInfosPanel();
    ArrangeCtrls();
}

TInfoNavigatorFrame::~TInfoNavigatorFrame()
{
    // An exception must not leave a destructor, as that would end the program; a failure to store
    // the selection is reported and the clean-up goes on.
    if (FInfoClass)
        try {
            RememberSelection();
        } catch (...) {
            ReportHandledError(QStringLiteral("remembering the selected group"));
        }
    // The managers may already be gone when the frame is destroyed late, so each one is asked for
    // and skipped when it is null.
    if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole(false))
        options->RemoveOnOptionsModifiedEvent(TMethod(this, &TInfoNavigatorFrame::OptionsModified));
    if (TDomainNotificationMgr* notifications = TDomainNotificationMgr::Sole(false)) {
        notifications->RemoveInsertNotification(this, TFolder::ClassType());
        notifications->RemoveUpdateNotification(this, TFolder::ClassType());
        notifications->RemoveDeleteNotification(this, TFolder::ClassType());
    }
    if (TqvMultiLang* lang = TqvMultiLang::Sole(false))
        lang->UnRegisterAppLanguageChangedListener(this);
    FLastSelectedNode = nullptr;
}

bool TInfoNavigatorFrame::CanEditGroup() const
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    return file && file->Active() && TUserRights::CanEditGroup();
}

QWidget* TInfoNavigatorFrame::DialogOwner() const
{
    return window();
}

void TInfoNavigatorFrame::SetInfoTypesCtrl(QWidget* AValue)
{
    FInfoTypesCtrl = AValue;
    if (FInfoTypesCtrl && FInfoTypesCtrl->parentWidget() != this)
        FInfoTypesCtrl->setParent(this);
    // Qt hides a widget when it gets a new parent, so it has to be shown again.
    if (FInfoTypesCtrl)
        FInfoTypesCtrl->show();
    ArrangeCtrls();
}

// Stacks the visible panels from the top at full width, each directly under the one before. It
// uses their current heights, so a panel whose content changed must be resized first. With heights
// 100, 24 and 30 the controls start at 0, 100 and 124.
void TInfoNavigatorFrame::ArrangeCtrls()
{
    int top = 0;
    const int w = width();
    auto place = [&top, w](QWidget* AControl) {
        AControl->setGeometry(0, top, w, AControl->height());
        top += AControl->height();
    };
    if (FInfoTypesCtrl)
        place(FInfoTypesCtrl);
    FpnlMyInfo->resize(w, FpnlMyInfo->fontMetrics().height() + 8);
    place(FpnlMyInfo);
    place(FpnlAllInfos);
    if (FFolderPanelVisible) {
        place(FpnlInfoFolderSepBar);
        place(FpnlInfoFolder);
    } else
        // out of the layout
        FpnlInfoFolder->move(0, -32767);
    if (FFilterPanelVisible) {
        place(FpnlFilterSepBar);
        place(FpnlFilter);
    }
    FpnlLinks->resize(w, FlblCustomizeCurrView->sizeHint().height() + 8);
    place(FpnlLinksSepBar);
    place(FpnlLinks);
    // The sum of the heights becomes the minimum, so a short window cannot squeeze the last panels
    // out of the frame.
    setMinimumHeight(top);
}

void TInfoNavigatorFrame::resizeEvent(QResizeEvent* AEvent)
{
    TqvBaseFrame::resizeEvent(AEvent);
    ArrangeCtrls();
}

void TInfoNavigatorFrame::changeEvent(QEvent* AEvent)
{
    TqvBaseFrame::changeEvent(AEvent);
    if (AEvent->type() == QEvent::FontChange) {
        // The link label gets the frame's font first, because ArrangeCtrls derives the height of
        // its panel from its size hint.
        FlblCustomizeCurrView->setFont(font());
        ResizeAllInfosPanel();
        if (FFolderPanelVisible)
            ResizeFolderPanel();
        ArrangeCtrls();
    }
}

void TInfoNavigatorFrame::ResizeAllInfosPanel()
{
    // The border counts twice, for top and bottom: one row of 20 pixels needs 24 with a border of
    // 2 and no frame.
    FpnlAllInfos->resize(width(), FtvAllInfos->BestHeight() + 2 * AllInfosBorder);
}

void TInfoNavigatorFrame::ResizeFolderPanel()
{
    FpnlInfoFolder->resize(width(), FtvInfoFolder->BestHeight() + 2 * FFolderPanelBorder);
}

// The ID of the selected group, or NullID when the all-records row or nothing is selected. Callers
// take NullID as "no group".
int32_t TInfoNavigatorFrame::GetFolderID() const
{
    const QTreeWidgetItem* node = SelectedFolderNode();
    return node ? TTreeViewUtils::GetID(node) : NullID;
}

QTreeWidgetItem* TInfoNavigatorFrame::SelectedFolderNode() const
{
    const QList<QTreeWidgetItem*> selected = FtvInfoFolder->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Makes the node both the current and the selected one; a null node leaves the tree with neither.
// It fires the tree's selection handler, so callers hold a TSuspend unless they want the page to
// be loaded.
void TInfoNavigatorFrame::SelectNode(QTreeWidget* ATree, QTreeWidgetItem* ANode)
{
    if (!ANode) {
        ATree->clearSelection();
        ATree->setCurrentItem(nullptr);
        return;
    }
    ATree->setCurrentItem(ANode);
    ANode->setSelected(true);
}

// Stores what is selected under the current record kind, for SetInfoTypeID to bring back. The
// all-records row is stored under its own ID, and with nothing selected the stored value stays as
// it was.
void TInfoNavigatorFrame::RememberSelection()
{
    if (!FInfoClass)
        return;
    int32_t id;
    if (!FtvAllInfos->selectedItems().isEmpty())
        id = TFolderUtils::GetFolderIDOfAllInfos();
    else if (QTreeWidgetItem* node = SelectedFolderNode())
        id = TTreeViewUtils::GetID(node);
    else
        return;
    // The settings belong to the data file, so nothing is written once the file is closed.
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (file && file->Active())
        GeneralOptions()->SetInfoViewLastSelectedFolderID(FInfoClass->DomainClass(), id);
}

// Switches the navigator to a record kind: filter, titles, group tree and the selection remembered
// for it. The page is not loaded, since the handlers are suspended throughout; ActivateWorkPage
// does that afterwards. An ID without a record class leaves the navigator empty.
void TInfoNavigatorFrame::SetInfoTypeID(int32_t AInfoTypeID)
{
    TSuspend suspend(this);
    // This has to come before FInfoClass changes, or the old selection would be stored under the
    // new kind.
    if (FInfoClass)
        RememberSelection();
    FInfoTypeID = AInfoTypeID;
    FInfoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    FDefaultFolderID = FInfoClass ? TInfoTypeMgr::Sole()->GetDefaultFolderID(AInfoTypeID) : NullID;
    RecreateFilterFrame();
    UpdateTitles();
    FillFolderTree();
    QTreeWidgetItem* allNode = FtvAllInfos->topLevelItem(0);
    if (FFolderPanelVisible && FInfoClass) {
        const int32_t remembered = GeneralOptions()->GetInfoViewLastSelectedFolderID(FInfoClass->DomainClass());
        // A remembered group that is no longer in the tree, because it was deleted or is hidden,
        // is passed over; the block below then settles the selection.
        if (remembered != NullID)
            if (QTreeWidgetItem* node = TTreeViewUtils::FindNode(FtvInfoFolder, remembered)) {
                SelectNode(FtvAllInfos, nullptr);
                SelectNode(FtvInfoFolder, node);
            }
    }
    // From here exactly one tree has a selection and FLastSelectedNode points to it, which is what
    // a refused change goes back to.
    if (QTreeWidgetItem* node = SelectedFolderNode()) {
        SelectNode(FtvAllInfos, nullptr);
        FLastSelectedNode = node;
    } else {
        SelectNode(FtvAllInfos, allNode);
        FLastSelectedNode = allNode;
        FtvInfoFolder->scrollToTop();
    }
    SetTabOrder();
}

// Replaces the filter by the one registered for the kind, or hides the panel when the kind has
// none. The old filter goes first, so the panel holds one at a time.
void TInfoNavigatorFrame::RecreateFilterFrame()
{
    delete FInfoViewFilterFrame;
    FInfoViewFilterFrame = nullptr;
    TInfoViewFilterFrameClass frameClass =
        FInfoClass ? TInfoViewFilterFrame::GetInfoViewFilterFrameClass(FInfoClass) : TInfoViewFilterFrameClass();
    FFilterPanelVisible = static_cast<bool>(frameClass);
    if (!frameClass) {
        FpnlFilterSepBar->hide();
        FpnlFilter->hide();
        ArrangeCtrls();
        return;
    }
    FInfoViewFilterFrame = frameClass(FpnlFilter);
    FpnlFilter->layout()->addWidget(FInfoViewFilterFrame);
    // The filter reports its own best height; a filter of 50 pixels gives a panel of 54 with the
    // border of 2 above and below.
    FpnlFilter->resize(width(), FInfoViewFilterFrame->GetBestFixHeight() + 2 * FilterBorder);
    FInfoViewFilterFrame->SetOnFilterChanged([this](const QString& ASQL) {
        // The page is looked up at each change, not kept, because another page may be shown by
        // then; without a matching page the change goes nowhere.
        if (TInfoViewBaseForm* page = CurrInfoPage())
            page->SetInfoViewBaseFilter(ASQL);
    });
    FpnlFilterSepBar->show();
    FpnlFilter->show();
    FInfoViewFilterFrame->show();
    ArrangeCtrls();
}

void TInfoNavigatorFrame::UpdateTitles()
{
    QTreeWidgetItem* allNode = FtvAllInfos->topLevelItem(0);
    if (!FInfoClass) {
        allNode->setText(0, QString());
        FpnlMyInfo->setText(QString());
        return;
    }
    allNode->setText(0, FInfoClass->TitleOfAll());
    FpnlMyInfo->setText(Format(QStringLiteral(" %s"), FInfoClass->TitleOfMyInfos()));
    ResizeAllInfosPanel();
}

// Rebuilds the group nodes for the current kind. With the panel shown, FLastSelectedNode can be
// null afterwards, so the caller has to select a node and set it again.
void TInfoNavigatorFrame::FillFolderTree()
{
    // The rebuild deletes the nodes, so a pointer into this tree is dropped first; afterwards it
    // could not even be asked for its tree.
    if (FLastSelectedNode && FLastSelectedNode->treeWidget() == FtvInfoFolder)
        FLastSelectedNode = nullptr;
    TSuspend suspend(this);
    if (FInfoClass)
        TFolderUtilsUI::FillFolderList(FInfoTypeID, FtvInfoFolder, false, false, true);
    else
        FtvInfoFolder->clear();
    UpdateRootLines();
    FtvInfoFolder->expandAll();
    UpdateFolderPanel();
}

// Shows or hides the root lines to suit the nodes and picks the border to go with them: 2 with
// lines, 4 without. The border enters the panel's height, so callers resize the panel afterwards.
void TInfoNavigatorFrame::UpdateRootLines()
{
    TTreeViewUtils::AutoDetermineIfShowRoot(FtvInfoFolder);
    FFolderPanelBorder = FtvInfoFolder->rootIsDecorated() ? 2 : 4;
    FpnlInfoFolder->layout()->setContentsMargins(FFolderPanelBorder, FFolderPanelBorder, FFolderPanelBorder,
                                                 FFolderPanelBorder);
}

// Shows the group panel when the tree has more than one node, subgroups included: a lone group
// hides it, a second one brings it back. Call it after nodes were added or removed.
void TInfoNavigatorFrame::UpdateFolderPanel()
{
    FFolderPanelVisible = AllNodes(FtvInfoFolder).size() > 1;
    FpnlInfoFolderSepBar->setVisible(FFolderPanelVisible);
    FpnlInfoFolder->setVisible(FFolderPanelVisible);
    if (FFolderPanelVisible)
        ResizeFolderPanel();
    else {
        // A hidden tree must not keep the selection, so it passes to the all-records row. This is
        // done quietly: a caller that had a group on the page must load all records itself, as
        // RemoveFolderNodes does.
        TSuspend suspend(this);
        SelectNode(FtvInfoFolder, nullptr);
        QTreeWidgetItem* allNode = FtvAllInfos->topLevelItem(0);
        if (!allNode->isSelected())
            SelectNode(FtvAllInfos, allNode);
        FLastSelectedNode = allNode;
    }
    ArrangeCtrls();
    SetTabOrder();
}

// Puts the tree that has the selection first in the tab order, so it is called again after each
// change of selection between the trees.
void TInfoNavigatorFrame::SetTabOrder()
{
    if (FFolderPanelVisible && SelectedFolderNode())
        QWidget::setTabOrder(FtvInfoFolder, FtvAllInfos);
    else
        QWidget::setTabOrder(FtvAllInfos, FtvInfoFolder);
}

// The current page when it lists records of this navigator's class, else nullptr. Right after a
// change of kind the old page may still be showing, and it must not be given a group or filter of
// the new kind.
TInfoViewBaseForm* TInfoNavigatorFrame::CurrInfoPage() const
{
    if (!FListener)
        return nullptr;
    auto* page = dynamic_cast<TInfoViewBaseForm*>(FListener->CurrWorkPage());
    return page && FInfoClass && page->GetInfoClass() == FInfoClass ? page : nullptr;
}

void TInfoNavigatorFrame::SetPageCaption(const QString& ACaption)
{
    if (FListener)
        FListener->SetCurrWorkPageCaption(ACaption);
}

// Asks the page whether its data may be left and saves it if so. On a refusal the tree has already
// moved its selection, so an undo is posted and the caller must stop without touching
// FLastSelectedNode.
bool TInfoNavigatorFrame::CanLeaveWorkPage()
{
    if (!FListener)
        return true;
    FErrMsg.clear();
    if (FListener->CheckCurrWorkPageData(FErrMsg)) {
        FListener->SaveCurrWorkPageData();
        return true;
    }
    // The undo waits in the event queue until the tree has finished the click it is still
    // handling. The flag keeps it to one undo when several refusals come before it runs.
    if (!FUndoPosted) {
        FUndoPosted = true;
        QMetaObject::invokeMethod(this, TUIUtils::Guarded([this] { UndoRefusedSelection(); }), Qt::QueuedConnection);
    }
    return false;
}

// Puts the selection back on the node the page still shows and then tells the user why the change
// was refused.
void TInfoNavigatorFrame::UndoRefusedSelection()
{
    FUndoPosted = false;
    {
        // The suspension covers the reselection alone, which would otherwise ask the page once
        // more and be refused again; it ends before the message appears.
        TSuspend suspend(this);
        if (FLastSelectedNode) {
            QTreeWidget* tree = FLastSelectedNode->treeWidget();
            QTreeWidget* other = tree == FtvAllInfos ? static_cast<QTreeWidget*>(FtvInfoFolder) : FtvAllInfos;
            SelectNode(other, nullptr);
            SelectNode(tree, FLastSelectedNode);
            tree->setFocus();
        }
    }
    if (!FErrMsg.isEmpty())
        TMsgBoxUtils::ShowInfo(FErrMsg, DialogOwner());
    SetTabOrder();
}

void TInfoNavigatorFrame::AllInfosSelectionChanged()
{
    if (FSuspended > 0)
        return;
    const QList<QTreeWidgetItem*> selected = FtvAllInfos->selectedItems();
    // The row also loses its selection when a group is chosen; that change is handled by
    // FolderSelectionChanged.
    if (selected.isEmpty())
        return;
    AllInfosSelected(selected.first());
}

// Shows all records on the page. Besides the click handler, RemoveFolderNodes and
// SetShowHiddenFolders call it when the group shown has gone, with the row already selected.
void TInfoNavigatorFrame::AllInfosSelected(QTreeWidgetItem* ANode)
{
    if (!CanLeaveWorkPage())
        return;
    if (ANode) {
        {
            TSuspend suspend(this);
            SelectNode(FtvInfoFolder, nullptr);
        }
        // Set only after the page agreed to be left, so a refusal still finds the former node
        // here.
        FLastSelectedNode = ANode;
        if (TInfoViewBaseForm* page = CurrInfoPage()) {
            TUIUtils::DoBusy([page] { page->ShowAllInfos(); });
            SetPageCaption(ANode->text(0));
        }
    }
    SetTabOrder();
}

// The counterpart for the group tree: leaves the page's record, clears the all-records row and
// loads the selected group.
void TInfoNavigatorFrame::FolderSelectionChanged()
{
    if (FSuspended > 0)
        return;
    QTreeWidgetItem* node = SelectedFolderNode();
    if (!node)
        return;
    if (!CanLeaveWorkPage())
        return;
    {
        TSuspend suspend(this);
        SelectNode(FtvAllInfos, nullptr);
    }
    FLastSelectedNode = node;
    if (TInfoViewBaseForm* page = CurrInfoPage()) {
        // The ID is read before the busy call, so loading the page does not depend on the node.
        const int32_t id = TTreeViewUtils::GetID(node);
        TUIUtils::DoBusy([page, id] { page->ShowInfos(id); });
        SetPageCaption(node->text(0));
    }
    SetTabOrder();
    // Whether another user has deleted the group is checked once the event is done: the check can
    // delete the node, which must not happen while the tree is still reporting its selection.
    QMetaObject::invokeMethod(this, TUIUtils::Guarded([this] { CheckSelectedFolderExists(); }), Qt::QueuedConnection);
}

void TInfoNavigatorFrame::CheckSelectedFolderExists()
{
    // Reads the selection anew, since it may have changed between posting and running.
    const int32_t id = GetFolderID();
    if (id == NullID)
        return;
    try {
        FolderStillExists(id);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

// Brings up the page of the current kind and loads it according to the selection, whichever tree
// holds it. It does not ask the former page whether it can be left; the click handlers do that.
void TInfoNavigatorFrame::ActivateWorkPage()
{
    if (!FInfoClass || !FListener)
        return;
    IWorkPageForm* page = FListener->ShowWorkPageOfClass(InfoWorkPageFormClassOf(FInfoClass));
    // A null page or one that is not a record list is simply not loaded; the listener is still
    // told that the page was shown.
    if (auto* list = dynamic_cast<TInfoViewBaseForm*>(page)) {
        QTreeWidgetItem* allNode = FtvAllInfos->topLevelItem(0);
        if (allNode->isSelected()) {
            TUIUtils::DoBusy([list] { list->ShowAllInfos(); });
            SetPageCaption(allNode->text(0));
        } else if (QTreeWidgetItem* node = SelectedFolderNode()) {
            const int32_t id = TTreeViewUtils::GetID(node);
            TUIUtils::DoBusy([list, id] { list->ShowInfos(id); });
            SetPageCaption(node->text(0));
        }
    }
    FListener->WorkPageShown();
}

// Both arguments are ignored: the kind was fixed by SetInfoTypeID, and this shows its page.
void TInfoNavigatorFrame::ShowWorkPage(TWorkPageKind, int32_t)
{
    ActivateWorkPage();
}

void TInfoNavigatorFrame::GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID)
{
    AWorkPageKind = TWorkPageKind::wpkInfo;
    AInfoTypeID = FInfoTypeID;
}

// Without a filter panel the filter reads as empty text, here and in GetFilterAsSQL, and
// SetFilterInfo does nothing.
QString TInfoNavigatorFrame::GetFilterInfo()
{
    return FInfoViewFilterFrame ? FInfoViewFilterFrame->GetFilterInfo() : QString();
}

void TInfoNavigatorFrame::SetFilterInfo(const QString& AText)
{
    if (FInfoViewFilterFrame)
        FInfoViewFilterFrame->SetFilterInfo(AText);
}

QString TInfoNavigatorFrame::GetFilterAsSQL()
{
    return FInfoViewFilterFrame ? FInfoViewFilterFrame->GetFilterAsSQL() : QString();
}

// ----- Groups deleted by another user

bool TInfoNavigatorFrame::FolderStillExists(int32_t AFolderID)
{
    // Commands call this before they work on a group. A false answer means that the user has been
    // told and the node is gone, so the caller just stops.
    if (!TXoOtherUserDeletedRecordMgr::RecordHasDeletedByOtherUser(TFolder::ClassType(), AFolderID, false))
        return true;
    TOtherUserDeletedRecordMgr::ShowInfoOfRecordHasDeletedByOtherUser();
    RemoveFolderNodes({AFolderID});
    return false;
}

bool TInfoNavigatorFrame::FoldersStillExist(const TIntegerDynArray& AFolderIDs)
{
    // The same check for several groups at once, with one message for them together; one missing
    // group is enough to answer false.
    const TIntegerDynArray gone =
        TXoOtherUserDeletedRecordMgr::GetDeletedByOtherUserRecordIDs(TFolder::ClassType(), AFolderIDs, false);
    if (gone.isEmpty())
        return true;
    TOtherUserDeletedRecordMgr::ShowInfoOfSomeRecordsHasDeletedByOtherUser();
    RemoveFolderNodes(gone);
    return false;
}

// Takes deleted or hidden groups out of the tree and, if the page was showing one of them, falls
// back to all records. IDs without a node are skipped, so a second call for the same group does no
// harm.
void TInfoNavigatorFrame::RemoveFolderNodes(const TIntegerDynArray& AFolderIDs)
{
    QTreeWidgetItem* allNode = FtvAllInfos->topLevelItem(0);
    // Noted first, because UpdateFolderPanel may itself set FLastSelectedNode to the all-records
    // row, and then the page would seem to be up to date.
    const bool wasAll = FLastSelectedNode == allNode;
    int removed = 0;
    {
        // Deleting the current row can make Qt select a neighbour; without the suspension that
        // would load a group nobody chose.
        TSuspend suspend(this);
        for (int32_t id : AFolderIDs) {
            QTreeWidgetItem* node = TTreeViewUtils::FindNode(FtvInfoFolder, id);
            if (!node)
                continue;
            // Deleting a node deletes its children with it, so the pointer must also be dropped
            // when the node shown lies further down.
            if (FLastSelectedNode == node || IsBelow(FLastSelectedNode, node))
                FLastSelectedNode = nullptr;
            delete node;
            ++removed;
        }
    }
    // Nothing changed in the tree, so neither the layout nor the page needs an update.
    if (removed == 0)
        return;
    UpdateRootLines();
    UpdateFolderPanel();
    if (FFolderPanelVisible && !FLastSelectedNode) {
        // the shown group went: the page shows all records
        TSuspend suspend(this);
        SelectNode(FtvInfoFolder, nullptr);
        SelectNode(FtvAllInfos, allNode);
        FLastSelectedNode = allNode;
    }
    // Reached with a changed node in two ways: the block above moved the selection, or the panel
    // was hidden. Example: groups 5 and 7 with 7 shown; deleting 7 leaves one node, the panel
    // hides, the all-records row takes over and the page loads it here.
    if (!wasAll && FLastSelectedNode == allNode)
        AllInfosSelected(allNode);
}

// ----- Notifications

void TInfoNavigatorFrame::DomainInserted(TDomainObject* AObject)
{
    // Other objects and groups of other record kinds are passed over.
    auto* folder = dynamic_cast<TFolder*>(AObject);
    if (!folder || !FInfoClass || folder->InfoTypeID() != FInfoTypeID)
        return;
    // The group may be there already, and a second node with the same ID would confuse FindNode.
    if (TTreeViewUtils::FindNode(FtvInfoFolder, folder->Key()))
        return;
    if (!folder->Visible() && !GetShowHiddenFolders())
        return;
    // NullID as parent means a top-level group, so a null node is ambiguous: the next check tells
    // "top level" from "parent not in the tree".
    QTreeWidgetItem* parent =
        folder->ParentID() == NullID ? nullptr : TTreeViewUtils::FindNode(FtvInfoFolder, folder->ParentID());
    if (folder->ParentID() != NullID && !parent)
        // under a group that is not shown
        return;
    QTreeWidgetItem* node;
    {
        // Adding and sorting rows must not load the page; the new group is shown in the tree but
        // not selected.
        TSuspend suspend(this);
        node = TFolderUtilsUI::AddFolderToList(FInfoClass, folder, FtvInfoFolder, parent);
        PlaceNode(node);
        if (parent)
            parent->setExpanded(true);
    }
    // The new node may be the second one, which makes the panel appear, or the first subgroup,
    // which brings the root lines.
    UpdateRootLines();
    UpdateFolderPanel();
    FtvInfoFolder->scrollToItem(node);
}

void TInfoNavigatorFrame::DomainUpdated(TDomainObject* AObject)
{
    auto* folder = dynamic_cast<TFolder*>(AObject);
    if (!folder || !FInfoClass || folder->InfoTypeID() != FInfoTypeID)
        return;
    QTreeWidgetItem* node = TTreeViewUtils::FindNode(FtvInfoFolder, folder->Key());
    if (!node)
        return;
    // A changed name alters the node and perhaps its place, but the page keeps its records, so the
    // handlers stay quiet.
    TSuspend suspend(this);
    node->setText(0, folder->Name());
    if (node->isSelected())
        SetPageCaption(folder->Name());
    // Sorted by name, a renamed group may belong elsewhere among its siblings. In the manual order
    // a name has no influence and the node stays put.
    if (GetFolderSortKind() == 0) {
        const bool selected = node->isSelected();
        if (node->parent())
            TFolderUtilsUI::SortFolderList(node->parent(), FDefaultFolderID, false);
        else
            TFolderUtilsUI::SortFolderList(FtvInfoFolder, FDefaultFolderID, false);
        // Sorting may move the rows about and lose the selection, so it is set again.
        if (selected)
            SelectNode(FtvInfoFolder, node);
    }
    FtvInfoFolder->scrollToItem(node);
}

void TInfoNavigatorFrame::DomainDeleted(TDomainObject* AObject)
{
    auto* folder = dynamic_cast<TFolder*>(AObject);
    if (!folder || !FInfoClass || folder->InfoTypeID() != FInfoTypeID)
        return;
    // the record-list page hears of the deletion itself (it observes groups)
    RemoveFolderNodes({folder->Key()});
}

// Rebuilds the pane for the same kind. SetInfoTypeID stores the selection and restores it, so the
// group normally stays; the page is loaded again only when it did not, for instance because the
// group was deleted meanwhile, and only while this navigator is the active one.
void TInfoNavigatorFrame::Refresh()
{
    if (!FInfoClass)
        return;
    const int32_t selected = GetFolderID();
    SetInfoTypeID(FInfoTypeID);
    if (GetFolderID() != selected && FListener && FListener->GetActiveWorkPageNavigator() == this)
        ActivateWorkPage();
}

void TInfoNavigatorFrame::AppLanguageChanged()
{
    if (!FInfoClass)
        return;
    // The default group's name depends on the language; the names of the other groups are left as
    // they are.
    if (QTreeWidgetItem* node = TTreeViewUtils::FindNode(FtvInfoFolder, FDefaultFolderID))
        node->setText(0, TInfoTypeMgr::GetDefaultFolderName(FInfoClass));
    UpdateTitles();
    // This comes after the titles were renewed, so that the caption takes the new text of the
    // all-records row as well.
    if (CurrInfoPage() && FLastSelectedNode)
        SetPageCaption(FLastSelectedNode->text(0));
    ResizeAllInfosPanel();
    if (FFolderPanelVisible)
        ResizeFolderPanel();
    ArrangeCtrls();
}

void TInfoNavigatorFrame::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    if (!AModifiedOptionsKinds.Contains(TOptionsKind::okFont))
        return;
    // A new font changes the row heights, and both panel heights are derived from these.
    ResizeAllInfosPanel();
    if (FFolderPanelVisible)
        ResizeFolderPanel();
    ArrangeCtrls();
}

// ----- Sort kind and hidden groups

int TInfoNavigatorFrame::GetFolderSortKind()
{
    // 1 stands for the manual order and 0 for sorting by name, which is also the answer without a
    // record kind.
    if (!FInfoClass)
        return 0;
    return GeneralOptions()->GetInfoFolderSortKind(FInfoClass->DomainClass()) == TInfoFolderSortKind::ifskByOrder ? 1
                                                                                                                  : 0;
}

// Stores the sort kind for the record kind and rebuilds the tree in that order. The same group
// stays selected and the page is not loaded again, as its records do not change. With the panel
// hidden there is nothing to rearrange.
void TInfoNavigatorFrame::SetFolderSortKind(int AValue)
{
    if (!FInfoClass || AValue == GetFolderSortKind())
        return;
    GeneralOptions()->SetInfoFolderSortKind(FInfoClass->DomainClass(), AValue == 1 ? TInfoFolderSortKind::ifskByOrder
                                                                                   : TInfoFolderSortKind::ifskByName);
    if (!FFolderPanelVisible)
        return;
    TSuspend suspend(this);
    // Kept as an ID, because the rebuild deletes the nodes.
    const int32_t selected = GetFolderID();
    FillFolderTree();
    if (selected != NullID)
        if (QTreeWidgetItem* node = TTreeViewUtils::FindNode(FtvInfoFolder, selected)) {
            SelectNode(FtvInfoFolder, node);
            FLastSelectedNode = node;
        }
}

bool TInfoNavigatorFrame::GetShowHiddenFolders()
{
    return FInfoClass && GeneralOptions()->GetInfoFolderShowHidden(FInfoClass->DomainClass());
}

// Stores whether hidden groups are listed and rebuilds the tree. There are three outcomes: all
// records stay or become selected, the same group is selected again without loading, or the group
// has vanished and another one is loaded.
void TInfoNavigatorFrame::SetShowHiddenFolders(bool AValue)
{
    if (!FInfoClass || AValue == GetShowHiddenFolders())
        return;
    GeneralOptions()->SetInfoFolderShowHidden(FInfoClass->DomainClass(), AValue);
    const int32_t selected = GetFolderID();
    QTreeWidgetItem* allNode = FtvAllInfos->topLevelItem(0);
    const bool wasAll = FLastSelectedNode == allNode;
    FillFolderTree();
    if (selected == NullID || !FFolderPanelVisible) {
        {
            TSuspend suspend(this);
            SelectNode(FtvInfoFolder, nullptr);
            SelectNode(FtvAllInfos, allNode);
        }
        // When all records were shown before, the page is already right and nothing is loaded.
        // When a group was shown and the panel has now gone, the page still holds that group's
        // records and has to load all of them.
        if (!wasAll || FLastSelectedNode != allNode)
            AllInfosSelected(allNode);
        else
            FLastSelectedNode = allNode;
        return;
    }
    if (QTreeWidgetItem* node = TTreeViewUtils::FindNode(FtvInfoFolder, selected)) {
        TSuspend suspend(this);
        SelectNode(FtvInfoFolder, node);
        FLastSelectedNode = node;
        return;
    }
    // the group shown is hidden now: the last group takes its place
    QTreeWidgetItem* last = FtvInfoFolder->topLevelItem(FtvInfoFolder->topLevelItemCount() - 1);
    {
        TSuspend suspend(this);
        SelectNode(FtvAllInfos, nullptr);
    }
    // Not suspended, on purpose: the change has to reach FolderSelectionChanged, which loads the
    // group. The node exists, because the panel is visible only with more than one node in the
    // tree.
    SelectNode(FtvInfoFolder, last);
    FtvInfoFolder->scrollToItem(last, QAbstractItemView::PositionAtTop);
}

QMenu* TInfoNavigatorFrame::GetFolderPopupMenu() const
{
    return FFolderPopupMenu.data();
}

void TInfoNavigatorFrame::SetFolderPopupMenu(QMenu* AMenu)
{
    FFolderPopupMenu = AMenu;
}

// ----- The group commands

bool TInfoNavigatorFrame::CanNewFolder()
{
    return FInfoClass && CanEditGroup();
}

// Needs a selected group other than the default one. Deleting, renaming and moving follow the same
// rule, so the default group can have no subgroup made here and cannot be deleted, renamed or
// moved by these commands.
bool TInfoNavigatorFrame::CanNewSubFolder()
{
    return CanNewFolder() && HasSelectedFolder() && GetFolderID() != FDefaultFolderID;
}

bool TInfoNavigatorFrame::CanDeleteFolder()
{
    return CanNewSubFolder();
}

bool TInfoNavigatorFrame::CanRenameFolder()
{
    return CanNewSubFolder();
}

bool TInfoNavigatorFrame::CanMoveFolderTo()
{
    return CanNewSubFolder();
}

// Possible only in the manual order and when a sibling stands before the group: index 0 cannot go
// up, index 1 can.
bool TInfoNavigatorFrame::CanMoveFolderUp()
{
    QTreeWidgetItem* node = SelectedFolderNode();
    if (!CanEditGroup() || GetFolderSortKind() != 1 || !node)
        return false;
    const QList<QTreeWidgetItem*> nodes = AllNodes(FtvInfoFolder);
    // The last node of the whole tree stays where it is; in the manual order that is the place of
    // the default group.
    if (nodes.isEmpty() || nodes.last() == node)
        return false;
    QTreeWidgetItem* parent = node->parent();
    const int index = parent ? parent->indexOfChild(node) : FtvInfoFolder->indexOfTopLevelItem(node);
    return index > 0;
}

// Possible only in the manual order and when the next sibling may give up its place. With A, B and
// the default group at the top level, A can go down but B cannot, since the default group has to
// stay last.
bool TInfoNavigatorFrame::CanMoveFolderDown()
{
    QTreeWidgetItem* node = SelectedFolderNode();
    if (!CanEditGroup() || GetFolderSortKind() != 1 || !node)
        return false;
    QTreeWidgetItem* parent = node->parent();
    const int index = parent ? parent->indexOfChild(node) : FtvInfoFolder->indexOfTopLevelItem(node);
    const int count = parent ? parent->childCount() : FtvInfoFolder->topLevelItemCount();
    if (index + 1 >= count)
        return false;
    QTreeWidgetItem* next = parent ? parent->child(index + 1) : FtvInfoFolder->topLevelItem(index + 1);
    const QList<QTreeWidgetItem*> nodes = AllNodes(FtvInfoFolder);
    return nodes.last() != next && TTreeViewUtils::GetID(next) != FDefaultFolderID;
}

// True when some node with children is still closed; nodes without children do not count, or the
// command would stay enabled in a flat tree.
bool TInfoNavigatorFrame::CanExpandAllFolders()
{
    for (QTreeWidgetItem* node : AllNodes(FtvInfoFolder))
        if (node->childCount() > 0 && !node->isExpanded())
            return true;
    return false;
}

bool TInfoNavigatorFrame::CanCollapseAllFolders()
{
    for (QTreeWidgetItem* node : AllNodes(FtvInfoFolder))
        if (node->childCount() > 0 && node->isExpanded())
            return true;
    return false;
}

void TInfoNavigatorFrame::NewFolder()
{
    if (!CanNewFolder())
        return;
    // The new ID is not used here: the tree learns of the group through DomainInserted.
    int32_t id = NullID;
    TFolderCommandForms::Forms().NewFolder(FInfoTypeID, GetFolderID(), id, false, DialogOwner());
}

void TInfoNavigatorFrame::NewSubFolder()
{
    if (!CanNewSubFolder())
        return;
    const int32_t parentID = GetFolderID();
    // The dialog must not open for a parent that another user has deleted.
    if (!FolderStillExists(parentID))
        return;
    int32_t id = NullID;
    TFolderCommandForms::Forms().NewFolder(FInfoTypeID, parentID, id, true, DialogOwner());
}

void TInfoNavigatorFrame::DeleteFolder()
{
    if (!CanDeleteFolder())
        return;
    const int32_t id = GetFolderID();
    if (!FolderStillExists(id))
        return;
    // Subgroups are looked up through the gateway, not in the tree, which leaves out hidden ones
    // unless they are being shown.
    if (TFolderGateway::HasSubFolder(FInfoTypeID, id)) {
        TMsgBoxUtils::ShowInfo(
            Format(TXoRSStore::Sole()->CannotDeleteFolderWhichContainsSubFolderFmt(), SelectedFolderNode()->text(0)),
            DialogOwner());
        return;
    }
    TFolderCommandForms::Forms().DeleteFolder(FInfoTypeID, id, DialogOwner());
}

// Turns the group's visibility around and saves it. The node stays when hidden groups are listed;
// otherwise a group just hidden leaves the tree along with its subgroups.
void TInfoNavigatorFrame::ToggleFolderHidden()
{
    if (!CanToggleFolderHidden())
        return;
    const int32_t id = GetFolderID();
    if (!FolderStillExists(id))
        return;
    TDomainObjectPtr<TFolder> folder = TFolder::Create(id, false);
    folder->EnsureEditMode();
    folder->SetVisible(!folder->Visible());
    folder->Save();
    if (!GetShowHiddenFolders() && !folder->Visible())
        RemoveFolderNodes({id});
}

void TInfoNavigatorFrame::RenameFolder()
{
    if (!CanRenameFolder())
        return;
    const int32_t id = GetFolderID();
    if (!FolderStillExists(id))
        return;
    // The node's text is not touched here; DomainUpdated sets it when the change is announced.
    TFolderCommandForms::Forms().RenameFolder(id, DialogOwner());
}

// Exchanges the group with the sibling before it, first in the data and then in the tree, so a
// failure to store leaves the tree as it was.
void TInfoNavigatorFrame::MoveFolderUp()
{
    if (!CanMoveFolderUp())
        return;
    QTreeWidgetItem* node = SelectedFolderNode();
    QTreeWidgetItem* parent = node->parent();
    const int index = parent ? parent->indexOfChild(node) : FtvInfoFolder->indexOfTopLevelItem(node);
    QTreeWidgetItem* previous = parent ? parent->child(index - 1) : FtvInfoFolder->topLevelItem(index - 1);
    const int32_t id = TTreeViewUtils::GetID(node);
    const int32_t previousID = TTreeViewUtils::GetID(previous);
    // Both groups take part in the exchange, so both have to exist still.
    if (!FoldersStillExist({id, previousID}))
        return;
    TFolderMapper::ExchangeOrder(id, previousID);
    // Taking a node out of the tree changes the selection, which must not load the page.
    TSuspend suspend(this);
    if (parent)
        parent->insertChild(index - 1, parent->takeChild(index));
    else
        FtvInfoFolder->insertTopLevelItem(index - 1, FtvInfoFolder->takeTopLevelItem(index));
    // A node that was taken out comes back collapsed, so the two are opened again, with everything
    // below them.
    node->setExpanded(true);
    previous->setExpanded(true);
    FtvInfoFolder->expandRecursively(FtvInfoFolder->indexFromItem(node));
    FtvInfoFolder->expandRecursively(FtvInfoFolder->indexFromItem(previous));
    SelectNode(FtvInfoFolder, node);
    FLastSelectedNode = node;
}

// The mirror image of MoveFolderUp. Here the next sibling is the one taken out and put before the
// group: with the group at 1 and its neighbour at 2, the neighbour goes to 1 and the group slides
// to 2.
void TInfoNavigatorFrame::MoveFolderDown()
{
    if (!CanMoveFolderDown())
        return;
    QTreeWidgetItem* node = SelectedFolderNode();
    QTreeWidgetItem* parent = node->parent();
    const int index = parent ? parent->indexOfChild(node) : FtvInfoFolder->indexOfTopLevelItem(node);
    QTreeWidgetItem* next = parent ? parent->child(index + 1) : FtvInfoFolder->topLevelItem(index + 1);
    const int32_t id = TTreeViewUtils::GetID(node);
    const int32_t nextID = TTreeViewUtils::GetID(next);
    if (!FoldersStillExist({id, nextID}))
        return;
    TFolderMapper::ExchangeOrder(id, nextID);
    TSuspend suspend(this);
    if (parent)
        parent->insertChild(index, parent->takeChild(index + 1));
    else
        FtvInfoFolder->insertTopLevelItem(index, FtvInfoFolder->takeTopLevelItem(index + 1));
    FtvInfoFolder->expandRecursively(FtvInfoFolder->indexFromItem(node));
    FtvInfoFolder->expandRecursively(FtvInfoFolder->indexFromItem(next));
    SelectNode(FtvInfoFolder, node);
    FLastSelectedNode = node;
}

// Lets the user choose the new parent in a dialog, which stores the move and hands back the
// parent's ID; only the node is moved here.
void TInfoNavigatorFrame::MoveFolderTo()
{
    if (!CanMoveFolderTo())
        return;
    const int32_t id = GetFolderID();
    if (!FolderStillExists(id))
        return;
    int32_t newParentID = NullID;
    if (!TFolderCommandForms::Forms().MoveFolder(id, newParentID, DialogOwner()))
        return;
    // Looked up again after the dialog, because the tree may have changed while it was open.
    if (QTreeWidgetItem* node = TTreeViewUtils::FindNode(FtvInfoFolder, id))
        MoveNodeTo(node, newParentID);
}

// Opens the whole tree. The page already shows the selected group, so selecting it again is done
// quietly, and the panel takes its new height here.
void TInfoNavigatorFrame::ExpandAllFolders()
{
    TSuspend suspend(this);
    QTreeWidgetItem* node = SelectedFolderNode();
    FtvInfoFolder->expandAll();
    if (node)
        SelectNode(FtvInfoFolder, node);
    ResizeFolderPanel();
    ArrangeCtrls();
}

void TInfoNavigatorFrame::CollapseAllFolders()
{
    TSuspend suspend(this);
    QTreeWidgetItem* node = SelectedFolderNode();
    FtvInfoFolder->collapseAll();
    if (node)
        SelectNode(FtvInfoFolder, node);
    ResizeFolderPanel();
    ArrangeCtrls();
}

// Dropping on the default group or on the all-records row means the top level, written as NullID;
// other IDs stand for themselves.
int32_t TInfoNavigatorFrame::MapDropTarget(int32_t AParentID) const
{
    if (AParentID == FDefaultFolderID || AParentID == TFolderUtils::GetFolderIDOfAllInfos())
        return NullID;
    return AParentID;
}

// Whether the selected group may move below the given one. Refused are the default group, a target
// that is the group itself, its present parent or something below it, a target not in the tree,
// and a place where the name is taken.
bool TInfoNavigatorFrame::CanMoveFolderToParent(int32_t AParentID)
{
    QTreeWidgetItem* node = SelectedFolderNode();
    if (!FInfoClass || !CanEditGroup() || !node)
        return false;
    const int32_t id = TTreeViewUtils::GetID(node);
    if (id == FDefaultFolderID)
        return false;
    const int32_t target = MapDropTarget(AParentID);
    if (target == id)
        return false;
    // A top-level group has NullID as its parent, so dropping it on the all-records row counts as
    // no move.
    const int32_t currentParent = node->parent() ? TTreeViewUtils::GetID(node->parent()) : NullID;
    if (target == currentParent)
        return false;
    QTreeWidgetItem* targetNode = target == NullID ? nullptr : TTreeViewUtils::FindNode(FtvInfoFolder, target);
    if (target != NullID && !targetNode)
        return false;
    // never below itself: that would make a parent cycle
    if (targetNode && IsBelow(targetNode, node))
        return false;
    // The data is asked as well as the tree, so the check does not rest on the nodes alone.
    if (target != NullID && TFolderGateway::IsAncestorFolder(id, target))
        return false;
    const QString name = node->text(0);
    const int count = targetNode ? targetNode->childCount() : FtvInfoFolder->topLevelItemCount();
    // Names must differ among siblings, regardless of case: "Work" cannot join a parent that
    // already has "work". The default group's name is not compared.
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* sibling = targetNode ? targetNode->child(i) : FtvInfoFolder->topLevelItem(i);
        if (TTreeViewUtils::GetID(sibling) != FDefaultFolderID &&
            sibling->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

// Moves the selected group below another one: checks, stores, then moves the node.
void TInfoNavigatorFrame::MoveFolderToParent(int32_t AParentID)
{
    if (!CanMoveFolderToParent(AParentID))
        return;
    const int32_t target = MapDropTarget(AParentID);
    const int32_t id = GetFolderID();
    TIntegerDynArray ids{id};
    // The new parent must still exist too; the top level has no record to check.
    if (target != NullID)
        ids.prepend(target);
    if (!FoldersStillExist(ids))
        return;
    TDomainObjectPtr<TFolder> folder = TFolder::Create(id, false);
    folder->EnsureEditMode();
    folder->SetParentID(target);
    // It takes the next order number, so in the manual order it comes after the groups already
    // there.
    folder->SetOrder(TFolderGateway::GetNextOrder());
    folder->Save();
    if (QTreeWidgetItem* node = TTreeViewUtils::FindNode(FtvInfoFolder, id))
        MoveNodeTo(node, target);
}

// Moves a node with everything below it, keeps its selection and opens it. A parent ID without a
// node, NullID included, puts it at the top level.
void TInfoNavigatorFrame::MoveNodeTo(QTreeWidgetItem* ANode, int32_t AParentID)
{
    TSuspend suspend(this);
    const bool selected = ANode->isSelected();
    // Removing a node this way does not delete it; until it is added again nobody but this method
    // holds it.
    if (QTreeWidgetItem* parent = ANode->parent())
        parent->removeChild(ANode);
    else
        FtvInfoFolder->takeTopLevelItem(FtvInfoFolder->indexOfTopLevelItem(ANode));
    QTreeWidgetItem* parent = AParentID == NullID ? nullptr : TTreeViewUtils::FindNode(FtvInfoFolder, AParentID);
    if (parent) {
        parent->addChild(ANode);
        parent->setExpanded(true);
    } else
        FtvInfoFolder->addTopLevelItem(ANode);
    PlaceNode(ANode);
    FtvInfoFolder->expandRecursively(FtvInfoFolder->indexFromItem(ANode));
    if (selected) {
        SelectNode(FtvInfoFolder, ANode);
        FLastSelectedNode = ANode;
    }
    // The move may have made the first subgroup or removed the last one, which changes the root
    // lines and border, and so the height.
    UpdateRootLines();
    ResizeFolderPanel();
    ArrangeCtrls();
}

// Brings a node that is already in the tree to its proper place among its siblings. By name they
// are sorted again; in the manual order a subgroup stays at the end, where it was added.
void TInfoNavigatorFrame::PlaceNode(QTreeWidgetItem* ANode)
{
    QTreeWidgetItem* parent = ANode->parent();
    if (GetFolderSortKind() == 1) {
        if (parent)
            return;
        // a top-level node goes just before the default group, which stays last
        QTreeWidgetItem* defaultNode = TTreeViewUtils::FindNode(FtvInfoFolder, FDefaultFolderID);
        // Without a default group at the top level, or for that group itself, there is no place to
        // keep clear.
        if (!defaultNode || defaultNode->parent() || defaultNode == ANode)
            return;
        // The default group's index is read after the node was taken out. From A, default, X the
        // taking leaves A, default with the default at 1; X goes in there, giving A, X, default.
        FtvInfoFolder->takeTopLevelItem(FtvInfoFolder->indexOfTopLevelItem(ANode));
        FtvInfoFolder->insertTopLevelItem(FtvInfoFolder->indexOfTopLevelItem(defaultNode), ANode);
        return;
    }
    if (parent)
        TFolderUtilsUI::SortFolderList(parent, FDefaultFolderID, false);
    else
        TFolderUtilsUI::SortFolderList(FtvInfoFolder, FDefaultFolderID, false);
}

// ----- Drag and drop

bool TInfoNavigatorFrame::CanDropOn(int32_t ATargetID, QDropEvent* AEvent)
{
    // Asks the command forms whether the dragged thing may go to the target. A group drag brings
    // its own format; rows dragged from a record list bring neither known format and are
    // recognised by the form they come from.
    if (!FInfoClass || !TFolderCommandForms::Installed())
        return false;
    IFolderCommandForms& forms = TFolderCommandForms::Forms();
    const QMimeData* data = AEvent->mimeData();
    QObject* source = AEvent->source();
    if (data && !data->hasFormat(forms.FolderMimeType()) && !data->hasFormat(forms.InfoObjectsMimeType()) &&
        OwningObject<TInfoViewBaseForm>(source)) {
        // rows of a record list: its selected records
        QMimeData records;
        // The payload is empty: the format tells what is dragged, and the source object is passed
        // along for the rest.
        records.setData(forms.InfoObjectsMimeType(), QByteArray());
        return forms.CanDropToFolder(FInfoTypeID, GetFolderID(), ATargetID, &records, source);
    }
    return forms.CanDropToFolder(FInfoTypeID, GetFolderID(), ATargetID, data, source);
}

void TInfoNavigatorFrame::DropOn(int32_t ATargetID, QDropEvent* AEvent)
{
    // Asked again at the drop itself, as the last answer while moving may be out of date.
    if (!CanDropOn(ATargetID, AEvent))
        return;
    IFolderCommandForms& forms = TFolderCommandForms::Forms();
    // Holding Ctrl during the drop is passed on as a flag of its own; the command forms decide
    // what it changes.
    const bool mapTo = AEvent->modifiers().testFlag(Qt::ControlModifier);
    const QMimeData* data = AEvent->mimeData();
    // Declared outside the block, because data may point to it until the drop is done.
    QMimeData records;
    if (data && !data->hasFormat(forms.FolderMimeType()) && !data->hasFormat(forms.InfoObjectsMimeType())) {
        records.setData(forms.InfoObjectsMimeType(), QByteArray());
        data = &records;
    }
    try {
        forms.DropToFolder(FInfoTypeID, GetFolderID(), ATargetID, data, AEvent->source(), mapTo);
    } catch (...) {
        // An exception must not pass through Qt's event handling, so it is shown to the user here.
        TUIUtils::HandleException(std::current_exception());
    }
}

void TInfoNavigatorFrame::CustomizeCurrView()
{
    // The link does nothing when the current page is not a list of this record kind.
    if (TInfoViewBaseForm* page = CurrInfoPage())
        page->CustomizeCurrView();
}

#include "moc_InfoNavigatorFram.cpp"
