#pragma once

#include "InfoViewController.h"

#include <QApplication>

// The hourglass over all of the program's windows while it lives.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The views' busy cursor, through their controller's window, while it lives.
class TBusyCursor {
public:
    TBusyCursor() { TInfoViewController::ControllerUI()->SetBusyCursor(true); }
    ~TBusyCursor() { TInfoViewController::ControllerUI()->SetBusyCursor(false); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
