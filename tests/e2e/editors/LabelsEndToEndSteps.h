#pragma once

// The end-to-end steps of the label windows: "LabelManager" (the task label
// manager over two user labels) and "TaskLabelMenu" (the set-label menu of
// the tasks, open, with its swatches).
void RegisterLabelsEndToEndSteps();
