#pragma once

// The priority menus of the main window's Edit menu and record list pop-up
// (events' Importance, tasks' Priority): installed into the shell's menu
// services.
void RegisterMainMenuPriorityManager();
