#pragma once

// The record views' windows in the end-to-end run of the program (see
// TEndToEndRun): each step shows a window on the open data file and captures
// it.
//
//   "ContactGroupTree": a host window with the contacts' group tree (the
//   "all contacts" and "groups" nodes, hidden groups left out, damaged links
//   repaired) and, presented inside the window over the tree, the delete
//   question about the first group (selected) with its check box.
//
//   "ContactFind": a host window with the advanced find panel over the
//   contacts, the results in a table and the found contact's details and
//   comment panes; the step types a contact's name and runs the search.
//
//   "ContactsPage": the main window with the record list of the contacts'
//   default group, the contact with a comment focused, its details and
//   comment under the list; the page stays.
//
//   "ContactsPageTwoSelected": the same page (shown when it is not) with two
//   contacts selected, the panes hidden and their area grey; afterwards the
//   main window shows no page again.
//
//   "TasksPageTable" and "TasksPageTree": the main window with the record list
//   of the tasks' default group as a table and as a tree, after the step has
//   added a completed task, an overdue one, one with a coloured label and a
//   task with a subtask; "<name>.cells.txt" beside the picture tells per row
//   what the task drawing gave its name cell ("<name> | strike=<0|1>
//   font=<#rrggbb|default> brush=<#rrggbb|default>").
//
//   "TasksCardView": the same tasks as cards, the parent task's card
//   focused; "TasksCardView.cells.txt" tells per card its lines joined by
//   " / " and what the task drawing gave the card, as above; afterwards the
//   page is a table again and the main window shows no page.
//
//   "TasksPageCellEditor": the same tasks as a table with the parent task's
//   due date edited in place, the date box open in its cell;
//   "TasksPageCellEditor.cells.txt" holds "<caption> | shown=<the cell's
//   text> | editor=<the editor's class> | <the editor's text>"; the editor is
//   closed without a change and the main window shows no page afterwards.

#include <QStringList>

class QString;
class QWidget;
class TInfoViewBaseForm;
class TMainForm;

// Registers the steps; called by RegisterEndToEndSteps.
void RegisterViewEndToEndSteps();

// The host window of "ContactGroupTree" (a window of its own; the caller owns
// it), filled from the open data file.
QWidget* CreateContactGroupTreeHost();

// The host window of "ContactFind" (a window of its own; the caller owns it),
// searching the open data file's contacts; nothing searched yet.
QWidget* CreateContactFindHost();
// Types the text into the host's find panel (the name fields, "contains") and
// runs the search.
void RunContactFind(QWidget* AHost, const QString& AText);

// Shows the contacts' page of the default group in the main window and
// focuses the first contact that has a comment; answers the page (nullptr
// when the window shows none).
TInfoViewBaseForm* ShowContactsPage(TMainForm* AMainForm);
// Selects the page's first two rows, the first focused.
void SelectTwoRecords(TInfoViewBaseForm* APage);

// Shows the global search page in the main window with every record kind
// chosen and searches for the text.
void ShowGlobalSearch(TMainForm* AMainForm, const QString& AText);

// Adds the sample tasks of the tasks steps to the tasks' default group (once
// per data file: nothing when they are there).
void AddSampleTasks();
// Shows the tasks' page of the default group in the main window in the view
// type, expanded, with the parent task focused; answers the page.
TInfoViewBaseForm* ShowTasksPage(TMainForm* AMainForm, bool ATree);
// Gives the sample's first password the user name "robin.quay", the password
// "harbour-42" and, when given, the web address; answers its key (NullID when
// the file has no password).
int32_t FillFirstPassword(const QString& AWebAddress = QString());
// One line per row of the page's current view: what the drawing gives the
// row's name cell (see "TasksPageTable").
QStringList TaskCellLooks(TInfoViewBaseForm* APage);
// One line per card of the page's card view: its lines joined by " / " and
// what the drawing gives the card (see "TasksCardView").
QStringList TaskCardLooks(TInfoViewBaseForm* APage);
