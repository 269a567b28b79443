/*
 * Makes frames follow the font and scale of the form they sit on, and scrolls a hosted control
 * behind a single bar. A frame completes its set-up through Create() or at Polish, and checks font
 * and scale when its parent changes. Layout requests, resizes and changed children lead to
 * UpdateScrollRange(), which measures the content, sets the bar and places the control at a
 * negative top. Frame and container hold raw pointers to each other, so each clears its own before
 * telling the other. FLockScrollBarCount keeps placement from starting another measurement.
 */
#include "qvBaseFram.h"

#include "qvBaseFrm.h"
#include "qvDxBarUtils.h"
#include "qvMsgDlgRules.h"
#include "qvScrollRange.h"
#include "qvUIUtils.h"

#include <QEvent>
#include <QFontInfo>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Raises a counter for a block and lowers it again, also on failure.
struct TCounterLock {
    explicit TCounterLock(int& ACounter) : Counter(ACounter) { ++Counter; }
    ~TCounterLock() { --Counter; }
    int& Counter;
};

} // namespace

TqvBaseFrame::TqvBaseFrame(QWidget* AOwner, QWidget* AParent) : QFrame(AParent ? AParent : AOwner)
{
    RememberFont();
}

TqvBaseFrame::~TqvBaseFrame()
{
    // FContainer is cleared first because SetControl(nullptr) calls back into SetContainer() of
    // this frame. It must happen here, while the container can still reach the frame as a live
    // widget.
    if (FContainer) {
        IqvScrollingWinControlContainer* container = FContainer;
        FContainer = nullptr;
        container->SetControl(nullptr);
    }
}

void TqvBaseFrame::AfterConstruction()
{
    // Both Create() and the Polish event come here; the first one does the work. A frame made with
    // plain new is therefore localised when it is first polished.
    if (FConstructed)
        return;
    FConstructed = true;
    Localize();
}

void TqvBaseFrame::Localize()
{
    TqvMultiLang::Sole()->Localize(this, false);
}

QString TqvBaseFrame::LangSectionName() const
{
    return QString::fromLatin1(metaObject()->className());
}

namespace {

void AssignGeneralFont(TqvBaseFrame* AFrame)
{
    QFont general = AFrame->font();
    TqvMultiLang::Sole()->AssignGeneralFontTo(general, AFrame);
    if (general != AFrame->font())
        AFrame->setFont(general);
}

} // namespace

void TqvBaseFrame::BeginLocalize()
{
    // The font noted here is what EndLocalize() compares with, so FontChanged() runs only if the
    // translation altered the font.
    RememberFont();
}

void TqvBaseFrame::EndLocalize()
{
    AssignGeneralFont(this);
    CheckFontChanged();
}

void TqvBaseFrame::RememberFont()
{
    FLastFontName = font().family();
    // Kept as a negative pixel size, so a 12 pixel font is stored as -12; CheckFontChanged() must
    // use the same sign.
    FLastFontHeight = -QFontInfo(font()).pixelSize();
}

void TqvBaseFrame::CheckFontChanged()
{
    if (font().family() == FLastFontName && -QFontInfo(font()).pixelSize() == FLastFontHeight)
        return;
    if (QWidget* bar = GetBarManager())
        TqvDxBarUtils::UpdateFont(bar, font());
    FontChanged();
    // Remembered after FontChanged(), so a font that an override sets itself is not taken for a
    // new change at the next check.
    RememberFont();
}

void TqvBaseFrame::ChangeScale(int M, int D)
{
    if (M == D || M <= 0 || D <= 0)
        return;
    // Only the last request is compared: going from 96 to 144, back to 96 and to 144 again
    // rescales three times.
    if (M == FLastChangeScaleM && D == FLastChangeScaleD)
        return;
    FLastChangeScaleM = M;
    FLastChangeScaleD = D;
    // Noted before the general font is assigned, so that CheckFontChanged(), called from
    // ScaleChanged(), finds the difference. An override of ScaleChanged() that skips the base
    // loses that check.
    RememberFont();
    FPixelsPerInch = M;
    AssignGeneralFont(this);
    // The order turns round here: ChangeScale() takes new before old, ScaleChanged() old before
    // new.
    ScaleChanged(D, M);
}

