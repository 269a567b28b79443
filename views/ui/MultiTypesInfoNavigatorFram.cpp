/*
 * Shows a list of record kinds with one embedded record navigator, and registers the creator that
 * makes such panes. A changed selection runs through InfoTypesChanged to KindSelected, which asks
 * the current page whether it may be left, saves it and only then switches the navigator.
 * FSuspended mutes that path while the code itself moves the selection, and FLastSelectedNode
 * holds the applied kind so that a refusal can be undone. Initialize only highlights the first
 * kind; a later activation or pick applies it.
 */
#include "MultiTypesInfoNavigatorFram.h"

#include "ImagesFrm.h"
#include "InfoTypes.h"
#include "NavigatorFactory.h"
#include "StateKeepers.h"
#include "WorkPageFormRegistry.h"
#include "qvImageList.h"
#include "qvMsgBoxUtils.h"
#include "qvTreeListUtils.h"
#include "qvUIUtils.h"
#include "qvWordWrapItemDelegate.h"

#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

void SetKindImage(QTreeWidgetItem* ANode, TInfoClass AInfoClass)
{
    if (TImagesForm* images = TImagesForm::Instance()) {
        const int index = AInfoClass->ImageIndex();
        // The index is checked against the list, so with 16 images an index of 16 or -1 leaves the
        // row without an icon.
        if (index >= 0 && index < images->ilSmallMain()->Count())
            ANode->setIcon(0, images->ilSmallMain()->Icon(index));
    }
}

} // namespace

