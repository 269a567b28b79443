#pragma once

// The end-to-end step of the walk through the navigation pane's groups (see
// EndToEndRun.h):
//   "GroupWalk"  every visible group's page in the pane's order, then every
//                one again right after the Calendar and right after the Today
//                page. Each visit captures the main window as
//                "GroupWalk-<group>" (the first visit), "GroupWalk-<group>-
//                AfterCalendar" and "GroupWalk-<group>-AfterToday", and saves
//                beside each grab "<capture>.screen.png": what the screen shows
//                of the main window, with the places where other windows of
//                the program stand over it taken from the grab.

void RegisterGroupSwitchEndToEndStep();
