#pragma once

// The end-to-end run's look at the main window with an ad in its status bar
// ("MainWindowAds") on the task list: an ad centre holding one inline ad hands it to the
// program's listener, which gives it to the window.
void RegisterTrayAdsEndToEndStep();
