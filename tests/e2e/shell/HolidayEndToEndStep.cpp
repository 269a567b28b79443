#include "HolidayEndToEndStep.h"

#include "EndToEndRun.h"
#include "ImportHolidaysFrm.h"
#include "MainFrm.h"

#include <QCoreApplication>

#include <memory>

void RegisterHolidayEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("ImportHolidaysForm"), [](TEndToEndRun& ARun) {
        // Shown as Execute shows it, over the main window, and closed unused.
        std::unique_ptr<TImportHolidaysForm> form(TqvBaseForm::Create<TImportHolidaysForm>(ARun.MainForm()));
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("ImportHolidaysForm"));
        form->close();
    });
}
