#pragma once

// The start-up registrations of the record views without widgets: the task
// kind's record-list data set. Called by main after the record model's
// registrations (and by test programs that need them).
void RegisterViewUnits();
// Undoes RegisterViewUnits (program end, tests).
void UnregisterViewUnits();
