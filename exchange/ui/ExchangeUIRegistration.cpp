#include "ExchangeUIRegistration.h"

#include "ExchangeEndToEndSteps.h"
#include "ExchangeFormRegistry.h"
#include "SynchronizeFrm.h"

void RegisterExchangeUIUnits()
{
    TExchangeFormRegistry::SetSynchronizeExecutor(&TSynchronizeForm::Execute);
    RegisterExchangeEndToEndSteps();
}

void UnregisterExchangeUIUnits()
{
    TExchangeFormRegistry::SetSynchronizeExecutor({});
}
