#pragma once

#include <QStyledItemDelegate>

class QTreeView;

// The item delegate of a narrow tree (the record kinds of a navigation pane):
// a text longer than its column wraps onto more lines and its row is as high
// as they need, so no text is cut off, as the pane's check boxes wrap theirs.
// When the column's width changes the rows are measured again and
// RowHeightsChanged tells the owner (a panel as high as its rows sizes itself
// again).
class TqvWordWrapItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Puts a delegate (owned by ATree) on ATree: words wrap, nothing is elided.
    static TqvWordWrapItemDelegate* Install(QTreeView* ATree);
    // The height all the rows of ATree need at its width now.
    static int RowsHeight(QTreeView* ATree);

    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;

signals:
    void RowHeightsChanged();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    explicit TqvWordWrapItemDelegate(QTreeView* ATree);
    // The width the text of AIndex has in its column.
    int TextColumnWidth(const QModelIndex& AIndex) const;

    QTreeView* FTree;
    int FLastWidth = -1;
};
