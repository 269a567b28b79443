#pragma once

// The event and task label menus of the main window's Edit menu and record
// list pop-up: installed into the shell's menu services.
void RegisterMainMenuLabelManagers();
