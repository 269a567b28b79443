/*
 * Shows an item model as a tree through a sorting proxy that stays the view's model while setModel
 * swaps its source. The check box is painted over the row, and painting and hit testing share
 * CheckBoxRect. A press on it flips the bound cell at once, while OnStateClick follows from a
 * posted event. ApplyOrder keeps the manual order until SortByColumn sets FUserSorted. Exceptions
 * from the On... handlers are caught in the event methods, so they don't pass through Qt's event
 * dispatch.
 */
#include "qvDBTreeList.h"

#include "Exception.h"
#include "qvGraphicsUtils.h"
#include "qvUIUtils.h"
#include "qvOfficeTheme.h"
#include "qvWindowMessages.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <limits>

namespace {

// Stands for "no key", which leaves 0 and the other negative numbers usable as keys.
constexpr int32_t NullKey = std::numeric_limits<int32_t>::min();

// Carries a pressed node's key to the tree list after the press was handled.
class TStateClickEvent : public QEvent {
public:
    explicit TStateClickEvent(int32_t AKey) : QEvent(qvWindowMessages::TreeListStateClick), Key(AKey) {}
    int32_t Key;
};

} // namespace

bool TqvTreeListSortModel::lessThan(const QModelIndex& ALeft, const QModelIndex& ARight) const
{
    // In manual order the column given to sort doesn't matter: the order column's numbers are
    // compared. "9" comes before "10", which a text comparison would reverse, and text that is no
    // number counts as 0.
    if (FManualOrder && FOrderColumnIndex >= 0) {
        const QModelIndex left = ALeft.siblingAtColumn(FOrderColumnIndex);
        const QModelIndex right = ARight.siblingAtColumn(FOrderColumnIndex);
        return left.data().toDouble() < right.data().toDouble();
    }
    return QSortFilterProxyModel::lessThan(ALeft, ARight);
}

TqvDBTreeList::TqvDBTreeList(QWidget* AParent) : QTreeView(AParent), FSortModel(new TqvTreeListSortModel(this))
{
    // The base method is named because this class's own setModel would make the proxy its own
    // source.
    QTreeView::setModel(FSortModel);
    setAlternatingRowColors(true);
    ApplySkinColors();
    // (a section being hidden is resized before it counts as hidden: look
    // once the header has done)
    auto update = [this] { UpdateTreePosition(); };
    TUIUtils::ConnectGuarded(header(), &QHeaderView::sectionMoved, this, update, Qt::QueuedConnection);
    TUIUtils::ConnectGuarded(header(), &QHeaderView::sectionResized, this, update, Qt::QueuedConnection);
    TUIUtils::ConnectGuarded(header(), &QHeaderView::sectionCountChanged, this, update, Qt::QueuedConnection);
}

void TqvDBTreeList::setModel(QAbstractItemModel* AModel)
{
    FSortModel->setSourceModel(AModel);
    if (QTreeView::model() != FSortModel)
        QTreeView::setModel(FSortModel);
    ApplyOrder();
}

QAbstractItemModel* TqvDBTreeList::SourceModel() const
{
    return FSortModel->sourceModel();
}

void TqvDBTreeList::SetShowCheckBox(bool AValue)
{
    FShowCheckBox = AValue;
    viewport()->update();
}

void TqvDBTreeList::SetCheckBoxFieldName(const QString& AName)
{
    FCheckBoxFieldName = AName;
    viewport()->update();
}

