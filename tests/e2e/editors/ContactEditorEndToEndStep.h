#pragma once

// The contact editor's windows in the end-to-end run.
void RegisterContactEditorEndToEndSteps();
