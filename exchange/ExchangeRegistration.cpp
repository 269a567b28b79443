#include "ExchangeRegistration.h"

#include "Exporter.h"
#include "Importer.h"
#include "qvPairDeviceProtocol.h"
#include "qvTethering.h"

void RegisterExchangeUnits()
{
    // The device id of this run is made at start-up.
    TPairDeviceIds::DeviceId();
    RegisterTetheringClasses();
    RegisterExportInfoHelpers();
    RegisterImportInfoHelpers();
}

void UnregisterExchangeUnits()
{
    UnregisterTetheringClasses();
    UnregisterExportInfoHelpers();
    UnregisterImportInfoHelpers();
}