TMultiTypesInfoNavigatorFrame::TMultiTypesInfoNavigatorFrame(QWidget* AOwner) : TqvBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("MultiTypesInfoNavigatorFrame"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FContainer = new QScrollArea(this);
    FContainer->setObjectName(QStringLiteral("ScrollingContainer"));
    FContainer->setFrameShape(QFrame::NoFrame);
    FContainer->setWidgetResizable(true);
    // No parent is needed here, because setWidget below hands the navigator to the scroll area.
    FInfoNavigator = TqvBaseFrame::Create<TInfoNavigatorFrame>(nullptr);
    FContainer->setWidget(FInfoNavigator);
    layout->addWidget(FContainer);

    FpnlInfoTypes = new QWidget(this);
    FpnlInfoTypes->setObjectName(QStringLiteral("pnlInfoTypes"));
    FpnlInfoTypes->setAutoFillBackground(true);
    FpnlInfoTypes->setBackgroundRole(QPalette::Base);
    auto* panelLayout = new QVBoxLayout(FpnlInfoTypes);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    FtvInfoTypes = new QTreeWidget(FpnlInfoTypes);
    FtvInfoTypes->setObjectName(QStringLiteral("tvInfoTypes"));
    FtvInfoTypes->setHeaderHidden(true);
    FtvInfoTypes->setRootIsDecorated(false);
    FtvInfoTypes->setItemsExpandable(false);
    FtvInfoTypes->setFrameShape(QFrame::NoFrame);
    FtvInfoTypes->setMouseTracking(true);
    FtvInfoTypes->setSelectionMode(QAbstractItemView::SingleSelection);
    FtvInfoTypes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scroll bars can stay off because ResizePanel makes the panel as tall as its rows.
    FtvInfoTypes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FtvInfoTypes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // a kind's name longer than the pane wraps, and the panel grows with it
    TUIUtils::ConnectGuarded(TqvWordWrapItemDelegate::Install(FtvInfoTypes),
                             &TqvWordWrapItemDelegate::RowHeightsChanged, this, [this] { ResizePanel(); });
    panelLayout->addWidget(FtvInfoTypes);
    TUIUtils::ConnectGuarded(FtvInfoTypes, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Checking and saving the current page happen inside this slot, so a failure there is
        // reported here instead of escaping into Qt's signal delivery.
        try {
            InfoTypesChanged();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
    TqvMultiLang::Sole()->RegisterAppLanguageChangedListener(this);
}

TMultiTypesInfoNavigatorFrame::~TMultiTypesInfoNavigatorFrame()
{
    if (TqvMultiLang* lang = TqvMultiLang::Sole(false))
        lang->UnRegisterAppLanguageChangedListener(this);
    FLastSelectedNode = nullptr;
    // the embedded navigator goes first
    delete FInfoNavigator;
    FInfoNavigator = nullptr;
}

void TMultiTypesInfoNavigatorFrame::Initialize(const QList<TInfoClass>& AInfoClasses)
{
    // Selecting the first row emits itemSelectionChanged at once. With the counter raised,
    // InfoTypesChanged returns early, so the kind is highlighted but not applied.
    ++FSuspended;
    FtvInfoTypes->clear();
    for (TInfoClass infoClass : AInfoClasses) {
        if (!infoClass)
            continue;
        auto* node = new QTreeWidgetItem(FtvInfoTypes);
        node->setText(0, infoClass->InfoTypePluralName());
        TTreeViewUtils::SetID(node, infoClass->InfoTypeID());
        SetKindImage(node, infoClass);
    }
    if (QTreeWidgetItem* first = FtvInfoTypes->topLevelItem(0)) {
        FtvInfoTypes->setCurrentItem(first);
        first->setSelected(true);
    }
    ResizePanel();
    FInfoNavigator->SetInfoTypesCtrl(FpnlInfoTypes);
    --FSuspended;
}

void TMultiTypesInfoNavigatorFrame::ResizePanel()
{
    if (FtvInfoTypes->topLevelItemCount() == 0)
        return;
    int height = TqvWordWrapItemDelegate::RowsHeight(FtvInfoTypes);
    // Without measured row heights, one text line plus 4 pixels per row is assumed: 3 kinds in a
    // 16 pixel font give 60, and the panel becomes 64 high with a frame width of 0.
    if (height <= 0)
        height = FtvInfoTypes->topLevelItemCount() * (FtvInfoTypes->fontMetrics().height() + 4);
    FpnlInfoTypes->resize(FpnlInfoTypes->width(), height + 2 * FtvInfoTypes->frameWidth() + 4);
    // The panel's height has just changed, so the navigator has to lay out its controls again.
    FInfoNavigator->ArrangeCtrls();
}

void TMultiTypesInfoNavigatorFrame::changeEvent(QEvent* AEvent)
{
    TqvBaseFrame::changeEvent(AEvent);
    // A new font changes the row heights. The navigator is tested here because ResizePanel uses it
    // unchecked.
    if (AEvent->type() == QEvent::FontChange && FInfoNavigator)
        ResizePanel();
}

void TMultiTypesInfoNavigatorFrame::InfoTypesChanged()
{
    if (FSuspended > 0)
        return;
    const QList<QTreeWidgetItem*> selected = FtvInfoTypes->selectedItems();
    if (!selected.isEmpty())
        KindSelected(selected.first());
}

void TMultiTypesInfoNavigatorFrame::KindSelected(QTreeWidgetItem* ANode)
{
    IWorkPageNavigatorListener* listener = FInfoNavigator->GetListener();
    if (listener) {
        FErrMsg.clear();
        // On a refusal the navigator still has its old kind; only the highlight in the tree has
        // moved and must be put back.
        if (!listener->CheckCurrWorkPageData(FErrMsg)) {
            // The undo is queued because the tree may still be in the middle of its own selection
            // change. The flag lets several refusals before it runs share one undo, which shows
            // the latest message.
            if (!FUndoPosted) {
                FUndoPosted = true;
                QMetaObject::invokeMethod(this, TUIUtils::Guarded([this] { UndoRefusedKind(); }), Qt::QueuedConnection);
            }
            return;
        }
        listener->SaveCurrWorkPageData();
    }
    QWidget* top = window();
    // Updates are frozen only if they were on, so a freeze set by a caller is not lifted here.
    const bool locked = top && top->updatesEnabled();
    if (locked)
        top->setUpdatesEnabled(false);
    {
        const TClosingCall painting(
            [this, top, locked] {
                if (locked)
                    top->setUpdatesEnabled(true);
                FtvInfoTypes->viewport()->update();
            },
            "painting the window again");
        FInfoNavigator->SetInfoTypeID(TTreeViewUtils::GetID(ANode));
        if (listener)
            FInfoNavigator->ActivateWorkPage();
    }
    // Recorded last, so if the switch throws, the undo target is still the kind applied before.
    FLastSelectedNode = ANode;
}

void TMultiTypesInfoNavigatorFrame::UndoRefusedKind()
{
    // Cleared first so that a later refusal can post its own undo.
    FUndoPosted = false;
    // Selecting the old row signals too; unless muted, it would run KindSelected and question the
    // refusing page again. If kind A is applied and a click on B is refused, the highlight returns
    // to A and the message follows.
    ++FSuspended;
    if (FLastSelectedNode) {
        FtvInfoTypes->setCurrentItem(FLastSelectedNode);
        FLastSelectedNode->setSelected(true);
        FtvInfoTypes->setFocus();
    }
    --FSuspended;
    if (!FErrMsg.isEmpty())
        TMsgBoxUtils::ShowInfo(FErrMsg, window());
}

void TMultiTypesInfoNavigatorFrame::ActivateWorkPage()
{
    // NullID means that no kind has been applied yet. KindSelected then activates the page itself
    // when there is a listener, hence the return without a second activation.
    if (FInfoNavigator->GetInfoTypeID() == NullID) {
        // the first activation applies the selected kind
        const QList<QTreeWidgetItem*> selected = FtvInfoTypes->selectedItems();
        if (!selected.isEmpty())
            KindSelected(selected.first());
        return;
    }
    FInfoNavigator->ActivateWorkPage();
}

void TMultiTypesInfoNavigatorFrame::ShowWorkPage(TWorkPageKind, int32_t AInfoTypeID)
{
    QTreeWidgetItem* node = AInfoTypeID == NullID ? nullptr : TTreeViewUtils::FindNode(FtvInfoTypes, AInfoTypeID);
    if (!node)
        return;
    // Selecting a row that is already selected emits no signal, so KindSelected is called
    // directly. For another row, the selection change below leads there.
    if (node->isSelected()) {
        KindSelected(node);
        return;
    }
    FtvInfoTypes->setCurrentItem(node);
    node->setSelected(true);
}

void TMultiTypesInfoNavigatorFrame::GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID)
{
    FInfoNavigator->GetCurrWorkPage(AWorkPageKind, AInfoTypeID);
}

void TMultiTypesInfoNavigatorFrame::AppLanguageChanged()
{
    for (int i = 0; i < FtvInfoTypes->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = FtvInfoTypes->topLevelItem(i);
        if (TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(TTreeViewUtils::GetID(node)))
            node->setText(0, infoClass->InfoTypePluralName());
    }
    // Translated names may wrap to a different number of lines.
    ResizePanel();
}

// ----- Registration

namespace {

TWorkPageFormRegistry::TNavigatorCreator& PreviousNavigatorCreator()
{
    // A function-local static is constructed on first use, so it does not depend on the
    // initialisation order of other files.
    static TWorkPageFormRegistry::TNavigatorCreator creator;
    [[maybe_unused]] static const bool kept = KeepState(creator);
    return creator;
}

QWidget* CreateInfoNavigator(const TNavBarPanelInfo& AInfo, QWidget* AOwner)
{
    switch (AInfo.CreateNavigatorKind) {
    case TCreateNavigatorKind::cnkSingleInfoType:
    case TCreateNavigatorKind::cnkDiary:
        return TqvBaseFrame::Create<TInfoNavigatorFrame>(AOwner);
    case TCreateNavigatorKind::cnkMultiInfoTypes: {
        auto* frame = TqvBaseFrame::Create<TMultiTypesInfoNavigatorFrame>(AOwner);
        QList<TInfoClass> classes;
        // Ids without a class are dropped: three ids with one unknown give a list of two kinds.
        for (int32_t id : AInfo.InfoTypeIDs())
            if (TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id))
                classes << infoClass;
        frame->Initialize(classes);
        return frame;
    }
    default:
        break;
    }
    const TWorkPageFormRegistry::TNavigatorCreator& previous = PreviousNavigatorCreator();
    // With no earlier creator, a group not served above gets a null navigator.
    return previous ? previous(AInfo, AOwner) : nullptr;
}

} // namespace

