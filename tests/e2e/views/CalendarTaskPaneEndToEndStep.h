#pragma once

// The calendar's task pane in the end-to-end run (see TEndToEndRun). Until the
// calendar page exists, a host window stands in for it: it gives the pane the
// days from today to six days on and answers its new-task action, and shows
// the pane's pop-up menu in a menu bar.
//
//   "CalendarTaskPane": the host window with the pane listing all tasks of the
//   open data file (tasks without due date included) as a grid, the first
//   task focused.

class QWidget;

// Registers the step; called by RegisterViewEndToEndSteps.
void RegisterCalendarTaskPaneEndToEndStep();

// The host window with a pane on the open data file (a window of its own; the
// caller owns it).
QWidget* CreateCalendarTaskPaneHost();
