#pragma once

// The exchange windows in the end-to-end run of the program (see
// TEndToEndRun):
//
//   "SynchronizeDialog": the synchronise dialog on the open data file, its
//   pairing on the loopback addresses only, captured once the device named
//   by PIM_E2E_SYNC_DEVICE (else any device) has paired, at most 30 seconds
//   later, then closed with Cancel. Once pairing listens, the step writes
//   its IPv4 server port to "SynchronizeDialog.port" in the output folder;
//   the run's test has the test-double phone connect there.

// Registers the steps; called by RegisterEndToEndSteps.
void RegisterExchangeEndToEndSteps();

// "MainWindowRemoteAds": the status bar with the remote ads of a list that
// the ad centre's thread fetched from a small server on 127.0.0.1 the step
// runs (ad information, inline and remote list), shown through the program's
// ad listener (AdsEndToEndStep.cpp).
void RegisterAdsEndToEndStep();
