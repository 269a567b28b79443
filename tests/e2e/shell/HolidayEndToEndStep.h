#pragma once

// The end-to-end step of the Import Holidays dialog: "ImportHolidaysForm"
// shows it over the main window, captures it and closes it unused.
void RegisterHolidayEndToEndStep();
