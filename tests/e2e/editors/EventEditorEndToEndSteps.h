#pragma once

// The end-to-end steps of the event editor: a timed, an all-day and a
// recurring event of the fixture file, each in its editor window.
void RegisterEventEditorEndToEndSteps();
