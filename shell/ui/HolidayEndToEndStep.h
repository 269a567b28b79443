#pragma once

// The end-to-end step of the Import Holidays dialog: "ImportHolidaysForm"
// opens it over the main window, where the run captures and cancels it.
void RegisterHolidayEndToEndStep();
