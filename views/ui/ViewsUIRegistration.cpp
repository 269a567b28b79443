#include "ViewsUIRegistration.h"

#include "InfoViewControllerHelpers.h"
#include "ViewsEndToEndSteps.h"
#include "WorkPageBaseFrm.h"
#include "WorkPageFormRegistry.h"

void RegisterViewUIUnits()
{
    TWorkPageFormRegistry::SetNullWorkPageProvider([] { return TNullWorkPageForm::Sole(); });
    TInfoViewControllerUI::Register();
    RegisterViewEndToEndSteps();
}
