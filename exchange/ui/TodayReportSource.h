#pragma once

// The source of the Today page's report (Print, Print Preview, Export): the
// user chooses events or tasks; the report lists that kind over the days the
// page shows, from today on, with the kind's default columns.

#include "MainCommandServices.h"

class QWidget;

class TTodayReportSource {
public:
    TTodayReportSource() = delete;

    // The main window's preparer for pages that are not record lists: fills
    // ASource on the Today page and leaves it as it is on other pages (true).
    // False: the user cancelled the question of events or tasks.
    static bool Prepare(IWorkPageForm* APage, TReportMode AMode, TReportSource& ASource, QWidget* AOwner);
};
