#include "ExchangeRegistration.h"

#include "qvPairDeviceProtocol.h"
#include "qvTethering.h"

void RegisterExchangeUnits()
{
    // The device id of this run is made at start-up.
    TPairDeviceIds::DeviceId();
    RegisterTetheringClasses();
}

void UnregisterExchangeUnits()
{
    UnregisterTetheringClasses();
}
