#pragma once

// The end-to-end run's steps that type into the record editors as the user
// does and save with Alt+S: a percentage typed into a task, a new event and a
// new task made recurring from the date typed, a contact saved from its
// General and its Details page, a password filled with the labels' letters.
void RegisterEditorInputEndToEndSteps();
