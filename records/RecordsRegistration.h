#pragma once

// The start-up registrations of the record model: the calendar systems (lunar
// first, then Gregorian) with the lunar calendar's language listener, and the
// calendar arithmetic the data files' upgrades use. Called
// once by main (and by test programs that need them), after the data files'
// registrations.
void RegisterRecordUnits();
// Undoes RegisterRecordUnits in reverse order (program end, tests).
void UnregisterRecordUnits();
