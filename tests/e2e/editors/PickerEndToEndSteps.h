#pragma once

// The record pickers' windows in the end-to-end run of the program (see
// TEndToEndRun): each step shows a window on the open data file and captures
// it.
//
//   "SelectCategories": the categories of the first contact, after the step
//   set the shared list to "Family", "Work", "Holiday" and gave the contact
//   "Work" and "Old friends" (a category no longer in the shared list).
//
//   "CategoryManager": the shared category list with "Work" selected.
//
//   "SelectContacts": the related contacts of a new note that already has the
//   first contact: the fixture's contact groups on the left, all contacts
//   listed, the first contact on the right.
//
//   "ContactsPageImportance": the contacts page with two contacts selected
//   and its Importance submenu open after "High" was picked for them.

// Registers the steps; called by RegisterEndToEndSteps.
void RegisterPickerEndToEndSteps();
