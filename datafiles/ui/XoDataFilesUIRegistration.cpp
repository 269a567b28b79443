/*
 * Plugs the windows into the data-file layer's hooks: the timer gets a query to call later, and
 * the other classes register themselves.
 */
#include "XoDataFilesUIRegistration.h"

#include "FileRepairFrm.h"
#include "UserRightsUI.h"
#include "XoDBFileMgrUI.h"
#include "XoDBFileUpgradeUI.h"
#include "XoTimer.h"
#include "qvApplicationEvents.h"

void RegisterXoDataFileUIUnits()
{
    TXoTimer::SetDialogWindowQuery([] { return TModalFormMonitor::Sole()->HasCurrDialogWindow(); });
    TUserRightsUI::Register();
    TXoDBFileUpgradeUI::Register();
    TFileRepairForm::Register();
    TXoDBFileMgrDialogsUI::Register();
}
