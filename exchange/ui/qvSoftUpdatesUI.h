#pragma once

// The user's check for a newer build, with the program's windows.

#include "qvSoftUpdates.h"

class QWidget;

class TCheckForSoftUpdatesUI : public TCheckForSoftUpdates {
public:
    // The user's "Check for Updates": with the busy cursor reads the record;
    // every failure is shown as an information box with its message; a newer
    // build opens the new-version prompt (or only brings it to the front with
    // the new record); otherwise the box says "NoNewSoftVersion".
    static void ExecuteCheck(const QString& AURL, QWidget* AOwner = nullptr);
};
