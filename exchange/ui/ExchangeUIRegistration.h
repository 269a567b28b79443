#pragma once

// The start-up registrations of the exchange layer's user interface: the
// synchronise dialog in the main window's registry (TExchangeFormRegistry)
// and the exchange windows' end-to-end steps. Called by main after the
// record views' registration, and by test programs that need them.
void RegisterExchangeUIUnits();
// Undoes RegisterExchangeUIUnits.
void UnregisterExchangeUIUnits();
