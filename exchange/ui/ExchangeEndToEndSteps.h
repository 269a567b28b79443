#pragma once

// The exchange windows in the end-to-end run of the program (see
// TEndToEndRun):
//
//   "SynchronizeDialog": the synchronise dialog on the open data file, its
//   pairing on the loopback addresses only, captured once a device has paired
//   (at most 30 seconds later), then closed with Cancel. The run's test makes
//   the test-double phone announce itself meanwhile.

// Registers the steps; called by RegisterExchangeUIUnits.
void RegisterExchangeEndToEndSteps();
