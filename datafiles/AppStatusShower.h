#pragma once

// The application's status shower: the main window, through which long
// operations of the data files (the encryption and the automatic backup when a
// file closes) show a passing status text outside the modal dialogs, even when
// the window is hidden in the tray. The main window installs itself with
// TXoDBFileServices::SetStatusShower when it is made (IAppStatusShower is
// declared in XoDBFileServices.h).

#include "XoDBFileServices.h"

// The main window's status shower; nullptr while there is none (callers then
// show no status text).
IAppStatusShower* GetAppStatusShower();