void TqvBaseFrame::ScaleChanged(int /*AOldPPI*/, int /*ANewPPI*/)
{
    ++FScaleChangedCount;
    CheckFontChanged();
}

bool TqvBaseFrame::event(QEvent* AEvent)
{
    switch (AEvent->type()) {
    case QEvent::Polish:
        AfterConstruction();
        break;
    // An inherited font can change with the parent, so the old one is noted before the move and
    // compared in ParentChanged() after it.
    case QEvent::ParentAboutToChange:
        RememberFont();
        break;
    case QEvent::ParentChange: {
        const bool result = QFrame::event(AEvent);
        ParentChanged();
        return result;
    }
    case QEvent::LayoutRequest:
        if (FContainer) {
            const bool result = QFrame::event(AEvent);
            FContainer->UpdateScrollRange();
            return result;
        }
        break;
    default:
        break;
    }
    return QFrame::event(AEvent);
}

void TqvBaseFrame::ParentChanged()
{
    CheckFontChanged();
    if (!parentWidget())
        return;
    // the nearest base form among the parents sets the frame's scale
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* form = qobject_cast<TqvBaseForm*>(w)) {
            // A new frame, at 96, placed on a form at 144 calls ChangeScale(144, 96). The search
            // ends at the nearest form even when the scales agree.
            if (form->PixelsPerInch() != PixelsPerInch())
                ChangeScale(form->PixelsPerInch(), PixelsPerInch());
            break;
        }
}

// ---------------------------------------------------------------------------

TqvScrollingWinControlContainer::TqvScrollingWinControlContainer(QWidget* AOwner, IqvScrollingWinControl* AControl)
    : QFrame(AOwner)
{
    setFrameShape(QFrame::NoFrame);
    FScrollBar = new QScrollBar(Qt::Vertical, this);
    FScrollBar->setObjectName(QStringLiteral("ScrollBar"));
    FScrollBar->setRange(0, 0);
    FScrollBar->hide();
    TUIUtils::ConnectGuarded(FScrollBar, &QScrollBar::valueChanged, this, &TqvScrollingWinControlContainer::BarMoved);
    // Comes last because SetControl() already reads and sets the scroll bar.
    SetControl(AControl);
}

TqvScrollingWinControlContainer::~TqvScrollingWinControlContainer()
{
    // The hosted control is usually a child that ~QWidget deletes after this body. Unless it is
    // detached now, its destructor would call a container that no longer exists.
    if (FqvControl) {
        IqvScrollingWinControl* control = FqvControl;
        FqvControl = nullptr;
        control->SetContainer(nullptr);
    }
    if (FControl)
        FControl->removeEventFilter(this);
}

void TqvScrollingWinControlContainer::SetControl(IqvScrollingWinControl* AControl)
{
    if (AControl == FqvControl)
        return;
    if (FqvControl) {
        IqvScrollingWinControl* previous = FqvControl;
        FqvControl = nullptr;
        previous->SetContainer(nullptr);
        if (FControl)
            FControl->removeEventFilter(this);
    }
    FqvControl = AControl;
    FControl = nullptr;
    FCurrPosition = 0;
    if (!AControl)
        return;
    FControl = AControl->GetScrollingWinControl();
    AControl->SetContainer(this);
    // As the Qt parent, the container also deletes the control, unless it is moved elsewhere
    // first.
    FControl->setParent(this);
    FControl->installEventFilter(this);
    FControl->show();
    // Placed before measuring, because ContentHeight() asks a height-for-width layout for the
    // height at the control's current width.
    PlaceControl();
    UpdateScrollRange();
}

int TqvScrollingWinControlContainer::ContentHeight() const
{
    if (!FControl)
        return 0;
    if (QLayout* layout = FControl->layout()) {
        const int width = FControl->width();
        if (layout->hasHeightForWidth())
            return layout->totalHeightForWidth(width);
        return qMax(layout->minimumSize().height(), layout->sizeHint().height());
    }
    int bottom = 0;
    // bottom() is the last row inside the child, hence the 1: top 10 and height 20 give bottom 29
    // and a content height of 30. isVisibleTo() also counts children while the container itself is
    // not shown yet.
    for (QWidget* child : FControl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(FControl))
            bottom = qMax(bottom, child->geometry().bottom() + 1);
    return bottom;
}

