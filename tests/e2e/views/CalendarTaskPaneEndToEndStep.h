#pragma once

// The calendar's task pane in the end-to-end run (see TEndToEndRun), alone in
// a host window that stands in for the calendar page: it gives the pane the
// days from today to six days on and answers its new-task action, and shows
// the pane's pop-up menu in a menu bar.
//
//   "CalendarTaskPane": the host window with the pane listing all tasks of the
//   open data file (tasks without due date included) as a grid, the first
//   task focused.

#include <QWidget>

#include <memory>

class TCalendarTaskPaneFrame;

// Registers the step; called by RegisterViewEndToEndSteps.
void RegisterCalendarTaskPaneEndToEndStep();

// The host window (a window of its own) with a pane on the open data file,
// shown; empty when no data file is open.
struct TShownCalendarTaskPane {
    std::unique_ptr<QWidget> Host;
    TCalendarTaskPaneFrame* Pane = nullptr;
};
TShownCalendarTaskPane ShowCalendarTaskPane();
