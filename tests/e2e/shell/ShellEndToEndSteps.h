#pragma once

// The end-to-end steps of the shell's own windows (see EndToEndRun.h):
//   "OptionsDialog"       the options dialog on its Calendar page
//   "OptionsDialogContacts" the options dialog on its contacts page, with the
//                         file's messenger titles
//   "OptionsDialogStickyNotes" the options dialog on its desktop-notes page,
//                         and the background colour's drop-down grid of
//                         colours ("StickyNoteColorDropDown")
//   "HintWindow"          the hint of the main toolbar's first button
//   "PasswordGenerator"   the Password Generator with the user's settings
//   "TipOfTheDay"         the Tip of the Day window over the language's tips
//   "EditCustomField"     the Add Custom Field dialog with a contact field
//                         filled in; OK then adds the field to the data file
//   "CustomFieldManager"  the Custom Field Management dialog on the contacts,
//                         the field added last selected

void RegisterShellEndToEndSteps();

// The title the "EditCustomField" step gives the field it adds.
inline constexpr const char* EndToEndCustomFieldTitle = "Gift Ideas";
