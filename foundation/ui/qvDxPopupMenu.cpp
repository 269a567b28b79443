#include "qvDxPopupMenu.h"

#include "qvUIUtils.h"

#include <QWidget>

TqvDxPopupMenu::TqvDxPopupMenu(QObject* AOwner) : QObject(AOwner) {}

void TqvDxPopupMenu::Popup(int X, int Y)
{
    if (FMenu)
        FMenu->popup(QPoint(X, Y));
}

void TqvDxPopupMenu::AttachTo(QWidget* AControl)
{
    if (!AControl)
        return;
    AControl->setContextMenuPolicy(Qt::CustomContextMenu);
    TUIUtils::ConnectGuarded(AControl, &QWidget::customContextMenuRequested, this, [this, AControl](const QPoint& APos) {
        const QPoint global = AControl->mapToGlobal(APos);
        Popup(global.x(), global.y());
    });
}

#include "moc_qvDxPopupMenu.cpp"
