#pragma once

// Every step of the end-to-end run (TEndToEndRun::RegisterStep), by the layer
// of the windows it drives, lowest first: tests/e2e/shell, views, editors and
// exchange. A step reaches its windows as a test does, through their public
// interface and the object names of their widgets; no program code knows it.
void RegisterEndToEndSteps();
