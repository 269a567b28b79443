#pragma once

#include "InfoViewController.h"
#include "qvWaitCursor.h"

// The views' busy cursor, through their controller's window, while it lives.
class TBusyCursor {
public:
    TBusyCursor() { TInfoViewController::ControllerUI()->SetBusyCursor(true); }
    ~TBusyCursor() { TInfoViewController::ControllerUI()->SetBusyCursor(false); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
