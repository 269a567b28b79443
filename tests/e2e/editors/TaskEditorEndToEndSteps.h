#pragma once

// The task editor in the end-to-end run (see TEndToEndRun):
//
//   "TaskEditorGeneral": the editor's General page on a task due in three
//   days with a reminder at a fixed time (the due strip above the fields).
//   "TaskEditorSubtasks": the subtasks list of a task with two subtasks, one
//   of them completed, in a window of its own (the editor shows the page only
//   for files in internet mode).

// Registers the steps; called by RegisterEndToEndSteps.
void RegisterTaskEditorEndToEndSteps();
