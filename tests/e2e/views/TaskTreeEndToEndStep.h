#pragma once

// The task trees as a user meets them in the end-to-end run (see
// TEndToEndRun):
//
//   "TasksPageSubtaskTree": the main window with the tasks page of the
//   tasks' default group as a tree, after the step added "Plan holiday trip"
//   with the subtasks "Book the ferry" and "Pack the maps" (once per data
//   file) and opened the task by a click on its expander: the subtasks stand
//   under their task, one step in. "TasksPageSubtaskTree.tree.txt" beside the
//   picture gives the tree's indentation ("indentation=<pixels>"), then per
//   shown node "<subject> | level=<n> | x=<left of the subject cell> |
//   expander=<open|closed|none>"; afterwards the main window shows no page.
//
//   "CalendarTaskPaneSubtaskTree": the calendar page with its task pane as a
//   tree of all tasks, the trip opened by its expander as above;
//   "CalendarTaskPaneSubtaskTree.tree.txt" as above. Afterwards the pane is
//   a table again with the options it had, and the main window shows no page.

// Registers the steps; called by RegisterEndToEndSteps.
void RegisterTaskTreeEndToEndSteps();
