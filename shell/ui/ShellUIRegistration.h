#pragma once

// The start-up registrations of the program's user interface.

// The shell's own services: the reconnect prompt of a lost server connection,
// the wait message of commits with attachments, the retry question of files
// that cannot be read yet, the data files' questions (encryption on close,
// the administrator's server login), the messages of failed change observers
// and of errors deliberately not raised, the file manager's application
// services, the box of the confirmation prompts, and tooltips without
// animation.
void RegisterShellUIUnits();

// Every user-interface registration up to the shell's, lowest layer first:
// the language rules of widgets, the skin, the shared edit menu and the end of
// the session (foundation), the attachment lists' dialogs, the data checker's
// widget side, the data files' and the record model's windows, then the
// shell's services. Called once by main after the application object and the
// lower layers' registrations exist; the layers above the shell register
// theirs after it (main: RegisterViewUIUnits, ...).
void RegisterUIUnitsThroughShell();
