#include "ViewsUIRegistration.h"

#include "WorkPageBaseFrm.h"
#include "WorkPageFormRegistry.h"

void RegisterViewUIUnits()
{
    TWorkPageFormRegistry::SetNullWorkPageProvider([] { return TNullWorkPageForm::Sole(); });
}
