#pragma once

// The start-up registrations of the exchange layer's user interface: the
// synchronise dialog in the main window's registry (TExchangeFormRegistry).
// Called by the program's start-up after the record views' registration, and
// by test programs that need them.
void RegisterExchangeUIUnits();
// Undoes RegisterExchangeUIUnits.
void UnregisterExchangeUIUnits();
