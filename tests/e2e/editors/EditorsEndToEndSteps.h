#pragma once

// The end-to-end run's steps of the record editors' dialogs.
void RegisterEditorsEndToEndSteps();
