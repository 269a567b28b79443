#pragma once

// The record editors' registration: installs their opener and the creation of
// editors ahead of use into the shell, and stops the session-end question from
// offering Cancel once the desktop session ends. The unregistration stops the
// creation first, then frees every editor window and removes both again.
void RegisterEditorsUIUnits();
void UnregisterEditorsUIUnits();

// Installs (takes back) the categories and related-contacts pickers that the
// record lists open; part of the registration above.
void RegisterCategoryContactPickers();
void UnregisterCategoryContactPickers();