void RegisterInfoNavigators()
{
    TWorkPageFormRegistry::TNavigatorCreator current = TWorkPageFormRegistry::GetNavigatorCreator();
    // Registering twice must change nothing. Otherwise CreateInfoNavigator would be stored as its
    // own predecessor and would call itself without end for a group it does not serve. target()
    // answers non-null only for exactly this function pointer type.
    if (current && current.target<QWidget* (*)(const TNavBarPanelInfo&, QWidget*)>() &&
        *current.target<QWidget* (*)(const TNavBarPanelInfo&, QWidget*)>() == &CreateInfoNavigator)
        return;
    PreviousNavigatorCreator() = std::move(current);
    TWorkPageFormRegistry::SetNavigatorCreator(&CreateInfoNavigator);
}

void UnregisterInfoNavigators()
{
    TWorkPageFormRegistry::TNavigatorCreator current = TWorkPageFormRegistry::GetNavigatorCreator();
    // The predecessor is put back only while this creator is still the installed one, so a creator
    // set later is not overwritten. The stored predecessor is dropped in both cases.
    if (current && current.target<QWidget* (*)(const TNavBarPanelInfo&, QWidget*)>() &&
        *current.target<QWidget* (*)(const TNavBarPanelInfo&, QWidget*)>() == &CreateInfoNavigator)
        TWorkPageFormRegistry::SetNavigatorCreator(PreviousNavigatorCreator());
    PreviousNavigatorCreator() = {};
}

#include "moc_MultiTypesInfoNavigatorFram.cpp"
