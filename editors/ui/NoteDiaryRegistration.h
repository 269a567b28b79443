#pragma once

// The editors, pages and all-fields panes of notes, diary entries and desktop
// notes, and their end-to-end steps.
void RegisterNoteDiaryEditors();
void UnregisterNoteDiaryEditors();
