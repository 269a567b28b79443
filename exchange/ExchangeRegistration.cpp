/*
 * Runs the exchange layer's registrations in one call and undoes them in another, in the same
 * order rather than reversed; the device id has no undoing step.
 */
#include "ExchangeRegistration.h"

#include "Exporter.h"
#include "Importer.h"
#include "qvAds.h"
#include "qvPairDeviceProtocol.h"
#include "qvTethering.h"

void RegisterExchangeUnits()
{
    // The device id of this run is made at start-up.
    TPairDeviceIds::DeviceId();
    RegisterTetheringClasses();
    RegisterExportInfoHelpers();
    TqvOnlineAdCenter::Register();
    RegisterImportInfoHelpers();
}

void UnregisterExchangeUnits()
{
    UnregisterTetheringClasses();
    UnregisterExportInfoHelpers();
    TqvOnlineAdCenter::Unregister();
    UnregisterImportInfoHelpers();
}
