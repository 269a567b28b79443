#pragma once

// What the check for program updates asks of the settings: whether to check at
// start-up, and extra text for the release notes. The user options provide it
// and register it here at start-up; the update check and its new-version
// prompt read it through CheckForUpdatesOptions().

#include "DateTimeCore.h"

#include <QString>

class ICheckForUpdatesOptions {
public:
    virtual ~ICheckForUpdatesOptions() = default;
    virtual bool GetCheckForUpdatesAtStartup() = 0;
    virtual void SetCheckForUpdatesAtStartup(bool AValue) = 0;
    // Text put, followed by two line breaks, before the release notes of the
    // latest version when it is not empty.
    virtual QString GetExtraReleaseNotes(TDateTime AReleaseDate) = 0;
};

// Stores the provider (not owned); nullptr clears it, and the update check then
// neither reads nor writes the start-up setting.
void SetCheckForUpdatesOptions(ICheckForUpdatesOptions* AOptions);
// The stored provider; nullptr when none.
ICheckForUpdatesOptions* CheckForUpdatesOptions();
