// The program of the end-to-end run: the real program's whole block
// (RunProgram, the same layers, registrations and start-up) with the steps of
// tests/e2e. Once the main window exists, PIM_E2E_OUTPUT starts the run (see
// EndToEndRun.h); without it the program runs as the real one does.

#include "EndToEndRun.h"
#include "EndToEndSteps.h"
#include "Program.h"

int main(int argc, char** argv)
{
    // every warning Qt gives from the first moment on is written down for the
    // run's tests
    TEndToEndRun::RecordQtWarnings();
    return RunProgram(argc, argv, [](TMainForm& AMainForm) {
        RegisterEndToEndSteps();
        TEndToEndRun::StartIfRequested(&AMainForm);
    });
}
