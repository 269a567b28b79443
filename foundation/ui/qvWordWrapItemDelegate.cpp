/*
 * Makes each tree row as high as its wrapped text needs. Install sets up the tree and watches its
 * viewport; sizeHint measures a text at the width TextColumnWidth finds for it. A change of the
 * viewport's width asks the view for a new layout and then signals the owner, which can call
 * RowsHeight for the new total.
 */
#include "qvWordWrapItemDelegate.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

TqvWordWrapItemDelegate::TqvWordWrapItemDelegate(QTreeView* ATree) : QStyledItemDelegate(ATree), FTree(ATree) {}

TqvWordWrapItemDelegate* TqvWordWrapItemDelegate::Install(QTreeView* ATree)
{
    auto* delegate = new TqvWordWrapItemDelegate(ATree);
    ATree->setItemDelegate(delegate);
    ATree->setWordWrap(true);
    ATree->setTextElideMode(Qt::ElideNone);
    // With uniform heights the tree would measure one row and use its height for the rest.
    ATree->setUniformRowHeights(false);
    ATree->viewport()->installEventFilter(delegate);
    return delegate;
}

int TqvWordWrapItemDelegate::RowsHeight(QTreeView* ATree)
{
    int height = 0;
    // indexBelow steps through expanded branches only, so the children of a collapsed node add
    // nothing.
    for (QModelIndex index = ATree->model() ? ATree->model()->index(0, 0) : QModelIndex(); index.isValid();
         index = ATree->indexBelow(index))
        if (!ATree->isRowHidden(index.row(), index.parent()))
            height += ATree->sizeHintForIndex(index).height();
    return height;
}

int TqvWordWrapItemDelegate::TextColumnWidth(const QModelIndex& AIndex) const
{
    int width = FTree->columnWidth(AIndex.column());
    if (FTree->header()->count() <= 1 || FTree->header()->stretchLastSection())
        width = std::max(width, FTree->viewport()->width() - FTree->header()->sectionPosition(AIndex.column()));
    if (AIndex.column() == FTree->header()->logicalIndex(0)) {
        // the first column holds the indentation of the level
        int depth = FTree->rootIsDecorated() ? 1 : 0;
        for (QModelIndex parent = AIndex.parent(); parent.isValid(); parent = parent.parent())
            ++depth;
        // With a decorated root, one parent, an indentation of 20 and a width of 200, the text
        // keeps 200 - 2 * 20 = 160.
        width -= depth * FTree->indentation();
    }
    return width;
}

QSize TqvWordWrapItemDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const
{
    const int width = TextColumnWidth(AIndex);
    if (width <= 0)
        return QStyledItemDelegate::sizeHint(AOption, AIndex);
    // the style wraps the text at the width of the rectangle it is given
    QStyleOptionViewItem option = AOption;
    option.rect = QRect(0, 0, width, std::max(AOption.rect.height(), 1));
    option.features |= QStyleOptionViewItem::WrapText;
    const QSize size = QStyledItemDelegate::sizeHint(option, AIndex);
    return QSize(std::min(size.width(), width), size.height());
}

bool TqvWordWrapItemDelegate::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Changes of height alone are ignored, so an owner that resizes the tree's height in answer to
    // RowHeightsChanged does not start another round. FLastWidth begins at -1, so the first resize
    // always counts.
    if (AEvent->type() == QEvent::Resize && AWatched == FTree->viewport() && FTree->viewport()->width() != FLastWidth) {
        FLastWidth = FTree->viewport()->width();
        // the rows are laid out again at the new width (once the resize is done)
        emit sizeHintChanged(QModelIndex());
        emit RowHeightsChanged();
    }
    return QStyledItemDelegate::eventFilter(AWatched, AEvent);
}

#include "moc_qvWordWrapItemDelegate.cpp"
