/*
 * Runs the modal options dialog: a tree on the left picks the page that a stack on the right shows
 * under a gradient title. The constructor builds the controls, makes and loads a page for each
 * registered sub type and then fills the tree; FFrames, indexed by sub type, links tree items to
 * pages. Leaving a page checks it first, and a failed check puts the tree's selection back. OK and
 * Apply check all the pages before any of them saves, then store the options and announce the
 * kinds that changed.
 */
#include "OptionsFrm.h"

#include "Exception.h"
#include "ImagesFrm.h"
#include "InfoObject.h"
#include "Options.h"
#include "OptionsNotificationMgr.h"
#include "XoDBFileBase.h"
#include "qvGraphicsUtils.h"
#include "qvImageList.h"
#include "qvOfficeTheme.h"
#include "qvUIUtils.h"
#include "qvWindowMessages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// The designed client area at 96 pixels per inch.
constexpr int DesignedWidth = 576;
constexpr int DesignedHeight = 456;
// The tree keeps this width when the dialog is resized; at the designed 576 pixels that leaves at
// most 426 for the page, less margins and spacing.
constexpr int TreeWidth = 150;
constexpr int TitleHeight = 24;

// An item stores its sub type's ordinal under this role; SubTypeOfItem casts it back.
constexpr int SubTypeRole = Qt::UserRole;

TOptionsSubType SubTypeOfItem(const QTreeWidgetItem* AItem)
{
    return static_cast<TOptionsSubType>(AItem->data(0, SubTypeRole).toInt());
}

} // namespace

// ----- TOptionsTitlePanel

TOptionsTitlePanel::TOptionsTitlePanel(QWidget* AParent) : QLabel(AParent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    UpdateColors();
}

// Takes the caption colours of the current theme. The label draws its text in the palette's
// WindowText, but the gradient colours live in fields outside the palette, hence the explicit
// update().
void TOptionsTitlePanel::UpdateColors()
{
    FColorFrom = TGraphicsUtils::ColorToQColor(TqvOfficeColors::GetCaptionColor(), palette());
    FColorTo = TGraphicsUtils::ColorToQColor(TqvOfficeColors::GetCaptionColorTo(), palette());
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, TGraphicsUtils::ColorToQColor(TqvOfficeColors::GetCaptionFontColor(), pal));
    setPalette(pal);
    update();
}

// Fills the gradient from top to bottom, then lets QLabel draw the text over it. The inner block
// ends the painter first, because QLabel opens its own and a widget takes only one active painter
// at a time.
void TOptionsTitlePanel::paintEvent(QPaintEvent* AEvent)
{
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, FColorFrom);
        gradient.setColorAt(1, FColorTo);
        painter.fillRect(rect(), gradient);
    }
    QLabel::paintEvent(AEvent);
}

// ----- TOptionsForm

TOptionsForm::TOptionsForm(QWidget* AOwner, TOptionsSubType ADefaultSubType) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));
    // The order matters: CreateFrames puts pages into the stack that BuildControls makes, and
    // FillTree reads titles and images from those pages.
    BuildControls();
    CreateFrames();
    FillTree(ADefaultSubType);
    FontChanged();
}

TOptionsForm::~TOptionsForm() = default;