void TqvScrollingWinControlContainer::UpdateScrollRange()
{
    if (!FControl || FLockScrollBarCount > 0)
        return;
    TCounterLock lock(FLockScrollBarCount);
    SetRange(ContentHeight());
}

void TqvScrollingWinControlContainer::SetRange(int AMax)
{
    // Without the blocker, setRange() and setValue() could call BarMoved() while the range and
    // position are half updated.
    const QSignalBlocker blocker(FScrollBar);
    FActualRange = AMax;
    const int client = height();
    // A state with Max 499 and PageSize 200 gives the bar a range of 0 to 300. A Max of 0 gives a
    // maximum of 0, which the scrolling methods take as nothing to scroll.
    const TqvScrollBarState state = TqvScrollBarState::Compute(AMax, client, FScrollBar->value());
    // Qt's bar ends where the last page begins
    FScrollBar->setRange(0, state.Max > 0 ? qMax(0, state.Max - state.PageSize + 1) : 0);
    FScrollBar->setPageStep(state.LargeChange);
    FScrollBar->setSingleStep(state.SmallChange);
    FScrollBar->setValue(state.Position);
    // isHidden() tells the bar's own setting; isVisible() would be false for as long as the
    // container is not on screen.
    const bool wasVisible = !FScrollBar->isHidden();
    FScrollBar->setVisible(state.Visible);
    FCurrPosition = state.Max > 0 ? FScrollBar->value() : 0;
    if (wasVisible != state.Visible || FControl)
        PlaceControl();
}

void TqvScrollingWinControlContainer::PlaceControl()
{
    if (!FControl)
        return;
    // Events that the move causes directly find the lock raised and do not measure again.
    TCounterLock lock(FLockScrollBarCount);
    const bool barVisible = !FScrollBar->isHidden();
    const int barWidth = barVisible ? FScrollBar->sizeHint().width() : 0;
    const int width = qMax(0, this->width() - barWidth);
    // At position 120, row 120 of the content lies at the container's top edge. Content shorter
    // than the container is stretched to its height.
    FControl->setGeometry(0, -FCurrPosition, width, qMax(FActualRange, height()));
    if (barVisible)
        FScrollBar->setGeometry(width, 0, barWidth, height());
}

void TqvScrollingWinControlContainer::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    // Gives the control its new width first, as the height measured next may depend on it; the new
    // range then places it once more.
    PlaceControl();
    UpdateScrollRange();
}

void TqvScrollingWinControlContainer::BarMoved(int APosition)
{
    if (FScrollBar->maximum() == 0 || APosition == FCurrPosition)
        return;
    ScrollTo(APosition);
}

void TqvScrollingWinControlContainer::ScrollTo(int APosition)
{
    FCurrPosition = TqvScrollBarState::LimitPosition(APosition, FActualRange, height());
    if (FScrollBar->value() != FCurrPosition) {
        const QSignalBlocker blocker(FScrollBar);
        FScrollBar->setValue(FCurrPosition);
    }
    PlaceControl();
}

void TqvScrollingWinControlContainer::ScrollBy(int APixels)
{
    if (FScrollBar->maximum() == 0)
        return;
    ScrollTo(FCurrPosition + APixels);
}

void TqvScrollingWinControlContainer::wheelEvent(QWheelEvent* AEvent)
{
    // One wheel notch is 120; smaller deltas divide to 0 and go to the base class. A notch down,
    // -120, gives -1 step, and with a single step of 10 the content advances 30 pixels.
    const int steps = AEvent->angleDelta().y() / 120;
    if (steps == 0 || FScrollBar->maximum() == 0) {
        QFrame::wheelEvent(AEvent);
        return;
    }
    ScrollBy(-steps * 3 * FScrollBar->singleStep());
    AEvent->accept();
}

bool TqvScrollingWinControlContainer::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FControl && FLockScrollBarCount == 0) {
        switch (AEvent->type()) {
        case QEvent::LayoutRequest:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            // Queued because ChildAdded can arrive while the child is still being constructed, and
            // ChildRemoved while it is being taken out. With this as the context object, a pending
            // call is dropped if the container is destroyed first.
            QMetaObject::invokeMethod(this, TUIUtils::Guarded([this] { UpdateScrollRange(); }), Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(AWatched, AEvent);
}

#include "moc_qvBaseFram.cpp"
