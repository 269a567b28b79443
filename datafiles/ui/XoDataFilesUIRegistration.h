#pragma once

// The start-up registrations of the data-file layer's widget side: the
// application timer holds its date-change notice back while a message box,
// common dialog or modal form is current; records refused by the user rights
// are told in an information box; the upgrades of data files show and ask
// through the program's windows (TXoDBFileUpgradeUI). Called once by main after
// RegisterXoDataFileUnits.
void RegisterXoDataFileUIUnits();