void TOptionsForm::BuildControls()
{
    resize(DesignedWidth, DesignedHeight);
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout();
    layout->addLayout(body, 1);

    FtvOptionsSubType = new QTreeWidget(this);
    FtvOptionsSubType->setObjectName(QStringLiteral("tvOptionsSubType"));
    FtvOptionsSubType->setHeaderHidden(true);
    FtvOptionsSubType->setColumnCount(1);
    FtvOptionsSubType->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FtvOptionsSubType->setSelectionMode(QAbstractItemView::SingleSelection);
    FtvOptionsSubType->setMouseTracking(true); // hot tracking
    FtvOptionsSubType->setRootIsDecorated(false);
    FtvOptionsSubType->setFixedWidth(TreeWidth);
    if (TImagesForm* images = TImagesForm::Instance())
        FtvOptionsSubType->setIconSize(images->ilSmallMain()->ImageSize());
    // Connected before the tree has items, which is why FillTree blocks the tree's signals while
    // it works.
    TUIUtils::ConnectGuarded(FtvOptionsSubType, &QTreeWidget::currentItemChanged, this, &TOptionsForm::tvOptionsSubTypeChange);
    // top-level nodes cannot be collapsed
    TUIUtils::ConnectGuarded(FtvOptionsSubType, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* AItem) {
        // The signal comes after the collapse, so the node is simply opened again.
        if (!AItem->parent())
            AItem->setExpanded(true);
    });
    body->addWidget(FtvOptionsSubType);

    auto* right = new QVBoxLayout();
    right->setSpacing(0);
    FpnlOptionsSubTypeTitle = new TOptionsTitlePanel(this);
    FpnlOptionsSubTypeTitle->setObjectName(QStringLiteral("pnlOptionsSubTypeTitle"));
    FpnlOptionsSubTypeTitle->setMinimumHeight(TitleHeight);
    right->addWidget(FpnlOptionsSubTypeTitle);
    FpnlOptionsSubType = new QStackedWidget(this);
    FpnlOptionsSubType->setObjectName(QStringLiteral("pnlOptionsSubType"));
    FpnlOptionsSubType->setFrameShape(QFrame::NoFrame);
    FpnlOptionsSubType->setLineWidth(0);
    right->addWidget(FpnlOptionsSubType, 1);
    body->addLayout(right, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    FbtnOK = new QPushButton(QStringLiteral("OK"), this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    FbtnApply = new QPushButton(QStringLiteral("&Apply"), this);
    FbtnApply->setObjectName(QStringLiteral("btnApply"));
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    buttons->addWidget(FbtnApply);
    layout->addLayout(buttons);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TOptionsForm::btnOKClick);
    // Cancel drops only what was not applied; nothing in this class takes back an earlier Apply.
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    TUIUtils::ConnectGuarded(FbtnApply, &QPushButton::clicked, this, &TOptionsForm::btnApplyClick);
}

// Makes all registered pages at once, including those FillTree leaves out of the tree, so
// ApplyOptions checks and saves these too. A sub type without a factory gets no page, and code
// that reads FFrames has to allow for null.
void TOptionsForm::CreateFrames()
{
    for (TOptionsSubType subType : AllOptionsSubTypes()) {
        TOptionsBaseFrame* frame = TOptionsFrameRegistry::CreateOptionsFrame(subType, FpnlOptionsSubType);
        if (!frame)
            continue;
        FFrames[static_cast<size_t>(subType)] = frame;
        FpnlOptionsSubType->addWidget(frame);
        frame->Initialize();
    }
}

void TOptionsForm::FillTree(TOptionsSubType ADefaultSubType)
{
    TOptions* options = TOptions::Sole();
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    const bool networkMode = dbFile && dbFile->Active() && dbFile->NetworkMode();
    {
        // With signals blocked, clearing the tree and setting the current item do not run
        // tvOptionsSubTypeChange; the page is shown explicitly after the block.
        const QSignalBlocker blocker(FtvOptionsSubType);
        FtvOptionsSubType->setUpdatesEnabled(false);
        FtvOptionsSubType->clear();
        QTreeWidgetItem* lastAdded = nullptr;
        QTreeWidgetItem* selected = nullptr;
        TImagesForm* images = TImagesForm::Instance();
        for (TOptionsSubType subType : AllOptionsSubTypes()) {
            TOptionsBaseFrame* frame = Frame(subType);
            if (!frame)
                continue;
            if (subType == TOptionsSubType::ostPortable && !options->PortableVersion())
                continue;
            if (subType == TOptionsSubType::ostNetworkEdition && !networkMode)
                continue;
            // These two hang under the item added just before them: in enumeration order
            // ostPortable follows ostGeneral, and ostContactAddressOrder follows ostContact. With
            // no item added yet, they become top-level items.
            const bool child =
                subType == TOptionsSubType::ostPortable || subType == TOptionsSubType::ostContactAddressOrder;
            QTreeWidgetItem* item =
                child && lastAdded ? new QTreeWidgetItem(lastAdded) : new QTreeWidgetItem(FtvOptionsSubType);
            item->setText(0, frame->GetTitle());
            item->setData(0, SubTypeRole, static_cast<int>(subType));
            if (images)
                item->setIcon(0, images->ilSmallMain()->Icon(frame->GetImageIndex()));
            lastAdded = item;
            if (subType == ADefaultSubType)
                selected = item;
        }
        // The wanted page may have no item, for example ostNetworkEdition outside network mode;
        // the first top-level item then stands in.
        if (!selected && FtvOptionsSubType->topLevelItemCount() > 0)
            selected = FtvOptionsSubType->topLevelItem(0);
        if (selected)
            FtvOptionsSubType->setCurrentItem(selected);
        FtvOptionsSubType->setUpdatesEnabled(true);
    }
    ShowSubTypeFrame(FtvOptionsSubType->currentItem());
    FtvOptionsSubType->expandAll();
}

