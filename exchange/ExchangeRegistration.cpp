#include "ExchangeRegistration.h"

#include "Exporter.h"
#include "qvPairDeviceProtocol.h"
#include "qvTethering.h"

void RegisterExchangeUnits()
{
    // The device id of this run is made at start-up.
    TPairDeviceIds::DeviceId();
    RegisterTetheringClasses();
    RegisterExportInfoHelpers();
}

void UnregisterExchangeUnits()
{
    UnregisterTetheringClasses();
    UnregisterExportInfoHelpers();
}
