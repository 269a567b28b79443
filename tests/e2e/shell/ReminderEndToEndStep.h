#pragma once

// The end-to-end run's look at the reminder window: "ReminderWindow".
void RegisterReminderEndToEndStep();
