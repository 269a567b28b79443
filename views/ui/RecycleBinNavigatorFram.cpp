/*
 * Shows the record kinds of the recycle bin as a flat tree and drives the work page through the
 * listener. A node picked by the user goes through CurrentItemChanged, which asks for the module's
 * password, and then InfoTypeChosen, which switches the page to its deleted records; selections
 * made by the code raise FSuspendChange to bypass that path. Each node carries its kind's id in
 * Qt::UserRole, and captions, page class and emptying all derive from that id. FLastInfoTypeID
 * remembers the last chosen kind, so that a refused password can restore it. The listener may be
 * null, in which case no page is touched.
 */
#include "RecycleBinNavigatorFram.h"

#include "BusyCursors.h"
#include "Format.h"
#include "ImagesFrm.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "MainCommandServices.h"
#include "NavigatorModuleLogin.h"
#include "RecycleBinManager.h"
#include "StandInNavigatorFram.h"
#include "UserRights.h"
#include "WorkPageFormIntf.h"
#include "WorkPageFormRegistry.h"
#include "XoMultiLang.h"
#include "qvErrorReport.h"
#include "qvImageList.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"
#include "qvUpdatesLock.h"
#include "qvWordWrapItemDelegate.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// A missing image form or an index out of range gives an empty icon, so the node is still created,
// just without a picture.
QIcon SmallImage(int AIndex)
{
    TImagesForm* images = TImagesForm::Instance();
    if (images && AIndex >= 0 && AIndex < images->ilSmallMain()->Count())
        return images->ilSmallMain()->Icon(AIndex);
    return QIcon();
}

QString TitleOfDeleted(int32_t AInfoTypeID)
{
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    return infoClass ? infoClass->TitleOfDeleted() : QString();
}

// A right-button press selects the node under the mouse before the menu.
class TRightClickSelector : public QObject {
public:
    using QObject::QObject;
    // Installed on the tree's viewport, since an item view receives its mouse events there; hence
    // the tree is the parent of the watched widget and the position already suits itemAt. The
    // selection is not suspended, so a right click on another node switches the page and may ask
    // for a password like a left click. A press on empty space keeps the current node, and the
    // event is passed on in either case.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(AEvent);
            auto* viewport = qobject_cast<QWidget*>(AWatched);
            auto* tree = viewport ? qobject_cast<QTreeWidget*>(viewport->parentWidget()) : nullptr;
            if (tree && mouse->button() == Qt::RightButton)
                if (QTreeWidgetItem* item = tree->itemAt(mouse->position().toPoint()))
                    tree->setCurrentItem(item);
        }
        return QObject::eventFilter(AWatched, AEvent);
    }
};

} // namespace

