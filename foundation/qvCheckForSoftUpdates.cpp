/*
 * Holds one unowned options pointer, null until set; its owner must clear it before dying.
 */
#include "qvCheckForSoftUpdates.h"

namespace {

ICheckForUpdatesOptions* RegisteredOptions = nullptr;

} // namespace

void SetCheckForUpdatesOptions(ICheckForUpdatesOptions* AOptions)
{
    RegisteredOptions = AOptions;
}

ICheckForUpdatesOptions* CheckForUpdatesOptions()
{
    return RegisteredOptions;
}