// Searches the source model's headers, and the first match wins. The result also serves for the
// view's indexes, because the proxy rearranges rows but leaves the columns as they are.
int TqvDBTreeList::ColumnOfField(const QString& AName) const
{
    const QAbstractItemModel* source = SourceModel();
    if (!source || AName.isEmpty())
        return -1;
    for (int c = 0; c < source->columnCount(); ++c) {
        const QVariant field = source->headerData(c, Qt::Horizontal, FieldNameRole);
        const QString name = field.isValid() ? field.toString() : source->headerData(c, Qt::Horizontal).toString();
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int TqvDBTreeList::CheckBoxColumn() const
{
    return ColumnOfField(FCheckBoxFieldName);
}

int32_t TqvDBTreeList::KeyOf(const QModelIndex& AIndex) const
{
    const int column = ColumnOfField(FKeyFieldName);
    if (column < 0 || !AIndex.isValid())
        return NullKey;
    bool ok = false;
    // An empty or non-numeric cell fails the conversion and gives NullKey rather than 0, which
    // could be a real key.
    const int key = AIndex.siblingAtColumn(column).data().toInt(&ok);
    return ok ? key : NullKey;
}

int TqvDBTreeList::StateIndex(const QModelIndex& AIndex) const
{
    const int column = CheckBoxColumn();
    if (!FShowCheckBox || column < 0 || !AIndex.isValid())
        return -1;
    return AIndex.siblingAtColumn(column).data().toBool() ? 2 : 0;
}

QRect TqvDBTreeList::CheckBoxRect(const QModelIndex& AIndex) const
{
    // An empty rectangle contains no point, so a row without a check box can't be hit in
    // mousePressEvent.
    if (StateIndex(AIndex) < 0)
        return QRect();
    const QRect cell = visualRect(AIndex.siblingAtColumn(FirstShownColumn()));
    const int size = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    // The box is centred in height, 2 pixels in: a cell at left 40, top 100, height 20 with an
    // indicator of 14 gives (42, 103).
    return QRect(cell.left() + 2, cell.top() + (cell.height() - size) / 2, size, size);
}

int TqvDBTreeList::FirstShownColumn() const
{
    // Goes by the order on screen, not by column number: with columns shown as 2, 0, 1 and 2
    // hidden, the answer is 0. If all are hidden it is 0 too.
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int logical = header()->logicalIndex(visual);
        if (!header()->isSectionHidden(logical))
            return logical;
    }
    return 0;
}

void TqvDBTreeList::UpdateTreePosition()
{
    const int column = FirstShownColumn();
    if (treePosition() != column)
        setTreePosition(column);
}

QRect TqvDBTreeList::CellContentRect(const QRect& ACellRect, const QModelIndex& AIndex) const
{
    if (StateIndex(AIndex) < 0 || AIndex.column() != FirstShownColumn())
        return ACellRect;
    const int size = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    // Leaves 2 pixels on each side of the box: an indicator of 14 moves the content 18 to the
    // right.
    return ACellRect.adjusted(size + 4, 0, 0, 0);
}

void TqvDBTreeList::drawRow(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const
{
    // The row is drawn first, or its background would cover the check box.
    QTreeView::drawRow(APainter, AOption, AIndex);
    const int state = StateIndex(AIndex);
    if (state < 0)
        return;
    QStyleOptionButton check;
    check.rect = CheckBoxRect(AIndex);
    check.state = QStyle::State_Enabled | (state == 2 ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, APainter, this);
}

void TqvDBTreeList::paintEvent(QPaintEvent* AEvent)
{
    // The header's signals are handled through the queue, so the tree position may still be the
    // old one when painting starts.
    UpdateTreePosition();
    QTreeView::paintEvent(AEvent);
}

void TqvDBTreeList::keyPressEvent(QKeyEvent* AEvent)
{
    UpdateTreePosition();
    QTreeView::keyPressEvent(AEvent);
}

void TqvDBTreeList::mousePressEvent(QMouseEvent* AEvent)
{
    // Comes before the hit test, because the indentation at the tree position shifts the rectangle
    // that CheckBoxRect starts from.
    UpdateTreePosition();
    int32_t pressedKey = NullKey;
    bool onCheckBox = false;
    // Just a plain left press toggles; with Ctrl or Shift, or another button held, the press is
    // left to the selection.
    if (AEvent->button() == Qt::LeftButton && AEvent->buttons() == Qt::LeftButton &&
        AEvent->modifiers() == Qt::NoModifier) {
        const QModelIndex index = indexAt(AEvent->position().toPoint());
        if (index.isValid() && CheckBoxRect(index).contains(AEvent->position().toPoint())) {
            onCheckBox = true;
            // The key is read before the write, since setData can re-sort the rows and leave this
            // index out of date.
            pressedKey = KeyOf(index);
            const int column = CheckBoxColumn();
            const QModelIndex cell = index.siblingAtColumn(column);
            model()->setData(cell, !cell.data().toBool());
        }
    }
    QTreeView::mousePressEvent(AEvent);
    // Posted rather than called, so OnStateClick runs from the event loop once this press,
    // including OnMouseDown, is finished. The event queue owns and deletes the event.
    if (onCheckBox)
        QCoreApplication::postEvent(this, new TStateClickEvent(pressedKey));
    if (OnMouseDown) {
        try {
            OnMouseDown(this, AEvent);
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    }
}

void TqvDBTreeList::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    QTreeView::mouseDoubleClickEvent(AEvent);
    // Qt sends the second press of a double-click as this event, so the press handler is told of
    // it here.
    if (OnMouseDown) {
        try {
            OnMouseDown(this, AEvent);
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    }
}

bool TqvDBTreeList::DragOverAccepted(QDropEvent* AEvent, bool AEnter)
{
    bool accept = false;
    if (OnDragOver) {
        try {
            OnDragOver(this, AEvent, AEnter, accept);
        } catch (...) {
            // The handler may have set this to true before it failed; a failed handler takes no
            // drop.
            accept = false;
            TUIUtils::HandleException(std::current_exception());
        }
    }
    return accept;
}

void TqvDBTreeList::dragEnterEvent(QDragEnterEvent* AEvent)
{
    if (!OnDragOver) {
        QTreeView::dragEnterEvent(AEvent);
        return;
    }
    if (DragOverAccepted(AEvent, true))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TqvDBTreeList::dragMoveEvent(QDragMoveEvent* AEvent)
{
    // the view scrolls near its edges and shows where the drop would go
    QTreeView::dragMoveEvent(AEvent);
    if (!OnDragOver)
        return;
    // The handler's answer replaces whatever the base class decided about the event just before.
    if (DragOverAccepted(AEvent, false))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TqvDBTreeList::dropEvent(QDropEvent* AEvent)
{
    try {
        // OnDragDrop goes first, and an exception from it skips both OnMoveTo and the base class's
        // drop.
        if (OnDragDrop)
            OnDragDrop(this, AEvent);
        bool done = false;
        if (OnMoveTo)
            OnMoveTo(this, AEvent, done);
        if (!done) {
            QTreeView::dropEvent(AEvent);
            return;
        }
    } catch (const EAbort&) {
        // the drop was handled: the tree list's own move is cancelled
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
    // A view that started a drag removes the dragged rows when the result is a move; the ignore
    // action tells it that nothing is to be removed.
    AEvent->setDropAction(Qt::IgnoreAction);
    AEvent->accept();
    // The base class's drop was skipped, so its tidying up is done here: scrolling stops, the
    // dragging state ends and the drop mark is repainted away.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

bool TqvDBTreeList::event(QEvent* AEvent)
{
    if (AEvent->type() == qvWindowMessages::TreeListStateClick) {
        if (OnStateClick) {
            try {
                // The cast relies on TStateClickEvent being what is posted under this event type.
                OnStateClick(this, static_cast<TStateClickEvent*>(AEvent)->Key);
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        }
        return true;
    }
    if (AEvent->type() == qvWindowMessages::SkinChanged) {
        ApplySkinColors();
        return true;
    }
    return QTreeView::event(AEvent);
}

void TqvDBTreeList::SetOrderColumnIndex(int AIndex)
{
    FSortModel->SetOrderColumnIndex(AIndex);
    ApplyOrder();
}

void TqvDBTreeList::SortByColumn(int AColumn, Qt::SortOrder AOrder)
{
    // A negative column clears the flag, which has to happen before ApplyOrder, as that returns at
    // once while it is set.
    FUserSorted = AColumn >= 0;
    if (FUserSorted) {
        // With the manual order still on, lessThan would ignore the chosen column.
        FSortModel->SetManualOrder(false);
        FSortModel->sort(AColumn, AOrder);
        header()->setSortIndicator(AColumn, AOrder);
    } else {
        header()->setSortIndicator(-1, Qt::AscendingOrder);
        ApplyOrder();
    }
}

void TqvDBTreeList::ApplyOrder()
{
    if (FUserSorted)
        return;
    const bool manual = FSortModel->OrderColumnIndex() >= 0;
    FSortModel->SetManualOrder(manual);
    if (manual) {
        // sort can return early when column and direction are unchanged. If the user had sorted by
        // the order column itself, the rows would then keep that order although lessThan now
        // compares numbers.
        FSortModel->invalidate();
        FSortModel->sort(FSortModel->OrderColumnIndex(), Qt::AscendingOrder);
    } else {
        // Column -1 gives the rows back in the source model's order.
        FSortModel->sort(-1);
    }
}

bool TqvDBTreeList::HasChildren() const
{
    const QAbstractItemModel* m = model();
    if (!m)
        return false;
    // Looking at the top-level rows is enough: a deeper node with children has a top-level
    // ancestor that has children too.
    std::function<bool(const QModelIndex&)> any = [&](const QModelIndex& AParent) {
        for (int r = 0; r < m->rowCount(AParent); ++r) {
            const QModelIndex child = m->index(r, 0, AParent);
            if (m->rowCount(child) > 0)
                return true;
        }
        return false;
    };
    return any(QModelIndex());
}

void TqvDBTreeList::ApplySkinColors()
{
    const TqvPainterColors colors = TqvLookAndFeel::Painter();
    // Starts from the current palette, so the colours not set here are kept.
    QPalette p = palette();
    p.setColor(QPalette::Base, TGraphicsUtils::ColorToQColor(colors.ContentEvenColor));
    p.setColor(QPalette::AlternateBase, TGraphicsUtils::ColorToQColor(colors.ContentOddColor));
    setPalette(p);
}

#include "moc_qvDBTreeList.cpp"
