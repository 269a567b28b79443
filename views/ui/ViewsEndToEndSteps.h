#pragma once

// The record views' windows in the end-to-end run of the program (see
// TEndToEndRun): each step shows a window on the open data file and captures
// it.
//
//   "ContactGroupTree": a host window with the contacts' group tree (the
//   "all contacts" and "groups" nodes, hidden groups left out, damaged links
//   repaired) and, presented inside the window over the tree, the delete
//   question about the first group (selected) with its check box.

class QWidget;

// Registers the steps; called by RegisterViewUIUnits.
void RegisterViewEndToEndSteps();

// The host window of "ContactGroupTree" (a window of its own; the caller owns
// it), filled from the open data file.
QWidget* CreateContactGroupTreeHost();