TOptionsBaseFrame* TOptionsForm::Frame(TOptionsSubType ASubType) const
{
    return FFrames[static_cast<size_t>(ASubType)];
}

TOptionsBaseFrame* TOptionsForm::CurrentFrame() const
{
    return qobject_cast<TOptionsBaseFrame*>(FpnlOptionsSubType->currentWidget());
}

TOptionsSubType TOptionsForm::SelectedSubType() const
{
    QTreeWidgetItem* item = FtvOptionsSubType->currentItem();
    return item ? SubTypeOfItem(item) : TOptionsSubType::ostGeneral;
}

// Walks child items as well as top-level ones; nullptr means the sub type has no page or was left
// out of the tree.
QTreeWidgetItem* TOptionsForm::ItemOfSubType(TOptionsSubType ASubType) const
{
    for (QTreeWidgetItemIterator it(FtvOptionsSubType); *it; ++it)
        if (SubTypeOfItem(*it) == ASubType)
            return *it;
    return nullptr;
}

// Switches the page and its title together, without any check. A null item, as in an empty tree,
// changes nothing. The space before the text keeps it off the panel's left edge.
void TOptionsForm::ShowSubTypeFrame(QTreeWidgetItem* AItem)
{
    if (!AItem)
        return;
    if (TOptionsBaseFrame* frame = Frame(SubTypeOfItem(AItem)))
        FpnlOptionsSubType->setCurrentWidget(frame);
    FpnlOptionsSubTypeTitle->setText(QLatin1Char(' ') + AItem->text(0));
}

// Brings a page to the front on behalf of CheckData, also when it is not the one the user was on.
void TOptionsForm::ShowOptionsFrame(TOptionsBaseFrame* AFrame)
{
    if (!AFrame)
        return;
    for (TOptionsSubType subType : AllOptionsSubTypes()) {
        if (Frame(subType) != AFrame)
            continue;
        if (QTreeWidgetItem* item = ItemOfSubType(subType)) {
            // Without the blocker the selection change would start a check of the visible page in
            // the middle of another page's check. For example, when Calendar fails during Apply
            // while Task is visible, Task would be checked before Calendar could be shown.
            const QSignalBlocker blocker(FtvOptionsSubType);
            FtvOptionsSubType->setCurrentItem(item);
            ShowSubTypeFrame(item);
        } else {
            // A page without a tree item can still fail its check; it is shown under its own title
            // while the tree's selection stays as it was.
            FpnlOptionsSubType->setCurrentWidget(AFrame);
            FpnlOptionsSubTypeTitle->setText(QLatin1Char(' ') + AFrame->GetTitle());
        }
        return;
    }
}

void TOptionsForm::tvOptionsSubTypeChange(QTreeWidgetItem* ACurrent, QTreeWidgetItem* APrevious)
{
    // Set while the handler itself moves the selection back, so that this nested change is not
    // taken for a page switch.
    if (FRestoringSelection)
        return;
    // The stack still shows the page being left, since it switches only at the end of this method.
    // Selecting the item of the page already visible needs no check.
    TOptionsBaseFrame* visible = CurrentFrame();
    if (visible && ACurrent && Frame(SubTypeOfItem(ACurrent)) != visible) {
        try {
            visible->CheckData([this](TOptionsBaseFrame* AFrame) { ShowOptionsFrame(AFrame); });
        } catch (const EAbort&) {
            // The page told the user already: stay on it, put the tree's
            // selection back and give the focus back once the tree's own
            // handling of the click or key is over.
            QPointer<QWidget> focused = QApplication::focusWidget();
            // Finds the item of the page that stayed visible and makes it current again. It runs
            // twice: at once, and again from the event queue, because the tree may still move its
            // selection after this handler returns.
            const auto restore = [this, visible]() {
                for (TOptionsSubType subType : AllOptionsSubTypes())
                    if (Frame(subType) == visible) {
                        if (QTreeWidgetItem* item = ItemOfSubType(subType)) {
                            FRestoringSelection = true;
                            FtvOptionsSubType->setCurrentItem(item);
                            FRestoringSelection = false;
                        }
                        break;
                    }
            };
            restore();
            // The focus was read after the failed check, so it is normally the control FailCheck
            // chose. It is held in a QPointer because the widget may be gone when the queued call
            // runs; the call itself is dropped if the dialog is destroyed first.
            QMetaObject::invokeMethod(
                this,
                TUIUtils::Guarded([this, restore, focused]() {
                    restore();
                    if (focused)
                        focused->setFocus(Qt::OtherFocusReason);
                }),
                Qt::QueuedConnection);
            // Returning here skips ShowSubTypeFrame, so the old page and title remain.
            return;
        }
    }
    Q_UNUSED(APrevious);
    ShowSubTypeFrame(ACurrent);
}

