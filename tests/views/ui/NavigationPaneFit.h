#pragma once

// What a frame of the navigation pane has to fit: the pane's default width
// (196 pixels) less a vertical scroll bar, with every caption whole.

#include <QAbstractButton>
#include <QFontMetrics>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QApplication>
#include <QPoint>
#include <QString>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

inline int NavigationPaneRoom(const QWidget* AWidget)
{
    return 196 - AWidget->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// Shows AFrame at the pane's room and its own height, expecting it to need
// no more width; answers the room.
inline int ShowInNavigationPaneRoom(QWidget* AFrame)
{
    const int width = NavigationPaneRoom(AFrame);
    EXPECT_LE(AFrame->minimumSizeHint().width(), width);
    AFrame->resize(width, AFrame->sizeHint().height());
    AFrame->show();
    QApplication::processEvents();
    return width;
}

// Expects every shown button of AFrame to show its whole caption (the height
// a wrapping one needs for its width, else its width) and to end within
// AWidth; AWhere names the case in the messages.
inline void ExpectWholeCaptionsWithin(const QWidget* AFrame, int AWidth, const QString& AWhere = QString())
{
    for (const QAbstractButton* button : AFrame->findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        const std::string where = (AWhere.isEmpty() ? button->text() : AWhere + QLatin1Char(' ') + button->text()).toStdString();
        if (button->hasHeightForWidth())
            EXPECT_LE(button->heightForWidth(button->width()), button->height()) << where;
        else
            EXPECT_LE(button->sizeHint().width(), button->width()) << where;
        EXPECT_LE(button->mapTo(AFrame, QPoint(button->width(), 0)).x(), AWidth) << where;
    }
}

// Expects every node of ATree to show its whole text: the text, wrapped at
// the room its row gives it, fits that room, and every row lies within the
// part of the tree that shows. AWhere names the case in the messages.
inline void ExpectWholeNodeTexts(QTreeView* ATree, const QString& AWhere = QString())
{
    const QFontMetrics metrics(ATree->font());
    const int iconSize = ATree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, ATree);
    for (QModelIndex index = ATree->model()->index(0, 0); index.isValid(); index = ATree->indexBelow(index)) {
        const QString text = index.data(Qt::DisplayRole).toString();
        const std::string where = (AWhere.isEmpty() ? text : AWhere + QLatin1Char(' ') + text).toStdString();
        const QRect row = ATree->visualRect(index);
        QStyleOptionViewItem option;
        option.initFrom(ATree);
        option.rect = row;
        option.text = text;
        option.font = ATree->font();
        option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::WrapText;
        if (!index.data(Qt::DecorationRole).isNull()) {
            option.features |= QStyleOptionViewItem::HasDecoration;
            option.decorationSize = ATree->iconSize().isValid() ? ATree->iconSize() : QSize(iconSize, iconSize);
        }
        const QRect room = ATree->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, ATree);
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
        EXPECT_LE(needed.width(), room.width()) << where;
        EXPECT_LE(needed.height(), room.height() + 1) << where;
        EXPECT_LE(row.bottom(), ATree->viewport()->height()) << where << ": the row shows";
    }
}
