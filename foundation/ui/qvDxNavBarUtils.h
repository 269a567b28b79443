#pragma once

#include <QFont>
#include <QString>

class QToolBox;
class QWidget;

// Helpers for the navigation bar: a tool box whose pages are its groups.
class TqvDxNavBarUtils {
public:
    // The first group whose object name equals AGroupName without regard to
    // case; nullptr when none.
    static QWidget* FindNavBarGroup(QToolBox* ANavBar, const QString& AGroupName);
    // The bar and every group take AFont's family and size.
    static void UpdateFont(QToolBox* ANavBar, const QFont& AFont);
};
