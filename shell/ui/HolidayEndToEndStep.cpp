/*
 * Registers a step under the name ImportHolidaysForm that runs the import dialog and drops its
 * reminder flag.
 */
#include "HolidayEndToEndStep.h"

#include "EndToEndRun.h"
#include "ImportHolidaysFrm.h"
#include "MainFrm.h"

void RegisterHolidayEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("ImportHolidaysForm"), [](TEndToEndRun& ARun) {
        bool needsProcessReminding = false;
        TImportHolidaysForm::Execute(needsProcessReminding, ARun.MainForm());
    });
}
