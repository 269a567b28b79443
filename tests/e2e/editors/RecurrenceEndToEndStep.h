#pragma once

// The recurrence frame in the end-to-end run (see TEndToEndRun):
//
//   "RecurrenceFrame": an event's recurrence settings repeating yearly three
//   days after Easter, on the festival panel with its festival list.

// Registers the step; called by RegisterEndToEndSteps.
void RegisterRecurrenceEndToEndStep();
