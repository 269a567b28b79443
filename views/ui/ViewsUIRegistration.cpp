#include "ViewsUIRegistration.h"

#include "ViewsEndToEndSteps.h"
#include "WorkPageBaseFrm.h"
#include "WorkPageFormRegistry.h"

void RegisterViewUIUnits()
{
    TWorkPageFormRegistry::SetNullWorkPageProvider([] { return TNullWorkPageForm::Sole(); });
    RegisterViewEndToEndSteps();
}
