#pragma once

// The end-to-end steps of the desktop notes: two notes on the desktop (one
// with a gradient, one plain) and the Desktop Notes page.
void RegisterStickyNoteEndToEndSteps();
