/*
 * Works out how tall the tree must be to show its nodes without scrolling, taking the first node's
 * height for each of them. Switching the scroll bars off also drops their share of that height.
 */
#include "qvTreeView.h"

#include <QScrollBar>
#include <QStyle>
#include <QTreeWidgetItemIterator>

TqvTreeView::TqvTreeView(QWidget* AParent) : QTreeWidget(AParent) {}

void TqvTreeView::SetNoScroll(bool AValue)
{
    FNoScroll = AValue;
    const Qt::ScrollBarPolicy policy = AValue ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    viewport()->update();
}

int TqvTreeView::NodeCount() const
{
    int count = 0;
    for (QTreeWidgetItemIterator it(const_cast<TqvTreeView*>(this)); *it; ++it)
        ++count;
    return count;
}

int TqvTreeView::FirstNodeHeight()
{
    QTreeWidgetItem* first = topLevelItem(0);
    if (!first)
        return 0;
    // The rectangle is empty while the node is not shown, for instance when hidden; the row's size
    // hint then stands in.
    const int visual = qAbs(visualItemRect(first).height());
    return visual > 0 ? visual : qAbs(sizeHintForRow(0));
}

int TqvTreeView::GetBestHeight()
{
    const int nodes = NodeCount();
    if (nodes == 0)
        return 25;
    // Nodes in collapsed branches count too. Ten nodes of 20 pixels, a 16 pixel bar and a 1 pixel
    // frame give 200 + 16 + 2 = 218.
    int height = FirstNodeHeight() * nodes;
    if (!FNoScroll)
        height += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (frameShape() != QFrame::NoFrame)
        height += 2 * frameWidth();
    return height;
}

#include "moc_qvTreeView.cpp"
