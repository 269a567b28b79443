#pragma once

// The start-up registrations of the record model's user interface; called
// after RegisterRecordUnits.
void RegisterRecordUIUnits();
