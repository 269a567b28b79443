#include "ExchangeUIRegistration.h"

#include "ExchangeEndToEndSteps.h"
#include "ExchangeFormRegistry.h"
#include "SynchronizeFrm.h"
#include "NewsFrm.h"

void RegisterExchangeUIUnits()
{
    TExchangeFormRegistry::SetSynchronizeExecutor(&TSynchronizeForm::Execute);
    RegisterExchangeEndToEndSteps();
    RegisterNewsCenterUI();
}

void UnregisterExchangeUIUnits()
{
    TExchangeFormRegistry::SetSynchronizeExecutor({});
    UnregisterNewsCenterUI();
}