TRecycleBinNavigatorFrame::TRecycleBinNavigatorFrame(QWidget* AOwner) : TqvBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("RecycleBinNavigatorFrame"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FpnlInfoTypes = new QWidget(this);
    FpnlInfoTypes->setObjectName(QStringLiteral("pnlInfoTypes"));
    auto* typesLayout = new QVBoxLayout(FpnlInfoTypes);
    typesLayout->setContentsMargins(0, 0, 0, 0);
    FtvInfoTypes = new QTreeWidget(FpnlInfoTypes);
    FtvInfoTypes->setObjectName(QStringLiteral("tvInfoTypes"));
    FtvInfoTypes->setHeaderHidden(true);
    FtvInfoTypes->setRootIsDecorated(false);
    FtvInfoTypes->setItemsExpandable(false);
    FtvInfoTypes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FtvInfoTypes->setMouseTracking(true);
    FtvInfoTypes->setFrameShape(QFrame::NoFrame);
    // No scroll bars are needed because ResizePanel gives the panel the height of all rows.
    FtvInfoTypes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FtvInfoTypes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this policy the tree would not emit customContextMenuRequested, to which the menu is
    // connected below.
    FtvInfoTypes->setContextMenuPolicy(Qt::CustomContextMenu);
    FtvInfoTypes->viewport()->installEventFilter(new TRightClickSelector(FtvInfoTypes));
    // a kind's name longer than the pane wraps, and the panel grows with it
    TUIUtils::ConnectGuarded(TqvWordWrapItemDelegate::Install(FtvInfoTypes),
                             &TqvWordWrapItemDelegate::RowHeightsChanged, this, [this] { ResizePanel(); });
    typesLayout->addWidget(FtvInfoTypes);
    layout->addWidget(FpnlInfoTypes);

    FpnlLinksSepBar = new QFrame(this);
    FpnlLinksSepBar->setObjectName(QStringLiteral("pnlLinksSepBar"));
    // The field is declared as QWidget*, so the frame call needs the cast.
    static_cast<QFrame*>(FpnlLinksSepBar)->setFrameShape(QFrame::HLine);
    FpnlLinksSepBar->setFixedHeight(2);
    layout->addWidget(FpnlLinksSepBar);

    FpnlLinks = new QWidget(this);
    FpnlLinks->setObjectName(QStringLiteral("pnlLinks"));
    auto* linksLayout = new QVBoxLayout(FpnlLinks);
    linksLayout->setContentsMargins(6, 4, 6, 4);
    FlblCustomizeCurrView = new QLabel(FpnlLinks);
    FlblCustomizeCurrView->setObjectName(QStringLiteral("lblCustomizeCurrView"));
    FlblCustomizeCurrView->setTextFormat(Qt::RichText);
    FlblCustomizeCurrView->setText(QStringLiteral("<a href=\"#\" style=\"color:blue\">Customize Current View...</a>"));
    TUIUtils::ConnectGuarded(FlblCustomizeCurrView, &QLabel::linkActivated, this, [this] {
        if (TInfoViewBaseForm* page = CurrInfoViewPage())
            page->CustomizeCurrView();
    });
    linksLayout->addWidget(FlblCustomizeCurrView);
    layout->addWidget(FpnlLinks);
    layout->addStretch(1);

    FactEmptyDeletedInfos = new QAction(QStringLiteral("&Empty Deleted Records"), this);
    FactEmptyDeletedInfos->setObjectName(QStringLiteral("actEmptyDeletedInfos"));
    TUIUtils::ConnectGuarded(FactEmptyDeletedInfos, &QAction::triggered, this, [this] {
        try {
            EmptyDeletedInfos();
        } catch (...) {
            // the page's refresh after the bin was emptied
            TUIUtils::HandleException(std::current_exception());
        }
    });
    FpmInfoTypes2 = new QMenu(this);
    FpmInfoTypes2->setObjectName(QStringLiteral("pmInfoTypes2"));
    FpmInfoTypes2->addAction(FactEmptyDeletedInfos);
    TUIUtils::ConnectGuarded(FtvInfoTypes, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        // A scroll area reports the menu position relative to its viewport, so it is the viewport
        // that maps it to the screen.
        FpmInfoTypes2->popup(FtvInfoTypes->viewport()->mapToGlobal(APos));
    });

    // the kinds, with the change suspended
    ++FSuspendChange;
    FillInfoTypes();
    --FSuspendChange;
    // Connected only after the filling, so building the list cannot open a page before a listener
    // is set.
    TUIUtils::ConnectGuarded(FtvInfoTypes, &QTreeWidget::currentItemChanged, this, &TRecycleBinNavigatorFrame::CurrentItemChanged);
    // The right is read once, here; EmptyDeletedInfos later relies on this enabled state rather
    // than asking for the right again.
    FactEmptyDeletedInfos->setEnabled(TUserRights::CanDeleteRecycleBinData());
}

// Kinds whose class is not found are left out, so the tree may hold fewer nodes than InfoTypeIDs
// returns. The id stored in Qt::UserRole is what the other methods read back; the text is for
// display and changes with the language.
void TRecycleBinNavigatorFrame::FillInfoTypes()
{
    FtvInfoTypes->clear();
    for (int32_t id : TRecycleBinManager::InfoTypeIDs()) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id);
        if (!infoClass)
            continue;
        auto* item = new QTreeWidgetItem(FtvInfoTypes, QStringList{infoClass->TitleOfDeleted()});
        item->setIcon(0, SmallImage(infoClass->ImageIndexOfDeleted()));
        item->setData(0, Qt::UserRole, id);
    }
    ResizePanel();
}

