#pragma once

// The program block, shared by the program's main and by test programs built
// on the same start-up: the layers' start-up registrations, the single-instance
// check, the language, the data schema, the regional settings and the
// application title, the long-lived forms in their order, the hidden start,
// the message loop until the main window has closed, and the end in order.
//
//     CorvellanOrganizer [<data file>] [/startup]
//
// A data file named on the command line is opened instead of the last one;
// "/startup" as the last parameter starts the program hidden when the user
// options ask for the tray ("General"/"MinimizeToSystemTray").

#include <functional>

class TMainForm;

// Called once the main window exists, before it first shows or opens the
// last data file; a test program starts its run there.
using TMainFormCreated = std::function<void(TMainForm& AMainForm)>;

// Runs the program on the command line and answers its exit code.
int RunProgram(int& AArgc, char** AArgv, const TMainFormCreated& AMainFormCreated = {});
