#pragma once

// The spell checker in the end-to-end run (see TEndToEndRun):
//
//   "SpellCheck": the check dialog over a note's rich-text editor with a
//   misspelt sentence, open on its first unknown word, suggestions listed.
//   "SpellOptions": the checker's options dialog.

// Registers the steps; called by RegisterEndToEndSteps.
void RegisterSpellEndToEndSteps();
