#pragma once

// The user's check for a newer build, with the program's windows.

#include "qvSoftUpdates.h"

class QWidget;

class TCheckForSoftUpdatesUI : public TCheckForSoftUpdates {
public:
    // The user's "Check for Updates": reads the record while a modal window
    // says "CheckingForSoftUpdates" and offers Cancel, which ends the check at
    // once and silently; every failure is shown as an information box with its message; a newer
    // build opens the new-version prompt (or only brings it to the front with
    // the new record); otherwise the box says "NoNewSoftVersion".
    static void ExecuteCheck(const QString& AURL, QWidget* AOwner = nullptr);
};
