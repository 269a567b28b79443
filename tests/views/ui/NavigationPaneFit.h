#pragma once

// What a frame of the navigation pane has to fit: the pane's default width
// (196 pixels) less a vertical scroll bar, with every caption whole.

#include <QAbstractButton>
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
