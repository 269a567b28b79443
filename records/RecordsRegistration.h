#pragma once

// The start-up registrations of the record model: the calendar systems (lunar
// first, then Gregorian) with the lunar calendar's language listener, the
// calendar manager (data-file and options observer, the date controls'
// calendar store), the calendar arithmetic the data files' upgrades use, the
// folder mapper, the info-type manager and the reminder manager as data-file
// observers and the record model the data files ask for. Called once by main (and by test programs that
// need them), after the data files' registrations.
void RegisterRecordUnits();
// Undoes RegisterRecordUnits in reverse order (program end, tests).
void UnregisterRecordUnits();
