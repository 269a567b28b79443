#pragma once

// The start-up registrations of the exchange layer: this run's pairing
// device id, the tethering adapter
// "Network" and profile "APPLICATION" (with "Bluetooth" answering that it is
// not available). Called once by main after the lower layers' registrations,
// and by test programs that need them.
void RegisterExchangeUnits();
// Undoes RegisterExchangeUnits (program end, tests).
void UnregisterExchangeUnits();
