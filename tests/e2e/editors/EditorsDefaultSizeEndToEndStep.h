#pragma once

// The end-to-end step that opens a new record's editor of every kind at the
// size the editor opens at (contact, event, task, note, diary, desktop note and
// each password kind) and captures each page of it, "DefaultSize-<kind>-<page>",
// so that the run's check for cut-off texts covers every editor's controls;
// and the step that captures a date box's drop-down ("DateBoxDropDown").
void RegisterEditorsDefaultSizeEndToEndStep();
