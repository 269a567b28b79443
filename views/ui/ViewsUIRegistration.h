#pragma once

#include <cstdint>

class IWorkPageForm;

// The start-up registrations of the record views: what the shell's registries
// take from them (the null page and the record-list pages of
// TWorkPageFormRegistry, the stand-in pages of the kinds without their own,
// the saved views' lookup of the pages). Called by main after
// the shell's registrations (and by test programs that show pages in a main
// window).
void RegisterViewUIUnits();

// The record-list page of the kind (registered for its record class) showing
// the group (NullID: the kind's default group), its caption the group's name;
// nullptr for a kind without a page. The caller owns it.
IWorkPageForm* CreateInfoWorkPage(int32_t AInfoTypeID, int32_t AFolderID);
