#include "XoDataFilesUIRegistration.h"

#include "XoTimer.h"
#include "qvApplicationEvents.h"

void RegisterXoDataFileUIUnits()
{
    TXoTimer::SetDialogWindowQuery([] { return TModalFormMonitor::Sole()->HasCurrDialogWindow(); });
}
