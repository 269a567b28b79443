#pragma once

// The end-to-end steps of notes and the diary: the diary page in its date
// view (the date tree and the diary pane), the diary, note and desktop-note
// editors and the notes page.
void RegisterNoteDiaryEndToEndSteps();