// Fits the panel to its rows. When the delegate yields no height, it is estimated from the font:
// 11 rows at a font height of 16 give 11 * (16 + 4) = 220, and with no frame and the 2 spare
// pixels the panel becomes 222 high.
void TRecycleBinNavigatorFrame::ResizePanel()
{
    int height = TqvWordWrapItemDelegate::RowsHeight(FtvInfoTypes);
    if (height <= 0)
        height = FtvInfoTypes->topLevelItemCount() * (FtvInfoTypes->fontMetrics().height() + 4);
    FpnlInfoTypes->setFixedHeight(height + 2 * FtvInfoTypes->frameWidth() + 2);
}

int32_t TRecycleBinNavigatorFrame::SelectedInfoTypeID() const
{
    const QTreeWidgetItem* item = FtvInfoTypes->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : NullID;
}

// Moves the selection only: CurrentItemChanged returns at once, so no password is asked and no
// page shown, and the caller does whatever must follow. An id without a node leaves the selection
// as it is.
void TRecycleBinNavigatorFrame::SelectInfoTypeID(int32_t AInfoTypeID)
{
    for (int i = 0; i < FtvInfoTypes->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FtvInfoTypes->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == AInfoTypeID) {
            // A counter instead of a flag, so that suspensions can nest; each increment needs its
            // decrement.
            ++FSuspendChange;
            FtvInfoTypes->setCurrentItem(item);
            --FSuspendChange;
            return;
        }
    }
}

void TRecycleBinNavigatorFrame::CurrentItemChanged(QTreeWidgetItem* ACurrent, QTreeWidgetItem*)
{
    // Skips selections made by the code and the case where the tree loses its current node.
    if (FSuspendChange > 0 || !ACurrent)
        return;
    const int32_t id = ACurrent->data(0, Qt::UserRole).toInt();
    // the locked modules' kinds are shown only after their password
    if (!TNavigatorModuleLogin::LoginInfoType(id, this)) {
        // The tree has already moved to the refused node, so the move must be undone. If kind A
        // was shown and B is refused, A is selected again; its page and the menu caption were
        // never changed. With no earlier kind the selection is cleared instead.
        if (FLastInfoTypeID != NullID)
            SelectInfoTypeID(FLastInfoTypeID);
        else {
            ++FSuspendChange;
            FtvInfoTypes->setCurrentItem(nullptr);
            --FSuspendChange;
        }
        return;
    }
    // This runs inside a Qt signal, so errors are reported here instead of travelling through the
    // tree's own code.
    try {
        InfoTypeChosen();
    } catch (...) {
        ReportHandledError(QStringLiteral("showing the deleted records of the chosen kind"));
    }
}

void TRecycleBinNavigatorFrame::UpdateEmptyCaption()
{
    const int32_t id = SelectedInfoTypeID();
    FactEmptyDeletedInfos->setText(id == NullID ? QStringLiteral("&Empty Deleted Records")
                                                : Format(TXoRSStore::Sole()->EmptyDeletedInfosCaptionFmt(),
                                                         TitleOfDeleted(id)));
}

// Brings caption and work page in line with the selected node. It can be called directly, as
// ActivateWorkPage does, and then works on whatever node is current.
void TRecycleBinNavigatorFrame::InfoTypeChosen()
{
    // Stored before the listener is tested, so the fallback after a refused password is known even
    // while no listener is set.
    FLastInfoTypeID = SelectedInfoTypeID();
    UpdateEmptyCaption();
    if (!FListener || FLastInfoTypeID == NullID)
        return;
    QWidget* window = this->window();
    // Held until the method ends, also by an exception, so that the page switch, the loading and
    // the new caption all fall within one lock.
    std::unique_ptr<TqvUpdatesLock> lock = window ? std::make_unique<TqvUpdatesLock>(window) : nullptr;
    TWorkPageFormClass pageClass = InfoWorkPageFormClassOf(TInfoTypeMgr::GetInfoClass(FLastInfoTypeID));
    if (pageClass) {
        IWorkPageForm* page = FListener->ShowWorkPageOfClass(pageClass);
        // A page that is not a record list, or a null page, is passed over: it has no
        // deleted-records mode to switch to.
        if (auto* list = dynamic_cast<TInfoViewBaseForm*>(page)) {
            TWaitCursor busy;
            list->ShowDeletedInfos();
        }
    }
    // Runs even when the kind has no page class: the caption and the WorkPageShown notice follow
    // the selected node regardless.
    if (QTreeWidgetItem* item = FtvInfoTypes->currentItem())
        FListener->SetCurrWorkPageCaption(item->text(0));
    FListener->WorkPageShown();
    FtvInfoTypes->viewport()->update();
}

