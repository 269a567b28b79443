/*
 * FLocked records that the constructor stopped the painting; the destructor restarts it only then,
 * and only on a widget still alive.
 */
#include "qvUpdatesLock.h"

#include <QWidget>

TqvUpdatesLock::TqvUpdatesLock(QWidget* AWidget) : FWidget(AWidget)
{
    if (AWidget && AWidget->updatesEnabled()) {
        AWidget->setUpdatesEnabled(false);
        FLocked = true;
    }
}

TqvUpdatesLock::~TqvUpdatesLock()
{
    if (FLocked && FWidget)
        FWidget->setUpdatesEnabled(true);
}
