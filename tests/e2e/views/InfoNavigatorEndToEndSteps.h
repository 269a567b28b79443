#pragma once

// The end-to-end steps of the record navigators: "ContactsNavigatorPane" (the
// Contacts group's pane with its nested groups, the group "Work" chosen) and
// "EventsNavigatorPane" (the Events group's pane with the events' quick
// filter docked below the groups).
void RegisterInfoNavigatorEndToEndSteps();
