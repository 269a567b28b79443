#pragma once

// The scheduler view and the date navigator in the end-to-end run (see
// TEndToEndRun). Until the calendar page exists, a host window shows them with
// sample entries around today:
//
//   "Scheduler": the host window with the date navigator (two months) and four
//   views of the same entries: day ("schdlrDay"), week ("schdlrWeek"), month
//   ("schdlrMonth", a full day with its "more" mark) and year ("schdlrYear").

class QWidget;

// Registers the step; called by RegisterViewEndToEndSteps.
void RegisterSchedulerEndToEndStep();

// The host window (a window of its own; the caller owns it).
QWidget* CreateSchedulerHost();
