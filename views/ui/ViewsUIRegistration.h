#pragma once

// The start-up registrations of the record views: what the shell's registries
// take from them (the null page of TWorkPageFormRegistry). Called by main after
// the shell's registrations (and by test programs that show pages in a main
// window).
void RegisterViewUIUnits();
