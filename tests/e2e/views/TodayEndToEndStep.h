#pragma once

// The Today page and the calendar navigation pane in the end-to-end run (see
// TEndToEndRun), on the open data file with a daily series and a few tasks:
//
//   "TodayPage": the navigation pane of the Today group beside the Today
//   page, with the welcome panel shown as a new user sees it.
//   "CalendarNavigatorPane": the pane of the Calendar group in the week view
//   (the column choice and the weekend box).

// Registers the steps; called by RegisterEndToEndSteps.
void RegisterTodayEndToEndSteps();
