#pragma once

// The end-to-end steps of the desktop notes: two notes on the desktop (one
// with a gradient, one plain), a note's Background Color submenu with its
// grid of colours ("DesktopNoteColorMenu") and the Desktop Notes page.
void RegisterStickyNoteEndToEndSteps();
