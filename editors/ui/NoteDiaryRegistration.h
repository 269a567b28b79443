#pragma once

// The editors, pages and all-fields panes of notes, diary entries and desktop
// notes.
void RegisterNoteDiaryEditors();
void UnregisterNoteDiaryEditors();
