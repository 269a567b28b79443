#pragma once

// The end-to-end steps of the navigation-pane options, the About and Mobile
// Version dialogs and the recently visited records (see EndToEndRun.h):
//   "NavigationPaneOptions"  the Navigation Pane Options dialog on the stored
//                            order and visibility
//   "AboutDialog"            the About dialog with the branding files beside
//                            the program
//   "MobileVersion"          the Mobile Version dialog
//   "RecentlyVisitedRecords" the Recently Visited Records window on the
//                            contacts, the file's first three contacts visited

void RegisterShellDialogsEndToEndSteps();