// Answers false when a page refused its data and true otherwise, even if nothing changed.
// Exceptions other than EAbort from the checks, and any from saving, go on to the button handlers.
bool TOptionsForm::ApplyOptions()
{
    const TShowOptionsFrameProc show = [this](TOptionsBaseFrame* AFrame) { ShowOptionsFrame(AFrame); };
    try {
        // Checking is a pass of its own: if the last page holds a bad value, no earlier page has
        // written anything yet.
        for (TOptionsBaseFrame* frame : FFrames)
            if (frame)
                frame->CheckData(show);
    } catch (const EAbort&) {
        return false;
    }
    TOptionsKinds kinds;
    for (TOptionsBaseFrame* frame : FFrames)
        if (frame)
            kinds = kinds + frame->SaveData();
    // Pages that report no change cause neither a store nor a notification. The options are saved
    // before the listeners hear of the change.
    if (!kinds.IsEmpty()) {
        TOptions::Sole()->Save();
        TOptionsNotificationMgr::Sole()->OptionsModified(kinds);
    }
    return true;
}

// Closes the dialog only after a successful save; a refused check or a reported error leaves it
// open with the user's input.
void TOptionsForm::btnOKClick()
{
    bool saved = false;
    try {
        saved = ApplyOptions();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
        return;
    }
    if (saved)
        done(mrOk);
}

// The result is not needed, as the dialog stays open either way.
void TOptionsForm::btnApplyClick()
{
    try {
        ApplyOptions();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

// Starts from the dialog's own font each time, so the title follows a new font or size and differs
// only in being bold.
void TOptionsForm::FontChanged()
{
    QFont font = this->font();
    font.setBold(true);
    FpnlOptionsSubTypeTitle->setFont(font);
    FpnlOptionsSubTypeTitle->UpdateColors();
}

bool TOptionsForm::event(QEvent* AEvent)
{
    // The title keeps its own copies of the theme colours and has to fetch them again; the event
    // still goes on to the base form.
    if (AEvent->type() == qvWindowMessages::SkinChanged)
        FpnlOptionsSubTypeTitle->UpdateColors();
    return TqvBaseForm::event(AEvent);
}

// Picks the page to open on from what the main window shows. Today and the calendar are decided by
// page kind, record lists by the id looked up for the class name; a list of contacts gives
// ostContact, and whatever matches nothing gives ostGeneral.
TOptionsSubType TOptionsForm::SubTypeOfWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID)
{
    switch (AWorkPageKind) {
    case TWorkPageKind::wpkToday:
        return TOptionsSubType::ostToday;
    case TWorkPageKind::wpkCalendar:
        return TOptionsSubType::ostCalendar;
    default:
        break;
    }
    if (AInfoTypeID == TInfoClassInfo::InfoTypeIDOfClassName(QStringLiteral("TContact")))
        return TOptionsSubType::ostContact;
    if (AInfoTypeID == TInfoClassInfo::InfoTypeIDOfClassName(QStringLiteral("TStickyNote")))
        return TOptionsSubType::ostStickyNote;
    return TOptionsSubType::ostGeneral;
}

// Blocks until the dialog closes, then frees it. True means closed with OK: Apply followed by
// Cancel answers false although the options were saved.
bool TOptionsForm::Execute(TOptionsSubType ADefaultSubType, QWidget* AOwner)
{
    QWidget* owner = TUIUtils::GetOwner(AOwner, TAlternateOwner::aoActiveForm);
    std::unique_ptr<TOptionsForm> form(TqvBaseForm::Create<TOptionsForm>(owner, ADefaultSubType));
    return form->ShowModal() == mrOk;
}

bool TOptionsForm::Execute(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID, QWidget* AOwner)
{
    return Execute(SubTypeOfWorkPage(AWorkPageKind, AInfoTypeID), AOwner);
}

#include "moc_OptionsFrm.cpp"