void TRecycleBinNavigatorFrame::ActivateWorkPage()
{
    // Falls back to the first node when none is selected. The change is suspended because
    // InfoTypeChosen is called explicitly below; otherwise the page would be loaded twice.
    if (!FtvInfoTypes->currentItem() && FtvInfoTypes->topLevelItemCount() > 0) {
        ++FSuspendChange;
        FtvInfoTypes->setCurrentItem(FtvInfoTypes->topLevelItem(0));
        --FSuspendChange;
    }
    InfoTypeChosen();
}

// The work page kind is ignored, as this pane serves only the recycle bin. NullID, or an id not in
// the list, keeps the current node; if there is none, ActivateWorkPage takes the first.
void TRecycleBinNavigatorFrame::ShowWorkPage(TWorkPageKind, int32_t AInfoTypeID)
{
    if (AInfoTypeID != NullID)
        SelectInfoTypeID(AInfoTypeID);
    ActivateWorkPage();
}

void TRecycleBinNavigatorFrame::GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID)
{
    AWorkPageKind = TWorkPageKind::wpkRecycleBin;
    AInfoTypeID = SelectedInfoTypeID();
}

// Null without a listener, without a current page, or when that page is no record list; callers
// have to test for it.
TInfoViewBaseForm* TRecycleBinNavigatorFrame::CurrInfoViewPage() const
{
    return FListener ? dynamic_cast<TInfoViewBaseForm*>(FListener->CurrWorkPage()) : nullptr;
}

void TRecycleBinNavigatorFrame::EmptyDeletedInfos()
{
    // Taken once, before the question, so the kind that is emptied is the one named in the prompt.
    const int32_t id = SelectedInfoTypeID();
    // The method is public and can be called without the action, so the action's enabled state is
    // tested here as well.
    if (id == NullID || !FactEmptyDeletedInfos->isEnabled())
        return;
    if (!TMsgBoxUtils::ShowYesNo(Format(TXoRSStore::Sole()->EmptyDeletedInfosPromptFmt(), TitleOfDeleted(id)),
                                 TMsgBoxResult::mbrNo, this))
        return;
    try {
        TRecycleBinManager::EmptyDeletedInfos(id);
    } catch (const std::exception& E) {
        // rolled back: the bin and the page stay as they were
        TMsgBoxUtils::ShowError(QString::fromUtf8(E.what()), this);
        return;
    }
    // Outside the try block on purpose of scope: the bin is already emptied here, so an error
    // while refreshing goes to the caller and is not shown as a failed emptying.
    if (FListener)
        if (IWorkPageForm* page = FListener->CurrWorkPage())
            page->RefreshView();
}

// Rebuilds the titles from the stored ids, which leaves nodes, icons and selection in place. The
// panel is resized last because titles of another length may wrap differently.
void TRecycleBinNavigatorFrame::AppLanguageChanged()
{
    for (int i = 0; i < FtvInfoTypes->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FtvInfoTypes->topLevelItem(i);
        item->setText(0, TitleOfDeleted(item->data(0, Qt::UserRole).toInt()));
    }
    UpdateEmptyCaption();
    ResizePanel();
}

void TRecycleBinNavigatorFrame::Register()
{
    // The callback uses the manager directly and captures no pane, so emptying the whole bin does
    // not depend on a pane having been created.
    TMainCommandServices::SetRecycleBinEmptier([] { TRecycleBinManager::EmptyAllDeletedInfos(); });
    TWorkPageFormRegistry::RegisterNavigatorCreator(TCreateNavigatorKind::cnkRecycleBin,
                                                    [](const TNavBarPanelInfo&, QWidget* AOwner) -> QWidget* {
                                                        return TqvBaseFrame::Create<TRecycleBinNavigatorFrame>(AOwner);
                                                    });
}

void TRecycleBinNavigatorFrame::Unregister()
{
    // Empty functions replace the two callbacks set by Register.
    TWorkPageFormRegistry::RegisterNavigatorCreator(TCreateNavigatorKind::cnkRecycleBin, {});
    TMainCommandServices::SetRecycleBinEmptier({});
}

#include "moc_RecycleBinNavigatorFram.cpp"
