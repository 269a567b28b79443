#include "qvDxNavBarUtils.h"

#include "qvDxBarUtils.h"

#include <QToolBox>

QWidget* TqvDxNavBarUtils::FindNavBarGroup(QToolBox* ANavBar, const QString& AGroupName)
{
    if (!ANavBar)
        return nullptr;
    for (int i = 0; i < ANavBar->count(); ++i)
        if (QWidget* group = ANavBar->widget(i))
            if (group->objectName().compare(AGroupName, Qt::CaseInsensitive) == 0)
                return group;
    return nullptr;
}

void TqvDxNavBarUtils::UpdateFont(QToolBox* ANavBar, const QFont& AFont)
{
    if (!ANavBar)
        return;
    TqvDxBarUtils::UpdateFont(ANavBar, AFont);
    for (int i = 0; i < ANavBar->count(); ++i)
        TqvDxBarUtils::UpdateFont(ANavBar->widget(i), AFont);
}
